// The registry stand-in's file format on arbitrary bytes: every operation on the file must answer
// without crashing or throwing, and a write that fails must leave the file's bytes as they were.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "platform/Files.h"
#include "platform/Registry.h"

namespace {

// One folder for the whole run, made on first use and removed at exit: every input is written to
// the same file. Only the fuzzing thread touches it.
struct RunFolder {
    RunFolder() {
        char pattern[] = "/tmp/vigil-fuzz-registry-XXXXXX";
        if (mkdtemp(pattern))
            folder = pattern;
        file = folder + "/registry.json";
        setenv("VIGIL_REGISTRY", file.c_str(), 1);
    }
    ~RunFolder() {
        unlink(file.c_str());
        unlink((file + ".lock").c_str());
        rmdir(folder.c_str());
    }
    std::string folder = "/tmp";
    std::string file;
};

const std::string& RegistryFile() {
    static RunFolder run;
    return run.file;
}

void Check(bool condition) {
    if (!condition)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace platform;
    const std::string& file = RegistryFile();
    std::string input(reinterpret_cast<const char*>(data), size);
    if (!WriteFileAtomically(file, input))
        return 0;

    const char16_t* keys[] = {u"K", u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support"};
    const char16_t* names[] = {u"V", u"InstallDir"};
    for (const char16_t* path : keys) {
        for (Hive hive : {Hive::LocalMachine, Hive::CurrentUser}) {
            HKEY key = nullptr;
            if (RegOpenKeyEx(hive, path, KEY_READ, &key) == ERROR_SUCCESS) {
                for (const char16_t* name : names) {
                    uint32_t type = 0, needed = 0;
                    RegQueryValueEx(key, name, &type, nullptr, &needed);
                    char buffer[64];
                    uint32_t room = sizeof buffer;
                    RegQueryValueEx(key, name, &type, buffer, &room);
                    Check(room <= sizeof buffer || needed == room);
                }
                RegCloseKey(key);
            }
            for (const char16_t* name : names) {
                RegReadString(hive, path, name);
                RegReadDword(hive, path, name);
            }
        }
    }
    // The first write: when it fails, nothing may have touched the file.
    bool wrote = RegWriteString(Hive::LocalMachine, u"K", u"V", u"fuzz");
    if (!wrote) {
        Check(ReadWholeFile(file) == input);
        return 0;
    }
    Check(RegReadString(Hive::LocalMachine, u"K", u"V") == std::u16string(u"fuzz"));
    Check(RegWriteDword(Hive::CurrentUser, u"K", u"D", 7));
    Check(RegReadDword(Hive::CurrentUser, u"K", u"D") == 7u);
    HKEY key = nullptr;
    if (RegOpenKeyEx(Hive::LocalMachine, u"K", KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        Check(RegDeleteValue(key, u"V") == ERROR_SUCCESS);
        RegCloseKey(key);
    }
    RegDeleteKey(Hive::CurrentUser, u"K");
    return 0;
}
