// SPDX-License-Identifier: GPL-3.0-or-later
// Form1: window properties, the wiring of events to operations, and the
// commands of the menus and buttons.
#include "ui/main/form1.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>

#include "ui/kit/artwork.h"
#include "ui/charts/chart.h"
#include "core/read/file_reader.h"
#include "core/read/load_files.h"
#include "core/read/loaders.h"
#include "files/map_files.h"
#include "files/output/output_conflicts.h"
#include "core/read/satnogs_reader.h"
#include "ui/kit/cp1252.h"
#include "ui/kit/export_folder.h"
#include "ui/live/connect_dialog.h"
#include "ui/main/info_window.h"
#include "ui/live/live_input.h"
#include "ui/commands/open_files.h"
#include "ui/map/map_window.h"
#include "ui/plots/plots_window.h"
#include "core/derive/record_lookup.h"
#include "ui/charts/position_chart.h"
#include "ui/main/snapshot.h"
#include "ui/kit/style.h"
#include "ui/kit/window_platform.h"

namespace kavrell::ui {

namespace {

const QString kTitle = QStringLiteral("Kavrell");
// The shortest time between two refreshes within one load.
constexpr qint64 kRefreshGapMs = 10;
// Live records reach the history chart, the Plots and the Map at most this often.
constexpr int kFollowIntervalMs = 100;
const QString kStartHint =
    QStringLiteral("Open a text log (Ctrl+O) or KISS files (Ctrl+K), paste packets above, or drop files here");

// The busy cursor over the program and the plain title again when a file
// load ends, also when it ends through "Exit".
class BusyWhileLoading {
public:
    explicit BusyWhileLoading(QWidget* window) : m_window(window) {
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~BusyWhileLoading() {
        QGuiApplication::restoreOverrideCursor();
        m_window->setWindowTitle(kTitle);
    }
    BusyWhileLoading(const BusyWhileLoading&) = delete;
    BusyWhileLoading& operator=(const BusyWhileLoading&) = delete;

private:
    QWidget* m_window;
};

}  // namespace

Form1::Form1(Workspace& ws, WindowPlatform& platform, QWidget* parent)
    : QMainWindow(parent),
      m_ws(ws),
      m_platform(platform),
      m_exportFolder(ExportFolderFor(QCoreApplication::applicationDirPath())) {
    setObjectName(QStringLiteral("Form1"));
    askSavePath = [this](const QString& caption, const QString& filter, QString* chosen) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filter, chosen);
    };
    setWindowTitle(kTitle);
    setAcceptDrops(true);
    setWindowIcon(KavrellIcon());
    // Fixed single border: no resizing, no maximise button, minimising allowed.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, kWindowGrey);
    setPalette(grey);
    setFont(WindowFont());

    buildControls();
    m_browser = new RecordBrowser(m_ws, m_browserControls, this);
    m_views = std::make_unique<WorkspaceViews>(m_ws, m_viewControls);
    m_live = new LiveInput(
        m_ws, [this] { m_views->sync(); }, this);
    connect(m_live, &LiveInput::followRecords, m_browser, &RecordBrowser::FollowAppended);
    connectEvents();
    // The design's size: the menu bar above the client area.
    m_designSize = QSize(m_clientArea->width(), menuBar()->sizeHint().height() + m_clientArea->height());
    setFixedSize(m_designSize);

