// SPDX-License-Identifier: GPL-3.0-or-later
// Positions read from APRS position reports and Maidenhead locators.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/base/geo_position.h"

using namespace kavrell;

namespace {

// Shared by both suites: the input text and the expected point, or nullopt when the text must be
// rejected.
struct PositionCase {
    const char* text;
    std::optional<GeoPoint> point;  // none: not a position
};

// The ASSERT stops the test before a missing optional is dereferenced; 1e-9 degrees absorbs
// rounding from the minute fractions.
void ExpectPoint(const std::optional<GeoPoint>& got, const std::optional<GeoPoint>& want, const char* text) {
    ASSERT_EQ(got.has_value(), want.has_value()) << text;
    if (!want) return;
    EXPECT_NEAR(got->latitude, want->latitude, 1e-9) << text;
    EXPECT_NEAR(got->longitude, want->longitude, 1e-9) << text;
}

class AprsPositions : public testing::TestWithParam<PositionCase> {};

TEST_P(AprsPositions, AreReadInDegreesOrLeftOut) {
    ExpectPoint(AprsPosition(GetParam().text), GetParam().point, GetParam().text);
}

// Uncompressed reports give ddmm.mm and a hemisphere, a table character ('/' or '\\'), then
// dddmm.mm and a hemisphere; degrees plus minutes/60, negative for S and W: 3851.40N is 38 +
// 51.40/60 ≈ 38.857. Rejected: latitude over 90, longitude over 180, 60 minutes, wrong hemisphere
// letters, a blank or comma in a number, a cut-off report, telemetry, and empty text.
INSTANTIATE_TEST_SUITE_P(
    Reports, AprsPositions,
    testing::Values(
        // The four hemispheres.
        PositionCase{"!3851.40N/07628.90W- PSAT W3ADO-1 s#471104", GeoPoint{38 + 51.40 / 60, -(76 + 28.90 / 60)}},
        PositionCase{"!4035.58N/01426.87E- PSAT W3ADO-1", GeoPoint{40 + 35.58 / 60, 14 + 26.87 / 60}},
        PositionCase{"!3352.10S/15112.30E-", GeoPoint{-(33 + 52.10 / 60), 151 + 12.30 / 60}},
        PositionCase{"=2230.00S\\04315.00W-", GeoPoint{-22.5, -(43.25)}},
        // The edges: the poles, the equator, the prime and the antimeridian.
        PositionCase{"!9000.00N/18000.00W-", GeoPoint{90, -180}}, PositionCase{"!0000.00N/00000.00E-", GeoPoint{0, 0}},
        PositionCase{"!8959.99S/17959.99E-", GeoPoint{-(89 + 59.99 / 60), 179 + 59.99 / 60}},
        // Not positions: they are left out, never 0,0.
        PositionCase{"!9000.01N/01426.87E-", std::nullopt}, PositionCase{"!4035.58N/18000.01E-", std::nullopt},
        PositionCase{"!4060.00N/01426.87E-", std::nullopt}, PositionCase{"!4035.58X/01426.87E-", std::nullopt},
        PositionCase{"!4035.58N/01426.87N-", std::nullopt}, PositionCase{"!40 5.58N/01426.87E-", std::nullopt},
        PositionCase{"!4035,58N/01426.87E-", std::nullopt}, PositionCase{"!4035.58N/01426.87", std::nullopt},
        PositionCase{"T#123,145,032,156,170,121,00000000", std::nullopt}, PositionCase{"", std::nullopt}));

class Locators : public testing::TestWithParam<PositionCase> {};

TEST_P(Locators, GiveTheCentreOfTheirSquare) {
    ExpectPoint(LocatorCentre(GetParam().text), GetParam().point, GetParam().text);
}

// Field letters A–R (20° × 10°), then digits (2° × 1°), then letters a–x (5' × 2.5'), case
// ignored; the centre adds half a square. For FN42, F (index 5) gives −180 + 100 = −80, and 4 × 2
// gives −72, so the centre is −71; N (index 13) gives −90 + 130 = 40, and 2 gives 42, so the
// centre is 42.5. Odd lengths, letters past R or x, and misplaced letters are rejected.
INSTANTIATE_TEST_SUITE_P(
    Squares, Locators,
    testing::Values(PositionCase{"FN42", GeoPoint{42.5, -71}}, PositionCase{"fn42", GeoPoint{42.5, -71}},
                    PositionCase{"FN42aa", GeoPoint{42 + 1.0 / 48, -72 + 1.0 / 24}},
                    PositionCase{"JO62QM", GeoPoint{52 + 12.5 / 24, 12 + 16.5 / 12}},
                    // The corners of the grid.
                    PositionCase{"AA00aa", GeoPoint{-90 + 1.0 / 48, -180 + 1.0 / 24}},
                    PositionCase{"RR99xx", GeoPoint{90 - 1.0 / 48, 180 - 1.0 / 24}},
                    // Not locators.
                    PositionCase{"SA00", std::nullopt}, PositionCase{"FN4", std::nullopt},
                    PositionCase{"FN42a", std::nullopt}, PositionCase{"FN42ay", std::nullopt},
                    // Extended squares of 30" x 15" and 1.25" x 0.625".
                    PositionCase{"FN42aa15", GeoPoint{42 + 5.5 / 240, -72 + 1.5 / 120}},
                    PositionCase{"FN42AA15AB", GeoPoint{42 + 5.0 / 240 + 1.5 / 5760, -72 + 1.0 / 120 + 0.5 / 2880}},
                    PositionCase{"FNA2", std::nullopt}, PositionCase{"FN42aa1", std::nullopt},
                    PositionCase{"FN42aaa5", std::nullopt}, PositionCase{"FN42aa15ay", std::nullopt},
                    PositionCase{"FN42aa15ab1", std::nullopt}, PositionCase{"FN42aa15ab12", std::nullopt},
                    PositionCase{"", std::nullopt}));

}  // namespace
