// SPDX-License-Identifier: GPL-3.0-or-later
// UTC times: record time texts, typed times (Ctrl+G, --from, --to) and ISO text.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/base/utc_time.h"
#include "tests/test_support.h"

using namespace kavrell;

namespace {

// 2017-05-20 00:00:00 UTC.
constexpr double kMay20 = 1495238400;

// Each source's form of a time, the number it is read as, and each output's
// form of that number.
struct SourceCase {
    // Only streamed after each expectation, so a failing check names the case it came from.
    const char* source;  // what gave the time
    // Read by that source's reader when the suite is instantiated; an empty optional fails the
    // test at its first assert, before any form is checked.
    std::optional<UtcMs> time;
    // Always to the whole second: every case with a fraction still lists ":07 UTC" here.
    const char* recordText;    // the six exports and the workspace JSON
    // Carries three-digit milliseconds only when the millisecond is nonzero, as the two cases read
    // to the whole second show; ".1" is written ".100".
    const char* recordTextMs;  // JSON lines
    // Like recordTextMs, this drops the fraction at a whole second and otherwise writes three
    // digits before the Z.
    const char* iso;           // CSV, Plots
    // Always three digits, ".000" at a whole second.
    const char* metadata;      // a KISS log's metadata, a live recording
    // Fourteen digits YYYYMMDDhhmmss with no fraction, so a stamp read back loses the
    // milliseconds.
    const char* stamp;         // a text log's stamp
};

// Reads ISO text with UtcFromIsoText and discards its fault text, for cases where only the value
// matters.
std::optional<UtcMs> IsoTime(const char* text) {
    std::string_view fault;
    return UtcFromIsoText(text, fault);
}

class SourceForms : public testing::TestWithParam<SourceCase> {};

// Writes one UtcMs in every output form, then reads each form back through its reader, so one
// table row checks both directions.
TEST_P(SourceForms, ReadOnceAndWrittenInEveryOutputForm) {
    const SourceCase& c = GetParam();
    // The dereference on the next line needs this assert to stop the case when the source's reader
    // refused its text.
    ASSERT_TRUE(c.time.has_value()) << c.source;
    const UtcMs t = *c.time;
    std::string text, textMs, stamp;
    AppendRecordTimeText(text, t);
    // The third argument selects the form that carries milliseconds; without it the text stops at
    // the second.
    AppendRecordTimeText(textMs, t, true);
    AppendLogStamp(stamp, t);
    EXPECT_EQ(text, c.recordText) << c.source;
    EXPECT_EQ(textMs, c.recordTextMs) << c.source;
    EXPECT_EQ(IsoUtcText(t), c.iso) << c.source;
    EXPECT_EQ(MetadataTimeText(t), c.metadata) << c.source;
    EXPECT_EQ(stamp, c.stamp) << c.source;
    // Every form read back is the same number (the stamp and the record's
    // text to the second).
    EXPECT_EQ(UtcFromTimeText(c.metadata), t) << c.source;
    // The milliseconds form of a record's text goes through the same reader as the metadata form,
    // so both "07.123 UTC" and "07 UTC" must parse to the full value.
    EXPECT_EQ(UtcFromTimeText(textMs), t) << c.source;
    // A stamp holds no fraction, so 14:00:07.123 comes back as 14:00:07.000 and is compared with
    // the millisecond cleared.
    EXPECT_EQ(UtcFromLogStamp(stamp), t.withMillisecond(0)) << c.source;
    EXPECT_EQ(IsoTime(c.iso), t) << c.source;
    // The double-seconds overload must write the same text as the UtcMs overload, including
    // 23:59:60 for a leap second.
    EXPECT_EQ(IsoUtcText(t.seconds()), c.iso) << c.source;
    // ParseUserTime reads the ISO text as it would be typed. Its seconds must equal t.seconds()
    // exactly, so the typed path and seconds() have to produce the same double.
    const ParsedTime typed = ParseUserTime(c.iso);
    ASSERT_TRUE(typed.seconds.has_value()) << typed.error;
    EXPECT_EQ(*typed.seconds, t.seconds()) << c.source;
}

// Each case gets its time from a different reader. UtcFromStampYears takes milliseconds since
// 1970: 1495238400000 (kMay20) + 14 × 3600000 + 7123 = 1495288807123. Microseconds ".123456" are
// truncated to .123, the "+00:00" offset is accepted, and the last millisecond of 2099 marks the
// top of the accepted range.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceForms,
    testing::Values(
        SourceCase{"text log stamp", UtcFromLogStamp("20170520140007,PSAT>APRSON:T#"), "2017/05/20 14:00:07 UTC",
                   "2017/05/20 14:00:07 UTC", "2017-05-20T14:00:07Z", "2017/05/20 14:00:07.000 UTC", "20170520140007"},
        SourceCase{"KISS metadata", UtcFromTimeText("2017/05/20 14:00:07.123 UTC"), "2017/05/20 14:00:07 UTC",
                   "2017/05/20 14:00:07.123 UTC", "2017-05-20T14:00:07.123Z", "2017/05/20 14:00:07.123 UTC",
                   "20170520140007"},
        SourceCase{"gr-satellites milliseconds", UtcFromStampYears(1495288807123), "2017/05/20 14:00:07 UTC",
                   "2017/05/20 14:00:07.123 UTC", "2017-05-20T14:00:07.123Z", "2017/05/20 14:00:07.123 UTC",
                   "20170520140007"},
        SourceCase{"SatNOGS microseconds", IsoTime("2017-05-20T14:00:07.123456Z"), "2017/05/20 14:00:07 UTC",
                   "2017/05/20 14:00:07.123 UTC", "2017-05-20T14:00:07.123Z", "2017/05/20 14:00:07.123 UTC",
                   "20170520140007"},
        SourceCase{"KISS metadata tenths", UtcFromTimeText("2017/05/20 14:00:07.1 UTC"), "2017/05/20 14:00:07 UTC",
                   "2017/05/20 14:00:07.100 UTC", "2017-05-20T14:00:07.100Z", "2017/05/20 14:00:07.100 UTC",
                   "20170520140007"},
        SourceCase{"SatNOGS export milliseconds", IsoTime("2017-05-20 14:00:07.123"), "2017/05/20 14:00:07 UTC",
                   "2017/05/20 14:00:07.123 UTC", "2017-05-20T14:00:07.123Z", "2017/05/20 14:00:07.123 UTC",
                   "20170520140007"},
        SourceCase{"SatNOGS tenths", IsoTime("2017-05-20T14:00:07.5+00:00"), "2017/05/20 14:00:07 UTC",
                   "2017/05/20 14:00:07.500 UTC", "2017-05-20T14:00:07.500Z", "2017/05/20 14:00:07.500 UTC",
                   "20170520140007"},
        SourceCase{"first second of a leap year", UtcFromLogStamp("20160101000000"), "2016/01/01 00:00:00 UTC",
                   "2016/01/01 00:00:00 UTC", "2016-01-01T00:00:00Z", "2016/01/01 00:00:00.000 UTC", "20160101000000"},
        SourceCase{"leap day, its last millisecond", UtcFromTimeText("2016/02/29 23:59:59.999 UTC"),
                   "2016/02/29 23:59:59 UTC", "2016/02/29 23:59:59.999 UTC", "2016-02-29T23:59:59.999Z",
                   "2016/02/29 23:59:59.999 UTC", "20160229235959"},
        SourceCase{"last second of a leap year", IsoTime("2016-12-31 23:59:59"), "2016/12/31 23:59:59 UTC",
                   "2016/12/31 23:59:59 UTC", "2016-12-31T23:59:59Z", "2016/12/31 23:59:59.000 UTC", "20161231235959"},
        SourceCase{"leap second", UtcFromLogStamp("20161231235960"), "2016/12/31 23:59:60 UTC",
                   "2016/12/31 23:59:60 UTC", "2016-12-31T23:59:60Z", "2016/12/31 23:59:60.000 UTC", "20161231235960"},
        SourceCase{"leap second with milliseconds", IsoTime("2015-06-30T23:59:60.250Z"), "2015/06/30 23:59:60 UTC",
                   "2015/06/30 23:59:60.250 UTC", "2015-06-30T23:59:60.250Z", "2015/06/30 23:59:60.250 UTC",
                   "20150630235960"},
        SourceCase{"live clock, last millisecond of 2099", UtcFromStampYears(4102444799999), "2099/12/31 23:59:59 UTC",
                   "2099/12/31 23:59:59.999 UTC", "2099-12-31T23:59:59.999Z", "2099/12/31 23:59:59.999 UTC",
                   "20991231235959"}));

