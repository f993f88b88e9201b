// SPDX-License-Identifier: GPL-3.0-or-later
// The sender of a line.
#include "core/decode/line_sender.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavrell {

namespace {

// The first of `a`, `b` or `c` in [p, end), or end: 16 bytes at a time,
// as this runs for nearly every line of a log.
const char* firstOf(const char* p, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
    const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c);
    for (; end - p >= 16; p += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, va), _mm_cmpeq_epi8(v, vb)), _mm_cmpeq_epi8(v, vc));
        if (const int bits = _mm_movemask_epi8(hit); bits != 0) return p + __builtin_ctz(static_cast<unsigned>(bits));
    }
#endif
    for (; p != end; ++p)
        if (*p == a || *p == b || *p == c) return p;
    return end;
}

}  // namespace

LineSender SenderOf(std::string_view line) {
    const char* const end = line.data() + line.size();
    const char* packet = line.data();
    // A stamp field: a comma with neither ">" nor ":" before it.
    if (const char* p = firstOf(packet, end, ',', '>', ':'); p != end && *p == ',') packet = p + 1;
    const char* p = firstOf(packet, end, '>', ':', ':');
    if (p == end || *p == ':') return {};
    return {true, std::string_view(packet, static_cast<std::size_t>(p - packet))};
}

bool IsSatelliteCall(std::string_view call) {
    constexpr std::string_view kCall = "PSAT";
    if (!call.starts_with(kCall)) return false;
    call.remove_prefix(kCall.size());
    if (call.empty()) return true;
    if (call[0] != '-' || call.size() < 2 || call.size() > 3) return false;
    int ssid = 0;
    for (const char c : call.substr(1)) {
        if (c < '0' || c > '9') return false;
        ssid = ssid * 10 + (c - '0');
    }
    return ssid <= 15;
}

}  // namespace kavrell