    m_platform.setWindow(this);
    // The empty window says how to begin, until the first load.
    m_viewControls.status->setText(kStartHint);
    const auto refreshDue = [this] {
        return !m_sinceRefresh.isValid() || m_sinceRefresh.elapsed() >= kRefreshGapMs + 4 * m_refreshMs;
    };
    m_platform.setLoadEndedHandler([this, refreshDue] {
        if (refreshDue()) refreshAfterLoad();
        else m_refreshPending = true;
    });
    m_platform.setPumpHandler([this, refreshDue] {
        if (m_refreshPending && refreshDue()) refreshAfterLoad();
        m_views->sync();
    });
    m_platform.setBatchProgressHandler([this](int fileNumber, int fileCount) {
        setWindowTitle(QStringLiteral("%1 \u2014 file %2 of %3").arg(kTitle).arg(fileNumber).arg(fileCount));
    });
    // Live frames are held back while a file is read, not while a dialog asks for one.
    m_platform.setFileDialogHandler([this](bool open) { m_live->setHeld(!open); });
    connect(&m_live->connection(), &TncConnection::statusChanged, this, &Form1::showTitle);
    m_platform.setTextProgressHandler([this](const QString& path, int percent) {
        setWindowTitle(QStringLiteral("%1 \u2014 reading %2 %3 %")
                           .arg(kTitle, QFileInfo(path).fileName(), QString::number(percent)));
    });

    // conf.ini beside a portable copy, else in the user's settings folder.
    // Snapshots default to the folder the exports go to: beside a portable
    // copy, else the user's data folder.
    ApplySettings(
        ReadSettingsFile(QFile::encodeName(SettingsFileFor(QCoreApplication::applicationDirPath())).toStdString(),
                         QFile::encodeName(m_exportFolder).toStdString() + "/"));
    m_canvas = new SnapshotCanvas(m_clientArea);
    m_canvas->FitCanvas(*m_clientArea);
}

Form1::~Form1() {
    // The Plots and Map windows follow the time range, which goes before
    // the windows this window owns would.
    delete m_plotsWindow;
    delete m_mapWindow;
    m_platform.setLoadEndedHandler({});
    m_platform.setPumpHandler({});
    m_platform.setBatchProgressHandler({});
    m_platform.setTextProgressHandler({});
    m_platform.setFileDialogHandler({});
    m_platform.setWindow(nullptr);
}

void Form1::connectEvents() {
    RecordBrowser* b = m_browser;
    const BrowserControls& c = m_browserControls;
    connect(c.panels.choice, &QButtonGroup::idClicked, b, [b](int id) { b->SelectChannel(ChannelAt(id)); });
    connect(c.position, &QScrollBar::valueChanged, b, &RecordBrowser::ShowRecord);
    connect(c.bars, &QCheckBox::clicked, b, &RecordBrowser::PlotSelectedChannel);
    connect(m_latitude, &QRadioButton::clicked, this, &Form1::PlotLatitude);
    connect(m_longitude, &QRadioButton::clicked, this, &Form1::PlotLongitude);
    connect(m_pasteBox, &QPlainTextEdit::textChanged, this, &Form1::LoadPastedText);
    m_pasteBox->viewport()->installEventFilter(this);

    connect(m_openKiss, &QAction::triggered, this, &Form1::LoadKissBatch);
    connect(m_openText, &QAction::triggered, this, &Form1::OpenTextFile);
    connect(m_openSatnogs, &QAction::triggered, this, &Form1::LoadSatnogsBatch);
    connect(m_exit, &QAction::triggered, this, &Form1::ExitProgram);
    connect(m_info, &QAction::triggered, this, &Form1::ShowInfo);
    connect(m_goToRecord, &QAction::triggered, this, qOverload<>(&Form1::GoToRecord));
    connect(m_plots, &QAction::triggered, this, &Form1::ShowPlots);
    connect(m_map, &QAction::triggered, this, &Form1::ShowMap);
    connect(m_exportMapData, &QAction::triggered, this, &Form1::ExportMapData);
    connect(m_openExportFolder, &QAction::triggered, this, &Form1::OpenExportFolder);
    // Live records reach the views that follow them at most this often,
    // whatever the frame rate: each view takes what is new since it looked.
    m_followViews = new QTimer(this);
    m_followViews->setSingleShot(true);
    m_followViews->setInterval(kFollowIntervalMs);
    connect(m_followViews, &QTimer::timeout, this, &Form1::followAppended);
    connect(m_live, &LiveInput::recordsAppended, m_followViews, [this] {
        if (!m_followViews->isActive()) m_followViews->start();
    });
    connect(m_connectTnc, &QAction::triggered, this, &Form1::ConnectTnc);
    connect(m_disconnectTnc, &QAction::triggered, this, &Form1::DisconnectTnc);
    m_disconnectTnc->setEnabled(false);
    const auto exportOn = [this](auto* sender, auto signal, ExportCommand command) {
        connect(sender, signal, this, [this, command] { RunExport(command); });
    };
    exportOn(m_writeCsv, &QAction::triggered, ExportTelemetryCsv);
    exportOn(m_writePskCsv, &QAction::triggered, ExportPskCsv);
    exportOn(m_writeSolar, &QAction::triggered, ExportSolarFile);
    exportOn(m_writeIGates, &QAction::triggered, ExportIGateFile);
    exportOn(m_savePositions, &QPushButton::clicked, ExportPositionFile);
    exportOn(m_saveSatPositions, &QPushButton::clicked, ExportSatPositionFile);
    connect(m_snapshot, &QPushButton::clicked, this, &Form1::TakeSnapshot);
}

