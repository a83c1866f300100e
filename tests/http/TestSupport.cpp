/*
 * Implements the HTTP tests' shared helpers. TempFolder makes a uniquely named temporary folder
 * and removes it with its contents. LogCapture writes an empty debuglog.cfg into such a folder,
 * points the global log target at a logger there, and reads that logger's file back. Byte-exact
 * file reading and writing and a seeded byte pattern complete the set.
 */
#include "tests/http/TestSupport.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace http_test {

TempFolder::TempFolder() {
    // A name nobody else has: create_directory fails when the folder is already there.
    std::random_device seed;
    std::mt19937_64 random(seed());
    // Up to 100 random names below 10^12 are tried; a true from create_directory means this call
    // made the folder, and after 100 failures construction throws.
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("vigil-http-" + std::to_string(random() % 1000000000000ull));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate.string();
            return;
        }
    }
    throw std::runtime_error("no temporary folder could be made");
}

TempFolder::~TempFolder() {
    // Errors are swallowed so that a failed removal cannot throw out of a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

LogCapture::LogCapture() {
    // folder_ is declared before logger_, so the folder exists before the logger is made and
    // outlives it.
    WriteFile(folder_.File("debuglog.cfg"), "");
    logger_ = std::make_unique<logging::Logger>(folder_.path());
    logging::SetLogTarget(logger_.get());
}

LogCapture::~LogCapture() {
    // The body runs before logger_ is destroyed, so the global target is cleared while the logger
    // still exists.
    logging::SetLogTarget(nullptr);
}

std::vector<std::string> LogCapture::Lines() const {
    std::string text = ReadFile(logger_->filePath());
    std::vector<std::string> lines;
    size_t start = 0;
    // Only text ended by "\r\n" forms a line, so a trailing piece without one is left out.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        std::string line = text.substr(start, end - start);
        size_t tab = line.find('\t');
        // Everything up to the first tab is dropped, so "stamp\ttext" gives "text"; a line with no
        // tab is kept whole.
        lines.push_back(tab == std::string::npos ? line : line.substr(tab + 1));
    }
    return lines;
}

bool LogCapture::Contains(std::string_view text) const {
    // The search runs over the raw file, so a match may span "\r\n".
    return ReadFile(logger_->filePath()).find(text) != std::string::npos;
}

bool LogCapture::Has(std::string_view line) const {
    return Count(line) > 0;
}

size_t LogCapture::Count(std::string_view line) const {
    std::vector<std::string> lines = Lines();
    // Counts lines equal to the text in full, not lines that merely contain it.
    return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

std::string Pattern(size_t size, uint32_t seed) {
    std::string bytes(size, '\0');
    // The seed is mixed once, so nearby seeds start from distant states; the same seed always
    // gives the same bytes.
    uint32_t state = seed * 2654435761u + 12345u;
    for (char& c : bytes) {
        state = state * 1664525u + 1013904223u;
        // Each byte is the top 8 bits of the state after one step, with the arithmetic wrapping
        // modulo 2^32.
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps "\r\n" and every other byte exactly as stored.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, std::string_view bytes) {
    // trunc replaces any earlier content instead of writing over its start.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace http_test
