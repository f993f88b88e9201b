// SPDX-License-Identifier: GPL-3.0-or-later
// Layout of the channel panels, in twips inside their frames.
#include "ui/main/channel_panels.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "ui/kit/cp1252.h"
#include "ui/kit/style.h"
#include "ui/kit/twips.h"

namespace kavrell::ui {

namespace {

// Each frame spans the same left edge (120 twips) and width (8655 twips), with a bold grey
// caption; only the top and height differ.
QGroupBox* Frame(QWidget* page, const char* name, const char* caption, int top, int height) {
    auto* frame = new QGroupBox(QString::fromLatin1(caption), page);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFont(BoldFont());
    UsePlainFrame(frame);
    SetTextColor(frame, kCaptionGrey);
    Place(frame, 120, top, 8655, height);
    return frame;
}

// Within a row the option sits at `left`, the value box 1440 twips to its right and the unit label
// 2280 twips to its right, so one column is about 2655 twips wide.
void AddChannel(ChannelPanels& p, QGroupBox* frame, Channel k, int left, int top, bool withUnit) {
    const ChannelInfo& c = InfoOf(k);
    const QString index = QStringLiteral("(%1)").arg(ChannelNumber(k));
    auto* option = new QRadioButton(ToQString(c.caption), frame);
    // Names carry the ChannelNumber, for example "Option10(3)", while the arrays below are indexed
    // by ChannelSlot.
    option->setObjectName(QStringLiteral("Option10") + index);
    option->setFont(WindowFont());
    option->setToolTip(ChannelToolTip(k));
    SetTextColor(option, Qt::black);
    Place(option, left, top, 1335, 255);
    auto* value = new QLineEdit(frame);
    value->setObjectName(QStringLiteral("Text10") + index);
    MakeDisplayBox(value);
    SetBoxColor(value, Qt::white);
    Place(value, left + 1440, top, 735, 285);
    p.options[ChannelSlot(k)] = option;
    p.values[ChannelSlot(k)] = value;
    // The button id is the ChannelNumber, so idClicked hands that number back to the caller.
    p.choice->addButton(option, ChannelNumber(k));
    if (!withUnit) return;
    auto* unit = new QLabel(ToQString(c.unit), frame);
    unit->setObjectName(QStringLiteral("Label10") + index);
    unit->setFont(WindowFont());
    SetTextColor(unit, Qt::black);
    Place(unit, left + 2280, top, 375, 255);
}

// Health and PSK31: three columns of two channels each, down the columns.
void AddTwoRowPanel(ChannelPanels& p, QGroupBox* frame, ChannelGroup group) {
    // Channel i goes to column i/2 and row i%2: i=0 at (120, 360), i=1 at (120, 600), i=2 at
    // (3000, 360), up to i=5 at (5880, 600).
    const int lefts[3] = {120, 3000, 5880};
    const std::span<const Channel> channels = ChannelsOf(group);
    for (std::size_t i = 0; i < channels.size(); ++i)
        AddChannel(p, frame, channels[i], lefts[i / 2], 360 + 240 * static_cast<int>(i % 2), true);
}

// BS2 CPU: one column.
void AddColumnPanel(ChannelPanels& p, QGroupBox* frame, ChannelGroup group) {
    const std::span<const Channel> channels = ChannelsOf(group);
    // Rows are 240 twips apart from 360 down, so the fifth channel sits at 360+4×240=1320.
    for (std::size_t i = 0; i < channels.size(); ++i)
        AddChannel(p, frame, channels[i], 120, 360 + 240 * static_cast<int>(i), false);
}

}  // namespace

QString ChannelToolTip(Channel k) {
    // What the CPU's numbers stand for and where in the frame they are,
    //   S#471210,13210,UmPG...: orbit 4712, minute 10, then one digit each
    // for the coil command, orbits left, WOD rate, POSITS and safe power.
    // They carry no unit of their own.
    static const char* const kCpuMeaning[8] = {
        "the orbit number, digits 3 to 6 of the frame",
        "the minute, digits 7 and 8 of the frame",
        "the coil command, digit 1 of the second field",
        "orbits left, digit 2 of the second field",
        "1: a solar sample every 2.5 minutes, 2: every 5 minutes",
        "position reports, digit 4 of the second field",
        "safe power in eclipse, digit 5 of the second field",
        "the code of the frame's first letter: 83 for S#, 115 for s#",
    };
    // CPU channels take their text from kCpuMeaning by place in group; others show the caption
    // with the trimmed unit in brackets, or the caption alone when the unit is blank.
    const ChannelInfo& c = InfoOf(k);
    const QString caption = ToQString(c.caption);
    if (c.group == ChannelGroup::Cpu)
        return caption + QStringLiteral(": ") + QString::fromUtf8(kCpuMeaning[PlaceInGroup(k)]);
    const QString unit = ToQString(c.unit).trimmed();
    return unit.isEmpty() ? caption : caption + QStringLiteral(" [") + unit + QLatin1Char(']');
}

ChannelPanels BuildChannelPanels(QWidget* page) {
    ChannelPanels p;
    // One group parented to the page spans all three frames, so exactly one option is checked
    // across Health, PSK31 and BS2 CPU.
    p.choice = new QButtonGroup(page);
    p.choice->setObjectName(QStringLiteral("ChannelChoice"));
    // The frames stack with 105-twip gaps: Health 480–1455, PSK31 1560–2535, BS2 CPU 2640–5415.
    p.health = Frame(page, "Frame2", "Health", 480, 975);
    p.psk = Frame(page, "Frame4", "PSK31", 1560, 975);
    p.cpu = Frame(page, "Frame5", "BS2 CPU", 2640, 2775);
    AddTwoRowPanel(p, p.health, ChannelGroup::Health);
    AddTwoRowPanel(p, p.psk, ChannelGroup::Psk);
    AddColumnPanel(p, p.cpu, ChannelGroup::Cpu);
    return p;
}

}  // namespace kavrell::ui
