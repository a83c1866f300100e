/*
 * Exercises the window message queue. Windows are registered with a callback, and GetMessage takes
 * posted messages off the queue from any thread. DispatchMessage hands each one to that window's
 * callback, and the loop ends on the quit message, whose code becomes RunLoop's result. The
 * fixture resets the queue before and after each test, so messages or timers left by one test
 * cannot reach the next.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/LastError.h"
#include "platform/MessageQueue.h"

namespace {

using namespace platform;

class MessageQueueTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMessageQueue(); }
    void TearDown() override { ResetMessageQueue(); }

    // Every message the callbacks receive, in dispatch order; it is filled on the thread running
    // RunLoop.
    std::vector<MSG> seen_;
    HWND MakeWindow() {
        return RegisterWindow([this](HWND w, uint32_t m, WPARAM wp, LPARAM lp) {
            seen_.push_back(MSG{w, m, wp, lp});
            return LRESULT{0};
        });
    }
    // Runs the loop until the quit message; returns its exit code.
    int RunLoop() {
        MSG msg;
        while (GetMessage(&msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // GetMessage returned false for the quit message, so msg holds it now and its wParam
        // carries the PostQuitMessage code.
        return static_cast<int>(msg.wParam);
    }
};

TEST_F(MessageQueueTest, PostsFromOtherThreadsArriveInOrderBeforeTheQuit) {
    HWND w = MakeWindow();
    std::thread worker([w] {
        for (int i = 0; i < 100; ++i)
            PostMessage(w, WM_USER + 1, static_cast<WPARAM>(i), 0);
        PostQuitMessage(7);
    });
    EXPECT_EQ(RunLoop(), 7);
    worker.join();
    // The quit was posted after all 100 messages from the same thread, so every one of them must
    // have been dispatched, in order, before the loop stopped.
    ASSERT_EQ(seen_.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(seen_[i].window, w);
        EXPECT_EQ(seen_[i].wParam, static_cast<WPARAM>(i));
    }
}

TEST_F(MessageQueueTest, PostingToAWindowThatIsGoneFails) {
    HWND w = MakeWindow();
    UnregisterWindow(w);
    SetLastError(0);
    EXPECT_FALSE(PostMessage(w, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg));
}

TEST_F(MessageQueueTest, TimersFireUntilKilled) {
    HWND w = RegisterWindow([&](HWND win, uint32_t m, WPARAM id, LPARAM) {
        if (m == WM_TIMER) {
            seen_.push_back(MSG{win, m, id, 0});
            // The timer is killed and the loop quit from inside the third tick; the later
            // PeekMessage shows no further tick was queued.
            if (seen_.size() == 3) {
                KillTimer(win, id);
                PostQuitMessage(0);
            }
        }
        return LRESULT{0};
    });
    ASSERT_TRUE(SetTimer(w, 42, 1));
    EXPECT_EQ(RunLoop(), 0);
    ASSERT_EQ(seen_.size(), 3u);
    EXPECT_EQ(seen_[2].wParam, 42u);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg)) << "a killed timer fires no more";
}

#ifndef _WIN32
// Descriptor event sources are the POSIX display backends' way in; Windows' own message queue
// takes their place there.
TEST_F(MessageQueueTest, EventSourcesArePumpedByTheLoop) {
    struct PipeSource : EventSource {
        int fds[2];
        PipeSource() { EXPECT_EQ(pipe(fds), 0); }
        ~PipeSource() override {
            close(fds[0]);
            close(fds[1]);
        }
        int Descriptor() const override { return fds[0]; }
        void Pump() override {
            char c;
            if (read(fds[0], &c, 1) == 1)
                PostQuitMessage(c);
        }
    } source;
    AddEventSource(&source);
    // The written byte 5 makes Pump post a quit with code 5, which is what RunLoop must return.
    std::thread writer([&] { ASSERT_EQ(write(source.fds[1], "\x05", 1), 1); });
    EXPECT_EQ(RunLoop(), 5);
    writer.join();
    RemoveEventSource(&source);
}
#endif

} // namespace
