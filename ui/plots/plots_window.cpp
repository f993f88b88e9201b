// SPDX-License-Identifier: GPL-3.0-or-later
// PlotsWindow: the channel list, the range bar, the plots and the two
// commands that save them (the picture through plot_picture, the CSV
// through the tidy CSV writer).
#include "ui/plots/plots_window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QMessageBox>
#include <QPushButton>
#include <QFile>
#include <QTimer>
#include <QTimeZone>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kit/cp1252.h"
#include "files/output/atomic_file.h"
#include "files/tidy_csv.h"
#include "ui/kit/flow_layout.h"
#include "ui/plots/plot_picture.h"

namespace kavrell::ui {

namespace {

// The window's size where the screen has room for it.
const QSize kPreferredSize(900, 640);

}  // namespace

// m_conductor binds to `shared` or to m_ownConductor. m_ownConductor is declared before
// m_conductor, so it already exists when the reference is bound. Every later use goes through
// m_conductor, whichever conductor that is.
PlotsWindow::PlotsWindow(const Workspace& ws, Channel firstChannel, QWidget* parent, TimeConductor* shared)
    : QWidget(parent, Qt::Window), m_ws(ws), m_conductor(shared ? *shared : m_ownConductor), m_feed(ws) {
    setObjectName(QStringLiteral("PlotsWindow"));
    setWindowTitle(QStringLiteral("Plots"));
    // `chosen` receives the filter picked in the dialog. SavePictureCommand passes it to
    // PictureNameFor with the typed name.
    askSavePath = [this](const QString& caption, const QString& filter, QString* chosen) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filter, chosen);
    };
    askPictureSize = [this](QSize suggested) {
        bool ok = false;
        const QString text = QInputDialog::getText(
            this, QStringLiteral("Save Picture"), QStringLiteral("Size in pixels (width x height):"), QLineEdit::Normal,
            QStringLiteral("%1x%2").arg(suggested.width()).arg(suggested.height()), &ok);
        // A cancelled dialog gives an empty QSize, which SavePictureCommand treats as giving up.
        return ok ? PictureSizeOf(text) : QSize();
    };
    showError = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Plots"), text); };
    // The order matters. buildControls creates m_plots before the conductor's rangeChanged can
    // reach it, and rebuildIndexes needs m_plots so indexesChanged reaches the stack.
    buildControls();
    connect(&m_conductor, &TimeConductor::rangeChanged, this, &PlotsWindow::rangeChanged);
    rebuildIndexes();
    // The list only has Health, BS2 CPU and PSK31 panels, so a Spare channel has no item to check
    // and BatteryVolts is checked instead. Checking fires itemChanged, which runs channelsChanged
    // and builds the first plot.
    setChannelChecked(GroupOf(firstChannel) == ChannelGroup::Spare ? Channel::BatteryVolts : firstChannel, true);
    // rebuildIndexes has just set the extent from the records, so this shows all of it.
    m_conductor.showAll();
    resize(kPreferredSize);
}

void PlotsWindow::fitInside(const QRect& available) {
    // The window manager's frame, once the window has one.
    const QSize frame = frameGeometry().size() - size();
    const QSize room = available.size() - frame;
    // Example: a 1280x720 area with a 0x30 frame leaves 1280x690, so the window gets 900x640. An
    // 800x600 area leaves 800x570 unless minimumSizeHint asks for more.
    const QSize fitted = kPreferredSize.boundedTo(room).expandedTo(minimumSizeHint());
    resize(fitted);
    // The channel list as wide as its longest title, at most a third of a
    // narrow window (it scrolls there).
    int titles = 0;
    for (const Channel c : NamedChannels())
        titles = std::max(titles, m_channels->fontMetrics().horizontalAdvance(ChannelTitle(c)));
    const QStyle* style = m_channels->style();
    // The title width is widened by two indentations (panel and child level), the check box, a
    // scroll bar, the frame on both sides and 12 pixels of slack.
    titles += 2 * m_channels->indentation() + style->pixelMetric(QStyle::PM_IndicatorWidth) +
              style->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * m_channels->frameWidth() + 12;
    // Example: a 900-wide window caps the list at 300 pixels, and the plots get the remaining 600.
    const int list = std::min(titles, fitted.width() / 3);
    m_split->setSizes({list, fitted.width() - list});
    QRect outer(QPoint(), fitted + frame);
    outer.moveCenter(available.center());
    // The centred frame is pushed right or down so its top-left stays inside the area. A window
    // larger than the area can still overflow at the right or bottom.
    outer.moveTopLeft({std::max(outer.left(), available.left()), std::max(outer.top(), available.top())});
    move(outer.topLeft());
}