void Form1::refreshAfterLoad() {
    QElapsedTimer took;
    took.start();
    m_refreshPending = false;
    m_browser->RefreshAfterLoad();
    if (m_showingStartHint) {
        m_showingStartHint = false;
        m_viewControls.status->setText(FileNameText(m_ws.StatusLine));
    }
    m_views->sync();
    if (m_plotsWindow) m_plotsWindow->reload();
    if (m_mapWindow) m_mapWindow->reload();
    m_refreshMs = took.elapsed();
    m_sinceRefresh.start();
}

template <typename Load>
void Form1::runLoad(Load load, bool fileLoad) {
    // A KISS batch lets window events run; no second load may start from
    // one of them while the first reads KissFileList.
    if (m_loadRunning) return;
    m_loadRunning = true;
    m_sinceRefresh.invalidate();  // the first end of a load refreshes at once
    m_refreshPending = false;
    setLoadCommandsEnabled(false);
    m_live->setHeld(true);
    {
        // The paste box loads at every keystroke: no cursor flicker for it.
        std::optional<BusyWhileLoading> busy;
        if (fileLoad) busy.emplace(this);
        // A load the program's end stopped returns where it stood.
        try {
            load();
        } catch (const OutOfMemoryWhileReading& failure) {
            // The load's buffers are gone by now: the box can be shown, and
            // what was decoded before stays.
            ReportOutOfMemory(m_platform, failure.path());
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(m_platform, {});
        }
    }
    m_loadRunning = false;
    showTitle();
    if (m_refreshPending && !m_platform.exitRequested()) refreshAfterLoad();
    setLoadCommandsEnabled(!m_platform.exitRequested());
    m_views->sync();
    // The paste box stayed open to typing during a file load; what was
    // typed is decoded now, so the records match the box again.
    if (m_pasteChangedDuringLoad && !m_platform.exitRequested()) {
        m_pasteChangedDuringLoad = false;
        LoadPastedText();
    }
    m_live->setHeld(false);
}

void Form1::showTitle() {
    if (m_loadRunning) return;
    const QString state = m_live->titleState();
    setWindowTitle(state.isEmpty() ? kTitle : kTitle + QStringLiteral(" \u2014 ") + state);
}

void Form1::setLoadCommandsEnabled(bool enabled) {
    // The paste box is not disabled: that would take the keyboard focus
    // from it at the first keystroke, since every keystroke is a load.
    m_openKiss->setEnabled(enabled);
    m_openText->setEnabled(enabled);
    m_openSatnogs->setEnabled(enabled);
}

void Form1::LoadKissBatch() {
    runLoad([this] { kavrell::LoadKissBatch(m_ws, m_platform, m_platform); }, true);
}

void Form1::LoadSatnogsBatch() {
    runLoad([this] { kavrell::LoadSatnogsBatch(m_ws, m_platform, m_platform); }, true);
}

void Form1::OpenTextFile() {
    runLoad([this] { kavrell::OpenTextFile(m_ws, m_platform, m_platform); }, true);
}

