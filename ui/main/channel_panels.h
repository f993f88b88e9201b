// SPDX-License-Identifier: GPL-3.0-or-later
// The three channel panels of the "Telemetry" page: per channel an option
// button, a value box and (Health and Psk) a unit label, laid out in the
// frames "Health", "PSK31" and "BS2 CPU".
#pragma once

#include <QString>
#include <array>

#include "core/store/workspace.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace kavrell::ui {

struct ChannelPanels {
    QGroupBox* health = nullptr;  // Frame2
    QGroupBox* psk = nullptr;     // Frame4
    QGroupBox* cpu = nullptr;     // Frame5
    // Indexed by ChannelSlot; the spare channel has no controls.
    std::array<QRadioButton*, kChannelCount> options{};  // Option10(k)
    std::array<QLineEdit*, kChannelCount> values{};      // Text10(k)
    // One choice across all three frames; the button id is the channel's
    // ChannelNumber.
    QButtonGroup* choice = nullptr;
};

ChannelPanels BuildChannelPanels(QWidget* page);

// The option button's tooltip: the channel's caption and unit, and for the
// CPU channels what the number means.
QString ChannelToolTip(Channel c);

}  // namespace kavrell::ui