void PlotsWindow::showInside(const QRect& available) {
    fitInside(available);
    show();
    // Shown, the window has the window manager's frame, which may need room of its own.
    QTimer::singleShot(0, this, [this, available] {
        if (!available.contains(frameGeometry())) fitInside(available);
    });
}

PlotsWindow::~PlotsWindow() {
    // A range box that has the focus finishes its editing when the window
    // goes: the bar goes first, while the window and its conductor are whole.
    delete m_rangeBar;
    // The plots read the indexes and the conductor, which go first otherwise.
    delete m_plots;
}

void PlotsWindow::buildControls() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 4, 6, 6);
    // The channel list and the plots share the width; the list can be
    // narrowed (it scrolls) to give the plots room on a small screen.
    m_split = new QSplitter(Qt::Horizontal, this);
    m_split->setObjectName(QStringLiteral("PlotsSplit"));
    m_split->setChildrenCollapsible(false);
    buildChannelList();
    m_split->addWidget(m_channels);

    auto* side = new QWidget(m_split);
    auto* right = new QVBoxLayout(side);
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(buildRangeRow(side));
    m_plots = new PlotStack(m_ws, m_indexes, m_conductor, side);
    connect(m_plots, &PlotStack::recordClicked, this, &PlotsWindow::recordChosen);
    right->addWidget(m_plots, 1);
    // buildCommandRow connects m_plots' crosshairMoved, so it must come after the PlotStack is
    // created.
    right->addLayout(buildCommandRow());
    m_split->addWidget(side);
    // Only the plots' side stretches, so extra width goes to the plots and the list keeps the
    // width fitInside gave it.
    m_split->setStretchFactor(1, 1);
    outer->addWidget(m_split, 1);
    // The menus connect to m_rangeBar and m_merge, so they are built last.
    buildMenus(outer);
}

void PlotsWindow::buildChannelList() {
    m_channels = new QTreeWidget(this);
    m_channels->setObjectName(QStringLiteral("PlotChannels"));
    m_channels->setHeaderHidden(true);
    m_channels->setMinimumWidth(m_channels->fontMetrics().horizontalAdvance(QStringLiteral("Battery Volts")));
    const std::pair<ChannelGroup, const char*> panels[] = {
        {ChannelGroup::Health, "Health"}, {ChannelGroup::Cpu, "BS2 CPU"}, {ChannelGroup::Psk, "PSK31"}};
    for (const auto& [group, name] : panels) {
        auto* panel = new QTreeWidgetItem(m_channels, {QString::fromLatin1(name)});
        // Panels are only enabled, not checkable or selectable, so only channel items carry check
        // boxes.
        panel->setFlags(Qt::ItemIsEnabled);
        for (const Channel c : ChannelsOf(group)) {
            auto* item = new QTreeWidgetItem(panel, {ChannelTitle(c)});
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            item->setCheckState(0, Qt::Unchecked);
            // Slots of channels without an item stay null, and setChannelChecked and
            // checkedChannels skip them.
            m_channelItems[ChannelSlot(c)] = item;
        }
    }
    m_channels->expandAll();
    // itemChanged also fires when code sets a check state; setCheckedChannels blocks it to rebuild
    // once.
    connect(m_channels, &QTreeWidget::itemChanged, this, [this] { channelsChanged(); });
}

