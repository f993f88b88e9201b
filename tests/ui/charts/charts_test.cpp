// SPDX-License-Identifier: GPL-3.0-or-later
// The three charts: history chart rows, labels, axis divisions, title and
// form; the solar chart for WOD rates 1 and 2; the latitude and longitude
// charts from SatPositionList.
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QtTest>
#include <numeric>

#include "core/decode/decoder.h"
#include "tests/ui/gui_support.h"
#include "ui/charts/history_chart.h"

#include <qcustomplot.h>

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

// Lines are converted with ToCp1252 and decoded into the workspace in the order given.
void Decode(Workspace& ws, const QStringList& lines) {
    for (const QString& l : lines) {
        DecodeLine(ws, ToCp1252(l));
    }
}

// A SatPositionList entry laid out as the KISS reader writes it, with the
// 27-character time text: predicted fields at 36 and 46, reported at 62 and 69.
std::string SatEntry(const QString& hhmm, const QString& satLat, const QString& satLong, const QString& posLat,
                     const QString& posLong, bool shortTime = false) {
    // Worked columns: "2017/05/17 21:05:00 UTC" is 23 characters and four blanks make 27. " |  Sat
    // " brings the text to 35, so a 7-character latitude fills columns 36–42. After three blanks
    // the longitude fills 46–52. Padding to 61 puts the reported latitude at 62–65 and the
    // longitude at 69–73.
    QString e = QStringLiteral("2017/05/17 %1:00 UTC    ").arg(hhmm);           // 27 characters
    e += QStringLiteral(" |  Sat ");                                            // to column 35
    e += satLat + QStringLiteral("   ") + satLong + QStringLiteral(" | Pos ");  // 36-42, 46-52
    e = e.leftJustified(61, QLatin1Char(' '));
    e += posLat + QStringLiteral("   ") + posLong;  // 62-65, 69-73
    // The 23-character time form ("2017/05/17 21:05:00 UTC") moves every field 4 columns earlier.
    if (shortTime) e.remove(23, 4);
    return ToCp1252(e);
}

}  // namespace

