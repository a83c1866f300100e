/*
 * Sets up and takes down what every catalogue test shares: a fresh message queue, a captured log,
 * a served folder behind a started download service, a window whose procedure collects workflow
 * records, and a catalogue aimed at that service. Records reach received_ only through that
 * procedure, so tests see them only after pumping the queue on this thread with WaitForCode, Query
 * or TakeMessages. TearDown undoes SetUp in reverse: it ends the catalogue before the service
 * stops and dispatches leftover records so each is freed.
 */
#include "tests/app/CatalogueWorld.h"

#include <filesystem>
#include <ostream>

#include "platform/Md5.h"
#include "platform/MessageQueue.h"

namespace catalogue_test {

namespace {
// Identifies the give-up timer on window_; WaitForCode compares it against the wParam of WM_TIMER.
constexpr uintptr_t kGiveUpTimer = 77;
} // namespace

void PrintTo(const Message& m, std::ostream* out) {
    *out << "{" << m.code << ", " << m.error << ", " << m.type << ", " << m.progress << ", "
         << m.extra << "}";
}

std::string Md5Of(std::string_view bytes) {
    platform::Md5Digest digest;
    digest.Update(bytes);
    return digest.Finish();
}

void CatalogueWorld::SetUp() {
    platform::ResetMessageQueue();
    log = std::make_unique<http_test::LogCapture>();
    served = folder.File("served");
    dltemp = folder.File("dltemp");
    std::filesystem::create_directory(served);
    window_ = platform::RegisterWindow(
        [this](platform::HWND, uint32_t msg, platform::WPARAM wp, platform::LPARAM lp) {
            // Only records posted with kWorkflowRecordOwned are adopted; the unique_ptr frees each
            // one after its five fields are copied, and every message is answered with 0.
            if (msg == app::WM_INSTALL_MSG && wp == app::kWorkflowRecordOwned) {
                // The receiver owns the record.
                std::unique_ptr<app::WorkflowMessage> record(
                    reinterpret_cast<app::WorkflowMessage*>(lp));
                received_.push_back(
                    {record->code, record->error, record->type, record->progress, record->extra});
            }
            return platform::LRESULT{0};
        });
    app::SetWorkflowTarget(window_, app::WM_INSTALL_MSG);
    service.SetRoot(served);
    // ASSERT_TRUE returns from SetUp on failure, so a service that does not start leaves catalogue
    // null.
    ASSERT_TRUE(service.Start());
    catalogue = MakeCatalogue();
}

void CatalogueWorld::TearDown() {
    catalogue.reset(); // waits for a query still running, before the service goes
    service.Stop();
    app::SetWorkflowTarget(0, app::WM_INSTALL_MSG);
    // Dispatching what is still queued runs the window procedure on each posted record, which
    // frees it.
    TakeMessages();
    platform::ResetMessageQueue();
    log.reset();
}

std::unique_ptr<app::Catalogue> CatalogueWorld::MakeCatalogue() {
    app::CatalogueOptions options;
    options.url = service.Url(sim::kCataloguePath);
    options.tempFolder = dltemp;
    options.downloadSleep = [this](uint32_t ms) { waits.push_back(ms); };
    return std::make_unique<app::Catalogue>(std::move(options));
}

void CatalogueWorld::ServeCatalogue(std::string text, sim::BodyForm form, bool keepOpen) {
    service.SetRoute(std::string(sim::kCataloguePath),
                     sim::CatalogueRoute(std::move(text), form, keepOpen));
}

void CatalogueWorld::ServeFile(const std::string& name, std::string_view bytes) {
    http_test::WriteFile(served + "/" + name, bytes);
}

int32_t CatalogueWorld::Query() {
    catalogue->StartCatalogueQuery();
    // On a timeout the result is 1; otherwise it is the error of the first DEF_MESS_QUERYURL_END
    // still held, which may belong to an earlier query if its records were not taken.
    if (!WaitForCode(app::DEF_MESS_QUERYURL_END))
        return 1;
    for (const Message& m : received_)
        if (m.code == app::DEF_MESS_QUERYURL_END)
            return m.error;
    return 1;
}

bool CatalogueWorld::WaitForCode(int32_t code, int timeoutMs) {
    auto arrived = [&] {
        for (const Message& m : received_)
            if (m.code == code)
                return true;
        return false;
    };
    platform::SetTimer(window_, kGiveUpTimer, static_cast<uint32_t>(timeoutMs));
    platform::MSG msg;
    while (!arrived() && platform::GetMessage(&msg)) {
        if (msg.message == platform::WM_TIMER && msg.wParam == kGiveUpTimer)
            break;
        platform::DispatchMessage(&msg);
    }
    platform::KillTimer(window_, kGiveUpTimer);
    return arrived();
}

std::vector<Message> CatalogueWorld::TakeMessages() {
    platform::MSG msg;
    while (platform::PeekMessage(&msg))
        platform::DispatchMessage(&msg);
    std::vector<Message> out;
    // received_ is left empty, so a later WaitForCode only matches records posted after this call.
    out.swap(received_);
    return out;
}

std::vector<std::string> CatalogueWorld::CatalogueLogLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : log->Lines())
        if (line.rfind("MESS ", 0) != 0 && line != "Send Get Only Head !!!")
            lines.push_back(line);
    return lines;
}

} // namespace catalogue_test
