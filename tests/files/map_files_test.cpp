// SPDX-License-Identifier: GPL-3.0-or-later
// The map files as other programs read them: kavrell-cli writes GeoJSON, KML
// and GPX of a text log, a SatNOGS archive and a KISS log with predicted
// positions, and GDAL's ogrinfo reads them back (skipped without it).
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ax25_frames.h"
#include "core/decode/decoder.h"
#include "core/derive/map_layers.h"
#include "files/map_files.h"
#include "files/map_text.h"
#include "files/two_thread_writer.h"
#include "tests/test_support.h"

namespace {

using kavrell::test::ProgramRun;
using kavrell::test::ReadAll;
using kavrell::test::RunProgram;
using kavrell::test::TempDir;
using Json = nlohmann::json;

// Pass 1 crosses the antimeridian between 14:01 and 14:02 (at 13N, halfway)
// and ends exactly 10 minutes after its fourth position: one pass. The
// SatNOGS archive's pass begins 10 minutes and 1 second after it. One
// report has 99 degrees of latitude, one no time.
constexpr const char* kTextLog =
    "20170520140000,PSAT>APRSON,ARISS:!1000.00N/17800.00E- PSAT W3ADO-1 s#100001\n"
    "20170520140100,PSAT>APRSON,ARISS:!1200.00N/17930.00E- PSAT W3ADO-1 s#100002\n"
    "20170520140200,PSAT>APRSON,ARISS:!1400.00N/17930.00W- PSAT W3ADO-1 s#100003\n"
    "20170520140300,PSAT>APRSON,ARISS:!1600.00N/17800.00W- PSAT W3ADO-1 s#100004\n"
    "20170520141300,PSAT>APRSON,ARISS:!3000.00N/16000.00W- PSAT W3ADO-1 s#100013\n"
    "20170520141400,PSAT>APRSON,ARISS:!9939.81N/06342.48W- PSAT W3ADO-1 s#100014\n"
    "PSAT>APRSON,ARISS:!2339.81N/06342.48W- PSAT W3ADO-1 s#912303\n";

// A SatNOGS entry of a position report received by `observer`.
Json satnogsEntry(const std::string& time, const std::string& info, const std::string& observer) {
    const std::string frame = kavrell::test::UiFrame("PSAT", "APRSON", {"ARISS"}, info);
    return {{"timestamp", time}, {"frame", kavrell::test::ToHex(frame)}, {"observer", observer}};
}

// Two stations heard the first report, one of them with a locator that is
// none (no field "ZZ"); the second only K1ABC heard.
std::string satnogsArchive() {
    const std::string first = "!4512.34N/02006.67E- PSAT W3ADO-1 s#100101";
    return Json{satnogsEntry("2017-05-20T14:23:01Z", first, "K1ABC-FN42aa"),
                satnogsEntry("2017-05-20T14:23:02Z", first, "W1XYZ-ZZ99"),
                satnogsEntry("2017-05-20T14:24:01Z", "!4530.00N/02030.00E- PSAT W3ADO-1 s#100102", "K1ABC-FN42aa")}
        .dump();
}

// A KISS log whose metadata frames predict a position beside each report.
std::string kissLog() {
    std::string bytes;
    const auto metadata = [&bytes](const std::string& text) { kavrell::AppendKissFrame(bytes, "\x09" + text); };
    metadata("2017/05/20 15:00:00.000 UTC;0;0;0;020.50E;45.25N");
    bytes += kavrell::test::KissData(
        kavrell::test::UiFrame("PSAT", "APRSON", {"ARISS"}, "!4500.00N/02000.00E- PSAT W3ADO-1 s#100200"));
    metadata("2017/05/20 15:01:00.250 UTC;0;0;0;021.25E;46.50N");
    bytes += kavrell::test::KissData(
        kavrell::test::UiFrame("PSAT", "APRSON", {"ARISS"}, "!4600.00N/02100.00E- PSAT W3ADO-1 s#100201"));
    return bytes;
}

// The inputs in a folder and the three files written from them.
struct MapRun {
    TempDir dir;
    ProgramRun run;

