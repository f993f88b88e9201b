// SPDX-License-Identifier: GPL-3.0-or-later
// kavrell-cli: the decoder without the window, for batch work.
//
//   kavrell-cli [--out DIR] [--json FILE|-] [--decimal-mark C] [--quiet] ACTION...
//   ACTION: --kiss FILE... | --satnogs FILE... | --text FILE | --paste FILE | --tnc HOST:PORT |
//   --tnc-serial DEVICE[:BAUD], carried out in order; a live session (--tnc) with [--for SECONDS]
//   [--record FILE]. --jsonl FILE|- writes every record as it is stored, one JSON object a line.
//   --csv FILE|- writes the tidy CSV after the actions; --merge-repeats merges repeated receptions in it.
//   --geojson FILE|-, --kml FILE|-, --gpx FILE|- write the map's positions, passes and stations.
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <locale>
#include <optional>

#include "core/base/console_platform.h"
#include "core/read/file_reader.h"
#include "files/output/open_descriptor.h"
#include "core/read/loaders.h"
#include "core/base/text.h"
#include "app/cli_live.h"
#include "app/version_text.h"
#include "files/output/atomic_file.h"
#include "files/exports.h"
#include "files/json_export.h"
#include "files/output/output_conflicts.h"
#include "files/jsonl_export.h"
#include "files/map_files.h"
#include "core/read/satnogs_reader.h"
#include "files/tidy_csv.h"

namespace {

using namespace kavrell;

enum class ActionKind { Kiss, Satnogs, Text, Paste, Tnc, TncSerial };
struct Action {
    ActionKind kind;
    std::vector<std::string> files;
};

char localeDecimalMark() {
    try {
        return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    } catch (const std::exception&) {
        return '.';
    }
}

// A decimal mark that would make numbers unreadable: the field separator
// of the exports, a line end, a digit, a sign or a blank.
std::string checkDecimalMark(const std::string& s) {
    if (s.size() != 1) return "must be one character";
    const char c = s[0];
    if (c == ';' || c == '\r' || c == '\n' || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == ' ' || c == '\t')
        return "must not be \";\", a line end, a digit, a sign or a blank";
    return {};
}

// A standard stream that is closed gets /dev/null, read-only, in its place:
// files opened later then never take its number, and writing to it fails
// as it should.
void holdClosedStandardStreams() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
}

// Writes `text` to standard output; the failure, if any.
std::optional<Failure> writeStandardOutput(const std::function<void(OutputFile&)>& fill) {
    OutputFile out;
    out.openStandardOutput();
    fill(out);
    return out.finish();
}

bool readWholeFile(const std::string& path, std::string& content, Platform& platform) {
    BlockFile file;
    if (file.open(path)) {
        for (std::string_view b = file.block(); !b.empty(); b = file.next() ? file.block() : std::string_view{})
            content.append(b);
        if (!file.failed()) return true;
    }
    ReportOpenError(platform, path, file.error().code, file.error().text);
    return false;
}

int usageError(const std::string& text) {
    std::cerr << "kavrell-cli: " << text << '\n';
    return 2;
}

// Why `value`, given to `option`, is not a file name: empty, or an option
// of this program that the shell's word order made a value
// (`--csv --merge-repeats`). The empty text when it may be one.
std::string pathProblem(const CLI::App& app, const std::string& option, const std::string& value) {
    if (value.empty()) return option + ": the file name is empty";
    if (value.starts_with("--")) {
        const std::string name = value.substr(0, value.find('='));
        if (app.get_option_no_throw(name))
            return option + ": expected a file name, got the option " + name + " (give the name before it)";
    }
    return {};
}

// What the command line asked for.
struct Options {
    std::vector<Action> actions;
    std::string outDir;
    std::string jsonFile;
    std::string decimalMark;
    bool quiet = false;
    std::optional<double> forSeconds;
    std::string recordFile;
    std::string jsonlFile;
    std::string csvFile;
    bool mergeRepeats = false;
    std::string geojsonFile;
    std::string kmlFile;
    std::string gpxFile;

