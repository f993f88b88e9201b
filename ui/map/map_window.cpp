// SPDX-License-Identifier: GPL-3.0-or-later
// The Map window: its controls around the map view.
#include "ui/map/map_window.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/plots/plot_picture.h"
#include "ui/kit/style.h"

namespace kavrell::ui {

MapWindow::MapWindow(const Workspace& ws, TimeConductor& conductor, QWidget* parent)
    : QWidget(parent, Qt::Window), m_ws(ws), m_conductor(conductor) {
    setObjectName(QStringLiteral("MapWindow"));
    setWindowTitle(QStringLiteral("Map"));
    setFont(WindowFont());
    askSavePath = [this](const QString& caption, const QString& filter, QString* chosen) {
        return QFileDialog::getSaveFileName(this, caption, QString(), filter, chosen);
    };
    showError = [this](const QString& text) { QMessageBox::warning(this, QStringLiteral("Map"), text); };

    auto* outer = new QVBoxLayout(this);
    auto* layers = new QHBoxLayout;
    const auto layerBox = [&](const QString& caption, MapView::Layer layer) {
        auto* box = new QCheckBox(caption, this);
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this, layer](bool on) { m_view->setLayerShown(layer, on); });
        layers->addWidget(box);
    };
    layerBox(QStringLiteral("&Reported positions"), MapView::Reported);
    layerBox(QStringLiteral("&Predicted positions"), MapView::Predicted);
    layerBox(QStringLiteral("&Stations"), MapView::Stations);
    layerBox(QStringLiteral("&Other stations"), MapView::OtherStations);
    layers->addStretch();
    auto* home = new QPushButton(QStringLiteral("&Home"), this);
    home->setToolTip(QStringLiteral("Show all positions and stations (Home)"));
    auto* save = new QPushButton(QStringLiteral("Save Picture\u2026"), this);
    layers->addWidget(home);
    layers->addWidget(save);
    outer->addLayout(layers);

    auto* range = new QHBoxLayout;
    m_from = new QLineEdit(this);
    m_to = new QLineEdit(this);
    for (QLineEdit* box : {m_from, m_to}) box->setPlaceholderText(QStringLiteral("YYYY-MM-DD hh:mm:ss"));
    auto* all = new QPushButton(QStringLiteral("&All times"), this);
    range->addWidget(new QLabel(QStringLiteral("From:"), this));
    range->addWidget(m_from);
    range->addWidget(new QLabel(QStringLiteral("To:"), this));
    range->addWidget(m_to);
    range->addWidget(all);
    // Why a typed range was not taken, until one is.
    m_rangeMessage = new QLabel(this);
    m_rangeMessage->setObjectName(QStringLiteral("MapRangeMessage"));
    m_rangeMessage->setStyleSheet(QStringLiteral("color: #b00000"));
    m_rangeMessage->hide();
    range->addWidget(m_rangeMessage);
    range->addStretch();
    outer->addLayout(range);

    m_from->setObjectName(QStringLiteral("MapFrom"));
    m_to->setObjectName(QStringLiteral("MapTo"));
    m_view = new MapView(this);
    outer->addWidget(m_view, 1);
    m_hover = new QLabel(this);
    m_hover->setObjectName(QStringLiteral("MapHover"));
    m_hover->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("MapMessage"));
    SetTextColor(m_message, kStatusGrey);
    outer->addWidget(m_hover);
    outer->addWidget(m_message);

    connect(home, &QPushButton::clicked, m_view, &MapView::showAll);
    connect(save, &QPushButton::clicked, this, &MapWindow::SavePictureCommand);
    connect(all, &QPushButton::clicked, &m_conductor, &TimeConductor::showAll);
    connect(m_from, &QLineEdit::editingFinished, this, &MapWindow::rangeTyped);
    connect(m_to, &QLineEdit::editingFinished, this, &MapWindow::rangeTyped);
    connect(&m_conductor, &TimeConductor::rangeChanged, this, &MapWindow::rangeChanged);
    connect(m_view, &MapView::hovered, m_hover, &QLabel::setText);
    connect(m_view, &MapView::positionChosen, this, &MapWindow::timeChosen);
    resize(960, 640);
    rebuild();
    // Opened beside the Plots window, it shows their range; alone, all.
    const bool hadRange = m_conductor.hasRange();
    if (widenExtent() && !hadRange) m_conductor.showAll();
    rangeChanged();
    m_view->showAll();
}

