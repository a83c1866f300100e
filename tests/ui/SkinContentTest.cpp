// The skin the program carries: every layout file of every frame reads, holds the values the
// frames rely on, and every image its controls need is in the archive, decodes and has the size
// the layout expects.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Module.h"
#include "platform/Text.h"
#include "ui/image/DecodePng.h"
#include "ui/skin/LoadSkinImage.h"
#include "ui/skin/ProgramIcon.h"
#include "ui/skin/SkinArchive.h"
#include "ui/skin/SkinReaders.h"

namespace {

using Sections = std::map<std::string, std::map<std::string, std::string>>;

// The layout files that each whole-file test walks. Each frame has a plain file and a "_low"
// variant, except the setting frame, which has one file.
const char* const kLayouts[] = {
    "MainFrame/VigilFrame.dat",      "MainFrame/VigilFrame_low.dat",
    "ErrorFrame/ErrorFrame.dat",     "ErrorFrame/ErrorFrame_low.dat",
    "MessageFrame/MessageFrame.dat", "MessageFrame/MessageFrame_low.dat",
    "menuframe/menuframe.dat",       "menuframe/menuframe_low.dat",
    "SettingFrame/setting.dat",
};

std::u16string U(const std::string& s) {
    return platform::Utf8ToUtf16(s);
}

// Returns the value as UTF-8, or empty when the key is missing, since a miss clears out; capacity
// 256 keeps at most 255 units.
std::string Str(const std::string& path, int id, const char* key) {
    std::u16string out;
    ui::GetSkinString(U(path), id, U(key), out, 256);
    return platform::Utf16ToUtf8(out);
}

// A missing key, section or file reads 0, the same as a written 0.
int Int(const std::string& path, int id, const char* key) {
    return ui::GetSkinInt(U(path), id, U(key));
}

// Holds only the decoded size and whether decoding gave pixels; the pixels themselves are dropped.
struct Picture {
    int width = 0;
    int height = 0;
    bool ok = false;
};

// ok is true when LoadSkinImage returned pixels; width and height are whatever it wrote through
// the pointers.
Picture Load(const std::string& path) {
    Picture p;
    ui::Image image = ui::LoadSkinImage(U(path), &p.width, &p.height, 0);
    p.ok = !image.empty();
    return p;
}

// Keeps the pixels; the out-parameters are thrown away because the Image carries its own width and
// height.
ui::Image LoadPixels(const std::string& path) {
    int w = 0, h = 0;
    return ui::LoadSkinImage(U(path), &w, &h, 0);
}

// Pairs the entry's bytes into little-endian UTF-16 units. When raw is given, it receives exactly
// size bytes, without the two zero bytes ReadSkinEntry appends. A missing entry has size 0 and
// gives empty text.
std::u16string EntryText(const std::string& path, std::vector<std::uint8_t>* raw = nullptr) {
    std::size_t size = 0;
    auto bytes = ui::ReadSkinEntry(ui::CurrentSkinArchive(), U(path), &size);
    if (raw)
        raw->assign(bytes.begin(), bytes.begin() + static_cast<long>(size));
    std::u16string text;
    // The condition i + 1 < size drops an odd final byte rather than reading past the data.
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

// Every "key = value" line of every section, in the file's own spelling; comment lines (";")
// and lines without "=" are skipped.
Sections ParseSections(const std::u16string& text) {
    // Parses independently of FindLayoutValue so the two can be compared. The text goes to UTF-8
    // and is split at LF, and trailing CR and spaces are dropped. A key loses trailing spaces and
    // a value loses leading ones, but tabs stay. Lines before any header land in the section named
    // "", and a repeated key keeps its last value.
    Sections out;
    std::string section;
    std::string all = platform::Utf16ToUtf8(text);
    std::size_t pos = 0;
    while (pos < all.size()) {
        std::size_t end = all.find('\n', pos);
        if (end == std::string::npos)
            end = all.size();
        // pos moves past the LF, so a text that does not end in LF still yields its last line.
        std::string line = all.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // Takes the text between "[" and the first "]". With no "]", find gives npos, and a
            // count of npos - 1 takes the rest of the line.
            section = line.substr(1, line.find(']') - 1);
            // operator[] creates the section even when it holds no keys, so empty sections still
            // count when section counts are compared.
            out[section];
            continue;
        }
        // Lines without "=" are skipped, as the lookup finds no value for a key written without
        // "=".
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        out[section][key] = value;
    }
    return out;
}

class SkinContent : public ::testing::Test {
protected:
    // Runs once before the suite. Every test here reads through CurrentSkinArchive, which stays
    // set to this archive afterwards.
    static void SetUpTestSuite() {
        // The archive linked into the program, opened the way start-up opens it.
        ASSERT_EQ(ui::OpenSkinArchive(platform::GetModuleHandle()), 1);
        ASSERT_NE(ui::CurrentSkinArchive(), nullptr);
        ASSERT_FALSE(ui::CurrentSkinArchive()->bytes.empty());
    }
};

// Walks all nine layout files; SCOPED_TRACE labels each failure with its path.
TEST_F(SkinContent, LayoutFilesAreUtf16LeWithoutBomWithCrLfLines) {
    for (const char* path : kLayouts) {
        SCOPED_TRACE(path);
        std::vector<std::uint8_t> raw;
        std::u16string text = EntryText(path, &raw);
        // More than 16 bytes also makes text[0] and text.back() valid below.
        ASSERT_GT(raw.size(), 16u);
        EXPECT_EQ(raw.size() % 2, 0u);
        // A byte-order mark would decode as U+FEFF, and UTF-8 bytes would pair into other units,
        // so either would leave something other than "[" first.
        EXPECT_EQ(text[0], u'['); // no byte-order mark, no UTF-8
        EXPECT_EQ(text.back(), u'\n');
        // Each LF must follow a CR and each CR must precede an LF. No unit may be zero, and each
        // high surrogate (0xD800 to 0xDBFF) must be followed by a low one (0xDC00 to 0xDFFF).
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == u'\n') {
                ASSERT_GT(i, 0u);
                EXPECT_EQ(text[i - 1], u'\r') << "bare LF at unit " << i;
            }
            if (text[i] == u'\r') {
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == u'\n');
            }
            EXPECT_NE(text[i], 0);
            if (text[i] >= 0xD800 && text[i] < 0xDC00) {
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000);
            }
        }
        // A "[" ends a section wherever it stands, so only section headers may hold one.
        for (std::size_t i = 0; i < text.size(); ++i) {
            // FindLayoutValue ends a section at any "[", as the lookup case with "a[b" shows, so a
            // "[" in the middle of a line would cut off the rest of its section.
            if (text[i] == u'[') {
                EXPECT_TRUE(i == 0 || text[i - 1] == u'\n') << "'[' inside a line at unit " << i;
            }
        }
    }
    // The tray frame's layout is deliberately not in the archive: every key reads as absent.
    EXPECT_TRUE(EntryText("TrayFrame.dat").empty());
    // A file missing from the archive gives empty text and reads 0 for every integer.
    EXPECT_EQ(Int("TrayFrame.dat", 0, "width"), 0);
}

