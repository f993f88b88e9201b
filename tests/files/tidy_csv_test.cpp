// SPDX-License-Identifier: GPL-3.0-or-later
// The tidy CSV: against the JSON document of the same records, its header,
// merged receptions, integer columns, leap seconds by every road, and
// kavrell-cli --csv.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/ax25_frames.h"
#include "core/decode/decoder.h"
#include "core/read/loaders.h"
#include "files/json_export.h"
#include "core/read/satnogs_reader.h"
#include "files/tidy_csv.h"
#include "tests/test_support.h"

using namespace kavrell;
using namespace kavrell::test;

namespace {

using Row = std::vector<std::string>;

// RFC 4180 rows; lines end with LF.
std::vector<Row> ParseCsv(const std::string& text) {
    std::vector<Row> rows;
    Row row;
    std::string field;
    bool quoted = false;
    // This is a one-character state machine. Inside quotes, a comma or LF is part of the field.
    // Outside quotes, a comma ends the field and an LF ends both the field and the row. A CR is
    // kept as field text.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character; the second one is
            // skipped.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            // A quote starts quoted text even in the middle of a field, and any text before it is
            // kept.
            quoted = true;
        } else if (c == ',') {
            row.push_back(field), field.clear();
        } else if (c == '\n') {
            row.push_back(field), field.clear();
            rows.push_back(row), row.clear();
        } else {
            field += c;
        }
    }
    // If the text does not end with LF, the pending field and row are dropped from the result, and
    // the test fails.
    EXPECT_TRUE(field.empty() && row.empty()) << "the last line has no line end";
    return rows;
}

// "2017/05/17 21:00:21 UTC" -> "2017-05-17T21:00:21Z" (and milliseconds);
// a text that is not such a time (a short stamp) gives no time.
std::string IsoOf(std::string t) {
    // For example, "2017/05/17 21:00:21.250 UTC" has " UTC" cut off and its slashes made dashes.
    // The blank at index 10 becomes "T" and "Z" is appended, giving "2017-05-17T21:00:21.250Z".
    if (!std::regex_match(t, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d(\.\d{3})? UTC)"))) return "";
    t = t.substr(0, t.size() - 4);
    std::replace(t.begin(), t.end(), '/', '-');
    t[10] = 'T';
    return t + "Z";
}

// Workspaces are not copied or moved: their records refer to their lines.
std::unique_ptr<Workspace> SamplesLoaded() {
    // The workspace lives on the heap, so the caller receives it without a copy or move of the
    // Workspace itself.
    auto loaded = std::make_unique<Workspace>();
    Workspace& ws = *loaded;
    RecordingPlatform platform;
    RunKissBatch(ws, platform, {std::string(KAVRELL_SAMPLES) + "/sample.kss"});
    Workspace text;
    LoadTextLog(text, platform, std::string(KAVRELL_SAMPLES) + "/sample.log");
    // The text log is decoded into its own workspace and then appended, so the result holds the
    // KISS sample's records followed by the text log's.
    ws.AppendDecoded(std::move(text));
    return loaded;
}

TEST(TidyCsv, HoldsEveryRecordWithTheValuesOfTheJsonDocument) {
    const std::unique_ptr<Workspace> loaded = SamplesLoaded();
    const Workspace& ws = *loaded;
    const std::vector<Row> rows = ParseCsv(TidyCsvText(ws, {}));
    const nlohmann::json doc = nlohmann::json::parse(WorkspaceJsonText(ws));
    const Row& header = rows.at(0);
    // Default options do not merge repeats, so there is one header row plus one row for every
    // record of the three groups.
    ASSERT_EQ(rows.size(), 1u + ws.HealthCount() + ws.CpuCount() + ws.PskCount());
    ASSERT_GT(ws.HealthCount(), 0);
    ASSERT_GT(ws.CpuCount(), 0);
    ASSERT_GT(ws.PskCount(), 0);

    std::map<std::string, int> seen;
    std::string lastTime;
    bool untimedSeen = false;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const Row& row = rows[r];
        ASSERT_EQ(row.size(), header.size()) << r;
        // The group cell names the JSON document's array, and the 1-based number indexes it at
        // number minus one.
        const nlohmann::json& record = doc.at(row[1]).at(std::stoul(row[2]) - 1);
        ASSERT_EQ(record.at("number").get<int>(), std::stoi(row[2]));
        // The time cell must be the ISO form of the JSON time; a partial time must leave it empty.
        EXPECT_EQ(row[0], IsoOf(record.at("time").get<std::string>())) << r;
        EXPECT_EQ(row.back(), record.at("frame").get<std::string>()) << r;
        // Time order, records without a time last.
        if (row[0].empty()) {
            untimedSeen = true;
        } else {
            EXPECT_FALSE(untimedSeen) << r;
            EXPECT_LE(lastTime, row[0]) << r;
            lastTime = row[0];
        }
        ++seen[row[1]];
        // Every value the JSON has, to the last digit; nothing where it has none.
        const nlohmann::json& values = record.at("values");
        std::size_t filled = 0;
        // Columns 0 to 2 are the time, group and number, and the last column is the frame.
        // Everything in between is a channel.
        for (std::size_t c = 3; c + 1 < header.size(); ++c) {
            if (row[c].empty()) continue;
            ++filled;
            const std::string caption = header[c].substr(0, header[c].find(" ["));
            // Cutting the unit and then the group from the header gives the JSON key. "Battery
            // Volts [V]" becomes "Battery Volts", and "frame number (health)" becomes "frame
            // number".
            const std::string key = caption.substr(0, caption.find(" ("));
            ASSERT_TRUE(values.contains(key)) << header[c];
            // The comparison is exact, so the CSV must write enough digits for the double to come
            // back unchanged.
            EXPECT_EQ(std::strtod(row[c].c_str(), nullptr), values.at(key).get<double>()) << header[c] << " " << r;
        }
        std::size_t expected = 0;
        // Null values in the JSON count as absent. With the equal count, the CSV may hold no value
        // the JSON lacks.
        for (const auto& v : values) expected += v.is_null() ? 0 : 1;
        EXPECT_EQ(filled, expected) << r;
    }
    EXPECT_EQ(seen["health"], ws.HealthCount());
    EXPECT_EQ(seen["cpu"], ws.CpuCount());
    EXPECT_EQ(seen["psk"], ws.PskCount());
}