    bool anyMapFile() const { return !geojsonFile.empty() || !kmlFile.empty() || !gpxFile.empty(); }
};

void describeOptions(CLI::App& app, Options& o) {
    app.add_option("--out", o.outDir, "Write the six export files into the folder DIR (made when missing)")
        ->type_name("DIR");
    app.add_option("--json", o.jsonFile, "Write the workspace as JSON to FILE, or to standard output with -")
        ->type_name("FILE");
    app.add_option("--decimal-mark", o.decimalMark, "Decimal mark of numbers (default: the user's locale)")
        ->type_name("CHAR")
        ->check(checkDecimalMark);
    app.add_flag("-q,--quiet", o.quiet, "Do not print the statistics and the time span");
    // Actions run in the order given.
    const auto action = [&app, &o](const char* name, ActionKind kind, const char* help) {
        return app
            .add_option_function<std::vector<std::string>>(
                name,
                [&o, kind](const std::vector<std::string>& v) {
                    o.actions.push_back({kind, v});
                },
                help)
            ->trigger_on_parse();
    };
    action("--kiss", ActionKind::Kiss, "Read these KISS files as one batch")->expected(1, -1)->type_name("FILE");
    action("--satnogs", ActionKind::Satnogs,
           "Read these SatNOGS frame archives (export or API JSON) as one batch, in the order given")
        ->expected(1, -1)
        ->type_name("FILE");
    action("--text", ActionKind::Text, "Read a text log")->expected(1)->type_name("FILE");
    action("--paste", ActionKind::Paste, "Decode a file's bytes as the paste box's text")
        ->expected(1)
        ->type_name("FILE");
    action("--tnc", ActionKind::Tnc, "Decode frames from a KISS TNC over TCP (HOST:PORT) as they arrive")
        ->expected(1)
        ->type_name("HOST:PORT")
        ->check([](const std::string& v) { return TncTargetProblem(v, false); });
    action("--tnc-serial", ActionKind::TncSerial,
           "Decode frames from a KISS TNC on a serial port (DEVICE[:BAUD], default 9600 baud)")
        ->expected(1)
        ->type_name("DEVICE[:BAUD]")
        ->check([](const std::string& v) { return TncTargetProblem(v, true); });
    app.add_option("--for", o.forSeconds,
                   "End a live session after SECONDS; a TNC that refuses or closes is tried again until then")
        ->type_name("SECONDS")
        ->check(SessionSecondsProblem);
    app.add_option("--record", o.recordFile,
                   "Append every frame of a live session to this KISS log, or - for standard output")
        ->type_name("FILE");
    app.add_option("--jsonl", o.jsonlFile, "Write every record as it is stored as one JSON line to FILE, or -")
        ->type_name("FILE");
    app.add_option(
           "--csv", o.csvFile,
           "Write the records in time order as a tidy CSV (UTF-8, \",\", \".\") to FILE, or to standard output with -")
        ->type_name("FILE");
    app.add_flag("--merge-repeats", o.mergeRepeats,
                 "In the CSV, one row per frame heard by several stations within 30 s, with a receptions column")
        ->needs("--csv");
    app.add_option("--geojson", o.geojsonFile,
                   "Write the map's positions, passes and stations as GeoJSON to FILE, or to standard output with -")
        ->type_name("FILE");
    app.add_option("--kml", o.kmlFile, "Write the same as KML (Google Earth) to FILE, or -")->type_name("FILE");
    app.add_option("--gpx", o.gpxFile,
                   "Write the map's passes as GPX tracks, other positions and the stations as waypoints, to FILE, or -")
        ->type_name("FILE");
}

