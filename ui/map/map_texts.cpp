// SPDX-License-Identifier: GPL-3.0-or-later
// The texts the map shows.
#include "ui/map/map_texts.h"

#include <cmath>

#include "core/derive/map_layers.h"
#include "ui/kit/cp1252.h"

namespace kavrell::ui {

// The magnitude is written with up to six significant digits and the sign becomes the hemisphere
// letter: -2.5 as a longitude gives "2.5°W", 30 as a latitude "30°N". Zero has no hemisphere, so
// it returns early as "0°".
QString DegreeLabel(double value, bool latitude) {
    const QString number = QString::number(std::abs(value), 'g', 6);
    if (value == 0) return QStringLiteral("0\u00B0");
    const QChar hemisphere = latitude ? (value > 0 ? u'N' : u'S') : (value > 0 ? u'E' : u'W');
    return number + QStringLiteral("\u00B0") + hemisphere;
}

// The ISO text's 'T' becomes a space and its last character is chopped before " UTC" is added, so
// the result keeps whatever precision IsoUtcText gives.
QString MapTimeText(UtcMs t) {
    QString text = QString::fromStdString(IsoUtcText(t));
    text.replace(u'T', u' ');
    text.chop(1);  // "Z"
    return text + QStringLiteral(" UTC");
}

QString PlaceText(const GeoPoint& p) {
    return ToQString(DegreesMinutesText(p.latitude, true)) + QStringLiteral("  ") +
           ToQString(DegreesMinutesText(p.longitude, false));
}

}  // namespace kavrell::ui
