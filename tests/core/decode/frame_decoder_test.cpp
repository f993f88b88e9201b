// SPDX-License-Identifier: GPL-3.0-or-later
// The three telemetry frames: health frames, BS2 CPU frames and PSK31
// beacons, and the value of a solar sensor letter.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/decode/decoder.h"

using namespace kavrell;

namespace {

// A text log's fourteen-digit stamp and its comma, read as 2017/05/17 21:23:01 UTC. Lines without
// it get an empty time.
constexpr const char* kStamp = "20170517212301,";
// Source PSAT gives "Digipeater ON" and PSAT-1 gives "OFF", as the tests below show.
constexpr const char* kPath = "PSAT>APRSON,ARISS,qAR,DB0XYZ:";

// Channel number (the table's order) -> expected value; every channel of
// the group that is not listed must be unwritten.
void ExpectValues(const RecordStore& store, int n, const std::map<int, double>& expected) {
    // Walks every channel of the store's group, so a value written by mistake fails as surely as a
    // missing one.
    for (const Channel c : ChannelsOf(store.group())) {
        const int k = ChannelNumber(c);
        const auto it = expected.find(k);
        if (it == expected.end()) {
            EXPECT_FALSE(store.isWritten(n, c)) << "channel " << k;
        } else {
            EXPECT_TRUE(store.isWritten(n, c)) << "channel " << k;
            // Converted values are compared within 1e-9 because they are doubles from formulas.
            EXPECT_NEAR(store.value(n, c), it->second, 1e-9) << "channel " << k;
        }
    }
}

// ---- Health frames ----

TEST(HealthFrame, ConvertsRawValuesToEngineeringValues) {
    Workspace ws;
    // Raw fields: sequence 123, battery 745 read as 7.45 V, 032, 000, 170, 121, then the eight
    // status bits kept as text.
    DecodeLine(ws, std::string(kStamp) + kPath + "T#123,745,032,000,170,121,00110101");
    ASSERT_EQ(ws.HealthCount(), 1);
    const RecordStore& h = ws.HealthRecords;
    EXPECT_EQ(h.timeText(1), "2017/05/17 21:23:01 UTC");
    EXPECT_EQ(h.frameText(1), "T#123,745,032,000,170,121,00110101");
    EXPECT_EQ(h.digipeaterText(1), "PSAT  Digipeater ON");
    EXPECT_EQ(h.bitsText(1), "00110101");
    ExpectValues(h, 1, {{0, 123}, {1, 7.45}, {2, 32}, {3, 625}, {4, 323.17962}, {5, 938.16808823}});
    // One count per group, health T, CPU S and PSK, in that order.
    EXPECT_EQ(ws.StatisticsLine(), "T: 1 | S: 0 | PSK: 0");
}

TEST(HealthFrame, DigipeaterOffWhenLineHoldsPsat1) {
    Workspace ws;
    // Without a stamp the time text stays empty. The digipeater text echoes the source call, two
    // blanks, then ON or OFF.
    DecodeLine(ws, "PSAT-1>APOFF:T#123,745,032,000,170,121,00110101");
    EXPECT_EQ(ws.HealthRecords.digipeaterText(1), "PSAT-1  Digipeater OFF");
    EXPECT_EQ(ws.HealthRecords.timeText(1), "");
}

struct LengthCase {
    const char* name;
    const char* frame;
    int count;
};

class HealthFrameLengthTest : public testing::TestWithParam<LengthCase> {};

// A frame must be exactly 34 characters from "T#". A trailing carriage return makes 35 and is
// refused, not stripped. With no record the statistics line is empty.
TEST_P(HealthFrameLengthTest, OnlyFramesOf34CharsAreCounted) {
    Workspace ws;
    DecodeLine(ws, std::string(kPath) + GetParam().frame);
    EXPECT_EQ(ws.HealthCount(), GetParam().count);
    EXPECT_EQ(ws.StatisticsLine(), GetParam().count ? "T: 1 | S: 0 | PSK: 0" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, HealthFrameLengthTest,
                         testing::Values(LengthCase{"Of34Chars", "T#123,745,032,156,170,121,00000000", 1},
                                         LengthCase{"Of33Chars", "T#123,745,032,156,170,121,0000000", 0},
                                         LengthCase{"Of35CharsWithCarriageReturn",
                                                    "T#123,745,032,156,170,121,00000000\r", 0},
                                         LengthCase{"Of35Chars", "T#123,745,032,156,170,121,000000001", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BatteryCase {
    const char* raw;
    bool written;
    double volts;
};

class BatteryTest : public testing::TestWithParam<BatteryCase> {};

// The raw battery field is divided by 100. "1E3" gives 10.0 V and is kept, while "1E4" gives 100 V
// and is left unwritten. "-05" gives −0.05 V, and text that is not a number is written as 0. An
// unwritten value reads 0.
TEST_P(BatteryTest, VoltsAboveTenAreNotWritten) {
    Workspace ws;
    DecodeLine(ws, std::string(kPath) + "T#123," + GetParam().raw + ",032,156,170,121,00000000");
    EXPECT_EQ(ws.HealthRecords.isWritten(1, Channel::BatteryVolts), GetParam().written);
    EXPECT_NEAR(ws.HealthRecords.value(1, Channel::BatteryVolts), GetParam().volts, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, BatteryTest,
                         testing::Values(BatteryCase{"999", true, 9.99}, BatteryCase{"1E3", true, 10.0},
                                         BatteryCase{"1E4", false, 0}, BatteryCase{"-05", true, -0.05},
                                         BatteryCase{"abc", true, 0}));

// A battery reading above 10 V in a new load leaves the value unwritten, even
// when the same record number held a value in the load before.
TEST(HealthFrame, RecordAfterResetDoesNotKeepOlderValues) {
    // The first load writes record 1 with a time. After ClearRecords the new record 1 has no stamp
    // and a 20 V battery, so both its time and battery must be empty rather than carried over.
    Workspace ws;
    DecodeLine(ws, std::string(kStamp) + kPath + "T#001,745,032,156,170,121,00000000");
    ws.ClearRecords();
    DecodeLine(ws, std::string(kPath) + "T#002,2E3,032,156,170,121,00000000");
    ASSERT_EQ(ws.HealthCount(), 1);
    EXPECT_FALSE(ws.HealthRecords.isWritten(1, Channel::BatteryVolts));
    EXPECT_EQ(ws.HealthRecords.timeText(1), "");
}

struct MissingPieceCase {
    const char* name;
    // Blank padding keeps the 34-character length, so only the missing pieces differ.
    const char* frame;  // 34 characters
    std::map<int, double> values;
    const char* bits;
};

class MissingPieceTest : public testing::TestWithParam<MissingPieceCase> {};

// Each temperature is computed from its own piece only, never from a raw
// number read for another piece or an earlier line.
TEST_P(MissingPieceTest, MissingPiecesLeaveTheirValuesUnwritten) {
    Workspace ws;
    // A full first record leaves raw values that the second record must not reuse.
    DecodeLine(ws, std::string(kPath) + "T#001,745,032,156,170,121,00000000");
    DecodeLine(ws, std::string(kPath) + GetParam().frame);
    ASSERT_EQ(ws.HealthCount(), 2);
    ExpectValues(ws.HealthRecords, 2, GetParam().values);
    EXPECT_EQ(ws.HealthRecords.bitsText(2), GetParam().bits);
}

// With five pieces, channels 3 and 4 are converted from 156 and 170 and channel 5 stays unwritten.
// "12a4…" reads 12 for the sequence and stops at the letter. No later piece exists without a
// comma.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingPieceTest,
    testing::Values(
        MissingPieceCase{"ThreePieces", "T#124,745,032                     ", {{0, 124}, {1, 7.45}, {2, 32}}, ""},
        MissingPieceCase{"FivePieces",
                         "T#124,745,032,156,170             ",
                         {{0, 124}, {1, 7.45}, {2, 32}, {3, 342.81731584}, {4, 323.17962}},
                         ""},
        MissingPieceCase{"OnePiece", "T#12a45678901234567890123456789012", {{0, 12}}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- CPU frames ----

TEST(CpuFrame, ReadsOrbitMinuteFlagsCommandAndSolarLetters) {
    Workspace ws;
    // "s#012345" gives channel 6 = 0123 and channel 7 = 45. The flags 10110 fill channels 8 to 12.
    // Channel 13 is the marker letter's code, 115 for 's' and 83 for 'S'. The solar letters run to
    // the '!'.
    DecodeLine(ws, std::string(kStamp) + "PSAT-1>APRSON,ARISS,qAR,X:s#012345,10110,AbZz0!");
    ASSERT_EQ(ws.CpuCount(), 1);
    const RecordStore& c = ws.CpuRecords;
    EXPECT_EQ(c.frameText(1), "s#012345,10110,AbZz0!");
    EXPECT_EQ(c.timeText(1), "2017/05/17 21:23:01 UTC");
    EXPECT_EQ(c.digipeaterText(1), "PSAT-1  Digipeater OFF");
    EXPECT_EQ(c.solarLetters(1), "AbZz0");
    ExpectValues(c, 1, {{6, 123}, {7, 45}, {8, 1}, {9, 0}, {10, 1}, {11, 1}, {12, 0}, {13, 115}});
    EXPECT_EQ(ws.StatisticsLine(), "T: 0 | S: 1 | PSK: 0");
}

struct CpuCase {
    const char* name;
    const char* line;
    const char* frame;
    const char* solar;
    std::map<int, double> values;
};

class CpuFrameTest : public testing::TestWithParam<CpuCase> {};

TEST_P(CpuFrameTest, DecodesWhatTheFrameHolds) {
    Workspace ws;
    DecodeLine(ws, GetParam().line);
    ASSERT_EQ(ws.CpuCount(), 1);
    EXPECT_EQ(ws.CpuRecords.frameText(1), GetParam().frame);
    EXPECT_EQ(ws.CpuRecords.solarLetters(1), GetParam().solar);
    EXPECT_EQ(ws.CpuRecords.digipeaterText(1), "PSAT  Digipeater ON");
    ExpectValues(ws.CpuRecords, 1, GetParam().values);
}

// A line holding both markers is cut at the lowercase "s#" even when "S#" comes first. A lone
// first piece writes minute 0 but no flags. A short flag piece writes its missing flags as 0, and
// an empty solar piece gives no letters.
INSTANTIATE_TEST_SUITE_P(
    Cases, CpuFrameTest,
    testing::Values(CpuCase{"CapitalMarkerGivesCmdRx83",
                            "PSAT>APRSON:S#999901,00001,A!",
                            "S#999901,00001,A!",
                            "A",
                            {{6, 9999}, {7, 1}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 1}, {13, 83}}},
                    CpuCase{"LineWithBothMarkersIsCutAtSmall",
                            "PSAT>APRSON:S#000111,11111,AA! s#777722,00000,BB!",
                            "s#777722,00000,BB!",
                            "BB",
                            {{6, 7777}, {7, 22}, {8, 0}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 115}}},
                    CpuCase{"OnlyFirstPiece", "PSAT>APRSON:S#0123", "S#0123", "", {{6, 123}, {7, 0}, {13, 83}}},
                    CpuCase{"ShortFlagsReadZero",
                            "PSAT>APRSON:S#012345,10",
                            "S#012345,10",
                            "",
                            {{6, 123}, {7, 45}, {8, 1}, {9, 0}, {10, 0}, {11, 0}, {12, 0}, {13, 83}}},
                    CpuCase{"EmptySolarPiece",
                            "PSAT>APRSON:S#012345,10110,",
                            "S#012345,10110,",
                            "",
                            {{6, 123}, {7, 45}, {8, 1}, {9, 0}, {10, 1}, {11, 1}, {12, 0}, {13, 83}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- PSK31 beacons ----

TEST(PskBeacon, ReadsPaddedFieldsAsReceived) {
    Workspace ws;
    // The frame text starts at the W3ADO-5 marker, without the stamp. The two 0xD8 bytes before
    // the 7 are expected to read as 007.
    DecodeLine(ws, std::string(kStamp) +
                       "W3ADO-5 beacon B \xD8\xD8"
                       "7  8 44 785 247 +25");
    ASSERT_EQ(ws.PskCount(), 1);
    EXPECT_EQ(ws.PskRecords.frameText(1), "W3ADO-5 beacon B 007  8 44 785 247 +25");
    EXPECT_EQ(ws.PskRecords.timeText(1), "2017/05/17 21:23:01 UTC");
    // Raw 44 gives −92.732 on channel 17 here, and 0 gives −113.5 below. Raw 785 on channel 18 is
    // divided by 100, and "+25" reads 25.
    ExpectValues(ws.PskRecords, 1, {{15, 7}, {16, 8}, {17, -92.732}, {18, 7.85}, {19, 247}, {20, 25}});
    EXPECT_EQ(ws.StatisticsLine(), "T: 0 | S: 0 | PSK: 1");
}

struct PskCase {
    const char* name;
    const char* line;
    const char* frame;  // "" when the record stays empty
    std::map<int, double> values;
};

class PskBeaconTest : public testing::TestWithParam<PskCase> {};

TEST_P(PskBeaconTest, EveryMarkedLineIsCountedButOnlyBeaconsWritten) {
    Workspace ws;
    // Decoded and then cleared, so the tested line must fill record 1 afresh and keep no earlier
    // value.
    DecodeLine(ws, "W3ADO-5 beacon B 001 1 1 100 1 1");
    ws.ClearRecords();
    DecodeLine(ws, GetParam().line);
    ASSERT_EQ(ws.PskCount(), 1);
    EXPECT_EQ(ws.PskRecords.frameText(1), GetParam().frame);
    ExpectValues(ws.PskRecords, 1, GetParam().values);
}

// "BEACON" is matched in any case, and text before the marker is dropped. The marker alone is
// counted and keeps its frame text but writes no values. Extra blanks are skipped, and only the
// fields present are written. A second word other than beacon leaves an empty frame text, though
// the line still counts.
INSTANTIATE_TEST_SUITE_P(Cases, PskBeaconTest,
                         testing::Values(PskCase{"CapitalBeacon",
                                                 "x W3ADO-5 BEACON B 12 99 0 500 100 -3",
                                                 "W3ADO-5 BEACON B 12 99 0 500 100 -3",
                                                 {{15, 12}, {16, 99}, {17, -113.5}, {18, 5}, {19, 100}, {20, -3}}},
                                         PskCase{"MarkerAlone", "W3ADO-5", "W3ADO-5", {}},
                                         PskCase{"MarkerWithTrailingBlanks", "W3ADO-5   ", "W3ADO-5   ", {}},
                                         PskCase{"LeadingBlanksBeforeWords",
                                                 "W3ADO-5   Beacon  B   3   4",
                                                 "W3ADO-5   Beacon  B   3   4",
                                                 {{15, 3}, {16, 4}}},
                                         PskCase{"NotABeacon", "W3ADO-5 hello B 12 99 0 500 100 -3", "", {}},
                                         PskCase{"BeaconsWordNotSecond", "W3ADO-5 B beacon 12 99", "", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Solar letters ----

struct LetterCase {
    // Only the string's first character is read: "Ab" gives the value of "A".
    std::string letter;
    int value;
};

class DecodeLetterTest : public testing::TestWithParam<LetterCase> {};

// 'A' to 'Z' give 1 to 26 and 'a' to 'z' give −1 to −26. '0' gives −16 and "\x01" gives −63. The
// characters just outside the letter ranges, a byte above 127, an empty string and a NUL all give
// 0.
TEST_P(DecodeLetterTest, GivesTheLettersValue) { EXPECT_EQ(DecodeLetter(GetParam().letter), GetParam().value); }

INSTANTIATE_TEST_SUITE_P(Cases, DecodeLetterTest,
                         testing::Values(LetterCase{"A", 1}, LetterCase{"Z", 26}, LetterCase{"a", -1},
                                         LetterCase{"z", -26}, LetterCase{"0", -16}, LetterCase{"@", 0},
                                         LetterCase{"[", 0}, LetterCase{"`", 0}, LetterCase{"{", 0},
                                         LetterCase{"\x01", -63}, LetterCase{"\xC4", 0}, LetterCase{"", 0},
                                         LetterCase{std::string(1, '\0'), 0}, LetterCase{"Ab", 1}));

}  // namespace
