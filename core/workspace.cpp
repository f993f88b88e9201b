// The Workspace, its stores and lists, and the channel table.
#include "workspace.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "text.h"

namespace kavrell {

namespace {

using G = ChannelGroup;

}  // namespace

// ---- RecordStore ----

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

// ---- TextArena ----

TextArena::Handle TextArena::append(const std::string_view* texts, std::size_t count) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += texts[i].size();
    if (m_chunks.empty() || m_chunks.back().block.size() - m_chunks.back().used < total) {
        // Chunks grow from small to large, so a small workspace stays small.
        const std::size_t next =
            m_chunks.empty() ? kFirstChunkSize : std::min(kChunkSize, m_chunks.back().block.size() * 2);
        m_chunks.push_back({MemoryBlock(std::max(next, total)), 0});
    }
    Chunk& chunk = m_chunks.back();
    const Handle h = (static_cast<Handle>(m_chunks.size() - 1) << 32) | chunk.used;
    char* out = chunk.block.data() + chunk.used;
    for (std::size_t i = 0; i < count; ++i) {
        if (!texts[i].empty()) std::memcpy(out, texts[i].data(), texts[i].size());
        out += texts[i].size();
    }
    chunk.used += total;
    return h;
}

void TextArena::clear() { m_chunks.clear(); }

void TextArena::rewind(Handle h) {
    const std::size_t chunk = h >> 32;
    if (chunk >= m_chunks.size()) return;
    m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, m_chunks.end());
    m_chunks.back().used = h & 0xFFFFFFFFu;
}

TextArena::Handle TextArena::takeChunks(TextArena&& later) {
    const Handle shift = static_cast<Handle>(m_chunks.size()) << 32;
    for (Chunk& c : later.m_chunks) m_chunks.push_back(std::move(c));
    later.m_chunks.clear();
    return shift;
}

// ---- RecordStore ----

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

FrameRecord RecordStore::record(int n) const {
    const RecordView v = view(n);
    FrameRecord r;
    static_cast<ChannelValues&>(r) = v;
    r.time = v.time;
    r.frame = v.frame;
    r.digipeater = DigipeaterText(v.digipeater);
    r.bits = v.bits;
    r.solar = v.solar;
    return r;
}

