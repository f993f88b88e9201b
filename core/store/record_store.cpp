// SPDX-License-Identifier: GPL-3.0-or-later
// RecordStore and the records it hands out.
#include "core/store/record_store.h"

#include <bit>
#include <cstring>
#include <utility>

namespace kavrell {

RecordStore::RecordStore(ChannelGroup group, const TextList* lines)
    : m_group(group), m_channels(ChannelsOf(group)), m_lines(lines) {}

std::string_view DigipeaterText(Digipeater d) {
    switch (d) {
    case Digipeater::On: return kDigipeaterOn;
    case Digipeater::Off: return kDigipeaterOff;
    case Digipeater::None: break;
    }
    return {};
}

Digipeater DigipeaterOf(std::string_view text) {
    if (text == kDigipeaterOn) return Digipeater::On;
    if (text == kDigipeaterOff) return Digipeater::Off;
    return Digipeater::None;
}

// A record's block in the arena:
//   flags: the digipeater (bits 0-1), and which of the texts below it has
//   written: bit i for the group's channel i
//   floats: bit i when channel i's value is a float exactly
//   the written values, in channel order, each a float or a double
//   lengths (LEB128): partial time (if any), frame, offset from the frame's
//     start and length of the bits (if any) and of the solar letters (if any)
//   when the frame is kept in a line: the line's index (4 bytes) and the
//     frame's offset in it (LEB128)
//   partial time, frame (unless in a line), then the bits and letters that
//   are not in the frame: their offsets count on from the frame's end
// A value is read without the lengths, a text without the values.
namespace {

constexpr std::uint8_t kPartialTime = 0x04;
constexpr std::uint8_t kBits = 0x08;
constexpr std::uint8_t kSolar = 0x10;
constexpr std::uint8_t kFrameInLine = 0x80;

// Bits set in a byte (std::popcount would call a library function on the
// processors Debian builds for).
constexpr std::array<std::uint8_t, 256> kBitCounts = [] {
    std::array<std::uint8_t, 256> counts{};
    for (unsigned i = 1; i < 256; ++i) counts[i] = static_cast<std::uint8_t>(counts[i / 2] + (i & 1));
    return counts;
}();

// The bytes of the values of the channels in `mask`.
std::size_t valueBytes(unsigned mask, unsigned floats) {
    return 4 * kBitCounts[mask & floats & 0xFFu] + 8 * kBitCounts[mask & ~floats & 0xFFu];
}

// The value of the group's channel `place` in a block; 0 when not written.
double valueIn(const char* block, std::size_t place) {
    const auto written = static_cast<unsigned char>(block[1]), floats = static_cast<unsigned char>(block[2]);
    if (!((written >> place) & 1u)) return 0.0;
    const char* at = block + 3 + valueBytes(written & ((1u << place) - 1), floats);
    if ((floats >> place) & 1u) {
        float f;
        std::memcpy(&f, at, sizeof f);
        return f;
    }
    double d;
    std::memcpy(&d, at, sizeof d);
    return d;
}

// A block's flags and the lengths after its values.
struct Head {
    std::uint8_t flags = 0, written = 0, floats = 0;
    std::uint64_t partial = 0, frame = 0, bitsAt = 0, bits = 0, solarAt = 0, solar = 0;
    std::uint32_t line = 0;  // with kFrameInLine
    std::uint64_t frameAt = 0;
};

constexpr std::size_t kLongestLengths = 7 * kMaxLengthSize + 4;

// Writes a block in the layout above, part after part: the head, the
// written values in channel order, the lengths, then the texts.
class BlockWriter {
public:
    explicit BlockWriter(char* out) : m_out(out) {}

    void head(const Head& h) {
        *m_out++ = static_cast<char>(h.flags);
        *m_out++ = static_cast<char>(h.written);
        *m_out++ = static_cast<char>(h.floats);
    }

    void value(double v, bool isFloat) {
        if (isFloat) {
            const float f = static_cast<float>(v);
            std::memcpy(m_out, &f, sizeof f);
            m_out += sizeof f;
        } else {
            std::memcpy(m_out, &v, sizeof v);
            m_out += sizeof v;
        }
    }

    void lengths(const Head& h) {
        if (h.flags & kPartialTime) PutLength(m_out, h.partial);
        PutLength(m_out, h.frame);
        if (h.flags & kBits) PutLength(m_out, h.bitsAt), PutLength(m_out, h.bits);
        if (h.flags & kSolar) PutLength(m_out, h.solarAt), PutLength(m_out, h.solar);
        if (h.flags & kFrameInLine) {
            std::memcpy(m_out, &h.line, sizeof h.line);
            m_out += sizeof h.line;
            PutLength(m_out, h.frameAt);
        }
    }

    void text(std::string_view t) {
        if (!t.empty()) std::memcpy(m_out, t.data(), t.size());
        m_out += t.size();
    }