TEST(TidyCsv, HeaderNamesChannelsByCaptionAndUnit) {
    const Workspace ws;
    // Without mergeRepeats there is no receptions column. Health channels come first, then cpu,
    // then psk, and the frame comes last.
    EXPECT_EQ(TidyCsvText(ws, {}),
              "time,group,number,frame number (health),Battery Volts [V],System Curr [mA],Temp -Z [C],Temp +Z [C],"
              "Temp core [C],Orbit Number,Minute,Coil cmd,Orbits left,WOD rate,POSITS,safe pow ecl.,CMD RX,"
              "frame number (psk),PSK detection [%],AGC operation [dBm],Supply Volts [V],PA Curr [mA],PA Temp [C],"
              "frame\n");
}

void Decode(Workspace& ws, const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        DecodeLine(ws, l);
    }
}

TEST(TidyCsv, MergedRepeatsAreOneRowWithTheirReceptionsAndRangeBoundsKeepTimedRowsOnly) {
    Workspace ws;
    // Record 2 repeats record 1 twenty-nine seconds later. Record 4 repeats record 3 thirty-one
    // seconds later. Record 5 has no time stamp.
    Decode(ws, {"20170520140000,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#100,812,048,160,185,125,00100100",
                "20170520140029,PSAT>APRSON,ARISS,qAR,OH2ABC:T#100,812,048,160,185,125,00100100",
                "20170520140031,PSAT>APRSON,ARISS,qAR,K1ABC:T#101,812,048,160,185,125,00100100",
                "20170520140102,PSAT>APRSON,ARISS,qAR,K1ABC:T#101,812,048,160,185,125,00100100",
                "PSAT>APRSON,ARISS,qAR,K1ABC:T#102,812,048,160,185,125,00100100"});
    const std::vector<Row> merged = ParseCsv(TidyCsvText(ws, {.mergeRepeats = true}));
    ASSERT_EQ(merged.size(), 5u);
    EXPECT_EQ(merged[0].back(), "receptions");
    // The lambda counts cells from the end: 0 is receptions and 1 is the frame.
    const auto cell = [](const Row& row, std::size_t fromEnd) { return row[row.size() - 1 - fromEnd]; };
    // Record 2 is folded into record 1, which keeps its first time and counts 2 receptions. The
    // rows keep their original numbers 1, 3, 4 and 5, and records 3 and 4 stay apart.
    EXPECT_EQ(merged[1][0] + " " + merged[1][2] + " " + cell(merged[1], 0), "2017-05-20T14:00:00Z 1 2");
    EXPECT_EQ(merged[2][0] + " " + merged[2][2] + " " + cell(merged[2], 0), "2017-05-20T14:00:31Z 3 1");
    EXPECT_EQ(merged[3][0] + " " + merged[3][2] + " " + cell(merged[3], 0), "2017-05-20T14:01:02Z 4 1");
    EXPECT_EQ(merged[4][0] + " " + merged[4][2] + " " + cell(merged[4], 0), " 5 1");
    EXPECT_EQ(cell(merged[1], 1), "T#100,812,048,160,185,125,00100100");

    // The bounds include both ends. Records 2 and 3 lie exactly on them and are kept, while the
    // untimed record 5 is dropped.
    const double from = 1495288829, to = 1495288831;  // 14:00:29 to 14:00:31
    const std::vector<Row> ranged = ParseCsv(TidyCsvText(ws, {.fromSeconds = from, .toSeconds = to}));
    ASSERT_EQ(ranged.size(), 3u);
    EXPECT_EQ(ranged[1][2], "2");
    EXPECT_EQ(ranged[2][2], "3");
}

