// UTC times: record time texts, typed times (Ctrl+G, --from, --to) and ISO text.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/utc_time.h"

using namespace kavrell;

namespace {

// 2017-05-20 00:00:00 UTC.
constexpr double kMay20 = 1495238400;

// The fraction after the seconds adds milliseconds: ".250" gives 7.25 s past the minute, and the
// epoch's own text reads as 0.
TEST(RecordTime, ReadsSecondsAndMilliseconds) {
    EXPECT_EQ(RecordTimeSeconds("2017/05/20 14:00:07 UTC"), kMay20 + 14 * 3600 + 7);
    EXPECT_EQ(RecordTimeSeconds("2017/05/20 14:00:07.250 UTC"), kMay20 + 14 * 3600 + 7.25);
    EXPECT_EQ(RecordTimeSeconds("1970/01/01 00:00:00 UTC"), 0);
}

// Refused here: an empty text, missing fields, 29 February in 2017, hour 24, a text without " UTC"
// or with more after it, a one-digit fraction, and a second 60 away from 23:59 on 30 June or 31
// December or a second 61 even there.
TEST(RecordTime, TextsWithoutAValidTimeHaveNone) {
    for (const char* t :
         {"", "2017/05/ : : UTC", "2017/02/29 10:00:00 UTC", "2017/05/20 24:00:00 UTC", "2017/05/20 14:00:07",
          "2017/05/20 14:00:07 UTCX", "ESAT;12.3E;45.6N", "2017/05/20 14:00:07.5 UTC",
          // Second 60 away from a leap second.
          "2017/05/20 14:00:60 UTC", "2016/12/30 23:59:60 UTC", "2016/12/31 23:58:60 UTC", "2016/12/31 22:59:60 UTC",
          "2016/07/31 23:59:60 UTC", "2016/06/30 23:59:61 UTC"})
        EXPECT_FALSE(RecordTimeSeconds(t).has_value()) << t;
}

// Whatever the reader carries from one read to the next, each result must equal the stateless
// RecordTimeSeconds. Valid texts are mixed with broken ones, jumps of a minute and a day, and a
// leap second read both after and before its own minute's 23:59:59.
TEST(RecordTime, TheReaderOfRecordsInOrderReadsAsEachTextAlone) {
    const char* const texts[] = {"2017/05/20 14:00:07 UTC", "2017/05/20 14:00:59 UTC", "2017/05/20 14:00:60 UTC",
                                 "2017/05/20 14:00:6x UTC", "2017/05/20 14:00:08.500 UTC", "2017/05/20 14:00:09 UTC",
                                 "2017/05/20 14:00:09 UTCX", "", "2017/05/20 14:00:10 UTC", "2017/05/20 14:01:10 UTC",
                                 "2017/05/21 14:01:10 UTC", "2017/05/20 14:00:1", "2017/05/20 14:00:11 UTC",
                                 // A leap second within a minute read before, then that minute again.
                                 "2016/12/31 23:59:58 UTC", "2016/12/31 23:59:60 UTC", "2016/12/31 23:59:59 UTC",
                                 "2016/12/31 23:59:60.250 UTC", "2016/12/31 23:59:60 UTC", "2016/12/31 23:59:59 UTC"};
    // One reader for the whole list, so each read follows all the ones before it.
    RecordTimeReader reader;
    for (const char* t : texts) EXPECT_EQ(reader.read(t), RecordTimeSeconds(t)) << t;
}

// One leap second written in a record: before < text < after must hold, and iso is what IsoUtcText
// gives back.
struct LeapSecondCase {
    const char* text;    // a record's time text
    const char* before;  // the latest time of the second before
    const char* after;   // the start of the next day
    const char* iso;     // as the tidy CSV writes it
};

class LeapSecond : public testing::TestWithParam<LeapSecondCase> {};

// UTC's leap seconds fall at 23:59:60 on 30 June or 31 December. Such a
// time sorts after 23:59:59.999 and before 00:00:00, and is written back as
// it was given.
TEST_P(LeapSecond, SortsAtTheEndOfItsMinuteAndIsWrittenAs60) {
    const LeapSecondCase& c = GetParam();
    const std::optional<double> t = RecordTimeSeconds(c.text);
    ASSERT_TRUE(t.has_value()) << c.text;
    // Strict order on both sides: 23:59:59.999 must sort below 23:59:60, and 23:59:60 below the
    // next midnight.
    EXPECT_LT(*RecordTimeSeconds(c.before), *t);
    EXPECT_LT(*t, *RecordTimeSeconds(c.after));
    EXPECT_EQ(IsoUtcText(*t), c.iso);
    RecordTimeReader reader;
    // The reader first sees the second before, then the leap second, as records in order would
    // give them.
    EXPECT_EQ(reader.read(c.before), RecordTimeSeconds(c.before));
    EXPECT_EQ(reader.read(c.text), t);
    // Typed as the CSV wrote it, to the second (Ctrl+G, --from, --to).
    const std::string second = std::string(c.iso).substr(0, 19) + "Z";
    const ParsedTime typed = ParseUserTime(second);
    ASSERT_TRUE(typed.seconds.has_value()) << typed.error;
    EXPECT_EQ(IsoUtcText(*typed.seconds), second);
    // Cut to the whole second, the typed time can only lie at or before the record's time:
    // 23:59:60 <= 23:59:60.999.
    EXPECT_LE(*typed.seconds, *t);
}

// A whole leap second on each of the two days it may fall on, a millisecond within one leap second
// bounded by its neighbours, and a far date with no table entry.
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

// The typed leap second 20161231235960 reads as 1483228800 - 1/1024, just below midnight; 1/2048
// below midnight is closer still, and on a day without a leap second it must not be written as
// second 60.
TEST(IsoText, ATimeJustBeforeADayWithoutALeapSecondIsNoLeapSecond) {
    // 2017-05-20 23:59:59 plus 1 - 2^-11 s: the place a leap second's number
    // would take, on a day that has none, rounds to the next day.
    EXPECT_EQ(IsoUtcText(kMay20 + 86400 - 1.0 / 2048), "2017-05-21T00:00:00Z");
    // 23:59:59.999 on a leap-second day stays an ordinary second, written with its milliseconds.
    EXPECT_EQ(IsoUtcText(*RecordTimeSeconds("2016/12/31 23:59:59.999 UTC")), "2016-12-31T23:59:59.999Z");
    // Within 2016-12-31 23:59:59, but before the leap second's numbers.
    EXPECT_EQ(IsoUtcText(1483228799.5), "2016-12-31T23:59:59.500Z");
}

// A typed text and the UTC seconds it must give.
struct UserTimeCase {
    const char* text;
    double seconds;
};

class TypedTime : public testing::TestWithParam<UserTimeCase> {};

// A good time gives a value and leaves the error empty.
TEST_P(TypedTime, IsReadAsUtc) {
    const ParsedTime p = ParseUserTime(GetParam().text);
    ASSERT_TRUE(p.seconds.has_value()) << p.error;
    EXPECT_EQ(*p.seconds, GetParam().seconds);
    EXPECT_TRUE(p.error.empty());
}

// Date alone means midnight; blanks around the text are dropped; the record form with slashes and
// " UTC" is taken too. 2000 is a leap year (divisible by 400), and the fourteen-digit form
// YYYYMMDDhhmmss may carry " UTC" and second 60.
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
                                         UserTimeCase{"20161231235960", 1483228800 - 1.0 / 1024}));

