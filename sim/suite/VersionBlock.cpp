#include "sim/suite/VersionBlock.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/Files.h"
#include "platform/Text.h"

namespace sim {

namespace {

// Little-endian; only the low 16 bits of v are written.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    out[at] = v & 0xFF;
    out[at + 1] = (v >> 8) & 0xFF;
}
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    Put16(out, at, v & 0xFFFF);
    Put16(out, at + 2, v >> 16);
}
void Append16(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 2);
    Put16(out, out.size() - 2, v);
}
void Append32(std::vector<uint8_t>& out, uint32_t v) {
    out.resize(out.size() + 4);
    Put32(out, out.size() - 4, v);
}
// Alignment is counted from the start of the vector, which is where every block built here begins.
void Pad4(std::vector<uint8_t>& out) {
    while (out.size() % 4)
        out.push_back(0);
}
// UTF-16 code units plus a terminating zero unit: "AB" takes 6 bytes.
void AppendText(std::vector<uint8_t>& out, std::string_view text) {
    for (char16_t c : platform::Utf8ToUtf16(text))
        Append16(out, c);
    Append16(out, 0);
}

// Opens a node: header placeholder, key, padding, value, padding. Returns where it starts; the
// caller appends the children and closes it with EndNode.
size_t BeginNode(std::vector<uint8_t>& out, std::string_view key, uint32_t type,
                 const std::vector<uint8_t>& value, uint32_t valueLength) {
    // Padding before the header keeps a child aligned after its sibling, and since it falls inside
    // the parent's span the parent's length includes it.
    Pad4(out);
    size_t start = out.size();
    // Zero length placeholder, filled in by EndNode once the children are in.
    Append16(out, 0);
    // The caller chooses the unit: 52 bytes for the fixed info, UTF-16 units for text.
    Append16(out, valueLength);
    Append16(out, type);
    AppendText(out, key);
    Pad4(out);
    out.insert(out.end(), value.begin(), value.end());
    return start;
}
void EndNode(std::vector<uint8_t>& out, size_t start) {
    // The length runs from the header to the current end, so every child appended since BeginNode
    // is inside it; lengths over 65535 keep only their low 16 bits.
    Put16(out, start, static_cast<uint32_t>(out.size() - start));
}

std::vector<uint8_t> FixedFileInfo(std::string_view version) {
    // Digits build up the current part, ',' or '.' move to the next, anything else is skipped: "2,
    // 0, 8, 0" gives {2,0,8,0}, "1.2" gives {1,2,0,0}, and a fifth part is dropped.
    uint32_t parts[4] = {};
    int index = 0;
    for (char c : version) {
        if (c >= '0' && c <= '9' && index < 4)
            parts[index] = parts[index] * 10 + (c - '0');
        else if ((c == ',' || c == '.') && index < 4)
            ++index;
    }
    std::vector<uint8_t> info;
    Append32(info, 0xFEEF04BDu); // signature
    Append32(info, 0x00010000u); // structure version
    for (int i = 0; i < 2; ++i) {
        // "2, 0, 8, 0" gives 0x00020000 and 0x00080000; a second or fourth part above 65535 keeps
        // its low 16 bits.
        Append32(info, (parts[0] << 16) | (parts[1] & 0xFFFF)); // file, then product version
        Append32(info, (parts[2] << 16) | (parts[3] & 0xFFFF));
    }
    for (int i = 0; i < 5; ++i)
        Append32(info, 0);       // flags mask, flags, OS, type, subtype
    Append32(info, 0x00040004u); // VOS_NT_WINDOWS32
    Append32(info, 0x1);         // VFT_APP
    Append32(info, 0);
    Append32(info, 0); // date
    // Keeps the first 52 bytes, the value length the root node declares.
    info.resize(52);
    return info;
}

} // namespace

std::vector<uint8_t> BuildVersionInfo(std::string_view fileVersion, std::string_view language) {
    std::vector<uint8_t> out;
    size_t root = BeginNode(out, "VS_VERSION_INFO", 0, FixedFileInfo(fileVersion), 52);
    {
        size_t strings = BeginNode(out, "StringFileInfo", 1, {}, 0);
        size_t table = BeginNode(out, language, 1, {}, 0);
        std::vector<uint8_t> text;
        AppendText(text, fileVersion);
        size_t entry =
            BeginNode(out, "FileVersion", 1, text, static_cast<uint32_t>(text.size() / 2));
        EndNode(out, entry);
        EndNode(out, table);
        EndNode(out, strings);
    }
    {
        size_t vars = BeginNode(out, "VarFileInfo", 1, {}, 0);
        std::vector<uint8_t> translation;
        uint32_t code = 0;
        // The language is read as hex, non-hex characters counting as 0: "080404b0" gives
        // 0x080404B0, written as 0x0804 then 0x04B0.
        for (char c : language)
            code = code * 16 + std::max(0, platform::HexDigitValue(c));
        Append16(translation, code >> 16);
        Append16(translation, code & 0xFFFF);
        size_t var = BeginNode(out, "Translation", 0, translation, 4);
        EndNode(out, var);
        EndNode(out, vars);
    }
    // Closed last, so the root's length covers both child trees.
    EndNode(out, root);
    return out;
}

