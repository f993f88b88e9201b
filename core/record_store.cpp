// RecordStore and the records it hands out.
#include "record_store.h"

#include <bit>
#include <cstring>
#include <utility>

namespace kavrell {

// Bit i of a block's written and floats bytes stands for m_channels[i], the group's channels in
// the order ChannelsOf gives them.
RecordStore::RecordStore(ChannelGroup group) : m_group(group), m_channels(ChannelsOf(group)) {}

std::string_view DigipeaterText(Digipeater d) {
    switch (d) {
    case Digipeater::On: return kDigipeaterOn;
    case Digipeater::Off: return kDigipeaterOff;
    case Digipeater::None: break;
    }
    // None, and any value outside the enum, gives an empty text.
    return {};
}

Digipeater DigipeaterOf(std::string_view text) {
    if (text == kDigipeaterOn) return Digipeater::On;
    if (text == kDigipeaterOff) return Digipeater::Off;
    return Digipeater::None;
}

// A record's block in the arena:
//   digipeater
//   written: bit i for the group's channel i
//   floats: bit i when channel i's value is a float exactly
//   lengths (LEB128): partial time, frame, then offset from the frame's
//     start and length of the bits and of the solar letters
//   the written values, in channel order, each a float or a double
//   partial time, frame, then bits and letters that are not in the frame
struct RecordStore::Block {
    Digipeater digipeater = Digipeater::None;
    std::uint8_t written = 0;
    std::uint8_t floats = 0;
    const char* values = nullptr;
    std::string_view partialTime, frame, bits, solar;

