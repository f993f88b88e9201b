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

// Bytes of a text of hex digits ("82A0…").
inline std::string FromHex(std::string_view hex) {
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

inline std::string ToHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : bytes) {
        out += kDigits[static_cast<unsigned char>(c) >> 4];
        out += kDigits[static_cast<unsigned char>(c) & 15];
    }
    return out;
}

// One AX.25 address of "CALL-n", with a trailing "*" for the
// has-been-repeated bit; `last` sets the end-of-address bit.
inline std::string Ax25AddressBytes(std::string call, bool last) {
    bool repeated = false;
    if (!call.empty() && call.back() == '*') {
        repeated = true;
        call.pop_back();
    }
    int ssid = 0;
    if (const auto dash = call.find('-'); dash != std::string::npos) {
        ssid = std::stoi(call.substr(dash + 1));
        call.resize(dash);
    }
    call.resize(6, ' ');
    std::string out;
    for (const char c : call) out += static_cast<char>(c << 1);
    out += static_cast<char>((repeated ? 0x80 : 0) | 0x60 | ssid << 1 | (last ? 1 : 0));
    return out;
}

// An AX.25 UI frame (control 03, protocol F0) with these addresses:
// destination, source, digipeaters.
inline std::string Ax25FrameBytes(const std::vector<std::string>& calls, std::string_view info) {
    std::string out;
    for (std::size_t i = 0; i < calls.size(); ++i) out += Ax25AddressBytes(calls[i], i + 1 == calls.size());
    return out.append("\x03\xF0").append(info);
}

}  // namespace kavrell::test