// Checks every path before anything is read or written: the empty text,
// or the usage error. Sets `onStandardOutput` when an output goes there.
std::string checkPaths(const CLI::App& app, Options& o, bool& onStandardOutput) {
    std::vector<NamedPath> inputs, outputs;
    for (const Action& a : o.actions) {
        static constexpr const char* kOptions[] = {"--kiss", "--satnogs", "--text", "--paste", "--tnc", "--tnc-serial"};
        for (const std::string& f : a.files) inputs.push_back({kOptions[static_cast<int>(a.kind)], f});
    }
    for (const auto& [option, value] :
         {std::pair{"--json", &o.jsonFile}, std::pair{"--jsonl", &o.jsonlFile}, std::pair{"--csv", &o.csvFile},
          std::pair{"--geojson", &o.geojsonFile}, std::pair{"--kml", &o.kmlFile}, std::pair{"--gpx", &o.gpxFile},
          std::pair{"--record", &o.recordFile}, std::pair{"--out", &o.outDir}}) {
        if (app.count(option) > 0) outputs.push_back({option, *value});
    }
    for (const std::vector<NamedPath>* list : {&inputs, &outputs})
        for (const NamedPath& p : *list)
            if (std::string problem = pathProblem(app, p.option, p.path); !problem.empty()) return problem;
    if (o.outDir == "-") return "--out: standard output cannot hold the six export files; name a folder";
    if (std::error_code e; std::filesystem::exists(o.outDir, e) && !std::filesystem::is_directory(o.outDir, e))
        return "--out " + o.outDir + ": not a folder";
    // The live targets are not files; the six exports are.
    std::erase_if(inputs, [](const NamedPath& p) { return p.option.starts_with("--tnc"); });
    std::erase_if(outputs, [](const NamedPath& p) { return p.option == "--out"; });
    if (!o.outDir.empty())
        for (const ExportKind kind : kAllExports) outputs.push_back({"--out", o.outDir + "/" + ExportFileName(kind)});
    if (std::optional<Failure> conflict = OutputConflict(outputs, inputs)) return conflict->text;
    onStandardOutput = std::any_of(outputs.begin(), outputs.end(), [](const NamedPath& p) {
        return p.path == "-" || DescriptorReachedBy(p.path) == STDOUT_FILENO;
    });
    if (o.recordFile == "-") o.recordFile = "/dev/stdout";
    return {};
}

// Whether the file holds a FEND byte, the start of every KISS frame; false
// also when it cannot be read (its reader has said so).
bool holdsFend(const std::string& path) {
    BlockFile file;
    if (!file.open(path)) return false;
    for (std::string_view b = file.block(); !b.empty(); b = file.next() ? file.block() : std::string_view{})
        if (b.find('\xC0') != std::string_view::npos) return true;
    return false;
}

// A file that gave nothing is said, with what it may be instead: a text
// log given to --kiss, a SatNOGS archive given to --text. Without a word
// the run would look like a file of other stations' traffic.
void sayWhatGaveNothing(const Workspace& ws, const Action& a, int rawLinesBefore) {
    if (ws.RawLineList.count() > rawLinesBefore) return;
    if (a.kind == ActionKind::Kiss) {
        for (const std::string& f : a.files)
            if (std::error_code e; std::filesystem::file_size(f, e) > 0 && !e && !holdsFend(f))
                std::cerr << FileNameToUtf8(f)
                          << ": no KISS frame was found (a text log is read with --text, a SatNOGS archive with "
                             "--satnogs)\n";
    } else if (a.kind == ActionKind::Text && ws.HealthCount() + ws.CpuCount() + ws.PskCount() == 0) {
        if (std::error_code e; std::filesystem::file_size(a.files[0], e) > 0 && !e)
            std::cerr << FileNameToUtf8(a.files[0])
                      << ": nothing was read: no line is a PSAT packet line (a SatNOGS archive is read with "
                         "--satnogs, a KISS log with --kiss)\n";
    }
}

