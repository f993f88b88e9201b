// SPDX-License-Identifier: GPL-3.0-or-later
// The 21 telemetry channels: their names, the table that labels the display
// and the exports (caption, unit, number format), the three groups of
// records they belong to, and the name a channel goes by in the tidy CSV and
// on the command line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kavrell {

// The groups of records: a health frame, a CPU frame, a PSK31 beacon; the
// spare channel belongs to none.
enum class ChannelGroup : std::uint8_t { Health, Cpu, Psk, Spare };

// The groups that hold records, in the order every list of them follows.
inline constexpr std::array<ChannelGroup, 3> kRecordGroups = {ChannelGroup::Health, ChannelGroup::Cpu,
                                                              ChannelGroup::Psk};
// A record group's place in kRecordGroups (the spare channel's reads as 0).
constexpr std::size_t GroupIndex(ChannelGroup group) {
    return group == ChannelGroup::Spare ? 0 : static_cast<std::size_t>(group);
}
// "health", "cpu", "psk"; the spare channel's is empty.
const char* GroupName(ChannelGroup group);

// In the order of the channel table: the order of the display's channel
// options and of the CSV's columns.
enum class Channel : std::uint8_t {
    // Health frame "T#"
    HealthFrame,
    BatteryVolts,
    SystemCurrent,
    TempMinusZ,
    TempPlusZ,
    TempCore,
    // CPU frame "S#" / "s#"
    OrbitNumber,
    Minute,
    CoilCommand,
    OrbitsLeft,
    WodRate,
    Posits,
    SafePowerEclipse,
    CmdRx,
    // No frame writes it.
    Dummy,
    // PSK31 beacon
    PskFrame,
    PskDetection,
    AgcOperation,
    SupplyVolts,
    PaCurrent,
    PaTemp,
};

inline constexpr int kChannelCount = 21;

// A channel's place in the table (0..20), for arrays that hold something per
// channel; and back (a number outside the table reads as the nearest end).
constexpr int ChannelNumber(Channel c) { return static_cast<int>(c); }
constexpr std::size_t ChannelSlot(Channel c) { return static_cast<std::size_t>(c); }
constexpr Channel ChannelAt(int k) {
    return static_cast<Channel>(k < 0 ? 0 : k >= kChannelCount ? kChannelCount - 1 : k);
}

// Every channel, in table order.
inline constexpr std::array<Channel, kChannelCount> kAllChannels = [] {
    std::array<Channel, kChannelCount> all{};
    for (int k = 0; k < kChannelCount; ++k) all[static_cast<std::size_t>(k)] = static_cast<Channel>(k);
    return all;
}();

enum class DisplayFormat : std::uint8_t { Plain, Fixed2, Fixed1, None };

struct ChannelInfo {
    ChannelGroup group;
    const char* caption;
    const char* unit;
    DisplayFormat format;
    // A whole number by the frame's definition (a sequence number, an orbit,
    // a minute, a one-digit flag, a character code), not a measurement:
    // the tidy CSV writes it as an integer, as pandas and int() read it.
    bool integer = false;
};

namespace channel_table {

using G = ChannelGroup;
using F = DisplayFormat;

inline constexpr ChannelInfo kRows[kChannelCount] = {
    {G::Health, "frame number", " ", F::Plain, true},
    {G::Health, "Battery Volts", "V", F::Fixed2},
    {G::Health, "System Curr", "mA", F::Fixed2},
    {G::Health, "Temp -Z", "C", F::Fixed1},
    {G::Health, "Temp +Z", "C", F::Fixed1},
    {G::Health, "Temp core", "C", F::Fixed1},
    {G::Cpu, "Orbit Number", "", F::Plain, true},
    {G::Cpu, "Minute", "", F::Plain, true},
    {G::Cpu, "Coil cmd", "", F::Plain, true},
    {G::Cpu, "Orbits left", "", F::Plain, true},
    {G::Cpu, "WOD rate", "", F::Plain, true},
    {G::Cpu, "POSITS", "", F::Plain, true},
    {G::Cpu, "safe pow ecl.", "", F::Plain, true},
    {G::Cpu, "CMD RX", "", F::Plain, true},
    {G::Spare, "Dummy", "C", F::None},
    {G::Psk, "frame number", "", F::Plain, true},
    {G::Psk, "PSK detection", "%", F::Plain},
    {G::Psk, "AGC operation", "dBm", F::Fixed1},
    {G::Psk, "Supply Volts", "V", F::Fixed1},
    {G::Psk, "PA Curr", "mA", F::Fixed1},
    {G::Psk, "PA Temp", "C", F::Fixed1},
};

// The channels of each group lie side by side in the table.
constexpr std::span<const Channel> run(Channel first, Channel last) {
    return std::span<const Channel>(kAllChannels)
        .subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last) - static_cast<std::size_t>(first) + 1);
}

}  // namespace channel_table

constexpr const ChannelInfo& InfoOf(Channel c) {
    return channel_table::kRows[ChannelSlot(ChannelAt(ChannelNumber(c)))];
}
constexpr ChannelGroup GroupOf(Channel c) { return InfoOf(c).group; }

// The channels of a group, in table order (the spare group: the spare channel).
constexpr std::span<const Channel> ChannelsOf(ChannelGroup group) {
    using channel_table::run;
    switch (group) {
    case ChannelGroup::Health: return run(Channel::HealthFrame, Channel::TempCore);
    case ChannelGroup::Cpu: return run(Channel::OrbitNumber, Channel::CmdRx);
    case ChannelGroup::Psk: return run(Channel::PskFrame, Channel::PaTemp);
    case ChannelGroup::Spare: break;
    }
    return run(Channel::Dummy, Channel::Dummy);
}
constexpr Channel FirstChannel(ChannelGroup group) { return ChannelsOf(group).front(); }
constexpr Channel LastChannel(ChannelGroup group) { return ChannelsOf(group).back(); }
// The channel's place among its group's channels (0 for the first).
constexpr std::size_t PlaceInGroup(Channel c) { return ChannelSlot(c) - ChannelSlot(FirstChannel(GroupOf(c))); }

// A value as the display and the text exports show it, with the decimal
// mark given.
std::string FormatChannelValue(Channel c, double value, char decimalMark);

// The channels that have a column in the tidy CSV and a name on the command
// line, in column order (all but the spare one).
std::span<const Channel> NamedChannels();
// The name of a channel there: its caption (with its group's name where
// another group's channel has the same caption) and its unit in brackets,
// if any: "Battery Volts [V]", "frame number (psk)". Windows-1252, as the
// captions are.
std::string ChannelName(Channel c);

}  // namespace kavrell
