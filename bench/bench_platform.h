// SPDX-License-Identifier: GPL-3.0-or-later
// The window's platform in the benchmarks: "Open Text File" opens the file
// the benchmark names instead of asking.
#pragma once

#include <QString>

#include "ui/kit/window_platform.h"

namespace kavrell::bench {

class BenchPlatform : public ui::WindowPlatform {
public:
    QString textFile;

protected:
    QString askTextFile() override { return textFile; }
};

}  // namespace kavrell::bench
