#pragma once
// Top-level windows of the display backend (x11 or headless, see Display.h).
//
// Windows are handles; everything that happens to them arrives as window messages through the
// one message queue (MessageQueue.h): input is posted (WM_MOUSEMOVE, WM_LBUTTONDOWN, ...), state
// changes are sent (WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_SETFOCUS, WM_KILLFOCUS,
// WM_ACTIVATE, WM_DESTROY), WM_PAINT is made by the queue while a window has an invalid area.
// Every function here runs on the user-interface thread; only PostMessage may be called from
// other threads.
//
// Input: a pointer event is first answered by a sent WM_NCHITTEST (lParam = screen point). HTCLIENT
// posts the client message (WM_MOUSEMOVE, WM_LBUTTONDOWN, ... with the client point in lParam and
// MK_ bits in wParam); any other code but HTTRANSPARENT and HTNOWHERE posts the non-client message
// (WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, ... with the hit code in wParam and the screen point in
// lParam). DefWindowProc on WM_NCLBUTTONDOWN with HTCAPTION moves the window with the pointer until
// the button is released (no button-up message follows, as with a system move). WM_MOUSEWHEEL
// carries the screen point. Client double clicks are made only for a class style CS_DBLCLKS;
// non-client ones always. There is no mouse capture: each event goes to the window under the
// pointer, where a window's region and its visibility count.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Geometry.h"
#include "platform/MessageQueue.h"
#include "platform/Messages.h"

