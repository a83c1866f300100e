#pragma once
// The lines of a diagnostic log file as tests compare them: the text of each line without its
// time stamp (what stands before the first tab) and without its "\r\n".
#include <string>
#include <vector>

#include "platform/Files.h"

namespace testsupport {

inline std::vector<std::string> LogFileLines(const std::string& path) {
    std::vector<std::string> lines;
    std::string text = platform::ReadWholeFile(path).value_or("");
    size_t pos = 0;
    while ((pos = text.find('\t', pos)) != std::string::npos) {
        size_t end = text.find("\r\n", pos);
        lines.push_back(text.substr(pos + 1, end - pos - 1));
        pos = end;
    }
    return lines;
}

} // namespace testsupport
