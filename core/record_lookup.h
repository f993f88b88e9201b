// "Go to Record…": a record number, or a UTC time whose nearest record of
// the group is meant.
#pragma once

#include <string>
#include <string_view>

#include "workspace.h"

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

}  // namespace kavrell
