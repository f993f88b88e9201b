// SPDX-License-Identifier: GPL-3.0-or-later
// Opening files the desktop ways: the command line (KISS logs as one batch,
// then SatNOGS archives, then text logs), drops onto the window, the file dialogs starting in the
// folder last used, the menus' keyboard access, the busy cursor and the
// batch's progress in the title, and the export folder of an installed program.
#include <QCommandLineParser>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include "tests/ui/gui_support.h"
#include "core/base/console_platform.h"
#include "core/read/loaders.h"
#include "core/read/satnogs_reader.h"
#include "files/json_export.h"
#include "files/settings.h"
#include "files/snapshot.h"
#include "ui/kit/export_folder.h"
#include "ui/commands/open_files.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

const QString kSampleKiss = QStringLiteral(KAVRELL_SAMPLES_DIR "/sample.kss");

QString CopySampleKiss(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    if (!QFile::copy(kSampleKiss, path)) qFatal("cannot copy the sample KISS log");
    return path;
}

// Receives what the program hands the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

QStringList KissFileList(const Workspace& ws) {
    QStringList list;
    for (int i = 0; i < ws.KissFileList.count(); ++i) list << ToQString(ws.KissFileList.at(i));
    return list;
}

void Drop(QWidget* target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return;
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();  // the load runs once the drop has returned
}

}  // namespace

class OpeningTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Settings and data folders under the test location, never the user's own.
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("Kavrell"));
        QCoreApplication::setApplicationName(QStringLiteral("KavrellOpeningTest"));
        QVERIFY(QSettings().fileName().contains(QLatin1String(".qttest")));
        QSettings().clear();
    }

    void menusKeepTheirCaptionsAndGetShortcuts_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::newRow("open KISS") << "MnuOpenKissFile"
                                   << "Open KISS File" << QKeySequence(QStringLiteral("Ctrl+K"));
        QTest::newRow("open text") << "MenuTextFileOpen"
                                   << "Open Text File" << QKeySequence(QStringLiteral("Ctrl+O"));
        QTest::newRow("exit") << "MenuFileExit"
                              << "Exit" << QKeySequence(QStringLiteral("Ctrl+Q"));
        QTest::newRow("TLM CSV") << "WriteCSVFile"
                                 << "Write TLM CSV File" << QKeySequence();
        QTest::newRow("PSK CSV") << "MnuWritePSKCSVFile"
                                 << "Write PSK CSV File" << QKeySequence();
        QTest::newRow("solar") << "MnuWriteSolarFile"
                               << "Write Solar File" << QKeySequence();
        QTest::newRow("TLM file") << "WriteTLMFile"
                                  << "Write TLM File" << QKeySequence();
        QTest::newRow("IGates") << "MnuWriteIGateFile"
                                << "Write IGate File" << QKeySequence();
        QTest::newRow("info") << "MnuInfo"
                              << "Info" << QKeySequence();
        QTest::newRow("plots") << "MnuPlots"
                               << "Plots\u2026" << QKeySequence(QStringLiteral("Ctrl+P"));
    }
    void menusKeepTheirCaptionsAndGetShortcuts() {
        QFETCH(QString, action);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        Window w;
        const QAction* a = w.action(action.toLatin1());
        QCOMPARE(QString(a->text()).remove(QLatin1Char('&')), caption);
        QCOMPARE(a->shortcut(), shortcut);
    }

    void menuBarCaptionsAreUnchanged() {
        Window w;
        QStringList captions;
        for (const QAction* a : w.form.menuBar()->actions()) captions << QString(a->text()).remove(QLatin1Char('&'));
        // The design's menus, with "View" (the Plots window) before the "Info" command.
        QCOMPARE(captions, (QStringList{"File", "TLM File", "View", "Info"}));
    }

    // KISS logs in any letter case go into one batch, read in name order
    // ignoring case; then each text log loads in the order given. A file that
    // cannot be read gets its message and the others still load.
    void commandLineLoadsKissBatchThenTextLogs() {
        QTemporaryDir dir;
        const QString b = CopySampleKiss(dir, QStringLiteral("b.KSS"));
        const QString a = CopySampleKiss(dir, QStringLiteral("a.kss"));
        const QString log = WriteLog(dir, QStringLiteral("health.log"), Lines(4, HealthLine));
        const QString missing = dir.filePath(QStringLiteral("missing.log"));

        QCommandLineParser parser;
        DescribeCommandLine(parser);
        QVERIFY(parser.parse({QStringLiteral("kavrell"), log, b, missing, a}));
        Window w;
        w.form.OpenFiles(parser.positionalArguments());

        QCOMPARE(KissFileList(w.ws), (QStringList{a, b}));
        QCOMPARE(w.platform.progressTitles, (QStringList{QStringLiteral("Kavrell \u2014 file 1 of 2"),
                                                         QStringLiteral("Kavrell \u2014 file 2 of 2")}));
        QVERIFY(w.platform.busyAtEachStep);
        QCOMPARE(w.platform.messages.size(), std::size_t{1});
        QCOMPARE(w.platform.messages[0].title, QStringLiteral("Open Error"));
        QVERIFY(w.platform.messages[0].text.contains(missing));
        // The text log came after the batch: its records are the ones shown,
        // while the batch's predicted positions stay listed.
        QCOMPARE(w.ws.HealthCount(), 4);
        QCOMPARE(w.text("Label2"), log);
        QVERIFY(w.ws.SatPositionList.count() > 0);
        QCOMPARE(w.text("Label9"), QStringLiteral("1/4"));
        // The title and cursor are the usual ones again.
        QCOMPARE(w.form.windowTitle(), QStringLiteral("Kavrell"));
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(w.action("MenuTextFileOpen")->isEnabled());
    }

    void droppedFilesLoadLikeTheCommandLine_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("window") << "Form1";
        QTest::newRow("paste box") << "Text1";
    }
    void droppedFilesLoadLikeTheCommandLine() {
        QFETCH(QString, target);
        QTemporaryDir dir;
        const QString kiss = CopySampleKiss(dir, QStringLiteral("pass.kss"));
        const QString log = WriteLog(dir, QStringLiteral("health.log"), Lines(3, HealthLine));
        Window w;
        QWidget* widget = target == QLatin1String("Form1") ? &w.form : w.get<QPlainTextEdit>("Text1")->viewport();
        Drop(widget, {QUrl::fromLocalFile(log), QUrl::fromLocalFile(kiss)});

        QCOMPARE(KissFileList(w.ws), QStringList{kiss});
        QCOMPARE(w.ws.HealthCount(), 3);
        QCOMPARE(w.text("Label2"), log);
        QVERIFY(w.get<QPlainTextEdit>("Text1")->toPlainText().isEmpty());
        QVERIFY(w.platform.messages.empty());
    }

    void dropsWithoutLocalFilesAreRefused() {
        Window w;
        Drop(&w.form, {QUrl(QStringLiteral("https://example.org/psat.log"))});
        QCOMPARE(w.ws.KissFileList.count(), 0);
        QCOMPARE(w.platform.loadsEnded, 0);
    }

    // The real dialog, answered by the test: it opens in the folder the last
    // file was chosen from, shows the ordinary cursor over a busy program,
    // and remembers the new folder.
    void fileDialogStartsInTheFolderLastUsed() {
        QTemporaryDir first;
        QTemporaryDir second;
        const QString log = WriteLog(second, QStringLiteral("health.log"), Lines(2, HealthLine));
        RememberFileFolder(first.filePath(QStringLiteral("earlier.log")));

        Workspace ws;
        WindowPlatform platform;
        Form1 form(ws, platform);
        QString startFolder;
        Qt::CursorShape cursorOverDialog = Qt::BusyCursor;
        QTimer::singleShot(0, &form, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            startFolder = dialog->directory().absolutePath();
            if (const QCursor* c = QGuiApplication::overrideCursor()) cursorOverDialog = c->shape();
            dialog->selectFile(log);
            static_cast<QDialog*>(dialog)->accept();
        });
        form.findChild<QAction*>(QStringLiteral("MenuTextFileOpen"))->trigger();

        QCOMPARE(startFolder, QDir(first.path()).absolutePath());
        QCOMPARE(cursorOverDialog, Qt::ArrowCursor);
        QCOMPARE(ws.HealthCount(), 2);
        QCOMPARE(LastFileFolder(), QDir(second.path()).absolutePath());
    }

    // A portable copy (its build folder, or a conf.ini beside it) keeps its
    // files beside the program while that folder can be written; an
    // installed program, also one in a folder it could write
    // (~/.local/bin), uses the user's folders. The status names the path.
    void exportFolderIsBesideOnlyAPortableCopy_data() {
        QTest::addColumn<QString>("marker");
        QTest::addColumn<bool>("programFolderWritable");
        QTest::addColumn<bool>("beside");
        QTest::newRow("installed, folder writable") << QString() << true << false;
        QTest::newRow("installed, read-only folder") << QString() << false << false;
        QTest::newRow("build folder") << QStringLiteral("CMakeCache.txt") << true << true;
        QTest::newRow("conf.ini beside") << QStringLiteral("conf.ini") << true << true;
        QTest::newRow("portable, read-only folder") << QStringLiteral("conf.ini") << false << false;
    }
    void exportFolderIsBesideOnlyAPortableCopy() {
        QFETCH(QString, marker);
        QFETCH(bool, programFolderWritable);
        QFETCH(bool, beside);
        QTemporaryDir program;
        if (!marker.isEmpty()) QVERIFY(QFile(program.filePath(marker)).open(QIODevice::WriteOnly));
        const QString data =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/kavrell");
        QCOMPARE(UserDataFolder(), data);
        QDir(data).removeRecursively();
        const QString folder = ExportFolderFor(program.path(), [&](const QString&) { return programFolderWritable; });
        QCOMPARE(folder, beside ? program.path() : data);

        Window w;
        w.form.setExportFolder(folder);
        w.paste(Lines(2, HealthLine));
        w.action("WriteCSVFile")->trigger();
        const QString file = folder + QStringLiteral("/psat_telemetry.csv");
        QVERIFY2(QFile::exists(file), qPrintable(w.text("Label2")));  // the data folder is made when first written into
        QCOMPARE(w.text("Label2"), file + QStringLiteral(" has been written"));
        QVERIFY(!QFile::exists(program.filePath(QStringLiteral("psat_telemetry.csv"))) || beside);
    }

    // conf.ini beside a portable copy; otherwise $XDG_CONFIG_HOME/kavrell/conf.ini,
    // or the first kavrell/conf.ini of $XDG_CONFIG_DIRS.
    void settingsFileIsBesideAPortableCopyElseTheUsers() {
        QTemporaryDir program;
        const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                             QStringLiteral("/kavrell/conf.ini");
        QFile::remove(user);
        QCOMPARE(SettingsFileFor(program.path()), user);  // named, though not there yet
        QVERIFY(QDir().mkpath(QFileInfo(user).path()));
        {
            QFile f(user);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("SCREENSHOT = no\n");
        }
        QCOMPARE(SettingsFileFor(program.path()), user);
        QVERIFY(!ReadSettingsFile(QFile::encodeName(user).toStdString()).SnapshotButtonVisible);
        QVERIFY(QFile(program.filePath(QStringLiteral("conf.ini"))).open(QIODevice::WriteOnly));
        QCOMPARE(SettingsFileFor(program.path()), program.filePath(QStringLiteral("conf.ini")));
        QFile::remove(user);
    }

    // An installed program (the test's own folder holds neither conf.ini nor
    // CMakeCache.txt) takes its snapshots into the user's data folder, made
    // when the first is written.
    void snapshotsOfAnInstalledProgramGoToTheDataFolder() {
        QDir(UserDataFolder()).removeRecursively();
        Window w;
        QCOMPARE(w.form.exportFolder(), UserDataFolder());
        QCOMPARE(QString::fromStdString(w.form.imagePath()), UserDataFolder() + QLatin1Char('/'));
        w.form.show();
        w.get<QPushButton>("Command1")->click();
        const QString bmp = QString::fromStdString(SnapshotPathToday(w.form.imagePath()));
        QVERIFY2(QFile::exists(bmp), qPrintable(w.text("Label2")));
        QDir(UserDataFolder()).removeRecursively();
    }

    // "File > Open Export Folder" hands the folder to the desktop, making it first.
    void openExportFolderShowsTheFolderInTheFileManager() {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("not/yet"));
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        Window w;
        w.form.setExportFolder(folder);
        QCOMPARE(w.action("MnuOpenExportFolder")->text().remove(QLatin1Char('&')),
                 QStringLiteral("Open Export Folder"));
        w.action("MnuOpenExportFolder")->trigger();
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl::fromLocalFile(folder)});
        QVERIFY(QFileInfo(folder).isDir());
    }

    // Every kind of file, named on the command line or dropped on the
    // window, goes to its own reader: the same records as the File menu's
    // command for that kind gives.
    void everyKindOpensByEveryRoad_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<int>("reader");  // 0 KISS batch, 1 SatNOGS batch, 2 text log
        QTest::newRow("KISS log") << "sample.kss" << 0;
        QTest::newRow("gr-satellites KISS file") << "archive-grsat.kss" << 0;
        QTest::newRow("SatNOGS API answer (.json)") << "archive-satnogs.json" << 1;
        QTest::newRow("SatNOGS export (.txt)") << "archive-satnogs.txt" << 1;
        QTest::newRow("text log") << "archive.log" << 2;
    }
    void everyKindOpensByEveryRoad() {
        QFETCH(QString, sample);
        QFETCH(int, reader);
        const std::string path = QFile::encodeName(QStringLiteral(KAVRELL_SAMPLES_DIR "/") + sample).toStdString();
        Workspace expected;
        ConsolePlatform platform;
        if (reader == 0) RunKissBatch(expected, platform, {path});
        if (reader == 1) RunSatnogsBatch(expected, platform, {path});
        if (reader == 2) LoadTextLog(expected, platform, path);
        QVERIFY(expected.HealthCount() + expected.CpuCount() + expected.PskCount() > 0);

        Window named;
        named.form.OpenFiles(QStringList{QFile::decodeName(path.c_str())});
        // The window composes the state line from the record it shows.
        expected.StateLine = named.ws.StateLine;
        const std::string want = WorkspaceJsonText(expected);
        QCOMPARE(WorkspaceJsonText(named.ws), want);
        QVERIFY(!named.text("Label2").contains(QStringLiteral("nothing was read")));
        Window dropped;
        Drop(&dropped.form, {QUrl::fromLocalFile(QFile::decodeName(path.c_str()))});
        QCOMPARE(WorkspaceJsonText(dropped.ws), want);
    }

    // A file of no kind the program knows is read as a text log, which
    // finds nothing in it: the status line says so, instead of nothing.
    void aFileThatGaveNothingIsSaid() {
        QTemporaryDir dir;
        const QString notes = dir.filePath(QStringLiteral("notes.txt"));
        {
            QFile f(notes);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("pass at 21:00, nothing heard\n");
        }
        Window w;
        w.form.OpenFiles(QStringList{notes});
        QCOMPARE(w.text("Label2"), notes + QStringLiteral(": nothing was read: no line of it is a PSAT packet line. A "
                                                          "SatNOGS archive (.json, .txt) is read by File > Open "
                                                          "SatNOGS Frames."));
        // A log of PSAT's lines says nothing of the kind.
        const QString log = dir.filePath(QStringLiteral("psat.log"));
        {
            QFile f(log);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(HealthLine(1).toLatin1() + "\r\n");
        }
        w.form.OpenFiles(QStringList{log});
        QVERIFY2(!w.text("Label2").contains(QStringLiteral("nothing was read")), qPrintable(w.text("Label2")));
    }

    void writableFolderCheckAsksTheFileSystem() {
        QTemporaryDir dir;
        QVERIFY(CanWriteInFolder(dir.path()));
        QVERIFY(!CanWriteInFolder(dir.filePath(QStringLiteral("no/such/folder"))));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }
};

QTEST_MAIN(OpeningTest)
#include "opening_test.moc"
