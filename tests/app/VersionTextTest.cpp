/*
 * Runs table tests for app::CompareVersionText and app::IsVersionAtLeast. The expectations require
 * dotted versions to compare number by number, missing parts to count as zero, and letters inside
 * a part to be ignored. Oversized numbers must saturate rather than wrap, and the minimum-version
 * check must refuse empty texts and texts that do not start with a digit.
 */
#include <gtest/gtest.h>

#include "app/VersionText.h"

namespace {

TEST(VersionTextTest, VersionsCompareNumberByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"2.0.7.6", "2.0.7.6", 0},
        {"2.0.10.0", "2.0.7.6", 1}, // a text comparison would call this older
        {"10.0.0.0", "2.0.7.6", 1},
        {"2.0.7.5", "2.0.7.6", -1},
        {"2.1", "2.0.7.6", 1},
        {"2.1", "2.1.0.0", 0},
        {"2.0.7.6.1", "2.0.7.6", 1},
        {"2.0.7beta.6", "2.0.7.6", 0},
        {"99999999999999999999999.1", "18446744073709551615.1", 0}, // saturates, no wrap
        {"99999999999999999999999", "1844674407370955161", 1},
        {"", "0", 0},
    };
    for (const Case& c : cases) {
        int r = app::CompareVersionText(c.a, c.b);
        // Only the sign is checked, and every pair is also compared reversed, where the sign must
        // flip.
        EXPECT_EQ((r > 0) - (r < 0), c.expected) << c.a << " vs " << c.b;
        int back = app::CompareVersionText(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(VersionTextTest, TheMinimumSuiteVersionPassesAndOlderOrMissingOnesDoNot) {
    struct Case {
        const char* version;
        bool passes;
    } cases[] = {
        {"2.0.7.6", true},  {"2.0.7.5", false}, {"2.0.10.0", true}, {"3.0.0.0", true},
        {"10.0.0.0", true}, {"", false},        {"v2.0.8", false},  {".2.0.8", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app::IsVersionAtLeast(c.version, "2.0.7.6"), c.passes) << c.version;
}

} // namespace
