// SPDX-License-Identifier: GPL-3.0-or-later
// "Open SatNOGS Frames" in the window: the File menu item after "Open KISS
// File", the records of the chosen archives on show, and one message for a
// file with entries that could not be read.
#include <QMenu>
#include <QMenuBar>
#include <QtTest>

#include "tests/ui/gui_support.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

// Drives the main window through the Window test helper. Each slot builds a fresh Window, sets the
// file names the platform's open dialog will return, and triggers the SatNOGS menu action. It then
// checks the workspace counts, the labels and the messages the platform recorded.
class ArchivesTest : public QObject {
    Q_OBJECT
private slots:
    void menuItemFollowsOpenKissFile() {
        Window w;
        const QList<QAction*> items = w.get<QMenu>("MnuFile")->actions();
        const qsizetype kiss = items.indexOf(w.action("MnuOpenKissFile"));
        QVERIFY(kiss >= 0);
        // value() gives a null pointer past the end of the list, so a missing next item fails the
        // comparison instead of reading out of range.
        QCOMPARE(items.value(kiss + 1), w.action("MnuOpenSatnogsFrames"));
        QCOMPARE(w.action("MnuOpenSatnogsFrames")->text(), QStringLiteral("Open &SatNOGS Frames"));
    }

    void chosenArchivesAreShownInTheOrderChosen() {
        Window w;
        w.platform.satnogsFiles = {QStringLiteral(KAVRELL_SAMPLES_DIR "/archive-satnogs.json"),
                                   QStringLiteral(KAVRELL_SAMPLES_DIR "/archive-satnogs.txt")};
        w.action("MnuOpenSatnogsFrames")->trigger();
        QVERIFY(w.platform.messages.empty());
        // One finished load per chosen file.
        QCOMPARE(w.platform.loadsEnded, 2);
        const int health = w.ws.HealthCount();
        QCOMPARE(health % 2, 0);
        QVERIFY(health > 40);
        QCOMPARE(w.text("Label9"), QStringLiteral("1/%1").arg(health));
        // The status line names the last file in the list, which shows the files are read in the
        // order given.
        QCOMPARE(ToQString(w.ws.StatusLine), w.platform.satnogsFiles.back());
    }

    void skippedEntriesGetOneMessage() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frames.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Two entries: the first is kept as one Health record, and the second, far shorter, is
        // skipped.
        file.write(
            "2017-04-01 04:17:58|82A0A4A69E9C60A0A682A840406082A492A6A6406103F054233331372C3832392C3037322C"
            "3933342C3832352C3430392C3030303131303030\n2017-04-01 04:17:59|82A0\n");
        file.close();
        Window w;
        w.platform.satnogsFiles = {path};
        w.action("MnuOpenSatnogsFrames")->trigger();
        QCOMPARE(w.ws.HealthCount(), 1);
        // A single message for the file, however many of its entries were skipped.
        QCOMPARE(w.platform.messages.size(), std::size_t{1});
        QVERIFY(w.platform.messages[0].text.startsWith(QStringLiteral("1 entry of ") + path));
        QVERIFY(
            w.platform.messages[0].text.contains(QStringLiteral("Line 2: the frame ends inside its address field.")));
    }
};

QTEST_MAIN(ArchivesTest)
#include "archives_test.moc"