TEST(TidyCsv, FramesAreQuotedAsRfc4180AndWrittenAsUtf8) {
    Workspace ws;
    RecordView r;
    test::SetTime(r, "2017/05/20 14:00:07.250 UTC");
    r.frame = "W3ADO-5 \"73\", de \x80";  // Windows-1252 euro sign
    r.setValue(Channel::PskDetection, 62);
    ws.PskRecords.append(r);
    const std::string csv = TidyCsvText(ws, {});
    const std::string row = csv.substr(csv.find('\n') + 1);
    // The frame holds quotes and a comma, so it is enclosed in quotes with each inner quote
    // doubled. Byte 0x80 is written as the three UTF-8 bytes E2 82 AC, and every other channel
    // cell is empty.
    EXPECT_EQ(row, "2017-05-20T14:00:07.250Z,psk,1,,,,,,,,,,,,,,,,62,,,,,\"W3ADO-5 \"\"73\"\", de \xE2\x82\xAC\"\n");
    EXPECT_EQ(ParseCsv(csv)[1].back(), "W3ADO-5 \"73\", de \xE2\x82\xAC");
}

// The columns that hold whole numbers by definition are read by int() and
// as integer columns by pandas: "100000", never "1e+05".
TEST(TidyCsv, IntegerColumnsAreWrittenAsIntegers) {
    Workspace ws;
    RecordView r;
    test::SetTime(r, "2017/05/20 14:00:00 UTC");
    r.frame = "T#100,812,048,160,185,125,00100100";
    r.setValue(Channel::HealthFrame, 100);
    // Row 100000 is the last of these health records, so its number is the six-digit integer
    // 100000.
    for (int n = 0; n < 100000; ++n) ws.HealthRecords.append(r);  // one frame heard 100,000 times
    RecordView cpu;
    test::SetTime(cpu, "2017/05/20 14:01:00 UTC");
    cpu.frame = "S#";
    cpu.setValue(Channel::OrbitNumber, 12.5);  // a damaged frame's orbit: not rounded away
    cpu.setValue(Channel::Minute, 1e20);       // beyond the integers a double holds exactly
    cpu.setValue(Channel::CmdRx, 1000000);
    ws.CpuRecords.append(cpu);
    RecordView psk;
    test::SetTime(psk, "2017/05/20 14:02:00 UTC");
    psk.frame = "W3ADO-5";
    psk.setValue(Channel::PskFrame, 1000000);     // frame number
    psk.setValue(Channel::PskDetection, 100000);  // PSK detection, a measurement: as before
    ws.PskRecords.append(psk);

    // There are 100003 rows: the header, 100000 health rows, one cpu row and one psk row.
    const std::vector<Row> rows = ParseCsv(TidyCsvText(ws, {}));
    const Row& header = rows.at(0);
    // The lambda finds a column by its exact header text. A name not in the header gives an index
    // past the end, and at() throws.
    const auto cell = [&header](const Row& row, const std::string& column) {
        return row.at(static_cast<std::size_t>(std::find(header.begin(), header.end(), column) - header.begin()));
    };
    ASSERT_EQ(rows.size(), 100003u);
    EXPECT_EQ(cell(rows[100000], "number"), "100000");
    EXPECT_EQ(cell(rows[100000], "frame number (health)"), "100");
    EXPECT_EQ(cell(rows[100001], "Orbit Number"), "12.5");
    // 12.5 is not a whole number and 1e20 is beyond exact integers, so both keep their general
    // form. CmdRx and the psk frame number are written as plain digits, whereas PSK detection,
    // which is not an integer column, is written as "1e+05".
    EXPECT_EQ(cell(rows[100001], "Minute"), "1e+20");
    EXPECT_EQ(cell(rows[100001], "CMD RX"), "1000000");
    EXPECT_EQ(cell(rows[100002], "frame number (psk)"), "1000000");
    EXPECT_EQ(cell(rows[100002], "PSK detection [%]"), "1e+05");

    const std::vector<Row> merged = ParseCsv(TidyCsvText(ws, {.mergeRepeats = true}));
    ASSERT_EQ(merged.size(), 4u);
    // All 100000 identical health records merge into one row, so there are 4 rows, and the
    // receptions count is written as a plain integer.
    EXPECT_EQ(merged[1].back(), "100000");  // receptions
}

