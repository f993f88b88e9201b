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

// The file dialog and the warning box are reached through the askSavePath and showError members,
// which SavePictureCommand calls.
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
    // Each box starts checked, matching the view's default mask, in which every layer is shown.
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

    m_rangeBar = new TimeRangeBar(m_conductor, QStringLiteral("Map"), this);
    auto* all = new QPushButton(QStringLiteral("&All times"), this);
    m_rangeBar->addWidget(all);
    outer->addWidget(m_rangeBar);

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
    connect(&m_conductor, &TimeConductor::rangeChanged, this, &MapWindow::rangeChanged);
    connect(m_view, &MapView::hovered, m_hover, &QLabel::setText);
    connect(m_view, &MapView::positionChosen, this, &MapWindow::timeChosen);
    resize(960, 640);
    // rebuild fills the layers that widenExtent reads. Whether a range existed is read before
    // widenExtent and showAll can change it. rangeChanged then hands the range to the view before
    // it fits.
    rebuild();
    // Opened beside the Plots window, it shows their range; alone, all.
    const bool hadRange = m_conductor.hasRange();
    if (widenExtent() && !hadRange) m_conductor.showAll();
    rangeChanged();
    m_view->showAll();
}

MapWindow::~MapWindow() {
    // A range box that has the focus finishes its editing when the window
    // goes: the bar goes first, while the window is whole.
    delete m_rangeBar;
}

// The feed's current mark is taken before the build, so positionsAppended later gets only news
// after it.
void MapWindow::rebuild() {
    m_read = m_feed.now();
    m_builder.rebuild(m_ws.Positions);
    m_view->setLayers(&m_layers, &m_ws.Positions);
    showUnplaced();
}

// When extend reports it could not append, the view takes the layers afresh through setLayers.
void MapWindow::grow() {
    if (m_builder.extend(m_ws.Positions)) m_view->layersGrew();
    else m_view->setLayers(&m_layers, &m_ws.Positions);
    showUnplaced();
}

void MapWindow::showUnplaced() {
    m_message->setText(unplacedText());
    m_message->setVisible(!m_message->text().isEmpty());
}

// The first and last timed positions are taken as the earliest and latest. Positions from 100 to
// 500 s with an extent of 50 to 400 give 50 to 500. Without timed positions the extent is left
// alone and false is returned.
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

// extentGrew widens an existing extent; only when there was none is it set and everything shown.
void MapWindow::positionsAppended() {
    const RecordFeed::News news = m_feed.take(m_read);
    if (!news.anyPositions() && !news.restarted) return;
    // The log may have lost entries and gained as many (the paste box's
    // text decoded again): only a new build is sure to match it.
    if (news.restarted) rebuild();
    else grow();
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

// Passes the conductor's range to the view, or lifts the filter when there is none.
void MapWindow::rangeChanged() {
    if (m_conductor.hasRange()) m_view->setTimeRange(std::pair{m_conductor.from(), m_conductor.to()});
    else m_view->setTimeRange(std::nullopt);
}

// Returns the writer's error text; an empty one means success, as SavePictureCommand treats it.
QString MapWindow::savePicture(const QString& path, QSize size) {
    return WritePainterPicture(path, size, QStringLiteral("Map"),
                               [this, size](QPainter& painter) { m_view->paintMap(painter, size); });
}

// An empty path means the dialog was cancelled. The size is in device pixels, so the picture has
// the screen's resolution, and paintMap scales the view's region by the width ratio.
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
