// The Windows display: every window record of the shared layer has a system top-level popup
// window of the record's class (registered on first use, with the program's icon). Layered
// windows are presented with UpdateLayeredWindow from a premultiplied copy of the back buffer;
// the others paint the same copy on WM_PAINT. Pointer and key input of the system windows goes
// through the shared layer's router, so hit testing, double clicks and leave tracking work as on
// every other display. Messages from the user range up (the host-window messages of other
// programs, the tray's callbacks) are handed to the window's own procedure.
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "platform/Automation.h"
#include "platform/MessageQueue.h"
#include "platform/win32/window/NativeWindows.h"
#include "platform/window/Backend.h"
#include "platform/window/InputRouter.h"
#include "platform/window/WindowSystem.h"

// The system headers after the layer's own (Windows.h says why).
#include "platform/win32/Windows.h"

#include <shellapi.h>
#undef CreateWindow
#undef DefWindowProc
#undef SetWindowText
#undef FindWindow

namespace platform::window {

namespace {

// One system window: the record it mirrors and the premultiplied pixels shown last.
struct Native {
    ::HWND hwnd = nullptr;
    HWND handle = 0;
    HBITMAP bitmap = nullptr; // 32-bit top-down DIB section, premultiplied BGRA
    void* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool layered = false;
    bool tracking = false; // a native WM_MOUSELEAVE request is out
    // Layered windows with a region: which pixels of the image lie inside it (1) or not (0),
    // rebuilt when the region or the image size changes. Empty: no region.
    std::vector<uint8_t> inside;
    int32_t insideWidth = 0;
    bool insideStale = true;
};

// The system-window table of the process; the user-interface thread alone touches it (system
// windows deliver their messages on the thread that made them, which is that thread).
std::map<::HWND, Native>& Natives() {
    static auto* table = new std::map<::HWND, Native>;
    return *table;
}

class Win32Backend;
Win32Backend* gBackend = nullptr; // the open backend; set and cleared on the UI thread

// The system's insert-after handles (its macros would name this layer's HWND here).
const ::HWND kTop = nullptr;
const ::HWND kTopmost = reinterpret_cast<::HWND>(intptr_t{-1});
const ::HWND kNoTopmost = reinterpret_cast<::HWND>(intptr_t{-2});

POINT ScreenPoint(::HWND hwnd, LPARAM lParam, bool client) {
    ::POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    if (client)
        ::ClientToScreen(hwnd, &p);
    return POINT{p.x, p.y};
}

std::wstring WideClass(const std::string& name) {
    return win32::Wide(name.empty() ? std::string("HOSTKIT_WINDOW") : name);
}

// The character a key gives with the keyboard state as it is now.
char16_t CharacterOf(UINT vk, UINT scan) {
    BYTE state[256];
    if (!::GetKeyboardState(state))
        return 0;
    wchar_t out[4];
    int n = ::ToUnicode(vk, scan, state, out, 4, 0);
    return n == 1 ? static_cast<char16_t>(out[0]) : 0;
}

class Win32Backend : public Backend {
public:
    Win32Backend() {
        gBackend = this;
        instance_ = ::GetModuleHandleW(nullptr);
    }
    ~Win32Backend() override {
        for (auto& [hwnd, n] : Natives()) {
            if (n.bitmap)
                ::DeleteObject(n.bitmap);
            ::DestroyWindow(hwnd);
        }
        Natives().clear();
        if (icon_)
            ::DestroyIcon(icon_);
        gBackend = nullptr;
    }

    DisplayKind Kind() const override { return DisplayKind::Win32; }

    // A window's handle is its system window's, the value other programs address it by.
    bool NamesHandles() const override { return true; }

    bool CreateNative(WindowRecord& w) override {
        std::wstring cls = WideClass(w.className);
        if (!RegisterClassOnce(cls, w.classStyle))
            return false;
        DWORD ex = w.exStyle & (WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_APPWINDOW |
                                WS_EX_NOACTIVATE);
        ::HWND owner = nullptr;
        if (WindowRecord* o = FindRecord(w.owner))
            owner = NativeOf(o->handle);
        ::HWND hwnd = ::CreateWindowExW(ex, cls.c_str(), win32::Wide16(w.title).c_str(), WS_POPUP,
                                        w.rect.left, w.rect.top, w.Width(), w.Height(), owner,
                                        nullptr, instance_, nullptr);
        if (!hwnd)
            return false;
        w.handle = reinterpret_cast<HWND>(hwnd);
        Native& n = Natives()[hwnd];
        n.hwnd = hwnd;
        n.handle = w.handle;
        n.layered = w.Layered();
        if (icon_) {
            ::SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
            ::SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
        }
        return true;
    }