RecordView RecordStore::view(int n) const {
    RecordView r;
    if (!valid(n)) return r;
    r.time = timeText(n);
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
    const std::string_view texts[4] = {r.time, r.frame, r.bits, r.solar};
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

// ---- TextList ----

void TextList::append(std::string_view text) { m_entries.push_back({m_texts.append(text), text.size()}); }

void TextList::append(std::initializer_list<std::string_view> parts) {
    std::uint64_t length = 0;
    for (const std::string_view p : parts) length += p.size();
    m_entries.push_back({m_texts.append(parts.begin(), parts.size()), length});
}

void TextList::append(TextList&& later) {
    const TextArena::Handle shift = m_texts.takeChunks(std::move(later.m_texts));
    for (std::size_t i = 0; i < later.m_entries.size(); ++i)
        later.m_entries[i].text = TextArena::moved(later.m_entries[i].text, shift);
    m_entries.append(std::move(later.m_entries));
}

void TextList::truncate(int n) {
    if (n < 0 || n >= count()) return;
    const TextArena::Handle firstDropped = m_entries[static_cast<std::size_t>(n)].text;
    m_entries.truncate(static_cast<std::size_t>(n));
    m_texts.rewind(firstDropped);
}

void TextList::erase(int from, int n) {
    if (from < 0 || n <= 0 || from >= count()) return;
    n = std::min(n, count() - from);
    const std::uint64_t erasures = m_erasures + 1;
    if (from + n == count()) {
        m_erasures = erasures;
        truncate(from);
        return;
    }
    // Entries in the middle: the list is written anew without them.
    TextList kept;
    for (int i = 0; i < count(); ++i) {
        if (i < from || i >= from + n) kept.append(at(i));
    }
    *this = std::move(kept);
    m_erasures = erasures;
}

std::string_view TextList::at(int index) const {
    if (index < 0 || index >= count()) return {};
    const Entry& e = m_entries[static_cast<std::size_t>(index)];
    return m_texts.get(e.text, e.length);
}

// ---- SortedTextList ----

void SortedTextList::insertSorted(std::string_view text) {
    const auto at = std::upper_bound(m_items.begin(), m_items.end(), text,
                                     [](std::string_view a, const std::string& b) { return LessIgnoringCase(a, b); });
    m_items.insert(at, std::string(text));
    m_exact.emplace(text);
}

void SortedTextList::assignSorted(std::vector<std::string> texts) {
    std::stable_sort(texts.begin(), texts.end(),
                     [](const std::string& a, const std::string& b) { return LessIgnoringCase(a, b); });
    m_items = std::move(texts);
    m_exact.clear();
    m_exact.insert(m_items.begin(), m_items.end());
}

bool SortedTextList::insertSortedUnique(std::string_view text) {
    if (m_exact.find(text) != m_exact.end()) return false;
    m_exact.emplace(text);
    const auto less = [](const std::string& a, std::string_view b) { return LessIgnoringCase(a, b); };
    auto it = std::lower_bound(m_items.begin(), m_items.end(), text, less);
    while (it != m_items.end() && CompareIgnoringCase(*it, text) == 0) ++it;
    m_items.insert(it, std::string(text));
    return true;
}

void SortedTextList::erase(std::string_view text) {
    const auto exact = m_exact.find(text);
    if (exact == m_exact.end()) return;
    m_exact.erase(exact);
    const auto it = std::find(m_items.begin(), m_items.end(), text);
    if (it != m_items.end()) m_items.erase(it);
}

void SortedTextList::mergeUnique(const SortedTextList& later) {
    // Entries equal ignoring case keep their order of arrival: this list's
    // first, then those of `later` in their order.
    std::vector<std::string> merged;
    merged.reserve(m_items.size() + later.m_items.size());
    auto mine = m_items.begin();
    for (const std::string& text : later.m_items) {
        if (m_exact.find(std::string_view(text)) != m_exact.end()) continue;
        while (mine != m_items.end() && !LessIgnoringCase(text, *mine)) merged.push_back(std::move(*mine++));
        merged.push_back(text);
        m_exact.emplace(text);
    }
    while (mine != m_items.end()) merged.push_back(std::move(*mine++));
    m_items = std::move(merged);
}

// ---- Workspace ----

RecordStore& Workspace::store(ChannelGroup group) {
    switch (group) {
    case G::Cpu: return CpuRecords;
    case G::Psk: return PskRecords;
    default: return HealthRecords;
    }
}

const RecordStore& Workspace::store(ChannelGroup group) const { return const_cast<Workspace*>(this)->store(group); }

void Workspace::ResetCounts() {
    HealthRecords.clear();
    CpuRecords.clear();
    PskRecords.clear();
    m_statisticsCounts = {0, 0, 0};
    m_statisticsComposed = true;
    ++m_resetGeneration;
}

int Workspace::CountFrame(ChannelGroup group, const RecordView& record) {
    RecordStore& s = store(group);
    s.append(record);
    m_statisticsCounts = {HealthCount(), CpuCount(), PskCount()};
    m_statisticsComposed = true;
    if (RecordStored) RecordStored(group, s.count());
    return s.count();
}

void Workspace::AppendDecoded(Workspace&& later) {
    // An IGate that the paste box gave and `later` gives too is no longer
    // the box's alone.
    if (!m_pasted.igates.empty()) {
        for (const std::string& call : later.IGateList.items()) m_pasted.igates.erase(call);
    }
    RawLineList.append(std::move(later.RawLineList));
    PositionReportList.append(std::move(later.PositionReportList));
    SatPositionList.append(std::move(later.SatPositionList));
    IGateList.mergeUnique(later.IGateList);
    OloLog.append(later.OloLog);
    AppendRecords(std::move(later));
}

void Workspace::AppendRecords(Workspace&& later) {
    const std::array<int, 3> before = {HealthCount(), CpuCount(), PskCount()};
    HealthRecords.append(std::move(later.HealthRecords));
    CpuRecords.append(std::move(later.CpuRecords));
    PskRecords.append(std::move(later.PskRecords));
    if (RecordStored) {
        for (const ChannelGroup group : kRecordGroups) {
            for (int n = before[GroupIndex(group)] + 1; n <= store(group).count(); ++n) RecordStored(group, n);
        }
    }
    if (later.m_statisticsComposed) {
        // The last frame counted was one of `later`'s, counted on top of ours.
        m_statisticsCounts = {HealthCount(), CpuCount(), PskCount()};
        m_statisticsComposed = true;
    }
}

void Workspace::AddIGate(std::string_view call) {
    if (!IGateList.insertSortedUnique(call) && !m_pasted.igates.empty()) {
        // Given by a load or a live frame too: it stays when the box changes.
        m_pasted.igates.erase(std::string(call));
    }
}

void Workspace::BeginPastedText() {
    PastedShare& p = m_pasted;
    if (p.rawLines > 0) {
        // Taken from the end, the stamps of the lines before them are known;
        // from the middle, the time span is looked for anew.
        const bool atEnd = p.rawLinesFrom + p.rawLines == RawLineList.count();
        m_stamps = atEnd ? p.stampsBefore : StampRange{};
    }
    RawLineList.erase(p.rawLinesFrom, p.rawLines);
    PositionReportList.erase(p.positionReportsFrom, p.positionReports);
    if (p.oloFrom < OloLog.size()) OloLog.erase(p.oloFrom, p.oloSize);
    for (const std::string& call : p.igates) IGateList.erase(call);
    p.igates.clear();
    p.rawLinesFrom = RawLineList.count();
    p.stampsBefore = ScanRawLineStamps();
    p.positionReportsFrom = PositionReportList.count();
    p.oloFrom = OloLog.size();
    p.igatesBefore = IGateList.items();
}

void Workspace::EndPastedText() {
    PastedShare& p = m_pasted;
    p.rawLines = RawLineList.count() - p.rawLinesFrom;
    p.positionReports = PositionReportList.count() - p.positionReportsFrom;
    p.oloSize = OloLog.size() - p.oloFrom;
    if (IGateList.count() != static_cast<int>(p.igatesBefore.size())) {
        const std::unordered_set<std::string_view> before(p.igatesBefore.begin(), p.igatesBefore.end());
        for (const std::string& call : IGateList.items()) {
            if (!before.contains(call)) p.igates.insert(call);
        }
    }
    p.igatesBefore = {};
}

namespace {

std::uint64_t bigEndian8(const char* p) {
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
    return x;
}

// Every byte of `x` is an ASCII digit: its high half is 3, and adding 6
// carries into the high half only for the low halves 10 to 15.
bool allDigits(std::uint64_t x) {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u;
    constexpr std::uint64_t kThrees = 0x3030303030303030u;
    return (x & kHigh) == kThrees && ((x + 0x0606060606060606u) & kHigh) == kThrees;
}

}  // namespace

const Workspace::StampRange& Workspace::ScanRawLineStamps() {
    StampRange& r = m_stamps;
    if (r.scanned > RawLineList.count()) r = {};
    // A stamp "20" + 12 digits read as two overlapping big-endian words
    // (bytes 1-8 and 7-14): the pair orders as the stamps do.
    for (; r.scanned < RawLineList.count(); ++r.scanned) {
        const std::string_view line = RawLineList.at(r.scanned);
        if (line.size() < 14 || line[0] != '2' || line[1] != '0') continue;
        const std::uint64_t high = bigEndian8(line.data());
        const std::uint64_t low = bigEndian8(line.data() + 6);
        if (!allDigits(high) || !allDigits(low)) continue;
        const std::pair<std::uint64_t, std::uint64_t> stamp{high, low};
        if (r.earliest.empty() || stamp < r.earliestKey) {
            r.earliestKey = stamp;
            r.earliest = line.substr(0, 14);
        }
        if (r.latest.empty() || stamp > r.latestKey) {
            r.latestKey = stamp;
            r.latest = line.substr(0, 14);
        }
    }
    return r;
}

std::string Workspace::StatisticsLine() const {
    if (!m_statisticsComposed) return {};
    return "T: " + std::to_string(m_statisticsCounts[0]) + " | S: " + std::to_string(m_statisticsCounts[1]) +
           " | PSK: " + std::to_string(m_statisticsCounts[2]);
}

}  // namespace kavrell
