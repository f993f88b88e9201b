// SPDX-License-Identifier: GPL-3.0-or-later
// What a person sees of the main window: captions in the plain window font
// and whole, black text in read-only value boxes, the frames' grey, the
// counter wide enough for big counts, the "B" box clear of the chart's
// labels, and the tooltips that explain the controls.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QRadioButton>
#include <QToolTip>
#include <QtTest>

#include "tests/ui/gui_support.h"

using namespace kavrell;
using namespace kavrell::ui;
using namespace kavrell::ui::test;

namespace {

QString Indexed(const char* name, int k) { return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(k); }

// The tooltip a person gets when the mouse rests over the middle of `w`.
QString ToolTipOver(QWidget* w) {
    QToolTip::hideText();
    const QPoint middle = w->rect().center();
    QHelpEvent event(QEvent::ToolTip, middle, w->mapToGlobal(middle));
    QApplication::sendEvent(w, &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

// The caption of an option button or check box is drawn whole beside its indicator.
bool CaptionFits(QAbstractButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const QRect contents = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, button);
    return button->fontMetrics().horizontalAdvance(button->text()) <= contents.width();
}

std::vector<int> ShownChannels() {
    std::vector<int> channels;
    for (int k = 0; k < kChannelCount; ++k)
        if (k != 14) channels.push_back(k);
    return channels;
}

}  // namespace

class LooksTest : public QObject {
    Q_OBJECT
private slots:
    // Option buttons, value boxes, unit labels, "BLN0" to "BLN2" and "B" are
    // in the window's plain font, not the bold one of their frame, and each
    // caption fits its control.
    void captionsArePlainAndWhole() {
        Window w;
        w.form.show();
        std::vector<QWidget*> controls;
        for (int k : ShownChannels()) {
            auto* option = w.get<QRadioButton>(Indexed("Option10", k).toLatin1());
            controls.push_back(option);
            controls.push_back(w.get<QLineEdit>(Indexed("Text10", k).toLatin1()));
            if (auto* unit = w.form.findChild<QLabel*>(Indexed("Label10", k))) controls.push_back(unit);
            QVERIFY2(CaptionFits(option), qPrintable(option->text()));
        }
        for (const char* name : {"Label12", "Label13", "Label14", "Text4", "Text5", "Text6", "Check1"})
            controls.push_back(w.get(name));
        auto* bars = w.get<QCheckBox>("Check1");
        QVERIFY(CaptionFits(bars));
        for (QWidget* c : controls) {
            QVERIFY2(!QFontInfo(c->font()).bold(), qPrintable(c->objectName()));
            QVERIFY2(c->font().weight() == QFont::Normal, qPrintable(c->objectName()));
        }
        // The frames' own captions stay bold.
        QVERIFY(QFontInfo(w.get("Frame2")->font()).bold());
    }

    // The counter shows six-digit counts whole.
    void counterHoldsSixDigitCounts() {
        Window w;
        w.form.show();
        auto* counter = w.get<QLabel>("Label9");
        const QString widest = QStringLiteral("600651/600652");
        QVERIFY(counter->fontMetrics().horizontalAdvance(widest) <= counter->contentsRect().width());
        // ... without running into the status line or the scroll bar.
        QVERIFY(w.get("Label2")->geometry().right() < counter->x());
        QVERIFY(counter->geometry().right() < w.get("HScroll1")->x());
    }

