// SPDX-License-Identifier: GPL-3.0-or-later
// Fast searches over byte ranges, 16 bytes at a time where the processor
// has SSE2 (every x86-64 does), byte by byte elsewhere.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavrell {

// The first byte in [p, end) equal to `a` or `b`; `end` when there is none.
inline const char* FindEitherByte(const char* p, const char* end, char a, char b) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    const __m128i vb = _mm_set1_epi8(b);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (*p == a || *p == b) return p;
    return end;
}

// The first byte in [p, end) equal to `a`; `end` when there is none. Inline,
// for the short fields of a line where a library call costs more than the
// search.
inline const char* FindByte(const char* p, const char* end, char a) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a);
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, va));
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (*p == a) return p;
    return end;
}

// Position of the first `a` in `text` at or after `from`; npos when none.
inline std::size_t FindByte(std::string_view text, char a, std::size_t from) {
    if (from >= text.size()) return std::string_view::npos;
    const char* const end = text.data() + text.size();
    const char* const at = FindByte(text.data() + from, end, a);
    return at == end ? std::string_view::npos : static_cast<std::size_t>(at - text.data());
}

}  // namespace kavrell
