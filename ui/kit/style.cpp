// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts and colours shared by the windows.
#include "ui/kit/style.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>
#include <QLineEdit>
#include <QPalette>

namespace kavrell::ui {

namespace {

// Fusion fills a frame with a translucent tint, which greys the inside to
// RGB (237, 237, 237); the window's frames show the window's own grey inside
// a thin outline.
class PlainFrameStyle : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameGroupBox) return QProxyStyle::drawPrimitive(element, option, painter, widget);
        // The frame's line runs through the middle of its caption, as Fusion draws it.
        const int top = std::max(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) / 2;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QColor(117, 117, 117, 51));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect.adjusted(0, top, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        painter->restore();
    }
};

}  // namespace

void UsePlainFrame(QGroupBox* frame) {
    static PlainFrameStyle* const style = new PlainFrameStyle;
    frame->setStyle(style);
}

QFont WindowFont() {
    // Resolved once, as every control of the windows asks for it; kept to
    // the end of the program, past the application object.
    static const QFont* const font = new QFont([] {
        // The layout was designed for an 8.25 pt font of narrow letters; a
        // condensed face keeps the captions inside their boxes.
        QFont f(QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                            QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed"),
                            QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        f.setStyleHint(QFont::SansSerif);
        // The faces found here are wider than the bitmap face the layout was
        // made for; a little smaller they fit the same boxes.
        const QString face = QFontInfo(f).family();
        f.setPointSizeF(face.contains(QStringLiteral("MS Sans Serif")) ? 8.25 : 7.5);
        // Named explicitly, so a control set to this font inside a bold
        // frame is not drawn bold: a font's unset properties follow the parent.
        f.setWeight(QFont::Normal);
        f.setItalic(false);
        return f;
    }());
    return *font;
}

QFont BoldFont() {
    QFont f = WindowFont();
    f.setBold(true);
    return f;
}

QFont FixedFont() {
    QFont f(QStringList{QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(8.25);
    return f;
}

void SetTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::ButtonText, color);
    w->setPalette(p);
}

void MakeDisplayBox(QLineEdit* box) {
    box->setFont(WindowFont());
    box->setReadOnly(true);
    SetTextColor(box, Qt::black);
}

void SetBoxColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

}  // namespace kavrell::ui
