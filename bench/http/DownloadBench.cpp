// Downloads a 256 MiB file from the simulated download service on loopback with HttpDownloadFile
// and with "curl -o", several rounds each in the same run, and prints the median throughput of
// each, their ratio, and the peak resident memory of the downloading process. Each download runs
// in a child process of its own (this program again, or curl), so its peak memory is its own;
// the same downloader on a 16 MiB file shows whether that peak grows with the file's size.
// The files are made at run time in a temporary folder and removed afterwards.
//
//   build/bin/bench_http_download [--benchmark_repetitions=N]    (scripts/bench http)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/support/ChildRun.h"
#include "http/HttpDownloadFile.h"
#include "platform/Module.h"
#include "sim/download/DownloadService.h"

namespace {

using bench::kMiB;
constexpr int kRounds = 9;

// The downloading process of one round.
using Round = bench::ChildUsage;

struct World {
    std::string folder;
    sim::DownloadService service;
    std::map<std::string, std::vector<Round>> rounds; // by downloader and file
};

World* gWorld = nullptr;

void Download(benchmark::State& state, bool withCurl, const char* name, int64_t size) {
    std::string url = gWorld->service.Url(std::string("/") + name);
    std::string target = gWorld->folder + "/out.bin";
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts with no dirty pages of the last one left to write back.
        std::filesystem::remove(target);
        sync();
        state.ResumeTiming();
        std::vector<std::string> args;
        if (withCurl)
            args = {"curl", "-s", "-S", "-f", "-o", target, url};
        else
            args = {platform::GetExecutablePath(), "--child-download", url, target};
        Round round;
        bool ok = bench::RunChild(args, round);
        std::error_code ec;
        if (!ok || std::filesystem::file_size(target, ec) != static_cast<uintmax_t>(size)) {
            state.SkipWithError("download failed or incomplete");
            break;
        }
        state.SetIterationTime(round.seconds);
        state.counters["MiB_per_s"] = static_cast<double>(size) / kMiB / round.seconds;
        state.counters["peak_rss_MiB"] = round.peakRssMiB;
        gWorld->rounds[std::string(withCurl ? "curl " : "ours ") + name].push_back(round);
    }
    std::filesystem::remove(target);
}

// The rounds of the two downloaders alternate, and which goes first alternates too, so a change
// in the machine's load during the run touches both alike.
void RegisterRounds(const char* file, int64_t size, int rounds) {
    for (int r = 1; r <= rounds; ++r) {
        for (bool withCurl : {r % 2 == 0, r % 2 != 0}) {
            std::string name = std::string(withCurl ? "curl_o/" : "HttpDownloadFile/") + file +
                               "/round:" + std::to_string(r);
            benchmark::RegisterBenchmark(
                name.c_str(),
                [=](benchmark::State& state) { Download(state, withCurl, file, size); })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

struct Summary {
    double throughput = 0; // MiB/s, median
    double peakRssMiB = 0; // the largest of the rounds
};

Summary Summarise(const std::string& key, int64_t size) {
    Summary summary;
    std::vector<double> rates;
    for (const Round& r : gWorld->rounds[key]) {
        rates.push_back(static_cast<double>(size) / kMiB / r.seconds);
        summary.peakRssMiB = std::max(summary.peakRssMiB, r.peakRssMiB);
    }
    summary.throughput = bench::Median(rates);
    return summary;
}

int ChildDownload(const char* url, const char* path) {
    int result =
        http::HttpDownloadFile(url, path, nullptr, nullptr, nullptr, "bench", 10000, 3, false);
    return result == http::kHttpDownloadComplete ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child-download")
        return ChildDownload(argv[2], argv[3]);

    char pattern[] = "/tmp/vigil-bench-http-XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        return 1;
    }
    World world;
    gWorld = &world;
    world.folder = pattern;
    std::string served = world.folder + "/served";
    std::filesystem::create_directory(served);
    if (!bench::MakeIncompressibleFile(served + "/256.bin", 256 * kMiB) ||
        !bench::MakeIncompressibleFile(served + "/16.bin", 16 * kMiB)) {
        fprintf(stderr, "cannot write the test files in %s\n", pattern);
        std::filesystem::remove_all(world.folder);
        return 1;
    }
    world.service.SetRoot(served);
    if (!world.service.Start()) {
        fprintf(stderr, "cannot start the download service\n");
        std::filesystem::remove_all(world.folder);
        return 1;
    }

    RegisterRounds("256.bin", 256 * kMiB, kRounds);
    RegisterRounds("16.bin", 16 * kMiB, 3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.service.Stop();

    Summary ours = Summarise("ours 256.bin", 256 * kMiB);
    Summary curl = Summarise("curl 256.bin", 256 * kMiB);
    Summary oursSmall = Summarise("ours 16.bin", 16 * kMiB);
    Summary curlSmall = Summarise("curl 16.bin", 16 * kMiB);
    printf("\n256 MiB over loopback, median of %d rounds each:\n", kRounds);
    printf("  HttpDownloadFile  %8.1f MiB/s   peak RSS %6.1f MiB (16 MiB file: %6.1f MiB)\n",
           ours.throughput, ours.peakRssMiB, oursSmall.peakRssMiB);
    printf("  curl -o           %8.1f MiB/s   peak RSS %6.1f MiB (16 MiB file: %6.1f MiB)\n",
           curl.throughput, curl.peakRssMiB, curlSmall.peakRssMiB);
    double ratio = curl.throughput > 0 ? ours.throughput / curl.throughput : 0;
    printf("  ratio HttpDownloadFile / curl: %.3f (target at least 1.0)\n", ratio);

    std::filesystem::remove_all(world.folder);
    return 0;
}