    void DestroyNative(WindowRecord& w) override {
        ::HWND hwnd = NativeOf(w.handle);
        if (!hwnd)
            return;
        Native& n = Natives()[hwnd];
        if (n.bitmap)
            ::DeleteObject(n.bitmap);
        Natives().erase(hwnd);
        ::DestroyWindow(hwnd);
    }

    void SyncGeometry(WindowRecord& w) override {
        ::HWND hwnd = NativeOf(w.handle);
        if (!hwnd)
            return;
        syncing_ = true; // the system's WM_MOVE for our own move is not news to the shared layer
        ::SetWindowPos(hwnd, nullptr, w.rect.left, w.rect.top, w.Width(), w.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE);
        syncing_ = false;
        SyncVisibility(w);
    }

    void SyncVisibility(WindowRecord& w) override {
        ::HWND hwnd = NativeOf(w.handle);
        if (!hwnd)
            return;
        syncing_ = true;
        if (!w.visible)
            ::ShowWindow(hwnd, SW_HIDE);
        else if (w.iconic)
            ::ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        else if (::IsIconic(hwnd))
            ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        else if (!::IsWindowVisible(hwnd))
            ::ShowWindow(hwnd, SW_SHOWNA);
        syncing_ = false;
    }

    void SyncStacking(const std::vector<WindowRecord*>& topFirst) override {
        // From the bottom up, each window is put on top of its layer.
        for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it) {
            ::HWND hwnd = NativeOf((*it)->handle);
            if (hwnd)
                ::SetWindowPos(hwnd, (*it)->Topmost() ? kTopmost : kTop, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }

    void SyncStyle(WindowRecord& w) override {
        ::HWND hwnd = NativeOf(w.handle);
        if (!hwnd)
            return;
        LONG_PTR ex = ::GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        LONG_PTR keep = ex & ~static_cast<LONG_PTR>(WS_EX_TOOLWINDOW | WS_EX_APPWINDOW);
        LONG_PTR want = keep | (w.exStyle & (WS_EX_TOOLWINDOW | WS_EX_APPWINDOW));
        if (want != ex)
            ::SetWindowLongPtrW(hwnd, GWL_EXSTYLE, want);
        ::SetWindowPos(hwnd, w.Topmost() ? kTopmost : kNoTopmost, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    void SyncTitle(WindowRecord& w) override {
        if (::HWND hwnd = NativeOf(w.handle))
            ::SetWindowTextW(hwnd, win32::Wide16(w.title).c_str());
    }

    void SyncRegion(WindowRecord& w) override {
        ::HWND hwnd = NativeOf(w.handle);
        if (!hwnd)
            return;
        if (!w.region) {
            ::SetWindowRgn(hwnd, nullptr, TRUE);
            Native& n = Natives()[hwnd];
            n.insideStale = true;
            if (n.layered && !w.image.empty())
                Present(w, RECT{0, 0, w.imageWidth, w.imageHeight});
            return;
        }
        HRGN region = ::CreateRectRgn(0, 0, 0, 0);
        for (const RECT& r : *w.region) {
            HRGN part = ::CreateRectRgn(r.left, r.top, r.right, r.bottom);
            ::CombineRgn(region, region, part, RGN_OR);
            ::DeleteObject(part);
        }
        // The system owns the region from here on.
        ::SetWindowRgn(hwnd, region, TRUE);
        // A layered window shows the pixels it is handed: those outside the new region are
        // handed again, now see-through.
        Native& n = Natives()[hwnd];
        n.insideStale = true;
        if (n.layered && !w.image.empty())
            Present(w, RECT{0, 0, w.imageWidth, w.imageHeight});
    }

    void Present(WindowRecord& w, const RECT& area) override {
        ::HWND hwnd = NativeOf(w.handle);
        if (!hwnd)
            return;
        Native& n = Natives()[hwnd];
        if (!EnsureBitmap(n, w.imageWidth, w.imageHeight))
            return;
        auto* out = static_cast<uint32_t*>(n.bits);
        // The system applies a window region to layered windows only where it cuts the shown
        // pixels itself (Wine derives the window's shape from the alpha it is handed and drops
        // the region), so the pixels outside the region go out fully transparent.
        const uint8_t* inside = n.layered ? InsideMask(n, w) : nullptr;
        for (int32_t y = area.top; y < area.bottom; ++y) {
            const uint32_t* src = w.image.data() + static_cast<size_t>(y) * w.imageWidth;
            uint32_t* dst = out + static_cast<size_t>(y) * n.width;
            const uint8_t* in = inside ? inside + static_cast<size_t>(y) * n.insideWidth : nullptr;
            for (int32_t x = area.left; x < area.right; ++x)
                dst[x] = !n.layered         ? (src[x] | 0xFF000000u)
                         : in && in[x] == 0 ? 0u
                                            : Premultiply(src[x]);
        }
        if (n.layered)
            UpdateLayered(n, w);
        else
            ::InvalidateRect(hwnd, nullptr, FALSE);
    }

    void Focus(WindowRecord* w) override {
        if (!w)
            return;
        if (::HWND hwnd = NativeOf(w->handle)) {
            ::SetForegroundWindow(hwnd);
            ::SetFocus(hwnd);
        }
    }

    // The shared layer moves the window as the pointer moves; the pointer is captured meanwhile
    // so that moves beyond the window still arrive.
    bool BeginSystemMove(WindowRecord& w, POINT) override {
        if (::HWND hwnd = NativeOf(w.handle))
            ::SetCapture(hwnd);
        return false;
    }

    RECT ScreenRect() override {
        return RECT{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    }

    // The screen less the taskbar ("Shell_TrayWnd") along the edge it sits on; the system's own
    // work area when there is no taskbar window.
    RECT WorkArea() override {
        RECT screen = ScreenRect();
        if (::HWND bar = ::FindWindowW(L"Shell_TrayWnd", nullptr)) {
            ::RECT b;
            if (::GetWindowRect(bar, &b) && ::IsWindowVisible(bar)) {
                RECT area = screen;
                bool wide = b.right - b.left >= b.bottom - b.top;
                if (wide && b.top > screen.top)
                    area.bottom = b.top;
                else if (wide)
                    area.top = b.bottom;
                else if (b.left > screen.left)
                    area.right = b.left;
                else
                    area.left = b.right;
                if (!IsRectEmpty(area))
                    return area;
            }
        }
        ::RECT r;
        if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0))
            return RECT{r.left, r.top, r.right, r.bottom};
        return screen;
    }

    // The system blends layered windows itself.
    bool IsCompositing() override { return true; }

    bool QueryPointer(POINT* point, uint32_t* buttons) override {
        ::POINT p;
        if (!::GetCursorPos(&p))
            return false;
        *point = POINT{p.x, p.y};
        uint32_t bits = 0;
        if (::GetAsyncKeyState(VK_LBUTTON) & 0x8000)
            bits |= MK_LBUTTON;
        if (::GetAsyncKeyState(VK_RBUTTON) & 0x8000)
            bits |= MK_RBUTTON;
        if (::GetAsyncKeyState(VK_MBUTTON) & 0x8000)
            bits |= MK_MBUTTON;
        *buttons = bits;
        return true;
    }

    void SetIcon(const std::vector<uint32_t>& argb, int32_t width, int32_t height) override {
        HICON made = MakeIcon(argb, width, height);
        if (!made)
            return;
        if (icon_)
            ::DestroyIcon(icon_);
        icon_ = made;
        for (auto& [hwnd, n] : Natives()) {
            ::SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
            ::SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));
        }
    }

