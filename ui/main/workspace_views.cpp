// SPDX-License-Identifier: GPL-3.0-or-later
// WorkspaceViews: copies what changed in the Workspace into its views.
#include "ui/main/workspace_views.h"

#include <QLabel>
#include <QLineEdit>

#include "ui/kit/cp1252.h"
#include "ui/kit/text_list_model.h"

namespace kavrell::ui {

namespace {

// Writes `current` into the control only when it differs from the text last shown, and records it
// as shown. An unchanged Workspace then costs one string comparison per line, with no conversion
// and no setText.
template <typename Control>
void Follow(const std::string& current, std::string& shown, Control* control,
            QString (*toText)(std::string_view) = ToQString) {
    if (current == shown) return;
    shown = current;
    control->setText(toText(current));
}

}  // namespace

WorkspaceViews::WorkspaceViews(const Workspace& ws, const WorkspaceViewControls& controls) : m_ws(ws), m_c(controls) {}

void WorkspaceViews::sync() {
    Follow(m_ws.StatusLine, m_shown.status, m_c.status, FileNameText);  // names files
    Follow(m_ws.TimeSpanText, m_shown.timeSpan, m_c.timeSpan);
    Follow(m_ws.StateLine, m_shown.state, m_c.state);
    Follow(m_ws.StatisticsLine(), m_shown.statistics, m_c.statistics);
    for (std::size_t i = 0; i < 3; ++i) Follow(m_ws.BulletinText[i], m_shown.bulletins[i], m_c.bulletins[i]);
    // m_shown.positions starts at -1, so the first sync always writes this label. A count of 0
    // leaves the label blank rather than showing "0".
    const int positions = m_ws.PositionReportList.count();
    if (positions != m_shown.positions) {
        m_shown.positions = positions;
        m_c.positions->setText(positions == 0 ? QString() : QString::number(positions));
    }
    // The two list models are synced on every call with no change check here; whatever they skip
    // is up to them.
    m_c.positionReports->sync();
    m_c.satPositions->sync();
}

}  // namespace kavrell::ui