    explicit MapRun(const std::string& textLog = kTextLog) {
        dir.write("passes.log", textLog);
        dir.write("heard.json", satnogsArchive());
        dir.write("predicted.kss", kissLog());
        run = RunProgram(KAVRELL_CLI,
                         {"--quiet", "--text", "passes.log", "--satnogs", "heard.json", "--kiss", "predicted.kss",
                          "--geojson", "map.geojson", "--kml", "map.kml", "--gpx", "map.gpx"},
                         {.folder = dir.path()});
    }
    std::string file(const char* name) const { return ReadAll(dir.file(name)); }
};

// ogrinfo on the PATH, or empty.
std::string ogrinfo() {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (const std::string p = folder + "/ogrinfo"; !folder.empty() && ::access(p.c_str(), X_OK) == 0) return p;
    return {};
}

constexpr const char* kNoOgrinfo =
    "ogrinfo is not installed (Debian package gdal-bin): the map files cannot be read back";

// A geometry as ogrinfo writes it in WKT: its type and its lines of points
// (a point is a line of one).
using Points = std::vector<std::array<double, 2>>;
struct Geometry {
    std::string type;
    std::vector<Points> lines;
    friend bool operator==(const Geometry&, const Geometry&) = default;
};

std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    out << g.type;
    for (const Points& line : g.lines) {
        out << " (";
        for (const auto& [x, y] : line) out << x << ' ' << y << ',';
        out << ')';
    }
    return out;
}

Geometry parseWkt(const std::string& wkt) {
    Geometry g;
    g.type = wkt.substr(0, wkt.find(' '));
    const char* p = wkt.c_str() + wkt.find('(');
    while (*p) {
        if (*p == '(' && p[1] != '(') {  // a line's points, "x y,x y)"
            Points& line = g.lines.emplace_back();
            ++p;
            while (*p && *p != ')') {
                char* end;
                const double x = std::strtod(p, &end);
                const double y = std::strtod(end, &end);
                line.push_back({x, y});
                p = *end == ',' ? end + 1 : end;
            }
        }
        if (*p) ++p;
    }
    return g;
}

// A feature as `ogrinfo -al` prints it.
struct Feature {
    std::string layer;
    std::map<std::string, std::string> fields;
    Geometry geometry;
};

// Every feature of every layer of `file`.
std::vector<Feature> readFeatures(const TempDir& dir, const std::string& file) {
    const ProgramRun r = RunProgram(ogrinfo(), {"-ro", "-al", "-q", file}, {.folder = dir.path()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<Feature> features;
    static const std::regex kField(R"(^  (\S+) \([A-Za-z0-9]+\) = (.*)$)");
    static const std::regex kGeometry(R"(^  ((MULTI)?(POINT|LINESTRING) .*)$)");
    std::stringstream lines(r.out);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("OGRFeature(")) features.push_back({line.substr(11, line.find(')') - 11), {}, {}});
        else if (features.empty()) continue;
        else if (std::regex_match(line, m, kField)) features.back().fields[m[1]] = m[2];
        else if (std::regex_match(line, m, kGeometry)) features.back().geometry = parseWkt(m[1]);
    }
    return features;
}

// Features counted by layer, and by `field` within it where given.
std::map<std::string, int> countBy(const std::vector<Feature>& features, const std::string& field = "") {
    std::map<std::string, int> counts;
    for (const Feature& f : features) ++counts[field.empty() ? f.layer : f.layer + "/" + f.fields.at(field)];
    return counts;
}

// Fields and a part of their texts.
using Where = std::vector<std::pair<std::string, std::string>>;

// The one feature of `layer` whose fields hold those parts (kept in `features`).
const Feature& findFeature(const std::vector<Feature>& features, const std::string& layer, const Where& where) {
    const Feature* found = nullptr;
    for (const Feature& f : features) {
        const auto holds = [&f](const auto& condition) {
            const auto it = f.fields.find(condition.first);
            return it != f.fields.end() && it->second.find(condition.second) != std::string::npos;
        };
        if (f.layer != layer || !std::all_of(where.begin(), where.end(), holds)) continue;
        EXPECT_EQ(found, nullptr) << layer << ": more than one feature with " << where.front().second;
        found = &f;
    }
    static const Feature kNone;
    EXPECT_NE(found, nullptr) << layer << ": no feature with " << where.front().second;
    return found ? *found : kNone;
}

const Geometry kPass1{"MULTILINESTRING",
                      {{{178, 10}, {179.5, 12}, {180, 13}}, {{-180, 13}, {-179.5, 14}, {-178, 16}, {-160, 30}}}};
// FN42aa: the centre of the 5' x 2.5' subsquare whose corner is 72W 42N.
const Geometry kStation{"POINT", {{{-71.95833, 42.02083}}}};

