// vigil-sample-catalogue: writes the sample catalogue of the simulated download service and the
// folder of files it names, with the files' real MD5s, so the digests never go stale.
//
//   vigil-sample-catalogue TEMPLATE.json OUT_DIR KEY=FILE...
//
// Each FILE is copied to OUT_DIR under its own name and becomes "dlurl"[KEY] = {"url":
// "http://127.0.0.1:{port}/NAME", "md5": its MD5}; the download service replaces "{port}" when
// it serves the catalogue. The template's other members are kept; OUT_DIR/catalogue.json is
// the result. Exit code 0, or 1 with a reason on standard error.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <json/json.h>
#include <string>

#include "platform/Md5.h"

namespace {

int Fail(const std::string& why) {
    fprintf(stderr, "vigil-sample-catalogue: %s\n", why.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage =
        "usage: vigil-sample-catalogue TEMPLATE.json OUT_DIR KEY=FILE...";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        printf("%s\n", kUsage);
        return 0;
    }
    if (argc < 3) {
        fprintf(stderr, "vigil-sample-catalogue: expected TEMPLATE.json and OUT_DIR\n%s\n", kUsage);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    Json::Value catalogue;
    Json::CharReaderBuilder reader;
    std::string errors;
    if (!in || !Json::parseFromStream(reader, in, &catalogue, &errors) || !catalogue.isObject())
        return Fail(std::string("cannot read the template ") + argv[1] + " " + errors);
    std::filesystem::path out = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    Json::Value dlurl(Json::objectValue);
    for (int i = 3; i < argc; ++i) {
        std::string entry = argv[i];
        size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0 || eq + 1 == entry.size())
            return Fail("not KEY=FILE: " + entry);
        std::string key = entry.substr(0, eq);
        std::filesystem::path file = entry.substr(eq + 1);
        std::string name = file.filename().string();
        std::filesystem::copy_file(file, out / name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec)
            return Fail("cannot copy " + file.string() + ": " + ec.message());
        std::string md5 = platform::FileMd5((out / name).string());
        if (md5.empty())
            return Fail("cannot read " + (out / name).string());
        dlurl[key]["url"] = "http://127.0.0.1:{port}/" + name;
        dlurl[key]["md5"] = md5;
    }
    catalogue["dlurl"] = dlurl;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    writer["emitUTF8"] = true;
    std::ofstream result(out / "catalogue.json", std::ios::binary | std::ios::trunc);
    result << Json::writeString(writer, catalogue) << "\n";
    result.close();
    if (!result)
        return Fail("cannot write " + (out / "catalogue.json").string());
    return 0;
}
