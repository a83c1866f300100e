// Property lists, XML and binary, through libplist: CoreFoundation objects are turned into
// libplist nodes to render and back to parse.
#include <cstdlib>
#include <plist/plist.h>
#include <type_traits>

#include "sim/apple/BinaryPlistKeys.h"
#include "sim/apple/CFObject.h"

// These are the shared immortal booleans defined with the numbers. Parsed booleans point at them
// instead of creating new objects.
SIM_EXPORT const device::CFBooleanRef kCFBooleanTrue;
SIM_EXPORT const device::CFBooleanRef kCFBooleanFalse;

namespace sim {

namespace {

// Deeper nesting than this is refused rather than risk the stack.
constexpr int kMaxDepth = 256;

// Declared ahead because the array and dictionary converters call FromNode for their children, and
// FromNode calls them back.
CFObject* FromNode(plist_t node, int depth);

// Children that FromNode turns into null are skipped, so the array can be shorter than the node.
// Each child already carries its creation reference, which the array takes over without retaining.
CFObject* ArrayFromNode(plist_t node, int depth) {
    auto* array = new CFArray;
    uint32_t count = plist_array_get_size(node);
    for (uint32_t i = 0; i < count; ++i)
        if (CFObject* item = FromNode(plist_array_get_item(node, i), depth + 1))
            array->items.push_back(item);
    return array;
}

// libplist hands each key back as a malloc'd copy. It is copied into a CFString and freed at once.
CFObject* DictionaryFromNode(plist_t node, int depth) {
    auto* dictionary = new CFDictionary;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(node, it, &key, &value);
        // libplist sets the key to null when iteration is over.
        if (!key)
            break;
        auto* name = new CFString(key);
        free(key);
        // A key that is not valid UTF-8 is never converted to a value. Such an entry, and any
        // whose value converts to null, is dropped and its key released.
        CFObject* item = name->units >= 0 ? FromNode(value, depth + 1) : nullptr;
        if (!item) {
            name->Release();
            continue;
        }
        if (auto existing = dictionary->Find(name); existing != dictionary->items.end()) {
            name->Release(); // a repeated key: the later value wins
            existing->second->Release();
            existing->second = item;
        } else {
            dictionary->items.emplace_back(name, item);
        }
    }
    // The iterator comes from plist_dict_new_iter and is freed here once the loop ends.
    free(it);
    return dictionary;
}

// A new object for the node, or null for what CoreFoundation has no object for here.
CFObject* FromNode(plist_t node, int depth) {
    // The root is depth 0. A child past kMaxDepth becomes null and is dropped by its parent, so
    // too-deep nesting is cut off rather than failing the whole parse.
    if (!node || depth > kMaxDepth)
        return nullptr;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        // Both booleans are immortal, so returning them without a retain matches the other cases,
        // which return a fresh reference.
        return Obj(value ? kCFBooleanTrue : kCFBooleanFalse);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // The unsigned value is read as signed, so 2^64 − 1 comes back as −1. This mirrors ToNode,
        // which writes a signed integer out as unsigned.
        auto signedValue = static_cast<int64_t>(value);
        return new CFNumber(device::kCFNumberSInt64Type, signedValue,
                            static_cast<double>(signedValue));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return new CFNumber(device::kCFNumberDoubleType, 0, value);
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        // The explicit length keeps any bytes after a zero character. A null text becomes an empty
        // string.
        auto* string = new CFString(std::string(text ? text : "", text ? length : 0));
        // Text that is not valid UTF-8 yields null, which drops it from its container.
        if (string->units < 0) {
            string->Release();
            return nullptr;
        }
        return string;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        auto* data = new CFData;
        // A null data pointer leaves the block empty.
        if (bytes)
            data->bytes.assign(bytes, bytes + length);
        return data;
    }
    case PLIST_ARRAY:
        return ArrayFromNode(node, depth);
    case PLIST_DICT:
        return DictionaryFromNode(node, depth);
    default:
        return nullptr;
    }
}

