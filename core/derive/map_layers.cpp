// SPDX-License-Identifier: GPL-3.0-or-later
// The map's layers.
#include "core/derive/map_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
        if (!e.hasTime) m_timeless.emplace(std::pair(e.sender, m_log.report(e.index)), added);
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
        const auto it = m_timeless.find(std::pair(e.sender, m_log.report(e.index)));
        return it == m_timeless.end() ? -1 : it->second;
    }

    struct KeyHash {
        std::size_t operator()(const std::pair<int, std::string_view>& k) const {
            return std::hash<std::string_view>{}(k.second) ^ static_cast<std::size_t>(k.first) * 0x9E3779B97F4A7C15u;
        }
    };

    const PositionLog& m_log;
    std::vector<MapPosition>& m_positions;
    std::vector<std::pair<int, int>>* m_passes;
    std::size_t m_recent = 0;  // the first kept position within the window
    std::unordered_map<std::pair<int, std::string_view>, int, KeyHash> m_timeless;
};

// The stations in the log's order; those whose locator cannot be placed
// are still named among the stations that heard a position. And the
// senders of the reports that are not the satellite's.
void takeStations(const PositionLog& log, MapLayers& layers) {
    for (const PositionLog::Station& station : log.stations()) {
        const StationName name = SplitStationName(station.name);
        const std::optional<GeoPoint> at = LocatorCentre(name.locator);
        if (!at) ++layers.unreadableStations;
        layers.stations.push_back({std::string(name.call), std::string(name.locator), at.value_or(GeoPoint{}),
                                   static_cast<int>(station.frames.size()), at.has_value()});
    }
    layers.senders = log.senders();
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

// The timed positions: those kept before the first one without a time.
int timedCount(const std::vector<MapPosition>& positions) {
    return static_cast<int>(
        std::partition_point(positions.begin(), positions.end(), [](const MapPosition& p) { return p.hasTime; }) -
        positions.begin());
}

}  // namespace

MapLayers BuildMapLayers(const PositionLog& log) {
    MapLayers layers;
    const std::vector<Placed> order = placedInOrder(log, layers.unreadablePositions, layers.timedPositions);
    takeStations(log, layers);
    Transmissions satellite(log, layers.positions, &layers.passes), others(log, layers.others, nullptr);
    Hearings heard;
    layers.positions.reserve(order.size());
    takeReports(log, order, satellite, others, layers, heard);
    layers.timedPositions = timedCount(layers.positions);
    layers.timedOthers = timedCount(layers.others);
    layers.heardBy.reserve(heard.satellite.size() + heard.others.size());
    listHearers(heard.satellite, layers.positions, layers.heardBy);
    listHearers(heard.others, layers.others, layers.heardBy);
    return layers;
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
