// The cross-process window service: one listening Unix socket per published window, named
// "<class>@<handle>" in the window folder. A request is one fixed record; a post is answered by
// nothing, a send by one reply record. See WindowService.h for the contract.
#include "platform/WindowService.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Environment.h"
#include "platform/LastError.h"
#include "platform/MessageQueue.h"
#include "platform/window/QueueLinks.h"
#include "platform/window/WindowPublisher.h"
#include "platform/window/WindowSystem.h"

namespace platform {

namespace window {

namespace {

constexpr uint32_t kMagic = 0x4E495756; // "VWIN"
// Request kinds. A post gets no answer; a send gets one Reply record. The server ignores any other
// kind.
constexpr uint32_t kPost = 1;
constexpr uint32_t kSend = 2;
// Total time SendRemoteMessage waits for a reply, while it keeps serving this process's own
// windows.
constexpr int kSendTimeoutMs = 5000;
// Limit for reading one whole record once the socket is readable; both sides use it.
constexpr int kReadTimeoutMs = 1000;

// Sent raw, byte for byte, so both processes must share this layout. reserved fills the four bytes
// before wParam, which makes the record 40 bytes with no hidden padding.
struct Request {
    uint32_t magic = kMagic;
    uint32_t kind = 0;
    uint64_t window = 0;
    uint32_t message = 0;
    uint32_t reserved = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};
// Sent back raw for a send request; its layout is 16 bytes.
struct Reply {
    uint32_t magic = kMagic;
    uint32_t status = 0; // 0: delivered; otherwise a Windows error number
    int64_t result = 0;
};

// The upper 32 bits of a handle are the owning pid; for example, 0x0000123400000007 belongs to pid
// 0x1234.
uint32_t PidOf(HWND window) {
    return static_cast<uint32_t>(window >> 32);
}

// Sixteen zero-padded hex digits, the exact width that ListEntries requires when it parses names
// back.
std::string HandleText(HWND window) {
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(window));
    return text;
}

// Class names keep letters, digits, '_', '-' and '.'; other bytes become %XX.
std::string EncodeClass(std::string_view name) {
    // For example, "My Class/1" becomes My%20Class%2F1. A '/' can never reach the path, and an '@'
    // becomes %40, so the last '@' always separates the handle.
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || c == '_' || c == '-' || c == '.') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

// A folder we own, made private; refuses anything another user could have planted.
bool PrepareFolder(const std::string& folder) {
    // An existing folder is accepted here and then checked with lstat, so a symlink in its place
    // fails S_ISDIR.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    // A folder that group or others can write is narrowed to 0700; if chmod fails, the folder is
    // refused.
    return (st.st_mode & 0022) == 0 || chmod(folder.c_str(), 0700) == 0;
}

std::string DefaultFolder() {
    if (auto runtime = GetEnvironmentVariable("XDG_RUNTIME_DIR"); runtime && !runtime->empty())
        return *runtime + "/vigil-windows";
    return "/tmp/vigil-windows-" + std::to_string(geteuid());
}

std::string Folder() {
    // An explicit folder wins on any display. Otherwise only X11 gets a default folder, and an
    // empty result turns publishing and lookups off.
    if (auto set = GetEnvironmentVariable("VIGIL_WINDOW_FOLDER"); set && !set->empty())
        return *set;
    if (CurrentDisplay() == DisplayKind::X11)
        return DefaultFolder();
    return {};
}

bool MakeAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The path plus its terminating zero from the memset must fit in sun_path; longer paths are
    // refused, not cut.
    if (path.size() >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size());
    return true;
}

// Connects to an entry; -1 when nobody listens (the entry is then removed) or the peer is not
// the process the handle names, of our user.
int Connect(const std::string& path, HWND window) {
    sockaddr_un address;
    if (!MakeAddress(path, &address))
        return -1;
    // The socket starts nonblocking so that connect does not wait on a busy listener; blocking
    // mode is restored before returning.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int err = errno;
        close(fd);
        if (err == ECONNREFUSED || err == ENOENT)
            unlink(path.c_str()); // a dead entry: its process is gone
        return -1;
    }
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid() ||
        static_cast<uint32_t>(peer.pid) != PidOf(window) ||
        (kill(peer.pid, 0) != 0 && errno != EPERM)) {
        // The credentials are those of the process that listened; a socket it left to a forked
        // child while it died itself is no window of a live process either.
        close(fd);
        return -1;
    }
    int flags = fcntl(fd, F_GETFL);
    // Back to blocking mode, because WriteFull has no poll and relies on send blocking until the
    // record is out.
    fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

struct Entry {
    std::string path;
    HWND window = 0;
    std::string encodedClass;
};

