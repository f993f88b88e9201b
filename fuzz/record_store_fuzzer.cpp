// SPDX-License-Identifier: GPL-3.0-or-later
// Records through the RecordStore's block format and back: every record the
// input describes (values of any bit pattern, a time, a leap second or a
// partial time text, a frame kept in a line or of its own, bits and solar
// letters within the frame or not) reads back field for field as it was
// stored, and again after each road a record takes in a load: appended to a
// store, moved in a later store's blocks onto the end of another one with
// its lines shifted (a load in two parts), copied out of its lines
// (keepOwnFrames, before the lines go) and stored again from its copy
// (FrameRecord).
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/store/record_store.h"
#include "fuzz/fuzz_checks.h"

using namespace kavrell;

namespace {

// A piece of the frame, or a text of its own.
struct Piece {
    std::string own;
    std::optional<std::pair<std::size_t, std::size_t>> inFrame;  // place and length
};

// One record as the input describes it, with texts of its own.
struct Made {
    ChannelValues values;
    std::optional<UtcMs> time;
    std::string partialTime;
    std::string frame;
    Piece bits, solar;
    Digipeater digipeater = Digipeater::None;
    int frameLine = -1;
    std::size_t frameAt = 0;

    std::string_view text(const Piece& p) const {
        return p.inFrame ? std::string_view(frame).substr(p.inFrame->first, p.inFrame->second) : p.own;
    }
    // The view a decoder hands to the store; it refers to this record.
    RecordView view(int lineShift = 0) const {
        RecordView v;
        static_cast<ChannelValues&>(v) = values;
        v.time = time;
        v.partialTime = partialTime;
        v.frame = frame;
        v.bits = text(bits);
        v.solar = text(solar);
        v.digipeater = digipeater;
        v.frameLine = frameLine < 0 || frameLine - lineShift < 0 ? -1 : frameLine - lineShift;
        v.frameAt = frameAt;
        return v;
    }
};

double valueOf(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());  // NaN, infinities, subnormals too
    case 1: return std::bit_cast<float>(in.ConsumeIntegral<std::uint32_t>());   // kept as a float
    default: return in.ConsumeIntegralInRange(-1000, 1000);
    }
}

std::optional<UtcMs> timeOf(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0: return std::nullopt;
    case 1: return UtcFromStampYears(in.ConsumeIntegralInRange<std::int64_t>(946684800000, 4102444799999));
    default:  // 23:59:60 on 31 December, a leap second's place
        return UtcOf(2000 + in.ConsumeIntegralInRange(0, 99), 12, 31, 23, 59, 60, in.ConsumeIntegralInRange(0, 999));
    }
}

Piece pieceOf(FuzzedDataProvider& in, std::string_view frame) {
    Piece p;
    if (in.ConsumeBool() && !frame.empty()) {
        const std::size_t at = in.ConsumeIntegralInRange<std::size_t>(0, frame.size() - 1);
        p.inFrame = std::pair{at, in.ConsumeIntegralInRange<std::size_t>(0, frame.size() - at)};
    } else {
        p.own = in.ConsumeRandomLengthString(16);
    }
    return p;
}

Made madeOf(FuzzedDataProvider& in, ChannelGroup group, const std::vector<std::string>& lines) {
    Made m;
    for (const Channel c : ChannelsOf(group))
        if (in.ConsumeBool()) m.values.setValue(c, valueOf(in));
    m.time = timeOf(in);
    if (!m.time) m.partialTime = in.ConsumeRandomLengthString(24);
    m.frame = in.ConsumeRandomLengthString(64);
    if (!lines.empty() && in.ConsumeBool()) {
        // A frame that stands in a line is kept there; a place past the
        // line's end, or a frame that is not what stands there, is copied.
        m.frameLine = in.ConsumeIntegralInRange<int>(0, static_cast<int>(lines.size()) - 1);
        const std::string& line = lines[static_cast<std::size_t>(m.frameLine)];
        m.frameAt = in.ConsumeIntegralInRange<std::size_t>(0, line.size() + 2);
        if (in.ConsumeBool() && m.frameAt <= line.size())
            m.frame = line.substr(m.frameAt, in.ConsumeIntegralInRange<std::size_t>(0, line.size() - m.frameAt));
    }
    m.bits = pieceOf(in, m.frame);
    m.solar = pieceOf(in, m.frame);
    m.digipeater = static_cast<Digipeater>(in.ConsumeIntegralInRange(0, 2));
    return m;
}

bool sameValues(const ChannelValues& a, const ChannelValues& b) {
    // Bitwise, so that a NaN compares equal to itself.
    return a.written == b.written && std::memcmp(a.values.data(), b.values.data(), sizeof a.values) == 0;
}

