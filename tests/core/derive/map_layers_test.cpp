// SPDX-License-Identifier: GPL-3.0-or-later
// The map's layers: positions from every road, merged per transmission,
// passes, predicted positions, stations, and what is left out.
#include "core/derive/map_layers.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "tests/ax25_frames.h"
#include "core/decode/decoder.h"
#include "core/read/received_frame.h"
#include "core/read/satnogs_reader.h"

namespace kavrell {
namespace {

using test::UiFrame;

std::string ReportLine(std::string_view stamp, std::string_view position) {
    return std::string(stamp) + ",PSAT>APRSON,ARISS:!" + std::string(position) + "- PSAT W3ADO-1 s#912303";
}

UtcMs At(std::string_view text) { return *UtcFromTimeText(text); }

void DecodeSatnogsText(Workspace& ws, std::string_view json) {
    bool given = false;
    DecodeSatnogs(ws, [&]() -> std::string_view {
        if (given) return {};
        given = true;
        return json;
    });
}

std::string Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) out.append({kDigits[c >> 4], kDigits[c & 15]});
    return out;
}

TEST(MapLayers, EveryRoadGivesItsPositionsInTimeOrderOncePerTransmission) {
    Workspace ws;
    // A text log, out of time order, with a report whose minutes are not a
    // position and one without a stamp.
    DecodeLine(ws, ReportLine("20170401042112", "3527.23N/07543.19W"));
    DecodeLine(ws, ReportLine("20170401041846", "2339.81N/06342.48W"));
    DecodeLine(ws, ReportLine("20170401041900", "2361.00N/06342.48W"));
    DecodeLine(ws, "PSAT>APRSON,ARISS:!1000.00S/01000.00E- PSAT W3ADO-1 s#912303");
    // A KISS log's frame with its predicted position.
    const std::string kiss = UiFrame("PSAT", "APRSON", {"ARISS"}, "!4035.58N/01426.87E- PSAT W3ADO-1 s#471104");
    DecodeFrame(ws, {At("2017/04/01 05:00:00.250 UTC"), {}, kiss, UnreadableFrame::Skip, {"040.50N", "014.25E"}, {}});
    // The same frame from two SatNOGS stations (one locator is none) and
    // again from the first, 20 s later; a telemetry frame counts for its
    // station but places nothing.
    const std::string report = Hex(UiFrame("PSAT", "APRSON", {}, "!3851.40N/07628.90W- PSAT W3ADO-1 s#471105"));
    const std::string health = Hex(UiFrame("PSAT", "APRSON", {}, "T#123,145,032,156,170,121,00000000"));
    DecodeSatnogsText(ws, R"([{"timestamp": "2017-04-01T06:00:00Z", "frame": ")" + report +
                              R"(", "observer": "K1ABC-FN42aa"},
        {"timestamp": "2017-04-01T06:00:01Z", "frame": ")" +
                              report + R"(", "observer": "DL0XYZ-ZZ99"},
        {"timestamp": "2017-04-01T06:00:20Z", "frame": ")" +
                              report + R"(", "observer": "K1ABC-FN42aa"},
        {"timestamp": "2017-04-01T06:00:30Z", "frame": ")" +
                              health + R"(", "observer": "K1ABC-FN42aa"}])");
    ASSERT_EQ(ws.Positions.count(), ws.PositionReportList.count());

    const MapLayers layers = BuildMapLayers(ws.Positions);
    EXPECT_EQ(layers.unreadablePositions, 1);
    EXPECT_EQ(layers.unreadableStations, 1);
    EXPECT_EQ(UnplacedText(layers),
              "1 position report and 1 station could not be placed on the map: their positions cannot be read.");
    ASSERT_EQ(layers.positions.size(), 5u);
    ASSERT_EQ(layers.timedPositions, 4);
    const std::vector<std::string> times = {"2017-04-01T04:18:46Z", "2017-04-01T04:21:12Z", "2017-04-01T05:00:00.250Z",
                                            "2017-04-01T06:00:00Z"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(IsoUtcText(layers.positions[static_cast<std::size_t>(i)].time), times[i]);
    EXPECT_NEAR(layers.positions[0].at.latitude, 23 + 39.81 / 60, 1e-12);
    EXPECT_NEAR(layers.positions[0].at.longitude, -(63 + 42.48 / 60), 1e-12);
    EXPECT_FALSE(layers.positions[4].hasTime);
    EXPECT_EQ(layers.positions[4].at.latitude, -10);

    const MapPosition& kissed = layers.positions[2];
    ASSERT_TRUE(kissed.hasPredicted);
    EXPECT_EQ(kissed.predicted.latitude, 40.5);
    EXPECT_EQ(kissed.predicted.longitude, 14.25);
    EXPECT_FALSE(layers.positions[0].hasPredicted);
    EXPECT_EQ(layers.predictedPositions, 1);

    // Heard by both stations; the one whose locator is none is named, not placed.
    ASSERT_EQ(layers.stations.size(), 2u);
    EXPECT_EQ(layers.stations[0].call, "K1ABC");
    EXPECT_EQ(layers.stations[0].locator, "FN42aa");
    EXPECT_EQ(layers.stations[0].frames, 3);
    EXPECT_TRUE(layers.stations[0].placed);
    EXPECT_EQ(layers.stations[1].call, "DL0XYZ");
    EXPECT_FALSE(layers.stations[1].placed);
    ASSERT_EQ(layers.stationsOf(layers.positions[3]).size(), 2u);
    EXPECT_TRUE(layers.stationsOf(layers.positions[1]).empty());

    // Passes: 04:18-04:21, then alone 05:00 and 06:00 (more than 10 minutes apart).
    const std::vector<std::pair<int, int>> passes = {{0, 2}, {2, 3}, {3, 4}};
    EXPECT_EQ(layers.passes, passes);
    EXPECT_EQ(layers.between(At("2017/04/01 04:21:12 UTC").seconds(), At("2017/04/01 05:00:00.250 UTC").seconds()),
              std::make_pair(1, 3));
    std::string info;
    EXPECT_EQ(ReportOrbit(ws.Positions.info(layers.positions[2].entry, info)), "4711");
    // The information field as received, although the list spaces "W3ADO -1".
    EXPECT_EQ(ws.Positions.info(layers.positions[2].entry, info), "!4035.58N/01426.87E- PSAT W3ADO-1 s#471104");
}

