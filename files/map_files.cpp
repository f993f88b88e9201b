// SPDX-License-Identifier: GPL-3.0-or-later
// Writing the map files.
#include "files/map_files.h"

#include "files/output/atomic_file.h"

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "files/json_writer.h"
#include "files/map_text.h"

namespace kavrell {

namespace {

using namespace map_text;

// GeoJSON: a feature a line, a comma before every line but the first.
class GeoJsonWriter : public FileText {
public:
    using FileText::FileText;

    // Each feature starts its own line through feature(), so the footer begins with a line end to
    // put the closing "]}" on a line of its own.
    void header() { append("{\"type\":\"FeatureCollection\",\"features\":["); }
    void footer() { append("\n]}\n"); }

    // Only position `from` can take the `first` flag; every later position in the batch is written
    // with a leading comma.
    void reported(int from, int to, bool first) {
        for (int i = from; i < to; ++i) report(position(i), first && i == from, "reported");
    }
    // Other stations' reports, `station` naming the sender.
    void others(int from, int to, bool first) {
        for (int i = from; i < to; ++i) report(other(i), first && i == from, "other-station");
    }

    // The size handed to room is the fixed part plus the escaped room of the frame text, its orbit
    // and the sender, and the room of the station list; any text added to this feature needs its
    // own term in that sum.
    void report(const MapPosition& p, bool first, std::string_view kind) {
        const std::string_view info = m_log.info(p.entry, m_info);
        // The orbit is read from the frame text; when none is found the "orbit" member is left
        // out, just as "station" is without a sender, "time" without a time and "stations" without
        // any station.
        const std::string_view orbit = ReportOrbit(info);
        const std::string_view sender = senderOf(p);
        Cursor at = room(kFeatureRoom + escapedRoom(info.size()) + escapedRoom(orbit.size()) +
                         escapedRoom(sender.size()) + stationsRoom(m_layers, m_calls, p));
        // point writes the separating comma unless first, the feature's opening and its Point
        // geometry, and leaves the object open for "properties".
        at = point(at, p.at, first);
        at = put(put(put(at, ",\"properties\":{\"kind\":\""), kind), "\"");
        if (!sender.empty()) at = putJsonText(put(at, ",\"station\":"), sender, m_scratch);
        if (p.hasTime) at = timeMember(put(at, ",\"time\":\""), p.time);
        at = putJsonText(put(at, ",\"frame\":"), info, m_scratch);
        if (!orbit.empty()) at = putJsonText(put(at, ",\"orbit\":"), orbit, m_scratch);
        if (p.stationCount > 0) {
            at = put(putStations(put(at, ",\"stations\":["), m_layers, m_calls, p, ","), ']');
        }
        // One brace ends "properties", the other ends the feature.
        done(put(at, "}}"));
    }

    // The predicted positions beside positions [from, to). A predicted
    // position stands beside a reported one, written before it: it is never
    // the first feature.
    void predicted(int from, int to, bool) {
        for (int i = from; i < to; ++i) {
            const MapPosition& p = position(i);
            if (!p.hasPredicted) continue;
            // Only fixed text goes into a predicted feature, so kFeatureRoom alone is asked for.
            Cursor at = point(room(kFeatureRoom), p.predicted, false);
            at = put(at, ",\"properties\":{\"kind\":\"predicted\"");
            if (p.hasTime) at = timeMember(put(at, ",\"time\":\""), p.time);
            done(put(at, "}}"));
        }
    }

