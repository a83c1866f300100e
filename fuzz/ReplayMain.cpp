// Replays a fuzz target's corpus in the normal build: every file of every folder or file named
// on the command line goes through LLVMFuzzerTestOneInput once. A path that does not exist or
// cannot be read fails the replay naming it, and so does an empty corpus, so a lost corpus
// folder cannot pass unnoticed.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int Fail(const std::string& path, const std::string& reason) {
    fprintf(stderr, "replay: %s: %s\n", path.c_str(), reason.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0))) {
        fprintf(argc < 2 ? stderr : stdout,
                "usage: %s CORPUS...\n"
                "Runs every file of each CORPUS folder (or each CORPUS file) through the fuzz "
                "target once.\n",
                argv[0]);
        return argc < 2 ? 2 : 0;
    }
    size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        std::vector<std::filesystem::path> files;
        std::error_code ec;
        auto status = std::filesystem::status(argv[i], ec);
        if (ec)
            return Fail(argv[i], ec.message());
        if (std::filesystem::is_directory(status)) {
            for (auto it = std::filesystem::recursive_directory_iterator(argv[i], ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                if (it->is_regular_file())
                    files.push_back(it->path());
            if (ec)
                return Fail(argv[i], ec.message());
        } else {
            files.emplace_back(argv[i]);
        }
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            if (!in)
                return Fail(file.string(), strerror(errno));
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            if (in.bad())
                return Fail(file.string(), "read error");
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++replayed;
        }
        if (files.empty())
            return Fail(argv[i], "no inputs in the corpus");
    }
    printf("replayed %zu inputs\n", replayed);
    return 0;
}
