// SPDX-License-Identifier: GPL-3.0-or-later
// The positions of the position reports.
#include "core/store/position_log.h"

#include <algorithm>
#include <functional>

namespace kavrell {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "0040.00N": digits with at most one ".", then `positive` or `negative`;
// none beyond `limit` degrees.
std::optional<double> predictedDegrees(std::string_view text, char positive, char negative, double limit) {
    // The text needs at least one digit and the hemisphere letter.
    if (text.size() < 2) return std::nullopt;
    const char hemisphere = text.back();
    if (hemisphere != positive && hemisphere != negative) return std::nullopt;
    text.remove_suffix(1);
    // A scale of 0 means the digits are still in the whole part. After the '.', each digit divides
    // the scale by ten first: "0040.50N" gives 40, then 40.5, and 'S' would give -40.5. A second
    // '.' fails the digit test.
    double value = 0, scale = 0;
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && scale == 0) {
            scale = 1;
            continue;
        }
        if (!isDigit(c)) return std::nullopt;
        digits = true;
        if (scale == 0) value = value * 10 + (c - '0');
        else value += (c - '0') * (scale /= 10);
    }
    // A lone "." has no digits. The limit is 90 for latitude and 180 for longitude.
    if (!digits || value > limit) return std::nullopt;
    return hemisphere == positive ? value : -value;
}

}  // namespace

StationName SplitStationName(std::string_view observer) {
    // Splits at the last '-': "K1ABC-FN42aa" gives "K1ABC" and "FN42aa".
    const std::size_t dash = observer.rfind('-');
    if (dash == std::string_view::npos) return {observer, {}};
    return {observer.substr(0, dash), observer.substr(dash + 1)};
}

std::optional<GeoPoint> PredictedPoint(std::string_view latitude, std::string_view longitude) {
    const std::optional<double> lat = predictedDegrees(latitude, 'N', 'S', 90);
    const std::optional<double> lon = predictedDegrees(longitude, 'E', 'W', 180);
    // A point needs both coordinates; if either fails to parse, there is none.
    if (!lat || !lon) return std::nullopt;
    return GeoPoint{*lat, *lon};
}

namespace {

// These are the field positions of the entry layout. The presence flag is bit 43, just above the
// 43 time bits. The leap field takes 10 bits, so its values run 0-1023. The time text takes 5 bits
// (up to 31), the orbit 3 bits (up to 7) and the minute 2 bits (up to 3).
constexpr int kTimeBits = 43;
constexpr std::uint64_t kTimeMask = (std::uint64_t{1} << kTimeBits) - 1;
constexpr std::uint64_t kHasTime = std::uint64_t{1} << 43;
constexpr int kLeapShift = 44, kTimeTextShift = 54, kOrbitShift = 59, kMinuteShift = 62;

std::uint64_t field(std::uint64_t e, int shift, int bits) { return (e >> shift) & ((std::uint64_t{1} << bits) - 1); }

// Finds the entry of `index` in a list of entries in index order.
template <typename T>
const T* sparseAt(const std::vector<T>& list, int index) {
    // The binary search needs the list sorted by index. Appends only ever add larger indices, and
    // erase renumbers without reordering, so the list stays sorted. The result is nullptr when the
    // index has no item.
    const auto it =
        std::lower_bound(list.begin(), list.end(), index, [](const T& item, int i) { return item.index < i; });
    return it != list.end() && it->index == index ? &*it : nullptr;
}

// Drops the items of indices [from, from + n) and moves those after up.
template <typename T>
void eraseSparse(std::vector<T>& list, int from, int n) {
    std::erase_if(list, [from, n](const T& item) { return item.index >= from && item.index < from + n; });
    for (T& item : list)
        if (item.index >= from + n) item.index -= n;
}

constexpr std::string_view kCall = "W3ADO";

}  // namespace

void PositionLog::append(std::optional<UtcMs> time, std::size_t timeTextLength, std::size_t orbitLength,
                         std::size_t minuteLength, const ReportOrigin& origin) {
    // Each length is clamped to its field width, so it cannot spill into the next field. The time
    // is stored only when it is non-negative, fits 43 bits and has a leap value below 1024;
    // otherwise the entry has no time.
    Entry e = std::min<std::size_t>(timeTextLength, 31) << kTimeTextShift |
              std::uint64_t{std::min<std::size_t>(orbitLength, 7)} << kOrbitShift |
              std::uint64_t{std::min<std::size_t>(minuteLength, 3)} << kMinuteShift;
    // The years a stamp names, 2000-2099, fit the milliseconds' bits.
    if (time && time->ms >= 0 && static_cast<std::uint64_t>(time->ms) <= kTimeMask && time->leap < 1024)
        e |= static_cast<std::uint64_t>(time->ms) | kHasTime | std::uint64_t{time->leap} << kLeapShift;
    // The index is taken before the push, so it names the new entry. Each sparse list gets an item
    // only when the origin carries that datum, and always at the largest index so far.
    const int index = count();
    m_entries.push_back(e);
    if (origin.predicted) m_predicted.push_back({index, *origin.predicted});
    if (!origin.station.empty()) m_heard.push_back({index, stationIndex(origin.station)});
    if (!origin.otherSender.empty()) m_sent.push_back({index, senderIndex(origin.otherSender)});
}

