// SPDX-License-Identifier: GPL-3.0-or-later
// The plainest model of the marker scan, which the scan's tests and its
// fuzz target hold both of its paths to: the first place of each marker by
// std::string_view::find, 1-based, 0 when absent.
#pragma once

#include <string_view>

#include "core/decode/line_markers.h"

namespace kavrell::test {

inline std::size_t FirstPlace(std::string_view line, std::string_view marker) {
    const std::size_t at = line.find(marker);
    return at == std::string_view::npos ? 0 : at + 1;
}

inline LineMarkers PlainMarkers(std::string_view line) {
    LineMarkers m;
    m.aprson = FirstPlace(line, "APRSON");
    m.apoff = FirstPlace(line, "APOFF");
    m.newOlo = FirstPlace(line, "new OLO");
    m.colonBang = FirstPlace(line, ":!");
    m.firstColon = FirstPlace(line, ":");
    m.w3ado5 = FirstPlace(line, "W3ADO-5");
    m.psat = FirstPlace(line, "PSAT");
    m.psat1 = FirstPlace(line, "PSAT-1");
    m.bln[0] = FirstPlace(line, "BLN0");
    m.bln[1] = FirstPlace(line, "BLN1");
    m.bln[2] = FirstPlace(line, "BLN2");
    m.upperS = FirstPlace(line, "S#");
    m.lowerS = FirstPlace(line, "s#");
    m.upperT = FirstPlace(line, "T#");
    return m;
}

}  // namespace kavrell::test
