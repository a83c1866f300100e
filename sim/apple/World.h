#pragma once
// The simulated devices and everything attached to them, one per process, built from the
// scenario when the device library is first used. Never destroyed: the notification thread may
// still run while the process exits.
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Socket.h"
#include "sim/apple/CFObject.h"
#include "sim/apple/Scenario.h"

namespace sim {

// Devices are owned by the world for the life of the process; callers' retains and releases
// change nothing.
struct SimDevice : CFObject {
    explicit SimDevice(SimDeviceConfig config)
        : CFObject(kTypeDevice, true), config(std::move(config)) {}
    SimDeviceConfig config; // attached, paired and locked change as the device lives
    bool connected = false;
    bool session = false;
};

struct ServiceConnection : CFObject {
    ServiceConnection() : CFObject(kTypeServiceConnection) {}
    ~ServiceConnection() override;
    SimDevice* device = nullptr;
    std::string service;
    platform::SocketHandle socket = platform::kNoSocket;
    int secureContext = 0; // its address is the secure context handed out
};

struct OpenFile {
    std::string path;
    size_t offset = 0;
};

struct FileConnection : CFObject {
    FileConnection() : CFObject(kTypeFileConnection) {}
    SimDevice* device = nullptr;
    std::string service;
    void* secureContext = nullptr;
    std::map<uint64_t, OpenFile> files;
};

struct KeyValue : CFObject {
    KeyValue() : CFObject(kTypeKeyValue) {}
    std::vector<std::pair<std::string, std::string>> pairs;
    size_t next = 0;
};

class World {
public:
    static World& Get();

    // Adds a subscriber, tells it about every attached device, starts the notification thread
    // on first use. Returns the subscription's number.
    int Subscribe(device::AMDeviceNotificationCallback callback, void* cookie);
    // Applies one control command ("plug NAME" ...); false with a reason when it cannot.
    bool Control(const std::string& command, std::string* reason);

    // The device behind a handle, or null when the handle is none of ours. Caller holds lock.
    SimDevice* Lookup(const void* handle);
    SimDevice* FindByName(const std::string& name);

    // Guards every device's state, the subscribers, the pending notifications and the secure
    // sockets. Never held while a subscriber's callback runs.
    std::mutex& lock() { return lock_; }
    // Socket -> its open service connection. Caller holds lock().
    std::map<platform::SocketHandle, ServiceConnection*>& secureSockets() { return secureSockets_; }

private:
    World();
    void Run();
    void Enqueue(SimDevice* device, uintptr_t message, int onlySubscriber);
    bool Apply(SimDevice* device, const std::string& verb);
    void ServeControlClient(platform::SocketHandle listener);
    void Wake();

    struct Subscriber {
        device::AMDeviceNotificationCallback callback;
        void* cookie;
    };
    struct Pending {
        SimDevice* device;
        uintptr_t message;
        int onlySubscriber; // -1: every subscriber
    };
    struct Timed {
        int64_t atMs;
        SimDevice* device;
        std::string verb;
    };

    std::mutex lock_;
    std::map<platform::SocketHandle, ServiceConnection*> secureSockets_;
    std::vector<SimDevice*> devices_;
    std::vector<Subscriber> subscribers_;
    std::vector<Pending> pending_;
    std::vector<Timed> timeline_; // sorted by time; consumed from the front
    bool started_ = false;
    int64_t startMs_ = 0;
    // A connected pair: Wake writes a byte into wakeSend_, the notification thread's wait sees
    // wakeReceive_ readable. wakePending_ (guarded by lock_) is set from that send until the
    // thread has taken the byte, so at most one byte is ever in the pair and Wake never blocks.
    platform::SocketHandle wakeSend_ = platform::kNoSocket;
    platform::SocketHandle wakeReceive_ = platform::kNoSocket;
    bool wakePending_ = false;
};

} // namespace sim
