// The Info window: title, version line, a picture and the disclaimer.
#pragma once

#include <QDialog>

namespace kavrell::ui {

class InfoWindow : public QDialog {
    Q_OBJECT
public:
    explicit InfoWindow(QWidget* owner);
};

// "Version 0.1.0    (12 May 2025)": the version and the day of the build.
QString VersionLine();
// The compiler's date "May 12 2025" as "12 May 2025".
QString BuildDate(const char* compilerDate);

}  // namespace kavrell::ui
