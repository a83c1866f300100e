#include <gtest/gtest.h>

#include "platform/Process.h"

namespace {

using platform::QuoteArgument;
using platform::SplitCommandLine;
using Args = std::vector<std::string>;

struct SplitCase {
    const char* line;
    Args expected;
};

const SplitCase kSplitCases[] = {
    SplitCase{"", {}},
    SplitCase{"   \t ", {}},
    SplitCase{"prog", {"prog"}},
    SplitCase{"  prog   a\tb  ", {"prog", "a", "b"}},
    // The program name keeps its backslashes and may be quoted around blanks.
    SplitCase{R"("C:\Program Files\suite.exe" /x)", {R"(C:\Program Files\suite.exe)", "/x"}},
    SplitCase{R"(C:\dir\prog.exe a)", {R"(C:\dir\prog.exe)", "a"}},
    // The suite's /crypt switch arrives as two arguments.
    SplitCase{R"(suite /crypt "ab%2b%0d%0acd")", {"suite", "/crypt", "ab%2b%0d%0acd"}},
    SplitCase{R"(p "a b" c)", {"p", "a b", "c"}},
    SplitCase{R"(p a" "b)", {"p", "a b"}},
    SplitCase{R"(p "")", {"p", ""}},
    SplitCase{R"(p "" "")", {"p", "", ""}},
    // Backslashes are literal unless they precede a quote.
    SplitCase{R"(p a\b\\c)", {"p", R"(a\b\\c)"}},
    SplitCase{R"(p a\"b)", {"p", R"(a"b)"}},
    SplitCase{R"(p a\\"b c")", {"p", R"(a\b c)"}},
    SplitCase{R"(p a\\\"b)", {"p", R"(a\"b)"}},
    SplitCase{R"(p "C:\dir\\" next)", {"p", R"(C:\dir\)", "next"}},
    // Two quotes inside a quoted part give one literal quote.
    SplitCase{R"(p "a""b")", {"p", R"(a"b)"}},
    // An unclosed quote runs to the end of the line.
    SplitCase{R"(p "a b)", {"p", "a b"}},
    SplitCase{"p a\nb", {"p", "a\nb"}},
};

TEST(SplitCommandLineTest, SplitsAsTheWindowsRuntimeDoes) {
    for (const auto& c : kSplitCases)
        EXPECT_EQ(SplitCommandLine(c.line), c.expected) << c.line;
}

TEST(QuoteArgumentTest, EveryArgumentSurvivesQuotingAndSplitting) {
    const Args args = {"plain",           "",          "two words",
                       R"(quote"inside)", R"(trail\)", R"(trail space\ )",
                       R"(\\"mixed\\)",   "tab\there", R"(C:\dir\)"};
    std::string line = "prog";
    for (const auto& a : args)
        line += " " + QuoteArgument(a);
    Args expected = {"prog"};
    expected.insert(expected.end(), args.begin(), args.end());
    EXPECT_EQ(SplitCommandLine(line), expected) << line;
}

} // namespace
