/*
 * Builds the download service's answers and turns scenario words into fault kinds and body forms.
 * BodyRoute makes a plain in-memory answer, and CatalogueRoute builds on it with ranges turned
 * off, "{port}" substituted in the body and the chosen form. GzipBytes compresses with zlib in a
 * single pass. Unknown names give nullopt, leaving the caller to decide how to report them.
 */
#include "sim/download/DownloadRoute.h"

#include <zlib.h>

namespace sim {

std::optional<FaultKind> FaultKindFromName(std::string_view name) {
    // Names are matched exactly and case-sensitively by a linear scan over the eight entries.
    static const std::pair<std::string_view, FaultKind> kNames[] = {
        {"close_after", FaultKind::CloseAfterBytes},   {"stall", FaultKind::Stall},
        {"ignore_range", FaultKind::IgnoreRange},      {"status", FaultKind::Status},
        {"bad_status_line", FaultKind::BadStatusLine}, {"cut_header", FaultKind::CutHeader},
        {"wrong_bytes", FaultKind::WrongBytes},        {"header_apart", FaultKind::HeaderApart},
    };
    for (const auto& [text, kind] : kNames)
        if (text == name)
            return kind;
    return std::nullopt;
}

Route BodyRoute(std::string body, int status, bool ranges) {
    Route route;
    route.status = status;
    route.body = std::move(body);
    route.ranges = ranges;
    return route;
}

std::optional<BodyForm> BodyFormFromName(std::string_view name) {
    if (name == "plain")
        return BodyForm::AsIs;
    if (name == "gzip")
        return BodyForm::Gzip;
    if (name == "chunked_gzip")
        return BodyForm::ChunkedGzip;
    return std::nullopt;
}

Route CatalogueRoute(std::string text, BodyForm form, bool keepOpen) {
    // With ranges off, the catalogue is always sent whole with status 200.
    Route route = BodyRoute(std::move(text), 200, false);
    route.form = form;
    route.portInBody = true;
    route.keepOpen = keepOpen;
    return route;
}

std::string GzipBytes(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits + 16: a gzip header and trailer around the deflate data.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // A single Z_FINISH call needs room for all of the output at once: deflateBound gives the
    // worst case for this stream, plus 32 bytes of margin.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Any result other than Z_STREAM_END yields an empty string, as a failed init does; empty
    // input still produces a complete gzip stream of header and trailer.
    int status = deflate(&stream, Z_FINISH);
    // total_out counts only the bytes written, trimming the unused tail of the buffer.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return status == Z_STREAM_END ? out : std::string();
}

} // namespace sim
