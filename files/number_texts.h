// SPDX-License-Identifier: GPL-3.0-or-later
// The texts of numbers formatted before, for the writers that format
// millions of values: a channel's values come from a few hundred raw
// numbers, so most are found formatted already. Each writer keeps its own
// format (the shortest text of the CSV, the JSON number of the JSON).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kavrell {

// `Format` is called as format(first, last, v) for a finite v and returns
// the end of the text it wrote into [first, last), 40 characters.
template <class Format, std::size_t kSize>
class NumberTexts {
public:
    explicit NumberTexts(Format format = {}) : m_format(format) {}

    // Appends the text of the finite number `v` to `out`.
    void append(std::string& out, double v) {
        const Known& k = known(v);
        out.append(k.text, k.length);
    }

    // Writes the text of the finite number `v` at `at`, which has room for
    // kRoom characters (beyond the text's end as well), and returns the
    // text's end. A copy of fixed length is a few moves where one of the
    // text's own length is a call or a slow string instruction.
    static constexpr std::size_t kRoom = 39;
    char* write(char* at, double v) {
        const Known& k = known(v);
        std::memcpy(at, k.text, kRoom);
        return at + k.length;
    }

private:
    static_assert((kSize & (kSize - 1)) == 0, "a power of two");
    struct Known {
        std::uint64_t bits = 0;
        std::uint8_t length = 0;  // 0: empty
        char text[kRoom];
    };
    Known& known(double v) {
        const auto bits = std::bit_cast<std::uint64_t>(v);
        Known& k = m_known[(bits ^ (bits >> 29) ^ (bits >> 47)) & (kSize - 1)];
        if (k.length == 0 || k.bits != bits) {
            k.bits = bits;
            k.length = static_cast<std::uint8_t>(m_format(k.text, k.text + sizeof k.text, v) - k.text);
        }
        return k;
    }
    Format m_format;
    std::vector<Known> m_known = std::vector<Known>(kSize);
};

}  // namespace kavrell
