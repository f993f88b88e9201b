// SPDX-License-Identifier: GPL-3.0-or-later
// Window geometry is designed in twips (1/1440 inch); the screen works in
// pixels at 15 twips each.
#pragma once

#include <QRect>
#include <QWidget>

namespace kavrell::ui {

constexpr int kTwipsPerPixel = 15;

constexpr int Px(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

inline QRect TwipRect(int left, int top, int width, int height) { return {Px(left), Px(top), Px(width), Px(height)}; }

// Places `w` at left, top with width × height, all in twips, inside its parent.
inline void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(TwipRect(left, top, width, height));
}

}  // namespace kavrell::ui
