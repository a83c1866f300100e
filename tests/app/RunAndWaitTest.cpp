#include <gtest/gtest.h>

#include <filesystem>

#include "app/RunAndWait.h"
#include "platform/Files.h"
#include "tests/app/WorkflowProbe.h"

namespace {

std::string Recorder() {
    return VIGIL_BINARY_DIR "/bin/vigil-test-argv";
}

TEST(RunAndWaitTest, AnswersTheExitCodeAndLogsTheRun) {
    struct Case {
        const char* exitCode;
        int expected;
    } cases[] = {{"0", 0}, {"1", 1}, {"-1", -1}, {"7", 7}};
    for (const Case& c : cases) {
        testsupport::WorkflowProbe probe;
        testsupport::TempDir dir;
        testsupport::ScopedEnv code("VIGIL_EXIT_CODE", c.exitCode);
        testsupport::ScopedEnv out("VIGIL_ARGV_OUT", dir / "argv");
        EXPECT_EQ(app::RunAndWait(Recorder(), "/VERYSILENT", dir.path()), c.expected);
        EXPECT_EQ(probe.LogLines(), (std::vector<std::string>{"RunAndWait " + Recorder(),
                                                              "RunAndWait " + Recorder() + " Ret " +
                                                                  std::to_string(c.expected)}));
        // The program ran in the given folder with the given switch.
        std::string record = platform::ReadWholeFile(dir / "argv").value_or("");
        EXPECT_EQ(record, dir.path() + '\0' + Recorder() + '\0' + "/VERYSILENT" + '\0');
    }
}

TEST(RunAndWaitTest, AProgramThatCannotStartIsNeverReadAsASuiteAnswer) {
    testsupport::TempDir dir;
    platform::WriteFileAtomically(dir / "not-executable.exe", "MZ");
    platform::WriteFileAtomically(dir / "not-a-program.exe", "MZ");
    platform::SetExecutable(dir / "not-a-program.exe");
    for (std::string program :
         {dir / "missing.exe", dir / "not-executable.exe", dir / "not-a-program.exe"}) {
        testsupport::WorkflowProbe probe;
        int r = app::RunAndWait(program, "/VERYSILENT", dir.path());
        EXPECT_EQ(r, app::kRunFailed) << program;
        EXPECT_TRUE(r != 0 && r != 1 && r != -1);
        EXPECT_TRUE(probe.Logged("RunAndWait " + program + " Ret -2")) << program;
    }
}

TEST(RunAndWaitTest, LongArgumentsReachTheProgramWhole) {
    testsupport::TempDir dir;
    testsupport::ScopedEnv out("VIGIL_ARGV_OUT", dir / "argv");
    std::string longText(5000, 'k');
    EXPECT_EQ(app::RunAndWait(Recorder(), "/crypt \"" + longText + "\"", dir.path()), 0);
    std::string record = platform::ReadWholeFile(dir / "argv").value_or("");
    EXPECT_NE(record.find(std::string("/crypt") + '\0' + longText + '\0'), std::string::npos);
}

} // namespace
