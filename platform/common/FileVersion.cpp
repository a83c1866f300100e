/*
 * Reads a named string from the version data of an executable file, either a PE image or a
 * little-endian ELF file. FindVersionBlock locates the raw version block, through the PE resource
 * directory or an ELF section named kVersionSectionName. ReadVersionStringFromBlock then walks the
 * block's nested nodes from the root through StringFileInfo and a language table down to the named
 * entry. GetFileVersionText ties these together for a file on disk. Every read goes through
 * ByteReader, so a malformed or cut-short file gives no result instead of a read past its bytes.
 */
#include "platform/FileVersion.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Text.h"

namespace platform {

namespace {

// Executables larger than this are not read for their version.
constexpr uint64_t kMaxImageBytes = uint64_t{1} << 30;

// Little-endian reads that fail instead of reading past the bytes. Offsets are 64-bit so that no
// sum of two 32-bit file fields can wrap.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    // The check is written as count <= size - offset, after offset <= size, so no sum is formed:
    // offset 10 with count UINT64_MAX on 16 bytes returns false instead of wrapping to a small
    // total.
    bool Has(uint64_t offset, uint64_t count) const {
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    // Builds the value from the highest byte down, so bytes 34 12 read with width 2 give 0x1234.
    // It returns nothing unless all `width` bytes lie inside the span.
    std::optional<uint64_t> Read(uint64_t offset, int width) const {
        if (!Has(offset, width))
            return std::nullopt;
        uint64_t v = 0;
        for (int i = width - 1; i >= 0; --i)
            v = (v << 8) | bytes_[offset + i];
        return v;
    }
    std::optional<uint32_t> U16(uint64_t offset) const {
        auto v = Read(offset, 2);
        return v ? std::optional<uint32_t>(static_cast<uint32_t>(*v)) : std::nullopt;
    }
    std::optional<uint32_t> U32(uint64_t offset) const {
        auto v = Read(offset, 4);
        return v ? std::optional<uint32_t>(static_cast<uint32_t>(*v)) : std::nullopt;
    }
    // Clamps instead of failing: an offset past the end gives an empty span, and a count reaching
    // past the end is cut to the bytes that remain.
    std::span<const uint8_t> Slice(uint64_t offset, uint64_t count) const {
        if (offset > bytes_.size())
            return {};
        return bytes_.subspan(offset, std::min<uint64_t>(count, bytes_.size() - offset));
    }
    uint64_t size() const { return bytes_.size(); }

private:
    std::span<const uint8_t> bytes_;
};

// Rounds up to the next multiple of 4: 13 becomes 16, and 16 stays 16.
uint64_t Align4(uint64_t offset) {
    return (offset + 3) & ~uint64_t{3};
}

// One node of a version block: wLength, wValueLength, wType, a zero-terminated UTF-16 key, the
// value and the child nodes, each part starting on a 32-bit boundary of the block.
struct VersionNode {
    // All offsets are absolute within the block. `end` is one past the node's last byte, and
    // ReadNode clamps every other offset to it.
    uint64_t end = 0;
    std::u16string key;
    uint64_t valueBegin = 0;
    uint64_t valueEnd = 0;
    uint64_t childrenBegin = 0;
};

// Rejects the node when a header field is unreadable, when wLength is below the 6-byte header, or
// when the node would end past `limit` (the block or the parent's end). Example: a node at 0 with
// key "AB" has its characters at 6 and 8 and the terminator at 10, so its value starts at
// Align4(12) = 12.
std::optional<VersionNode> ReadNode(const ByteReader& block, uint64_t offset, uint64_t limit) {
    auto length = block.U16(offset);
    auto valueLength = block.U16(offset + 2);
    auto type = block.U16(offset + 4);
    if (!length || !valueLength || !type || *length < 6 || offset + *length > limit)
        return std::nullopt;
    VersionNode node;
    node.end = offset + *length;
    uint64_t pos = offset + 6;
    for (;; pos += 2) {
        if (pos + 2 > node.end)
            return std::nullopt; // the key has no terminator inside the node
        // The dereference relies on the check above: pos + 2 <= node.end <= limit keeps this read
        // inside the node.
        char16_t c = static_cast<char16_t>(*block.U16(pos));
        if (c == 0)
            break;
        node.key.push_back(c);
    }
    node.valueBegin = std::min(Align4(pos + 2), node.end);
    // Text values count characters, binary ones bytes; writers that count text in bytes only
    // make the value look longer, so it is cut at the node's end.
    uint64_t valueBytes = *type == 1 ? uint64_t{*valueLength} * 2 : *valueLength;
    // With wValueLength 3 and the value at 12, a text value spans 12..18. A binary value spans
    // 12..15, and its children then start at Align4(15) = 16.
    node.valueEnd = std::min(node.valueBegin + valueBytes, node.end);
    node.childrenBegin = std::min(Align4(node.valueEnd), node.end);
    return node;
}

// The child of `parent` whose key equals `key` (ASCII case folded, as lookups of this block are).
std::optional<VersionNode> FindChild(const ByteReader& block, const VersionNode& parent,
                                     std::u16string_view key) {
    // Walks siblings from childrenBegin while a 6-byte header still fits before the parent's end.
    // A child that fails to parse ends the search with no result; it is not skipped.
    uint64_t pos = parent.childrenBegin;
    while (pos + 6 <= parent.end) {
        auto child = ReadNode(block, pos, parent.end);
        if (!child)
            return std::nullopt;
        if (EqualsNoCase(child->key, key))
            return child;
        pos = Align4(child->end); // a node is at least 6 bytes long: the walk always moves on
    }
    return std::nullopt;
}

// Follows the PE headers to the resource data directory and maps its relative address to a file
// offset through the section table. It then descends the resource tree to the first language of
// the first version resource. Any unreadable or out-of-range field gives an empty span.
std::span<const uint8_t> FindPeVersionBlock(const ByteReader& image) {
    auto peOffset = image.U32(0x3C);
    if (!peOffset || image.U32(*peOffset) != 0x00004550u) // "PE\0\0"
        return {};
    uint64_t coff = uint64_t{*peOffset} + 4;
    auto sectionCount = image.U16(coff + 2);
    auto optionalSize = image.U16(coff + 16);
    uint64_t optional = coff + 20;
    auto magic = image.U16(optional);
    if (!sectionCount || !optionalSize || !magic)
        return {};
    uint64_t directories = 0, directoryCount = 0;
    if (*magic == 0x10b) { // PE32
        directories = optional + 96;
        directoryCount = image.U32(optional + 92).value_or(0);
    } else if (*magic == 0x20b) { // PE32+
        directories = optional + 112;
        directoryCount = image.U32(optional + 108).value_or(0);
    } else {
        return {};
    }
    const uint64_t kResourceDirectory = 2;
    // The resource entry is the third 8-byte directory entry. The image must therefore declare
    // more than two directories, and they must fit inside the optional header as sized by the COFF
    // header.
    if (directoryCount <= kResourceDirectory ||
        directories + (kResourceDirectory + 1) * 8 > optional + *optionalSize)
        return {};
    auto resourceRva = image.U32(directories + kResourceDirectory * 8);
    if (!resourceRva || *resourceRva == 0)
        return {};
    uint64_t sections = optional + *optionalSize;

    // File offset and bytes available there for a relative virtual address.
    auto mapRva = [&](uint64_t rva) -> std::optional<std::pair<uint64_t, uint64_t>> {
        // Section headers are 40 bytes each and start right after the optional header. Example: a
        // section with virtual address 0x1000, raw size 0x200 and raw pointer 0x400 maps rva
        // 0x1010 to offset 0x410 with 0x1F0 bytes available, or fewer if the file ends sooner.
        for (uint64_t i = 0; i < *sectionCount; ++i) {
            uint64_t s = sections + i * 40;
            auto virtualAddress = image.U32(s + 12);
            auto rawSize = image.U32(s + 16);
            auto rawPointer = image.U32(s + 20);
            if (!virtualAddress || !rawSize || !rawPointer)
                return std::nullopt;
            // An rva below this section or beyond its raw bytes belongs elsewhere. The test uses a
            // difference, so no sum of 32-bit fields is formed.
            if (rva < *virtualAddress || rva - *virtualAddress >= *rawSize)
                continue;
            uint64_t offset = uint64_t{*rawPointer} + (rva - *virtualAddress);
            if (offset >= image.size())
                return std::nullopt;
            uint64_t available =
                std::min<uint64_t>(*rawSize - (rva - *virtualAddress), image.size() - offset);
            return std::make_pair(offset, available);
        }
        return std::nullopt;
    };
    auto resourceSpan = mapRva(*resourceRva);
    if (!resourceSpan)
        return {};
    // Offsets inside the resource tree count from the start of the resource data, so this reader
    // starts there and offset 0 is the root directory.
    ByteReader resources(image.Slice(resourceSpan->first, resourceSpan->second));

    // Three levels: type (RT_VERSION = 16), name (the first), language (the first). Entries point
    // into the resource section; a subdirectory has the high bit of its offset set.
    const uint32_t kSubdirectory = 0x80000000u;
    auto entryOf = [&](uint64_t directory,
                       std::optional<uint32_t> wantedId) -> std::optional<uint32_t> {
        // Each directory has a 16-byte header whose last two 16-bit fields count named entries and
        // numbered entries, followed by those 8-byte entries in that order. With no wantedId the
        // first entry is taken; otherwise the first whose name field equals it.
        auto named = resources.U16(directory + 12);
        auto ids = resources.U16(directory + 14);
        if (!named || !ids)
            return std::nullopt;
        for (uint64_t i = 0; i < uint64_t{*named} + *ids; ++i) {
            auto name = resources.U32(directory + 16 + i * 8);
            auto target = resources.U32(directory + 16 + i * 8 + 4);
            if (!name || !target)
                return std::nullopt;
            if (!wantedId || *name == *wantedId)
                return *target;
        }
        return std::nullopt;
    };
    auto type = entryOf(0, 16u);
    if (!type || !(*type & kSubdirectory))
        return {};
    auto name = entryOf(*type & ~kSubdirectory, std::nullopt);
    if (!name || !(*name & kSubdirectory))
        return {};
    auto language = entryOf(*name & ~kSubdirectory, std::nullopt);
    if (!language || (*language & kSubdirectory))
        return {};
    // The language entry points at a data entry holding a relative address and a size. That
    // address is mapped again through the sections, because it is not relative to the resource
    // data.
    auto dataRva = resources.U32(*language);
    auto dataSize = resources.U32(uint64_t{*language} + 4);
    if (!dataRva || !dataSize)
        return {};
    auto data = mapRva(*dataRva);
    if (!data)
        return {};
    return image.Slice(data->first, std::min<uint64_t>(*dataSize, data->second));
}

// Reads the section table at the offset and entry size given in the ELF header, whose field
// positions differ between 32-bit and 64-bit files. It returns the bytes of the section whose
// name, looked up in the section-name table, equals kVersionSectionName.
std::span<const uint8_t> FindElfVersionBlock(const ByteReader& image) {
    auto elfClass = image.Read(4, 1);
    auto encoding = image.Read(5, 1);
    if (!elfClass || !encoding || *encoding != 1) // little-endian files only
        return {};
    const bool wide = *elfClass == 2;
    if (!wide && *elfClass != 1)
        return {};
    auto tableOffset = wide ? image.Read(0x28, 8) : image.Read(0x20, 4);
    auto entrySize = image.U16(wide ? 0x3A : 0x2E);
    auto count = image.U16(wide ? 0x3C : 0x30);
    auto namesIndex = image.U16(wide ? 0x3E : 0x32);
    // The entry size must cover every field that `section` reads, and the name-table index must be
    // an existing section; otherwise no block is returned.
    if (!tableOffset || !entrySize || !count || !namesIndex || *namesIndex >= *count ||
        *entrySize < (wide ? 0x28u : 0x18u))
        return {};
    struct Section {
        uint32_t name = 0, type = 0;
        uint64_t offset = 0, size = 0;
    };
    auto section = [&](uint64_t index) -> std::optional<Section> {
        uint64_t at = *tableOffset + index * *entrySize;
        auto name = image.U32(at);
        auto type = image.U32(at + 4);
        auto offset = wide ? image.Read(at + 0x18, 8) : image.Read(at + 0x10, 4);
        auto size = wide ? image.Read(at + 0x20, 8) : image.Read(at + 0x14, 4);
        if (!name || !type || !offset || !size)
            return std::nullopt;
        return Section{*name, *type, *offset, *size};
    };
    auto names = section(*namesIndex);
    if (!names)
        return {};
    std::span<const uint8_t> nameTable = image.Slice(names->offset, names->size);
    const uint32_t kNoBits = 8;
    for (uint64_t i = 0; i < *count; ++i) {
        auto s = section(i);
        if (!s)
            return {};
        // Sections of type kNoBits have no bytes in the file, and a name offset outside the table
        // cannot be resolved, so both are skipped and the search goes on.
        if (s->name >= nameTable.size() || s->type == kNoBits)
            continue;
        auto rest = nameTable.subspan(s->name);
        std::string_view wanted = kVersionSectionName;
        // The name must match exactly: the table bytes must equal `wanted` and be followed by a
        // terminator, so a longer name with the same prefix does not match.
        if (rest.size() > wanted.size() && rest[wanted.size()] == 0 &&
            std::equal(wanted.begin(), wanted.end(), rest.begin()))
            return image.Slice(s->offset, s->size);
    }
    return {};
}

} // namespace

// Descends from the root to StringFileInfo, then the language table, then the entry. The root key
// is compared exactly; the levels below fold ASCII case. It returns nothing when any level is
// missing, else the value's UTF-16 text up to its first NUL or the value's end, converted to
// UTF-8.
std::optional<std::string> ReadVersionStringFromBlock(std::span<const uint8_t> bytes,
                                                      std::string_view language,
                                                      std::string_view name) {
    ByteReader block(bytes);
    auto root = ReadNode(block, 0, block.size());
    if (!root || root->key != u"VS_VERSION_INFO")
        return std::nullopt;
    auto strings = FindChild(block, *root, u"StringFileInfo");
    if (!strings)
        return std::nullopt;
    auto table = FindChild(block, *strings, Utf8ToUtf16(language));
    if (!table)
        return std::nullopt;
    auto entry = FindChild(block, *table, Utf8ToUtf16(name));
    if (!entry)
        return std::nullopt;
    std::u16string text;
    // The condition pos + 2 <= valueEnd keeps each read inside the value, whose end ReadNode
    // bounded by the node.
    for (uint64_t pos = entry->valueBegin; pos + 2 <= entry->valueEnd; pos += 2) {
        char16_t c = static_cast<char16_t>(*block.U16(pos));
        if (c == 0)
            break;
        text.push_back(c);
    }
    return Utf16ToUtf8(text);
}

// Picks the parser from the file's leading magic; any other file gives no block. The offset comes
// from a pointer difference, which holds because both parsers return subspans of `image` taken
// with Slice. An empty block counts as not found.
std::optional<VersionBlockPlace> FindVersionBlock(std::span<const uint8_t> image) {
    ByteReader reader(image);
    std::span<const uint8_t> block;
    if (reader.U16(0) == 0x5A4Du) // "MZ"
        block = FindPeVersionBlock(reader);
    else if (reader.U32(0) == 0x464C457Fu) // "\x7F" "ELF"
        block = FindElfVersionBlock(reader);
    if (block.empty())
        return std::nullopt;
    return VersionBlockPlace{static_cast<uint64_t>(block.data() - image.data()), block.size()};
}

std::optional<std::string> ReadVersionString(std::span<const uint8_t> image,
                                             std::string_view language, std::string_view name) {
    auto place = FindVersionBlock(image);
    if (!place)
        return std::nullopt;
    return ReadVersionStringFromBlock(image.subspan(place->offset, place->size), language, name);
}

std::string GetFileVersionText(std::string_view path) {
    // Read, not mapped: a file cut short by another program while it is parsed must not fault.
    std::optional<std::string> text;
    auto size = GetFileSize(path);
    if (size && *size > 0 && *size <= kMaxImageBytes) {
        if (auto bytes = ReadWholeFile(path)) {
            text =
                ReadVersionString({reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()},
                                  kVersionLanguageBlock, "FileVersion");
        }
    }
    std::string out;
    for (char c : text.value_or(""))
        if (c != ' ')
            out.push_back(c == ',' ? '.' : c);
    return out;
}

} // namespace platform
