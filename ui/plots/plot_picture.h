// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of the plots, as the Plots window's Save Picture and the
// headless plot command (`kavrell --plot-file`) write it: PNG, SVG or PDF
// by the file's ending, drawn into memory and written through the output
// step (files/atomic_file.h). Also the rules for the picture's name and
// for a size typed as text.
#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QPainter;

namespace kavrell::ui {

class PlotStack;

// The picture's name for a name typed in the save dialog: one ending in
// .png, .svg or .pdf as it is, any other with the ending of the type chosen
// in the dialog ("PNG picture (*.png)") added.
QString PictureNameFor(const QString& path, const QString& chosenFilter);

// A picture size typed as "WIDTHxHEIGHT" (blanks around the numbers
// allowed), each 50 to 20000 pixels; the empty size for anything else.
QSize PictureSizeOf(const QString& text);

// Writes `plots` as a picture of `size` pixels, PNG, SVG or PDF by the
// file's ending, drawn as on screen (see the .cpp). The plots are drawn
// again for the screen afterwards. Gives the reason when it failed; the
// file is then left as it was.
QString WritePlotPicture(PlotStack& plots, const QString& path, QSize size);

// Any other picture drawn by `draw` with a painter over `size` pixels (SVG
// and PDF in units of those pixels), PNG, SVG or PDF by the file's ending,
// written as the plots' picture is. `title` names an SVG or PDF document.
QString WritePainterPicture(const QString& path, QSize size, const QString& title,
                            const std::function<void(QPainter&)>& draw);

}  // namespace kavrell::ui
