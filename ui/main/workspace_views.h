// SPDX-License-Identifier: GPL-3.0-or-later
// The views that follow a Workspace item: the status, time-span, state and
// statistics lines, the bulletin boxes, the position lists and their count.
// The core has no notifications, so the window calls sync() whenever the
// Workspace may have changed: after each command and at each event pump.
#pragma once

#include <array>
#include <string>

#include "core/store/workspace.h"

class QLabel;
class QLineEdit;

namespace kavrell::ui {

class TextListModel;

struct WorkspaceViewControls {
    QLabel* status = nullptr;                  // Label2: StatusLine
    QLabel* timeSpan = nullptr;                // Label3: TimeSpanText
    QLabel* state = nullptr;                   // Label5: StateLine
    QLabel* positions = nullptr;               // Label11: entries of PositionReportList
    QLabel* statistics = nullptr;              // Label15: StatisticsLine
    std::array<QLineEdit*, 3> bulletins{};     // Text4..Text6: BLN0..BLN2
    TextListModel* positionReports = nullptr;  // List3
    TextListModel* satPositions = nullptr;     // List4
};

class WorkspaceViews {
public:
    WorkspaceViews(const Workspace& ws, const WorkspaceViewControls& controls);
    void sync();

private:
    // Shown texts, to skip the conversion when nothing changed.
    struct Shown {
        std::string status, timeSpan, state, statistics;
        std::array<std::string, 3> bulletins;
        int positions = -1;
    };
    const Workspace& m_ws;
    WorkspaceViewControls m_c;
    Shown m_shown;
};

}  // namespace kavrell::ui
