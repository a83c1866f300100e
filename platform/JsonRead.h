#pragma once
// Reading JSON of outside input (the registry stand-in, the device scenario, download scripts)
// without exceptions: jsoncpp's own accessors throw when a value has another type than asked, so
// every reader goes through these, and a value of the wrong type reads as absent (the fallback).
#include <cstdint>
#include <string>
#include <vector>

#include <json/json.h>

namespace platform {

// The member `name` of an object; a null value when `object` is no object or has no such member.
inline const Json::Value& JsonMember(const Json::Value& object, const char* name) {
    static const Json::Value kNull; // never changed: shared by every reader
    return object.isObject() ? object[name] : kNull;
}
inline const Json::Value& JsonMember(const Json::Value& object, const std::string& name) {
    return JsonMember(object, name.c_str());
}

// The member names of an object, none for any other value.
inline std::vector<std::string> JsonMemberNames(const Json::Value& object) {
    return object.isObject() ? object.getMemberNames() : std::vector<std::string>{};
}

inline std::string JsonText(const Json::Value& value, const std::string& fallback = {}) {
    return value.isString() ? value.asString() : fallback;
}
inline bool JsonBool(const Json::Value& value, bool fallback) {
    return value.isBool() ? value.asBool() : fallback;
}
inline int64_t JsonInt64(const Json::Value& value, int64_t fallback) {
    return value.isInt64() ? value.asInt64() : fallback;
}
inline int JsonInt(const Json::Value& value, int fallback) {
    return value.isInt() ? value.asInt() : fallback;
}
inline double JsonDouble(const Json::Value& value, double fallback) {
    return value.isNumeric() ? value.asDouble() : fallback;
}

// The same for a member of an object.
inline std::string JsonText(const Json::Value& object, const char* name,
                            const std::string& fallback = {}) {
    return JsonText(JsonMember(object, name), fallback);
}
inline bool JsonBool(const Json::Value& object, const char* name, bool fallback) {
    return JsonBool(JsonMember(object, name), fallback);
}
inline int64_t JsonInt64(const Json::Value& object, const char* name, int64_t fallback) {
    return JsonInt64(JsonMember(object, name), fallback);
}
inline int JsonInt(const Json::Value& object, const char* name, int fallback) {
    return JsonInt(JsonMember(object, name), fallback);
}

} // namespace platform