TEST(MapLayers, ALoadAgainAndThePasteBoxKeepThePositionsBesideTheirReports) {
    Workspace ws;
    const std::string line = ReportLine("20170401041846", "2339.81N/06342.48W");
    ws.ClearRecords();
    DecodeLine(ws, line);
    ws.ShareRepeatedLoad();
    ws.ClearRecords();
    DecodeLine(ws, line);
    ws.ShareRepeatedLoad();
    EXPECT_EQ(BuildMapLayers(ws.Positions).positions.size(), 1u);

    ws.BeginPastedText();
    DecodeLine(ws, ReportLine("20170401050000", "1000.00N/01000.00E"));
    ws.EndPastedText();
    ws.BeginPastedText();
    DecodeLine(ws, ReportLine("20170401060000", "2000.00N/02000.00E"));
    ws.EndPastedText();
    ASSERT_EQ(ws.Positions.count(), 3);
    EXPECT_EQ(ws.Positions.reported(2)->latitude, 20);

    Workspace later;
    DecodeLine(later, ReportLine("20170401070000", "3000.00N/03000.00E"));
    ws.AppendDecoded(std::move(later));
    ASSERT_EQ(ws.Positions.count(), ws.PositionReportList.count());
    std::string info;
    EXPECT_EQ(ws.Positions.info(3, info), "!3000.00N/03000.00E- PSAT W3ADO-1 s#912303");
}

