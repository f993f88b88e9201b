// SPDX-License-Identifier: GPL-3.0-or-later
// InfoWindow: a fixed-size, non-modal window centred on its owner. It
// deletes itself when closed, so each opening builds it anew.
#include "ui/main/info_window.h"

#include <QFrame>
#include <QLabel>

#include "app/build_info.h"
#include "ui/kit/artwork.h"
#include "ui/kit/style.h"
#include "ui/kit/twips.h"

namespace kavrell::ui {

namespace {

// Read as Latin-1 and shown across the foot of the Info window in a small grey font with word
// wrap.
const char* const kDisclaimer =
    "Kavrell decodes the telemetry of the PSAT amateur satellite from received packets for information "
    "and education. The values it shows are computed from the raw numbers of the frames and may be "
    "wrong; they are not an official statement of the satellite's state. The program is provided as is, "
    "without any warranty; use it at your own risk.";

}  // namespace

// Expects exactly ten characters laid out as year-month-day, with the month in characters 5 and 6.
// A month of 03 gives "Mar", and the result reads day, month name, year. A wrong length, a month
// that is not a number, or a month outside 1 to 12 gives an empty string. The day and the year are
// not checked.
QString BuildDate(const char* isoDate) {
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QString d = QString::fromLatin1(isoDate);
    bool ok = false;
    const int month = d.mid(5, 2).toInt(&ok);
    if (d.size() != 10 || !ok || month < 1 || month > 12) return {};
    return d.mid(8, 2) + QLatin1Char(' ') + QLatin1String(kMonths[month - 1]) + QLatin1Char(' ') + d.left(4);
}

QString VersionLine() {
    // The build's day (SOURCE_DATE_EPOCH's or the commit's, never the
    // clock's), so that a rebuild of the same sources gives the same bytes.
    const QString version = QStringLiteral("Version ") + QStringLiteral(KAVRELL_VERSION);
    const QString day = BuildDate(KAVRELL_BUILD_DATE);
    // When BuildDate gives nothing, the line is the version alone, without empty parentheses.
    return day.isEmpty() ? version : version + QStringLiteral("    (") + day + QLatin1Char(')');
}

// The flags allow only a title and a close button. The white palette paints the background only
// because autoFillBackground is on.
InfoWindow::InfoWindow(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Info"));
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(KavrellIcon());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(Px(8895), Px(4680));
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    setFont(WindowFont());

    auto* title = new QLabel(QStringLiteral("Kavrell"), this);
    title->setObjectName(QStringLiteral("Label1"));
    // Qt uses the first of the listed families that is installed, so the title still gets a font
    // where the first family is missing.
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
    // Adds the commit tooltip only when the commit string has at least one character.
    if (*KAVRELL_COMMIT) version->setToolTip(QStringLiteral("Commit ") + QStringLiteral(KAVRELL_COMMIT));

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    Place(image, 3600, 0, 5235, 3270);
    // The picture is requested at the label's size, so Place must have sized the label first.
    image->setPixmap(InfoPicture(image->size()));

    auto* disclaimer = new QLabel(QString::fromLatin1(kDisclaimer), this);
    disclaimer->setObjectName(QStringLiteral("Label11"));
    QFont arial(QStringList{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    arial.setPointSizeF(8.25);
    disclaimer->setFont(arial);
    disclaimer->setWordWrap(true);
    disclaimer->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetTextColor(disclaimer, kStatusGrey);
    Place(disclaimer, 120, 3360, 8655, 1335);
}

}  // namespace kavrell::ui
