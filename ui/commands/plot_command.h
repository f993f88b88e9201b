// SPDX-License-Identifier: GPL-3.0-or-later
// `kavrell --plot "Battery Volts,Temp +Z" --plot-file FILE.png|.svg|.pdf
// [--from TIME] [--to TIME] [--size WxH] FILE...`: loads the files as the
// command line does, draws the plots as the Plots window would, writes the
// picture and ends, showing no window.
#pragma once

#include <string>
#include <vector>

#include "core/store/channels.h"

class QCommandLineParser;

namespace kavrell::ui {

// Before the application object exists, where there is no display: a run
// that shows no window (a plot drawn to a file, --help, --version, or a
// usage error to print) uses the offscreen platform, so it prints and ends
// as it would with a display instead of aborting for the want of one.
void UseOffscreenForCommandsWithoutDisplay(int argc, char** argv);

void AddPlotOptions(QCommandLineParser& parser);
bool PlotRequested(const QCommandLineParser& parser);
// `kavrell --map-file FILE.png|.svg|.pdf [--from TIME] [--to TIME] [--size WxH] FILE...`:
// the map of the files' positions, drawn as the Map window draws it.
bool MapRequested(const QCommandLineParser& parser);

// The channel numbers of a comma-separated list of captions (case ignored;
// "frame number (psk)" names the PSK31 one; "Battery Volts [V]", as the
// Plots window lists it, is taken too), or the reason they are not.
struct ChannelChoice {
    std::vector<Channel> channels;
    std::string error;
};
ChannelChoice ChannelsNamed(const std::string& names);

// The exit status: 0 written, 1 a file could not be read (no picture is
// written then) or the picture could not be written, 2 a usage error.
int RunPlotCommand(const QCommandLineParser& parser, const std::vector<std::string>& files);
// The same statuses; positions that cannot be placed are said on standard error.
int RunMapCommand(const QCommandLineParser& parser, const std::vector<std::string>& files);

}  // namespace kavrell::ui
