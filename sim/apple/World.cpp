#include "sim/apple/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>

#include "platform/Environment.h"
#include "platform/LocalSocket.h"

namespace sim {

namespace {

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ControlSocketPath() {
    if (auto path = platform::GetEnvironmentVariable("VIGIL_DEVICE_CONTROL");
        path && !path->empty())
        return *path;
    if (auto scenario = platform::GetEnvironmentVariable("VIGIL_DEVICE_SCENARIO");
        scenario && !scenario->empty())
        return *scenario + ".ctl";
    return {};
}

// The control endpoint, or none. Only a stale one (nobody listens on it, left by an earlier run)
// is replaced; anything else at the path stays as it is and the world runs without control.
platform::SocketHandle ListenOnControlSocket() {
    std::string path = ControlSocketPath();
    if (path.empty())
        return platform::kNoSocket;
    platform::SocketHandle listener = platform::kNoSocket;
    std::string reason;
    if (!platform::ListenLocalEndpoint(path, &listener, &reason).ok()) {
        fprintf(stderr, "simulated device library: control socket %s %s; left as it is\n",
                path.c_str(), reason.c_str());
        return platform::kNoSocket;
    }
    return listener;
}

} // namespace

ServiceConnection::~ServiceConnection() {
    if (socket == platform::kNoSocket)
        return;
    // Released without being invalidated: forget the socket before its number can be reused.
    World& world = World::Get();
    std::lock_guard<std::mutex> guard(world.lock());
    world.secureSockets().erase(socket);
    platform::CloseSocket(socket);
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
    // Without the pair the thread still serves the timeline and the control socket, only
    // later: it then waits with a bounded time-out instead of being woken.
    platform::OpenSocketPair(&wakeSend_, &wakeReceive_);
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
    // Caller holds lock_. One byte is enough until the thread has taken the pending work.
    if (wakePending_ || wakeSend_ == platform::kNoSocket)
        return;
    wakePending_ = platform::SendAll(wakeSend_, "w").ok();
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

void World::ServeControlClient(platform::SocketHandle listener) {
    platform::SocketHandle client = platform::kNoSocket;
    if (!platform::AcceptConnection(listener, &client, 0).ok())
        return;
    // A client that never writes must not hold up notifications for long.
    std::string line;
    char c;
    while (line.size() < 256) {
        platform::SocketResult got = platform::ReceiveSome(client, &c, 1, 1000);
        if (!got.ok() || c == '\n')
            break;
        line += c;
    }
    std::string reason;
    std::string reply = Control(line, &reason) ? "ok\n" : "error " + reason + "\n";
    platform::SendAll(client, reply);
    platform::CloseSocket(client);
}

void World::Run() {
    platform::SocketHandle listener = ListenOnControlSocket();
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
        platform::SocketHandle watched[2];
        size_t count = 0;
        if (wakeReceive_ != platform::kNoSocket)
            watched[count++] = wakeReceive_;
        else if (timeoutMs < 0 || timeoutMs > 50)
            timeoutMs = 50; // nothing wakes this thread: it looks again soon
        size_t listenerAt = count;
        if (listener != platform::kNoSocket)
            watched[count++] = listener;
        bool readable[2] = {false, false};
        if (count == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            continue;
        }
        if (!platform::WaitReadable(watched, count, timeoutMs, readable).ok())
            continue;
        if (wakeReceive_ != platform::kNoSocket && readable[0]) {
            char drained[64];
            platform::ReceiveSome(wakeReceive_, drained, sizeof drained, 0);
            // The byte is gone: the next Enqueue sends another. What was enqueued meanwhile is
            // taken by the next round anyway.
            std::lock_guard<std::mutex> guard(lock_);
            wakePending_ = false;
        }
        if (listener != platform::kNoSocket && readable[listenerAt])
            ServeControlClient(listener);
    }
}

} // namespace sim
