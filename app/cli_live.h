// SPDX-License-Identifier: GPL-3.0-or-later
// kavrell-cli's live session: --tnc / --tnc-serial.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/read/live_session.h"
#include "core/store/workspace.h"
#include "files/output/live_recording.h"

namespace kavrell {

// The longest --for: 366 days, in seconds.
inline constexpr double kLongestSessionSeconds = 366.0 * 24 * 3600;

struct LiveOptions {
    std::string target;  // HOST:PORT, or DEVICE[:BAUD] with `serial`
    bool serial = false;
    std::optional<double> forSeconds;    // --for: retry until the time is over
    LiveRecording* recording = nullptr;  // --record
    bool quiet = false;                  // no status texts
    // Whether an output has failed (a JSON-lines write): the session ends
    // within a second of it.
    std::function<bool()> outputFailed;
};

// Why `text` is not a usable --tnc (HOST:PORT) or --tnc-serial
// (DEVICE[:BAUD]) target; the empty text when it is.
std::string TncTargetProblem(const std::string& text, bool serial);
// Why `text` is not a usable --for: a finite number of seconds above 0 and
// at most 366 days; the empty text when it is.
std::string SessionSecondsProblem(const std::string& text);

// Connects and decodes frames as they arrive until the peer closes the
// connection, the time is over, an output fails, or SIGINT/SIGTERM arrives.
// Status texts go to standard error. False (after a message) when the
// target is malformed, the session never connected, the recording could
// not be written, or an output failed.
bool RunLiveSession(Workspace& ws, const LiveOptions& options);

}  // namespace kavrell
