// SPDX-License-Identifier: GPL-3.0-or-later
// The Map window driven as a person does: Ctrl+M, hover, click, wheel,
// drag, Home, the layers' check boxes, the time range it shares with the
// Plots window, and the pictures it saves.
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "core/decode/decoder.h"
#include "core/derive/record_lookup.h"
#include "core/base/utc_time.h"
#include "tests/ui/gui_support.h"
#include "ui/map/map_window.h"
#include "ui/plots/plots_window.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

// A position report `seconds` after 2017-05-17 21:00:00.
QString ReportLine(int seconds, const QString& position) {
    return Stamp(seconds) + QStringLiteral(",PSAT>APRSON,ARISS,qAR,DB0XYZ:!") + position +
           QStringLiteral("- PSAT W3ADO-1 s#471104");
}

// One pass of reports a minute apart with health frames between them, and
// a second pass an hour later that crosses the antimeridian.
QStringList Passes() {
    QStringList lines;
    const QStringList first = {QStringLiteral("2339.81N/06342.48W"), QStringLiteral("2901.37N/06924.82W"),
                               QStringLiteral("3527.23N/07543.19W")};
    for (int i = 0; i < first.size(); ++i) {
        lines << ReportLine(60 * i, first[i]);
        lines << HealthLine(60 * i + 30);
    }
    lines << ReportLine(3600, QStringLiteral("0000.00N/17000.00E"));
    lines << ReportLine(3660, QStringLiteral("1000.00N/17000.00W"));
    // A report whose position cannot be read.
    lines << ReportLine(3720, QStringLiteral("9100.00N/17000.00W"));
    return lines;
}

