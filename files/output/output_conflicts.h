// SPDX-License-Identifier: GPL-3.0-or-later
// Outputs that would destroy what a run reads or writes: checked before a
// run reads or writes anything, so that `--text in.log --jsonl in.log` is a
// usage error instead of an emptied log.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/failure.h"

namespace kavrell {

// A path as the command line gave it, with the option that named it
// ("--json"); "-" is standard output.
struct NamedPath {
    std::string option;
    std::string path;
};

// Why these outputs cannot be written in one run with these inputs, if so
// (the failure's path is the output's): an output that is an input of the run (the same file on the
// same device, through links and ".." alike), or two outputs that are one
// file, or two outputs on standard output. Devices other than FIFOs are
// passed over (two outputs may well both go to /dev/null).
std::optional<Failure> OutputConflict(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs);

}  // namespace kavrell
