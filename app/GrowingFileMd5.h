#pragma once
// The MD5 of a file that is being appended to, computed on a thread of its own while the file
// grows: the digest is ready soon after the last byte is written, and every byte is read back
// once, from the page cache, instead of re-reading the whole file when it is complete.
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "platform/Md5.h"

namespace app {

class GrowingFileMd5 {
public:
    // The file may not exist yet; nothing is read before it has grown.
    explicit GrowingFileMd5(std::string path);
    // Stops the hashing thread without a result.
    ~GrowingFileMd5();
    GrowingFileMd5(const GrowingFileMd5&) = delete;
    GrowingFileMd5& operator=(const GrowingFileMd5&) = delete;

    // The writer tells that the file now holds `bytes` bytes, all of them final. The file only
    // ever grows at its end: bytes before `bytes` never change afterwards.
    void Grew(int64_t bytes);
    // Hashes what is left up to the file's end once the writer is done and closes the file; the
    // digest as 32 lower-case hexadecimal digits, "" when the file could not be read.
    std::string Finish();

private:
    void Run();
    // Hashes [hashed_, end) from the file; false on a read failure. Only the hashing thread
    // calls it while it runs, Finish after joining it.
    bool HashUpTo(int64_t end);
    void Stop();

    static constexpr int64_t kBatchBytes = 256 << 10;

    std::string path_;
    std::ifstream file_; // opened on the first read: the file may not exist at the start
    platform::Md5Digest digest_;
    int64_t hashed_ = 0;
    bool failed_ = false;
    std::string buffer_;

    // Guards size_ and stopping_: the writer sets them, the hashing thread waits on them.
    std::mutex lock_;
    std::condition_variable changed_;
    int64_t size_ = 0;
    bool stopping_ = false;
    std::thread thread_; // joined by Finish or the destructor
};

} // namespace app
