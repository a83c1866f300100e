// The tree's includes point one way: every quoted include of every source is checked against the
// table beside this test (layers.txt).
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/Files.h"
#include "tests/layering/IncludeRules.h"

namespace {

using layering::CheckInclude;
using layering::ParseRules;
using layering::Rules;

// The environment variable, when set, overrides the VIGIL_SOURCE_DIR path fixed at build time.
std::string SourceDir() {
    const char* dir = std::getenv("VIGIL_SOURCE_DIR");
    return dir ? dir : VIGIL_SOURCE_DIR;
}

// Failures are recorded with EXPECT rather than ASSERT because this returns a value. An unreadable
// or malformed table then yields empty Rules, under which every CheckInclude refuses, so dependent
// tests fail as well.
Rules TreeRules() {
    std::optional<std::string> text =
        platform::ReadWholeFile(SourceDir() + "/tests/layering/layers.txt");
    EXPECT_TRUE(text) << "layers.txt cannot be read";
    std::string error;
    std::optional<Rules> rules = ParseRules(text.value_or(""), &error);
    EXPECT_TRUE(rules) << error;
    return rules.value_or(Rules{});
}

// One include, and whether the table must allow it.
struct EdgeCase {
    const char* file;
    const char* header;
    bool allowed;
};

// Lets gtest print a failing case as "file -> header".
void PrintTo(const EdgeCase& c, std::ostream* out) {
    *out << c.file << " -> " << c.header;
}

class TableEdges : public testing::TestWithParam<EdgeCase> {};

TEST_P(TableEdges, AreJudgedByTheTable) {
    // Being static, the table is read and parsed once for the whole parameterised suite rather
    // than once per case.
    static const Rules rules = TreeRules();
    const EdgeCase& c = GetParam();
    std::optional<std::string> why = CheckInclude(rules, c.file, c.header);
    // An allowed include means why is empty; on a mismatch the reason, if any, is printed.
    EXPECT_EQ(!why.has_value(), c.allowed)
        << c.file << " -> " << c.header << ": " << why.value_or("");
}

// The expected outcomes follow layers.txt as it stands, so a change to the table may require
// changing these cases.
INSTANTIATE_TEST_SUITE_P(
    Layers, TableEdges,
    testing::Values(
        // Downwards and within a folder.
        EdgeCase{"http/HttpClient.cpp", "http/HttpSocket.h", true},
        EdgeCase{"http/HttpClient.cpp", "platform/Socket.h", true},
        EdgeCase{"http/HttpRequest.cpp", "log/Log.h", true},
        EdgeCase{"device/Binding.cpp", "device/contract/AppleContract.h", true},
        EdgeCase{"sim/apple/CFObject.h", "device/contract/AppleContract.h", true},
        EdgeCase{"app/Startup.cpp", "ui/skin/SkinArchive.h", true},
        EdgeCase{"frames/MainFrame.cpp", "app/InstallApp.h", true},
        EdgeCase{"ui/controls/Button.cpp", "ui/host/SkinControl.h", true},
        EdgeCase{"tests/http/HttpRequestTest.cpp", "sim/download/DownloadService.h", true},
        EdgeCase{"platform/x11/Window.cpp", "platform/posix/Pipe.h", true},
        EdgeCase{"platform/headless/HeadlessBackend.cpp", "platform/window/Backend.h", true},
        // Upwards, sideways and into backends.
        EdgeCase{"http/HttpRequest.cpp", "app/Startup.h", false},
        EdgeCase{"log/Log.cpp", "app/Startup.h", false},
        EdgeCase{"ui/text/Font.cpp", "device/Device.h", false},
        EdgeCase{"device/Binding.cpp", "http/HttpUrl.h", false},
        EdgeCase{"ui/image/Image.cpp", "ui/skin/SkinArchive.h", false},
        EdgeCase{"ui/host/SkinFrame.cpp", "ui/controls/Button.h", false},
        EdgeCase{"frames/MainFrame.cpp", "device/Device.h", false},
        EdgeCase{"sim/apple/DeviceCalls.cpp", "device/Session.h", false},
        EdgeCase{"device/contract/AppleContract.h", "device/Device.h", false},
        EdgeCase{"platform/Files.h", "log/Log.h", false},
        EdgeCase{"http/HttpSocket.cpp", "platform/posix/Socket.h", false},
        EdgeCase{"tests/platform/RegistryTest.cpp", "platform/posix/Registry.h", false},
        EdgeCase{"app/Startup.cpp", "platform/x11/Window.h", false},
        EdgeCase{"platform/Files.h", "platform/posix/Files.h", false},
        EdgeCase{"platform/posix/Files.cpp", "platform/x11/Window.h", false},
        EdgeCase{"platform/window/Window.cpp", "platform/headless/Headless.h", false},
        // Folders the table does not know.
        EdgeCase{"widgets/Thing.cpp", "platform/Files.h", false},
        EdgeCase{"http/HttpClient.cpp", "Local.h", false}),
    [](const testing::TestParamInfo<EdgeCase>& info) {
        // Names are built from "Allowed" or "Refused" plus the index because gtest names must be
        // letters, digits and underscores, which paths are not.
        return (info.param.allowed ? "Allowed" : "Refused") + std::to_string(info.index);
    });

TEST(LayerTable, RejectsMalformedLines) {
    const char* bad[] = {"http log\nhttp platform\n", "backend\n", "* platform\n"};
    for (const char* text : bad) {
        std::string error;
        EXPECT_FALSE(ParseRules(text, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(LayerTable, FindsQuotedIncludesOnly) {
    // Covers a plain quoted include, an angle-bracket one, a spaced directive with a trailing
    // comment, and one inside a line comment.
    EXPECT_EQ(layering::QuotedIncludes("#include \"a/b.h\"\n#include <vector>\n"
                                       "  #  include \"c/d.h\" // note\n"
                                       "// #include \"e/f.h\" is a comment\n"),
              (std::vector<std::string>{"a/b.h", "c/d.h"}));
}

TEST(Tree, EveryIncludePointsDownTheLayers) {
    const Rules rules = TreeRules();
    namespace fs = std::filesystem;
    const fs::path root = SourceDir();
    std::vector<std::string> broken;
    size_t checked = 0;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // Build trees, version control and fuzz corpora hold no sources of the tree.
            if (name.starts_with("build") || name.starts_with(".") || name == "corpus")
                it.disable_recursion_pending();
            continue;
        }
        std::string ext = it->path().extension().string();
        if (ext != ".h" && ext != ".cpp" && ext != ".c" && ext != ".cc" && ext != ".hpp")
            continue;
        // generic_string gives '/' separators on every platform, as FolderOf expects, relative to
        // the tree root.
        std::string file = fs::relative(it->path(), root).generic_string();
        std::optional<std::string> text = platform::ReadWholeFile(it->path().string());
        // An unreadable source ends the test at once.
        ASSERT_TRUE(text) << file;
        for (const std::string& header : layering::QuotedIncludes(*text)) {
            ++checked;
            // Headers are judged as written, so only repository-relative spellings such as
            // "platform/Files.h" reach a known folder.
            if (std::optional<std::string> why = CheckInclude(rules, file, header))
                broken.push_back(file + " includes " + header + ": " + *why);
        }
    }
    // Guards against a wrong source folder passing with nothing checked.
    EXPECT_GT(checked, 0u) << "no include found under " << root;
    // Failures are reported after the walk, one per broken include, so a single run lists them
    // all.
    for (const std::string& line : broken)
        ADD_FAILURE() << line;
}

} // namespace