TEST(MapLayers, AReportsInformationFieldIsReadBackAsReceived) {
    // The list spaces every "W3ADO"; the position log gives the field as
    // it came, also with calls back to back, a space already after one,
    // without a stamp, and with "s#" at the very end.
    const std::vector<std::string> fields = {
        "!2339.81N/06342.48W- PSAT W3ADO-1 s#912303",
        "!2339.81N/06342.48W-W3ADOW3ADO W3ADO  x",
        "!2339.81N/06342.48W- s#",
        "!",
    };
    Workspace ws;
    for (const std::string& f : fields) {
        DecodeLine(ws, "20170401041846,PSAT>APRSON,ARISS:" + f);
        DecodeLine(ws, "PSAT>APRSON:" + f);
    }
    ASSERT_EQ(ws.Positions.count(), 2 * static_cast<int>(fields.size()));
    std::string info;
    for (int i = 0; i < ws.Positions.count(); ++i)
        EXPECT_EQ(ws.Positions.info(i, info), fields[static_cast<std::size_t>(i / 2)]) << i;
}

TEST(MapLayers, APassAcrossTheAntimeridianEndsAtOneEdgeAndGoesOnFromTheOther) {
    struct Case {
        const char* name;
        std::vector<GeoPoint> points;
        std::vector<std::vector<GeoPoint>> pieces;
    };
    const std::vector<Case> cases = {
        {"eastwards", {{0, 170}, {10, -170}}, {{{0, 170}, {5, 180}}, {{5, -180}, {10, -170}}}},
        {"westwards", {{10, -175}, {0, 175}}, {{{10, -175}, {5, -180}}, {{5, 180}, {0, 175}}}},
        {"across the meridian", {{0, -10}, {10, 10}}, {{{0, -10}, {10, 10}}}},
        // 180 E and 180 W are one meridian: no crossing, in either direction.
        {"from 180 E to 180 W", {{0, 180}, {10, -180}}, {{{0, 180}, {10, -180}}}},
        {"from 180 W to 180 E", {{0, -180}, {10, 180}}, {{{0, -180}, {10, 180}}}},
        {"from 180 E on west", {{0, 180}, {10, -179}}, {{{0, 180}, {0, 180}}, {{0, -180}, {10, -179}}}},
    };
    for (const Case& c : cases) {
        std::vector<MapPosition> pass;
        for (const GeoPoint& p : c.points) {
            MapPosition position;
            position.at = p;
            pass.push_back(position);
        }
        const auto pieces = TrackPieces(pass);
        ASSERT_EQ(pieces.size(), c.pieces.size()) << c.name;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            ASSERT_EQ(pieces[i].size(), c.pieces[i].size()) << c.name;
            for (std::size_t k = 0; k < pieces[i].size(); ++k) {
                EXPECT_DOUBLE_EQ(pieces[i][k].latitude, c.pieces[i][k].latitude) << c.name;
                EXPECT_DOUBLE_EQ(pieces[i][k].longitude, c.pieces[i][k].longitude) << c.name;
            }
        }
    }
}

TEST(MapLayers, PredictedPositionsStationNamesAndDegreeTexts) {
    struct Predicted {
        const char* latitude;
        const char* longitude;
        std::optional<std::pair<double, double>> point;
    };
    const std::vector<Predicted> predicted = {
        {"0040.00N", "0010.00E", std::make_pair(40.0, 10.0)},
        {"012.5S", "179.99W", std::make_pair(-12.5, -179.99)},
        {"0000000", "0000000", std::nullopt},  // before the first metadata frame
        {"091.00N", "010.00E", std::nullopt},
        {"40.00N", "181.00E", std::nullopt},
        {"4.0.0N", "010.00E", std::nullopt},
        {"N", "E", std::nullopt},
        {"40.00n", "010.00E", std::nullopt},
    };
    for (const Predicted& p : predicted) {
        const std::optional<GeoPoint> got = PredictedPoint(p.latitude, p.longitude);
        ASSERT_EQ(got.has_value(), p.point.has_value()) << p.latitude << " " << p.longitude;
        if (got) {
            EXPECT_EQ(std::make_pair(got->latitude, got->longitude), *p.point);
        }
    }
    EXPECT_EQ(SplitStationName("K1ABC-2-FN42aa").call, "K1ABC-2");
    EXPECT_EQ(SplitStationName("K1ABC-2-FN42aa").locator, "FN42aa");
    EXPECT_EQ(SplitStationName("K1ABC").locator, "");
    EXPECT_EQ(DegreesMinutesText(38 + 51.40 / 60, true),
              "38\xB0"
              "51.40'N");
    EXPECT_EQ(DegreesMinutesText(-(76 + 28.90 / 60), false),
              "076\xB0"
              "28.90'W");
    // Rounded to the report's hundredths of a minute, carried into degrees.
    EXPECT_EQ(DegreesMinutesText(-(59.999 / 60), true),
              "01\xB0"
              "00.00'S");
}