    char* end() const { return m_out; }

private:
    char* m_out;
};

// Reads the head of a block written so: its flags and lengths, where its
// texts start, and where the index of its frame's line stands.
class BlockReader {
public:
    explicit BlockReader(const char* block) {
        const char* in = block;
        m_head.flags = static_cast<std::uint8_t>(in[0]);
        m_head.written = static_cast<std::uint8_t>(in[1]);
        m_head.floats = static_cast<std::uint8_t>(in[2]);
        in += 3 + valueBytes(m_head.written, m_head.floats);
        if (m_head.flags & kPartialTime) m_head.partial = GetLength(in);
        m_head.frame = GetLength(in);
        if (m_head.flags & kBits) m_head.bitsAt = GetLength(in), m_head.bits = GetLength(in);
        if (m_head.flags & kSolar) m_head.solarAt = GetLength(in), m_head.solar = GetLength(in);
        if (m_head.flags & kFrameInLine) {
            m_lineAt = in;
            std::memcpy(&m_head.line, in, sizeof m_head.line);
            in += sizeof m_head.line;
            m_head.frameAt = GetLength(in);
        }
        m_texts = in;
    }

    const Head& head() const { return m_head; }
    const char* texts() const { return m_texts; }
    // With kFrameInLine: where the line's index stands in the block.
    const char* lineAt() const { return m_lineAt; }

private:
    Head m_head;
    const char* m_texts = nullptr;
    const char* m_lineAt = nullptr;
};

// Where `piece` stands in `frame`, if it lies within it.
std::optional<std::uint64_t> placeIn(std::string_view frame, std::string_view piece) {
    const auto at = reinterpret_cast<std::uintptr_t>(piece.data());
    const auto from = reinterpret_cast<std::uintptr_t>(frame.data());
    if (piece.empty()) return 0;
    if (at < from || at + piece.size() > from + frame.size()) return std::nullopt;
    return at - from;
}

}  // namespace

struct RecordStore::Block {
    Digipeater digipeater = Digipeater::None;
    std::uint8_t written = 0;
    const char* start = nullptr;  // of the block, for its values
    std::string_view partialTime, frame, bits, solar;

