#include "sim/download/BodySource.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sim {

bool SendAll(int connection, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

BodySource& BodySource::operator=(BodySource&& other) noexcept {
    if (this != &other) {
        CloseFile();
        fd_ = std::exchange(other.fd_, -1);
        memory_ = std::move(other.memory_);
        size_ = other.size_;
    }
    return *this;
}

bool BodySource::OpenFile(const std::string& path) {
    CloseFile();
    memory_.clear();
    size_ = 0;
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd_ < 0 || fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        CloseFile();
        return false;
    }
    size_ = info.st_size;
    return true;
}

void BodySource::SetMemory(std::string bytes) {
    CloseFile();
    memory_ = std::move(bytes);
    size_ = static_cast<int64_t>(memory_.size());
}

void BodySource::CloseFile() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

bool BodySource::Send(int connection, int64_t offset, int64_t count, bool spoil) const {
    if (fd_ >= 0 && !spoil) {
        // The kernel copies file to socket: large files on loopback go as fast as the client reads.
        off_t at = offset;
        while (count > 0) {
            ssize_t sent = sendfile(connection, fd_, &at, static_cast<size_t>(count));
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent <= 0)
                return false;
            count -= sent;
        }
        return true;
    }
    std::string piece;
    while (count > 0) {
        size_t n = static_cast<size_t>(std::min<int64_t>(count, 65536));
        if (fd_ >= 0) {
            piece.resize(n);
            ssize_t got = pread(fd_, piece.data(), n, offset);
            if (got <= 0)
                return false;
            piece.resize(static_cast<size_t>(got));
        } else {
            piece.assign(memory_, static_cast<size_t>(offset), n);
        }
        if (spoil)
            for (char& c : piece)
                c = static_cast<char>(c ^ 0x5A);
        if (!SendAll(connection, piece))
            return false;
        offset += static_cast<int64_t>(piece.size());
        count -= static_cast<int64_t>(piece.size());
    }
    return true;
}

} // namespace sim
