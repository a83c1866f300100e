// Every program of build/bin answers --help, refuses bad arguments naming the argument and why,
// and fails naming the path and the system's reason when it cannot do its job; nothing it was
// pointed at is changed by a failure.
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/Files.h"
#include "tests/support/TempDir.h"

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string output; // standard output and error together
};

// "{tmp}" in arguments and environment values becomes the test's folder.
std::string Expand(std::string text, const std::string& folder) {
    // Each pass replaces the first remaining "{tmp}" (5 characters) with the folder and searches
    // again from the start. For example, "{tmp}/none" with folder "/t/x" becomes "/t/x/none".
    for (size_t at; (at = text.find("{tmp}")) != std::string::npos;)
        text.replace(at, 5, folder);
    return text;
}

// Runs one program from the build's bin folder in a child process and collects everything it
// prints. The child sends both standard streams into one pipe, adds the given environment over the
// one it inherited, and execs the program. The parent reads until end of file, then waits and
// turns the wait status into an exit code.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env) {
    ProgramRun run;
    int out[2];
    // Without a pipe nothing runs, and run keeps exitCode -1. No case expects -1, so the case
    // fails instead of passing by accident.
    if (pipe(out) != 0)
        return run;
    // execv takes the path as given and never searches PATH, so the program is always the one
    // under the build folder's bin.
    std::string path = std::string(VIGIL_BINARY_DIR) + "/bin/" + program;
    pid_t pid = fork();
    if (pid == 0) {
        // Output and error share one pipe, so a case's expected text is found whichever stream the
        // program writes it to.
        dup2(out[1], 1);
        dup2(out[1], 2);
        // The child only writes, so it drops the read end; the duplicated descriptors 1 and 2 keep
        // the write end alive.
        close(out[0]);
        // Overwrite is 1 so that case values replace inherited ones, including the VIGIL_REGISTRY
        // every run is given.
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        // argv[0] is the full path. execv wants non-const char pointers, and the strings behind
        // them live until exec replaces the process.
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the atexit handlers and stdio buffers copied
        // from the test process; 127 is the shell's code for a command that could not run.
        _exit(127);
    }
    // The parent must close its own copy of the write end, or read would never see end of file.
    close(out[1]);
    char buffer[4096];
    // Reading everything before waitpid keeps a chatty child from blocking on a full pipe. The
    // loop also stops on a read error, which returns -1.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // Follows the shell's convention: a normal exit gives its own code, and death by a signal
    // gives 128 plus the signal number. A crash on signal 11 therefore reports 139, which no case
    // expects.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// One expected run. what and program name the test, and "{tmp}" in args, said and env values is
// expanded first. said only has to occur somewhere in the combined output.
struct Case {
    const char* what;
    const char* program;
    std::vector<std::string> args;
    int exitCode;
    std::string said; // in the output, after expansion
    // These entries are applied over the test's default VIGIL_REGISTRY, so a case can point the
    // registry at another file.
    std::map<std::string, std::string> env = {};
};

// googletest calls this to show the parameter in failure messages, as "program: what" instead of
// raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.program << ": " << c.what;
}

class ProgramInput : public testing::TestWithParam<Case> {
protected:
    // The fixtures are made fresh in each test's own folder. ASSERT stops the test if any of them
    // cannot be written, because the checks afterwards compare against them. The empty folder is
    // for the empty corpus case, which needs it to exist with nothing inside.
    void SetUp() override {
        // What the cases point at: a file, a file shaped like a registry with a key of the wrong
        // type, and a download script with a member of the wrong type.
        ASSERT_TRUE(platform::WriteFileAtomically(dir_ / "file", "user data"));
        ASSERT_TRUE(platform::WriteFileAtomically(dir_ / "odd-registry.json", kOddRegistry));
        ASSERT_TRUE(platform::WriteFileAtomically(dir_ / "odd-script.json",
                                                  R"({"routes": {"/a": {"status": "x"}}})"));
        ASSERT_TRUE(platform::CreateParentFolders(dir_ / "empty/"));
    }

    // The test reads this file back after every run and expects it unchanged, including after a
    // run that was pointed at it and refused it.
    static constexpr const char* kOddRegistry =
        R"({"HKEY_LOCAL_MACHINE": {"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support": "x"}})";
    testsupport::TempDir dir_;
};

