#include "sim/download/DownloadRoute.h"

namespace sim {

std::optional<FaultKind> FaultKindFromName(std::string_view name) {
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

} // namespace sim
