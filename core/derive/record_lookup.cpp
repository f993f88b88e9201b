// SPDX-License-Identifier: GPL-3.0-or-later
// Finding the record the user asked for.
#include "core/derive/record_lookup.h"

#include <charconv>

#include "core/derive/time_index.h"
#include "core/base/utc_time.h"

namespace kavrell {

namespace {

// A record number, or the record nearest to a time by the time order that
// `index` gives (read only for a time).
template <class Index>
RecordLookup lookup(const RecordStore& store, std::string_view typed, Index index) {
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
    const int count = store.count();
    // A log's stamp is all digits too, but no store holds 10^13 records.
    if (!typed.empty() && typed.find_first_not_of("0123456789") == std::string_view::npos && !IsLogStamp(typed)) {
        long long n = 0;
        const auto r = std::from_chars(typed.data(), typed.data() + typed.size(), n);
        if (r.ec != std::errc() || n < 1 || n > count)
            return {0, "Record " + std::string(typed) + " is not 1 to " + std::to_string(count)};
        return {static_cast<int>(n), {}};
    }
    const ParsedTime time = ParseUserTime(typed);
    if (!time.seconds) return {0, time.error};
    const TimeIndex& order = index();
    const long nearest = order.nearest(*time.seconds);
    if (nearest < 0) return {0, "No record of this group has a time"};
    return {order.entries()[static_cast<std::size_t>(nearest)].record, {}};
}

}  // namespace

RecordLookup FindRecord(const RecordStore& store, std::string_view typed) {
    TimeIndex index;
    return lookup(store, typed, [&]() -> const TimeIndex& {
        index.rebuild(store, false);
        return index;
    });
}

RecordLookup RecordFinder::find(const Workspace& ws, ChannelGroup group, std::string_view typed) {
    const RecordStore& store = ws.store(group);
    Kept& kept = m_kept[GroupIndex(group)];
    return lookup(store, typed, [&]() -> const TimeIndex& {
        if (!kept.read || kept.generation != ws.ResetGeneration()) {
            kept.index.rebuild(store, false);
            kept.generation = ws.ResetGeneration();
            kept.read = true;
        } else {
            kept.index.extend(store);
        }
        return kept.index;
    });
}

}  // namespace kavrell
