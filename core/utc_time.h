// UTC times as seconds since 1970-01-01 00:00:00 UTC (a double, as the
// plots' time axis takes them): read from a record's time text, typed by a
// user, and written as ISO 8601.
//
// These seconds count no leap seconds (as POSIX time does), so a leap
// second, 23:59:60, has no number of its own. It is given the last 1/1024 s
// before the next day: 23:59:60.mmm is that day's start - 2^-10 + mmm * 2^-20.
// It so sorts after every time of 23:59:59 (whose milliseconds end at .999,
// below 1 - 2^-10) and before 00:00:00, the plots draw it at the end of its
// minute, and IsoUtcText writes it as 23:59:60 again. Multiples of 2^-20 are
// exact in a double for any time before the year 2242. A flag beside the
// number would have to travel through every consumer of a time; the number
// alone sorts, merges and draws right without any of them knowing.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kavrell {

// Whether the date and time of day exist in the proleptic Gregorian
// calendar in UTC: month 1-12, a day the month has (29 February only in
// leap years), hour 0-23, minute 0-59, second 0-59, or 60 where
// IsLeapSecondPlace allows it.
bool IsValidUtc(int year, int month, int day, int hour, int minute, int second);

// UTC inserts a leap second as 23:59:60 at the end of 30 June or 31 December
// (2016-12-31 had the latest); second 60 is valid there and nowhere else.
bool IsLeapSecondPlace(int month, int day, int hour, int minute);

// The time of a record's time text, "YYYY/MM/DD hh:mm:ss UTC", optionally
// with milliseconds ("21:23:00.123 UTC", as KISS logs stamp frames). None for
// an empty text, a metadata text without a time, or fields out of range
// (second 60 only at a leap second).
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
// a trailing "Z" or " UTC" all allowed; or a text log's own stamp,
// "20170520140007", copied from a line. Always UTC.
// Whether `text` has the form of a text log's stamp: 14 digits, YYYYMMDDhhmmss.
bool IsLogStamp(std::string_view text);
struct ParsedTime {
    std::optional<double> seconds;
    std::string error;  // why the text is not a time, when seconds is empty
};
ParsedTime ParseUserTime(std::string_view text);

// "2017-05-20T14:00:07Z"; milliseconds are written when the time has any. A
// leap second's number is written "2016-12-31T23:59:60Z".
std::string IsoUtcText(double seconds);

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(int year, unsigned month, unsigned day);

}  // namespace kavrell