std::optional<UtcMs> PositionLog::time(int index) const {
    const Entry e = m_entries[static_cast<std::size_t>(index)];
    // The presence bit tells a stored time of 0 ms apart from no time at all.
    if (!(e & kHasTime)) return std::nullopt;
    return UtcMs{static_cast<std::int64_t>(e & kTimeMask), static_cast<std::uint16_t>(field(e, kLeapShift, 10))};
}

PositionLog::Parts PositionLog::parts(int index) const {
    const Entry e = m_entries[static_cast<std::size_t>(index)];
    const std::string_view entry = m_reports->at(index);
    // Time text + "  |  " before the report, " | " + orbit + " | " + minute after.
    const std::size_t timeLength = field(e, kTimeTextShift, 5);
    const std::size_t orbitLength = field(e, kOrbitShift, 3), minuteLength = field(e, kMinuteShift, 2);
    // The layout is "  |  " (5 characters) before the report and " | " + orbit + " | " + minute
    // after it. Example: with time text 19, orbit 3 and minute 2, the report starts at 24, the
    // tail is 11, the orbit starts at size - 8 and the minute takes the last 2 characters.
    const std::size_t start = timeLength + 5, tail = 6 + orbitLength + minuteLength;
    // An entry shorter than its recorded texts yields all-empty Parts.
    if (entry.size() < start + tail) return {};
    return {entry.substr(0, timeLength), entry.substr(start, entry.size() - start - tail),
            entry.substr(entry.size() - minuteLength - 3 - orbitLength, orbitLength),
            entry.substr(entry.size() - minuteLength)};
}

// Rebuilds the field by prepending '!' and dropping the one character after each "W3ADO". Example:
// "W3ADO -1x" becomes "!W3ADO-1x".
std::string_view PositionLog::info(int index, std::string& scratch) const {
    // The list spaced every "W3ADO" as "W3ADO ": each "W3ADO" in it is one
    // of the report's, followed by the space it got.
    const std::string_view r = report(index);
    scratch.clear();
    scratch.push_back('!');
    for (std::size_t from = 0;;) {
        const std::size_t at = r.find(kCall, from);
        if (at == std::string_view::npos) {
            scratch.append(r.substr(from));
            return scratch;
        }
        scratch.append(r.substr(from, at + kCall.size() - from));
        // The clamp keeps a report that ends in "W3ADO" from reading past its end; find then
        // returns npos and the loop finishes.
        from = std::min(r.size(), at + kCall.size() + 1);
    }
}

// The reported position is parsed again from the report text on every call; nothing is stored for
// it.
std::optional<GeoPoint> PositionLog::reported(int index) const { return AprsPositionFields(report(index)); }

std::optional<GeoPoint> PositionLog::predicted(int index) const {
    const Predicted* p = sparseAt(m_predicted, index);
    return p ? std::optional<GeoPoint>(p->at) : std::nullopt;
}

int PositionLog::station(int index) const {
    const Heard* h = sparseAt(m_heard, index);
    return h ? h->station : -1;
}

std::size_t PositionLog::senderCursor(int index) const {
    // This is a lower bound: the first position in m_sent whose index is at least `index`, or the
    // size if there is none.
    std::size_t lo = 0, hi = m_sent.size();
    while (lo < hi) {
        const std::size_t middle = lo + (hi - lo) / 2;
        if (m_sent[middle].index < index) lo = middle + 1;
        else hi = middle;
    }
    return lo;
}

int PositionLog::sender(int index) const {
    std::size_t cursor = senderCursor(index);
    return sender(index, cursor);
}

// The cursor only moves forward, so reading indices in ascending order costs one pass over m_sent
// in all. A cursor already past the index's item yields -1.
int PositionLog::sender(int index, std::size_t& cursor) const {
    while (cursor < m_sent.size() && m_sent[cursor].index < index) ++cursor;
    return cursor < m_sent.size() && m_sent[cursor].index == index ? m_sent[cursor].sender : -1;
}