    // A pass: a LineString, or a MultiLineString of the pieces cut at the antimeridian.
    void trackStart(const Track& t, std::size_t, bool first) {
        // A cut pass opens two brackets, the outer coordinates array and its first piece;
        // trackItems separates the pieces with "],[" and trackEnd closes with "]]}".
        Cursor at = feature(room(kFeatureRoom), first);
        done(t.cut() ? put(at, "{\"type\":\"MultiLineString\",\"coordinates\":[[")
                     : put(at, "{\"type\":\"LineString\",\"coordinates\":["));
    }
    void trackItems(const Track& t, int from, int to) {
        // The 3 is the length of "],[", the text written at each cut; KML passes the length of its
        // own cut text in this place.
        Cursor at = room(trackPointsRoom(t, from, to, 3));
        done(putTrackPoints(at, t, from, to, ",", "],[",
                            [](Cursor at, GeoPoint p) { return put(putLonLat(put(at, '['), p), ']'); }));
    }
    void trackEnd(const Track& t) {
        Cursor at = put(room(kFeatureRoom), t.cut() ? "]]}" : "]}");
        at = put(at, ",\"properties\":{\"kind\":\"pass\",\"from\":\"");
        // A pass is the half-open range [first, second) of positions: for a pass (10, 25), "from"
        // is the time of position 10, "to" is the time of position 24, and "positions" is 15.
        at = timeMember(at, position(t.pass.first).time);
        at = timeMember(put(at, ",\"to\":\""), position(t.pass.second - 1).time);
        at = putInteger(put(at, ",\"positions\":"), t.pass.second - t.pass.first);
        done(put(at, "}}"));
    }

    void stations(bool first) {
        // `first` is cleared after the first placed station, so only that one may go without a
        // comma; unplaced stations write nothing.
        for (std::size_t k = 0; k < m_layers.stations.size(); ++k) {
            const MapStation& s = m_layers.stations[k];
            if (!s.placed) continue;
            // The buffer is cleared each time because AppendJsonUtf8 appends to it. Its size and
            // the size of the call text, already made by callTexts with jsonUtf8, make up the
            // room.
            m_locator.clear();
            AppendJsonUtf8(m_locator, s.locator);
            Cursor at = room(kFeatureRoom + m_calls[k].size() + m_locator.size());
            at = point(at, s.at, first);
            first = false;
            at = put(put(at, ",\"properties\":{\"kind\":\"station\",\"call\":"), m_calls[k]);
            at = put(put(at, ",\"locator\":"), m_locator);
            at = putInteger(put(at, ",\"frames\":"), s.frames);
            done(put(at, "}}"));
        }
    }

private:
    static Cursor feature(Cursor at, bool first) {
        // Every feature begins on a new line, so the file holds one feature per line; all but the
        // first also get the comma that separates array elements.
        return first ? put(at, "\n{\"type\":\"Feature\",\"geometry\":")
                     : put(at, ",\n{\"type\":\"Feature\",\"geometry\":");
    }

    static Cursor point(Cursor at, GeoPoint p, bool first) {
        at = put(feature(at, first), "{\"type\":\"Point\",\"coordinates\":[");
        return put(putLonLat(at, p), "]}");
    }

    // The time, then the closing quote.
    Cursor timeMember(Cursor at, UtcMs t) { return put(putTime(at, t), '"'); }

    // Reused from station to station for the escaped locator, so its storage is kept between
    // features.
    std::string m_locator;
};

// KML: a Placemark a line.
class KmlWriter : public FileText {
public:
    using FileText::FileText;

    // The document, its styles (colours are aabbggrr; the many position
    // marks show no labels) and the first folder.
    void header() {
        // The styles are fixed text; features refer to them by id through styleUrl, as "#reported"
        // or "#pass", so an id changed here must be changed there too.
        append(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<kml xmlns=\"http://www.opengis.net/kml/2.2\">\n"
            "<Document>\n"
            "<name>PSAT positions</name>\n"
            "<Style id=\"reported\"><IconStyle><color>ff3030e0</color><scale>0.6</scale></IconStyle>"
            "<LabelStyle><scale>0</scale></LabelStyle></Style>\n"
            "<Style id=\"predicted\"><IconStyle><color>ffe0a030</color><scale>0.5</scale></IconStyle>"
            "<LabelStyle><scale>0</scale></LabelStyle></Style>\n"
            "<Style id=\"pass\"><LineStyle><color>ff3030e0</color><width>2</width></LineStyle></Style>\n"
            "<Style id=\"station\"><IconStyle><color>ff30b030</color></IconStyle></Style>\n"
            "<Style id=\"other-station\"><IconStyle><color>ff909090</color><scale>0.5</scale></IconStyle>"
            "<LabelStyle><scale>0</scale></LabelStyle></Style>\n");
    }
    void footer() { append("</Document>\n</kml>\n"); }
    // The name is written unescaped, so only fixed text free of markup characters belongs here, as
    // in the folder names WriteKml passes.
    void folder(std::string_view name) {
        append("<Folder><name>");
        append(name);
        append("</name>\n");
    }
    void endFolder() { append("</Folder>\n"); }

