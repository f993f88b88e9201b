// SPDX-License-Identifier: GPL-3.0-or-later
// "Go to Record…": a record number, or a UTC time whose nearest record of
// the group is meant.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/derive/time_index.h"
#include "core/store/workspace.h"

namespace kavrell {

struct RecordLookup {
    int record = 0;     // 1..count when found
    std::string error;  // why not, when record is 0
};

// `typed` is a record number ("250") or a UTC time ("2017-05-20 14:00", or a
// log's stamp "20170520140000", which is never a record number);
// a time goes to the record of `store` nearest to it, among records with a
// time. Bad input gives a message and no record.
RecordLookup FindRecord(const RecordStore& store, std::string_view typed);

// FindRecord over a workspace whose records grow (a live session) and are
// replaced (a load): the time order of each group is kept and taken on with
// the records added since, instead of being read again at every lookup.
class RecordFinder {
public:
    RecordLookup find(const Workspace& ws, ChannelGroup group, std::string_view typed);

private:
    struct Kept {
        TimeIndex index;
        std::uint64_t generation = 0;  // the workspace's ResetGeneration when read
        bool read = false;
    };
    std::array<Kept, kRecordGroups.size()> m_kept;
};

}  // namespace kavrell
