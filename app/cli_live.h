// kavrell-cli's live session: --tnc / --tnc-serial.
#pragma once

#include <optional>
#include <string>

#include "core/live_session.h"
#include "core/workspace.h"

namespace kavrell {

struct LiveOptions {
    std::string target;                 // HOST:PORT, or DEVICE[:BAUD] with `serial`
    bool serial = false;
    std::optional<double> forSeconds;   // --for: retry until the time is over
    LiveRecording* recording = nullptr; // --record
    bool quiet = false;                 // no status texts
};

// Connects and decodes frames as they arrive until the peer closes the
// connection, the time is over, or SIGINT/SIGTERM arrives. Status texts go
// to standard error. False (after a message) when the target is malformed
// or, without --for, the connection is refused.
bool RunLiveSession(Workspace& ws, const LiveOptions& options);

}  // namespace kavrell
