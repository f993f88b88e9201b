// SPDX-License-Identifier: GPL-3.0-or-later
// SSTab1: a row of tabs over pages whose controls are placed relative to
// the whole control, tab row included, as the window's layout gives them.
#pragma once

#include <QWidget>

class QFrame;
class QStackedWidget;
class QTabBar;

namespace kavrell::ui {

class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    // A new page covering the whole control; the tabs lie over its top.
    QWidget* addPage(const QString& caption, const QString& objectName);
    void setCurrentIndex(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QFrame* m_border;
    QStackedWidget* m_pages;
    QTabBar* m_tabs;
};

}  // namespace kavrell::ui