// Tens of thousands of rows of the three groups, some at one time, some
// without a time, one group stored out of time order: the rows follow one
// time line (at equal times health, cpu, psk), each record once, its own
// time and frame on its row, however the writing divides them.
TEST(TidyCsv, ManyRowsOfAllGroupsFollowOneTimeLine) {
    Workspace ws;
    struct Expected {
        std::int64_t ms;  // INT64_MAX: no time
        std::size_t group;
        int number;
    };
    std::vector<Expected> expected;
    // The health rows span 28000 s, about 7.8 hours from 22:00, so they cross midnight.
    const std::int64_t start = 1495317600000;  // 2017-05-20 22:00:00, a day ends among the rows
    const int count = 14000;
    for (std::size_t g = 0; g < kRecordGroups.size(); ++g) {
        for (int i = 0; i < count; ++i) {
            const int n = i + 1;
            // Health every 2 s, cpu every 3 s (every 1000th without a time),
            // psk every 6 s backwards.
            const std::int64_t ms = g == 0 ? start + i * 2000 : g == 1 ? start + i * 3000 : start + (count - i) * 6000;
            // Cpu records 1000, 2000, … 14000 have only a partial time, so 14 rows belong at the
            // very end.
            const bool timed = !(g == 1 && n % 1000 == 0);
            RecordView r;
            if (timed) r.time = UtcMs{ms, 0};
            else r.partialTime = "2017/05/ : : UTC";
            const std::string frame = std::string(GroupName(kRecordGroups[g])) + "#" + std::to_string(n);
            r.frame = frame;
            ws.store(kRecordGroups[g]).append(r);
            expected.push_back({timed ? ms : INT64_MAX, g, n});
        }
    }
    // The sort keys are time and then the group's index in kRecordGroups. Stability keeps the
    // untimed cpu records in record-number order, and the CSV must match that.
    std::stable_sort(expected.begin(), expected.end(), [](const Expected& a, const Expected& b) {
        return a.ms != b.ms ? a.ms < b.ms : a.group < b.group;
    });
    const std::vector<Row> rows = ParseCsv(TidyCsvText(ws, {}));
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        const Row& row = rows[i + 1];
        const std::string group(GroupName(kRecordGroups[e.group]));
        ASSERT_EQ(row[0], e.ms == INT64_MAX ? "" : IsoUtcText(UtcMs{e.ms, 0})) << i;
        ASSERT_EQ(row[1] + " " + row[2], group + " " + std::to_string(e.number)) << i;
        ASSERT_EQ(row.back(), group + "#" + std::to_string(e.number)) << i;
    }
}

