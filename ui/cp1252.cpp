// Windows-1252 <-> QString through Qt's ICU-backed codecs. Texts of plain
// ASCII, by far the most common (times, numbers, frames), skip the codec:
// ASCII reads the same in Latin-1.
#include "cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    QStringDecoder decode("windows-1252");
    return decode(QByteArrayView(cp1252.data(), static_cast<qsizetype>(cp1252.size())));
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

}  // namespace kavrell::ui
