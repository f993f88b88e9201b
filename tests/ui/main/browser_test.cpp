// SPDX-License-Identifier: GPL-3.0-or-later
// Channel choice and record browser of the real main window: the refresh
// after a load, the positions it moves through, choosing a channel, a group
// without records and stores beyond the old 16-bit range.
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QtTest>

#include "tests/ui/gui_support.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

class BrowserTest : public QObject {
    Q_OBJECT

    // Every box white but k's, which is light yellow.
    static void checkOnlyChosen(Window& w, int k) {
        for (int j = 0; j < kChannelCount; ++j) {
            if (j == 14) continue;
            QCOMPARE(w.boxColor(j), j == k ? QColor(255, 255, 192) : QColor(Qt::white));
        }
    }

private slots:
    void sampleLogEndsWithBatteryVoltsChosen() {
        const QString path = QStringLiteral(KAVRELL_SAMPLES_DIR "/sample.log");
        if (!QFile::exists(path)) QSKIP("samples/sample.log not generated");
        Window w;
        OpenLog(w, path);
        const int health = w.ws.HealthCount();
        QVERIFY(health > 30);
        QCOMPARE(w.ws.SelectedChannel, Channel::BatteryVolts);
        checkOnlyChosen(w, 1);
        for (int k = 0; k < kChannelCount; ++k)
            if (k != 14) QVERIFY(!w.get<QRadioButton>(QStringLiteral("Option10(%1)").arg(k).toLatin1())->isChecked());
        QCOMPARE(w.text("Label9"), QStringLiteral("1/%1").arg(health));
        QCOMPARE(w.text("Label6"), ToQString(w.ws.HealthRecords.timeText(1)));
        QCOMPARE(w.text("Label1"), ToQString(w.ws.HealthRecords.frameText(1)));
        QCOMPARE(w.text("Label5"), ToQString(w.ws.HealthRecords.digipeaterText(1)));
        QCOMPARE(w.text("Label15"), ToQString(w.ws.StatisticsLine()));
        QCOMPARE(w.text("Label3"), QStringLiteral("2017/05/17 -> 2017/05/17"));
        QCOMPARE(w.get<QGroupBox>("Frame1")->title(), QStringLiteral("Battery Volts  [V]"));
        Chart* history = w.chart("MSChart1");
        QCOMPARE(history->rowCount(), health);
        QCOMPARE(history->kind(), Chart::Kind::Bar);
        QCOMPARE(history->rowLabel(1), ToQString(w.ws.HealthRecords.timeText(1)).mid(11, 8));
        QVERIFY(history->axisManual());
        QCOMPARE(history->divisionsPerLabel(), RoundHalfEven(health / 30.0));
    }

    // The refresh passes through channels 15 and 6 on its way to channel 1:
    // with 90 Psk records and only 10 Health records, channel 1's chart still
    // labels each of its rows.
    void refreshLabelsEveryRowOfAShortHealthChart() {
        Window w;
        w.paste(Lines(10, HealthLine) + Lines(90, PskLine, 101));
        Chart* history = w.chart("MSChart1");
        QCOMPARE(w.ws.SelectedChannel, Channel::BatteryVolts);
        QCOMPARE(history->rowCount(), 10);
        QVERIFY(!history->axisManual());
        QCOMPARE(history->labelledRows().size(), std::size_t{10});
    }

    // 12 Health, 3 Cpu and 5 Psk records with the browser at 8: the Psk step
    // moves it to 5, the Cpu step to 3, and each panel shows its own record.
    void refreshMovesThePositionDownGroupByGroup() {
        Window w;
        w.setPosition(8);
        w.paste(Lines(12, HealthLine) + Lines(3, [](int i) { return CpuLine(i, 1, QStringLiteral("ABC")); }) +
                Lines(5, PskLine, 101));
        QCOMPARE(w.position(), 3);
        QCOMPARE(w.text("Label9"), QStringLiteral("3/12"));
        QCOMPARE(w.value(Channel::PskFrame), QStringLiteral("105"));      // Psk record 5
        QCOMPARE(w.value(Channel::OrbitNumber), QStringLiteral("4703"));  // Cpu record 3: orbit number
        QCOMPARE(w.value(Channel::HealthFrame), QStringLiteral("3"));     // Health record 3: frame number
        QCOMPARE(w.value(Channel::BatteryVolts), QStringLiteral("7.03"));
        QCOMPARE(w.value(Channel::TempMinusZ), QStringLiteral("337.1"));    // Temp -Z of raw 160, one decimal
        QCOMPARE(w.value(Channel::AgcOperation), QStringLiteral("-85.2"));  // AGC of raw 60
        QCOMPARE(w.ws.SelectedChannel, Channel::BatteryVolts);
        checkOnlyChosen(w, 1);
        QCOMPARE(w.text("Label5"), QStringLiteral("PSAT  Digipeater ON"));
    }