// Record text is refused when it is empty, partial, or an impossible date such as 29 February 2017
// or hour 24. It is also refused outside 2000 to 2099, or with second 60 anywhere but 23:59 on 30
// June or 31 December. Second 61 is refused on any day.
TEST(SourceForms, TextsThatNameNoTimeHaveNone) {
    for (const char* t : {"", "2017/05/ : : UTC", "2017/02/29 10:00:00 UTC", "2017/05/20 24:00:00 UTC",
                          "ESAT;12.3E;45.6N", "1999/05/20 14:00:07 UTC", "2100/01/01 00:00:00 UTC",
                          // Second 60 away from a leap second.
                          "2017/05/20 14:00:60 UTC", "2016/12/30 23:59:60 UTC", "2016/12/31 23:58:60 UTC",
                          "2016/12/31 22:59:60 UTC", "2016/07/31 23:59:60 UTC", "2016/06/30 23:59:61 UTC"})
        EXPECT_FALSE(UtcFromTimeText(t).has_value()) << t;
    // A log stamp needs exactly fourteen digits in the same year range, and a real date: 30
    // February is refused.
    for (const char* t : {"2017052014000", "2017052014000x", "19990520140007", "20170230140000"})
        EXPECT_FALSE(UtcFromLogStamp(t).has_value()) << t;
    // The bounds of UtcFromStampYears match those of the text readers, one millisecond either side
    // of the 2000 to 2099 range.
    EXPECT_FALSE(UtcFromStampYears(946684799999).has_value());   // 1999
    EXPECT_FALSE(UtcFromStampYears(4102444800000).has_value());  // 2100
    // Reused across calls; each refused text must set it.
    std::string_view fault;
    // A "T" time needs a trailing Z, and a time with a blank must have none. Offsets other than
    // "+00:00", slashes, a "." without digits, a trailing blank and a second fraction are all
    // refused. Every one gives the same form message.
    for (const char* t : {"2017-05-20T14:00:07", "2017-05-20T14:00:07.Z", "2017-05-20 14:00:07Z",
                          "2017-05-20T14:00:07+01:00", "2017/05/20 14:00:07", "2017-05-20 14:00:07.",
                          "2017-05-20 14:00:07.1Z", "2017-05-20 14:00:07.1 ", "2017-05-20T14:00:07.1.2Z"}) {
        EXPECT_FALSE(UtcFromIsoText(t, fault).has_value()) << t;
        EXPECT_EQ(fault, "the time is not of the form YYYY-MM-DD hh:mm:ss") << t;
    }
    // A well-formed second 60 on a day without a leap second gets its own message, not the form
    // message.
    EXPECT_FALSE(UtcFromIsoText("2017-05-20T23:59:60Z", fault).has_value());
    EXPECT_EQ(fault, "the time is at second 60 other than 23:59:60 on 30 June or 31 December");
}