    // Placemarks need no separator between them, so the `first` flag that GeoJSON uses is ignored
    // here and in the other methods.
    void reported(int from, int to, bool) {
        for (int i = from; i < to; ++i) report(position(i), "#reported");
    }
    // Other stations' reports, named by their sender.
    void others(int from, int to, bool) {
        for (int i = from; i < to; ++i) report(other(i), "#other-station");
    }

    void report(const MapPosition& p, std::string_view style) {
        const std::string_view info = m_log.info(p.entry, m_info);
        const std::string_view orbit = ReportOrbit(info);
        const std::string_view sender = senderOf(p);
        // The sender is counted twice because it can be written both as the name and in
        // ExtendedData.
        Cursor at = room(kFeatureRoom + escapedRoom(info.size()) + escapedRoom(orbit.size()) +
                         2 * escapedRoom(sender.size()) + stationsRoom(m_layers, m_calls, p));
        at = put(at, "<Placemark>");
        // The time is formatted once into m_time, and the same text serves as both the name and
        // the TimeStamp.
        const std::string_view time = timeText(p);
        // The name is the sender when there is one, otherwise the time when there is one; a
        // placemark with neither gets no name.
        if (!sender.empty()) at = put(putXmlText(put(at, "<name>"), sender, m_scratch), "</name>");
        else if (p.hasTime) at = put(put(put(at, "<name>"), time), "</name>");
        at = put(putXmlText(put(at, "<description>"), info, m_scratch), "</description>");
        if (p.hasTime) at = timeStamp(at, time);
        at = put(put(put(at, "<styleUrl>"), style), "</styleUrl>");
        // ExtendedData is opened only when at least one of its three Data items follows, so no
        // empty element is written.
        if (!orbit.empty() || p.stationCount > 0 || !sender.empty()) {
            at = put(at, "<ExtendedData>");
            if (!sender.empty())
                at = put(putXmlText(put(at, "<Data name=\"station\"><value>"), sender, m_scratch), "</value></Data>");
            if (!orbit.empty())
                at = put(putXmlText(put(at, "<Data name=\"orbit\"><value>"), orbit, m_scratch), "</value></Data>");
            if (p.stationCount > 0) {
                at = put(at, "<Data name=\"stations\"><value>");
                at = put(putStations(at, m_layers, m_calls, p, ", "), "</value></Data>");
            }
            at = put(at, "</ExtendedData>");
        }
        done(point(at, p.at));
    }

    // The predicted positions beside positions [from, to).
    void predicted(int from, int to, bool) {
        for (int i = from; i < to; ++i) {
            const MapPosition& p = position(i);
            if (!p.hasPredicted) continue;
            Cursor at = put(room(kFeatureRoom), "<Placemark>");
            if (p.hasTime) {
                const std::string_view time = timeText(p);
                // A predicted mark without a time gets neither a name nor a TimeStamp.
                at = timeStamp(put(put(put(at, "<name>"), time), "</name>"), time);
            }
            done(point(put(at, "<styleUrl>#predicted</styleUrl>"), p.predicted));
        }
    }

