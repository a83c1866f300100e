// Text helpers of the platform layer.
#include <gtest/gtest.h>

#include "platform/Text.h"

namespace {

TEST(TrimBlanks, DropsSpacesAndTabsAtBothEndsOnly) {
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {
        {"", ""},           {"   ", ""},  {" \t a b \t ", "a b"},
        {"a", "a"},         {"\ta", "a"}, {"a\r\n", "a\r\n"}, // line ends are not blanks
        {" a\tb ", "a\tb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::TrimBlanks(c.text), c.trimmed) << '"' << c.text << '"';
}

} // namespace
