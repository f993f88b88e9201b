// SPDX-License-Identifier: GPL-3.0-or-later
// The map's layers.
#include "core/derive/map_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <thread>
#include <unordered_map>

#include "core/derive/time_index.h"

namespace kavrell {

namespace {

// A report whose position can be read, with its time.
struct Placed {
    int index;
    bool hasTime;
    UtcMs time;
    GeoPoint at;
    int sender;  // -1: the satellite
};

// The reports [from, to) of the log whose position can be read, split by
// whether they have a time, in log order.
struct PlacedPart {
    std::vector<Placed> timed, timeless;
    int unreadable = 0;
    bool sorted = true;
};

void placePart(const PositionLog& log, int from, int to, PlacedPart& part) {
    part.timed.reserve(static_cast<std::size_t>(to - from));
    std::size_t senders = log.senderCursor(from);
    for (int i = from; i < to; ++i) {
        const std::optional<GeoPoint> at = log.reported(i);
        if (!at) {
            ++part.unreadable;
            continue;
        }
        const std::optional<UtcMs> time = log.time(i);
        if (!time) {
            part.timeless.push_back({i, false, {}, *at, log.sender(i, senders)});
            continue;
        }
        if (part.sorted && !part.timed.empty() && *time < part.timed.back().time) part.sorted = false;
        part.timed.push_back({i, true, *time, *at, log.sender(i, senders)});
    }
}

// The log's reports whose position can be read, those with a time in time
// order (reports of the same time in log order), then the others. One read
// of the log, which holds an entry for every report, millions of them: a
// long one is read in two halves at once.
std::vector<Placed> placedInOrder(const PositionLog& log, int& unreadable, int& timed) {
    constexpr int kOneThread = 1 << 16;
    const int n = log.count(), middle = n > kOneThread ? n / 2 : n;
    PlacedPart first, second;
    std::thread other;
    if (middle < n) other = std::thread([&] { placePart(log, middle, n, second); });
    placePart(log, 0, middle, first);
    if (other.joinable()) other.join();
    std::vector<Placed> order = std::move(first.timed);
    const bool sorted = first.sorted && second.sorted &&
                        (order.empty() || second.timed.empty() || !(second.timed.front().time < order.back().time));
    order.insert(order.end(), second.timed.begin(), second.timed.end());
    unreadable = first.unreadable + second.unreadable;
    timed = static_cast<int>(order.size());
    if (!sorted)
        std::stable_sort(order.begin(), order.end(), [](const Placed& a, const Placed& b) { return a.time < b.time; });
    order.insert(order.end(), first.timeless.begin(), first.timeless.end());
    order.insert(order.end(), second.timeless.begin(), second.timeless.end());
    return order;
}

// Gathers the reports of one layer into positions, one per transmission:
// a timed report with the same sender and text as one of the last
// kRepeatWindowMs is a repeat of it, and so is a report without a time with
// the same sender and text as an earlier one without a time (the same file
// loaded twice).
class Transmissions {
public:
    Transmissions(const PositionLog& log, std::vector<MapPosition>& positions, std::vector<std::pair<int, int>>* passes)
        : m_log(log), m_positions(positions), m_passes(passes) {}

    // The position of report `e`, new or the one it repeats.
    int add(const Placed& e) {
        const int same = e.hasTime ? repeatOfTimed(e) : repeatOfTimeless(e);
        if (same >= 0) return same;
        const int added = static_cast<int>(m_positions.size());
        // A new pass after a gap of more than kPassGapMs (the timed
        // positions come first, in time order).
        if (e.hasTime && m_passes) {
            if (added == 0 || e.time.ms - m_positions.back().time.ms > kPassGapMs)
                m_passes->emplace_back(added, added + 1);
            else m_passes->back().second = added + 1;
        }
        MapPosition& p = m_positions.emplace_back();
        p.time = e.time;
        p.hasTime = e.hasTime;
        p.at = e.at;
        p.entry = e.index;
        p.sender = e.sender;
        if (!e.hasTime) m_timeless.emplace(keyOf(e.sender, m_log.report(e.index)), added);
        return added;
    }

private:
    int repeatOfTimed(const Placed& e) {
        while (m_recent < m_positions.size() && e.time.ms - m_positions[m_recent].time.ms > kRepeatWindowMs) ++m_recent;
        const std::string_view report = m_log.report(e.index);
        for (std::size_t p = m_recent; p < m_positions.size(); ++p) {
            if (m_positions[p].sender == e.sender && m_log.report(m_positions[p].entry) == report)
                return static_cast<int>(p);
        }
        return -1;
    }
    int repeatOfTimeless(const Placed& e) const {
        const std::string_view report = m_log.report(e.index);
        const auto [first, last] = m_timeless.equal_range(keyOf(e.sender, report));
        for (auto it = first; it != last; ++it) {
            const MapPosition& p = m_positions[static_cast<std::size_t>(it->second)];
            if (p.sender == e.sender && m_log.report(p.entry) == report) return it->second;
        }
        return -1;
    }

