// SPDX-License-Identifier: GPL-3.0-or-later
// The news of a Workspace since a mark.
#include "core/store/record_feed.h"

namespace kavrell {

bool RecordFeed::News::anyRecords() const {
    // A group has news when first ≤ last; take gives mark + 1 to now, so an unchanged group reads
    // as the empty range 6..5.
    for (std::size_t g = 0; g < firstRecord.size(); ++g)
        if (firstRecord[g] <= lastRecord[g]) return true;
    return false;
}

RecordFeed::Mark RecordFeed::now() const {
    Mark m;
    m.generation = m_ws.ResetGeneration();
    for (std::size_t g = 0; g < kRecordGroups.size(); ++g) m.records[g] = m_ws.store(kRecordGroups[g]).count();
    m.positions = m_ws.Positions.count();
    return m;
}

RecordFeed::News RecordFeed::take(Mark& mark) const {
    const Mark current = now();
    News news;
    // Any generation change or any shrinking count counts as a restart.
    news.restarted = current.generation != mark.generation || current.positions < mark.positions;
    for (std::size_t g = 0; g < current.records.size(); ++g) {
        // A store that shrank without a new generation was emptied too.
        if (current.records[g] < mark.records[g]) news.restarted = true;
    }
    for (std::size_t g = 0; g < current.records.size(); ++g) {
        // Records are numbered from 1, so a restart gives 1..count; otherwise it gives mark +
        // 1..count, for example 6..8 after 5.
        news.firstRecord[g] = news.restarted ? 1 : mark.records[g] + 1;
        news.lastRecord[g] = current.records[g];
    }
    // Positions are 0-based and half-open, from firstPosition up to endPosition.
    news.firstPosition = news.restarted ? 0 : mark.positions;
    news.endPosition = current.positions;
    // Advancing the mark means the next take reports only what comes later.
    mark = current;
    return news;
}

}  // namespace kavrell
