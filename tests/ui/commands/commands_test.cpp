// SPDX-License-Identifier: GPL-3.0-or-later
// Commands of the main window: exports from menu items and buttons, the
// paste box and its double click, the KISS dialog's refusal, loads held
// off during a KISS batch, "Exit" in the middle of one, the Info window and
// the fixed parts of the window.
#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QSettings>
#include <QStandardPaths>
#include <QListView>
#include <QSignalSpy>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "tests/ui/gui_support.h"
#include "ui/main/info_window.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

class CommandsTest : public QObject {
    Q_OBJECT
private slots:
    void exportsWriteTheirFileAndStatus_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("statusEnd");  // empty: status unchanged
        QTest::newRow("TLM CSV") << QStringLiteral("WriteCSVFile") << QStringLiteral("psat_telemetry.csv")
                                 << QStringLiteral(" has been written");
        QTest::newRow("PSK CSV") << QStringLiteral("MnuWritePSKCSVFile") << QStringLiteral("psat_psk_telemetry.csv")
                                 << QStringLiteral(" has been written");
        QTest::newRow("solar") << QStringLiteral("MnuWriteSolarFile") << QStringLiteral("psat_solar.csv")
                               << QStringLiteral(" has been written");
        QTest::newRow("IGates") << QStringLiteral("MnuWriteIGateFile") << QStringLiteral("igates.txt")
                                << QStringLiteral("");
        QTest::newRow("positions") << QStringLiteral("Command2") << QStringLiteral("psat_pos.txt")
                                   << QStringLiteral(" has been written.");
        QTest::newRow("predicted positions")
            << QStringLiteral("Command3") << QStringLiteral("psat_pos_vs_tlm.txt") << QStringLiteral("");
    }
    void exportsWriteTheirFileAndStatus() {
        QFETCH(QString, control);
        QFETCH(QString, file);
        QFETCH(QString, statusEnd);
        QTemporaryDir dir;
        Window w;
        w.form.setExportFolder(dir.path());
        w.paste(Lines(3, HealthLine));
        w.ws.StatusLine = "before";
        if (auto* button = w.form.findChild<QPushButton*>(control)) button->click();
        else w.action(control.toLatin1())->trigger();
        const QString path = dir.path() + QLatin1Char('/') + file;
        QVERIFY(QFile::exists(path));
        QCOMPARE(w.text("Label2"), statusEnd.isEmpty() ? QStringLiteral("before") : path + statusEnd);
        QVERIFY(w.platform.messages.empty());
    }

    // A missing export folder is made when first written into; one that
    // cannot be made (a file stands in its path) is reported.
    void exportToAFolderThatCannotBeMadeIsReported() {
        QTemporaryDir dir;
        QVERIFY(QFile(dir.filePath(QStringLiteral("file"))).open(QIODevice::WriteOnly));
        const QString folder = dir.filePath(QStringLiteral("file/kavrell"));
        Window w;
        w.form.setExportFolder(folder);
        w.action("WriteCSVFile")->trigger();
        QCOMPARE(w.platform.messages.size(), std::size_t{1});
        QCOMPARE(w.platform.messages[0].icon, MessageIcon::Error);
        QVERIFY(w.text("Label2").startsWith(folder + QStringLiteral("/psat_telemetry.csv")));

        const QString missing = dir.filePath(QStringLiteral("not/yet"));
        w.form.setExportFolder(missing);
        w.action("WriteCSVFile")->trigger();
        QVERIFY(QFile::exists(missing + QStringLiteral("/psat_telemetry.csv")));
    }

    // The box is cut at line ends; a text ending in a line end gives a last,
    // empty line, which empties CurrentTime.
    void pasteBoxDecodesEveryChange() {
        Window w;
        w.paste({HealthLine(1), HealthLine(2), QString()});
        QCOMPARE(w.ws.HealthCount(), 2);
        QCOMPARE(w.ws.CurrentTime, std::string());
        QCOMPARE(w.text("Label9"), QStringLiteral("1/2"));
        QCOMPARE(w.text("Label3"), QStringLiteral("2017/05/17 -> 2017/05/17"));
        const int refreshes = w.platform.loadsEnded;
        auto* box = w.get<QPlainTextEdit>("Text1");
        QTest::mouseDClick(box->viewport(), Qt::LeftButton);
        QCOMPARE(box->toPlainText(), QString());
        QCOMPARE(w.ws.HealthCount(), 0);
        QCOMPARE(w.platform.loadsEnded, refreshes + 1);
        QCOMPARE(w.text("Label9"), QStringLiteral("0"));
        QCOMPARE(w.ws.RawLineList.count(), 0);  // the box's lines go with its text
        QCOMPARE(w.text("Label3"), QStringLiteral("// -> //"));
        QCOMPARE(w.text("Label15"), QStringLiteral("T: 0 | S: 0 | PSK: 0"));
    }

    // A position report typed into the box key by key leaves the Position
    // page and psat_pos.txt as the same line pasted at once does.
    void positionReportTypedKeyByKeyIsListedOnce() {
        const QString report =
            Stamp(1) + QStringLiteral(",PSAT>APRSON,ARISS,qAR,K1ABC-10:!4035.58N/01426.87E- PSAT W3ADO-1 s#471104");
        const auto positions = [](Window& w, const QTemporaryDir& dir) {
            w.form.setExportFolder(dir.path());
            w.get<QPushButton>("Command2")->click();
            QFile file(dir.filePath(QStringLiteral("psat_pos.txt")));
            if (!file.open(QIODevice::ReadOnly)) qFatal("no psat_pos.txt");
            auto* list = w.get<QListView>("List3");
            QStringList rows;
            for (int r = 0; r < list->model()->rowCount(); ++r) rows << list->model()->index(r, 0).data().toString();
            return std::pair{rows, file.readAll()};
        };
        Window typed;
        auto* box = typed.get<QPlainTextEdit>("Text1");
        box->setFocus();
        QTest::keyClicks(box, report);
        QCOMPARE(box->toPlainText(), report);
        Window pasted;
        pasted.paste({report});
        QTemporaryDir typedDir, pastedDir;
        const auto [typedRows, typedFile] = positions(typed, typedDir);
        const auto [pastedRows, pastedFile] = positions(pasted, pastedDir);
        QCOMPARE(typedRows.size(), 1);
        QCOMPARE(typedRows, pastedRows);
        QCOMPARE(typedFile, pastedFile);
        QCOMPARE(typed.text("Label11"), QStringLiteral("1"));
        QCOMPARE(typed.ws.IGateList.items(), std::vector<std::string>{"K1ABC-10"});
    }

    // The lists and lines follow the Workspace; a list view only gets the
    // appended rows of a load, and is rebuilt when the paste box's earlier
    // text leaves it.
    void viewsFollowTheWorkspace() {
        Window w;
        const QString report =
            Stamp(1) + QStringLiteral(",PSAT>APRSON,ARISS,qAR,K1ABC-10:!4035.58N/01426.87E- PSAT W3ADO-1 s#471104");
        const QString bulletin = Stamp(2) + QStringLiteral(",PSAT>APRSON,ARISS,qAR,K1ABC-10::BLN1     :PSK31 up");
        QTemporaryDir dir;
        OpenLog(w, WriteLog(dir, QStringLiteral("a.log"), {report}));
        auto* list = w.get<QListView>("List3");
        QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(list->model(), &QAbstractItemModel::modelReset);
        w.paste({report});
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(reset.size(), 0);
        w.paste({report, bulletin});  // the box's text once: the same two entries
        QCOMPARE(list->model()->rowCount(), 2);
        QCOMPARE(reset.size(), 1);
        QCOMPARE(list->model()->index(1, 0).data().toString(), ToQString(w.ws.PositionReportList.at(1)));
        QCOMPARE(w.text("Label11"), QStringLiteral("2"));
        QCOMPARE(w.text("Text5"), QStringLiteral("     :PSK31 up"));
        QCOMPARE(w.text("Text4"), QString());
    }

    // "Ø" in a PSK31 beacon is a slashed zero; it must reach the decoder as
    // the Windows-1252 byte 216.
    void pastedTextCrossesAsWindows1252() {
        Window w;
        w.paste({QStringLiteral("20170517210000,W3ADO-5 beacon B \u00d8\u00d82 62 6\u00d8 795 246 +13")});
        QCOMPARE(w.ws.PskCount(), 1);
        QCOMPARE(w.value(Channel::PskFrame), QStringLiteral("2"));
        QCOMPARE(w.value(Channel::AgcOperation), QStringLiteral("-85.2"));
        const QString special = QStringLiteral("23\u00b0C \u00d8 5\u20ac \u00e4");
        QCOMPARE(ToCp1252(special), std::string("23\xB0"
                                                "C \xD8 5\x80 \xE4"));
        QCOMPARE(ToQString(ToCp1252(special)), special);
    }

    void kissSelectionTooLongForTheNameBuffer() {
        Window w;
        w.paste(Lines(2, HealthLine));
        for (int i = 0; i < 200; ++i) w.platform.kissFiles << QStringLiteral("/data/logs/receiver-%1.kss").arg(i);
        w.action("MnuOpenKissFile")->trigger();
        QCOMPARE(w.platform.messages.size(), std::size_t{1});
        QCOMPARE(w.platform.messages[0].text, QStringLiteral("Es wurden zu viele Dateien ausgew\u00e4hlt!"));
        QCOMPARE(w.platform.messages[0].title, QString());
        QCOMPARE(w.ws.HealthCount(), 2);  // nothing else changes
    }

    void kissDialogResultForm() {
        QCOMPARE(KissResultOf({}).names, std::string());
        QCOMPARE(KissResultOf({QStringLiteral("/d/a.kss")}).names, std::string("/d/a.kss"));
        const KissDialogResult three =
            KissResultOf({QStringLiteral("/d/c.kss"), QStringLiteral("/d/a.kss"), QStringLiteral("/d/b.kss")});
        QCOMPARE(three.names, std::string("/d\0c.kss\0a.kss\0b.kss", 20));
        QVERIFY(!three.tooManyFiles);
        // 2046 characters of names and the two closing NULs just fit.
        const QString name = QStringLiteral("/") + QString(2045, QLatin1Char('a'));
        QVERIFY(!KissResultOf({name}).tooManyFiles);
        QVERIFY(KissResultOf({name + QLatin1Char('a')}).tooManyFiles);
    }

    // While a batch lets events run, the load commands are held off and
    // ignored; browsing and the other commands stay usable. The paste box
    // stays open to typing, and what it holds is decoded after the batch.
    void loadsAreHeldOffDuringABatch() {
        QTemporaryDir dir;
        Window w;
        w.form.setExportFolder(dir.path());
        for (const char* name : {"a.kss", "b.kss"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            w.platform.kissFiles << f.fileName();
        }
        bool kissEnabled = true, textEnabled = true, boxEnabled = true, exportEnabled = false;
        QTimer::singleShot(0, &w.form, [&] {
            kissEnabled = w.action("MnuOpenKissFile")->isEnabled();
            textEnabled = w.action("MenuTextFileOpen")->isEnabled();
            boxEnabled = w.get<QPlainTextEdit>("Text1")->isEnabled();
            exportEnabled = w.action("WriteCSVFile")->isEnabled();
            w.action("MenuTextFileOpen")->trigger();
            w.paste(Lines(3, HealthLine));
        });
        w.action("MnuOpenKissFile")->trigger();
        QVERIFY(!kissEnabled && !textEnabled);
        QVERIFY(boxEnabled && exportEnabled);
        QCOMPARE(w.platform.textDialogs, 0);
        QCOMPARE(w.platform.loadsEnded, 3);  // one refresh per file, then the paste box's
        QCOMPARE(w.ws.HealthCount(), 3);     // the paste loaded after the batch
        QCOMPARE(w.ws.KissFileList.count(), 2);
        QVERIFY(w.action("MnuOpenKissFile")->isEnabled());
        QVERIFY(w.get<QPlainTextEdit>("Text1")->isEnabled());
    }

    // An allocation that fails inside a load ends the load with a message,
    // not the program; the records decoded before stay and the next load runs.
    void aLoadThatRunsOutOfMemoryIsReportedAndKeepsWhatItHad() {
        Window w;
        w.paste(Lines(3, HealthLine));
        QCOMPARE(w.ws.HealthCount(), 3);
        w.platform.textFile = QStringLiteral(KAVRELL_SAMPLES_DIR "/sample.log");
        w.platform.whileTextDialogOpen = [] { throw std::bad_alloc(); };
        w.action("MenuTextFileOpen")->trigger();
        QCOMPARE(w.platform.messages.size(), std::size_t{1});
        QCOMPARE(w.platform.messages[0].title, QStringLiteral("Out of Memory"));
        QCOMPARE(w.platform.messages[0].text,
                 QStringLiteral("Out of memory: the load stopped there; what was read before it stays."));
        QCOMPARE(w.ws.HealthCount(), 3);
        QVERIFY(w.action("MenuTextFileOpen")->isEnabled());
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
        w.platform.whileTextDialogOpen = {};
        w.action("MenuTextFileOpen")->trigger();
        QVERIFY(w.ws.HealthCount() > 0);
        QCOMPARE(w.platform.messages.size(), std::size_t{1});
    }

    // The text dialog opens with the filter last chosen in it, also after a
    // restart (the user's settings keep it).
    void textDialogRemembersTheFilterLastChosen() {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Kavrell"));
        QCoreApplication::setApplicationName(QStringLiteral("KavrellCommandsTest"));
        QSettings().clear();
        const QString logs = QStringLiteral("Logs (*.log *.txt)");
        // Opens the dialog of a fresh platform, as after a restart; gives the
        // filter it showed and chooses `choose` before cancelling it.
        const auto shownFilter = [](const QString& choose) {
            QString shown;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!dialog) return;
                poll.stop();
                shown = dialog->selectedNameFilter();
                if (!choose.isEmpty()) dialog->selectNameFilter(choose);
                dialog->reject();
            });
            poll.start(10);
            WindowPlatform platform;
            platform.ChooseTextFile();
            return shown;
        };
        QCOMPARE(shownFilter(logs), QStringLiteral("Text Files (*.txt)"));
        QCOMPARE(shownFilter({}), logs);
        QSettings().clear();
    }

    void exitDuringABatchEndsItAtOnce() {
        QTemporaryDir dir;
        Window w;
        w.form.show();
        for (const char* name : {"a.kss", "b.kss"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            w.platform.kissFiles << f.fileName();
        }
        QTimer::singleShot(0, &w.form, [&] { w.action("MenuFileExit")->trigger(); });
        w.action("MnuOpenKissFile")->trigger();
        QCOMPARE(w.platform.loadsEnded, 0);  // left before the first file was read
        QVERIFY(!w.form.isVisible());
        QVERIFY(!w.form.loadRunning());
        // The busy cursor of the batch does not outlive it.
        QVERIFY(!QGuiApplication::overrideCursor());
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
    }

    void infoWindowIsSingleAndModeless() {
        Window w;
        w.action("MnuInfo")->trigger();
        w.action("MnuInfo")->trigger();
        const auto infos = w.form.findChildren<InfoWindow*>();
        QCOMPARE(infos.size(), 1);
        QVERIFY(!infos[0]->isModal());
        QCOMPARE(infos[0]->windowTitle(), QStringLiteral("Info"));
        const QString version = infos[0]->findChild<QLabel*>(QStringLiteral("Label2"))->text();
        QVERIFY2(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+    \\(\\d\\d [A-Z][a-z]{2} \\d{4}\\)$"))
                     .match(version)
                     .hasMatch(),
                 qPrintable(version));
        const QPointer<InfoWindow> info = infos[0];
        w.form.close();  // closing the main window ends the program: the Info window goes too
        QVERIFY(!info || !info->isVisible());
        QCOMPARE(BuildDate("2025-05-02"), QStringLiteral("02 May 2025"));
        QCOMPARE(BuildDate("2024-12-12"), QStringLiteral("12 Dec 2024"));
        QCOMPARE(BuildDate(""), QString());
        QCOMPARE(BuildDate("2024-13-01"), QString());
    }

    void fixedPartsOfTheWindow() {
        Window w;
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
        QCOMPARE(w.form.minimumSize(), w.form.maximumSize());
        QVERIFY(!(w.form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(!w.action("WriteTLMFile")->isEnabled());
        // Greyed out for good, and says why when hovered.
        QCOMPARE(w.action("WriteTLMFile")->toolTip(),
                 QStringLiteral("Has no function: the items above write the telemetry"));
        QVERIFY(w.get<QPushButton>("Command1")->isVisibleTo(&w.form));
        for (const char* chart : {"MSChart1", "MSChart2", "MSChart3"})
            QCOMPARE(w.chart(chart)->toolTip(), QStringLiteral("graphical value"));
        QCOMPARE(w.get<QScrollBar>("HScroll1")->value(), 1);
        QCOMPARE(w.ws.SelectedChannel, Channel::HealthFrame);
        QCOMPARE(w.text("Label9"), QString());
    }
};

QTEST_MAIN(CommandsTest)
#include "commands_test.moc"
