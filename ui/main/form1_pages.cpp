// SPDX-License-Identifier: GPL-3.0-or-later
// Form1's layout: the paste box, the three pages of SSTab1, the record
// labels, the history chart, the status row and the menus. Positions and
// sizes are in twips relative to the container, as designed.
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "ui/charts/chart.h"
#include "ui/main/form1.h"
#include "ui/kit/page_control.h"
#include "ui/kit/style.h"
#include "ui/kit/text_list_model.h"
#include "ui/kit/twips.h"

namespace kavrell::ui {

namespace {

// Every chart made through AddChart gets this tooltip.
const QString kChartTip = QStringLiteral("graphical value");

// Sets the object name, read as Latin-1 bytes, and returns the same widget, so creating, naming
// and placing a control fits in one expression.
template <typename W>
W* Named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The QRect holds twips, not pixels. It is taken apart and converted through TwipRect before it
// becomes the label's geometry.
QLabel* AddLabel(QWidget* parent, const char* name, const char* text, QRect twips) {
    auto* label = Named(new QLabel(QString::fromLatin1(text), parent), name);
    label->setGeometry(TwipRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return label;
}

// An empty label in the bold font, for a value written later, such as the state, the record time
// or the frame.
QLabel* AddBoldLabel(QWidget* parent, const char* name, QRect twips) {
    QLabel* label = AddLabel(parent, name, "", twips);
    label->setFont(BoldFont());
    return label;
}

// Charts take their twips as four numbers for Place rather than as a QRect.
Chart* AddChart(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* chart = Named(new Chart(parent), name);
    chart->setToolTip(kChartTip);
    Place(chart, left, top, width, height);
    return chart;
}

// Every list sits at the same left, top and width (120, 600, 8655 twips) on its page, and only the
// height differs. The fixed font keeps column-aligned text lined up. Uniform item sizes let the
// view size all rows from one, which matters when lists grow long. NoEditTriggers keeps the rows
// read-only.
QListView* AddList(QWidget* parent, const char* name, TextListModel* model, int height) {
    auto* list = Named(new QListView(parent), name);
    list->setFont(FixedFont());
    list->setUniformItemSizes(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setModel(model);
    Place(list, 120, 600, 8655, height);
    return list;
}

// The button counterpart of AddLabel: a Latin-1 caption and a twips rectangle converted through
// TwipRect.
QPushButton* AddButton(QWidget* parent, const char* name, const char* caption, QRect twips) {
    auto* button = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
    button->setGeometry(TwipRect(twips.x(), twips.y(), twips.width(), twips.height()));
    return button;
}

}  // namespace

// The client area gets a fixed size, so nothing ever stretches the design. Only the scroll area
// around it changes size. m_clientArea keeps the area for later use, since the central widget
// itself is the scroll area.
void Form1::buildControls() {
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("ClientArea"));
    area->setFixedSize(Px(9105), Px(12480));
    // On a screen too small for the design (a laptop at 150 % or 200 %)
    // the window opens smaller and the client area scrolls; otherwise the
    // scroll area is exactly as large as the design and shows no scroll bars.
    auto* scroll = Named(new QScrollArea(this), "ClientScroll");
    // Without a frame the scroll area adds no border of its own, so at the design's size its
    // content fits exactly.
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(area);
    setCentralWidget(scroll);
    m_clientArea = area;

    m_pasteBox = Named(new QPlainTextEdit(area), "Text1");
    // The vertical bar is always present and lines wrap at the box's width. Pasted text therefore
    // never scrolls sideways, and the wrap width does not change when the text grows past one
    // screen.
    m_pasteBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pasteBox->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Place(m_pasteBox, 120, 120, 8895, 735);

    // Pages are added in this order, each with a shown title and a name, and each build function
    // fills the widget addPage returns. Index 0 opens the Telemetry page first.
    auto* pages = Named(new PageControl(area), "SSTab1");
    Place(pages, 120, 960, 8895, 6855);
    buildTelemetryPage(pages->addPage(QStringLiteral("Telemetry"), QStringLiteral("Telemetry")));
    buildPositionPage(pages->addPage(QStringLiteral("Position"), QStringLiteral("Position")));
    buildDeviationPage(pages->addPage(QStringLiteral("Dev Lat/Long"), QStringLiteral("DevLatLong")));
    pages->setCurrentIndex(0);

    // The controls below the pages go into the client area itself, not into a page. The menus go
    // on the window's menu bar.
    buildBelowPages(area);
    buildMenus();
}

// Fills the first page and records its controls in m_browserControls and m_viewControls, so that
// the code filling them can reach them.
void Form1::buildTelemetryPage(QWidget* page) {
    BrowserControls& c = m_browserControls;
    c.panels = BuildChannelPanels(page);
    // BuildChannelPanels must run first, because the solar chart is placed inside its cpu panel,
    // with twips counted from that panel.
    c.solar = AddChart(c.panels.cpu, "MSChart2", 2400, 120, 6135, 2535);

    auto* beacons = Named(new QGroupBox(QStringLiteral("Text Beacons"), page), "Frame3");
    beacons->setFont(BoldFont());
    UsePlainFrame(beacons);
    SetTextColor(beacons, kCaptionGrey);
    Place(beacons, 120, 5520, 5055, 1215);
    // Rows start at 360 twips and are 240 apart: row 0 at 360, row 1 at 600, row 2 at 840. Their
    // labels read BLN0, BLN1 and BLN2.
    const char* labels[3] = {"Label12", "Label13", "Label14"};
    const char* boxes[3] = {"Text4", "Text5", "Text6"};
    // Starts as three null pointers and is filled by index in the loop. It is then handed to
    // m_viewControls as a whole.
    std::array<QLineEdit*, 3> bulletins{};
    for (int i = 0; i < 3; ++i) {
        const int top = 360 + 240 * i;
        QLabel* label = AddLabel(beacons, labels[i], "", {120, top, 495, 255});
        label->setText(QStringLiteral("BLN%1").arg(i));
        label->setFont(WindowFont());
        SetTextColor(label, Qt::black);
        QLineEdit* box = Named(new QLineEdit(beacons), boxes[i]);
        MakeDisplayBox(box);
        Place(box, 600, top, 4335, 285);
        bulletins[static_cast<std::size_t>(i)] = box;
    }

    // This one label serves as the state field of both BrowserControls and WorkspaceViewControls
    // (see below).
    c.state = AddBoldLabel(page, "Label5", {5280, 5640, 3375, 255});
    AddLabel(page, "Label7", "time span:", {5280, 6120, 735, 255});
    QLabel* timeSpan = AddLabel(page, "Label3", "", {6000, 6120, 2775, 255});
    AddLabel(page, "Label8", "Statistic:", {5280, 6360, 735, 255});
    QLabel* statistics = AddLabel(page, "Label15", "", {6120, 6360, 2655, 255});

    m_viewControls.timeSpan = timeSpan;
    m_viewControls.statistics = statistics;
    m_viewControls.state = c.state;
    m_viewControls.bulletins = bulletins;
}

void Form1::buildPositionPage(QWidget* page) {
    // The model wraps the workspace's PositionReportList and is owned by the window through
    // `this`. The list is tall here (5730 twips) because the page holds little else.
    m_viewControls.positionReports = new TextListModel(m_ws.PositionReportList, this);
    AddList(page, "List3", m_viewControls.positionReports, 5730);
    m_savePositions = AddButton(page, "Command2", "save", {120, 6360, 735, 375});
    // The count label sits at the right of the page's bottom row, level with the save button.
    QLabel* count = AddLabel(page, "Label11", "", {8160, 6480, 615, 255});
    SetTextColor(count, kStatusGrey);
    m_viewControls.positions = count;
}

void Form1::buildDeviationPage(QWidget* page) {
    // Same pattern as the Position page over SatPositionList, with a shorter list (1740 twips) so
    // the radio buttons and the chart fit below it. Neither radio button is checked here.
    m_viewControls.satPositions = new TextListModel(m_ws.SatPositionList, this);
    AddList(page, "List4", m_viewControls.satPositions, 1740);
    m_saveSatPositions = AddButton(page, "Command3", "save", {120, 2400, 735, 375});
    m_latitude = Named(new QRadioButton(QStringLiteral("Latitude"), page), "Option1");
    Place(m_latitude, 6240, 2520, 975, 195);
    m_longitude = Named(new QRadioButton(QStringLiteral("Longitude"), page), "Option2");
    Place(m_longitude, 7320, 2520, 1095, 255);
    m_deviationChart = AddChart(page, "MSChart3", 120, 2760, 8655, 3975);
}

// Builds the row of record labels, the history frame with its chart and bars box, and the status
// row along the bottom of the client area.
void Form1::buildBelowPages(QWidget* area) {
    BrowserControls& c = m_browserControls;
    c.time = AddBoldLabel(area, "Label6", {120, 7920, 2535, 255});
    c.frame = AddBoldLabel(area, "Label1", {2760, 7920, 6255, 255});

    c.historyFrame = Named(new QGroupBox(area), "Frame1");
    c.historyFrame->setFont(BoldFont());
    UsePlainFrame(c.historyFrame);
    SetTextColor(c.historyFrame, kStatusGrey);
    Place(c.historyFrame, 120, 8280, 8895, 3735);
    // The chart is placed inside the frame, so its 120 and 240 twips count from the frame's
    // corner.
    c.history = AddChart(c.historyFrame, "MSChart1", 120, 240, 8655, 3375);
    c.bars = Named(new QCheckBox(QStringLiteral("B"), c.historyFrame), "Check1");
    // Checked at start, so the history opens in the bars form that the tooltip names.
    c.bars->setChecked(true);
    c.bars->setToolTip(QStringLiteral("Bars or line"));
    c.bars->setFont(WindowFont());
    SetTextColor(c.bars, Qt::black);
    Place(c.bars, 8280, 3360, 375, 255);
    // The fonts at hand are wider than the design's: the box grows to the
    // right, still inside the chart, until "B" shows whole.
    c.bars->resize(std::max(c.bars->width(), c.bars->sizeHint().width()), c.bars->height());
    // The box lies over the chart's lower right corner, so it is raised to stay on top of the
    // chart.
    c.bars->raise();
    // Both geometries are in the frame's coordinates, and right()+1 and bottom()+1 are the chart's
    // far edges. In twips, the chart's right edge is 120+8655=8775 against the box's left of 8280,
    // so the corner is 495 wide. Its bottom edge is 240+3375=3615 against the box's top of 3360,
    // so the corner is 255 tall. Widening the box to the right leaves its x alone, so the corner
    // keeps that size.
    const QRect chart = c.history->geometry();
    c.history->keepCornerFree({chart.right() + 1 - c.bars->x(), chart.bottom() + 1 - c.bars->y()});

    m_snapshot = AddButton(area, "Command1", "S", {120, 12120, 375, 255});
    m_snapshot->setToolTip(QStringLiteral("Save a picture of the window"));
    QLabel* status = AddLabel(area, "Label2", "", {600, 12120, 6375, 255});
    SetTextColor(status, kStatusGrey);
    m_viewControls.status = status;
    c.counter = AddLabel(area, "Label9", "", {7200, 12120, 735, 255});
    c.counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    c.counter->setToolTip(QStringLiteral("Record shown / records of the chosen channel's group"));
    // Counts run into the hundred thousands: the counter grows to the left,
    // into the end of the status line, until such a count fits whole.
    const QRect counter = c.counter->geometry();
    const int counterWidth =
        std::max(counter.width(), c.counter->fontMetrics().horizontalAdvance(QStringLiteral("600651/600652")) + 4);
    // adjusted moves only the left edge, by the old width minus the new one. A counter 20 pixels
    // wider moves its left edge 20 pixels left while its right edge stays put.
    c.counter->setGeometry(counter.adjusted(counter.width() - counterWidth, 0, 0, 0));
    // The status label is cut only when it would reach within 4 pixels of the counter. It then
    // ends at counter.x - 5, so four pixels stay free between them.
    if (status->geometry().right() >= c.counter->x() - 4)
        status->setGeometry(status->geometry().adjusted(0, 0, c.counter->x() - 4 - status->geometry().right() - 1, 0));
    // Single and page steps are both 1, so an arrow click or a click beside the slider moves one
    // step. It starts at 1, the lowest value of its range.
    c.position = Named(new QScrollBar(Qt::Horizontal, area), "HScroll1");
    c.position->setRange(1, 32767);
    c.position->setSingleStep(1);
    c.position->setPageStep(1);
    c.position->setValue(1);
    Place(c.position, 8040, 12120, 975, 255);
}

void Form1::buildMenus() {
    // Captions carry their mnemonic as "&"; the shown text stays the caption.
    const auto add = [this](QMenu* menu, const char* name, const char* text, QKeySequence shortcut = {}) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(shortcut);
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("MnuFile"));
    m_openKiss = add(file, "MnuOpenKissFile", "Open &KISS File", QKeySequence(Qt::CTRL | Qt::Key_K));
    m_openSatnogs = add(file, "MnuOpenSatnogsFrames", "Open &SatNOGS Frames", QKeySequence(Qt::CTRL | Qt::Key_J));
    m_openText = add(file, "MenuTextFileOpen", "Open &Text File", QKeySequence(Qt::CTRL | Qt::Key_O));
    file->addSeparator();
    m_connectTnc = add(file, "MnuConnectTnc", "&Connect to TNC\u2026");
    m_disconnectTnc = add(file, "MnuDisconnectTnc", "&Disconnect");
    file->addSeparator();
    m_goToRecord = add(file, "MnuGoToRecord", "&Go to Record\u2026", QKeySequence(Qt::CTRL | Qt::Key_G));
    file->addSeparator();
    m_exportMapData = add(file, "MnuExportMapData", "Export &Map Data\u2026");
    m_openExportFolder = add(file, "MnuOpenExportFolder", "Open &Export Folder");
    file->addSeparator();
    m_exit = add(file, "MenuFileExit", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* tlm = menuBar()->addMenu(QStringLiteral("&TLM File"));
    tlm->setObjectName(QStringLiteral("MnuTLMFile"));
    m_writeCsv = add(tlm, "WriteCSVFile", "Write TLM &CSV File");
    m_writePskCsv = add(tlm, "MnuWritePSKCSVFile", "Write &PSK CSV File");
    m_writeSolar = add(tlm, "MnuWriteSolarFile", "Write &Solar File");
    // Kept where the design has it, without a function: said on hovering.
    QAction* tlmFile = add(tlm, "WriteTLMFile", "Write TLM File");
    tlmFile->setEnabled(false);
    tlmFile->setToolTip(QStringLiteral("Has no function: the items above write the telemetry"));
    tlm->setToolTipsVisible(true);
    // The IGate list has no visible control of its own; its export is offered here.
    m_writeIGates = add(tlm, "MnuWriteIGateFile", "Write &IGate File");

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("MnuView"));
    m_plots = add(view, "MnuPlots", "&Plots\u2026", QKeySequence(Qt::CTRL | Qt::Key_P));
    m_map = add(view, "MnuMap", "&Map\u2026", QKeySequence(Qt::CTRL | Qt::Key_M));

    // Info is an action placed straight on the menu bar, not a menu, so a click triggers it at
    // once without opening a list.
    m_info = menuBar()->addAction(QStringLiteral("&Info"));
    m_info->setObjectName(QStringLiteral("MnuInfo"));
}

}  // namespace kavrell::ui
