// Fonts and colours shared by the windows.
#include "style.h"

#include <QFontInfo>
#include <QPalette>

namespace kavrell::ui {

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

void SetBoxColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, color);
    w->setPalette(p);
}

}  // namespace kavrell::ui