    // The bytes of the values of the channels in `mask`.
    std::size_t sizeOf(unsigned mask) const {
        // Float-exact channels take 4 bytes and the others 8; only the low eight bits count.
        // Example: mask 0b0111 with floats 0b0101 gives 2*4 + 1*8 = 16.
        const unsigned f = floats;
        return 4 * static_cast<std::size_t>(std::popcount(mask & f)) +
               8 * static_cast<std::size_t>(std::popcount(mask & ~f & 0xFFu));
    }
    double value(std::size_t place) const {
        // The offset of channel `place` is the size of the written channels before it. Example:
        // written 0b1011, floats 0b0010, place 3 gives mask 0b0011, which is 8 + 4 = 12 bytes in.
        const char* at = values + sizeOf(written & ((1u << place) - 1));
        if ((floats >> place) & 1u) {
            // The arena packs values with no alignment, so they are copied out rather than
            // dereferenced.
            float f;
            std::memcpy(&f, at, sizeof f);
            return f;
        }
        double d;
        std::memcpy(&d, at, sizeof d);
        return d;
    }
};

namespace {

// Where `piece` stands in `frame`, if it lies within it.
std::optional<std::uint64_t> placeIn(std::string_view frame, std::string_view piece) {
    const auto at = reinterpret_cast<std::uintptr_t>(piece.data());
    const auto from = reinterpret_cast<std::uintptr_t>(frame.data());
    if (piece.empty()) return 0;
    // Addresses are compared, so a piece counts as inside only when it points into the frame's own
    // memory, not when it merely equals part of it. An empty piece gets 0 and stores no bytes.
    if (at < from || at + piece.size() > from + frame.size()) return std::nullopt;
    return at - from;
}

}  // namespace

RecordStore::Block RecordStore::block(int n) const {
    Block b;
    // An invalid n gives an empty block: nothing written, empty texts and no digipeater.
    if (!valid(n)) return b;
    const char* in = m_blocks.data(m_slots[static_cast<std::size_t>(n - 1)].block);
    b.digipeater = static_cast<Digipeater>(*in++);
    b.written = static_cast<std::uint8_t>(*in++);
    b.floats = static_cast<std::uint8_t>(*in++);
    // These six reads must follow the order in which append writes the lengths.
    const std::uint64_t partialLength = GetLength(in), frameLength = GetLength(in);
    const std::uint64_t bitsAt = GetLength(in), bitsLength = GetLength(in);
    const std::uint64_t solarAt = GetLength(in), solarLength = GetLength(in);
    b.values = in;
    in += b.sizeOf(b.written);
    b.partialTime = std::string_view(in, partialLength);
    const char* frame = in + partialLength;
    b.frame = std::string_view(frame, frameLength);
    // The bits and letters are offsets from the frame's start; they may lie past its end, in the
    // pieces append copied after it.
    b.bits = std::string_view(frame + bitsAt, bitsLength);
    b.solar = std::string_view(frame + solarAt, solarLength);
    return b;
}

std::string_view RecordStore::frameText(int n) const { return block(n).frame; }
std::string_view RecordStore::bitsText(int n) const { return block(n).bits; }
std::string_view RecordStore::solarLetters(int n) const { return block(n).solar; }

std::string_view RecordStore::digipeaterText(int n) const { return DigipeaterText(block(n).digipeater); }

double RecordStore::value(int n, Channel channel) const {
    // A channel of another group, like an unwritten one, reads as 0.0; only isWritten tells the
    // two apart from a real zero.
    if (GroupOf(channel) != m_group) return 0.0;
    const Block b = block(n);
    const std::size_t place = PlaceInGroup(channel);
    return (b.written >> place) & 1u ? b.value(place) : 0.0;
}

bool RecordStore::isWritten(int n, Channel channel) const {
    if (!valid(n) || GroupOf(channel) != m_group) return false;
    return (block(n).written >> PlaceInGroup(channel)) & 1u;
}

std::optional<UtcMs> RecordStore::time(int n) const {
    if (!valid(n)) return std::nullopt;
    // The time lives packed in the slot, not in the arena block.
    return unpackTime(m_slots[static_cast<std::size_t>(n - 1)].time);
}

void RecordStore::appendTimeText(int n, std::string& out, bool milliseconds) const {
    if (const std::optional<UtcMs> t = time(n)) AppendRecordTimeText(out, *t, milliseconds);
    else out.append(block(n).partialTime);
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
    std::uint8_t written = 0, floats = 0;
    std::size_t valueSize = 0;
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (!r.isWritten(m_channels[i])) continue;
        written = static_cast<std::uint8_t>(written | (1u << i));
        const double v = r.value(m_channels[i]);
        // A value is stored as a float only when it survives the round trip exactly. For example,
        // 0.5 takes 4 bytes, while 0.1 takes 8.
        const bool isFloat = static_cast<double>(static_cast<float>(v)) == v;
        if (isFloat) floats = static_cast<std::uint8_t>(floats | (1u << i));
        valueSize += isFloat ? 4 : 8;
    }
    // A record with a time keeps no partial text.
    const std::string_view partial = r.time ? std::string_view{} : r.partialTime;
    // The bits and letters not within the frame follow it.
    std::uint64_t after = r.frame.size();
    std::array<std::pair<std::uint64_t, std::string_view>, 2> pieces;
    std::size_t apart = 0;
    // A piece inside the frame is stored as its offset. Any other piece is queued to follow the
    // frame and earlier pieces. Example: a 40-byte frame with 10 outside bits and 3 outside
    // letters gives bitsAt 40, solarAt 50 and after 53.
    const auto place = [&](std::string_view piece) {
        if (const std::optional<std::uint64_t> at = placeIn(r.frame, piece)) return *at;
        pieces[apart++] = {after, piece};
        after += piece.size();
        return after - piece.size();
    };
    const std::uint64_t bitsAt = place(r.bits), solarAt = place(r.solar);
    // This is an upper bound that assumes each of the six lengths takes its longest encoding.
    const std::size_t size = 3 + 6 * kMaxLengthSize + valueSize + partial.size() + after;
    Slot slot{0, packTime(r.time)};
    char* const start = m_blocks.allocate(size, slot.block);
    char* out = start;
    *out++ = static_cast<char>(r.digipeater);
    *out++ = static_cast<char>(written);
    *out++ = static_cast<char>(floats);
    for (const std::uint64_t length : {std::uint64_t{partial.size()}, std::uint64_t{r.frame.size()}, bitsAt,
                                       std::uint64_t{r.bits.size()}, solarAt, std::uint64_t{r.solar.size()}})
        PutLength(out, length);
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (!((written >> i) & 1u)) continue;
        const double v = r.value(m_channels[i]);
        if ((floats >> i) & 1u) {
            const float f = static_cast<float>(v);
            std::memcpy(out, &f, sizeof f);
            out += sizeof f;
        } else {
            std::memcpy(out, &v, sizeof v);
            out += sizeof v;
        }
    }
    for (const std::string_view text : {partial, r.frame}) {
        if (!text.empty()) std::memcpy(out, text.data(), text.size());
        out += text.size();
    }
    for (std::size_t i = 0; i < apart; ++i) {
        std::memcpy(out, pieces[i].second.data(), pieces[i].second.size());
        out += pieces[i].second.size();
    }
    // The unused tail of the bound, usually from short length encodings, goes back to the arena.
    m_blocks.giveBack(size - static_cast<std::size_t>(out - start));
    m_slots.push_back(slot);
}

void RecordStore::append(RecordStore&& later) {
    // The later store's arena chunks join this arena, and every later slot's handle is shifted by
    // the returned amount. No text bytes are copied.
    const TextArena::Handle shift = m_blocks.takeChunks(std::move(later.m_blocks));
    for (std::size_t i = 0; i < later.m_slots.size(); ++i)
        later.m_slots[i].block = TextArena::moved(later.m_slots[i].block, shift);
    m_slots.append(std::move(later.m_slots));
    // The later store is left empty.
    later.clear();
}

RecordView FrameRecord::view() const {
    RecordView v;
    v.time = time;
    // A partial time text is carried only when there is no full time, matching what append keeps.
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
