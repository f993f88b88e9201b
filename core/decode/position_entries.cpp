// SPDX-License-Identifier: GPL-3.0-or-later
// Satellite position entries of KISS position reports.
#include "core/decode/position_entries.h"

#include "core/base/text.h"

namespace kavrell {

namespace {

// Columns of a position report's information field: "!" and the uncompressed
// APRS position "ddmm.mmN/dddmm.mmE".
constexpr TextColumns kInfoLatitude{2, 2};
constexpr TextColumns kInfoLatitudeHemisphere{9, 1};
constexpr TextColumns kInfoLongitude{11, 3};
constexpr TextColumns kInfoLongitudeHemisphere{19, 1};

}  // namespace

std::string_view Cut(std::string_view entry, TextColumns c) { return *SubText(entry, c.start, c.length); }

void AppendSatPosition(Workspace& ws, std::string_view time, std::string_view info, std::string_view predictedLatitude,
                       std::string_view predictedLongitude) {
    static constexpr std::string_view kDegree = "\xB0";
    ws.SatPositionList.append({time, " : SAT: ", predictedLatitude, " | ", predictedLongitude,
                               " |  POS: ", Cut(info, kInfoLatitude), kDegree, Cut(info, kInfoLatitudeHemisphere),
                               " | ", Cut(info, kInfoLongitude), kDegree, Cut(info, kInfoLongitudeHemisphere)});
}

}  // namespace kavrell
