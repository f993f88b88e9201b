// SPDX-License-Identifier: GPL-3.0-or-later
// File names in the window: shown through the locale's file-name decoding
// in the status line and the message boxes, and opened from the command line
// whatever bytes they hold.
#include <QCommandLineParser>
#include <QtTest>
#include <fstream>

#include "tests/ui/gui_support.h"
#include "ui/commands/open_files.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

const std::string kHealthFrame =
    std::string("\xC0") + '\0' + std::string(23, 'A') + "T#123,745,032,000,170,121,00000000\xC0";

std::string WriteBytes(const QTemporaryDir& dir, const std::string& name, const std::string& bytes) {
    const std::string path = QFile::encodeName(dir.path()).toStdString() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

}  // namespace

class FileNamesTest : public QObject {
    Q_OBJECT

private slots:
    // "Müller.kss" in UTF-8 reads "Müller.kss", not "MÃ¼ller.kss".
    void statusLineAndMessagesShowTheNamesAsTheSystemHasThem() {
        QTemporaryDir dir;
        const std::string good = WriteBytes(dir, "M\xC3\xBCller.kss", kHealthFrame);
        const std::string gone = QFile::encodeName(dir.path()).toStdString() +
                                 "/Gr\xC3\xBC\xC3\x9F"
                                 "e.kss";
        Window w;
        w.form.OpenFiles(std::vector<std::string>{good, gone});
        QCOMPARE(w.ws.HealthCount(), 1);
        QCOMPARE(w.platform.messages.size(), std::size_t{1});
        QVERIFY(w.platform.messages[0].text.contains(dir.path() + QStringLiteral("/Gr\u00FC\u00DFe.kss occured")));
        QCOMPARE(w.text("Label2"), dir.path() + QStringLiteral("/M\u00FCller.kss"));  // the last of the batch
    }

    // A name with a byte that is not UTF-8 cannot pass through Qt's
    // arguments unchanged; it is taken from the raw command line.
    void commandLineOpensANameThatIsNotUtf8() {
        QTemporaryDir dir;
        const std::string path = WriteBytes(dir, "bad\xFF.kss", kHealthFrame);
        std::string program = "kavrell", flag = "--some-flag", arg = path;
        char* argv[] = {program.data(), flag.data(), arg.data()};
        QCommandLineParser parser;
        DescribeCommandLine(parser);
        QVERIFY(parser.parse({QStringLiteral("kavrell"), QFile::decodeName(arg.c_str())}));
        const std::vector<std::string> files = NativeArguments(3, argv, parser.positionalArguments());
        QCOMPARE(files, std::vector<std::string>{path});
        Window w;
        w.form.OpenFiles(files);
        QVERIFY(w.platform.messages.empty());
        QCOMPARE(w.ws.HealthCount(), 1);
        QCOMPARE(w.text("Label2"), QFile::decodeName(path.c_str()));
    }
};

QTEST_MAIN(FileNamesTest)
#include "file_names_test.moc"
