// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <array>
#include <optional>
#include <string>

#include "core/base/byte_search.h"
#include "core/decode/decoder.h"
#include "core/base/text.h"

namespace kavrell {

namespace {

// Words are the runs of characters other than the blank: receivers pad
// their fixed-width fields with blanks.
template <std::size_t N>
std::size_t splitWords(std::string_view text, std::array<std::string_view, N>& words) {
    std::size_t count = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (count < N) {
        while (i < n && text[i] == ' ') ++i;
        if (i == n) break;
        std::size_t end = i;
        while (end < n && text[end] != ' ') ++end;
        words[count++] = text.substr(i, end - i);
        i = end;
    }
    return count;
}

double surfaceTemperature(double x) { return -1.26e-6 * x * x * x + 0.0028 * x * x - 2.215 * x + 625.0; }
double coreTemperature(double x) { return -2.57e-6 * x * x * x + 0.0062 * x * x - 5.1492 * x + 1475.0; }

}  // namespace

RecordView DecodePskBeacon(std::string_view field, const FrameContext& context) {
    RecordView r;
    std::array<std::string_view, 9> words;
    const std::size_t count = splitWords(field, words);
    if (count < 2 || (words[1].size() == 6 && CompareIgnoringCase(words[1], "BEACON") == 0)) {
        r.frame = field;
        r.time = context.time;
        r.partialTime = context.partialTime;
        auto word = [&](std::size_t w) -> std::optional<double> {
            if (w >= count) return std::nullopt;
            return LeadingNumber(words[w]);
        };
        if (const auto x = word(3)) r.setValue(Channel::PskFrame, *x);
        if (const auto x = word(4)) r.setValue(Channel::PskDetection, *x);                  // %
        if (const auto x = word(5)) r.setValue(Channel::AgcOperation, 0.472 * *x - 113.5);  // dBm
        if (const auto x = word(6)) r.setValue(Channel::SupplyVolts, *x * 0.01);
        if (const auto x = word(7)) r.setValue(Channel::PaCurrent, *x);  // mA
        if (const auto x = word(8)) r.setValue(Channel::PaTemp, *x);     // °C
    }
    return r;
}

RecordView DecodeCpuFrame(std::string_view field, const FrameContext& context) {
    RecordView r;
    r.frame = field;
    r.time = context.time;
    r.partialTime = context.partialTime;
    r.digipeater = context.digipeater;

    std::array<std::string_view, 3> pieces;
    const std::size_t count = SplitFirstPieces(field, ',', pieces);
    r.setValue(Channel::OrbitNumber, LeadingNumber(*SubText(pieces[0], 3, 4)));
    r.setValue(Channel::Minute, LeadingNumber(*SubText(pieces[0], 7, 2)));
    if (count > 1) {
        // The five one-digit flags, in this order.
        constexpr Channel kFlags[] = {Channel::CoilCommand, Channel::OrbitsLeft, Channel::WodRate, Channel::Posits,
                                      Channel::SafePowerEclipse};
        for (int i = 1; i <= 5; ++i) r.setValue(kFlags[i - 1], LeadingNumber(*SubText(pieces[1], i, 1)));
    }
    r.setValue(Channel::CmdRx, static_cast<unsigned char>(field[0]));  // 83 for "S#", 115 for "s#"
    if (count > 2 && !pieces[2].empty()) r.solar = pieces[2].substr(0, pieces[2].size() - 1);
    return r;
}

std::optional<RecordView> DecodeHealthFrame(std::string_view field, const FrameContext& context) {
    // Anything after the eight bits (a carriage return kept in a KISS frame,
    // say) makes the frame longer than the report and it is dropped.
    if (field.size() != 34) return std::nullopt;

    RecordView r;
    r.frame = field;
    r.time = context.time;
    r.partialTime = context.partialTime;
    r.digipeater = context.digipeater;

    std::array<std::string_view, 7> pieces;
    const std::size_t count = SplitFirstPieces(field, ',', pieces);
    r.setValue(Channel::HealthFrame, LeadingNumber(*SubText(pieces[0], 3, 3)));
    // A battery reading above 10 V is a bad frame; the value stays unwritten.
    if (count > 1) {
        const double volts = 0.01 * LeadingNumber(pieces[1]);
        if (volts <= 10.0) r.setValue(Channel::BatteryVolts, volts);
    }
    if (count > 2) r.setValue(Channel::SystemCurrent, LeadingNumber(pieces[2]));
    if (count > 3) r.setValue(Channel::TempMinusZ, surfaceTemperature(LeadingNumber(pieces[3])));
    if (count > 4) r.setValue(Channel::TempPlusZ, surfaceTemperature(LeadingNumber(pieces[4])));
    if (count > 5) r.setValue(Channel::TempCore, coreTemperature(LeadingNumber(pieces[5])));
    if (count > 6) r.bits = pieces[6];
    return r;
}

int DecodeLetter(std::string_view letter) {
    const auto code = CharCode(letter);
    if (!code) return 0;
    if (*code >= 1 && *code <= 90) return *code - 64;
    if (*code >= 97 && *code <= 122) return 96 - *code;
    return 0;
}

}  // namespace kavrell
