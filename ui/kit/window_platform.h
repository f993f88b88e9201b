// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the loaders: the two file-open dialogs, message
// boxes and the event pump. Tests replace the dialogs and boxes by
// overriding askKissFiles, askTextFile and ShowMessage.
#pragma once

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <string>

#include "core/base/platform.h"

class QWidget;

namespace kavrell::ui {

// A path as the core takes it: the file system's own bytes, so that files
// with any name open.
std::string NativePath(const QString& path);

// The folder the file dialogs start in: the one a file was last chosen from,
// kept in the user's settings between runs. Empty before the first choice.
QString LastFileFolder();
void RememberFileFolder(const QString& chosenFile);

// The KISS dialog's names in the form the loaders expect: one full path, or
// the folder and the file names separated by NUL characters. Refused when
// they would not fit into the dialog's 2048-character name buffer.
KissDialogResult KissResultOf(const QStringList& paths);

class WindowPlatform : public Platform, public FileDialogs {
public:
    KissDialogResult ChooseKissFiles() override;
    std::string ChooseTextFile() override;
    std::vector<std::string> ChooseSatnogsFiles() override;
    void ShowMessage(std::string_view text, std::string_view title, MessageIcon icon) override;
    // False once the program is asked to end: the running load stops.
    bool PumpEvents() override;
    void LoadEnded() override;
    void BatchProgress(int fileNumber, int fileCount) override;
    // Shows the progress and lets events run, at most every 50 ms.
    bool TextProgress(std::string_view path, int percent) override;

    // Starts an outside program without waiting for it; false when it
    // cannot be started.
    virtual bool StartDetached(const QString& program, const QStringList& arguments);

    void setWindow(QWidget* window) { m_window = window; }
    // Called when a load ends, and before each pump to bring the views up to date.
    void setLoadEndedHandler(std::function<void()> handler) { m_loadEnded = std::move(handler); }
    void setPumpHandler(std::function<void()> handler) { m_pump = std::move(handler); }
    void setBatchProgressHandler(std::function<void(int, int)> handler) { m_progress = std::move(handler); }
    // Called with true when a file dialog opens and with false when it closes.
    void setFileDialogHandler(std::function<void(bool open)> handler) { m_fileDialog = std::move(handler); }
    // Gets the path being read (the file system's bytes) and the percent read.
    void setTextProgressHandler(std::function<void(const QString&, int)> handler) {
        m_textProgress = std::move(handler);
    }
    // From the next pump on, the running load is abandoned.
    void requestExit() { m_exitRequested = true; }
    bool exitRequested() const { return m_exitRequested; }

protected:
    // Full paths of the chosen files; empty when cancelled.
    virtual QStringList askKissFiles();
    virtual QString askTextFile();
    virtual QStringList askSatnogsFiles();
    QWidget* window() const { return m_window; }

private:
    QWidget* m_window = nullptr;
    std::function<void()> m_loadEnded;
    std::function<void()> m_pump;
    std::function<void(int, int)> m_progress;
    std::function<void(bool)> m_fileDialog;
    // Runs `ask` with the file dialog handler told around it.
    template <class Ask>
    auto whileDialogOpen(Ask ask);
    std::function<void(const QString&, int)> m_textProgress;
    // Runs the pump handler and pending events, unless `intervalMs` have
    // not passed since the last time.
    bool pumpEvery(qint64 intervalMs, const std::function<void()>& before = {});
    QElapsedTimer m_sincePump;
    bool m_exitRequested = false;
};

}  // namespace kavrell::ui
