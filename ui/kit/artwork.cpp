// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures drawn with QPainter: a sphere-shaped satellite with four whip
// antennas, and for the Info window the same satellite above a blue limb
// with its orbit and a few stars.
#include "ui/kit/artwork.h"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace kavrell::ui {

namespace {

void DrawSatellite(QPainter& p, QPointF centre, double radius) {
    p.setPen(QPen(QColor(90, 90, 90), std::max(1.0, radius / 10)));
    for (int i = 0; i < 4; ++i) {
        const double a = (35 + 90 * i) * M_PI / 180;
        p.drawLine(centre, centre + QPointF(std::cos(a), std::sin(a)) * radius * 2.2);
    }
    QRadialGradient body(centre - QPointF(radius / 3, radius / 3), radius * 1.3);
    body.setColorAt(0, QColor(250, 250, 250));
    body.setColorAt(1, QColor(150, 160, 175));
    p.setBrush(body);
    p.setPen(QPen(QColor(70, 70, 80), std::max(1.0, radius / 14)));
    p.drawEllipse(centre, radius, radius);
    // Solar cells as a band of dark panels.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 60, 120));
    for (int i = -1; i <= 1; ++i)
        p.drawRect(QRectF(centre.x() + i * radius * 0.55 - radius * 0.22, centre.y() - radius * 0.3, radius * 0.44,
                          radius * 0.6));
}

}  // namespace

QIcon KavrellIcon() {
    QIcon icon;
    for (const int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        DrawSatellite(p, QPointF(size / 2.0, size / 2.0), size / 5.0);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QPixmap InfoPicture(const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(QColor(10, 14, 40));
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    // Stars at fixed, scattered places.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 255));
    for (int i = 0; i < 40; ++i) {
        const double x = std::fmod(i * 97.31, w);
        const double y = std::fmod(i * 53.77, h * 0.6);
        p.drawEllipse(QPointF(x, y), 0.8 + (i % 3) * 0.4, 0.8 + (i % 3) * 0.4);
    }
    // The Earth's limb.
    QRadialGradient earth(QPointF(w * 0.5, h * 2.2), h * 1.6);
    earth.setColorAt(0.0, QColor(40, 110, 200));
    earth.setColorAt(0.9, QColor(20, 70, 160));
    earth.setColorAt(1.0, QColor(140, 200, 255));
    p.setBrush(earth);
    p.drawEllipse(QPointF(w * 0.5, h * 2.2), h * 1.6, h * 1.6);
    // The orbit, and the satellite on it.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 210, 90, 180), 1.5, Qt::DashLine));
    p.drawEllipse(QPointF(w * 0.5, h * 1.9), w * 0.62, h * 1.45);
    DrawSatellite(p, QPointF(w * 0.62, h * 0.47), h * 0.07);
    return pixmap;
}

}  // namespace kavrell::ui
