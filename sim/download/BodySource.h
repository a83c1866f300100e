#pragma once
// The body of one answer of the download service: an open file or bytes held in memory, sent
// in slices to a connection.
#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

class BodySource {
public:
    BodySource() = default;
    ~BodySource() { CloseFile(); }
    BodySource(const BodySource&) = delete;
    BodySource& operator=(const BodySource&) = delete;
    BodySource(BodySource&& other) noexcept { *this = std::move(other); }
    BodySource& operator=(BodySource&& other) noexcept;

    // A regular file; false (and empty) when it cannot be opened or is not a regular file.
    bool OpenFile(const std::string& path);
    void SetMemory(std::string bytes);

    int64_t size() const { return size_; }

    // Sends bytes [offset, offset + count); `spoil` changes every byte on the way. False when
    // the connection fails.
    bool Send(int connection, int64_t offset, int64_t count, bool spoil) const;

private:
    void CloseFile();

    int fd_ = -1;
    std::string memory_;
    int64_t size_ = 0;
};

// Sends all bytes on a connection (no SIGPIPE); false when the connection fails.
bool SendAll(int connection, std::string_view bytes);

} // namespace sim
