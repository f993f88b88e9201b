// SPDX-License-Identifier: GPL-3.0-or-later
// One line through DecodeLine on a fresh Workspace.
#include <cstddef>
#include <cstdint>

#include "core/decode/decoder.h"
#include "fuzz/fuzz_checks.h"

using namespace kavrell;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    Workspace ws;
    DecodeLine(ws, line);

    // CurrentTime must be the line's own stamp as LineTime rebuilds it, or empty when the line
    // does not start with "20".
    FUZZ_CHECK(ws.CurrentTime == fuzz::LineTime(line));
    fuzz::CheckLines(ws, {line});
    fuzz::CheckStatistics(ws);
    fuzz::CheckJson(ws);
    return 0;
}
