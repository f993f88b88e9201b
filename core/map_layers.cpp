// The map's layers.
#include "map_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "time_index.h"

namespace kavrell {

namespace {

// A report whose position can be read, with its time.
struct Placed {
    int index;
    bool hasTime;
    UtcMs time;
    GeoPoint at;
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
    for (int i = from; i < to; ++i) {
        const std::optional<GeoPoint> at = log.reported(i);
        if (!at) {
            ++part.unreadable;
            continue;
        }
        const std::optional<UtcMs> time = log.time(i);
        if (!time) {
            part.timeless.push_back({i, false, {}, *at});
            continue;
        }
        if (part.sorted && !part.timed.empty() && *time < part.timed.back().time) part.sorted = false;
        part.timed.push_back({i, true, *time, *at});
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

}  // namespace

MapLayers BuildMapLayers(const PositionLog& log) {
    MapLayers layers;
    const std::vector<Placed> order = placedInOrder(log, layers.unreadablePositions, layers.timedPositions);

    // Stations: those whose locator can be placed, in the log's order.
    std::vector<int> stationOf(log.stations().size(), -1);
    for (std::size_t s = 0; s < log.stations().size(); ++s) {
        const PositionLog::Station& station = log.stations()[s];
        const StationName name = SplitStationName(station.name);
        const std::optional<GeoPoint> at = LocatorCentre(name.locator);
        if (!at) {
            ++layers.unreadableStations;
            continue;
        }
        stationOf[s] = static_cast<int>(layers.stations.size());
        layers.stations.push_back(
            {std::string(name.call), std::string(name.locator), *at, static_cast<int>(station.frames.size())});
    }

    // One position per transmission: a report with the same text as one of
    // the last kRepeatWindowMs is a repeat of it.
    std::vector<std::pair<int, int>> heard;  // position, station
    layers.positions.reserve(order.size());
    std::size_t recent = 0;  // the first kept position within the window
    for (const Placed& e : order) {
        int same = -1;
        if (e.hasTime) {
            while (recent < layers.positions.size() && e.time.ms - layers.positions[recent].time.ms > kRepeatWindowMs)
                ++recent;
            for (std::size_t p = recent; p < layers.positions.size(); ++p) {
                if (log.report(layers.positions[p].entry) == log.report(e.index)) {
                    same = static_cast<int>(p);
                    break;
                }
            }
        }
        if (same < 0) {
            same = static_cast<int>(layers.positions.size());
            // A new pass after a gap of more than kPassGapMs (the timed
            // positions come first, in time order).
            if (e.hasTime) {
                if (same == 0 || e.time.ms - layers.positions.back().time.ms > kPassGapMs)
                    layers.passes.emplace_back(same, same + 1);
                else layers.passes.back().second = same + 1;
            }
            MapPosition& p = layers.positions.emplace_back();
            p.time = e.time;
            p.hasTime = e.hasTime;
            p.at = e.at;
            p.entry = e.index;
        }
        MapPosition& p = layers.positions[static_cast<std::size_t>(same)];
        if (!p.hasPredicted) {
            if (const std::optional<GeoPoint> predicted = log.predicted(e.index)) {
                p.hasPredicted = true;
                p.predicted = *predicted;
                ++layers.predictedPositions;
            }
        }
        const int station = log.station(e.index);
        if (station >= 0 && stationOf[static_cast<std::size_t>(station)] >= 0)
            heard.emplace_back(same, stationOf[static_cast<std::size_t>(station)]);
    }
    // The timed positions are those kept before the first timeless one.
    layers.timedPositions = static_cast<int>(std::partition_point(layers.positions.begin(), layers.positions.end(),
                                                                  [](const MapPosition& p) { return p.hasTime; }) -
                                             layers.positions.begin());

    std::sort(heard.begin(), heard.end());
    heard.erase(std::unique(heard.begin(), heard.end()), heard.end());
    layers.heardBy.reserve(heard.size());
    for (const auto& [position, station] : heard) {
        MapPosition& p = layers.positions[static_cast<std::size_t>(position)];
        if (p.stationCount == 0) p.stationsFrom = static_cast<int>(layers.heardBy.size());
        ++p.stationCount;
        layers.heardBy.push_back(station);
    }

    return layers;
}

std::pair<int, int> MapLayers::between(double from, double to) const {
    const auto first = positions.begin();
    const auto last = first + timedPositions;
    const auto lo =
        std::lower_bound(first, last, from, [](const MapPosition& p, double t) { return p.time.seconds() < t; });
    const auto hi = std::upper_bound(lo, last, to, [](double t, const MapPosition& p) { return t < p.time.seconds(); });
    return {static_cast<int>(lo - first), static_cast<int>(hi - first)};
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
