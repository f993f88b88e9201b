// InfoWindow: a fixed-size, non-modal window centred on its owner. It
// deletes itself when closed, so each opening builds it anew.
#include "info_window.h"

#include <QFrame>
#include <QLabel>

#include "artwork.h"
#include "style.h"
#include "twips.h"

namespace kavrell::ui {

namespace {

// Plain ASCII, so the constructor reads it with fromLatin1.
const char* const kDisclaimer =
    "Kavrell decodes the telemetry of the PSAT amateur satellite from received packets for information "
    "and education. The values it shows are computed from the raw numbers of the frames and may be "
    "wrong; they are not an official statement of the satellite's state. The program is provided as is, "
    "without any warranty; use it at your own risk.";

}  // namespace

QString BuildDate(const char* compilerDate) {
    // __DATE__ is "Mmm dd yyyy", the day padded with a blank.
    const QString d = QString::fromLatin1(compilerDate);
    // The day is trimmed and padded with a zero. For example, "May  5 2025" gives mid(4, 2) = "
    // 5", then "05", then "05 May 2025".
    const QString day = d.mid(4, 2).trimmed().rightJustified(2, QLatin1Char('0'));
    return day + QLatin1Char(' ') + d.left(3) + QLatin1Char(' ') + d.mid(7, 4);
}

QString VersionLine() {
    return QStringLiteral("Version ") + QStringLiteral(KAVRELL_VERSION) + QStringLiteral("    (") +
           BuildDate(__DATE__) + QLatin1Char(')');
}

InfoWindow::InfoWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(KavrellIcon());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The window deletes itself on close, so an owner must not keep its pointer after closing.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(Px(8895), Px(4680));
    // A white Window colour shows only because autoFillBackground is set on the next lines.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setFont(WindowFont());

    auto* title = new QLabel(QStringLiteral("Kavrell"), this);
    title->setObjectName(QStringLiteral("Label1"));
    // The first family present on the system is used.
    QFont titleFont(QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans")});
    titleFont.setPointSizeF(13.5);
    title->setFont(titleFont);
    Place(title, 120, 120, 3495, 375);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setFrameShape(QFrame::Box);
    frame->setStyleSheet(QStringLiteral("QFrame#Frame1 { border: 1px solid rgb(192,192,192); background: white; }"));
    Place(frame, 120, 1440, 3375, 615);
    auto* version = new QLabel(VersionLine(), frame);
    version->setObjectName(QStringLiteral("Label2"));
    version->setAlignment(Qt::AlignCenter);
    Place(version, 120, 240, 3135, 255);

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    Place(image, 3600, 0, 5235, 3270);
    // The picture is drawn at the label's current size, so it must come after Place has sized the
    // label.
    image->setPixmap(InfoPicture(image->size()));

    auto* disclaimer = new QLabel(QString::fromLatin1(kDisclaimer), this);
    disclaimer->setObjectName(QStringLiteral("Label11"));
    // The fonts are tried in order, and the first one installed is used.
    QFont arial(QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    arial.setPointSizeF(8.25);
    disclaimer->setFont(arial);
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColor(disclaimer, kStatusGrey);
    Place(disclaimer, 120, 3360, 8655, 1335);
}

}  // namespace kavrell::ui
