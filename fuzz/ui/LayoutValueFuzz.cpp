// FindLayoutValue over arbitrary layout text: byte 0 picks the capacity, byte 1 the key length,
// then the key, then the section name up to a zero byte, then the text as UTF-16LE.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/skin/LayoutValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const std::size_t capacity = data[0];
    std::size_t keyLength = data[1] % 24;
    std::size_t at = 2;
    std::u16string key, section, text;
    for (; at < size && key.size() < keyLength; ++at)
        key.push_back(data[at]);
    for (; at < size && data[at] != 0; ++at)
        section.push_back(data[at]);
    for (++at; at + 1 < size; at += 2)
        text.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
    std::u16string value;
    if (ui::FindLayoutValue(section, key, value, capacity, text)) {
        if (capacity > 0 && value.size() >= capacity)
            __builtin_trap(); // the value must fit the reader's buffer
        ui::ParseSkinInt(value);
        ui::ParseSkinColor(value);
    }
    return 0;
}
