// SPDX-License-Identifier: GPL-3.0-or-later
// Form1, the main window: builds its controls and menus and hands every
// event to one small operation. The operations themselves live in the
// record browser, the chart files, the loaders and the exports.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "core/derive/record_lookup.h"
#include "files/exports.h"
#include "files/settings.h"
#include "ui/main/record_browser.h"
#include "ui/plots/time_conductor.h"
#include "tnc/tnc_connection.h"
#include "ui/main/workspace_views.h"

class QAction;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

class QTimer;

namespace kavrell::ui {

class InfoWindow;
class LiveInput;
class PlotsWindow;
class MapWindow;
class SnapshotCanvas;
class WindowPlatform;
class WorkspaceViews;

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    Form1(Workspace& ws, WindowPlatform& platform, QWidget* parent = nullptr);
    ~Form1() override;

    // Folder the exports, recordings and snapshots are written into: beside
    // a portable copy of the program, else the user's data folder (ExportFolderFor).
    void setExportFolder(const QString& folder) { m_exportFolder = folder; }
    const QString& exportFolder() const { return m_exportFolder; }
    RecordBrowser& browser() { return *m_browser; }
    bool loadRunning() const { return m_loadRunning; }

    // Commands.
    void LoadKissBatch();
    void LoadSatnogsBatch();
    // Files from the command line or a drop: all KISS logs as one batch,
    // then each other file as a text log.
    void OpenFiles(const QStringList& paths);
    // The same for paths that are the file system's bytes, as the command line gives them.
    void OpenFiles(const std::vector<std::string>& nativePaths);
    void OpenTextFile();
    void LoadPastedText();
    void ClearPasteBox();
    void RunExport(ExportCommand command);
    void PlotLatitude();
    void PlotLongitude();
    void ShowInfo();
    // Asks for a record number or a UTC time of the chosen channel's group
    // and browses to that record, or to the record nearest to that time.
    void GoToRecord();
    // The same for a typed answer; bad input is reported and changes nothing.
    void GoToRecord(const QString& typed);
    // "View > Plots…": opens the Plots window, or brings it to the front.
    void ShowPlots();
    PlotsWindow* plotsWindow() const;
    // "View > Map…": opens the Map window, or brings it to the front. It
    // shows the time range the Plots window shows.
    void ShowMap();
    MapWindow* mapWindow() const;
    // "File > Export Map Data…": the positions, passes and stations as a
    // GeoJSON, KML or GPX file, by the name's ending or the type chosen.
    void ExportMapData();
    // "File > Open Export Folder": the export folder in the desktop's file
    // manager, made first when missing.
    void OpenExportFolder();
    // The save dialog, replaceable in tests; `chosen` receives the file
    // type chosen in it.
    std::function<QString(const QString& caption, const QString& filter, QString* chosen)> askSavePath;
    // Browses to the record of the chosen channel's group nearest to `time`
    // (a click on a position of the map).
    void BrowseToTime(kavrell::UtcMs time);
    // Chooses `channel` and browses to its group's record `record` (a click
    // on a point of the Plots window).
    void BrowseTo(kavrell::Channel channel, int record);
    void ExitProgram();
    void TakeSnapshot();
    // "Connect to TNC…": the dialog, then ConnectToTnc; "Disconnect".
    void ConnectTnc();
    void ConnectToTnc(const TncTarget& target);
    void DisconnectTnc();
    LiveInput& liveInput() { return *m_live; }

    // Sizes and places the window inside a screen's `available` area: the
    // design's size where it fits, otherwise smaller, with the client area
    // scrolling inside it. Never partly off the area's top or left.
    void FitToScreen(const QRect& available);
    // Fits, shows, and fits again once the window manager's frame is known.
    void ShowInside(const QRect& available);

    // The settings read at start: the image folder and the snapshot button.
    void ApplySettings(const Settings& settings);
    const std::string& imagePath() const { return m_imagePath; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Layout, in form1_pages.cpp.
    void buildControls();
    void buildTelemetryPage(QWidget* page);
    void buildPositionPage(QWidget* page);
    void buildDeviationPage(QWidget* page);
    void buildBelowPages(QWidget* area);
    void buildMenus();
    void connectEvents();

    // Runs a load with the load commands held off until it ends; a file load
    // also shows the busy cursor and the batch's progress in the title.
    template <typename Load>
    void runLoad(Load load, bool fileLoad);
    void setLoadCommandsEnabled(bool enabled);
    // The display's answer to the end of a load.
    void refreshAfterLoad();
    // Live records were appended: the history chart, the Plots and the Map
    // take what is new.
    void followAppended();
    // The title with the live session's state, unless a file load shows its progress there.
    void showTitle();

    Workspace& m_ws;
    WindowPlatform& m_platform;
    QString m_exportFolder;
    bool m_loadRunning = false;
    bool m_pasteChangedDuringLoad = false;
    bool m_showingStartHint = true;
    // A refresh draws every record so far: in a batch of many small files,
    // one per file would make the batch quadratic. Within a load, the next
    // waits until four times as long as the last one took has passed, and a
    // refresh held back runs at the next pump or at the end of the load.
    QElapsedTimer m_sinceRefresh;
    qint64 m_refreshMs = 0;
    bool m_refreshPending = false;

    QWidget* m_clientArea = nullptr;  // the window's design, in a scroll area
    QSize m_designSize;
    QPlainTextEdit* m_pasteBox = nullptr;  // Text1
    BrowserControls m_browserControls;
    WorkspaceViewControls m_viewControls;
    Chart* m_deviationChart = nullptr;    // MSChart3
    QRadioButton* m_latitude = nullptr;   // Option1
    QRadioButton* m_longitude = nullptr;  // Option2
    QPushButton* m_snapshot = nullptr;    // Command1
    SnapshotCanvas* m_canvas = nullptr;   // Picture2
    std::string m_imagePath;
    QPushButton* m_savePositions = nullptr;     // Command2
    QPushButton* m_saveSatPositions = nullptr;  // Command3
    QAction* m_openKiss = nullptr;
    QAction* m_openText = nullptr;
    QAction* m_openSatnogs = nullptr;
    QAction* m_exit = nullptr;
    QAction* m_writeCsv = nullptr;
    QAction* m_writePskCsv = nullptr;
    QAction* m_writeSolar = nullptr;
    QAction* m_writeIGates = nullptr;
    QAction* m_info = nullptr;
    QAction* m_plots = nullptr;
    QAction* m_map = nullptr;
    QAction* m_exportMapData = nullptr;
    QAction* m_openExportFolder = nullptr;
    QAction* m_goToRecord = nullptr;
    QAction* m_connectTnc = nullptr;
    QAction* m_disconnectTnc = nullptr;
    LiveInput* m_live = nullptr;

    RecordBrowser* m_browser = nullptr;
    std::unique_ptr<WorkspaceViews> m_views;
    QPointer<InfoWindow> m_infoWindow;
    // The time order of each group for "Go to Record", kept between lookups.
    RecordFinder m_recordFinder;
    // The one time range of the Plots and Map windows.
    TimeConductor m_timeConductor;
    QPointer<PlotsWindow> m_plotsWindow;
    QPointer<MapWindow> m_mapWindow;
    QTimer* m_followViews = nullptr;  // live records: the views follow at most 10 times a second
};

}  // namespace kavrell::ui
