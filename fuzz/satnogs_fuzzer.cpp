// SPDX-License-Identifier: GPL-3.0-or-later
// A SatNOGS archive, in either form, through DecodeSatnogs: in one block and
// a byte at a time (the same result), every entry either decoded or counted
// as skipped, and the lines decoded equal to the text-log lines of the same
// packets (a model of the entries: the export's "time|HEX" lines, or the
// API's JSON array parsed as a whole document). An answer that is valid
// JSON gives the same entries again with members the decoder does not use
// added to each object: a text that is not UTF-8 and a number out of range,
// which no JSON parser accepts.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "core/read/ax25.h"
#include "core/read/satnogs_reader.h"
#include "fuzz/fuzz_checks.h"

using namespace kavrell;

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

bool digitsAt(std::string_view t, std::initializer_list<int> places) {
    for (const int i : places)
        if (t[static_cast<std::size_t>(i)] < '0' || t[static_cast<std::size_t>(i)] > '9') return false;
    return true;
}

int number(std::string_view t, std::size_t from, std::size_t count) {
    return std::stoi(std::string(t.substr(from, count)));
}

bool goodTime(std::string_view t) {
    if (t.size() < 19 || t[4] != '-' || t[7] != '-' || t[13] != ':' || t[16] != ':') return false;
    if (!digitsAt(t, {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18})) return false;
    const int y = number(t, 0, 4), mo = number(t, 5, 2), d = number(t, 8, 2);
    const int h = number(t, 11, 2), mi = number(t, 14, 2), s = number(t, 17, 2);
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 60) return false;
    // Second 60: a leap second, at the end of 30 June or 31 December only.
    if (s == 60 && !(h == 23 && mi == 59 && ((mo == 6 && d == 30) || (mo == 12 && d == 31)))) return false;
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    const int days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d > days[mo - 1]) return false;
    if (t.size() == 19) return t[10] == ' ';
    if (t[10] != 'T') return false;
    std::string_view zone = t.substr(19);
    if (!zone.empty() && zone[0] == '.') {
        std::size_t n = 1;
        while (n < zone.size() && zone[n] >= '0' && zone[n] <= '9') ++n;
        if (n == 1) return false;
        zone.remove_prefix(n);
    }
    return zone == "Z" || zone == "+00:00";
}

struct Model {
    std::vector<std::string> lines;
    std::uint64_t skipped = 0;
};

void modelEntry(Model& m, std::string_view time, std::string_view hex) {
    time = trim(time);
    hex = trim(hex);
    std::string frame;
    bool good = goodTime(time) && time.starts_with("20") && !hex.empty() && hex.size() % 2 == 0;
    for (std::size_t i = 0; good && i < hex.size(); i += 2) {
        const std::string pair(hex.substr(i, 2));
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) good = false;
        else frame.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
    }
    Ax25Frame parsed;
    if (!good || ParseAx25(frame, parsed) != Ax25Error::None) {
        ++m.skipped;
        return;
    }
    std::string line;
    line.append(time.substr(0, 4)).append(time.substr(5, 2)).append(time.substr(8, 2));
    line.append(time.substr(11, 2)).append(time.substr(14, 2)).append(time.substr(17, 2)).append(",");
    AppendAx25Header(line, parsed);
    line.append(parsed.info);
    m.lines.push_back(std::move(line));
}

// The export form: lines at LF, CR or CR LF; blank ones are no entry, and
// ones longer than 64 KiB are skipped.
Model modelExport(std::string_view text) {
    Model m;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(from, end - from);
        if (line.size() > (std::size_t{64} << 10) && !trim(line).empty()) {
            ++m.skipped;  // too long to hold a frame: skipped unread
        } else if (!trim(line).empty()) {
            const std::size_t bar = line.find('|');
            if (bar == std::string_view::npos) modelEntry(m, line, {});
            else modelEntry(m, line.substr(0, bar), line.substr(bar + 1));
        }
        if (end == text.size()) break;
        from = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return m;
}