    static std::size_t keyOf(int sender, std::string_view report) {
        return std::hash<std::string_view>{}(report) ^ static_cast<std::size_t>(sender) * 0x9E3779B97F4A7C15u;
    }

    const PositionLog& m_log;
    std::vector<MapPosition>& m_positions;
    std::vector<std::pair<int, int>>* m_passes;
    std::size_t m_recent = 0;  // the first kept position within the window
    // The positions without a time by keyOf() their sender and text: the
    // texts are read from the log when they are compared, so that the
    // table holds nothing of the log's while the layers grow with it.
    std::unordered_multimap<std::size_t, int> m_timeless;
};

// The stations in the log's order; those whose locator cannot be placed
// are still named among the stations that heard a position. And the
// senders of the reports that are not the satellite's. The log only adds
// stations and senders and counts more frames: those taken before keep
// their place.
void takeStations(const PositionLog& log, MapLayers& layers) {
    const std::vector<PositionLog::Station>& stations = log.stations();
    for (std::size_t k = 0; k < layers.stations.size(); ++k)
        layers.stations[k].frames = static_cast<int>(stations[k].frames.size());
    for (std::size_t k = layers.stations.size(); k < stations.size(); ++k) {
        const StationName name = SplitStationName(stations[k].name);
        const std::optional<GeoPoint> at = LocatorCentre(name.locator);
        if (!at) ++layers.unreadableStations;
        layers.stations.push_back({std::string(name.call), std::string(name.locator), at.value_or(GeoPoint{}),
                                   static_cast<int>(stations[k].frames.size()), at.has_value()});
    }
    const std::vector<std::string>& senders = log.senders();
    layers.senders.insert(layers.senders.end(), senders.begin() + static_cast<std::ptrdiff_t>(layers.senders.size()),
                          senders.end());
}

// Who received which report: position and station pairs of each layer.
struct Hearings {
    std::vector<std::pair<int, int>> satellite, others;
};

// The reports in their order into the positions of their layers, one per
// transmission (the satellite's in passes), each with the first predicted
// position given beside a report of it; the stations that received them
// into `heard`.
void takeReports(const PositionLog& log, std::span<const Placed> reports, Transmissions& satellite,
                 Transmissions& others, MapLayers& layers, Hearings& heard) {
    for (const Placed& e : reports) {
        const bool satellites = e.sender < 0;
        const int same = satellites ? satellite.add(e) : others.add(e);
        MapPosition& p = (satellites ? layers.positions : layers.others)[static_cast<std::size_t>(same)];
        if (!p.hasPredicted) {
            if (const std::optional<GeoPoint> predicted = log.predicted(e.index)) {
                p.hasPredicted = true;
                p.predicted = *predicted;
                if (satellites) ++layers.predictedPositions;
            }
        }
        if (const int station = log.station(e.index); station >= 0)
            (satellites ? heard.satellite : heard.others).emplace_back(same, station);
    }
}

// The stations that heard each position of one layer, as runs of `heardBy`.
void listHearers(std::vector<std::pair<int, int>>& heard, std::vector<MapPosition>& positions,
                 std::vector<int>& heardBy) {
    std::sort(heard.begin(), heard.end());
    heard.erase(std::unique(heard.begin(), heard.end()), heard.end());
    for (const auto& [position, station] : heard) {
        MapPosition& p = positions[static_cast<std::size_t>(position)];
        if (p.stationCount == 0) p.stationsFrom = static_cast<int>(heardBy.size());
        ++p.stationCount;
        heardBy.push_back(station);
    }
}

// The same for positions that may have stations already (the layers
// grow): a position's run grows in its place at the end of `heardBy`, or
// moves there, its old place left unused. Runs stay in station order.
void addHearers(const std::vector<std::pair<int, int>>& heard, std::vector<MapPosition>& positions,
                std::vector<int>& heardBy) {
    for (const auto& [position, station] : heard) {
        MapPosition& p = positions[static_cast<std::size_t>(position)];
        const auto run = heardBy.begin() + p.stationsFrom;
        if (std::find(run, run + p.stationCount, station) != run + p.stationCount) continue;
        if (p.stationCount == 0 || static_cast<std::size_t>(p.stationsFrom + p.stationCount) != heardBy.size()) {
            const std::vector<int> stations(run, run + p.stationCount);
            p.stationsFrom = static_cast<int>(heardBy.size());
            heardBy.insert(heardBy.end(), stations.begin(), stations.end());
        }
        heardBy.insert(std::upper_bound(heardBy.begin() + p.stationsFrom, heardBy.end(), station), station);
        ++p.stationCount;
    }
}

// The timed positions: those kept before the first one without a time.
int timedCount(const std::vector<MapPosition>& positions) {
    return static_cast<int>(
        std::partition_point(positions.begin(), positions.end(), [](const MapPosition& p) { return p.hasTime; }) -
        positions.begin());
}

}  // namespace

// Where the reading of the log stands: how far it has read, the newest
// time it met, and each layer's transmissions of the last 30 s.
struct MapLayersBuilder::Reading {
    Reading(const PositionLog& log, MapLayers& layers)
        : log(&log), satellite(log, layers.positions, &layers.passes), others(log, layers.others, nullptr) {}

