#include "sim/apple/World.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sstream>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace sim {

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ControlSocketPath() {
    if (const char* path = getenv("VIGIL_DEVICE_CONTROL"); path && *path)
        return path;
    if (const char* scenario = getenv("VIGIL_DEVICE_SCENARIO"); scenario && *scenario)
        return std::string(scenario) + ".ctl";
    return {};
}

int ListenOnControlSocket() {
    std::string path = ControlSocketPath();
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Only a stale socket (one that nobody listens on, left by an earlier run) is removed.
    // Anything else at the path stays as it is and the world runs without a control socket.
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0) {
        const char* refusal = nullptr;
        if (!S_ISSOCK(st.st_mode))
            refusal = "is not a socket";
        else if (int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0); probe < 0)
            refusal = strerror(errno);
        else {
            int rc = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
            int err = errno;
            close(probe);
            if (rc == 0)
                refusal = "is a socket another process listens on";
            else if (err != ECONNREFUSED)
                refusal = strerror(err);
        }
        if (refusal) {
            fprintf(stderr, "simulated device library: control socket %s %s; left as it is\n",
                    path.c_str(), refusal);
            close(fd);
            return -1;
        }
        unlink(path.c_str());
    }
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

ServiceConnection::~ServiceConnection() {
    if (socket < 0)
        return;
    // Released without being invalidated: forget the socket before its number can be reused.
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    world.secureSockets().erase(socket);
    close(socket);
}

World& World::Get() {
    static World* world = new World; // see the header: never destroyed
    return *world;
}

World::World() {
    for (SimDeviceConfig& config : LoadScenario()) {
        auto* device = new SimDevice(std::move(config));
        devices_.push_back(device);
        for (const SimEvent& event : device->config.timeline)
            timeline_.push_back({event.atMs, device, event.command});
    }
    std::stable_sort(timeline_.begin(), timeline_.end(),
                     [](const Timed& a, const Timed& b) { return a.atMs < b.atMs; });
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

SimDevice* World::Lookup(const void* handle) {
    for (SimDevice* device : devices_)
        if (device == handle)
            return device;
    return nullptr;
}

SimDevice* World::FindByName(const std::string& name) {
    for (SimDevice* device : devices_)
        if (device->config.handle == name)
            return device;
    return nullptr;
}

void World::Wake() {
    uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
        // The counter is already non-zero: the thread wakes anyway.
    }
}

void World::Enqueue(SimDevice* device, uintptr_t message, int onlySubscriber) {
    pending_.push_back({device, message, onlySubscriber});
    Wake();
}

int World::Subscribe(device::AMDeviceNotificationCallback callback, void* cookie) {
    std::lock_guard<std::mutex> guard(lock_);
    int index = static_cast<int>(subscribers_.size());
    subscribers_.push_back({callback, cookie});
    for (SimDevice* device : devices_)
        if (device->config.attached)
            Enqueue(device, device::kAMDeviceAttached, index);
    if (!started_) {
        started_ = true;
        startMs_ = NowMs();
        // The library's own notification thread, as the real one has; it runs for the life of
        // the process and only touches the world under its lock.
        std::thread([this] { Run(); }).detach();
    }
    return index;
}

bool World::Apply(SimDevice* device, const std::string& verb) {
    if (verb == "plug") {
        if (!device->config.attached) {
            device->config.attached = true;
            Enqueue(device, device::kAMDeviceAttached, -1);
        }
    } else if (verb == "unplug") {
        if (device->config.attached) {
            device->config.attached = false;
            device->connected = false;
            device->session = false;
            Enqueue(device, device::kAMDeviceDetached, -1);
        }
    } else if (verb == "lock") {
        device->config.locked = true;
    } else if (verb == "unlock") {
        device->config.locked = false;
    } else {
        return false;
    }
    return true;
}

bool World::Control(const std::string& command, std::string* reason) {
    std::istringstream words(command);
    std::string verb, name;
    words >> verb >> name;
    std::lock_guard<std::mutex> guard(lock_);
    SimDevice* device = FindByName(name);
    if (!device) {
        *reason = "no device named '" + name + "'";
        return false;
    }
    if (!Apply(device, verb)) {
        *reason = "unknown command '" + verb + "'";
        return false;
    }
    return true;
}

void World::ServeControlClient(int listener) {
    int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
        return;
    // A client that never writes must not hold up notifications for long.
    timeval timeout{1, 0};
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string line;
    char c;
    while (line.size() < 256 && recv(client, &c, 1, 0) == 1 && c != '\n')
        line += c;
    std::string reason;
    std::string reply = Control(line, &reason) ? "ok\n" : "error " + reason + "\n";
    send(client, reply.data(), reply.size(), MSG_NOSIGNAL);
    close(client);
}

void World::Run() {
    int listener = ListenOnControlSocket();
    for (;;) {
        std::vector<Pending> due;
        std::vector<Subscriber> subscribers;
        int timeoutMs = -1;
        {
            std::lock_guard<std::mutex> guard(lock_);
            int64_t elapsed = NowMs() - startMs_;
            while (!timeline_.empty() && timeline_.front().atMs <= elapsed) {
                Apply(timeline_.front().device, timeline_.front().verb);
                timeline_.erase(timeline_.begin());
            }
            if (!timeline_.empty())
                timeoutMs = static_cast<int>(timeline_.front().atMs - elapsed);
            due.swap(pending_);
            subscribers = subscribers_;
        }
        // Callbacks run without the lock: they call back into the library.
        for (const Pending& p : due) {
            device::AMDeviceNotificationInfo info{p.device, p.message};
            for (size_t i = 0; i < subscribers.size(); ++i)
                if (p.onlySubscriber < 0 || static_cast<size_t>(p.onlySubscriber) == i)
                    subscribers[i].callback(&info, subscribers[i].cookie);
        }
        if (!due.empty())
            continue;
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {listener, POLLIN, 0}};
        int ready = poll(fds, listener >= 0 ? 2 : 1, timeoutMs);
        if (ready <= 0)
            continue;
        if (fds[0].revents & POLLIN) {
            uint64_t count;
            if (read(wakeFd_, &count, sizeof count) < 0 && errno != EAGAIN)
                continue;
        }
        if (listener >= 0 && (fds[1].revents & POLLIN))
            ServeControlClient(listener);
    }
}

} // namespace sim
