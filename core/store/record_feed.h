// SPDX-License-Identifier: GPL-3.0-or-later
// What a Workspace gained since a view last looked. The views that follow
// the records as they come (the Plots and Map windows, the record browser)
// each keep a mark and take the news since it, whether the records came
// from a load or a live session, as Open MCT's telemetry collections feed
// every view from history and subscription alike. A load starts the records
// afresh (Workspace::ResetGeneration), and the paste box takes out what its
// last text added: the news then say to read everything again.
#pragma once

#include <array>
#include <cstdint>

#include "core/store/workspace.h"

namespace kavrell {

class RecordFeed {
public:
    // Where a view stands: the records and positions it has read.
    struct Mark {
        std::uint64_t generation = ~std::uint64_t{0};  // none yet: everything is new
        std::array<int, 3> records{};                  // in the order of kRecordGroups
        int positions = 0;
    };
    // What is new since a mark: the numbers of the records appended to each
    // group (first to last; none when first > last) and the indexes of the
    // positions appended (first to last - 1). `restarted`: what the view
    // has read is gone or changed; it reads everything from the start, and
    // the ranges then name everything.
    struct News {
        bool restarted = false;
        std::array<int, 3> firstRecord{};
        std::array<int, 3> lastRecord{};
        int firstPosition = 0;
        int endPosition = 0;

        bool anyRecords() const;
        bool anyPositions() const { return endPosition > firstPosition; }
        bool any() const { return restarted || anyRecords() || anyPositions(); }
    };

    explicit RecordFeed(const Workspace& ws) : m_ws(ws) {}

    // The mark of what the workspace holds now.
    Mark now() const;
    // The news since `mark`, which then stands at now().
    News take(Mark& mark) const;

private:
    const Workspace& m_ws;
};

}  // namespace kavrell
