// SPDX-License-Identifier: GPL-3.0-or-later
// The one-pass marker scan against a plain search for each marker, with
// markers placed across the 16- and 32-byte steps of the scan.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/decode/line_markers.h"
#include "core/base/text.h"
#include "tests/markers_model.h"

using namespace kavrell;

namespace {

// Compares every marker position of two scans and prints the line when one differs, so a failing
// random line can be replayed.
void ExpectSame(const LineMarkers& got, const LineMarkers& want, const std::string& line) {
    // Only the fields listed here, plus the three bln entries below, are compared.
    const std::size_t LineMarkers::*fields[] = {&LineMarkers::aprson,    &LineMarkers::apoff,      &LineMarkers::newOlo,
                                                &LineMarkers::colonBang, &LineMarkers::firstColon, &LineMarkers::w3ado5,
                                                &LineMarkers::psat,      &LineMarkers::psat1,      &LineMarkers::upperS,
                                                &LineMarkers::lowerS,    &LineMarkers::upperT};
    for (const auto f : fields) EXPECT_EQ(got.*f, want.*f) << line;
    for (int n = 0; n < 3; ++n) EXPECT_EQ(got.bln[n], want.bln[n]) << line;
}

TEST(LineMarkers, FindsEveryMarkerWhereverItStands) {
    const char* const pieces[] = {"APRSON", "APOFF", "new OLO", ":!", ":",  "W3ADO-5", "PSAT", "PSAT-1", "BLN0", "BLN1",
                                  "BLN2",   "BLN3",  "S#",      "s#", "T#", "AP",      "PS",   "W3ADO",  "#"};
    // A fixed seed gives the same 3000 lines on every run.
    std::mt19937 rng(2017);
    for (int round = 0; round < 3000; ++round) {
        std::string line(rng() % 80, 'x');
        // rng() % 4 gives 0 to 3 and the loop runs down to 0, so one to four pieces go in. An
        // insert may split an earlier piece, and pieces such as "AP" or "W3ADO" are only the start
        // of a marker.
        for (int k = rng() % 4; k >= 0; --k) {
            const std::string piece = pieces[rng() % std::size(pieces)];
            line.insert(rng() % (line.size() + 1), piece);
        }
        // Both the fast scan and the portable scan must match the plain search.
        ExpectSame(ScanMarkers(line), test::PlainMarkers(line), line);
        ExpectSame(ScanMarkersPortable(line), test::PlainMarkers(line), line);
    }
}

TEST(LineMarkers, MarkersAcrossEveryStepBoundary) {
    for (std::size_t at = 0; at < 70; ++at) {
        for (const char* marker : {"APRSON", "T#", "PSAT-1", ":!", "new OLO", ":"}) {
            std::string line(at, '0');
            line += marker;
            // Each marker is tried ending at the line's end, one byte before it, and 40 bytes
            // before it. For example, at 14, "APRSON" covers bytes 14 to 19 and so crosses the
            // 16-byte step.
            for (const std::string& l : {line, line + "0", line + std::string(40, '0')}) {
                ExpectSame(ScanMarkers(l), test::PlainMarkers(l), l);
                ExpectSame(ScanMarkersPortable(l), test::PlainMarkers(l), l);
            }
        }
    }
}

}  // namespace
