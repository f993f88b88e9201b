// SPDX-License-Identifier: GPL-3.0-or-later
// TimeRangeBar: the range boxes, their labels and message, and the way a
// typed bound reaches the time conductor.
#include "ui/plots/time_range_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include "ui/kit/flow_layout.h"

namespace kavrell::ui {

TimeRangeBar::TimeRangeBar(TimeConductor& conductor, const QString& window, QWidget* parent)
    : QWidget(parent), m_conductor(&conductor) {
    m_row = new FlowLayout(this);
    m_row->setSpacing(8);
    m_from = timeBox(window + QStringLiteral("From"));
    m_to = timeBox(window + QStringLiteral("To"));
    m_row->addWidget(labelled(QStringLiteral("From"), m_from));
    m_row->addWidget(labelled(QStringLiteral("to"), m_to, QStringLiteral("UTC")));
    m_rangeMessage = new QLabel(this);
    m_rangeMessage->setObjectName(window + QStringLiteral("RangeMessage"));
    m_rangeMessage->setStyleSheet(QStringLiteral("color: #b00000"));
    m_rangeMessage->hide();
    m_row->addWidget(m_rangeMessage);
    connect(&conductor, &TimeConductor::rangeChanged, this, [this] { showRange(false); });
    showRange(true);
}

TimeRangeBar::~TimeRangeBar() {
    // A box that has the focus finishes its editing when it goes: that must
    // not reach a bar half destroyed.
    for (QLineEdit* box : {m_from, m_to}) box->disconnect(this);
}

void TimeRangeBar::addWidget(QWidget* control) {
    control->setParent(this);
    m_row->addWidget(control);
}

void TimeRangeBar::editFrom() {
    m_from->setFocus(Qt::ShortcutFocusReason);
    m_from->selectAll();
}

QLineEdit* TimeRangeBar::timeBox(const QString& name) {
    // Plain text boxes: a whole time is typed or pasted in any form that
    // "Go to Record" takes, and read when Enter is pressed or the box is left.
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setPlaceholderText(QStringLiteral("No records"));
    box->setToolTip(
        QStringLiteral("A UTC time: 2017-05-20 14:00:07, 2017-05-20 14:00, 2017-05-20 or "
                       "20170520140007; Enter shows it"));
    // Wide enough for a whole time, whatever the window's width: the text,
    // the box's inner margins and frame, and a little room.
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00:00")) + 2 * frame + 16);
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(box, &QLineEdit::editingFinished, this, &TimeRangeBar::rangeTyped);
    return box;
}

QWidget* TimeRangeBar::labelled(const QString& text, QLineEdit* box, const QString& after) {
    auto* pair = new QWidget(this);
    auto* row = new QHBoxLayout(pair);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(text, pair));
    box->setParent(pair);
    row->addWidget(box);
    if (!after.isEmpty()) row->addWidget(new QLabel(after, pair));
    return pair;
}

void TimeRangeBar::showRange(bool evenWhileEdited) {
    if (!m_conductor) return;
    setRangeMessage({});
    if (!m_conductor->hasRange()) {
        // Nothing to show: the boxes say so instead of showing a time.
        for (QLineEdit* box : {m_from, m_to}) {
            const QSignalBlocker quiet(box);
            box->clear();
            box->setModified(false);
        }
        return;
    }
    for (const auto& [box, bound] : {std::pair{m_from, m_conductor->from()}, std::pair{m_to, m_conductor->to()}}) {
        // A box the user is typing into keeps what is typed: live records
        // move the range every second.
        if (!evenWhileEdited && box->hasFocus()) continue;
        const QSignalBlocker quiet(box);
        box->setText(TimeConductor::BoundText(bound));
        box->setModified(false);
    }
}

void TimeRangeBar::setRangeMessage(const QString& text) {
    m_rangeMessage->setText(text);
    m_rangeMessage->setVisible(!text.isEmpty());
}

void TimeRangeBar::rangeTyped() {
    if (!m_conductor) return;
    if (!m_from->isModified() && !m_to->isModified()) {
        // Left without a change: the box shows the range as it is now.
        if (m_rangeMessage->isHidden()) showRange(true);
        return;
    }
    // Only what was typed is read: a box left as it was stands for the
    // range's own bound, not its text cut to the second.
    const auto typed = [](const QLineEdit* box) {
        return box->isModified() ? std::optional<QString>(box->text()) : std::nullopt;
    };
    if (const std::optional<QString> why = m_conductor->setRangeText(typed(m_from), typed(m_to))) {
        setRangeMessage(*why);
        return;
    }
    showRange(true);
}

}  // namespace kavrell::ui
