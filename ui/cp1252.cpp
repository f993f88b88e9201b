// Windows-1252 <-> QString through Qt's ICU-backed codecs.
#include "cp1252.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace kavrell::ui {

QString ToQString(std::string_view cp1252) {
    QStringDecoder decode("windows-1252");
    return decode(QByteArrayView(cp1252.data(), static_cast<qsizetype>(cp1252.size())));
}

std::string ToCp1252(const QString& text) {
    QStringEncoder encode("windows-1252");
    const QByteArray bytes = encode(text);
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace kavrell::ui
