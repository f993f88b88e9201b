// SPDX-License-Identifier: GPL-3.0-or-later
// The From and To boxes of the Plots and Map windows: they show the time
// conductor's range and hand typed bounds to it, with the reason beside
// them when it does not take them.
#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/plots/time_conductor.h"

class QLabel;
class QLineEdit;

namespace kavrell::ui {

class FlowLayout;

class TimeRangeBar : public QWidget {
    Q_OBJECT
public:
    // The children are named after `window`: "Plots" gives PlotsFrom,
    // PlotsTo and PlotsRangeMessage.
    TimeRangeBar(TimeConductor& conductor, const QString& window, QWidget* parent);
    ~TimeRangeBar() override;

    // Another control on the bar's row, after the message; the row wraps
    // where the width ends.
    void addWidget(QWidget* control);
    // The From box takes the focus with its text selected, to type a range.
    void editFrom();

private:
    QLineEdit* timeBox(const QString& name);
    // A label and its box, wrapping together.
    QWidget* labelled(const QString& text, QLineEdit* box, const QString& after = {});
    void rangeTyped();
    // The range in the boxes; a box being typed into is left alone unless
    // `evenWhileEdited`.
    void showRange(bool evenWhileEdited);
    void setRangeMessage(const QString& text);

    // The Plots window's own conductor goes before the window's children.
    QPointer<TimeConductor> m_conductor;
    FlowLayout* m_row = nullptr;
    QLineEdit* m_from = nullptr;
    QLineEdit* m_to = nullptr;
    QLabel* m_rangeMessage = nullptr;  // why a typed range was not taken
};

}  // namespace kavrell::ui
