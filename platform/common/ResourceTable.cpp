/*
 * Keeps one process-wide map from a (type, id) pair to a byte block; RegisterResource fills it and
 * FindRegisteredResource reads it, both under the table's single mutex.
 */
#include "platform/common/ResourceTable.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/Module.h"

namespace platform {

namespace {

struct ResourceTable {
    // Registration happens from static initialisers and tests, lookups from any thread: one lock.
    std::mutex lock;
    std::map<std::pair<std::string, int>, std::span<const std::uint8_t>> entries;
};

ResourceTable& Resources() {
    // Built on first use, so registrations made from other files' static initialisers find it
    // ready whatever their order.
    static ResourceTable table;
    return table;
}

} // namespace

void RegisterResource(std::string_view type, int id, std::span<const std::uint8_t> bytes) {
    auto& t = Resources();
    std::lock_guard<std::mutex> guard(t.lock);
    // A second registration under the same type and id replaces the first; only the span is kept,
    // not the bytes.
    t.entries[{std::string(type), id}] = bytes;
}

std::span<const std::uint8_t> FindRegisteredResource(std::string_view type, int id) {
    auto& t = Resources();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.entries.find({std::string(type), id});
    return it == t.entries.end() ? std::span<const std::uint8_t>{} : it->second;
}

} // namespace platform