void Form1::OpenFiles(const QStringList& paths) {
    std::vector<std::string> native;
    for (const QString& p : paths) native.push_back(NativePath(p));
    OpenFiles(native);
}

void Form1::OpenFiles(const std::vector<std::string>& nativePaths) {
    const FilesByKind files = SortFilesByKind(AbsolutePaths(nativePaths));
    if (files.empty()) return;
    runLoad(
        [this, &files] {
            kavrell::LoadFiles(m_ws, m_platform, files, [this](const std::string& path, int rawLinesBefore) {
                // A file of no kind we know is read as a text log, which
                // finds nothing in it: the status line says so.
                if (TextLogGaveNothing(m_ws, rawLinesBefore, path))
                    m_ws.StatusLine = NothingReadText(path, "File > Open SatNOGS Frames");
            });
        },
        true);
}

void Form1::dragEnterEvent(QDragEnterEvent* event) {
    if (!m_loadRunning && !LocalFilesOf(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
    const QStringList files = LocalFilesOf(event->mimeData());
    if (files.isEmpty() || m_loadRunning) return;
    event->acceptProposedAction();
    // Loaded once the drop has returned, so the program the files came from
    // is not kept waiting for the load.
    QMetaObject::invokeMethod(
        this, [this, files] { OpenFiles(files); }, Qt::QueuedConnection);
}

void Form1::LoadPastedText() {
    if (m_loadRunning) {  // a file load lets events run: decode the box once it ends
        m_pasteChangedDuringLoad = true;
        return;
    }
    // The core cuts the box into lines at CR LF.
    QString text = m_pasteBox->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    runLoad([this, &text] { kavrell::LoadPastedText(m_ws, m_platform, ToCp1252(text)); }, false);
}

void Form1::ClearPasteBox() {
    {
        const QSignalBlocker quiet(m_pasteBox);
        m_pasteBox->clear();
    }
    LoadPastedText();  // clearing is a change of the box, also when it was empty
}

void Form1::RunExport(ExportCommand command) {
    QDir().mkpath(m_exportFolder);
    command(m_ws, m_platform, QFile::encodeName(m_exportFolder).toStdString());
    m_views->sync();
}

void Form1::OpenExportFolder() {
    QDir().mkpath(m_exportFolder);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(m_exportFolder)))
        m_ws.StatusLine =
            QFile::encodeName(m_exportFolder).toStdString() + " could not be opened: no file manager answered";
    m_views->sync();
}

void Form1::PlotLatitude() { ui::PlotLatitude(*m_deviationChart, m_ws); }

void Form1::PlotLongitude() { ui::PlotLongitude(*m_deviationChart, m_ws); }

void Form1::ShowInfo() {
    if (!m_infoWindow) m_infoWindow = new InfoWindow(this);
    m_infoWindow->show();
    m_infoWindow->raise();
    m_infoWindow->activateWindow();
}

void Form1::GoToRecord() {
    const int count = m_browser->recordCount();
    if (count < 1) return;
    // Named as the panels are.
    const ChannelGroup group = GroupOf(m_ws.SelectedChannel);
    const QString panel = group == ChannelGroup::Health ? QStringLiteral("Health")
                          : group == ChannelGroup::Cpu  ? QStringLiteral("BS2 CPU")
                                                        : QStringLiteral("PSK31");
    bool ok = false;
    const QString typed = QInputDialog::getText(
        this, QStringLiteral("Go to Record"),
        QStringLiteral("%1 record (1 to %2), or a UTC time (2017-05-20 14:00):").arg(panel).arg(count),
        QLineEdit::Normal, QString::number(m_browserControls.position->value()), &ok);
    if (ok) GoToRecord(typed);
}

void Form1::GoToRecord(const QString& typed) {
    const ChannelGroup group = GroupOf(m_ws.SelectedChannel);
    if (group == ChannelGroup::Spare) return;
    const RecordLookup found = m_recordFinder.find(m_ws, group, typed.toStdString());
    if (found.record > 0) m_browser->GoToRecord(found.record);
    else m_platform.ShowMessage(found.error, "Go to Record", MessageIcon::Error);
}

