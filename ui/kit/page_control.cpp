// SPDX-License-Identifier: GPL-3.0-or-later
// PageControl: a QTabBar above a QStackedWidget of the control's full size.
#include "ui/kit/page_control.h"

#include <QFrame>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTabBar>

namespace kavrell::ui {

PageControl::PageControl(QWidget* parent)
    : QWidget(parent), m_border(new QFrame(this)), m_pages(new QStackedWidget(this)), m_tabs(new QTabBar(this)) {
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_border->setFrameShape(QFrame::StyledPanel);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);
    m_tabs->raise();
}

QWidget* PageControl::addPage(const QString& caption, const QString& objectName) {
    auto* page = new QWidget;
    page->setObjectName(objectName);
    m_pages->addWidget(page);
    m_tabs->addTab(caption);
    m_tabs->raise();
    return page;
}

void PageControl::setCurrentIndex(int index) { m_tabs->setCurrentIndex(index); }

void PageControl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int tabHeight = m_tabs->sizeHint().height();
    m_tabs->setGeometry(0, 0, width(), tabHeight);
    // The border starts below the tabs; the pages cover the whole control,
    // so their controls keep the control's coordinates.
    m_border->setGeometry(0, tabHeight - 1, width(), height() - tabHeight + 1);
    m_pages->setGeometry(0, 0, width(), height());
}

}  // namespace kavrell::ui
