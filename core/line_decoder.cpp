// DecodeLine: finds the satellite's markers in one line of APRS text.
//
// A line of a text log looks like
//   20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,145,032,156,170,121,00000000
// an optional 14-digit stamp YYYYMMDDhhmmss, then the packet in APRS-IS text
// form: source>destination,path:information field.
#include <array>
#include <string>

#include "decoder.h"
#include "text.h"

namespace kavrell {

namespace {

void decodeTime(Workspace& ws, std::string_view line) {
    ws.CurrentTime.clear();
    if (line.substr(0, 2) != "20") return;
    auto part = [&](long long start, long long length) { return *SubText(line, start, length); };
    std::string& t = ws.CurrentTime;
    t.append(part(1, 4)).append("/").append(part(5, 2)).append("/").append(part(7, 2));
    t.append(" ").append(part(9, 2)).append(":").append(part(11, 2)).append(":").append(part(13, 2));
    t.append(" UTC");
}

// APRSON and APOFF lines: keep the raw line and collect the IGate, the fourth
// piece of the path in APRS-IS form (destination, one digipeater, the q
// construct, then the IGate's call sign), e.g. "APRSON,ARISS,qAR,DB0XYZ".
void decodeRawLine(Workspace& ws, std::string_view line, std::string_view marker) {
    const std::size_t p = FindText(line, marker);
    if (p == 0) return;
    ws.RawLineList.append(line);
    const std::size_t q = FindText(line, ":");
    // Without a ":" after the marker there is no path to cut, so no IGate.
    if (q <= p) return;
    ws.CurrentField.assign(line.substr(p - 1, q - p));
    const auto candidate = SplitPiece(ws.CurrentField, ',', 3);
    if (!candidate || candidate->empty()) return;
    ws.IGateList.insertSortedUnique(*candidate);
}

void decodeOlo(Workspace& ws, std::string_view line) {
    const std::size_t p = FindText(line, "new OLO");
    if (p == 0) return;
    ws.CurrentField.assign(line.substr(p - 1));
    ws.OloLog.append(ws.CurrentTime).append("  |  ").append(ws.CurrentField).append("\r\n");
}

void decodePositionReport(Workspace& ws, std::string_view line) {
    const std::size_t p = FindText(line, ":!");
    if (p == 0) return;
    const std::size_t s = FindText(line, "s#");
    const std::string_view orbit = *SubText(line, static_cast<long long>(s) + 2, 4);
    const std::string_view minute = *SubText(line, static_cast<long long>(s) + 6, 2);
    // Separates the call sign from what follows it, e.g. "W3ADO-1" reads "W3ADO -1".
    ws.CurrentField = ReplaceAll(line.substr(p + 1), "W3ADO", "W3ADO ");
    std::string entry;
    entry.reserve(ws.CurrentTime.size() + ws.CurrentField.size() + 16);
    entry.append(ws.CurrentTime).append("  |  ").append(ws.CurrentField);
    entry.append(" | ").append(orbit).append(" | ").append(minute);
    ws.PositionReportList.append(entry);
}

void decodeBulletins(Workspace& ws, std::string_view line) {
    static constexpr std::array<std::string_view, 3> kMarkers = {"BLN0", "BLN1", "BLN2"};
    for (std::size_t n = 0; n < kMarkers.size(); ++n) {
        const std::size_t p = FindText(line, kMarkers[n]);
        if (p != 0) ws.BulletinText[n].assign(*SubText(line, static_cast<long long>(p) + 4));
    }
}

}  // namespace

void DecodeLine(Workspace& ws) {
    const std::string_view line = ws.CurrentLine;
    decodeTime(ws, line);
    decodeRawLine(ws, line, "APRSON");
    decodeRawLine(ws, line, "APOFF");
    decodeOlo(ws, line);
    decodePositionReport(ws, line);
    if (FindText(line, "W3ADO-5") != 0) DecodePskBeacon(ws);
    if (FindText(line, "PSAT") == 0) return;
    decodeBulletins(ws, line);
    if (FindText(line, "S#") != 0 || FindText(line, "s#") != 0) DecodeCpuFrame(ws);
    if (FindText(line, "T#") != 0) DecodeHealthFrame(ws);
}

}  // namespace kavrell
