// SPDX-License-Identifier: GPL-3.0-or-later
// A platform that records what the loaders ask of their surroundings, shared
// by the unit tests and the fuzz targets: the dialogs answer with results
// set beforehand, messages and ended loads are kept, and the pump can be
// told to stop the load at a given call.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/platform.h"
#include "core/store/workspace.h"

namespace kavrell::test {

struct Message {
    std::string text;
    std::string title;
    MessageIcon icon;
};

class RecordingPlatform : public Platform, public FileDialogs {
public:
    explicit RecordingPlatform(const Workspace* ws = nullptr) : m_ws(ws) {}

    KissDialogResult ChooseKissFiles() override { return kissResult; }
    std::string ChooseTextFile() override { return textResult; }
    std::vector<std::string> ChooseSatnogsFiles() override { return satnogsResult; }
    void ShowMessage(std::string_view text, std::string_view title, MessageIcon icon) override {
        messages.push_back({std::string(text), std::string(title), icon});
    }
    // Says to stop from pump number `stopAtPump` on (never when 0).
    bool PumpEvents() override {
        ++pumps;
        return stopAtPump == 0 || pumps < stopAtPump;
    }
    void LoadEnded() override { refreshedFiles.push_back(m_ws ? m_ws->CurrentFile : std::string()); }
    void BatchProgress(int fileNumber, int fileCount) override { batchProgress.emplace_back(fileNumber, fileCount); }
    bool TextProgress(std::string_view, int) override { return true; }
    int loadsEnded() const { return static_cast<int>(refreshedFiles.size()); }

    KissDialogResult kissResult;
    std::string textResult;
    std::vector<std::string> satnogsResult;
    std::vector<Message> messages;
    std::vector<std::string> refreshedFiles;  // CurrentFile at each LoadEnded
    std::vector<std::pair<int, int>> batchProgress;
    int pumps = 0;
    int stopAtPump = 0;

private:
    const Workspace* m_ws;
};

}  // namespace kavrell::test
