// RecordStore and the records it hands out.
#include "record_store.h"

namespace kavrell {

RecordStore::RecordStore(ChannelGroup group)
    : m_group(group), m_channels(ChannelsOf(group)), m_values(64 * m_channels.size()) {}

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

std::string_view RecordStore::text(int n, int field) const {
    if (!valid(n)) return {};
    const Slot& s = m_slots[static_cast<std::size_t>(n - 1)];
    std::uint64_t offset = 0;
    for (int i = 0; i < field; ++i) offset += s.lengths[i];
    return m_texts.get(s.texts + offset, s.lengths[field]);
}

std::string_view RecordStore::digipeaterText(int n) const {
    if (!valid(n)) return {};
    return DigipeaterText(static_cast<Digipeater>(m_slots[static_cast<std::size_t>(n - 1)].digipeater));
}

double RecordStore::value(int n, Channel channel) const {
    if (!isWritten(n, channel)) return 0.0;
    return m_values[static_cast<std::size_t>(n - 1) * m_channels.size() + PlaceInGroup(channel)];
}

bool RecordStore::isWritten(int n, Channel channel) const {
    if (!valid(n) || GroupOf(channel) != m_group) return false;
    return (m_slots[static_cast<std::size_t>(n - 1)].written >> PlaceInGroup(channel)) & 1u;
}

std::optional<UtcMs> RecordStore::time(int n) const {
    if (!valid(n)) return std::nullopt;
    return unpackTime(m_slots[static_cast<std::size_t>(n - 1)].time);
}

void RecordStore::appendTimeText(int n, std::string& out, bool milliseconds) const {
    if (const std::optional<UtcMs> t = time(n)) AppendRecordTimeText(out, *t, milliseconds);
    else out.append(text(n, 0));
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
    r.time = time(n);
    r.partialTime = text(n, 0);
    r.frame = frameText(n);
    r.bits = bitsText(n);
    r.solar = solarLetters(n);
    r.digipeater = static_cast<Digipeater>(m_slots[static_cast<std::size_t>(n - 1)].digipeater);
    for (const Channel c : m_channels)
        if (isWritten(n, c)) r.setValue(c, value(n, c));
    return r;
}

void RecordStore::append(const RecordView& r) {
    Slot s{};
    s.time = packTime(r.time);
    const std::string_view texts[4] = {r.time ? std::string_view{} : r.partialTime, r.frame, r.bits, r.solar};
    for (int i = 0; i < 4; ++i) s.lengths[i] = static_cast<std::uint32_t>(texts[i].size());
    s.texts = m_texts.append(texts, 4);
    s.digipeater = static_cast<std::uint8_t>(r.digipeater);
    double* values = m_values.extend(m_channels.size());
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        const bool written = r.isWritten(m_channels[i]);
        if (written) s.written = static_cast<std::uint8_t>(s.written | (1u << i));
        values[i] = written ? r.value(m_channels[i]) : 0.0;
    }
    m_slots.push_back(s);
}

void RecordStore::append(RecordStore&& later) {
    const TextArena::Handle shift = m_texts.takeChunks(std::move(later.m_texts));
    for (std::size_t i = 0; i < later.m_slots.size(); ++i)
        later.m_slots[i].texts = TextArena::moved(later.m_slots[i].texts, shift);
    m_slots.append(std::move(later.m_slots));
    m_values.append(std::move(later.m_values));
    later.clear();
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
    m_values.clear();
    m_texts.clear();
}

}  // namespace kavrell
