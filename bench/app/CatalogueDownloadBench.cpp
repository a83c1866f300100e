// Fetches a 256 MiB file from the simulated download service on loopback and checks its MD5,
// two ways, rounds alternating in the same run: DownloadFile (which hashes the file while it
// arrives), and "curl -o" followed by "md5sum" of the written file. Prints the median time of
// each, the ratio of their throughputs and the peak resident memory of the downloading
// process. Every download runs in a child process of its own (this program again, or curl then
// md5sum). The file is made at run time in a temporary folder and removed afterwards.
//
//   build/bin/bench_catalogue_download [--benchmark_repetitions=N]   (scripts/bench catalogue)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/Catalogue.h"
#include "bench/support/ChildRun.h"
#include "platform/Md5.h"
#include "platform/Module.h"
#include "sim/download/DownloadService.h"

namespace {

using bench::kMiB;
constexpr int64_t kFileBytes = 256 * kMiB;
constexpr int kRounds = 7;

// The downloading processes of one round: curl and md5sum together, or this program again.
using Round = bench::ChildUsage;

struct World {
    std::string folder;
    std::string md5;
    sim::DownloadService service;
    std::map<std::string, std::vector<Round>> rounds;
};

World* gWorld = nullptr;

void Fetch(benchmark::State& state, bool withCurl) {
    std::string url = gWorld->service.Url("/256.bin");
    std::string target = gWorld->folder + "/dl/256.bin";
    std::string sums = gWorld->folder + "/md5sum.txt";
    for (auto _ : state) {
        state.PauseTiming();
        // Each round starts with no file in place and no dirty pages of the last one.
        std::filesystem::remove(target);
        sync();
        state.ResumeTiming();
        Round round;
        bool ok;
        if (withCurl) {
            ok = bench::RunChild({"curl", "-s", "-S", "-f", "-o", target, url}, round) &&
                 bench::RunChild({"md5sum", target}, round, sums);
            std::string line;
            if (FILE* f = fopen(sums.c_str(), "r")) {
                char buffer[128] = {};
                if (fgets(buffer, sizeof buffer, f))
                    line = buffer;
                fclose(f);
            }
            ok = ok && line.rfind(gWorld->md5, 0) == 0;
        } else {
            ok = bench::RunChild(
                {platform::GetExecutablePath(), "--child-download", url, target, gWorld->md5},
                round);
        }
        std::error_code ec;
        if (!ok || std::filesystem::file_size(target, ec) != static_cast<uintmax_t>(kFileBytes)) {
            state.SkipWithError("download or check failed");
            break;
        }
        state.SetIterationTime(round.seconds);
        state.counters["MiB_per_s"] = static_cast<double>(kFileBytes) / kMiB / round.seconds;
        state.counters["cpu_s"] = round.cpuSeconds;
        state.counters["peak_rss_MiB"] = round.peakRssMiB;
        gWorld->rounds[withCurl ? "curl" : "ours"].push_back(round);
    }
}

// The two ways alternate, and which goes first alternates too, so a change in the machine's
// load during the run touches both alike.
void RegisterRounds() {
    for (int r = 1; r <= kRounds; ++r) {
        for (bool withCurl : {r % 2 == 0, r % 2 != 0}) {
            std::string name = std::string(withCurl ? "curl_o_then_md5sum" : "DownloadFile") +
                               "/256MiB/round:" + std::to_string(r);
            benchmark::RegisterBenchmark(name.c_str(),
                                         [=](benchmark::State& state) { Fetch(state, withCurl); })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

int ChildDownload(const char* url, const char* target, const char* md5) {
    app::CatalogueOptions options;
    options.tempFolder = std::filesystem::path(target).parent_path().string();
    app::Catalogue catalogue(options);
    return catalogue.DownloadFile(url, target, md5, 500, 0) == app::kDownloadOk ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "--child-download")
        return ChildDownload(argv[2], argv[3], argv[4]);

    char pattern[] = "/tmp/vigil-bench-catalogue-XXXXXX";
    if (!mkdtemp(pattern)) {
        perror("mkdtemp");
        return 1;
    }
    World world;
    gWorld = &world;
    world.folder = pattern;
    std::string served = world.folder + "/served";
    std::filesystem::create_directory(served);
    std::filesystem::create_directory(world.folder + "/dl");
    if (!bench::MakeIncompressibleFile(served + "/256.bin", kFileBytes)) {
        fprintf(stderr, "cannot write the test file in %s\n", pattern);
        std::filesystem::remove_all(world.folder);
        return 1;
    }
    world.md5 = platform::FileMd5(served + "/256.bin");
    world.service.SetRoot(served);
    if (!world.service.Start()) {
        fprintf(stderr, "cannot start the download service\n");
        std::filesystem::remove_all(world.folder);
        return 1;
    }

    RegisterRounds();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    world.service.Stop();

    auto summarise = [&](const char* key, double& seconds, double& cpu, double& peak) {
        std::vector<double> times, cpus;
        for (const Round& r : world.rounds[key]) {
            times.push_back(r.seconds);
            cpus.push_back(r.cpuSeconds);
            peak = std::max(peak, r.peakRssMiB);
        }
        seconds = bench::Median(times);
        cpu = bench::Median(cpus);
    };
    double ours = 0, curl = 0, oursCpu = 0, curlCpu = 0, oursPeak = 0, curlPeak = 0;
    summarise("ours", ours, oursCpu, oursPeak);
    summarise("curl", curl, curlCpu, curlPeak);
    printf("\n256 MiB with its MD5 over loopback, median of %d rounds each:\n", kRounds);
    printf("  DownloadFile             %7.3f s  %8.1f MiB/s   CPU %6.3f s   peak RSS %6.1f MiB\n",
           ours, ours > 0 ? 256 / ours : 0, oursCpu, oursPeak);
    printf("  curl -o, then md5sum     %7.3f s  %8.1f MiB/s   CPU %6.3f s   peak RSS %6.1f MiB\n",
           curl, curl > 0 ? 256 / curl : 0, curlCpu, curlPeak);
    printf("  ratio DownloadFile / (curl + md5sum) throughput: %.3f (goal at least 1.0)\n",
           ours > 0 ? curl / ours : 0);

    std::filesystem::remove_all(world.folder);
    return 0;
}
