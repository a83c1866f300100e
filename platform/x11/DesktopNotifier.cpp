#include "platform/x11/DesktopNotifier.h"

#include <systemd/sd-bus.h>

namespace platform::x11 {

namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr uint64_t kCallTimeoutUs = 2'000'000;

} // namespace

DesktopNotifier::~DesktopNotifier() {
    if (bus_)
        sd_bus_flush_close_unref(bus_);
}

bool DesktopNotifier::Connect() {
    if (bus_)
        return true;
    if (failed_)
        return false;
    if (sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
        failed_ = true; // no session bus: balloons stay in the tray state only
        return false;
    }
    sd_bus_set_method_call_timeout(bus_, kCallTimeoutUs);
    return true;
}

bool DesktopNotifier::Show(uint64_t key, const std::string& appName, const std::string& icon,
                           const std::string& summary, const std::string& body, int32_t timeoutMs) {
    if (!Connect())
        return false;
    uint32_t replaces = 0;
    if (auto it = shown_.find(key); it != shown_.end())
        replaces = it->second;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    int r = sd_bus_call_method(bus_, kService, kPath, kInterface, "Notify", &error, &reply,
                               "susssasa{sv}i", appName.c_str(), replaces, icon.c_str(),
                               summary.c_str(), body.c_str(), 0, 0, timeoutMs);
    uint32_t id = 0;
    if (r >= 0)
        r = sd_bus_message_read(reply, "u", &id);
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    if (r < 0)
        return false;
    shown_[key] = id;
    return true;
}

void DesktopNotifier::Close(uint64_t key) {
    auto it = shown_.find(key);
    if (it == shown_.end() || !Connect())
        return;
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_call_method(bus_, kService, kPath, kInterface, "CloseNotification", &error, nullptr, "u",
                       it->second);
    sd_bus_error_free(&error);
    shown_.erase(it);
}

} // namespace platform::x11