MapWindow::~MapWindow() {
    // A range box that has the focus finishes its editing when the window
    // goes: that must not reach a window half destroyed.
    for (QLineEdit* box : {m_from, m_to}) box->disconnect(this);
}

void MapWindow::rebuild() {
    m_builder.rebuild(m_ws.Positions);
    m_view->setLayers(&m_layers, &m_ws.Positions);
    showUnplaced();
}

void MapWindow::grow() {
    if (m_builder.extend(m_ws.Positions)) m_view->layersGrew();
    else m_view->setLayers(&m_layers, &m_ws.Positions);
    showUnplaced();
}

void MapWindow::showUnplaced() {
    m_message->setText(unplacedText());
    m_message->setVisible(!m_message->text().isEmpty());
}

bool MapWindow::widenExtent() {
    if (m_layers.timedPositions == 0) return false;
    double first = m_layers.positions.front().time.seconds();
    double last = m_layers.positions[static_cast<std::size_t>(m_layers.timedPositions) - 1].time.seconds();
    // The records' times (the Plots window's) and the positions' together.
    if (m_conductor.hasExtent()) {
        first = std::min(first, m_conductor.extentFrom());
        last = std::max(last, m_conductor.extentTo());
    }
    m_conductor.setExtent(first, last);
    return true;
}

void MapWindow::reload() {
    rebuild();
    // A load shows everything, as it does in the Plots window.
    if (widenExtent()) m_conductor.showAll();
    rangeChanged();
}

void MapWindow::positionsAppended() {
    grow();
    if (m_layers.timedPositions > 0) {
        const double first = m_layers.positions.front().time.seconds();
        const double last = m_layers.positions[static_cast<std::size_t>(m_layers.timedPositions) - 1].time.seconds();
        // While the range shows the newest position, it moves along.
        if (m_conductor.hasExtent()) {
            m_conductor.extentGrew(std::min(first, m_conductor.extentFrom()), std::max(last, m_conductor.extentTo()));
        } else {
            m_conductor.setExtent(first, last);
            m_conductor.showAll();
        }
    }
    rangeChanged();
}

QString MapWindow::unplacedText() const { return QString::fromStdString(UnplacedText(m_layers)); }

void MapWindow::rangeChanged() {
    if (m_conductor.hasRange()) m_view->setTimeRange(std::pair{m_conductor.from(), m_conductor.to()});
    else m_view->setTimeRange(std::nullopt);
    showRange();
}

void MapWindow::showRange() {
    for (const auto& [box, bound] : {std::pair{m_from, m_conductor.from()}, std::pair{m_to, m_conductor.to()}}) {
        if (box->hasFocus() && box->isModified()) continue;
        box->setText(m_conductor.hasRange() ? TimeConductor::BoundText(bound) : QString());
        box->setModified(false);
    }
}

void MapWindow::rangeTyped() {
    if (!m_from->isModified() && !m_to->isModified()) return;
    double bounds[2] = {m_conductor.from(), m_conductor.to()};
    QLineEdit* boxes[2] = {m_from, m_to};
    for (int i = 0; i < 2; ++i) {
        const ParsedTime t = ParseUserTime(boxes[i]->text().toStdString());
        if (!t.seconds) return setRangeMessage(QString::fromStdString(t.error));
        bounds[i] = *t.seconds;
    }
    if (!(bounds[0] < bounds[1])) return setRangeMessage(QStringLiteral("The range must end after it begins."));
    setRangeMessage({});
    m_from->setModified(false);
    m_to->setModified(false);
    m_conductor.setRange(bounds[0], bounds[1]);
}

void MapWindow::setRangeMessage(const QString& text) {
    m_rangeMessage->setText(text);
    m_rangeMessage->setVisible(!text.isEmpty());
}

QString MapWindow::savePicture(const QString& path, QSize size) {
    return WritePainterPicture(path, size, QStringLiteral("Map"),
                               [this, size](QPainter& painter) { m_view->paintMap(painter, size); });
}

void MapWindow::SavePictureCommand() {
    QString chosen;
    const QString asked =
        askSavePath(QStringLiteral("Save Picture"),
                    QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg);;PDF document (*.pdf)"), &chosen);
    if (asked.isEmpty()) return;
    const QSize size = m_view->size() * m_view->devicePixelRatioF();
    if (const QString error = savePicture(PictureNameFor(asked, chosen), size); !error.isEmpty()) showError(error);
}

}  // namespace kavrell::ui
