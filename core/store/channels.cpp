// SPDX-License-Identifier: GPL-3.0-or-later
// Names of the channels and their groups as the outputs write them; the
// channel table itself is in channels.h, where lookups cost nothing.
#include "core/store/channels.h"

#include <string_view>

#include "core/base/text.h"

namespace kavrell {

namespace {

using G = ChannelGroup;
using F = DisplayFormat;

// Every channel whose table row is not in the Spare group, in table order; the table has one spare
// row (Dummy), so the 20 named channels fill the array exactly.
constexpr std::array<Channel, kChannelCount - 1> kNamedChannels = [] {
    std::array<Channel, kChannelCount - 1> named{};
    std::size_t i = 0;
    for (int k = 0; k < kChannelCount; ++k)
        if (channel_table::kRows[k].group != G::Spare) named[i++] = static_cast<Channel>(k);
    return named;
}();

// Compares caption text, not pointers, against the other named channels: HealthFrame and PskFrame
// are both "frame number", so each one shares its caption. Dummy is not in the list, so its
// caption is never compared.
bool captionIsShared(Channel c) {
    for (const Channel other : kNamedChannels)
        if (other != c && std::string_view(InfoOf(other).caption) == InfoOf(c).caption) return true;
    return false;
}

}  // namespace

const char* GroupName(ChannelGroup group) {
    switch (group) {
    case G::Health: return "health";
    case G::Cpu: return "cpu";
    case G::Psk: return "psk";
    case G::Spare: break;
    }
    // The Spare group has no name, so its channel gets an empty text.
    return "";
}

std::string FormatChannelValue(Channel c, double value, char decimalMark) {
    switch (InfoOf(c).format) {
    case F::Plain: return NumberText(value, decimalMark);
    case F::Fixed2: return FixedText(value, 2, decimalMark);
    case F::Fixed1: return FixedText(value, 1, decimalMark);
    case F::None: break;
    }
    // DisplayFormat::None, the spare channel's format, shows nothing.
    return {};
}

std::span<const Channel> NamedChannels() { return kNamedChannels; }

std::string ChannelName(Channel c) {
    const ChannelInfo& info = InfoOf(c);
    std::string name = info.caption;
    // Only shared captions get their group: "frame number" becomes "frame number (health)" or
    // "frame number (psk)".
    if (captionIsShared(c)) name = name + " (" + GroupName(info.group) + ")";
    // The health frame number's unit is a single space, so the unit goes through TrimText first;
    // an empty result adds no brackets, while "V" gives "Battery Volts [V]".
    const std::string unit(TrimText(info.unit));
    if (!unit.empty()) name += " [" + unit + "]";
    return name;
}

}  // namespace kavrell
