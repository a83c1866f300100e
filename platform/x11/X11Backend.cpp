#include "platform/x11/X11Backend.h"

#include <X11/Xatom.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Text.h"
#include "platform/window/InputRouter.h"
#include "platform/window/WindowSystem.h"
#include "platform/x11/X11Errors.h"
#include "platform/x11/X11Keys.h"

namespace platform::x11 {

using namespace window;

namespace {

constexpr long kNetWmMoveResizeMove = 8;
constexpr long kMwmHintsDecorations = 1L << 1;

// x * a / 255, rounded, for bytes.
inline uint32_t Scale(uint32_t x, uint32_t a) {
    uint32_t t = x * a + 128;
    return (t + (t >> 8)) >> 8;
}

// The pixel value the server wants: premultiplied for a layered window, opaque otherwise.
inline uint32_t ServerPixel(uint32_t p, bool layered) {
    if (!layered)
        return p | 0xFF000000u;
    uint32_t a = p >> 24;
    if (a == 255)
        return p;
    if (a == 0)
        return 0;
    return (a << 24) | (Scale((p >> 16) & 0xFF, a) << 16) | (Scale((p >> 8) & 0xFF, a) << 8) |
           Scale(p & 0xFF, a);
}

Visual* FindArgbVisual(Display* d, int screen) {
    XVisualInfo templ{};
    templ.screen = screen;
    templ.depth = 32;
    templ.c_class = TrueColor;
    int count = 0;
    XVisualInfo* infos =
        XGetVisualInfo(d, VisualScreenMask | VisualDepthMask | VisualClassMask, &templ, &count);
    Visual* found = nullptr;
    for (int i = 0; i < count && !found; ++i)
        if (infos[i].red_mask == 0xFF0000 && infos[i].green_mask == 0xFF00 &&
            infos[i].blue_mask == 0xFF)
            found = infos[i].visual;
    if (infos)
        XFree(infos);
    return found;
}

} // namespace

std::unique_ptr<X11Backend> X11Backend::Open(const DisplayOptions& options) {
    InstallErrorHandlers();
    Display* d = XOpenDisplay(options.displayName.c_str());
    if (!d)
        return nullptr;
    return std::unique_ptr<X11Backend>(new X11Backend(d, options));
}

X11Backend::X11Backend(Display* display, const DisplayOptions& options)
    : display_(display), screen_(DefaultScreen(display)), root_(RootWindow(display, screen_)) {
    const char* names[] = {"WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "WM_STATE",
                           "WM_CHANGE_STATE",
                           "_NET_WM_NAME",
                           "UTF8_STRING",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_UTILITY",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_SKIP_PAGER",
                           "_NET_WM_MOVERESIZE",
                           "_NET_WM_ICON",
                           "_NET_WORKAREA",
                           "_NET_SUPPORTED",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_ACTIVE_WINDOW",
                           "_NET_WM_PID",
                           "_MOTIF_WM_HINTS",
                           "_NET_SYSTEM_TRAY_OPCODE",
                           nullptr, // the tray selection of this screen
                           "_XEMBED",
                           "_XEMBED_INFO",
                           "MANAGER",
                           nullptr}; // the compositing manager's selection of this screen
    std::string tray = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_);
    std::string cm = "_NET_WM_CM_S" + std::to_string(screen_);
    names[22] = tray.c_str();
    names[26] = cm.c_str();
    static_assert(sizeof(Atoms) / sizeof(Atom) == 27);
    XInternAtoms(display_, const_cast<char**>(names), 27, False, reinterpret_cast<Atom*>(&atoms_));

