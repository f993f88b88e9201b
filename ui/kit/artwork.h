// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pictures, drawn at run time: the window icon and the Info
// window's picture of a small satellite over the Earth's limb.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace kavrell::ui {

QIcon KavrellIcon();
QPixmap InfoPicture(const QSize& size);

}  // namespace kavrell::ui