// Runs the actions in order; `outputFailed` tells a live session that an
// output it feeds failed.
void runActions(Workspace& ws, ConsolePlatform& platform, const Options& o, LiveRecording* recording,
                const std::function<bool()>& outputFailed) {
    for (const Action& a : o.actions) {
        // An allocation that fails ends the action, not the program: what
        // was decoded before stays, and the outputs are written.
        const int rawLinesBefore = ws.RawLineList.count();
        try {
            switch (a.kind) {
            case ActionKind::Kiss: RunKissBatch(ws, platform, a.files); break;
            case ActionKind::Satnogs: RunSatnogsBatch(ws, platform, a.files); break;
            case ActionKind::Text: LoadTextLog(ws, platform, a.files[0]); break;
            case ActionKind::Paste: {
                std::string text;
                if (readWholeFile(a.files[0], text, platform)) LoadPastedText(ws, platform, text);
                break;
            }
            case ActionKind::Tnc:
            case ActionKind::TncSerial: {
                const LiveOptions live{a.files[0],  a.kind == ActionKind::TncSerial, o.forSeconds, recording, o.quiet,
                                       outputFailed};
                if (!RunLiveSession(ws, live)) platform.failed = true;
                break;
            }
            }
        } catch (const OutOfMemoryWhileReading& failure) {
            ReportOutOfMemory(platform, failure.path());
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(platform, a.kind == ActionKind::Paste ? a.files[0] : std::string());
        }
        sayWhatGaveNothing(ws, a, rawLinesBefore);
    }
}

// A document written after the actions: to a file, or "-" for standard output.
void writeDocument(ConsolePlatform& platform, const std::string& name, const std::function<void(OutputFile&)>& fill) {
    if (name.empty()) return;
    try {
        if (name == "-") {
            if (const std::optional<Failure> failure = writeStandardOutput(fill))
                ReportWriteFailure(platform, "standard output", failure->text);
        } else {
            WriteReported(platform, name, fill);
        }
    } catch (const std::bad_alloc&) {
        ReportWriteFailure(platform, name == "-" ? "standard output" : name, "out of memory");
    }
}

// The map files, from one build of the map's layers. What cannot be placed
// is named on standard error; the files are written all the same.
void writeMapFiles(const Workspace& ws, ConsolePlatform& platform, const Options& o) {
    if (!o.anyMapFile()) return;
    MapLayers layers;
    try {
        layers = BuildMapLayers(ws.Positions);
    } catch (const std::bad_alloc&) {
        for (const std::string* name : {&o.geojsonFile, &o.kmlFile, &o.gpxFile})
            if (!name->empty()) ReportWriteFailure(platform, *name == "-" ? "standard output" : *name, "out of memory");
        return;
    }
    if (const std::string unplaced = UnplacedText(layers); !unplaced.empty())
        platform.ShowMessage(unplaced, "Map Files", MessageIcon::Information);
    const auto piecesTo = [](OutputFile& file) { return [&file](std::string_view piece) { file.write(piece); }; };
    writeDocument(platform, o.geojsonFile,
                  [&](OutputFile& file) { WriteGeoJson(layers, ws.Positions, piecesTo(file)); });
    writeDocument(platform, o.kmlFile, [&](OutputFile& file) { WriteKml(layers, ws.Positions, piecesTo(file)); });
    writeDocument(platform, o.gpxFile, [&](OutputFile& file) { WriteGpx(layers, ws.Positions, piecesTo(file)); });
}

