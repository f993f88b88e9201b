// SPDX-License-Identifier: GPL-3.0-or-later
// KISS framing of outgoing frames (the recording of a live session).
#include "core/read/kiss_deframer.h"

namespace kavrell {

void AppendKissFrame(std::string& out, std::string_view content) {
    out.push_back(static_cast<char>(kiss::kFend));
    for (const char c : content) {
        const auto b = static_cast<unsigned char>(c);
        if (b == kiss::kFend) {
            out.push_back(static_cast<char>(kiss::kFesc));
            out.push_back(static_cast<char>(kiss::kTfend));
        } else if (b == kiss::kFesc) {
            out.push_back(static_cast<char>(kiss::kFesc));
            out.push_back(static_cast<char>(kiss::kTfesc));
        } else {
            out.push_back(c);
        }
    }
    out.push_back(static_cast<char>(kiss::kFend));
}

}  // namespace kavrell
