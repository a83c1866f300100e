#pragma once
// The simulated world of the PC-side tests: the download service on loopback serving the sample
// catalogue and its files, a catalogue loaded from it into a temporary program folder, the
// registry stand-in and the stand-ins' script in that folder, and the records the stand-ins leave.
#include <json/json.h>
#include <memory>
#include <string>
#include <vector>

#include "app/Catalogue.h"
#include "app/SuiteRegistration.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Services.h"
#include "sim/download/DownloadScript.h"
#include "sim/download/DownloadService.h"
#include "tests/support/RegistryValuesSetAside.h"
#include "tests/support/TempDir.h"

namespace testsupport {

inline std::string SampleWorldFolder() {
    return VIGIL_BINARY_DIR "/sim/world";
}

// A path with '/' for every separator: a program reports its folder with the system's own.
inline std::string ForwardSlashes(std::string path) {
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

class SimWorld {
public:
    SimWorld() {
        ClearSystemState();
        platform::CreateDirectory(exeDir());
        service_.SetRoot(SampleWorldFolder());
        std::string error;
        loadedService_ = sim::LoadCatalogue(SampleWorldFolder() + "/catalogue.json",
                                            sim::BodyForm::AsIs, false, service_, error) &&
                         service_.Start();
        app::CatalogueOptions options;
        options.url = service_.Url(sim::kCataloguePath);
        options.tempFolder = tempFolder();
        options.downloadSleep = [](uint32_t) {};
        catalogue_ = std::make_unique<app::Catalogue>(options);
    }

    ~SimWorld() { ClearSystemState(); }
    SimWorld(const SimWorld&) = delete;
    SimWorld& operator=(const SimWorld&) = delete;

    // The program's folder and its temporary folder.
    std::string exeDir() const { return dir_ / "program"; }
    std::string tempFolder() const { return exeDir() + "/dltemp"; }
    std::string path(const std::string& name) const { return dir_ / name; }

    bool serviceRunning() const { return loadedService_; }
    sim::DownloadService& service() { return service_; }
    app::Catalogue& catalogue() { return *catalogue_; }
    // Fetches the catalogue synchronously; true when it loaded.
    bool LoadCatalogue() {
        catalogue_->QuaryDownloadURL();
        return catalogue_->loaded();
    }

    // Writes the stand-ins' script; each program's record goes to path(program + ".jsonl").
    void Script(Json::Value script) {
        for (const char* program : {"setup", "driver", "suite"})
            script[program]["record"] = path(std::string(program) + ".jsonl");
        Json::StreamWriterBuilder writer;
        platform::WriteFileAtomically(path("script.json"), Json::writeString(writer, script));
    }
    // The runs a stand-in recorded, oldest first.
    std::vector<Json::Value> Records(const std::string& program) const {
        std::vector<Json::Value> runs;
        std::string text = platform::ReadWholeFile(path(program + ".jsonl")).value_or("");
        Json::CharReaderBuilder builder;
        std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            Json::Value run;
            std::string errors;
            if (reader->parse(text.data() + start, text.data() + end, &run, &errors))
                runs.push_back(run);
        }
        return runs;
    }

private:
    // On Windows the services and the registry are the system's, shared by every test: each
    // world starts and ends without the Apple support (the suite's registration is set aside
    // below). Elsewhere every world has a stand-in of its own.
    static void ClearSystemState() {
#ifdef _WIN32
        platform::RemoveService(u"Apple Mobile Device");
        for (auto key : {u"SOFTWARE\\Apple Inc.\\Apple Mobile Device Support",
                         u"SOFTWARE\\Apple Inc.\\Apple Application Support"})
            platform::RegDeleteKey(platform::Hive::LocalMachine, key);
#endif
    }

    TempDir dir_;
    ScopedEnv registry_{"VIGIL_REGISTRY", dir_ / "registry.json"};
    ScopedEnv script_{"VIGIL_SIM_SCRIPT", dir_ / "script.json"};
    ScopedEnv appdata_{"VIGIL_APPDATA", dir_ / "appdata"};
    // The setup stand-in writes the suite's registration; the system's own is put back after.
    RegistryValuesSetAside suiteValues_{app::kSuiteKey,
                                        {app::kSuiteInstallPathValue, app::kSuiteMainFileValue}};
    sim::DownloadService service_;
    bool loadedService_ = false;
    std::unique_ptr<app::Catalogue> catalogue_;
};

} // namespace testsupport
