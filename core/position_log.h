// The satellite's positions as numbers: one entry beside each entry of the
// position report list, with the time of its line, the position it
// reported, the position a KISS log's metadata predicted for that moment
// and the station that received its frame. The map and the map files read
// these; the list's texts stay as they are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "geo_position.h"
#include "text_list.h"
#include "utc_time.h"

namespace kavrell {

// A receiving station as a SatNOGS entry names it, "K1ABC-FN42aa": call sign
// and Maidenhead locator, split at the last "-". Without a locator (no "-")
// the whole text is the call sign.
struct StationName {
    std::string_view call;
    std::string_view locator;
};
StationName SplitStationName(std::string_view observer);

// The predicted position of a KISS log's metadata: "0040.00N", "0010.00E",
// degrees with decimals and the hemisphere letter. None for the zeros of a
// log before its first metadata frame, and any other text.
std::optional<GeoPoint> PredictedPoint(std::string_view latitude, std::string_view longitude);

class PositionLog {
public:
    struct Entry {
        std::int64_t timeMs = 0;  // UtcMs of the line, when hasTime
        std::uint16_t leap = 0;
        bool hasTime = false;
        bool hasReported = false;   // the report's position could be read
        bool hasPredicted = false;  // a metadata frame predicted one
        std::int32_t station = -1;  // index in stations(), or -1
        GeoPoint reported;
        GeoPoint predicted;

        std::optional<UtcMs> time() const { return hasTime ? std::optional<UtcMs>(UtcMs{timeMs, leap}) : std::nullopt; }
    };
    struct Station {
        std::string name;  // as the source gives it, "K1ABC-FN42aa"
        // Frames received, each counted once however often it was loaded.
        std::unordered_set<std::uint64_t> frames;
    };

    // What the source of the frame at hand knows besides its line: set
    // before the frame is decoded and cleared after it.
    struct FrameAtHand {
        std::optional<GeoPoint> predicted;
        std::string_view station;
    };
    FrameAtHand frameAtHand;

    // Appends the entry of a position report: its line's time (if whole),
    // its information field from "!" on, with what the frame at hand adds.
    void append(std::optional<UtcMs> time, std::string_view info);
    // Counts a frame that `station` received at `time` (a SatNOGS entry).
    void countStationFrame(std::string_view station, std::optional<UtcMs> time, std::string_view frame);

    int count() const { return static_cast<int>(m_entries.size()); }
    const Entry& at(int index) const { return m_entries[static_cast<std::size_t>(index)]; }
    // The report's information field from "!" on, as received.
    std::string_view info(int index) const { return m_infos.at(index); }
    const std::vector<Station>& stations() const { return m_stations; }

    // Mirrors the position report list: appended, erased and shared as it is.
    void append(PositionLog&& later);
    void erase(int from, int n);
    void shareRepeatedRun(int from) { m_infos.shareRepeatedRun(from); }

private:
    int stationIndex(std::string_view name);

    std::vector<Entry> m_entries;
    TextList m_infos;
    std::vector<Station> m_stations;
    std::unordered_map<std::string, int> m_stationIndex;
};

}  // namespace kavrell
