#pragma once
// Scenario values (JSON, with the tagged forms the scenario describes) as CoreFoundation objects.
#include <json/json.h>

#include "sim/apple/CFObject.h"

namespace sim {

// A new object (one reference for the caller), or null for JSON null.
CFObject* ValueFromJson(const Json::Value& value);
// Bytes of a "$hex" text; odd or non-hex characters end it.
std::vector<uint8_t> BytesFromHex(const std::string& hex);

} // namespace sim
