/*
 * Holds the body of one download answer, either the path of a file or bytes in memory, and sends
 * any byte range of it to a socket. OpenFile or SetMemory picks the source and clears the other,
 * size() gives the length callers build ranges from, and Send writes one range. Unchanged file
 * bytes go through the platform's file-range send; everything else is copied in slices of at most
 * 64 KiB and can be spoiled on the way.
 */
#include "sim/download/BodySource.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "platform/Files.h"

namespace sim {

bool SendAll(platform::SocketHandle connection, std::string_view bytes) {
    return platform::SendAll(connection, bytes).ok();
}

bool BodySource::OpenFile(const std::string& path) {
    // Cleared first, so a failed OpenFile leaves an empty body of size 0 rather than the previous
    // one.
    file_.clear();
    memory_.clear();
    size_ = 0;
    std::optional<uint64_t> size = platform::GetFileSize(path);
    // The file is opened here only to reject unreadable paths; every Send opens it again.
    if (!size || platform::IsDirectory(path) || !std::ifstream(path, std::ios::binary).is_open())
        return false;
    file_ = path;
    size_ = static_cast<int64_t>(*size);
    return true;
}

void BodySource::SetMemory(std::string bytes) {
    file_.clear();
    memory_ = std::move(bytes);
    size_ = static_cast<int64_t>(memory_.size());
}

bool BodySource::Send(platform::SocketHandle connection, int64_t offset, int64_t count,
                      bool spoil) const {
    // Unchanged file bytes go straight to SendFileRange; spoiled bytes must pass through memory so
    // they can be altered.
    if (!file_.empty() && !spoil)
        return platform::SendFileRange(connection, file_, static_cast<uint64_t>(offset),
                                       static_cast<uint64_t>(count))
            .ok();
    std::ifstream in;
    if (!file_.empty()) {
        in.open(file_, std::ios::binary);
        in.seekg(offset);
        if (!in)
            return false;
    }
    std::string piece;
    while (count > 0) {
        // A count of 150000 goes out as slices of 65536, 65536 and 18928 bytes.
        size_t n = static_cast<size_t>(std::min<int64_t>(count, 65536));
        if (!file_.empty()) {
            piece.resize(n);
            in.read(piece.data(), static_cast<std::streamsize>(n));
            // A file that ends before offset + count ends the send with false instead of looping.
            if (in.gcount() <= 0)
                return false;
            piece.resize(static_cast<size_t>(in.gcount()));
        } else {
            // The offset must stay within the held bytes; std::string::assign throws
            // std::out_of_range past their end.
            piece.assign(memory_, static_cast<size_t>(offset), n);
        }
        // XOR with a nonzero constant changes every byte but keeps the length; 'A' (0x41) becomes
        // 0x1B.
        if (spoil)
            for (char& c : piece)
                c = static_cast<char>(c ^ 0x5A);
        if (!SendAll(connection, piece))
            return false;
        // Advanced by the bytes actually read, which near the end of the file can be fewer than n.
        offset += static_cast<int64_t>(piece.size());
        count -= static_cast<int64_t>(piece.size());
    }
    return true;
}

} // namespace sim
