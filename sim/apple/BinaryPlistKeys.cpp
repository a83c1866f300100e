/*
 * Checks that every dictionary in a binary property list has only string keys that contain no zero
 * character. The trailer gives the sizes of offsets and object references, the object count and
 * where the offset table starts. Each object the table points to that is a dictionary has its key
 * references followed to their objects, and Reader tests each of those objects. Every offset and
 * count is bounds-checked, and any malformed structure reached makes the answer false.
 */
#include "sim/apple/BinaryPlistKeys.h"

#include <set>

namespace sim {

namespace {

constexpr size_t kHeaderSize = 8; // "bplist00"
constexpr size_t kTrailerSize = 32;

class Reader {
public:
    Reader(const uint8_t* bytes, size_t length) : bytes_(bytes), length_(length) {}

    // A big-endian unsigned number of `size` bytes at `offset`, or false when out of bounds.
    bool Number(size_t offset, size_t size, uint64_t* value) const {
        // The subtraction is only reached once offset <= length_, so it cannot wrap.
        if (size == 0 || size > 8 || offset > length_ || size > length_ - offset)
            return false;
        uint64_t v = 0;
        for (size_t i = 0; i < size; ++i)
            v = (v << 8) | bytes_[offset + i];
        *value = v;
        return true;
    }

    // The element count of the object at `offset` and where its content starts.
    bool Count(size_t offset, uint64_t* count, size_t* content) const {
        // A low nibble below 0xF is the count itself. 0xF means an integer object follows whose
        // marker 0x1n holds the count in 2^n bytes. For marker 0x11 the count takes 2 bytes and
        // the content starts at offset + 4.
        uint8_t info = bytes_[offset] & 0x0F;
        if (info != 0x0F) {
            *count = info;
            *content = offset + 1;
            return true;
        }
        uint64_t marker;
        if (!Number(offset + 1, 1, &marker) || (marker & 0xF0) != 0x10)
            return false;
        size_t size = size_t{1} << (marker & 0x0F);
        *content = offset + 2 + size;
        return Number(offset + 2, size, count);
    }

    // True when the object at `offset` is a string without a zero character.
    bool IsSafeKey(size_t offset) const {
        if (offset >= length_)
            return false;
        uint8_t type = bytes_[offset] >> 4;
        if (type != 0x5 && type != 0x6)
            return false; // keys are strings
        uint64_t count;
        size_t content;
        if (!Count(offset, &count, &content))
            return false;
        // Marker type 0x5 holds one-byte characters and 0x6 holds UTF-16 units. A zero character
        // is a single zero byte in the first and two zero bytes in the second.
        size_t unit = type == 0x5 ? 1 : 2;
        // Dividing instead of multiplying keeps the check on count from overflowing.
        if (content > length_ || count > (length_ - content) / unit)
            return false;
        for (uint64_t i = 0; i < count; ++i) {
            size_t at = content + i * unit;
            if (bytes_[at] == 0 && (unit == 1 || bytes_[at + 1] == 0))
                return false;
        }
        return true;
    }

    size_t length() const { return length_; }

private:
    const uint8_t* bytes_;
    size_t length_;
};

} // namespace

bool BinaryPlistKeysAreSafe(const uint8_t* bytes, size_t length) {
    // Anything shorter than the 8-byte header plus the 32-byte trailer is rejected.
    if (length < kHeaderSize + kTrailerSize)
        return false;
    Reader reader(bytes, length);
    size_t trailer = length - kTrailerSize;
    uint64_t offsetSize, refSize, objects, table;
    if (!reader.Number(trailer + 6, 1, &offsetSize) || !reader.Number(trailer + 7, 1, &refSize) ||
        !reader.Number(trailer + 8, 8, &objects) || !reader.Number(trailer + 24, 8, &table))
        return false;
    // Both checks together make sure the whole offset table lies inside the buffer.
    if (offsetSize == 0 || offsetSize > 8 || refSize == 0 || refSize > 8 || table > length ||
        objects > (length - table) / offsetSize)
        return false;
    std::set<uint64_t> seen; // a dictionary listed twice is checked once
    for (uint64_t i = 0; i < objects; ++i) {
        uint64_t offset;
        if (!reader.Number(table + i * offsetSize, offsetSize, &offset) || offset >= length)
            return false;
        // Objects other than dictionaries, marker type 0xD, are skipped without being inspected.
        if ((bytes[offset] >> 4) != 0xD || !seen.insert(offset).second)
            continue;
        uint64_t count;
        size_t content;
        // A dictionary's content starts with its count key references and then holds its value
        // references. Only the keys are read, so values are never checked.
        if (!reader.Count(offset, &count, &content) || content > length ||
            count > (length - content) / refSize)
            return false;
        for (uint64_t k = 0; k < count; ++k) {
            uint64_t key, keyOffset;
            if (!reader.Number(content + k * refSize, refSize, &key) || key >= objects ||
                !reader.Number(table + key * offsetSize, offsetSize, &keyOffset) ||
                !reader.IsSafeKey(keyOffset))
                return false;
        }
    }
    return true;
}

} // namespace sim
