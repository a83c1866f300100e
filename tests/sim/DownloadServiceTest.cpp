/*
 * Tests the download simulator: how its --fault and --catalogue texts are parsed, how a JSON
 * script is loaded into a DownloadService, the exact bytes the service sends, and the
 * vigil-download-service program run on its own. In-process tests give the service its routes,
 * faults or catalogue, call Start, then fetch with HttpRequest through Get and compare status,
 * headers and body. A fault loaded with the default count answers once, so the next request to the
 * same path gets the normal reply. Program tests start the program through ServiceProgram, read
 * the port it printed, and expect Stop to return exit code 0.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "http/HttpDownloadFile.h"
#include "http/HttpRequest.h"
#include "platform/Module.h"
#include "platform/Process.h"
#include "sim/download/DownloadScript.h"
#include "sim/download/DownloadService.h"
#include "tests/http/TestSupport.h"
#include "tests/support/ServiceProgram.h"

namespace sim {
namespace {

using http_test::ReadFile;
using http_test::TempFolder;
using http_test::WriteFile;

// Returns what HttpRequest returns, which the tests compare with HTTP statuses such as 200, 404
// and 500. The kind and code outputs are discarded, and attempts is passed through.
int Get(const std::string& url, std::string& header, std::string& body, int attempts = 1) {
    int kind = 0, code = 0;
    return http::HttpRequest(url, {}, {}, header, body, attempts, kind, code, 5000);
}

// The text is PATH:KIND, optionally followed by VALUE and TIMES. Without TIMES the count is 1, -1
// is accepted, and a kind given no value reads 0. An unknown kind, a missing kind, an empty path,
// a value that is not a number and a fifth field are all refused.
TEST(ParseFaultFlag, ReadsPathKindValueAndTimes) {
    const struct {
        const char* text;
        bool ok;
        const char* path;
        FaultKind kind;
        int64_t value;
        int times;
    } cases[] = {
        {"/a.bin:close_after:4096", true, "/a.bin", FaultKind::CloseAfterBytes, 4096, 1},
        {"/a.bin:status:404:-1", true, "/a.bin", FaultKind::Status, 404, -1},
        {"/x:ignore_range", true, "/x", FaultKind::IgnoreRange, 0, 1},
        {"/x:stall:90000:3", true, "/x", FaultKind::Stall, 90000, 3},
        {"/x:no_such_fault", false, "", FaultKind::Status, 0, 1},
        {"/x", false, "", FaultKind::Status, 0, 1},
        {":status:404", false, "", FaultKind::Status, 0, 1},
        {"/x:status:many", false, "", FaultKind::Status, 0, 1},
        {"/x:status:1:2:3", false, "", FaultKind::Status, 0, 1},
    };
    for (const auto& c : cases) {
        std::string path;
        Fault fault;
        // ASSERT so that a wrong accept or refusal stops before the outputs are read. For refused
        // texts those outputs are not checked.
        ASSERT_EQ(ParseFaultFlag(c.text, path, fault), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(path, c.path) << c.text;
        EXPECT_EQ(fault.kind, c.kind) << c.text;
        EXPECT_EQ(fault.value, c.value) << c.text;
        EXPECT_EQ(fault.times, c.times) << c.text;
    }
}

TEST(LoadDownloadScript, RoutesHeadersRedirectsAndFaults) {
    TempFolder folder;
    std::filesystem::create_directory(folder.File("files"));
    WriteFile(folder.File("files/a.bin"), "abcdef");
    // Six bytes, one of them zero, so the length constructor is needed; building from the bare
    // literal would stop at the zero byte.
    WriteFile(folder.File("catalogue.gz"), std::string("\x1f\x8b\x08\x00gz", 6));
    WriteFile(folder.File("script.json"), R"({
        "root": "files",
        "routes": {
            "/Zidiz/debVigilsafe.dat": { "file": "catalogue.gz",
                                         "headers": { "Content-Encoding": "gzip" } },
            "/hello": { "body": "hello\n", "ranges": false },
            "/old": { "status": 302,
                      "headers": { "Location": "http://127.0.0.1:{port}/a.bin" } }
        },
        "faults": { "/a.bin": [ { "kind": "status", "value": 500 } ] }
    })");
    DownloadService service;
    std::string error;
    // The script is loaded before Start, and the routes, headers and faults it sets apply once the
    // service runs.
    ASSERT_TRUE(LoadDownloadScript(folder.File("script.json"), service, error)) << error;
    ASSERT_TRUE(service.Start());

    std::string header, body;
    EXPECT_EQ(Get(service.Url("/Zidiz/debVigilsafe.dat"), header, body), 200);
    EXPECT_EQ(body, std::string("\x1f\x8b\x08\x00gz", 6));
    // The header from the script's route is sent as written, after the status line.
    EXPECT_NE(header.find("\r\nContent-Encoding: gzip"), std::string::npos);
    EXPECT_EQ(Get(service.Url("/hello"), header, body), 200);
    EXPECT_EQ(body, "hello\n");
    // The redirect lands on the file, whose first answer is the scripted 500.
    EXPECT_EQ(Get(service.Url("/old"), header, body, 2), 500);
    EXPECT_EQ(Get(service.Url("/old"), header, body, 2), 200);
    EXPECT_EQ(body, "abcdef");
    // A path that climbs above the root with ".." gets 404, so script.json beside the root is not
    // served.
    EXPECT_EQ(Get(service.Url("/../script.json"), header, body), 404);

    WriteFile(folder.File("bad.json"), R"({ "faults": { "/a": [ { "kind": "melt" } ] } })");
    // An unknown fault kind and a missing file both make loading fail.
    EXPECT_FALSE(LoadDownloadScript(folder.File("bad.json"), service, error));
    EXPECT_FALSE(LoadDownloadScript(folder.File("none.json"), service, error));
}

// A form after the last colon is split off only if it is a known form. In "C:/w/c.json",
// "/w/c.json" is not a form, so the colon stays in the name; "plain" reads as AsIs.
TEST(ParseCatalogueFlag, FileAndForm) {
    const struct {
        const char* text;
        bool ok;
        const char* file;
        BodyForm form;
    } cases[] = {
        {"c.json", true, "c.json", BodyForm::AsIs},
        {"c.json:gzip", true, "c.json", BodyForm::Gzip},
        {"c.json:chunked_gzip", true, "c.json", BodyForm::ChunkedGzip},
        {"c.json:plain", true, "c.json", BodyForm::AsIs},
        {"C:/w/c.json", true, "C:/w/c.json", BodyForm::AsIs}, // not a form: part of the name
        {":gzip", false, "", BodyForm::Gzip},
        {"", false, "", BodyForm::AsIs},
    };
    for (const auto& c : cases) {
        std::string file;
        BodyForm form;
        // form starts uninitialised and is read only for texts that parse.
        ASSERT_EQ(ParseCatalogueFlag(c.text, file, form), c.ok) << c.text;
        if (!c.ok)
            continue;
        EXPECT_EQ(file, c.file) << c.text;
        EXPECT_EQ(form, c.form) << c.text;
    }
}

// The catalogue in each form on the wire, its "{port}" filled in; the chunked form carries the
// chunk framing and no length.
TEST(DownloadService, CatalogueFormsOnTheWire) {
    TempFolder folder;
    WriteFile(folder.File("c.json"), R"({"url":"http://127.0.0.1:{port}/f"})");
    WriteFile(folder.File("script.json"),
              R"({ "catalogue": { "file": "c.json", "form": "gzip" } })");
    DownloadService service;
    std::string error;
    ASSERT_TRUE(LoadDownloadScript(folder.File("script.json"), service, error)) << error;
    ASSERT_TRUE(service.Start());
    // The expected text can only be built after Start, because "{port}" becomes the port the
    // service got.
    std::string text = R"({"url":"http://127.0.0.1:)" + std::to_string(service.port()) + R"(/f"})";
    std::string header, body;
    EXPECT_EQ(Get(service.Url(kCataloguePath), header, body), 200);
    EXPECT_EQ(body, GzipBytes(text));
    EXPECT_NE(header.find("\r\nContent-Encoding: gzip"), std::string::npos);

    // The catalogue is replaced on the running service with no restart, and the next fetch sees
    // the new form.
    ASSERT_TRUE(LoadCatalogue(folder.File("c.json"), BodyForm::ChunkedGzip, false, service, error));
    EXPECT_EQ(Get(service.Url(kCataloguePath), header, body), 200);
    std::string packed = GzipBytes(text);
    // Chunked framing: the size in hex and CRLF, the data and CRLF, then a zero-size chunk and an
    // empty line. For example, 40 packed bytes give "28\r\n" as the size line.
    char size[16];
    snprintf(size, sizeof size, "%zx\r\n", packed.size());
    EXPECT_EQ(body, size + packed + "\r\n0\r\n\r\n");
    EXPECT_NE(header.find("\r\nTransfer-Encoding: chunked"), std::string::npos);
    // A chunked reply must carry no Content-Length, or the framing would clash with a declared
    // length.
    EXPECT_EQ(header.find("Content-Length"), std::string::npos);

    ASSERT_TRUE(LoadCatalogue(folder.File("c.json"), BodyForm::AsIs, false, service, error));
    EXPECT_EQ(Get(service.Url(kCataloguePath), header, body), 200);
    EXPECT_EQ(body, text);
    // A missing catalogue file makes LoadCatalogue fail.
    EXPECT_FALSE(LoadCatalogue(folder.File("none.json"), BodyForm::AsIs, false, service, error));
}

// A script with a member of the wrong type fails with the file and the member named, never
// throws, and changes nothing in the service.
TEST(LoadDownloadScript, WrongTypesNameTheMemberAndChangeNothing) {
    const struct {
        const char* script;
        const char* named; // in the error
    } cases[] = {
        {R"({"root": 5})", "root: expected a text"},
        {R"({"routes": []})", "routes: expected an object"},
        {R"({"routes": {"/a": "body"}})", "routes./a: expected an object"},
        {R"({"routes": {"/a": {"status": "200"}}})", "routes./a.status: expected a whole number"},
        {R"({"routes": {"/a": {"status": 99999999999}}})", "routes./a.status"},
        {R"({"routes": {"/a": {"body": {}}}})", "routes./a.body: expected a text"},
        {R"({"routes": {"/a": {"ranges": "no"}}})", "routes./a.ranges: expected true or false"},
        {R"({"routes": {"/a": {"headers": {"X": 1}}}})", "routes./a.headers.X: expected a text"},
        {R"({"routes": {"/a": {"headers": ["X"]}}})", "routes./a.headers: expected an object"},
        {R"({"faults": {"/a": {"kind": "stall"}}})", "faults./a: expected a list"},
        {R"({"faults": {"/a": [7]}})", "faults./a[0]: expected an object"},
        {R"({"faults": {"/a": [{"kind": "stall", "value": "9"}]}})",
         "faults./a[0].value: expected a whole number"},
        {R"({"faults": {"/a": [{"kind": "melt"}]}})", "faults./a[0].kind: expected a fault kind"},
        {R"({"routes": {"/a": {"form": "zip"}}})", "routes./a.form: expected a body form"},
        {R"({"routes": {"/a": {"port_in_body": 1}}})",
         "routes./a.port_in_body: expected true or false"},
        {R"({"catalogue": "c.json"})", "catalogue: expected an object"},
        {R"({"catalogue": {"file": 5}})", "catalogue.file: expected a text"},
        {R"({"routes": {"/a": {}}, "catalogue": {"file": "missing.json"}})", "missing.json"},
        {R"([1, 2])", "not a JSON object"},
        {R"({"routes": )", "not valid JSON"},
    };
    // Each case gets a fresh service. The error must name the script's path and the failing
    // member. Starting the service and getting 404 on /a shows that nothing from a refused script
    // was kept, even a valid /a route read before a bad catalogue.
    TempFolder folder;
    for (const auto& c : cases) {
        WriteFile(folder.File("s.json"), c.script);
        DownloadService service;
        std::string error;
        EXPECT_FALSE(LoadDownloadScript(folder.File("s.json"), service, error)) << c.script;
        EXPECT_NE(error.find(folder.File("s.json")), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
        ASSERT_TRUE(service.Start());
        std::string header, body;
        EXPECT_EQ(Get(service.Url("/a"), header, body), 404) << c.script << ": no route was set";
    }
    DownloadService service;
    std::string error;
    EXPECT_FALSE(LoadDownloadScript(folder.File("none.json"), service, error));
    // For a missing file the message is exactly the path, ": " and the system's reason.
    EXPECT_EQ(error, folder.File("none.json") + ": " + strerror(ENOENT));
}

// Ten bytes go out and ten come back, and no byte matches the original at its place.
TEST(DownloadService, WrongBytesKeepTheLengthAndChangeEveryByte) {
    DownloadService service;
    service.SetRoute("/f", BodyRoute("0123456789"));
    // Routes and faults are set before Start; this fault's value is 0.
    service.AddFault("/f", {FaultKind::WrongBytes, 0});
    ASSERT_TRUE(service.Start());
    std::string header, body;
    EXPECT_EQ(Get(service.Url("/f"), header, body), 200);
    ASSERT_EQ(body.size(), 10u);
    for (size_t i = 0; i < body.size(); ++i)
        EXPECT_NE(body[i], "0123456789"[i]);
}

// The program, quoted for a command line; built into the same folder as this test program.
std::string ServiceCommand() {
    // The suffix is joined to the literal at compile time. QuoteArgument keeps a folder containing
    // spaces as one argument.
    return platform::QuoteArgument(platform::GetExecutableDir() +
                                   "/vigil-download-service" VIGIL_EXE_SUFFIX);
}

// The program, started as a user starts it: prints its port, serves a folder with a scripted
// fault, records the requests, and ends cleanly when asked to.
TEST(DownloadServiceProgram, ServesAFolderWithAFaultAndStopsWhenAsked) {
    TempFolder folder;
    // 100000 bytes with the connection closed after 30000, so the download must resume from byte
    // 30000. The request log shows this as "Range: bytes=30000-".
    std::string content = http_test::Pattern(100000);
    WriteFile(folder.File("f.bin"), content);
    testsupport::ServiceProgram service(ServiceCommand() + " --root " +
                                        platform::QuoteArgument(folder.path()) +
                                        " --fault /f.bin:close_after:30000 --requests " +
                                        platform::QuoteArgument(folder.File("requests.txt")));
    // A positive port shows that the program started and printed the port it listens on.
    ASSERT_GT(service.port(), 0);

    std::string local = folder.File("copy.bin");
    EXPECT_EQ(http::HttpDownloadFile(service.Url("/f.bin"), local, nullptr, nullptr, nullptr, "t",
                                     5000, 3, false, [](uint32_t) {}),
              http::kHttpDownloadComplete);
    // The copy matches byte for byte, so the resumed part joined the first part at the right
    // offset.
    EXPECT_EQ(ReadFile(local), content);
    std::string requests = ReadFile(folder.File("requests.txt"));
    EXPECT_NE(requests.find("Range: bytes=30000-\r\n"), std::string::npos);

    // Exit code 0 means the program ended cleanly when asked to stop.
    EXPECT_EQ(service.Stop(), 0);
}

// The program serves the catalogue file in each form with "{port}" filled in by the port it
// printed; kept open after the answer, the connection still gives a complete reply.
TEST(DownloadServiceProgram, ServesTheCatalogueInEachForm) {
    TempFolder folder;
    WriteFile(folder.File("c.json"), R"({"url":"http://127.0.0.1:{port}/f"})");
    const struct {
        const char* flag;
        const char* form;
    } cases[] = {
        {"--catalogue", "plain"},
        {"--catalogue", "gzip"},
        {"--catalogue", "chunked_gzip"},
        {"--keep-alive-catalogue", "gzip"},
        {"--keep-alive-catalogue", "chunked_gzip"},
    };
    // One program per flag and form. SCOPED_TRACE names the pair in any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flag) + " " + c.form);
        // The form is joined to the file with ":" and quoted as one argument, as
        // ParseCatalogueFlag expects.
        testsupport::ServiceProgram service(
            ServiceCommand() + " " + c.flag + " " +
            platform::QuoteArgument(folder.File("c.json") + ":" + c.form));
        ASSERT_GT(service.port(), 0);
        // The program fills in the port it printed, so the expected text is built from
        // service.port().
        std::string text =
            R"({"url":"http://127.0.0.1:)" + std::to_string(service.port()) + R"(/f"})";
        std::string expected = text;
        // Both gzip forms send the compressed text; plain sends it unchanged.
        if (std::string(c.form) != "plain")
            expected = GzipBytes(text);
        // Only chunked_gzip adds framing: a hex size line, the data, CRLF and the closing zero
        // chunk.
        if (std::string(c.form) == "chunked_gzip") {
            char size[16];
            snprintf(size, sizeof size, "%zx\r\n", expected.size());
            expected = size + expected + "\r\n0\r\n\r\n";
        }
        std::string header, body;
        EXPECT_EQ(Get(service.Url(std::string(kCataloguePath)), header, body), 200);
        EXPECT_EQ(body, expected);
        // Each program is stopped before the next is started, and must exit with 0.
        EXPECT_EQ(service.Stop(), 0);
    }
}

} // namespace
} // namespace sim
