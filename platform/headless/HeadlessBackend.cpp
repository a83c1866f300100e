// The headless display: windows exist only as the shared layer's records (their last presented
// image included); input is injected into a queue that the message loop takes one event at a
// time, so the messages of one event are handled before the next event arrives.
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "platform/MessageQueue.h"
#include "platform/window/Backend.h"
#include "platform/window/InputRouter.h"
#include "platform/window/WindowSystem.h"

namespace platform::window {

namespace {

// One injected input; kind decides which fields count: point for Move, button and down for Button,
// value as notches for Wheel and as virtual key with down for Key.
struct InputEvent {
    enum Kind { Move, Button, Wheel, Key } kind;
    POINT point;
    MouseButton button = MouseButton::Left;
    bool down = false;
    int value = 0;
};

// Text for a pressed key: letter keys give lower case unless shift is held, digit keys give
// themselves whatever the shift state, a few control keys give their control character, and any
// other key gives 0.
char16_t CharacterOf(int vk, bool shift) {
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char16_t>(shift ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9')
        return static_cast<char16_t>(vk);
    switch (vk) {
    case VK_SPACE:
        return u' ';
    case VK_RETURN:
        return u'\r';
    case VK_BACK:
        return u'\b';
    case VK_TAB:
        return u'\t';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return 0;
    }
}

class HeadlessBackend : public Backend, public EventSource {
public:
    // If the pipe cannot be made, both descriptors stay -1 and injected input is queued without a
    // wake-up.
    explicit HeadlessBackend(const DisplayOptions& options)
        : screen_{0, 0, options.screenWidth, options.screenHeight}, workArea_(options.workArea),
          tray_(options.headlessTray) {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            wakeRead_ = fds[0];
            wakeWrite_ = fds[1];
        }
        AddEventSource(this);
    }
    ~HeadlessBackend() override {
        RemoveEventSource(this);
        close(wakeRead_);
        close(wakeWrite_);
    }

    DisplayKind Kind() const override { return DisplayKind::Headless; }
    // Succeeds without native work, so window creation goes ahead on the shared records alone.
    bool CreateNative(WindowRecord&) override { return true; }
    void DestroyNative(WindowRecord&) override {}
    void SyncGeometry(WindowRecord&) override {}
    // Visibility, parking and iconic state are the shared records' alone.
    void SyncVisibility(WindowRecord&) override {}
    void SyncStacking(const std::vector<WindowRecord*>&) override {}
    void SyncStyle(WindowRecord&) override {}
    void SyncTitle(WindowRecord&) override {}
    void SyncRegion(WindowRecord&) override {}
    void Present(WindowRecord&, const RECT&) override {}
    void Focus(WindowRecord*) override {}
    bool BeginSystemMove(WindowRecord&, POINT) override { return false; }
    RECT ScreenRect() override { return screen_; }
    RECT WorkArea() override { return workArea_; }
    bool IsCompositing() override { return true; }
    bool QueryPointer(POINT*, uint32_t*) override { return false; }
    void SetIcon(const std::vector<uint32_t>&, int32_t, int32_t) override {}
    void SetCursor(Cursor) override {}
    void TrayIconChanged(const TrayIconState&, bool) override {}
    bool TrayAvailable() override { return tray_; }
    void ShowBalloon(const TrayIconState&, uint32_t) override {}
    void HideBalloon(const TrayIconState&) override {}

    // Each inject call only queues and reports success; the event is routed later, when the loop
    // pumps.
    bool InjectPointerMove(POINT screen) override {
        return Push(InputEvent{InputEvent::Move, screen});
    }
    bool InjectButton(MouseButton button, bool down) override {
        return Push(InputEvent{InputEvent::Button, {}, button, down});
    }
    bool InjectWheel(int notches) override {
        return Push(InputEvent{InputEvent::Wheel, {}, MouseButton::Left, false, notches});
    }
    bool InjectKey(int virtualKey, bool down) override {
        return Push(InputEvent{InputEvent::Key, {}, MouseButton::Left, down, virtualKey});
    }

    bool Sync() override { return true; }

    // EventSource
    int Descriptor() const override { return wakeRead_; }
    bool Pending() override {
        std::lock_guard<std::mutex> guard(lock_);
        return !input_.empty();
    }
    // Empties the wake pipe entirely but routes just one queued event; whatever remains is still
    // reported by Pending.
    void Pump() override {
        char drain[64];
        while (read(wakeRead_, drain, sizeof drain) > 0) {
        }
        InputEvent e;
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (input_.empty())
                return;
            e = input_.front();
            input_.pop_front();
        }
        // Routed on the user-interface thread; the router keeps the pointer position.
        POINT at = LastPointer();
        switch (e.kind) {
        case InputEvent::Move:
            RoutePointerMove(e.point);
            break;
        case InputEvent::Button:
            RouteButton(e.button, e.down, at);
            break;
        case InputEvent::Wheel:
            // Each notch counts as one WHEEL_DELTA, so InjectWheel(-2) routes -2 * WHEEL_DELTA.
            RouteWheel(e.value * WHEEL_DELTA, at);
            break;
        case InputEvent::Key:
            // A character is produced only on key down, using the shift state known when the event
            // is routed rather than when it was injected.
            RouteKey(e.value, e.down, e.down ? CharacterOf(e.value, KeyDown(VK_SHIFT)) : 0);
            break;
        }
    }

private:
    // The event is queued under the lock, then one byte is written to the pipe outside it so the
    // loop's descriptor becomes readable.
    bool Push(const InputEvent& e) {
        {
            // Tests may inject from any thread while the loop runs on the UI thread.
            std::lock_guard<std::mutex> guard(lock_);
            input_.push_back(e);
        }
        char b = 1;
        // The pipe is non-blocking: when it is full the write fails, but the unread bytes already
        // keep the read end readable.
        [[maybe_unused]] ssize_t n = write(wakeWrite_, &b, 1); // a full pipe already wakes
        return true;
    }

    RECT screen_;
    RECT workArea_;
    // Whether a tray is reported as available; set from the display options.
    bool tray_ = true;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::mutex lock_;
    std::deque<InputEvent> input_;
};

} // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(const DisplayOptions& options) {
    return std::make_unique<HeadlessBackend>(options);
}

} // namespace platform::window
