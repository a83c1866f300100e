#include "app/CatalogueText.h"

#include <zlib.h>

#include "app/Catalogue.h"
#include "app/CatalogueParse.h"
#include "http/HttpRequest.h"

namespace app {

namespace {

constexpr int kAttempts = 3;
constexpr int kTimeoutMs = 3000;
constexpr size_t kInflateChunk = 16384;
constexpr int kAutoDetectWindowBits = 47; // 15 window bits + 32: gzip or zlib header detected
constexpr size_t kChunkLineSearch = 50;

enum class Inflated { Ok, Failed, TooLarge };

// Inflates a whole gzip or zlib stream in output pieces of kInflateChunk bytes.
Inflated Inflate(std::string_view input, size_t limit, std::string& out) {
    out.clear();
    z_stream stream{};
    if (inflateInit2(&stream, kAutoDetectWindowBits) != Z_OK)
        return Inflated::Failed;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    char piece[kInflateChunk];
    int status = Z_OK;
    Inflated result = Inflated::Failed;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(piece);
        stream.avail_out = sizeof piece;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(piece, sizeof piece - stream.avail_out);
        if (out.size() > limit) {
            result = Inflated::TooLarge;
            break;
        }
        if (status == Z_STREAM_END) {
            result = Inflated::Ok;
            break;
        }
        // Any error, or input that ends before the stream does, is a failure.
        if (status != Z_OK || (stream.avail_in == 0 && stream.avail_out != 0))
            break;
    }
    inflateEnd(&stream);
    if (result != Inflated::Ok)
        out.clear();
    return result;
}

} // namespace

const http::HttpHeaders& CatalogueRequestHeaders() {
    // Never destroyed: the query runs on a detached worker that may still be sending when the
    // program ends and its static objects go.
    static const http::HttpHeaders& kHeaders = *new http::HttpHeaders{
        {"Accept", "*/*"},
        {"Accept-Language", "zh-cn"},
        {"Accept-Encoding", "gzip, deflate"},
        {"User-Agent", std::string(kCatalogueUserAgent)},
        {"Pragma", "no-cache"},
        {"Cache-Control", "no-cache"},
        {"Connection", "Keep-Alive"},
    };
    return kHeaders;
}

std::string DecodeCatalogueBody(std::string_view header, std::string_view body, size_t limit) {
    std::string text;
    if (header.find("gzip") != std::string_view::npos) {
        Inflated result = Inflate(body, limit, text);
        if (result == Inflated::Failed) {
            // A body that begins with a chunk-size line: the data starts after its "\r\n".
            size_t line = body.substr(0, kChunkLineSearch).find("\r\n");
            if (line != std::string_view::npos)
                Inflate(body.substr(line + 2), limit, text);
        }
        if (text.size() < 3)
            return {};
    } else {
        text.assign(body);
    }
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    size_t zero = text.find('\0');
    if (zero != std::string::npos)
        text.resize(zero);
    return text;
}

int HttpGetText(const std::string& url, std::string& text) {
    text.clear();
    std::string header, body;
    int failKind = 0, failCode = 0;
    int status = http::HttpRequest(url, CatalogueRequestHeaders(), {}, header, body, kAttempts,
                                   failKind, failCode, kTimeoutMs);
    if (status != 200)
        return status;
    text = DecodeCatalogueBody(header, body, kMaxCatalogueBytes);
    return status;
}

} // namespace app
