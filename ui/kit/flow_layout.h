// SPDX-License-Identifier: GPL-3.0-or-later
// A layout that places its items in a row and starts another row where the
// next one does not fit, as words wrap: the Plots window's controls stay
// whole and within reach in a narrow window, at 200 % on a small screen.
#pragma once

#include <QLayout>
#include <QList>

namespace kavrell::ui {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // As narrow as the widest item, as high as the rows are at that width.
    QSize minimumSize() const override;
    // Everything in one row.
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

private:
    // Lays the items out within `rect` (placing them when `place`) and
    // gives the height used.
    int arrange(const QRect& rect, bool place) const;

    QList<QLayoutItem*> m_items;
};

}  // namespace kavrell::ui
