// SPDX-License-Identifier: GPL-3.0-or-later
// The Plots window on small screens at high scales: it opens inside the
// screen's available area, and every control is whole and within reach, also
// with the window as narrow and low as it goes. Run once per screen and scale
// (1366 x 768 and 1600 x 1200 at 100 %, 150 % and 200 %, see CMakeLists.txt).
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>

#include "tests/ui/gui_support.h"
#include "ui/plots/plots_window.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

// The controls a person needs, by object name.
const char* const kControls[] = {"PlotsFrom",      "PlotsTo",      "PlotsShowAll", "PlotsMerge",  "PlotsSavePicture",
                                 "PlotsExportCsv", "PlotChannels", "PlotStack",    "PlotsMenuBar"};

QString Describe(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every control shown whole inside the window, none over another, the time
// boxes wide enough for a whole time and the buttons for their captions.
void CheckReachable(PlotsWindow* plots) {
    std::vector<std::pair<QString, QRect>> placed;
    for (const char* name : kControls) {
        auto* w = plots->findChild<QWidget*>(QString::fromLatin1(name));
        QVERIFY2(w && w->isVisible(), name);
        const QRect r(w->mapTo(plots, QPoint(0, 0)), w->size());
        QVERIFY2(plots->rect().contains(r),
                 qPrintable(QStringLiteral("%1 at %2 in %3").arg(name, Describe(r), Describe(plots->rect()))));
        QVERIFY2(!r.isEmpty(), name);
        for (const auto& [other, at] : placed)
            QVERIFY2(!at.intersects(r), qPrintable(QStringLiteral("%1 over %2").arg(name, other)));
        placed.emplace_back(QString::fromLatin1(name), r);
    }
    for (const char* name : {"PlotsFrom", "PlotsTo"}) {
        auto* box = plots->findChild<QLineEdit*>(QString::fromLatin1(name));
        const int needed = box->fontMetrics().horizontalAdvance(QStringLiteral("2017-05-20 14:00:07"));
        QVERIFY2(box->width() >= needed + 8, qPrintable(QStringLiteral("%1 is %2 wide").arg(name).arg(box->width())));
    }
    for (const char* name : {"PlotsShowAll", "PlotsSavePicture", "PlotsExportCsv"}) {
        auto* button = plots->findChild<QPushButton*>(QString::fromLatin1(name));
        QVERIFY2(button->width() >= button->minimumSizeHint().width(), name);
    }
    auto* merge = plots->findChild<QCheckBox*>(QStringLiteral("PlotsMerge"));
    QVERIFY(merge->width() >= merge->minimumSizeHint().width());
}

}  // namespace

class PlotsScreensTest : public QObject {
    Q_OBJECT
private slots:
    void opensInsideTheScreenWithEveryControlWithinReach() {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        qInfo("available %s at scale %s", qPrintable(Describe(available)), qgetenv("QT_SCALE_FACTOR").constData());
        QTemporaryDir dir;
        Window w;
        w.form.ShowInside(available);
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        OpenLog(w, WriteLog(dir, QStringLiteral("h.log"), Lines(200, HealthLine)));
        QTest::keyClick(&w.form, Qt::Key_P, Qt::ControlModifier);  // View > Plots…
        PlotsWindow* plots = w.form.plotsWindow();
        QVERIFY(plots);
        QVERIFY(QTest::qWaitForWindowExposed(plots));
        QTRY_VERIFY2(available.contains(plots->frameGeometry()), qPrintable(Describe(plots->frameGeometry())));
        CheckReachable(plots);
        if (QTest::currentTestFailed()) return;

        // As narrow and as low as the window goes: still within the screen,
        // still every control whole.
        const QSize least = plots->minimumSizeHint().expandedTo(plots->minimumSize());
        QVERIFY2(least.width() <= available.width() && least.height() <= available.height(),
                 qPrintable(QStringLiteral("%1x%2").arg(least.width()).arg(least.height())));
        plots->resize(least);
        QTRY_COMPARE(plots->size(), least);
        QCoreApplication::processEvents();
        CheckReachable(plots);
    }