// Every form a reader takes gives the milliseconds of a fraction of one to
// any number of digits, truncated (never rounded into the next second).
TEST(SourceForms, FractionsOfAnyNumberOfDigitsAreTruncatedToTheMillisecond) {
    // Fractions are cut to three digits and never rounded: ".05" → 50 ms, ".000999" → 0 ms rather
    // than 1, ".9999999" → 999 ms rather than the next second.
    const std::pair<const char*, int> fractions[] = {
        {".1", 100}, {".12", 120},   {".123", 123},     {".1239", 123},
        {".05", 50}, {".000999", 0}, {".9999999", 999}, {".1234567890123", 123}};
    for (const auto& [fraction, ms] : fractions) {
        SCOPED_TRACE(fraction);
        // UtcOf builds the expected time from fields and returns an optional, so it is
        // dereferenced only where a value is sure.
        const std::optional<UtcMs> expected = UtcOf(2017, 5, 20, 14, 0, 7, ms);
        const std::string f = fraction;
        EXPECT_EQ(UtcFromTimeText("2017/05/20 14:00:07" + f + " UTC"), expected);  // KISS metadata
        EXPECT_EQ(IsoTime(("2017-05-20 14:00:07" + f).c_str()), expected);         // SatNOGS export
        EXPECT_EQ(IsoTime(("2017-05-20T14:00:07" + f + "Z").c_str()), expected);   // SatNOGS API
        // The typed path yields seconds as a double, and EXPECT_DOUBLE_EQ allows a few units in
        // the last place between it and seconds() for fractions like 0.123.
        const ParsedTime typed = ParseUserTime("2017-05-20 14:00:07" + f);         // typed, as the CSV writes it
        ASSERT_TRUE(typed.seconds.has_value()) << typed.error;
        EXPECT_DOUBLE_EQ(*typed.seconds, expected->seconds());
    }
    // A leap second keeps its fraction too.
    EXPECT_EQ(UtcFromTimeText("2016/12/31 23:59:60.5 UTC"), UtcOf(2016, 12, 31, 23, 59, 60, 500));
    // A "." without digits: the time to the second, as before.
    EXPECT_EQ(UtcFromTimeText("2017/05/20 14:00:07. UTC"), UtcOf(2017, 5, 20, 14, 0, 7));
}