// PSAT digipeats ground stations' packets: their position reports are a
// layer of their own, never part of the satellite's track, by every road.
TEST(MapLayers, OtherStationsReportsAreALayerOfTheirOwn) {
    Workspace ws;
    DecodeLine(ws, ReportLine("20170401041846", "2339.81N/06342.48W"));
    DecodeLine(ws, "20170401041900,DL1ABC-9>APRS,PSAT*,qAR,OH2ABC:!5012.34N/00812.34E-");
    DecodeLine(ws, "20170401041930,DL1ABC-9>APRS,PSAT*,qAR,DB0XYZ:!5012.34N/00812.34E-");  // heard again
    DecodeLine(ws, ReportLine("20170401042000", "2439.81N/06342.48W"));
    const std::string kiss = UiFrame("N0CALL", "APRS", {"WIDE1-1"}, "!4000.00N/07000.00W-");
    DecodeFrame(ws, {At("2017/04/01 04:20:30 UTC"), {}, kiss, UnreadableFrame::Skip, {"040.50N", "014.25E"}, {}});
    DecodeLine(ws, "N0CALL>APRS:!4100.00N/07000.00W-");

    EXPECT_EQ(ws.PositionReportList.count(), 6);  // every report is listed
    const MapLayers layers = BuildMapLayers(ws.Positions);
    ASSERT_EQ(layers.positions.size(), 2u);
    EXPECT_EQ(layers.passes, (std::vector<std::pair<int, int>>{{0, 2}}));
    ASSERT_EQ(layers.others.size(), 3u);
    EXPECT_EQ(layers.timedOthers, 2);
    const auto senderOf = [&](std::size_t i) {
        return layers.senders[static_cast<std::size_t>(layers.others[i].sender)];
    };
    EXPECT_EQ(senderOf(0), "DL1ABC-9");
    EXPECT_EQ(layers.others[0].at.latitude, 50 + 12.34 / 60);
    EXPECT_EQ(senderOf(1), "N0CALL");
    EXPECT_EQ(IsoUtcText(layers.others[1].time), "2017-04-01T04:20:30Z");
    EXPECT_FALSE(layers.others[2].hasTime);
    EXPECT_EQ(layers.predictedPositions, 0);
    EXPECT_EQ(layers.othersBetween(At("2017/04/01 04:20:00 UTC").seconds(), At("2017/04/01 04:21:00 UTC").seconds()),
              std::make_pair(1, 2));
    for (const MapPosition& p : layers.positions) EXPECT_EQ(p.sender, -1);
}

// The same report without a time, loaded twice, is one position, as a
// timed one is; different reports without a time stay apart.
TEST(MapLayers, ReportsWithoutATimeLoadedTwiceAreOnePosition) {
    Workspace ws;
    for (int load = 0; load < 2; ++load) {
        DecodeLine(ws, "PSAT>APRSON,ARISS:!1000.00S/01000.00E- PSAT W3ADO-1 s#912303");
        DecodeLine(ws, "PSAT>APRSON,ARISS:!1100.00S/01000.00E- PSAT W3ADO-1 s#912304");
        DecodeLine(ws, "N0CALL>APRS:!1000.00S/01000.00E- PSAT W3ADO-1 s#912303");
    }
    const MapLayers layers = BuildMapLayers(ws.Positions);
    ASSERT_EQ(layers.positions.size(), 2u);
    EXPECT_EQ(layers.positions[0].at.latitude, -10);
    EXPECT_EQ(layers.positions[1].at.latitude, -11);
    EXPECT_EQ(layers.others.size(), 1u);
}