    // A pass: a LineString, or a MultiGeometry of the LineStrings cut at the antimeridian.
    void trackStart(const Track& t, std::size_t number, bool) {
        // Passes are shown counted from 1, so the pass numbered 0 is named "Pass 1". Its TimeSpan
        // runs from the time of its first position to the time of its last, position second - 1.
        Cursor at = putInteger(put(room(kFeatureRoom), "<Placemark><name>Pass "), static_cast<long long>(number + 1));
        at = putTime(put(at, "</name><TimeSpan><begin>"), position(t.pass.first).time);
        at = putTime(put(at, "</begin><end>"), position(t.pass.second - 1).time);
        at = put(at, "</end></TimeSpan><styleUrl>#pass</styleUrl><ExtendedData><Data name=\"positions\"><value>");
        at = put(putInteger(at, t.pass.second - t.pass.first), "</value></Data></ExtendedData>");
        // On a cut pass each piece becomes its own LineString inside one MultiGeometry, which
        // trackEnd closes.
        if (t.cut()) at = put(at, "<MultiGeometry>");
        done(put(at, "<LineString><tessellate>1</tessellate><coordinates>"));
    }
    void trackItems(const Track& t, int from, int to) {
        // Written at each cut, it ends the current LineString and opens the next; its length goes
        // to trackPointsRoom where GeoJSON passes 3.
        static constexpr std::string_view kCut =
            "</coordinates></LineString><LineString><tessellate>1</tessellate><coordinates>";
        Cursor at = room(trackPointsRoom(t, from, to, kCut.size()));
        // KML separates coordinate tuples with whitespace, hence the single blank between points.
        done(putTrackPoints(at, t, from, to, " ", kCut, putLonLat));
    }
    void trackEnd(const Track& t) {
        Cursor at = put(room(kFeatureRoom), "</coordinates></LineString>");
        if (t.cut()) at = put(at, "</MultiGeometry>");
        done(put(at, "</Placemark>\n"));
    }

    void stations(bool) {
        for (std::size_t k = 0; k < m_layers.stations.size(); ++k) {
            const MapStation& s = m_layers.stations[k];
            if (!s.placed) continue;
            const std::string locator = xmlUtf8(s.locator);
            // The locator is written twice, in the description and in ExtendedData, hence twice
            // its size.
            Cursor at = room(kFeatureRoom + m_calls[k].size() + 2 * locator.size());
            at = put(put(put(at, "<Placemark><name>"), m_calls[k]), "</name><description>");
            // The description ends ", 1 frame" for one frame and, for example, ", 3 frames" for
            // three.
            at = put(putInteger(put(put(at, locator), ", "), s.frames), s.frames == 1 ? " frame" : " frames");
            at = put(at, "</description><styleUrl>#station</styleUrl><ExtendedData><Data name=\"locator\"><value>");
            at = put(put(at, locator), "</value></Data><Data name=\"frames\"><value>");
            at = put(putInteger(at, s.frames), "</value></Data></ExtendedData>");
            done(point(at, s.at));
        }
    }

private:
    // A position's time, named and stamped with the same text.
    std::string_view timeText(const MapPosition& p) {
        // The view points into m_time, which the next call overwrites, so it must be used before
        // timeText is called again.
        if (!p.hasTime) return {};
        // The Cursor spans all of m_time; the length is where putTime stopped minus m_time.
        return {m_time, static_cast<std::size_t>(putTime({m_time, m_time + sizeof m_time}, p.time).at - m_time)};
    }
    Cursor timeStamp(Cursor at, std::string_view time) {
        return put(put(put(at, "<TimeStamp><when>"), time), "</when></TimeStamp>");
    }

    char m_time[kTimeRoom];

    // The Placemark's Point and its end.
    static Cursor point(Cursor at, GeoPoint p) {
        return put(putLonLat(put(at, "<Point><coordinates>"), p), "</coordinates></Point></Placemark>\n");
    }
};

// GPX: the waypoints, then the tracks, as the schema orders them.
class GpxWriter : public FileText {
public:
    using FileText::FileText;

    void header() {
        append(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.1\" creator=\"Kavrell\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
            "<metadata><name>PSAT positions</name></metadata>\n");
    }
    void footer() { append("</gpx>\n"); }