// Checks four things for each case: the exit code, the expected text in the output, that the
// fixture files are unchanged, and that a failing run created no registry file.
TEST_P(ProgramInput, AnswersAsExpectedAndChangesNothingOnFailure) {
    const Case& c = GetParam();
    std::vector<std::string> args;
    for (const std::string& a : c.args)
        args.push_back(Expand(a, dir_.path()));
    // registry.json is never created by SetUp, so any run that writes the registry leaves a file
    // whose absence is checked below.
    std::map<std::string, std::string> env = {{"VIGIL_REGISTRY", dir_ / "registry.json"}};
    for (const auto& [name, value] : c.env)
        env[name] = Expand(value, dir_.path());
    ProgramRun run = RunProgram(c.program, args, env);
    // The whole output is attached so that a wrong code shows what the program said.
    EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
    EXPECT_NE(run.output.find(Expand(c.said, dir_.path())), std::string::npos)
        << "expected \"" << Expand(c.said, dir_.path()) << "\" in:\n"
        << run.output;
    // These hold for every case, passing or not: the programs must not alter what they were
    // pointed at.
    EXPECT_EQ(platform::ReadWholeFile(dir_ / "file"), "user data");
    EXPECT_EQ(platform::ReadWholeFile(dir_ / "odd-registry.json"), kOddRegistry);
    // A run expected to succeed may write the registry; only failing runs must leave registry.json
    // absent.
    if (c.exitCode != 0) {
        EXPECT_FALSE(platform::PathExists(dir_ / "registry.json")) << "a failed run wrote it";
    }
}

// The reason texts come from this system's strerror, so expected messages match the wording the
// programs print here. They are set during static initialisation, before any test runs.
const std::string kNoEntry = strerror(ENOENT);
const std::string kNotDir = strerror(ENOTDIR);