struct LeapSecondCase {
    const char* text;    // a record's time text
    // In the fractional cases this lies inside the leap second itself, one millisecond earlier,
    // e.g. 23:59:60.998 before 23:59:60.999. In the 2099 case it is 23:59:59 without a fraction.
    const char* before;  // the latest time of the second before
    // In the .500 case this is 23:59:60.501, not the next day, so the order inside the leap second
    // is checked too.
    const char* after;   // the start of the next day
    const char* iso;     // as the tidy CSV writes it
};

class LeapSecond : public testing::TestWithParam<LeapSecondCase> {};

// UTC's leap seconds fall at 23:59:60 on 30 June or 31 December. Such a
// time sorts after 23:59:59.999 and before 00:00:00, as a number and as the
// plots' seconds, and is written back as it was given.
TEST_P(LeapSecond, SortsAtTheEndOfItsMinuteAndIsWrittenAs60) {
    // A leap second's seconds must fit between 23:59:59.999 and midnight. From the typed case
    // below, 2016-12-31 23:59:60 is 1483228800 − 1/1024 = 1483228799.9990234375, just above
    // 1483228799.999.
    const LeapSecondCase& c = GetParam();
    const std::optional<UtcMs> t = UtcFromTimeText(c.text);
    ASSERT_TRUE(t.has_value()) << c.text;
    EXPECT_LT(*UtcFromTimeText(c.before), *t);
    EXPECT_LT(*t, *UtcFromTimeText(c.after));
    // The order must hold in the plots' double seconds as well as in UtcMs, since plots sort by
    // the double.
    EXPECT_LT(UtcFromTimeText(c.before)->seconds(), t->seconds());
    EXPECT_LT(t->seconds(), UtcFromTimeText(c.after)->seconds());
    EXPECT_EQ(IsoUtcText(*t), c.iso);
    // The double alone must still be recognised as a leap second and written with 60.
    EXPECT_EQ(IsoUtcText(t->seconds()), c.iso);
    // Typed as the CSV wrote it, to the second (Ctrl+G, --from, --to).
    const std::string second = std::string(c.iso).substr(0, 19) + "Z";
    const ParsedTime typed = ParseUserTime(second);
    ASSERT_TRUE(typed.seconds.has_value()) << typed.error;
    EXPECT_EQ(IsoUtcText(*typed.seconds), second);
    // Typed to the second, the time is the start of the leap second. It equals the record's time
    // when that has no fraction and lies below it otherwise.
    EXPECT_LE(*typed.seconds, t->seconds());
}

// The 2099 case shows that second 60 is allowed by date and time alone, for any year in range.
INSTANTIATE_TEST_SUITE_P(Days, LeapSecond,
                         testing::Values(LeapSecondCase{"2016/12/31 23:59:60 UTC", "2016/12/31 23:59:59.999 UTC",
                                                        "2017/01/01 00:00:00 UTC", "2016-12-31T23:59:60Z"},
                                         LeapSecondCase{"2015/06/30 23:59:60 UTC", "2015/06/30 23:59:59.999 UTC",
                                                        "2015/07/01 00:00:00 UTC", "2015-06-30T23:59:60Z"},
                                         LeapSecondCase{"2016/12/31 23:59:60.999 UTC", "2016/12/31 23:59:60.998 UTC",
                                                        "2017/01/01 00:00:00 UTC", "2016-12-31T23:59:60.999Z"},
                                         LeapSecondCase{"2016/12/31 23:59:60.500 UTC", "2016/12/31 23:59:60 UTC",
                                                        "2016/12/31 23:59:60.501 UTC", "2016-12-31T23:59:60.500Z"},
                                         // Not a day UTC has had one on, but one of the two days it may.
                                         LeapSecondCase{"2099/06/30 23:59:60 UTC", "2099/06/30 23:59:59 UTC",
                                                        "2099/07/01 00:00:00 UTC", "2099-06-30T23:59:60Z"}));

