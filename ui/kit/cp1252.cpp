// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252 <-> QString: bytes to characters by the core's table, back
// through Qt's ICU-backed codec. Texts of plain ASCII, by far the most
// common (times, numbers, frames), read the same in Latin-1.
#include "ui/kit/cp1252.h"

#include <QFile>
#include <QStringEncoder>

#include "core/base/text.h"

namespace kavrell::ui {

namespace {

bool isAscii(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80) return false;
    return true;
}

}  // namespace

QString ToQString(std::string_view cp1252) {
    if (isAscii(cp1252.data(), cp1252.size()))
        return QString::fromLatin1(cp1252.data(), static_cast<qsizetype>(cp1252.size()));
    QString text(static_cast<qsizetype>(cp1252.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : cp1252) *out++ = QChar(Cp1252Char(static_cast<unsigned char>(c)));
    return text;
}

std::string ToCp1252(const QString& text) {
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) return text.toLatin1().toStdString();
    QStringEncoder encode("windows-1252");
    const QByteArray bytes = encode(text);
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

QString FileNameText(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace kavrell::ui
