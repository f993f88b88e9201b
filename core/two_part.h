// Decoding a large file in two parts at once. The part from a cut near the
// middle on is decoded on a second thread into a workspace of its own and
// appended when both parts are done. Lines (and KISS frames after a full
// metadata frame) decode the same wherever they stand, so the result is
// exactly that of one pass over the whole file.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

#include "workspace.h"

namespace kavrell {

// Files of at least this many bytes are decoded in two parts.
inline constexpr std::uint64_t kTwoPartSize = std::uint64_t{8} << 20;

// The byte count of the file at `path` when it is a regular file; 0 otherwise.
std::uint64_t RegularFileSize(const std::string& path);

// Thrown inside a part that was asked to stop.
struct PartStopped {};

class LaterPart {
public:
    using Decode = std::function<void(Workspace& ws, std::stop_token stop)>;
    // Starts `decode` on a second thread with a workspace of its own.
    explicit LaterPart(Decode decode);
    // Asks the part to stop and waits for it.
    ~LaterPart() = default;
    LaterPart(const LaterPart&) = delete;
    LaterPart& operator=(const LaterPart&) = delete;

    // Waits until the part is done, calling `whileWaiting` every 10 ms or so.
    void wait(const std::function<void()>& whileWaiting = {});
    // After wait(): appends what the part decoded to `ws` as if `ws` had
    // decoded it, or rethrows what the part threw.
    void appendTo(Workspace& ws);

private:
    Workspace m_ws;
    std::exception_ptr m_error;
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
    std::jthread m_thread;  // last: joined before the members above go
};

}  // namespace kavrell
