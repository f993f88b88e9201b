// Fonts and colours shared by the windows.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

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
void SetBoxColor(QWidget* w, const QColor& color);

}  // namespace kavrell::ui
