// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on screens smaller than its design: it opens inside the
// screen's available area, and the client area scrolls. Run with
// QT_SCALE_FACTOR=2 on a 1920 × 1080 offscreen screen (see CMakeLists.txt),
// where the window's 832 device-independent pixels of height meet a screen
// of 540.
#include <QMenuBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QtTest>

#include <qcustomplot.h>

#include "tests/ui/gui_support.h"
#include "ui/kit/twips.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

// Whether `w` shows whole in the scroll area's visible part.
bool ShownWhole(QScrollArea* scroll, QWidget* w) {
    const QRect inViewport(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
    return scroll->viewport()->rect().contains(inViewport);
}

}  // namespace

class HighDpiTest : public QObject {
    Q_OBJECT
private slots:
    // The window's size for a given available area: the design where it
    // fits, else the area, with room for the scroll bar where there is room.
    void windowFitsTheAvailableArea_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("1920 x 1040 at 100 %") << QRect(0, 0, 1920, 1040) << false;
        QTest::newRow("1280 x 800 at 100 %") << QRect(0, 0, 1280, 800) << true;
        QTest::newRow("1366 x 768 at 150 %, panel on top") << QRect(0, 27, 910, 485) << true;
        QTest::newRow("1920 x 1080 at 200 %") << QRect(0, 0, 960, 540) << true;
        QTest::newRow("second screen to the left") << QRect(-1280, 100, 1280, 700) << true;
        QTest::newRow("very small") << QRect(0, 0, 500, 400) << true;
    }
    void windowFitsTheAvailableArea() {
        QFETCH(QRect, available);
        QFETCH(bool, scrolls);
        Window w;
        const QSize design = w.form.size();
        w.form.ShowInside(available);
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        QTRY_VERIFY2(available.contains(w.form.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                                .arg(w.form.frameGeometry().x())
                                                                                .arg(w.form.frameGeometry().y())
                                                                                .arg(w.form.frameGeometry().width())
                                                                                .arg(w.form.frameGeometry().height())));
        QCOMPARE(w.form.minimumSize(), w.form.maximumSize());  // still fixed
        // The design keeps its size in device-independent pixels.
        QCOMPARE(w.get("ClientArea")->size(), QSize(Px(9105), Px(12480)));
        auto* scroll = w.get<QScrollArea>("ClientScroll");
        const bool barShown = scroll->verticalScrollBar()->isVisible() || scroll->horizontalScrollBar()->isVisible();
        QCOMPARE(barShown, scrolls);
        if (!scrolls) QCOMPARE(w.form.size(), design);
    }

    // At 200 % on a 1080-line screen: the window opens inside the screen
    // with its menu bar; the status row, off the bottom at first, comes into
    // view by clicking the scroll bar as a person would.
    void atTwiceTheScaleEverythingIsReachable() {
        if (qgetenv("QT_SCALE_FACTOR") != "2") QSKIP("run with QT_SCALE_FACTOR=2 (ctest does)");
        QScreen* screen = QGuiApplication::primaryScreen();
        QCOMPARE(screen->devicePixelRatio(), 2.0);
        const QRect available = screen->availableGeometry();
        QCOMPARE(available.size(), QSize(960, 540));

        Window w;
        w.form.ShowInside(available);  // as the program opens it
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        QTRY_VERIFY(available.contains(w.form.frameGeometry()));
        const QRect menu(w.form.menuBar()->mapToGlobal(QPoint(0, 0)), w.form.menuBar()->size());
        QVERIFY(available.contains(menu));

        auto* scroll = w.get<QScrollArea>("ClientScroll");
        QWidget* status = w.get("Label2");
        QWidget* browser = w.get("HScroll1");
        QVERIFY(!ShownWhole(scroll, status));
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->isVisible());
        const int arrow = bar->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int i = 0; i < 20 && bar->value() < bar->maximum(); ++i)
            QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() / 2, bar->height() - arrow - 2));
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(ShownWhole(scroll, status));
        QVERIFY(ShownWhole(scroll, browser));
        // The page is drawn at twice the pixels.
        QCOMPARE(w.form.grab().devicePixelRatio(), 2.0);
    }

    // The wheel over a chart scrolls the window that scrolls, as it does
    // over any other control: the charts do not zoom.
    void wheelOverAChartScrollsTheWindow() {
        Window w;
        w.form.ShowInside(QRect(0, 0, 960, 540));
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        QScrollBar* bar = w.get<QScrollArea>("ClientScroll")->verticalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        for (const char* name : {"MSChart1", "MSChart2"}) {
            bar->setValue(bar->minimum() + 1);
            const int before = bar->value();
            QWidget* plot = w.chart(name)->plot();
            const QPointF at(plot->width() / 2.0, plot->height() / 2.0);
            QWheelEvent wheel(at, plot->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            // As the window system delivers it (and as QTest delivers keys):
            // only such an event goes on to the parents when the widget under
            // the mouse ignores it.
            QSpontaneKeyEvent::setSpontaneous(&wheel);
            qApp->notify(plot, &wheel);
            QVERIFY2(bar->value() > before, name);
        }
    }
};

QTEST_MAIN(HighDpiTest)
#include "high_dpi_test.moc"
