// SPDX-License-Identifier: GPL-3.0-or-later
// The main window driven as a person drives it: keys go to the widget that
// has the keyboard focus, which a click or a shortcut put there. Typing in
// the paste box, menu shortcuts with cancelled and real dialogs, the start
// hint, the record browser's keys and "Go to Record", and a long text load
// that keeps the window answering.
#include <QFileDialog>
#include <QInputDialog>
#include <QSettings>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include "core/base/console_platform.h"
#include "core/read/loaders.h"
#include "tests/ui/gui_support.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

// The widget the keyboard goes to now.
QWidget* Focused(QWidget* window) {
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus : window;
}

// Each character typed on its own, to whatever has the focus at that moment.
void Type(QWidget* window, const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) QTest::keyClick(Focused(window), Qt::Key_Return);
        else QTest::keyClicks(Focused(window), QString(c));
    }
}

void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Focused(window), key, modifiers);
}

// A window shown and active, so that its shortcuts and focus work.
void ShowActive(Window& w) {
    w.form.show();
    QApplication::setActiveWindow(&w.form);
    if (!QTest::qWaitForWindowActive(&w.form)) qFatal("the window did not become active");
}

// What the records hold, to compare two ways of loading the same text.
QStringList Records(const Workspace& ws) {
    QStringList records;
    for (const RecordStore* store : {&ws.HealthRecords, &ws.CpuRecords, &ws.PskRecords})
        for (int n = 1; n <= store->count(); ++n)
            records << ToQString(store->timeText(n)) + QLatin1Char('|') + ToQString(store->frameText(n));
    return records;
}

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Kavrell"));
        QCoreApplication::setApplicationName(QStringLiteral("KavrellKeyboardTest"));
        QSettings().clear();
    }

    // Every keystroke decodes the box again; the box keeps the focus, so
    // lines typed key by key give the records of the same text set at once.
    void typingIntoThePasteBoxDecodesEveryKey() {
        const QString text = HealthLine(1) + QLatin1Char('\n') + PskLine(2) + QLatin1Char('\n') + HealthLine(3);
        Window typed;
        ShowActive(typed);
        auto* box = typed.get<QPlainTextEdit>("Text1");
        QTest::mouseClick(box->viewport(), Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), box);
        const int loadsBefore = typed.platform.loadsEnded;
        Type(&typed.form, text);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->toPlainText(), text);
        QCOMPARE(typed.platform.loadsEnded - loadsBefore, text.size());

        Window pasted;
        pasted.paste(text.split(QLatin1Char('\n')));
        QCOMPARE(typed.ws.HealthCount(), 2);
        QCOMPARE(typed.ws.PskCount(), 1);
        QCOMPARE(Records(typed.ws), Records(pasted.ws));
        QCOMPARE(typed.text("Label9"), pasted.text("Label9"));

        // Deleting by key is a change too: the last frame, one character
        // short now, is dropped.
        Press(&typed.form, Qt::Key_Backspace);
        QCOMPARE(typed.ws.HealthCount(), 1);
        QCOMPARE(QApplication::focusWidget(), box);
    }

    // Ctrl+K with the dialog cancelled: the records, the file list and the
    // counts stay, nothing is refreshed, the exports still write the records.
    void cancelledKissDialogChangesNothing() {
        QTemporaryDir dir;
        Window w;
        ShowActive(w);
        w.form.setExportFolder(dir.path());
        w.platform.kissFiles = {QStringLiteral(KAVRELL_SAMPLES_DIR "/sample.kss")};
        Press(&w.form, Qt::Key_K, Qt::ControlModifier);
        const int health = w.ws.HealthCount();
        QVERIFY(health > 0);
        const QString counter = w.text("Label9");
        const int refreshes = w.platform.loadsEnded;

        w.platform.kissFiles.clear();  // the user cancels the dialog
        Press(&w.form, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(w.ws.HealthCount(), health);
        QCOMPARE(w.ws.KissFileList.count(), 1);
        QCOMPARE(ToQString(w.ws.KissFileList.at(0)), QStringLiteral(KAVRELL_SAMPLES_DIR "/sample.kss"));
        QCOMPARE(w.platform.loadsEnded, refreshes);
        QCOMPARE(w.text("Label9"), counter);
        QCOMPARE(w.text("Label2"), QStringLiteral(KAVRELL_SAMPLES_DIR "/sample.kss"));
        w.action("WriteCSVFile")->trigger();
        QFile csv(dir.filePath(QStringLiteral("psat_telemetry.csv")));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QCOMPARE(csv.readAll().count("\r\n"), health + 1);  // header and one row per record
    }

    // The empty window says how to begin; the first load replaces the hint.
    void startHintUntilTheFirstLoad() {
        Window w;
        ShowActive(w);
        const QString hint =
            QStringLiteral("Open a text log (Ctrl+O) or KISS files (Ctrl+K), paste packets above, or drop files here");
        auto* status = w.get<QLabel>("Label2");
        QCOMPARE(status->text(), hint);
        QVERIFY(status->fontMetrics().horizontalAdvance(hint) <= status->width());
        Press(&w.form, Qt::Key_O, Qt::ControlModifier);  // the dialog is cancelled: no load
        QCOMPARE(status->text(), hint);
        QTest::mouseClick(w.get<QPlainTextEdit>("Text1")->viewport(), Qt::LeftButton);
        Type(&w.form, HealthLine(1));
        QCOMPARE(w.ws.HealthCount(), 1);
        QCOMPARE(status->text(), QString());  // a paste load sets no status of its own
    }

    // The real text dialog, reached by Ctrl+O: the text filter first, then
    // one for the usual ".log" files, and "All Files".
    void textDialogOffersLogs() {
        QTemporaryDir dir;
        const QString log = WriteLog(dir, QStringLiteral("pass.log"), Lines(3, HealthLine));
        WindowPlatform platform;
        Workspace ws;
        Form1 form(ws, platform);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QStringList filters;
        QString selected;
        QTimer::singleShot(0, &form, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            filters = dialog->nameFilters();
            selected = dialog->selectedNameFilter();
            dialog->setDirectory(dir.path());
            dialog->selectNameFilter(filters.value(1));
            dialog->selectFile(log);
            static_cast<QDialog*>(dialog)->accept();
        });
        QTest::keyClick(&form, Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(filters, (QStringList{QStringLiteral("Text Files (*.txt)"), QStringLiteral("Logs (*.log *.txt)"),
                                       QStringLiteral("All Files (*)")}));
        QCOMPARE(selected, filters.value(0));
        QCOMPARE(ws.HealthCount(), 3);
    }

    // Clicked, the scroll bar takes the keyboard: arrows move one record,
    // Page Up and Page Down 100, Home and End to the ends.
    void browserKeys() {
        Window w;
        ShowActive(w);
        w.paste(Lines(1000, HealthLine));
        auto* position = w.get<QScrollBar>("HScroll1");
        QTest::mouseClick(position, Qt::LeftButton, Qt::NoModifier, QPoint(3, position->height() / 2));
        QCOMPARE(QApplication::focusWidget(), position);
        QCOMPARE(w.position(), 1);
        const struct {
            Qt::Key key;
            int position;
        } steps[] = {{Qt::Key_End, 1000},     {Qt::Key_PageDown, 1000}, {Qt::Key_Home, 1},   {Qt::Key_PageDown, 101},
                     {Qt::Key_PageDown, 201}, {Qt::Key_Right, 202},     {Qt::Key_Left, 201}, {Qt::Key_PageUp, 101},
                     {Qt::Key_PageUp, 1},     {Qt::Key_Left, 1},        {Qt::Key_Down, 2},   {Qt::Key_Up, 1}};
        for (const auto& s : steps) {
            Press(&w.form, s.key);
            QCOMPARE(w.position(), s.position);
            QCOMPARE(w.text("Label9"), QStringLiteral("%1/1000").arg(s.position));
            QCOMPARE(w.value(Channel::HealthFrame), QString::number(s.position % 1000));  // the record's frame number
        }
        // A click beside the thumb still moves by one record.
        QCOMPARE(position->pageStep(), 1);
    }

    // Ctrl+G asks for a record number of the chosen channel's group, or a time.
    void goToRecord() {
        Window w;
        ShowActive(w);
        w.paste(Lines(500, HealthLine) + Lines(40, PskLine, 1001));
        QTest::mouseClick(w.get<QRadioButton>("Option10(16)"), Qt::LeftButton);
        QString label;
        QTimer::singleShot(0, &w.form, [&] {
            auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            label = dialog->labelText();
            QWidget* box = dialog->focusWidget();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(box, QStringLiteral("37"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        Press(&w.form, Qt::Key_G, Qt::ControlModifier);
        QCOMPARE(label, QStringLiteral("PSK31 record (1 to 40), or a UTC time (2017-05-20 14:00):"));
        QCOMPARE(w.position(), 37);
        QCOMPARE(w.text("Label9"), QStringLiteral("37/40"));
        QCOMPARE(w.value(Channel::PskFrame), QStringLiteral("1037"));
    }

    // A long text log lets the window's events run while it is read: the
    // title shows the file and how far it is, the busy cursor shows, the
    // load commands wait, and the records are those of an uninterrupted load.
    void longTextLoadKeepsTheWindowAnswering() {
        QTemporaryDir dir;
        const QString path = WriteLog(dir, QStringLiteral("big.log"), Lines(400000, HealthLine));
        Window w;
        ShowActive(w);
        w.platform.textFile = path;
        QStringList titles;
        bool busy = true;
        bool commandsHeld = true;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, &w.form, [&] {
            if (!w.form.loadRunning()) return;
            titles << w.form.windowTitle();
            const QCursor* cursor = QGuiApplication::overrideCursor();
            busy = busy && cursor && cursor->shape() == Qt::BusyCursor;
            commandsHeld = commandsHeld && !w.action("MnuOpenKissFile")->isEnabled();
        });
        // Due at every pass of the event loop: the load may take less than
        // a pump interval after its first pump.
        watcher.start(0);
        Press(&w.form, Qt::Key_O, Qt::ControlModifier);
        watcher.stop();

        QVERIFY2(!titles.isEmpty(), "no window event ran during the load");
        const QRegularExpression progress(QStringLiteral("^Kavrell \u2014 reading big\\.log (\\d+) %$"));
        for (const QString& t : titles) QVERIFY2(progress.match(t).hasMatch(), qPrintable(t));
        QVERIFY(busy);
        QVERIFY(commandsHeld);
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
        QVERIFY(!QGuiApplication::overrideCursor());

        Workspace plain;
        ConsolePlatform quiet;
        LoadTextLog(plain, quiet, NativePath(path));
        QCOMPARE(w.ws.HealthCount(), 400000);
        QCOMPARE(w.ws.HealthCount(), plain.HealthCount());
        for (const int n : {1, 200000, 200001, 400000}) {
            QCOMPARE(w.ws.HealthRecords.frameText(n), plain.HealthRecords.frameText(n));
            QCOMPARE(w.ws.HealthRecords.value(n, Channel::BatteryVolts),
                     plain.HealthRecords.value(n, Channel::BatteryVolts));
        }
        QCOMPARE(w.ws.TimeSpanText, plain.TimeSpanText);
        QCOMPARE(w.text("Label9"), QStringLiteral("1/400000"));
    }

    // Ctrl+Q in the middle of a long text load ends the program at once;
    // the load is abandoned where it stood, the busy cursor goes with it.
    void exitDuringALongTextLoad() {
        QTemporaryDir dir;
        const QString path = WriteLog(dir, QStringLiteral("big.log"), Lines(400000, HealthLine));
        Window w;
        ShowActive(w);
        w.platform.textFile = path;
        bool asked = false;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, &w.form, [&] {
            if (!w.form.loadRunning() || asked) return;
            asked = true;
            Press(&w.form, Qt::Key_Q, Qt::ControlModifier);
        });
        // Due at every pass of the event loop, so that the load's first pump
        // already runs it: the load may take less than a pump interval.
        watcher.start(0);
        Press(&w.form, Qt::Key_O, Qt::ControlModifier);
        watcher.stop();
        QVERIFY(asked);
        QVERIFY(!w.form.isVisible());
        QVERIFY(!w.form.loadRunning());
        QVERIFY(w.ws.HealthCount() < 400000);
        QCOMPARE(w.platform.loadsEnded, 0);
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
    }
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