namespace platform {

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;
constexpr uint32_t CS_DBLCLKS = 0x0008;

// Window styles.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_MINIMIZE = 0x20000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_CLIPSIBLINGS = 0x04000000;
constexpr uint32_t WS_CLIPCHILDREN = 0x02000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;

// Extended window styles.
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_TOOLWINDOW = 0x00000080;
constexpr uint32_t WS_EX_APPWINDOW = 0x00040000;
constexpr uint32_t WS_EX_LAYERED = 0x00080000;
constexpr uint32_t WS_EX_NOACTIVATE = 0x08000000;

// GetWindowLongPtr / SetWindowLongPtr slots.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos: insert-after handles and flags.
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_NOREDRAW = 0x0008;
constexpr uint32_t SWP_NOACTIVATE = 0x0010;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr uint32_t SWP_HIDEWINDOW = 0x0080;

// AnimateWindow flags.
constexpr uint32_t AW_CENTER = 0x00000010;
constexpr uint32_t AW_HIDE = 0x00010000;
constexpr uint32_t AW_ACTIVATE = 0x00020000;
constexpr uint32_t AW_BLEND = 0x00080000;

// GetSystemMetrics indices.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;

// TrackMouseEvent flags.
constexpr uint32_t TME_LEAVE = 0x00000002;
constexpr uint32_t TME_NONCLIENT = 0x00000010;
constexpr uint32_t TME_CANCEL = 0x80000000;

// What CreateWindow needs. The procedure receives every message of the window, WM_CREATE first
// (lParam = the address of these options; a result of -1 refuses the window).
struct WindowOptions {
    std::string className;   // published for FindWindow (WindowService.h); WM_CLASS on X11
    std::u16string title;    // the window manager's title
    uint32_t classStyle = 0; // CS_ bits
    uint32_t style = WS_POPUP;
    uint32_t exStyle = 0;
    int32_t x = 0; // screen position and size; a size below 1 is made 1 and never shown
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    HWND owner = 0; // owned windows stay above their owner and die with it
    WindowProc proc;
};

// Creates a top-level window (hidden unless style has WS_VISIBLE). Sends WM_CREATE, then WM_SIZE
// and WM_MOVE. Returns 0 when the options lack a procedure, the owner is not a window, WM_CREATE
// refused it, or no display could be opened.
HWND CreateWindow(const WindowOptions& options);
// Destroys the owned windows first (each gets WM_DESTROY), then the window: WM_DESTROY, its timers
// go, its handle becomes invalid (WM_NCDESTROY is the last message it sees).
bool DestroyWindow(HWND window);
// The behaviour of a window procedure for messages it does not handle: WM_NCHITTEST answers
// HTCLIENT, WM_NCLBUTTONDOWN on HTCAPTION moves the window, WM_CLOSE destroys it, WM_PAINT
// validates, everything else returns 0.
LRESULT DefWindowProc(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam);

// Returns whether the window was visible before. SW_MINIMIZE iconifies where a window manager can
// give it back, else it hides.
bool ShowWindow(HWND window, int command);
bool IsWindowVisible(HWND window);
bool IsIconic(HWND window);
// Plays no animation on this platform: AW_HIDE hides, anything else shows.
bool AnimateWindow(HWND window, uint32_t milliseconds, uint32_t flags);

// Moves and sizes in screen coordinates (WM_MOVE and WM_SIZE are sent when they change). A window
// put wholly outside the screen is "parked": it leaves the display (window managers clamp
// positions) and reports the position it was given until it is moved back.
bool MoveWindow(HWND window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool SetWindowPos(HWND window, HWND insertAfter, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t flags);
bool BringWindowToTop(HWND window);
bool GetWindowRect(HWND window, RECT* rect); // screen coordinates
bool GetClientRect(HWND window, RECT* rect); // (0, 0, width, height)
bool ClientToScreen(HWND window, POINT* point);
bool ScreenToClient(HWND window, POINT* point);
// The visible top-level window under a screen point (region and z-order count), or 0.
HWND WindowFromPoint(POINT point);
// Top-level windows of this process from the top of the stacking order down.
std::vector<HWND> GetWindowsInZOrder();

HWND GetOwner(HWND window);
// Style, extended style (changing WS_EX_TOPMOST or WS_EX_TOOLWINDOW updates the window) and
// the user-data slot. Returns the previous value; 0 with ERROR_INVALID_WINDOW_HANDLE on failure.
intptr_t GetWindowLongPtr(HWND window, int index);
intptr_t SetWindowLongPtr(HWND window, int index, intptr_t value);
bool SetWindowText(HWND window, std::u16string_view title);
std::u16string GetWindowText(HWND window);
std::string GetClassName(HWND window);

// Window region from rectangles in window coordinates (their union); pixels outside it are not
// shown and the pointer passes through them. ResetWindowRegion makes the whole window count.
bool SetWindowRegion(HWND window, std::span<const RECT> rects, bool redraw);
bool ResetWindowRegion(HWND window, bool redraw);
// The region's rectangles, or nothing when the whole window counts.
std::optional<std::vector<RECT>> GetWindowRegion(HWND window);

// Painting. A null rectangle means the whole client area.
bool InvalidateRect(HWND window, const RECT* rect, bool erase);
bool ValidateRect(HWND window, const RECT* rect);
bool GetUpdateRect(HWND window, RECT* rect);
// Sends WM_PAINT now when the window has an invalid area.
bool UpdateWindow(HWND window);
struct PAINTSTRUCT {
    RECT paint;         // the invalid area, client coordinates
    bool erase = false; // WM_ERASEBKGND was sent and returned 0
};
// Sends WM_ERASEBKGND when erasing was asked, fills paint and validates the window.
bool BeginPaint(HWND window, PAINTSTRUCT* paint);
bool EndPaint(HWND window, const PAINTSTRUCT* paint);

// 32-bit pixels 0xAARRGGBB, width × height words without padding. Rows run top-down unless
// bottomUp (row 0 is then the bottom line).
struct PixelView {
    const uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    bool bottomUp = false;
};
// Shows `area` (client coordinates; null: the whole client) of a back buffer as big as the client
// area. A WS_EX_LAYERED window takes each pixel's alpha (straight, not premultiplied) and lets
// what lies below show through; other windows are opaque. Returns false for a buffer of the wrong
// size.
bool PresentWindow(HWND window, const PixelView& buffer, const RECT* area);

// Keyboard focus and activation. SetFocus sends WM_KILLFOCUS to the old window and WM_SETFOCUS
// to the new one; activating a window sends WM_ACTIVATE (WA_INACTIVE to the one that lost it).
HWND SetFocus(HWND window);
HWND GetFocus();
bool SetForegroundWindow(HWND window);
HWND GetForegroundWindow();
HWND GetActiveWindow();

// Asks for one WM_MOUSELEAVE (or, with TME_NONCLIENT, WM_NCMOUSELEAVE) when the pointer leaves
// the client (non-client) area of the window; TME_CANCEL withdraws the request.
struct TRACKMOUSEEVENT {
    uint32_t flags = TME_LEAVE;
    HWND window = 0;
};
bool TrackMouseEvent(const TRACKMOUSEEVENT& request);

// The pointer position in screen coordinates, and the state of buttons and keys: the result has
// bit 0x8000 set while the virtual key (VK_LBUTTON, VK_SHIFT, ...) is down.
bool GetCursorPos(POINT* point);
int16_t GetAsyncKeyState(int virtualKey);
enum class Cursor { Arrow, Hand, Wait };
void SetCursor(Cursor cursor);

// Screen size (SM_CXSCREEN, SM_CYSCREEN) and the double-click box.
int GetSystemMetrics(int index);
// The part of the screen that panels and taskbars leave to windows.
bool GetWorkArea(RECT* rect);
// The panel (taskbar) rectangle along one screen edge; false when the work area is the whole
// screen.
bool GetTaskbarRect(RECT* rect);

// The program's icon (top-down, straight alpha) for every top-level window and the tray.
void SetApplicationIcon(const PixelView& icon);

} // namespace platform
