// The layout lookup rules that existing skin files depend on, and the value forms.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "ui/skin/LayoutValue.h"

namespace {

// One row of the lookup table: the layout text, the section and key asked for, the capacity handed
// to FindLayoutValue, and the return code and value it must produce.
struct LookupCase {
    const char* what;
    std::u16string text;
    std::u16string section;
    std::u16string key;
    // The value is cut to capacity - 1 units before blanks are trimmed: with capacity 4, "
    // abcdef" keeps "  a", which trims to "a".
    std::size_t capacity;
    // 1 when the key was found in the section, 0 otherwise; every row with 0 also expects an empty
    // value.
    int found;
    std::u16string value;
};

// Named by what it shows: printed byte by byte, the case would carry heap addresses into the test's
// name, which then differs between listing the tests and running one.
void PrintTo(const LookupCase& c, std::ostream* out) {
    *out << c.what;
}

class FindLayoutValueTest : public testing::TestWithParam<LookupCase> {};

TEST_P(FindLayoutValueTest, ReadsTheValue) {
    const LookupCase& c = GetParam();
    // Starting from "stale" shows that a miss empties the output instead of leaving what was
    // there.
    std::u16string out = u"stale";
    EXPECT_EQ(ui::FindLayoutValue(c.section, c.key, out, c.capacity, c.text), c.found) << c.what;
    EXPECT_EQ(platform::Utf16ToUtf8(out), platform::Utf16ToUtf8(c.value)) << c.what;
}

// Together the rows fix the rules. Section and key are compared without case. A key matches where
// it ends a longer name ("x" in "textx") but not where a letter follows it ("x" in "xy"). Spaces
// and tabs are trimmed around the value, but U+3000 is kept. CR LF or a lone LF ends a line. Any
// "[" ends the section, even inside a value. Only the first section of a given name is searched.
INSTANTIATE_TEST_SUITE_P(
    Rules, FindLayoutValueTest,
    testing::Values(
        LookupCase{"section without case", u"[frame]\r\nWidth=540\r\n", u"Frame", u"width", 128, 1,
                   u"540"},
        LookupCase{"key without case", u"[1]\r\nbarStart = 12\r\n", u"1", u"BarStart", 128, 1,
                   u"12"},
        LookupCase{"key ending a longer name", u"[7]\r\ntextx=35\r\ntexty=4\r\n", u"7", u"x", 128,
                   1, u"35"},
        LookupCase{"longer name skipped when a letter follows", u"[7]\r\nxy=1\r\nx=2\r\n", u"7",
                   u"x", 128, 1, u"2"},
        LookupCase{"blanks only read empty", u"[1]\r\ntext= \t \r\nx=1\r\n", u"1", u"text", 128, 1,
                   u""},
        LookupCase{"last line without a line feed", u"[1]\r\nx=1\r\ny= 42 ", u"1", u"y", 128, 1,
                   u"42"},
        LookupCase{"a [ inside a value ends the section", u"[1]\r\ntext=a[b\r\nx=5\r\n", u"1", u"x",
                   128, 0, u""},
        LookupCase{"value before the [ survives", u"[1]\r\ntext=a[b\r\nx=5\r\n", u"1", u"text", 128,
                   1, u"a"},
        LookupCase{"comment line", u"[1003]\r\n;分隔符\r\n x = 6\r\n", u"1003", u"x", 128, 1, u"6"},
        LookupCase{"free-text description", u"[Frame]\r\n说明=主窗口\r\nwidth=540\r\n", u"Frame",
                   u"width", 128, 1, u"540"},
        LookupCase{"tabs and spaces around =", u"[2]\r\n\tFontName \t=  \tTahoma\t\r\n", u"2",
                   u"FontName", 64, 1, u"Tahoma"},
        LookupCase{"wide space kept", u"[2]\r\ntext=\u3000a\u3000\r\n", u"2", u"text", 128, 1,
                   u"\u3000a\u3000"},
        LookupCase{"LF alone ends lines", u"[2]\nx=3\ny=4\n", u"2", u"y", 128, 1, u"4"},
        LookupCase{"first section only", u"[2]\r\na=1\r\n[2]\r\nx=9\r\n", u"2", u"x", 128, 0, u""},
        LookupCase{"other section not read", u"[1]\r\nx=1\r\n[2]\r\ny=2\r\n", u"2", u"x", 128, 0,
                   u""},
        LookupCase{"missing section", u"[1]\r\nx=1\r\n", u"3", u"x", 128, 0, u""},
        LookupCase{"key without =", u"[1]\r\nx\r\n", u"1", u"x", 128, 0, u""},
        LookupCase{"cut to capacity - 1, then trimmed", u"[1]\r\ntext=  abcdef\r\n", u"1", u"text",
                   4, 1, u"a"},
        LookupCase{"empty text", u"", u"1", u"x", 128, 0, u""}));

// "x=1" placed right after kMaxSectionChars blanks lies outside the part of the section that is
// examined; ten blanks fewer bring the line inside it.
TEST(FindLayoutValue, ExaminesAtMostTheSectionLimit) {
    std::u16string text = u"[1]\r\n" + std::u16string(ui::kMaxSectionChars, u' ') + u"x=1\r\n";
    std::u16string out;
    EXPECT_EQ(ui::FindLayoutValue(u"1", u"x", out, 128, text), 0);
    text = u"[1]\r\n" + std::u16string(ui::kMaxSectionChars - 10, u' ') + u"x=1\r\n";
    EXPECT_EQ(ui::FindLayoutValue(u"1", u"x", out, 128, text), 1);
}

// Leading decimal digits with an optional minus sign are read up to the first other character:
// "1r" gives 1, and "0x10" stops at "x" and gives 0. No digits give 0, and values beyond 32 bits
// saturate to INT32_MAX or INT32_MIN.
TEST(ParseSkinInt, ValueForms) {
    const std::pair<std::u16string, int> cases[] = {{u"540", 540},
                                                    {u"1r", 1},
                                                    {u"-12", -12},
                                                    {u"", 0},
                                                    {u"abc", 0},
                                                    {u"0x10", 0},
                                                    {u"99999999999", INT32_MAX},
                                                    {u"-99999999999", INT32_MIN}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ui::ParseSkinInt(text), value) << platform::Utf16ToUtf8(text);
}

TEST(ParseSkinColor, ValueForms) {
    // Hex digits are read after leading blanks, with or without a 0x or 0X prefix, up to the first
    // non-hex character, so "0x12zz" gives 0x12. Nine digits do not fit 32 bits and saturate to
    // 0xFFFFFFFF.
    const std::pair<std::u16string, std::uint32_t> cases[] = {{u"0xFF505050", 0xFF505050u},
                                                              {u"FF505050", 0xFF505050u},
                                                              {u"0Xffffffff", 0xFFFFFFFFu},
                                                              {u"  0x80ff0000", 0x80FF0000u},
                                                              {u"", 0u},
                                                              {u"0x12zz", 0x12u},
                                                              {u"123456789", 0xFFFFFFFFu}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ui::ParseSkinColor(text), value) << platform::Utf16ToUtf8(text);
}

} // namespace