    void SetCursor(Cursor cursor) override {
        const wchar_t* id = cursor == Cursor::Hand   ? IDC_HAND
                            : cursor == Cursor::Wait ? IDC_WAIT
                                                     : IDC_ARROW;
        cursor_ = ::LoadCursorW(nullptr, id);
        ::SetCursor(cursor_);
    }

    void TrayIconChanged(const TrayIconState& icon, bool removed) override {
        NOTIFYICONDATAW data = IconData(icon);
        if (removed) {
            ::Shell_NotifyIconW(NIM_DELETE, &data);
            docked_.erase(Key(icon));
            return;
        }
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        bool known = docked_.count(Key(icon)) != 0;
        if (known ? ::Shell_NotifyIconW(NIM_MODIFY, &data) : ::Shell_NotifyIconW(NIM_ADD, &data))
            docked_.insert(Key(icon));
    }

    bool TrayAvailable() override { return ::FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr; }

    void ShowBalloon(const TrayIconState& icon, uint32_t timeout) override {
        NOTIFYICONDATAW data = IconData(icon);
        data.uFlags = NIF_INFO;
        Copy(data.szInfo, icon.balloonText);
        Copy(data.szInfoTitle, icon.balloonTitle);
        data.uTimeout = timeout;
        data.dwInfoFlags = NIIF_INFO;
        ::Shell_NotifyIconW(NIM_MODIFY, &data);
    }

