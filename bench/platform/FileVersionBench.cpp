// The version of an executable: what reading and parsing costs beside reading the file alone.
// The reference is ReadWholeFile of the same file in the same run, so the difference is the cost
// of the parse (PE resource walk or ELF section lookup, then the version block).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/FileVersion.h"
#include "platform/Files.h"
#include "sim/suite/VersionBlock.h"

namespace {

// A stamped copy of the native stand-in suite, and a PE file, in a folder of their own.
struct Files {
    Files() {
        char pattern[] = "/tmp/vigil-bench-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "";
        native = folder + "/TarvoDesk.exe";
        std::filesystem::copy_file(VIGIL_BENCH_SUITE, native);
        sim::StampFileVersion(native, sim::BuildVersionInfo("2, 0, 8, 0"));
        pe = folder + "/Setup.exe";
        auto image = sim::BuildPeImage(sim::BuildVersionInfo("2, 0, 7, 6"));
        image.resize(512 * 1024, 0); // a program-sized file
        platform::WriteFileAtomically(
            pe, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    }
    ~Files() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::string folder, native, pe;
};

const Files& TheFiles() {
    static Files files; // made once, removed when the program ends
    return files;
}

void BM_ReadFileOnly(benchmark::State& state, bool native) {
    const std::string& path = native ? TheFiles().native : TheFiles().pe;
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ReadWholeFile(path));
}

void BM_GetFileVersionText(benchmark::State& state, bool native) {
    const std::string& path = native ? TheFiles().native : TheFiles().pe;
    if (platform::GetFileVersionText(path).empty())
        state.SkipWithError("no version read");
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::GetFileVersionText(path));
}

void BM_ParseInMemory(benchmark::State& state, bool native) {
    auto bytes = platform::ReadWholeFile(native ? TheFiles().native : TheFiles().pe).value_or("");
    std::span<const uint8_t> image(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            platform::ReadVersionString(image, platform::kVersionLanguageBlock, "FileVersion"));
}

BENCHMARK_CAPTURE(BM_ReadFileOnly, elf, true);
BENCHMARK_CAPTURE(BM_GetFileVersionText, elf, true);
BENCHMARK_CAPTURE(BM_ParseInMemory, elf, true);
BENCHMARK_CAPTURE(BM_ReadFileOnly, pe, false);
BENCHMARK_CAPTURE(BM_GetFileVersionText, pe, false);
BENCHMARK_CAPTURE(BM_ParseInMemory, pe, false);

} // namespace

BENCHMARK_MAIN();