    argbVisual_ = FindArgbVisual(display_, screen_);
    if (argbVisual_)
        argbColormap_ = XCreateColormap(display_, root_, argbVisual_, AllocNone);
    int event = 0, error = 0, major = 0, minor = 0;
    shape_ = XShapeQueryExtension(display_, &event, &error);
    auto shmSetting = GetEnvironmentVariable("VIGIL_X11_SHM");
    shm_ = options.useShm && !(shmSetting && *shmSetting == "0") && XShmQueryExtension(display_);
    if (shm_)
        shmCompletion_ = XShmGetEventBase(display_) + ShmCompletion;
    xtest_ = XTestQueryExtension(display_, &event, &error, &major, &minor);
    // Whether a compositing manager runs decides the shape of layered windows: follow its
    // selection, so a compositor that starts or ends later reshapes them.
    if (XFixesQueryExtension(display_, &event, &error)) {
        fixesEvent_ = event + XFixesSelectionNotify;
        XFixesSelectSelectionInput(display_, root_, atoms_.compositorSelection,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    }
    compositing_ = XGetSelectionOwner(display_, atoms_.compositorSelection) != None;
    // Tray managers announce themselves on the root window; panels change the work area there.
    XSelectInput(display_, root_, StructureNotifyMask | PropertyChangeMask);
    AddEventSource(this);
}

X11Backend::~X11Backend() {
    RemoveEventSource(this);
    for (auto& icon : tray_)
        UndockTray(icon);
    for (auto& [h, n] : natives_) {
        FreeImage(n);
        if (n.gc)
            XFreeGC(display_, n.gc);
        XDestroyWindow(display_, n.xid);
    }
    for (::Cursor c : cursors_)
        if (c)
            XFreeCursor(display_, c);
    if (argbColormap_)
        XFreeColormap(display_, argbColormap_);
    XCloseDisplay(display_);
}

NativeWindow* X11Backend::Native(HWND handle) {
    auto it = natives_.find(handle);
    return it == natives_.end() ? nullptr : &it->second;
}

NativeWindow* X11Backend::NativeOf(Window xid) {
    auto it = byXid_.find(xid);
    return it == byXid_.end() ? nullptr : Native(it->second);
}

WindowRecord* X11Backend::RecordOf(Window xid) {
    auto it = byXid_.find(xid);
    return it == byXid_.end() ? nullptr : FindRecord(it->second);
}

bool X11Backend::HasWindowManager() {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display_, root_, atoms_.netSupportingWmCheck, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        data && count == 1) {
        Window check = *reinterpret_cast<Window*>(data);
        ErrorTrap trap(display_);
        XWindowAttributes attributes;
        found = XGetWindowAttributes(display_, check, &attributes) != 0 && !trap.Failed();
    }
    if (data)
        XFree(data);
    return found;
}

bool X11Backend::WindowManagerSupports(Atom atom) {
    if (!HasWindowManager())
        return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display_, root_, atoms_.netSupported, 0, 4096, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data) {
        auto* atoms = reinterpret_cast<Atom*>(data);
        found = std::find(atoms, atoms + count, atom) != atoms + count;
    }
    if (data)
        XFree(data);
    return found;
}

void X11Backend::SendWmState(Window xid, bool add, Atom first, Atom second) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = xid;
    e.xclient.message_type = atoms_.netWmState;
    e.xclient.format = 32;
    e.xclient.data.l[0] = add ? 1 : 0;
    e.xclient.data.l[1] = static_cast<long>(first);
    e.xclient.data.l[2] = static_cast<long>(second);
    e.xclient.data.l[3] = 1;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