// A refused text and the reason that must appear in the error.
struct BadTimeCase {
    const char* text;
    const char* reason;
};

// The one reason given for a second 60 outside a leap-second minute; second 61 gets the range
// reason instead.
const char* const kNoLeapSecond = "second 60 is a leap second, only at 23:59 on 30 June or 31 December";

class BadTypedTime : public testing::TestWithParam<BadTimeCase> {};

// The error quotes the text, e.g. "yesterday" gives: "yesterday" is not a UTC time (the date must
// be written YYYY-MM-DD).
TEST_P(BadTypedTime, NamesTheTextAndWhatIsWrong) {
    const ParsedTime p = ParseUserTime(GetParam().text);
    EXPECT_FALSE(p.seconds.has_value());
    EXPECT_EQ(p.error, "\"" + std::string(GetParam().text) + "\" is not a UTC time (" + GetParam().reason + ")");
}

// The month is checked before the day, 1900 is no leap year (a century not divisible by 400), the
// hour is reported before minute 61 in the compact form, and 13 or 15 digits are no compact time
// at all.
INSTANTIATE_TEST_SUITE_P(Mistakes, BadTypedTime,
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
                                         BadTimeCase{"2017-05-20x14:00", "a blank or T must separate date and time"},
                                         BadTimeCase{"20170230140000", "day 30 is not in 2017-02"},
                                         BadTimeCase{"20170520246100", "hour 24 is not 0 to 23"},
                                         BadTimeCase{"2017052014000", "the date must be written YYYY-MM-DD"},
                                         BadTimeCase{"201705201400000", "the date must be written YYYY-MM-DD"}));