// A SatNOGS observer with a byte that is not UTF-8 keeps its station, the
// byte read as U+FFFD.
TEST(MapLayers, AnObserverWithALatin1ByteIsStillAStation) {
    Workspace ws;
    const std::string report = Hex(UiFrame("PSAT", "APRSON", {}, "!3851.40N/07628.90W- PSAT W3ADO-1 s#471105"));
    DecodeSatnogsText(ws, R"([{"timestamp": "2017-04-01T06:00:00Z", "frame": ")" + report +
                              "\", \"observer\": \"K1AB\xC9-FN42aa\"}]");
    const MapLayers layers = BuildMapLayers(ws.Positions);
    ASSERT_EQ(layers.stations.size(), 1u);
    EXPECT_EQ(layers.stations[0].call, "K1AB\xEF\xBF\xBD");
    EXPECT_TRUE(layers.stations[0].placed);
    ASSERT_EQ(layers.positions.size(), 1u);
    EXPECT_EQ(layers.stationsOf(layers.positions[0]).size(), 1u);
}

// Everything the layers say, as text: positions with the stations that
// heard them (not where their runs lie in heardBy), passes, stations,
// senders and counts.
std::string Summary(const MapLayers& layers) {
    std::ostringstream out;
    out.precision(17);
    const auto positions = [&](const char* name, const std::vector<MapPosition>& list, int timed) {
        out << name << " timed " << timed << "\n";
        for (const MapPosition& p : list) {
            out << p.time.ms << ' ' << p.hasTime << ' ' << p.at.latitude << ' ' << p.at.longitude << " entry "
                << p.entry << " sender " << p.sender;
            if (p.hasPredicted) out << " predicted " << p.predicted.latitude << ' ' << p.predicted.longitude;
            out << " heard by";
            for (const int s : layers.stationsOf(p)) out << ' ' << s;
            out << "\n";
        }
    };
    positions("positions", layers.positions, layers.timedPositions);
    positions("others", layers.others, layers.timedOthers);
    for (const auto& [from, to] : layers.passes) out << "pass " << from << ' ' << to << "\n";
    for (const MapStation& s : layers.stations)
        out << "station " << s.call << ' ' << s.locator << ' ' << s.at.latitude << ' ' << s.at.longitude << ' '
            << s.frames << ' ' << s.placed << "\n";
    for (const std::string& s : layers.senders) out << "sender " << s << "\n";
    out << "unreadable " << layers.unreadablePositions << ' ' << layers.unreadableStations << " predicted "
        << layers.predictedPositions << "\n";
    return out.str();
}

// A live session's reports, one decode each: two passes (the first across
// the antimeridian), a report heard by two stations, predicted positions,
// another station's report heard twice, a new station late, a report that
// cannot be placed, and reports without a time at the end.
std::vector<std::function<void(Workspace&)>> LiveReports() {
    const auto line = [](std::string text) { return [text](Workspace& ws) { DecodeLine(ws, text); }; };
    const auto frame = [](std::string time, std::string source, std::string digi, std::string info, std::string station,
                          bool predicted) {
        return [=](Workspace& ws) {
            const std::string bytes = UiFrame(source, "APRSON", {digi}, info);
            DecodeFrame(ws, {At(time),
                             {},
                             bytes,
                             UnreadableFrame::Skip,
                             predicted ? PredictedPosition("012.50N", "179.00E") : PredictedPosition::None(),
                             station});
        };
    };
    const std::string second = "!1200.00N/17500.00E- PSAT W3ADO-1 s#100002";
    const std::string other = "!2700.00N/06600.00W-";
    return {
        line(ReportLine("20170520140000", "1000.00N/17000.00E")),
        frame("2017/05/20 14:01:00 UTC", "PSAT", "ARISS", second, "K1ABC-FN42aa", true),
        frame("2017/05/20 14:01:05 UTC", "PSAT", "ARISS", second, "DL0XYZ-JO62qm", false),
        frame("2017/05/20 14:01:30 UTC", "DL1ABC-9", "PSAT*", other, "K1ABC-FN42aa", false),
        frame("2017/05/20 14:01:50 UTC", "DL1ABC-9", "PSAT*", other, "DL0XYZ-JO62qm", false),
        line(ReportLine("20170520140200", "1400.00N/17900.00W")),
        frame("2017/05/20 14:03:00 UTC", "PSAT", "ARISS", "!1600.00N/17700.00W- PSAT W3ADO-1 s#100004", "K1ABC-FN42aa",
              true),
        line(ReportLine("20170520142000", "3000.00N/16000.00W")),
        line(ReportLine("20170520142100", "9900.00N/16000.00W")),
        frame("2017/05/20 14:21:30 UTC", "PSAT", "ARISS", "!3100.00N/15900.00W- PSAT W3ADO-1 s#100021", "W1XYZ-ZZ99",
              false),
        line("PSAT>APRSON,ARISS:!2339.81N/06342.48W- PSAT W3ADO-1 s#912303"),
        line("N0CALL>APRS:!1000.00S/01000.00E-"),
        line("PSAT>APRSON,ARISS:!2339.81N/06342.48W- PSAT W3ADO-1 s#912303"),
    };
}