// The window-manager hints of the window's style: its type, always-on-top, taskbar presence.
void X11Backend::WriteWmStateProperty(WindowRecord& w) {
    NativeWindow* n = Native(w.handle);
    if (!n)
        return;
    bool tool = (w.exStyle & WS_EX_TOOLWINDOW) != 0;
    Atom type = tool ? atoms_.netWmWindowTypeUtility : atoms_.netWmWindowTypeNormal;
    XChangeProperty(display_, n->xid, atoms_.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    std::vector<Atom> states;
    if (w.Topmost())
        states.push_back(atoms_.netWmStateAbove);
    // A tool window stays off the taskbar, except while it is iconified in place of a tray icon
    // (the taskbar is then the way back).
    if (tool && !n->iconified) {
        states.push_back(atoms_.netWmStateSkipTaskbar);
        states.push_back(atoms_.netWmStateSkipPager);
    }
    if (n->mapped) {
        // A mapped window's state belongs to the window manager: ask it.
        SendWmState(n->xid, w.Topmost(), atoms_.netWmStateAbove);
        SendWmState(n->xid, tool && !n->iconified, atoms_.netWmStateSkipTaskbar,
                    atoms_.netWmStateSkipPager);
    } else {
        XChangeProperty(display_, n->xid, atoms_.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
    }
}

bool X11Backend::CreateNative(WindowRecord& w) {
    NativeWindow n;
    n.handle = w.handle;
    bool argb = w.Layered() && argbVisual_;
    n.depth = argb ? 32 : DefaultDepth(display_, screen_);
    n.visual = argb ? argbVisual_ : DefaultVisual(display_, screen_);
    if (n.depth != 32 && n.depth != 24)
        return false; // only 24- and 32-bit true-colour screens are drawn
    n.width = std::max(w.Width(), 1);
    n.height = std::max(w.Height(), 1);
    XSetWindowAttributes a{};
    a.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   EnterWindowMask | LeaveWindowMask | KeyPressMask | KeyReleaseMask |
                   StructureNotifyMask | FocusChangeMask | PropertyChangeMask;
    a.background_pixel = 0;
    a.border_pixel = 0;
    a.colormap = argb ? argbColormap_ : DefaultColormap(display_, screen_);
    a.bit_gravity = NorthWestGravity;
    n.xid =
        XCreateWindow(display_, root_, w.rect.left, w.rect.top, static_cast<unsigned>(n.width),
                      static_cast<unsigned>(n.height), 0, n.depth, InputOutput, n.visual,
                      CWEventMask | CWBackPixel | CWBorderPixel | CWColormap | CWBitGravity, &a);
    if (!n.xid)
        return false;
    n.requested = RECT{w.rect.left, w.rect.top, w.rect.left + n.width, w.rect.top + n.height};
    n.gc = XCreateGC(display_, n.xid, 0, nullptr);

    // WM_CLASS carries the class name; the protocols let the window manager ask to close.
    XClassHint hint{};
    std::string name = w.className.empty() ? std::string("vigil") : w.className;
    hint.res_name = name.data();
    hint.res_class = name.data();
    XSetClassHint(display_, n.xid, &hint);
    XSetWMProtocols(display_, n.xid, &atoms_.wmDeleteWindow, 1);
    long pid = static_cast<long>(getpid());
    XChangeProperty(display_, n.xid, atoms_.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // The program places its windows itself.
    XSizeHints size{};
    size.flags = USPosition | PPosition | PSize;
    size.x = w.rect.left;
    size.y = w.rect.top;
    size.width = n.width;
    size.height = n.height;
    XSetWMNormalHints(display_, n.xid, &size);
    if ((w.style & WS_POPUP) && !(w.style & WS_CAPTION)) {
        long motif[5] = {kMwmHintsDecorations, 0, 0, 0, 0};
        XChangeProperty(display_, n.xid, atoms_.motifWmHints, atoms_.motifWmHints, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
    }
    if (NativeWindow* owner = Native(w.owner))
        XSetTransientForHint(display_, n.xid, owner->xid);
    natives_[w.handle] = n;
    byXid_[n.xid] = w.handle;
    NativeWindow& stored = natives_[w.handle];
    MakeImage(stored);
    SyncTitle(w);
    WriteWmStateProperty(w);
    if (!icon_.empty())
        WriteIcon(stored.xid);
    if (w.region || w.Layered())
        ApplyShape(w, stored);
    return true;
}

void X11Backend::DestroyNative(WindowRecord& w) {
    NativeWindow* n = Native(w.handle);
    if (!n)
        return;
    if (wmMoving_ == w.handle)
        wmMoving_ = 0;
    FreeImage(*n);
    XFreeGC(display_, n->gc);
    XDestroyWindow(display_, n->xid);
    XFlush(display_);
    byXid_.erase(n->xid);
    natives_.erase(w.handle);
}

void X11Backend::MakeImage(NativeWindow& n) {
    FreeImage(n);
    n.opaque.assign(static_cast<size_t>(n.width) * n.height, 1);
    if (shm_) {
        n.image = XShmCreateImage(display_, n.visual, static_cast<unsigned>(n.depth), ZPixmap,
                                  nullptr, &n.shm, static_cast<unsigned>(n.width),
                                  static_cast<unsigned>(n.height));
        if (n.image) {
            n.shm.shmid =
                shmget(IPC_PRIVATE, static_cast<size_t>(n.image->bytes_per_line) * n.image->height,
                       IPC_CREAT | 0600);
            n.shm.shmaddr = n.shm.shmid >= 0 ? static_cast<char*>(shmat(n.shm.shmid, nullptr, 0))
                                             : reinterpret_cast<char*>(-1);
            bool attached = false;
            if (n.shm.shmaddr != reinterpret_cast<char*>(-1)) {
                n.image->data = n.shm.shmaddr;
                n.shm.readOnly = False;
                ErrorTrap trap(display_); // a remote server refuses the segment
                attached = XShmAttach(display_, &n.shm) && (XSync(display_, False), !trap.Failed());
            }
            if (n.shm.shmid >= 0)
                shmctl(n.shm.shmid, IPC_RMID, nullptr); // freed once both sides detach
            if (attached) {
                n.usesShm = true;
                std::memset(n.image->data, 0,
                            static_cast<size_t>(n.image->bytes_per_line) * n.image->height);
                return;
            }
            if (n.shm.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(n.shm.shmaddr);
            n.image->data = nullptr;
            XDestroyImage(n.image);
            n.image = nullptr;
            shm_ = false; // this server cannot share memory with us: stop trying
        }
    }
    size_t bytes = static_cast<size_t>(n.width) * n.height * 4;
    char* data = static_cast<char*>(std::calloc(bytes, 1));
    n.image = XCreateImage(display_, n.visual, static_cast<unsigned>(n.depth), ZPixmap, 0, data,
                           static_cast<unsigned>(n.width), static_cast<unsigned>(n.height), 32,
                           n.width * 4);
    if (!n.image)
        std::free(data);
}

void X11Backend::FreeImage(NativeWindow& n) {
    if (!n.image)
        return;
    if (n.usesShm) {
        WaitForShm(n);
        XShmDetach(display_, &n.shm);
        XSync(display_, False);
        shmdt(n.shm.shmaddr);
        n.image->data = nullptr;
    }
    XDestroyImage(n.image); // frees calloc'd data of a plain image
    n.image = nullptr;
    n.usesShm = false;
    n.shmBusy = false;
}

void X11Backend::WaitForShm(NativeWindow& n) {
    if (!n.shmBusy)
        return;
    struct Match {
        Window xid;
        int type;
    } match{n.xid, shmCompletion_};
    auto matches = [](Display*, XEvent* ev, XPointer arg) -> Bool {
        auto* m = reinterpret_cast<Match*>(arg);
        return ev->type == m->type &&
               reinterpret_cast<XShmCompletionEvent*>(ev)->drawable == m->xid;
    };
    // Takes only the completion of this window; every other event stays queued for Pump. A put
    // the server refused sends none: after a second the segment is taken as free again.
    XEvent e;
    uint64_t deadline = GetTickCount64() + 1000;
    while (!XCheckIfEvent(display_, &e, matches, reinterpret_cast<XPointer>(&match))) {
        uint64_t now = GetTickCount64();
        if (now >= deadline)
            break;
        pollfd pfd{ConnectionNumber(display_), POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(deadline - now));
    }
    n.shmBusy = false;
}

void X11Backend::ApplyMapping(WindowRecord& w, NativeWindow& n) {
    bool hasSize = w.Width() > 0 && w.Height() > 0;
    bool fallbackIconify = w.parkIconified;
    bool wm = (w.iconic || fallbackIconify) && HasWindowManager();
    bool wantMapped = w.visible && hasSize &&
                      ((!w.parked && !w.iconic) || (fallbackIconify && !wm) || (w.iconic && wm));
    if (w.iconic && wm && w.visible && hasSize) {
        if (!n.iconified) {
            n.iconified = true;
            WriteWmStateProperty(w);
            if (!n.mapped) {
                XWMHints hints{};
                hints.flags = StateHint;
                hints.initial_state = IconicState;
                XSetWMHints(display_, n.xid, &hints);
                XMapWindow(display_, n.xid);
                n.mapped = true;
            } else {
                XIconifyWindow(display_, n.xid, screen_);
            }
        }
        return;
    }
    if (n.iconified && !w.iconic) {
        n.iconified = false;
        XWMHints hints{};
        hints.flags = StateHint;
        hints.initial_state = NormalState;
        XSetWMHints(display_, n.xid, &hints);
        WriteWmStateProperty(w);
        if (wantMapped) {
            XMapRaised(display_, n.xid); // the window manager gives an iconified window back
            n.mapped = true;
        }
    }
    if (wantMapped && !n.mapped) {
        XMapWindow(display_, n.xid);
        n.mapped = true;
    } else if (!wantMapped && n.mapped) {
        XUnmapWindow(display_, n.xid);
        n.mapped = false;
    }
}

void X11Backend::SyncGeometry(WindowRecord& w) {
    NativeWindow* n = Native(w.handle);
    if (!n)
        return;
    // A window of size 0 is 1 x 1 on the server and never mapped.
    int32_t width = std::max(w.Width(), 1), height = std::max(w.Height(), 1);
    bool resized = width != n->width || height != n->height;
    if (!w.parked) {
        RECT want{w.rect.left, w.rect.top, w.rect.left + width, w.rect.top + height};
        if (want != n->requested) {
            XMoveResizeWindow(display_, n->xid, want.left, want.top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
            n->requested = want;
        }
    } else if (resized) {
        // A parked window keeps its last place on the server; it is unmapped instead.
        XResizeWindow(display_, n->xid, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
        n->requested.right = n->requested.left + width;
        n->requested.bottom = n->requested.top + height;
    }
    if (resized) {
        n->width = width;
        n->height = height;
        MakeImage(*n);
        ApplyShape(w, *n);
    }
    ApplyMapping(w, *n);
    XFlush(display_);
}

void X11Backend::SyncVisibility(WindowRecord& w) {
    if (NativeWindow* n = Native(w.handle)) {
        ApplyMapping(w, *n);
        XFlush(display_);
    }
}

void X11Backend::SyncStacking(const std::vector<WindowRecord*>& topFirst) {
    std::vector<Window> order;
    for (auto* w : topFirst)
        if (NativeWindow* n = Native(w->handle); n && n->mapped)
            order.push_back(n->xid);
    if (order.size() > 1)
        XRestackWindows(display_, order.data(), static_cast<int>(order.size()));
    if (!order.empty())
        XRaiseWindow(display_, order.front());
    XFlush(display_);
}

void X11Backend::SyncStyle(WindowRecord& w) {
    WriteWmStateProperty(w);
    XFlush(display_);
}

void X11Backend::SyncTitle(WindowRecord& w) {
    NativeWindow* n = Native(w.handle);
    if (!n)
        return;
    std::string title = Utf16ToUtf8(w.title);
    XChangeProperty(display_, n->xid, atoms_.netWmName, atoms_.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XStoreName(display_, n->xid, title.c_str());
}

bool X11Backend::IsCompositing() {
    if (fixesEvent_ < 0)
        compositing_ = XGetSelectionOwner(display_, atoms_.compositorSelection) != None;
    return compositing_;
}

// The shape: the window region, and for a layered window without a compositing manager only the
// pixels whose alpha is not 0 (the server would show them black).
void X11Backend::ApplyShape(WindowRecord& w, NativeWindow& n) {
    if (!shape_)
        return;
    bool alphaShape = w.Layered() && !IsCompositing();
    if (!w.region && !alphaShape) {
        XShapeCombineMask(display_, n.xid, ShapeBounding, 0, 0, None, ShapeSet);
        return;
    }
    std::vector<XRectangle> rects;
    if (alphaShape) {
        // Runs of non-transparent pixels, row by row; a row with the same runs as the one above
        // makes that band taller, so a plain rectangle stays one rectangle.
        std::vector<std::pair<int32_t, int32_t>> runs, previous;
        size_t bandStart = 0;
        for (int32_t y = 0; y < n.height; ++y) {
            const uint8_t* row = n.opaque.data() + static_cast<size_t>(y) * n.width;
            runs.clear();
            for (int32_t x = 0; x < n.width;) {
                if (!row[x]) {
                    ++x;
                    continue;
                }
                int32_t start = x;
                while (x < n.width && row[x])
                    ++x;
                runs.emplace_back(start, x);
            }
            if (y > 0 && runs == previous) {
                for (size_t i = bandStart; i < rects.size(); ++i)
                    ++rects[i].height;
                continue;
            }
            bandStart = rects.size();
            for (const auto& [start, end] : runs)
                rects.push_back(XRectangle{static_cast<short>(start), static_cast<short>(y),
                                           static_cast<unsigned short>(end - start), 1});
            previous.swap(runs);
        }
    } else {
        rects.push_back(XRectangle{0, 0, static_cast<unsigned short>(n.width),
                                   static_cast<unsigned short>(n.height)});
    }
    XShapeCombineRectangles(display_, n.xid, ShapeBounding, 0, 0, rects.data(),
                            static_cast<int>(rects.size()), ShapeSet, YXBanded);
    if (w.region) {
        std::vector<XRectangle> region;
        for (const RECT& r : *w.region)
            region.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                                        static_cast<unsigned short>(RectWidth(r)),
                                        static_cast<unsigned short>(RectHeight(r))});
        XShapeCombineRectangles(display_, n.xid, ShapeBounding, 0, 0, region.data(),
                                static_cast<int>(region.size()), ShapeIntersect, Unsorted);
    }
}

void X11Backend::SyncRegion(WindowRecord& w) {
    if (NativeWindow* n = Native(w.handle)) {
        ApplyShape(w, *n);
        XFlush(display_);
    }
}

void X11Backend::PutArea(WindowRecord& w, NativeWindow& n, const RECT& area) {
    if (!n.image)
        return;
    RECT r = IntersectRect(
        area, RECT{0, 0, std::min(n.width, w.imageWidth), std::min(n.height, w.imageHeight)});
    if (IsRectEmpty(r))
        return;
    WaitForShm(n);
    bool layered = n.depth == 32 && w.Layered();
    bool shapeChanged = false;
    bool trackAlpha = w.Layered();
    const int32_t width = RectWidth(r);
    for (int32_t y = r.top; y < r.bottom; ++y) {
        const uint32_t* src = w.image.data() + static_cast<size_t>(y) * w.imageWidth + r.left;
        auto* dst =
            reinterpret_cast<uint32_t*>(n.image->data + y * n.image->bytes_per_line) + r.left;
        if (layered) {
            for (int32_t x = 0; x < width; ++x) {
                uint32_t p = src[x];
                uint32_t a = p >> 24;
                dst[x] = a == 255 ? p : ServerPixel(p, true);
            }
        } else {
            for (int32_t x = 0; x < width; ++x)
                dst[x] = src[x] | 0xFF000000u;
        }
        if (trackAlpha) {
            uint8_t* opaque = n.opaque.data() + static_cast<size_t>(y) * n.width + r.left;
            uint8_t changed = 0;
            for (int32_t x = 0; x < width; ++x) {
                uint8_t o = (src[x] >> 24) != 0;
                changed |= o ^ opaque[x];
                opaque[x] = o;
            }
            shapeChanged |= changed != 0;
        }
    }
    if (shapeChanged && !IsCompositing())
        ApplyShape(w, n);
    if (n.usesShm) {
        XShmPutImage(display_, n.xid, n.gc, n.image, r.left, r.top, r.left, r.top,
                     static_cast<unsigned>(RectWidth(r)), static_cast<unsigned>(RectHeight(r)),
                     True);
        n.shmBusy = true;
    } else {
        XPutImage(display_, n.xid, n.gc, n.image, r.left, r.top, r.left, r.top,
                  static_cast<unsigned>(RectWidth(r)), static_cast<unsigned>(RectHeight(r)));
    }
    XFlush(display_);
}

void X11Backend::Present(WindowRecord& w, const RECT& area) {
    if (NativeWindow* n = Native(w.handle))
        PutArea(w, *n, area);
}

void X11Backend::Focus(WindowRecord* w) {
    NativeWindow* n = w ? Native(w->handle) : nullptr;
    if (!n)
        return;
    if (!n->mapped) {
        n->focusOnMap = true;
        return;
    }
    if (HasWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = n->xid;
        e.xclient.message_type = atoms_.netActiveWindow;
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1; // a normal application asks
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else {
        ErrorTrap trap(display_); // the window may not be viewable yet
        XSetInputFocus(display_, n->xid, RevertToParent, CurrentTime);
    }
    XFlush(display_);
}

bool X11Backend::BeginSystemMove(WindowRecord& w, POINT screen) {
    NativeWindow* n = Native(w.handle);
    if (!n || !WindowManagerSupports(atoms_.netWmMoveResize))
        return false; // the shared layer moves the window with the pointer
    XUngrabPointer(display_, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = n->xid;
    e.xclient.message_type = atoms_.netWmMoveResize;
    e.xclient.format = 32;
    e.xclient.data.l[0] = screen.x;
    e.xclient.data.l[1] = screen.y;
    e.xclient.data.l[2] = kNetWmMoveResizeMove;
    e.xclient.data.l[3] = Button1;
    e.xclient.data.l[4] = 1;
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(display_);
    wmMoving_ = w.handle;
    return true;
}

RECT X11Backend::ScreenRect() {
    return RECT{0, 0, DisplayWidth(display_, screen_), DisplayHeight(display_, screen_)};
}

RECT X11Backend::WorkArea() {
    RECT area = ScreenRect();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, root_, atoms_.netWorkarea, 0, 4, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && count >= 4) {
        auto* v = reinterpret_cast<long*>(data);
        RECT r{static_cast<int32_t>(v[0]), static_cast<int32_t>(v[1]),
               static_cast<int32_t>(v[0] + v[2]), static_cast<int32_t>(v[1] + v[3])};
        if (!IsRectEmpty(r))
            area = IntersectRect(r, area);
    }
    if (data)
        XFree(data);
    return area;
}

bool X11Backend::QueryPointer(POINT* point, uint32_t* buttons) {
    Window rootReturn = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask))
        return false;
    if (point)
        *point = POINT{rx, ry};
    if (buttons)
        *buttons = ((mask & Button1Mask) ? MK_LBUTTON : 0) |
                   ((mask & Button3Mask) ? MK_RBUTTON : 0) |
                   ((mask & Button2Mask) ? MK_MBUTTON : 0);
    return true;
}

void X11Backend::WriteIcon(Window xid) {
    XChangeProperty(display_, xid, atoms_.netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(icon_.data()), static_cast<int>(icon_.size()));
}

void X11Backend::SetIcon(const std::vector<uint32_t>& argb, int32_t width, int32_t height) {
    iconPixels_ = argb;
    iconWidth_ = width;
    iconHeight_ = height;
    icon_.clear();
    if (!argb.empty()) {
        // Format-32 properties travel as longs on the client side.
        icon_.push_back(static_cast<unsigned long>(width));
        icon_.push_back(static_cast<unsigned long>(height));
        for (uint32_t p : argb)
            icon_.push_back(p);
    }
    for (auto& [h, n] : natives_) {
        if (icon_.empty())
            XDeleteProperty(display_, n.xid, atoms_.netWmIcon);
        else
            WriteIcon(n.xid);
    }
    for (auto& icon : tray_)
        DrawTray(icon);
    XFlush(display_);
}

void X11Backend::SetCursor(Cursor cursor) {
    int index = static_cast<int>(cursor);
    if (!cursors_[index]) {
        unsigned shape = cursor == Cursor::Hand   ? XC_hand2
                         : cursor == Cursor::Wait ? XC_watch
                                                  : XC_left_ptr;
        cursors_[index] = XCreateFontCursor(display_, shape);
    }
    for (auto& [h, n] : natives_)
        XDefineCursor(display_, n.xid, cursors_[index]);
}

bool X11Backend::InjectPointerMove(POINT screen) {
    if (!xtest_)
        return false;
    XTestFakeMotionEvent(display_, screen_, screen.x, screen.y, CurrentTime);
    XFlush(display_);
    return true;
}

bool X11Backend::InjectButton(MouseButton button, bool down) {
    if (!xtest_)
        return false;
    unsigned b = button == MouseButton::Left ? 1 : button == MouseButton::Right ? 3 : 2;
    XTestFakeButtonEvent(display_, b, down, CurrentTime);
    XFlush(display_);
    return true;
}

bool X11Backend::InjectWheel(int notches) {
    if (!xtest_)
        return false;
    unsigned b = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(display_, b, True, CurrentTime);
        XTestFakeButtonEvent(display_, b, False, CurrentTime);
    }
    XFlush(display_);
    return true;
}

bool X11Backend::InjectKey(int virtualKey, bool down) {
    KeySym sym = KeysymFromVirtualKey(virtualKey);
    KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display_, sym);
    if (!xtest_ || !code)
        return false;
    XTestFakeKeyEvent(display_, code, down, CurrentTime);
    XFlush(display_);
    return true;
}

bool X11Backend::Sync() {
    // After the round trip every completion of a shared-memory put is already queued.
    XSync(display_, False);
    for (auto& [h, n] : natives_)
        WaitForShm(n);
    return true;
}

bool X11Backend::Pending() {
    return XEventsQueued(display_, QueuedAfterFlush) > 0;
}

void X11Backend::Pump() {
    while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        Handle(e);
    }
}

void X11Backend::Handle(XEvent& e) {
    if (HandleTrayEvent(e))
        return;
    if (e.type == fixesEvent_) {
        auto& change = reinterpret_cast<XFixesSelectionNotifyEvent&>(e);
        if (change.selection == atoms_.compositorSelection) {
            compositing_ = change.subtype == XFixesSetSelectionOwnerNotify && change.owner != None;
            for (auto& [h, n] : natives_)
                if (WindowRecord* w = FindRecord(h); w && w->Layered())
                    ApplyShape(*w, n);
            XFlush(display_);
        }
        return;
    }
    if (e.type == shmCompletion_) {
        if (NativeWindow* n = NativeOf(reinterpret_cast<XShmCompletionEvent&>(e).drawable))
            n->shmBusy = false;
        return;
    }
    WindowRecord* w = RecordOf(e.xany.window);
    NativeWindow* n = NativeOf(e.xany.window);
    switch (e.type) {
    case Expose:
        // The server lost pixels: they come again from the last presented image.
        if (w && n)
            PutArea(*w, *n,
                    RECT{e.xexpose.x, e.xexpose.y, e.xexpose.x + e.xexpose.width,
                         e.xexpose.y + e.xexpose.height});
        break;
    case MotionNotify: {
        // Only the latest position of a burst of motion counts.
        while (XCheckTypedWindowEvent(display_, e.xany.window, MotionNotify, &e)) {
        }
        if (wmMoving_ && !(e.xmotion.state & Button1Mask))
            wmMoving_ = 0;
        POINT p{e.xmotion.x_root, e.xmotion.y_root};
        HWND target = 0;
        if (w && RegionContains(*w, POINT{p.x - w->rect.left, p.y - w->rect.top}))
            target = w->handle;
        RoutePointerMove(p, target);
        break;
    }
    case ButtonPress:
    case ButtonRelease: {
        wmMoving_ = 0;
        POINT p{e.xbutton.x_root, e.xbutton.y_root};
        HWND target = 0;
        if (w && RegionContains(*w, POINT{p.x - w->rect.left, p.y - w->rect.top}))
            target = w->handle;
        unsigned b = e.xbutton.button;
        if (b == 4 || b == 5) {
            if (e.type == ButtonPress)
                RouteWheel(b == 4 ? WHEEL_DELTA : -WHEEL_DELTA, p, target);
        } else if (b >= 1 && b <= 3) {
            MouseButton button = b == 1   ? MouseButton::Left
                                 : b == 3 ? MouseButton::Right
                                          : MouseButton::Middle;
            RouteButton(button, e.type == ButtonPress, p, target);
        }
        break;
    }
    case EnterNotify:
        if (w && e.xcrossing.mode == NotifyNormal)
            RoutePointerMove(POINT{e.xcrossing.x_root, e.xcrossing.y_root}, w->handle);
        break;
    case LeaveNotify:
        if (w && e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior) {
            // Entering another of our windows follows as its own event; leaving to anything
            // else ends the pointer's stay with us.
            Window rootReturn = 0, child = 0;
            int rx = 0, ry = 0, wx = 0, wy = 0;
            unsigned mask = 0;
            XQueryPointer(display_, root_, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask);
            if (!child || !byXid_.count(child))
                RoutePointerGone();
        }
        break;
    case KeyPress:
    case KeyRelease: {
        KeySym sym = XLookupKeysym(&e.xkey, 0);
        int vk = VirtualKeyFromKeysym(sym);
        char16_t ch = 0;
        if (e.type == KeyPress) {
            char text[8];
            KeySym typed = NoSymbol;
            XLookupString(&e.xkey, text, sizeof text, &typed, nullptr);
            ch = CharacterFromKeysym(typed);
        }
        if (vk)
            RouteKey(vk, e.type == KeyPress, ch);
        break;
    }
    case FocusIn:
        if (w && e.xfocus.mode != NotifyGrab && e.xfocus.mode != NotifyUngrab &&
            e.xfocus.detail != NotifyPointer)
            DisplayFocus(w->handle);
        break;
    case FocusOut:
        if (w && e.xfocus.mode != NotifyGrab && e.xfocus.mode != NotifyUngrab &&
            e.xfocus.detail != NotifyInferior && e.xfocus.detail != NotifyPointer)
            DisplayFocusLost(w->handle);
        break;
    case MapNotify:
        if (w && n) {
            n->mapped = true;
            if (n->focusOnMap) {
                n->focusOnMap = false;
                Focus(w);
            }
            if (n->iconified && w->iconic) {
                // The window manager gave back a window we iconified.
                n->iconified = false;
                WriteWmStateProperty(*w);
                DisplayDeiconified(w->handle);
            }
        }
        break;
    case UnmapNotify:
        break;
    case ConfigureNotify:
        if (w && n && !w->parked && n->mapped) {
            // Where the window really is (a reparenting window manager reports parent
            // coordinates); taken over only when the window manager moved it.
            Window child = 0;
            int x = 0, y = 0;
            XTranslateCoordinates(display_, n->xid, root_, 0, 0, &x, &y, &child);
            RECT real{x, y, x + w->Width(), y + w->Height()};
            bool byManager = wmMoving_ == w->handle || e.xconfigure.send_event;
            if (byManager && real != n->requested && real != w->rect) {
                n->requested = real;
                DisplayMoved(w->handle, real);
            }
        }
        break;
    case ClientMessage:
        if (w && e.xclient.message_type == atoms_.wmProtocols &&
            static_cast<Atom>(e.xclient.data.l[0]) == atoms_.wmDeleteWindow)
            DisplayClose(w->handle);
        break;
    default:
        break;
    }
}

} // namespace platform::x11

namespace platform::window {

std::unique_ptr<Backend> MakeX11Backend(const DisplayOptions& options) {
    return x11::X11Backend::Open(options);
}

} // namespace platform::window