class ChartsTest : public QObject {
    Q_OBJECT
private slots:
    // The expected divisions equal rows / 30 rounded half to even: 44 gives 1.47, so 1; 45 gives
    // 1.5, so 2; 75 gives 2.5, so 2; 76 gives 2.53, so 3; 300 gives 10. Up to 30 rows the axis
    // stays automatic. Row n of HealthLine is 21:00:00 plus n seconds, so row 75 reads 21:01:15,
    // and above 300 rows the labels turn to dates.
    void historyAxisAndLabels_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("divisions");
        QTest::addColumn<QString>("lastLabel");
        QTest::newRow("30 rows: automatic") << 30 << false << 1 << QStringLiteral("21:00:30");
        QTest::newRow("31 rows: every row") << 31 << true << 1 << QStringLiteral("21:00:31");
        QTest::newRow("44 rows") << 44 << true << 1 << QStringLiteral("21:00:44");
        QTest::newRow("45 rows: every second") << 45 << true << 2 << QStringLiteral("21:00:45");
        QTest::newRow("75 rows: half to even") << 75 << true << 2 << QStringLiteral("21:01:15");
        QTest::newRow("76 rows") << 76 << true << 3 << QStringLiteral("21:01:16");
        QTest::newRow("300 rows: times of day") << 300 << true << 10 << QStringLiteral("21:05:00");
        QTest::newRow("301 rows: dates") << 301 << true << 10 << QStringLiteral("2017/05/17");
    }
    // The second labelled row is 1 + divisions: labels start at row 1 and then step by the
    // division count.
    void historyAxisAndLabels() {
        QFETCH(int, rows);
        QFETCH(bool, manual);
        QFETCH(int, divisions);
        QFETCH(QString, lastLabel);
        Workspace ws;
        Decode(ws, Lines(rows, HealthLine));
        Chart chart;
        QGroupBox frame;
        PlotChannel(chart, frame, ws, Channel::BatteryVolts, true);
        QCOMPARE(chart.rowCount(), rows);
        QCOMPARE(chart.axisManual(), manual);
        if (manual) {
            QCOMPARE(chart.divisionsPerLabel(), divisions);
            QCOMPARE(chart.divisionsPerTick(), divisions);
        }
        QCOMPARE(chart.rowLabel(rows), lastLabel);
        // The first HealthLine's battery voltage appears as 7.01 in row 1, column 1, whatever the
        // row count.
        QCOMPARE(*chart.cell(1, 1), 7.01);
        if (manual) QCOMPARE(chart.labelledRows().at(1), 1 + divisions);
    }

    // A short chart labels every row, whatever an earlier, larger drawing set.
    void historyLabelsEveryRowOfAShortChartAfterALargeOne() {
        Workspace ws;
        Chart chart;
        QGroupBox frame;
        Decode(ws, Lines(600, HealthLine));
        PlotChannel(chart, frame, ws, Channel::BatteryVolts, true);
        QCOMPARE(chart.divisionsPerLabel(), 20);
        ws.ClearRecords();
        Decode(ws, Lines(24, HealthLine));
        PlotChannel(chart, frame, ws, Channel::BatteryVolts, true);
        QCOMPARE(chart.rowCount(), 24);
        QVERIFY(!chart.axisManual());
        std::vector<int> every(24);
        std::iota(every.begin(), every.end(), 1);
        QCOMPARE(chart.labelledRows(), every);
    }

    // Without a time, a row is labelled by its number, so row 1 reads "1". This holds for the
    // health channel and for the Psk channel alike.
    void historyLabelsWithoutTime() {
        Workspace ws;
        // Lines without a stamp store records with an empty time text; a Psk
        // time of blanks only counts as empty too.
        Decode(ws, {QStringLiteral("PSAT>APRSON:T#001,812,048,160,185,125,00100100"),
                    QStringLiteral("W3ADO-5 beacon B 7 62 60 795 246 +13")});
        Chart chart;
        QGroupBox frame;
        PlotChannel(chart, frame, ws, Channel::BatteryVolts, true);
        QCOMPARE(chart.rowLabel(1), QStringLiteral("1"));
        PlotChannel(chart, frame, ws, Channel::PskFrame, true);
        QCOMPARE(chart.rowLabel(1), QStringLiteral("1"));
        // The Psk record's frame value of 7 is still plotted even though its time is empty.
        QCOMPARE(*chart.cell(1, 1), 7.0);
    }

    // Health channels end in their unit in brackets after two blanks, and a blank unit still gives
    // "[ ]". The CPU and Psk channels give their caption alone.
    void historyTitles_data() {
        QTest::addColumn<Channel>("channel");
        QTest::addColumn<QString>("title");
        QTest::newRow("health, unit of one blank") << Channel::HealthFrame << QStringLiteral("frame number  [ ]");
        QTest::newRow("health") << Channel::BatteryVolts << QStringLiteral("Battery Volts  [V]");
        QTest::newRow("cpu: caption alone") << Channel::WodRate << QStringLiteral("WOD rate");
        QTest::newRow("psk: caption alone") << Channel::AgcOperation << QStringLiteral("AGC operation");
    }
    void historyTitles() {
        QFETCH(Channel, channel);
        QFETCH(QString, title);
        QCOMPARE(HistoryTitle(channel), title);
    }

    // "B" switches between bars and a line over the same rows; the spare
    // channel changes only the form.
    void barLineToggle() {
        Window w;
        w.paste(Lines(12, HealthLine));
        Chart* history = w.chart("MSChart1");
        QCheckBox* bars = w.get<QCheckBox>("Check1");
        QVERIFY(bars->isChecked());
        const struct {
            Chart::Kind kind;
            int penWidth;
        } expected[] = {{Chart::Kind::Line, 30}, {Chart::Kind::Bar, 1}};
        for (const auto& e : expected) {
            bars->click();
            QCOMPARE(history->kind(), e.kind);
            QCOMPARE(history->penWidth(1), e.penWidth);
            QCOMPARE(history->rowCount(), 12);
            QCOMPARE(history->rowLabel(12), QStringLiteral("21:00:12"));
        }
        QGroupBox frame(QStringLiteral("kept"));
        // Plotting Channel::Dummy with false switches the form to a line. It leaves the frame's
        // title and the 12 rows from before untouched.
        PlotChannel(*history, frame, w.ws, Channel::Dummy, false);
        QCOMPARE(history->kind(), Chart::Kind::Line);
        QCOMPARE(frame.title(), QStringLiteral("kept"));
        QCOMPARE(history->rowCount(), 12);
    }

    // The rows depend on the WOD rate, not on how many letters a record has. Rate 1 gives 24 rows
    // and rate 2 gives 12, and both run to a last label of "60". The first label is 60 / rows: 2.5
    // or 5. The letters are read three to a row, so row 12, column 3 is the (12 - 1) × 3 + 3 =
    // 36th letter.
    void solarChartFollowsWodRate() {
        Window w;
        const QString upper36 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJ");
        w.paste({CpuLine(1, 1, QStringLiteral("Aa[") + upper36.mid(3)), CpuLine(2, 2, upper36 + upper36),
                 CpuLine(3, 3, QStringLiteral("ZZZ"))});
        // "Option10(10)" is the button that shows the solar chart.
        w.get<QRadioButton>("Option10(10)")->click();
        Chart* solar = w.chart("MSChart2");
        const struct {
            int position, rows;
            QString firstLabel;
        } cases[] = {{1, 24, QStringLiteral("2.5")}, {2, 12, QStringLiteral("5")}};
        for (const auto& c : cases) {
            // setPosition moves to the record of that number, and its WOD rate picks the drawing.
            w.setPosition(c.position);
            QCOMPARE(solar->rowCount(), c.rows);
            QCOMPARE(solar->kind(), Chart::Kind::Line);
            QCOMPARE(solar->rowLabel(1), c.firstLabel);
            QCOMPARE(solar->rowLabel(c.rows), QStringLiteral("60"));
            QCOMPARE(solar->legendText(1), QStringLiteral("x"));
            QCOMPARE(solar->seriesColor(3), QColor(34, 139, 34));
        }
        w.setPosition(1);
        // Row 1 holds "A", "a" and "[", which become 1, -1 and 0.
        QCOMPARE((std::vector{*solar->cell(1, 1), *solar->cell(1, 2), *solar->cell(1, 3)}),
                 (std::vector{1.0, -1.0, 0.0}));
        QCOMPARE(*solar->cell(12, 3), 10.0);   // the 36th letter, "J"
        QCOMPARE(*solar->cell(13, 1), -31.0);  // the frame's final "!" is read as a letter
        QCOMPARE(*solar->cell(13, 2), 0.0);    // beyond the end of the piece
        QCOMPARE(*solar->cell(24, 3), 0.0);
        w.setPosition(3);  // WOD rate 3 leaves the drawing of record 1
        QCOMPARE(solar->rowCount(), 24);
        QCOMPARE(*solar->cell(1, 2), -1.0);
    }

    // Every row label of the solar chart is on its axis, "60" included,
    // upright when they do not fit side by side.
    void solarChartLabelsEveryRow() {
        Window w;
        w.form.show();
        const QString letters(72, QLatin1Char('A'));
        w.paste({CpuLine(1, 1, letters), CpuLine(2, 2, letters)});
        QTest::mouseClick(w.get<QRadioButton>("Option10(10)"), Qt::LeftButton);
        Chart* solar = w.chart("MSChart2");
        for (const int position : {1, 2}) {
            w.setPosition(position);
            // Rendering builds the ticker's labels for the current size before they are read.
            solar->render();
            const int rows = solar->rowCount();
            std::vector<int> all(static_cast<std::size_t>(rows));
            std::iota(all.begin(), all.end(), 1);
            QCOMPARE(solar->labelledRows(), all);
            const auto ticker = solar->plot()->xAxis->ticker().dynamicCast<QCPAxisTickerText>();
            QVERIFY(ticker);
            QStringList shown;
            for (const QString& label : ticker->ticks())
                if (!label.isEmpty()) shown << label;
            QCOMPARE(shown.size(), rows);
            QCOMPARE(shown.last(), QStringLiteral("60"));
        }
    }

    // Four entries cover a northern and eastern position, a southern and western one (negative
    // values), one with fields that are not numbers, and one in the short time form. The third and
    // fourth give no values in either column. The fourth reads nothing at the fixed columns
    // although its texts match the first entry, yet its time label still reads 21:08.
    void positionCharts() {
        Window w;
        Chart* chart = w.chart("MSChart3");
        // A click on an empty list draws nothing at all, not even an empty row.
        w.get<QRadioButton>("Option1")->click();  // empty list: nothing drawn
        QCOMPARE(chart->rowCount(), 0);

        w.ws.SatPositionList.append(SatEntry(QStringLiteral("21:05"), QStringLiteral("40.35 N"),
                                             QStringLiteral("14.26 E"), QStringLiteral("41 N"),
                                             QStringLiteral("015 E")));
        w.ws.SatPositionList.append(SatEntry(QStringLiteral("21:06"), QStringLiteral("12.50 S"),
                                             QStringLiteral("99.10 W"), QStringLiteral("12 S"),
                                             QStringLiteral("099 W")));
        w.ws.SatPositionList.append(SatEntry(QStringLiteral("21:07"), QStringLiteral("0000000"),
                                             QStringLiteral("0000000"), QStringLiteral("00 n"),
                                             QStringLiteral("000 x")));
        w.ws.SatPositionList.append(SatEntry(QStringLiteral("21:08"), QStringLiteral("40.35 N"),
                                             QStringLiteral("14.26 E"), QStringLiteral("41 N"), QStringLiteral("015 E"),
                                             true));
        struct Case {
            const char* option;
            QString legend1, legend2;
            QColor color2;
            std::vector<std::optional<double>> predicted, reported;
        };
        const Case cases[] = {
            {"Option1",
             QStringLiteral("Sat Lat"),
             QStringLiteral("Pos_Lat"),
             QColor(0, 206, 209),
             {40.35, -12.5, {}, {}},
             {41.0, -12.0, {}, {}}},
            {"Option2",
             QStringLiteral("Sat Long"),
             QStringLiteral("Pos_Long"),
             QColor(176, 48, 96),
             {14.26, -99.1, {}, {}},
             {15.0, -99.0, {}, {}}},
        };
        for (const Case& c : cases) {
            w.get<QRadioButton>(c.option)->click();
            QCOMPARE(chart->rowCount(), 4);
            QCOMPARE(chart->legendText(1), c.legend1);
            QCOMPARE(chart->legendText(2), c.legend2);
            QCOMPARE(chart->seriesColor(2), c.color2);
            for (int row = 1; row <= 4; ++row) {
                // cell returns an empty optional where an entry gives no value, and that is what
                // the {} entries of the case table expect.
                QCOMPARE(chart->cell(row, 1), c.predicted[static_cast<std::size_t>(row - 1)]);
                QCOMPARE(chart->cell(row, 2), c.reported[static_cast<std::size_t>(row - 1)]);
            }
            QCOMPARE(chart->rowLabel(1), QStringLiteral("21:05"));
            QCOMPARE(chart->rowLabel(4), QStringLiteral("21:08"));
            QVERIFY(!chart->axisManual());
        }
    }

    // The expected divisions equal entries / 40 rounded: 41 gives 1.03, so 1; 60 gives 1.5, so 2;
    // 101 gives 2.53, so 3. Up to 40 entries the axis stays automatic.
    void positionAxisDensity_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("manual");
        QTest::addColumn<int>("divisions");
        QTest::newRow("40: automatic") << 40 << false << 0;
        QTest::newRow("41: every row") << 41 << true << 1;
        QTest::newRow("60: every second row") << 60 << true << 2;
        QTest::newRow("101") << 101 << true << 3;
    }
    void positionAxisDensity() {
        QFETCH(int, entries);
        QFETCH(bool, manual);
        QFETCH(int, divisions);
        Window w;
        for (int i = 0; i < entries; ++i)
            w.ws.SatPositionList.append(SatEntry(QStringLiteral("21:10"), QStringLiteral("40.35 N"),
                                                 QStringLiteral("14.26 E"), QStringLiteral("41 N"),
                                                 QStringLiteral("015 E")));
        w.get<QRadioButton>("Option2")->click();
        Chart* chart = w.chart("MSChart3");
        QCOMPARE(chart->rowCount(), entries);
        QCOMPARE(chart->axisManual(), manual);
        if (manual) QCOMPARE(chart->divisionsPerLabel(), divisions);
    }

    // The same rows in the same form give the same picture, whether drawn
    // by the refresh after a load or by clicking "B" twice.
    void denseHistoryLooksTheSameHoweverReached() {
        QTemporaryDir dir;
        const QString path = WriteLog(dir, QStringLiteral("dense.log"), Lines(600000, HealthLine));
        Window w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        OpenLog(w, path);
        QCoreApplication::processEvents();
        Chart* history = w.chart("MSChart1");
        const QImage afterLoad = history->grab().toImage();
        auto* bars = w.get<QCheckBox>("Check1");
        QTest::mouseClick(bars, Qt::LeftButton);
        QCoreApplication::processEvents();
        QTest::mouseClick(bars, Qt::LeftButton);
        QCoreApplication::processEvents();
        const QImage afterClicks = history->grab().toImage();
        QCOMPARE(afterClicks, afterLoad);
        // Every pixel column holds bars (all values lie between 7 and 10):
        // the bars are one solid block, not a few bars with gaps between.
        QCPAxis* x = history->plot()->xAxis;
        // The height of value 1.0 lies inside every bar, since all values are between 7 and 10. A
        // column in the bar colour at that height holds a bar.
        const int y = static_cast<int>(history->plot()->yAxis->coordToPixel(1.0));
        // One pixel in from each end of the first and last rows keeps the check off the axis
        // edges.
        const int first = static_cast<int>(x->coordToPixel(1.0)) + 1;
        const int last = static_cast<int>(x->coordToPixel(600000.0)) - 1;
        // More than 300 columns are needed, so the check covers a wide stretch of the plot.
        QVERIFY(last - first > 300);
        for (int column = first; column <= last; ++column)
            if (afterLoad.pixelColor(QPoint(column, y) * afterLoad.devicePixelRatio()) != QColor(70, 130, 180))
                QFAIL(qPrintable(QStringLiteral("no bar in pixel column %1").arg(column)));
    }

    // On a 600-pixel-wide chart, 200000 rows are drawn as fewer than 5000 points. The value range
    // still runs from the single -3 to the single 99, so neither spike is lost. The cell keeps its
    // 99 after drawing, which shows that the stored rows are not thinned.
    void manyRowsAreDrawnByTheirExtremes() {
        // 200000 rows: every row is kept, but the drawing gathers them per
        // pixel column; a single spike up and one down must still show.
        Chart chart;
        chart.resize(600, 300);
        chart.setRowCount(200000);
        for (int r = 1; r <= 200000; ++r) chart.setCell(r, 1, 5.0);
        chart.setCell(123457, 1, 99.0);
        chart.setCell(7, 1, -3.0);
        for (const Chart::Kind kind : {Chart::Kind::Bar, Chart::Kind::Line}) {
            chart.setKind(kind);
            chart.render();
            QCPAbstractPlottable* drawn = chart.plot()->plottable(0);
            QVERIFY(drawn->interface1D()->dataCount() < 5000);
            bool found = false;
            const QCPRange values = drawn->getValueRange(found);
            QVERIFY(found);
            QCOMPARE(values.lower, -3.0);
            QCOMPARE(values.upper, 99.0);
            QCOMPARE(chart.cell(123457, 1), Chart::Cell(99.0));
        }
    }
};

// QTEST_MAIN makes a full application, which the widgets, forms and window grabs of these tests
// require.
QTEST_MAIN(ChartsTest)
#include "charts_test.moc"
