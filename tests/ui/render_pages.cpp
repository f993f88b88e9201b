// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window after loading the samples, one PNG per page of
// SSTab1, for the README:
//   kavrell-render-pages SAMPLES_DIR OUTPUT_DIR [SUFFIX]
// Run on the offscreen platform (QT_QPA_PLATFORM=offscreen). With a suffix
// the window opens as on a user's screen, fitted into the screen's available
// area, and only the "Telemetry" page is written, as
// window-telemetry<SUFFIX>.png: run so at QT_SCALE_FACTOR=2 for the picture
// of a small screen at 200 %.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <cstdio>

#include "ui/charts/chart.h"
#include "ui/main/form1.h"
#include "ui/kit/page_control.h"
#include "ui/kit/window_platform.h"

namespace {

// Dialogs answer with the sample files; nothing else is asked.
class SamplePlatform : public kavrell::ui::WindowPlatform {
public:
    QString kissFile, textFile;

protected:
    QStringList askKissFiles() override { return {kissFile}; }
    QString askTextFile() override { return textFile; }
};

void Settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: kavrell-render-pages SAMPLES_DIR OUTPUT_DIR [SUFFIX]\n");
        return 2;
    }
    const QString suffix = argc == 4 ? QString::fromLocal8Bit(argv[3]) : QString();
    const QDir samples(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));

    kavrell::Workspace ws;
    SamplePlatform platform;
    platform.kissFile = samples.filePath(QStringLiteral("sample.kss"));
    platform.textFile = samples.filePath(QStringLiteral("sample.log"));
    kavrell::ui::Form1 window(ws, platform);
    if (suffix.isEmpty()) window.show();
    else window.ShowInside(window.screen()->availableGeometry());
    // The KISS batch brings the predicted positions; the text log then fills
    // the panels and the position reports.
    window.findChild<QAction*>(QStringLiteral("MnuOpenKissFile"))->trigger();
    window.findChild<QAction*>(QStringLiteral("MenuTextFileOpen"))->trigger();
    window.findChild<QRadioButton*>(QStringLiteral("Option1"))->click();
    // Browse to a record whose CPU frame draws the solar chart.
    auto* position = window.findChild<QScrollBar*>(QStringLiteral("HScroll1"));
    position->setValue(std::min(5, position->maximum()));
    Settle();

    auto* pages = window.findChild<kavrell::ui::PageControl*>(QStringLiteral("SSTab1"));
    const char* names[] = {"window-telemetry.png", "window-position.png", "window-dev-lat-long.png"};
    for (int i = 0; i < (suffix.isEmpty() ? 3 : 1); ++i) {
        pages->setCurrentIndex(i);
        Settle();
        for (auto* chart : window.findChildren<kavrell::ui::Chart*>()) chart->render();
        QString name = QString::fromLatin1(names[i]);
        name.insert(name.size() - 4, suffix);
        const QString file = out.filePath(name);
        if (!window.grab().save(file)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