    // Reported positions without a time.
    void timeless(int from, int to, bool) {
        // These waypoints carry no time element; each one has its frame as desc, the stations that
        // heard it as src, and the type "reported".
        for (int i = from; i < to; ++i) {
            const MapPosition& p = position(i);
            const std::string_view info = m_log.info(p.entry, m_info);
            Cursor at = room(kFeatureRoom + escapedRoom(info.size()) + stationsRoom(m_layers, m_calls, p));
            at = report(point(at, "<wpt", p.at), p, info);
            done(put(at, "<type>reported</type></wpt>\n"));
        }
    }

    // Other stations' reports: waypoints named by their sender.
    void others(int from, int to, bool) {
        for (int i = from; i < to; ++i) {
            const MapPosition& p = other(i);
            const std::string_view info = m_log.info(p.entry, m_info);
            const std::string_view sender = senderOf(p);
            Cursor at = room(kFeatureRoom + escapedRoom(info.size()) + escapedRoom(sender.size()) +
                             stationsRoom(m_layers, m_calls, p));
            // GPX 1.1 fixes the order of a waypoint's children as time, name, desc, src, type; the
            // writes here and in report follow that order, so moving one breaks schema validity.
            at = point(at, "<wpt", p.at);
            if (p.hasTime) at = timeElement(at, p.time);
            at = put(putXmlText(put(at, "<name>"), sender, m_scratch), "</name>");
            at = report(at, p, info);
            done(put(at, "<type>other-station</type></wpt>\n"));
        }
    }

    // The predicted positions beside positions [from, to).
    void predicted(int from, int to, bool) {
        for (int i = from; i < to; ++i) {
            const MapPosition& p = position(i);
            if (!p.hasPredicted) continue;
            Cursor at = point(room(kFeatureRoom), "<wpt", p.predicted);
            if (p.hasTime) at = timeElement(at, p.time);
            done(put(at, "<type>predicted</type></wpt>\n"));
        }
    }

    void stations() {
        for (std::size_t k = 0; k < m_layers.stations.size(); ++k) {
            const MapStation& s = m_layers.stations[k];
            if (!s.placed) continue;
            const std::string locator = xmlUtf8(s.locator);
            // A station waypoint has its call, made by callTexts with xmlUtf8, as its name, and
            // its locator and frame count as desc.
            Cursor at = point(room(kFeatureRoom + m_calls[k].size() + locator.size()), "<wpt", s.at);
            at = put(put(put(at, "<name>"), m_calls[k]), "</name><desc>");
            at = put(putInteger(put(put(at, locator), ", "), s.frames), s.frames == 1 ? " frame" : " frames");
            done(put(at, "</desc><type>station</type></wpt>\n"));
        }
    }