// Layers built once and then extended by the reports appended since, at
// any cut points, are the layers one build of the whole log gives. An
// extension appends positions, unless a report would go before those in
// place: then it reads the log again.
TEST(MapLayers, ExtendingInStepsGivesTheLayersOfOneBuild) {
    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;  // reports decoded before each step; the first is built, the others extend
        std::vector<bool> appended;     // what each extension gave
        std::size_t late = 0;           // the report `lateStamp` decoded before this one, when not 0
        const char* lateStamp = "";
    };
    const std::vector<Case> cases = {
        {"from an empty log", {0, 13}, {true}},
        {"report by report",
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         {true, true, true, true, true, true, true, true, true, true, true, true, true}},
        {"inside a pass", {1, 13}, {true}},
        {"across the antimeridian", {5, 13}, {true}},
        {"between a report and its repeat", {2, 3, 4, 13}, {true, true, true}},
        {"before the second pass and the reports without a time", {7, 10, 13}, {true, true}},
        {"a report older than the newest", {5, 7, 8, 14}, {true, false, true}, 6, "20170520141000"},
        {"a report older than the newest of its step", {5, 8, 14}, {false, true}, 6, "20170520141000"},
        {"a report with a time after those without", {11, 13, 14}, {true, false}, 13, "20170520143000"},
    };
    const std::vector<std::function<void(Workspace&)>> reports = LiveReports();
    for (const Case& c : cases) {
        std::vector<std::function<void(Workspace&)>> log = reports;
        if (c.late > 0)
            log.insert(log.begin() + static_cast<std::ptrdiff_t>(c.late),
                       [&c](Workspace& ws) { DecodeLine(ws, ReportLine(c.lateStamp, "2000.00N/17000.00W")); });
        Workspace ws;
        MapLayersBuilder builder;
        std::size_t decoded = 0;
        for (std::size_t step = 0; step < c.cuts.size(); ++step) {
            for (; decoded < c.cuts[step]; ++decoded) log[decoded](ws);
            if (step == 0) builder.rebuild(ws.Positions);
            else EXPECT_EQ(builder.extend(ws.Positions), c.appended[step - 1]) << c.name << ", step " << step;
        }
        ASSERT_EQ(decoded, log.size()) << c.name;
        EXPECT_EQ(Summary(builder.layers()), Summary(BuildMapLayers(ws.Positions))) << c.name;
    }
    // What the log holds: every kind of position and station above.
    Workspace ws;
    for (const auto& decode : reports) decode(ws);
    const MapLayers layers = BuildMapLayers(ws.Positions);
    EXPECT_EQ(layers.passes, (std::vector<std::pair<int, int>>{{0, 4}, {4, 6}}));
    EXPECT_EQ(layers.stationsOf(layers.positions[1]).size(), 2u);
    EXPECT_EQ(layers.stationsOf(layers.others[0]).size(), 2u);
    EXPECT_EQ(layers.predictedPositions, 2);
    EXPECT_EQ(layers.positions.size() - static_cast<std::size_t>(layers.timedPositions), 1u);
    EXPECT_EQ(layers.others.size(), 2u);
    EXPECT_EQ(layers.unreadablePositions, 1);
    EXPECT_EQ(layers.unreadableStations, 1);
}

}  // namespace
}  // namespace kavrell
