// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing UTC times.
#include "core/base/utc_time.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace kavrell {

namespace {

// Gregorian rule: 1900 is not a leap year, 2000 is.
bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// `m` must already be 1 to 12, because it indexes the table directly. checkFields and IsValidUtc
// test the month before calling this.
unsigned daysInMonth(int y, unsigned m) {
    static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && leapYear(y) ? 29 : kDays[m - 1];
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// `count` digits at `at`, or -1.
int digits(std::string_view s, std::size_t at, std::size_t count) {
    if (at + count > s.size()) return -1;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (!isDigit(s[i])) return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

struct Fields {
    int year, month, day, hour, minute, second;
};

// Empty when the fields make a real time; otherwise the reason.
std::string checkFields(const Fields& f) {
    char reason[80];
    if (f.month < 1 || f.month > 12) {
        std::snprintf(reason, sizeof reason, "month %d is not 1 to 12", f.month);
    } else if (f.day < 1 || static_cast<unsigned>(f.day) > daysInMonth(f.year, static_cast<unsigned>(f.month))) {
        std::snprintf(reason, sizeof reason, "day %d is not in %04d-%02d", f.day, f.year, f.month);
    } else if (f.hour > 23) {
        std::snprintf(reason, sizeof reason, "hour %d is not 0 to 23", f.hour);
    } else if (f.minute > 59) {
        std::snprintf(reason, sizeof reason, "minute %d is not 0 to 59", f.minute);
    } else if (f.second == 60 && !IsLeapSecondPlace(f.month, f.day, f.hour, f.minute)) {
        std::snprintf(reason, sizeof reason, "second 60 is a leap second, only at 23:59 on 30 June or 31 December");
    } else if (f.second > 60) {
        std::snprintf(reason, sizeof reason, "second %d is not 0 to 59", f.second);
    } else {
        return {};
    }
    return reason;
}

// Where a leap second's numbers lie: the last 2^-10 s before the next day,
// one step of 2^-20 s per millisecond (see utc_time.h).
constexpr double kLeapSpan = 1.0 / 1024;
// For the last millisecond, 999 steps of 2^-20 s still stay below 2^-10 s. So all 1000
// milliseconds of a leap second get distinct numbers before midnight.
constexpr double kLeapMillisecond = 1.0 / (1024 * 1024);

// For millisecond 0 this gives the next day's start minus 1/1024 s. That is a number inside
// 23:59:59 of the leap day, and later milliseconds follow it 2^-20 s apart.
double leapSecondNumber(long long nextDay, int ms) {
    return static_cast<double>(nextDay * 86400) - kLeapSpan + ms * kLeapMillisecond;
}

// The seconds of checked fields on day `days` since 1970, and milliseconds.
double secondsOf(long long days, const Fields& f, int ms) {
    // Second 60 is placed by the following day's start, not by its hour and minute fields.
    if (f.second == 60) return leapSecondNumber(days + 1, ms);
    return static_cast<double>(days * 86400 + f.hour * 3600 + f.minute * 60 + f.second) + ms / 1000.0;
}

// Rounds toward minus infinity for a positive `b`. So floorDiv(-1, 86400000) is -1, and 1 ms
// before 1970 lies on day -1.
long long floorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

struct Civil {
    long long year;
    unsigned month, day;
};

Civil civilFromDays(long long days) {
    // Howard Hinnant's civil_from_days.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<long long>(yoe) + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// The milliseconds of a leap second's number; none for any other time,
// also for one in the last 2^-10 s of a day that has no leap second.
std::optional<int> leapMilliseconds(double t) {
    const double next = std::floor(t) + 1;
    if (t < next - kLeapSpan || std::fmod(next, 86400) != 0) return std::nullopt;
    const Civil c = civilFromDays(static_cast<long long>(next / 86400));
    if (c.day != 1 || (c.month != 1 && c.month != 7)) return std::nullopt;
    return static_cast<int>(std::min<long long>(std::llround((t - (next - kLeapSpan)) / kLeapMillisecond), 999));
}

// The milliseconds of the fraction of a second that starts `s` (the digits
// after the "."): ".1" is 100 ms, ".123456" 123 ms. Any number of digits is
// read; the time is truncated to the millisecond, never rounded up into the
// next second. `count` is set to the digits read, 0 when `s` starts with none.
int fractionMilliseconds(std::string_view s, std::size_t& count) {
    int ms = 0;
    count = 0;
    for (; count < s.size() && isDigit(s[count]); ++count)
        if (count < 3) ms = ms * 10 + (s[count] - '0');
    for (std::size_t n = count; n < 3; ++n) ms *= 10;
    return ms;
}

// Removes blanks and tabs from both ends.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

// Unlike checkFields, this also rejects negative hours, minutes and seconds, and gives no reason.
// The year is not limited.
bool IsValidUtc(int year, int month, int day, int hour, int minute, int second) {
    if (month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > daysInMonth(year, static_cast<unsigned>(month)))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) return false;
    return second < 60 || IsLeapSecondPlace(month, day, hour, minute);
}

// Only the shape is checked: exactly 14 ASCII digits. The field ranges are left to the caller.
bool IsLogStamp(std::string_view text) {
    return text.size() == 14 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsLeapSecondPlace(int month, int day, int hour, int minute) {
    return hour == 23 && minute == 59 && ((month == 6 && day == 30) || (month == 12 && day == 31));
}

// Gives days since 1970-01-01, negative before it: (1970,1,1) gives 0 and (2000,1,1) gives 10957.
long long DaysFromCivil(int year, unsigned month, unsigned day) {
    // Howard Hinnant's days_from_civil: years start in March, so the leap
    // day is the last day of the year.
    const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

// A leap second keeps its milliseconds in `leap` as 1 + ms. Otherwise the remainder is made
// non-negative, so ms = -1 gives 999.
int UtcMs::millisecond() const {
    if (leap != 0) return leap - 1;
    const std::int64_t m = ms % 1000;
    return static_cast<int>(m < 0 ? m + 1000 : m);
}

// A leap second's `ms` is the last millisecond of its own day, so floorDiv gives that day and +1
// the next.
double UtcMs::seconds() const {
    if (leap != 0) return leapSecondNumber(floorDiv(ms, 86400000) + 1, leap - 1);
    return static_cast<double>(ms) / 1000.0;
}

// For an ordinary time only the milliseconds are replaced: a time ending .123 set to 500 moves by
// 377 ms. `m` must be 0 to 999.
UtcMs UtcMs::withMillisecond(int m) const {
    if (leap != 0) return {ms, static_cast<std::uint16_t>(1 + m)};
    return {ms - millisecond() + m, 0};
}

std::optional<UtcMs> UtcOf(int year, int month, int day, int hour, int minute, int second, int millisecond) {
    if (!IsValidUtc(year, month, day, hour, minute, second) || millisecond < 0 || millisecond > 999) return {};
    const long long days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // A leap second keeps `ms` at 23:59:59.999 of its day and carries its own milliseconds in
    // `leap`. So 2016-12-31 23:59:60.250 gets leap 251.
    if (second == 60) return UtcMs{(days + 1) * 86400000 - 1, static_cast<std::uint16_t>(1 + millisecond)};
    return UtcMs{(days * 86400 + hour * 3600 + minute * 60 + second) * 1000LL + millisecond, 0};
}

// Text after the first 14 characters is ignored. Years outside kFirstStampYear to kLastStampYear
// are refused before any calendar check.
std::optional<UtcMs> UtcFromLogStamp(std::string_view t) {
    // Most lines of a log have no stamp: they are told at the first digit.
    if (t.size() < 14 || t[0] != '2') return {};
    const Fields f{digits(t, 0, 4), digits(t, 4, 2),  digits(t, 6, 2),
                   digits(t, 8, 2), digits(t, 10, 2), digits(t, 12, 2)};
    if (f.year < kFirstStampYear || f.year > kLastStampYear || f.month < 0 || f.day < 0 || f.hour < 0 || f.minute < 0 ||
        f.second < 0)
        return {};
    return UtcOf(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// The digits are copied from fixed positions, leaving out the characters at 4, 7, 10, 13 and 16
// without looking at them. "2017-05-20 14:00:00.25" becomes stamp 20170520140000 with 250 ms. A
// '.' with no digit after it keeps the whole second.
std::optional<UtcMs> UtcFromTimeText(std::string_view t) {
    if (t.size() < 19) return {};
    const char stamp[14] = {t[0], t[1], t[2], t[3], t[5], t[6], t[8], t[9], t[11], t[12], t[14], t[15], t[17], t[18]};
    const std::optional<UtcMs> time = UtcFromLogStamp(std::string_view(stamp, sizeof stamp));
    if (!time || t.size() < 21 || t[19] != '.') return time;
    std::size_t count = 0;
    const int ms = fractionMilliseconds(t.substr(20), count);
    return count == 0 ? time : time->withMillisecond(ms);
}

// Both bounds are milliseconds since 1970; the `leap` field plays no part.
bool InStampYears(const UtcMs& time) {
    static_assert(kFirstStampYear == 2000 && kLastStampYear == 2099);
    constexpr std::int64_t kFrom = 946684800000;  // 2000-01-01
    constexpr std::int64_t kTo = 4102444800000;   // 2100-01-01
    return time.ms >= kFrom && time.ms < kTo;
}

std::optional<UtcMs> UtcFromStampYears(std::int64_t ms) {
    const UtcMs time{ms, 0};
    if (!InStampYears(time)) return std::nullopt;
    return time;
}

// `fault` is set first, so every early return carries the form message, and it is cleared only on
// success. A blank between date and time allows nothing after the fraction. 'T' needs "Z" or
// "+00:00". For example, "2017-01-01 00:00:60" reports the leap-second reason, because second 59
// would be valid there.
std::optional<UtcMs> UtcFromIsoText(std::string_view t, std::string_view& fault) {
    static constexpr std::string_view kNotATime = "the time is not of the form YYYY-MM-DD hh:mm:ss";
    static constexpr std::string_view kNotALeapSecond =
        "the time is at second 60 other than 23:59:60 on 30 June or 31 December";
    fault = kNotATime;
    if (t.size() < 19 || t[4] != '-' || t[7] != '-' || t[13] != ':' || t[16] != ':') return {};
    const Fields f{digits(t, 0, 4),  digits(t, 5, 2),  digits(t, 8, 2),
                   digits(t, 11, 2), digits(t, 14, 2), digits(t, 17, 2)};
    if (f.year < 0 || f.month < 0 || f.day < 0 || f.hour < 0 || f.minute < 0 || f.second < 0) return {};
    if (!IsValidUtc(f.year, f.month, f.day, f.hour, f.minute, f.second)) {
        if (f.second == 60 && IsValidUtc(f.year, f.month, f.day, f.hour, f.minute, 59)) fault = kNotALeapSecond;
        return {};
    }
    // Both forms may give a fraction of any number of digits.
    std::string_view rest = t.substr(19);
    int ms = 0;
    if (!rest.empty() && rest[0] == '.') {
        std::size_t count = 0;
        ms = fractionMilliseconds(rest.substr(1), count);
        // A '.' with no digit after it is refused, not ignored.
        if (count == 0) return {};
        rest.remove_prefix(1 + count);
    }
    if (t[10] == ' ') {
        if (!rest.empty()) return {};
    } else if (t[10] != 'T' || (rest != "Z" && rest != "+00:00")) {
        return {};
    }
    fault = {};
    return UtcOf(f.year, f.month, f.day, f.hour, f.minute, f.second, ms);
}

namespace {

// The calendar fields of a time.
struct CivilTime {
    long long year;
    unsigned month, day;
    int hour, minute, second, millisecond;
};

// For a leap second, `ms` is 23:59:59.999, so the second becomes 59 + 1 = 60. The milliseconds
// come from `leap` instead.
CivilTime civilOf(UtcMs t) {
    const long long days = floorDiv(t.ms, 86400000);
    const long long msOfDay = t.ms - days * 86400000;
    const Civil c = civilFromDays(days);
    const int secondOfDay = static_cast<int>(msOfDay / 1000);
    return {c.year,
            c.month,
            c.day,
            secondOfDay / 3600,
            secondOfDay / 60 % 60,
            secondOfDay % 60 + (t.leap != 0 ? 1 : 0),
            t.millisecond()};
}

// Writes exactly `count` digits: the lowest ones, padded with zeros, so 7 with 2 gives "07".
void appendDigits(std::string& out, long long v, int count) {
    char text[24];
    for (int i = count - 1; i >= 0; --i, v /= 10) text[i] = static_cast<char>('0' + v % 10);
    out.append(text, static_cast<std::size_t>(count));
}

}  // namespace

// Writes the same 14-digit form that UtcFromLogStamp reads, without milliseconds.
void AppendLogStamp(std::string& out, UtcMs t) {
    const CivilTime c = civilOf(t);
    appendDigits(out, c.year, 4);
    appendDigits(out, c.month, 2);
    appendDigits(out, c.day, 2);
    appendDigits(out, c.hour, 2);
    appendDigits(out, c.minute, 2);
    appendDigits(out, c.second, 2);
}

// Milliseconds appear only when asked for and non-zero: "2017/05/20 14:00:00.250 UTC" or
// "2017/05/20 14:00:00 UTC".
void AppendRecordTimeText(std::string& out, UtcMs t, bool milliseconds) {
    const CivilTime c = civilOf(t);
    appendDigits(out, c.year, 4);
    out.push_back('/');
    appendDigits(out, c.month, 2);
    out.push_back('/');
    appendDigits(out, c.day, 2);
    out.push_back(' ');
    appendDigits(out, c.hour, 2);
    out.push_back(':');
    appendDigits(out, c.minute, 2);
    out.push_back(':');
    appendDigits(out, c.second, 2);
    if (milliseconds && c.millisecond != 0) {
        out.push_back('.');
        appendDigits(out, c.millisecond, 3);
    }
    out.append(" UTC");
}

// The milliseconds are always written, ".000" included.
std::string MetadataTimeText(UtcMs t) {
    const CivilTime c = civilOf(t);
    char text[48];
    std::snprintf(text, sizeof text, "%04lld/%02u/%02u %02d:%02d:%02d.%03d UTC", c.year, c.month, c.day, c.hour,
                  c.minute, c.second, c.millisecond);
    return text;
}

// ".000" is left out, so a whole second ends in "Z" straight after the seconds.
std::string IsoUtcText(UtcMs t) {
    const CivilTime c = civilOf(t);
    char text[48];
    if (c.millisecond != 0)
        std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02d.%03dZ", c.year, c.month, c.day, c.hour,
                      c.minute, c.second, c.millisecond);
    else
        std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02d:%02d:%02dZ", c.year, c.month, c.day, c.hour, c.minute,
                      c.second);
    return text;
}

// Failures repeat the untrimmed input text. Both " UTC" and "Z"/"z" are stripped before the forms
// are tried. Accepted forms include "20170520140000", "2017-05-20", "2017/05/20 14:00" and
// "2017-05-20T14:00:00.5". The result is seconds since 1970, with a leap second placed as in
// secondsOf.
ParsedTime ParseUserTime(std::string_view text) {
    const std::string_view s0 = trimmed(text);
    std::string_view s = s0;
    const auto fail = [&text](const std::string& why) {
        return ParsedTime{{}, "\"" + std::string(text) + "\" is not a UTC time (" + why + ")"};
    };
    if (s.empty()) return fail("nothing given; for example 2017-05-20 14:00");
    if (s.size() >= 4 && s.substr(s.size() - 4) == " UTC") s = trimmed(s.substr(0, s.size() - 4));
    else if (s.back() == 'Z' || s.back() == 'z') s.remove_suffix(1);

    // YYYYMMDDhhmmss, the stamp a text log starts its lines with.
    if (IsLogStamp(s)) {
        const Fields f{digits(s, 0, 4), digits(s, 4, 2),  digits(s, 6, 2),
                       digits(s, 8, 2), digits(s, 10, 2), digits(s, 12, 2)};
        if (const std::string why = checkFields(f); !why.empty()) return fail(why);
        return {secondsOf(DaysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day)), f, 0),
                {}};
    }
    // YYYY-MM-DD, then optionally [T or blanks] hh:mm[:ss]
    if (s.size() < 10 || (s[4] != '-' && s[4] != '/') || s[7] != s[4])
        return fail("the date must be written YYYY-MM-DD");
    Fields f{digits(s, 0, 4), digits(s, 5, 2), digits(s, 8, 2), 0, 0, 0};
    if (f.year < 0 || f.month < 0 || f.day < 0) return fail("the date must be written YYYY-MM-DD");
    std::string_view rest = s.substr(10);
    int ms = 0;
    if (!rest.empty()) {
        if (rest.front() != 'T' && rest.front() != 't' && rest.front() != ' ')
            return fail("a blank or T must separate date and time");
        rest = trimmed(rest.substr(1));
        // hh:mm, hh:mm:ss or hh:mm:ss.fff (as the CSV writes a time; a
        // fraction of any number of digits, truncated to the millisecond).
        const bool withFraction = rest.size() > 9 && rest[8] == '.';
        const bool withSeconds = rest.size() == 8 || withFraction;
        if ((rest.size() != 5 && !withSeconds) || rest[2] != ':' || (withSeconds && rest[5] != ':'))
            return fail("the time must be written hh:mm or hh:mm:ss");
        f.hour = digits(rest, 0, 2);
        f.minute = digits(rest, 3, 2);
        f.second = withSeconds ? digits(rest, 6, 2) : 0;
        if (withFraction) {
            const std::string_view fraction = rest.substr(9);
            std::size_t count = 0;
            ms = fractionMilliseconds(fraction, count);
            // Anything after the fraction's digits, such as "14:00:00.5x", marks the time as
            // malformed through ms = -1.
            if (count != fraction.size()) ms = -1;
        }
        if (f.hour < 0 || f.minute < 0 || f.second < 0 || ms < 0)
            return fail("the time must be written hh:mm or hh:mm:ss");
    }
    if (const std::string why = checkFields(f); !why.empty()) return fail(why);
    return {secondsOf(DaysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day)), f, ms), {}};
}

// The rounding may reach 1000 ms, as for 59.9996 s, and then gives the next whole second. A leap
// second's number is stored as 23:59:59.999 with its milliseconds in `leap`, which civilOf writes
// as 23:59:60.
std::string IsoUtcText(double seconds) {
    // A leap second's number lies within 23:59:59; it is written as the
    // second after it, 23:59:60.
    const double whole = std::floor(seconds);
    const long long s = static_cast<long long>(whole);
    if (const std::optional<int> leapMs = leapMilliseconds(seconds))
        return IsoUtcText(UtcMs{s * 1000 + 999, static_cast<std::uint16_t>(1 + *leapMs)});
    return IsoUtcText(UtcMs{s * 1000 + std::llround((seconds - whole) * 1000), 0});
}

}  // namespace kavrell