    // A pass's track: its name and description, and its first segment.
    void trackStart(const Track& t, std::size_t number, bool) {
        // n counts the pass's positions. The description reads "<first time> to <last time>, n
        // positions", with "position" when n is 1, and the number element repeats the pass number
        // counted from 1.
        const int n = t.pass.second - t.pass.first;
        Cursor at = putInteger(put(room(kFeatureRoom), "<trk><name>Pass "), static_cast<long long>(number + 1));
        at = putTime(put(at, "</name><desc>"), position(t.pass.first).time);
        at = putTime(put(at, " to "), position(t.pass.second - 1).time);
        at = put(putInteger(put(at, ", "), n), n == 1 ? " position" : " positions");
        at = putInteger(put(at, "</desc><number>"), static_cast<long long>(number + 1));
        // The first segment opens here; trackItems opens any later segments and trackEnd closes
        // the last one.
        done(put(at, "</number><type>pass</type>\n<trkseg>\n"));
    }
    // Track points of the pass's positions [from, to) (counted from its
    // first); a new segment begins after each antimeridian crossing.
    void trackItems(const Track& t, int from, int to) {
        // lower_bound needs the cuts sorted. It finds the first cut at or after `from`, so a batch
        // that begins inside a pass picks up the cuts still ahead of it.
        auto cut = std::lower_bound(t.cuts.begin(), t.cuts.end(), from);
        for (int i = from; i < to; ++i) {
            const MapPosition& p = position(t.pass.first + i);
            const std::string_view info = m_log.info(p.entry, m_info);
            Cursor at = room(kFeatureRoom + escapedRoom(info.size()) + stationsRoom(m_layers, m_calls, p));
            // A cut at index i closes the segment before point i: with cuts {5}, points 0 to 4
            // form one segment and points 5 onward the next.
            if (cut != t.cuts.end() && *cut == i) {
                at = put(at, "</trkseg>\n<trkseg>\n");
                ++cut;
            }
            // Track points keep the schema's order too: time first, then desc and src.
            at = report(timeElement(point(at, "<trkpt", p.at), p.time), p, info);
            done(put(at, "</trkpt>\n"));
        }
    }
    void trackEnd(const Track&) { append("</trkseg>\n</trk>\n"); }

private:
    static Cursor point(Cursor at, std::string_view element, GeoPoint p) {
        // Both attributes are written by writeDegrees; the element is left open after ">" for its
        // children.
        at = writeDegrees(put(put(at, element), " lat=\""), p.latitude);
        return put(writeDegrees(put(at, "\" lon=\""), p.longitude), "\">");
    }

    Cursor timeElement(Cursor at, UtcMs t) { return put(putTime(put(at, "<time>"), t), "</time>"); }

