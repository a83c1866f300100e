#pragma once
// Balloons as desktop notifications (org.freedesktop.Notifications on the session bus, through
// sd-bus). Every call is synchronous with a 2 s limit; without a session bus or a notification
// server the calls fail and nothing else happens. User-interface thread only.
#include <cstdint>
#include <map>
#include <string>

struct sd_bus;

namespace platform::x11 {

class DesktopNotifier {
public:
    DesktopNotifier() = default;
    ~DesktopNotifier();
    DesktopNotifier(const DesktopNotifier&) = delete;
    DesktopNotifier& operator=(const DesktopNotifier&) = delete;

    // Shows the notification of `key`, replacing the one that key showed before.
    bool Show(uint64_t key, const std::string& appName, const std::string& icon,
              const std::string& summary, const std::string& body, int32_t timeoutMs);
    // Takes the notification of `key` down.
    void Close(uint64_t key);

private:
    bool Connect();

    sd_bus* bus_ = nullptr;
    bool failed_ = false;
    std::map<uint64_t, uint32_t> shown_; // key -> the server's notification id
};

} // namespace platform::x11