// Headers fill the first 0x200 bytes and the resource data follows at file offset 0x200, mapped at
// RVA 0x1000; an empty block gives a header-only image with no section.
std::vector<uint8_t> BuildPeImage(const std::vector<uint8_t>& block) {
    const uint32_t kFileAlign = 0x200, kSectionRva = 0x1000;
    const size_t peAt = 0x40, coff = peAt + 4, optional = coff + 20, optionalSize = 240;
    const size_t sectionTable = optional + optionalSize;
    std::vector<uint8_t> resources;
    if (!block.empty()) {
        // Type 16 -> name 1 -> language 0x0804 -> data entry -> the block.
        resources.resize(0x58);
        auto directory = [&](size_t at, uint32_t id, uint32_t target) {
            // Offset 14 holds the count of id entries, here one; the entry's id sits at 16 and its
            // target at 20.
            Put16(resources, at + 14, 1);
            Put32(resources, at + 16, id);
            Put32(resources, at + 20, target);
        };
        directory(0x00, 16, 0x80000000u | 0x18);
        directory(0x18, 1, 0x80000000u | 0x30);
        directory(0x30, 0x0804, 0x48);
        // The data entry takes an RVA: the section's RVA plus 0x58, where the block lies in the
        // section.
        Put32(resources, 0x48, kSectionRva + 0x58);
        Put32(resources, 0x4C, static_cast<uint32_t>(block.size()));
        resources.insert(resources.end(), block.begin(), block.end());
    }
    // Rounded up to the file alignment: 0x58 plus a 0x300-byte block is 0x358, so 0x400.
    size_t rawSize = (resources.size() + kFileAlign - 1) / kFileAlign * kFileAlign;
    std::vector<uint8_t> image(kFileAlign + rawSize, 0);
    image[0] = 'M';
    image[1] = 'Z';
    Put32(image, 0x3C, peAt);
    memcpy(&image[peAt], "PE\0\0", 4);
    Put16(image, coff, 0x8664);
    Put16(image, coff + 2, resources.empty() ? 0 : 1);
    Put16(image, coff + 16, optionalSize);
    Put16(image, coff + 18, 0x22);
    Put16(image, optional, 0x20b);
    Put32(image, optional + 32, 0x1000);     // section alignment
    Put32(image, optional + 36, kFileAlign); // file alignment
    Put32(image, optional + 108, 16);        // data directories
    if (!resources.empty()) {
        // Data directory index 2, each entry 8 bytes, gets the resource section's RVA and size.
        Put32(image, optional + 112 + 2 * 8, kSectionRva);
        Put32(image, optional + 112 + 2 * 8 + 4, static_cast<uint32_t>(resources.size()));
        memcpy(&image[sectionTable], ".rsrc", 5);
        Put32(image, sectionTable + 8, static_cast<uint32_t>(resources.size()));
        Put32(image, sectionTable + 12, kSectionRva);
        Put32(image, sectionTable + 16, static_cast<uint32_t>(rawSize));
        Put32(image, sectionTable + 20, kFileAlign);
        Put32(image, sectionTable + 36, 0x40000040u);
        std::copy(resources.begin(), resources.end(), image.begin() + kFileAlign);
    }
    return image;
}

bool StampVersion(std::string& image, const std::vector<uint8_t>& block) {
    auto place =
        platform::FindVersionBlock({reinterpret_cast<const uint8_t*>(image.data()), image.size()});
    // A block shorter than the slot is allowed; the rest of the slot is zeroed, and an empty block
    // clears it.
    if (!place || block.size() > place->size)
        return false;
    std::copy(block.begin(), block.end(), image.begin() + place->offset);
    std::fill(image.begin() + place->offset + block.size(),
              image.begin() + place->offset + place->size, '\0');
    return true;
}

bool StampFileVersion(const std::string& path, const std::vector<uint8_t>& block) {
    auto image = platform::ReadWholeFile(path);
    if (!image)
        return false;
    // Stamped in a copy so the two can be compared byte by byte.
    std::string stamped = *image;
    if (!StampVersion(stamped, block))
        return false;
    // Only the bytes that changed are written back, in place: the file keeps its permissions.
    size_t first = 0;
    while (first < image->size() && (*image)[first] == stamped[first])
        ++first;
    // Nothing changed: the file is not touched.
    if (first == image->size())
        return true;
    size_t last = image->size();
    // Some byte at or after `first` differs, so this stops above `first`.
    while ((*image)[last - 1] == stamped[last - 1])
        --last;
    // Opened for reading and writing so the file is not truncated; only [first, last) is
    // overwritten.
    std::fstream file(std::filesystem::u8path(path),
                      std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(first));
    file.write(stamped.data() + first, static_cast<std::streamsize>(last - first));
    file.close();
    // The failbit stays set, so this also reports a failed open, seek or write.
    return !file.fail();
}

} // namespace sim