int PositionLog::senderIndex(std::string_view call) {
    // Runs of reports often come from one sender, so the last match is tried before the hash. The
    // transparent hash lets find take a string_view directly.
    if (m_lastSender >= 0 && m_senders[static_cast<std::size_t>(m_lastSender)] == call) return m_lastSender;
    if (const auto it = m_senderIndex.find(call); it != m_senderIndex.end()) return m_lastSender = it->second;
    m_lastSender = static_cast<int>(m_senders.size());
    m_senders.emplace_back(call);
    m_senderIndex.emplace(std::string(call), m_lastSender);
    return m_lastSender;
}

int PositionLog::stationIndex(std::string_view name) {
    // try_emplace inserts only a new name, and its index is the current size, which matches the
    // slot that push_back fills.
    const auto [it, added] = m_stationIndex.try_emplace(std::string(name), static_cast<int>(m_stations.size()));
    if (added) m_stations.push_back({std::string(name), {}});
    return it->second;
}

void PositionLog::countStationFrame(std::string_view station, std::optional<UtcMs> time, std::string_view frame) {
    if (station.empty()) return;
    // A repeat load of the same frame at the same time gives the same key, so the set counts it
    // once. A frame without a time uses all ones in place of the time.
    const std::uint64_t t = time ? static_cast<std::uint64_t>(time->ms) * 1009 + time->leap : ~std::uint64_t{0};
    const std::uint64_t key = std::hash<std::string_view>{}(frame) ^ (t * 0x9E3779B97F4A7C15u);
    m_stations[static_cast<std::size_t>(stationIndex(station))].frames.insert(key);
}

void PositionLog::append(PositionLog&& later) {
    // Maps each of later's stations to this log's index, adding new names. merge keeps one copy of
    // each frame key.
    std::vector<int> stationOf(later.m_stations.size());
    for (std::size_t i = 0; i < later.m_stations.size(); ++i) {
        Station& s = later.m_stations[i];
        stationOf[i] = stationIndex(s.name);
        m_stations[static_cast<std::size_t>(stationOf[i])].frames.merge(s.frames);
    }
    // Later's indices are shifted by this log's count, so they exceed every index already stored
    // and each sparse list stays sorted.
    const int shift = count();
    for (Predicted p : later.m_predicted) m_predicted.push_back({p.index + shift, p.at});
    for (Heard h : later.m_heard) m_heard.push_back({h.index + shift, stationOf[static_cast<std::size_t>(h.station)]});
    std::vector<int> senderOf(later.m_senders.size());
    for (std::size_t i = 0; i < later.m_senders.size(); ++i) senderOf[i] = senderIndex(later.m_senders[i]);
    for (std::size_t i = 0; i < later.m_sent.size(); ++i) {
        const Sent e = later.m_sent[i];
        m_sent.push_back({e.index + shift, senderOf[static_cast<std::size_t>(e.sender)]});
    }
    // The entries move last, after every index has been remapped; clearing later then leaves it
    // empty and consistent.
    m_entries.append(std::move(later.m_entries));
    later.clear();
}

void PositionLog::erase(int from, int n) {
    // An empty, negative or out-of-range start does nothing. n is cut to the tail: with a count of
    // 10, from 8 and n 5, two entries go.
    if (n <= 0 || from < 0 || from >= count()) return;
    n = std::min(n, count() - from);
    const std::size_t size = m_entries.size();
    for (std::size_t i = static_cast<std::size_t>(from); i + static_cast<std::size_t>(n) < size; ++i)
        m_entries[i] = m_entries[i + static_cast<std::size_t>(n)];
    m_entries.truncate(size - static_cast<std::size_t>(n));
    eraseSparse(m_predicted, from, n);
    eraseSparse(m_heard, from, n);
    // Rare (the paste box's erasures): the kept entries are copied down.
    std::size_t kept = 0;
    // Compacts in place, keeping the order: removed items are skipped and later ones move down by
    // n.
    for (std::size_t i = 0; i < m_sent.size(); ++i) {
        Sent e = m_sent[i];
        if (e.index >= from && e.index < from + n) continue;
        if (e.index >= from + n) e.index -= n;
        m_sent[kept++] = e;
    }
    m_sent.truncate(kept);
}

void PositionLog::clear() {
    m_entries.clear();
    m_predicted.clear();
    m_heard.clear();
    m_stations.clear();
    m_stationIndex.clear();
    m_sent.clear();
    m_senders.clear();
    m_senderIndex.clear();
    // The cached sender is reset so it cannot point into the emptied sender list.
    m_lastSender = -1;
}

}  // namespace kavrell
