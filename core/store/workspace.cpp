// SPDX-License-Identifier: GPL-3.0-or-later
// The Workspace.
#include "core/store/workspace.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/base/text.h"

namespace kavrell {

namespace {

using G = ChannelGroup;

}  // namespace

RecordStore& Workspace::store(ChannelGroup group) {
    switch (group) {
    case G::Cpu: return CpuRecords;
    case G::Psk: return PskRecords;
    default: return HealthRecords;
    }
}

const RecordStore& Workspace::store(ChannelGroup group) const { return const_cast<Workspace*>(this)->store(group); }

void Workspace::ClearRecords() {
    HealthRecords.clear();
    CpuRecords.clear();
    PskRecords.clear();
    m_statisticsCounts = {0, 0, 0};
    m_statisticsComposed = true;
    ++m_resetGeneration;
    m_loadMarks = {RawLineList.count(), PositionReportList.count(), SatPositionList.count()};
}

void Workspace::ShareRepeatedLoad() {
    RawLineList.shareRepeatedRun(m_loadMarks.rawLines);
    PositionReportList.shareRepeatedRun(m_loadMarks.positionReports);
    SatPositionList.shareRepeatedRun(m_loadMarks.satPositions);
}

int Workspace::AddRecord(ChannelGroup group, const RecordView& record) {
    RecordStore& s = store(group);
    s.append(record);
    m_statisticsCounts = {HealthCount(), CpuCount(), PskCount()};
    m_statisticsComposed = true;
    if (RecordStored) RecordStored(group, s.count());
    return s.count();
}

void Workspace::AppendDecoded(Workspace&& later, std::span<const ChannelGroup> order) {
    // An IGate that the paste box gave and `later` gives too is no longer
    // the box's alone.
    if (!m_pasted.igates.empty()) {
        for (const std::string& call : later.IGateList.items()) m_pasted.igates.erase(call);
    }
    const int lineShift = RawLineList.count();
    RawLineList.append(std::move(later.RawLineList));
    PositionReportList.append(std::move(later.PositionReportList));
    Positions.append(std::move(later.Positions));
    SatPositionList.append(std::move(later.SatPositionList));
    IGateList.mergeUnique(later.IGateList);
    OloLog.append(later.OloLog);
    appendRecords(std::move(later), order, lineShift);
}

void Workspace::AppendRecords(Workspace&& later, std::span<const ChannelGroup> order) {
    // Without `later`'s lines: the records take copies of their frames.
    for (const ChannelGroup group : kRecordGroups) later.store(group).keepOwnFrames();
    appendRecords(std::move(later), order, 0);
}

void Workspace::appendRecords(Workspace&& later, std::span<const ChannelGroup> order, int lineShift) {
    const std::array<int, 3> before = {HealthCount(), CpuCount(), PskCount()};
    HealthRecords.append(std::move(later.HealthRecords), lineShift);
    CpuRecords.append(std::move(later.CpuRecords), lineShift);
    PskRecords.append(std::move(later.PskRecords), lineShift);
    if (RecordStored) {
        std::array<int, 3> next = before;
        if (!order.empty()) {
            for (const ChannelGroup group : order) RecordStored(group, ++next[GroupIndex(group)]);
        }
        // What `order` did not name (all of it without one), group by group.
        for (const ChannelGroup group : kRecordGroups) {
            for (int n = next[GroupIndex(group)] + 1; n <= store(group).count(); ++n) RecordStored(group, n);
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
    // The box's lines go and the lines after them move up: the records keep
    // copies of their frames.
    if (p.rawLines > 0)
        for (const ChannelGroup group : kRecordGroups) store(group).keepOwnFrames();
    if (p.rawLines > 0) {
        // Taken from the end, the stamps of the lines before them are known;
        // from the middle, the time span is looked for anew.
        const bool atEnd = p.rawLinesFrom + p.rawLines == RawLineList.count();
        m_stamps = atEnd ? p.stampsBefore : StampRange{};
    }
    RawLineList.erase(p.rawLinesFrom, p.rawLines);
    PositionReportList.erase(p.positionReportsFrom, p.positionReports);
    Positions.erase(p.positionReportsFrom, p.positionReports);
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
