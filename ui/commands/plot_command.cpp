// SPDX-License-Identifier: GPL-3.0-or-later
// The plot command: its options, the channel names, the load, and the
// picture drawn by a Plots window that is never shown and written by
// WritePlotPicture.
#include "ui/commands/plot_command.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <cstring>
#include <iostream>

#include "core/base/console_platform.h"
#include "core/read/load_files.h"
#include "core/read/loaders.h"
#include "core/base/text.h"
#include "core/base/utc_time.h"
#include "ui/kit/cp1252.h"
#include "files/output/output_conflicts.h"
#include "ui/commands/open_files.h"
#include "ui/plots/plot_picture.h"
#include "ui/map/map_window.h"
#include "ui/plots/plots_window.h"

namespace kavrell::ui {

namespace {

const QString kPlot = QStringLiteral("plot");
const QString kPlotFile = QStringLiteral("plot-file");
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kSize = QStringLiteral("size");
const QString kMapFile = QStringLiteral("map-file");

// Lowercases ASCII letters only. Any other byte, such as those of a CP1252 or UTF-8 letter, passes
// through unchanged, so case is ignored only for A to Z.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The captions, and for the shared ones the name with its group.
std::string channelList() {
    // Each channel's name is cut at " [", so the unit is dropped and "Battery Volts [V]" is listed
    // as "Battery Volts". The joined list is converted to UTF-8 in one step at the end.
    std::string list;
    for (const Channel c : NamedChannels()) {
        const std::string name = ChannelName(c);
        list += (list.empty() ? "" : ", ") + name.substr(0, name.find(" ["));
    }
    return Cp1252ToUtf8(list);
}

// All usage errors pass through here with the program's prefix. Callers return its value, 2,
// directly as the exit status.
int usage(const std::string& text) {
    std::cerr << "kavrell: " << text << '\n';
    return 2;
}

}  // namespace

void UseOffscreenForCommandsWithoutDisplay(int argc, char** argv) {
    const auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    // Returns at once when a display is named or a platform is already chosen, so a user's
    // QT_QPA_PLATFORM is never overridden. The lambda treats an empty variable the same as an
    // absent one.
    if (!unset("DISPLAY") || !unset("WAYLAND_DISPLAY") || !unset("QT_QPA_PLATFORM")) return;
    // The command line read as the program will read it, to see whether
    // it shows a window at all.
    QStringList arguments;
    // The arguments are decoded here only to classify the run. The file names among them are not
    // used.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    // The options are described in the same way as for the program's own parse, so this parse
    // accepts and rejects the same arguments.
    DescribeCommandLine(parser);
    AddPlotOptions(parser);
    const bool usable = parser.parse(arguments);
    // A failed parse also counts as windowless, because such a run only prints a usage error.
    // --help-all is looked for among the raw arguments rather than through isSet.
    const bool noWindow = !usable || parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("version")) ||
                          arguments.contains(QStringLiteral("--help-all")) || PlotRequested(parser) ||
                          MapRequested(parser);
    // Overwriting is harmless here, because the check above found the variable unset or empty.
    if (noWindow) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void AddPlotOptions(QCommandLineParser& parser) {
    // Every option takes a value, named by its third field. The 1200x800 default for --size is
    // applied by readRangeAndSize, not by the parser.
    parser.addOption({kPlot, QStringLiteral("Draw these channels (captions, comma-separated) without a window."),
                      QStringLiteral("CHANNELS")});
    parser.addOption(
        {kPlotFile, QStringLiteral("Write the plots to FILE (.png, .svg or .pdf)."), QStringLiteral("FILE")});
    parser.addOption({kFrom, QStringLiteral("Plot from this UTC time (2017-05-20 14:00)."), QStringLiteral("TIME")});
    parser.addOption({kTo, QStringLiteral("Plot to this UTC time."), QStringLiteral("TIME")});
    parser.addOption({kSize, QStringLiteral("Picture size in pixels (default 1200x800)."), QStringLiteral("WxH")});
    parser.addOption({kMapFile, QStringLiteral("Write the map of the positions to FILE (.png, .svg or .pdf)."),
                      QStringLiteral("FILE")});
}

bool MapRequested(const QCommandLineParser& parser) { return parser.isSet(kMapFile); }

bool PlotRequested(const QCommandLineParser& parser) {
    if (parser.isSet(kPlot) || parser.isSet(kPlotFile)) return true;
    // --from, --to and --size are shared with the map, so they mean a plot only without
    // --map-file. For example, "--size 800x600 log.txt" is a plot run, and RunPlotCommand then
    // rejects it for lacking --plot. "--map-file m.png --size 800x600" is a map run.
    return !MapRequested(parser) && (parser.isSet(kFrom) || parser.isSet(kTo) || parser.isSet(kSize));
}

ChannelChoice ChannelsNamed(const std::string& names) {
    ChannelChoice choice;
    std::string_view rest = names;
    // The list is split at each comma, and each part is trimmed and lowercased. Empty parts, as in
    // "a,,b" or a trailing comma, are skipped.
    while (true) {
        const std::size_t comma = rest.find(',');
        std::string name = lower(TrimText(rest.substr(0, comma)));
        if (!name.empty()) {
            std::optional<Channel> found;
            bool shared = false;
            for (const Channel c : NamedChannels()) {
                const std::string full = ChannelName(c);
                const bool byCaption = lower(InfoOf(c).caption) == name;
                // The caption, with its group where it is shared, and with
                // its unit as the channel list shows it.
                if (byCaption || lower(full.substr(0, full.find(" ["))) == name || lower(Cp1252ToUtf8(full)) == name) {
                    // `found` keeps the first match. `shared` reflects the latest match: it is
                    // true when that channel matched by its bare caption after an earlier one had
                    // matched. So a caption used by two groups is refused, while its name with the
                    // group picks one.
                    shared = found && byCaption;
                    if (!found) found = c;
                }
            }
            if (!found || shared) {
                const std::string what = !found ? "Unknown channel" : "Ambiguous channel";
                // The name in the message is the trimmed text as typed, in its original case. The
                // channel list is empty whenever an error is returned.
                return {{},
                        what + " \"" + std::string(TrimText(rest.substr(0, comma))) + "\". Channels: " + channelList()};
            }
            // A channel named twice is kept once, at its first place.
            if (std::find(choice.channels.begin(), choice.channels.end(), *found) == choice.channels.end())
                choice.channels.push_back(*found);
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    // Reached when the text held only commas or blanks.
    if (choice.channels.empty()) return {{}, "No channel named. Channels: " + channelList()};
    return choice;
}

namespace {

// Why the picture's path cannot be written in this run: empty, standard
// output, an option the shell's word order made a value, or a file the run
// reads. The empty text when it can.
std::string plotFileProblem(const std::string& path, const std::vector<std::string>& files,
                            const std::string& option = "--plot-file") {
    if (path.empty()) return option + ": the file name is empty";
    if (path == "-") return option + ": a picture is not written to standard output; name a .png, .svg or .pdf file";
    // A value that looks like an option is compared up to any '=' against the known options. For
    // example, "--plot-file --from=2017-05-20" reports the option --from. Other names starting
    // with "--" are taken as file names.
    if (path.starts_with("--")) {
        const std::string name = path.substr(0, path.find('='));
        for (const char* other :
             {"--plot", "--plot-file", "--map-file", "--from", "--to", "--size", "--help", "--version"})
            if (name == other) return option + ": expected a file name, got the option " + name;
    }
    std::vector<NamedPath> inputs;
    // The inputs carry empty labels. OutputConflict's text is returned as it stands.
    for (const std::string& f : files) inputs.push_back({"", f});
    if (std::optional<Failure> conflict = OutputConflict({{option, path}}, inputs)) return conflict->text;
    // The suffix is taken from the decoded name and lowercased, so "OUT.PNG" is accepted. The
    // suffixes of map data get a hint toward the command-line tool.
    const QString kind = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).suffix().toLower();
    if (kind != QLatin1String("png") && kind != QLatin1String("svg") && kind != QLatin1String("pdf")) {
        const bool mapData = kind == QLatin1String("geojson") || kind == QLatin1String("kml") ||
                             kind == QLatin1String("gpx") || kind == QLatin1String("json");
        return option + " " + path + ": a picture's name ends in .png, .svg or .pdf" +
               (mapData ? " (kavrell-cli --geojson, --kml and --gpx write the map's data)" : "");
    }
    return {};
}

// How many records of the channels' groups have a time within [from, to].
int recordsWithin(const Workspace& ws, const std::vector<Channel>& channels, double from, double to) {
    // Groups are gathered without duplicates, so a record is counted once even when several chosen
    // channels share its group.
    std::vector<ChannelGroup> groups;
    for (const Channel c : channels)
        if (std::find(groups.begin(), groups.end(), GroupOf(c)) == groups.end()) groups.push_back(GroupOf(c));
    int count = 0;
    for (const ChannelGroup g : groups) {
        const RecordStore& store = ws.store(g);
        // Record numbers run from 1 to count(). Records without a time are not counted, and both
        // bounds are inclusive.
        for (int n = 1; n <= store.count(); ++n) {
            const std::optional<UtcMs> t = store.time(n);
            if (t && t->seconds() >= from && t->seconds() <= to) ++count;
        }
    }
    return count;
}

// Why the range asked for cannot be shown, naming the bounds that were given.
// Times are whole seconds, so a range is never narrower than the plots show.
std::string rangeProblem(std::optional<double> from, std::optional<double> to, double first, double last) {
    // A missing bound becomes the first or last record's time. For example, --from 14:00 when the
    // last record is at 13:00 gives a = 14:00 and b = 13:00, which is refused. Equal bounds are
    // refused too.
    const double a = from.value_or(first), b = to.value_or(last);
    if (!(a < b)) {
        return from && to ? "--from must be earlier than --to"
               : from     ? "--from must be earlier than the last record"
                          : "--to must be later than the first record";
    }
    const std::string range = from && to ? "the range from --from to --to"
                              : from     ? "the range from --from to the last record"
                                         : "the range from the first record to --to";
    if (b - a > TimeConductor::kWidestSeconds) return range + " is wider than the plots can show (at most 100 years)";
    return {};
}

}  // namespace

namespace {

// The range and size options as both commands read them; gives the usage
// error, if any.
std::string readRangeAndSize(const QCommandLineParser& parser, std::optional<double>& from, std::optional<double>& to,
                             QSize& size) {
    // Each pair links an option to the optional it fills. The first time that cannot be parsed
    // ends the reading with its error.
    for (const auto& [option, bound] : {std::pair{kFrom, &from}, std::pair{kTo, &to}}) {
        if (!parser.isSet(option)) continue;
        const ParsedTime t = ParseUserTime(parser.value(option).toStdString());
        if (!t.seconds) return "--" + option.toStdString() + ": " + t.error;
        *bound = t.seconds;
    }
    if (from && to) {
        // With both bounds given, their order and width are checked before any file is loaded. The
        // record bounds 0, 0 are never used in that case.
        if (const std::string problem = rangeProblem(from, to, 0, 0); !problem.empty()) return problem;
    }
    size = QSize(1200, 800);
    if (parser.isSet(kSize)) {
        // PictureSizeOf gives an empty size for text it rejects, and that is how a bad value is
        // detected here.
        size = PictureSizeOf(parser.value(kSize));
        if (size.isEmpty()) return "--size must be WIDTHxHEIGHT, each 50 to 20000 pixels, as 1200x800";
    }
    return {};
}

// Loads the files as the command line does; whether all could be read (a
// picture of what could be read would pass for a picture of the input). A
// text log that gave nothing is said, as the window says it.
bool loadAll(Workspace& ws, const std::vector<std::string>& files) {
    ConsolePlatform platform;
    // The paths are made absolute and sorted by kind before loading. The callback runs for each
    // text log with its raw-line count from before the load, so a log that added nothing is
    // reported without failing the run.
    LoadFiles(ws, platform, SortFilesByKind(AbsolutePaths(files)), [&ws](const std::string& path, int rawLinesBefore) {
        if (TextLogGaveNothing(ws, rawLinesBefore, path))
            std::cerr << "kavrell: " << FileNameToUtf8(NothingReadText(path, "kavrell-cli --satnogs")) << '\n';
    });
    // Success is read from the platform only after every file has been tried.
    return !platform.failed;
}

}  // namespace

int RunMapCommand(const QCommandLineParser& parser, const std::vector<std::string>& files) {
    if (parser.isSet(kPlot) || parser.isSet(kPlotFile))
        return usage("--map-file is drawn in a run of its own, without --plot");
    // The file-system bytes of the name are used for the checks. The QString itself goes to
    // savePicture.
    const std::string mapFile = QFile::encodeName(parser.value(kMapFile)).toStdString();
    if (const std::string problem = plotFileProblem(mapFile, files, "--map-file"); !problem.empty())
        return usage(problem);
    std::optional<double> from, to;
    QSize size;
    // Every option is checked before loading, so a usage error costs no load.
    if (const std::string problem = readRangeAndSize(parser, from, to, size); !problem.empty()) return usage(problem);

    Workspace ws;
    if (!loadAll(ws, files)) return 1;

    TimeConductor range;
    MapWindow window(ws, range);
    window.view().resize(size);
    window.view().showAll();
    // When the records give no range, --from and --to are ignored here. After loading they are
    // checked again, against the records' own first and last times.
    if ((from || to) && range.hasRange()) {
        if (const std::string problem = rangeProblem(from, to, range.from(), range.to()); !problem.empty())
            return usage(problem);
        range.setRange(from.value_or(range.from()), to.value_or(range.to()));
    }
    // Unplaced positions are reported but do not change the exit status.
    if (const QString unplaced = window.unplacedText(); !unplaced.isEmpty())
        std::cerr << "kavrell: " << unplaced.toStdString() << '\n';
    const QString error = window.savePicture(parser.value(kMapFile), size);
    if (!error.isEmpty()) {
        std::cerr << error.toStdString() << '\n';
        return 1;
    }
    return 0;
}

int RunPlotCommand(const QCommandLineParser& parser, const std::vector<std::string>& files) {
    // This check also catches runs that reached here through --from, --to or --size alone.
    if (!parser.isSet(kPlot) || !parser.isSet(kPlotFile)) return usage("--plot and --plot-file go together");
    const ChannelChoice chosen = ChannelsNamed(parser.value(kPlot).toStdString());
    if (!chosen.error.empty()) return usage(chosen.error);
    const std::string plotFile = QFile::encodeName(parser.value(kPlotFile)).toStdString();
    if (const std::string problem = plotFileProblem(plotFile, files); !problem.empty()) return usage(problem);
    std::optional<double> from, to;
    QSize size;
    if (const std::string problem = readRangeAndSize(parser, from, to, size); !problem.empty()) return usage(problem);

    Workspace ws;
    if (!loadAll(ws, files)) return 1;

    // The window opens on the first chosen channel, and then all chosen channels are checked.
    PlotsWindow window(ws, chosen.channels.front());
    window.resize(size);
    // The window reads the records as it opens: they are all loaded by now.
    window.setCheckedChannels(chosen.channels);
    TimeConductor& range = window.conductor();
    if (from || to) {
        if (const std::string problem = rangeProblem(from, to, range.from(), range.to()); !problem.empty())
            return usage(problem);
        range.setRange(from.value_or(range.from()), to.value_or(range.to()));
    }
    // An empty picture is still a picture of the range asked for; it is said.
    if (!range.hasRange() || recordsWithin(ws, chosen.channels, range.from(), range.to()) == 0) {
        const std::string where = range.hasRange()
                                      ? "in the range drawn (" + TimeConductor::BoundText(range.from()).toStdString() +
                                            " to " + TimeConductor::BoundText(range.to()).toStdString() + ")"
                                      : "with a time";
        std::cerr << "kavrell: no record of the channels chosen lies " << where << "; the picture is empty\n";
    }
    // An empty error text means the picture was written.
    const QString error = WritePlotPicture(window.plots(), parser.value(kPlotFile), size);
    if (!error.isEmpty()) {
        std::cerr << error.toStdString() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace kavrell::ui