TEST(MapFiles, LayersHoldEveryPlacedPositionPassAndStation) {
    if (ogrinfo().empty()) GTEST_SKIP() << kNoOgrinfo;
    const MapRun m;
    ASSERT_EQ(m.run.status, 0) << m.run.err;
    // 12 reports, one that cannot be read and two of one frame heard by two
    // stations: 10 positions; 2 predicted, 3 passes, 1 station of 2.
    EXPECT_EQ(
        countBy(readFeatures(m.dir, "map.geojson"), "kind"),
        (std::map<std::string, int>{{"map/reported", 10}, {"map/predicted", 2}, {"map/pass", 3}, {"map/station", 1}}));
    EXPECT_EQ(countBy(readFeatures(m.dir, "map.kml")),
              (std::map<std::string, int>{
                  {"Reported positions", 10}, {"Predicted positions", 2}, {"Passes", 3}, {"Stations", 1}}));
    // Every timed report is a track point; the timeless one, the predicted
    // positions and the station are waypoints.
    EXPECT_EQ(countBy(readFeatures(m.dir, "map.gpx")),
              (std::map<std::string, int>{{"waypoints", 4}, {"tracks", 3}, {"track_points", 9}}));
}

// Each case: the feature found by a field's text, its geometry, and
// another field's value (a time) as GDAL reads them.
struct ReadBackCase {
    const char* name;
    const char* file;
    const char* layer;
    Where where;
    Geometry geometry;
    const char* valueField;
    const char* value;

    friend void PrintTo(const ReadBackCase& c, std::ostream* out) { *out << c.name; }
};

class MapFilesReadBack : public testing::TestWithParam<ReadBackCase> {};

TEST_P(MapFilesReadBack, CoordinatesAndTimesAreExact) {
    if (ogrinfo().empty()) GTEST_SKIP() << kNoOgrinfo;
    static const MapRun m;
    ASSERT_EQ(m.run.status, 0) << m.run.err;
    const ReadBackCase& c = GetParam();
    const std::vector<Feature> features = readFeatures(m.dir, c.file);
    const Feature& f = findFeature(features, c.layer, c.where);
    EXPECT_EQ(f.geometry, c.geometry);
    EXPECT_EQ(f.fields.count(c.valueField) ? f.fields.at(c.valueField) : "(none)", c.value);
}

// 45 12.34' = 45.205666..., 20 06.67' = 20.111166...
const Geometry kHeardTwice{"POINT", {{{20.11117, 45.20567}}}};
const Geometry kPredicted{"POINT", {{{21.25, 46.5}}}};

INSTANTIATE_TEST_SUITE_P(
    Cases, MapFilesReadBack,
    testing::Values(
        ReadBackCase{"GeoJsonReport",
                     "map.geojson",
                     "map",
                     {{"frame", "4512.34N"}},
                     kHeardTwice,
                     "time",
                     "2017/05/20 14:23:01+00"},
        ReadBackCase{"GeoJsonStationsOfAReport",
                     "map.geojson",
                     "map",
                     {{"frame", "4512.34N"}},
                     kHeardTwice,
                     "stations",
                     "(2:K1ABC,W1XYZ)"},
        ReadBackCase{"GeoJsonPredicted",
                     "map.geojson",
                     "map",
                     {{"kind", "predicted"}, {"time", "15:01:00.25"}},
                     kPredicted,
                     "time",
                     "2017/05/20 15:01:00.250+00"},
        ReadBackCase{"GeoJsonPassAcrossTheAntimeridian",
                     "map.geojson",
                     "map",
                     {{"from", "14:00:00"}},
                     kPass1,
                     "to",
                     "2017/05/20 14:13:00+00"},
        ReadBackCase{"GeoJsonStation", "map.geojson", "map", {{"call", "K1ABC"}}, kStation, "frames", "2"},
        ReadBackCase{"KmlReport",
                     "map.kml",
                     "Reported positions",
                     {{"description", "4512.34N"}},
                     kHeardTwice,
                     "timestamp",
                     "2017/05/20 14:23:01+00"},
        ReadBackCase{"KmlPredicted",
                     "map.kml",
                     "Predicted positions",
                     {{"Name", "15:01:00.250Z"}},
                     kPredicted,
                     "timestamp",
                     "2017/05/20 15:01:00.250+00"},
        ReadBackCase{"KmlPassAcrossTheAntimeridian",
                     "map.kml",
                     "Passes",
                     {{"Name", "Pass 1"}},
                     kPass1,
                     "end",
                     "2017/05/20 14:13:00+00"},
        ReadBackCase{"KmlStation", "map.kml", "Stations", {{"Name", "K1ABC"}}, kStation, "frames", "2"},
        ReadBackCase{"GpxTrackPoint",
                     "map.gpx",
                     "track_points",
                     {{"desc", "4512.34N"}},
                     kHeardTwice,
                     "time",
                     "2017/05/20 14:23:01+00"},
        // A track has only the reported positions: no point at the antimeridian.
        ReadBackCase{"GpxTrackAcrossTheAntimeridian",
                     "map.gpx",
                     "tracks",
                     {{"name", "Pass 1"}},
                     Geometry{"MULTILINESTRING", {{{178, 10}, {179.5, 12}}, {{-179.5, 14}, {-178, 16}, {-160, 30}}}},
                     "desc",
                     "2017-05-20T14:00:00Z to 2017-05-20T14:13:00Z, 5 positions"},
        ReadBackCase{"GpxTimelessReport",
                     "map.gpx",
                     "waypoints",
                     {{"desc", "2339.81N"}},
                     Geometry{"POINT", {{{-63.708, 23.6635}}}},
                     "type",
                     "reported"},
        ReadBackCase{"GpxPredicted",
                     "map.gpx",
                     "waypoints",
                     {{"type", "predicted"}, {"time", "15:01:00.25"}},
                     kPredicted,
                     "time",
                     "2017/05/20 15:01:00.250+00"},
        ReadBackCase{"GpxStation", "map.gpx", "waypoints", {{"name", "K1ABC"}}, kStation, "desc", "FN42aa, 2 frames"}),
    [](const auto& info) { return std::string(info.param.name); });

