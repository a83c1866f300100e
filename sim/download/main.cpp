// vigil-download-service: the vendor's download service of the simulated world, on 127.0.0.1.
//
//   vigil-download-service [--root DIR] [--port N] [--script FILE.json]
//                          [--fault PATH:KIND[:VALUE[:TIMES]]]... [--redirect PATH=URL]...
//                          [--content-location PATH=URL]... [--requests FILE]
//                          [--catalogue FILE[:FORM]] [--keep-alive-catalogue FILE[:FORM]]
//
//   --root DIR        serve the files of DIR ("/a/b.bin" is DIR/a/b.bin)
//   --port N          listen on port N (default 0: an ephemeral port)
//   --script FILE     routes and faults from a JSON file (format in DownloadScript.h)
//   --fault ...       a fault for PATH; KIND is close_after (VALUE body bytes), stall (VALUE ms),
//                     ignore_range, status (VALUE = 404, 416, 500, ...), bad_status_line,
//                     cut_header, wrong_bytes, header_apart (VALUE ms); TIMES requests (default
//                     1, -1 for all). Several faults of one path apply in order.
//   --redirect        answer PATH with 302 and "Location: URL" ("{port}" becomes the port)
//   --content-location  the same with "Content-Location: URL"
//   --requests FILE   append the bytes of every request to FILE
//   --catalogue FILE[:FORM]  serve FILE at /Zidiz/debVigilsafe.dat; FORM is plain (default),
//                     gzip or chunked_gzip (gzip behind a chunk-size line); "{port}" in the
//                     file becomes the port the service listens on
//   --keep-alive-catalogue FILE[:FORM]  the same, keeping the connection open after the answer
//
// Prints the port it listens on as one line on standard output, then serves until SIGINT or
// SIGTERM. Exit code 0 after a clean stop, 2 for bad arguments, 1 when it cannot listen.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "sim/download/DownloadScript.h"
#include "sim/download/DownloadService.h"

namespace {

int Usage(const char* why) {
    fprintf(stderr, "vigil-download-service: %s\n", why);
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

} // namespace

int main(int argc, char** argv) {
    // Blocked before any thread starts, so only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    sim::DownloadService service;
    int port = 0;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage(("missing value after " + arg).c_str());
        std::string value = argv[++i];
        std::string path, url, error;
        sim::Fault fault;
        if (arg == "--root") {
            service.SetRoot(value);
        } else if (arg == "--port") {
            port = atoi(value.c_str());
        } else if (arg == "--script") {
            if (!sim::LoadDownloadScript(value, service, error))
                return Usage(error.c_str());
        } else if (arg == "--fault") {
            if (!sim::ParseFaultFlag(value, path, fault))
                return Usage(("bad fault " + value).c_str());
            service.AddFault(path, fault);
        } else if (arg == "--redirect" || arg == "--content-location") {
            if (!SplitRedirect(value, path, url))
                return Usage(("bad redirect " + value).c_str());
            service.SetRedirect(path, url, arg == "--content-location");
        } else if (arg == "--catalogue" || arg == "--keep-alive-catalogue") {
            sim::BodyForm form;
            if (!sim::ParseCatalogueFlag(value, path, form) ||
                !sim::LoadCatalogue(path, form, arg == "--keep-alive-catalogue", service, error))
                return Usage(error.empty() ? ("bad catalogue " + value).c_str() : error.c_str());
        } else if (arg == "--requests") {
            service.SetRequestLog(value);
        } else {
            return Usage(("unknown argument " + arg).c_str());
        }
    }
    if (port < 0 || port > 65535 || !service.Start(static_cast<uint16_t>(port))) {
        fprintf(stderr, "vigil-download-service: cannot listen on port %d\n", port);
        return 1;
    }
    printf("%u\n", service.port());
    fflush(stdout);
    int received = 0;
    sigwait(&stopSignals, &received);
    service.Stop();
    return 0;
}
