// The positions of the position reports.
#include "position_log.h"

#include <functional>

namespace kavrell {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "0040.00N": digits with at most one ".", then `positive` or `negative`;
// none beyond `limit` degrees.
std::optional<double> predictedDegrees(std::string_view text, char positive, char negative, double limit) {
    if (text.size() < 2) return std::nullopt;
    const char hemisphere = text.back();
    if (hemisphere != positive && hemisphere != negative) return std::nullopt;
    text.remove_suffix(1);
    double value = 0, scale = 0;
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && scale == 0) {
            scale = 1;
            continue;
        }
        if (!isDigit(c)) return std::nullopt;
        digits = true;
        if (scale == 0) value = value * 10 + (c - '0');
        else value += (c - '0') * (scale /= 10);
    }
    if (!digits || value > limit) return std::nullopt;
    return hemisphere == positive ? value : -value;
}

}  // namespace

StationName SplitStationName(std::string_view observer) {
    const std::size_t dash = observer.rfind('-');
    if (dash == std::string_view::npos) return {observer, {}};
    return {observer.substr(0, dash), observer.substr(dash + 1)};
}

std::optional<GeoPoint> PredictedPoint(std::string_view latitude, std::string_view longitude) {
    const std::optional<double> lat = predictedDegrees(latitude, 'N', 'S', 90);
    const std::optional<double> lon = predictedDegrees(longitude, 'E', 'W', 180);
    if (!lat || !lon) return std::nullopt;
    return GeoPoint{*lat, *lon};
}

void PositionLog::append(std::optional<UtcMs> time, std::string_view info) {
    Entry e;
    if (time) {
        e.hasTime = true;
        e.timeMs = time->ms;
        e.leap = time->leap;
    }
    if (const std::optional<GeoPoint> p = AprsPosition(info)) {
        e.hasReported = true;
        e.reported = *p;
    }
    if (frameAtHand.predicted) {
        e.hasPredicted = true;
        e.predicted = *frameAtHand.predicted;
    }
    if (!frameAtHand.station.empty()) e.station = stationIndex(frameAtHand.station);
    m_entries.push_back(e);
    m_infos.append(info);
}

int PositionLog::stationIndex(std::string_view name) {
    const auto [it, added] = m_stationIndex.try_emplace(std::string(name), static_cast<int>(m_stations.size()));
    if (added) m_stations.push_back({std::string(name), {}});
    return it->second;
}

void PositionLog::countStationFrame(std::string_view station, std::optional<UtcMs> time, std::string_view frame) {
    if (station.empty()) return;
    const std::uint64_t t = time ? static_cast<std::uint64_t>(time->ms) * 1009 + time->leap : ~std::uint64_t{0};
    const std::uint64_t key = std::hash<std::string_view>{}(frame) ^ (t * 0x9E3779B97F4A7C15u);
    m_stations[static_cast<std::size_t>(stationIndex(station))].frames.insert(key);
}

void PositionLog::append(PositionLog&& later) {
    std::vector<int> stationOf(later.m_stations.size());
    for (std::size_t i = 0; i < later.m_stations.size(); ++i) {
        Station& s = later.m_stations[i];
        stationOf[i] = stationIndex(s.name);
        m_stations[static_cast<std::size_t>(stationOf[i])].frames.merge(s.frames);
    }
    m_entries.reserve(m_entries.size() + later.m_entries.size());
    for (Entry e : later.m_entries) {
        if (e.station >= 0) e.station = stationOf[static_cast<std::size_t>(e.station)];
        m_entries.push_back(e);
    }
    m_infos.append(std::move(later.m_infos));
    later.m_entries.clear();
}

void PositionLog::erase(int from, int n) {
    if (n <= 0 || from < 0 || from >= count()) return;
    const int to = std::min(count(), from + n);
    m_entries.erase(m_entries.begin() + from, m_entries.begin() + to);
    m_infos.erase(from, to - from);
}

}  // namespace kavrell