void Send(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

void Wheel(QWidget* w, QPointF at, int notches) {
    QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// The longitude and latitude under a pixel of the view.
QPointF PlaceAt(const MapView& v, QPointF pixel) {
    return {v.centre().x() + (pixel.x() - v.width() / 2.0) / v.pixelsPerDegree(),
            v.centre().y() - (pixel.y() - v.height() / 2.0) / v.pixelsPerDegree()};
}

}  // namespace

class MapTest : public QObject {
    Q_OBJECT

    struct Fixture {
        QTemporaryDir dir;
        Window w;
        MapWindow* map = nullptr;

        explicit Fixture(const QStringList& lines = Passes()) {
            OpenLog(w, WriteLog(dir, QStringLiteral("passes.log"), lines));
            w.form.show();
            QApplication::setActiveWindow(&w.form);
            if (!QTest::qWaitForWindowActive(&w.form)) qFatal("the window did not become active");
            QTest::keyClick(&w.form, Qt::Key_M, Qt::ControlModifier);
            map = w.form.mapWindow();
            if (!map) qFatal("Ctrl+M opened no map");
            map->resize(1000, 700);
            map->show();
            QVERIFY2(QTest::qWaitForWindowExposed(map), "map not shown");
            map->view().showAll();
        }
        MapView& view() { return map->view(); }
        QString hoverAt(QPointF pixel) {
            Send(&view(), QEvent::MouseMove, pixel, Qt::NoButton, Qt::NoButton);
            return map->findChild<QLabel*>(QStringLiteral("MapHover"))->text();
        }
    };

private slots:
    void hoverNamesThePositionAndAClickBrowsesToTheNearestRecord() {
        Fixture f;
        QCOMPARE(f.map->layers().positions.size(), std::size_t{5});
        QCOMPARE(f.map->unplacedText(),
                 QStringLiteral("1 position report could not be placed on the map: its position cannot be read."));
        const QPointF second = f.view().toPixel(29 + 1.37 / 60, -(69 + 24.82 / 60));
        const QString text = f.hoverAt(second + QPointF(2, -2));
        QVERIFY2(
            text.startsWith(QStringLiteral("2017-05-17 21:01:00 UTC  29\u00B001.37'N  069\u00B024.82'W  !2901.37N")),
            qPrintable(text));
        QVERIFY(f.hoverAt(QPointF(3, 3)).isEmpty());

        // The browser goes to the health record nearest to 21:01:00, as Go to Record would.
        const int nearest = FindRecord(f.w.ws.HealthRecords, "2017-05-17 21:01:00").record;
        QVERIFY(nearest > 0);
        f.w.setPosition(3);
        Send(&f.view(), QEvent::MouseButtonPress, second, Qt::LeftButton, Qt::LeftButton);
        Send(&f.view(), QEvent::MouseButtonRelease, second, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(f.w.position(), nearest);
    }

    // A ground station's report digipeated by PSAT is no point of the
    // satellite's track: a layer of its own, named by its sender.
    void otherStationsReportsAreALayerOfTheirOwn() {
        QStringList lines = Passes();
        lines << QStringLiteral("20170517210130,DL1ABC-9>APRS,PSAT*,qAR,OH2ABC:!2700.00N/06600.00W-");
        Fixture f(lines);
        QCOMPARE(f.map->layers().positions.size(), std::size_t{5});
        QCOMPARE(f.map->layers().others.size(), std::size_t{1});
        const QPointF at = f.view().toPixel(27, -66);
        const QString text = f.hoverAt(at);
        QVERIFY2(text.startsWith(QStringLiteral("DL1ABC-9 via PSAT  2017-05-17 21:01:30 UTC  27\u00B000.00'N")),
                 qPrintable(text));
        QCheckBox* box = nullptr;
        for (QCheckBox* b : f.map->findChildren<QCheckBox*>())
            if (b->text() == QStringLiteral("&Other stations")) box = b;
        QVERIFY(box);
        box->setChecked(false);
        QVERIFY(f.hoverAt(at + QPointF(1, 0)).isEmpty());
    }

    void wheelZoomsAboutThePointerDragPansAndHomeShowsAll() {
        Fixture f;
        MapView& v = f.view();
        const double fitted = v.pixelsPerDegree();
        const QPointF pointer(300, 200);
        const QPointF under = PlaceAt(v, pointer);
        Wheel(&v, pointer, 2);
        QVERIFY(v.pixelsPerDegree() > fitted * 1.5);
        const QPointF still = PlaceAt(v, pointer);
        QVERIFY(std::abs(still.x() - under.x()) < 1e-6 && std::abs(still.y() - under.y()) < 1e-6);

        const QPointF before = v.centre();
        Send(&v, QEvent::MouseButtonPress, QPointF(400, 300), Qt::LeftButton, Qt::LeftButton);
        Send(&v, QEvent::MouseMove, QPointF(450, 320), Qt::NoButton, Qt::LeftButton);
        Send(&v, QEvent::MouseButtonRelease, QPointF(450, 320), Qt::LeftButton, Qt::NoButton);
        QVERIFY(std::abs((before.x() - v.centre().x()) * v.pixelsPerDegree() - 50) < 1e-6);
        QVERIFY(std::abs((v.centre().y() - before.y()) * v.pixelsPerDegree() - 20) < 1e-6);

        // Zoomed out as far as it goes, the world fills the view.
        Wheel(&v, pointer, -60);
        QCOMPARE(v.pixelsPerDegree(), std::min(v.width() / 360.0, v.height() / 180.0));
        QTest::keyClick(&v, Qt::Key_Home);
        QCOMPARE(v.pixelsPerDegree(), fitted);
    }

    void theMapFollowsThePlotsTimeRangeAndTheirBoxesAreShared() {
        Fixture f;
        QCOMPARE(f.view().visiblePositions(), std::make_pair(0, 5));
        f.w.action("MnuPlots")->trigger();
        PlotsWindow* plots = f.w.form.plotsWindow();
        QVERIFY(plots);
        // Zooming time in the Plots narrows what the map shows.
        const double start = UtcFromTimeText("2017/05/17 21:00:30 UTC")->seconds();
        plots->conductor().setRange(start, start + 60);
        QCOMPARE(f.view().visiblePositions(), std::make_pair(1, 2));
        // Typed in the map's boxes, the Plots show the same range.
        auto* from = f.map->findChild<QLineEdit*>(QStringLiteral("MapFrom"));
        auto* to = f.map->findChild<QLineEdit*>(QStringLiteral("MapTo"));
        QCOMPARE(from->text(), QStringLiteral("2017-05-17 21:00:30"));
        from->setFocus();
        QTest::keyClick(from, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(from, QStringLiteral("2017-05-17 21:59"));
        to->setFocus();
        QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(to, QStringLiteral("2017-05-17 23:00"));
        QTest::keyClick(to, Qt::Key_Return);
        QCOMPARE(plots->conductor().from(), start - 30 + 59 * 60);
        QCOMPARE(f.view().visiblePositions(), std::make_pair(3, 5));
        // A time that is none, left by the focus moving on, is said beside
        // the boxes, and stays said while the pointer moves over the map.
        auto* message = f.map->findChild<QLabel*>(QStringLiteral("MapRangeMessage"));
        QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(to, QStringLiteral("2017-05-17 25:00"));
        from->setFocus();
        QCOMPARE(message->text(), QStringLiteral("\"2017-05-17 25:00\" is not a UTC time (hour 25 is not 0 to 23)"));
        f.hoverAt(f.view().toPixel(0, 170));
        QVERIFY(message->isVisibleTo(f.map));
        QCOMPARE(f.view().visiblePositions(), std::make_pair(3, 5));
        QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(to, QStringLiteral("2017-05-17 22:00:30"));
        QTest::keyClick(to, Qt::Key_Return);
        QVERIFY(message->text().isEmpty());
        QCOMPARE(f.view().visiblePositions(), std::make_pair(3, 4));
    }

    // Bounds typed into either window's boxes go to the one range both
    // show: taken, or refused with the reason beside the boxes. A bound not
    // typed keeps its exact value, milliseconds and all; the other window's
    // boxes show the range as it is.
    void typedBoundsInEitherWindowSetTheSharedRange_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("from");  // a null string: not typed
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("fromOffset");  // seconds after 21:00:00
        QTest::addColumn<double>("toOffset");
        struct Case {
            const char* name;
            const char* from;
            const char* to;
            const char* message;
            double fromOffset, toOffset;
        };
        // The range before: 21:00:00.250 to 22:00:00.750.
        const Case cases[] = {
            {"both", "2017-05-17 21:01", "2017-05-17 21:30:15", "", 60, 1815},
            {"not a time", nullptr, "2017-05-17 25:00",
             "\"2017-05-17 25:00\" is not a UTC time (hour 25 is not 0 to 23)", 0.25, 3600.75},
            {"end before start", nullptr, "2017-05-17 20:59", "The end must be later than the start", 0.25, 3600.75},
            {"only To", nullptr, "2017-05-17 21:30", "", 0.25, 1800},
        };
        for (const char* window : {"Plots", "Map"})
            for (const Case& c : cases)
                QTest::addRow("%s, %s", window, c.name)
                    << QString::fromLatin1(window) << QString::fromLatin1(c.from) << QString::fromLatin1(c.to)
                    << QString::fromLatin1(c.message) << c.fromOffset << c.toOffset;
    }
    void typedBoundsInEitherWindowSetTheSharedRange() {
        QFETCH(QString, window);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QFETCH(double, fromOffset);
        QFETCH(double, toOffset);
        Fixture f;
        f.w.action("MnuPlots")->trigger();
        PlotsWindow* plots = f.w.form.plotsWindow();
        TimeConductor& range = plots->conductor();
        const double start = UtcFromTimeText("2017/05/17 21:00:00 UTC")->seconds();
        range.setRange(start + 0.25, start + 3600.75);
        QWidget* typedIn = window == QStringLiteral("Plots") ? static_cast<QWidget*>(plots) : f.map;
        const auto box = [](QWidget* w, const QString& name) { return w->findChild<QLineEdit*>(name); };
        for (const auto& [bound, text] :
             {std::pair{QStringLiteral("From"), from}, std::pair{QStringLiteral("To"), to}}) {
            if (text.isNull()) continue;
            QLineEdit* b = box(typedIn, window + bound);
            b->setFocus();
            QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(b, text);
            QTest::keyClick(b, Qt::Key_Return);
        }
        auto* label = typedIn->findChild<QLabel*>(window + QStringLiteral("RangeMessage"));
        QCOMPARE(label->isVisibleTo(typedIn) ? label->text() : QString(), message);
        QCOMPARE(range.from(), start + fromOffset);
        QCOMPARE(range.to(), start + toOffset);
        QWidget* other = typedIn == f.map ? static_cast<QWidget*>(plots) : f.map;
        const QString otherName = other == f.map ? QStringLiteral("Map") : QStringLiteral("Plots");
        QCOMPARE(box(other, otherName + QStringLiteral("From"))->text(), TimeConductor::BoundText(range.from()));
        QCOMPARE(box(other, otherName + QStringLiteral("To"))->text(), TimeConductor::BoundText(range.to()));
    }

    void openedBesideZoomedPlotsItKeepsTheirRangeAndALoadShowsAllAgain() {
        QTemporaryDir dir;
        Window w;
        OpenLog(w, WriteLog(dir, QStringLiteral("passes.log"), Passes()));
        w.action("MnuPlots")->trigger();
        PlotsWindow* plots = w.form.plotsWindow();
        const double start = UtcFromTimeText("2017/05/17 21:00:30 UTC")->seconds();
        plots->conductor().setRange(start, start + 60);
        w.action("MnuMap")->trigger();
        MapWindow* map = w.form.mapWindow();
        QCOMPARE(plots->conductor().from(), start);
        QCOMPARE(map->view().visiblePositions(), std::make_pair(1, 2));

        // Without the Plots window: positions of another day, loaded later,
        // are shown with the others.
        Window alone;
        OpenLog(alone, WriteLog(dir, QStringLiteral("passes.log"), Passes()));
        alone.action("MnuMap")->trigger();
        OpenLog(alone,
                WriteLog(dir, QStringLiteral("later.log"),
                         {QStringLiteral("20170520120000,PSAT>APRSON,ARISS:!1000.00S/02000.00E- PSAT W3ADO-1")}));
        QCOMPARE(alone.form.mapWindow()->layers().positions.size(), std::size_t{6});
        QCOMPARE(alone.form.mapWindow()->view().visiblePositions(), std::make_pair(0, 6));
    }

    void aPassAcrossTheAntimeridianIsNotDrawnAcrossTheMap() {
        Fixture f;
        for (auto* box : f.map->findChildren<QCheckBox*>())
            if (box->text() != QStringLiteral("&Reported positions")) box->setChecked(false);
        Wheel(&f.view(), QPointF(500, 300), -60);  // the whole world
        const QImage picture = f.view().grab().toImage();
        // Where a line from 170 E, 0 N to 170 W, 10 N drawn the long way
        // round would run, the map holds no track colour: only sea, land
        // and graticule greys.
        for (double lon = -160; lon <= 160; lon += 1) {
            const QPoint p = f.view().toPixel((170 - lon) / 34, lon).toPoint();
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy)
                    QVERIFY2(picture.pixelColor(p + QPoint(dx, dy)).saturation() < 90,
                             qPrintable(QStringLiteral("track colour at %1").arg(lon)));
        }
        // The pass itself is drawn, at both edges.
        const QPoint east = f.view().toPixel(2.5, 175).toPoint(), west = f.view().toPixel(7.5, -175).toPoint();
        int coloured = 0;
        for (const QPoint p : {east, west})
            for (int dx = -2; dx <= 2; ++dx)
                for (int dy = -2; dy <= 2; ++dy) coloured += picture.pixelColor(p + QPoint(dx, dy)).saturation() >= 90;
        QVERIFY(coloured >= 2);
    }

    void aLongTrackIsDrawnWithinTheViewWhileItMovesAndAtRest() {
        // Reports 5 s apart (twelve days, within the month of the stamps),
        // the track circling the earth (and crossing the antimeridian) many
        // times: more than are drawn smooth, and more than twice the
        // positions drawn while the view moves, so that moving it thins the
        // track to every other position.
        constexpr int kReports = 210000;
        QStringList lines;
        for (int i = 0; i < kReports; ++i) {
            const double lon = std::fmod(i * 7.3, 360.0) - 180, lat = 60 * std::sin(i / 9.0);
            const auto field = [](double v, int width, char positive, char negative) {
                const int hundredths = static_cast<int>(std::lround(std::abs(v) * 6000));
                return QStringLiteral("%1%2.%3%4")
                    .arg(hundredths / 6000, width, 10, QLatin1Char('0'))
                    .arg(hundredths % 6000 / 100, 2, 10, QLatin1Char('0'))
                    .arg(hundredths % 100, 2, 10, QLatin1Char('0'))
                    .arg(QLatin1Char(v < 0 ? negative : positive));
            };
            lines << ReportLine(5 * i, field(lat, 2, 'N', 'S') + QLatin1Char('/') + field(lon, 3, 'E', 'W'));
        }
        QTemporaryDir dir;
        Window w;
        OpenLog(w, WriteLog(dir, QStringLiteral("long.log"), lines));
        w.action("MnuMap")->trigger();
        MapWindow* map = w.form.mapWindow();
        QVERIFY(map);
        map->resize(900, 600);
        map->show();
        QVERIFY(QTest::qWaitForWindowExposed(map));
        MapView& v = map->view();
        QCOMPARE(v.visiblePositions(), std::make_pair(0, kReports));
        const auto trackPixels = [](const QImage& image) {
            int coloured = 0;
            for (int y = 0; y < image.height(); y += 3)
                for (int x = 0; x < image.width(); x += 3) coloured += image.pixelColor(x, y).saturation() >= 90;
            return coloured;
        };
        // Zoomed in at the edges and corners of the view, where lines leave it.
        for (const QPointF at : {QPointF(0, 0), QPointF(v.width() - 1, v.height() - 1), QPointF(v.width() / 2.0, 1)}) {
            Wheel(&v, at, 8);
            // Drawn quickly while it moves (the view rests only once the
            // event loop runs again) ...
            const QImage moving = v.grab().toImage();
            QVERIFY2(trackPixels(moving) > 100,
                     qPrintable(QStringLiteral("%1 track pixels while moving").arg(trackPixels(moving))));
            // ... and in full once it rests: another picture.
            QImage rest;
            QTRY_VERIFY((rest = v.grab().toImage()) != moving);
            QVERIFY2(trackPixels(rest) > 100,
                     qPrintable(QStringLiteral("%1 track pixels at rest").arg(trackPixels(rest))));
            Wheel(&v, at, -8);
        }
    }

    // Positions a live session appends are taken in where the map stands:
    // grown by them inside a pass and across the antimeridian, the map
    // draws what a map opened afresh over the same positions draws.
    void appendedPositionsAreDrawnAsByAMapOpenedAfresh() {
        const QStringList lines = Passes();
        Workspace ws;
        const auto decode = [&ws, &lines](int from, int n) {
            for (const QString& line : lines.mid(from, n)) DecodeLine(ws, line.toStdString());
        };
        decode(0, 2);
        TimeConductor grownRange, freshRange;
        MapWindow grown(ws, grownRange);
        for (const auto& [from, n] : {std::pair{2, 3}, std::pair{5, 2}, std::pair{7, 2}}) {
            decode(from, n);
            grown.positionsAppended();
        }
        MapWindow fresh(ws, freshRange);
        grownRange.showAll();  // it moved along with the newest position; all, as the fresh map shows
        QCOMPARE(grown.layers().positions.size(), std::size_t{5});
        QCOMPARE(grown.unplacedText(), fresh.unplacedText());
        for (MapWindow* w : {&grown, &fresh}) {
            w->resize(800, 500);
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
            w->view().showAll();
        }
        QCOMPARE(grown.view().visiblePositions(), fresh.view().visiblePositions());
        const auto picture = [](MapView& v) {
            QImage image(QSize(640, 400), QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            v.paintMap(painter, image.size());
            return image;
        };
        QCOMPARE(picture(grown.view()), picture(fresh.view()));
    }

    void exportMapDataWritesTheFileOfTheChosenType() {
        Fixture f;
        QTemporaryDir dir;
        const QString named = dir.filePath(QStringLiteral("passes"));
        f.w.form.askSavePath = [&](const QString&, const QString& filter, QString* chosen) {
            *chosen = filter.split(QStringLiteral(";;")).at(1);  // KML
            return named;
        };
        f.w.action("MnuExportMapData")->trigger();
        QFile kml(named + QStringLiteral(".kml"));
        QVERIFY(kml.open(QIODevice::ReadOnly));
        const QByteArray text = kml.readAll();
        QVERIFY(text.startsWith("<?xml") && text.contains("<kml") && text.contains("-69.41367,29.02283"));
        QCOMPARE(f.w.platform.messages.back().text,
                 named + QStringLiteral(".kml has been written.\r\n1 position report could not be placed on the map: "
                                        "its position cannot be read."));
        // A name with its own ending keeps it; a folder that is not there is said.
        f.w.form.askSavePath = [&](const QString&, const QString&, QString*) {
            return dir.filePath(QStringLiteral("no/such/passes.gpx"));
        };
        f.w.action("MnuExportMapData")->trigger();
        QCOMPARE(f.w.platform.messages.back().icon, MessageIcon::Error);
        QVERIFY(f.w.platform.messages.back().text.startsWith(dir.filePath(QStringLiteral("no/such/passes.gpx: "))));
    }

    // A name that is a loaded file, by any spelling, is refused with the
    // reason, as the command line refuses it; the file stays as it was.
    // Every load counts, not only the last: a text log loaded before, and
    // the first file of a SatNOGS batch.
    void exportMapDataRefusesToReplaceALoadedFile() {
        Fixture f;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString log = WriteLog(dir, QStringLiteral("track.kml"), Passes());
        OpenLog(f.w, log);
        const QString sat = dir.filePath(QStringLiteral("in-sat.json")), other = dir.filePath(QStringLiteral("b.json"));
        for (const QString& copy : {sat, other})
            QVERIFY(QFile::copy(QStringLiteral(KAVRELL_SAMPLES_DIR "/archive-satnogs.json"), copy));
        f.w.platform.satnogsFiles = {sat, other};
        f.w.action("MnuOpenSatnogsFrames")->trigger();
        QCOMPARE(ToQString(f.w.ws.CurrentFile), other);
        const auto contents = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray logBefore = contents(log), satBefore = contents(sat);
        QVERIFY(!logBefore.isEmpty() && !satBefore.isEmpty());

        const struct {
            QString typed;
            QString loaded;
        } cases[] = {
            {sat, sat},
            {dir.filePath(QStringLiteral("sub/../in-sat.json")), sat},
            {log, log},
            {other, other},
        };
        for (const auto& c : cases) {
            f.w.form.askSavePath = [&](const QString&, const QString&, QString*) { return c.typed; };
            const std::size_t messages = f.w.platform.messages.size();
            f.w.action("MnuExportMapData")->trigger();
            QCOMPARE(f.w.platform.messages.size(), messages + 1);
            const Message& said = f.w.platform.messages.back();
            QCOMPARE(said.icon, MessageIcon::Error);
            QCOMPARE(said.title, QStringLiteral("Export Map Data"));
            QCOMPARE(said.text, QStringLiteral("The map data was not written: %1 names a file that this run reads "
                                               "(%2); it would be destroyed.")
                                    .arg(c.typed, c.loaded));
        }
        QCOMPARE(contents(log), logBefore);
        QCOMPARE(contents(sat), satBefore);
        // Any other name is written.
        f.w.form.askSavePath = [&](const QString&, const QString&, QString*) {
            return dir.filePath(QStringLiteral("out.json"));
        };
        f.w.action("MnuExportMapData")->trigger();
        QCOMPARE(f.w.platform.messages.back().icon, MessageIcon::Information);
        QVERIFY(contents(dir.filePath(QStringLiteral("out.json"))).contains("FeatureCollection"));
    }

    void picturesAreWrittenAsPngSvgAndPdf() {
        Fixture f;
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("map.png"));
        QCOMPARE(f.map->savePicture(png, QSize(640, 400)), QString());
        QCOMPARE(QImage(png).size(), QSize(640, 400));
        const QString svg = dir.filePath(QStringLiteral("map.svg"));
        QCOMPARE(f.map->savePicture(svg, QSize(640, 400)), QString());
        QFile s(svg);
        QVERIFY(s.open(QIODevice::ReadOnly) && s.readAll().contains("<svg"));
        const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
        QCOMPARE(f.map->savePicture(pdf, QSize(640, 400)), QString());
        QFile p(pdf);
        QVERIFY(p.open(QIODevice::ReadOnly) && p.read(5) == "%PDF-");
        QVERIFY(f.map->savePicture(dir.filePath(QStringLiteral("map.gif")), QSize(640, 400))
                    .endsWith(QStringLiteral("must end in .png, .svg or .pdf")));
        QVERIFY(!f.map->savePicture(dir.filePath(QStringLiteral("no/such/map.png")), QSize(640, 400)).isEmpty());
    }
};

QTEST_MAIN(MapTest)
#include "map_test.moc"