QWidget* PlotsWindow::buildRangeRow(QWidget* parent) {
    m_rangeBar = new TimeRangeBar(m_conductor, QStringLiteral("Plots"), parent);
    auto* all = new QPushButton(QStringLiteral("Show All"), this);
    all->setObjectName(QStringLiteral("PlotsShowAll"));
    all->setToolTip(QStringLiteral("Home or a double click on the plots"));
    connect(all, &QPushButton::clicked, &m_conductor, &TimeConductor::showAll);
    m_rangeBar->addWidget(all);
    m_merge = new QCheckBox(QStringLiteral("Merge repeated receptions"), this);
    m_merge->setObjectName(QStringLiteral("PlotsMerge"));
    m_merge->setToolTip(QStringLiteral("One point per frame heard by several stations within 30 s"));
    m_merge->setChecked(true);
    // Merging changes which records the time indexes hold. The indexes are rebuilt, redrawn
    // explicitly because the range may not change, and the untimed count is recounted.
    connect(m_merge, &QCheckBox::toggled, this, [this] {
        rebuildIndexes();
        m_plots->redraw();
        updateUntimed();
    });
    m_rangeBar->addWidget(m_merge);
    return m_rangeBar;
}

QLayout* PlotsWindow::buildCommandRow() {
    auto* row = new FlowLayout;
    row->setSpacing(8);
    m_crosshairTime = new QLabel(this);
    m_crosshairTime->setObjectName(QStringLiteral("PlotsCrosshairTime"));
    // The label is wide enough for a full timestamp, so the row does not shift as the crosshair
    // text changes or empties.
    m_crosshairTime->setMinimumWidth(
        m_crosshairTime->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00 UTC ")));
    connect(m_plots, &PlotStack::crosshairMoved, m_crosshairTime, &QLabel::setText);
    row->addWidget(m_crosshairTime);
    m_untimed = new QLabel(this);
    m_untimed->setObjectName(QStringLiteral("PlotsUntimed"));
    row->addWidget(m_untimed);
    auto* save = new QPushButton(QStringLiteral("Save Picture\u2026"), this);
    save->setObjectName(QStringLiteral("PlotsSavePicture"));
    save->setToolTip(QStringLiteral("Ctrl+S"));
    connect(save, &QPushButton::clicked, this, &PlotsWindow::SavePictureCommand);
    row->addWidget(save);
    auto* csv = new QPushButton(QStringLiteral("Export CSV\u2026"), this);
    csv->setObjectName(QStringLiteral("PlotsExportCsv"));
    csv->setToolTip(QStringLiteral("Ctrl+E"));
    connect(csv, &QPushButton::clicked, this, &PlotsWindow::ExportCsvCommand);
    row->addWidget(csv);
    return row;
}

void PlotsWindow::buildMenus(QVBoxLayout* outer) {
    // Every command also has a menu entry and a shortcut, for a window too
    // small to show all of its buttons at once.
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("PlotsMenuBar"));
    outer->setMenuBar(bar);
    const auto add = [this](QMenu* menu, const char* name, const QString& text, QKeySequence keys) {
        QAction* action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        return action;
    };
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    connect(
        add(file, "PlotsSavePictureAction", QStringLiteral("&Save Picture\u2026"), QKeySequence(Qt::CTRL | Qt::Key_S)),
        &QAction::triggered, this, &PlotsWindow::SavePictureCommand);
    connect(add(file, "PlotsExportCsvAction", QStringLiteral("&Export CSV\u2026"), QKeySequence(Qt::CTRL | Qt::Key_E)),
            &QAction::triggered, this, &PlotsWindow::ExportCsvCommand);
    file->addSeparator();
    connect(add(file, "PlotsCloseAction", QStringLiteral("&Close"), QKeySequence(Qt::CTRL | Qt::Key_W)),
            &QAction::triggered, this, &QWidget::close);
    QMenu* view = bar->addMenu(QStringLiteral("&View"));
    connect(add(view, "PlotsShowAllAction", QStringLiteral("Show &All"), QKeySequence(Qt::CTRL | Qt::Key_0)),
            &QAction::triggered, &m_conductor, &TimeConductor::showAll);
    connect(add(view, "PlotsRangeAction", QStringLiteral("Type the &Range"), QKeySequence(Qt::CTRL | Qt::Key_L)),
            &QAction::triggered, m_rangeBar, &TimeRangeBar::editFrom);
    QAction* merge =
        add(view, "PlotsMergeAction", QStringLiteral("&Merge Repeated Receptions"), QKeySequence(Qt::CTRL | Qt::Key_M));
    merge->setCheckable(true);
    merge->setChecked(m_merge->isChecked());
    // This pair keeps the menu action and the check box in step. setChecked emits toggled only on
    // a change, so the two connections do not loop.
    connect(merge, &QAction::toggled, m_merge, &QCheckBox::setChecked);
    connect(m_merge, &QCheckBox::toggled, merge, &QAction::setChecked);
}

