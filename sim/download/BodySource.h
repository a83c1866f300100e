#pragma once
// The body of one answer of the download service: a file or bytes held in memory, sent in slices
// to a connection.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Socket.h"

namespace sim {

class BodySource {
public:
    // A regular file that can be read; false (and empty) otherwise.
    bool OpenFile(const std::string& path);
    void SetMemory(std::string bytes);

    int64_t size() const { return size_; }

    // Sends bytes [offset, offset + count); `spoil` changes every byte on the way. False when
    // the connection fails.
    bool Send(platform::SocketHandle connection, int64_t offset, int64_t count, bool spoil) const;

private:
    std::string file_; // empty: the body is memory_
    std::string memory_;
    int64_t size_ = 0;
};

// Sends all bytes on a connection; false when the connection fails.
bool SendAll(platform::SocketHandle connection, std::string_view bytes);

} // namespace sim
