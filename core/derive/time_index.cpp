// SPDX-License-Identifier: GPL-3.0-or-later
// Time order and the merging of repeated receptions.
#include "core/derive/time_index.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>

namespace kavrell {

void TimeIndex::rebuild(const RecordStore& store, bool mergeRepeats) {
    m_merge = mergeRepeats;
    m_entries.clear();
    m_untimed.clear();
    clearRecent();
    const int count = store.count();
    m_entries.reserve(static_cast<std::size_t>(count));
    // Logs are nearly always in time order already: each record is then
    // taken in as it comes, merged on the way, in one pass.
    double newest = -std::numeric_limits<double>::infinity();
    for (int n = 1; n <= count; ++n) {
        const std::optional<UtcMs> time = store.time(n);
        if (!time) {
            m_untimed.push_back(n);
            continue;
        }
        const double t = time->seconds();
        if (t < newest) {
            rebuildUnordered(store);
            return;
        }
        newest = t;
        add(store, n, *time, t);
    }
    m_read = count;
}

void TimeIndex::rebuildUnordered(const RecordStore& store) {
    // Files of a batch need not be in order: all records sorted first
    // (records of one time stay in their order), then merged.
    m_entries.clear();
    m_untimed.clear();
    clearRecent();
    const int count = store.count();
    for (int n = 1; n <= count; ++n) {
        if (const std::optional<UtcMs> time = store.time(n)) m_entries.push_back({time->seconds(), n, 1});
        else m_untimed.push_back(n);
    }
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const TimedRecord& a, const TimedRecord& b) { return a.timeSeconds < b.timeSeconds; });
    m_read = count;
    if (!m_merge) return;
    // Merged in place: the entries kept move to the front, over the ones
    // merged into them.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const TimedRecord e = m_entries[i];
        if (!mergeRepeat(store, e.record, store.time(e.record)->ms, kept)) m_entries[kept++] = e;
    }
    m_entries.resize(kept);
}

void TimeIndex::extend(const RecordStore& store) {
    const int count = store.count();
    if (count < m_read) {
        rebuild(store, m_merge);
        return;
    }
    for (int n = m_read + 1; n <= count; ++n) {
        const std::optional<UtcMs> time = store.time(n);
        if (!time) {
            m_untimed.push_back(n);
        } else if (!m_entries.empty() && time->seconds() < m_entries.back().timeSeconds) {
            rebuild(store, m_merge);
            return;
        } else {
            add(store, n, *time, time->seconds());
        }
    }
    m_read = count;
}

void TimeIndex::add(const RecordStore& store, int record, UtcMs time, double seconds) {
    if (!m_merge || !mergeRepeat(store, record, time.ms, m_entries.size())) m_entries.push_back({seconds, record, 1});
}

void TimeIndex::clearRecent() {
    m_recent.clear();
    m_recentStart = 0;
    m_open.clear();
    m_byTable = false;
}

bool TimeIndex::mergeRepeat(const RecordStore& store, int record, std::int64_t ms, std::size_t entries) {
    // A transmission's receptions count towards its earliest one for 30 s,
    // to the millisecond. Entries arrive in time order, so the expired ones
    // are the oldest.
    while (m_recentStart < m_recent.size() && ms - m_recent[m_recentStart].ms > kRepeatWindowMs) {
        const Recent& expired = m_recent[m_recentStart++];
        if (m_byTable) m_open.erase(expired.frame, expired.hash, expired.entry);
    }
    if (m_recentStart > 1024 && m_recentStart * 2 > m_recent.size()) {
        m_recent.erase(m_recent.begin(), m_recent.begin() + static_cast<std::ptrdiff_t>(m_recentStart));
        m_recentStart = 0;
    }
    const std::size_t open = m_recent.size() - m_recentStart;
    if (m_byTable && open <= kScannedTransmissions / 2) {
        m_open.clear();
        m_byTable = false;
    } else if (!m_byTable && open >= kScannedTransmissions) {
        for (std::size_t i = m_recentStart; i < m_recent.size(); ++i) {
            Recent& r = m_recent[i];
            r.hash = FrameTable::HashOf(r.frame);
            m_open.findOrAdd(r.frame, r.hash, r.entry);
        }
        m_byTable = true;
    }
    const std::string_view frame = store.frameText(record);
    // The entry about to be stored at `entries` starts a transmission,
    // unless one of the last 30 s has this frame.
    std::uint32_t hash = 0;
    if (m_byTable) {
        hash = FrameTable::HashOf(frame);
        if (const std::optional<std::size_t> found = m_open.findOrAdd(frame, hash, entries)) {
            ++m_entries[*found].receptions;
            return true;
        }
    } else {
        for (std::size_t i = m_recentStart; i < m_recent.size(); ++i) {
            if (m_recent[i].frame == frame) {
                ++m_entries[m_recent[i].entry].receptions;
                return true;
            }
        }
    }
    m_recent.push_back({entries, frame, ms, hash});
    return false;
}

std::size_t TimeIndex::lowerBound(double t) const {
    return static_cast<std::size_t>(std::lower_bound(m_entries.begin(), m_entries.end(), t,
                                                     [](const TimedRecord& e, double v) { return e.timeSeconds < v; }) -
                                    m_entries.begin());
}

std::size_t TimeIndex::upperBound(double t) const {
    return static_cast<std::size_t>(std::upper_bound(m_entries.begin(), m_entries.end(), t,
                                                     [](double v, const TimedRecord& e) { return v < e.timeSeconds; }) -
                                    m_entries.begin());
}

long TimeIndex::nearest(double t) const {
    if (m_entries.empty()) return -1;
    const std::size_t i = lowerBound(t);
    if (i == 0) return 0;
    if (i == m_entries.size()) return static_cast<long>(i - 1);
    const bool earlier = t - m_entries[i - 1].timeSeconds <= m_entries[i].timeSeconds - t;
    return static_cast<long>(earlier ? i - 1 : i);
}

}  // namespace kavrell
