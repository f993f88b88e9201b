// SPDX-License-Identifier: GPL-3.0-or-later
// The JSON of the Workspace, written piece by piece: byte for byte the
// document that nlohmann::json builds and dumps, for every kind of text and
// number, in pieces of bounded size.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "tests/test_support.h"
#include "core/decode/decoder.h"
#include "core/base/text.h"
#include "files/json_export.h"
#include "files/tidy_csv.h"

using namespace kavrell;

namespace {

using Json = nlohmann::ordered_json;

// The document built whole, as the program did before it wrote it as a stream.
Json TextList(const kavrell::TextList& list) {
    Json a = Json::array();
    for (int i = 0; i < list.count(); ++i) a.push_back(Cp1252ToUtf8(list.at(i)));
    return a;
}

Json Records(const RecordStore& store) {
    const ChannelGroup group = store.group();
    Json a = Json::array();
    for (int n = 1; n <= store.count(); ++n) {
        Json r;
        r["number"] = n;
        r["time"] = store.time(n) ? store.timeText(n) : "";  // a time the line named, or none
        r["frame"] = Cp1252ToUtf8(store.frameText(n));
        if (group != ChannelGroup::Psk) r["digipeater"] = std::string(store.digipeaterText(n));
        if (group == ChannelGroup::Health) r["bits"] = Cp1252ToUtf8(store.bitsText(n));
        if (group == ChannelGroup::Cpu) r["solar"] = Cp1252ToUtf8(store.solarLetters(n));
        Json values = Json::object();
        for (const Channel k : ChannelsOf(group))
            values[InfoOf(k).caption] = store.isWritten(n, k) ? Json(store.value(n, k)) : Json(nullptr);
        r["values"] = std::move(values);
        a.push_back(std::move(r));
    }
    return a;
}

std::string WholeDocument(const Workspace& ws) {
    const auto utf8 = [](std::string_view t) { return Cp1252ToUtf8(t); };
    Json j;
    j["statistics"] = utf8(ws.StatisticsLine());
    j["time_span"] = utf8(ws.TimeSpanText);
    j["state_line"] = utf8(ws.StateLine);
    j["status_line"] = FileNameToUtf8(ws.StatusLine);  // file names: bytes that are not UTF-8 become U+FFFD
    j["current_time"] = utf8(ws.CurrentTime);
    j["bulletins"] = Json::array({utf8(ws.BulletinText[0]), utf8(ws.BulletinText[1]), utf8(ws.BulletinText[2])});
    j["olo_log"] = utf8(ws.OloLog);
    j["raw_lines"] = TextList(ws.RawLineList);
    Json igates = Json::array();
    for (const std::string& e : ws.IGateList.items()) igates.push_back(utf8(e));
    j["igates"] = igates;
    j["position_reports"] = TextList(ws.PositionReportList);
    j["sat_positions"] = TextList(ws.SatPositionList);
    Json files = Json::array();
    for (const std::string& e : ws.KissFileList.items()) files.push_back(FileNameToUtf8(e));
    j["kiss_files"] = files;
    j["counts"] = {{"health", ws.HealthCount()}, {"cpu", ws.CpuCount()}, {"psk", ws.PskCount()}};
    j["health"] = Records(ws.HealthRecords);
    j["cpu"] = Records(ws.CpuRecords);
    j["psk"] = Records(ws.PskRecords);
    return j.dump(2) + '\n';
}

// The group's channels from its first on take these values.
RecordView Values(std::initializer_list<double> values, ChannelGroup group) {
    RecordView r;
    const Channel* k = ChannelsOf(group).data();
    for (const double v : values) r.setValue(*k++, v);
    return r;
}

TEST(WorkspaceJson, EmptyWorkspaceIsTheDocumentOfTheJsonLibrary) {
    Workspace ws;
    EXPECT_EQ(WorkspaceJsonText(ws), WholeDocument(ws));
}

// Control characters, quote, backslash, DEL and every byte from 0x80 up in
// the texts; integral, tiny, huge, negative-zero and non-finite values.
TEST(WorkspaceJson, EveryTextAndNumberIsWrittenAsTheJsonLibraryWritesIt) {
    Workspace ws;
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b) high.push_back(static_cast<char>(b));
    std::string control;
    for (int b = 1; b < 0x20; ++b) control.push_back(static_cast<char>(b));
    DecodeLine(ws, "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,156,170,121,00000000");
    DecodeLine(ws, "20170601080000,PSAT>APRSON,ARISS,qAR,OH7RDA:S#012345,10110,AbZ!");
    DecodeLine(ws, "20170601080100 W3ADO-5 beacon B 007 8 44 785 247 +25");
    DecodeLine(ws, "20170601080200,PSAT>APRSON,KISS:>quote \" backslash \\ del \x7F " + control + high);
    DecodeLine(ws, "20170601080300,PSAT>APRSON,ARISS,qAR,DB0XYZ::BLN1     :\xB0 bulletin \"one\"");
    ws.StatusLine = "/logs/\xE4\\x.kss";
    ws.KissFileList.insertSorted("/logs/b\xB0.kss");
    ws.KissFileList.insertSorted("/logs/M\xC3\xBCller.kss");
    ws.KissFileList.insertSorted("/logs/a\t.kss");
    ws.SatPositionList.append(
        "2017/05/17 21:23:01 UTC : SAT: 045.67N | 012.34E |  POS: 45\xB0N | 012\xB0"
        "E");
    constexpr double kInf = std::numeric_limits<double>::infinity();
    ws.AddRecord(ChannelGroup::Health, Values({1e300, 5e-324, -0.0, kInf, -kInf, std::nan("")}, ChannelGroup::Health));
    ws.AddRecord(ChannelGroup::Health,
                 Values({0.1 + 0.2, 1e15, 1e16, 123456789012345678.0, -92.732, 1e-5}, ChannelGroup::Health));
    ws.AddRecord(ChannelGroup::Psk, Values({7.0, 0.0001, 2.5e-7, -1e21}, ChannelGroup::Psk));
    RecordView text;
    text.partialTime = "\x01\x1F\"";
    text.frame = "\\\x80\xFF";
    text.solar = "AbZ\x7F";
    ws.AddRecord(ChannelGroup::Cpu, text);
    ASSERT_GE(ws.RawLineList.count(), 4);