    void choosingAChannelOfTheShownGroupKeepsThePanel() {
        Window w;
        w.paste(Lines(12, HealthLine));
        w.setPosition(3);
        QCOMPARE(w.text("Label9"), QStringLiteral("3/12"));
        w.get<QRadioButton>("Option10(2)")->click();
        QCOMPARE(w.ws.SelectedChannel, Channel::SystemCurrent);
        QCOMPARE(w.text("Label9"), QStringLiteral("12"));  // the count alone until the position moves
        QCOMPARE(w.value(Channel::HealthFrame), QStringLiteral("3"));
        QCOMPARE(w.get<QGroupBox>("Frame1")->title(), QStringLiteral("System Curr  [mA]"));
        checkOnlyChosen(w, 2);
        w.setPosition(4);
        QCOMPARE(w.text("Label9"), QStringLiteral("4/12"));
        QCOMPARE(w.value(Channel::HealthFrame), QStringLiteral("4"));
    }

    // A group without records: the browser stays at 1 and cannot move, and
    // its panel shows empty boxes, not the values of an earlier load.
    void groupWithoutRecordsShowsNothing() {
        Window w;
        w.paste(Lines(5, HealthLine) + Lines(2, [](int i) { return CpuLine(i, 2, QStringLiteral("ABC")); }));
        w.paste(Lines(4, PskLine));  // a new load: no Health and no Cpu records
        QCOMPARE(w.ws.HealthCount(), 0);
        QCOMPARE(w.text("Label9"), QStringLiteral("0"));
        QVERIFY(!w.get<QScrollBar>("HScroll1")->isEnabled());
        QCOMPARE(w.position(), 1);
        QCOMPARE(w.value(Channel::HealthFrame), QString());
        QCOMPARE(w.value(Channel::BatteryVolts), QString());
        QCOMPARE(w.value(Channel::OrbitNumber), QString());
        QCOMPARE(w.value(Channel::PskFrame), QStringLiteral("1"));
        QCOMPARE(w.text("Label1"), PskLine(1).mid(15));  // the Psk step showed its record 1
        QCOMPARE(w.chart("MSChart1")->rowCount(), 0);
        w.get<QRadioButton>("Option10(16)")->click();
        QVERIFY(w.get<QScrollBar>("HScroll1")->isEnabled());
        QCOMPARE(w.text("Label9"), QStringLiteral("4"));
    }

    // A load without CPU records leaves nothing of the earlier CPU frame:
    // not its solar chart, nor its frame, time and digipeater lines.
    void aLoadWithoutCpuRecordsEmptiesWhatTheCpuFrameShowed() {
        Window w;
        const auto cpu = [](int i) {
            return CpuLine(i, 1, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv"));
        };
        w.paste(Lines(3, cpu));
        w.get<QRadioButton>("Option10(6)")->click();
        QVERIFY(w.chart("MSChart2")->rowCount() > 0);
        QVERIFY(cpu(1).endsWith(w.text("Label1")));
        QVERIFY(!w.text("Label5").isEmpty());
        QVERIFY(!w.text("Label6").isEmpty());
        w.paste({QStringLiteral("20170517210000,no telemetry here")});
        QCOMPARE(w.ws.CpuCount(), 0);
        QCOMPARE(w.chart("MSChart2")->rowCount(), 0);
        QCOMPARE(w.text("Label1"), QString());
        QCOMPARE(w.text("Label6"), QString());
        QCOMPARE(w.text("Label5"), QString());
        QCOMPARE(QString::fromStdString(w.ws.StateLine), QString());
        // Again over CPU records, then PSK31 beacons only: their frame shows,
        // and neither the CPU frame's chart nor a digipeater line.
        w.paste(Lines(3, cpu) + Lines(2, HealthLine));
        QVERIFY(w.chart("MSChart2")->rowCount() > 0);
        w.paste(Lines(4, PskLine));
        QCOMPARE(w.chart("MSChart2")->rowCount(), 0);
        QCOMPARE(w.text("Label1"), PskLine(1).mid(15));
        QCOMPARE(w.text("Label5"), QString());
    }

    void moreThan32767RecordsBrowseAndChart() {
        QTemporaryDir dir;
        Window w;
        OpenLog(w, WriteLog(dir, QStringLiteral("big.txt"), Lines(33000, HealthLine)));
        QCOMPARE(w.ws.HealthCount(), 33000);
        w.setPosition(33000);
        QCOMPARE(w.position(), 33000);
        QCOMPARE(w.text("Label9"), QStringLiteral("33000/33000"));
        QCOMPARE(w.text("Label1"), ToQString(w.ws.HealthRecords.frameText(33000)));
        Chart* history = w.chart("MSChart1");
        QCOMPARE(history->rowCount(), 33000);
        QCOMPARE(history->divisionsPerLabel(), 1100);
        QCOMPARE(history->rowLabel(33000), QStringLiteral("2017/05/18"));
        QCOMPARE(*history->cell(33000, 1), w.ws.HealthRecords.value(33000, Channel::BatteryVolts));
    }
};

QTEST_MAIN(BrowserTest)
#include "browser_test.moc"
