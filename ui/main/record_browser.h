// SPDX-License-Identifier: GPL-3.0-or-later
// Channel choice and record browser: which channel is chosen, which record
// of its group is shown, and the refresh after every load.
#pragma once

#include <QObject>

#include "ui/main/channel_panels.h"
#include "core/store/workspace.h"

class QCheckBox;
class QScrollBar;

namespace kavrell::ui {

class Chart;

// The controls the browser fills; the window owns them.
struct BrowserControls {
    ChannelPanels panels;
    QScrollBar* position = nullptr;     // HScroll1
    QLabel* counter = nullptr;          // Label9
    QLabel* state = nullptr;            // Label5
    QLabel* time = nullptr;             // Label6
    QLabel* frame = nullptr;            // Label1
    QGroupBox* historyFrame = nullptr;  // Frame1
    Chart* history = nullptr;           // MSChart1
    QCheckBox* bars = nullptr;          // Check1
    Chart* solar = nullptr;             // MSChart2
};

class RecordBrowser : public QObject {
    Q_OBJECT
public:
    RecordBrowser(Workspace& ws, const BrowserControls& controls, QObject* parent = nullptr);

    void SelectChannel(Channel k);
    void ShowRecord();
    void RefreshAfterLoad();
    // The history chart of the chosen channel, in the form "B" asks for.
    void PlotSelectedChannel();
    // Moves the browser to record `n` of the chosen channel's group.
    void GoToRecord(int n);
    // The count of the chosen channel's group; 0 for the spare channel.
    int recordCount() const;

    // Records were appended (a live session): the browser's range grows; a
    // browser on the last record of its group moves to the new last record,
    // one elsewhere stays where the user put it; the chosen channel stays.
    // Before any channel was chosen, this is the refresh after a load.
    void FollowAppended();
    // The history chart takes the rows appended since it was drawn.
    void AppendHistory();

protected:
    // Page Up and Page Down on the focused scroll bar move by 100 records,
    // Left and Right by one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCount(const RecordStore& store);
    void choose(Channel k);  // SelectChannel without the history chart
    void clearRecord(ChannelGroup group);

    Workspace& m_ws;
    BrowserControls m_c;
    bool m_chosen = false;  // whether any channel has been chosen
    // The group whose record the time and frame labels show, and the one
    // whose digipeater line the state label shows (Spare: none).
    ChannelGroup m_labelsGroup = ChannelGroup::Spare;
    ChannelGroup m_stateGroup = ChannelGroup::Spare;
};

}  // namespace kavrell::ui