// One test per Case. The last argument turns program and what into the test name.
INSTANTIATE_TEST_SUITE_P(
    Programs, ProgramInput,
    testing::Values(
        Case{"help", "vigil-setup", {"--help"}, 0, "usage: vigil-setup"},
        Case{"any argument", "vigil-setup", {"/S"}, 2, "vigil-setup: unknown argument /S"},

        Case{"help", "vigil-crypt", {"--help"}, 0, "usage: vigil-crypt"},
        Case{"no command", "vigil-crypt", {}, 2, "missing the command"},
        Case{"unknown command", "vigil-crypt", {"scramble", "x"}, 2, "unknown command scramble"},
        Case{"encode without text", "vigil-crypt", {"encode"}, 2, "encode takes exactly one"},
        Case{"decode of two texts",
             "vigil-crypt",
             {"decode", "a", "b"},
             2,
             "decode takes exactly one argument, 2 were given"},
        Case{"decode of plain words",
             "vigil-crypt",
             {"decode", "hello world"},
             1,
             "vigil-crypt: decode hello world: not a /crypt encoding"},
        Case{"decode of Base64 that is no text",
             "vigil-crypt",
             {"decode", "AAAA"},
             1,
             "not a /crypt encoding: it decodes to"},
        Case{"decode of an encoding", "vigil-crypt", {"decode", "/crypt \"zB4H\""}, 0, "a b"},

        Case{"help", "vigil-download-service", {"--help"}, 0, "usage: vigil-download-service"},
        Case{"port of letters",
             "vigil-download-service",
             {"--port", "abc"},
             2,
             "--port abc: not a port number"},
        Case{"port past 32 bits",
             "vigil-download-service",
             {"--port", "4294967376"},
             2,
             "--port 4294967376: not a port number"},
        Case{"port past 65535",
             "vigil-download-service",
             {"--port", "65536"},
             2,
             "--port 65536: not a port number"},
        Case{"negative port",
             "vigil-download-service",
             {"--port", "-1"},
             2,
             "--port -1: not a port number"},
        Case{"port without value",
             "vigil-download-service",
             {"--port"},
             2,
             "missing value after --port"},
        Case{"missing root",
             "vigil-download-service",
             {"--root", "{tmp}/none"},
             2,
             "--root {tmp}/none: " + kNoEntry},
        Case{"root that is a file",
             "vigil-download-service",
             {"--root", "{tmp}/file"},
             2,
             "--root {tmp}/file: not a folder"},
        Case{"request log in a missing folder",
             "vigil-download-service",
             {"--requests", "{tmp}/none/log.txt"},
             2,
             "--requests {tmp}/none/log.txt: " + kNoEntry},
        Case{"script with a wrong type",
             "vigil-download-service",
             {"--script", "{tmp}/odd-script.json"},
             2,
             "{tmp}/odd-script.json: routes./a.status: expected a whole number"},
        Case{"missing script",
             "vigil-download-service",
             {"--script", "{tmp}/none.json"},
             2,
             "{tmp}/none.json: " + kNoEntry},
        Case{"bad fault",
             "vigil-download-service",
             {"--fault", "/a:melt"},
             2,
             "--fault /a:melt: not PATH:KIND"},
        Case{"unknown argument",
             "vigil-download-service",
             {"--verbose"},
             2,
             "unknown argument --verbose"},

        Case{"help", "vigil-sim-apple-setup", {"--help"}, 0, "usage: vigil-sim-apple-setup"},
        Case{"unknown service state",
             "vigil-sim-apple-setup",
             {"--service", "bogus"},
             2,
             "--service bogus: not running, stopped or absent"},
        Case{"missing folder",
             "vigil-sim-apple-setup",
             {"--dir", "{tmp}/none"},
             2,
             "--dir {tmp}/none: " + kNoEntry},
        Case{"folder that is a file",
             "vigil-sim-apple-setup",
             {"--dir", "{tmp}/file"},
             2,
             "--dir {tmp}/file: not a folder"},
        Case{"control without command",
             "vigil-sim-apple-setup",
             {"--control", "{tmp}/s"},
             2,
             "--control needs a socket and a command"},
        Case{"control of no library",
             "vigil-sim-apple-setup",
             {"--control", "{tmp}/none.ctl", "unplug", "iphone"},
             1,
             "cannot reach {tmp}/none.ctl: " + kNoEntry},
        Case{"registry with a key of the wrong type",
             "vigil-sim-apple-setup",
             {},
             1,
             "cannot write the registry stand-in {tmp}/odd-registry.json: damaged, left as it is",
             {{"VIGIL_REGISTRY", "{tmp}/odd-registry.json"}}},
        Case{"registry behind a file",
             "vigil-sim-apple-setup",
             {},
             1,
             "cannot write the registry stand-in {tmp}/file/registry.json: cannot be read: " +
                 kNotDir,
             {{"VIGIL_REGISTRY", "{tmp}/file/registry.json"}}},
        Case{"unknown argument",
             "vigil-sim-apple-setup",
             {"--force"},
             2,
             "unknown argument --force"},

        Case{"help", "vigil-sim-apple-service", {"--help"}, 0, "usage: vigil-sim-apple-service"},
        Case{"started by hand",
             "vigil-sim-apple-service",
             {},
             1,
             "started by the system's service manager"},

        Case{"help", "TvSetup.exe", {"--help"}, 0, "usage: TvSetup.exe"},
        Case{"help", "apple64.exe", {"--help"}, 0, "usage: apple64.exe"},
        Case{"help", "TarvoDesk.exe", {"--help"}, 0, "usage: TarvoDesk.exe"},

        Case{"help", "ui_text_sample", {"--help"}, 0, "usage: ui_text_sample"},
        Case{"two outputs", "ui_text_sample", {"a.png", "b.png"}, 2, "unexpected argument b.png"},
        Case{"output in a missing folder",
             "ui_text_sample",
             {"{tmp}/none/sample.png"},
             1,
             "ui_text_sample: cannot write {tmp}/none/sample.png: " + kNoEntry},

        Case{"help", "vigil-render-layout", {"--help"}, 0, "usage: vigil-render-layout"},
        Case{"progress of letters",
             "vigil-render-layout",
             {"MainFrame/VigilFrame.dat", "{tmp}/x.png", "--progress", "half"},
             2,
             "--progress half: not a whole number"},
        Case{"unknown kind",
             "vigil-render-layout",
             {"MainFrame/VigilFrame.dat", "{tmp}/x.png", "--as", "3=button"},
             2,
             "--as 3=button: not ID=KIND"},
        Case{"one name only",
             "vigil-render-layout",
             {"MainFrame/VigilFrame.dat"},
             2,
             "expected LAYOUT and OUT.png, got 1"},
        Case{"missing skin file",
             "vigil-render-layout",
             {"MainFrame/VigilFrame.dat", "{tmp}/x.png", "--skin", "{tmp}/none.zip"},
             1,
             "--skin {tmp}/none.zip: " + kNoEntry},
        Case{"output in a missing folder",
             "vigil-render-layout",
             {"MainFrame/VigilFrame.dat", "{tmp}/none/x.png"},
             1,
             "cannot write {tmp}/none/x.png: " + kNoEntry},

        Case{"help", "vigil-test-window-peer", {"--help"}, 0, "usage: vigil-test-window-peer"},
        Case{"no class", "vigil-test-window-peer", {}, 2, "expected one window class name"},

        Case{"help", "vigil-sample-catalogue", {"--help"}, 0, "usage: vigil-sample-catalogue"},
        Case{"no output folder",
             "vigil-sample-catalogue",
             {"{tmp}/t.json"},
             2,
             "expected TEMPLATE.json and OUT_DIR"},

        Case{"help", "fuzz_http_url", {"--help"}, 0, "usage:"},
        Case{"missing corpus",
             "fuzz_http_url",
             {"{tmp}/none"},
             1,
             "replay: {tmp}/none: " + kNoEntry},
        Case{"empty corpus",
             "fuzz_http_url",
             {"{tmp}/empty"},
             1,
             "replay: {tmp}/empty: no inputs in the corpus"}),
    [](const testing::TestParamInfo<Case>& info) {
        // "vigil-crypt" with "no command" gives "vigil-crypt_no command", which becomes
        // "vigil_crypt_no_command" below. googletest accepts only letters, digits and underscores
        // in names, and program plus what must stay unique.
        std::string name = std::string(info.param.program) + "_" + info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

} // namespace