// For each layout file: the frame size, three flags read as integers, and the background image
// path, which must also load.
TEST_F(SkinContent, FramesHaveTheirSizeStyleAndBackground) {
    struct Case {
        const char* path;
        int width, height, pop, shadow, center;
        const char* image;
    } cases[] = {
        {"MainFrame/VigilFrame.dat", 540, 380, 1, 1, 1, "MainFrame/back.png"},
        {"MainFrame/VigilFrame_low.dat", 540, 380, 1, 1, 1, "MainFrame/back.png"},
        {"ErrorFrame/ErrorFrame.dat", 353, 238, 1, 1, 1, "ErrorFrame/back.png"},
        {"ErrorFrame/ErrorFrame_low.dat", 353, 238, 1, 1, 1, "ErrorFrame/back.png"},
        {"MessageFrame/MessageFrame.dat", 353, 238, 1, 1, 1, "ErrorFrame/back.png"},
        {"MessageFrame/MessageFrame_low.dat", 353, 238, 1, 1, 1, "ErrorFrame/back.png"},
        {"menuframe/menuframe.dat", 132, 66, 1, 1, 0, "Menuframe/Menuback.bmp"},
        {"menuframe/menuframe_low.dat", 132, 66, 1, 1, 0, "Menuframe/Menuback.bmp"},
        {"SettingFrame/setting.dat", 117, 30, 1, 0, 0, "SettingFrame/back.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Int(c.path, 0, "Width"), c.width);
        EXPECT_EQ(Int(c.path, 0, "Height"), c.height);
        EXPECT_EQ(Int(c.path, 0, "pop"), c.pop);
        EXPECT_EQ(Int(c.path, 0, "Shadow"), c.shadow);
        EXPECT_EQ(Int(c.path, 0, "Center"), c.center);
        EXPECT_EQ(Str(c.path, 0, "image"), c.image);
        // Load runs on the path just read, so a misspelled path and a missing image fail alike.
        Picture back = Load(c.image);
        ASSERT_TRUE(back.ok);
        // When both cx1 and cy1 are nonzero, the background is a nine-grid, and its three columns
        // and three rows must add up to the picture's size. Otherwise the picture must already be
        // the frame's size.
        if (Int(c.path, 0, "cx1") != 0 && Int(c.path, 0, "cy1") != 0) {
            // A nine-grid background: the columns and rows make up the picture exactly.
            EXPECT_EQ(Int(c.path, 0, "cx1") + Int(c.path, 0, "cx2") + Int(c.path, 0, "cx3"),
                      back.width);
            EXPECT_EQ(Int(c.path, 0, "cy1") + Int(c.path, 0, "cy2") + Int(c.path, 0, "cy3"),
                      back.height);
        } else {
            EXPECT_EQ(back.width, c.width);
            EXPECT_EQ(back.height, c.height);
        }
    }
    // The quirk the main frame file carries: "center = 1r" reads as 1.
    EXPECT_NE(platform::Utf16ToUtf8(EntryText("MainFrame/VigilFrame.dat")).find("center = 1r"),
              std::string::npos);
    // The values are read as strings, so the numbers are compared as written. The grid is 27 + 73
    // + 18 = 118 wide and 20 + 57 + 20 = 97 high, which by the loop above must be Menuback.bmp's
    // size.
    EXPECT_EQ(Str("menuframe/menuframe.dat", 0, "cx1") + "," +
                  Str("menuframe/menuframe.dat", 0, "cy1") + "," +
                  Str("menuframe/menuframe.dat", 0, "cx2") + "," +
                  Str("menuframe/menuframe.dat", 0, "cy2") + "," +
                  Str("menuframe/menuframe.dat", 0, "cx3") + "," +
                  Str("menuframe/menuframe.dat", 0, "cy3"),
              "27,20,73,57,18,20");
}

// Positions, sizes, fonts, colours and texts the frames are built with, as the readers see them.
TEST_F(SkinContent, ControlsReadTheValuesTheFramesExpect) {
    // The case structs below hold these strings by reference, so the strings must outlive the
    // arrays; declared first in the same scope, they do.
    const std::string main = "MainFrame/VigilFrame.dat";
    const std::string error = "ErrorFrame/ErrorFrame.dat";
    const std::string message = "MessageFrame/MessageFrame.dat";
    const std::string menu = "menuframe/menuframe.dat";
    const std::string setting = "SettingFrame/setting.dat";
    struct IntCase {
        const std::string& path;
        int id;
        const char* key;
        int value;
    } ints[] = {
        {main, 1001, "x", 49},
        {main, 1001, "y", 24},
        {main, 1001, "w", 260},
        {main, 1001, "h", 22},
        {main, 1001, "FontSize", 9},
        {main, 1002, "x", 425},
        {main, 1002, "y", 70},
        {main, 1003, "x", 53},
        {main, 1003, "y", 85},
        {main, 1003, "w", 408},
        {main, 1003, "h", 30},
        {main, 1003, "FontSize", 11},
        {main, 1003, "FontStyle", 1},
        {main, 1004, "x", 64},
        {main, 1004, "y", 247},
        {main, 1004, "w", 437},
        {main, 1004, "h", 80},
        {main, 1004, "FontSize", 10},
        {main, 1004, "FontStyle", 1},
        {main, 1004, "rowspace", 10},
        {main, 1005, "x", 426},
        {main, 1005, "y", 22},
        {main, 1005, "state_cnt", 4},
        {main, 1005, "layout_style", 1},
        {main, 1009, "x", 52},
        {main, 1009, "y", 337},
        {main, 1009, "w", 400},
        {main, 1009, "h", 20},
        {main, 1009, "hide", 1},
        {main, 1011, "x", 489},
        {main, 1011, "y", 22},
        {main, 1011, "state_cnt", 4},
        {main, 1011, "layout_style", 1},
        {main, 1013, "x", 165},
        {main, 1013, "y", 315},
        {main, 1013, "w", 210},
        {main, 1013, "h", 42},
        {main, 1013, "FontSize", 12},
        {main, 1013, "FontStyle", 0},
        {main, 1013, "state_cnt", 4},
        {main, 1013, "shadow", 0},
        {main, 1014, "x", 54},
        {main, 1014, "y", 150},
        {main, 1014, "real_len", 432},
        {main, 1014, "BarStart", 5},
        {main, 1014, "BarRange", 427},
        {main, 1014, "Hide", 1},
        {main, 1015, "x", 33},
        {main, 1015, "y", 240},
        {main, 1015, "w", 470},
        {main, 1015, "h", 22},
        {main, 1016, "y", 262},
        {main, 1017, "x", 53},
        {main, 1017, "y", 175},
        {main, 1017, "w", 400},
        {main, 1017, "h", 25},
        {main, 1017, "FontSize", 10},
        {main, 1017, "hide", 1},
        {main, 1023, "x", 20},
        {main, 1023, "y", 26},
        {main, 1024, "x", 30},
        {main, 1024, "y", 322},
        {main, 1024, "t_offx", 6},
        {main, 1024, "t_offy", 5},
        {main, 1024, "FontSize", 10},
        {main, 1024, "w", 0},
        {main, 1024, "h", 0},
        {main, 1025, "w", 70},
        {main, 1025, "h", 20},
        {main, 1025, "FontSize", 10},
        {main, 1026, "x", 13},
        {main, 1026, "y", 303},
        {main, 1026, "w", 516},
        {main, 1026, "h", 2},
        {main, 1027, "x", 54},
        {main, 1027, "y", 133},
        {main, 1027, "w", 370},
        {main, 1027, "h", 80},
        {main, 1027, "rowspace", 10},
        {main, 1028, "x", 28},
        {main, 1028, "y", 343},
        {main, 1029, "x", 54},
        {main, 1029, "y", 80},
        {main, 1029, "w", 100},
        {main, 1029, "h", 50},
        {main, 1029, "FontSize", 16},
        {main, 1031, "y", 250},
        {main, 1032, "y", 274},
        {main, 1033, "x", 53},
        {main, 1033, "y", 298},
        {main, 1033, "w", 270},
        {main, 1034, "x", 444},
        {main, 1035, "y", 274},
        {main, 1036, "y", 298},
        {main, 1036, "w", 70},
        {main, 1036, "hide", 1},
        {main, 1012, "state_cnt", 3},
        {error, 1011, "x", 309},
        {error, 1011, "y", 12},
        {error, 1011, "layout_style", 1},
        {error, 1002, "x", 34},
        {error, 1002, "y", 74},
        {error, 1004, "x", 85},
        {error, 1004, "y", 72},
        {error, 1004, "w", 235},
        {error, 1004, "h", 60},
        {error, 1004, "FontSize", 9},
        {error, 1004, "FontStyle", 1},
        {error, 1004, "rowspace", 8},
        {error, 1008, "x", 13},
        {error, 1008, "y", 160},
        {error, 1008, "w", 326},
        {error, 1008, "h", 2},
        {error, 1009, "x", 19},
        {error, 1009, "y", 163},
        {error, 1010, "x", 27},
        {error, 1010, "y", 133},
        {error, 1019, "x", 34},
        {error, 1019, "y", 148},
        {error, 1018, "hide", 1},
        {error, 1018, "x", 90},
        {error, 1020, "y", 172},
        {error, 1022, "w", 172},
        {error, 1022, "h", 47},
        {error, 1022, "FontSize", 11},
        {error, 1022, "state_cnt", 4},
        {message, 1011, "x", 309},
        {message, 1002, "y", 74},
        {message, 1004, "x", 85},
        {message, 1004, "y", 84},
        {message, 1004, "w", 235},
        {message, 1004, "h", 60},
        {message, 1004, "rowspace", 8},
        {message, 1008, "y", 160},
        {message, 1018, "x", 18},
        {message, 1018, "y", 170},
        {message, 1018, "w", 154},
        {message, 1018, "h", 47},
        {message, 1021, "x", 180},
        {message, 1021, "w", 154},
        {message, 1021, "state_cnt", 4},
        {message, 1021, "FontSize", 11},
        {menu, 1001, "x", 6},
        {menu, 1001, "y", 6},
        {menu, 1001, "w", 120},
        {menu, 1001, "h", 26},
        {menu, 1001, "textx", 35},
        {menu, 1001, "texty", 5},
        {menu, 1001, "flage_state", 2},
        {menu, 1001, "flage_x", 5},
        {menu, 1001, "flage_y", 5},
        {menu, 1003, "x", 6},
        {menu, 1003, "y", 32},
        {menu, 1002, "x", 6},
        {menu, 1002, "y", 34},
        {menu, 1002, "flage_state", 2},
        {setting, 1001, "FontSize", 8},
    };
    // Streaming the path, section and key names the failing row among the many.
    for (const IntCase& c : ints)
        EXPECT_EQ(Int(c.path, c.id, c.key), c.value) << c.path << " [" << c.id << "] " << c.key;

    struct ColourCase {
        const std::string& path;
        int id;
        const char* key;
        std::uint32_t value;
    } colours[] = {
        {main, 1001, "FontColor", 0xFF808080},    {main, 1003, "FontColor", 0xFF000000},
        {main, 1004, "FontColor", 0xFF505050},    {main, 1009, "FontColor", 0xFFc0392b},
        {main, 1013, "FontColor", 0xFFFFFFFF},    {main, 1015, "FontColor", 0xFF505050},
        {main, 1016, "FontColor", 0xFFc0392b},    {main, 1017, "FontColor", 0xFF664c28},
        {main, 1024, "FontColor", 0xFF323232},    {main, 1025, "FontColor1", 0xFFc0392b},
        {main, 1025, "FontColor2", 0xFFffad03},   {main, 1027, "FontColor", 0xFF664c28},
        {main, 1029, "FontColor", 0xFF505050},    {main, 1031, "FontColor", 0xFF505050},
        {main, 1034, "FontColor", 0xFF505050},    {error, 1004, "FontColor", 0xFF505050},
        {error, 1020, "FontColor", 0xFFFFFFFF},   {message, 1004, "FontColor", 0xFF505050},
        {message, 1018, "FontColor", 0xFFFFFFFF}, {message, 1021, "FontColor", 0xFF505050},
        {menu, 1001, "SelectColor", 0xFF95a1af},  {menu, 1002, "SelectColor", 0xFF95a1af},
        {setting, 1001, "FontColor", 0xFF002222},
    };
    // Colours are read through GetSkinColor, which parses hex.
    for (const ColourCase& c : colours)
        EXPECT_EQ(ui::GetSkinColor(U(c.path), c.id, U(c.key)), c.value)
            << c.path << " [" << c.id << "] " << c.key;

    struct TextCase {
        const std::string& path;
        int id;
        const char* key;
        const char* value;
    } texts[] = {
        {main, 1001, "text", "Lumora — dozor(V1.0)"},
        {main, 1002, "image", "MainFrame/Vigil.png"},
        {main, 1003, "text", "Lumora即将为您的iPhone一键安装以下功能："},
        {main, 1004, "text", ""},
        {main, 1005, "image", "MainFrame/min.png"},
        {main, 1009, "text", "安装过程中，请不要拔掉数据线，保持电脑网络畅通！"},
        {main, 1011, "image", "MainFrame/close.png"},
        {main, 1012, "image", "MainFrame/setup.png"},
        {main, 1013, "text", "立即安装"},
        {main, 1013, "image", "MainFrame/redbtn.png"},
        {main, 1014, "backimage", "MainFrame/p_back.png"},
        {main, 1014, "overimage", "MainFrame/p_over.png"},
        {main, 1014, "barimage", "MainFrame/p_bar.png"},
        {main, 1015, "text", "支持IOS5.0及以上版本"},
        {main, 1016, "text", "安装过程中，为确保功能生效需重启苹果设备。"},
        {main, 1017, "text", "正在下载苹果驱动..."},
        {main, 1023, "image", "MainFrame/appicon.png"},
        {main, 1024, "Text", "同意"},
        {main, 1024, "image", "MainFrame/check.png"},
        {main, 1025, "Text", "许可协议"},
        {main, 1026, "image", "MainFrame/sep.png"},
        {main, 1028, "image", "MainFrame/warning.png"},
        {main, 1029, "text", "1/5"},
        {main, 1031, "text", ""},
        {main, 1034, "text", "已完成"},
        {main, 1036, "text", "已完成"},
        {main, 1003, "FontName", "微软雅黑"},
        {error, 1002, "image", "ErrorFrame/icon_shengji.png"},
        {error, 1008, "image", "ErrorFrame/sep.png"},
        {error, 1009, "image", "ErrorFrame/connect.png"},
        {error, 1010, "image", "ErrorFrame/closeitunes.png"},
        {error, 1011, "image", "ErrorFrame/close.png"},
        {error, 1018, "text", "确 定"},
        {error, 1019, "image", "ErrorFrame/lock.Png"},
        {error, 1020, "text", "重 试"},
        {error, 1020, "image", "ErrorFrame/c_but.png"},
        {error, 1022, "text", "完 成"},
        {message, 1002, "image", "ErrorFrame/icon_sorry.png"},
        {message, 1018, "text", "确定"},
        {message, 1018, "image", "ErrorFrame/c_but.png"},
        {message, 1021, "text", "取消"},
        {message, 1021, "image", "ErrorFrame/c_cut2.png"},
        {menu, 1001, "Text", "显示"},
        {menu, 1001, "flage_img", "menuframe/show_flage.png"},
        {menu, 1003, "image", "menuframe/MenuLine.png"},
        {menu, 1002, "Text", "退出"},
        {menu, 1002, "flage_img", "menuframe/exit_flage.png"},
        {setting, 1001, "Text", "下次不再提醒"},
        {setting, 1001, "image", "SettingFrame/check.png"},
        {"MainFrame/VigilFrame_low.dat", 1001, "FontName", "Tahoma"},
    };
    // Texts are compared after conversion to UTF-8, matching the narrow literals in the table.
    for (const TextCase& c : texts)
        EXPECT_EQ(Str(c.path, c.id, c.key), c.value) << c.path << " [" << c.id << "] " << c.key;

    // The menu separator's section opens with the comment line ";分隔符" and still reads x 6;
    // description keys "说明" stand in the files and are never mistaken for another key.
    std::string menuText = platform::Utf16ToUtf8(EntryText(menu));
    // The real file must carry the comment line, so that the comment-line lookup rule is exercised
    // on it; the main file must carry the description key.
    EXPECT_NE(menuText.find("[1003]\r\n;分隔符\r\n"), std::string::npos);
    EXPECT_NE(platform::Utf16ToUtf8(EntryText(main)).find("说明 = "), std::string::npos);
}

// Every key a reader looks up with the substring rule must find its own line, not the tail of a
// longer key or a word inside a value ("x" inside "textx", "w" inside "shadow", "h" in a path):
// for every line of every file the reader returns that line's value.
TEST_F(SkinContent, EveryKeyReadsItsOwnLine) {
    for (const char* path : kLayouts) {
        SCOPED_TRACE(path);
        // Requires at least one section, so a missing entry cannot pass with nothing checked.
        Sections sections = ParseSections(EntryText(path));
        ASSERT_FALSE(sections.empty());
        for (const auto& [section, keys] : sections) {
            // Every header other than "Frame" must be a number; std::stoi throws on anything else,
            // and the test then ends with an error.
            int id = section == "Frame" ? 0 : std::stoi(section);
            // Each key, as spelled in the file, must read back its own value through the lookup,
            // with its substring rule applied.
            for (const auto& [key, value] : keys)
                EXPECT_EQ(Str(path, id, key.c_str()), value) << "[" << section << "] " << key;
        }
    }
}

// The "_low" files name "Tahoma" and differ from the plain ones only where the frames say so.
TEST_F(SkinContent, LowVariantsDifferOnlyInFaceAndListedValues) {
    // For each section, changed lists the keys whose low value differs, together with that value;
    // an empty map means that only the font face differs.
    struct Case {
        const char* plain;
        const char* low;
        std::map<std::string, std::map<std::string, std::string>> changed; // section -> key -> low
    } cases[] = {
        {"MainFrame/VigilFrame.dat",
         "MainFrame/VigilFrame_low.dat",
         {{"1013", {{"FontSize", "11"}}},
          {"1024", {{"y", "324"}, {"t_offy", "3"}, {"FontSize", "9"}}},
          {"1025", {{"FontSize", "9"}}}}},
        {"ErrorFrame/ErrorFrame.dat", "ErrorFrame/ErrorFrame_low.dat", {}},
        {"MessageFrame/MessageFrame.dat", "MessageFrame/MessageFrame_low.dat", {}},
        {"menuframe/menuframe.dat", "menuframe/menuframe_low.dat", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.low);
        // Both files pass through the same parser, so the values are compared as written, not as
        // the readers return them.
        Sections plain = ParseSections(EntryText(c.plain));
        Sections low = ParseSections(EntryText(c.low));
        // Equal section counts, the count() check and equal key counts per section mean the low
        // file adds and drops nothing. Every key is then compared one by one.
        ASSERT_EQ(plain.size(), low.size());
        for (const auto& [section, keys] : plain) {
            ASSERT_EQ(low.count(section), 1u) << section;
            EXPECT_EQ(low[section].size(), keys.size()) << section;
            for (const auto& [key, value] : keys) {
                std::string expected = value;
                // Every FontName in a plain file must be the one face named here, and the low file
                // must name the other. An entry in changed is applied afterwards and would
                // override it.
                if (key == "FontName") {
                    EXPECT_EQ(value, "微软雅黑") << section;
                    expected = "Tahoma";
                }
                auto s = c.changed.find(section);
                if (s != c.changed.end() && s->second.count(key))
                    expected = s->second.at(key);
                EXPECT_EQ(low[section][key], expected) << "[" << section << "] " << key;
            }
        }
    }
}

// What each frame creates, and what its builder needs from the images.
enum class Kind { Picture, Label, ImageButton, TextButton, Progress, CheckBox, Link, MenuRow };

// A control id from a layout file and the kind of control the frame builds from it, which decides
// what CheckControl demands.
struct Created {
    int id;
    Kind kind;
};

struct FrameCase {
    const char* path;
    std::vector<Created> controls;
    // preloaded holds image paths that no checked key names; each must decode at 44 by 44.
    std::vector<const char*> preloaded; // images the frame loads itself
};

// ASSERTs inside this helper return only from it, so a failed control ends its own check and the
// caller moves on to the next control.
void CheckControl(const std::string& path, const Created& c) {
    SCOPED_TRACE(path + " [" + std::to_string(c.id) + "]");
    const int id = c.id;
    // An empty "x" stands for a missing section, because Str cannot tell a missing section from a
    // missing key.
    ASSERT_FALSE(Str(path, id, "x").empty()) << "section missing";
    switch (c.kind) {
    case Kind::Label:
    case Kind::Link:
        // Text controls must have a positive box and font size.
        EXPECT_GT(Int(path, id, "w"), 0);
        EXPECT_GT(Int(path, id, "h"), 0);
        EXPECT_GT(Int(path, id, "FontSize"), 0);
        break;
    case Kind::Picture: {
        Picture p = Load(Str(path, id, "image"));
        ASSERT_TRUE(p.ok) << Str(path, id, "image");
        // The pictures are drawn for their place: a given size is the picture's own.
        if (Int(path, id, "w") != 0) {
            EXPECT_EQ(p.width, Int(path, id, "w"));
        }
        if (Int(path, id, "h") != 0) {
            EXPECT_EQ(p.height, Int(path, id, "h"));
        }
        break;
    }
    case Kind::ImageButton: {
        Picture p = Load(Str(path, id, "image"));
        ASSERT_TRUE(p.ok) << Str(path, id, "image");
        const int states = Int(path, id, "state_cnt");
        ASSERT_GE(states, 1);
        // The faces lie side by side, one per state. min.png is 4 * 30 = 120 wide with state_cnt
        // 4, so each face is 30 wide.
        EXPECT_EQ(p.width % states, 0) << p.width << " wide in " << states << " states";
        break;
    }
    case Kind::TextButton: {
        Picture p = Load(Str(path, id, "image"));
        ASSERT_TRUE(p.ok) << Str(path, id, "image");
        const int states = Int(path, id, "state_cnt");
        ASSERT_EQ(states, 4);
        EXPECT_EQ(p.width % 4, 0) << p.width;
        // Faces are scaled by thirds only sideways: the height is the button's own.
        EXPECT_EQ(p.height, Int(path, id, "h"));
        // The control must be at least twice a third of one face wide, for the two kept side
        // columns. c_but.png is 688 wide, so a face is 172 and a third is 57; the message frame's
        // 154-wide button clears 114.
        EXPECT_GE(Int(path, id, "w"), 2 * (p.width / states / 3));
        break;
    }
    case Kind::Progress: {
        Picture back = Load(Str(path, id, "backimage"));
        Picture over = Load(Str(path, id, "overimage"));
        Picture bar = Load(Str(path, id, "barimage"));
        ASSERT_TRUE(back.ok && over.ok && bar.ok);
        // real_len must lie between 50 and back.width + 50 and must then equal back.width exactly.
        // In the main frame, p_back.png is 432 wide with real_len 432, and BarStart 5 + BarRange
        // 427 = 432 stays within it.
        const int length = Int(path, id, "real_len");
        EXPECT_GE(length, 50);
        EXPECT_LE(length, back.width + 50);
        EXPECT_EQ(back.width, length); // the track is drawn for its full length
        EXPECT_EQ(over.width, back.width);
        EXPECT_EQ(over.height, back.height);
        EXPECT_LE(bar.height, back.height);
        EXPECT_LE(Int(path, id, "BarStart") + Int(path, id, "BarRange"), length);
        break;
    }
    case Kind::CheckBox: {
        Picture p = Load(Str(path, id, "image"));
        ASSERT_TRUE(p.ok) << Str(path, id, "image");
        EXPECT_EQ(p.width % 2, 0); // unchecked and checked mark side by side
        EXPECT_EQ(p.width / 2, p.height);
        // The marks are copied into the faces, not blended: a transparent pixel would punch a
        // hole through the frame's background.
        for (std::uint32_t px : LoadPixels(Str(path, id, "image")).pixels)
            ASSERT_EQ(px >> 24, 0xFFu);
        break;
    }
    case Kind::MenuRow: {
        Picture p = Load(Str(path, id, "flage_img"));
        ASSERT_TRUE(p.ok) << Str(path, id, "flage_img");
        const int states = Int(path, id, "flage_state");
        ASSERT_GE(states, 1);
        EXPECT_EQ(p.width % states, 0);
        // The icon face must fit in the row below flage_y and end before the text. With flage_x 5
        // and textx 35 in the menu's row 1001, a face may be at most 30 wide.
        EXPECT_LE(Int(path, id, "flage_y") + p.height, Int(path, id, "h"));
        EXPECT_LE(Int(path, id, "flage_x") + p.width / states, Int(path, id, "textx"));
        // Face 0 is copied onto the row (opaque); face 1 is blended over the selection.
        ui::Image icon = LoadPixels(Str(path, id, "flage_img"));
        // Only face 0, the first width / states columns of each row, is checked for full alpha.
        for (int y = 0; y < icon.height; ++y)
            for (int x = 0; x < icon.width / states; ++x)
                ASSERT_EQ(icon.pixels[y * icon.width + x] >> 24, 0xFFu) << x << "," << y;
        break;
    }
    }
}

TEST_F(SkinContent, EveryImageTheFramesNeedDecodesWithItsSize) {
    // The icon sets each frame loads for itself; every icon in them must decode at 44 by 44.
    const std::vector<const char*> mainIcons = {
        "MainFrame/icon_lanjie.png",  "MainFrame/icon_shengji.png", "MainFrame/icon_restart.png",
        "MainFrame/icon_unlock.png",  "MainFrame/icon_sorry.png",   "MainFrame/icon_ok.png",
        "MainFrame/icon_anzhuang.png"};
    const std::vector<const char*> errorIcons = {
        "ErrorFrame/icon_sorry.png",   "ErrorFrame/icon_unlock.png",  "ErrorFrame/icon_lanjie.png",
        "ErrorFrame/icon_shengji.png", "ErrorFrame/icon_restart.png", "ErrorFrame/icon_ok.png",
        "ErrorFrame/icon_anzhuang.png"};
    // The same control lists serve the plain and the "_low" file of each frame, since both must
    // hold the same sections.
    std::vector<Created> mainControls = {
        {1011, Kind::ImageButton},
        {1005, Kind::ImageButton},
        {1013, Kind::TextButton},
        {1001, Kind::Label},
        {1003, Kind::Label},
        {1004, Kind::Label},
        {1002, Kind::Picture},
        {1015, Kind::Label},
        {1016, Kind::Label},
        {1027, Kind::Label},
        {1009, Kind::Label},
        {1014, Kind::Progress},
        {1023, Kind::Picture},
        {1026, Kind::Picture},
        {1028, Kind::Picture},
        {1029, Kind::Label},
        {1024, Kind::CheckBox},
        {1025, Kind::Link},
        {1017, Kind::Label},
        {1031, Kind::Label},
        {1032, Kind::Label},
        {1033, Kind::Label},
        {1034, Kind::Label},
        {1035, Kind::Label},
        {1036, Kind::Label},
        // Not created by the frame; their images are in the archive all the same.
        {1012, Kind::ImageButton},
        {1018, Kind::TextButton},
        {1019, Kind::Picture},
        {1020, Kind::TextButton},
        {1021, Kind::TextButton},
        {1022, Kind::TextButton}};
    std::vector<Created> errorControls = {
        {1011, Kind::ImageButton}, {1002, Kind::Picture},    {1004, Kind::Label},
        {1008, Kind::Picture},     {1009, Kind::Picture},    {1010, Kind::Picture},
        {1022, Kind::TextButton},  {1018, Kind::TextButton}, {1020, Kind::TextButton},
        {1019, Kind::Picture},     {1021, Kind::TextButton}, {1023, Kind::Picture}};
    std::vector<Created> messageControls = {{1011, Kind::ImageButton}, {1002, Kind::Picture},
                                            {1004, Kind::Label},       {1008, Kind::Picture},
                                            {1018, Kind::TextButton},  {1021, Kind::TextButton}};
    std::vector<Created> menuControls = {
        {1001, Kind::MenuRow}, {1003, Kind::Picture}, {1002, Kind::MenuRow}};
    std::vector<Created> settingControls = {{1001, Kind::CheckBox}};
    const FrameCase frames[] = {
        {"MainFrame/VigilFrame.dat", mainControls, mainIcons},
        {"MainFrame/VigilFrame_low.dat", mainControls, mainIcons},
        {"ErrorFrame/ErrorFrame.dat", errorControls, errorIcons},
        {"ErrorFrame/ErrorFrame_low.dat", errorControls, errorIcons},
        {"MessageFrame/MessageFrame.dat", messageControls, mainIcons},
        {"MessageFrame/MessageFrame_low.dat", messageControls, mainIcons},
        {"menuframe/menuframe.dat", menuControls, {}},
        {"menuframe/menuframe_low.dat", menuControls, {}},
        {"SettingFrame/setting.dat", settingControls, {}},
    };
    for (const FrameCase& f : frames) {
        // Each control is checked against the frame's own file, so a "_low" file is held to the
        // same image rules.
        for (const Created& c : f.controls)
            CheckControl(f.path, c);
        for (const char* icon : f.preloaded) {
            Picture p = Load(icon);
            EXPECT_TRUE(p.ok) << icon;
            EXPECT_EQ(p.width, 44) << icon;
            EXPECT_EQ(p.height, 44) << icon;
        }
    }

    // Sizes fixed by the frames' geometry.
    struct Size {
        const char* path;
        int width, height;
    } sizes[] = {
        {"MainFrame/back.png", 540, 380},      {"ErrorFrame/back.png", 353, 238},
        {"ErrorFrame/c_but.png", 4 * 172, 47}, {"ErrorFrame/c_cut2.png", 4 * 154, 47},
        {"MainFrame/redbtn.png", 4 * 210, 42}, {"MainFrame/p_back.png", 432, 8},
        {"MainFrame/sep.png", 516, 2},         {"ErrorFrame/sep.png", 326, 2},
        {"menuframe/MenuLine.png", 120, 2},    {"MainFrame/setup.png", 3 * 30, 30},
        {"MainFrame/min.png", 4 * 30, 30},     {"MainFrame/close.png", 4 * 30, 30},
        {"ErrorFrame/close.png", 4 * 28, 28},  {"MainFrame/appicon.png", 24, 24},
    };
    // A button strip is one face wide per state: redbtn.png is 4 * 210 wide and 42 high, matching
    // the 1013 button's w and h.
    for (const Size& s : sizes) {
        Picture p = Load(s.path);
        EXPECT_TRUE(p.ok) << s.path;
        EXPECT_EQ(p.width, s.width) << s.path;
        EXPECT_EQ(p.height, s.height) << s.path;
    }
}

// Frame backgrounds carry their shadow in the alpha: the card is opaque, the margin fades out,
// every pixel that is only partly there is dark (it must read as an edge where nothing blends
// it), and what is cut away is exactly the colour key.
TEST_F(SkinContent, BackgroundShadowsAreDarkSoftAndKeyed) {
    // cardX and cardY lie at about the middle of each picture: 540 x 380 gives 270, 190, and
    // Menuback.bmp's 118 x 97 grid gives 59, 48.
    struct Case {
        const char* path;
        int cardX, cardY; // a point well inside the card
    } cases[] = {
        {"MainFrame/back.png", 270, 190},
        {"ErrorFrame/back.png", 176, 118},
        {"Menuframe/Menuback.bmp", 59, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ui::Image image = LoadPixels(c.path);
        ASSERT_FALSE(image.empty());
        // The middle of the card must be exactly opaque white.
        EXPECT_EQ(image.pixels[c.cardY * image.width + c.cardX], 0xFFFFFFFFu);
        // Counting soft and keyed pixels makes a background with no shadow or no key fail, even
        // when every pixel passes the per-pixel checks.
        int soft = 0, keyed = 0;
        for (std::uint32_t p : image.pixels) {
            const std::uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF,
                                b = p & 0xFF;
            // The colour key is opaque magenta exactly. Keyed pixels are counted and skipped
            // before the alpha checks, which they would never reach anyway since they are fully
            // opaque.
            if (p == 0xFFFF00FFu) {
                ++keyed;
                continue;
            }
            // For alpha between 1 and 39, the channel sum must stay under 3 * 0x50, which is an
            // average below 0x50.
            if (a > 0 && a < 40) {
                ++soft; // the faint shadow: dark, so it reads as an edge over black as well
                EXPECT_LT(r + g + b, 3u * 0x50) << std::hex << p;
            }
            // Leaning towards magenta means red and blue each exceed green by more than 64.
            if (a > 0 && a < 255) {
                // No colour-key fringe: nothing partly transparent leans towards magenta.
                EXPECT_FALSE(r > g + 64 && b > g + 64) << std::hex << p;
            }
        }
        EXPECT_GT(soft, 0);  // a shadow is there
        EXPECT_GT(keyed, 0); // and the outermost margin is cut from the window
        // The corners of the picture lie outside the card.
        EXPECT_EQ(image.pixels[0], 0xFFFF00FFu);
        EXPECT_EQ(image.pixels.back(), 0xFFFF00FFu);
    }
}

} // namespace

namespace {

// The program's icon for the windows and the tray travels beside the skin as ICON/107.
TEST(ProgramIcon, IsResource107AndDecodes) {
    auto bytes = platform::FindResource(ui::kProgramIconResourceType, ui::kProgramIconResourceId);
    ASSERT_FALSE(bytes.empty());
    // The resource bytes are decoded as PNG, and the pixels are then indexed row by row at 32 per
    // row, so 16 * 32 + 4 is row 16, column 4.
    ui::Image icon = ui::DecodePng(bytes);
    ASSERT_EQ(icon.width, 32);
    ASSERT_EQ(icon.height, 32);
    EXPECT_EQ(icon.pixels[0] >> 24, 0u);               // rounded corner
    EXPECT_EQ(icon.pixels[16 * 32 + 4], 0xFFC0392Bu);  // the red face
    EXPECT_EQ(icon.pixels[12 * 32 + 16] >> 24, 0xFFu); // the shield is opaque
}

} // namespace
