#pragma once
// Scripts for the download service: a JSON file of routes and faults, and the command-line form
// of one fault.
//
// {
//   "root": "files",                                  // relative to the script's folder
//   "routes": {
//     "/Zidiz/debVigilsafe.dat": { "file": "catalogue.gz",
//                                  "headers": { "Content-Encoding": "gzip" } },
//     "/hello.txt": { "body": "hello\n", "ranges": false, "content_length": false },
//     "/alive.txt": { "body": "hi", "keep_open": true },
//     "/news.json": { "body": "...", "form": "chunked_gzip", "port_in_body": true,
//                     "keep_open": true },
//     "/old.bin":   { "status": 302,
//                     "headers": { "Location": "http://127.0.0.1:{port}/new.bin" } }
//   },
//   "catalogue": { "file": "catalogue.json", "form": "gzip", "keep_open": false },
//   "faults": {
//     "/new.bin": [ { "kind": "close_after", "value": 4096, "times": 1 },
//                   { "kind": "status", "value": 500 } ]
//   }
// }
#include <string>
#include <string_view>

#include "sim/download/DownloadService.h"

namespace sim {

// Applies the script to the service; false with a reason naming the file (and the member of the
// wrong type) when it cannot be read, does not parse or holds a member of another type than the
// one shown above. A script that fails changes nothing.
bool LoadDownloadScript(const std::string& file, DownloadService& service, std::string& error);

// Serves the catalogue file at kCataloguePath in the given form ("{port}" in it becomes the
// service's port); false with a reason when it cannot be read or is empty.
bool LoadCatalogue(const std::string& file, BodyForm form, bool keepOpen, DownloadService& service,
                   std::string& error);

// "FILE[:FORM]" with FORM one of plain, gzip, chunked_gzip (default plain).
bool ParseCatalogueFlag(std::string_view text, std::string& file, BodyForm& form);

// "PATH:KIND[:VALUE[:TIMES]]", e.g. "/a.bin:close_after:4096:1" or "/a.bin:status:404:-1".
bool ParseFaultFlag(std::string_view text, std::string& path, Fault& fault);

} // namespace sim
