// SPDX-License-Identifier: GPL-3.0-or-later
// Invariants shared by the fuzz targets (see fuzz_checks.h).
#include "fuzz/fuzz_checks.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include <nlohmann/json.hpp>

#include "files/json_export.h"

namespace kavrell::fuzz {

// Reports the broken invariant with its source location on stderr and aborts the process, which
// the fuzzing engine records as a crash for the current input.
void Fail(const char* what, const char* file, int line) {
    std::fprintf(stderr, "kavrell fuzz invariant broken: %s (%s:%d)\n", what, file, line);
    std::abort();
}

namespace {

bool holds(std::string_view text, std::string_view marker) { return text.find(marker) != std::string_view::npos; }

// From the first occurrence of the marker to the end of the line.
std::string_view cutAt(std::string_view line, std::string_view marker) { return line.substr(line.find(marker)); }

// Copies the text with every byte 0xD8 turned into '0', one byte at a time. A PSK record's frame
// text is compared against a line treated this way.
std::string slashedZerosToZeros(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) == 0xD8) c = '0';
    return out;
}

// A line naming PSAT-1 anywhere is expected to carry the off digipeater text, and every other line
// the on text.
std::string_view expectedDigipeater(std::string_view line) {
    return holds(line, "PSAT-1") ? kDigipeaterOff : kDigipeaterOn;
}

// Orders by bytes, with only ASCII a to z folded to upper case. When one is a prefix of the other
// the shorter sorts first, so "ab" comes before "ABC", and two strings equal ignoring case are not
// less either way.
bool lessIgnoringCase(std::string_view a, std::string_view b) {
    const auto upper = [](char c) { return static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 32 : c); };
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return upper(a[i]) < upper(b[i]);
    }
    return a.size() < b.size();
}

}  // namespace

// Rebuilds the time a decoded line should get from its leading stamp: "20170401041758,..." gives
// "2017/04/01 04:17:58 UTC". Only the "20" prefix is tested, and a short line still gets every
// separator, so "2017" gives "2017// :: UTC".
std::string LineTime(std::string_view line) {
    if (line.substr(0, 2) != "20") return {};
    const auto part = [&](std::size_t from, std::size_t length) {
        return from < line.size() ? line.substr(from, length) : std::string_view{};
    };
    std::string t;
    t.append(part(0, 4)).append("/").append(part(4, 2)).append("/").append(part(6, 2));
    t.append(" ").append(part(8, 2)).append(":").append(part(10, 2)).append(":").append(part(12, 2)).append(" UTC");
    return t;
}

// Splits only at CR LF, so a lone CR or LF stays inside its line. "a\r\nb\r\n" gives "a", "b" and
// a last empty line, while empty text gives no lines at all.
std::vector<std::string_view> PasteLines(std::string_view text) {
    std::vector<std::string_view> lines;
    if (text.empty()) return lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string_view::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    return lines;
}

// Accepts exactly "PSAT" and "PSAT-0" to "PSAT-15", with case kept, so "psat" and "PSAT-16" are
// not the satellite.
bool SatelliteCall(std::string_view call) {
    if (call == "PSAT") return true;
    for (int n = 0; n <= 15; ++n)
        if (call == "PSAT-" + std::to_string(n)) return true;
    return false;
}

namespace {

// Whose a line of text is, read plainly: the text before the first comma is
// a stamp unless it holds ">" or ":"; the packet's header runs to its first
// colon; its source stands before the header's ">". A line without a
// header is the satellite's when it names PSAT.
bool satellitesLine(std::string_view line) {
    std::string_view packet = line;
    // For "20170401041758,PSAT>APRSON:T#...", the text before the comma has neither ">" nor ":",
    // so it is skipped as a stamp; the header is then "PSAT>APRSON" and the source "PSAT". In
    // "PSAT>X,Y:..." the first comma follows a ">", so the whole line is the packet.
    const std::size_t comma = line.find(',');
    if (comma != std::string_view::npos && line.substr(0, comma).find_first_of(">:") == std::string_view::npos)
        packet = line.substr(comma + 1);
    const std::string_view header = packet.substr(0, packet.find(':'));
    const std::size_t arrow = header.find('>');
    if (arrow == std::string_view::npos) return holds(line, "PSAT");
    return SatelliteCall(header.substr(0, arrow));
}

}  // namespace