// A leap second (23:59:60 on 30 June or 31 December) by every road that
// can name one: it keeps its time, between 23:59:59 and midnight. Second 60
// at any other time is no time in a text or KISS log, and skips the entry
// of a SatNOGS file with its reason. (gr-satellites stamps count
// milliseconds since 1970 without leap seconds and cannot name one.)
enum class Loader { TextLog, KissBatch, SatnogsBatch };

struct LeapRoad {
    const char* name;
    Loader loader;
    const char* fileName;
    // The bytes function builds the whole file from (time, frame) pairs. The time texts use
    // "YYYY-MM-DD hh:mm:ss".
    std::string (*bytes)(const std::vector<std::pair<std::string, std::string>>& timedFrames);
    std::vector<std::string> rows;  // "time frame-number"
    std::size_t messages;
};

// The expected rows give these four frames the frame numbers 101 to 104. The third frame's second
// 60 is at noon.
const std::vector<std::pair<std::string, std::string>> kLeapFrames = {
    {"2016-12-31 23:59:59", PsatHealth(1)},
    {"2016-12-31 23:59:60", PsatHealth(2)},
    {"2017-05-20 12:00:60", PsatHealth(3)},  // no leap second
    {"2017-01-01 00:00:00", PsatHealth(4)},
};

std::string Digits(std::string t) {
    // For example, "2016-12-31 23:59:60" becomes "20161231235960", the stamp that begins a text
    // log line.
    std::erase_if(t, [](char c) { return c < '0' || c > '9'; });
    return t;
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    // Each byte becomes two uppercase hex digits, high nibble first; for example, byte 0xA5
    // becomes "A5". The mask 15 keeps a negative char in range.
    for (const char c : bytes) out.append({kDigits[static_cast<unsigned char>(c) >> 4], kDigits[c & 15]});
    return out;
}

std::string TextLogOf(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::string out;
    for (const auto& [time, frame] : frames)
        out += Digits(time) + ",PSAT>APRSON,ARISS:" + frame.substr(frame.find('T')) + "\r\n";
    return out;
}

std::string KissLogOf(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::string out;
    for (const auto& [time, frame] : frames) {
        // The text becomes "2016/12/31 23:59:60.250 UTC;;;;;" once the dashes at indices 4 and 7
        // are made slashes. It goes into a KISS frame with a leading 0x09 byte, followed by the
        // frame's own KISS data.
        std::string text = time + ".250 UTC;;;;;";
        text[4] = text[7] = '/';
        AppendKissFrame(out, "\x09" + text);
        out += KissData(frame);
    }
    return out;
}

std::string SatnogsExportOf(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::string out;
    // Each line is the time as given, a "|", and the frame in hex.
    for (const auto& [time, frame] : frames) out += time + "|" + Hex(frame) + "\n";
    return out;
}

// One object a line: an entry's line is its place in the list.
std::string SatnogsApiOf(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::string out;
    for (const auto& [time, frame] : frames) {
        // "2016-12-31 23:59:60" becomes "2016-12-31T23:59:60Z": the date, a "T", the clock time,
        // and a "Z".
        const nlohmann::json entry = {{"timestamp", time.substr(0, 10) + "T" + time.substr(11) + "Z"},
                                      {"frame", Hex(frame)}};
        out += (out.empty() ? "[" : ",\n") + entry.dump();
    }
    return out + "]";
}

class LeapSecondRoad : public testing::TestWithParam<LeapRoad> {};

