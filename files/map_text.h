// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces the map files are written from: degrees of 5 decimals, texts
// escaped for JSON and XML, the passes' tracks cut at the antimeridian, the
// text of a part written in place (in room counted beforehand, each write
// checked against it), and the parts of a file formatted on two threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <future>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/derive/map_layers.h"
#include "core/base/memory_block.h"
#include "core/store/position_log.h"
#include "files/iso_times.h"
#include "files/two_thread_writer.h"

namespace kavrell::map_text {

// Positions per part of a layer formatted at a time: a few MB of text.
inline constexpr int kPartPositions = 16384;

// Room for any part of a feature but its texts: names, coordinates, times, numbers.
inline constexpr std::size_t kFeatureRoom = 512;
// Room for a point of a line with what stands between it and the last:
// ",[-180.00000,-90.00000]".
inline constexpr std::size_t kPointRoom = 32;
// Room for a text of `n` bytes escaped: at most 6 bytes for each ("\u0001",
// "&quot;") and the quotes.
constexpr std::size_t escapedRoom(std::size_t n) { return 6 * n + 2; }

// Where a piece of text is written: from `at` up to `end`, the room the
// writer made for it by counting what it will write (FileText::room).
// Each write makes sure of the bytes it takes: a write beyond the room
// means the counting was wrong, and stops the program with a message
// (roomExceeded) instead of writing past the buffer.
struct Cursor {
    char* at;
    char* end;

    // `at`, with room for `n` bytes from it.
    char* claim(std::size_t n) const {
        if (static_cast<std::size_t>(end - at) < n) [[unlikely]]
            roomExceeded(n, static_cast<std::size_t>(end - at));
        return at;
    }
    [[noreturn]] static void roomExceeded(std::size_t wanted, std::size_t left);
};

// Pieces of text written at a cursor; each returns the cursor after it.
template <std::size_t N>
Cursor put(Cursor c, const char (&text)[N]) {
    std::memcpy(c.claim(N - 1), text, N - 1);
    return {c.at + N - 1, c.end};
}
inline Cursor put(Cursor c, std::string_view text) {
    if (!text.empty()) std::memcpy(c.claim(text.size()), text.data(), text.size());
    return {c.at + text.size(), c.end};
}
inline Cursor put(Cursor c, char ch) {
    *c.claim(1) = ch;
    return {c.at + 1, c.end};
}
Cursor putInteger(Cursor c, long long v);

// Degrees (-180 to 180) with exactly 5 decimals, "-63.70800": the text is
// made from the number of hundred-thousandths, rounded half away from
// zero, so no value is written as "-0.00000" or "1e-05".
Cursor writeDegrees(Cursor c, double degrees);
// "lon,lat", GeoJSON's and KML's order.
Cursor putLonLat(Cursor c, GeoPoint p);

// A JSON string of a Windows-1252 text of the Workspace (room for
// escapedRoom(size)); `scratch` holds the escaped text of one that is not
// plain ASCII.
Cursor putJsonText(Cursor c, std::string_view cp1252, std::string& scratch);
// XML character data in UTF-8 of the same.
Cursor putXmlText(Cursor c, std::string_view cp1252, std::string& scratch);
// A text that should be UTF-8 (a station's name as a SatNOGS file gives
// it) as a JSON string, or as XML character data; bytes outside valid
// UTF-8 become U+FFFD.
std::string jsonUtf8(std::string_view bytes);
std::string xmlUtf8(std::string_view bytes);

// The stations' call signs as a file writes them (`text` is jsonUtf8 or
// xmlUtf8), made once.
std::vector<std::string> callTexts(const MapLayers& layers, std::string (*text)(std::string_view));
// Room for the call signs of the stations that heard `p` and a separator each.
std::size_t stationsRoom(const MapLayers& layers, const std::vector<std::string>& calls, const MapPosition& p);
// The call signs of the stations that heard `p` with `separator` between them.
Cursor putStations(Cursor c, const MapLayers& layers, const std::vector<std::string>& calls, const MapPosition& p,
                   std::string_view separator);

// A pass as lines: its TrackPieces, and the positions of the pass (counted
// from its first) that begin a piece after the first. A piece but the
// first begins with a crossing point of the antimeridian, a piece but the
// last ends with one.
struct Track {
    std::pair<int, int> pass;
    std::vector<std::vector<GeoPoint>> pieces;
    std::vector<int> cuts;

    bool cut() const { return !cuts.empty(); }
};

// The tracks of all passes, made on another thread while the positions
// are written; a pass's parts wait for them.
class Tracks {
public:
    explicit Tracks(const MapLayers& layers);

