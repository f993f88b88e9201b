// SPDX-License-Identifier: GPL-3.0-or-later
// Places on the earth as the satellite's frames and the stations name them:
// an APRS position report's latitude and longitude, and a Maidenhead
// locator's square.
#pragma once

#include <optional>
#include <string_view>

namespace kavrell {

// Degrees north (negative: south) and east (negative: west).
struct GeoPoint {
    double latitude = 0;
    double longitude = 0;
};

// The position of an APRS position report without time stamp, whose
// information field begins "!ddmm.mmN/dddmm.mmE" (or "=", the symbol table
// between the two): degrees and minutes in full, as PSAT reports them.
// None for a field whose degrees, minutes or hemispheres are not all there
// and in range; such a position is never read as 0,0.
std::optional<GeoPoint> AprsPosition(std::string_view info);
// The same for the fields after the "!": "ddmm.mmN/dddmm.mmE…".
std::optional<GeoPoint> AprsPositionFields(std::string_view fields);

// The centre of a Maidenhead locator's square: "FN42" (2 x 1 degrees),
// "FN42aa" (5 x 2.5 minutes), "FN42aa15" (30 x 15 seconds) or "FN42aa15ab"
// (1.25 x 0.625 seconds), letters in either case. None for any other text.
std::optional<GeoPoint> LocatorCentre(std::string_view locator);

}  // namespace kavrell
