// SPDX-License-Identifier: GPL-3.0-or-later
// UTC times: the time of a record as a number of milliseconds (UtcMs), read
// once from each source's form and written in each output's form; the
// seconds of the plots' time axis (a double); times a user types.
//
// Neither number counts leap seconds (as POSIX time does), so a leap second,
// 23:59:60, has no number of its own. Its seconds are the last 1/1024 s
// before the next day: 23:59:60.mmm is that day's start - 2^-10 + mmm * 2^-20.
// It so sorts after every time of 23:59:59 (whose milliseconds end at .999,
// below 1 - 2^-10) and before 00:00:00, the plots draw it at the end of its
// minute, and IsoUtcText writes it as 23:59:60 again. Multiples of 2^-20 are
// exact in a double for any time before the year 2242.
#pragma once

#include <compare>
#include <cstdint>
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

// A moment in UTC to the millisecond: the time a record was received, read
// once from its source's form where the frame enters and kept as this
// number. `ms` counts milliseconds since 1970-01-01 00:00:00 UTC without
// leap seconds (as POSIX time does); a leap second, 23:59:60.mmm, has the
// number of the last millisecond of 23:59:59 and `leap` = 1 + mmm, so that
// times sort as they happened.
struct UtcMs {
    std::int64_t ms = 0;
    std::uint16_t leap = 0;

    friend auto operator<=>(const UtcMs&, const UtcMs&) = default;
    // 0-999: the millisecond within its second.
    int millisecond() const;
    // The seconds of the plots' axis (see above for a leap second).
    double seconds() const;
    // The same time with millisecond `m` (0-999) of its second.
    UtcMs withMillisecond(int m) const;
};

// The time of checked fields; none when they name no time (IsValidUtc) or
// `millisecond` is not 0-999.
std::optional<UtcMs> UtcOf(int year, int month, int day, int hour, int minute, int second, int millisecond = 0);

// The years every reader keeps, those a text log's stamp can name (it has
// "20" before the year's last two digits): 2000-2099. Stations without a
// clock send 1970; a reader drops such times.
inline constexpr int kFirstStampYear = 2000;
inline constexpr int kLastStampYear = 2099;
// Whether `time` lies in those years (a leap second at the end of 2099 does).
bool InStampYears(const UtcMs& time);

// The time of a text log's stamp, YYYYMMDDhhmmss of the stamp years
// (the first 14 characters of `text`); none for any other text.
std::optional<UtcMs> UtcFromLogStamp(std::string_view text);

// A time in milliseconds since 1970 (a gr-satellites time frame, the
// clock of a live session) as a frame's time: none outside the stamp years.
std::optional<UtcMs> UtcFromStampYears(std::int64_t ms);

// Every reader takes a fraction of a second of any number of digits after
// the seconds' "." (".1" is 100 ms, ".1234" 123 ms) and truncates it to the
// millisecond.

// The time of a time text laid out as "YYYY/MM/DD hh:mm:ss.mmm UTC" (a KISS
// log's metadata frame, a record's time text): that of the stamp its
// frames' lines get, the digits at the places of YYYY, MM, DD, hh, mm and ss
// whatever stands between them, with the milliseconds of the digits after a
// "." at the end of the seconds (none there: the time has no milliseconds).
std::optional<UtcMs> UtcFromTimeText(std::string_view text);

// The time of an ISO 8601 text as SatNOGS writes it: "YYYY-MM-DD
// hh:mm:ss[.fff…]" (its mailed export) or "YYYY-MM-DDThh:mm:ss[.fff…]Z" (or
// "+00:00", its API). None, with the reason in `fault`, for any other text.
std::optional<UtcMs> UtcFromIsoText(std::string_view text, std::string_view& fault);

// The 14-digit stamp of a text log's line, YYYYMMDDhhmmss.
void AppendLogStamp(std::string& out, UtcMs t);
// A record's time text, "YYYY/MM/DD hh:mm:ss UTC"; with `milliseconds`
// "YYYY/MM/DD hh:mm:ss.mmm UTC" when the time has any.
void AppendRecordTimeText(std::string& out, UtcMs t, bool milliseconds = false);
// The time of a KISS log's metadata frame, "YYYY/MM/DD hh:mm:ss.mmm UTC".
std::string MetadataTimeText(UtcMs t);
// "2017-05-20T14:00:07Z", or "2017-05-20T14:00:07.123Z" when the time has
// milliseconds; a leap second is written "2016-12-31T23:59:60Z".
std::string IsoUtcText(UtcMs t);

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

// The same for the seconds of the plots' axis.
std::string IsoUtcText(double seconds);

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(int year, unsigned month, unsigned day);

}  // namespace kavrell