    void HideBalloon(const TrayIconState& icon) override {
        NOTIFYICONDATAW data = IconData(icon);
        data.uFlags = NIF_INFO;
        ::Shell_NotifyIconW(NIM_MODIFY, &data);
    }

    // Synthetic input goes through the system's input queue, as a user's would.
    bool InjectPointerMove(POINT screen) override {
        INPUT in{};
        in.type = INPUT_MOUSE;
        int cx = std::max(1, ::GetSystemMetrics(SM_CXSCREEN) - 1);
        int cy = std::max(1, ::GetSystemMetrics(SM_CYSCREEN) - 1);
        in.mi.dx = static_cast<LONG>((static_cast<int64_t>(screen.x) * 65535 + cx / 2) / cx);
        in.mi.dy = static_cast<LONG>((static_cast<int64_t>(screen.y) * 65535 + cy / 2) / cy);
        in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        return ::SendInput(1, &in, sizeof in) == 1;
    }
    bool InjectButton(MouseButton button, bool down) override {
        INPUT in{};
        in.type = INPUT_MOUSE;
        switch (button) {
        case MouseButton::Left:
            in.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
            break;
        case MouseButton::Right:
            in.mi.dwFlags = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP;
            break;
        case MouseButton::Middle:
            in.mi.dwFlags = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP;
            break;
        }
        return ::SendInput(1, &in, sizeof in) == 1;
    }
    bool InjectWheel(int notches) override {
        INPUT in{};
        in.type = INPUT_MOUSE;
        in.mi.dwFlags = MOUSEEVENTF_WHEEL;
        in.mi.mouseData = static_cast<DWORD>(notches * WHEEL_DELTA);
        return ::SendInput(1, &in, sizeof in) == 1;
    }
    bool InjectKey(int virtualKey, bool down) override {
        INPUT in{};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = static_cast<WORD>(virtualKey);
        in.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        return ::SendInput(1, &in, sizeof in) == 1;
    }
    bool Sync() override { return true; }