// RFC 7946's form without GDAL: a pass across the antimeridian is a
// MultiLineString cut at the crossing, and every coordinate has 5 decimals.
TEST(MapFiles, GeoJsonCutsAPassAtTheAntimeridian) {
    const MapRun m;
    ASSERT_EQ(m.run.status, 0) << m.run.err;
    const std::string text = m.file("map.geojson");
    const Json j = Json::parse(text);
    ASSERT_EQ(j["type"], "FeatureCollection");
    const Json& pass = j["features"][12];  // after the 10 reported and 2 predicted positions
    EXPECT_EQ(
        pass["properties"],
        (Json{{"kind", "pass"}, {"from", "2017-05-20T14:00:00Z"}, {"to", "2017-05-20T14:13:00Z"}, {"positions", 5}}));
    EXPECT_EQ(pass["geometry"]["type"], "MultiLineString");
    EXPECT_EQ(pass["geometry"]["coordinates"],
              Json::parse("[[[178,10],[179.5,12],[180,13]],[[-180,13],[-179.5,14],[-178,16],[-160,30]]]"));
    EXPECT_NE(text.find("[[[178.00000,10.00000],[179.50000,12.00000],[180.00000,13.00000]],[[-180.00000,13.00000],"),
              std::string::npos);
    const std::regex number(R"([\[,](-?[0-9.]+)[,\]])");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), number); it != std::sregex_iterator(); ++it) {
        const std::string n = (*it)[1];
        if (n.find('.') != std::string::npos) {
            EXPECT_EQ(n.size() - n.find('.'), 6u) << n;
        }
    }
}

// Degrees at the edges of 5 decimals: a rounding that carries into the
// degrees, a value that rounds to zero (written without a sign), the
// poles and the antimeridian.
TEST(MapFiles, CoordinatesHaveFiveDecimalsAtTheEdges) {
    struct Case {
        kavrell::GeoPoint at;
        const char* coordinates;
    };
    const Case cases[] = {
        {{45.2056666666667, 20.1111666666667}, "[20.11117,45.20567]"},
        {{-9.999996, 9.999996}, "[10.00000,-10.00000]"},
        {{89.999994, -99.999996}, "[-100.00000,89.99999]"},
        {{-0.000004, 0.000004}, "[0.00000,0.00000]"},
        {{-0.000006, -0.000007}, "[-0.00001,-0.00001]"},
        {{-89.999999, 179.999996}, "[180.00000,-90.00000]"},
        {{90, -180}, "[-180.00000,90.00000]"},
    };
    kavrell::Workspace ws;
    const kavrell::PositionLog& log = ws.Positions;
    kavrell::MapLayers layers;
    for (const Case& c : cases) {
        kavrell::DecodeLine(ws, "PSAT>APRSON:!");
        kavrell::MapPosition& p = layers.positions.emplace_back();
        p.at = c.at;
        p.entry = log.count() - 1;
    }
    std::string text;
    kavrell::WriteGeoJson(layers, log, [&text](std::string_view piece) { text.append(piece); });
    std::vector<std::string> written;
    const std::regex coordinates(R"("coordinates":(\[[^\]]*\]))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), coordinates); it != std::sregex_iterator(); ++it)
        written.push_back((*it)[1]);
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.coordinates);
    EXPECT_EQ(written, expected);
}