// Skips any name without '@' followed by exactly sixteen hex digits, and any name whose handle is
// zero; this also drops "." and "..".
std::vector<Entry> ListEntries(const std::string& folder) {
    std::vector<Entry> out;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
    if (!dir)
        return out;
    while (dirent* e = readdir(dir.get())) {
        std::string name = e->d_name;
        auto at = name.rfind('@');
        if (at == std::string::npos || name.size() - at - 1 != 16)
            continue;
        char* end = nullptr;
        unsigned long long handle = std::strtoull(name.c_str() + at + 1, &end, 16);
        if (!end || *end || handle == 0)
            continue;
        out.push_back(Entry{folder + "/" + name, static_cast<HWND>(handle), name.substr(0, at)});
    }
    // Sorting by path gives a fixed visiting order whatever order readdir returns.
    std::sort(out.begin(), out.end(),
              [](const Entry& a, const Entry& b) { return a.path < b.path; });
    return out;
}

// Scans the whole folder on each call; the first entry with this handle wins, whatever its class
// part says.
std::string FindEntryPath(HWND window) {
    std::string folder = Folder();
    if (folder.empty())
        return {};
    for (const Entry& e : ListEntries(folder))
        if (e.window == window)
            return e.path;
    return {};
}

// The deadline covers the whole record, not each read. A timeout, a poll error or a peer that
// closes early (read returns 0) all give false.
bool ReadFull(int fd, void* data, size_t size, int timeoutMs) {
    auto* p = static_cast<char*>(data);
    uint64_t deadline = GetTickCount64() + static_cast<uint64_t>(timeoutMs);
    while (size > 0) {
        uint64_t now = GetTickCount64();
        if (now >= deadline)
            return false;
        pollfd pfd{fd, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(deadline - now)) <= 0)
            return false;
        ssize_t n = read(fd, p, size);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// There is no time limit here. MSG_NOSIGNAL turns a peer that went away into a failed send instead
// of SIGPIPE.
bool WriteFull(int fd, const void* data, size_t size) {
    auto* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// One published window: its listening socket, served by the message loop.
class Server : public EventSource {
public:
    // Registers with the message loop through AddEventSource. The destructor unregisters before it
    // closes the descriptor and removes the socket file.
    Server(HWND window, int fd, std::string path)
        : window_(window), fd_(fd), path_(std::move(path)) {
        AddEventSource(this);
    }
    ~Server() override {
        RemoveEventSource(this);
        close(fd_);
        unlink(path_.c_str());
    }
    int Descriptor() const override { return fd_; }
    // Accepts until accept4 fails, which on the nonblocking listener means no connection is
    // waiting. Each connection is served to the end and closed before the next one.
    void Pump() override {
        for (;;) {
            int conn = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (conn < 0)
                return;
            Serve(conn);
            close(conn);
        }
    }

private:
    void Serve(int conn) {
        ucred peer{};
        socklen_t length = sizeof peer;
        if (getsockopt(conn, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != geteuid())
            return; // only our own user's processes may talk to our windows
        Request request;
        if (!ReadFull(conn, &request, sizeof request, kReadTimeoutMs) || request.magic != kMagic ||
            request.window != window_)
            return; // a probe (connect and close) or garbage
        // A post is queued and gets no reply. A send runs the handler at once and answers with its
        // result. A sender whose request is dropped sees the connection close, and its read fails.
        if (request.kind == kPost) {
            PostMessage(window_, request.message, request.wParam,
                        static_cast<LPARAM>(request.lParam));
        } else if (request.kind == kSend) {
            Reply reply;
            if (IsWindow(window_))
                reply.result = SendMessage(window_, request.message, request.wParam,
                                           static_cast<LPARAM>(request.lParam));
            else
                reply.status = ERROR_INVALID_WINDOW_HANDLE;
            WriteFull(conn, &reply, sizeof reply);
        }
    }

    HWND window_;
    int fd_;
    std::string path_;
};

// Allocated once and never deleted, so Server destructors do not run at exit. Entry files of an
// ended process stay on disk until Connect, FindWindow or PublishWindow meets them.
std::map<HWND, std::unique_ptr<Server>>& Servers() {
    // Published windows; touched on the user-interface thread only.
    static auto* servers = new std::map<HWND, std::unique_ptr<Server>>;
    return *servers;
}

} // namespace

void PublishWindow(HWND window, const std::string& className) {
    std::string folder = Folder();
    if (folder.empty() || !PrepareFolder(folder))
        return;
    // For example, class "Main" and handle 0x0000123400000007 give <folder>/Main@0000123400000007.
    std::string path = folder + "/" + EncodeClass(className) + "@" + HandleText(window);
    sockaddr_un address;
    if (!MakeAddress(path, &address))
        return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    unlink(path.c_str()); // a leftover of a dead process with our pid
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 64) != 0) {
        close(fd);
        return;
    }
    Servers()[window] = std::make_unique<Server>(window, fd, path);
}

void UnpublishWindow(HWND window) {
    // Destroying the Server closes its socket and removes its entry file.
    Servers().erase(window);
}

// Zero is never foreign; any other handle is foreign when its upper half names another pid.
bool IsForeignHandle(HWND window) {
    return window != 0 && (window >> 32) != static_cast<HWND>(getpid());
}