    // The report's frame, and the stations that heard it as its source.
    Cursor report(Cursor at, const MapPosition& p, std::string_view info) {
        at = put(putXmlText(put(at, "<desc>"), info, m_scratch), "</desc>");
        if (p.stationCount > 0) at = put(putStations(put(at, "<src>"), m_layers, m_calls, p, ", "), "</src>");
        return at;
    }
};

}  // namespace

// Tracks and call texts are built once per file. The steps are queued in file order in parts, and
// nothing reaches `out` until parts.write, which gets two writers over the same layers, log and
// calls.
void WriteGeoJson(const MapLayers& layers, const PositionLog& log, const MapFileSink& out) {
    const Tracks tracks(layers);
    const std::vector<std::string> calls = callTexts(layers, jsonUtf8);
    const int n = static_cast<int>(layers.positions.size());
    Parts<GeoJsonWriter> parts;
    parts.add([](GeoJsonWriter& w) { w.header(); });
    // The first feature has no comma before it.
    addPositions(parts, 0, n, &GeoJsonWriter::reported, true);
    if (layers.predictedPositions > 0) addPositions(parts, 0, n, &GeoJsonWriter::predicted, false);
    // Passes come first only when there are no positions, and then there is nothing to draw. Since
    // a line needs at least two positions, a pass with a single position is skipped.
    addPasses(parts, layers, tracks, 2, n == 0);  // a single position makes no line
    const int others = static_cast<int>(layers.others.size());
    // Other stations' reports come first only when there are no own positions, and stations only
    // when both lists are empty. For example, with no positions and 3 others, the first other goes
    // without a comma and every station gets one.
    addPositions(parts, 0, others, &GeoJsonWriter::others, n == 0);
    if (!layers.stations.empty())
        parts.add([first = n == 0 && others == 0](GeoJsonWriter& w) { w.stations(first); },
                  static_cast<int>(layers.stations.size()));
    parts.add([](GeoJsonWriter& w) { w.footer(); });
    GeoJsonWriter mine(layers, log, calls), theirs(layers, log, calls);
    parts.write(mine, theirs, out);
}

void WriteKml(const MapLayers& layers, const PositionLog& log, const MapFileSink& out) {
    const Tracks tracks(layers);
    const std::vector<std::string> calls = callTexts(layers, xmlUtf8);
    const int n = static_cast<int>(layers.positions.size());
    Parts<KmlWriter> parts;
    // Every folder is written even when it is empty. Each step ends the previous folder before
    // opening the next, so the steps must stay in this order.
    parts.add([](KmlWriter& w) {
        w.header();
        w.folder("Reported positions");
    });
    addPositions(parts, 0, n, &KmlWriter::reported, true);
    parts.add([](KmlWriter& w) {
        w.endFolder();
        w.folder("Predicted positions");
    });
    if (layers.predictedPositions > 0) addPositions(parts, 0, n, &KmlWriter::predicted, true);
    parts.add([](KmlWriter& w) {
        w.endFolder();
        w.folder("Passes");
    });
    addPasses(parts, layers, tracks, 2, true);  // a LineString has two points at least
    parts.add([](KmlWriter& w) {
        w.endFolder();
        w.folder("Other stations' positions");
    });
    addPositions(parts, 0, static_cast<int>(layers.others.size()), &KmlWriter::others, true);
    parts.add(
        [](KmlWriter& w) {
            // Listing the stations, closing the last folder and writing the footer form one step,
            // the last in the file.
            w.endFolder();
            w.folder("Stations");
            w.stations(true);
            w.endFolder();
            w.footer();
        },
        static_cast<int>(layers.stations.size()));
    KmlWriter mine(layers, log, calls), theirs(layers, log, calls);
    parts.write(mine, theirs, out);
}

// GPX 1.1 requires every wpt before any trk, so all waypoint kinds are queued first and the
// passes, written as tracks, come after them.
void WriteGpx(const MapLayers& layers, const PositionLog& log, const MapFileSink& out) {
    const Tracks tracks(layers);
    const std::vector<std::string> calls = callTexts(layers, xmlUtf8);
    const int n = static_cast<int>(layers.positions.size());
    Parts<GpxWriter> parts;
    parts.add([](GpxWriter& w) { w.header(); });
    // Positions from timedPositions on are the ones without a time; the timed ones are written as
    // track points of the passes below, where a pass may hold a single position.
    addPositions(parts, layers.timedPositions, n, &GpxWriter::timeless, true);
    if (layers.predictedPositions > 0) addPositions(parts, 0, n, &GpxWriter::predicted, true);
    addPositions(parts, 0, static_cast<int>(layers.others.size()), &GpxWriter::others, true);
    parts.add([](GpxWriter& w) { w.stations(); }, static_cast<int>(layers.stations.size()));
    addPasses(parts, layers, tracks, 1, true);
    parts.add([](GpxWriter& w) { w.footer(); });
    GpxWriter mine(layers, log, calls), theirs(layers, log, calls);
    parts.write(mine, theirs, out);
}

std::optional<MapFileKind> MapFileKindOf(std::string_view path) {
    // Only the text after the last dot counts, and only when no "/" follows it, so a dot in a
    // folder name gives no kind: "maps.d/out" gives none, and "Map.KML" gives Kml.
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
    std::string ending(path.substr(dot + 1));
    // Only ASCII capitals are lowered, which makes the match on the ending case-insensitive; both
    // "geojson" and "json" then select GeoJSON.
    for (char& c : ending)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (ending == "geojson" || ending == "json") return MapFileKind::GeoJson;
    if (ending == "kml") return MapFileKind::Kml;
    if (ending == "gpx") return MapFileKind::Gpx;
    return std::nullopt;
}

std::optional<Failure> WriteMapFile(const MapLayers& layers, const PositionLog& log, MapFileKind kind,
                                    const std::string& path) {
    OutputFile file;
    // A file that cannot be opened returns its failure before anything is composed.
    if (std::optional<Failure> failure = file.open(path)) return failure;
    const MapFileSink out = [&file](std::string_view piece) { file.write(piece); };
    switch (kind) {
    case MapFileKind::GeoJson: WriteGeoJson(layers, log, out); break;
    case MapFileKind::Kml: WriteKml(layers, log, out); break;
    case MapFileKind::Gpx: WriteGpx(layers, log, out); break;
    }
    // Whatever finish reports becomes the result of the whole write.
    return file.finish();
}

}  // namespace kavrell
