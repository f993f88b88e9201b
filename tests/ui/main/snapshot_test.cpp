// SPDX-License-Identifier: GPL-3.0-or-later
// The snapshot button: the settings that show or hide it, the BMP file,
// the converter's argument list and the failures a user can meet.
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include "files/snapshot.h"
#include "tests/ui/gui_support.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

// Converts a QString path to the local 8-bit file name encoding, the std::string form that
// ApplySettings and SnapshotPathToday take; QFile::decodeName turns it back, so folder names with
// blanks or quotes survive the round trip.
std::string Bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Builds the argument list the converter start should carry: the program name first, then each
// ConverterArguments entry decoded to a QString, so it can be compared with what the platform
// recorded or what the script wrote out.
QStringList ExpectedArguments(const std::string& bmp) {
    QStringList args{QStringLiteral("nconvert")};
    for (const std::string& a : ConverterArguments(bmp)) args << QFile::decodeName(QByteArray::fromStdString(a));
    return args;
}

// Runs `body` with PATH set to `path`, and restores it.
template <typename Body>
void WithPath(const QByteArray& path, Body body) {
    // PATH is saved before it is replaced so that the caller's value is put back once body
    // returns.
    const QByteArray saved = qgetenv("PATH");
    qputenv("PATH", path);
    body();
    qputenv("PATH", saved);
}

}  // namespace

class SnapshotTest : public QObject {
    Q_OBJECT
private slots:
    // With the show setting false, the button and the canvas label are both hidden, yet the canvas
    // keeps the full size of the central widget; a second ApplySettings with true shows the button
    // again.
    void ButtonIsHiddenBySettingAndCanvasStillFits() {
        Window w;
        w.form.ApplySettings({"/tmp/", false});
        w.form.show();
        QVERIFY(!w.get<QPushButton>("Command1")->isVisible());
        QLabel* canvas = w.get<QLabel>("Picture2");
        QVERIFY(!canvas->isVisible());
        QCOMPARE(canvas->geometry(), QRect(QPoint(0, 0), w.form.centralWidget()->size()));

        w.form.ApplySettings({"/tmp/", true});
        QVERIFY(w.get<QPushButton>("Command1")->isVisible());
    }

    void SavesTheClientAreaAndHandsThePathOverWhole() {
        // Blanks, quotes and a ";" stay inside the one argument.
        QTemporaryDir dir;
        // The folder name holds a blank, a semicolon and double quotes, so a split or re-quoted
        // path would show up as extra or altered arguments below.
        const QString folder = dir.filePath(QStringLiteral("my pics; \"x\"/"));
        QVERIFY(QDir().mkpath(folder));
        Window w;
        w.form.ApplySettings({Bytes(folder), true});
        w.form.show();
        w.get<QPushButton>("Command1")->click();

        const std::string bmp = SnapshotPathToday(Bytes(folder));
        const QImage saved(QFile::decodeName(QByteArray::fromStdString(bmp)), "BMP");
        QCOMPARE(saved.size(), w.form.centralWidget()->size());
        // started keeps one argument list per converter start: exactly one is expected, and no
        // message box may have been raised.
        QCOMPARE(w.platform.started.size(), size_t{1});
        QCOMPARE(w.platform.started[0], ExpectedArguments(bmp));
        QCOMPARE(w.text("Label2"), QString::fromStdString(ConvertedStatus(bmp)));
        QVERIFY(w.platform.messages.empty());
    }

    void StartsTheConverterFoundOnPath() {
        QTemporaryDir bin;
        const QString record = bin.filePath(QStringLiteral("arguments.txt"));
        // The script writes each argument on its own line to a .part file and then renames it, so
        // the record only appears once complete; the QTRY check below polls for it for up to 10 s.
        const QString script = bin.filePath(QStringLiteral("nconvert"));
        {
            QFile f(script);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(record) +
                    ".part\"\nmv \"" + QFile::encodeName(record) + ".part\" \"" + QFile::encodeName(record) + "\"\n");
        }
        // Without the owner execute bit, a PATH lookup of nconvert would not start the script.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QTemporaryDir images;
        const QString folder = images.filePath(QStringLiteral("a b;c/"));
        QVERIFY(QDir().mkpath(folder));
        Window w;
        w.platform.startForReal = true;
        w.form.ApplySettings({Bytes(folder), true});
        // The script's folder comes first in PATH, followed by /usr/bin and /bin so that the shell
        // can still find printf and mv.
        WithPath(QFile::encodeName(bin.path()) + ":/usr/bin:/bin", [&] { w.get<QPushButton>("Command1")->click(); });

        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
        QFile f(record);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // SkipEmptyParts drops the empty piece left after the final newline.
        const QStringList received = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(QStringList{QStringLiteral("nconvert")} + received,
                 ExpectedArguments(SnapshotPathToday(Bytes(folder))));
    }

    void MissingConverterIsReportedAndTheBmpStays() {
        QTemporaryDir images;
        QTemporaryDir emptyBin;
        Window w;
        w.platform.startForReal = true;
        w.form.ApplySettings({Bytes(images.path() + QLatin1Char('/')), true});
        // PATH names only an empty folder, so no converter is found; the BMP must still exist, one
        // information box titled Error is shown, and the status reports the saved file.
        WithPath(QFile::encodeName(emptyBin.path()), [&] { w.get<QPushButton>("Command1")->click(); });

        const std::string bmp = SnapshotPathToday(Bytes(images.path() + QLatin1Char('/')));
        QVERIFY(QFile::exists(QString::fromStdString(bmp)));
        QCOMPARE(w.platform.messages.size(), size_t{1});
        QCOMPARE(w.platform.messages[0].text, QStringLiteral("nconvert.exe not found"));
        QCOMPARE(w.platform.messages[0].title, QStringLiteral("Error"));
        QCOMPARE(w.platform.messages[0].icon, MessageIcon::Information);
        QCOMPARE(w.text("Label2"), QString::fromStdString(SavedStatus(bmp)));
    }

    void UnwritableImageFolderIsReportedWithoutConverter() {
        QTemporaryDir dir;
        // The missing/ subfolder is never created, so writing the BMP fails before any converter
        // start.
        const std::string folder = Bytes(dir.filePath(QStringLiteral("missing/")));
        Window w;
        w.form.ApplySettings({folder, true});
        w.get<QPushButton>("Command1")->click();

        const std::string bmp = SnapshotPathToday(folder);
        QVERIFY(w.platform.started.empty());
        QCOMPARE(w.platform.messages.size(), size_t{1});
        QVERIFY(w.platform.messages[0].text.startsWith(QString::fromStdString(bmp + " could not be written: ")));
        // Beyond the path prefix, the message must carry a non-empty reason after the colon.
        QVERIFY(w.platform.messages[0].text.size() > QString::fromStdString(bmp + " could not be written: ").size());
        QCOMPARE(w.platform.messages[0].icon, MessageIcon::Error);
        QCOMPARE(w.text("Label2"), QString::fromStdString(bmp + " could not be written"));
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test; the .moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SnapshotTest)
#include "snapshot_test.moc"
