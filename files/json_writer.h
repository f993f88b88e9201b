// SPDX-License-Identifier: GPL-3.0-or-later
// A streaming JSON writer (RFC 8259, UTF-8): members and elements are
// appended as they come and handed on in pieces of about 64 KiB, so that no
// document is ever held whole. Texts of the Workspace are Windows-1252 and
// become UTF-8; file names are written as the file system's bytes, with
// bytes that are not UTF-8 replaced.
#pragma once

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/text.h"
#include "files/number_texts.h"

namespace kavrell {

namespace json_detail {

inline constexpr std::size_t kPieceSize = std::size_t{64} << 10;

// Bytes that stand in a JSON string as they are: ASCII but the control
// characters, the quote and the backslash.
inline constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int b = 0x20; b < 0x80; ++b) plain[static_cast<std::size_t>(b)] = b != '"' && b != '\\';
    return plain;
}();

// Whether the 8 bytes at `p` are all plain, tested at once: none has its
// high bit set, is below 0x20, or equals the quote or the backslash.
inline bool allPlain(const char* p) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const auto hasZero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
    std::uint64_t x;
    std::memcpy(&x, p, sizeof x);
    const std::uint64_t special =
        (x & kHighs) | ((x - 0x20 * kOnes) & ~x & kHighs) | hasZero(x ^ ('"' * kOnes)) | hasZero(x ^ ('\\' * kOnes));
    return special == 0;
}

// The escape of an ASCII byte that cannot stand in a string as it is.
inline void appendEscape(std::string& out, unsigned char b) {
    switch (b) {
    case '"': out.append("\\\""); break;
    case '\\': out.append("\\\\"); break;
    case '\b': out.append("\\b"); break;
    case '\t': out.append("\\t"); break;
    case '\n': out.append("\\n"); break;
    case '\f': out.append("\\f"); break;
    case '\r': out.append("\\r"); break;
    default: {
        static constexpr char kHex[] = "0123456789abcdef";
        const char u[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xF]};
        out.append(u, sizeof u);
    }
    }
}

// A code point of the Basic Multilingual Plane at or above U+0080 in UTF-8.
inline void appendUtf8(std::string& out, unsigned cp) {
    if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    }
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
}

}  // namespace json_detail

// A JSON string, quotes included, of a Windows-1252 text of the Workspace.
// Runs of plain ASCII, nearly everything, are copied as they stand.
inline void AppendJsonText(std::string& out, std::string_view cp1252) {
    out.push_back('"');
    const char* p = cp1252.data();
    const char* const end = p + cp1252.size();
    while (p < end) {
        const char* run = p;
        while (end - p >= 8 && json_detail::allPlain(p)) p += 8;
        while (p < end && json_detail::kPlain[static_cast<unsigned char>(*p)]) ++p;
        out.append(run, p);
        if (p == end) break;
        const auto b = static_cast<unsigned char>(*p++);
        if (b >= 0x80) json_detail::appendUtf8(out, Cp1252Char(b));
        else json_detail::appendEscape(out, b);
    }
    out.push_back('"');
}

// A JSON string of a text that should be UTF-8 (a file name as the file
// system holds it, a name read from a JSON file): every byte that is not
// part of a valid UTF-8 sequence shown as U+FFFD.
inline void AppendJsonUtf8(std::string& out, std::string_view bytes) {
    // Valid UTF-8 first, then the ASCII that JSON escapes; no byte of a
    // multi-byte sequence is ASCII.
    out.push_back('"');
    for (const char c : FileNameToUtf8(bytes)) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == '"' || b == '\\') json_detail::appendEscape(out, b);
        else out.push_back(c);
    }
    out.push_back('"');
}

class JsonWriter {
public:
    explicit JsonWriter(const std::function<void(std::string_view)>& out) : m_sink(out) {
        m_out.reserve(2 * json_detail::kPieceSize);
    }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // Keys are the program's own ASCII names.
    void key(std::string_view name) {
        nextElement();
        m_out.push_back('"');
        m_out.append(name);
        m_out.append("\": ");
        m_afterKey = true;
    }

    // A Windows-1252 text of the Workspace.
    void text(std::string_view cp1252) {
        value();
        appendText(cp1252);
        pieceDone();
    }

    // The parts of a value for callers that lay out the lines themselves.
    void appendText(std::string_view cp1252) { AppendJsonText(m_out, cp1252); }

    // A file name: UTF-8 as the file system holds it, every byte that is
    // not part of a valid UTF-8 sequence shown as U+FFFD.
    void fileName(std::string_view bytes) {
        value();
        AppendJsonUtf8(m_out, bytes);
        pieceDone();
    }

    void integer(long long v) {
        value();
        appendInteger(v);
    }

    void number(double v) {
        value();
        appendNumber(v);
    }

    void appendNumber(double v) {
        if (!std::isfinite(v)) {
            m_out.append("null");
            return;
        }
        knownNumbers().append(m_out, v);
    }

    void appendInteger(long long v) {
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, v);
        m_out.append(buf, r.ptr);
    }

    void appendRaw(std::string_view text) { m_out.append(text); }

    // Starts the next element of the array at hand: its separator and indent.
    void element() { value(); }

    // Hands on what is held once it makes a piece.
    void pieceDone() {
        if (m_out.size() < json_detail::kPieceSize) return;
        m_sink(m_out);
        m_out.clear();
    }

    // How many objects and arrays are open.
    std::size_t depth() const { return m_empty.size(); }

    void null() {
        value();
        m_out.append("null");
    }

    // The line end after the document, and everything still held.
    void finish() {
        m_out.push_back('\n');
        m_sink(m_out);
        m_out.clear();
    }

private:
    void open(char bracket) {
        value();
        m_out.push_back(bracket);
        m_empty.push_back(true);
    }

    void close(char bracket) {
        const bool empty = m_empty.back();
        m_empty.pop_back();
        if (!empty) newLine();
        m_out.push_back(bracket);
        pieceDone();
    }

    // Before a value: after its key nothing, in an array the separator of
    // the elements.
    void value() {
        if (m_afterKey) {
            m_afterKey = false;
            return;
        }
        if (!m_empty.empty()) nextElement();
    }

    void nextElement() {
        if (m_empty.back()) m_empty.back() = false;
        else m_out.push_back(',');
        newLine();
    }

    // A line end and the indent of the current depth.
    void newLine() {
        static const std::string kIndents = '\n' + std::string(64, ' ');
        const std::size_t blanks = 2 * m_empty.size();
        if (blanks < kIndents.size()) m_out.append(kIndents, 0, blanks + 1);
        else m_out.append(1, '\n').append(blanks, ' ');
    }

    const std::function<void(std::string_view)>& m_sink;
    // JSON numbers as nlohmann's writer gives them.
    struct JsonNumberText {
        char* operator()(char* first, char* last, double v) const { return nlohmann::detail::to_chars(first, last, v); }
    };
    // Formatted numbers depend on the number alone: one table a thread,
    // kept from document to document, instead of megabytes set up for
    // every small document.
    static NumberTexts<JsonNumberText, std::size_t{1} << 16>& knownNumbers() {
        thread_local NumberTexts<JsonNumberText, std::size_t{1} << 16> table;
        return table;
    }
    std::string m_out;
    std::vector<bool> m_empty;  // per open bracket: nothing in it yet
    bool m_afterKey = false;
};

}  // namespace kavrell
