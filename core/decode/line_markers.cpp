// SPDX-License-Identifier: GPL-3.0-or-later
// Marker scan of a line. Every marker starts with one of a few byte pairs
// ("AP", "ne", ":", "W3", "PS", "BL", and "S#", "s#", "T#"), so the scan
// looks for those pairs 16 bytes at a time and checks each place it finds
// against the full markers.
#include "core/decode/line_markers.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kavrell {

namespace {

bool startsWith(std::string_view line, std::size_t at, std::string_view marker) {
    return line.size() - at >= marker.size() && std::memcmp(line.data() + at, marker.data(), marker.size()) == 0;
}

void setFirst(std::size_t& slot, std::size_t at) {
    if (slot == 0) slot = at + 1;
}

// Checks the place `at` (0-based) where a marker may begin.
void checkAt(std::string_view line, std::size_t at, LineMarkers& m) {
    const char next = at + 1 < line.size() ? line[at + 1] : '\0';
    switch (line[at]) {
    case 'A':
        if (startsWith(line, at, "APRSON")) setFirst(m.aprson, at);
        else if (startsWith(line, at, "APOFF")) setFirst(m.apoff, at);
        break;
    case 'n':
        if (startsWith(line, at, "new OLO")) setFirst(m.newOlo, at);
        break;
    case ':':
        setFirst(m.firstColon, at);
        if (next == '!') setFirst(m.colonBang, at);
        break;
    case 'W':
        if (startsWith(line, at, "W3ADO-5")) setFirst(m.w3ado5, at);
        break;
    case 'P':
        if (startsWith(line, at, "PSAT")) {
            setFirst(m.psat, at);
            if (startsWith(line, at, "PSAT-1")) setFirst(m.psat1, at);
        }
        break;
    case 'B':
        if (startsWith(line, at, "BLN") && at + 3 < line.size() && line[at + 3] >= '0' && line[at + 3] <= '2')
            setFirst(m.bln[line[at + 3] - '0'], at);
        break;
    case 'S':
        if (next == '#') setFirst(m.upperS, at);
        break;
    case 's':
        if (next == '#') setFirst(m.lowerS, at);
        break;
    case 'T':
        if (next == '#') setFirst(m.upperT, at);
        break;
    default: break;
    }
}

#if defined(__x86_64__) && defined(__GNUC__)
#define KAVRELL_SCAN_AVX2 1
// Each marker begins with one of seven byte pairs; bit k of a byte's class
// says it may be the first (or second) byte of pair k. A class is looked up
// by the byte's high and low half: pair k holds where both halves have bit k.
//   pair:   0 "AP"  1 "PS"  2 "W3"  3 "BL"  4 "ne"  5 "S#" "s#" "T#"  6 ":" and any byte
// ("t#" passes too; the check of the place turns it down).
// First bytes: A=41 P=50 W=57 B=42 n=6E S=53 s=73 T=54 :=3A
alignas(32) constexpr std::uint8_t kFirstLow[32] = {2, 1, 8, 32, 32, 0, 0, 4, 0, 0, 64, 0, 0, 0, 16, 0,
                                                    2, 1, 8, 32, 32, 0, 0, 4, 0, 0, 64, 0, 0, 0, 16, 0};
alignas(32) constexpr std::uint8_t kFirstHigh[32] = {0, 0, 0, 64, 1 | 8, 2 | 4 | 32, 16, 32, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0, 0, 0, 64, 1 | 8, 2 | 4 | 32, 16, 32, 0, 0, 0, 0, 0, 0, 0, 0};
// Second bytes: P=50 S=53 3=33 L=4C e=65 #=23; bit 6 for any byte.
alignas(32) constexpr std::uint8_t kSecondLow[32] = {
    64 | 1, 64, 64, 64 | 2 | 4 | 32, 64, 64 | 16, 64, 64, 64, 64, 64, 64, 64 | 8, 64, 64, 64,
    64 | 1, 64, 64, 64 | 2 | 4 | 32, 64, 64 | 16, 64, 64, 64, 64, 64, 64, 64 | 8, 64, 64, 64};
alignas(32) constexpr std::uint8_t kSecondHigh[32] = {
    64, 64, 64 | 32, 64 | 4, 64 | 8, 64 | 1 | 2, 64 | 16, 64, 64, 64, 64, 64, 64, 64, 64, 64,
    64, 64, 64 | 32, 64 | 4, 64 | 8, 64 | 1 | 2, 64 | 16, 64, 64, 64, 64, 64, 64, 64, 64, 64};

__attribute__((target("avx2"), always_inline)) inline __m256i table(const std::uint8_t (&t)[32]) {
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(t));
}

