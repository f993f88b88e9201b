// SPDX-License-Identifier: GPL-3.0-or-later
// Export files. Every line ends with CR LF; fields are separated by ";".
#include "files/exports.h"

#include <optional>

#include "files/output/atomic_file.h"
#include "core/decode/decoder.h"
#include "core/base/text.h"

namespace kavrell {

namespace {

constexpr std::string_view kEol = "\r\n";

void recordTable(std::string& out, const Workspace& ws, ChannelGroup group, bool withTime) {
    const std::span<const Channel> channels = ChannelsOf(group);
    if (withTime) out.append("utc;");
    for (const Channel c : channels) out.append(InfoOf(c).caption).append(";");
    out.append(kEol);
    const RecordStore& store = ws.store(group);
    for (int n = 1; n <= store.count(); ++n) {
        if (withTime) {
            store.appendTimeText(n, out);
            out.append(";");
        }
        for (const Channel c : channels) out.append(FixedText(store.value(n, c), 2, ws.DecimalMark)).append(";");
        out.append(kEol);
    }
}

// Letters of every CPU frame, then the last frame's letters as 24 rows of
// x;y;z values, the triples the solar chart draws.
void solarFile(std::string& out, const Workspace& ws) {
    const RecordStore& cpu = ws.CpuRecords;
    for (int n = 1; n <= cpu.count(); ++n) {
        const std::string_view letters = cpu.solarLetters(n);
        if (letters.empty()) continue;
        cpu.appendTimeText(n, out);
        out.append(" | ").append(letters).append(kEol);
    }
    const std::string_view s = cpu.solarLetters(cpu.count());
    for (int i = 0; i < 24; ++i) {
        for (int j = 1; j <= 3; ++j) {
            const int v = DecodeLetter(*SubText(s, 3 * i + j, 1));
            out.append(NumberText(v, ws.DecimalMark)).append(";");
        }
        out.append(kEol);
    }
}

// One line per position report: date and time (the time text without
// " UTC"), latitude and longitude in signed decimal degrees (south and west
// negative; empty where the report's position does not read), 0, orbit and
// minute as the entry holds them, e.g. for "!4002.38N/01444.35E- PSAT
// W3ADO-1 s#471104": "2017/05/17 21:00:40;40.0397;14.7392;0;4711;04".
void positionFile(std::string& out, const Workspace& ws) {
    const PositionLog& log = ws.Positions;
    for (int i = 0; i < log.count(); ++i) {
        const PositionLog::Parts e = log.parts(i);
        out.append(*SubText(e.time, 1, 19)).append(";");
        if (const std::optional<GeoPoint> at = log.reported(i)) {
            out.append(FixedText(at->latitude, 4, ws.DecimalMark)).append(";");
            out.append(FixedText(at->longitude, 4, ws.DecimalMark)).append(";");
        } else {
            out.append(";;");
        }
        out.append("0;").append(e.orbit).append(";").append(e.minute).append(kEol);
    }
}

void listFile(std::string& out, const TextList& list) {
    for (int i = 0; i < list.count(); ++i) out.append(list.at(i)).append(kEol);
}

}  // namespace

const char* ExportFileName(ExportKind kind) {
    switch (kind) {
    case ExportKind::Telemetry: return "psat_telemetry.csv";
    case ExportKind::Psk: return "psat_psk_telemetry.csv";
    case ExportKind::Solar: return "psat_solar.csv";
    case ExportKind::Position: return "psat_pos.txt";
    case ExportKind::SatPosition: return "psat_pos_vs_tlm.txt";
    case ExportKind::IGate: return "igates.txt";
    }
    return "";
}

std::string ExportText(const Workspace& ws, ExportKind kind) {
    std::string out;
    switch (kind) {
    case ExportKind::Telemetry: recordTable(out, ws, ChannelGroup::Health, true); break;
    case ExportKind::Psk: recordTable(out, ws, ChannelGroup::Psk, false); break;
    case ExportKind::Solar: solarFile(out, ws); break;
    case ExportKind::Position: positionFile(out, ws); break;
    case ExportKind::SatPosition: listFile(out, ws.SatPositionList); break;
    case ExportKind::IGate:
        for (const std::string& e : ws.IGateList.items()) out.append(e).append(kEol);
        break;
    }
    return out;
}

bool RunExport(Workspace& ws, Platform& platform, ExportKind kind, const std::string& folder) {
    const std::string path = folder + "/" + ExportFileName(kind);
    RemoveStaleTemporaryFiles(folder);
    if (!WriteFileReported(platform, path, ExportText(ws, kind), &ws.StatusLine)) return false;
    switch (kind) {
    case ExportKind::Telemetry:
    case ExportKind::Psk:
    case ExportKind::Solar: ws.StatusLine = path + " has been written"; break;
    case ExportKind::Position: ws.StatusLine = path + " has been written."; break;
    case ExportKind::SatPosition:
    case ExportKind::IGate: break;
    }
    return true;
}

}  // namespace kavrell