// Only a day allowed a leap second keeps a place for one before midnight. Elsewhere a double just
// below the next day is written as that day.
TEST(IsoText, ATimeJustBeforeADayWithoutALeapSecondIsNoLeapSecond) {
    // 2017-05-20 23:59:59 plus 1 - 2^-11 s: the place a leap second's number
    // would take, on a day that has none, rounds to the next day.
    EXPECT_EQ(IsoUtcText(kMay20 + 86400 - 1.0 / 2048), "2017-05-21T00:00:00Z");
    // On a leap second day, 23:59:59.999 must still be written as itself and not be taken for the
    // leap second that follows.
    EXPECT_EQ(IsoUtcText(UtcFromTimeText("2016/12/31 23:59:59.999 UTC")->seconds()), "2016-12-31T23:59:59.999Z");
    // Within 2016-12-31 23:59:59, but before the leap second's numbers.
    EXPECT_EQ(IsoUtcText(1483228799.5), "2016-12-31T23:59:59.500Z");
}

// The expected seconds since 1970 as a double, compared exactly.
struct UserTimeCase {
    const char* text;
    double seconds;
};

class TypedTime : public testing::TestWithParam<UserTimeCase> {};

// Success must leave the error text empty as well as give the seconds.
TEST_P(TypedTime, IsReadAsUtc) {
    const ParsedTime p = ParseUserTime(GetParam().text);
    ASSERT_TRUE(p.seconds.has_value()) << p.error;
    EXPECT_EQ(*p.seconds, GetParam().seconds);
    EXPECT_TRUE(p.error.empty());
}

// A date alone is midnight, hh:mm has zero seconds, and outer blanks are dropped. A fourteen-digit
// stamp may carry " UTC". 2000-02-29 exists because 2000 is divisible by 400. The leap second
// reads as 1/1024 s before midnight, and microseconds are truncated to .123.
INSTANTIATE_TEST_SUITE_P(Forms, TypedTime,
                         testing::Values(UserTimeCase{"2017-05-20", kMay20},
                                         UserTimeCase{"2017-05-20 14:00", kMay20 + 14 * 3600},
                                         UserTimeCase{" 2017-05-20 14:00:07 ", kMay20 + 14 * 3600 + 7},
                                         UserTimeCase{"2017-05-20T14:00:07Z", kMay20 + 14 * 3600 + 7},
                                         UserTimeCase{"2017/05/20 14:00 UTC", kMay20 + 14 * 3600},
                                         UserTimeCase{"2016-02-29", 1456704000},
                                         UserTimeCase{"2000-02-29 23:59:59", 951868799},
                                         UserTimeCase{"20170520140007", kMay20 + 14 * 3600 + 7},
                                         UserTimeCase{" 20170520140007 UTC", kMay20 + 14 * 3600 + 7},
                                         UserTimeCase{"20161231235960", 1483228800 - 1.0 / 1024},
                                         UserTimeCase{"2017-05-20T14:00:07.123Z", kMay20 + 14 * 3600 + 7.123},
                                         UserTimeCase{"2017-05-20 14:00:07.5", kMay20 + 14 * 3600 + 7.5},
                                         UserTimeCase{"2017-05-20 14:00:07.123456", kMay20 + 14 * 3600 + 7.123}));

// reason is only the part of the message inside the parentheses.
struct BadTimeCase {
    const char* text;
    const char* reason;
};

// Shared by every second 60 at the wrong time. Second 61 gets the range message instead.
const char* const kNoLeapSecond = "second 60 is a leap second, only at 23:59 on 30 June or 31 December";

class BadTypedTime : public testing::TestWithParam<BadTimeCase> {};

TEST_P(BadTypedTime, NamesTheTextAndWhatIsWrong) {
    const ParsedTime p = ParseUserTime(GetParam().text);
    EXPECT_FALSE(p.seconds.has_value());
    // The message quotes the text as typed, then gives the reason in parentheses, e.g.
    // "\"yesterday\" is not a UTC time (the date must be written YYYY-MM-DD)".
    EXPECT_EQ(p.error, "\"" + std::string(GetParam().text) + "\" is not a UTC time (" + GetParam().reason + ")");
}

