// SPDX-License-Identifier: GPL-3.0-or-later
// The six export files: health and PSK tables, solar letters, position
// reports, predicted against reported positions, and the IGates.
#pragma once

#include <string>

#include "core/base/platform.h"
#include "core/store/workspace.h"

namespace kavrell {

enum class ExportKind { Telemetry, Psk, Solar, Position, SatPosition, IGate };

inline constexpr ExportKind kAllExports[] = {ExportKind::Telemetry, ExportKind::Psk,         ExportKind::Solar,
                                             ExportKind::Position,  ExportKind::SatPosition, ExportKind::IGate};

const char* ExportFileName(ExportKind kind);

// The file's whole text: Windows-1252, CR LF after every line.
std::string ExportText(const Workspace& ws, ExportKind kind);

// Writes the export into `folder` (joined with "/") and sets StatusLine as
// the command does. A file that cannot be written is reported in a message
// box naming the path and the reason; StatusLine then reads
// path + " could not be written". Temporary files that a killed run left in
// the folder are removed first. Returns whether the file was written.
bool RunExport(Workspace& ws, Platform& platform, ExportKind kind, const std::string& folder);

// The six export commands, as their menu items and buttons call them.
using ExportCommand = bool (*)(Workspace& ws, Platform& platform, const std::string& folder);
inline bool ExportTelemetryCsv(Workspace& ws, Platform& p, const std::string& folder) {
    return RunExport(ws, p, ExportKind::Telemetry, folder);
}
inline bool ExportPskCsv(Workspace& ws, Platform& p, const std::string& folder) {
    return RunExport(ws, p, ExportKind::Psk, folder);
}
inline bool ExportSolarFile(Workspace& ws, Platform& p, const std::string& folder) {
    return RunExport(ws, p, ExportKind::Solar, folder);
}
inline bool ExportPositionFile(Workspace& ws, Platform& p, const std::string& folder) {
    return RunExport(ws, p, ExportKind::Position, folder);
}
inline bool ExportSatPositionFile(Workspace& ws, Platform& p, const std::string& folder) {
    return RunExport(ws, p, ExportKind::SatPosition, folder);
}
inline bool ExportIGateFile(Workspace& ws, Platform& p, const std::string& folder) {
    return RunExport(ws, p, ExportKind::IGate, folder);
}

}  // namespace kavrell
