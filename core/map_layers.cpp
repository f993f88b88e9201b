// The map's layers.
#include "map_layers.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "time_index.h"

namespace kavrell {

namespace {

bool earlier(const PositionLog::Entry& a, const PositionLog::Entry& b) {
    return a.timeMs != b.timeMs ? a.timeMs < b.timeMs : a.leap < b.leap;
}

// The log's entries with a readable position, those with a time in time
// order (entries of the same time in log order), then the others. One
// read of the log: it holds an entry for every report, millions of them.
std::vector<int> placedInOrder(const PositionLog& log, int& unreadable, int& timed) {
    std::vector<int> order, timeless;
    order.reserve(static_cast<std::size_t>(log.count()));
    bool sorted = true;  // logs mostly come in time order already
    for (int i = 0; i < log.count(); ++i) {
        const PositionLog::Entry& e = log.at(i);
        if (!e.hasReported) {
            ++unreadable;
        } else if (!e.hasTime) {
            timeless.push_back(i);
        } else {
            if (sorted && !order.empty() && earlier(e, log.at(order.back()))) sorted = false;
            order.push_back(i);
        }
    }
    timed = static_cast<int>(order.size());
    const auto byTime = [&log](int a, int b) { return earlier(log.at(a), log.at(b)); };
    if (!sorted) std::stable_sort(order.begin(), order.end(), byTime);
    order.insert(order.end(), timeless.begin(), timeless.end());
    return order;
}

}  // namespace

MapLayers BuildMapLayers(const PositionLog& log) {
    MapLayers layers;
    const std::vector<int> order = placedInOrder(log, layers.unreadablePositions, layers.timedPositions);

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
    for (std::size_t k = 0; k < order.size(); ++k) {
        const PositionLog::Entry& e = log.at(order[k]);
        int same = -1;
        if (e.hasTime) {
            while (recent < layers.positions.size() && e.timeMs - layers.positions[recent].time.ms > kRepeatWindowMs)
                ++recent;
            for (std::size_t p = recent; p < layers.positions.size(); ++p) {
                if (log.info(layers.positions[p].entry) == log.info(order[k])) {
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
                if (same == 0 || e.timeMs - layers.positions.back().time.ms > kPassGapMs)
                    layers.passes.emplace_back(same, same + 1);
                else layers.passes.back().second = same + 1;
            }
            MapPosition& p = layers.positions.emplace_back();
            p.time = UtcMs{e.timeMs, e.leap};
            p.hasTime = e.hasTime;
            p.at = e.reported;
            p.entry = order[k];
        }
        MapPosition& p = layers.positions[static_cast<std::size_t>(same)];
        if (!p.hasPredicted && e.hasPredicted) {
            p.hasPredicted = true;
            p.predicted = e.predicted;
            ++layers.predictedPositions;
        }
        if (e.station >= 0 && stationOf[static_cast<std::size_t>(e.station)] >= 0)
            heard.emplace_back(same, stationOf[static_cast<std::size_t>(e.station)]);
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

std::vector<std::vector<GeoPoint>> TrackPieces(std::span<const MapPosition> pass) {
    std::vector<std::vector<GeoPoint>> pieces;
    if (pass.empty()) return pieces;
    pieces.emplace_back().push_back(pass[0].at);
    for (std::size_t i = 1; i < pass.size(); ++i) {
        const GeoPoint a = pass[i - 1].at, b = pass[i].at;
        if (std::abs(b.longitude - a.longitude) > 180) {
            // Across the antimeridian: b as seen from a's side of it.
            const double edge = a.longitude >= 0 ? 180 : -180;
            const double bAcross = b.longitude + (a.longitude >= 0 ? 360 : -360);
            const double f = (edge - a.longitude) / (bAcross - a.longitude);
            const double latitude = a.latitude + f * (b.latitude - a.latitude);
            pieces.back().push_back({latitude, edge});
            pieces.emplace_back().push_back({latitude, -edge});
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
