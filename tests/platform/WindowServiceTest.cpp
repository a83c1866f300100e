/*
 * Tests publishing and finding windows across processes on POSIX. Each test opens a headless
 * display and points VIGIL_WINDOW_FOLDER at a folder inside a fresh temporary directory. Peer
 * starts the peer program in a child process and reads its report lines through a pipe. A test
 * waits for the peer's "ready" line before looking up its window by class. It then posts or sends
 * messages and reads the peer's lines to see them arrive. Peer's destructor kills and reaps the
 * child, so no peer outlives its test.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Display.h"
#include "platform/LastError.h"
#include "platform/Window.h"
#include "platform/WindowService.h"
#include "tests/support/TempDir.h"

namespace {

using namespace platform;

// The peer program, started the way a user starts a program, with its stdout on a pipe.
class Peer {
public:
    // On failure of pipe, pid_ stays -1 and output_ null, so Line returns empty and Kill does
    // nothing.
    explicit Peer(const std::string& className) {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            // The child's stdout becomes the pipe's write end; both original descriptors are
            // closed so that only stdout holds it.
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            execl(VIGIL_BINARY_DIR "/bin/vigil-test-window-peer", "vigil-test-window-peer",
                  className.c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails; 127 ends the child without running the parent's
            // cleanup.
            _exit(127);
        }
        // The parent closes its write end so that fgets sees end of file once the peer exits.
        close(out[1]);
        output_ = fdopen(out[0], "r");
    }
    ~Peer() {
        Kill();
        if (output_)
            fclose(output_);
    }
    // The next line the peer writes (blocks until it comes or the peer ends).
    std::string Line() {
        char line[256];
        // Returns empty on end of file or when the pipe was never opened.
        if (!output_ || !fgets(line, sizeof line, output_))
            return {};
        std::string s = line;
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    }
    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            // waitpid reaps the killed child; resetting pid_ makes the destructor's second Kill do
            // nothing.
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
};

class WindowServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMessageQueue();
        DisplayOptions o;
        o.forceHeadless = true;
        OpenDisplay(o);
    }
    void TearDown() override {
        CloseDisplay();
        ResetMessageQueue();
    }
    testsupport::TempDir dir_;
    // dir_ is declared first, so it exists when this member is built. The "windows" subfolder is
    // not created here.
    testsupport::ScopedEnv folder_{"VIGIL_WINDOW_FOLDER", dir_ / "windows"};
};

TEST_F(WindowServiceTest, AnotherProcessWindowIsFoundReachedAndForgottenWhenItDies) {
    Peer peer("HOSTKIT_TV");
    // Waiting for "ready" means the window is created and published before FindWindow looks.
    ASSERT_EQ(peer.Line(), "ready");
    HWND tv = FindWindow("HOSTKIT_TV");
    ASSERT_NE(tv, 0u);
    EXPECT_FALSE(IsOwnWindow(tv));
    uint32_t pid = 0;
    GetWindowThreadProcessId(tv, &pid);
    EXPECT_EQ(pid, static_cast<uint32_t>(peer.pid()));
    EXPECT_EQ(FindWindow("HOSTKIT_IOS"), 0u) << "another class";

    ASSERT_TRUE(PostMessage(tv, WM_USER + 5, 7, -9));
    EXPECT_EQ(peer.Line(), std::to_string(WM_USER + 5) + " 7 -9");
    // The peer answers WM_USER + 6 with wParam + lParam: 40 + 2 = 42.
    EXPECT_EQ(SendMessage(tv, WM_USER + 6, 40, 2), 42);
    EXPECT_EQ(peer.Line(), std::to_string(WM_USER + 6) + " 40 2");

    // The other way round: the peer posts to a window of ours that it was told about.
    std::vector<uint32_t> got;
    WindowOptions o;
    o.className = "HOSTKIT_IOS";
    o.proc = [&](HWND w, uint32_t m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m >= WM_USER)
            got.push_back(m);
        return DefWindowProc(w, m, wp, lp);
    };
    HWND own = CreateWindow(o);
    ASSERT_NE(own, 0u);
    EXPECT_EQ(FindWindow("HOSTKIT_IOS"), own);
    // The handle of our window goes in wParam, and the peer posts WM_USER + 7 back to it.
    ASSERT_TRUE(PostMessage(tv, WM_USER + 8, own, 0));
    MSG msg;
    // Pumps until our window receives anything of WM_USER and above.
    while (got.empty() && GetMessage(&msg))
        DispatchMessage(&msg);
    EXPECT_EQ(got, (std::vector<uint32_t>{WM_USER + 7}));

    peer.Kill(); // no chance to clean up after itself
    // Even though the killed peer removed nothing, the lookup misses it, its process id reads 0,
    // and posting fails with ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_EQ(FindWindow("HOSTKIT_TV"), 0u);
    GetWindowThreadProcessId(tv, &pid);
    EXPECT_EQ(pid, 0u);
    // Cleared first so that a stale error code cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(PostMessage(tv, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(WindowServiceTest, AWindowClosedInAnOrderlyWayIsGoneAtOnce) {
    Peer peer("HOSTKIT_TV");
    ASSERT_EQ(peer.Line(), "ready");
    HWND tv = FindWindow("HOSTKIT_TV");
    ASSERT_NE(tv, 0u);
    ASSERT_TRUE(PostMessage(tv, WM_CLOSE, 0, 0));
    // An empty line means end of file: WM_CLOSE ended the peer.
    EXPECT_EQ(peer.Line(), "") << "the peer ended";
    EXPECT_EQ(FindWindow("HOSTKIT_TV"), 0u);
}

TEST_F(WindowServiceTest, AnEntryWhoseListenerIsNotTheProcessItNamesIsNotFound) {
    // A socket that claims to be a window of process 1 but is served by this test.
    std::string folder = dir_ / "windows";
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    std::string path = folder + "/HOSTKIT_TV@0000000100010000";
    // A listening Unix socket at the entry's path in the folder, served by this test's process
    // rather than the one the entry names.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    EXPECT_EQ(FindWindow("HOSTKIT_TV"), 0u);
    // Posting to the handle written in the entry's name fails as well.
    EXPECT_FALSE(PostMessage(static_cast<HWND>(0x0000000100010000ull), WM_USER, 0, 0));
    close(fd);
    // Nobody listens now: the entry is removed the next time someone looks.
    EXPECT_EQ(FindWindow("HOSTKIT_TV"), 0u);
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

TEST_F(WindowServiceTest, NothingIsPublishedWithoutAFolderOnAHeadlessDisplay) {
    // Unsets the variable for this test only.
    testsupport::ScopedEnv none("VIGIL_WINDOW_FOLDER", std::nullopt);
    EXPECT_EQ(WindowServiceFolder(), "");
    WindowOptions o;
    o.className = "HOSTKIT_TV";
    o.proc = DefWindowProc;
    HWND w = CreateWindow(o);
    ASSERT_NE(w, 0u);
    EXPECT_EQ(FindWindow("HOSTKIT_TV"), w) << "own windows are always found";
}

} // namespace