// 1900 has no 29 February. Fourteen digits are checked field by field, so "20170520246100" reports
// hour 24 before minute 61. Thirteen or fifteen digits fail as a date. Unlike the record text
// reader above, the typed reader refuses a "." with no digits.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, BadTypedTime,
    testing::Values(BadTimeCase{"", "nothing given; for example 2017-05-20 14:00"},
                    BadTimeCase{"yesterday", "the date must be written YYYY-MM-DD"},
                    BadTimeCase{"20.05.2017", "the date must be written YYYY-MM-DD"},
                    BadTimeCase{"2017-05/20", "the date must be written YYYY-MM-DD"},
                    BadTimeCase{"2017-13-01", "month 13 is not 1 to 12"},
                    BadTimeCase{"2017-02-29", "day 29 is not in 2017-02"},
                    BadTimeCase{"1900-02-29", "day 29 is not in 1900-02"},
                    BadTimeCase{"2017-05-20 24:00", "hour 24 is not 0 to 23"},
                    BadTimeCase{"2017-05-20 14:60", "minute 60 is not 0 to 59"},
                    BadTimeCase{"2017-05-20 14:00:60", kNoLeapSecond},
                    BadTimeCase{"2016-12-30 23:59:60", kNoLeapSecond},
                    BadTimeCase{"2016-12-31 23:59:61", "second 61 is not 0 to 59"},
                    BadTimeCase{"2017-05-20 14", "the time must be written hh:mm or hh:mm:ss"},
                    BadTimeCase{"2017-05-20 1:00", "the time must be written hh:mm or hh:mm:ss"},
                    BadTimeCase{"2017-05-20 14:0a", "the time must be written hh:mm or hh:mm:ss"},
                    BadTimeCase{"2017-05-20 14:00:07.", "the time must be written hh:mm or hh:mm:ss"},
                    BadTimeCase{"2017-05-20 14:00:07.5x", "the time must be written hh:mm or hh:mm:ss"},
                    BadTimeCase{"2017-05-20x14:00", "a blank or T must separate date and time"},
                    BadTimeCase{"20170230140000", "day 30 is not in 2017-02"},
                    BadTimeCase{"20170520246100", "hour 24 is not 0 to 23"},
                    BadTimeCase{"2017052014000", "the date must be written YYYY-MM-DD"},
                    BadTimeCase{"201705201400000", "the date must be written YYYY-MM-DD"}));

// A fraction is written as three digits only when present: 7.25 s gives ".250Z". A loop from
// 946684800 (2000-01-01) to 4102444800 steps 37.3 days plus 1/8 s and floors each step to a whole
// second. Every text must then read back through ParseUserTime as exactly the same number.
TEST(IsoText, WritesUtcWithMillisecondsOnlyWhenPresent) {
    EXPECT_EQ(IsoUtcText(kMay20 + 14 * 3600 + 7), "2017-05-20T14:00:07Z");
    EXPECT_EQ(IsoUtcText(kMay20 + 14 * 3600 + 7.25), "2017-05-20T14:00:07.250Z");
    EXPECT_EQ(IsoUtcText(0), "1970-01-01T00:00:00Z");
    EXPECT_EQ(IsoUtcText(951868799), "2000-02-29T23:59:59Z");
    // Every record time comes back as the same instant.
    for (double t = 946684800; t < 4102444800; t += 86400 * 37.3 + 0.125)
        EXPECT_EQ(*ParseUserTime(IsoUtcText(std::floor(t))).seconds, std::floor(t));
}

}  // namespace

// "Go to Record…" with a number or a time.
#include "core/derive/record_lookup.h"

