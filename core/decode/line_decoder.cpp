// SPDX-License-Identifier: GPL-3.0-or-later
// DecodeLine: finds the satellite's markers in one line of APRS text.
//
// A line of a text log looks like
//   20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,145,032,156,170,121,00000000
// an optional 14-digit stamp YYYYMMDDhhmmss, then the packet in APRS-IS text
// form: source>destination,path:information field.
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/decode/decoder.h"
#include "core/decode/line_sender.h"
#include "core/base/text.h"

namespace kavrell {

namespace {

// The line's time text from its stamp YYYYMMDDhhmmss: "YYYY/MM/DD hh:mm:ss
// UTC"; a short stamp gives empty parts, a line without one no text.
LineTime timeOf(std::string_view line) {
    LineTime t;
    if (line.size() < 2 || line[0] != '2' || line[1] != '0') return t;
    if (line.size() >= 14) {
        // A full stamp: every part is there.
        const char full[23] = {line[0], line[1],  line[2],  line[3], '/',     line[4], line[5],  '/',
                               line[6], line[7],  ' ',      line[8], line[9], ':',     line[10], line[11],
                               ':',     line[12], line[13], ' ',     'U',     'T',     'C'};
        t.assign(full, sizeof full);
        return t;
    }
    static constexpr std::size_t kParts[6][2] = {{0, 4}, {4, 2}, {6, 2}, {8, 2}, {10, 2}, {12, 2}};
    static constexpr const char* kAfter[6] = {"/", "/", " ", ":", ":", " UTC"};
    char buf[32];
    std::size_t n = 0;
    for (int i = 0; i < 6; ++i) {
        const auto [start, length] = kParts[i];
        for (std::size_t k = start; k < start + length && k < line.size(); ++k) buf[n++] = line[k];
        for (const char* a = kAfter[i]; *a; ++a) buf[n++] = *a;
    }
    t.assign(buf, n);
    return t;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The IGate of an APRS-IS path: the call sign right after the q construct
// ("qA" and one letter: qAR, qAO, qAC, ...), e.g. DB0XYZ in
// "APRSON,ARISS,qAR,DB0XYZ". A path without one (a frame as heard on the
// air, "APRSON,WIDE1-1,WIDE2-1*") names no IGate.
std::optional<std::string_view> igateOf(std::string_view path) {
    bool afterQ = false;
    for (std::size_t from = 0;;) {
        const std::size_t comma = path.find(',', from);
        const std::string_view piece = path.substr(from, comma == std::string_view::npos ? path.npos : comma - from);
        if (afterQ) return piece;
        afterQ = piece.size() == 3 && piece[0] == 'q' && piece[1] == 'A' && isAsciiLetter(piece[2]);
        if (comma == std::string_view::npos) return std::nullopt;
        from = comma + 1;
    }
}

// APRSON and APOFF lines: keep the raw line and collect the IGate.
void decodeRawLine(Workspace& ws, std::string_view line, std::size_t p, std::size_t firstColon) {
    if (p == 0) return;
    ws.RawLineList.append(line);
    // Without a ":" after the marker there is no path to cut, so no IGate.
    if (firstColon <= p) return;
    const auto candidate = igateOf(line.substr(p - 1, firstColon - p));
    if (!candidate || candidate->empty()) return;
    ws.AddIGate(*candidate);
}

void decodeOlo(Workspace& ws, std::string_view line, std::size_t p, std::string_view time) {
    if (p == 0) return;
    ws.OloLog.append(time).append("  |  ").append(line.substr(p - 1)).append("\r\n");
}

// Texts a line is rewritten into before it is kept, reused from line to line.
std::string& scratch() {
    static thread_local std::string text;
    return text;
}

// Every report goes into the position report list; the position log notes
// whose it is and what its source knew of it.
void decodePositionReport(Workspace& ws, std::string_view line, const LineMarkers& m, const UtcMs* given,
                          std::string_view time, const PositionLog::ReportOrigin& origin) {
    if (m.colonBang == 0) return;
    const std::size_t s = m.lowerS;  // without "s#" orbit and minute come from positions 2 and 6
    const std::string_view orbit = *SubText(line, static_cast<long long>(s) + 2, 4);
    const std::string_view minute = *SubText(line, static_cast<long long>(s) + 6, 2);
    // Separates the call sign from what follows it, e.g. "W3ADO-1" reads "W3ADO -1".
    std::string& report = scratch();
    ReplaceAllInto(report, line.substr(m.colonBang + 1), "W3ADO", "W3ADO ");
    ws.PositionReportList.append({time, "  |  ", report, " | ", orbit, " | ", minute});
    ws.Positions.append(given ? std::optional<UtcMs>(*given) : UtcFromLogStamp(line), time.size(), orbit.size(),
                        minute.size(), origin);
}

void decodeBulletins(Workspace& ws, std::string_view line, const LineMarkers& m) {
    for (std::size_t n = 0; n < 3; ++n) {
        if (m.bln[n] == 0) continue;
        ws.BulletinText[n].assign(line.substr(m.bln[n] + 3));
        ws.LineAtHandWritten.bulletins[n] = true;
    }
}

constexpr unsigned char kSlashedZero = 216;  // "Ø"

// The beacon from "W3ADO-5" on, with the receiver's slashed zeros read as
// "0": the line's own text when it has none.
std::string_view pskField(std::string_view line, std::size_t w3ado5) {
    const std::string_view beacon = line.substr(w3ado5 - 1);
    if (beacon.find(static_cast<char>(kSlashedZero)) == std::string_view::npos) return beacon;
    std::string& field = scratch();
    field.assign(beacon);
    for (char& c : field)
        if (static_cast<unsigned char>(c) == kSlashedZero) c = '0';
    return field;
}

// Stores a record whose frame may be a piece of the line, kept as raw line
// `rawLine` (or -1): the store then refers to it there. Notes its number.
void addRecord(Workspace& ws, ChannelGroup group, RecordView r, std::string_view line, int rawLine,
               StoredRecords& stored) {
    const auto at = reinterpret_cast<std::uintptr_t>(r.frame.data()) - reinterpret_cast<std::uintptr_t>(line.data());
    if (rawLine >= 0 && at <= line.size() && r.frame.size() <= line.size() - at) {
        r.frameLine = rawLine;
        r.frameAt = at;
    }
    stored.numbers[GroupIndex(group)] = ws.AddRecord(group, r);
}

// The time of the line's records: the one its source gave, or that of its
// stamp; the stamp's text when it names no whole time.
FrameContext frameContext(std::string_view line, const UtcMs* given, const LineMarkers& m, std::string_view time) {
    FrameContext context;
    context.digipeater = m.psat1 != 0 ? Digipeater::Off : Digipeater::On;
    context.time = given ? std::optional<UtcMs>(*given) : UtcFromLogStamp(line);
    if (!context.time) context.partialTime = time;
    return context;
}

DecodedLine decodeLine(Workspace& ws, std::string_view line, const UtcMs* given, const LineSource* source) {
    const LineMarkers m = ScanMarkers(line);
    // Whose the line is matters only to a line with a report or "PSAT" in it.
    const LineSender sender = source ? source->sender : m.psat != 0 || m.colonBang != 0 ? SenderOf(line) : LineSender{};
    const bool satellites = IsSatellites(sender, m.psat != 0);
    DecodedLine decoded;
    decoded.time = timeOf(line);
    const std::string_view time = decoded.time.text();
    ws.CurrentTime.assign(time);
    ws.LineAtHandWritten.currentTime = true;
    const int rawLines = ws.RawLineList.count();
    decodeRawLine(ws, line, m.aprson, m.firstColon);
    decodeRawLine(ws, line, m.apoff, m.firstColon);
    const int rawLine = ws.RawLineList.count() > rawLines ? ws.RawLineList.count() - 1 : -1;
    decodeOlo(ws, line, m.newOlo, time);
    if (m.colonBang != 0) {
        PositionLog::ReportOrigin origin;
        if (sender.hasHeader && !IsSatelliteCall(sender.call)) origin.otherSender = sender.call;
        if (source) {
            origin.predicted = source->predicted;
            origin.station = source->station;
        }
        decodePositionReport(ws, line, m, given, time, origin);
    }
    // Only a line with a frame has its time read.
    const bool frames = m.w3ado5 != 0 || (satellites && (m.upperS != 0 || m.lowerS != 0 || m.upperT != 0));
    const FrameContext context = frames ? frameContext(line, given, m, time) : FrameContext{};
    StoredRecords& stored = decoded.records;
    if (m.w3ado5 != 0)
        addRecord(ws, ChannelGroup::Psk, DecodePskBeacon(pskField(line, m.w3ado5), context), line, rawLine, stored);
    if (!satellites) return decoded;
    decodeBulletins(ws, line, m);
    // A line holding both markers is cut at "s#".
    if (m.upperS != 0 || m.lowerS != 0)
        addRecord(ws, ChannelGroup::Cpu,
                  DecodeCpuFrame(line.substr((m.lowerS != 0 ? m.lowerS : m.upperS) - 1), context), line, rawLine,
                  stored);
    if (m.upperT != 0) {
        if (const std::optional<RecordView> r = DecodeHealthFrame(line.substr(m.upperT - 1), context))
            addRecord(ws, ChannelGroup::Health, *r, line, rawLine, stored);
    }
    return decoded;
}

}  // namespace

void LineTime::assign(const char* text, std::size_t size) {
    m_size = static_cast<std::uint8_t>(std::min(size, m_text.size()));
    std::copy_n(text, m_size, m_text.begin());
}

DecodedLine DecodeLine(Workspace& ws, std::string_view line) { return decodeLine(ws, line, nullptr, nullptr); }

DecodedLine DecodeLine(Workspace& ws, std::string_view line, UtcMs time) {
    return decodeLine(ws, line, &time, nullptr);
}

DecodedLine DecodeLine(Workspace& ws, std::string_view line, const UtcMs* time, const LineSource& source) {
    return decodeLine(ws, line, time, &source);
}

}  // namespace kavrell