void PlotsWindow::rebuildIndexes() {
    // The mark is taken before reading the stores, so recordsAppended later takes only what came
    // after this rebuild.
    m_read = m_feed.now();
    for (const ChannelGroup g : kRecordGroups) m_indexes[GroupIndex(g)].rebuild(m_ws.store(g), mergeRepeats());
    if (m_plots) m_plots->indexesChanged();
    updateExtent();
}

void PlotsWindow::updateExtent() {
    double first = 0, last = 0;
    bool any = false;
    for (const TimeIndex& index : m_indexes) {
        if (index.entries().empty()) continue;
        // Each index's entries are in time order, so front and back are its earliest and latest
        // times. Example: Health 100..500 and PSK31 50..400 give an extent of 50..500.
        const double a = index.entries().front().timeSeconds, b = index.entries().back().timeSeconds;
        first = any ? std::min(first, a) : a;
        last = any ? std::max(last, b) : b;
        any = true;
    }
    if (!any) {
        m_conductor.clearExtent();
        return;
    }
    // An existing extent is only grown; the first records set it.
    if (m_conductor.hasExtent()) m_conductor.extentGrew(first, last);
    else m_conductor.setExtent(first, last);
}

void PlotsWindow::reload() {
    rebuildIndexes();
    m_conductor.showAll();
    m_plots->redraw();
    updateUntimed();
}

void PlotsWindow::recordsAppended() {
    const RecordFeed::News news = m_feed.take(m_read);
    // With nothing new and no restart, the indexes, range and plots stay as they are.
    if (!news.anyRecords() && !news.restarted) return;
    for (const ChannelGroup g : kRecordGroups) {
        TimeIndex& index = m_indexes[GroupIndex(g)];
        // A restart (a load) reorders everything, so each index is rebuilt; otherwise only the new
        // records are added to it.
        if (news.restarted) index.rebuild(m_ws.store(g), mergeRepeats());
        else index.extend(m_ws.store(g));
    }
    m_plots->indexesChanged();
    // The range is read before updateExtent. If there was none (for example, before the first
    // records), all records are shown.
    const bool hadRange = m_conductor.hasRange();
    updateExtent();
    if (!hadRange) m_conductor.showAll();
    m_plots->redraw();
    updateUntimed();
}

