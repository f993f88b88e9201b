// SPDX-License-Identifier: GPL-3.0-or-later
// Text primitives of the decoder. Texts are bytes of Windows-1252 held in
// std::string; character positions count from 1, as the decoding rules do.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/byte_search.h"

namespace kavrell {

// The characters from position `start` (1-based), at most `length` of them.
// A start beyond the end gives the empty text; a start below 1 or a negative
// length is a failure (nullopt).
std::optional<std::string_view> SubText(std::string_view text, long long start);
std::optional<std::string_view> SubText(std::string_view text, long long start, long long length);

// Position (1-based) of the first occurrence of `pattern` at or after `start`;
// 0 when there is none.
std::size_t FindText(std::string_view text, std::string_view pattern, std::size_t start = 1);

// Pieces between separators. An empty text gives no pieces.
std::vector<std::string_view> SplitText(std::string_view text, std::string_view separator);

// The first N pieces of SplitText(text, separator), without building the
// whole list: gives how many there are, at most N. Pieces after the N-th
// are not needed by any frame or metadata text.
template <std::size_t N>
std::size_t SplitFirstPieces(std::string_view text, char separator, std::array<std::string_view, N>& pieces) {
    if (text.empty()) return 0;
    std::size_t count = 0;
    std::size_t from = 0;
    while (count < N) {
        const std::size_t at = FindByte(text, separator, from);
        pieces[count++] = text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        if (at == std::string_view::npos) break;
        from = at + 1;
    }
    return count;
}

// Piece `index` of SplitText(text, separator) without building the whole list.
std::optional<std::string_view> SplitPiece(std::string_view text, char separator, std::size_t index);

// The number at the start of a text: blanks, tabs and line feeds are skipped
// wherever they stand; sign, digits, "." and digits, exponent "E" or "D".
double LeadingNumber(std::string_view text);

std::string_view TrimText(std::string_view text);  // blanks only, not tabs
std::string UpperText(std::string_view text);      // a-z to capitals
std::optional<int> CharCode(std::string_view text);

// Shortest text of a number, like printf's %.15G, never "-0".
std::string NumberText(double value, char decimalMark = '.');
// Rounded to `decimals` places, like printf's %.*f, never "-" before zeros only.
std::string FixedText(double value, int decimals, char decimalMark = '.');

// Replaces every occurrence of `from` by `to`.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// The same, into `out` (whose earlier contents are replaced).
void ReplaceAllInto(std::string& out, std::string_view text, std::string_view from, std::string_view to);

// Byte order after turning a-z into capitals.
int CompareIgnoringCase(std::string_view a, std::string_view b);
inline bool LessIgnoringCase(std::string_view a, std::string_view b) { return CompareIgnoringCase(a, b) < 0; }

// The Unicode character of one Windows-1252 byte; the five undefined bytes
// map to the C1 controls of the same value, as ICU's converter does.
char16_t Cp1252Char(unsigned char byte);
// Windows-1252 to UTF-8, character by character as Cp1252Char.
std::string Cp1252ToUtf8(std::string_view text);

// File names are not Windows-1252 texts but the file system's bytes, UTF-8
// by the convention of the system. The length of the valid UTF-8 sequence
// at the start of `bytes` (1 to 4); 0 when it starts with no valid sequence.
std::size_t Utf8SequenceLength(std::string_view bytes);
// A file name (or a text holding one) as UTF-8 to show: every byte that is
// not part of a valid sequence becomes U+FFFD.
std::string FileNameToUtf8(std::string_view bytes);

}  // namespace kavrell