// Success means only that the record was written; nothing confirms that the other process
// delivered it.
bool PostRemoteMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    std::string path = FindEntryPath(window);
    // A dead entry found here is removed by Connect, and the post fails with
    // ERROR_INVALID_WINDOW_HANDLE.
    int fd = path.empty() ? -1 : Connect(path, window);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    Request request;
    request.kind = kPost;
    request.window = window;
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    bool ok = WriteFull(fd, &request, sizeof request);
    close(fd);
    if (!ok)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return ok;
}

LRESULT SendRemoteMessage(HWND window, uint32_t message, WPARAM wParam, LPARAM lParam) {
    std::string path = FindEntryPath(window);
    int fd = path.empty() ? -1 : Connect(path, window);
    if (fd < 0) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    Request request;
    request.kind = kSend;
    request.window = window;
    request.message = message;
    request.wParam = wParam;
    request.lParam = lParam;
    if (!WriteFull(fd, &request, sizeof request)) {
        close(fd);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Waits for the answer while serving what other processes send to our own windows, so two
    // processes sending to each other do not wait for each other.
    uint64_t deadline = GetTickCount64() + kSendTimeoutMs;
    for (;;) {
        uint64_t now = GetTickCount64();
        if (now >= deadline)
            break;
        // The poll set is rebuilt on each turn, because serving a message may publish or unpublish
        // windows.
        std::vector<pollfd> fds{pollfd{fd, POLLIN, 0}};
        std::vector<Server*> servers;
        for (auto& [h, s] : Servers()) {
            fds.push_back(pollfd{s->Descriptor(), POLLIN, 0});
            servers.push_back(s.get());
        }
        // A timeout or an interrupted poll loops back to the deadline check.
        if (poll(fds.data(), fds.size(), static_cast<int>(deadline - now)) <= 0)
            continue;
        // Any event on the reply socket ends the wait, including hang-up. A closed connection
        // fails ReadFull and reports ERROR_INVALID_WINDOW_HANDLE.
        if (fds[0].revents) {
            Reply reply;
            bool ok = ReadFull(fd, &reply, sizeof reply, kReadTimeoutMs) && reply.magic == kMagic;
            close(fd);
            // A nonzero status from the server becomes the last error, for example
            // ERROR_INVALID_WINDOW_HANDLE when the window was gone there.
            if (!ok || reply.status != 0) {
                SetLastError(ok ? reply.status : ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            return static_cast<LRESULT>(reply.result);
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            // A message served may destroy a window and with it another server of the list.
            bool alive = std::any_of(Servers().begin(), Servers().end(), [&](const auto& entry) {
                return entry.second.get() == servers[i - 1];
            });
            if (fds[i].revents && alive)
                servers[i - 1]->Pump();
        }
    }
    close(fd);
    // WAIT_TIMEOUT sets a peer that did not answer in time apart from one that could not be
    // reached.
    SetLastError(WAIT_TIMEOUT);
    return 0;
}

} // namespace window

using namespace window;

// Own windows are searched first, in stacking order. After that come published entries of other
// processes, whose class part must equal the encoded name exactly.
HWND FindWindow(std::string_view className) {
    for (auto* w : Stacking())
        if (w->className == className)
            return w->handle;
    std::string folder = Folder();
    if (folder.empty())
        return 0;
    std::string encoded = EncodeClass(className);
    for (const Entry& e : ListEntries(folder)) {
        if (e.encodedClass != encoded)
            continue;
        if (PidOf(e.window) == static_cast<uint32_t>(getpid())) {
            if (!FindRecord(e.window))
                unlink(e.path.c_str()); // left by an earlier process that had our pid
            continue;
        }
        // A connect that succeeds proves a live listener of the named pid of our user. It is
        // closed unused, which the server treats as a probe.
        int fd = Connect(e.path, e.window);
        if (fd >= 0) {
            close(fd);
            return e.window;
        }
    }
    return 0;
}

uint32_t GetWindowThreadProcessId(HWND window, uint32_t* processId) {
    uint32_t pid = 0;
    // Windows known here give our pid. A foreign handle gives its pid only when a live listener
    // confirms it; any other handle gives 0.
    if (FindRecord(window) || (IsWindow(window) && !IsForeignHandle(window))) {
        pid = static_cast<uint32_t>(getpid());
    } else if (IsForeignHandle(window)) {
        std::string path = FindEntryPath(window);
        int fd = path.empty() ? -1 : Connect(path, window);
        if (fd >= 0) {
            close(fd);
            pid = PidOf(window);
        }
    }
    if (processId)
        *processId = pid;
    return pid;
}

bool IsOwnWindow(HWND window) {
    return FindRecord(window) != nullptr;
}

// Handles are unique across processes here: their upper half is the owning process.
HWND WindowFromShortNumber(uint32_t low, int processId) {
    // Ids of zero or below give 0. For example, low 7 and id 0x1234 give 0x0000123400000007.
    if (processId <= 0)
        return 0;
    return (static_cast<HWND>(processId) << 32) | low;
}

std::string WindowServiceFolder() {
    return Folder();
}

} // namespace platform