// The report with 99 degrees of latitude is in no file, nowhere near 0,0;
// the message names it and the station without a locator, which is named
// among the stations that heard a report but placed nowhere; the run
// succeeds.
TEST(MapFiles, AnUnreadableReportIsLeftOutNeverPutAtZero) {
    const MapRun m;
    EXPECT_EQ(m.run.status, 0);
    EXPECT_EQ(m.run.err,
              "1 position report and 1 station could not be placed on the map: their positions cannot be read.\n");
    for (const char* name : {"map.geojson", "map.kml", "map.gpx"}) {
        const std::string text = m.file(name);
        EXPECT_EQ(text.find("9939.81N"), std::string::npos) << name;
        EXPECT_EQ(text.find("W1XYZ"), text.rfind("W1XYZ")) << name << ": once, among the stations of a report";
        EXPECT_NE(text.find("W1XYZ"), std::string::npos) << name;
        EXPECT_FALSE(std::regex_search(text, std::regex(R"((^|[^0-9])0\.00000)"))) << name;
    }
}

// Windows-1252 texts of a frame become UTF-8; what XML cannot hold (a
// control character) becomes U+FFFD there, and markup stays text.
TEST(MapFiles, FrameTextsAreUtf8AndEscaped) {
    const std::string info = "!2339.81N/06342.48W- 12\xB0 \x80 <a&b> \"q\" \x01 s#9123";
    const MapRun m("20170520140000,PSAT>APRSON,ARISS:" + info + "\n");
    ASSERT_EQ(m.run.status, 0) << m.run.err;
    EXPECT_EQ(Json::parse(m.file("map.geojson"))["features"][0]["properties"]["frame"],
              "!2339.81N/06342.48W- 12\xC2\xB0 \xE2\x82\xAC <a&b> \"q\" \x01 s#9123");
    if (ogrinfo().empty()) GTEST_SKIP() << kNoOgrinfo;
    const std::string xmlText = "!2339.81N/06342.48W- 12\xC2\xB0 \xE2\x82\xAC <a&b> \"q\" \xEF\xBF\xBD s#9123";
    EXPECT_EQ(findFeature(readFeatures(m.dir, "map.kml"), "Reported positions", {{"description", "2339.81N"}})
                  .fields.at("description"),
              xmlText);
    EXPECT_EQ(findFeature(readFeatures(m.dir, "map.gpx"), "track_points", {{"desc", "2339.81N"}}).fields.at("desc"),
              xmlText);
}

// Other stations' reports digipeated by the satellite: a kind of their
// own with the sender's call, in no pass, by the text log and KISS roads.
TEST(MapFiles, OtherStationsReportsAreAKindOfTheirOwn) {
    const MapRun m(std::string(kTextLog) +
                   "20170520140130,DL1ABC-9>APRS,PSAT*,qAR,OH2ABC:!5012.34N/00812.34E-\n"
                   "20170520140230,N0CALL>APRS,WIDE1-1:!4000.00N/07000.00W- s#100099\n");
    ASSERT_EQ(m.run.status, 0) << m.run.err;
    const Json j = Json::parse(m.file("map.geojson"));
    std::vector<Json> others, passes;
    for (const Json& f : j["features"]) {
        if (f["properties"]["kind"] == "other-station") others.push_back(f["properties"]);
        if (f["properties"]["kind"] == "pass") passes.push_back(f["properties"]);
    }
    ASSERT_EQ(passes.size(), 3u);
    EXPECT_EQ(passes[0]["positions"], 5);  // the satellite's own, as without them
    ASSERT_EQ(others.size(), 2u);
    EXPECT_EQ(others[0], (Json{{"kind", "other-station"},
                               {"station", "DL1ABC-9"},
                               {"time", "2017-05-20T14:01:30Z"},
                               {"frame", "!5012.34N/00812.34E-"}}));
    EXPECT_EQ(others[1]["station"], "N0CALL");
    if (ogrinfo().empty()) GTEST_SKIP() << kNoOgrinfo;
    EXPECT_EQ(countBy(readFeatures(m.dir, "map.kml")), (std::map<std::string, int>{{"Reported positions", 10},
                                                                                   {"Predicted positions", 2},
                                                                                   {"Passes", 3},
                                                                                   {"Other stations' positions", 2},
                                                                                   {"Stations", 1}}));
    EXPECT_EQ(findFeature(readFeatures(m.dir, "map.gpx"), "waypoints", {{"type", "other-station"}, {"name", "N0CALL"}})
                  .geometry,
              (Geometry{"POINT", {{{-70, 40}}}}));
    EXPECT_EQ(countBy(readFeatures(m.dir, "map.gpx")),
              (std::map<std::string, int>{{"waypoints", 6}, {"tracks", 3}, {"track_points", 9}}));
}

