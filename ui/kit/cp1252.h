// SPDX-License-Identifier: GPL-3.0-or-later
// The core keeps its texts as Windows-1252 bytes; Qt works in Unicode. Texts
// cross between the two only here, at the window's edge.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace kavrell::ui {

QString ToQString(std::string_view cp1252);
// Characters outside Windows-1252 become the substitute character, code 26.
std::string ToCp1252(const QString& text);
// File names, and the messages and status texts that hold them, are not
// Windows-1252 but the file system's bytes: shown through the locale's
// file-name decoding.
QString FileNameText(std::string_view bytes);

}  // namespace kavrell::ui