    // The system window procedure of every window this backend made.
    LRESULT Handle(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    ::HWND NativeOf(HWND handle) const {
        for (auto& [hwnd, n] : Natives())
            if (n.handle == handle)
                return hwnd;
        return nullptr;
    }

private:
    static uint32_t Premultiply(uint32_t argb) {
        uint32_t a = argb >> 24;
        if (a == 255)
            return argb;
        auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
        return (a << 24) | (mul((argb >> 16) & 0xFF) << 16) | (mul((argb >> 8) & 0xFF) << 8) |
               mul(argb & 0xFF);
    }

    // The inside-the-region mask of a layered window at its image size; null without a region.
    static const uint8_t* InsideMask(Native& n, const WindowRecord& w) {
        if (!w.region) {
            n.inside.clear();
            return nullptr;
        }
        const size_t size = static_cast<size_t>(w.imageWidth) * w.imageHeight;
        if (n.insideStale || n.insideWidth != w.imageWidth || n.inside.size() != size) {
            n.inside.assign(size, 0);
            n.insideWidth = w.imageWidth;
            for (const RECT& r : *w.region) {
                const int32_t left = std::max(r.left, 0), right = std::min(r.right, w.imageWidth);
                const int32_t top = std::max(r.top, 0), bottom = std::min(r.bottom, w.imageHeight);
                for (int32_t y = top; y < bottom && left < right; ++y)
                    std::fill(n.inside.begin() + static_cast<ptrdiff_t>(y) * w.imageWidth + left,
                              n.inside.begin() + static_cast<ptrdiff_t>(y) * w.imageWidth + right,
                              uint8_t{1});
            }
            n.insideStale = false;
        }
        return n.inside.data();
    }

    bool RegisterClassOnce(const std::wstring& cls, uint32_t classStyle) {
        if (classes_.count(cls))
            return true;
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.style = classStyle & (CS_HREDRAW | CS_VREDRAW);
        wc.lpfnWndProc = &Win32Backend::Proc;
        wc.hInstance = instance_;
        wc.hIcon = icon_ ? icon_ : ::LoadIconW(instance_, MAKEINTRESOURCEW(107));
        wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = cls.c_str();
        if (!::RegisterClassExW(&wc) && ::GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
            return false;
        classes_.insert(cls);
        return true;
    }

    static LRESULT CALLBACK Proc(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (gBackend && Natives().count(hwnd))
            return gBackend->Handle(hwnd, message, wParam, lParam);
        return ::DefWindowProcW(hwnd, message, wParam, lParam);
    }

    static bool EnsureBitmap(Native& n, int32_t width, int32_t height) {
        if (n.bitmap && n.width == width && n.height == height)
            return true;
        if (n.bitmap)
            ::DeleteObject(n.bitmap);
        n.bitmap = nullptr;
        if (width < 1 || height < 1)
            return false;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height; // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        n.bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &n.bits, nullptr, 0);
        if (!n.bitmap)
            return false;
        n.width = width;
        n.height = height;
        std::fill_n(static_cast<uint32_t*>(n.bits), static_cast<size_t>(width) * height, 0u);
        return true;
    }

    static void UpdateLayered(Native& n, const WindowRecord& w) {
        HDC screen = ::GetDC(nullptr);
        HDC memory = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(memory, n.bitmap);
        ::POINT at{w.rect.left, w.rect.top};
        ::SIZE size{n.width, n.height};
        ::POINT origin{0, 0};
        BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::UpdateLayeredWindow(n.hwnd, screen, &at, &size, memory, &origin, 0, &blend, ULW_ALPHA);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        ::ReleaseDC(nullptr, screen);
    }

    static void Paint(Native& n) {
        ::PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(n.hwnd, &ps);
        if (n.bitmap) {
            HDC memory = ::CreateCompatibleDC(dc);
            HGDIOBJ old = ::SelectObject(memory, n.bitmap);
            ::BitBlt(dc, 0, 0, n.width, n.height, memory, 0, 0, SRCCOPY);
            ::SelectObject(memory, old);
            ::DeleteDC(memory);
        }
        ::EndPaint(n.hwnd, &ps);
    }

    static HICON MakeIcon(const std::vector<uint32_t>& argb, int32_t width, int32_t height) {
        if (width < 1 || height < 1 || argb.size() < static_cast<size_t>(width) * height)
            return nullptr;
        BITMAPV5HEADER h{};
        h.bV5Size = sizeof h;
        h.bV5Width = width;
        h.bV5Height = -height;
        h.bV5Planes = 1;
        h.bV5BitCount = 32;
        h.bV5Compression = BI_BITFIELDS;
        h.bV5RedMask = 0x00FF0000;
        h.bV5GreenMask = 0x0000FF00;
        h.bV5BlueMask = 0x000000FF;
        h.bV5AlphaMask = 0xFF000000;
        void* bits = nullptr;
        HDC screen = ::GetDC(nullptr);
        HBITMAP color = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&h),
                                           DIB_RGB_COLORS, &bits, nullptr, 0);
        ::ReleaseDC(nullptr, screen);
        if (!color)
            return nullptr;
        std::copy_n(argb.data(), static_cast<size_t>(width) * height, static_cast<uint32_t*>(bits));
        HBITMAP mask = ::CreateBitmap(width, height, 1, 1, nullptr);
        ICONINFO info{TRUE, 0, 0, mask, color};
        HICON icon = ::CreateIconIndirect(&info);
        ::DeleteObject(mask);
        ::DeleteObject(color);
        return icon;
    }

    NOTIFYICONDATAW IconData(const TrayIconState& icon) const {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = NativeOf(icon.window);
        data.uID = icon.id;
        data.uCallbackMessage = icon.callbackMessage;
        data.hIcon = icon_ ? icon_ : ::LoadIconW(nullptr, IDI_APPLICATION);
        Copy(data.szTip, icon.tip);
        return data;
    }

    template <size_t N> static void Copy(wchar_t (&out)[N], const std::u16string& text) {
        size_t n = std::min(text.size(), N - 1);
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<wchar_t>(text[i]);
        out[n] = 0;
    }

