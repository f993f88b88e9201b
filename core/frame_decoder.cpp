// The three telemetry frames of PSAT and their conversion to engineering
// values.
//
// Health frame, a standard APRS telemetry report of 34 characters:
//   T#123,145,032,156,170,121,00000000
//   sequence, five analog raw values (battery, current, temperatures -Z, +Z,
//   core), eight digital bits.
// CPU frame of the BS2 processor:
//   S#012345,10110,AbcDef...Z!
//   orbit (4 digits) and minute (2), five one-digit flags, the solar sensor
//   letters (three per sample: x, y, z) and one closing character.
// PSK31 beacon as printed by the receiver (fields padded with blanks):
//   W3ADO-5 beacon B ØØ7  8 44 785 247 +25
//   frame number, PSK detection %, AGC raw, supply V x 100, PA mA, PA temp.
#include <cmath>
#include <string>

#include "decoder.h"
#include "text.h"

namespace kavrell {

namespace {

constexpr unsigned char kSlashedZero = 216;  // "Ø"

std::string_view digipeaterOf(std::string_view line) {
    return FindText(line, "PSAT-1") != 0 ? kDigipeaterOff : kDigipeaterOn;
}

// Words are the runs of characters other than the blank: receivers pad
// their fixed-width fields with blanks.
std::string_view wordAt(std::string_view text, std::size_t index) {
    std::size_t i = 0;
    std::size_t word = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (i < n && text[i] == ' ') ++i;
        if (i == n) return {};
        std::size_t end = i;
        while (end < n && text[end] != ' ') ++end;
        if (word == index) return text.substr(i, end - i);
        ++word;
        i = end;
    }
}

double surfaceTemperature(double x) { return -1.26e-6 * x * x * x + 0.0028 * x * x - 2.215 * x + 625.0; }
double coreTemperature(double x) { return -2.57e-6 * x * x * x + 0.0062 * x * x - 5.1492 * x + 1475.0; }

}  // namespace

void DecodePskBeacon(Workspace& ws) {
    const std::string_view line = ws.CurrentLine;
    const std::size_t p = FindText(line, "W3ADO-5");
    if (p == 0) return;
    std::string& field = ws.CurrentField;
    field.assign(line.substr(p - 1));
    for (char& c : field)
        if (static_cast<unsigned char>(c) == kSlashedZero) c = '0';

    FrameRecord r;
    const std::string_view word1 = wordAt(field, 1);
    if (word1.empty() || UpperText(word1) == "BEACON") {
        r.frame = field;
        r.time = ws.CurrentTime;
        for (int w = 3; w <= 8; ++w) {
            const std::string_view word = wordAt(field, static_cast<std::size_t>(w));
            if (word.empty()) continue;
            const double x = LeadingNumber(word);
            switch (w) {
            case 3: r.setValue(15, x); break;
            case 4: r.setValue(16, x); break;
            case 5: r.setValue(17, 0.472 * x - 113.5); break;
            case 6: r.setValue(18, x * 0.01); break;
            case 7: r.setValue(19, x); break;
            case 8: r.setValue(20, x); break;
            }
        }
    }
    ws.CountFrame(ChannelGroup::Psk, r);
}

void DecodeCpuFrame(Workspace& ws) {
    const std::string_view line = ws.CurrentLine;
    const std::size_t upper = FindText(line, "S#");
    const std::size_t lower = FindText(line, "s#");
    if (upper == 0 && lower == 0) return;
    // A line holding both markers is cut at "s#".
    ws.CurrentField.assign(line.substr((lower != 0 ? lower : upper) - 1));
    const std::string_view field = ws.CurrentField;

    FrameRecord r;
    r.frame = field;
    r.time = ws.CurrentTime;
    r.digipeater = digipeaterOf(line);

    const std::string_view piece0 = *SplitPiece(field, ',', 0);
    r.setValue(6, LeadingNumber(*SubText(piece0, 3, 4)));
    r.setValue(7, LeadingNumber(*SubText(piece0, 7, 2)));
    if (const auto flags = SplitPiece(field, ',', 1)) {
        for (int i = 1; i <= 5; ++i) r.setValue(7 + i, LeadingNumber(*SubText(*flags, i, 1)));
    }
    r.setValue(13, static_cast<double>(*CharCode(field)));
    if (const auto solar = SplitPiece(field, ',', 2); solar && !solar->empty())
        r.solar = solar->substr(0, solar->size() - 1);

    ws.CountFrame(ChannelGroup::Cpu, r);
}

void DecodeHealthFrame(Workspace& ws) {
    const std::string_view line = ws.CurrentLine;
    const std::size_t p = FindText(line, "T#");
    if (p == 0) return;
    ws.CurrentField.assign(line.substr(p - 1));
    const std::string_view field = ws.CurrentField;
    // Anything after the eight bits (a carriage return kept in a KISS frame,
    // say) makes the frame longer than the report and it is dropped.
    if (field.size() != 34) return;

    FrameRecord r;
    r.frame = field;
    r.time = ws.CurrentTime;
    r.digipeater = digipeaterOf(line);

    r.setValue(0, LeadingNumber(*SubText(*SplitPiece(field, ',', 0), 3, 3)));
    auto analog = [&](std::size_t k) -> std::optional<double> {
        const auto piece = SplitPiece(field, ',', k);
        if (!piece) return std::nullopt;
        return LeadingNumber(*piece);
    };
    // A battery reading above 10 V is a bad frame; the value stays unwritten.
    if (const auto a1 = analog(1); a1 && 0.01 * *a1 <= 10.0) r.setValue(1, 0.01 * *a1);
    if (const auto a2 = analog(2)) r.setValue(2, *a2);
    if (const auto a3 = analog(3)) r.setValue(3, surfaceTemperature(*a3));
    if (const auto a4 = analog(4)) r.setValue(4, surfaceTemperature(*a4));
    if (const auto a5 = analog(5)) r.setValue(5, coreTemperature(*a5));
    if (const auto bits = SplitPiece(field, ',', 6)) r.bits = *bits;

    ws.CountFrame(ChannelGroup::Health, r);
}

int DecodeLetter(std::string_view letter) {
    const auto code = CharCode(letter);
    if (!code) return 0;
    if (*code >= 1 && *code <= 90) return *code - 64;
    if (*code >= 97 && *code <= 122) return 96 - *code;
    return 0;
}

}  // namespace kavrell
