// kavrell-cli: the decoder without the window, for batch work.
//
//   kavrell-cli [--out DIR] [--json FILE|-] [--decimal-mark C] [--quiet] ACTION...
//   ACTION: --kiss FILE... | --satnogs FILE... | --text FILE | --paste FILE | --tnc HOST:PORT |
//   --tnc-serial DEVICE[:BAUD], carried out in order; a live session (--tnc) with [--for SECONDS]
//   [--record FILE]. --jsonl FILE|- writes every record as it is stored, one JSON object a line.
//   --csv FILE|- writes the tidy CSV after the actions; --merge-repeats merges repeated receptions in it.
#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <functional>
#include <iostream>
#include <new>
#include <locale>
#include <optional>

#include "core/file_reader.h"
#include "files/open_descriptor.h"
#include "core/loaders.h"
#include "core/text.h"
#include "app/cli_live.h"
#include "files/atomic_file.h"
#include "files/exports.h"
#include "files/json_export.h"
#include "files/output_conflicts.h"
#include "files/jsonl_export.h"
#include "files/satnogs_reader.h"
#include "files/tidy_csv.h"

namespace {

using namespace kavrell;

// Messages that the window shows in boxes go to standard error; any error
// makes the exit status 1.
class CliPlatform : public Platform {
public:
    void ShowMessage(std::string_view text, std::string_view title, MessageIcon icon) override {
        (void)title;                                // the texts name what failed on their own
        std::cerr << FileNameToUtf8(text) << '\n';  // valid UTF-8 whatever bytes a file name holds
        if (icon == MessageIcon::Error) failed = true;
    }
    bool failed = false;
};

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

// Writes `text` to standard output; the reason when that failed.
std::string writeStandardOutput(const std::function<void(OutputFile&)>& fill) {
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
    ReportOpenError(platform, path, file.error().number, file.error().description);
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

}  // namespace

int main(int argc, char** argv) {
    RememberOpenDescriptors();
    holdClosedStandardStreams();
    LetWritesFailInsteadOfSignalling();
    CLI::App app{"Decodes PSAT telemetry from text logs, pasted text and KISS log files.", "kavrell-cli"};
    app.set_version_flag("--version", KAVRELL_VERSION);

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

    app.add_option("--out", outDir, "Write the six export files into this folder")->check(CLI::ExistingDirectory);
    app.add_option("--json", jsonFile, "Write the workspace as JSON to FILE, or to standard output with -");
    app.add_option("--decimal-mark", decimalMark, "Decimal mark of numbers (default: the user's locale)")
        ->check(checkDecimalMark);
    app.add_flag("-q,--quiet", quiet, "Do not print the statistics and the time span");
    app.add_option_function<std::vector<std::string>>(
           "--kiss",
           [&](const std::vector<std::string>& v) {
               actions.push_back({ActionKind::Kiss, v});
           },
           "Read these KISS files as one batch")
        ->expected(1, -1)
        ->trigger_on_parse();
    app.add_option_function<std::vector<std::string>>(
           "--satnogs",
           [&](const std::vector<std::string>& v) {
               actions.push_back({ActionKind::Satnogs, v});
           },
           "Read these SatNOGS frame archives (export or API JSON) as one batch, in the order given")
        ->expected(1, -1)
        ->trigger_on_parse();
    app.add_option_function<std::string>(
           "--text",
           [&](const std::string& v) {
               actions.push_back({ActionKind::Text, {v}});
           },
           "Read a text log")
        ->trigger_on_parse();
    app.add_option_function<std::string>(
           "--paste",
           [&](const std::string& v) {
               actions.push_back({ActionKind::Paste, {v}});
           },
           "Decode a file's bytes as the paste box's text")
        ->trigger_on_parse();

    app.add_option_function<std::string>(
           "--tnc",
           [&](const std::string& v) {
               actions.push_back({ActionKind::Tnc, {v}});
           },
           "Decode frames from a KISS TNC over TCP (HOST:PORT) as they arrive")
        ->check([](const std::string& v) { return TncTargetProblem(v, false); })
        ->trigger_on_parse();
    app.add_option_function<std::string>(
           "--tnc-serial",
           [&](const std::string& v) {
               actions.push_back({ActionKind::TncSerial, {v}});
           },
           "Decode frames from a KISS TNC on a serial port (DEVICE[:BAUD], default 9600 baud)")
        ->check([](const std::string& v) { return TncTargetProblem(v, true); })
        ->trigger_on_parse();
    app.add_option("--for", forSeconds, "End a live session after SECONDS; connections are tried again until then")
        ->check(SessionSecondsProblem);
    app.add_option("--record", recordFile, "Append every frame of a live session to this KISS log");
    app.add_option("--jsonl", jsonlFile, "Write every record as it is stored as one JSON line to FILE, or -");

    app.add_option(
        "--csv", csvFile,
        "Write the records in time order as a tidy CSV (UTF-8, \",\", \".\") to FILE, or to standard output with -");
    app.add_flag("--merge-repeats", mergeRepeats,
                 "In the CSV, one row per frame heard by several stations within 30 s, with a receptions column")
        ->needs("--csv");

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    if (actions.empty() && outDir.empty() && jsonFile.empty() && jsonlFile.empty() && csvFile.empty()) {
        std::cerr << app.help();
        return 2;
    }

    // Every path checked before anything is read or written.
    std::vector<NamedPath> inputs, outputs;
    for (const Action& a : actions) {
        static constexpr const char* kOptions[] = {"--kiss", "--satnogs", "--text", "--paste", "--tnc", "--tnc-serial"};
        for (const std::string& f : a.files) inputs.push_back({kOptions[static_cast<int>(a.kind)], f});
    }
    for (const auto& [option, value] :
         {std::pair{"--json", &jsonFile}, std::pair{"--jsonl", &jsonlFile}, std::pair{"--csv", &csvFile},
          std::pair{"--record", &recordFile}, std::pair{"--out", &outDir}}) {
        if (app.count(option) > 0) outputs.push_back({option, *value});
    }
    for (const std::vector<NamedPath>* list : {&inputs, &outputs})
        for (const NamedPath& p : *list)
            if (std::string problem = pathProblem(app, p.option, p.path); !problem.empty()) return usageError(problem);
    if (outDir == "-") return usageError("--out: standard output cannot hold the six export files; name a folder");
    // The live targets are not files; the six exports are.
    std::erase_if(inputs, [](const NamedPath& p) { return p.option.starts_with("--tnc"); });
    std::erase_if(outputs, [](const NamedPath& p) { return p.option == "--out"; });
    if (!outDir.empty())
        for (const ExportKind kind : kAllExports) outputs.push_back({"--out", outDir + "/" + ExportFileName(kind)});
    if (const std::string conflict = OutputConflict(outputs, inputs); !conflict.empty()) return usageError(conflict);
    // The summary goes to standard error whenever an output goes to
    // standard output, so that a JSON, CSV or KISS stream stays one.
    const bool anyOnStandardOutput = std::any_of(outputs.begin(), outputs.end(), [](const NamedPath& p) {
        return p.path == "-" || DescriptorReachedBy(p.path) == STDOUT_FILENO;
    });
    if (recordFile == "-") recordFile = "/dev/stdout";

    Workspace ws;
    ws.DecimalMark = decimalMark.empty() ? localeDecimalMark() : decimalMark[0];
    CliPlatform platform;

    // JSON lines are written as records are stored; a failed write (a
    // reader that went away) ends a live session soon after.
    StreamingOutput jsonl;
    bool jsonlFailed = false;
    const std::string jsonlName = jsonlFile == "-" ? "standard output" : jsonlFile;
    if (!jsonlFile.empty()) {
        if (jsonlFile == "-") {
            jsonl.openStandardOutput();
        } else if (const std::string failure = jsonl.open(jsonlFile); !failure.empty()) {
            std::cerr << FileNameToUtf8(jsonlFile) << " could not be written: " << failure << '\n';
            return 1;
        }
        StreamRecordsAsJsonLines(
            ws, [&jsonl](std::string_view line) { return jsonl.write(line); }, [&jsonlFailed] { jsonlFailed = true; });
    }
    std::optional<LiveRecording> recording;
    if (!recordFile.empty()) recording.emplace(LiveRecording::SingleFile(recordFile));

    for (const Action& a : actions) {
        // An allocation that fails ends the action, not the program: what
        // was decoded before stays, and the outputs are written.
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
                const LiveOptions live{a.files[0], a.kind == ActionKind::TncSerial,
                                       forSeconds, recording ? &*recording : nullptr,
                                       quiet,      [&jsonlFailed] { return jsonlFailed; }};
                if (!RunLiveSession(ws, live)) platform.failed = true;
                break;
            }
            }
        } catch (const std::bad_alloc&) {
            ReportOutOfMemory(platform, a.kind == ActionKind::Paste ? a.files[0] : ws.CurrentFile);
        }
    }

    if (!outDir.empty()) {
        for (const ExportKind kind : kAllExports) RunExport(ws, platform, kind, outDir);
    }
    // A document written after the actions: to a file, or "-" for standard output.
    const auto writeOutput = [&platform](const std::string& name, const std::function<void(OutputFile&)>& fill) {
        if (name.empty()) return;
        try {
            if (name == "-") {
                const std::string failure = writeStandardOutput(fill);
                if (!failure.empty()) ReportWriteFailure(platform, "standard output", failure);
            } else {
                WriteReported(platform, name, fill);
            }
        } catch (const std::bad_alloc&) {
            ReportWriteFailure(platform, name == "-" ? "standard output" : name, "out of memory");
        }
    };
    writeOutput(jsonFile, [&ws](OutputFile& file) {
        WriteWorkspaceJson(ws, [&file](std::string_view piece) { file.write(piece); });
    });
    writeOutput(csvFile, [&ws, mergeRepeats](OutputFile& file) {
        WriteTidyCsv(ws, {.mergeRepeats = mergeRepeats}, [&file](std::string_view piece) { file.write(piece); });
    });
    if (jsonl.failed())
        ReportWriteFailure(platform, jsonlName, "the JSON lines could not all be written: " + jsonl.reason());
    if (!quiet) {
        const std::string summary = Cp1252ToUtf8(ws.StatisticsLine()) + '\n' + Cp1252ToUtf8(ws.TimeSpanText) + '\n';
        if (anyOnStandardOutput) {
            std::cerr << summary;
        } else {
            const std::string failure = writeStandardOutput([&summary](OutputFile& out) { out.write(summary); });
            if (!failure.empty()) ReportWriteFailure(platform, "standard output", failure);
        }
    }
    return platform.failed ? 1 : 0;
}
