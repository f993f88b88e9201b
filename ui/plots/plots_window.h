// SPDX-License-Identifier: GPL-3.0-or-later
// "Plots": a second, resizable window with any telemetry channels stacked
// on one UTC time axis, zoomed and panned together, saved as a picture
// (written by plot_picture.h) or as the tidy CSV of the shown range.
#pragma once

#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/store/record_feed.h"
#include "ui/plots/plot_stack.h"
#include "ui/plots/time_conductor.h"
#include "ui/plots/time_range_bar.h"

class QCheckBox;
class QLabel;
class QLayout;
class QSplitter;
class QVBoxLayout;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kavrell::ui {

class PlotsWindow : public QWidget {
    Q_OBJECT
public:
    // Opens with `firstChannel` checked (the first of its group when it has
    // no plot) over all records. The time range is `shared`'s when given
    // (the main window's, which the Map window follows too), else its own.
    PlotsWindow(const Workspace& ws, Channel firstChannel, QWidget* parent = nullptr, TimeConductor* shared = nullptr);
    ~PlotsWindow() override;

    // Sizes and places the window inside a screen's `available` area:
    // its preferred size where that fits, otherwise smaller, centred.
    void fitInside(const QRect& available);
    // Fits, shows, and fits again once the window manager's frame is known.
    void showInside(const QRect& available);

    // The records changed (a load): the time order is read again and
    // everything is shown.
    void reload();
    // Records were appended (a live session): what is new since the plots
    // last looked is added to them (everything again after a load), and the
    // range follows the newest record while its right edge is there. The
    // main window calls it at most 10 times a second.
    void recordsAppended();

    void setChannelChecked(Channel c, bool checked);
    // Exactly these channels checked, drawn once.
    void setCheckedChannels(const std::vector<Channel>& channels);
    std::vector<Channel> checkedChannels() const;
    void setMergeRepeats(bool merge);
    bool mergeRepeats() const;

    // PNG, SVG or PDF by the file's extension, `size` pixels (the plots'
    // size on screen, in the screen's pixels, when empty), as
    // WritePlotPicture writes it. Gives the reason when it failed.
    QString savePicture(const QString& path, QSize size = {});
    // The tidy CSV of the records in the shown range.
    QString exportCsv(const QString& path);

    TimeConductor& conductor() { return m_conductor; }
    PlotStack& plots() { return *m_plots; }
    // "12 records without a time not shown", or "".
    QString untimedText() const;

    // The plots' size on screen in the screen's own pixels: twice their
    // size in the window's units at a scale of 200 %.
    QSize shownPictureSize() const;

    // The dialogs, replaceable in tests. `chosen` (when given) receives the
    // file type chosen in the dialog.
    std::function<QString(const QString& caption, const QString& filter, QString* chosen)> askSavePath;
    std::function<QSize(QSize suggested)> askPictureSize;  // empty when cancelled
    std::function<void(const QString& text)> showError;

signals:
    // A click on a point of `channel`'s plot at record `record`.
    void recordChosen(kavrell::Channel channel, int record);

private:
    void buildControls();
    void buildChannelList();
    QWidget* buildRangeRow(QWidget* parent);
    QLayout* buildCommandRow();
    void buildMenus(QVBoxLayout* outer);
    void channelsChanged();
    void rangeChanged();
    void rebuildIndexes();
    void updateExtent();
    void updateUntimed();
    void SavePictureCommand();
    void ExportCsvCommand();

    const Workspace& m_ws;
    GroupIndexes m_indexes;
    TimeConductor m_ownConductor;
    TimeConductor& m_conductor;
    PlotStack* m_plots = nullptr;
    QSplitter* m_split = nullptr;
    QTreeWidget* m_channels = nullptr;
    std::array<QTreeWidgetItem*, kChannelCount> m_channelItems{};  // by ChannelSlot
    TimeRangeBar* m_rangeBar = nullptr;
    QCheckBox* m_merge = nullptr;
    QLabel* m_crosshairTime = nullptr;
    QLabel* m_untimed = nullptr;
    // What of the records the indexes have read.
    RecordFeed m_feed;
    RecordFeed::Mark m_read;
};

}  // namespace kavrell::ui
