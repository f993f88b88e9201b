// TextArena: texts stored back to back in large chunks, which the record
// stores and the text lists keep their texts in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "memory_block.h"

namespace kavrell {

// Texts stored back to back in large chunks: no reallocation copies the
// texts already stored, and no text costs a heap block of its own.
class TextArena {
public:
    using Handle = std::uint64_t;
    // Stores `count` texts contiguously; gives the handle of the first.
    Handle append(const std::string_view* texts, std::size_t count);
    Handle append(std::string_view text) { return append(&text, 1); }
    // Room for `size` bytes, contiguous, to be written at once: the handle
    // of the first in `h`.
    char* allocate(std::size_t size, Handle& h);
    // Gives back the last `size` bytes of the last allocation, unused.
    void giveBack(std::size_t size) { m_chunks.back().used -= size; }
    const char* data(Handle h) const { return m_chunks[h >> 32].block.data() + (h & 0xFFFFFFFFu); }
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
