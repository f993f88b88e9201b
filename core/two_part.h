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
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

#include "file_reader.h"
#include "workspace.h"

namespace kavrell {

// Files of at least this many bytes are decoded in two parts.
inline constexpr std::uint64_t kTwoPartSize = std::uint64_t{8} << 20;

// Where the later part of the open `file` starts: `find` looks at the first
// block of the file from its middle on (1 MiB at most) and gives the place
// of the cut in it. The size is that of the open file when it was opened,
// and the block is read from that same file, whatever its path names by
// now. None when the file is not a regular file of at least `twoPartSize`
// bytes, when `find` gives none, or when the cut would be the end of the
// file.
std::optional<std::uint64_t> FindCut(const BlockFile& file, std::uint64_t twoPartSize,
                                     const std::function<std::optional<std::size_t>(std::string_view block)>& find);

class LaterPart {
public:
    // Decodes the part into `ws`; returns early, with what it decoded so
    // far, once `stop` is requested.
    using Decode = std::function<void(Workspace& ws, std::stop_token stop)>;
    // Starts `decode` on a second thread with a workspace of its own.
    explicit LaterPart(Decode decode);
    // Asks the part to stop and waits for it.
    ~LaterPart() = default;
    LaterPart(const LaterPart&) = delete;
    LaterPart& operator=(const LaterPart&) = delete;

    // Waits until the part is done, calling `whileWaiting` every 10 ms or
    // so. False, without waiting any longer, when `whileWaiting` says not to
    // go on: the part is then dropped.
    [[nodiscard]] bool wait(const std::function<bool()>& whileWaiting = {});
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