    const Track& operator[](std::size_t pass) const { return m_tracks.get()[pass]; }

private:
    std::shared_future<std::vector<Track>> m_tracks;
};

// A line's points for the positions [from, to) of a track (counted from
// the pass's first), with `between` before each point but the track's
// first and `cut` where the track is cut at the antimeridian: there the
// piece before ends at one edge of the map, and the next begins at the other.
template <class PutPoint>
Cursor putTrackPoints(Cursor at, const Track& t, int from, int to, std::string_view between, std::string_view cut,
                      PutPoint putPoint) {
    auto next = std::lower_bound(t.cuts.begin(), t.cuts.end(), from);
    // The piece that holds position `from`, or ends before it, and its point.
    std::size_t piece = static_cast<std::size_t>(next - t.cuts.begin());
    std::size_t point =
        piece == 0 ? static_cast<std::size_t>(from) : static_cast<std::size_t>(from - t.cuts[piece - 1]) + 1;
    for (int i = from; i < to; ++i) {
        if (next != t.cuts.end() && *next == i) {
            at = put(putPoint(put(at, between), t.pieces[piece].back()), cut);
            at = putPoint(at, t.pieces[++piece].front());
            point = 1;
            ++next;
        }
        if (i > 0) at = put(at, between);
        at = putPoint(at, t.pieces[piece][point++]);
    }
    return at;
}

// Room for putTrackPoints(): each position's point, and where the track is
// cut, the crossing points and `cut` of `cutSize` characters.
std::size_t trackPointsRoom(const Track& t, int from, int to, std::size_t cutSize);

// What every file's writer shares: the layers, the text written so far
// (written in place, where room() made space), the times (whose day is
// written once for all the times of that day).
class FileText {
public:
    FileText(const MapLayers& layers, const PositionLog& log, const std::vector<std::string>& calls)
        : m_layers(layers), m_log(log), m_calls(calls) {}

    std::string_view text() const { return {m_text.data(), m_used}; }
    void clear() { m_used = 0; }

protected:
    // Where `n` more characters go; done() marks how many did.
    Cursor room(std::size_t n);
    void done(Cursor c) { m_used = static_cast<std::size_t>(c.at - m_text.data()); }
    void append(std::string_view text) { done(put(room(text.size()), text)); }

    // IsoTimes::write's room is kTimeRoom, whatever the time's text takes.
    Cursor putTime(Cursor c, UtcMs t) { return {m_times.write(c.claim(kTimeRoom), t), c.end}; }
    const MapPosition& position(int i) const { return m_layers.positions[static_cast<std::size_t>(i)]; }
    const MapPosition& other(int i) const { return m_layers.others[static_cast<std::size_t>(i)]; }
    // The call sign of the station that sent a report not the satellite's; empty for the satellite's.
    std::string_view senderOf(const MapPosition& p) const {
        return p.sender < 0 ? std::string_view()
                            : std::string_view(m_layers.senders[static_cast<std::size_t>(p.sender)]);
    }

    const MapLayers& m_layers;
    const PositionLog& m_log;
    const std::vector<std::string>& m_calls;  // as this file writes them
    std::string m_scratch;                    // a text escaped
    std::string m_info;                       // a report's information field

private:
    static constexpr std::size_t kTextBytes = std::size_t{8} << 20;
    MemoryBlock m_text;
    std::size_t m_used = 0;
    IsoTimes m_times;
};

// A file as parts written in order, gathered into jobs of about
// kPartPositions items each, written on two threads (WriteOnTwoThreads).
template <class Writer>
class Parts {
public:
    using Part = std::function<void(Writer&)>;
    // A part that writes `items` features, track points or coordinates.
    void add(Part part, int items = 1) {
        if (m_jobs.empty() || m_jobs.back().items >= kPartPositions) m_jobs.emplace_back();
        m_jobs.back().parts.push_back(std::move(part));
        m_jobs.back().items += items;
    }

    // `count` items in parts of kPartPositions: part(writer, from, to).
    template <class Range>
    void addRanges(int count, Range part) {
        for (int from = 0; from < count; from += kPartPositions) {
            const int to = std::min(count, from + kPartPositions);
            add([part, from, to](Writer& w) { part(w, from, to); }, to - from);
        }
    }

    void write(Writer& mine, Writer& theirs, const std::function<void(std::string_view)>& out) const {
        WriteOnTwoThreads(
            m_jobs.size(), mine, theirs, [this](Writer& w, std::size_t job) { m_jobs[job].run(w); }, out);
    }

private:
    struct Job {
        std::vector<Part> parts;
        int items = 0;
        void run(Writer& w) const {
            for (const Part& part : parts) part(w);
        }
    };
    std::vector<Job> m_jobs;
};

// The parts every file has in common: positions [from, to) in ranges
// (`write` skips those a layer does not hold), and each pass of at least
// `fewest` positions as its start, its positions in ranges and its end.
template <class Writer>
void addPositions(Parts<Writer>& parts, int from, int to, void (Writer::*write)(int, int, bool), bool first) {
    parts.addRanges(to - from,
                    [from, write, first](Writer& w, int a, int b) { (w.*write)(from + a, from + b, first && a == 0); });
}

template <class Writer>
void addPasses(Parts<Writer>& parts, const MapLayers& layers, const Tracks& tracks, int fewest, bool first) {
    for (std::size_t k = 0; k < layers.passes.size(); ++k) {
        const int n = layers.passes[k].second - layers.passes[k].first;
        if (n < fewest) continue;
        parts.add([&tracks, k, first](Writer& w) { w.trackStart(tracks[k], k, first); });
        parts.addRanges(n, [&tracks, k](Writer& w, int a, int b) { w.trackItems(tracks[k], a, b); });
        parts.add([&tracks, k](Writer& w) { w.trackEnd(tracks[k]); });
        first = false;
    }
}

}  // namespace kavrell::map_text
