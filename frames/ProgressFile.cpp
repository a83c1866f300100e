/*
 * Rewrites the [complete] section of an INI file while keeping every other line in order. The file
 * is read whole (a missing file reads as empty) and split into lines without CR; step1 to step3
 * keys inside any [complete] section are dropped; the new keys go at the end of the first such
 * section, or under a new [complete] header appended at the end. The lines are joined with CR LF
 * and written in one atomic replace.
 */
#include "frames/ProgressFile.h"

#include "platform/Files.h"
#include "platform/Text.h"

namespace frames {

namespace {

// "a\r\n\nb\n" gives "a", "", "b": blank lines in the middle are kept, but a final newline adds no
// empty last line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// "[ complete ]" gives "complete"; a non-header line gives empty, and so does "[]", which is then
// kept as an ordinary line.
std::string_view SectionName(std::string_view line) {
    line = platform::TrimBlanks(line);
    if (line.size() < 2 || line.front() != '[' || line.back() != ']')
        return {};
    return platform::TrimBlanks(line.substr(1, line.size() - 2));
}

bool IsStepKey(std::string_view line) {
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return false;
    std::string_view key = platform::TrimBlanks(line.substr(0, eq));
    // The key is trimmed and compared without case, so " Step2 = x" matches and "step4=x" does
    // not.
    return platform::EqualsNoCase(key, "step1") || platform::EqualsNoCase(key, "step2") ||
           platform::EqualsNoCase(key, "step3");
}

} // namespace

bool WriteCompletedSteps(const std::string& path, const std::vector<std::u16string>& items) {
    std::vector<std::string> lines = SplitLines(platform::ReadWholeFile(path).value_or(""));
    std::vector<std::string> keys;
    // Items past the third get no key; with no items, no keys are made.
    for (size_t i = 0; i < items.size() && i < 3; ++i)
        keys.push_back("step" + std::to_string(i + 1) + "=" + platform::Utf16ToUtf8(items[i]));

    std::vector<std::string> out;
    bool inSection = false;
    bool written = false;
    for (const std::string& line : lines) {
        std::string_view name = SectionName(line);
        if (!name.empty()) {
            // A header after the first [complete] section receives the keys just before it. In a
            // later [complete] section, step keys are still dropped, but no keys are written there
            // again.
            if (inSection && !written) {
                out.insert(out.end(), keys.begin(), keys.end());
                written = true;
            }
            inSection = platform::EqualsNoCase(name, "complete");
            out.push_back(line);
            continue;
        }
        if (inSection && IsStepKey(line))
            continue;
        out.push_back(line);
    }
    // Blank lines at the end of the section stay after the new keys.
    if (inSection && !written) {
        out.insert(out.end(), keys.begin(), keys.end());
        written = true;
    }
    // With no [complete] section, one is appended, even bare when there are no items.
    if (!written) {
        out.push_back("[complete]");
        out.insert(out.end(), keys.begin(), keys.end());
    }
    std::string text;
    for (const std::string& line : out)
        text += line + "\r\n";
    return platform::WriteFileAtomically(path, text);
}

} // namespace frames
