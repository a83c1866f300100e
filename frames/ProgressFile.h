#pragma once
// "save.ini": the completed steps of the last hand-off, as an INI file with CR LF lines.
#include <string>
#include <vector>

namespace frames {

// Writes keys step1 to step3 of section [complete] from `items` (oldest first, at most three,
// UTF-16 stored as UTF-8). Step keys without an item are removed; every other section and key of
// the file is kept. The file is replaced whole, so it is never left half written.
bool WriteCompletedSteps(const std::string& path, const std::vector<std::u16string>& items);

} // namespace frames