// What the writers are given straight: a pass from 180 E to 180 W is one
// line (no leg to the equator, no number that is not one), and a carriage
// return in a frame stays one in KML and GPX.
TEST(MapFiles, TheAntimeridianIsOneMeridianAndACarriageReturnStaysOne) {
    kavrell::Workspace ws;
    kavrell::DecodeLine(ws, "20170520140000,PSAT>APRSON:!1000.00N/18000.00E- a\rb");
    kavrell::DecodeLine(ws, "20170520140100,PSAT>APRSON:!1200.00N/18000.00W- c");
    const kavrell::MapLayers layers = kavrell::BuildMapLayers(ws.Positions);
    ASSERT_EQ(layers.passes.size(), 1u);
    const auto write = [&](auto writer) {
        std::string text;
        writer(layers, ws.Positions, [&text](std::string_view piece) { text.append(piece); });
        return text;
    };
    const Json j = Json::parse(write(kavrell::WriteGeoJson));
    const Json& pass = j["features"][2];
    EXPECT_EQ(pass["geometry"], Json::parse(R"({"type":"LineString","coordinates":[[180,10],[-180,12]]})"));
    EXPECT_EQ(j["features"][0]["properties"]["frame"], "!1000.00N/18000.00E- a\rb");
    for (const std::string& xml : {write(kavrell::WriteKml), write(kavrell::WriteGpx)}) {
        EXPECT_NE(xml.find("a&#13;b"), std::string::npos);
        EXPECT_EQ(xml.find('\r'), std::string::npos);
        EXPECT_EQ(xml.find("<trkseg>", xml.find("<trkseg>") + 1), std::string::npos) << "one segment";
    }
}

// The parts of a file written on two threads come out in their order,
// whatever their number: the even ones written on this thread, the odd ones
// on the other, each text handed on once.
TEST(MapFiles, PartsWrittenOnTwoThreadsComeOutInTheirOrder) {
    struct Writer {
        std::string written;
        std::string_view text() const { return written; }
        void clear() { written.clear(); }
    };
    const std::pair<std::size_t, std::string> cases[] = {
        {0, ""}, {1, "0 mine|"}, {2, "0 mine|1 theirs|"}, {5, "0 mine|1 theirs|2 mine|3 theirs|4 mine|"}};
    for (const auto& [count, expected] : cases) {
        Writer mine, theirs;
        std::string out;
        kavrell::WriteOnTwoThreads(
            count, mine, theirs,
            [&mine](Writer& w, std::size_t part) {
                w.written += std::to_string(part) + (&w == &mine ? " mine" : " theirs");
            },
            [&out](std::string_view text) { out.append(text).append("|"); });
        EXPECT_EQ(out, expected) << count;
    }
}

// A piece of a file is written in the room counted for it: one that fits
// is written whole; one that would run past the room stops the program with
// the reason, never writes beyond it.
TEST(MapFilesDeathTest, APieceBeyondItsRoomStopsTheProgram) {
    using kavrell::map_text::Cursor;
    using kavrell::map_text::put;
    char text[8] = {};
    const Cursor room{text, text + 6};
    const Cursor end = put(put(put(room, "ab"), std::string_view("cde")), 'f');
    EXPECT_EQ(std::string_view(text, static_cast<std::size_t>(end.at - text)), "abcdef");
    EXPECT_DEATH(put(put(room, "abc"), std::string_view("defg")), "of 4 bytes had room for 3");
    EXPECT_DEATH(put(end, 'g'), "of 1 byte had room for 0");
}

}  // namespace
