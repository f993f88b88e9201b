// SPDX-License-Identifier: GPL-3.0-or-later
// DecodeInTwoParts: the cut, the second thread of a load in two parts, and
// the merge of its workspace into the caller's.
#include "core/read/two_part.h"

#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

namespace kavrell {

namespace {

// The part of a file from the cut on, decoded on a second thread with a
// workspace of its own.
class LaterPart {
public:
    // Decodes the part into `ws`; returns early, with what it decoded so
    // far, once `stop` is requested.
    using Decode = std::function<void(Workspace& ws, std::stop_token stop)>;
    // With `keepOrder`, the part notes the group of each record it stores,
    // so that they are reported in the order one pass stores them.
    LaterPart(Decode decode, bool keepOrder);
    // Asks the part to stop and waits for it.
    ~LaterPart() = default;
    LaterPart(const LaterPart&) = delete;
    LaterPart& operator=(const LaterPart&) = delete;

    // Waits until the part is done, calling `whileWaiting` every 10 ms or
    // so. False, without waiting any longer, when `whileWaiting` says not to
    // go on: the part is then dropped.
    [[nodiscard]] bool wait(const std::function<bool()>& whileWaiting);
    // After wait(): appends what the part decoded to `ws` as if `ws` had
    // decoded it, or rethrows what the part threw.
    void appendTo(Workspace& ws);

private:
    Workspace m_ws;
    std::vector<ChannelGroup> m_order;  // with keepOrder: the group of each record stored
    std::exception_ptr m_error;
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    bool m_done = false;
    std::jthread m_thread;  // last: joined before the members above go
};

LaterPart::LaterPart(Decode decode, bool keepOrder) {
    if (keepOrder) m_ws.RecordStored = [this](ChannelGroup group, int) { m_order.push_back(group); };
    m_thread = std::jthread([this, decode = std::move(decode)](std::stop_token stop) {
        // An allocation that fails here fails the load on the calling
        // thread, where it is reported.
        try {
            decode(m_ws, stop);
        } catch (...) {
            m_error = std::current_exception();
        }
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_doneChanged.notify_all();
    });
}

bool LaterPart::wait(const std::function<bool()>& whileWaiting) {
    std::unique_lock lock(m_mutex);
    while (!m_done) {
        if (m_doneChanged.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_done; })) break;
        lock.unlock();
        if (!whileWaiting()) return false;
        lock.lock();
    }
    return true;
}

// A text of the line at hand is "last one wins": the later part's text is
// taken only when the later part wrote one.
void takeIfWritten(bool written, std::string& to, std::string& from, bool& toWritten) {
    if (!written) return;
    to = std::move(from);
    toWritten = true;
}

void LaterPart::appendTo(Workspace& ws) {
    if (m_error) std::rethrow_exception(m_error);
    const Workspace::LineAtHandWrites& later = m_ws.LineAtHandWritten;
    Workspace::LineAtHandWrites& written = ws.LineAtHandWritten;
    takeIfWritten(later.currentTime, ws.CurrentTime, m_ws.CurrentTime, written.currentTime);
    takeIfWritten(later.stateLine, ws.StateLine, m_ws.StateLine, written.stateLine);
    for (std::size_t i = 0; i < 3; ++i)
        takeIfWritten(later.bulletins[i], ws.BulletinText[i], m_ws.BulletinText[i], written.bulletins[i]);
    m_ws.RecordStored = nullptr;
    ws.AppendDecoded(std::move(m_ws), m_order);
}

}  // namespace

std::optional<std::uint64_t> FindCut(const BlockFile& file, std::uint64_t twoPartSize,
                                     const std::function<std::optional<std::size_t>(std::string_view block)>& find) {
    const std::uint64_t size = file.sizeWhenOpened();
    if (!file.isRegular() || size < twoPartSize || size < 2) return std::nullopt;
    BlockFile middle;
    if (!middle.openSame(file, size / 2)) return std::nullopt;
    middle.limit(size);
    const std::optional<std::size_t> at = find(middle.block());
    if (!at || size / 2 + *at >= size) return std::nullopt;
    return size / 2 + *at;
}

std::optional<std::uint64_t> FindCut(const std::string& path, std::uint64_t twoPartSize,
                                     const std::function<std::optional<std::size_t>(std::string_view block)>& find) {
    BlockFile file;
    if (!file.open(path)) return std::nullopt;
    return FindCut(file, twoPartSize, find);
}

std::optional<std::size_t> CutAfterLineEnd(std::string_view block) {
    const std::size_t lf = block.find('\n');
    if (lf == std::string_view::npos) return std::nullopt;
    return lf + 1;
}

ReadEnd DecodeInTwoParts(Workspace& ws, BlockFile& file, std::uint64_t twoPartSize, PartReader& reader) {
    // The later part reads the file opened here, never the path again.
    const std::optional<std::uint64_t> cut =
        FindCut(file, twoPartSize, [&reader](std::string_view block) { return reader.cutIn(block); });
    if (!cut) return reader.readFirst(ws, file, file.sizeWhenOpened());
    file.limit(*cut);
    std::optional<Failure> laterFailure;
    LaterPart later(
        [&file, &reader, &laterFailure, from = *cut](Workspace& lw, std::stop_token stop) {
            BlockFile rest;
            if (!rest.openSame(file, from)) laterFailure = rest.error();
            else laterFailure = reader.readLater(lw, rest, std::move(stop));
        },
        static_cast<bool>(ws.RecordStored));
    // With two parts, the later one is read at the same pace on its own thread.
    ReadEnd end = reader.readFirst(ws, file, *cut);
    // A failure stops the file where it happened, as in one pass: the later
    // part is then stopped and dropped, as it is when the load stops.
    if (end.stopped || end.failure) return end;
    if (!later.wait([&reader] { return reader.whileWaiting(); })) return ReadEnd{.stopped = true, .failure = {}};
    later.appendTo(ws);
    end.failure = std::move(laterFailure);
    return end;
}

LoadOutcome ReadFileInTwoParts(Workspace& ws, Platform& platform, const std::string& path, std::uint64_t twoPartSize,
                               PartReader& reader) {
    std::optional<Failure> failure;
    {
        BlockFile file;
        if (!file.open(path)) {
            ReportOpenError(platform, path, file.error().code, file.error().text);
            return LoadOutcome::Finished;
        }
        reader.opened(ws);
        ReadEnd end = WhileReading(
            path, [&] { return DecodeInTwoParts(ws, file, reader.cuttable(file) ? twoPartSize : UINT64_MAX, reader); });
        reader.decoded(ws);
        if (end.stopped) return LoadOutcome::Stopped;
        failure = std::move(end.failure);
    }  // the file is closed before anything is reported
    if (failure) {
        ReportOpenError(platform, path, failure->code, failure->text + reader.failureNote());
        return LoadOutcome::Finished;
    }
    platform.LoadEnded();
    reader.ended(ws, platform, path);
    return LoadOutcome::Finished;
}

}  // namespace kavrell
