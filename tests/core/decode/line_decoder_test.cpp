// SPDX-License-Identifier: GPL-3.0-or-later
// DecodeLine: time stamps, raw lines and IGates, OLO messages, position
// reports, bulletins and the "PSAT" gate.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/decode/decoder.h"
#include "tests/test_support.h"

using namespace kavrell;
using kavrell::test::RawLines;

namespace {

struct TimeCase {
    const char* line;
    const char* time;
};

class TimeStampTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeStampTest, SetsCurrentTimeFromTheLinesStamp) {
    Workspace ws;
    ws.CurrentTime = "earlier";
    DecodeLine(ws, GetParam().line);
    EXPECT_EQ(ws.CurrentTime, GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeStampTest,
                         testing::Values(TimeCase{"20170517212301,PSAT>APRSON:x", "2017/05/17 21:23:01 UTC"},
                                         TimeCase{"2017051721", "2017/05/17 21:: UTC"}, TimeCase{"20", "20// :: UTC"},
                                         TimeCase{"PSAT>APRSON:x", ""}, TimeCase{"", ""},
                                         TimeCase{" 20170517212301", ""}));

TEST(RawLines, EveryAprsonAndApoffLineIsKeptInArrivalOrder) {
    Workspace ws;
    DecodeLine(ws, "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,156,170,121,00000000");
    DecodeLine(ws, "unrelated line");
    DecodeLine(ws, "PSAT>APOFF,APRSON:both");
    EXPECT_EQ(RawLines(ws), (std::vector<std::string>{
                                "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,156,170,121,00000000",
                                "PSAT>APOFF,APRSON:both", "PSAT>APOFF,APRSON:both"}));
}

// The IGate is the call sign right after the q construct ("qA" and a
// letter), wherever that stands in the path.
TEST(IGates, CallAfterTheQConstructIsAddedOnce) {
    Workspace ws;
    const std::string line = "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,156,170,121,00000000";
    DecodeLine(ws, line);
    DecodeLine(ws, line);
    DecodeLine(ws, "PSAT-1>APOFF,ARISS,qAR,oh7rda:hello");
    DecodeLine(ws, "PSAT>APRSON,qAO,OH2ABC:hello");
    DecodeLine(ws, "PSAT>APRSON,ARISS,WIDE2-1,qAC,K1ABC-10,EXTRA:hello");
    EXPECT_EQ(ws.IGateList.items(), (std::vector<std::string>{"DB0XYZ", "K1ABC-10", "OH2ABC", "oh7rda"}));
    EXPECT_EQ(ws.RawLineList.count(), 5);
}

struct NoIGateCase {
    const char* name;
    const char* line;
};

class NoIGateTest : public testing::TestWithParam<NoIGateCase> {};

// A field of four pieces cut from an earlier line must never be taken as
// the candidate.
TEST_P(NoIGateTest, AddsNoIGate) {
    Workspace ws;
    DecodeLine(ws, "x new OLO,y,z,STALE");
    DecodeLine(ws, GetParam().line);
    EXPECT_EQ(ws.IGateList.count(), 0);
    EXPECT_EQ(ws.RawLineList.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NoIGateTest,
                         testing::Values(NoIGateCase{"NoColon", "PSAT>APRSON,ARISS,qAR,DB0XYZ"},
                                         NoIGateCase{"ColonBeforeMarker", "PSAT>CQ:msg APRSON,ARISS,qAR,DB0XYZ"},
                                         NoIGateCase{"ApoffColonBeforeMarker", "PSAT>CQ:msg APOFF,ARISS,qAR,DB0XYZ"},
                                         NoIGateCase{"ThreePieces", "PSAT>APRSON,ARISS,qAR:x"},
                                         NoIGateCase{"EmptyFourthPiece", "PSAT>APRSON,ARISS,qAR,:x"},
                                         NoIGateCase{"LineBuiltFromKissFrame", "20170517212301,PSAT>APRSON,KISS:hello"},
                                         // A frame as heard on the air: digipeater aliases are no IGates.
                                         NoIGateCase{"RfPathOfThreeDigipeaters",
                                                     "PSAT>APRSON,ARISS,WIDE1-1,WIDE2-1*:x"},
                                         NoIGateCase{"QConstructOfFourCharacters", "PSAT>APRSON,ARISS,qARX,DB0XYZ:x"},
                                         NoIGateCase{"QConstructWithADigit", "PSAT>APRSON,ARISS,qA1,DB0XYZ:x"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Olo, AppendsTimeAndMessageToTheLog) {
    Workspace ws;
    DecodeLine(ws, "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ::W3ADO    :new OLO 1234");
    DecodeLine(ws, "new OLO");
    EXPECT_EQ(ws.OloLog, "2017/05/17 21:23:01 UTC  |  new OLO 1234\r\n  |  new OLO\r\n");
}

TEST(PositionReport, EntryHoldsTimePositionOrbitAndMinute) {
    Workspace ws;
    DecodeLine(ws, "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:!3859.11N/07629.19W-W3ADO-1 s#012345,10110,AbZ!");
    ASSERT_EQ(ws.PositionReportList.count(), 1);
    EXPECT_EQ(ws.PositionReportList.at(0),
              "2017/05/17 21:23:01 UTC  |  3859.11N/07629.19W-W3ADO -1 s#012345,10110,AbZ! | 0123 | 45");
    EXPECT_EQ(ws.CpuCount(), 1);  // the same line also carries a CPU frame
    EXPECT_EQ(ws.IGateList.items(), std::vector<std::string>{"DB0XYZ"});
}

TEST(PositionReport, WithoutCpuFrameTakesOrbitAndMinuteFromTheLineStart) {
    Workspace ws;
    DecodeLine(ws, "20170517212301,W3ADO>APRS:!3859.11N/07629.19W-W3ADO W3ADO");
    ASSERT_EQ(ws.PositionReportList.count(), 1);
    EXPECT_EQ(ws.PositionReportList.at(0), "2017/05/17 21:23:01 UTC  |  3859.11N/07629.19W-W3ADO  W3ADO  | 0170 | 51");
}

TEST(Bulletins, EachMarkerReplacesItsOwnBulletin) {
    Workspace ws;
    ws.BulletinText = {"old0", "old1", "old2"};
    DecodeLine(ws, "PSAT>APRSON,ARISS,qAR,X::BLN1     :Orbit 500");
    EXPECT_EQ(ws.BulletinText, (std::array<std::string, 3>{"old0", "     :Orbit 500", "old2"}));
    DecodeLine(ws, "PSAT>APRSON::BLN2 two BLN0 zero");
    EXPECT_EQ(ws.BulletinText, (std::array<std::string, 3>{" zero", "     :Orbit 500", " two BLN0 zero"}));
}

TEST(Gate, StepsAfterTheGateNeedPsatButBeaconsDoNot) {
    Workspace ws;
    DecodeLine(ws, "20170517212301,W3ADO-5 beacon B 007 8 44 785 247 +25 T#123,745,032,156,170,121,00000000 BLN0 x");
    DecodeLine(ws, "NOTSAT>APRS:S#012345,10110,AbZ!");
    EXPECT_EQ(ws.PskCount(), 1);
    EXPECT_EQ(ws.HealthCount(), 0);
    EXPECT_EQ(ws.CpuCount(), 0);
    EXPECT_EQ(ws.BulletinText[0], "");
}

TEST(Gate, OneLineCanFeedEveryStep) {
    Workspace ws;
    DecodeLine(ws, "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,156,170,121,00000000");
    EXPECT_EQ(ws.HealthCount(), 1);
    EXPECT_EQ(ws.HealthRecords.timeText(1), "2017/05/17 21:23:01 UTC");
    EXPECT_EQ(ws.StatisticsLine(), "T: 1 | S: 0 | PSK: 0");
}

// Whose a line is: the satellite's steps take only the satellite's own
// packets, found by the source call sign of the packet's header.
struct SenderCase {
    const char* line;
    bool satellites;
};

class SenderTest : public testing::TestWithParam<SenderCase> {};

constexpr const char* kHealth = "T#123,745,032,156,170,121,00000000";

TEST_P(SenderTest, OnlyTheSatellitesPacketsGiveItsRecords) {
    Workspace ws;
    const std::string line = GetParam().line;
    DecodeLine(ws, line + kHealth);
    DecodeLine(ws, line + "S#012345,10110,AbZ!");
    DecodeLine(ws, line + ":BLN0     :Orbit 500");
    const int n = GetParam().satellites ? 1 : 0;
    EXPECT_EQ(ws.HealthCount(), n);
    EXPECT_EQ(ws.CpuCount(), n);
    EXPECT_EQ(ws.BulletinText[0], GetParam().satellites ? "     :Orbit 500" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, SenderTest,
                         testing::Values(SenderCase{"20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:", true},
                                         SenderCase{"20170517212301,PSAT-1>APOFF,WIDE2-1:", true},
                                         SenderCase{"20170517212301,PSAT-15>APRS:", true},
                                         // A garbled, short or empty stamp is a stamp all the same.
                                         SenderCase{"20170517xx1200,PSAT>APRSON:", true},
                                         SenderCase{"2017,PSAT>APRSON:", true}, SenderCase{",PSAT>APRSON,KISS:", true},
                                         SenderCase{"PSAT>APRSON,ARISS:", true},
                                         // Fields longer than the 16 bytes looked at at once.
                                         SenderCase{"2017051721230100000000000,PSAT>APRSON:", true},
                                         SenderCase{"20170517212301,ABCDEFGHIJKLMNOPQRSTUVWXYZ>APRS,PSAT*:", false},
                                         // Ground stations' packets digipeated by the satellite.
                                         SenderCase{"20170517212301,DL1ABC-9>APRS,PSAT*,qAR,OH2ABC:", false},
                                         SenderCase{"20170517212301,N0CALL>APRS,WIDE1-1,PSAT-1*:", false},
                                         SenderCase{"DL1ABC>APRS,PSAT*:}PSAT>APRS,TCPIP,DL1ABC*:", false},
                                         // Other satellites and calls that only begin like it.
                                         SenderCase{"PSAT2-1>APRS:", false}, SenderCase{"PSATX>APRS:", false},
                                         SenderCase{"PSAT-16>APRS:", false}, SenderCase{"xPSAT>APRS:", false},
                                         // No header: the line is the satellite's when it names PSAT.
                                         SenderCase{"PSAT ", true}, SenderCase{"x:y,PSAT-1>APOFF:", true},
                                         SenderCase{"NOSAT ", false}));

TEST(Sender, EveryReportIsListedAndTheLogNamesOtherStations) {
    Workspace ws;
    DecodeLine(ws, "20170517210040,PSAT>APRSON,ARISS:!4002.38N/01444.35E- PSAT W3ADO-1 s#471104");
    DecodeLine(ws, "20170517210041,DL1ABC-9>APRS,PSAT*,qAR,OH2ABC:!5012.34N/00812.34E- s#471104");
    DecodeLine(ws, "no header:!4000.00N/07000.00W-");
    ASSERT_EQ(ws.PositionReportList.count(), 3);
    ASSERT_EQ(ws.Positions.count(), 3);
    EXPECT_EQ(ws.Positions.sender(0), -1);
    ASSERT_EQ(ws.Positions.sender(1), 0);
    EXPECT_EQ(ws.Positions.senders()[0], "DL1ABC-9");
    EXPECT_EQ(ws.Positions.sender(2), -1);
    // The other station's "s#" is no CPU frame of the satellite.
    EXPECT_EQ(ws.CpuCount(), 1);
}

}  // namespace

namespace {

// What a line stored comes back from the decode: the number each group's
// record got, 0 where it gave none, and the line's time text.
struct StoredCase {
    const char* line;
    std::array<int, 3> numbers;  // health, CPU, PSK
    const char* time;
};

const StoredCase kStoredCases[] = {
    {"20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,145,032,156,170,121,00000000",
     {1, 0, 0},
     "2017/05/17 21:23:01 UTC"},
    {"20170517212302,PSAT>APRSON,ARISS:S#012345,10110,AbZ!", {0, 1, 0}, "2017/05/17 21:23:02 UTC"},
    {"20170517212305,W3ADO-5 beacon B 007 8 44 785 247 +25", {0, 0, 1}, "2017/05/17 21:23:05 UTC"},
    // A health frame of the wrong length is dropped; another station's T#
    // is not the satellite's.
    {"20170517212303,PSAT>APRSON:T#123,145", {0, 0, 0}, "2017/05/17 21:23:03 UTC"},
    {"20170517212304,DL1ABC>APRS,PSAT*:T#123,145,032,156,170,121,00000000", {0, 0, 0}, "2017/05/17 21:23:04 UTC"},
    {"PSAT>APRSON:T#123,145,032,156,170,121,00000000", {1, 0, 0}, ""},
};

TEST(DecodeLine, GivesTheRecordsItStoredAndItsTimeText) {
    for (const StoredCase& c : kStoredCases) {
        Workspace ws;
        // Numbers count on from the records already there.
        DecodeLine(ws, "PSAT>APRSON:T#123,145,032,156,170,121,00000000");
        const std::array<int, 3> before = {ws.HealthCount(), ws.CpuCount(), ws.PskCount()};
        const DecodedLine decoded = DecodeLine(ws, c.line);
        for (std::size_t g = 0; g < 3; ++g) {
            const int expected = c.numbers[g] == 0 ? 0 : before[g] + c.numbers[g];
            EXPECT_EQ(decoded.records.numbers[g], expected) << c.line << " group " << g;
        }
        EXPECT_EQ(decoded.records.any(), (c.numbers != std::array<int, 3>{})) << c.line;
        EXPECT_EQ(decoded.time.text(), c.time) << c.line;
        EXPECT_EQ(ws.CurrentTime, c.time) << c.line;
    }
}

}  // namespace
