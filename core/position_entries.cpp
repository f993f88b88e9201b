// Satellite position entries of KISS position reports.
#include "position_entries.h"

#include "text.h"

namespace kavrell {

namespace {

// Columns of a KISS position report line: the stamp (14), ",PSAT>APRSON,KISS:"
// (18), then "!" at 33 and the uncompressed APRS position "ddmm.mmN/dddmm.mmE".
constexpr TextColumns kLineLatitude{34, 2};
constexpr TextColumns kLineLatitudeHemisphere{41, 1};
constexpr TextColumns kLineLongitude{43, 3};
constexpr TextColumns kLineLongitudeHemisphere{51, 1};

}  // namespace

std::string_view Cut(std::string_view entry, TextColumns c) { return *SubText(entry, c.start, c.length); }

void AppendSatPosition(Workspace& ws, std::string_view line, std::string_view predictedLatitude,
                       std::string_view predictedLongitude) {
    static constexpr std::string_view kDegree = "\xB0";
    ws.SatPositionList.append({ws.CurrentTime, " : SAT: ", predictedLatitude, " | ", predictedLongitude,
                               " |  POS: ", Cut(line, kLineLatitude), kDegree, Cut(line, kLineLatitudeHemisphere),
                               " | ", Cut(line, kLineLongitude), kDegree, Cut(line, kLineLongitudeHemisphere)});
}

}  // namespace kavrell
