// SPDX-License-Identifier: GPL-3.0-or-later
// The satellite's positions beside the position report list: for each of
// its entries the time of its line as a number, and, where a source knows
// them, the position a KISS log's metadata predicted for that moment and
// the station that received the frame, and whose report it is (PSAT
// digipeats other stations' positions). The reported position and the
// report's text are read from the list's own entry, so an entry here costs
// 8 bytes: a log of millions of reports keeps its memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/base/geo_position.h"
#include "core/base/memory_block.h"
#include "core/store/text_list.h"
#include "core/base/utc_time.h"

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
    // Stands beside `reports`, the workspace's position report list.
    explicit PositionLog(const TextList* reports) : m_reports(reports) {}

    struct Station {
        std::string name;  // as the source gives it, "K1ABC-FN42aa"
        // Frames received, each counted once however often it was loaded.
        std::unordered_set<std::uint64_t> frames;
    };

    // Whose a report is and what its source knew besides its line: the
    // source of a report that is not the satellite's ("DL1ABC-9", empty for
    // the satellite's own), the satellite's predicted position a KISS log's
    // metadata gave beside it, and the station that received its frame.
    struct ReportOrigin {
        std::string_view otherSender;
        std::optional<GeoPoint> predicted;
        std::string_view station;
    };

    // The entry of the report the list got last, composed as time text +
    // "  |  " + report + " | " + orbit + " | " + minute: the time of its
    // line (when whole) and the lengths of the texts around the report.
    void append(std::optional<UtcMs> time, std::size_t timeTextLength, std::size_t orbitLength,
                std::size_t minuteLength, const ReportOrigin& origin = {});
    // Counts a frame that `station` received at `time` (a SatNOGS entry).
    void countStationFrame(std::string_view station, std::optional<UtcMs> time, std::string_view frame);

    int count() const { return static_cast<int>(m_entries.size()); }
    std::optional<UtcMs> time(int index) const;
    // The texts the entry is composed of, as the list holds them; all
    // empty for an entry too short to hold them.
    struct Parts {
        std::string_view time, report, orbit, minute;
    };
    Parts parts(int index) const;
    // The report as the list holds it, after "!" ("W3ADO -1"): equal
    // reports have equal information fields.
    std::string_view report(int index) const { return parts(index).report; }
    // The report's information field from "!" as received, in `scratch`.
    std::string_view info(int index, std::string& scratch) const;
    std::optional<GeoPoint> reported(int index) const;
    std::optional<GeoPoint> predicted(int index) const;
    // Index in stations(), or -1.
    int station(int index) const;
    // The station that sent a report that is not the satellite's: an index
    // in senders(), or -1 for the satellite's own.
    int sender(int index) const;
    // The same for reports read in index order: `cursor` starts at 0 (or
    // at senderCursor(first)) and moves along with the indices asked for.
    int sender(int index, std::size_t& cursor) const;
    std::size_t senderCursor(int index) const;
    const std::vector<std::string>& senders() const { return m_senders; }
    const std::vector<Station>& stations() const { return m_stations; }

    // Mirrors the position report list: appended and erased as it is.
    void append(PositionLog&& later);
    void erase(int from, int n);
    void clear();

private:
    // One entry, packed: bits 0-42 the milliseconds since 1970, 43 whether
    // there is a time, 44-53 the leap-second field, 54-58 the length of
    // the time text, 59-61 of the orbit, 62-63 of the minute.
    using Entry = std::uint64_t;
    struct Predicted {
        std::int32_t index;
        GeoPoint at;
    };
    struct Heard {
        std::int32_t index;
        std::int32_t station;
    };
    struct Sent {
        std::int32_t index;
        std::int32_t sender;
    };
    int stationIndex(std::string_view name);
    int senderIndex(std::string_view call);

    const TextList* m_reports;
    SegmentedArray<Entry> m_entries;
    // Only the entries that have one, in index order.
    std::vector<Predicted> m_predicted;
    std::vector<Heard> m_heard;
    std::vector<Station> m_stations;
    std::unordered_map<std::string, int> m_stationIndex;
    // Other stations' reports in index order: a log of the satellite's
    // downlink has few, an APRS-IS log mostly such.
    SegmentedArray<Sent> m_sent;
    std::vector<std::string> m_senders;
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    std::unordered_map<std::string, int, TextHash, std::equal_to<>> m_senderIndex;
    int m_lastSender = -1;  // the sender of the last report, looked up again most often
};

}  // namespace kavrell
