// SPDX-License-Identifier: GPL-3.0-or-later
// SelectChannel, ShowRecord and RefreshAfterLoad.
//
// The browser position is the scroll bar's value, a plain int, so stores of
// more than 32767 records browse to their end. Lowering the scroll bar's
// maximum below its value moves the value, and that change runs ShowRecord
// at once, before SelectChannel writes the counter.
#include "ui/main/record_browser.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

#include "ui/kit/cp1252.h"
#include "ui/charts/history_chart.h"
#include "ui/charts/solar_chart.h"
#include "ui/kit/style.h"

namespace kavrell::ui {

namespace {

// Records a Page Up or Page Down moves: the scroll bar's own page step stays
// one record, so a click beside the thumb still moves by one.
constexpr int kRecordsPerPage = 100;

}  // namespace

RecordBrowser::RecordBrowser(Workspace& ws, const BrowserControls& controls, QObject* parent)
    : QObject(parent), m_ws(ws), m_c(controls) {
    // The scroll bar takes the keyboard when clicked or tabbed to: arrows
    // move one record, Home and End to the first and last one.
    m_c.position->setFocusPolicy(Qt::StrongFocus);
    m_c.position->installEventFilter(this);
}

bool RecordBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_c.position && event->type() == QEvent::KeyPress) {
        // A scroll bar inverts its arrow keys, so that Up goes up on a
        // vertical one; on this horizontal one Right goes to the next record.
        int step = 0;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_PageDown: step = kRecordsPerPage; break;
        case Qt::Key_PageUp: step = -kRecordsPerPage; break;
        case Qt::Key_Right: step = 1; break;
        case Qt::Key_Left: step = -1; break;
        default: break;
        }
        if (step != 0) {
            m_c.position->setValue(m_c.position->value() + step);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

int RecordBrowser::recordCount() const {
    const ChannelGroup group = GroupOf(m_ws.SelectedChannel);
    return group == ChannelGroup::Spare ? 0 : m_ws.store(group).count();
}

void RecordBrowser::GoToRecord(int n) {
    if (recordCount() >= 1) m_c.position->setValue(std::clamp(n, 1, recordCount()));
}

void RecordBrowser::showCount(const RecordStore& store) {
    const int count = store.count();
    // With no records the browser has nothing to move over: it stays at 1
    // and shows nothing (ShowRecord ignores positions beyond the count).
    m_c.position->setEnabled(count >= 1);
    m_c.position->setMaximum(std::max(1, count));
    m_c.counter->setText(QString::number(count));
}

void RecordBrowser::SelectChannel(Channel k) {
    choose(k);
    PlotChannel(*m_c.history, *m_c.historyFrame, m_ws, k, m_c.bars->isChecked());
}

void RecordBrowser::choose(Channel k) {
    m_chosen = true;
    m_ws.SelectedChannel = k;
    const ChannelGroup group = GroupOf(k);
    if (group != ChannelGroup::Spare) showCount(m_ws.store(group));

    // Exclusive across all three frames; the chosen button keeps its state.
    m_c.panels.choice->setExclusive(false);
    for (const Channel j : kAllChannels) {
        if (QLineEdit* box = m_c.panels.values[ChannelSlot(j)]) SetBoxColor(box, Qt::white);
        QRadioButton* option = m_c.panels.options[ChannelSlot(j)];
        if (option && j != k) option->setChecked(false);
    }
    m_c.panels.choice->setExclusive(true);
    if (QLineEdit* box = m_c.panels.values[ChannelSlot(k)]) SetBoxColor(box, kChosenYellow);
}

void RecordBrowser::ShowRecord() {
    const ChannelGroup group = GroupOf(m_ws.SelectedChannel);
    if (group == ChannelGroup::Spare) return;
    const RecordStore& store = m_ws.store(group);
    const int p = m_c.position->value();
    if (p < 1 || p > store.count()) {
        clearRecord(group);
        return;
    }

    m_c.counter->setText(QStringLiteral("%1/%2").arg(p).arg(store.count()));
    if (group != ChannelGroup::Psk) {
        m_ws.StateLine = store.digipeaterText(p);
        m_c.state->setText(ToQString(m_ws.StateLine));
        m_stateGroup = group;
    }
    m_labelsGroup = group;
    m_c.time->setText(ToQString(store.timeText(p)));
    // Long frames are cut at the label's end; the tooltip holds the whole frame.
    const QString frame = ToQString(store.frameText(p));
    m_c.frame->setText(frame);
    m_c.frame->setToolTip(frame);
    for (const Channel c : ChannelsOf(group))
        m_c.panels.values[ChannelSlot(c)]->setText(
            ToQString(FormatChannelValue(c, store.value(p, c), m_ws.DecimalMark)));

    if (group == ChannelGroup::Cpu) {
        const double wodRate = store.value(p, Channel::WodRate);
        if (wodRate == 1) PlotSolar(*m_c.solar, m_ws, p, 24);
        else if (wodRate == 2) PlotSolar(*m_c.solar, m_ws, p, 12);
    }
}

void RecordBrowser::clearRecord(ChannelGroup group) {
    // No record of this group here: nothing of an earlier load stays shown,
    // neither its values nor what this group last wrote into the shared
    // lines and the solar chart. What another group wrote stays.
    for (const Channel c : ChannelsOf(group)) m_c.panels.values[ChannelSlot(c)]->clear();
    if (m_labelsGroup == group) {
        m_c.time->clear();
        m_c.frame->clear();
        m_c.frame->setToolTip(QString());
        m_labelsGroup = ChannelGroup::Spare;
    }
    if (m_stateGroup == group) {
        m_ws.StateLine.clear();
        m_c.state->clear();
        m_stateGroup = ChannelGroup::Spare;
    }
    if (group == ChannelGroup::Cpu) ClearSolar(*m_c.solar);
}

void RecordBrowser::RefreshAfterLoad() {
    // The PSK31 and CPU panels are filled on the way to the battery, by
    // choosing their first channels; their history charts would give way to
    // the battery's at once, so they are not drawn.
    for (const Channel k : {Channel::PskFrame, Channel::OrbitNumber}) {
        choose(k);
        ShowRecord();
    }
    SelectChannel(Channel::BatteryVolts);
    ShowRecord();
}

void RecordBrowser::PlotSelectedChannel() {
    PlotChannel(*m_c.history, *m_c.historyFrame, m_ws, m_ws.SelectedChannel, m_c.bars->isChecked());
}

void RecordBrowser::FollowAppended() {
    if (!m_chosen) {
        RefreshAfterLoad();
        return;
    }
    const ChannelGroup group = GroupOf(m_ws.SelectedChannel);
    if (group == ChannelGroup::Spare) return;
    const int count = m_ws.store(group).count();
    QScrollBar* bar = m_c.position;
    // The count the browser was last given (showCount).
    const int known = bar->isEnabled() ? bar->maximum() : 0;
    if (count == known) return;
    const bool onLast = bar->value() >= known;
    bar->setEnabled(count >= 1);
    bar->setMaximum(std::max(1, count));
    if (onLast && bar->value() != count) {
        bar->setValue(count);  // ShowRecord follows from the change
    } else if (onLast) {
        ShowRecord();
    } else {
        m_c.counter->setText(QStringLiteral("%1/%2").arg(bar->value()).arg(count));
    }
}

void RecordBrowser::AppendHistory() {
    if (!AppendChannelRows(*m_c.history, m_ws, m_ws.SelectedChannel)) PlotSelectedChannel();
}

}  // namespace kavrell::ui
