// Helpers shared by the unit tests: a recording platform and temporary files.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "core/platform.h"
#include "core/workspace.h"

namespace kavrell::test {

struct Message {
    std::string text;
    std::string title;
    MessageIcon icon;
};

// Records what the loaders ask of their surroundings; the dialogs answer
// with the results set beforehand.
class RecordingPlatform : public Platform {
public:
    explicit RecordingPlatform(const Workspace* ws = nullptr) : m_ws(ws) {}

    KissDialogResult ChooseKissFiles() override { return kissResult; }
    std::string ChooseTextFile() override { return textResult; }
    void ShowMessage(std::string_view text, std::string_view title, MessageIcon icon) override {
        messages.push_back({std::string(text), std::string(title), icon});
    }
    void PumpEvents() override { ++pumps; }
    void LoadEnded() override { refreshedFiles.push_back(m_ws ? m_ws->CurrentFile : std::string()); }

    KissDialogResult kissResult;
    std::string textResult;
    std::vector<Message> messages;
    std::vector<std::string> refreshedFiles;  // CurrentFile at each LoadEnded
    int pumps = 0;

private:
    const Workspace* m_ws;
};

// A fresh folder under the system's temporary folder, removed at the end.
class TempDir {
public:
    TempDir() {
        static std::atomic<int> counter{0};
        m_path = std::filesystem::temp_directory_path() /
                 ("kavrell-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string path() const { return m_path.string(); }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

    // Writes the bytes unchanged and returns the file's path.
    std::string write(std::string_view name, std::string_view bytes) const {
        const std::string p = file(name);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }

private:
    std::filesystem::path m_path;
};

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> RawLines(const Workspace& ws) {
    std::vector<std::string> out;
    for (int i = 0; i < ws.RawLineList.count(); ++i) out.emplace_back(ws.RawLineList.at(i));
    return out;
}

}  // namespace kavrell::test
