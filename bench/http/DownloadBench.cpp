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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "http/HttpDownloadFile.h"
#include "platform/Module.h"
#include "sim/download/DownloadService.h"

namespace {

constexpr int64_t kMiB = 1 << 20;
constexpr int kRounds = 9;

struct Round {
    double seconds = 0;
    double peakRssMiB = 0;
};

struct World {
    std::string folder;
    sim::DownloadService service;
    std::map<std::string, std::vector<Round>> rounds; // by downloader and file
};

World* gWorld = nullptr;

// Fills a file with bytes that do not compress or repeat in short runs.
bool MakeFile(const std::string& path, int64_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::vector<uint64_t> piece(kMiB / 8);
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int64_t done = 0; done < size; done += kMiB) {
        for (uint64_t& word : piece) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        fwrite(piece.data(), 1, static_cast<size_t>(std::min<int64_t>(kMiB, size - done)), file);
    }
    return fclose(file) == 0;
}

// Runs argv to its end; the time from start to reaped exit and the child's peak resident size.
bool RunChild(std::vector<std::string> args, Round& round) {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    round.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    round.peakRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
        bool ok = RunChild(args, round);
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

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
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
    summary.throughput = Median(rates);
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
    if (!MakeFile(served + "/256.bin", 256 * kMiB) || !MakeFile(served + "/16.bin", 16 * kMiB)) {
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