// The exports, the JSON, the CSV and the map files, after the actions. The exports set the status line, as the
// window's commands do.
void writeOutputs(Workspace& ws, ConsolePlatform& platform, const Options& o) {
    if (!o.outDir.empty()) {
        // A folder that is missing is made, with its parents, as `mkdir -p` would.
        std::error_code made;
        std::filesystem::create_directories(o.outDir, made);
        if (made) ReportWriteFailure(platform, o.outDir, made.message());
        else
            for (const ExportKind kind : kAllExports) RunExport(ws, platform, kind, o.outDir);
    }
    writeDocument(platform, o.jsonFile, [&ws](OutputFile& file) {
        WriteWorkspaceJson(ws, [&file](std::string_view piece) { file.write(piece); });
    });
    writeDocument(platform, o.csvFile, [&ws, &o](OutputFile& file) {
        WriteTidyCsv(ws, {.mergeRepeats = o.mergeRepeats}, [&file](std::string_view piece) { file.write(piece); });
    });
    writeMapFiles(ws, platform, o);
}

// The statistics line and the time span: on standard error when an output
// is on standard output, so that a JSON, CSV, map file or KISS stream stays one.
void printSummary(const Workspace& ws, ConsolePlatform& platform, bool onStandardOutput) {
    // Without a time stamp the window's span reads "// -> //"; in words here.
    const bool noTimes = ws.TimeSpanText.empty() || ws.TimeSpanText == "// -> //";
    const std::string span = noTimes ? "no times" : Cp1252ToUtf8(ws.TimeSpanText);
    const std::string summary = Cp1252ToUtf8(ws.StatisticsLine()) + '\n' + span + '\n';
    if (onStandardOutput) {
        std::cerr << summary;
        return;
    }
    if (const std::optional<Failure> failure = writeStandardOutput([&summary](OutputFile& out) { out.write(summary); }))
        ReportWriteFailure(platform, "standard output", failure->text);
}

}  // namespace

int main(int argc, char** argv) {
    RememberOpenDescriptors();
    holdClosedStandardStreams();
    LetWritesFailInsteadOfSignalling();
    CLI::App app{"Decodes PSAT telemetry from text logs, pasted text and KISS log files.", "kavrell-cli"};
    std::string version = VersionText();
    version.pop_back();  // CLI11 ends the text with its own line end
    app.set_version_flag("--version", version);
    Options o;
    describeOptions(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    if (o.actions.empty() && o.outDir.empty() && o.jsonFile.empty() && o.jsonlFile.empty() && o.csvFile.empty() &&
        !o.anyMapFile()) {
        std::cerr << app.help();
        return 2;
    }
    bool onStandardOutput = false;
    if (const std::string problem = checkPaths(app, o, onStandardOutput); !problem.empty()) return usageError(problem);

    Workspace ws;
    ws.DecimalMark = o.decimalMark.empty() ? localeDecimalMark() : o.decimalMark[0];
    ConsolePlatform platform;

    // JSON lines are written as records are stored; a failed write (a
    // reader that went away) ends a live session soon after.
    StreamingOutput jsonl;
    bool jsonlFailed = false;
    if (!o.jsonlFile.empty()) {
        if (o.jsonlFile == "-") {
            jsonl.openStandardOutput();
        } else if (const std::optional<Failure> failure = jsonl.open(o.jsonlFile)) {
            std::cerr << FileNameToUtf8(o.jsonlFile) << " could not be written: " << failure->text << '\n';
            return 1;
        }
        StreamRecordsAsJsonLines(
            ws, [&jsonl](std::string_view line) { return jsonl.write(line); }, [&jsonlFailed] { jsonlFailed = true; });
    }
    std::optional<LiveRecording> recording;
    if (!o.recordFile.empty()) recording.emplace(LiveRecording::SingleFile(o.recordFile));

    runActions(ws, platform, o, recording ? &*recording : nullptr, [&jsonlFailed] { return jsonlFailed; });
    writeOutputs(ws, platform, o);
    if (jsonl.failed())
        ReportWriteFailure(platform, o.jsonlFile == "-" ? "standard output" : o.jsonlFile,
                           "the JSON lines could not all be written: " + jsonl.reason());
    if (!o.quiet) printSummary(ws, platform, onStandardOutput);
    return platform.failed ? 1 : 0;
}
