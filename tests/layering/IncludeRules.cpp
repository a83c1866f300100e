/*
 * Reads the layering table into Rules and judges single includes against it. ParseRules fills the
 * allowed, anywhere and backends sets. FolderOf maps a path to the longest table folder that holds
 * it. CheckInclude calls FolderOf on both ends and then consults the backend, anywhere and allowed
 * sets in that order. QuotedIncludes pulls the quoted header names out of a source text for
 * CheckInclude to judge.
 */
#include "tests/layering/IncludeRules.h"

#include <sstream>

namespace layering {

namespace {

// Splits on any run of whitespace, so several blanks or tabs between words never give an empty
// word.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// True only when path lies strictly under folder: "http" holds "http/a.h" but neither "http"
// itself nor "httpx/a.h", because the character after the prefix must be '/'.
bool Holds(std::string_view folder, std::string_view path) {
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder &&
           path[folder.size()] == '/';
}

} // namespace

std::optional<Rules> ParseRules(std::string_view text, std::string* error) {
    Rules rules;
    std::istringstream in{std::string(text)};
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        // Everything from the first '#' on is dropped. A line left blank is skipped but still
        // counted, so errors name the right line.
        std::vector<std::string> words = Words(line.substr(0, line.find('#')));
        if (words.empty())
            continue;
        bool backend = words[0] == "backend";
        if (backend)
            words.erase(words.begin());
        // Refuses a line that is only "backend", starts with "*", or names a folder that already
        // has a line. The error carries the 1-based line number and the raw line, comment
        // included.
        if (words.empty() || words[0] == "*" || rules.allowed.count(words[0])) {
            if (error)
                *error = "line " + std::to_string(number) + ": " + line;
            return std::nullopt;
        }
        // The entry is created here, so a folder with no targets still has a key for FolderOf to
        // find.
        std::set<std::string>& targets = rules.allowed[words[0]];
        for (size_t i = 1; i < words.size(); ++i) {
            // A "*" target is not stored as a folder; it marks the including folder as reaching
            // every non-backend folder.
            if (words[i] == "*")
                rules.anywhere.insert(words[0]);
            else
                targets.insert(words[i]);
        }
        if (backend)
            rules.backends.insert(words[0]);
    }
    return rules;
}

// The longest match wins: with lines for "ui" and "ui/skin", "ui/skin/A.h" gives "ui/skin" and
// "ui/text/B.h" gives "ui". A root-level path such as "Local.h" matches nothing and gives "".
std::string FolderOf(const Rules& rules, std::string_view path) {
    std::string best;
    for (const auto& [folder, targets] : rules.allowed)
        if (Holds(folder, path) && folder.size() > best.size())
            best = folder;
    return best;
}

std::optional<std::string> CheckInclude(const Rules& rules, std::string_view file,
                                        std::string_view header) {
    std::string from = FolderOf(rules, file);
    std::string to = FolderOf(rules, header);
    if (from.empty())
        return "its folder has no line in the table";
    if (to.empty())
        return "the header's folder has no line in the table";
    // Includes within one table folder pass before any backend rule, so a backend may include
    // itself.
    if (from == to)
        return std::nullopt;
    // A backend is private to the platform layer, whatever the including folder's line says.
    if (rules.backends.count(to) && from != "platform" && !Holds("platform", from))
        return to + " is a backend, reached only through the platform interface";
    // The at() call cannot throw, since from came from FolderOf, which returns only keys of
    // allowed.
    if ((rules.anywhere.count(from) && !rules.backends.count(to)) ||
        rules.allowed.at(from).count(to))
        return std::nullopt;
    return from + " may not include " + to;
}

std::vector<std::string> QuotedIncludes(std::string_view source) {
    std::vector<std::string> headers;
    size_t at = 0;
    while (at < source.size()) {
        size_t end = source.find('\n', at);
        std::string_view line = source.substr(at, end == std::string_view::npos ? end : end - at);
        at = end == std::string_view::npos ? source.size() : end + 1;
        // Only lines whose first non-blank character is '#' count, so "// #include" is skipped.
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] != '#')
            continue;
        line.remove_prefix(first + 1);
        // Allows blanks between '#' and the directive name, as in "  #  include"; min keeps
        // remove_prefix in range when only blanks remain.
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (line.substr(0, 7) != "include")
            continue;
        size_t open = line.find('"');
        // Takes the text between the first two quotes, so a trailing comment is ignored. A line
        // with a single quote, or an angle-bracket include, yields nothing.
        size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
        if (close != std::string_view::npos)
            headers.emplace_back(line.substr(open + 1, close - open - 1));
    }
    return headers;
}

} // namespace layering
