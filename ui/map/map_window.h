// SPDX-License-Identifier: GPL-3.0-or-later
// "Map": where the satellite was, the positions it predicted and the
// stations that heard it, over the same time range as the Plots window
// (one time conductor for both), saved as a picture.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "core/derive/map_layers.h"
#include "core/store/record_feed.h"
#include "core/store/workspace.h"
#include "ui/map/map_view.h"
#include "ui/plots/time_conductor.h"
#include "ui/plots/time_range_bar.h"

class QCheckBox;
class QLabel;

namespace kavrell::ui {

class MapWindow : public QWidget {
    Q_OBJECT
public:
    MapWindow(const Workspace& ws, TimeConductor& conductor, QWidget* parent = nullptr);
    ~MapWindow() override;

    // A load: the layers are built again and every time is shown, as a
    // load does in the Plots window.
    void reload();
    // Live frames: the layers take in the positions appended; the range
    // moves along with the newest position while it shows it.
    void positionsAppended();

    MapView& view() { return *m_view; }
    const MapLayers& layers() const { return m_layers; }
    // "2 position reports … could not be placed on the map …", or "".
    QString unplacedText() const;
    // PNG, SVG or PDF by the file's ending, `size` pixels. Gives the reason when it failed.
    QString savePicture(const QString& path, QSize size);

    // The dialogs, replaceable in tests.
    std::function<QString(const QString& caption, const QString& filter, QString* chosen)> askSavePath;
    std::function<void(const QString& text)> showError;

signals:
    // A click on a position: its time, for the main window's browser.
    void timeChosen(kavrell::UtcMs time);

private:
    // The layers built from the whole log, or grown by the positions
    // appended since; the view follows them.
    void rebuild();
    void grow();
    // The message of what could not be placed, under the map.
    void showUnplaced();
    // The conductor's extent taken out to the positions' times; false
    // when no position has a time.
    bool widenExtent();
    void rangeChanged();
    void SavePictureCommand();

    const Workspace& m_ws;
    TimeConductor& m_conductor;
    MapLayersBuilder m_builder;
    const MapLayers& m_layers = m_builder.layers();  // the layers the view shows
    MapView* m_view = nullptr;
    TimeRangeBar* m_rangeBar = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_hover = nullptr;
    // What of the positions the layers have read.
    RecordFeed m_feed{m_ws};
    RecordFeed::Mark m_read;
};

}  // namespace kavrell::ui
