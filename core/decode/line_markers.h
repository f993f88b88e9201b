// SPDX-License-Identifier: GPL-3.0-or-later
// One pass over a line that finds the first place of every marker the line
// decoder looks for, instead of one search per marker.
#pragma once

#include <cstddef>
#include <string_view>

namespace kavrell {

// 1-based positions of the first occurrence of each marker; 0 when absent.
struct LineMarkers {
    std::size_t aprson = 0;      // "APRSON"
    std::size_t apoff = 0;       // "APOFF"
    std::size_t newOlo = 0;      // "new OLO"
    std::size_t colonBang = 0;   // ":!"
    std::size_t firstColon = 0;  // ":"
    std::size_t w3ado5 = 0;      // "W3ADO-5"
    std::size_t psat = 0;        // "PSAT"
    std::size_t psat1 = 0;       // "PSAT-1"
    std::size_t bln[3] = {};     // "BLN0", "BLN1", "BLN2"
    std::size_t upperS = 0;      // "S#"
    std::size_t lowerS = 0;      // "s#"
    std::size_t upperT = 0;      // "T#"
};

// Uses the widest vector instructions the processor has.
LineMarkers ScanMarkers(std::string_view line);
// The same with the instructions every processor of the platform has.
LineMarkers ScanMarkersPortable(std::string_view line);

}  // namespace kavrell
