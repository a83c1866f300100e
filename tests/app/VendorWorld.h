#pragma once
// The vendor's side of a workflow test: the download service on loopback serving the sample
// catalogue and its files, and the stand-in suite, setup and driver told what to do through a
// script, all under one temporary folder.
#include <string>

#include <json/json.h>

#include "sim/download/DownloadService.h"
#include "tests/support/RegistryValuesSetAside.h"

namespace wftest {

struct VendorOptions {
    bool dlappdevice = true; // "dlappdevice" "1"
    int suiteExit = 0;       // what the stand-in suite answers
};

class VendorWorld {
public:
    // Serves the sample world of this build (build/sim/world: the sample catalogue with the
    // stand-in setup and driver and the packages), with "dlappdevice" as asked. Writes the
    // stand-ins' script into folder and sets VIGIL_SIM_SCRIPT and VIGIL_APPDATA for the programs
    // the workflow runs.
    VendorWorld(const std::string& folder, const VendorOptions& options = {});

    std::string CatalogueUrl() const;
    // Every line the stand-in wrote to its record ("setup", "driver", "suite"), parsed.
    Json::Value Records(const std::string& program) const;
    // Where the stand-in setup installs the suite.
    std::string SuiteFolder() const { return folder_ + "/suite"; }

    sim::DownloadService service;

private:
    // The stand-in setup writes the suite's registration; on Windows that is the system's
    // registry, so what was there before is put back at the end.
    testsupport::RegistryValuesSetAside suiteValues_;
    std::string folder_;
};

// The build folder (VIGIL_BINARY_DIR, else the one this was built in).
std::string BinaryDir();

} // namespace wftest
