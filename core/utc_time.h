// UTC times as seconds since 1970-01-01 00:00:00 UTC (a double, as the
// plots' time axis takes them): read from a record's time text, typed by a
// user, and written as ISO 8601.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavrell {

// The time of a record's time text, "YYYY/MM/DD hh:mm:ss UTC", optionally
// with milliseconds ("21:23:00.123 UTC", as KISS logs stamp frames). None for
// an empty text, a metadata text without a time, or fields out of range.
std::optional<double> RecordTimeSeconds(std::string_view timeText);

// RecordTimeSeconds over records in time order: a time in the same minute
// as the one before reads only its seconds.
class RecordTimeReader {
public:
    std::optional<double> read(std::string_view timeText);

private:
    char m_minute[17] = {};  // "YYYY/MM/DD hh:mm:" of the last time read
    double m_minuteSeconds = 0;
    bool m_known = false;
};

// A time as a user types it: "2017-05-20", "2017-05-20 14:00",
// "2017-05-20 14:00:07", with "T" between date and time, "/" in the date, and
// a trailing "Z" or " UTC" all allowed. Always UTC.
struct ParsedTime {
    std::optional<double> seconds;
    std::string error;  // why the text is not a time, when seconds is empty
};
ParsedTime ParseUserTime(std::string_view text);

// "2017-05-20T14:00:07Z"; milliseconds are written when the time has any.
std::string IsoUtcText(double seconds);

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(int year, unsigned month, unsigned day);

}  // namespace kavrell
