// SPDX-License-Identifier: GPL-3.0-or-later
// The Info window: title, version line, a picture and the disclaimer.
#pragma once

#include <QDialog>

namespace kavrell::ui {

class InfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit InfoWindow(QWidget* owner);
};

// "Version 0.1.0    (12 May 2025)": the version and the day of the build,
// or the version alone when the build has no day (sources without history).
QString VersionLine();
// The build's day "2025-05-12" as "12 May 2025"; empty for anything else.
QString BuildDate(const char* isoDate);

}  // namespace kavrell::ui
