// SPDX-License-Identifier: GPL-3.0-or-later
// Shared by the GUI tests: a platform whose dialogs and message boxes are
// scripted, a window around it, and telemetry lines to feed it.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <vector>

#include "ui/charts/chart.h"
#include "ui/kit/cp1252.h"
#include "ui/main/form1.h"
#include "ui/kit/window_platform.h"

namespace kavrell::ui::test {

struct Message {
    QString text;
    QString title;
    MessageIcon icon;
};

class TestPlatform : public WindowPlatform {
public:
    QStringList kissFiles;     // what the KISS dialog returns
    QString textFile;          // what the text dialog returns
    QStringList satnogsFiles;  // what the SatNOGS dialog returns
    std::vector<Message> messages;
    int textDialogs = 0;
    int loadsEnded = 0;

    void ShowMessage(std::string_view text, std::string_view title, MessageIcon icon) override {
        messages.push_back({FileNameText(text), ToQString(title), icon});
    }
    void LoadEnded() override {
        ++loadsEnded;
        WindowPlatform::LoadEnded();
    }
    // The window title at each step of a KISS batch, and whether the busy
    // cursor showed then.
    QStringList progressTitles;
    bool busyAtEachStep = true;
    void BatchProgress(int fileNumber, int fileCount) override {
        WindowPlatform::BatchProgress(fileNumber, fileCount);
        progressTitles << window()->windowTitle();
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyAtEachStep = busyAtEachStep && cursor && cursor->shape() == Qt::BusyCursor;
    }

    // Starts of outside programs: recorded, and run for real only when asked.
    std::vector<QStringList> started;
    bool startForReal = false;
    bool StartDetached(const QString& program, const QStringList& arguments) override {
        started.push_back(QStringList{program} + arguments);
        return startForReal ? WindowPlatform::StartDetached(program, arguments) : true;
    }

protected:
    QStringList askKissFiles() override { return kissFiles; }
    QStringList askSatnogsFiles() override { return satnogsFiles; }
    QString askTextFile() override {
        ++textDialogs;
        if (whileTextDialogOpen) whileTextDialogOpen();
        return textFile;
    }

public:
    // Runs while the text dialog is open, as events would.
    std::function<void()> whileTextDialogOpen;
};

// A fresh Workspace and main window for one test.
struct Window {
    Workspace ws;
    TestPlatform platform;
    Form1 form{ws, platform};

    template <typename T = QWidget>
    T* get(const char* name) {
        T* w = form.findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no control %s", name);
        return w;
    }
    QString text(const char* name) {
        if (auto* label = form.findChild<QLabel*>(QString::fromLatin1(name))) return label->text();
        return get<QLineEdit>(name)->text();
    }
    QString value(Channel k) {
        return get<QLineEdit>(QStringLiteral("Text10(%1)").arg(ChannelNumber(k)).toLatin1())->text();
    }
    QColor boxColor(int k) {
        return get<QLineEdit>(QStringLiteral("Text10(%1)").arg(k).toLatin1())->palette().color(QPalette::Base);
    }
    Chart* chart(const char* name) { return get<Chart>(name); }
    QAction* action(const char* name) {
        auto* a = form.findChild<QAction*>(QString::fromLatin1(name));
        if (!a) qFatal("no action %s", name);
        return a;
    }
    void paste(const QStringList& lines) { get<QPlainTextEdit>("Text1")->setPlainText(lines.join(QLatin1Char('\n'))); }
    void setPosition(int p) { get<QScrollBar>("HScroll1")->setValue(p); }
    int position() { return get<QScrollBar>("HScroll1")->value(); }
};

// A time stamp `seconds` after 2017-05-17 21:00:00 as YYYYMMDDhhmmss.
inline QString Stamp(int seconds) {
    const int total = 21 * 3600 + seconds;
    return QStringLiteral("201705%1%2%3%4")
        .arg(17 + total / 86400, 2, 10, QLatin1Char('0'))
        .arg(total / 3600 % 24, 2, 10, QLatin1Char('0'))
        .arg(total / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}

// Health frame i: sequence i, battery raw 700 + i % 300 (7.00 V upwards).
inline QString HealthLine(int i) {
    return Stamp(i) + QStringLiteral(",PSAT>APRSON,ARISS,qAR,DB0XYZ:T#%1,%2,048,160,185,125,00100100")
                          .arg(i % 1000, 3, 10, QLatin1Char('0'))
                          .arg(700 + i % 300, 3, 10, QLatin1Char('0'));
}

// CPU frame i (orbit 4700 + i) with the given WOD rate and solar letters.
inline QString CpuLine(int i, int wodRate, const QString& letters) {
    return Stamp(i) + QStringLiteral(",PSAT>APRSON,ARISS,qAR,DB0XYZ:S#%1%2,13%3%4,%5!")
                          .arg(4700 + i)
                          .arg(10)
                          .arg(wodRate)
                          .arg(QStringLiteral("10"))
                          .arg(letters);
}

// PSK31 beacon i: frame number i.
inline QString PskLine(int i) { return Stamp(i) + QStringLiteral(",W3ADO-5 beacon B %1 62 60 795 246 +13").arg(i); }

inline QStringList Lines(int count, const std::function<QString(int)>& line, int first = 1) {
    QStringList lines;
    for (int i = first; i < first + count; ++i) lines << line(i);
    return lines;
}

// Writes a text log (CR LF line ends) and returns its path.
inline QString WriteLog(const QTemporaryDir& dir, const QString& name, const QStringList& lines) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    for (const QString& l : lines)
        file.write(ToCp1252(l).c_str(), static_cast<qint64>(ToCp1252(l).size())), file.write("\r\n");
    return path;
}

inline void OpenLog(Window& w, const QString& path) {
    w.platform.textFile = path;
    w.action("MenuTextFileOpen")->trigger();
}

}  // namespace kavrell::ui::test
