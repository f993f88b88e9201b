// Time order and the merging of repeated receptions.
#include "time_index.h"

#include <algorithm>
#include <string_view>

#include "utc_time.h"

namespace kavrell {

namespace {

// Only a quick filter for repeated frames: add() confirms a matching hash by comparing the frame
// texts.
std::uint64_t hashOf(std::string_view s) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

}  // namespace

// Record numbers run from 1 to count. Records without a readable time go to m_untimed and never
// into the time order.
void TimeIndex::rebuild(const RecordStore& store, bool mergeRepeats) {
    m_merge = mergeRepeats;
    m_entries.clear();
    m_untimed.clear();
    m_recent.clear();
    const int count = store.count();
    struct Stamp {
        double t;
        int record;
    };
    std::vector<Stamp> stamps;
    stamps.reserve(static_cast<std::size_t>(count));
    bool ordered = true;
    for (int n = 1; n <= count; ++n) {
        if (const auto t = RecordTimeSeconds(store.timeText(n))) {
            ordered = ordered && (stamps.empty() || stamps.back().t <= *t);
            stamps.push_back({*t, n});
        } else {
            m_untimed.push_back(n);
        }
    }
    // Logs are nearly always in time order already; files of a batch need not be.
    if (!ordered) std::stable_sort(stamps.begin(), stamps.end(), [](const Stamp& a, const Stamp& b) { return a.t < b.t; });
    m_entries.reserve(stamps.size());
    for (const Stamp& s : stamps) add(store, s.record, s.t);
    // extend() goes on from here.
    m_read = count;
}

void TimeIndex::extend(const RecordStore& store) {
    const int count = store.count();
    // Fewer records than read means the store was emptied or shrunk, so the index starts over.
    if (count < m_read) {
        rebuild(store, m_merge);
        return;
    }
    for (int n = m_read + 1; n <= count; ++n) {
        const auto t = RecordTimeSeconds(store.timeText(n));
        if (!t) {
            m_untimed.push_back(n);
        } else if (!m_entries.empty() && *t < m_entries.back().timeSeconds) {
            rebuild(store, m_merge);
            return;
        } else {
            add(store, n, *t);
        }
    }
    m_read = count;
}

void TimeIndex::add(const RecordStore& store, int record, double t) {
    if (!m_merge) {
        m_entries.push_back({t, record, 1});
        return;
    }
    // A transmission's receptions count towards its earliest one for 30 s.
    std::erase_if(m_recent, [&](const Recent& r) { return t - m_entries[r.entry].timeSeconds > kRepeatWindowSeconds; });
    const std::string_view frame = store.frameText(record);
    const std::uint64_t hash = hashOf(frame);
    for (const Recent& r : m_recent) {
        TimedRecord& e = m_entries[r.entry];
        if (r.frameHash == hash && store.frameText(e.record) == frame) {
            // The repeat is counted on the kept entry and gets no entry of its own.
            ++e.receptions;
            return;
        }
    }
    // Holds an index, not a pointer, since m_entries may reallocate as it grows.
    m_recent.push_back({m_entries.size(), hash});
    m_entries.push_back({t, record, 1});
}

std::size_t TimeIndex::lowerBound(double t) const {
    return static_cast<std::size_t>(
        std::lower_bound(m_entries.begin(), m_entries.end(), t,
                         [](const TimedRecord& e, double v) { return e.timeSeconds < v; }) -
        m_entries.begin());
}

std::size_t TimeIndex::upperBound(double t) const {
    return static_cast<std::size_t>(
        std::upper_bound(m_entries.begin(), m_entries.end(), t,
                         [](double v, const TimedRecord& e) { return v < e.timeSeconds; }) -
        m_entries.begin());
}

long TimeIndex::nearest(double t) const {
    if (m_entries.empty()) return -1;
    const std::size_t i = lowerBound(t);
    if (i == 0) return 0;
    if (i == m_entries.size()) return static_cast<long>(i - 1);
    // Ties go to the earlier entry: with entries at 10 and 20 and t 15, both distances are 5 and
    // entry 0 is given.
    const bool earlier = t - m_entries[i - 1].timeSeconds <= m_entries[i].timeSeconds - t;
    return static_cast<long>(earlier ? i - 1 : i);
}

}  // namespace kavrell
