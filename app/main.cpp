// SPDX-License-Identifier: GPL-3.0-or-later
// kavrell: the window program. Creates the Workspace and the main window and
// loads the files named on the command line.
#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <iostream>

#include "app/version_text.h"
#include "core/store/workspace.h"
#include "files/output/open_descriptor.h"
#include "files/output/atomic_file.h"
#include "ui/main/form1.h"
#include "ui/commands/open_files.h"
#include "ui/commands/plot_command.h"
#include "ui/kit/window_platform.h"

int main(int argc, char** argv) {
    // Before anything is opened: descriptor paths name only these.
    kavrell::RememberOpenDescriptors();
    // An export or snapshot beyond the file size limit fails with a message
    // instead of ending the program and losing what was loaded.
    kavrell::LetWritesFailInsteadOfSignalling();
    kavrell::ui::UseOffscreenForCommandsWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    // The names place the window's own settings (remembered folders, the
    // TNC) in $XDG_CONFIG_HOME/kavrell/kavrell.conf, beside conf.ini.
    QApplication::setOrganizationName(QStringLiteral("kavrell"));
    QApplication::setApplicationName(QStringLiteral("kavrell"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kavrell"));
    QApplication::setDesktopFileName(QStringLiteral("kavrell"));

    QCommandLineParser parser;
    kavrell::ui::DescribeCommandLine(parser);
    kavrell::ui::AddPlotOptions(parser);
    // A usage error has status 2, as in kavrell-cli and the plot command.
    if (!parser.parse(QCoreApplication::arguments())) {
        std::cerr << "kavrell: " << parser.errorText().toStdString() << "\nTry 'kavrell --help'.\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::cout << kavrell::VersionText() << std::flush;
        return 0;
    }
    parser.process(app);  // --help and --help-all print and exit
    // A picture of the map or of plots, drawn without a window.
    if (kavrell::ui::MapRequested(parser))
        return kavrell::ui::RunMapCommand(parser,
                                          kavrell::ui::NativeArguments(argc, argv, parser.positionalArguments()));
    if (kavrell::ui::PlotRequested(parser))
        return kavrell::ui::RunPlotCommand(parser,
                                           kavrell::ui::NativeArguments(argc, argv, parser.positionalArguments()));

    kavrell::Workspace ws;
    // Numbers are shown and exported with the user's decimal mark.
    const QString mark = QLocale::system().decimalPoint();
    if (mark.size() == 1 && mark.front().unicode() < 0x80) ws.DecimalMark = static_cast<char>(mark.front().unicode());

    kavrell::ui::WindowPlatform platform;
    kavrell::ui::Form1 window(ws, platform);
    // The main window has no owner, so it opens centred on the screen, and
    // inside it, also on a small screen at a high scale.
    const QScreen* screen = window.screen();
    if (screen && screen->availableGeometry().isValid()) window.ShowInside(screen->availableGeometry());
    else window.show();
    // The files load once the window is up, so their message boxes have it as owner.
    const std::vector<std::string> files = kavrell::ui::NativeArguments(argc, argv, parser.positionalArguments());
    if (!files.empty()) QTimer::singleShot(0, &window, [&window, files] { window.OpenFiles(files); });
    return QApplication::exec();
}
