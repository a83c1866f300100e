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
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "app/Catalogue.h"
#include "platform/Md5.h"
#include "platform/Module.h"
#include "sim/download/DownloadService.h"

namespace {

constexpr int64_t kMiB = 1 << 20;
constexpr int64_t kFileBytes = 256 * kMiB;
constexpr int kRounds = 7;

struct Round {
    double seconds = 0;
    double peakRssMiB = 0;
};

struct World {
    std::string folder;
    std::string md5;
    sim::DownloadService service;
    std::map<std::string, std::vector<Round>> rounds;
};

World* gWorld = nullptr;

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

// Runs argv to its end with standard output into `output` ("" keeps it); adds the time and
// takes the larger peak resident size into `round`.
bool RunChild(std::vector<std::string> args, Round& round, const std::string& output = "") {
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!output.empty()) {
            int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(126);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return false;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    round.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    round.peakRssMiB = std::max(round.peakRssMiB, static_cast<double>(usage.ru_maxrss) / 1024.0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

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
            ok = RunChild({"curl", "-s", "-S", "-f", "-o", target, url}, round) &&
                 RunChild({"md5sum", target}, round, sums);
            std::string line;
            if (FILE* f = fopen(sums.c_str(), "r")) {
                char buffer[128] = {};
                if (fgets(buffer, sizeof buffer, f))
                    line = buffer;
                fclose(f);
            }
            ok = ok && line.rfind(gWorld->md5, 0) == 0;
        } else {
            ok = RunChild({platform::GetExecutablePath(), "--child-download", url, target,
                           gWorld->md5},
                          round);
        }
        std::error_code ec;
        if (!ok || std::filesystem::file_size(target, ec) != static_cast<uintmax_t>(kFileBytes)) {
            state.SkipWithError("download or check failed");
            break;
        }
        state.SetIterationTime(round.seconds);
        state.counters["MiB_per_s"] = static_cast<double>(kFileBytes) / kMiB / round.seconds;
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

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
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
    if (!MakeFile(served + "/256.bin", kFileBytes)) {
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

    auto summarise = [&](const char* key, double& seconds, double& peak) {
        std::vector<double> times;
        for (const Round& r : world.rounds[key]) {
            times.push_back(r.seconds);
            peak = std::max(peak, r.peakRssMiB);
        }
        seconds = Median(times);
    };
    double ours = 0, curl = 0, oursPeak = 0, curlPeak = 0;
    summarise("ours", ours, oursPeak);
    summarise("curl", curl, curlPeak);
    printf("\n256 MiB with its MD5 over loopback, median of %d rounds each:\n", kRounds);
    printf("  DownloadFile             %7.3f s  %8.1f MiB/s   peak RSS %6.1f MiB\n", ours,
           ours > 0 ? 256 / ours : 0, oursPeak);
    printf("  curl -o, then md5sum     %7.3f s  %8.1f MiB/s   peak RSS %6.1f MiB\n", curl,
           curl > 0 ? 256 / curl : 0, curlPeak);
    printf("  ratio DownloadFile / (curl + md5sum) throughput: %.3f (goal at least 1.0)\n",
           ours > 0 ? curl / ours : 0);

    std::filesystem::remove_all(world.folder);
    return 0;
}