TEST_P(LeapSecondRoad, KeepsItsTimeInTheCsv) {
    const LeapRoad& road = GetParam();
    const TempDir dir;
    const std::string path = dir.write(road.fileName, road.bytes(kLeapFrames));
    Workspace ws;
    RecordingPlatform platform(&ws);
    switch (road.loader) {
    case Loader::TextLog: LoadTextLog(ws, platform, path); break;
    case Loader::KissBatch: RunKissBatch(ws, platform, {path}); break;
    case Loader::SatnogsBatch: RunSatnogsBatch(ws, platform, {path}); break;
    }
    std::vector<std::string> rows;
    // Each row is reduced to its time and its health frame number, the first channel column. The
    // header row is removed next.
    for (const Row& row : ParseCsv(TidyCsvText(ws, {}))) rows.push_back(row[0] + " " + row[3]);
    rows.erase(rows.begin());
    // The text and KISS roads keep the noon second-60 frame as an untimed row, sorted last. The
    // SatNOGS roads skip it and send one message instead.
    EXPECT_EQ(rows, road.rows);
    ASSERT_EQ(platform.messages.size(), road.messages);
    if (road.messages == 1) {
        // The message names the third entry, which is the third line of either SatNOGS file.
        EXPECT_NE(platform.messages[0].text.find("Line 3: the time is at second 60 other than 23:59:60 on 30 June or "
                                                 "31 December."),
                  std::string::npos)
            << platform.messages[0].text;
    }
}

// The leap second keeps its ":60" and sorts between 23:59:59 and the next day's midnight.
const std::vector<std::string> kLeapRows = {"2016-12-31T23:59:59Z 101", "2016-12-31T23:59:60Z 102",
                                            "2017-01-01T00:00:00Z 104"};
// The KISS log's metadata times have milliseconds.
const std::vector<std::string> kLeapRowsMs = {"2016-12-31T23:59:59.250Z 101", "2016-12-31T23:59:60.250Z 102",
                                              "2017-01-01T00:00:00.250Z 104"};
std::vector<std::string> WithUntimed(std::vector<std::string> rows) {
    // The untimed frame 103 has an empty time cell, so its row text starts with a blank.
    rows.push_back(" 103");
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Roads, LeapSecondRoad,
    testing::Values(LeapRoad{"TextLog", Loader::TextLog, "log.txt", TextLogOf, WithUntimed(kLeapRows), 0},
                    LeapRoad{"KissMetadata", Loader::KissBatch, "log.kss", KissLogOf, WithUntimed(kLeapRowsMs), 0},
                    LeapRoad{"SatnogsExport", Loader::SatnogsBatch, "frames.txt", SatnogsExportOf, kLeapRows, 1},
                    LeapRoad{"SatnogsApi", Loader::SatnogsBatch, "frames.json", SatnogsApiOf, kLeapRows, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TidyCsv, CommandLineWritesItToStandardOutputOrAFile) {
    const TempDir dir;
    const std::string log = std::string(KAVRELL_SAMPLES) + "/sample.log";
    Workspace ws;
    RecordingPlatform platform;
    LoadTextLog(ws, platform, log);
    // "-" sends the CSV to standard output, and the loading summary goes to standard error.
    const ProgramRun out = RunProgram(KAVRELL_CLI, {"--text", log, "--csv", "-"}, {.folder = dir.path()});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out, TidyCsvText(ws, {}));
    EXPECT_NE(out.err.find("T: "), std::string::npos);  // the summary goes aside

    const ProgramRun file = RunProgram(
        KAVRELL_CLI, {"-q", "--text", log, "--csv", dir.file("t.csv"), "--merge-repeats", "--decimal-mark", ","},
        {.folder = dir.path()});
    EXPECT_EQ(file.status, 0) << file.err;
    // The file must equal the merged CSV with "." as its decimal mark, even though the command
    // line asked for ",".
    EXPECT_EQ(ReadAll(dir.file("t.csv")), TidyCsvText(ws, {.mergeRepeats = true}));  // "." whatever the mark

    const ProgramRun lone = RunProgram(KAVRELL_CLI, {"--merge-repeats", "--text", log}, {.folder = dir.path()});
    // --merge-repeats without --csv exits with status 2 and an error that names --csv.
    EXPECT_EQ(lone.status, 2);
    EXPECT_NE(lone.err.find("--csv"), std::string::npos);
}

}  // namespace
