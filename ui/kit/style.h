// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts and colours shared by the windows.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

class QGroupBox;
class QLineEdit;

namespace kavrell::ui {

inline const QColor kWindowGrey(240, 240, 240);
inline const QColor kCaptionGrey(64, 64, 64);
inline const QColor kStatusGrey(128, 128, 128);
inline const QColor kChosenYellow(255, 255, 192);

// The window's default font: "MS Sans Serif" 8.25 pt or the nearest narrow sans serif.
QFont WindowFont();
// "MS Sans Serif" 8.25 pt bold, or the nearest sans serif font present.
QFont BoldFont();
// "Courier New" 8.25 pt, or another fixed-pitch font: list entries are columns.
QFont FixedFont();

void SetTextColor(QWidget* w, const QColor& color);
// A box that shows a value: black text in the window's font, read-only,
// its text selectable for copying.
void MakeDisplayBox(QLineEdit* box);
// A frame drawn as a thin line around the window's grey, not filled.
void UsePlainFrame(QGroupBox* frame);
void SetBoxColor(QWidget* w, const QColor& color);

}  // namespace kavrell::ui
