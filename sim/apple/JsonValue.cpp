/*
 * Converts scenario JSON values into the simulation's CoreFoundation-style objects. Strings,
 * numbers, booleans, arrays and objects map directly, recursing through containers. A one-member
 * object is first checked against the tagged forms "$int32", "$data" and "$hex". BytesFromHex
 * serves the "$hex" tag and the scenario's "hex" files.
 */
#include "sim/apple/JsonValue.h"

#include <cctype>

SIM_IMPORT const device::CFBooleanRef kCFBooleanTrue;
SIM_IMPORT const device::CFBooleanRef kCFBooleanFalse;

namespace sim {

std::vector<uint8_t> BytesFromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    // The text is read in pairs, and the loop stops at the first pair with a non-hex character,
    // dropping any odd last character: "00fF1" gives {0x00, 0xff}, and "0g12" gives nothing.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        if (!isxdigit(static_cast<unsigned char>(hex[i])) ||
            !isxdigit(static_cast<unsigned char>(hex[i + 1])))
            break;
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

CFObject* ValueFromJson(const Json::Value& value) {
    if (value.isBool())
        return Obj(value.asBool() ? kCFBooleanTrue : kCFBooleanFalse);
    if (value.isString())
        return new CFString(value.asString());
    if (value.isInt64() || value.isUInt64()) {
        int64_t n = value.isInt64() ? value.asInt64() : static_cast<int64_t>(value.asUInt64());
        // Integers that fit 64 bits are stored as SInt64, carrying the same value as a double
        // alongside.
        return new CFNumber(device::kCFNumberSInt64Type, n, static_cast<double>(n));
    }
    if (value.isDouble())
        return new CFNumber(device::kCFNumberDoubleType, 0, value.asDouble());
    if (value.isArray()) {
        auto* array = new CFArray;
        // Items that convert to null, that is JSON null, are dropped, so [1, null, 2] gives a
        // two-item array.
        for (const auto& item : value)
            if (CFObject* object = ValueFromJson(item))
                array->items.push_back(object);
        return array;
    }
    if (!value.isObject())
        return nullptr;
    // A tag is used only when its value has the right type. {"$int32": 5} gives an SInt32 number,
    // while {"$int32": "x"} falls through to a one-member dictionary keyed "$int32".
    if (value.size() == 1) {
        // Typed forms, each checked: one of another type is an ordinary one-member dictionary.
        if (value["$int32"].isInt()) {
            int32_t n = value["$int32"].asInt();
            return new CFNumber(device::kCFNumberSInt32Type, n, n);
        }
        if (value["$data"].isString()) {
            std::string text = value["$data"].asString();
            return new CFData(std::vector<uint8_t>(text.begin(), text.end()));
        }
        if (value["$hex"].isString())
            return new CFData(BytesFromHex(value["$hex"].asString()));
    }
    auto* dictionary = new CFDictionary;
    // Keys follow the order getMemberNames gives, and members whose value is null are left out.
    for (const auto& name : value.getMemberNames())
        if (CFObject* object = ValueFromJson(value[name]))
            dictionary->items.emplace_back(new CFString(name), object);
    return dictionary;
}

} // namespace sim
