#pragma once
// What the catalogue tests share: a download service on loopback with a folder of files, a
// catalogue pointed at it with its own temporary folder, the workflow messages it posts, and
// the diagnostic log read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/Catalogue.h"
#include "app/WorkflowMessage.h"
#include "sim/download/DownloadService.h"
#include "tests/http/TestSupport.h"

namespace catalogue_test {

// One posted record, compared whole.
struct Message {
    int32_t code, error, type, progress, extra;
    bool operator==(const Message&) const = default;
};
void PrintTo(const Message& m, std::ostream* out);

class CatalogueWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Serves `text` as the catalogue ("{port}" becomes the service's port).
    void ServeCatalogue(std::string text, sim::BodyForm form = sim::BodyForm::AsIs,
                        bool keepOpen = false);
    // A file of the served folder, at "/" + name.
    void ServeFile(const std::string& name, std::string_view bytes);
    std::string FileUrl(const std::string& name) const { return service.Url("/" + name); }

    // Runs the query on its worker thread and waits for DEF_MESS_QUERYURL_END; its error, or 1
    // when none arrived in time.
    int32_t Query();
    // Pumps the message queue until a record with `code` arrived or `timeoutMs` passed.
    bool WaitForCode(int32_t code, int timeoutMs = 20000);
    // Dispatches what is queued and hands out every record received so far (and forgets them).
    std::vector<Message> TakeMessages();
    // The log lines of the catalogue: without the "MESS" lines of posted records and the HTTP
    // client's note of a header that came alone.
    std::vector<std::string> CatalogueLogLines() const;

    std::unique_ptr<app::Catalogue> MakeCatalogue();

    http_test::TempFolder folder;
    std::string served; // the folder of the download service
    std::string dltemp; // the catalogue's temporary folder
    std::unique_ptr<http_test::LogCapture> log;
    sim::DownloadService service;
    std::unique_ptr<app::Catalogue> catalogue;
    std::vector<uint32_t> waits; // the download's pauses between attempts, recorded instead

private:
    platform::HWND window_ = 0;
    std::vector<Message> received_;
};

// The MD5 of some bytes, as the catalogue writes it.
std::string Md5Of(std::string_view bytes);

} // namespace catalogue_test
