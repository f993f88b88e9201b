// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the map shows: the graticule's degrees, and the times and
// places of the hover text and the legend.
#pragma once

#include <QString>

#include "core/base/geo_position.h"
#include "core/base/utc_time.h"

namespace kavrell::ui {

// "30°N", "0°", "2.5°W".
QString DegreeLabel(double value, bool latitude);
// "2017-05-17 21:01:00 UTC".
QString MapTimeText(UtcMs t);
// "29°01.37'N  069°24.82'W", degrees and minutes as APRS reports them.
QString PlaceText(const GeoPoint& p);

}  // namespace kavrell::ui
