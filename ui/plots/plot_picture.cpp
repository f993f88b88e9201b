// SPDX-License-Identifier: GPL-3.0-or-later
// The plots' picture: the layout for the picture's size, the drawing by
// kind (a pixmap for PNG, a vector painter for SVG and PDF), and the write
// through the output step.
#include "ui/plots/plot_picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QImage>
#include <QPainter>

#include "files/output/atomic_file.h"
#include "ui/plots/plot_stack.h"

namespace kavrell::ui {

namespace {

// The picture's kind by its name's ending: "png", "svg", "pdf", or empty
// when the name has none of them.
QString pictureKind(const QString& path) {
    const QString kind = QFileInfo(path).suffix().toLower();
    const bool known = kind == QLatin1String("png") || kind == QLatin1String("svg") || kind == QLatin1String("pdf");
    return known ? kind : QString();
}

// The path as the system names it, for the output step.
std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString failed(const QString& path, const std::string& reason) {
    return QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(reason));
}

// Drawn as on screen: at a scale of 200 % a picture of the shown size is
// the plots laid out at their own size and drawn at twice the pixels. A
// size that the scale does not divide is laid out at 100 %.
struct PictureLayout {
    QSize size;   // of the picture, in pixels
    QSize plots;  // the plots' layout
    double scale;
};

PictureLayout layoutFor(const PlotStack& plots, QSize size) {
    double scale = plots.devicePixelRatioF();
    QSize layout(qRound(size.width() / scale), qRound(size.height() / scale));
    if (qRound(layout.width() * scale) != size.width() || qRound(layout.height() * scale) != size.height())
        scale = 1, layout = size;
    return {size, layout, scale};
}

// SVG and PDF: the plots drawn as vectors onto the device.
bool drawVectors(PlotStack& plots, QPaintDevice& device, const PictureLayout& layout) {
    QCPPainter painter(&device);
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(layout.scale, layout.scale);
    plots.toPainter(&painter, layout.plots.width(), layout.plots.height());
    return painter.end();
}

// The picture of `kind` into `buffer`; whether it was drawn.
bool drawPicture(PlotStack& plots, const QString& kind, const PictureLayout& layout, QBuffer& buffer) {
    if (kind == QLatin1String("png"))
        return plots.toPixmap(layout.plots.width(), layout.plots.height(), layout.scale).save(&buffer, "PNG");
    if (kind == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(layout.size);
        svg.setViewBox(QRect(QPoint(), layout.size));
        svg.setTitle(QStringLiteral("Plots"));
        return drawVectors(plots, svg, layout);
    }
    QPdfWriter pdf(&buffer);
    pdf.setCreator(QStringLiteral("Kavrell"));
    pdf.setTitle(QStringLiteral("Plots"));
    pdf.setResolution(72);
    pdf.setPageMargins(QMarginsF());
    pdf.setPageSize(QPageSize(QSizeF(layout.size), QPageSize::Point));
    return drawVectors(plots, pdf, layout);
}

}  // namespace

QString PictureNameFor(const QString& path, const QString& chosenFilter) {
    if (!pictureKind(path).isEmpty()) return path;
    // A name without one of the three endings gets the chosen type's.
    const qsizetype star = chosenFilter.indexOf(QLatin1String("*."));
    const QString ending = star < 0 ? QStringLiteral("png") : chosenFilter.mid(star + 2, 3).toLower();
    return path + QLatin1Char('.') + ending;
}

QSize PictureSizeOf(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2) return {};
    bool okWidth = false, okHeight = false;
    const QSize size(parts[0].trimmed().toInt(&okWidth), parts[1].trimmed().toInt(&okHeight));
    const bool inRange = size.width() >= 50 && size.height() >= 50 && size.width() <= 20000 && size.height() <= 20000;
    return okWidth && okHeight && inRange ? size : QSize();
}

namespace {

// Opens the output first, so that a path that cannot be written is said
// before the drawing; `drawInto` draws the picture of `kind` into memory,
// which is written through the output step, as every file is.
QString writePicture(const QString& path, const std::function<bool(const QString& kind, QBuffer&)>& drawInto) {
    const QString kind = pictureKind(path);
    if (kind.isEmpty()) return QStringLiteral("%1: the picture's name must end in .png, .svg or .pdf").arg(path);
    OutputFile file;
    if (const std::optional<Failure> failure = file.open(nativePath(path))) return failed(path, failure->text);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Dropped unfinished, the file leaves the target as it was.
    if (!drawInto(kind, buffer)) return QStringLiteral("%1: the picture could not be drawn").arg(path);
    file.write(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (const std::optional<Failure> failure = file.finish()) return failed(path, failure->text);
    return {};
}

}  // namespace

QString WritePlotPicture(PlotStack& plots, const QString& path, QSize size) {
    return writePicture(path, [&](const QString& kind, QBuffer& buffer) {
        const PictureLayout layout = layoutFor(plots, size);
        // Reduced for the picture's own width, then again for the window's.
        plots.redraw(layout.plots.width());
        const bool drawn = drawPicture(plots, kind, layout, buffer);
        plots.redraw();
        return drawn;
    });
}

QString WritePainterPicture(const QString& path, QSize size, const QString& title,
                            const std::function<void(QPainter&)>& draw) {
    return writePicture(path, [&](const QString& kind, QBuffer& buffer) {
        if (kind == QLatin1String("png")) {
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            draw(painter);
            painter.end();
            return image.save(&buffer, "PNG");
        }
        if (kind == QLatin1String("svg")) {
            QSvgGenerator svg;
            svg.setOutputDevice(&buffer);
            svg.setSize(size);
            svg.setViewBox(QRect(QPoint(), size));
            svg.setTitle(title);
            QPainter painter(&svg);
            draw(painter);
            return painter.end();
        }
        QPdfWriter pdf(&buffer);
        pdf.setCreator(QStringLiteral("Kavrell"));
        pdf.setTitle(title);
        pdf.setResolution(72);
        pdf.setPageMargins(QMarginsF());
        pdf.setPageSize(QPageSize(QSizeF(size), QPageSize::Point));
        QPainter painter(&pdf);
        draw(painter);
        return painter.end();
    });
}

}  // namespace kavrell::ui
