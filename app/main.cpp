// kavrell: the window program. Creates the Workspace and the main window and
// loads the files named on the command line.
#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include "core/workspace.h"
#include "files/open_descriptor.h"
#include "files/atomic_file.h"
#include "ui/form1.h"
#include "ui/open_files.h"
#include "ui/plot_command.h"
#include "ui/window_platform.h"

int main(int argc, char** argv) {
    // Before anything is opened: descriptor paths name only these.
    kavrell::RememberOpenDescriptors();
    // An export or snapshot beyond the file size limit fails with a message
    // instead of ending the program and losing what was loaded.
    kavrell::LetWritesFailInsteadOfSignalling();
    kavrell::ui::UseOffscreenForCommandsWithoutDisplay(argc, argv);
    QApplication app(argc, argv);
    // The names also place the user's settings and data folder.
    QApplication::setOrganizationName(QStringLiteral("Kavrell"));
    QApplication::setApplicationName(QStringLiteral("Kavrell"));
    QApplication::setApplicationVersion(QStringLiteral(KAVRELL_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("kavrell"));

    QCommandLineParser parser;
    kavrell::ui::DescribeCommandLine(parser);
    kavrell::ui::AddPlotOptions(parser);
    parser.process(app);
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