    static uint64_t Key(const TrayIconState& icon) {
        return (static_cast<uint64_t>(icon.window) << 32) ^ icon.id;
    }

    HINSTANCE instance_ = nullptr;
    HICON icon_ = nullptr;
    HCURSOR cursor_ = ::LoadCursorW(nullptr, IDC_ARROW);
    std::set<std::wstring> classes_;
    std::set<uint64_t> docked_;
    bool syncing_ = false;
};

LRESULT Win32Backend::Handle(::HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Native& n = Natives()[hwnd];
    HWND handle = n.handle;
    switch (message) {
    case WM_NCHITTEST:
        return HTCLIENT; // the shared layer asks the window procedure itself
    case WM_SETCURSOR:
        ::SetCursor(cursor_);
        return TRUE;
    case WM_PAINT:
        Paint(n);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE:
        if (!n.tracking) {
            ::TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, 0};
            n.tracking = ::TrackMouseEvent(&t) != FALSE;
        }
        RoutePointerMove(ScreenPoint(hwnd, lParam, true), ::GetCapture() == hwnd ? handle : 0);
        return 0;
    case WM_MOUSELEAVE:
        n.tracking = false;
        if (::GetCapture() != hwnd && !MovingWindow())
            RoutePointerGone();
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        bool down =
            message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
        MouseButton button =
            message == WM_LBUTTONDOWN || message == WM_LBUTTONUP   ? MouseButton::Left
            : message == WM_RBUTTONDOWN || message == WM_RBUTTONUP ? MouseButton::Right
                                                                   : MouseButton::Middle;
        POINT at = ScreenPoint(hwnd, lParam, true);
        if (down)
            ::SetCapture(hwnd); // the release comes back here even off the window
        RouteButton(button, down, at, handle);
        if (!down && ::GetCapture() == hwnd) {
            ::ReleaseCapture();
            if (MovingWindow())
                EndCaptionMove();
        }
        return 0;
    }
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        // The router makes double clicks itself from two presses.
        RouteButton(message == WM_LBUTTONDBLCLK   ? MouseButton::Left
                    : message == WM_RBUTTONDBLCLK ? MouseButton::Right
                                                  : MouseButton::Middle,
                    true, ScreenPoint(hwnd, lParam, true), handle);
        return 0;
    case WM_MOUSEWHEEL:
        RouteWheel(static_cast<int16_t>(HIWORD(wParam)), ScreenPoint(hwnd, lParam, false), handle);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        RouteKey(static_cast<int>(wParam), true,
                 CharacterOf(static_cast<UINT>(wParam), (lParam >> 16) & 0xFF));
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        RouteKey(static_cast<int>(wParam), false, 0);
        return 0;
    case WM_CHAR:
        return 0; // the character went with the key
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE)
            DisplayFocusLost(handle);
        else
            DisplayFocus(handle);
        return 0;
    case WM_MOVE:
        if (!syncing_ && !n.layered) {
            ::RECT r;
            ::GetWindowRect(hwnd, &r);
            DisplayMoved(handle, RECT{r.left, r.top, r.right, r.bottom});
        }
        return 0;
    case WM_CLOSE:
        DisplayClose(handle);
        return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_RESTORE && ::IsIconic(hwnd)) {
            LRESULT r = ::DefWindowProcW(hwnd, message, wParam, lParam);
            DisplayDeiconified(handle);
            return r;
        }
        break;
    default:
        // The user range up: messages of other programs and the tray's callbacks go to the
        // window's procedure, sent ones with the answer going back to the sender.
        if (message >= WM_USER && message <= 0xBFFF) {
            if (::InSendMessage())
                return platform::SendMessage(handle, message, wParam, lParam);
            platform::PostMessage(handle, message, wParam, lParam);
            return 0;
        }
        break;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

} // namespace

std::unique_ptr<Backend> MakeWin32Backend(const DisplayOptions&) {
    return std::make_unique<Win32Backend>();
}

uintptr_t NativeWindowOf(HWND window) {
    return gBackend ? reinterpret_cast<uintptr_t>(gBackend->NativeOf(window)) : 0;
}

HWND WindowOfNative(uintptr_t native) {
    auto it = Natives().find(reinterpret_cast<::HWND>(native));
    return it == Natives().end() ? 0 : it->second.handle;
}

} // namespace platform::window
