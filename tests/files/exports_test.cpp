// SPDX-License-Identifier: GPL-3.0-or-later
// The six export files: their bytes, their status messages, replacing an
// earlier file, and a file that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/decode/decoder.h"
#include "files/exports.h"
#include "tests/test_support.h"

using namespace kavrell;
using kavrell::test::ReadAll;
using kavrell::test::RecordingPlatform;
using kavrell::test::TempDir;

namespace {

// Joins n copies of line; n of zero or less gives an empty string. Repeat("0;0;0;\r\n", 24) is the
// 192 bytes of an empty workspace's solar file.
std::string Repeat(const std::string& line, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += line;
    return out;
}

struct EmptyCase {
    ExportKind kind;
    const char* name;
    std::string text;
};

class EmptyExportTest : public testing::TestWithParam<EmptyCase> {};

// With nothing decoded, the two CSV kinds still give their header line, the solar file gives its
// 24 zero lines, and the three list files give an empty text.
TEST_P(EmptyExportTest, EmptySourcesStillGiveAFile) {
    const Workspace ws;
    EXPECT_STREQ(ExportFileName(GetParam().kind), GetParam().name);
    EXPECT_EQ(ExportText(ws, GetParam().kind), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyExportTest,
    testing::Values(EmptyCase{ExportKind::Telemetry, "psat_telemetry.csv",
                              "utc;frame number;Battery Volts;System Curr;Temp -Z;Temp +Z;Temp core;\r\n"},
                    EmptyCase{ExportKind::Psk, "psat_psk_telemetry.csv",
                              "frame number;PSK detection;AGC operation;Supply Volts;PA Curr;PA Temp;\r\n"},
                    EmptyCase{ExportKind::Solar, "psat_solar.csv", Repeat("0;0;0;\r\n", 24)},
                    EmptyCase{ExportKind::Position, "psat_pos.txt", ""},
                    EmptyCase{ExportKind::SatPosition, "psat_pos_vs_tlm.txt", ""},
                    EmptyCase{ExportKind::IGate, "igates.txt", ""}));

// Each health frame becomes one line after the header. A frame without a leading stamp leaves the
// utc field empty, so its row starts with ';'. Every value, the frame number included, has two
// decimals.
TEST(TelemetryCsv, OneLinePerHealthRecordWithTwoDecimals) {
    Workspace ws;
    DecodeLine(ws, "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,000,170,121,00000000");
    DecodeLine(ws, "PSAT>APRSON:T#124,2E3,500,000,170,121,00000000");  // no stamp, battery above 10 V
    EXPECT_EQ(ExportText(ws, ExportKind::Telemetry),
              "utc;frame number;Battery Volts;System Curr;Temp -Z;Temp +Z;Temp core;\r\n"
              "2017/05/17 21:23:01 UTC;123.00;7.45;32.00;625.00;323.18;938.17;\r\n"
              ";124.00;0.00;500.00;625.00;323.18;938.17;\r\n");
    // DecimalMark changes only the decimal point, and ';' still separates the fields. The 65
    // characters after the header's \r\n are the whole first record: 23 of time, 40 of separated
    // fields and 2 of \r\n.
    ws.DecimalMark = ',';
    const std::string text = ExportText(ws, ExportKind::Telemetry);
    EXPECT_EQ(text.substr(text.find("\r\n") + 2, 65),
              "2017/05/17 21:23:01 UTC;123,00;7,45;32,00;625,00;323,18;938,17;\r\n");
}

// The 10000 empty health records come first, so the decoded frame is record 10001. The file must
// end with that record's line, so nothing is cut off at 10000 records.
TEST(TelemetryCsv, RecordsBeyond10000AreWritten) {
    Workspace ws;
    FrameRecord empty;
    for (int i = 0; i < 10000; ++i) ws.AddRecord(ChannelGroup::Health, empty);
    DecodeLine(ws, "PSAT>APRSON:T#123,745,032,000,170,121,00000000");
    const std::string text = ExportText(ws, ExportKind::Telemetry);
    const std::string last = ";123.00;7.45;32.00;625.00;323.18;938.17;\r\n";
    // Guards the substr below, which throws if the text is shorter than the expected line.
    ASSERT_GT(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

TEST(PskCsv, OneLinePerPskRecordWithoutTimeColumn) {
    Workspace ws;
    // The literal is split after \xD8\xD8 because a hex escape takes in every hex digit that
    // follows. Written as "\xD87", the escape would swallow the '7' instead of ending before it.
    DecodeLine(ws,
               "20170517212301 W3ADO-5 beacon B \xD8\xD8"
               "7  8 44 785 247 +25");
    // A W3ADO-5 line with no values still adds a PSK record, and that record is written as six
    // zero fields.
    DecodeLine(ws, "W3ADO-5 hello");
    EXPECT_EQ(ExportText(ws, ExportKind::Psk),
              "frame number;PSK detection;AGC operation;Supply Volts;PA Curr;PA Temp;\r\n"
              "7.00;8.00;-92.73;7.85;247.00;25.00;\r\n"
              "0.00;0.00;0.00;0.00;0.00;0.00;\r\n");
}

// Each frame with letters gives a line made of its stamp (empty if it has none), " | " and its
// letters, without the trailing '!'. The frame with no letters gives no such line. Then come 24
// lines of three values, taken from the last frame's seven letters; every other value is 0.
TEST(SolarFile, LettersOfEveryFrameThenValuesOfTheLast) {
    Workspace ws;
    DecodeLine(ws, "20170517212301,PSAT>APRSON:S#012345,10110,Abc!");
    DecodeLine(ws, "PSAT>APRSON:S#012345,10110");
    DecodeLine(ws, "PSAT>APRSON:S#012346,10110,AbZz0@[!");
    EXPECT_EQ(ExportText(ws, ExportKind::Solar),
              "2017/05/17 21:23:01 UTC | Abc\r\n"
              " | AbZz0@[\r\n"
              "1;-2;26;\r\n"
              "-26;-16;0;\r\n"
              "0;0;0;\r\n" +
                  Repeat("0;0;0;\r\n", 21));
}

// The values come only from the last frame. Its empty letter field gives 24 zero lines even though
// the first frame had letters, and it writes no letters line of its own.
TEST(SolarFile, LastFrameWithoutLettersGivesZeroValues) {
    Workspace ws;
    DecodeLine(ws, "PSAT>APRSON:S#012345,10110,ABC!");
    DecodeLine(ws, "PSAT>APRSON:S#012345,10110,");
    EXPECT_EQ(ExportText(ws, ExportKind::Solar), " | ABC\r\n" + Repeat("0;0;0;\r\n", 24));
}

struct PositionCase {
    const char* name;
    std::string line;  // decoded into an empty workspace
    std::string written;
};

class PositionFileTest : public testing::TestWithParam<PositionCase> {};

// Degrees are degrees plus minutes over 60. For example, 4002.38N gives 40 + 2.38/60 = 40.03967,
// written 40.0397, and S or W makes the value negative. The count check makes sure each line gave
// exactly one entry.
TEST_P(PositionFileTest, WritesEachReportFromItsParts) {
    Workspace ws;
    DecodeLine(ws, GetParam().line);
    ASSERT_EQ(ws.PositionReportList.count(), 1);
    EXPECT_EQ(ExportText(ws, ExportKind::Position), GetParam().written);
}

// Latitude and longitude in decimal degrees from the report's position,
// orbit and minute as the list's entry holds them.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionFileTest,
    testing::Values(
        PositionCase{"NorthEast", "20170517210040,PSAT>APRS,qAR,DB0XYZ:!4002.38N/01444.35E- PSAT W3ADO-1 s#471104",
                     "2017/05/17 21:00:40;40.0397;14.7392;0;4711;04\r\n"},
        PositionCase{"SouthWest", "20170517210040,PSAT>APRS:!3859.11S/07629.19W- PSAT s#471259",
                     "2017/05/17 21:00:40;-38.9852;-76.4865;0;4712;59\r\n"},
        PositionCase{"NearTheLimits", "20170517210040,PSAT>APRS:!8959.99S/17959.99W- s#0001",
                     "2017/05/17 21:00:40;-89.9998;-179.9998;0;0001;\r\n"},
        PositionCase{"OnTheEquatorAndTheMeridian", "20170517210040,PSAT>APRS:!0000.00S/00000.00W- s#999999",
                     "2017/05/17 21:00:40;0.0000;0.0000;0;9999;99\r\n"},
        // A position that does not read leaves both fields empty.
        PositionCase{"MinutesOutOfRange", "20170517210040,PSAT>APRS:!4062.38N/01444.35E- s#471104",
                     "2017/05/17 21:00:40;;;0;4711;04\r\n"},
        PositionCase{"SmallHemisphereLetter", "20170517210040,PSAT>APRS:!4002.38n/01444.35E- s#471104",
                     "2017/05/17 21:00:40;;;0;4711;04\r\n"},
        PositionCase{"NoPositionAtAll", "20170517210040,PSAT>APRS:!", "2017/05/17 21:00:40;;;0;0170;51\r\n"},
        // Without a stamp the time is empty; without "s#" the orbit and
        // minute are the line's characters 2-5 and 6-7, as the list shows.
        PositionCase{"NoStampNoOrbit", "PSAT>APRS:!4002.38N/01444.35E-", ";40.0397;14.7392;0;SAT>;AP\r\n"},
        PositionCase{"GarbledStamp", "20170517xx1200,PSAT>APRS:!4002.38N/01444.35E- s#47",
                     "2017/05/17 xx:12:00;40.0397;14.7392;0;47;\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Two reports give two lines, in decoding order. Both degree fields take ',' as the decimal mark.
// For example, 01544.35W gives -(15 + 44.35/60) = -15.7392.
TEST(PositionFile, DegreesTakeTheDecimalMarkAndEveryReportItsLine) {
    Workspace ws;
    ws.DecimalMark = ',';
    DecodeLine(ws, "20170517210040,PSAT>APRS:!4002.38N/01444.35E- PSAT W3ADO-1 s#471104");
    DecodeLine(ws, "20170517210140,PSAT>APRS:!4102.38N/01544.35W- PSAT W3ADO-1 s#471105");
    EXPECT_EQ(ExportText(ws, ExportKind::Position),
              "2017/05/17 21:00:40;40,0397;14,7392;0;4711;04\r\n"
              "2017/05/17 21:01:40;41,0397;-15,7392;0;4711;05\r\n");
}

// List entries are written as they are, each followed by \r\n, so the empty entry becomes a bare
// \r\n. The IGate file keeps the list's own order, db0xyz before OH7RDA, which is not byte order.
TEST(ListFiles, WriteEntriesUnchanged) {
    Workspace ws;
    ws.SatPositionList.append(
        "2017/05/17 21:23:01 UTC : SAT: 045.67N | 012.34E |  POS: 45\xB0N | 012\xB0"
        "E");
    ws.SatPositionList.append("");
    ws.IGateList.insertSortedUnique("OH7RDA");
    ws.IGateList.insertSortedUnique("db0xyz");
    EXPECT_EQ(ExportText(ws, ExportKind::SatPosition),
              "2017/05/17 21:23:01 UTC : SAT: 045.67N | 012.34E |  POS: 45\xB0N | 012\xB0"
              "E\r\n\r\n");
    EXPECT_EQ(ExportText(ws, ExportKind::IGate), "db0xyz\r\nOH7RDA\r\n");
}

// The StatusLine that RunExport must leave is the path plus the suffix. With nullptr, the earlier
// text must stay unchanged.
struct StatusCase {
    ExportKind kind;
    const char* suffix;  // nullptr: StatusLine unchanged
};

class RunExportTest : public testing::TestWithParam<StatusCase> {};

TEST_P(RunExportTest, ReplacesTheFileAndReportsInStatusLine) {
    TempDir dir;
    Workspace ws;
    RecordingPlatform platform;
    ws.StatusLine = "earlier";
    const std::string path = dir.path() + "/" + ExportFileName(GetParam().kind);
    // At 5000 bytes, the earlier file is longer than any of these texts, so any bytes left over
    // from it would show up in ReadAll.
    dir.write(ExportFileName(GetParam().kind), std::string(5000, 'x'));  // a longer earlier file
    ASSERT_TRUE(RunExport(ws, platform, GetParam().kind, dir.path()));
    EXPECT_EQ(ReadAll(path), ExportText(ws, GetParam().kind));
    EXPECT_EQ(ws.StatusLine, GetParam().suffix ? path + GetParam().suffix : "earlier");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no temporary left
}

// Only the Position kind's suffix ends in a period.
INSTANTIATE_TEST_SUITE_P(Cases, RunExportTest,
                         testing::Values(StatusCase{ExportKind::Telemetry, " has been written"},
                                         StatusCase{ExportKind::Psk, " has been written"},
                                         StatusCase{ExportKind::Solar, " has been written"},
                                         StatusCase{ExportKind::Position, " has been written."},
                                         StatusCase{ExportKind::SatPosition, nullptr},
                                         StatusCase{ExportKind::IGate, nullptr}));

// The folder is never created, so the write fails. RunExport returns false, shows one error
// message that adds the system's reason to the path, and puts the path with "could not be written"
// but no reason into StatusLine.
TEST(RunExport, FileThatCannotBeWrittenIsReported) {
    TempDir dir;
    Workspace ws;
    RecordingPlatform platform;
    const std::string folder = dir.file("missing");
    EXPECT_FALSE(RunExport(ws, platform, ExportKind::IGate, folder));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, folder + "/igates.txt could not be written: No such file or directory");
    EXPECT_EQ(platform.messages[0].title, "Write Error");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(ws.StatusLine, folder + "/igates.txt could not be written");
}

// A directory stands where the export file should go, so replacing it fails. The directory must
// survive, nothing else may be left beside it, and StatusLine must report the path as not written.
TEST(RunExport, FailedReplaceKeepsTheOldFile) {
    TempDir dir;
    Workspace ws;
    RecordingPlatform platform;
    std::filesystem::create_directory(dir.file("psat_pos.txt"));  // a folder in the file's place
    EXPECT_FALSE(RunExport(ws, platform, ExportKind::Position, dir.path()));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("psat_pos.txt")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    EXPECT_EQ(ws.StatusLine, dir.file("psat_pos.txt") + " could not be written");
}

}  // namespace