    double value(std::size_t place) const { return valueIn(start, place); }
};

RecordStore::Block RecordStore::block(int n) const {
    Block b;
    if (!valid(n)) return b;
    b.start = m_blocks.data(m_slots[static_cast<std::size_t>(n - 1)].block);
    const BlockReader reader(b.start);
    const Head& h = reader.head();
    const char* in = reader.texts();
    const bool inLine = h.flags & kFrameInLine;
    b.digipeater = static_cast<Digipeater>(h.flags & 3);
    b.written = h.written;
    b.partialTime = std::string_view(in, h.partial);
    in += h.partial;
    b.frame = inLine ? m_lines->at(static_cast<int>(h.line)).substr(h.frameAt, h.frame) : std::string_view(in, h.frame);
    const char* const tail = inLine ? in : in + h.frame;
    const auto piece = [&](std::uint64_t at, std::uint64_t length) {
        return at < h.frame ? b.frame.substr(at, length) : std::string_view(tail + (at - h.frame), length);
    };
    b.bits = piece(h.bitsAt, h.bits);
    b.solar = piece(h.solarAt, h.solar);
    return b;
}

std::string_view RecordStore::frameText(int n) const { return block(n).frame; }
std::string_view RecordStore::bitsText(int n) const { return block(n).bits; }
std::string_view RecordStore::solarLetters(int n) const { return block(n).solar; }

std::string_view RecordStore::digipeaterText(int n) const { return DigipeaterText(block(n).digipeater); }

double RecordStore::value(int n, Channel channel) const {
    if (!valid(n) || GroupOf(channel) != m_group) return 0.0;
    return valueIn(m_blocks.data(m_slots[static_cast<std::size_t>(n - 1)].block), PlaceInGroup(channel));
}

bool RecordStore::isWritten(int n, Channel channel) const {
    if (!valid(n) || GroupOf(channel) != m_group) return false;
    const char* start = m_blocks.data(m_slots[static_cast<std::size_t>(n - 1)].block);
    return (static_cast<unsigned char>(start[1]) >> PlaceInGroup(channel)) & 1u;
}

std::optional<UtcMs> RecordStore::time(int n) const {
    if (!valid(n)) return std::nullopt;
    return unpackTime(m_slots[static_cast<std::size_t>(n - 1)].time);
}

void AppendTimeText(std::string& out, const RecordView& r, bool milliseconds) {
    if (r.time) AppendRecordTimeText(out, *r.time, milliseconds);
    else out.append(r.partialTime);
}

void RecordStore::appendTimeText(int n, std::string& out, bool milliseconds) const {
    RecordView r;
    r.time = time(n);
    if (!r.time) r.partialTime = block(n).partialTime;
    AppendTimeText(out, r, milliseconds);
}

std::string RecordStore::timeText(int n) const {
    std::string text;
    appendTimeText(n, text);
    return text;
}

FrameRecord RecordStore::record(int n) const {
    const RecordView v = view(n);
    FrameRecord r;
    static_cast<ChannelValues&>(r) = v;
    r.time = v.time;
    r.timeText = timeText(n);
    r.frame = v.frame;
    r.digipeater = DigipeaterText(v.digipeater);
    r.bits = v.bits;
    r.solar = v.solar;
    return r;
}

RecordView RecordStore::view(int n) const {
    RecordView r;
    if (!valid(n)) return r;
    const Block b = block(n);
    r.time = time(n);
    r.partialTime = b.partialTime;
    r.frame = b.frame;
    r.bits = b.bits;
    r.solar = b.solar;
    r.digipeater = b.digipeater;
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if ((b.written >> i) & 1u) r.setValue(m_channels[i], b.value(i));
    return r;
}

void RecordStore::append(const RecordView& r) {
    Head h;
    std::size_t valueSize = 0;
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (!r.isWritten(m_channels[i])) continue;
        h.written = static_cast<std::uint8_t>(h.written | (1u << i));
        const double v = r.value(m_channels[i]);
        const bool isFloat = static_cast<double>(static_cast<float>(v)) == v;
        if (isFloat) h.floats = static_cast<std::uint8_t>(h.floats | (1u << i));
        valueSize += isFloat ? 4 : 8;
    }
    const std::string_view partial = r.time ? std::string_view{} : r.partialTime;
    // The bits and letters not within the frame follow it.
    std::uint64_t after = r.frame.size();
    std::array<std::pair<std::uint64_t, std::string_view>, 2> pieces;
    std::size_t apart = 0;
    const auto place = [&](std::string_view piece) {
        if (const std::optional<std::uint64_t> at = placeIn(r.frame, piece)) return *at;
        pieces[apart++] = {after, piece};
        after += piece.size();
        return after - piece.size();
    };
    h.flags = static_cast<std::uint8_t>(r.digipeater);
    h.partial = partial.size();
    h.frame = r.frame.size();
    if (!partial.empty()) h.flags |= kPartialTime;
    if (!r.bits.empty()) h.flags |= kBits, h.bitsAt = place(r.bits), h.bits = r.bits.size();
    if (!r.solar.empty()) h.flags |= kSolar, h.solarAt = place(r.solar), h.solar = r.solar.size();
    if (m_lines && r.frameLine >= 0 && !r.frame.empty()) {
        const std::string_view line = m_lines->at(r.frameLine);
        if (r.frameAt <= line.size() && line.substr(r.frameAt, r.frame.size()) == r.frame) {
            h.flags |= kFrameInLine;
            h.line = static_cast<std::uint32_t>(r.frameLine);
            h.frameAt = r.frameAt;
        }
    }
    const bool inLine = h.flags & kFrameInLine;
    const std::size_t size = 3 + valueSize + kLongestLengths + partial.size() + after;
    Slot slot{0, packTime(r.time)};
    char* const start = m_blocks.allocate(size, slot.block);
    BlockWriter out(start);
    out.head(h);
    for (std::size_t i = 0; i < m_channels.size(); ++i)
        if ((h.written >> i) & 1u) out.value(r.value(m_channels[i]), (h.floats >> i) & 1u);
    out.lengths(h);
    out.text(partial);
    if (!inLine) out.text(r.frame);
    for (std::size_t i = 0; i < apart; ++i) out.text(pieces[i].second);
    m_blocks.giveBack(size - static_cast<std::size_t>(out.end() - start));
    m_slots.push_back(slot);
}

void RecordStore::append(RecordStore&& later, int lineShift) {
    if (lineShift != 0) {
        for (std::size_t i = 0; i < later.m_slots.size(); ++i) {
            char* const block = later.m_blocks.data(later.m_slots[i].block);
            const BlockReader reader(block);
            if (!(reader.head().flags & kFrameInLine)) continue;
            const std::uint32_t index = reader.head().line + static_cast<std::uint32_t>(lineShift);
            std::memcpy(block + (reader.lineAt() - block), &index, sizeof index);
        }
    }
    const TextArena::Handle shift = m_blocks.takeChunks(std::move(later.m_blocks));
    for (std::size_t i = 0; i < later.m_slots.size(); ++i)
        later.m_slots[i].block = TextArena::moved(later.m_slots[i].block, shift);
    m_slots.append(std::move(later.m_slots));
    later.clear();
}

void RecordStore::keepOwnFrames() {
    bool inLines = false;
    for (std::size_t i = 0; i < m_slots.size() && !inLines; ++i)
        inLines = static_cast<std::uint8_t>(*m_blocks.data(m_slots[i].block)) & kFrameInLine;
    if (!inLines) return;
    RecordStore own(m_group);
    for (int n = 1; n <= count(); ++n) own.append(view(n));
    m_slots = std::move(own.m_slots);
    m_blocks = std::move(own.m_blocks);
}

RecordView FrameRecord::view() const {
    RecordView v;
    v.time = time;
    if (!time) v.partialTime = timeText;
    v.frame = frame;
    v.bits = bits;
    v.solar = solar;
    v.digipeater = DigipeaterOf(digipeater);
    static_cast<ChannelValues&>(v) = *this;
    return v;
}

void RecordStore::clear() {
    m_slots.clear();
    m_blocks.clear();
}

}  // namespace kavrell