void PlotsWindow::setChannelChecked(Channel c, bool checked) {
    if (QTreeWidgetItem* item = m_channelItems[ChannelSlot(c)])
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void PlotsWindow::setCheckedChannels(const std::vector<Channel>& channels) {
    {
        const QSignalBlocker quiet(m_channels);
        // Channels are checked in kAllChannels order. A channel listed twice in `channels` is
        // checked once, and channels without an item are ignored.
        for (const Channel c : kAllChannels)
            if (QTreeWidgetItem* item = m_channelItems[ChannelSlot(c)])
                item->setCheckState(
                    0, std::find(channels.begin(), channels.end(), c) != channels.end() ? Qt::Checked : Qt::Unchecked);
    }
    // With signals blocked, the list is repainted here and channelsChanged runs once for all the
    // changes.
    m_channels->viewport()->update();
    channelsChanged();
}

std::vector<Channel> PlotsWindow::checkedChannels() const {
    std::vector<Channel> channels;
    // The result is in kAllChannels order, not the order the boxes were checked, so the plots
    // stack in that order.
    for (const Channel c : kAllChannels) {
        const QTreeWidgetItem* item = m_channelItems[ChannelSlot(c)];
        if (item && item->checkState(0) == Qt::Checked) channels.push_back(c);
    }
    return channels;
}

void PlotsWindow::setMergeRepeats(bool merge) { m_merge->setChecked(merge); }

bool PlotsWindow::mergeRepeats() const { return m_merge->isChecked(); }

void PlotsWindow::channelsChanged() {
    // The range stays as it is: a channel added is shown over the same time.
    m_plots->setChannels(checkedChannels());
    updateUntimed();
}

void PlotsWindow::rangeChanged() { m_plots->redraw(); }

QString PlotsWindow::untimedText() const {
    std::array<bool, kRecordGroups.size()> shown{};
    // Each group counts once however many of its channels are checked. Example: two Health
    // channels checked, Health with 3 untimed records and PSK31 with 2, gives 3.
    for (const Channel c : checkedChannels()) shown[GroupIndex(GroupOf(c))] = true;
    std::size_t untimed = 0;
    for (std::size_t g = 0; g < shown.size(); ++g)
        if (shown[g]) untimed += m_indexes[g].untimed().size();
    if (untimed == 0) return {};
    return untimed == 1 ? QStringLiteral("1 record without a time not shown")
                        : QStringLiteral("%1 records without a time not shown").arg(untimed);
}

void PlotsWindow::updateUntimed() { m_untimed->setText(untimedText()); }

namespace {

// The path as the system names it, for the output step.
std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QSize PlotsWindow::shownPictureSize() const {
    const double ratio = m_plots->devicePixelRatioF();
    // The size is rounded to whole pixels. Example: a 451-unit width at a ratio of 1.25 gives
    // 563.75, which becomes 564.
    return QSize(qRound(m_plots->width() * ratio), qRound(m_plots->height() * ratio));
}

QString PlotsWindow::savePicture(const QString& path, QSize size) {
    return WritePlotPicture(*m_plots, path, size.isEmpty() ? shownPictureSize() : size);
}

QString PlotsWindow::exportCsv(const QString& path) {
    OutputFile file;
    // An open failure is reported as "path: reason", with the reason decoded from the local 8-bit
    // encoding.
    if (const std::optional<Failure> failure = file.open(nativePath(path)))
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(failure->text));
    TidyCsvOptions options;
    options.mergeRepeats = mergeRepeats();
    // The CSV covers the conductor's current range, the one the plots show, with the same merge
    // setting.
    options.fromSeconds = m_conductor.from();
    options.toSeconds = m_conductor.to();
    WriteTidyCsv(m_ws, options, [&file](std::string_view piece) { file.write(piece); });
    // finish reports failures of the writes as well as of closing, so each write's own result is
    // not checked here.
    if (const std::optional<Failure> failure = file.finish())
        return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(failure->text));
    return {};
}

void PlotsWindow::SavePictureCommand() {
    QString chosen;
    const QString asked =
        askSavePath(QStringLiteral("Save Picture"),
                    QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"), &chosen);
    // An empty path means the dialog was cancelled, and nothing is written.
    if (asked.isEmpty()) return;
    const QString path = PictureNameFor(asked, chosen);
    // The suggested size is the plots' size in screen pixels; cancelling here also leaves without
    // writing.
    const QSize size = askPictureSize(shownPictureSize());
    if (size.isEmpty()) return;
    if (const QString error = savePicture(path, size); !error.isEmpty()) showError(error);
}

void PlotsWindow::ExportCsvCommand() {
    // A single filter leaves no file type to choose, so `chosen` is not asked for.
    const QString path = askSavePath(QStringLiteral("Export CSV"), QStringLiteral("CSV file (*.csv)"), nullptr);
    if (path.isEmpty()) return;
    if (const QString error = exportCsv(path); !error.isEmpty()) showError(error);
}

}  // namespace kavrell::ui