    // Value and bulletin boxes show black text on their colour, cannot be
    // typed into, and their text can still be selected and copied.
    void displayBoxesAreReadOnlyAndCopyable() {
        Window w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        w.paste({HealthLine(7), Stamp(9) + QStringLiteral(",PSAT>APRSON,ARISS,qAR,K1ABC-10::BLN0     :hello")});
        for (const char* name : {"Text10(1)", "Text10(0)", "Text10(17)", "Text4"}) {
            auto* box = w.get<QLineEdit>(name);
            const QString before = box->text();
            QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::black));
            QTest::mouseClick(box, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), box);
            QTest::keyClicks(box, QStringLiteral("99"));
            QTest::keyClick(box, Qt::Key_Backspace);
            QCOMPARE(box->text(), before);
            QVERIFY(box->isReadOnly());
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            if (!before.isEmpty()) QCOMPARE(QApplication::clipboard()->text(), before);
        }
        QCOMPARE(w.value(Channel::BatteryVolts), QStringLiteral("7.07"));
        QCOMPARE(w.boxColor(1), QColor(255, 255, 192));  // the chosen channel's box keeps its colour
    }

    // The frames are the window's grey, RGB (240, 240, 240), inside too.
    void framesHaveTheWindowGrey() {
        Window w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        for (const char* name : {"Frame2", "Frame3", "Frame4", "Frame5", "Frame1"}) {
            auto* frame = w.get<QGroupBox>(name);
            const QImage image = frame->grab().toImage();
            // A spot inside the frame below its caption that no control covers.
            const QRect inner = frame->contentsRect();
            QPoint spot(inner.left() + 3, inner.bottom() - 3);
            if (QWidget* child = frame->childAt(spot)) QFAIL(qPrintable(child->objectName()));
            QCOMPARE(image.pixelColor(spot * image.devicePixelRatio()), QColor(240, 240, 240));
        }
    }

    // The frame of the browsed record is cut by its label; the tooltip holds
    // all of it.
    void frameLabelTooltipHoldsTheWholeFrame() {
        Window w;
        w.form.show();
        const QString letters =
            QStringLiteral("UmPGpYcvqJDswZkhMCNRBuislqWiYIjuAupgUmPGpYcvqJDswZkhMCNRBuislqWiYIjuAupg");
        w.paste({CpuLine(1, 1, letters)});
        QTest::mouseClick(w.get<QRadioButton>("Option10(8)"), Qt::LeftButton);
        w.setPosition(1);
        auto* frame = w.get<QLabel>("Label1");
        const QString whole = ToQString(w.ws.CpuRecords.frameText(1));
        QVERIFY(frame->fontMetrics().horizontalAdvance(whole) > frame->width());
        QCOMPARE(ToolTipOver(frame), whole);
    }

    void tooltipsExplainTheControls_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("tip");
        QTest::newRow("health with unit") << "Option10(1)"
                                          << "Battery Volts [V]";
        QTest::newRow("unit of one blank") << "Option10(0)"
                                           << "frame number";
        QTest::newRow("psk") << "Option10(17)"
                             << "AGC operation [dBm]";
        QTest::newRow("psk without unit") << "Option10(15)"
                                          << "frame number";
        QTest::newRow("cpu: what the number means")
            << "Option10(10)"
            << "WOD rate: 1: a solar sample every 2.5 minutes, 2: every 5 minutes";
        QTest::newRow("cpu: first letter") << "Option10(13)"
                                           << "CMD RX: the code of the frame's first letter: 83 for S#, 115 for s#";
        QTest::newRow("bars or line") << "Check1"
                                      << "Bars or line";
        QTest::newRow("snapshot") << "Command1"
                                  << "Save a picture of the window";
        QTest::newRow("counter") << "Label9"
                                 << "Record shown / records of the chosen channel's group";
        QTest::newRow("history chart") << "MSChart1"
                                       << "graphical value";
    }
    void tooltipsExplainTheControls() {
        QFETCH(QString, control);
        QFETCH(QString, tip);
        Window w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        QCOMPARE(ToolTipOver(w.get(control.toLatin1())), tip);
    }

    void everyChannelButtonHasATooltip() {
        Window w;
        for (int k : ShownChannels()) {
            const QString tip = w.get(Indexed("Option10", k).toLatin1())->toolTip();
            QVERIFY2(tip.startsWith(ToQString(InfoOf(ChannelAt(k)).caption)), qPrintable(tip));
            if (GroupOf(ChannelAt(k)) == ChannelGroup::Cpu) QVERIFY2(tip.contains(QLatin1Char(':')), qPrintable(tip));
        }
    }

    // The "B" box sits in the history chart's bottom right corner; the
    // chart leaves that corner free of its axis labels, upright or not.
    void barsBoxCoversNoAxisLabel_data() {
        QTest::addColumn<int>("rows");
        QTest::newRow("few rows, labels side by side") << 5;
        QTest::newRow("labels upright") << 43;
        QTest::newRow("dates") << 400;
    }
    void barsBoxCoversNoAxisLabel() {
        QFETCH(int, rows);
        Window w;
        w.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.form));
        w.paste(Lines(rows, HealthLine));
        Chart* chart = w.chart("MSChart1");
        chart->render();
        const QImage image = chart->grab().toImage();
        const QRect box(chart->mapFrom(chart->parentWidget(), w.get("Check1")->pos()), w.get("Check1")->size());
        const QColor background = image.pixelColor(box.topLeft() * image.devicePixelRatio());
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= std::min(box.right(), chart->width() - 1); ++x)
                if (image.pixelColor(QPoint(x, y) * image.devicePixelRatio()) != background)
                    QFAIL(qPrintable(QStringLiteral("ink at %1,%2 under the B box").arg(x).arg(y)));
    }
};

QTEST_MAIN(LooksTest)
#include "looks_test.moc"