    // "Save Picture…" suggests the size the plots have on screen, in the
    // screen's pixels: at 200 % twice their size in the window's units, and
    // the picture drawn at that size looks as the plots do on screen.
    void thePictureDefaultsToTheSizeOnScreen() {
        QTemporaryDir dir;
        Window w;
        OpenLog(w, WriteLog(dir, QStringLiteral("h.log"), Lines(200, HealthLine)));
        w.action("MnuPlots")->trigger();
        PlotsWindow* plots = w.form.plotsWindow();
        QVERIFY(QTest::qWaitForWindowExposed(plots));
        const double ratio = plots->devicePixelRatioF();
        const QSize onScreen(qRound(plots->plots().width() * ratio), qRound(plots->plots().height() * ratio));
        QSize suggested;
        plots->askSavePath = [&](const QString&, const QString&, QString* chosen) {
            *chosen = QStringLiteral("PNG picture (*.png)");
            return dir.filePath(QStringLiteral("shown"));
        };
        plots->askPictureSize = [&](QSize s) { return suggested = s; };
        plots->showError = [](const QString& e) { qFatal("%s", qPrintable(e)); };
        plots->findChild<QPushButton*>(QStringLiteral("PlotsSavePicture"))->click();
        QCOMPARE(suggested, onScreen);
        const QImage picture(dir.filePath(QStringLiteral("shown.png")));
        QCOMPARE(picture.size(), onScreen);
        const QImage screen = plots->plots().grab().toImage().convertToFormat(picture.format());
        QCOMPARE(screen.size(), onScreen);
        // The same drawing, but for the crosshair and the pixels of text.
        int same = 0;
        for (int y = 0; y < onScreen.height(); y += 3)
            for (int x = 0; x < onScreen.width(); x += 3) same += picture.pixel(x, y) == screen.pixel(x, y);
        const int all = ((onScreen.height() + 2) / 3) * ((onScreen.width() + 2) / 3);
        QVERIFY2(same > 0.97 * all, qPrintable(QStringLiteral("%1 of %2").arg(same).arg(all)));
    }

    // Every command is also in the menus, with a shortcut.
    void everyCommandHasAMenuEntryAndAShortcut() {
        Window w;
        w.action("MnuPlots")->trigger();
        PlotsWindow* plots = w.form.plotsWindow();
        const std::pair<const char*, QKeySequence> actions[] = {
            {"PlotsSavePictureAction", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"PlotsExportCsvAction", QKeySequence(Qt::CTRL | Qt::Key_E)},
            {"PlotsShowAllAction", QKeySequence(Qt::CTRL | Qt::Key_0)},
            {"PlotsRangeAction", QKeySequence(Qt::CTRL | Qt::Key_L)},
            {"PlotsMergeAction", QKeySequence(Qt::CTRL | Qt::Key_M)},
            {"PlotsCloseAction", QKeySequence(Qt::CTRL | Qt::Key_W)}};
        auto* bar = plots->findChild<QMenuBar*>(QStringLiteral("PlotsMenuBar"));
        for (const auto& [name, keys] : actions) {
            auto* action = plots->findChild<QAction*>(QString::fromLatin1(name));
            QVERIFY2(action, name);
            QCOMPARE(action->shortcut(), keys);
            bool inMenu = false;
            for (QAction* menu : bar->actions()) inMenu = inMenu || menu->menu()->actions().contains(action);
            QVERIFY2(inMenu, name);
        }
        // Typed as a person does: Ctrl+M clears "Merge repeated receptions".
        plots->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(plots));
        QTest::keyClick(plots, Qt::Key_M, Qt::ControlModifier);
        QVERIFY(!plots->mergeRepeats());
        QVERIFY(!plots->findChild<QCheckBox*>(QStringLiteral("PlotsMerge"))->isChecked());
    }
};

QTEST_MAIN(PlotsScreensTest)
#include "plots_screens_test.moc"
