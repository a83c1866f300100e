#pragma once
// Finding the font the system uses for a face name. The text layer draws with its own engine;
// this only says which font file (or which font bytes) stands for a name on this system.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct FontRequest {
    std::vector<std::string> families; // UTF-8 face names, best first
    bool bold = false;
    bool chinese = false; // the font must cover simplified Chinese
};

struct FontSource {
    // Either a file and the index of the face in it, or the font's bytes (the whole file, a
    // collection included) with the family name of the face meant.
    std::string path;
    int index = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::string family;
    // Bold was asked for but the face found has none: the text layer thickens the outlines.
    bool embolden = false;
};

// The best match the system has, or nothing when it has no scalable font at all. Thread-safe.
std::optional<FontSource> FindFont(const FontRequest& request);

} // namespace platform
