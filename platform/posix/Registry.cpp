/*
 * Gives a Windows-style registry API on top of a JSON file. The file holds hives by name. Each
 * hive maps a flat, backslash-joined key path to an object of values, and names of hives, keys and
 * values are matched without regard to ASCII case. Every read loads the whole file under a process
 * mutex. Writes go through Modify or OpenImpl, which also hold an advisory lock on a sibling
 * ".lock" file and then load, change and store the file. REG_SZ values are stored as JSON strings
 * and other types as {type, data} objects, and both are converted to the little-endian bytes
 * callers see. A file that cannot be read or is unsound is never written, and each thread keeps
 * the reason for RegistryLastFailure.
 */
#include "platform/Registry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <json/json.h>
#include <memory>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/LastError.h"
#include "platform/Text.h"

namespace platform {

// An HKEY points to one of these. It holds only the hive and path, so each query reloads the file,
// and a key deleted after it was opened reads as absent.
struct RegistryKey {
    Hive hive;
    std::string path; // UTF-8, as written when the key was opened or created
    bool writable;
};

namespace {

// Every hive other than LocalMachine maps to the current user's hive.
const char* HiveName(Hive hive) {
    return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Serialises this process's load-modify-write cycles; the advisory file lock does the same for
// the other processes of the simulated world that share the file.
std::mutex gRegistryLock;

class FileLock {
public:
    // flock blocks until other holders release the lock. If the lock file cannot be opened, the
    // cycle goes on with only the in-process mutex.
    explicit FileLock(const std::string& registryPath) {
        fd_ = open((registryPath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            flock(fd_, LOCK_EX);
    }
    ~FileLock() {
        if (fd_ >= 0) {
            flock(fd_, LOCK_UN);
            close(fd_);
        }
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_ = -1;
};

// Why the last write of this thread failed: the file and the reason. Each thread keeps its own,
// so no lock is needed.
thread_local std::string tLastFailure;

struct Document {
    Json::Value root{Json::objectValue};
    // Read as far as it is sound, never written: the file cannot be read, is not a JSON object,
    // or a hive or key in it is not an object.
    bool damaged = false;
};

// Why a parsed file is not a sound registry, or empty when it is.
std::string Unsound(const Json::Value& root) {
    // Top-level members other than the two hive names are not checked, so extra data there leaves
    // the file sound.
    if (!root.isObject())
        return "its top level is not a JSON object";
    for (const std::string& hiveName : root.getMemberNames()) {
        const Json::Value& hive = root[hiveName];
        bool known = EqualsNoCase(std::string_view(hiveName), "HKEY_LOCAL_MACHINE") ||
                     EqualsNoCase(std::string_view(hiveName), "HKEY_CURRENT_USER");
        if (!known)
            continue;
        if (!hive.isObject())
            return "hive " + hiveName + " is not a JSON object";
        for (const std::string& keyName : hive.getMemberNames())
            if (!hive[keyName].isObject())
                return "key " + hiveName + "\\" + keyName + " is not a JSON object";
    }
    return {};
}

Document Load() {
    Document doc;
    std::string path = RegistryFilePath();
    auto text = ReadWholeFile(path);
    if (!text) {
        // Only a missing file is an empty registry; one that cannot be read must not be replaced.
        int err = errno;
        doc.damaged = GetLastError() != ERROR_FILE_NOT_FOUND;
        if (doc.damaged)
            tLastFailure = path + ": cannot be read: " + strerror(err);
        return doc;
    }
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    Json::Value parsed;
    if (!reader->parse(text->data(), text->data() + text->size(), &parsed, &errors)) {
        doc.damaged = true;
        tLastFailure = path + ": not valid JSON, left as it is: " + errors;
        return doc;
    }
    // An unsound object is still loaded, so reads keep working while every write is refused.
    if (std::string why = Unsound(parsed); !why.empty()) {
        doc.damaged = true;
        tLastFailure = path + ": damaged, left as it is: " + why;
    }
    if (parsed.isObject())
        doc.root = parsed;
    return doc;
}

bool Store(const Document& doc) {
    if (doc.damaged)
        return false;
    std::string path = RegistryFilePath();
    std::string failedAt, reason;
    if (!CreateParentFolders(path, &failedAt, &reason)) {
        tLastFailure = path + ": cannot make " + failedAt + ": " + reason;
        return false;
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    // The file is written with two-space indentation, unescaped UTF-8 and a final newline.
    if (!WriteFileAtomically(path, Json::writeString(writer, doc.root) + "\n")) {
        tLastFailure = path + ": " + strerror(errno);
        return false;
    }
    return true;
}

// Finds a member whose name equals `name` without regard to ASCII case.
const Json::Value* FindNoCase(const Json::Value& object, const std::string& name,
                              std::string* actual = nullptr) {
    if (!object.isObject())
        return nullptr;
    for (const auto& member : object.getMemberNames()) {
        if (EqualsNoCase(std::string_view(member), std::string_view(name))) {
            if (actual)
                *actual = member;
            return &object[member];
        }
    }
    return nullptr;
}

// Looks up the stored spelling, so the existing member is changed and no second, differently cased
// member is made.
Json::Value* FindNoCaseMutable(Json::Value& object, const std::string& name) {
    std::string actual;
    if (!FindNoCase(object, name, &actual))
        return nullptr;
    return &object[actual];
}

// Removes only leading and trailing backslashes, so "\Software\Vigil\" becomes "Software\Vigil".
// Inner runs of backslashes are kept, and the whole path is one member name.
std::string TrimSlashes(std::u16string_view path) {
    std::string p = Utf16ToUtf8(path);
    while (!p.empty() && p.back() == '\\')
        p.pop_back();
    while (!p.empty() && p.front() == '\\')
        p.erase(p.begin());
    return p;
}

std::string Hex(const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out.push_back(digits[data[i] >> 4]);
        out.push_back(digits[data[i] & 15]);
    }
    return out;
}

// Reads digit pairs and stops at the first pair HexDigitValue rejects. An odd last character is
// dropped, so "0a1" gives one byte, 0x0a.
std::vector<uint8_t> Unhex(const std::string& text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        int hi = HexDigitValue(text[i]), lo = HexDigitValue(text[i + 1]);
        if (hi < 0 || lo < 0)
            break;
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return out;
}

// Writes UTF-16 code units low byte first. The terminator adds two zero bytes, so "A" gives 41 00
// 00 00.
std::vector<uint8_t> Utf16Bytes(std::u16string_view text, bool terminate) {
    std::vector<uint8_t> out;
    for (char16_t c : text) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    if (terminate) {
        out.push_back(0);
        out.push_back(0);
    }
    return out;
}

// Stops at the first zero code unit or at an odd last byte.
std::u16string Utf16FromBytes(const uint8_t* data, size_t size) {
    std::u16string out;
    for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (c == 0)
            break;
        out.push_back(c);
    }
    return out;
}

// Converts a stored value to its type and raw bytes, as the Windows call returns them.
bool Decode(const Json::Value& v, uint32_t* type, std::vector<uint8_t>* bytes) {
    if (v.isString()) {
        *type = REG_SZ;
        *bytes = Utf16Bytes(Utf8ToUtf16(v.asString()), true);
        return true;
    }
    // Every accessor below is guarded by a type check: a hand-edited value of another type reads
    // as absent instead of throwing.
    if (!v.isObject() || !v["type"].isUInt())
        return false;
    *type = v["type"].asUInt();
    const Json::Value& data = v["data"];
    bytes->clear();
    if (*type == REG_DWORD && data.isUInt64()) {
        // DWORD data wider than 32 bits keeps only its low 32 bits.
        uint32_t n = static_cast<uint32_t>(data.asUInt64());
        for (int i = 0; i < 4; ++i)
            bytes->push_back(static_cast<uint8_t>(n >> (8 * i)));
    } else if (*type == REG_QWORD && data.isUInt64()) {
        uint64_t n = data.asUInt64();
        for (int i = 0; i < 8; ++i)
            bytes->push_back(static_cast<uint8_t>(n >> (8 * i)));
    } else if ((*type == REG_EXPAND_SZ || *type == REG_SZ) && data.isString()) {
        *bytes = Utf16Bytes(Utf8ToUtf16(data.asString()), true);
    } else if (*type == REG_MULTI_SZ && data.isArray()) {
        // Each string ends with its own terminator, and one more closes the list, so ["a","b"]
        // gives a, 0, b, 0, 0 in UTF-16.
        for (const auto& s : data) {
            if (!s.isString())
                return false;
            auto part = Utf16Bytes(Utf8ToUtf16(s.asString()), true);
            bytes->insert(bytes->end(), part.begin(), part.end());
        }
        bytes->push_back(0);
        bytes->push_back(0);
    } else if (data.isString()) {
        *bytes = Unhex(data.asString());
    } else {
        return false;
    }
    return true;
}

Json::Value Encode(uint32_t type, const uint8_t* data, size_t size) {
    // REG_SZ is stored as a bare string and cut at its first zero code unit.
    if (type == REG_SZ)
        return Json::Value(Utf16ToUtf8(Utf16FromBytes(data, size)));
    Json::Value v(Json::objectValue);
    v["type"] = type;
    // Reads up to n bytes, low byte first, and fewer when the buffer is shorter: a 2-byte DWORD
    // {02 01} gives 258.
    auto little = [&](size_t n) {
        uint64_t value = 0;
        for (size_t i = 0; i < n && i < size; ++i)
            value |= static_cast<uint64_t>(data[i]) << (8 * i);
        return value;
    };
    if (type == REG_DWORD)
        v["data"] = static_cast<Json::UInt>(little(4));
    else if (type == REG_QWORD)
        v["data"] = static_cast<Json::UInt64>(little(8));
    else if (type == REG_EXPAND_SZ)
        v["data"] = Utf16ToUtf8(Utf16FromBytes(data, size));
    else if (type == REG_MULTI_SZ) {
        Json::Value list(Json::arrayValue);
        size_t i = 0;
        // Each part moves the offset by its length plus the terminator, counted in bytes, so the
        // list ends at the first empty string.
        while (i + 1 < size) {
            std::u16string part = Utf16FromBytes(data + i, size - i);
            if (part.empty())
                break;
            list.append(Utf16ToUtf8(part));
            i += (part.size() + 1) * 2;
        }
        v["data"] = list;
    } else
        v["data"] = Hex(data, size);
    return v;
}

// One load-modify-store cycle of the file under both locks; a damaged file is never written.
template <typename Change> long Modify(Change change) {
    std::lock_guard<std::mutex> guard(gRegistryLock);
    FileLock fileLock(RegistryFilePath());
    Document doc = Load();
    if (doc.damaged)
        return ERROR_WRITE_FAULT;
    long rc = change(doc.root);
    if (rc != ERROR_SUCCESS)
        return rc;
    return Store(doc) ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

// Opening never writes. Creating writes only when the key is missing. A key found in a known hive
// that is not an object makes the file unsound, so creating it returns ERROR_WRITE_FAULT.
long OpenImpl(Hive hive, std::u16string_view path, uint32_t access, HKEY* key, bool create) {
    if (!key)
        return ERROR_INVALID_PARAMETER;
    *key = nullptr;
    std::string keyPath = TrimSlashes(path);
    std::lock_guard<std::mutex> guard(gRegistryLock);
    FileLock fileLock(RegistryFilePath());
    Document doc = Load();
    const Json::Value* hiveObject = FindNoCase(doc.root, HiveName(hive));
    const Json::Value* found = hiveObject ? FindNoCase(*hiveObject, keyPath) : nullptr;
    bool exists = found && found->isObject();
    if (!exists) {
        if (!create)
            return ERROR_FILE_NOT_FOUND;
        if (doc.damaged)
            return ERROR_WRITE_FAULT; // never written, whatever is asked
        Json::Value& h = doc.root[HiveName(hive)];
        if (!h.isObject())
            h = Json::Value(Json::objectValue);
        h[keyPath] = Json::Value(Json::objectValue);
        if (!Store(doc))
            return ERROR_WRITE_FAULT;
    }
    // Only the KEY_SET_VALUE bit decides whether set and delete calls pass through this handle.
    // The caller owns the key and frees it with RegCloseKey.
    bool writable = (access & KEY_SET_VALUE) != 0;
    *key = new RegistryKey{hive, keyPath, writable};
    return ERROR_SUCCESS;
}

} // namespace

std::string RegistryLastFailure() {
    return tLastFailure;
}

// Checked in order: VIGIL_REGISTRY, then $XDG_CONFIG_HOME/vigil/registry.json, then
// $HOME/.config/vigil/registry.json, with /tmp used when HOME is unset.
std::string RegistryFilePath() {
    if (auto v = GetEnvironmentVariable("VIGIL_REGISTRY"); v && !v->empty())
        return *v;
    std::string config;
    if (auto x = GetEnvironmentVariable("XDG_CONFIG_HOME"); x && !x->empty())
        config = *x;
    else
        config = GetEnvironmentVariable("HOME").value_or("/tmp") + "/.config";
    return config + "/vigil/registry.json";
}

long RegOpenKeyEx(Hive hive, std::u16string_view path, uint32_t access, HKEY* key) {
    return OpenImpl(hive, path, access, key, false);
}

long RegCreateKeyEx(Hive hive, std::u16string_view path, uint32_t access, HKEY* key) {
    return OpenImpl(hive, path, access, key, true);
}

long RegQueryValueEx(HKEY key, std::u16string_view name, uint32_t* type, void* data,
                     uint32_t* size) {
    if (!key)
        return ERROR_INVALID_HANDLE;
    // Queries take only the in-process mutex and no file lock, and they also read files marked
    // damaged.
    std::lock_guard<std::mutex> guard(gRegistryLock);
    Document doc = Load();
    const Json::Value* hiveObject = FindNoCase(doc.root, HiveName(key->hive));
    const Json::Value* keyObject = hiveObject ? FindNoCase(*hiveObject, key->path) : nullptr;
    const Json::Value* value = keyObject ? FindNoCase(*keyObject, Utf16ToUtf8(name)) : nullptr;
    uint32_t valueType = REG_NONE;
    std::vector<uint8_t> bytes;
    if (!value || !Decode(*value, &valueType, &bytes))
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = valueType;
    uint32_t needed = static_cast<uint32_t>(bytes.size());
    // A null size is accepted only when no data is asked for, which gives just the type.
    if (!size)
        return data ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // A null buffer asks for the size. A short buffer gets ERROR_MORE_DATA and the size it needs:
    // the REG_SZ "hi" needs 6 bytes.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed)
        std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

long RegSetValueEx(HKEY key, std::u16string_view name, uint32_t type, const void* data,
                   uint32_t size) {
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!key->writable)
        return ERROR_ACCESS_DENIED;
    return Modify([&](Json::Value& root) {
        Json::Value& h = root[HiveName(key->hive)];
        if (!h.isObject())
            h = Json::Value(Json::objectValue);
        // A key deleted since it was opened is created again here.
        Json::Value* k = FindNoCaseMutable(h, key->path);
        if (!k) {
            h[key->path] = Json::Value(Json::objectValue);
            k = &h[key->path];
        }
        std::string valueName = Utf16ToUtf8(name);
        std::string actual;
        // A name that differs only in case overwrites the existing value and keeps its stored
        // spelling.
        if (FindNoCase(*k, valueName, &actual))
            valueName = actual;
        (*k)[valueName] = Encode(type, static_cast<const uint8_t*>(data), data ? size : 0);
        return static_cast<long>(ERROR_SUCCESS);
    });
}

long RegDeleteValue(HKEY key, std::u16string_view name) {
    if (!key)
        return ERROR_INVALID_HANDLE;
    if (!key->writable)
        return ERROR_ACCESS_DENIED;
    return Modify([&](Json::Value& root) {
        Json::Value* h = FindNoCaseMutable(root, HiveName(key->hive));
        Json::Value* k = h ? FindNoCaseMutable(*h, key->path) : nullptr;
        std::string actual;
        if (!k || !FindNoCase(*k, Utf16ToUtf8(name), &actual))
            return static_cast<long>(ERROR_FILE_NOT_FOUND);
        k->removeMember(actual);
        return static_cast<long>(ERROR_SUCCESS);
    });
}

long RegDeleteKey(Hive hive, std::u16string_view path) {
    // Removes only the exact flat key. Keys whose paths begin with it are separate members and
    // stay. No handle is involved, so no writability check applies.
    return Modify([&](Json::Value& root) {
        Json::Value* h = FindNoCaseMutable(root, HiveName(hive));
        std::string actual;
        if (!h || !FindNoCase(*h, TrimSlashes(path), &actual))
            return static_cast<long>(ERROR_FILE_NOT_FOUND);
        h->removeMember(actual);
        return static_cast<long>(ERROR_SUCCESS);
    });
}

long RegCloseKey(HKEY key) {
    if (!key)
        return ERROR_INVALID_HANDLE;
    delete key;
    return ERROR_SUCCESS;
}

std::optional<std::u16string> RegReadString(Hive hive, std::u16string_view path,
                                            std::u16string_view name) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(hive, path, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    uint32_t type = 0, size = 0;
    std::optional<std::u16string> result;
    // Asks for the size first and the bytes second. Types other than REG_SZ and REG_EXPAND_SZ give
    // nullopt.
    if (RegQueryValueEx(key, name, &type, nullptr, &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
        std::vector<uint8_t> bytes(size);
        if (RegQueryValueEx(key, name, &type, bytes.data(), &size) == ERROR_SUCCESS)
            result = Utf16FromBytes(bytes.data(), size);
    }
    RegCloseKey(key);
    return result;
}

bool RegWriteString(Hive hive, std::u16string_view path, std::u16string_view name,
                    std::u16string_view value) {
    HKEY key = nullptr;
    if (RegCreateKeyEx(hive, path, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return false;
    auto bytes = Utf16Bytes(value, true);
    // The size counts the two terminator bytes.
    long rc = RegSetValueEx(key, name, REG_SZ, bytes.data(), static_cast<uint32_t>(bytes.size()));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

} // namespace platform
