#include "tests/app/VendorWorld.h"

#include <sstream>

#include "app/SuiteRegistration.h"
#include "platform/Environment.h"
#include "platform/Files.h"

namespace wftest {

std::string BinaryDir() {
    auto dir = platform::GetEnvironmentVariable("VIGIL_BINARY_DIR");
    // A set, non-empty VIGIL_BINARY_DIR wins, while an unset or empty one falls back to the
    // compiled-in default.
    return dir && !dir->empty() ? *dir : VIGIL_BINARY_DIR_DEFAULT;
}

namespace {

// Any parse failure returns a null value instead of reporting the errors, so a missing catalogue
// or a malformed record line shows up as null.
Json::Value ParseJson(const std::string& text) {
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        return Json::Value();
    return value;
}

} // namespace

// suiteValues_ is declared before folder_, so the suite's registry values are set aside before
// anything else in this constructor runs.
VendorWorld::VendorWorld(const std::string& folder, const VendorOptions& options)
    : suiteValues_(app::kSuiteKey, {app::kSuiteInstallPathValue, app::kSuiteMainFileValue}),
      folder_(folder) {
    // The sample world is only read: downloads land in the program's own folder.
    std::string sample = BinaryDir() + "/sim/world";
    // A missing catalogue reads as "" and parses to null. Assigning a key then turns it into an
    // object holding only "dlappdevice".
    Json::Value catalogue =
        ParseJson(platform::ReadWholeFile(sample + "/catalogue.json").value_or(""));
    catalogue["dlappdevice"] = options.dlappdevice ? "1" : "0";
    service.SetRoot(sample);
    // This route serves the edited catalogue text at the catalogue path in place of the file under
    // the sample root.
    service.SetRoute(std::string(sim::kCataloguePath),
                     sim::CatalogueRoute(Json::FastWriter().write(catalogue), sim::BodyForm::AsIs));
    service.Start();

    Json::Value script;
    script["setup"]["record"] = folder + "/setup.records";
    // SuiteFolder reads folder_, which the initializer list has already set.
    script["setup"]["installPath"] = SuiteFolder();
    script["setup"]["version"] = "2, 0, 8, 0";
    script["driver"]["record"] = folder + "/driver.records";
    script["suite"]["record"] = folder + "/suite.records";
    script["suite"]["exit"] = options.suiteExit;
    platform::WriteFileAtomically(folder + "/script.json", Json::StyledWriter().write(script));
    platform::SetEnvironmentVariable("VIGIL_SIM_SCRIPT", folder + "/script.json");
    platform::SetEnvironmentVariable("VIGIL_APPDATA", folder + "/appdata");
}

std::string VendorWorld::CatalogueUrl() const {
    return service.Url(sim::kCataloguePath);
}

// A missing record file gives an empty array, and blank lines are skipped rather than appended as
// null.
Json::Value VendorWorld::Records(const std::string& program) const {
    Json::Value records(Json::arrayValue);
    std::istringstream lines(
        platform::ReadWholeFile(folder_ + "/" + program + ".records").value_or(""));
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty())
            records.append(ParseJson(line));
    return records;
}

} // namespace wftest