void Form1::ShowPlots() {
    if (!m_plotsWindow) {
        m_plotsWindow = new PlotsWindow(m_ws, m_ws.SelectedChannel, this, &m_timeConductor);
        connect(m_plotsWindow, &PlotsWindow::recordChosen, this, &Form1::BrowseTo);
        // Opened inside the screen the main window is on, also at 200 % on a small screen.
        const QScreen* screen = this->screen();
        if (screen && screen->availableGeometry().isValid()) m_plotsWindow->showInside(screen->availableGeometry());
    }
    m_plotsWindow->show();
    m_plotsWindow->raise();
    m_plotsWindow->activateWindow();
}

PlotsWindow* Form1::plotsWindow() const { return m_plotsWindow; }

void Form1::followAppended() {
    m_browser->AppendHistory();
    if (m_plotsWindow) m_plotsWindow->recordsAppended();
    if (m_mapWindow) m_mapWindow->positionsAppended();
}

void Form1::ShowMap() {
    if (!m_mapWindow) {
        m_mapWindow = new MapWindow(m_ws, m_timeConductor, this);
        connect(m_mapWindow, &MapWindow::timeChosen, this, &Form1::BrowseToTime);
        const QScreen* screen = this->screen();
        if (screen && screen->availableGeometry().isValid()) {
            const QRect available = screen->availableGeometry();
            m_mapWindow->resize(m_mapWindow->size().boundedTo(available.size() * 0.9));
            m_mapWindow->move(available.center() - m_mapWindow->rect().center());
        }
    }
    m_mapWindow->show();
    m_mapWindow->raise();
    m_mapWindow->activateWindow();
}

MapWindow* Form1::mapWindow() const { return m_mapWindow; }

void Form1::ExportMapData() {
    static const QString kFilters =
        QStringLiteral("GeoJSON (*.geojson);;KML for Google Earth (*.kml);;GPX for GPS programs (*.gpx)");
    QString chosen;
    QString path = askSavePath(QStringLiteral("Export Map Data"), kFilters, &chosen);
    if (path.isEmpty()) return;
    // A name without one of the three endings gets the chosen type's.
    if (!MapFileKindOf(QFile::encodeName(path).toStdString())) {
        const qsizetype star = chosen.indexOf(QLatin1String("*."));
        path += star < 0 ? QStringLiteral(".geojson") : chosen.mid(star + 1, chosen.size() - star - 2);
    }
    const std::string native = QFile::encodeName(path).toStdString();
    // A loaded file is not replaced by the map data (the dialog's question
    // is not enough: its data would be gone), as the command line refuses it.
    std::vector<NamedPath> inputs;
    for (const std::string& f : m_ws.LoadedFiles) inputs.push_back({"", f});
    if (const std::optional<Failure> conflict = OutputConflict({{"", native}}, inputs)) {
        m_platform.ShowMessage("The map data was not written: " + conflict->text + ".", "Export Map Data",
                               MessageIcon::Error);
        return;
    }
    const MapLayers layers = BuildMapLayers(m_ws.Positions);
    std::optional<Failure> failure;
    try {
        failure = WriteMapFile(layers, m_ws.Positions, *MapFileKindOf(native), native);
    } catch (const std::bad_alloc&) {
        failure = Failure{ENOMEM, "out of memory", native};
    }
    if (failure) {
        m_platform.ShowMessage(native + ": " + failure->text, "Export Map Data", MessageIcon::Error);
        return;
    }
    std::string text = native + " has been written.";
    if (const std::string unplaced = UnplacedText(layers); !unplaced.empty()) text += "\r\n" + unplaced;
    m_platform.ShowMessage(text, "Export Map Data", MessageIcon::Information);
}

