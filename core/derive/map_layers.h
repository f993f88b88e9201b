// SPDX-License-Identifier: GPL-3.0-or-later
// What the map shows and the map files hold, built from the position log:
// the satellite's reported positions in time order, one per transmission
// (the same report received by several stations, or loaded twice, is one
// position heard by each of them), its passes, the positions predicted
// beside them, the stations that received its frames, and the positions
// other stations reported through the satellite, a layer of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/geo_position.h"
#include "core/store/position_log.h"
#include "core/base/utc_time.h"

namespace kavrell {

// Positions more than this apart belong to different passes.
inline constexpr std::int64_t kPassGapMs = 10 * 60 * 1000;

struct MapPosition {
    UtcMs time;
    bool hasTime = false;
    bool hasPredicted = false;
    GeoPoint at;
    GeoPoint predicted;
    int entry = 0;  // its first entry in the position log
    // The stations that heard it: heardBy[stationsFrom, stationsFrom + stationCount).
    int stationsFrom = 0;
    int stationCount = 0;
    // Who sent the report: an index in MapLayers::senders, -1 for the satellite.
    int sender = -1;
};

struct MapStation {
    std::string call;
    std::string locator;
    GeoPoint at;  // the centre of the locator's square, when placed
    int frames = 0;
    // Whether the locator reads: a station that cannot be placed is still
    // one of the stations that heard a position.
    bool placed = true;
};

struct MapLayers {
    // The positions with a time in time order, then those without one in
    // the order they came.
    std::vector<MapPosition> positions;
    int timedPositions = 0;
    // Each pass: positions [first, second) (all with a time), in time order.
    std::vector<std::pair<int, int>> passes;
    std::vector<MapStation> stations;
    // Indices in `stations`, a run for each position (stationsOf). Layers
    // that grew may hold runs no position uses any more.
    std::vector<int> heardBy;
    // Other stations' position reports that came through the satellite, one
    // per transmission as the satellite's: timed first, in time order.
    std::vector<MapPosition> others;
    int timedOthers = 0;
    std::vector<std::string> senders;  // their call signs
    // Left out: reports whose position cannot be read, and stations whose
    // locator is not one.
    int unreadablePositions = 0;
    int unreadableStations = 0;
    int predictedPositions = 0;

    std::span<const int> stationsOf(const MapPosition& p) const {
        return std::span<const int>(heardBy).subspan(static_cast<std::size_t>(p.stationsFrom),
                                                     static_cast<std::size_t>(p.stationCount));
    }
    // The timed positions whose time (the plots' seconds) is within
    // [from, to]: indices [first, second).
    std::pair<int, int> between(double from, double to) const;
    // The same of the other stations' positions.
    std::pair<int, int> othersBetween(double from, double to) const;
};

MapLayers BuildMapLayers(const PositionLog& log);

// The layers of a log that grows (a live session): built once, then
// extended by the reports appended since, as TimeIndex is; an extension
// gives the layers a build of the whole log gives, at a cost of the
// reports appended.
class MapLayersBuilder {
public:
    MapLayersBuilder();
    ~MapLayersBuilder();
    MapLayersBuilder(const MapLayersBuilder&) = delete;
    MapLayersBuilder& operator=(const MapLayersBuilder&) = delete;

    // Reads the whole log (after a load).
    void rebuild(const PositionLog& log);
    // Takes in the reports appended to `log` since the last rebuild or
    // extend. True when it appended positions: those before keep their
    // place, time and position (more stations may have heard them, a
    // predicted position may stand beside them now, the last pass may have
    // grown). False when it read the log again: for a report older than the
    // newest one so far or one with a time after one without, a log that
    // shrank, or another log.
    bool extend(const PositionLog& log);

    const MapLayers& layers() const { return m_layers; }
    // The layers, taken out; a rebuild starts again.
    MapLayers take();

private:
    struct Reading;
    MapLayers m_layers;
    std::unique_ptr<Reading> m_reading;
};

// The message that names what was left out, or empty when nothing was:
// "2 position reports and 1 station could not be placed on the map."
std::string UnplacedText(const MapLayers& layers);

// The orbit a report names: the four characters after "s#" (as the position
// list's orbit column), or empty without "s#".
std::string_view ReportOrbit(std::string_view info);

// Where the line from `a` to `b` crosses the antimeridian, when their
// longitudes are more than 180 degrees apart (the short way round is across
// it): the edge of the map `a` leaves by (180 or -180) and the latitude
// there; the line goes on from the other edge.
struct AntimeridianCrossing {
    double edge;
    double latitude;
};
std::optional<AntimeridianCrossing> CrossingOf(const GeoPoint& a, const GeoPoint& b);

// A pass as lines that do not cross the antimeridian: where two positions
// lie on both sides of it (more than 180 degrees of longitude apart), the
// line ends at the crossing's latitude at one edge of the map and the next
// begins at the other edge.
std::vector<std::vector<GeoPoint>> TrackPieces(std::span<const MapPosition> pass);

// Degrees and minutes, "38\xB0" "51.40'N" (Windows-1252 degree sign), the
// minutes to hundredths as APRS reports them.
std::string DegreesMinutesText(double degrees, bool latitude);

}  // namespace kavrell
