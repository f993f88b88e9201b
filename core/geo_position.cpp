// Reading positions.
#include "geo_position.h"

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
    if (locator.size() != 4 && locator.size() != 6) return std::nullopt;
    const char fieldLon = upper(locator[0]), fieldLat = upper(locator[1]);
    if (fieldLon < 'A' || fieldLon > 'R' || fieldLat < 'A' || fieldLat > 'R') return std::nullopt;
    if (!isDigit(locator[2]) || !isDigit(locator[3])) return std::nullopt;
    // The south-west corner, then half the smallest square given.
    double longitude = -180 + (fieldLon - 'A') * 20 + (locator[2] - '0') * 2;
    double latitude = -90 + (fieldLat - 'A') * 10 + (locator[3] - '0');
    double width = 2, height = 1;
    if (locator.size() == 6) {
        const char subLon = upper(locator[4]), subLat = upper(locator[5]);
        if (subLon < 'A' || subLon > 'X' || subLat < 'A' || subLat > 'X') return std::nullopt;
        width = 2.0 / 24, height = 1.0 / 24;
        longitude += (subLon - 'A') * width;
        latitude += (subLat - 'A') * height;
    }
    return GeoPoint{latitude + height / 2, longitude + width / 2};
}

}  // namespace kavrell