void Form1::BrowseToTime(UtcMs time) {
    const ChannelGroup group = GroupOf(m_ws.SelectedChannel);
    if (group == ChannelGroup::Spare) return;
    const RecordLookup found = m_recordFinder.find(m_ws, group, IsoUtcText(time));
    if (found.record > 0) m_browser->GoToRecord(found.record);
}

void Form1::BrowseTo(Channel channel, int record) {
    if (QRadioButton* option = m_browserControls.panels.options[ChannelSlot(channel)]) option->setChecked(true);
    m_browser->SelectChannel(channel);
    m_browser->GoToRecord(record);
}

void Form1::ConnectTnc() {
    if (const std::optional<TncTarget> target = AskTncTarget(this)) ConnectToTnc(*target);
}

void Form1::ConnectToTnc(const TncTarget& target) {
    QDir().mkpath(m_exportFolder);  // the recording's
    m_live->connectTo(target, QFile::encodeName(m_exportFolder).toStdString());
    m_disconnectTnc->setEnabled(true);
    showTitle();
}

void Form1::DisconnectTnc() {
    m_live->close();
    m_disconnectTnc->setEnabled(false);
    showTitle();
}

void Form1::ApplySettings(const Settings& settings) {
    m_imagePath = settings.ImagePath;
    m_snapshot->setVisible(settings.SnapshotButtonVisible);
}

void Form1::TakeSnapshot() {
    // The pictures go to the export folder unless conf.ini names another.
    if (QFile::encodeName(m_exportFolder + QLatin1Char('/')).toStdString() == m_imagePath)
        QDir().mkpath(m_exportFolder);
    m_canvas->TakeSnapshot(*m_clientArea, m_ws, m_platform, m_imagePath);
    m_views->sync();
}

void Form1::FitToScreen(const QRect& available) {
    // The window manager's frame, once the window has one.
    const QSize frame = frameGeometry().size() - size();
    const QSize room = available.size() - frame;
    QSize fitted = m_designSize.boundedTo(room);
    // A scroll bar on one side takes room from the other; give it that room
    // where the screen has it.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (fitted.height() < m_designSize.height()) fitted.setWidth(std::min(room.width(), m_designSize.width() + bar));
    if (fitted.width() < m_designSize.width()) fitted.setHeight(std::min(room.height(), m_designSize.height() + bar));
    setFixedSize(fitted);
    // Centred, and never off the screen's top or left edge, so that the
    // title bar and the menus stay within reach.
    QRect outer(QPoint(), fitted + frame);
    outer.moveCenter(available.center());
    outer.moveTopLeft({std::max(outer.left(), available.left()), std::max(outer.top(), available.top())});
    move(outer.topLeft());
}

void Form1::ShowInside(const QRect& available) {
    FitToScreen(available);
    show();
    // Shown, the window has the window manager's frame, which may need room of its own.
    QTimer::singleShot(0, this, [this, available] {
        if (!available.contains(frameGeometry())) FitToScreen(available);
    });
}

void Form1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (m_canvas) m_canvas->FitCanvas(*m_clientArea);
}

void Form1::ExitProgram() {
    if (m_loadRunning) m_platform.requestExit();
    QApplication::closeAllWindows();
    QCoreApplication::quit();
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_pasteBox->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ClearPasteBox();
        return true;
    }
    // Files dropped onto the paste box load like files dropped elsewhere on
    // the window, instead of becoming their names as text in the box.
    if (watched == m_pasteBox->viewport()) {
        const QEvent::Type type = event->type();
        const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
        if (drag && !LocalFilesOf(static_cast<QDropEvent*>(event)->mimeData()).isEmpty()) {
            if (type == QEvent::Drop) dropEvent(static_cast<QDropEvent*>(event));
            else if (!m_loadRunning) static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program, also in the middle of a load.
    if (m_loadRunning) m_platform.requestExit();
    if (m_infoWindow) m_infoWindow->close();
    if (m_plotsWindow) m_plotsWindow->close();
    if (m_mapWindow) m_mapWindow->close();
    QMainWindow::closeEvent(event);
}

}  // namespace kavrell::ui