// Milliseconds appear only when the time has a fraction; whole seconds end in "Z" directly.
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
#include "core/record_lookup.h"

namespace {

// The record expected (0 when none) and the exact error text (empty when found).
struct LookupCase {
    const char* typed;
    int record;
    const char* error;
};

class GoToRecordInput : public testing::TestWithParam<LookupCase> {};

TEST_P(GoToRecordInput, FindsTheRecordOrSaysWhyNot) {
    // Records 1..4 at 14:00, 14:10, (none), 14:30 on 2017-05-20.
    RecordStore store(ChannelGroup::Health);
    // The third record has no time, so a time lookup can only land on 1, 2 or 4.
    for (const char* time : {"2017/05/20 14:00:00 UTC", "2017/05/20 14:10:00 UTC", "", "2017/05/20 14:30:00 UTC"}) {
        RecordView r;
        r.time = time;
        r.frame = "T#";
        store.append(r);
    }
    const RecordLookup found = FindRecord(store, GetParam().typed);
    EXPECT_EQ(found.record, GetParam().record);
    EXPECT_EQ(found.error, GetParam().error);
}

// Lookups pick the record nearest in time: 14:04 gives 1, 14:06 gives 2 (14:10), 14:21 gives 4
// (14:30 is nine minutes off, 14:10 eleven). Times before or after all records give the first or
// last. Fourteen digits are read as a time, thirteen as a record number; "-1" is no number, so it
// is tried as a time and refused.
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

// A group whose records carry no time still answers record numbers.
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
        r.time = time;
        r.frame = "T#";
        ws.CountFrame(ChannelGroup::Health, r);
    };
    // One finder for every lookup below, so whatever order it keeps between them is exercised.
    RecordFinder finder;
    add("2017/05/20 14:00:00 UTC");
    add("2017/05/20 14:10:00 UTC");
    // Nearest to 14:59 of 14:00 and 14:10 is record 2; the appended 15:00 must then win.
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "2017-05-20 14:59").record, 2);
    add("2017/05/20 15:00:00 UTC");  // a live frame
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "2017-05-20 14:59").record, 3);
    // The Cpu group has no records here, so a time lookup is refused with the same message as a
    // group without times.
    EXPECT_EQ(finder.find(ws, ChannelGroup::Cpu, "2017-05-20").error, "No record of this group has a time");

    ws.ResetCounts();  // a load of other records, as many as before
    add("2017/05/21 10:00:00 UTC");
    add("2017/05/21 11:00:00 UTC");
    add("2017/05/21 12:00:00 UTC");
    // The new records all fall on the 21st, so the nearest to the 20th is the earliest, record 1;
    // an answer from the three records before the reset would be 2.
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "2017-05-20 14:59").record, 1);
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "2017-05-21 11:10").record, 2);
    EXPECT_EQ(finder.find(ws, ChannelGroup::Health, "3").record, 3);
}

}  // namespace
