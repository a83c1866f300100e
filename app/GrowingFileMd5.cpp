#include "app/GrowingFileMd5.h"

#include "platform/Files.h"

namespace app {

GrowingFileMd5::GrowingFileMd5(std::string path) : path_(std::move(path)) {
    buffer_.resize(kBatchBytes);
    thread_ = std::thread([this] { Run(); });
}

GrowingFileMd5::~GrowingFileMd5() {
    Stop();
}

void GrowingFileMd5::Stop() {
    {
        std::lock_guard<std::mutex> guard(lock_);
        stopping_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable())
        thread_.join();
}

void GrowingFileMd5::Grew(int64_t bytes) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (bytes > size_) {
            // Waking only when a batch boundary is crossed keeps the writer's cost per chunk
            // small; the hashing thread re-checks how much is ready whenever it wakes.
            wake = bytes / kBatchBytes != size_ / kBatchBytes;
            size_ = bytes;
        }
    }
    if (wake)
        changed_.notify_one();
}

void GrowingFileMd5::Run() {
    for (;;) {
        int64_t end;
        {
            std::unique_lock<std::mutex> guard(lock_);
            // hashed_ is only written by this thread while it runs, so reading it here is safe.
            changed_.wait(guard, [&] { return stopping_ || size_ >= hashed_ + kBatchBytes; });
            if (stopping_)
                return;
            end = size_;
        }
        if (!HashUpTo(end))
            return;
    }
}

bool GrowingFileMd5::HashUpTo(int64_t end) {
    if (failed_)
        return false;
    if (!file_.is_open()) {
        file_.open(platform::NativePath(path_), std::ios::binary);
        if (!file_.is_open()) {
            failed_ = true;
            return false;
        }
    }
    while (end < 0 || hashed_ < end) {
        size_t want = buffer_.size();
        if (end >= 0)
            want = static_cast<size_t>(std::min<int64_t>(end - hashed_, want));
        // The file grew since the last read may have met its end: start each read afresh.
        file_.clear();
        file_.seekg(hashed_);
        file_.read(buffer_.data(), static_cast<std::streamsize>(want));
        std::streamsize got = file_.gcount();
        if (got <= 0) {
            if (file_.bad()) {
                failed_ = true;
                return false;
            }
            return end < 0; // the end of the file: done when reading to the end, short otherwise
        }
        digest_.Update(std::string_view(buffer_.data(), static_cast<size_t>(got)));
        hashed_ += got;
    }
    return true;
}

std::string GrowingFileMd5::Finish() {
    Stop();
    // The writer is done: whatever the file holds now is its final content.
    bool read = HashUpTo(-1);
    // Closed at once: the caller moves or deletes the file next, which Windows refuses while it
    // is open.
    file_.close();
    if (!read)
        return {};
    return digest_.Finish();
}

} // namespace app
