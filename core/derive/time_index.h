// SPDX-License-Identifier: GPL-3.0-or-later
// The records of one group in time order, as the plots and the tidy CSV
// read them: one entry per record with a valid time, or, with repeats
// merged, one per transmission.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/derive/frame_table.h"
#include "core/store/workspace.h"

namespace kavrell {

// Frames heard by several stations reach the log once per station, seconds
// apart. APRS-IS treats the same packet within 30 s as a duplicate; so do we.
inline constexpr std::int64_t kRepeatWindowMs = 30000;

// A record drawn at its time; with repeats merged, the earliest reception of
// a transmission, standing for `receptions` records.
struct TimedRecord {
    double timeSeconds;
    int record;
    int receptions;
};

class TimeIndex {
public:
    // Reads the whole store again (after a load).
    void rebuild(const RecordStore& store, bool mergeRepeats);
    // Takes in the records appended since the last rebuild or extend (a
    // live session). Records older than the newest one so far make it read
    // the store again.
    void extend(const RecordStore& store);

    const std::vector<TimedRecord>& entries() const { return m_entries; }
    // Records without a valid time, by number; never drawn.
    const std::vector<int>& untimed() const { return m_untimed; }
    bool mergesRepeats() const { return m_merge; }
    int recordsRead() const { return m_read; }

    // The first entry at or after `t`, and the first after it.
    std::size_t lowerBound(double t) const;
    std::size_t upperBound(double t) const;
    // The entry nearest to `t` (the earlier one on a tie); -1 when empty.
    long nearest(double t) const;

private:
    // A transmission of the last 30 s: its entry, its frame text, which
    // stays where the store keeps it until the store is cleared (and the
    // index read again), and its time.
    struct Recent {
        std::size_t entry;
        std::string_view frame;
        std::int64_t ms;
        std::uint32_t hash;  // FrameTable::HashOf(frame), while in the table
    };
    // Up to this many transmissions in the last 30 s (nearly always: a
    // frame is heard by a few stations), a repeat's is found by comparing
    // the texts one by one; with more, by the table.
    static constexpr std::size_t kScannedTransmissions = 16;
    // The records of a store not in time order: sorted, then merged.
    void rebuildUnordered(const RecordStore& store);
    // Takes in a record newer than (or as old as) every entry so far;
    // `seconds` is time.seconds().
    void add(const RecordStore& store, int record, UtcMs time, double seconds);
    // Counts the record, received at `ms`, towards a transmission of the
    // last 30 s among the first `entries` entries; false (and remembered as
    // a new transmission at index `entries`) when there is none. O(1)
    // expected per record.
    bool mergeRepeat(const RecordStore& store, int record, std::int64_t ms, std::size_t entries);
    void clearRecent();

    std::vector<TimedRecord> m_entries;
    std::vector<int> m_untimed;
    // Transmissions of the last kRepeatWindowMs, oldest first, for
    // expiring them.
    std::vector<Recent> m_recent;
    std::size_t m_recentStart = 0;  // m_recent before this have expired
    // The same transmissions by frame text, for finding a repeat's one. A
    // text has at most one: a repeat of a transmission within its 30 s is
    // merged, so a new transmission of the text starts only after the
    // earlier one has expired.
    FrameTable m_open;  // while m_byTable
    bool m_byTable = false;
    bool m_merge = false;
    int m_read = 0;
};

}  // namespace kavrell