    EXPECT_EQ(WorkspaceJsonText(ws), WholeDocument(ws));
}

struct TimeCase {
    const char* stamp;  // begins the line
    const char* time;   // the record's "time"
};

// A record's time is written where its line named a valid time, else it is
// empty in the document and the JSON lines, as the tidy CSV leaves it (never
// the partial text of a stamp that names no day or no second).
TEST(WorkspaceJson, ARecordTimeIsEmptyWhereTheLineNamedNoValidTime) {
    const TimeCase cases[] = {
        {"20170517212301", "2017/05/17 21:23:01 UTC"},
        {"20160229120000", "2016/02/29 12:00:00 UTC"},
        {"20161231235960", "2016/12/31 23:59:60 UTC"},  // a leap second
        {"20170229120000", ""},                         // no 29 February in 2017
        {"2017051721001", ""},                          // 13 digits
        {"20170517xx0000", ""},
        {"", ""},
    };
    Workspace ws;
    for (const TimeCase& c : cases)
        DecodeLine(ws, std::string(c.stamp) + ",PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,156,170,121,00000000");
    ASSERT_EQ(ws.HealthCount(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(ws.HealthRecords.timeText(5), "2017/05/17 21:00:1, UTC");  // the exports' text stays

    // The CSV's time by record number: "time,health,number,...".
    std::map<int, std::string> csvTimes;
    const std::string csv = TidyCsvText(ws, {});
    for (std::size_t at = csv.find('\n') + 1; at < csv.size(); at = csv.find('\n', at) + 1) {
        const std::size_t group = csv.find(',', at), number = csv.find(',', group + 1);
        csvTimes[std::stoi(csv.substr(number + 1))] = csv.substr(at, group - at);
    }
    ASSERT_EQ(csvTimes.size(), std::size(cases));

    const Json doc = Json::parse(WorkspaceJsonText(ws));
    for (int n = 1; n <= ws.HealthCount(); ++n) {
        const TimeCase& c = cases[n - 1];
        EXPECT_EQ(doc.at("health").at(n - 1).at("time"), c.time) << c.stamp;
        EXPECT_EQ(Json::parse(RecordJsonLine(ws.HealthRecords, n)).at("time"), c.time) << c.stamp;
        EXPECT_EQ(csvTimes[n].empty(), *c.time == '\0') << c.stamp;
    }
}

// A large document comes in pieces of about 64 KiB, never whole.
TEST(WorkspaceJson, LargeDocumentComesInBoundedPieces) {
    Workspace ws;
    for (int i = 0; i < 20000; ++i)
        DecodeLine(ws, "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#" + std::to_string(100 + i % 900) +
                           ",745,032,156,170,121,00000000");
    std::string joined;
    std::size_t pieces = 0, largest = 0;
    WriteWorkspaceJson(ws, [&](std::string_view piece) {
        ++pieces;
        largest = std::max(largest, piece.size());
        joined.append(piece);
    });
    EXPECT_EQ(joined, WholeDocument(ws));
    EXPECT_GT(pieces, joined.size() / (128 << 10));
    EXPECT_LT(largest, std::size_t{128} << 10);
}

}  // namespace
