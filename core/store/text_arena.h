// SPDX-License-Identifier: GPL-3.0-or-later
// TextArena: texts stored back to back in large chunks, which the record
// stores and the text lists keep their texts in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/memory_block.h"

namespace kavrell {

// Lengths in an arena's bytes as LEB128: seven bits a byte, low bits first,
// the high bit set on every byte but the last. Small lengths take one byte.
inline constexpr std::size_t kMaxLengthSize = 10;  // of 64 bits
inline void PutLength(char*& out, std::uint64_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<char>(v);
}
inline std::uint64_t GetLength(const char*& in) {
    std::uint64_t v = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*in++);
        v |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return v;
    }
}

// Texts stored back to back in large chunks: no reallocation copies the
// texts already stored, and no text costs a heap block of its own.
class TextArena {
public:
    using Handle = std::uint64_t;
    // Stores `count` texts contiguously; gives the handle of the first.
    Handle append(const std::string_view* texts, std::size_t count);
    Handle append(std::string_view text) { return append(&text, 1); }
    // The same as one text that knows its length: it is stored before the
    // text, and the handle alone reads it back (getCounted).
    Handle appendCounted(const std::string_view* texts, std::size_t count);
    std::string_view getCounted(Handle h) const {
        const char* in = data(h);
        const std::uint64_t length = GetLength(in);
        return std::string_view(in, length);
    }
    // Room for `size` bytes, contiguous, to be written at once: the handle
    // of the first in `h`.
    char* allocate(std::size_t size, Handle& h);
    // Gives back the last `size` bytes of the last allocation, unused.
    void giveBack(std::size_t size) { m_chunks.back().used -= size; }
    const char* data(Handle h) const { return m_chunks[h >> 32].block.data() + (h & 0xFFFFFFFFu); }
    char* data(Handle h) { return m_chunks[h >> 32].block.data() + (h & 0xFFFFFFFFu); }
    std::string_view get(Handle h, std::uint64_t length) const { return std::string_view(data(h), length); }
    void clear();
    // Drops the texts from handle `h` on (texts stored after it included).
    void rewind(Handle h);
    // Takes over the chunks of `later`; gives what to add to its handles
    // (see moved()).
    Handle takeChunks(TextArena&& later);
    static Handle moved(Handle h, Handle shift) { return h + shift; }

private:
    static constexpr std::size_t kFirstChunkSize = std::size_t{4} << 10;
    static constexpr std::size_t kChunkSize = std::size_t{4} << 20;
    struct Chunk {
        MemoryBlock block;
        std::size_t used = 0;
    };
    std::vector<Chunk> m_chunks;
};

}  // namespace kavrell
