// SPDX-License-Identifier: GPL-3.0-or-later
// The marker scan's fast path answers to its plain one: ScanMarkers (AVX2
// where the processor has it) and ScanMarkersPortable give the same first
// place of every marker, and both the place std::string_view::find gives.
// Each line is scanned from several starts, so that the vector loads fall
// at every offset against the line's end and its alignment.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/decode/line_markers.h"
#include "fuzz/fuzz_checks.h"
#include "tests/markers_model.h"

using namespace kavrell;

namespace {

bool same(const LineMarkers& a, const LineMarkers& b) {
    return a.aprson == b.aprson && a.apoff == b.apoff && a.newOlo == b.newOlo && a.colonBang == b.colonBang &&
           a.firstColon == b.firstColon && a.w3ado5 == b.w3ado5 && a.psat == b.psat && a.psat1 == b.psat1 &&
           a.bln[0] == b.bln[0] && a.bln[1] == b.bln[1] && a.bln[2] == b.bln[2] && a.upperS == b.upperS &&
           a.lowerS == b.lowerS && a.upperT == b.upperT;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // From every start within the first 33 bytes (one AVX2 block and the
    // byte of the pair after it), each to the input's end, where the
    // sanitizer sees any load past it.
    for (std::size_t from = 0; from <= size && from <= 33; ++from) {
        const std::string_view line = input.substr(from);
        const LineMarkers fast = ScanMarkers(line);
        const LineMarkers portable = ScanMarkersPortable(line);
        FUZZ_CHECK(same(fast, portable));
        FUZZ_CHECK(same(portable, test::PlainMarkers(line)));
    }
    return 0;
}
