// The Windows command-line splitter on arbitrary bytes: it must never crash, and every argument
// after the program name must come back unchanged through QuoteArgument and a second split.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Process.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size);
    auto args = platform::SplitCommandLine(line);
    if (args.size() < 2)
        return 0;
    std::string rebuilt = "prog";
    for (size_t i = 1; i < args.size(); ++i)
        rebuilt += " " + platform::QuoteArgument(args[i]);
    auto again = platform::SplitCommandLine(rebuilt);
    if (again.size() != args.size())
        abort();
    for (size_t i = 1; i < args.size(); ++i)
        if (again[i] != args[i])
            abort();
    return 0;
}
