#pragma once
// Removing a folder with everything in it.
#include <string_view>

namespace platform {

// Deletes `path` and everything below it. Symbolic links are removed as links and never followed,
// neither below the folder nor at `path` itself, so a link planted inside can never make the
// deletion reach outside. Entries are opened relative to their parent folder, so a folder swapped
// for a link halfway through is not followed either. True when nothing is left at `path` (also
// when nothing was there); false with the last error set otherwise, after deleting what it could.
bool DeleteDirectoryTree(std::string_view path);

} // namespace platform
