// SPDX-License-Identifier: GPL-3.0-or-later
// FlowLayout: rows of items at their preferred sizes, wrapped at the width.
#include "ui/kit/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace kavrell::ui {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) { setContentsMargins(0, 0, 0, 0); }

// The layout owns its items. `takeAt(0)` gives nullptr once the list is empty, which ends the
// loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const { return index >= 0 && index < count() ? m_items.at(index) : nullptr; }

QLayoutItem* FlowLayout::takeAt(int index) { return index >= 0 && index < count() ? m_items.takeAt(index) : nullptr; }

// Measures without placing. The rect's zero height does not matter, since `arrange` uses only its
// left, top and width.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
    int width = 0;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty()) width = std::max(width, item->sizeHint().width());
    const QMargins m = contentsMargins();
    width += m.left() + m.right();
    // As high as the rows are at that width: a window never gets so low
    // that wrapped rows would lie over what follows them.
    return QSize(width, heightForWidth(width));
}

// Hidden items add neither width nor spacing. For example, shown widths 50, 60 and 40 with spacing
// 6 give 50 + 66 + 46 = 162, plus the margins.
QSize FlowLayout::sizeHint() const {
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        width += item->sizeHint().width() + (shown++ > 0 ? spacing() : 0);
        height = std::max(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool place) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // `spacing()` can be negative when unset, so the gap is clamped to zero.
    const int gap = std::max(spacing(), 0);
    int y = area.top();
    // One row at a time: its items, then their places, centred on the row.
    for (qsizetype i = 0; i < m_items.size();) {
        int x = area.left(), rowHeight = 0;
        qsizetype end = i;
        for (; end < m_items.size(); ++end) {
            const QLayoutItem* item = m_items.at(end);
            if (item->isEmpty()) continue;
            // An item wider than the area is cut to the area's width, so it fills a row of its
            // own.
            const int width = std::min(item->sizeHint().width(), area.width());
            // A row always takes its first shown item, so `end` moves past `i` and the outer loop
            // advances. Example: in a 100 px area with a 6 px gap, items 60 and 50 wrap, since 66
            // + 50 = 116 > 100.
            if (x > area.left() && x + width > area.right() + 1) break;
            x += width + gap;
            rowHeight = std::max(rowHeight, item->sizeHint().height());
        }
        if (place) {
            x = area.left();
            for (qsizetype k = i; k < end; ++k) {
                QLayoutItem* item = m_items.at(k);
                if (item->isEmpty()) continue;
                const QSize size(std::min(item->sizeHint().width(), area.width()), item->sizeHint().height());
                item->setGeometry(QRect(QPoint(x, y + (rowHeight - size.height()) / 2), size));
                x += size.width() + gap;
            }
        }
        // A run of only hidden items adds no height.
        if (rowHeight > 0) y += rowHeight + gap;
        i = end;
    }
    // Takes off the gap added after the last row. For example, two rows of 20 with a gap of 6 end
    // at y = 52, so 46 is used; no rows gives 0.
    const int used = y > area.top() ? y - gap - area.top() : 0;
    const QMargins m = contentsMargins();
    return used + m.top() + m.bottom();
}

}  // namespace kavrell::ui
