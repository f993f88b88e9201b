// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed-column layout of the two position lists, in one place: the KISS
// reader writes the satellite position entries, the deviation charts and the
// exports cut both lists at these columns. Columns count from 1, as SubText
// does.
#pragma once

#include <string_view>

#include "core/store/workspace.h"

namespace kavrell {

struct TextColumns {
    int start;
    int length;
};

// SatPositionList: the predicted position of the latest metadata frame beside
// the position a KISS position report gave, e.g.
//   "2017/05/17 21:30:00.000 UTC : SAT: 0040.00N | 0010.00E |  POS: 40°N | 010°E"
// The columns hold when the time has the 27 characters of a metadata time.
namespace sat_position {
inline constexpr TextColumns kTimeOfDay{12, 5};
inline constexpr TextColumns kPredictedLatitude{36, 5};
inline constexpr TextColumns kPredictedLatitudeHemisphere{42, 1};
inline constexpr TextColumns kPredictedLongitude{46, 5};
inline constexpr TextColumns kPredictedLongitudeHemisphere{52, 1};
inline constexpr TextColumns kReportedLatitude{62, 2};
inline constexpr TextColumns kReportedLatitudeHemisphere{65, 1};
inline constexpr TextColumns kReportedLongitude{69, 3};
inline constexpr TextColumns kReportedLongitudeHemisphere{73, 1};
// Width of the predicted position texts, padded with leading zeros.
inline constexpr std::size_t kPredictedWidth = 7;
}  // namespace sat_position

// Appends the SatPositionList entry of a position report whose information
// field is "!ddmm.mmN/dddmm.mmE…", received at `time`, with the predicted
// position texts (already padded).
void AppendSatPosition(Workspace& ws, std::string_view time, std::string_view info, std::string_view predictedLatitude,
                       std::string_view predictedLongitude);

// PositionReportList: "<time>  |  <position text> | <orbit> | <minute>",
// e.g. "2017/05/17 21:00:40 UTC  |  4035.58N/01426.87E- PSAT W3ADO -1 s#471104 | 4711 | 04";
// the columns hold when the time has its 23 characters.
namespace position_report {
inline constexpr TextColumns kDateTime{1, 19};
inline constexpr TextColumns kLatitude{29, 3};
inline constexpr TextColumns kLatitudeHemisphere{34, 1};
inline constexpr TextColumns kLongitude{36, 3};
inline constexpr TextColumns kLongitudeHemisphere{42, 1};
inline constexpr TextColumns kOrbit{61, 4};
inline constexpr TextColumns kMinute{83, 2};
}  // namespace position_report

// The text at `c` of `entry` (empty beyond its end).
std::string_view Cut(std::string_view entry, TextColumns c);

}  // namespace kavrell