__attribute__((target("avx2"), always_inline)) inline __m256i lookup(__m256i v, __m256i lowTable, __m256i highTable) {
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i low = _mm256_shuffle_epi8(lowTable, _mm256_and_si256(v, nibble));
    const __m256i high = _mm256_shuffle_epi8(highTable, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
    return _mm256_and_si256(low, high);
}

// Bit i set where byte i of `first` (and byte i of `second`, the bytes one
// place on) may begin a marker; 32 bytes at a time.
__attribute__((target("avx2"), always_inline)) inline std::uint32_t candidates32(const char* first,
                                                                                 const char* second) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second));
    const __m256i both = _mm256_and_si256(lookup(a, table(kFirstLow), table(kFirstHigh)),
                                          lookup(b, table(kSecondLow), table(kSecondHigh)));
    const __m256i none = _mm256_cmpeq_epi8(both, _mm256_setzero_si256());
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(none));
}

__attribute__((target("avx2"))) void scanAvx2(std::string_view line, LineMarkers& m) {
    const std::size_t n = line.size();
    std::size_t i = 0;
    for (; i + 33 <= n; i += 32) {
        for (std::uint32_t bits = candidates32(line.data() + i, line.data() + i + 1); bits != 0; bits &= bits - 1)
            checkAt(line, i + static_cast<std::size_t>(__builtin_ctz(bits)), m);
    }
    if (i == n) return;
    if (n >= 33) {
        // The last 33 bytes, overlapping what was scanned: places from i to
        // n - 2. The last byte has no pair after it; only ":" begins there.
        const std::size_t w = n - 33;
        const std::uint64_t bits = std::uint64_t{candidates32(line.data() + w, line.data() + w + 1)} >> (i - w);
        for (std::uint64_t b = bits; b != 0; b &= b - 1)
            checkAt(line, i + static_cast<std::size_t>(__builtin_ctzll(b)), m);
        if (line[n - 1] == ':') checkAt(line, n - 1, m);
        return;
    }
    // A short line, copied into a zeroed buffer so the loads stay inside it.
    char tail[65] = {};
    std::memcpy(tail, line.data() + i, n - i);
    std::uint32_t bits = candidates32(tail, tail + 1);
    if (n - i < 32) bits &= (std::uint32_t{1} << (n - i)) - 1u;
    for (; bits != 0; bits &= bits - 1) checkAt(line, i + static_cast<std::size_t>(__builtin_ctz(bits)), m);
}

bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

#if defined(__SSE2__)
// Bit i set where byte i of `first` (and byte i of `second`, the bytes one
// place on) may begin a marker.
unsigned candidates(const char* first, const char* second) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second));
    auto eq = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    __m128i m = eq(a, ':');
    m = _mm_or_si128(m, _mm_and_si128(eq(a, 'A'), eq(b, 'P')));
    m = _mm_or_si128(m, _mm_and_si128(eq(a, 'P'), eq(b, 'S')));
    m = _mm_or_si128(m, _mm_and_si128(eq(a, 'W'), eq(b, '3')));
    m = _mm_or_si128(m, _mm_and_si128(eq(a, 'B'), eq(b, 'L')));
    m = _mm_or_si128(m, _mm_and_si128(eq(a, 'n'), eq(b, 'e')));
    m = _mm_or_si128(m, _mm_and_si128(eq(b, '#'), _mm_or_si128(_mm_or_si128(eq(a, 'S'), eq(a, 's')), eq(a, 'T'))));
    return static_cast<unsigned>(_mm_movemask_epi8(m));
}
#endif

}  // namespace

LineMarkers ScanMarkers(std::string_view line) {
#if defined(KAVRELL_SCAN_AVX2)
    if (hasAvx2()) {
        LineMarkers m;
        scanAvx2(line, m);
        return m;
    }
#endif
    return ScanMarkersPortable(line);
}

LineMarkers ScanMarkersPortable(std::string_view line) {
    LineMarkers m;
    const std::size_t n = line.size();
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 17 <= n; i += 16) {
        for (unsigned bits = candidates(line.data() + i, line.data() + i + 1); bits != 0; bits &= bits - 1)
            checkAt(line, i + static_cast<std::size_t>(__builtin_ctz(bits)), m);
    }
    if (i < n) {
        // The last bytes, copied into a zeroed buffer so the loads stay inside it.
        char tail[33] = {};
        std::memcpy(tail, line.data() + i, n - i);
        unsigned bits = candidates(tail, tail + 1) & ((1u << (n - i)) - 1u);
        for (; bits != 0; bits &= bits - 1) checkAt(line, i + static_cast<std::size_t>(__builtin_ctz(bits)), m);
    }
#else
    for (; i < n; ++i) checkAt(line, i, m);
#endif
    return m;
}

}  // namespace kavrell
