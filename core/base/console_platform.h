// SPDX-License-Identifier: GPL-3.0-or-later
// The platform of the programs that run without a window (kavrell-cli and
// `kavrell --plot`): messages go to standard error, and an error marks the
// run failed; there are no dialogs and no events to pump.
#pragma once

#include <iostream>
#include <string_view>

#include "core/base/platform.h"
#include "core/base/text.h"

namespace kavrell {

class ConsolePlatform : public Platform {
public:
    void ShowMessage(std::string_view text, std::string_view title, MessageIcon icon) override {
        (void)title;  // the texts name what failed on their own
        // Valid UTF-8 whatever bytes a file name holds; the message boxes'
        // CR LF line ends are a terminal's LF.
        std::cerr << ReplaceAll(FileNameToUtf8(text), "\r\n", "\n") << '\n';
        if (icon == MessageIcon::Error) failed = true;
    }
    // Nothing to pump: a load runs to its end.
    bool PumpEvents() override { return true; }
    void LoadEnded() override {}
    // The summary at the end says what was read; no progress on the way.
    void BatchProgress(int, int) override {}
    bool TextProgress(std::string_view, int) override { return true; }

    bool failed = false;
};

}  // namespace kavrell