namespace {

// record is 1-based and is 0 when the lookup fails, with error then naming why.
struct LookupCase {
    const char* typed;
    int record;
    const char* error;
};

class GoToRecordInput : public testing::TestWithParam<LookupCase> {};

TEST_P(GoToRecordInput, FindsTheRecordOrSaysWhyNot) {
    // Records 1..4 at 14:00, 14:10, (none), 14:30 on 2017-05-20.
    RecordStore store(ChannelGroup::Health);
    // The empty text leaves record 3 without a time. Time lookups pass over it, but typing "3"
    // still finds it.
    for (const char* time : {"2017/05/20 14:00:00 UTC", "2017/05/20 14:10:00 UTC", "", "2017/05/20 14:30:00 UTC"}) {
        RecordView r;
        test::SetTime(r, time);
        r.frame = "T#";
        // Record numbers follow append order, starting at 1.
        store.append(r);
    }
    const RecordLookup found = FindRecord(store, GetParam().typed);
    EXPECT_EQ(found.record, GetParam().record);
    EXPECT_EQ(found.error, GetParam().error);
}

// Bare digits are a record number unless there are exactly fourteen, which are read as a stamp. A
// time finds the nearest timed record: 14:04 → 1, 14:06 → 2, and 14:21 → 4 (9 minutes from 14:30
// against 11 from 14:10). Times before or after all records give the first or last record. A
// number too big for an int is reported as typed. "-1" is not digits, so it fails as a time.
INSTANTIATE_TEST_SUITE_P(
    Inputs, GoToRecordInput,
    testing::Values(LookupCase{"3", 3, ""}, LookupCase{" 4 ", 4, ""}, LookupCase{"2017-05-20 14:04", 1, ""},
                    LookupCase{"2017-05-20 14:06", 2, ""}, LookupCase{"2017-05-20T14:21:00Z", 4, ""},
                    LookupCase{"2017-05-19", 1, ""}, LookupCase{"2030-01-01 00:00", 4, ""},
                    LookupCase{"20170520140600", 2, ""}, LookupCase{"20170520142900", 4, ""},
                    LookupCase{"20170532140000", 0, "\"20170532140000\" is not a UTC time (day 32 is not in 2017-05)"},
                    LookupCase{"2017052014060", 0, "Record 2017052014060 is not 1 to 4"},
                    LookupCase{"0", 0, "Record 0 is not 1 to 4"}, LookupCase{"5", 0, "Record 5 is not 1 to 4"},
                    LookupCase{"99999999999999999999", 0, "Record 99999999999999999999 is not 1 to 4"},
                    LookupCase{"-1", 0, "\"-1\" is not a UTC time (the date must be written YYYY-MM-DD)"},
                    LookupCase{"2017-05-32 14:00", 0,
                               "\"2017-05-32 14:00\" is not a UTC time (day 32 is not in 2017-05)"}));

// A group whose records carry no time refuses any time but still finds a record by number.
TEST(GoToRecordInput, ATimeInAGroupWithoutTimesIsRefused) {
    RecordStore store(ChannelGroup::Psk);
    RecordView r;
    r.frame = "W3ADO-5";
    store.append(r);
    EXPECT_EQ(FindRecord(store, "2017-05-20").error, "No record of this group has a time");
    EXPECT_EQ(FindRecord(store, "1").record, 1);
}

// The finder keeps each group's time order between lookups: records a live
// session appends are found, and a load that replaces the records is never
// answered from the order of the ones before.
TEST(GoToRecordInput, TheKeptOrderFollowsAppendsAndLoads) {
    Workspace ws;
    const auto add = [&ws](const char* time) {
        RecordView r;
        test::SetTime(r, time);
        r.frame = "T#";
        ws.AddRecord(ChannelGroup::Health, r);
    };
    // Made before any record exists, so its kept order must notice every later change to the
    // workspace.
    RecordFinder finder;
    add("2017/05/20 14:00:00 UTC");
    add("2017/05/20 14:10:00 UTC");
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "2017-05-20 14:59").record, 2);
    add("2017/05/20 15:00:00 UTC");  // a live frame
    // After the appended 15:00 record, 14:59 is nearest to record 3 (1 minute against 49).
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "2017-05-20 14:59").record, 3);
    // An empty group gets the same refusal as a group without times.
    EXPECT_EQ(finder.find(ws, ChannelGroup::Cpu, "2017-05-20").error, "No record of this group has a time");

    // The load has three records, as before, so the record count alone cannot tell the finder its
    // order is stale.
    ws.ClearRecords();  // a load of other records, as many as before
    add("2017/05/21 10:00:00 UTC");
    add("2017/05/21 11:00:00 UTC");
    add("2017/05/21 12:00:00 UTC");
    // Among the new 21 May records, a 20 May time is before them all and so gives the first.
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "2017-05-20 14:59").record, 1);
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "2017-05-21 11:10").record, 2);
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "3").record, 3);
}

}  // namespace
