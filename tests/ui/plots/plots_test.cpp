// SPDX-License-Identifier: GPL-3.0-or-later
// The Plots window driven as a person does: the menu, check boxes, wheel,
// drag, Shift-drag, keys, typed bounds, the crosshair, a click on a point,
// merged receptions, live records, and the pictures it saves.
#include <QLineEdit>
#include <QTimeZone>
#include <QDomDocument>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/decode/decoder.h"
#include "core/base/utc_time.h"
#include "tests/ui/gui_support.h"
#include "ui/commands/plot_command.h"
#include "ui/plots/plot_picture.h"
#include "ui/plots/plots_window.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

// 2017-05-20 14:00:00 UTC.
constexpr double kStart = 1495288800;
// Three passes of 20 health frames 30 s apart, 100 minutes between starts.
constexpr int kPasses = 3;
// Twenty records make one pass; TimeOf divides the zero-based record index by this to find the
// pass, and takes the remainder to find the place within it.
constexpr int kPerPass = 20;
// Seconds between the starts of two passes. The last record of a pass sits 19 × 30 = 570 s after
// its start, so 5430 s without records separate the passes.
constexpr int kPassStart = 6000;
// Seconds between neighbouring records within a pass.
constexpr int kStep = 30;

// Maps a record number to its time in seconds since the epoch. For example, record 21 gives i =
// 20, pass 20 / 20 = 1 and offset 20 % 20 = 0, so the result is kStart + 6000, which is 15:40:00.
// Record 40 gives pass 1 and offset 19 × 30, which is 15:49:30.
double TimeOf(int record) {  // record numbers from 1
    const int i = record - 1;
    return kStart + (i / kPerPass) * kPassStart + (i % kPerPass) * kStep;
}

// Builds one log line. When `stamped` is set, the line begins with a UTC stamp in yyyyMMddhhmmss
// form, truncated to whole seconds by the cast, and a comma. Without the stamp the line makes a
// record without a time. `seq` is written modulo 1000 and padded to three digits (seq 7 gives
// "007"), `volts` fills the field after it, and the field after 160 is 150 + seq % 60.
QString HealthAt(double t, int seq, int volts, bool stamped = true) {
    const QString stamp = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t), QTimeZone::utc())
                              .toString(QStringLiteral("yyyyMMddhhmmss"));
    return (stamped ? stamp + QLatin1Char(',') : QString()) +
           QStringLiteral("PSAT>APRSON,ARISS,qAR,DB0XYZ:T#%1,%2,048,160,%3,125,00100100")
               .arg(seq % 1000, 3, 10, QLatin1Char('0'))
               .arg(volts)
               .arg(150 + seq % 60);
}

// Three passes of 20 lines. The volts field is 700 + 3n, so it rises with each record: record 21
// carries 763 and record 40 carries 820. Tests use this to know which record of a pass holds the
// lowest and the highest value.
QStringList Passes() {
    QStringList lines;
    for (int n = 1; n <= kPasses * kPerPass; ++n) lines << HealthAt(TimeOf(n), n, 700 + n * 3);
    return lines;
}

// Builds a mouse event whose global position comes from mapToGlobal and delivers it with
// sendEvent. The handler therefore runs before this returns, and no event loop turn is needed
// before checking its effect.
void Send(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, modifiers);
    QApplication::sendEvent(w, &e);
}

// Presses at `from`, moves through the midpoint to `to`, and releases there. The same modifiers go
// with every event, so Shift stays held for the whole drag. The moves pass NoButton as the button
// that changed and LeftButton as the held buttons, which is how Qt reports a move during a drag.
void Drag(QWidget* w, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    Send(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    const QPointF middle = (from + to) / 2;
    Send(w, QEvent::MouseMove, middle, Qt::NoButton, Qt::LeftButton, modifiers);
    Send(w, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, modifiers);
    Send(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, modifiers);
}

// A press and a release at the same point with no move between them, so the plot sees a click and
// not a drag.
void Click(QWidget* w, QPointF at) {
    Send(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Send(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Sends a vertical angle delta of 120 per notch with an empty pixel delta. In the tests, positive
// notches zoom in: three notches make the range 0.8³ = 0.512 of its width.
void Wheel(QWidget* w, QPointF at, int notches) {
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// Pixels of the image within `tolerance` of `color`, in columns [x0, x1].
int Ink(const QImage& image, QColor color, int x0 = 0, int x1 = -1, int tolerance = 60) {
    // A negative x1 means "up to the right edge", which is the default.
    if (x1 < 0) x1 = image.width() - 1;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, image.width() - 1); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) +
                    std::abs(c.blue() - color.blue()) <=
                tolerance)
                ++count;
        }
    return count;
}

// The colours the tests expect the first and second plot's lines to be drawn in. Ink looks for
// them within its tolerance.
const QColor kFirstLine(31, 90, 180);
const QColor kSecondLine(200, 60, 40);

// A main window with the three passes loaded and the Plots window open.
struct PlotsFixture {
    // Declared before `w`, so it is destroyed after the window. Members are destroyed in reverse
    // order, which keeps the log file in place for as long as the window exists.
    QTemporaryDir dir;
    Window w;
    // Set by the constructor; stays null only if no Plots window appeared, and in that case the
    // constructor ends the run.
    PlotsWindow* plots = nullptr;

    // Writes the lines to passes.log, opens the log in the main window and opens Plots through its
    // action. A missing window ends the whole program with qFatal. The resize to 1000 × 700 gives
    // every test the same pixel layout before the first settle.
    explicit PlotsFixture(const QStringList& lines = Passes()) {
        OpenLog(w, WriteLog(dir, QStringLiteral("passes.log"), lines));
        w.action("MnuPlots")->trigger();
        plots = w.form.plotsWindow();
        if (!plots) qFatal("no Plots window");
        plots->resize(1000, 700);
        settle();
    }
    // Handles pending events and then replots, so plotRect, pixelOf and timeAt reflect the current
    // range before a test reads pixels.
    void settle() {
        QCoreApplication::processEvents();
        plots->plots().replot();
    }
    PlotStack& stack() { return plots->plots(); }
    TimeConductor& range() { return plots->conductor(); }
    // The pixel for `time` on the shared time axis, at the vertical centre of plot `plot`. Tests
    // also use only its y, with a time of 0, to aim at a plot.
    QPointF at(double time, int plot = 0) {
        return {stack().pixelOf(time), static_cast<double>(stack().plotRect(plot)->rect().center().y())};
    }
    QLineEdit* box(const char* name) { return plots->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // A hidden label counts as no message, so text left on the hidden label reads as an empty
    // string.
    QString rangeMessage() {
        auto* label = plots->findChild<QLabel*>(QStringLiteral("PlotsRangeMessage"));
        return label->isVisible() ? label->text() : QString();
    }
    // Clicks into the box, selects all, types `text` key by key and presses Enter.
    void type(const char* name, const QString& text) {
        QLineEdit* b = box(name);
        // Key clicks go to the focused widget, so the Plots window must be active first; if it
        // does not become active, the run ends.
        plots->activateWindow();
        if (!QTest::qWaitForWindowActive(plots)) qFatal("the Plots window is not active");
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, b->rect().center());
        // Ctrl+A selects the box's current text, so the typed text replaces it instead of being
        // appended to it.
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(b, text);
        // Return commits the typed bound; nothing is taken before it, as the test with live
        // records shows.
        QTest::keyClick(b, Qt::Key_Return);
        settle();
    }
    // Ticks channel `k` through the window and settles. Tests untick with setChannelChecked(k,
    // false) directly.
    void check(Channel k) {
        plots->findChild<QTreeWidget*>(QStringLiteral("PlotChannels"));  // the list the user clicks in
        plots->setChannelChecked(k, true);
        settle();
    }
};

}  // namespace

class PlotsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function. Clearing the active window keeps a window activated by an
    // earlier test from holding focus when the next one types keys.
    void init() { QApplication::setActiveWindow(nullptr); }

    void opensFromTheViewMenuWithTheChosenChannelOverEverything() {
        PlotsFixture f;
        QCOMPARE(f.w.action("MnuPlots")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
        QVERIFY(f.plots->isVisible());
        QCOMPARE(f.plots->windowTitle(), QStringLiteral("Plots"));
        // By default only Battery Volts is checked.
        QCOMPARE(f.plots->checkedChannels(), std::vector<Channel>{Channel::BatteryVolts});
        // The range starts before the first record and ends after the last one.
        QVERIFY(f.range().from() < TimeOf(1));
        QVERIFY(f.range().to() > TimeOf(kPasses * kPerPass));
        // 60 points plus one break between each pair of neighbouring passes: 60 + 3 − 1 = 62.
        QCOMPARE(f.stack().graph(0)->data()->size(), kPasses * kPerPass + kPasses - 1);  // points and two breaks
        // The From box shows the start of the range, rounded down to whole seconds, in UTC.
        QCOMPARE(f.box("PlotsFrom")->text(),
                 QDateTime::fromSecsSinceEpoch(static_cast<qint64>(std::floor(f.range().from())), QTimeZone::utc())
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        // The design's main window keeps its size.
        QCOMPARE(f.w.form.size(), f.w.form.minimumSize());
    }

    void checkingChannelsStacksPlotsOnTheSameRange() {
        PlotsFixture f;
        // Narrows the range to the second pass, records 21 to 40, before channels are added.
        f.range().setRange(TimeOf(21), TimeOf(40));
        const double from = f.range().from(), to = f.range().to();
        f.check(Channel::TempPlusZ);
        f.check(Channel::TempMinusZ);
        // The order is not the order of checking: TempPlusZ was checked before TempMinusZ, yet it
        // comes after it.
        QCOMPARE(f.plots->checkedChannels(),
                 (std::vector<Channel>{Channel::BatteryVolts, Channel::TempMinusZ, Channel::TempPlusZ}));
        QCOMPARE(f.stack().channels().size(), 3u);
        // Adding plots leaves the shared range exactly as it was.
        QCOMPARE(f.range().from(), from);
        QCOMPARE(f.range().to(), to);
        // Stacked with aligned left edges, on the same time axis.
        for (int i = 1; i < 3; ++i) {
            // Every added plot lines up with the first one in left edge and width, lies below the
            // plot before it, and starts its time axis at the same time.
            QCOMPARE(f.stack().plotRect(i)->left(), f.stack().plotRect(0)->left());
            QCOMPARE(f.stack().plotRect(i)->width(), f.stack().plotRect(0)->width());
            QVERIFY(f.stack().plotRect(i)->top() > f.stack().plotRect(i - 1)->top());
            QCOMPARE(f.stack().plotRect(i)->axis(QCPAxis::atBottom)->range().lower, from);
        }
        // Unchecking the first channel leaves the other two in order, and the range end stays put.
        f.plots->setChannelChecked(Channel::BatteryVolts, false);
        f.settle();
        QCOMPARE(f.stack().channels(), (std::vector<Channel>{Channel::TempMinusZ, Channel::TempPlusZ}));
        QCOMPARE(f.range().to(), to);
    }

    void wheelZoomsAroundThePointerAndFitsTheValueAxis() {
        PlotsFixture f;
        // The pointer rests at record 30, in the middle of the second pass.
        const QPointF pointer = f.at(TimeOf(30));
        const double before = f.stack().timeAt(pointer.x());
        const double width = f.range().width();
        // Three notches in: the width becomes 0.512 of what it was, so a 3600 s range would become
        // 1843.2 s.
        Wheel(&f.stack(), pointer, 3);
        f.settle();
        QVERIFY(std::abs(f.range().width() - width * std::pow(0.8, 3)) < 1e-6 * width);
        // The time under the pointer moves by less than a second.
        QVERIFY(std::abs(f.stack().timeAt(pointer.x()) - before) < 1.0);
        // Three notches out restore the width to within a millionth, with no settle in between.
        Wheel(&f.stack(), pointer, -3);
        QVERIFY(std::abs(f.range().width() - width) < 1e-6 * width);
        // Zoomed to the second pass only, the value axis spans its volts only.
        f.range().setRange(TimeOf(21) - 10, TimeOf(40) + 10);
        f.settle();
        const QCPRange values = f.stack().plotRect(0)->axis(QCPAxis::atLeft)->range();
        const RecordStore& h = f.w.ws.HealthRecords;
        // The volts rise through the pass, so record 21 holds its lowest value and record 40 its
        // highest.
        const double shown = h.value(40, Channel::BatteryVolts) - h.value(21, Channel::BatteryVolts);
        QVERIFY(values.lower < h.value(21, Channel::BatteryVolts));
        QVERIFY(values.upper > h.value(40, Channel::BatteryVolts));
        // The value axis covers the pass's values and adds less than a quarter of their span in
        // padding altogether.
        QVERIFY(values.upper - values.lower < 1.25 * shown);
    }

    // With four plots whose value labels change width as the range
    // narrows, the time under the pointer stays under it at every step.
    void wheelZoomKeepsTheTimeUnderThePointer() {
        PlotsFixture f;
        // Four plots give value labels of different widths, which can shift the plots' left edges
        // as the range narrows.
        f.plots->setCheckedChannels(
            {Channel::BatteryVolts, Channel::SystemCurrent, Channel::TempMinusZ, Channel::TempPlusZ});
        f.settle();
        // Home shows everything before the zoom starts.
        QTest::keyClick(&f.stack(), Qt::Key_Home);
        f.settle();
        // The pointer's time is the last record of the first pass, taken in plot 1.
        const QPointF pointer = f.at(TimeOf(kPerPass), 1);  // the end of the first pass
        const double under = f.stack().timeAt(pointer.x());
        // 25 notches in reach 0.8²⁵, about 0.0038 of the first width. At every step the remembered
        // time must stay within 1 px of the pointer and inside the range.
        for (int step = 1; step <= 25; ++step) {
            Wheel(&f.stack(), pointer, 1);
            f.settle();
            QVERIFY2(
                std::abs(f.stack().pixelOf(under) - pointer.x()) <= 1.0,
                qPrintable(QStringLiteral("step %1: %2 px off").arg(step).arg(f.stack().pixelOf(under) - pointer.x())));
            QVERIFY2(f.range().from() <= under && under <= f.range().to(),
                     qPrintable(QStringLiteral("step %1: %2 not in %3 to %4")
                                    .arg(step)
                                    .arg(under, 0, 'f', 1)
                                    .arg(f.range().from(), 0, 'f', 1)
                                    .arg(f.range().to(), 0, 'f', 1)));
        }
        // Zooming back out 25 notches must hold the same time under the pointer.
        for (int step = 1; step <= 25; ++step) {
            Wheel(&f.stack(), pointer, -1);
            f.settle();
            QVERIFY2(std::abs(f.stack().pixelOf(under) - pointer.x()) <= 1.0, qPrintable(QString::number(step)));
        }
    }

    void dragPansAndShiftDragZoomsIntoTheBox() {
        PlotsFixture f;
        f.check(Channel::TempPlusZ);
        // Remembers the start and width for the pan check.
        const double from = f.range().from(), width = f.range().width();
        // Record 10 in the first pass and record 50 in the third, both in plot 0.
        const QPointF a = f.at(TimeOf(10)), b = f.at(TimeOf(50));
        // Converts a pixel distance on the time axis into seconds at the current width.
        const double secondsPerPixel = width / f.stack().plotRect(0)->width();
        // Dragging from right to left by b.x − a.x pixels moves the start later by that many
        // pixels' worth of seconds.
        Drag(&f.stack(), b, a);  // to the left: later times come in
        QVERIFY(std::abs(f.range().from() - (from + (b.x() - a.x()) * secondsPerPixel)) < 1.0);
        // Panning keeps the width.
        QVERIFY(std::abs(f.range().width() - width) < 1e-6);
        f.settle();
        // A box in plot 1 from record 25 to record 35, both times read back from their pixels.
        const QPointF boxFrom = f.at(TimeOf(25), 1), boxTo = f.at(TimeOf(35), 1);
        const double t0 = f.stack().timeAt(boxFrom.x()), t1 = f.stack().timeAt(boxTo.x());
        // Dragged from right to left with Shift held, the range still becomes t0 to t1, whatever
        // the drag's direction.
        Drag(&f.stack(), boxTo, boxFrom, Qt::ShiftModifier);
        QVERIFY(std::abs(f.range().from() - t0) < 1.0);
        QVERIFY(std::abs(f.range().to() - t1) < 1.0);
        // A double click shows everything again.
        QTest::mouseDClick(&f.stack(), Qt::LeftButton, Qt::NoModifier, f.at(TimeOf(30)).toPoint());
        // After the double click, the range covers all 60 records again.
        QVERIFY(f.range().from() < TimeOf(1) && f.range().to() > TimeOf(60));
    }

    void keysPanZoomAndShowAll() {
        PlotsFixture f;
        // A 1000 s range starting at record 21.
        f.range().setRange(TimeOf(21), TimeOf(21) + 1000);
        f.stack().setFocus();
        // Right pans by a tenth of the width: 1000 s × 0.1 = 100 s.
        QTest::keyClick(&f.stack(), Qt::Key_Right);
        QCOMPARE(f.range().from(), TimeOf(21) + 100);
        // Two Lefts after one Right leave the start 100 s before where it began.
        QTest::keyClick(&f.stack(), Qt::Key_Left);
        QTest::keyClick(&f.stack(), Qt::Key_Left);
        QCOMPARE(f.range().from(), TimeOf(21) - 100);
        // Plus zooms in by 0.8 (1000 to 800), and Minus zooms out by the same factor (800 / 0.8 =
        // 1000).
        QTest::keyClick(&f.stack(), Qt::Key_Plus);
        QCOMPARE(f.range().width(), 800.0);
        QTest::keyClick(&f.stack(), Qt::Key_Minus);
        QCOMPARE(f.range().width(), 1000.0);
        QTest::keyClick(&f.stack(), Qt::Key_Home);
        QVERIFY(f.range().from() < TimeOf(1) && f.range().to() > TimeOf(60));
        // Zoomed out and in without end, the range stays within a century and a second.
        for (int i = 0; i < 200; ++i) QTest::keyClick(&f.stack(), Qt::Key_Minus);
        QVERIFY(f.range().width() <= 100 * 365.25 * 86400);
        QVERIFY(std::isfinite(f.range().from()));
        // 400 steps in take even the century far below one second, so the width must stop at
        // exactly 1 s.
        for (int i = 0; i < 400; ++i) QTest::keyClick(&f.stack(), Qt::Key_Plus);
        QCOMPARE(f.range().width(), 1.0);
    }

    // "Show All" leaves a hundredth of the data's span beside it, at least
    // half a minute, also for a single record.
    void showAllLeavesAtLeastHalfAMinuteBesideTheData_data() {
        // The margin expected on each side is a hundredth of the span, with 30 s at least. 3000 s
        // gives exactly 30, 2999 s gives 29.99 and so the minimum of 30, and 6000 s gives 60.
        QTest::addColumn<int>("spanSeconds");
        QTest::addColumn<double>("margin");
        QTest::newRow("one record") << 0 << 30.0;
        QTest::newRow("1000 s") << 1000 << 30.0;
        QTest::newRow("2999 s") << 2999 << 30.0;
        QTest::newRow("3000 s") << 3000 << 30.0;
        QTest::newRow("6000 s") << 6000 << 60.0;
    }
    // With spanSeconds 0 the log holds one record, so the span is zero and only the minimum margin
    // applies.
    void showAllLeavesAtLeastHalfAMinuteBesideTheData() {
        QFETCH(int, spanSeconds);
        QFETCH(double, margin);
        QStringList lines{HealthAt(kStart, 1, 800)};
        if (spanSeconds > 0) lines << HealthAt(kStart + spanSeconds, 2, 800);
        PlotsFixture f(lines);
        // Narrows the range first, so Show All has something to change.
        f.range().setRange(kStart + 100, kStart + 200);
        f.plots->findChild<QPushButton*>(QStringLiteral("PlotsShowAll"))->click();
        // The margin is checked on both sides of the data.
        QCOMPARE(f.range().from(), kStart - margin);
        QCOMPARE(f.range().to(), kStart + spanSeconds + margin);
    }

    // Whole times typed key by key, in every form "Go to Record" takes.
    void typedBoundsSetTheRange_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<double>("fromSeconds");
        QTest::addColumn<double>("toSeconds");
        // 15:30 is 1.5 h after kStart (5400 s), and 16:00 is 2 h after it (7200 s).
        QTest::newRow("seconds") << "2017-05-20 15:30:00"
                                 << "2017-05-20 16:00:00" << kStart + 5400 << kStart + 7200;
        // 13:00 is one hour before kStart.
        QTest::newRow("minutes") << "2017-05-20 13:00"
                                 << "2017-05-20 16:00" << kStart - 3600 << kStart + 7200;
        // A bare date means midnight. 2017-05-19 00:00 lies 38 h before 14:00 on the 20th (136800
        // s), and 2017-05-21 00:00 lies 10 h after it (36000 s).
        QTest::newRow("a date") << "2017-05-19"
                                << "2017-05-21" << kStart - 136800 << kStart + 36000;
        // Seconds are kept from the ISO form: 15:30:07 gives 5407.
        QTest::newRow("ISO") << "2017-05-20T15:30:07Z"
                             << "2017/05/20 16:00 UTC" << kStart + 5407 << kStart + 7200;
        // The 14-digit stamp of the log's lines, as HealthAt writes it.
        QTest::newRow("the log's stamp") << "20170520153000"
                                         << "20170520160000" << kStart + 5400 << kStart + 7200;
    }
    // Types From and then To, each ended by Return, and checks the range after each.
    void typedBoundsSetTheRange() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(double, fromSeconds);
        QFETCH(double, toSeconds);
        PlotsFixture f;
        f.type("PlotsFrom", from);
        QCOMPARE(f.range().from(), fromSeconds);
        f.type("PlotsTo", to);
        // Setting the end must not move the start that was typed before it.
        QCOMPARE(f.range().from(), fromSeconds);
        QCOMPARE(f.range().to(), toSeconds);
        QCOMPARE(f.rangeMessage(), QString());
        // The boxes show the range taken, to the second.
        QCOMPARE(f.box("PlotsFrom")->text(),
                 QString::fromStdString(IsoUtcText(fromSeconds)).left(19).replace('T', ' '));
        QCOMPARE(f.box("PlotsTo")->text(), QString::fromStdString(IsoUtcText(toSeconds)).left(19).replace('T', ' '));
    }

    // A time that is none, or an end before the start: a message beside the
    // boxes, and the range stays.
    void typedBoundsThatAreNoRangeAreRefusedWithAMessage_data() {
        // Each row names the box to type into, the text, and the message expected beside the
        // boxes.
        QTest::addColumn<QByteArray>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("30 February") << QByteArray("PlotsFrom") << "2017-02-30"
                                     << "\"2017-02-30\" is not a UTC time (day 30 is not in 2017-02)";
        QTest::newRow("24:61") << QByteArray("PlotsTo") << "2017-05-20 24:61"
                               << "\"2017-05-20 24:61\" is not a UTC time (hour 24 is not 0 to 23)";
        QTest::newRow("minute 61") << QByteArray("PlotsFrom") << "2017-05-20 13:61"
                                   << "\"2017-05-20 13:61\" is not a UTC time (minute 61 is not 0 to 59)";
        QTest::newRow("part of a time") << QByteArray("PlotsFrom") << "2017-05-20 13"
                                        << "\"2017-05-20 13\" is not a UTC time (the time must be written hh:mm or "
                                           "hh:mm:ss)";
        // An end of 13:00 comes before the start of 15:30 set first.
        QTest::newRow("end before start") << QByteArray("PlotsTo") << "2017-05-20 13:00"
                                          << "The end must be later than the start";
        // A start of midnight on the 21st comes after the end of 16:00 on the 20th.
        QTest::newRow("start after end") << QByteArray("PlotsFrom") << "2017-05-21"
                                         << "The end must be later than the start";
    }
    void typedBoundsThatAreNoRangeAreRefusedWithAMessage() {
        QFETCH(QByteArray, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        PlotsFixture f;
        // Sets a known range of 5400 s to 7200 s after kStart before the refused entry.
        f.type("PlotsFrom", QStringLiteral("2017-05-20 15:30"));
        f.type("PlotsTo", QStringLiteral("2017-05-20 16:00"));
        f.type(box.constData(), typed);
        QCOMPARE(f.rangeMessage(), message);
        // The refused text leaves the range as it was.
        QCOMPARE(f.range().from(), kStart + 5400);
        QCOMPARE(f.range().to(), kStart + 7200);
        // The box keeps what was typed instead of going back to the range.
        QCOMPARE(f.box(box.constData())->text(), typed);  // left to be mended
        // Mended, it is taken and the message goes.
        f.type(box.constData(),
               box == "PlotsFrom" ? QStringLiteral("2017-05-20 15:00") : QStringLiteral("2017-05-20 17:00"));
        QCOMPARE(f.rangeMessage(), QString());
        QCOMPARE(f.range().width(), box == "PlotsFrom" ? 3600.0 : 5400.0);
    }

    void crosshairReadsTheNearestRecordOfEveryPlot() {
        PlotsFixture f;
        f.check(Channel::TempPlusZ);
        // The second pass with a minute beside it on each side.
        f.range().setRange(TimeOf(21) - 60, TimeOf(40) + 60);
        f.settle();
        // The pointer is 5 s after record 25 (15:42:00), over plot 1.
        const QPointF pointer(f.stack().pixelOf(TimeOf(25) + 5), f.at(0, 1).y());
        Send(&f.stack(), QEvent::MouseMove, pointer, Qt::NoButton, Qt::NoButton);
        const RecordStore& h = f.w.ws.HealthRecords;
        // Each plot's readout gives the value of the nearest record, its unit, two spaces, "at"
        // and that record's time. Here that is record 25 at 15:42:00, not the pointer's 15:42:05.
        QCOMPARE(f.stack().readout(0),
                 ToQString(FormatChannelValue(Channel::BatteryVolts, h.value(25, Channel::BatteryVolts), '.')) +
                     " V  at 2017-05-20 15:42:00");
        QCOMPARE(f.stack().readout(1),
                 ToQString(FormatChannelValue(Channel::TempPlusZ, h.value(25, Channel::TempPlusZ), '.')) +
                     " C  at 2017-05-20 15:42:00");
        // The time label follows the pointer itself, at 15:42:05.
        QCOMPARE(f.plots->findChild<QLabel*>(QStringLiteral("PlotsCrosshairTime"))->text(),
                 QStringLiteral("2017-05-20 15:42:05 UTC"));
        // The range moves under a still pointer: the readout follows.
        f.range().pan((TimeOf(30) - TimeOf(25)) / f.range().width());
        QCOMPARE(f.stack().readout(0),
                 ToQString(FormatChannelValue(Channel::BatteryVolts, h.value(30, Channel::BatteryVolts), '.')) +
                     " V  at 2017-05-20 15:44:30");
        // Leaving the plots clears the readouts.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&f.stack(), &leave);
        QCOMPARE(f.stack().readout(0), QString());
    }

    // Wherever the pointer is, a readout covers no plot and so no point:
    // it has a line of its own above its plot.
    void theReadoutCoversNoPoint() {
        PlotsFixture f;
        f.plots->setCheckedChannels(
            {Channel::BatteryVolts, Channel::SystemCurrent, Channel::TempMinusZ, Channel::TempPlusZ});
        f.range().setRange(TimeOf(21) - 60, TimeOf(40) + 60);
        f.settle();
        // The pointer is placed at the start, middle and end of the second pass, over plot 2.
        for (const double t : {TimeOf(21), TimeOf(30), TimeOf(40)}) {
            Send(&f.stack(), QEvent::MouseMove, f.at(t, 2), Qt::NoButton, Qt::NoButton);
            f.settle();
            for (int i = 0; i < 4; ++i) {
                // Each readout must lie inside the stack, overlap no plot's area, and cover no
                // drawn point. Points whose value is NaN have no pixel and are skipped.
                const QRectF readout = f.stack().readoutRect(i);
                QVERIFY(!f.stack().readout(i).isEmpty());
                QVERIFY(f.stack().rect().contains(readout.toAlignedRect()));
                for (int j = 0; j < 4; ++j)
                    QVERIFY2(!readout.intersects(f.stack().plotRect(j)->rect()),
                             qPrintable(QStringLiteral("%1 over %2").arg(i).arg(j)));
                const QCPGraph* g = f.stack().graph(i);
                for (auto p = g->data()->constBegin(); p != g->data()->constEnd(); ++p)
                    if (!std::isnan(p->value))
                        QVERIFY(!readout.contains(
                            QPointF(g->keyAxis()->coordToPixel(p->key), g->valueAxis()->coordToPixel(p->value))));
            }
        }
    }

    void aClickOnAPointMovesTheBrowserToItsRecord() {
        PlotsFixture f;
        f.check(Channel::TempPlusZ);
        f.range().setRange(TimeOf(21) - 60, TimeOf(40) + 60);
        f.settle();
        // Before the click the browser shows Battery Volts.
        QCOMPARE(f.w.ws.SelectedChannel, Channel::BatteryVolts);
        // Clicks 3 px to the right of record 27's point in plot 1, which shows TempPlusZ.
        Click(&f.stack(), f.at(TimeOf(27), 1) + QPointF(3, 0));
        // The click selects TempPlusZ in the browser, ticks the radio button Option10(4), and
        // moves to record 27, whose time is 15:43:00 (6000 + 6 × 30 s after kStart).
        QCOMPARE(f.w.ws.SelectedChannel, Channel::TempPlusZ);
        QVERIFY(f.w.get<QRadioButton>("Option10(4)")->isChecked());
        QCOMPARE(f.w.position(), 27);
        QCOMPARE(f.w.text("Label6"), QStringLiteral("2017/05/20 15:43:00 UTC"));
        // Between two points, out of reach of either: nothing moves.
        Click(&f.stack(), QPointF((f.stack().pixelOf(TimeOf(27)) + f.stack().pixelOf(TimeOf(28))) / 2, f.at(0, 0).y()));
        QCOMPARE(f.w.ws.SelectedChannel, Channel::TempPlusZ);
        QCOMPARE(f.w.position(), 27);
    }

    void repeatedReceptionsAreOnePointUnlessUnchecked() {
        // Each frame of the first pass heard again by a second station 4 s later.
        QStringList lines;
        // Each frame is written twice, the second time 4 s later with the same sequence number and
        // volts.
        for (int n = 1; n <= kPerPass; ++n) {
            lines << HealthAt(TimeOf(n), n, 700 + n);
            lines << HealthAt(TimeOf(n) + 4, n, 700 + n);
        }
        PlotsFixture f(lines);
        // Merging is on when the window opens, so 40 lines give 20 points.
        QVERIFY(f.plots->mergeRepeats());
        QCOMPARE(f.stack().graph(0)->data()->size(), kPerPass);
        f.range().setRange(TimeOf(1) - 60, TimeOf(kPerPass) + 60);
        f.settle();
        // Record 3 lies at kStart + 60 s, 14:01:00, and its readout counts the two receptions.
        Send(&f.stack(), QEvent::MouseMove, f.at(TimeOf(3)), Qt::NoButton, Qt::NoButton);
        QVERIFY2(f.stack().readout(0).endsWith(QStringLiteral("at 2017-05-20 14:01:00  (2 receptions)")),
                 qPrintable(f.stack().readout(0)));
        // Clicking the check box turns merging off, and both receptions of each frame get a point.
        f.plots->findChild<QCheckBox*>(QStringLiteral("PlotsMerge"))->click();
        QCOMPARE(f.stack().graph(0)->data()->size(), 2 * kPerPass);
        QCOMPARE(f.w.ws.HealthCount(), 2 * kPerPass);  // the store is not changed
    }

    void recordsWithoutATimeAreCountedNotDrawn() {
        QStringList lines = Passes();
        // Two lines without a stamp. The time passed to HealthAt is not written, because `stamped`
        // is false.
        lines << HealthAt(0, 900, 800, false) << HealthAt(0, 901, 800, false);
        PlotsFixture f(lines);
        QCOMPARE(f.plots->findChild<QLabel*>(QStringLiteral("PlotsUntimed"))->text(),
                 QStringLiteral("2 records without a time not shown"));
        // The untimed records change nothing in the plot: 62 points and breaks as before.
        QCOMPARE(f.stack().graph(0)->data()->size(), kPasses * kPerPass + kPasses - 1);
        f.plots->setChannelChecked(Channel::BatteryVolts, false);
        f.check(Channel::PskDetection);  // PSK31: no records without a time
        QCOMPARE(f.plots->untimedText(), QString());
    }

    // A received frame's time has milliseconds: the readout shows them.
    void theReadoutShowsTheMillisecondsOfATime() {
        PlotsFixture f;
        // A time a quarter second past a whole second, after the last record of the third pass.
        const double t = TimeOf(kPasses * kPerPass) + 30.25;
        // The stamp in the line can hold only whole seconds, so it carries floor(t), and the
        // milliseconds reach the record through the UtcMs argument, llround(t × 1000).
        DecodeLine(f.w.ws, ToCp1252(HealthAt(std::floor(t), 61, 800)), UtcMs{std::llround(t * 1000), 0});
        // The window learns of new records only through this call, and it may take them later,
        // hence the QTRY below.
        f.plots->recordsAppended();
        QTRY_COMPARE((f.stack().graph(0)->data()->end() - 1)->key, t);
        f.range().setRange(t - 20, t + 20);
        f.settle();
        Send(&f.stack(), QEvent::MouseMove, f.at(t), Qt::NoButton, Qt::NoButton);
        const std::string iso = IsoUtcText(t);  // "2017-05-20T15:59:30.250Z"
        // The fractional part .25 appears as ".250Z".
        QCOMPARE(iso.substr(19), std::string(".250Z"));
        // The readout ends with the date, a space and hh:mm:ss.mmm (12 characters of the ISO text
        // from position 11).
        QVERIFY2(f.stack().readout(0).endsWith(
                     QString::fromStdString(" at " + iso.substr(0, 10) + " " + iso.substr(11, 12))),
                 qPrintable(f.stack().readout(0)));
    }

    void liveRecordsMoveTheRangeOnlyWhileItsRightEdgeIsAtTheNewest() {
        PlotsFixture f;
        const double width = f.range().width();
        // Decodes one health line for record `n` into the workspace and tells the window.
        const auto append = [&f](int n) {
            DecodeLine(f.w.ws, ToCp1252(HealthAt(TimeOf(n), n, 700 + n)));
            f.plots->recordsAppended();
        };
        // Record 61 falls at the start of a fourth pass, after everything shown so far.
        append(kPasses * kPerPass + 1);
        // The range's right edge stood at the newest record, so the range moves past the new one
        // and keeps its width.
        QTRY_VERIFY(f.range().to() > TimeOf(kPasses * kPerPass + 1));
        QCOMPARE(f.range().width(), width);
        QTRY_COMPARE((f.stack().graph(0)->data()->end() - 1)->key, TimeOf(kPasses * kPerPass + 1));
        // Looking at the first pass, the range stays put once the record is taken.
        f.range().setRange(TimeOf(1), TimeOf(20));
        append(kPasses * kPerPass + 2);
        // extentTo reaching record 62 shows the record was taken, yet the range stays where it
        // was.
        QTRY_COMPARE(f.range().extentTo(), TimeOf(kPasses * kPerPass + 2));
        QCOMPARE(f.range().from(), TimeOf(1));
        QCOMPARE(f.range().to(), TimeOf(20));
    }

    // Following: the newest record near the right edge at the chosen width,
    // wherever it stood; a range wholly after the newest record stays put.
    void followingKeepsTheNewestRecordAtTheRightEdge() {
        PlotsFixture f;
        const auto append = [&f](double t, int seq) {
            DecodeLine(f.w.ws, ToCp1252(HealthAt(t, seq, 800)));
            f.plots->recordsAppended();
        };
        const double newest = TimeOf(kPasses * kPerPass);
        // A 3600 s range with the newest record at its middle.
        f.range().setRange(newest - 1800, newest + 1800);  // the newest record in the middle
        // A record 30 s later: the range keeps its 3600 s width and ends after it by less than 5 %
        // of the width (180 s).
        append(newest + 30, 61);
        QTRY_COMPARE(f.range().width(), 3600.0);
        QTRY_VERIFY(f.range().to() < newest + 30 + 0.05 * 3600);
        QVERIFY(f.range().to() > newest + 30);
        QTRY_COMPARE((f.stack().graph(0)->data()->end() - 1)->key, newest + 30);
        // Zoomed into the empty room after the newest record: nothing to follow.
        f.range().setRange(newest + 3600, newest + 7200);
        // The new record at +60 s is still before this range, so the range stays put.
        append(newest + 60, 62);
        QTRY_COMPARE(f.range().extentTo(), newest + 60);
        QCOMPARE(f.range().from(), newest + 3600);
        QCOMPARE(f.range().to(), newest + 7200);
        // Records of today beside a log of 2017: "Show All" leaves little room
        // beside the data, on either side.
        const double today = kStart + 9.5 * 365.25 * 86400;
        append(today, 63);
        QTRY_COMPARE(f.range().extentTo(), today);
        f.plots->findChild<QPushButton*>(QStringLiteral("PlotsShowAll"))->click();
        // With a hundredth of the span beside each side, Show All gives about 1.02 times the span,
        // within the 1.03 allowed.
        const double span = today - TimeOf(1);
        QVERIFY(f.range().from() < TimeOf(1) && f.range().to() > today);
        QVERIFY2(f.range().width() < 1.03 * span, qPrintable(QString::number(f.range().width() / span)));
        // Following at that width, the newest record stays at the right edge.
        append(today + 60, 64);
        QTRY_VERIFY(f.range().to() > today + 60);
        QVERIFY(f.range().to() - (today + 60) < 0.05 * f.range().width());
    }

    // A box being typed into is not rewritten while live records move the range.
    void aBoxBeingTypedIntoIsNotRewrittenByLiveRecords() {
        PlotsFixture f;
        QLineEdit* from = f.box("PlotsFrom");
        f.plots->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.plots));
        // Clicks into From and replaces its text with an unfinished time, with no Return.
        QTest::mouseClick(from, Qt::LeftButton, Qt::NoModifier, from->rect().center());
        QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(from, QStringLiteral("2017-05-20 1"));
        QVERIFY(from->hasFocus());
        const double before = f.range().to();
        // Three records, 30 s apart, after the newest.
        for (int n = 1; n <= 3; ++n) {
            DecodeLine(f.w.ws, ToCp1252(HealthAt(TimeOf(kPasses * kPerPass) + 30 * n, 60 + n, 800)));
            f.plots->recordsAppended();
            // Waits for each record to be taken before appending the next.
            QTRY_COMPARE(f.range().extentTo(), TimeOf(kPasses * kPerPass) + 30 * n);
        }
        QVERIFY(f.range().to() > before);  // the range followed
        // The range moved, but the box in use still holds exactly what was typed.
        QCOMPARE(from->text(), QStringLiteral("2017-05-20 1"));
        // Finishing the entry gives "2017-05-20 15:30", which is kStart + 5400.
        QTest::keyClicks(from, QStringLiteral("5:30"));
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(f.range().from(), kStart + 5400);
        QCOMPARE(f.rangeMessage(), QString());
    }

    // Without records the window says so: no time in the boxes, no axis of
    // 1970; a channel without records says that instead of an empty axis.
    void emptyStatesSayThereAreNoRecords() {
        // A main window with no log opened.
        Window w;
        w.action("MnuPlots")->trigger();
        PlotsWindow* plots = w.form.plotsWindow();
        // The same steps as PlotsFixture::settle, here without the fixture.
        QCoreApplication::processEvents();
        plots->plots().replot();
        // Both boxes are empty and show "No records" as a placeholder.
        for (const char* name : {"PlotsFrom", "PlotsTo"}) {
            auto* box = plots->findChild<QLineEdit*>(QString::fromLatin1(name));
            QCOMPARE(box->text(), QString());
            QCOMPARE(box->placeholderText(), QStringLiteral("No records"));
        }
        // Without records, the time axis has neither a label nor tick labels.
        QCPAxis* time = plots->plots().plotRect(0)->axis(QCPAxis::atBottom);
        QCOMPARE(time->label(), QString());
        QVERIFY(!time->tickLabels());
        QCOMPARE(plots->plots().note(0), QStringLiteral("No records"));

        // Health records only: the PSK31 plot has none of its own.
        QTemporaryDir dir;
        // Loads the three passes into the window that is already open.
        OpenLog(w, WriteLog(dir, QStringLiteral("passes.log"), Passes()));
        plots->setCheckedChannels({Channel::BatteryVolts, Channel::PskDetection});
        plots->plots().replot();
        // The plot with records has no note; the PSK31 plot says it has none.
        QCOMPARE(plots->plots().note(0), QString());
        QCOMPARE(plots->plots().note(1), QStringLiteral("no records of this channel"));
        // Only the empty plot hides its value tick labels.
        QVERIFY(!plots->plots().plotRect(1)->axis(QCPAxis::atLeft)->tickLabels());
        QVERIFY(plots->plots().plotRect(0)->axis(QCPAxis::atLeft)->tickLabels());
        // Even the empty plot labels its time axis with UTC and the date of the records.
        QVERIFY(
            plots->plots().plotRect(1)->axis(QCPAxis::atBottom)->label().startsWith(QStringLiteral("UTC, 2017-05-20")));
        QVERIFY(!plots->findChild<QLineEdit*>(QStringLiteral("PlotsFrom"))->text().isEmpty());

        // Loaded again from an empty log, the window is empty again.
        OpenLog(w, WriteLog(dir, QStringLiteral("empty.log"), {}));
        // After an empty log is opened, the boxes and the first plot are empty again, and the time
        // axis loses its tick labels.
        plots->plots().replot();
        QCOMPARE(plots->findChild<QLineEdit*>(QStringLiteral("PlotsFrom"))->text(), QString());
        QCOMPARE(plots->plots().note(0), QStringLiteral("No records"));
        QVERIFY(!plots->plots().plotRect(1)->axis(QCPAxis::atBottom)->tickLabels());
    }

    void picturesShowEverySeriesWithGapsBetweenPasses() {
        PlotsFixture f;
        f.check(Channel::TempPlusZ);
        // savePicture returns an empty string on success and error text otherwise.
        const QString png = f.dir.filePath(QStringLiteral("plots.png"));
        QCOMPARE(f.plots->savePicture(png), QString());
        QImage image(png);
        // Without a given size, the picture takes the stack's size.
        QCOMPARE(image.size(), f.stack().size());
        // Both lines are drawn, with more than 200 pixels of each colour.
        QVERIFY(Ink(image, kFirstLine) > 200);
        QVERIFY(Ink(image, kSecondLine) > 200);
        // Across the middle of each pass the lines have ink; across the
        // middle of each gap between passes none.
        for (int p = 0; p < kPasses; ++p) {
            // The middle records of the passes are 10, 30 and 50. The three columns around each
            // must hold ink of both lines.
            const int x = static_cast<int>(f.stack().pixelOf(TimeOf(p * kPerPass + kPerPass / 2)));
            QVERIFY2(Ink(image, kFirstLine, x - 1, x + 1) > 0, qPrintable(QString::number(p)));
            QVERIFY(Ink(image, kSecondLine, x - 1, x + 1) > 0);
            // The last pass has no gap after it.
            if (p + 1 == kPasses) break;
            // The midpoint between the last record of pass p and the first of pass p + 1, for
            // example between records 20 and 21.
            const int gap =
                static_cast<int>(f.stack().pixelOf((TimeOf((p + 1) * kPerPass) + TimeOf((p + 1) * kPerPass + 1)) / 2));
            // Seven columns around that midpoint hold no ink of either line.
            QCOMPARE(Ink(image, kFirstLine, gap - 3, gap + 3), 0);
            QCOMPARE(Ink(image, kSecondLine, gap - 3, gap + 3), 0);
        }
        // A chosen size, and the vector forms.
        QCOMPARE(f.plots->savePicture(png, QSize(640, 360)), QString());
        QCOMPARE(QImage(png).size(), QSize(640, 360));
        // The SVG must parse as XML, have an svg root element, and carry the axis title as text.
        const QString svg = f.dir.filePath(QStringLiteral("plots.svg"));
        QCOMPARE(f.plots->savePicture(svg, QSize(800, 500)), QString());
        QFile svgFile(svg);
        QVERIFY(svgFile.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&svgFile));
        QCOMPARE(doc.documentElement().tagName(), QStringLiteral("svg"));
        QVERIFY(doc.toString().contains(QStringLiteral("Battery Volts [V]")));
        const QString pdf = f.dir.filePath(QStringLiteral("plots.pdf"));
        QCOMPARE(f.plots->savePicture(pdf, QSize(800, 500)), QString());
        QFile pdfFile(pdf);
        QVERIFY(pdfFile.open(QIODevice::ReadOnly));
        // A PDF file begins with "%PDF-".
        QVERIFY(pdfFile.read(5) == "%PDF-");
        // An unknown kind is refused and writes nothing.
        const QString gif = f.dir.filePath(QStringLiteral("plots.gif"));
        // A .gif name is refused with a message, and no file is written.
        QVERIFY(f.plots->savePicture(gif).endsWith(QStringLiteral("must end in .png, .svg or .pdf")));
        QVERIFY(!QFile::exists(gif));
    }

    // A drawing's dots are the records' points, one each, and nothing at
    // the breaks between passes (the top left corner, before).
    void svgDotsAreThePointsOnly() {
        PlotsFixture f;
        f.check(Channel::TempPlusZ);
        const QString svg = f.dir.filePath(QStringLiteral("dots.svg"));
        // Two plots of 60 records each, at 900 × 600.
        QCOMPARE(f.plots->savePicture(svg, QSize(900, 600)), QString());
        QFile file(svg);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument doc;
        QVERIFY(doc.setContent(&file));
        const QDomNodeList circles = doc.elementsByTagName(QStringLiteral("circle"));
        // One circle per point: 2 × 60 = 120, and none for the breaks.
        QCOMPARE(circles.size(), 2 * kPasses * kPerPass);
        for (int i = 0; i < circles.size(); ++i) {
            const QDomElement c = circles.at(i).toElement();
            const double x = c.attribute(QStringLiteral("cx")).toDouble(),
                         y = c.attribute(QStringLiteral("cy")).toDouble();
            // No dot may sit in the top left corner, within 20 units of the left edge or 10 of the
            // top.
            QVERIFY2(x > 20 && y > 10, qPrintable(QStringLiteral("a dot at %1,%2").arg(x).arg(y)));
        }
    }

    void saveCommandsAskForThePlaceAndSize() {
        PlotsFixture f;
        const QString png = f.dir.filePath(QStringLiteral("asked.png"));
        const QString csv = f.dir.filePath(QStringLiteral("shown.csv"));
        QStringList errors;
        // Returns the CSV path for the dialog captioned "Export CSV", and the PNG path for any
        // other.
        f.plots->askSavePath = [&](const QString& caption, const QString&, QString*) {
            return caption == QLatin1String("Export CSV") ? csv : png;
        };
        // Whatever size is suggested, the answer is 300 × 200, and the saved picture must have
        // that size.
        f.plots->askPictureSize = [](QSize) { return QSize(300, 200); };
        f.plots->showError = [&](const QString& e) { errors << e; };
        f.plots->findChild<QPushButton*>(QStringLiteral("PlotsSavePicture"))->click();
        QCOMPARE(QImage(png).size(), QSize(300, 200));
        // The CSV holds the records of the shown range: the second pass.
        f.range().setRange(TimeOf(21) - 1, TimeOf(40) + 1);
        f.plots->findChild<QPushButton*>(QStringLiteral("PlotsExportCsv"))->click();
        QFile file(csv);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Split at each LF, the file ends with an empty piece after the last row.
        const QList<QByteArray> rows = file.readAll().split('\n');
        QCOMPARE(rows.size(), 1 + kPerPass + 1);  // header, rows, the empty piece after the last LF
        // The first row is record 21 at 15:40:00 and the last is record 40 at 15:49:30. Each row
        // has the time, the kind "health" and the record number.
        QVERIFY(rows[1].startsWith("2017-05-20T15:40:00Z,health,21,"));
        QVERIFY(rows[kPerPass].startsWith("2017-05-20T15:49:30Z,health,40,"));
        QVERIFY(errors.isEmpty());
    }

    // A name typed without an ending gets the chosen type's, before the
    // size is asked; a name with one of the three keeps it.
    void aPictureNameWithoutAnEndingTakesTheChosenType_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // The chosen filter's ending is added to a bare name.
        QTest::newRow("PNG chosen") << "plots"
                                    << "PNG picture (*.png)"
                                    << "plots.png";
        QTest::newRow("SVG chosen") << "plots"
                                    << "SVG drawing (*.svg)"
                                    << "plots.svg";
        QTest::newRow("PDF chosen") << "plots"
                                    << "PDF document (*.pdf)"
                                    << "plots.pdf";
        // ".v2" is not one of the three endings, so ".png" is added after it.
        QTest::newRow("another ending") << "plots.v2"
                                        << "PNG picture (*.png)"
                                        << "plots.v2.png";
        // ".SVG" counts as an ending of its own despite its case, and it wins over the chosen PNG.
        QTest::newRow("an ending of its own") << "plots.SVG"
                                              << "PNG picture (*.png)"
                                              << "plots.SVG";
    }
    void aPictureNameWithoutAnEndingTakesTheChosenType() {
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        PlotsFixture f;
        QStringList errors;
        QList<QSize> asked;
        // Refuses to go on unless the chosen filter is among those offered, which are separated by
        // ";;". It then reports that filter as the one picked.
        f.plots->askSavePath = [&](const QString&, const QString& filters, QString* choice) {
            if (!filters.split(QStringLiteral(";;")).contains(chosen)) qFatal("no such type offered");
            *choice = chosen;
            return f.dir.filePath(typed);
        };
        // Records every suggested size and always answers 320 × 240.
        f.plots->askPictureSize = [&](QSize suggested) {
            asked << suggested;
            return QSize(320, 240);
        };
        f.plots->showError = [&](const QString& e) { errors << e; };
        f.plots->findChild<QPushButton*>(QStringLiteral("PlotsSavePicture"))->click();
        QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
        // The size is asked exactly once.
        QCOMPARE(asked, QList<QSize>{f.stack().size()});  // at 100 %, the plots' size
        QFile file(f.dir.filePath(written));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray head = file.read(5);
        // The kind comes from the written name's ending in lower case, so "plots.SVG" expects XML.
        const QString kind = QFileInfo(written).suffix().toLower();
        // PNG files start with the byte 0x89 and "PNG", PDF files with "%PDF-", and SVG files with
        // an XML declaration.
        QVERIFY(kind == "png"   ? head.startsWith("\x89PNG")
                : kind == "pdf" ? head == "%PDF-"
                                : head.startsWith("<?xml"));
        // No file under the bare typed name is left beside the one written.
        QVERIFY(!QFile::exists(f.dir.filePath(typed)) || typed == written);
    }

    // The picture and the CSV go out as every file of the program does: a
    // FIFO is written, not replaced; a link stays and the file it names
    // keeps its mode and (as root) its owner; a folder is an error.
    void picturesAndCsvGoThroughTheOutputStep() {
        PlotsFixture f;
        f.check(Channel::TempPlusZ);
        // A FIFO with a picture's name.
        const QByteArray fifo = QFile::encodeName(f.dir.filePath(QStringLiteral("reader.png")));
        QVERIFY(::mkfifo(fifo.constData(), 0644) == 0);
        // Opened for reading first, without blocking, so a reader exists when the picture is
        // written. Opening a FIFO for writing with no reader would block or fail.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        // The picture goes into the FIFO, and one read takes up to 1 MiB of it.
        QCOMPARE(f.plots->savePicture(QString::fromLocal8Bit(fifo), QSize(200, 150)), QString());
        QByteArray got(1 << 20, '\0');
        const ssize_t n = ::read(reader, got.data(), got.size());
        ::close(reader);
        // More than the 8 bytes of a PNG signature, beginning with that signature.
        QVERIFY(n > 8);
        QVERIFY(got.startsWith("\x89PNG"));
        QFileInfo info(QString::fromLocal8Bit(fifo));
        // After the write the path is still the FIFO and not a regular file.
        QVERIFY(!info.isFile() && info.exists());  // still the FIFO

        const QString target = f.dir.filePath(QStringLiteral("kept.csv"));
        const QString link = f.dir.filePath(QStringLiteral("link.csv"));
        // Creates an empty target file for the link to name.
        QFile(target).open(QIODevice::WriteOnly);
        QVERIFY(QFile::link(target, link));
        const QByteArray targetName = QFile::encodeName(target);
        // A mode that the export must keep on the target.
        QVERIFY(::chmod(targetName.constData(), 0640) == 0);
        // Changing a file's owner needs root, so the owner part runs only as root.
        const bool root = ::geteuid() == 0;
        if (root) QVERIFY(::chown(targetName.constData(), 1234, 5678) == 0);
        // The CSV is written through the link.
        QCOMPARE(f.plots->exportCsv(link), QString());
        // The link is still a link, and the target keeps its mode and, as root, its owner and
        // group.
        QVERIFY(QFileInfo(link).isSymLink());
        struct stat st {};
        QVERIFY(::stat(targetName.constData(), &st) == 0);
        QCOMPARE(st.st_mode & 07777, mode_t{0640});
        if (root) QCOMPARE(st.st_uid, uid_t{1234});
        if (root) QCOMPARE(st.st_gid, gid_t{5678});
        QFile csv(target);
        QVERIFY(csv.open(QIODevice::ReadOnly));
        // The CSV reached the target; its header starts with "time,".
        QVERIFY(csv.readAll().startsWith("time,"));

        // A directory with a picture's name, which savePicture must refuse with the system's
        // message.
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("folder.png")));
        QVERIFY(f.plots->savePicture(f.dir.filePath(QStringLiteral("folder.png")))
                    .endsWith(QStringLiteral("Is a directory")));
    }

    // The size typed in the Save Picture dialog and given to --size.
    void pictureSizes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSize>("size");
        // Blanks around the numbers are allowed. Each side may be from 50 to 20000; any other text
        // gives an empty QSize.
        QTest::newRow("plain") << QStringLiteral("300x200") << QSize(300, 200);
        QTest::newRow("blanks") << QStringLiteral(" 300 x 200 ") << QSize(300, 200);
        QTest::newRow("limits") << QStringLiteral("50x20000") << QSize(50, 20000);
        QTest::newRow("too small") << QStringLiteral("49x200") << QSize();
        QTest::newRow("too large") << QStringLiteral("20001x50") << QSize();
        QTest::newRow("one number") << QStringLiteral("300x") << QSize();
        QTest::newRow("three numbers") << QStringLiteral("300x200x1") << QSize();
        QTest::newRow("words") << QStringLiteral("wide x high") << QSize();
    }
    // An empty QSize is the refusal.
    void pictureSizes() {
        QFETCH(QString, text);
        QFETCH(QSize, size);
        QCOMPARE(PictureSizeOf(text), size);
    }

    void plotCommandChannelNames_data() {
        QTest::addColumn<QString>("names");
        QTest::addColumn<std::vector<Channel>>("channels");
        QTest::addColumn<QString>("error");
        // Captions match regardless of case, and a given unit in brackets must match the list's.
        QTest::newRow("captions, case ignored")
            << "battery VOLTS, Temp +Z" << std::vector<Channel>{Channel::BatteryVolts, Channel::TempPlusZ} << "";
        // Channels come back in the order named, and a repeat is dropped: "pa temp" after "PA
        // Temp" adds nothing.
        QTest::newRow("the given order, once each")
            << "PA Temp,Battery Volts,pa temp" << std::vector<Channel>{Channel::PaTemp, Channel::BatteryVolts} << "";
        // "frame number" belongs to both the health and the PSK channels. The group in brackets
        // tells them apart, and without it the name is ambiguous.
        QTest::newRow("with the group") << "frame number (psk)" << std::vector<Channel>{Channel::PskFrame} << "";
        QTest::newRow("as the list shows them")
            << "Battery Volts [V],frame number (health),PSK detection [%]"
            << std::vector<Channel>{Channel::BatteryVolts, Channel::HealthFrame, Channel::PskDetection} << "";
        QTest::newRow("a wrong unit") << "Battery Volts [mV]" << std::vector<Channel>{}
                                      << "Unknown channel \"Battery Volts [mV]\"";
        QTest::newRow("shared caption") << "frame number" << std::vector<Channel>{}
                                        << "Ambiguous channel \"frame number\"";
        QTest::newRow("unknown") << "Volts" << std::vector<Channel>{} << "Unknown channel \"Volts\"";
        QTest::newRow("spare") << "Dummy" << std::vector<Channel>{} << "Unknown channel \"Dummy\"";
        // Only blanks and a comma name no channel.
        QTest::newRow("none") << " , " << std::vector<Channel>{} << "No channel named";
    }
    void plotCommandChannelNames() {
        QFETCH(QString, names);
        QFETCH(std::vector<Channel>, channels);
        QFETCH(QString, error);
        // ChannelsNamed takes the comma-separated names as a std::string and returns the channels
        // and an error text.
        const ChannelChoice choice = ChannelsNamed(names.toStdString());
        QCOMPARE(choice.channels, channels);
        QVERIFY2(QString::fromStdString(choice.error).startsWith(error), choice.error.c_str());
        // Every refusal goes on to list the channels, starting with frame number (health) and
        // Battery Volts.
        if (!error.isEmpty())
            QVERIFY(choice.error.find(". Channels: frame number (health), Battery Volts") != std::string::npos);
    }

    // Whole-number channels are labelled in whole numbers however far one
    // zooms; each plot is titled as the list names its channel.
    void wholeNumbersAndTitles() {
        QStringList lines = Passes();
        // Adds four CPU records next to the health passes.
        for (int i = 1; i <= 4; ++i) lines << CpuLine(i, 1, QStringLiteral("ABC"));
        PlotsFixture f(lines);
        // Three channels whose values are whole numbers.
        f.plots->setCheckedChannels({Channel::HealthFrame, Channel::OrbitNumber, Channel::PskFrame});
        f.range().setRange(f.range().extentFrom(), f.range().extentTo());
        QTest::keyClick(&f.stack(), Qt::Key_Home);
        f.settle();
        // Each value axis is titled with the channel's name as the list shows it.
        QCOMPARE(f.stack().plotRect(0)->axis(QCPAxis::atLeft)->label(), QStringLiteral("frame number (health)"));
        QCOMPARE(f.stack().plotRect(1)->axis(QCPAxis::atLeft)->label(), QStringLiteral("Orbit Number"));
        QCOMPARE(f.stack().plotRect(2)->axis(QCPAxis::atLeft)->label(), QStringLiteral("frame number (psk)"));
        const RecordStore& cpu = f.w.ws.CpuRecords;
        QCOMPARE(cpu.count(), 4);
        // For each neighbouring pair of CPU records, the range is narrowed to just those two, with
        // 0.4 s beside each. Every value tick label of the Orbit Number plot must still read as a
        // whole number.
        for (int n = 1; n < 4; ++n) {  // two neighbouring orbits only
            const double a = cpu.time(n)->seconds(), b = cpu.time(n + 1)->seconds();
            f.range().setRange(a - 0.4, b + 0.4);
            f.settle();
            const QVector<QString> labels = f.stack().plotRect(1)->axis(QCPAxis::atLeft)->tickVectorLabels();
            QVERIFY(!labels.isEmpty());
            for (const QString& label : labels) {
                bool whole = false;
                // toInt sets `whole` only if the whole label is an integer.
                label.toInt(&whole);
                QVERIFY2(whole, qPrintable(label));
            }
        }
    }

    void goToRecordTakesATime() {
        QTemporaryDir dir;
        Window w;
        OpenLog(w, WriteLog(dir, QStringLiteral("passes.log"), Passes()));
        // 15:42 is exactly the time of record 25.
        w.form.GoToRecord(QStringLiteral("2017-05-20 15:42"));
        QCOMPARE(w.position(), 25);
        // 16:00 falls after record 40 (15:49:30) and before record 41 (17:20:00). The result is
        // record 40, the last one before that time and also the nearer one.
        w.form.GoToRecord(QStringLiteral("2017-05-20 16:00"));  // 10 min after the second pass, 30 before the third
        QCOMPARE(w.position(), 40);
        // The log's own stamp, copied from a line, is a time, not a record number.
        w.form.GoToRecord(QStringLiteral("20170520154200"));
        QCOMPARE(w.position(), 25);
        // A short number is a record number.
        w.form.GoToRecord(QStringLiteral("7"));
        QCOMPARE(w.position(), 7);
        // None of these entries showed a message.
        QVERIFY(w.platform.messages.empty());
        // An impossible date, a word, and 61 when only 60 records exist. The position stays at 7
        // for each of them.
        for (const char* bad : {"2017-02-30 10:00", "tomorrow", "61"}) {
            w.form.GoToRecord(QString::fromLatin1(bad));
            QCOMPARE(w.position(), 7);
        }
        // Each refused entry gives one message, shown with the error icon.
        QCOMPARE(w.platform.messages.size(), 3u);
        QCOMPARE(w.platform.messages[0].text,
                 QStringLiteral("\"2017-02-30 10:00\" is not a UTC time (day 30 is not in 2017-02)"));
        QCOMPARE(w.platform.messages[2].text, QStringLiteral("Record 61 is not 1 to 60"));
        QCOMPARE(w.platform.messages[0].icon, MessageIcon::Error);
    }
};

// Creates the widget application and runs each private slot of PlotsTest, with init before each
// one.
QTEST_MAIN(PlotsTest)
#include "plots_test.moc"