// Walks the lines in order, counting the entries each should have added and checking each entry as
// it is reached. rawBefore and reportsBefore start the raw and report counts after earlier lines'
// entries, and senders, one per line, replaces the plain reading of whose line it is.
void CheckLines(const Workspace& ws, const std::vector<std::string_view>& lines, int rawBefore, int reportsBefore,
                const std::vector<std::string>* senders) {
    int health = 0, cpu = 0, psk = 0;
    int raw = rawBefore, reports = reportsBefore;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string time = LineTime(line);
        // A line holding both markers is expected to have added two raw entries, both equal to the
        // line.
        for (const std::string_view marker : {"APRSON", "APOFF"}) {
            if (!holds(line, marker)) continue;
            FUZZ_CHECK(raw < ws.RawLineList.count());
            FUZZ_CHECK(ws.RawLineList.at(raw++) == line);
        }
        if (holds(line, ":!")) {
            FUZZ_CHECK(reports < ws.PositionReportList.count());
            FUZZ_CHECK(ws.PositionReportList.at(reports++).starts_with(time + "  |  "));
        }
        // PSK records are counted for any line naming W3ADO-5, before the check below of whose
        // line it is.
        if (holds(line, "W3ADO-5")) {
            // A beacon keeps its cut; any other W3ADO-5 line an empty record.
            const RecordStore& s = ws.PskRecords;
            FUZZ_CHECK(++psk <= s.count());
            if (!s.frameText(psk).empty()) {
                FUZZ_CHECK(s.frameText(psk) == slashedZerosToZeros(cutAt(line, "W3ADO-5")));
                FUZZ_CHECK(s.timeText(psk) == time);
            } else {
                FUZZ_CHECK(s.timeText(psk).empty());
            }
        }
        if (!(senders ? SatelliteCall((*senders)[i]) : satellitesLine(line))) continue;
        if (holds(line, "S#") || holds(line, "s#")) {
            const RecordStore& s = ws.CpuRecords;
            FUZZ_CHECK(++cpu <= s.count());
            const std::string_view frame = s.frameText(cpu);
            FUZZ_CHECK(frame == cutAt(line, holds(line, "s#") ? "s#" : "S#"));
            FUZZ_CHECK(s.timeText(cpu) == time);
            FUZZ_CHECK(s.digipeaterText(cpu) == expectedDigipeater(line));
            FUZZ_CHECK(holds(frame, s.solarLetters(cpu)));
        }
        // A health record is expected only when the text from "T#" to the line's end is exactly 34
        // characters long.
        if (holds(line, "T#") && cutAt(line, "T#").size() == 34) {
            const RecordStore& s = ws.HealthRecords;
            FUZZ_CHECK(++health <= s.count());
            const std::string_view frame = s.frameText(health);
            FUZZ_CHECK(frame == cutAt(line, "T#"));
            FUZZ_CHECK(s.timeText(health) == time);
            FUZZ_CHECK(s.digipeaterText(health) == expectedDigipeater(line));
            FUZZ_CHECK(holds(frame, s.bitsText(health)));
        }
    }
    // The totals must match exactly, so a record, raw line or report that the lines do not account
    // for also fails.
    FUZZ_CHECK(health == ws.HealthCount());
    FUZZ_CHECK(cpu == ws.CpuCount());
    FUZZ_CHECK(psk == ws.PskCount());
    FUZZ_CHECK(raw == ws.RawLineList.count());
    FUZZ_CHECK(reports == ws.PositionReportList.count());
    // Each report has its entry in the position log.
    FUZZ_CHECK(ws.Positions.count() == reports);
    // Reading past the last record gives an empty record.
    for (const RecordStore* s : {&ws.HealthRecords, &ws.CpuRecords, &ws.PskRecords}) {
        // Record numbers start at 1, so count() + 1 is the first number past the end.
        FUZZ_CHECK(s->frameText(s->count() + 1).empty());
        FUZZ_CHECK(s->record(s->count() + 1).written == 0);
    }

    // IGates: non-empty, unique, sorted ignoring case, each cut from a line.
    const std::vector<std::string>& igates = ws.IGateList.items();
    for (std::size_t i = 0; i < igates.size(); ++i) {
        FUZZ_CHECK(!igates[i].empty());
        if (i > 0) FUZZ_CHECK(!lessIgnoringCase(igates[i], igates[i - 1]));
        for (std::size_t j = 0; j < i; ++j) FUZZ_CHECK(igates[i] != igates[j]);
        bool cut = false;
        for (const std::string_view line : lines) cut = cut || holds(line, igates[i]);
        FUZZ_CHECK(cut);
    }
}

// For 3 health, 1 cpu and 0 psk records, the line must read "T: 3 | S: 1 | PSK: 0".
void CheckStatistics(const Workspace& ws) {
    const int h = ws.HealthCount(), c = ws.CpuCount(), p = ws.PskCount();
    // Empty only while nothing was counted or reset yet.
    if (ws.StatisticsLine().empty()) {
        FUZZ_CHECK(h == 0 && c == 0 && p == 0);
        return;
    }
    const std::string expected =
        "T: " + std::to_string(h) + " | S: " + std::to_string(c) + " | PSK: " + std::to_string(p);
    FUZZ_CHECK(ws.StatisticsLine() == expected);
}

// Exports the workspace to JSON, parses it back and checks that each list has as many elements as
// the workspace holds. at() throws when a key is missing, so an absent section also ends the run.
void CheckJson(const Workspace& ws) {
    std::ostringstream out;
    WriteWorkspaceJson(ws, out);
    // parse() rejects malformed JSON and invalid UTF-8 by throwing.
    const nlohmann::json j = nlohmann::json::parse(out.str());
    FUZZ_CHECK(j.at("counts").at("health") == ws.HealthCount());
    FUZZ_CHECK(j.at("counts").at("cpu") == ws.CpuCount());
    FUZZ_CHECK(j.at("counts").at("psk") == ws.PskCount());
    FUZZ_CHECK(j.at("health").size() == static_cast<std::size_t>(ws.HealthCount()));
    FUZZ_CHECK(j.at("cpu").size() == static_cast<std::size_t>(ws.CpuCount()));
    FUZZ_CHECK(j.at("psk").size() == static_cast<std::size_t>(ws.PskCount()));
    FUZZ_CHECK(j.at("raw_lines").size() == static_cast<std::size_t>(ws.RawLineList.count()));
    FUZZ_CHECK(j.at("igates").size() == static_cast<std::size_t>(ws.IGateList.count()));
    FUZZ_CHECK(j.at("position_reports").size() == static_cast<std::size_t>(ws.PositionReportList.count()));
    FUZZ_CHECK(j.at("sat_positions").size() == static_cast<std::size_t>(ws.SatPositionList.count()));
    FUZZ_CHECK(j.at("statistics") == ws.StatisticsLine());  // ASCII only
}

}  // namespace kavrell::fuzz
