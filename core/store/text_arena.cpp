// SPDX-License-Identifier: GPL-3.0-or-later
// TextArena.
#include "core/store/text_arena.h"

#include <algorithm>
#include <cstring>

namespace kavrell {

// The handle packs the chunk's index into the high 32 bits and the offset in that chunk into the
// low 32: offset 100 in chunk 2 gives (2 << 32) | 100.
char* TextArena::allocate(std::size_t size, Handle& h) {
    // A new chunk is started when there is none or the last one has less room than `size`; what
    // was left in the old chunk stays unused.
    if (m_chunks.empty() || m_chunks.back().block.size() - m_chunks.back().used < size) {
        // Chunks grow from small to large, so a small workspace stays small.
        const std::size_t next =
            m_chunks.empty() ? kFirstChunkSize : std::min(kChunkSize, m_chunks.back().block.size() * 2);
        // Sizes double from 4 KiB up to 4 MiB, and std::max gives a larger request a chunk of
        // exactly its own size.
        m_chunks.push_back({MemoryBlock(std::max(next, size)), 0});
    }
    Chunk& chunk = m_chunks.back();
    h = (static_cast<Handle>(m_chunks.size() - 1) << 32) | chunk.used;
    char* const at = chunk.block.data() + chunk.used;
    chunk.used += size;
    return at;
}

TextArena::Handle TextArena::append(const std::string_view* texts, std::size_t count) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += texts[i].size();
    Handle h;
    char* out = allocate(total, h);
    for (std::size_t i = 0; i < count; ++i) {
        if (!texts[i].empty()) std::memcpy(out, texts[i].data(), texts[i].size());
        out += texts[i].size();
    }
    return h;
}

TextArena::Handle TextArena::appendCounted(const std::string_view* texts, std::size_t count) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < count; ++i) total += texts[i].size();
    Handle h;
    // Room is taken for the longest length prefix, 10 bytes, since the prefix's own size is known
    // only once it is written.
    char* const start = allocate(kMaxLengthSize + total, h);
    char* out = start;
    PutLength(out, total);
    for (std::size_t i = 0; i < count; ++i) {
        if (!texts[i].empty()) std::memcpy(out, texts[i].data(), texts[i].size());
        out += texts[i].size();
    }
    // The prefix bytes not used go back: for 5 bytes of text the length takes 1 byte, 15 were
    // taken, 6 were written, so 9 return.
    giveBack(kMaxLengthSize + total - static_cast<std::size_t>(out - start));
    return h;
}

void TextArena::clear() { m_chunks.clear(); }

void TextArena::rewind(Handle h) {
    const std::size_t chunk = h >> 32;
    if (chunk >= m_chunks.size()) return;
    m_chunks.erase(m_chunks.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, m_chunks.end());
    // Chunks after the handle's chunk are dropped and the handle's chunk keeps only the bytes
    // before the handle's offset.
    m_chunks.back().used = h & 0xFFFFFFFFu;
}

TextArena::Handle TextArena::takeChunks(TextArena&& later) {
    // Adding this to a handle of `later` raises its chunk index by our chunk count and leaves its
    // offset as it was.
    const Handle shift = static_cast<Handle>(m_chunks.size()) << 32;
    for (Chunk& c : later.m_chunks) m_chunks.push_back(std::move(c));
    later.m_chunks.clear();
    return shift;
}

}  // namespace kavrell
