/*
 * Writes test files of pseudo-random bytes, runs a command as a child process and records its wall
 * time, CPU time and peak resident memory, and takes the median of a set of rounds. RunChild adds
 * into the ChildUsage it is given rather than resetting it, so the caller decides whether one
 * usage covers one child or several.
 */
#include "bench/support/ChildRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

bool MakeIncompressibleFile(const std::string& path, int64_t size) {
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::vector<uint64_t> piece(kMiB / 8);
    // A fixed seed, so every call writes the same sequence and a 16 MiB file holds the first 16
    // MiB of a 256 MiB one.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    for (int64_t done = 0; done < size; done += kMiB) {
        for (uint64_t& word : piece) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            word = state;
        }
        // When size is not a whole number of MiB the last write is cut short: for 1.5 MiB, one
        // full piece goes out, then the first half of the next.
        fwrite(piece.data(), 1, static_cast<size_t>(std::min<int64_t>(kMiB, size - done)), file);
    }
    return fclose(file) == 0;
}

bool RunChild(std::vector<std::string> args, ChildUsage& usage, const std::string& output) {
    std::vector<char*> argv;
    // args is taken by value, so these pointers into its strings stay valid up to execvp.
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!output.empty()) {
            int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // Exit codes 126 and 127 mark a failed redirect or exec; either makes RunChild return
            // false, after the usage has been added.
            if (fd < 0 || dup2(fd, 1) < 0)
                _exit(126);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // A failed fork returns before usage is touched.
    if (pid < 0)
        return false;
    int status = 0;
    rusage child{};
    if (wait4(pid, &status, 0, &child) != pid)
        return false;
    // The time spans fork, exec and the reaped exit, and sums over every child run into the same
    // usage.
    usage.seconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // ru_maxrss is in KiB.
    usage.peakRssMiB = std::max(usage.peakRssMiB, static_cast<double>(child.ru_maxrss) / 1024.0);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    usage.cpuSeconds += seconds(child.ru_utime) + seconds(child.ru_stime);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    size_t mid = values.size() / 2;
    // For an even count the two middle values are averaged: {4, 1, 3, 2} sorts to 1, 2, 3, 4 and
    // gives 2.5.
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

} // namespace bench