// A libplist node for the object (the caller frees it), or null when it has no rendering.
plist_t ToNode(const CFObject* object, int depth) {
    // A null object, or nesting past kMaxDepth, yields null. Containers below skip such children,
    // as FromNode does.
    if (!object || depth > kMaxDepth)
        return nullptr;
    switch (object->type()) {
    case kTypeString:
        // c_str() stops at the first zero character, so a string holding one is rendered only up
        // to it.
        return plist_new_string(static_cast<const CFString*>(object)->utf8.c_str());
    case kTypeData: {
        auto& bytes = static_cast<const CFData*>(object)->bytes;
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case kTypeNumber: {
        auto* number = static_cast<const CFNumber*>(object);
        if (number->kind == device::kCFNumberDoubleType)
            return plist_new_real(number->real);
        // Integers of both sizes go out as libplist unsigned integers with their bit pattern kept,
        // so −1 is written as 2^64 − 1 and FromNode reads it back as −1.
        return plist_new_uint(static_cast<uint64_t>(number->integer));
    }
    case kTypeBoolean:
        return plist_new_bool(static_cast<const CFBoolean*>(object)->value ? 1 : 0);
    case kTypeArray: {
        plist_t array = plist_new_array();
        for (const CFObject* item : static_cast<const CFArray*>(object)->items)
            if (plist_t node = ToNode(item, depth + 1))
                plist_array_append_item(array, node);
        return array;
    }
    case kTypeDictionary: {
        plist_t dictionary = plist_new_dict();
        for (auto& [key, value] : static_cast<const CFDictionary*>(object)->items) {
            // A non-string key is skipped together with its value.
            if (key->type() != kTypeString)
                continue; // property-list keys are strings
            if (plist_t node = ToNode(value, depth + 1))
                plist_dict_set_item(dictionary, static_cast<const CFString*>(key)->utf8.c_str(),
                                    node);
        }
        return dictionary;
    }
    default:
        return nullptr;
    }
}

// Rejects a non-data argument, an empty block and a block over UINT32_MAX bytes, since libplist
// takes a 32-bit length.
CFObject* Parse(device::CFDataRef data, CFIndex* format) {
    auto* block = As<CFData>(data, kTypeData);
    if (!block || block->bytes.empty() || block->bytes.size() > UINT32_MAX)
        return nullptr;
    auto* bytes = reinterpret_cast<const char*>(block->bytes.data());
    auto length = static_cast<uint32_t>(block->bytes.size());
    // Only binary input is checked for keys with a zero character; XML input goes straight to
    // libplist.
    if (plist_is_binary(bytes, length) && !BinaryPlistKeysAreSafe(block->bytes.data(), length))
        return nullptr;
    plist_t root = nullptr;
    // libplist leaves root null when it cannot parse the bytes.
    plist_from_memory(bytes, length, &root);
    if (!root)
        return nullptr;
    // The format is reported only after parsing succeeds, using the same binary test as the key
    // check.
    if (format)
        *format = plist_is_binary(bytes, length) ? device::kCFPropertyListBinaryFormat
                                                 : device::kCFPropertyListXMLFormat;
    // FromNode copies everything it keeps, so the libplist tree can be freed straight away. The
    // result can still be null, for example when the root has a type FromNode does not convert.
    CFObject* object = FromNode(root, 0);
    plist_free(root);
    return object;
}

// Only the XML and binary formats are rendered; any other format yields null.
CFData* Render(device::CFPropertyListRef plist, CFIndex format) {
    if (format != device::kCFPropertyListXMLFormat && format != device::kCFPropertyListBinaryFormat)
        return nullptr;
    // A root with no rendering yields null, while a nested one is simply left out.
    plist_t root = ToNode(Obj(plist), 0);
    if (!root)
        return nullptr;
    char* bytes = nullptr;
    uint32_t length = 0;
    if (format == device::kCFPropertyListXMLFormat)
        plist_to_xml(root, &bytes, &length);
    else
        plist_to_bin(root, &bytes, &length);
    plist_free(root);
    if (!bytes)
        return nullptr;
    // The bytes are copied into a CFData before libplist's buffer is freed with the free call that
    // matches the format it was made with.
    auto* data = new CFData(std::vector<uint8_t>(bytes, bytes + length));
    if (format == device::kCFPropertyListXMLFormat)
        plist_to_xml_free(bytes);
    else
        plist_to_bin_free(bytes);
    return data;
}

} // namespace

} // namespace sim

using namespace sim;

// The options are ignored. On failure, error receives a new CFString owned by the caller, who must
// release it. On success, it is set to null.
SIM_EXPORT device::CFPropertyListRef CFPropertyListCreateFromXMLData(device::CFAllocatorRef,
                                                                     device::CFDataRef data,
                                                                     device::CFOptionFlags,
                                                                     device::CFStringRef* error) {
    CFObject* object = Parse(data, nullptr);
    if (error)
        *error = object ? nullptr : new CFString("the data is not a property list");
    return object;
}

// Format may be null. Error is set to null even on failure, so callers must detect failure from a
// null result.
SIM_EXPORT device::CFPropertyListRef
CFPropertyListCreateWithData(device::CFAllocatorRef, device::CFDataRef data, device::CFOptionFlags,
                             CFIndex* format, device::CFErrorRef* error) {
    if (error)
        *error = nullptr; // no error objects are modelled
    return Parse(data, format);
}

// The options are ignored. Error is always null, and a null result means the object or format
// could not be rendered.
SIM_EXPORT device::CFDataRef CFPropertyListCreateData(device::CFAllocatorRef,
                                                      device::CFPropertyListRef plist,
                                                      CFIndex format, device::CFOptionFlags,
                                                      device::CFErrorRef* error) {
    if (error)
        *error = nullptr;
    return Render(plist, format);
}

// Always renders XML.
SIM_EXPORT device::CFDataRef CFPropertyListCreateXMLData(device::CFAllocatorRef,
                                                         device::CFPropertyListRef plist) {
    return Render(plist, device::kCFPropertyListXMLFormat);
}

static_assert(std::is_same_v<decltype(&CFPropertyListCreateFromXMLData),
                             device::CFPropertyListCreateFromXMLDataFn>);
static_assert(std::is_same_v<decltype(&CFPropertyListCreateWithData),
                             device::CFPropertyListCreateWithDataFn>);
static_assert(
    std::is_same_v<decltype(&CFPropertyListCreateData), device::CFPropertyListCreateDataFn>);
static_assert(
    std::is_same_v<decltype(&CFPropertyListCreateXMLData), device::CFPropertyListCreateXMLDataFn>);
