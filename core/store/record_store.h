// SPDX-License-Identifier: GPL-3.0-or-later
// The records of the telemetry frames: the values of one frame by channel,
// the record as the decoders hand it over (RecordView) and as a copy of its
// own (FrameRecord), and the RecordStore that keeps the records of a group.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/store/channels.h"
#include "core/base/memory_block.h"
#include "core/store/text_arena.h"
#include "core/store/text_list.h"
#include "core/base/utc_time.h"

namespace kavrell {

enum class Digipeater : std::uint8_t { None, On, Off };

// The engineering values of one frame, by channel. A value that the frame
// did not write reads as 0 and knows it was not written.
struct ChannelValues {
    std::array<double, kChannelCount> values{};
    std::uint32_t written = 0;

    void setValue(Channel c, double v) {
        values[ChannelSlot(c)] = v;
        written |= 1u << ChannelSlot(c);
    }
    bool isWritten(Channel c) const { return (written >> ChannelSlot(c)) & 1u; }
    double value(Channel c) const { return values[ChannelSlot(c)]; }
};

// One decoded telemetry frame as the decoders hand it to a store: the texts
// refer to the decoder's buffers and are copied by the store.
struct RecordView : ChannelValues {
    // When the frame was received; none when its line gave no whole time.
    std::optional<UtcMs> time;
    // The time text of a record without a time, as its line gave it (a
    // partial stamp, "2017/05/ : : UTC"); empty when `time` is set.
    std::string_view partialTime;
    std::string_view frame;
    std::string_view bits;
    std::string_view solar;
    Digipeater digipeater = Digipeater::None;
    // The line the frame is a piece of, when the workspace keeps that line
    // (an index of its RawLineList), and where the frame starts in it: the
    // store refers to it there instead of copying it. -1: not kept.
    int frameLine = -1;
    std::size_t frameAt = 0;
};

// One decoded telemetry frame with texts of its own, as the views read it.
struct FrameRecord : ChannelValues {
    RecordView view() const;  // refers to this record's texts

    std::optional<UtcMs> time;
    // The time as the exports write it: "YYYY/MM/DD hh:mm:ss UTC", or the
    // partial text of a record without a time.
    std::string timeText;
    std::string frame;
    std::string digipeater;
    std::string bits;
    std::string solar;
};

inline constexpr std::string_view kDigipeaterOn = "PSAT  Digipeater ON";
inline constexpr std::string_view kDigipeaterOff = "PSAT-1  Digipeater OFF";

std::string_view DigipeaterText(Digipeater d);
// A record's time text as the exports write it: "YYYY/MM/DD hh:mm:ss UTC",
// with `milliseconds` "…ss.mmm UTC" when it has any, or its partial time.
void AppendTimeText(std::string& out, const RecordView& r, bool milliseconds = false);
Digipeater DigipeaterOf(std::string_view text);

// The records of one group, numbered from 1. A record costs its time and
// one handle here, and one block in an arena: its flags, the lengths of its
// texts, the values its frame wrote (no room for the others, as floats when
// they are floats exactly), then its texts; its frame is where it stands in
// the line it came from when `lines` keeps that line, and its bits and solar
// letters where they stand in its frame, not copies. Millions of records
// stay compact.
class RecordStore {
public:
    // `lines`: the lines records may refer to (a workspace's raw lines).
    explicit RecordStore(ChannelGroup group, const TextList* lines = nullptr);

    ChannelGroup group() const { return m_group; }
    int count() const { return static_cast<int>(m_slots.size()); }

    // Record n (1..count); any other number reads as an empty record.
    FrameRecord record(int n) const;
    // The same without copies: its texts refer to this store and stay valid
    // until the store changes.
    RecordView view(int n) const;
    std::optional<UtcMs> time(int n) const;
    // The time text of the exports (see FrameRecord::timeText), appended to
    // `out`; with `milliseconds` those of the time as well, when it has any.
    void appendTimeText(int n, std::string& out, bool milliseconds = false) const;
    std::string timeText(int n) const;
    std::string_view frameText(int n) const;
    std::string_view bitsText(int n) const;
    std::string_view solarLetters(int n) const;
    std::string_view digipeaterText(int n) const;
    double value(int n, Channel channel) const;
    bool isWritten(int n, Channel channel) const;

    void append(const RecordView& r);
    // Appends the records of `later`, a store of the same group, whose lines
    // are now ours from index `lineShift` on.
    void append(RecordStore&& later, int lineShift);
    // Copies the frames that are kept in lines into the records' own blocks:
    // before those lines move or go.
    void keepOwnFrames();
    void clear();

private:
    // A record's time as one number that sorts as the times do.
    static constexpr std::int64_t kNoTime = std::numeric_limits<std::int64_t>::min();
    static std::int64_t packTime(const std::optional<UtcMs>& t) { return t ? t->ms * 1024 + t->leap : kNoTime; }
    static std::optional<UtcMs> unpackTime(std::int64_t packed) {
        if (packed == kNoTime) return std::nullopt;
        return UtcMs{packed >> 10, static_cast<std::uint16_t>(packed & 1023)};
    }
    struct Slot {
        TextArena::Handle block;
        std::int64_t time;
    };
    struct Block;  // a record's block, read
    bool valid(int n) const { return n >= 1 && n <= count(); }
    Block block(int n) const;

    ChannelGroup m_group;
    std::span<const Channel> m_channels;
    const TextList* m_lines;
    SegmentedArray<Slot> m_slots;
    TextArena m_blocks;
};

}  // namespace kavrell
