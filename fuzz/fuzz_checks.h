// SPDX-License-Identifier: GPL-3.0-or-later
// Invariants shared by the fuzz targets: a model of what DecodeLine stores
// for each line it is given, checked against the Workspace after every
// input. A broken invariant aborts, so libFuzzer keeps the input.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/store/workspace.h"
#include "tests/recording_platform.h"

namespace kavrell::fuzz {

[[noreturn]] void Fail(const char* what, const char* file, int line);

#define FUZZ_CHECK(cond)                                               \
    do {                                                               \
        if (!(cond)) ::kavrell::fuzz::Fail(#cond, __FILE__, __LINE__); \
    } while (0)

using test::RecordingPlatform;

// The time text DecodeLine derives from a line's stamp ("" without one).
std::string LineTime(std::string_view line);

// The lines at CR LF, as the paste box is cut (no pieces for an empty text).
std::vector<std::string_view> PasteLines(std::string_view text);

// Checks, for the lines DecodeLine saw on a fresh (or freshly reset) set of
// counts, in order: the record counts, each record's frame cut from its line
// and its time text, the raw lines, the position reports and the IGates.
// `rawBefore` and `reportsBefore` are the list counts before the lines.
// `senders`, where given, holds each line's sender as its frame's AX.25
// header named it; otherwise a line's own header tells.
void CheckLines(const Workspace& ws, const std::vector<std::string_view>& lines, int rawBefore = 0,
                int reportsBefore = 0, const std::vector<std::string>* senders = nullptr);
// Whether a sender's call sign is the satellite's: "PSAT" or "PSAT-0" to "PSAT-15".
bool SatelliteCall(std::string_view call);

// StatisticsLine as composed from the counts; "" only while no frame has
// been counted and no load has reset the counts.
void CheckStatistics(const Workspace& ws);

// The JSON of the workspace parses and agrees with the counts and lists.
void CheckJson(const Workspace& ws);

}  // namespace kavrell::fuzz
