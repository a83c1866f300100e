#pragma once
// What the download benchmarks share: a file of bytes that do not compress, a child process run
// to its end with its time, CPU time and peak memory, and the median of the rounds.
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

inline constexpr int64_t kMiB = 1 << 20;

// What the child processes of one round took, added up over the round's children.
struct ChildUsage {
    double seconds = 0;    // from start to reaped exit
    double cpuSeconds = 0; // user + system time
    double peakRssMiB = 0; // the largest of the children
};

// Fills a file with `size` bytes that do not compress or repeat in short runs.
bool MakeIncompressibleFile(const std::string& path, int64_t size);
// Runs args to its end with standard output into `output` ("" keeps it); adds its time into
// `usage` and takes the larger peak resident size. True when it exits with 0.
bool RunChild(std::vector<std::string> args, ChildUsage& usage, const std::string& output = "");
// The median; 0 for none.
double Median(std::vector<double> values);

} // namespace bench