Model modelApi(const nlohmann::json& doc) {
    Model m;
    for (const auto& element : doc) {
        if (!element.is_object()) {
            ++m.skipped;
            continue;
        }
        const auto t = element.find("timestamp");
        const auto f = element.find("frame");
        if (t == element.end() || !t->is_string() || f == element.end() || !f->is_string()) {
            ++m.skipped;
            continue;
        }
        modelEntry(m, t->get_ref<const std::string&>(), f->get_ref<const std::string&>());
    }
    return m;
}

// The answer again, each object with two more members before its own.
std::string withUnusedMembers(const nlohmann::json& doc) {
    std::string text = "[";
    for (const auto& element : doc) {
        if (text.size() > 1) text += ",\n";
        if (!element.is_object()) {
            text += element.dump();
            continue;
        }
        text += R"({"observer": "M)"
                "\xFC"
                R"(ller", "x": 1e999)";
        text += element.empty() ? "}" : "," + element.dump().substr(1);
    }
    return text + "]";
}

SatnogsResult decode(Workspace& ws, std::string_view bytes, std::size_t blockSize) {
    std::size_t at = 0;
    return DecodeSatnogs(ws, [&]() -> std::string_view {
        if (at >= bytes.size()) return {};
        const std::string_view block = bytes.substr(at, blockSize);
        at += block.size();
        return block;
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Workspace whole;
    const SatnogsResult r = decode(whole, bytes, bytes.size() + 1);
    Workspace bytewise;
    const SatnogsResult b = decode(bytewise, bytes, 1);
    FUZZ_CHECK(r.decoded == b.decoded && r.skipped == b.skipped && r.entries == b.entries);
    FUZZ_CHECK(r.entries == r.decoded + r.skipped);
    FUZZ_CHECK(r.restUnread.has_value() == b.restUnread.has_value());
    if (r.restUnread) {
        FUZZ_CHECK(r.restUnread->line == b.restUnread->line && r.restUnread->reason == b.restUnread->reason);
    }
    FUZZ_CHECK(whole.CurrentTime == bytewise.CurrentTime && whole.HealthCount() == bytewise.HealthCount());
    FUZZ_CHECK((r.skipped != 0) == r.firstSkip.has_value());
    FUZZ_CHECK(!r.firstSkip || r.firstSkip->line >= 1);
    if (b.firstSkip) FUZZ_CHECK(r.firstSkip->line == b.firstSkip->line && r.firstSkip->reason == b.firstSkip->reason);

    // A UTF-8 byte-order mark at the start is no part of either form.
    const std::string_view text = bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    Model m;
    if (first != std::string_view::npos && text[first] == '{') {
        // A JSON object in place of the array: one entry, skipped.
        m.skipped = 1;
    } else if (first != std::string_view::npos && text[first] == '[') {
        // Text that is not JSON may lie in members passed over, or end the
        // reading; no model follows it. The parser takes a NUL byte for the
        // end of its input; the reader passes over NUL bytes and blanks
        // after the array, and reports anything else there.
        const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
        if (doc.is_discarded()) return 0;
        m = modelApi(doc);
        const std::size_t nul = text.find('\0');
        const std::string_view padding("\0 \t\r\n", 5);
        const bool padded =
            nul == std::string_view::npos || text.substr(nul).find_first_not_of(padding) == std::string_view::npos;
        FUZZ_CHECK(r.restUnread.has_value() == !padded);
        Workspace variant;
        const SatnogsResult v = decode(variant, withUnusedMembers(doc), 7);
        FUZZ_CHECK(v.decoded == m.lines.size() && v.skipped == m.skipped && !v.restUnread);
        FUZZ_CHECK(variant.HealthCount() == whole.HealthCount() && variant.CpuCount() == whole.CpuCount());
    } else {
        m = modelExport(text);
    }
    FUZZ_CHECK(r.decoded == m.lines.size());
    FUZZ_CHECK(r.skipped == m.skipped);
    std::vector<std::string_view> lines(m.lines.begin(), m.lines.end());
    fuzz::CheckLines(whole, lines);
    fuzz::CheckStatistics(whole);
    return 0;
}
