// The second thread of a load in two parts.
#include "two_part.h"

#include <chrono>
#include <string>

#include "file_reader.h"

namespace kavrell {

namespace {

// The texts of the line at hand are "last one wins": the later part's value
// is taken only when it set one. They start out as a text no decoding can
// produce (text lines hold no line end, KISS lines are shorter than this).
const std::string& unset() {
    static const std::string text(1024, '\n');
    return text;
}

void takeIfSet(std::string& to, std::string& from) {
    if (from != unset()) to = std::move(from);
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

LaterPart::LaterPart(Decode decode) {
    for (std::string* t :
         {&m_ws.CurrentTime, &m_ws.StateLine, &m_ws.BulletinText[0], &m_ws.BulletinText[1], &m_ws.BulletinText[2]})
        *t = unset();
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
        if (!whileWaiting) {
            m_doneChanged.wait(lock, [this] { return m_done; });
            break;
        }
        if (m_doneChanged.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_done; })) break;
        lock.unlock();
        if (!whileWaiting()) return false;
        lock.lock();
    }
    return true;
}

void LaterPart::appendTo(Workspace& ws) {
    if (m_error) std::rethrow_exception(m_error);
    takeIfSet(ws.CurrentTime, m_ws.CurrentTime);
    takeIfSet(ws.StateLine, m_ws.StateLine);
    for (std::size_t i = 0; i < 3; ++i) takeIfSet(ws.BulletinText[i], m_ws.BulletinText[i]);
    ws.AppendDecoded(std::move(m_ws));
}

}  // namespace kavrell
