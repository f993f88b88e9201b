// Finding the record the user asked for.
#include "record_lookup.h"

#include <charconv>

#include "time_index.h"
#include "utc_time.h"

namespace kavrell {

// Leading and trailing spaces and tabs are trimmed first, so " 250 " reads as 250; a text that is
// all blanks ends up empty and falls through to the time parser.
RecordLookup FindRecord(const RecordStore& store, std::string_view typed) {
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
    const int count = store.count();
    // A log's stamp is all digits too, but no store holds 10^13 records.
    if (!typed.empty() && typed.find_first_not_of("0123456789") == std::string_view::npos && !IsLogStamp(typed)) {
        long long n = 0;
        const auto r = std::from_chars(typed.data(), typed.data() + typed.size(), n);
        // Digit strings too long for a long long fail in from_chars and give the same message.
        // Example with 300 records: "250" gives record 250, while "0" or "301" gives "Record 301
        // is not 1 to 300".
        if (r.ec != std::errc() || n < 1 || n > count)
            return {0, "Record " + std::string(typed) + " is not 1 to " + std::to_string(count)};
        return {static_cast<int>(n), {}};
    }
    const ParsedTime time = ParseUserTime(typed);
    if (!time.seconds) return {0, time.error};
    TimeIndex index;
    // The time index is rebuilt from the store on every lookup.
    index.rebuild(store, false);
    const long nearest = index.nearest(*time.seconds);
    // A negative result means no record of the store has a time.
    if (nearest < 0) return {0, "No record of this group has a time"};
    return {index.entries()[static_cast<std::size_t>(nearest)].record, {}};
}

}  // namespace kavrell