// Record n of `store` reads back as `m` through every accessor.
void checkRecord(const RecordStore& store, int n, const Made& m) {
    const RecordView want = m.view();
    const RecordView got = store.view(n);
    FUZZ_CHECK(sameValues(got, want));
    FUZZ_CHECK(got.time == want.time && store.time(n) == want.time);
    FUZZ_CHECK(got.partialTime == (want.time ? std::string_view{} : want.partialTime));
    FUZZ_CHECK(got.frame == want.frame && store.frameText(n) == want.frame);
    FUZZ_CHECK(got.bits == want.bits && store.bitsText(n) == want.bits);
    FUZZ_CHECK(got.solar == want.solar && store.solarLetters(n) == want.solar);
    FUZZ_CHECK(got.digipeater == want.digipeater && store.digipeaterText(n) == DigipeaterText(want.digipeater));
    for (const Channel c : kAllChannels) {
        const bool mine = GroupOf(c) == store.group();
        FUZZ_CHECK(store.isWritten(n, c) == (mine && want.isWritten(c)));
        const double v = store.value(n, c), expected = mine ? want.value(c) : 0.0;
        FUZZ_CHECK(std::memcmp(&v, &expected, sizeof v) == 0);
    }
    for (const bool ms : {false, true}) {
        std::string text, expected;
        store.appendTimeText(n, text, ms);
        AppendTimeText(expected, want, ms);
        FUZZ_CHECK(text == expected);
    }
    const FrameRecord r = store.record(n);
    FUZZ_CHECK(sameValues(r, want) && r.time == want.time && r.timeText == store.timeText(n));
    FUZZ_CHECK(r.frame == want.frame && r.bits == want.bits && r.solar == want.solar);
    FUZZ_CHECK(r.digipeater == DigipeaterText(want.digipeater));
}

void checkStore(const RecordStore& store, const std::vector<Made>& made) {
    FUZZ_CHECK(store.count() == static_cast<int>(made.size()));
    for (int n = 1; n <= store.count(); ++n) checkRecord(store, n, made[static_cast<std::size_t>(n - 1)]);
    // Any other number reads as an empty record.
    for (const int n : {0, store.count() + 1}) {
        FUZZ_CHECK(store.frameText(n).empty() && !store.time(n) && store.timeText(n).empty());
        FUZZ_CHECK(store.record(n).written == 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const ChannelGroup group = kRecordGroups[in.ConsumeIntegralInRange<std::size_t>(0, kRecordGroups.size() - 1)];
    std::vector<std::string> lines(in.ConsumeIntegralInRange(0, 8));
    for (std::string& line : lines) line = in.ConsumeRandomLengthString(96);
    // Records up to `cut` are the first part of a load, the rest the later
    // part, whose lines start at line `lineCut`.
    const std::size_t lineCut = in.ConsumeIntegralInRange<std::size_t>(0, lines.size());
    std::vector<Made> made;
    while (in.remaining_bytes() > 0 && made.size() < 256) made.push_back(madeOf(in, group, lines));
    const std::size_t cut = in.ConsumeIntegralInRange<std::size_t>(0, made.size());

    // One store over all the lines.
    TextList allLines;
    for (const std::string& line : lines) allLines.append(line);
    RecordStore whole(group, &allLines);
    for (const Made& m : made) whole.append(m.view());
    checkStore(whole, made);

    // Two parts, each over its own lines; the later one appended as a load
    // in two parts appends it, its lines after ours.
    TextList firstLines, laterLines;
    for (std::size_t k = 0; k < lines.size(); ++k) (k < lineCut ? firstLines : laterLines).append(lines[k]);
    RecordStore first(group, &firstLines), later(group, &laterLines);
    for (std::size_t k = 0; k < made.size(); ++k) {
        if (k < cut) first.append(made[k].view());
        else later.append(made[k].view(static_cast<int>(lineCut)));
    }
    firstLines.append(std::move(laterLines));
    first.append(std::move(later), static_cast<int>(lineCut));
    FUZZ_CHECK(later.count() == 0);
    checkStore(first, made);

    // Out of the lines, which may then go.
    first.keepOwnFrames();
    firstLines.erase(0, firstLines.count());
    for (const std::string& line : lines) firstLines.append(std::string(line.size(), '~'));
    checkStore(first, made);

    // Stored again from the copies a view hands out.
    RecordStore copies(group);
    for (int n = 1; n <= whole.count(); ++n) copies.append(whole.record(n).view());
    checkStore(copies, made);
    return 0;
}
