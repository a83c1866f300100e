#pragma once
// The layering rules of the tree: which folder may include which, read from a small table, and
// the check of every quoted include of the sources against it.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace layering {

struct Rules {
    std::map<std::string, std::set<std::string>> allowed; // folder -> folders it may include
    std::set<std::string> anywhere;                       // folders whose line says "*"
    std::set<std::string> backends;                       // reached only from under platform/
};

// Parses the table (see layers.txt). Nothing, with the line's number and text in `error`, when a
// line is malformed or names a folder twice.
std::optional<Rules> ParseRules(std::string_view text, std::string* error);

// The folder of the table that holds `path` (repository-relative, '/'-separated): the longest
// one that is a prefix at a folder boundary; empty when none does.
std::string FolderOf(const Rules& rules, std::string_view path);

// Why `file` may not include `header` (both repository-relative), or nothing when it may.
std::optional<std::string> CheckInclude(const Rules& rules, std::string_view file,
                                        std::string_view header);

// The quoted includes of a source text ("#include \"x/y.h\""), in order.
std::vector<std::string> QuotedIncludes(std::string_view source);

} // namespace layering
