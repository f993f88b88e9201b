// SPDX-License-Identifier: GPL-3.0-or-later
// The window snapshot: the hidden canvas "Picture2" that holds a pixel copy
// of the main window's client area, saved as one BMP file a day in the image
// folder and handed to the outside converter for a PNG.
#pragma once

#include <QLabel>
#include <string>

#include "core/store/workspace.h"

namespace kavrell::ui {

class WindowPlatform;

class SnapshotCanvas : public QLabel {
public:
    explicit SnapshotCanvas(QWidget* parent);

    // Places the canvas at the top left of the client area, as large as it.
    void FitCanvas(const QWidget& clientArea);

    // Copies the client area into the canvas, saves it at ImagePath +
    // "psat_DDMMYYYY.bmp" (local date) and starts the converter on it.
    // StatusLine tells the outcome; failures are reported in message boxes.
    void TakeSnapshot(QWidget& clientArea, Workspace& ws, WindowPlatform& platform, const std::string& imagePath);
};

}  // namespace kavrell::ui
