// SPDX-License-Identifier: GPL-3.0-or-later
// The tidy CSV: one row per record of all three groups in time order, for
// pandas, R and spreadsheets in any locale (UTF-8, ",", "." decimals).
//
//   time,group,number,frame number,Battery Volts [V],...,PA Temp [C],frame[,receptions]
//
// `time` is ISO 8601 UTC ("2017-05-20T14:00:07Z"), empty when the record
// has none (a leap second is written "2016-12-31T23:59:60Z"); `group` is
// health, cpu or psk; `number` the record number in its group. A channel
// column is empty where the channel is not of the row's group. The two
// "frame number" channels are told apart by their group. `number`,
// `receptions` and the channels that are whole numbers by definition (frame
// numbers, orbit, minute, the CPU flags, CMD RX) are written as integers,
// never as "1e+05".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/workspace.h"

namespace kavrell {

struct TidyCsvOptions {
    // One row per transmission, at its earliest reception, with a
    // `receptions` column (see TimeIndex).
    bool mergeRepeats = false;
    // Only records with a time within these bounds; without either bound,
    // records without a time follow the others.
    std::optional<double> fromSeconds = std::nullopt;
    std::optional<double> toSeconds = std::nullopt;
};

// The columns after "time,group,number" are the channels of NamedChannels(),
// headed by their ChannelName (channels.h), then "frame" and, with merged
// repeats, "receptions".

// Hands the CSV to `out` in pieces; lines end with LF.
void WriteTidyCsv(const Workspace& ws, const TidyCsvOptions& options,
                  const std::function<void(std::string_view piece)>& out);
std::string TidyCsvText(const Workspace& ws, const TidyCsvOptions& options);

}  // namespace kavrell
