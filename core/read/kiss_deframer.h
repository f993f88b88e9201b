// SPDX-License-Identifier: GPL-3.0-or-later
// KISS framing (K9NG/KA9Q): FEND 0xC0 delimits frames, FESC 0xDB escapes FEND
// as FESC TFEND (0xDC) and FESC as FESC TFESC (0xDD). The one place that
// knows these bytes: the KISS log reader, the cut finder of large logs, the
// live input and the recording all frame and unframe through here.
//
// The deframer is fed a stream chunk by chunk, like the line cutter, and
// hands out every frame's content (command byte first, unescaped):
// - every FEND delimits: the FEND that closes one frame also opens the next;
// - bytes before the first FEND of the stream belong to no frame;
// - a frame without content (FEND FEND) is skipped;
// - an FESC followed by a byte other than TFEND or TFESC is the protocol's
//   error after which "no action is taken and frame assembly continues": both
//   bytes are dropped, except that an FEND after an FESC still ends the frame;
// - the end of the stream ends a frame at hand; a last FESC is dropped;
// - a content of more than 511 bytes is no frame of any TNC: feedDropping()
//   drops it up to the next FEND, as a TNC resynchronises, and goes on; the
//   KISS log reader and the live input both read that way and count the
//   frames dropped.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "core/base/byte_search.h"

namespace kavrell {

namespace kiss {
inline constexpr unsigned char kFend = 0xC0;
inline constexpr unsigned char kFesc = 0xDB;
inline constexpr unsigned char kTfend = 0xDC;
inline constexpr unsigned char kTfesc = 0xDD;
// The longest frame content (command byte included) a receiver's log holds.
inline constexpr std::size_t kMaxContent = 511;
// The low nibble of the command byte: 0 a data frame, 9 our receivers'
// metadata; the high nibble is the TNC's port.
inline constexpr unsigned char kDataCommand = 0x00;
inline constexpr unsigned char kMetadataCommand = 0x09;
}  // namespace kiss

// Appends one KISS frame to `out`: FEND, `content` escaped, FEND.
void AppendKissFrame(std::string& out, std::string_view content);

class KissDeframer {
public:
    enum class Outcome {
        Done,     // every byte was used
        Stopped,  // the frame handler asked to stop, after the frame's FEND
        TooLong,  // a frame grew past kMaxContent; dropFrame() to go on
    };
    struct Result {
        std::size_t used;  // bytes of the chunk taken
        Outcome outcome;
    };

    // Feeds the next bytes of the stream. `onFrame(std::string_view content)`
    // is called for every frame with content, the view valid during the call
    // only; it returns false to stop.
    template <class OnFrame>
    Result feed(std::string_view bytes, OnFrame&& onFrame);

    // feed() that drops every frame growing past kMaxContent up to the next
    // FEND and goes on, calling `onTooLong()` once for each. Done when every
    // byte was used, or Stopped as feed() is.
    template <class OnFrame, class OnTooLong>
    Result feedDropping(std::string_view bytes, OnFrame&& onFrame, OnTooLong&& onTooLong) {
        std::size_t used = 0;
        for (;;) {
            const Result r = feed(bytes.substr(used), onFrame);
            used += r.used;
            if (r.outcome != Outcome::TooLong) return {used, r.outcome};
            onTooLong();
            dropFrame();
        }
    }

    // The end of the stream: a frame at hand ends (a pending FESC is
    // dropped). Returns what the handler returned, true when no frame was at
    // hand.
    template <class OnFrame>
    bool finish(OnFrame&& onFrame) {
        const bool had = m_inFrame && m_size > 0 && !m_dropping;
        const std::size_t size = m_size;
        reset();
        if (!had) return true;
        return onFrame(std::string_view(m_content.data(), size));
    }

    // After TooLong: the rest of the frame at hand is dropped up to the next
    // FEND, which opens the next frame.
    void dropFrame() {
        m_size = 0;
        m_escape = false;
        m_dropping = true;
    }

    // Whether a frame is open (an FEND has been seen and not every byte
    // after it dropped).
    bool inFrame() const { return m_inFrame && !m_dropping; }
    // Bytes of the frame at hand so far.
    std::size_t pending() const { return m_size; }

    void reset() {
        m_size = 0;
        m_inFrame = false;
        m_escape = false;
        m_dropping = false;
    }

private:
    bool store(const char* bytes, std::size_t count) {
        if (count > kiss::kMaxContent - m_size) return false;
        std::memcpy(m_content.data() + m_size, bytes, count);
        m_size += count;
        return true;
    }

    std::array<char, kiss::kMaxContent> m_content{};
    std::size_t m_size = 0;
    bool m_inFrame = false;
    bool m_escape = false;
    bool m_dropping = false;
};

template <class OnFrame>
KissDeframer::Result KissDeframer::feed(std::string_view bytes, OnFrame&& onFrame) {
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    const auto used = [begin](const char* at) { return static_cast<std::size_t>(at - begin); };
    constexpr char fend = static_cast<char>(kiss::kFend);
    constexpr char fesc = static_cast<char>(kiss::kFesc);

    // Ends the frame at hand at an FEND; the FEND opens the next one.
    const auto close = [this, &onFrame]() {
        if (m_size == 0) return true;
        const std::size_t size = m_size;
        m_size = 0;
        return static_cast<bool>(onFrame(std::string_view(m_content.data(), size)));
    };

    while (p < end) {
        if (!m_inFrame || m_dropping) {
            p = FindByte(p, end, fend);
            if (p == end) return {used(end), Outcome::Done};
            ++p;
            m_inFrame = true;
            m_dropping = false;
            continue;
        }
        if (m_escape) {
            m_escape = false;
            const auto b = static_cast<unsigned char>(*p);
            if (b == kiss::kFend) {
                ++p;
                if (!close()) return {used(p), Outcome::Stopped};
            } else if (b == kiss::kTfend || b == kiss::kTfesc) {
                const char unescaped = static_cast<char>(b == kiss::kTfend ? kiss::kFend : kiss::kFesc);
                if (!store(&unescaped, 1)) return {used(p), Outcome::TooLong};
                ++p;
            } else {
                ++p;  // FESC and this byte are both dropped
            }
            continue;
        }
        const char* special = FindEitherByte(p, end, fend, fesc);
        const auto count = static_cast<std::size_t>(special - p);
        if (m_size == 0 && special != end && *special == fend && count <= kiss::kMaxContent) {
            // A whole frame without escapes in the chunk: handed out in place.
            const std::string_view content(p, count);
            p = special + 1;
            if (count != 0 && !onFrame(content)) return {used(p), Outcome::Stopped};
            continue;
        }
        if (!store(p, count)) return {used(p), Outcome::TooLong};
        if (special == end) return {used(end), Outcome::Done};
        p = special + 1;
        if (*special == fesc) {
            m_escape = true;
        } else if (!close()) {
            return {used(p), Outcome::Stopped};
        }
    }
    return {used(end), Outcome::Done};
}

}  // namespace kavrell
