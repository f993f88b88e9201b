// SPDX-License-Identifier: GPL-3.0-or-later
// ISO 8601 UTC times written fast, for the outputs that write one a row
// (the tidy CSV, the map files): the date part is kept from the last time,
// as times in time order share their day.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "core/base/utc_time.h"

namespace kavrell {

// The most characters IsoTimes::write writes.
inline constexpr std::size_t kTimeRoom = 48;

class IsoTimes {
public:
    // The text of IsoUtcText(t), written at `at` (room for kTimeRoom
    // characters); returns its end.
    char* write(char* at, UtcMs t) {
        if (t.ms % 1000 != 0 || t.leap != 0) {  // milliseconds or a leap second: written in full
            const std::string text = IsoUtcText(t);
            std::memcpy(at, text.data(), text.size());
            return at + text.size();
        }
        const std::int64_t ms = t.ms;
        if (ms < m_dayStart || ms >= m_dayStart + kDayMs) {
            m_dayStart = ms - (ms % kDayMs + kDayMs) % kDayMs;
            const std::string date = IsoUtcText(UtcMs{m_dayStart, 0}).substr(0, 11);  // "2017-05-20T"
            std::memcpy(m_date, date.data(), date.size());
            m_dateLength = date.size();
        }
        const int s = static_cast<int>((ms - m_dayStart) / 1000);
        const char text[9] = {static_cast<char>('0' + s / 36000),   static_cast<char>('0' + s / 3600 % 10), ':',
                              static_cast<char>('0' + s / 600 % 6), static_cast<char>('0' + s / 60 % 10),   ':',
                              static_cast<char>('0' + s % 60 / 10), static_cast<char>('0' + s % 10),        'Z'};
        std::memcpy(at, m_date, sizeof m_date);
        at += m_dateLength;
        std::memcpy(at, text, sizeof text);
        return at + sizeof text;
    }

    // The same appended to `out`.
    void append(std::string& out, UtcMs t) {
        char text[kTimeRoom];
        out.append(text, write(text, t));
    }

private:
    static constexpr std::int64_t kDayMs = 86400000;
    std::int64_t m_dayStart = std::numeric_limits<std::int64_t>::min();  // no day yet
    char m_date[16] = {};
    std::size_t m_dateLength = 0;
};

}  // namespace kavrell
