// vigil-download-service: the vendor's download service of the simulated world, on 127.0.0.1.
// Prints the port it listens on as one line on standard output, then serves until it is asked
// to end: SIGINT or SIGTERM, or on Windows a quit message or the console's stop. Exit code 0
// after a clean stop (or --help), 2 for bad arguments, 1 when it cannot listen.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/MessageQueue.h"
#include "sim/download/DownloadScript.h"
#include "sim/download/DownloadService.h"

namespace {

constexpr const char* kUsage =
    "usage: vigil-download-service [--root DIR] [--port N] [--script FILE.json]\n"
    "                              [--fault PATH:KIND[:VALUE[:TIMES]]]... [--redirect "
    "PATH=URL]...\n"
    "                              [--content-location PATH=URL]... [--requests FILE]\n"
    "                              [--catalogue FILE[:FORM]] [--keep-alive-catalogue FILE[:FORM]]\n"
    "\n"
    "  --root DIR        serve the files of DIR (\"/a/b.bin\" is DIR/a/b.bin); DIR must exist\n"
    "  --port N          listen on port N, 0-65535 (default 0: an ephemeral port)\n"
    "  --script FILE     routes and faults from a JSON file\n"
    "  --fault ...       a fault for PATH; KIND is close_after (VALUE body bytes), stall (VALUE\n"
    "                    ms), ignore_range, status (VALUE = 404, 416, 500, ...), bad_status_line,\n"
    "                    cut_header, wrong_bytes, header_apart (VALUE ms); TIMES requests\n"
    "                    (default 1, -1 for all). Several faults of one path apply in order.\n"
    "  --redirect        answer PATH with 302 and \"Location: URL\" (\"{port}\" becomes the port)\n"
    "  --content-location  the same with \"Content-Location: URL\"\n"
    "  --requests FILE   append the bytes of every request to FILE\n"
    "  --catalogue FILE[:FORM]  serve FILE at /Zidiz/debVigilsafe.dat; FORM is plain (default),\n"
    "                    gzip or chunked_gzip (gzip behind a chunk-size line); \"{port}\" in the\n"
    "                    file becomes the port the service listens on\n"
    "  --keep-alive-catalogue FILE[:FORM]  the same, keeping the connection open after the answer\n"
    "  --help            this text\n"
    "\n"
    "Prints the port, then serves until SIGINT or SIGTERM (Windows: a quit message).\n";

int Usage(const std::string& why) {
    fprintf(stderr, "vigil-download-service: %s\n(--help shows the usage)\n", why.c_str());
    return 2;
}

bool SplitRedirect(const std::string& text, std::string& path, std::string& url) {
    size_t eq = text.find('=');
    if (eq == std::string::npos || eq == 0)
        return false;
    path = text.substr(0, eq);
    url = text.substr(eq + 1);
    return true;
}

// A port number: decimal digits only, 0 to 65535.
bool ParsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(text);
    return port <= 65535;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "--help") == 0 || strcmp(argv[i], "-h") == 0) {
            fputs(kUsage, stdout);
            return 0;
        }
    }
    // A request to end becomes the quit message that ends the loop below.
    platform::QuitOnTerminationSignals(0);

    sim::DownloadService service;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg != "--root" && arg != "--port" && arg != "--script" && arg != "--fault" &&
            arg != "--redirect" && arg != "--content-location" && arg != "--requests" &&
            arg != "--catalogue" && arg != "--keep-alive-catalogue")
            return Usage("unknown argument " + arg);
        if (i + 1 >= argc)
            return Usage("missing value after " + arg);
        std::string value = argv[++i];
        std::string path, url, error;
        sim::Fault fault;
        if (arg == "--root") {
            std::error_code error;
            std::filesystem::file_status status = std::filesystem::status(value, error);
            if (error)
                return Usage("--root " + value + ": " + error.message());
            if (!std::filesystem::is_directory(status))
                return Usage("--root " + value + ": not a folder");
            service.SetRoot(value);
        } else if (arg == "--port") {
            if (!ParsePort(value, port))
                return Usage("--port " + value + ": not a port number (0 to 65535)");
        } else if (arg == "--script") {
            if (!sim::LoadDownloadScript(value, service, error))
                return Usage("--script " + error);
        } else if (arg == "--fault") {
            if (!sim::ParseFaultFlag(value, path, fault))
                return Usage("--fault " + value + ": not PATH:KIND[:VALUE[:TIMES]]");
            service.AddFault(path, fault);
        } else if (arg == "--redirect" || arg == "--content-location") {
            if (!SplitRedirect(value, path, url))
                return Usage(arg + " " + value + ": not PATH=URL");
            service.SetRedirect(path, url, arg == "--content-location");
        } else if (arg == "--catalogue" || arg == "--keep-alive-catalogue") {
            sim::BodyForm form;
            if (!sim::ParseCatalogueFlag(value, path, form) ||
                !sim::LoadCatalogue(path, form, arg == "--keep-alive-catalogue", service, error))
                return Usage(arg + " " + value + ": " +
                             (error.empty() ? "not FILE[:plain|gzip|chunked_gzip]" : error));
        } else if (arg == "--requests") {
            // Opened once here, so a file that cannot be written is named at the start.
            FILE* log = fopen(value.c_str(), "ab");
            if (!log)
                return Usage("--requests " + value + ": " + strerror(errno));
            fclose(log);
            service.SetRequestLog(value);
        }
    }
    if (!service.Start(static_cast<uint16_t>(port))) {
        fprintf(stderr, "vigil-download-service: cannot listen on 127.0.0.1 port %d: %s\n", port,
                std::system_category().message(service.startError()).c_str());
        return 1;
    }
    // The message queue of this thread exists before the port is shown, so a request to end that
    // follows the port line finds it.
    platform::MSG msg;
    platform::PeekMessage(&msg);
    printf("%u\n", service.port());
    fflush(stdout);
    while (platform::GetMessage(&msg))
        platform::DispatchMessage(&msg);
    service.Stop();
    return 0;
}
