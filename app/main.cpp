// kavrell: the window program. Creates the Workspace and the main window.
#include <QApplication>
#include <QLocale>
#include <QScreen>

#include "core/workspace.h"
#include "ui/form1.h"
#include "ui/window_platform.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kavrell"));
    QApplication::setApplicationVersion(QStringLiteral(KAVRELL_VERSION));

    kavrell::Workspace ws;
    // Numbers are shown and exported with the user's decimal mark.
    const QString mark = QLocale::system().decimalPoint();
    if (mark.size() == 1 && mark.front().unicode() < 0x80) ws.DecimalMark = static_cast<char>(mark.front().unicode());

    kavrell::ui::WindowPlatform platform;
    kavrell::ui::Form1 window(ws, platform);
    // The main window has no owner, so it opens centred on the screen.
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
    window.show();
    return QApplication::exec();
}
