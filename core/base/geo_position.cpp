// SPDX-License-Identifier: GPL-3.0-or-later
// Reading positions.
#include "core/base/geo_position.h"

namespace kavrell {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// `count` digits at `at` as a number, or -1.
int digitsAt(std::string_view s, std::size_t at, std::size_t count) {
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (i >= s.size() || !isDigit(s[i])) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

// "ddmm.mm" with `degreeDigits` digits of degrees, then the hemisphere
// letter: `positive` or `negative`. None beyond `limit` degrees or 59.99
// minutes.
std::optional<double> degreesAt(std::string_view s, std::size_t at, std::size_t degreeDigits, int limit, char positive,
                                char negative) {
    const int degrees = digitsAt(s, at, degreeDigits);
    const int minutes = digitsAt(s, at + degreeDigits, 2);
    const std::size_t dot = at + degreeDigits + 2;
    const int hundredths = digitsAt(s, dot + 1, 2);
    if (degrees < 0 || minutes < 0 || hundredths < 0 || s[dot] != '.' || dot + 3 >= s.size()) return std::nullopt;
    const char hemisphere = s[dot + 3];
    if (hemisphere != positive && hemisphere != negative) return std::nullopt;
    if (minutes > 59 || degrees > limit || (degrees == limit && (minutes != 0 || hundredths != 0))) return std::nullopt;
    const double value = degrees + (minutes + hundredths / 100.0) / 60.0;
    return hemisphere == positive ? value : -value;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<GeoPoint> AprsPosition(std::string_view info) {
    if (info.empty() || (info[0] != '!' && info[0] != '=')) return std::nullopt;
    return AprsPositionFields(info.substr(1));
}

std::optional<GeoPoint> AprsPositionFields(std::string_view fields) {
    // Latitude (8), symbol table (1), longitude (9).
    if (fields.size() < 18) return std::nullopt;
    const std::optional<double> latitude = degreesAt(fields, 0, 2, 90, 'N', 'S');
    const std::optional<double> longitude = degreesAt(fields, 9, 3, 180, 'E', 'W');
    if (!latitude || !longitude) return std::nullopt;
    return GeoPoint{*latitude, *longitude};
}

std::optional<GeoPoint> LocatorCentre(std::string_view locator) {
    // Pairs of field (letters A-R), square (digits), subsquare (letters
    // A-X), extended square (digits) and its subsquare (letters A-X): each
    // pair divides the one before into 10 x 10 or 24 x 24.
    if (locator.size() < 4 || locator.size() > 10 || locator.size() % 2 != 0) return std::nullopt;
    double longitude = -180, latitude = -90, width = 360, height = 180;
    for (std::size_t pair = 0; pair < locator.size() / 2; ++pair) {
        const char lon = upper(locator[2 * pair]), lat = upper(locator[2 * pair + 1]);
        const bool digits = pair % 2 == 1;
        const int steps = pair == 0 ? 18 : digits ? 10 : 24;
        const char first = digits ? '0' : 'A';
        if (lon < first || lon >= first + steps || lat < first || lat >= first + steps) return std::nullopt;
        width /= steps, height /= steps;
        longitude += (lon - first) * width;
        latitude += (lat - first) * height;
    }
    return GeoPoint{latitude + height / 2, longitude + width / 2};
}

}  // namespace kavrell