    const PositionLog* log;
    Transmissions satellite, others;
    int read = 0;
    std::optional<UtcMs> newest;
};

MapLayersBuilder::MapLayersBuilder() = default;
MapLayersBuilder::~MapLayersBuilder() = default;

void MapLayersBuilder::rebuild(const PositionLog& log) {
    m_layers = MapLayers{};
    m_reading = std::make_unique<Reading>(log, m_layers);
    int timed = 0;
    const std::vector<Placed> order = placedInOrder(log, m_layers.unreadablePositions, timed);
    takeStations(log, m_layers);
    Hearings heard;
    m_layers.positions.reserve(order.size());
    takeReports(log, order, m_reading->satellite, m_reading->others, m_layers, heard);
    m_layers.timedPositions = timedCount(m_layers.positions);
    m_layers.timedOthers = timedCount(m_layers.others);
    m_layers.heardBy.reserve(heard.satellite.size() + heard.others.size());
    listHearers(heard.satellite, m_layers.positions, m_layers.heardBy);
    listHearers(heard.others, m_layers.others, m_layers.heardBy);
    m_reading->read = log.count();
    if (timed > 0) m_reading->newest = order[static_cast<std::size_t>(timed) - 1].time;
}

bool MapLayersBuilder::extend(const PositionLog& log) {
    Reading* r = m_reading.get();
    if (!r || r->log != &log || log.count() < r->read || log.stations().size() < m_layers.stations.size() ||
        log.senders().size() < m_layers.senders.size()) {
        rebuild(log);
        return false;
    }
    PlacedPart part;
    placePart(log, r->read, log.count(), part);
    // The timed positions come first, in time order: a report older than
    // the newest so far, or one with a time after one without, would go
    // before positions already in place.
    const bool timeless = m_layers.timedPositions < static_cast<int>(m_layers.positions.size()) ||
                          m_layers.timedOthers < static_cast<int>(m_layers.others.size());
    if (!part.timed.empty() && (!part.sorted || timeless || (r->newest && part.timed.front().time < *r->newest))) {
        rebuild(log);
        return false;
    }
    takeStations(log, m_layers);
    Hearings heard;
    takeReports(log, part.timed, r->satellite, r->others, m_layers, heard);
    takeReports(log, part.timeless, r->satellite, r->others, m_layers, heard);
    m_layers.unreadablePositions += part.unreadable;
    m_layers.timedPositions = timedCount(m_layers.positions);
    m_layers.timedOthers = timedCount(m_layers.others);
    addHearers(heard.satellite, m_layers.positions, m_layers.heardBy);
    addHearers(heard.others, m_layers.others, m_layers.heardBy);
    r->read = log.count();
    if (!part.timed.empty()) r->newest = part.timed.back().time;
    return true;
}

MapLayers MapLayersBuilder::take() {
    m_reading.reset();
    return std::move(m_layers);
}

MapLayers BuildMapLayers(const PositionLog& log) {
    MapLayersBuilder builder;
    builder.rebuild(log);
    return builder.take();
}

namespace {

std::pair<int, int> timedBetween(const std::vector<MapPosition>& positions, int timed, double from, double to) {
    const auto first = positions.begin();
    const auto last = first + timed;
    const auto lo =
        std::lower_bound(first, last, from, [](const MapPosition& p, double t) { return p.time.seconds() < t; });
    const auto hi = std::upper_bound(lo, last, to, [](double t, const MapPosition& p) { return t < p.time.seconds(); });
    return {static_cast<int>(lo - first), static_cast<int>(hi - first)};
}

}  // namespace

std::pair<int, int> MapLayers::between(double from, double to) const {
    return timedBetween(positions, timedPositions, from, to);
}

std::pair<int, int> MapLayers::othersBetween(double from, double to) const {
    return timedBetween(others, timedOthers, from, to);
}

std::string UnplacedText(const MapLayers& layers) {
    std::string text;
    const auto counted = [&text](int n, const char* one, const char* many) {
        if (n == 0) return;
        if (!text.empty()) text += " and ";
        text += std::to_string(n) + (n == 1 ? one : many);
    };
    counted(layers.unreadablePositions, " position report", " position reports");
    counted(layers.unreadableStations, " station", " stations");
    if (text.empty()) return text;
    const bool one = layers.unreadablePositions + layers.unreadableStations == 1;
    return text + (one ? " could not be placed on the map: its position cannot be read."
                       : " could not be placed on the map: their positions cannot be read.");
}

std::string_view ReportOrbit(std::string_view info) {
    const std::size_t s = info.find("s#");
    if (s == std::string_view::npos) return {};
    return info.substr(s + 2, 4);
}

std::optional<AntimeridianCrossing> CrossingOf(const GeoPoint& a, const GeoPoint& b) {
    if (!(std::abs(b.longitude - a.longitude) > 180)) return std::nullopt;
    // b as seen from a's side of the antimeridian.
    const double edge = a.longitude >= 0 ? 180 : -180;
    const double bAcross = b.longitude + (a.longitude >= 0 ? 360 : -360);
    // 180 E and 180 W are one meridian: from one to the other is no crossing.
    if (bAcross == a.longitude) return std::nullopt;
    const double f = (edge - a.longitude) / (bAcross - a.longitude);
    return AntimeridianCrossing{edge, a.latitude + f * (b.latitude - a.latitude)};
}

std::vector<std::vector<GeoPoint>> TrackPieces(std::span<const MapPosition> pass) {
    std::vector<std::vector<GeoPoint>> pieces;
    if (pass.empty()) return pieces;
    pieces.emplace_back().push_back(pass[0].at);
    for (std::size_t i = 1; i < pass.size(); ++i) {
        const GeoPoint b = pass[i].at;
        if (const std::optional<AntimeridianCrossing> c = CrossingOf(pass[i - 1].at, b)) {
            pieces.back().push_back({c->latitude, c->edge});
            pieces.emplace_back().push_back({c->latitude, -c->edge});
        }
        pieces.back().push_back(b);
    }
    return pieces;
}

std::string DegreesMinutesText(double degrees, bool latitude) {
    const char hemisphere = latitude ? (degrees < 0 ? 'S' : 'N') : (degrees < 0 ? 'W' : 'E');
    // In hundredths of a minute, the report's own unit.
    const long long hundredths = std::llround(std::abs(degrees) * 6000);
    char text[32];
    std::snprintf(text, sizeof text, latitude ? "%02lld\xB0%02lld.%02lld'%c" : "%03lld\xB0%02lld.%02lld'%c",
                  hundredths / 6000, hundredths % 6000 / 100, hundredths % 100, hemisphere);
    return text;
}

}  // namespace kavrell
