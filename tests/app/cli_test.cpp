// SPDX-License-Identifier: GPL-3.0-or-later
// kavrell-cli run as a program: actions in order, exports, JSON, decimal
// mark, messages and exit statuses.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_support.h"

using kavrell::test::ProgramOptions;
using kavrell::test::ProgramRun;
using kavrell::test::ReadAll;
using kavrell::test::RunProgram;
using kavrell::test::StandardOutput;
using kavrell::test::TempDir;
using Json = nlohmann::json;

namespace {

// Runs the built command-line program as a child process against small logs written into a
// temporary folder, and checks its exit status, standard output, standard error and the files it
// leaves behind. Cli wraps a TempDir and builds a shell command that moves into that folder, sets
// LC_ALL=C and sends both streams to files there, so each Cli run adds "stdout" and "stderr" to
// the folder. Cli::json puts "--json -" first and parses what comes back. Parameterized suites
// cover usage errors (status 2), refused output paths, inputs that gave nothing, failures that let
// later actions run (status 1) and faults on standard output. Tests that need resource limits or a
// chosen standard output call RunProgram with an argument vector instead of going through the
// shell.
constexpr const char* kHealth = "20170517212301,PSAT>APRSON,ARISS,qAR,DB0XYZ:T#123,745,032,000,170,121,00000000";
// A second stamped PSAT line from another igate and day; the tests count it under "S" and "cpu",
// never under "T", and expect 2017/06/01 as its date.
constexpr const char* kCpu = "20170601080000,PSAT>APRSON,ARISS,qAR,OH7RDA:S#012345,10110,AbZ!";

// Outcome of one shell run: status is the program's exit status, or -1 when the shell did not exit
// normally.
struct CliRun {
    int status;
    std::string out;
    std::string err;
};

struct Cli {
    TempDir dir;

    // args reach the shell unquoted, so a test can write '' for an empty argument. Output goes to
    // files inside the temporary folder, which is why "stderr" and "stdout" appear in any listing
    // of it.
    CliRun run(const std::string& args) const {
        const std::string out = dir.file("stdout"), err = dir.file("stderr");
        const std::string cmd =
            "cd '" + dir.path() + "' && LC_ALL=C '" + KAVRELL_CLI + "' " + args + " >'" + out + "' 2>'" + err + "'";
        // std::system returns a wait status, not an exit code; WIFEXITED and WEXITSTATUS take it
        // apart.
        const int raw = std::system(cmd.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadAll(out), ReadAll(err)};
    }
    // "--json -" sends the JSON to standard output, where the summary would otherwise go; the
    // tests show the summary then moves to standard error, so it cannot spoil the parse. EXPECT_EQ
    // does not stop the test, so a failed run still reaches Json::parse, which throws on empty
    // output.
    Json json(const std::string& args) const {
        const CliRun r = run("--json - " + args);
        EXPECT_EQ(r.status, 0) << r.err;
        return Json::parse(r.out);
    }
};

// name becomes the test's suffix through the lambda given at instantiation.
struct UsageCase {
    const char* name;
    const char* args;
};

class UsageErrorTest : public testing::TestWithParam<UsageCase> {};

// log.txt exists, so status 2 can only come from the command line itself, not from a missing
// input.
TEST_P(UsageErrorTest, ExitsWithStatus2) {
    Cli cli;
    cli.dir.write("log.txt", kHealth);
    EXPECT_EQ(cli.run(GetParam().args).status, 2);
}

// Cases are no action at all, an unknown option, --out naming an existing file, a two-character
// decimal mark, and --kiss with no file after it.
INSTANTIATE_TEST_SUITE_P(Cases, UsageErrorTest,
                         testing::Values(UsageCase{"NoAction", ""},
                                         UsageCase{"UnknownOption", "--bogus --text log.txt"},
                                         UsageCase{"OutNamesAFile", "--out log.txt --text log.txt"},
                                         UsageCase{"LongDecimalMark", "--decimal-mark ab --text log.txt"},
                                         UsageCase{"KissWithoutFile", "--kiss"}),
                         [](const auto& info) { return std::string(info.param.name); });

// An output that names an input, or another output, or that the command
// line's word order made something else: a usage error before anything is
// read or written. The input stays as it was and no stray file appears.
struct RefusedPathCase {
    const char* name;
    const char* args;
    // A substring expected somewhere on standard error.
    const char* message;
};

class RefusedPathTest : public testing::TestWithParam<RefusedPathCase> {};

TEST_P(RefusedPathTest, IsAUsageErrorThatWritesNothing) {
    Cli cli;
    // Sets up one input of each kind, a subfolder for dot-dot spellings, an out folder already
    // holding an export, and a symlink.
    cli.dir.write("in.log", kHealth);
    cli.dir.write("in.kss", "\xC0\x00\xC0");
    cli.dir.write("in.json", "[]");
    std::filesystem::create_directory(cli.dir.file("sub"));
    std::filesystem::create_directory(cli.dir.file("out"));
    cli.dir.write("out/psat_telemetry.csv", kHealth);
    // The link's target is relative to its own folder, so link.log resolves to in.log; the
    // ThroughALink case relies on this.
    std::filesystem::create_symlink("in.log", cli.dir.file("link.log"));
    const CliRun r = cli.run(GetParam().args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    // Each input and the export already in out must keep its bytes.
    EXPECT_EQ(ReadAll(cli.dir.file("in.log")), kHealth);
    EXPECT_EQ(ReadAll(cli.dir.file("in.kss")), "\xC0\x00\xC0");
    EXPECT_EQ(ReadAll(cli.dir.file("out/psat_telemetry.csv")), kHealth);
    // Only the top level is listed (directory_iterator does not recurse), so this catches stray
    // files such as f, x or "-", not ones inside sub.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(cli.dir.path())) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names,
              (std::vector<std::string>{"in.json", "in.kss", "in.log", "link.log", "out", "stderr", "stdout", "sub"}));
}

// The last three cases show that an option word after a file-taking option is refused as its name,
// including the --json=x form.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedPathTest,
    testing::Values(
        RefusedPathCase{"JsonLinesOverTheTextLog", "--text in.log --jsonl in.log",
                        "--jsonl in.log names a file that this run reads (--text in.log)"},
        RefusedPathCase{"JsonOverAKissFile", "--json in.kss --kiss in.kss",
                        "--json in.kss names a file that this run reads"},
        RefusedPathCase{"CsvOverASatnogsFile", "--satnogs in.json --csv in.json", "--csv in.json names a file"},
        RefusedPathCase{"ThroughALink", "--text link.log --csv in.log",
                        "--csv in.log names a file that this run reads (--text link.log)"},
        RefusedPathCase{"ThroughDotDot", "--paste in.log --json sub/../in.log", "--json sub/../in.log names a file"},
        RefusedPathCase{"AnExportOverAnInput", "--text out/psat_telemetry.csv --out out",
                        "--out out/psat_telemetry.csv names a file that this run reads"},
        RefusedPathCase{"TwoOutputsOneFile", "--text in.log --json f --csv f",
                        "--json f and --csv f name the same file"},
        RefusedPathCase{"TwoOutputsOneNewFileSpelledTwice", "--text in.log --json sub/f --csv ./sub/../sub/f",
                        "name the same file"},
        RefusedPathCase{"TwoOutputsOnStandardOutput", "--text in.log --json - --jsonl -",
                        "--json - and --jsonl - both write to standard output"},
        RefusedPathCase{"MapFileOverTheTextLog", "--text in.log --gpx in.log",
                        "--gpx in.log names a file that this run reads (--text in.log)"},
        RefusedPathCase{"MapFileAndCsvOneFile", "--text in.log --csv f --kml f",
                        "--csv f and --kml f name the same file"},
        RefusedPathCase{"TwoMapFilesOnStandardOutput", "--text in.log --geojson - --kml -",
                        "--geojson - and --kml - both write to standard output"},
        RefusedPathCase{"EmptyJson", "--text in.log --json ''", "--json: the file name is empty"},
        RefusedPathCase{"EmptyCsv", "--text in.log --csv ''", "--csv: the file name is empty"},
        RefusedPathCase{"OptionTakenAsCsvName", "--text in.log --csv --merge-repeats",
                        "--csv: expected a file name, got the option --merge-repeats"},
        RefusedPathCase{"OptionTakenAsRecordName", "--record --quiet --text in.log",
                        "--record: expected a file name, got the option --quiet"},
        RefusedPathCase{"OptionTakenAsTextName", "--text --json=x",
                        "--text: expected a file name, got the option --json"}),
    [](const auto& info) { return std::string(info.param.name); });

// "-" is standard output for every output that takes a file; with any
// output there, the summary goes to standard error.
TEST(Cli, StandardOutputIsADocumentOfItsOwn) {
    // One folder serves every run in the loop; each run overwrites the stdout and stderr files.
    Cli cli;
    cli.dir.write("log.txt", kHealth);
    // /dev/stdout and /dev/fd/../fd/1 reach standard output by other spellings; the dot-dot one
    // must be resolved, not taken as written.
    for (const char* output : {"--json -", "--csv -", "--jsonl -", "--json /dev/stdout", "--csv /dev/fd/../fd/1",
                               "--geojson -", "--kml /dev/stdout", "--gpx -"}) {
        const CliRun r = cli.run(std::string("--text log.txt ") + output);
        EXPECT_EQ(r.status, 0) << output << r.err;
        // The summary's first line ends in "PSK: 0\n"; its absence shows the summary left standard
        // output.
        EXPECT_EQ(r.out.find("PSK: 0\n"), std::string::npos) << output;  // no summary line
        // kHealth gives one T record and a span of a single day.
        EXPECT_EQ(r.err, "T: 1 | S: 0 | PSK: 0\n2017/05/17 -> 2017/05/17\n") << output;
    }
    // "-" never becomes a file in the folder.
    EXPECT_FALSE(std::filesystem::exists(cli.dir.file("-")));
}

TEST(Cli, HelpAndVersionExitWithStatus0) {
    Cli cli;
    const CliRun help = cli.run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--kiss"), std::string::npos);
    // Options name what they take: a file, a folder, seconds; never "TEXT".
    for (const char* named : {"--kiss FILE ...", "--text FILE", "--json FILE", "--out DIR", "--for SECONDS",
                              "--tnc HOST:PORT", "--geojson FILE"})
        EXPECT_NE(help.out.find(named), std::string::npos) << named << " in\n" << help.out;
    // Any "TEXT" anywhere in the help fails, not only as an option's argument name.
    EXPECT_EQ(help.out.find("TEXT"), std::string::npos) << help.out;
    const CliRun version = cli.run("--version");
    EXPECT_EQ(version.status, 0);
    // rfind at position 0 tests that the output starts with "Kavrell ".
    EXPECT_EQ(version.out.rfind("Kavrell ", 0), 0u) << version.out;
    EXPECT_NE(version.out.find("License GPL-3.0-or-later"), std::string::npos) << version.out;
}

// A missing folder for the exports is made with its parents, as users of
// `mkdir -p` expect; the README's first example runs on a fresh clone.
TEST(Cli, OutMakesAMissingFolderWithItsParents) {
    Cli cli;
    cli.dir.write("log.txt", kHealth);
    // exports does not exist beforehand, so the JSON lands in a folder this run made while
    // creating exports/2017/may.
    const CliRun r = cli.run("--quiet --out exports/2017/may --json exports/workspace.json --text log.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(ReadAll(cli.dir.file("exports/2017/may/psat_telemetry.csv")).find("2017/05/17 21:23:01 UTC"),
              std::string::npos);
    EXPECT_FALSE(ReadAll(cli.dir.file("exports/workspace.json")).empty());
    // A folder that cannot be made is an output that failed.
    const CliRun refused = cli.run("--quiet --out log.txt/sub --text log.txt");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("log.txt/sub could not be written"), std::string::npos) << refused.err;
}

// An input that gave nothing says why, where the counts alone would pass
// for a log of other stations' traffic; the run still succeeds.
struct NothingFoundCase {
    const char* name;
    const char* args;
    // An empty string here means standard error must be empty.
    const char* message;  // expected on standard error; empty: nothing said
    const char* summary;  // expected on standard output
};

class NothingFoundTest : public testing::TestWithParam<NothingFoundCase> {};

TEST_P(NothingFoundTest, IsSaid) {
    Cli cli;
    // Files of the wrong kind for each case: a stamped health line, another station's traffic, an
    // unstamped PSAT line, an archive-shaped JSON and an empty KISS log.
    cli.dir.write("log.txt", std::string(kHealth) + "\n");
    cli.dir.write("other.txt", "20170517212301,DL1ABC>APRS,WIDE1-1:>on the air\n");
    cli.dir.write("unstamped.txt", "PSAT>APRSON,ARISS:T#123,745,032,000,170,121,00000000\n");
    cli.dir.write("frames.json",
                  R"([{"norad_cat_id": 40654, "frame": "82A0A4A69E9C60", "timestamp": "2019-07-01T12:34:56Z"}])");
    cli.dir.write("empty.kss", "");
    const CliRun r = cli.run(GetParam().args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, GetParam().summary);
    if (*GetParam().message) {
        EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }
}

// In the last case the KISS load sets the counts to zero while the span from the earlier text log
// stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, NothingFoundTest,
    testing::Values(
        NothingFoundCase{"TextLogGivenToKiss", "--kiss log.txt", "log.txt: no KISS frame was found",
                         "T: 0 | S: 0 | PSK: 0\nno times\n"},
        NothingFoundCase{"SatnogsArchiveGivenToText", "--text frames.json",
                         "frames.json: nothing was read: no line is a PSAT packet line",
                         "T: 0 | S: 0 | PSK: 0\nno times\n"},
        NothingFoundCase{"AnEmptyKissLogSaysNothing", "--kiss empty.kss", "", "T: 0 | S: 0 | PSK: 0\nno times\n"},
        NothingFoundCase{"UnstampedLinesHaveNoTimes", "--text unstamped.txt", "", "T: 1 | S: 0 | PSK: 0\nno times\n"},
        NothingFoundCase{"AKissLogAfterATextLogHasItsOwnWord", "--text log.txt --kiss other.txt",
                         "other.txt: no KISS frame was found", "T: 0 | S: 0 | PSK: 0\n2017/05/17 -> 2017/05/17\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, PrintsStatisticsAndTimeSpan) {
    Cli cli;
    cli.dir.write("log.txt", std::string(kHealth) + "\n" + kCpu + "\n");
    const CliRun r = cli.run("--text log.txt");
    EXPECT_EQ(r.status, 0);
    // The span runs from the earliest stamp, 2017/05/17, to the latest, 2017/06/01.
    EXPECT_EQ(r.out, "T: 1 | S: 1 | PSK: 0\n2017/05/17 -> 2017/06/01\n");
    EXPECT_EQ(r.err, "");
    // --quiet empties standard output entirely.
    EXPECT_EQ(cli.run("--quiet --text log.txt").out, "");
}

TEST(Cli, ActionsRunInTheOrderGiven) {
    Cli cli;
    cli.dir.write("health.txt", kHealth);
    cli.dir.write("cpu.txt", kCpu);
    // The paste box resets all counts, and so does a text file.
    const Json a = cli.json("--quiet --text health.txt --paste cpu.txt");
    // Counts come from the last action only: cpu.txt's single S line. raw_lines and time_span keep
    // both inputs, in the order given.
    EXPECT_EQ(a["counts"], (Json{{"health", 0}, {"cpu", 1}, {"psk", 0}}));
    EXPECT_EQ(a["raw_lines"], (Json{kHealth, kCpu}));
    EXPECT_EQ(a["time_span"], "2017/05/17 -> 2017/06/01");
    const Json b = cli.json("--quiet --paste cpu.txt --text health.txt");
    EXPECT_EQ(b["counts"], (Json{{"health", 1}, {"cpu", 0}, {"psk", 0}}));
    EXPECT_EQ(b["raw_lines"], (Json{kCpu, kHealth}));
    // statistics holds the same text as the summary's first line.
    EXPECT_EQ(b["statistics"], "T: 1 | S: 0 | PSK: 0");
}

TEST(Cli, JsonHoldsRecordsWithNullForUnwrittenValues) {
    Cli cli;
    // CRLF endings; the second line has no stamp and "2E3" where the first value stands; the last
    // line is stamped but has no PSAT header, and the test counts it under psk.
    cli.dir.write("log.txt", std::string(kHealth) + "\r\nPSAT>APRSON:T#124,2E3,032,000,170,121,00000000\r\n" + kCpu +
                                 "\r\n20170601080100 W3ADO-5 hello\r\n");
    // The summary is printed as usual here, so this also checks it stays off standard output.
    const Json j = cli.json("--text log.txt");  // the summary must not spoil the JSON
    EXPECT_EQ(j["counts"], (Json{{"health", 2}, {"cpu", 1}, {"psk", 1}}));
    EXPECT_EQ(j["igates"], (Json{"DB0XYZ", "OH7RDA"}));
    EXPECT_EQ(j["current_time"], "2017/06/01 08:01:00 UTC");
    EXPECT_EQ(j["bulletins"], (Json{"", "", ""}));
    // The unstamped line keeps its place as record number 2 with an empty time.
    const Json& h = j["health"][1];
    EXPECT_EQ(h["number"], 2);
    EXPECT_EQ(h["time"], "");
    EXPECT_EQ(h["frame"], "T#124,2E3,032,000,170,121,00000000");
    EXPECT_EQ(h["digipeater"], "PSAT  Digipeater ON");
    EXPECT_EQ(h["bits"], "00000000");
    // An unreadable value comes out as JSON null while the other values of that record are kept.
    EXPECT_TRUE(h["values"]["Battery Volts"].is_null());
    EXPECT_EQ(h["values"]["System Curr"], 32.0);
    EXPECT_EQ(j["health"][0]["values"]["Battery Volts"], 7.45);
    // A health record holds six named values, a cpu record eight.
    EXPECT_EQ(j["health"][0]["values"].size(), 6u);
    const Json& c = j["cpu"][0];
    EXPECT_EQ(c["solar"], "AbZ");
    EXPECT_EQ(c["values"]["CMD RX"], 83.0);
    EXPECT_EQ(c["values"].size(), 8u);
    const Json& p = j["psk"][0];
    EXPECT_EQ(p["frame"], "");
    EXPECT_TRUE(p["values"]["frame number"].is_null());
    // Only health records carry a digipeater field.
    EXPECT_FALSE(p.contains("digipeater"));
}

TEST(Cli, KissFilesAreSortedAndTextsConvertedToUtf8) {
    Cli cli;
    // One zero byte and 23 'A's placed before each frame's text in these KISS files.
    const std::string header = std::string(1, '\0') + std::string(23, 'A');
    cli.dir.write("b.kss",
                  "\xC0\x09"
                  "2017-05-17 21:23:00.123 UTC;x;y;z;12.34E;45.67N\xC0\xC0" +
                      header + "!4540.12N/01230.45E-x\xC0");
    cli.dir.write("A.kss", "\xC0" + header + "a\xC0");
    // Files are given as b then A and come back as A then b.
    const Json j = cli.json("--quiet --kiss b.kss A.kss");
    EXPECT_EQ(j["kiss_files"], (Json{"A.kss", "b.kss"}));
    // The degree sign arrives as its two-byte UTF-8 form.
    EXPECT_EQ(j["sat_positions"],
              (Json{"2017-05-17 21:23:00.123 UTC : SAT: 045.67N | 012.34E |  POS: 45\xC2\xB0N | 012\xC2\xB0"
                    "E"}));
    EXPECT_EQ(j["state_line"], "2017-05-17 21:23:00.123 UTC");
}

TEST(Cli, OutWritesSixExportsWithTheChosenDecimalMark) {
    Cli cli;
    cli.dir.write("log.txt", kHealth);
    std::filesystem::create_directory(cli.dir.file("out"));
    // "," replaces the decimal point in the CSV exports; the run at the end of this test, without
    // the option, writes points again.
    const Json j = cli.json("--quiet --decimal-mark , --out out --text log.txt");
    // Semicolon-separated, CRLF line ends, a trailing ";" and two decimals: kHealth's 745 reads as
    // 7,45.
    EXPECT_EQ(ReadAll(cli.dir.file("out/psat_telemetry.csv")),
              "utc;frame number;Battery Volts;System Curr;Temp -Z;Temp +Z;Temp core;\r\n"
              "2017/05/17 21:23:01 UTC;123,00;7,45;32,00;625,00;323,18;938,17;\r\n");
    EXPECT_EQ(ReadAll(cli.dir.file("out/igates.txt")), "DB0XYZ\r\n");
    // Only existence is checked for these four; their contents are not.
    for (const char* name : {"psat_psk_telemetry.csv", "psat_solar.csv", "psat_pos.txt", "psat_pos_vs_tlm.txt"})
        EXPECT_TRUE(std::filesystem::exists(cli.dir.file(std::string("out/") + name))) << name;
    // The position export is the last one that reports in the status line.
    EXPECT_EQ(j["status_line"], "out/psat_pos.txt has been written.");
    EXPECT_EQ(cli.run("--quiet --out out --text log.txt").status, 0);
    EXPECT_NE(ReadAll(cli.dir.file("out/psat_telemetry.csv")).find(";7.45;"), std::string::npos);
}

struct FailureCase {
    const char* name;
    const char* args;
    const char* message;  // expected on standard error
    // Health count expected in result.json after every action has run.
    int healthCount;
};

class FailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureTest, IsReportedAndTheOtherActionsStillRun) {
    Cli cli;
    cli.dir.write("log.txt", kHealth);
    cli.dir.write("bad.kss", "\xC0\x09UTC;short\xC0");
    std::filesystem::create_directory(cli.dir.file("out"));
    // A folder named igates.txt cannot be replaced by a file, so that export fails.
    std::filesystem::create_directory(cli.dir.file("out/igates.txt"));  // cannot be replaced
    // --json result.json comes first, so the JSON is still written when an action fails.
    const CliRun r = cli.run(std::string("--quiet --json result.json ") + GetParam().args);
    EXPECT_EQ(r.status, 1);
    // The message must open standard error.
    EXPECT_EQ(r.err.rfind(GetParam().message, 0), 0u) << r.err;  // the text alone, as the window shows it
    EXPECT_EQ(r.err.find('\r'), std::string::npos) << r.err;     // lines end as a terminal's do
    const Json j = Json::parse(ReadAll(cli.dir.file("result.json")));
    EXPECT_EQ(j["counts"]["health"], GetParam().healthCount);
}

// MissingKissFile expects health 0 because the failed KISS load after the text log still sets the
// counts to zero; BadKissFile expects 1 because the text log runs after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailureTest,
    testing::Values(
        FailureCase{"MissingKissFile", "--text log.txt --kiss missing.kss",
                    "The following error with missing.kss occured: \nError # 2\nNo such file or directory", 0},
        FailureCase{"BadKissFile", "--kiss bad.kss --text log.txt",
                    "The following error with bad.kss occured: \nError # 1002\n", 1},
        FailureCase{"MissingTextFile", "--text log.txt --text missing.txt",
                    "The following error with missing.txt occured: \nError # 2\nNo such file or directory", 1},
        FailureCase{"MissingPasteFile", "--text log.txt --paste missing.txt",
                    "The following error with missing.txt occured: \nError # 2\nNo such file or directory", 1},
        FailureCase{"ExportNotWritten", "--text log.txt --out out", "out/igates.txt could not be written: ", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A decimal mark that would make the CSV unreadable is a usage error: ";"
// would split every number into two fields.
class RefusedDecimalMarkTest : public testing::TestWithParam<const char*> {};

TEST_P(RefusedDecimalMarkTest, IsAUsageError) {
    TempDir dir;
    dir.write("log.txt", kHealth);
    std::filesystem::create_directory(dir.file("out"));
    // No shell: each string is passed as one argument, so "\r", "\t" and " " reach the program
    // intact.
    const ProgramRun r = RunProgram(KAVRELL_CLI, {"--decimal-mark", GetParam(), "--out", "out", "--text", "log.txt"},
                                    {.folder = dir.path()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--decimal-mark"), std::string::npos) << r.err;
    // The refusal comes before any export is written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/psat_telemetry.csv")));
}

// Refused marks: the CSV separator, line ends, digits, signs and blanks.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedDecimalMarkTest,
                         testing::Values(";", "\r", "\n", "0", "7", "-", "+", " ", "\t"));

// Under a file size limit the export that grows beyond it fails with the
// system's reason instead of killing the program; its temporary file is
// removed and the other exports are still written.
// A load that runs out of memory (an address-space limit, a paste file of
// gigabytes, which the paste box holds whole) stops with a message instead
// of ending the program: what was decoded before stays, the outputs are
// written, exit 1. (A text log's line that never ends is cut at 1 MiB.)
TEST(CliProcess, ALoadThatRunsOutOfMemoryReportsItAndKeepsWhatItHad) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
#else
    TempDir dir;
    dir.write("small.log", std::string(kHealth) + "\r\n");
    // A whole stamped line followed by a stamped line that never ends.
    const std::string log = dir.write("huge.log", std::string(kHealth) + "\r\n20170517212302,PSAT>APRSON,ARISS:");
    // truncate extends the file to 4 GiB (4 << 30) with a zero-filled tail, far past the 768 MiB
    // (768 << 20) address-space limit given below.
    ASSERT_EQ(::truncate(log.c_str(), off_t{4} << 30), 0);
    const ProgramRun r =
        RunProgram(KAVRELL_CLI, {"--quiet", "--text", "small.log", "--paste", "huge.log", "--json", "out.json"},
                   {.folder = dir.path(), .addressSpaceLimit = rlim_t{768} << 20});
    // signal 0 shows the program was not killed; it stopped the load itself.
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(
        r.err.find("Out of memory while reading huge.log: the load stopped there; what was read before it stays."),
        std::string::npos)
        << r.err;
    const Json json = Json::parse(kavrell::test::ReadAll(dir.file("out.json")));
    // small.log's one health line survives; nothing from huge.log is counted.
    EXPECT_EQ(json["counts"]["health"], 1);
#endif
}

TEST(CliProcess, FileSizeLimitFailsTheLargeExportAndTheOthersAreWritten) {
    TempDir dir;
    std::string log;
    // 3000 lines: each CSV row is 65 bytes (63 characters plus CRLF), so the telemetry export
    // needs 195000 bytes, past the 100000-byte limit.
    for (int i = 0; i < 3000; ++i) log.append(kHealth).append("\r\n");
    dir.write("big.log", log);
    std::filesystem::create_directory(dir.file("out"));
    const ProgramRun r = RunProgram(KAVRELL_CLI, {"--quiet", "--out", "out", "--text", "big.log"},
                                    {.folder = dir.path(), .fileSizeLimit = 100000});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    // This message is the whole of standard error; the other exports report nothing.
    EXPECT_EQ(r.err, "out/psat_telemetry.csv could not be written: File too large\n");
    std::vector<std::string> names;
    // psat_telemetry.csv is absent and no temporary file is left beside the others.
    for (const auto& e : std::filesystem::directory_iterator(dir.file("out"))) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"igates.txt", "psat_pos.txt", "psat_pos_vs_tlm.txt",
                                               "psat_psk_telemetry.csv", "psat_solar.csv"}));
    // 3000 lines from one igate give a single igates.txt line.
    EXPECT_EQ(ReadAll(dir.file("out/igates.txt")), "DB0XYZ\r\n");
}

struct StandardOutputCase {
    const char* name;
    std::vector<std::string> args;
    StandardOutput standardOutput;
    const char* message;
};

class StandardOutputFailureTest : public testing::TestWithParam<StandardOutputCase> {};

// Standard output that cannot take the JSON or the summary is an error.
TEST_P(StandardOutputFailureTest, ExitsWithStatus1AndSaysWhy) {
    TempDir dir;
    dir.write("log.txt", kHealth);
    // standardOutput picks what the child's standard output is: a full device or a closed
    // descriptor.
    const ProgramRun r =
        RunProgram(KAVRELL_CLI, GetParam().args, {.folder = dir.path(), .standardOutput = GetParam().standardOutput});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    // The system's reason follows the fixed text, as strerror words it on Linux.
    EXPECT_NE(r.err.find(std::string("standard output could not be written: ") + GetParam().message), std::string::npos)
        << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardOutputFailureTest,
    testing::Values(StandardOutputCase{"JsonToFullDevice",
                                       {"--quiet", "--json", "-", "--text", "log.txt"},
                                       StandardOutput::Full,
                                       "No space left on device"},
                    StandardOutputCase{"JsonToClosedOutput",
                                       {"--quiet", "--json", "-", "--text", "log.txt"},
                                       StandardOutput::Closed,
                                       "Bad file descriptor"},
                    StandardOutputCase{
                        "SummaryToFullDevice", {"--text", "log.txt"}, StandardOutput::Full, "No space left on device"},
                    StandardOutputCase{
                        "SummaryToClosedOutput", {"--text", "log.txt"}, StandardOutput::Closed, "Bad file descriptor"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// File names are the file system's bytes: shown as UTF-8 in the JSON and
// the messages, a byte that is not UTF-8 as U+FFFD; what the files hold is
// decoded as before.
TEST(CliFileNames, AreShownAsTheSystemNamesThem) {
    TempDir dir;
    const std::string header = std::string(1, '\0') + std::string(23, 'A');
    // One name in UTF-8, one holding a byte that is not UTF-8, and gone\xC3\xA9.kss, which is
    // never created.
    dir.write("M\xC3\xBCller.kss", "\xC0" + header + "T#123,745,032,000,170,121,00000000\xC0");
    dir.write("bad\xFF.kss", "\xC0" + header + "\xB0\xC0");
    const ProgramRun r = RunProgram(
        KAVRELL_CLI, {"--quiet", "--json", "-", "--kiss", "M\xC3\xBCller.kss", "bad\xFF.kss", "gone\xC3\xA9.kss"},
        {.folder = dir.path()});
    // Status 1 comes from the missing file; the other two still load.
    EXPECT_EQ(r.status, 1);
    const Json j = Json::parse(r.out);
    // The order is not plain byte order: "M" sorts after lowercase "b" and "g"; the bad byte is
    // shown as U+FFFD.
    EXPECT_EQ(j["kiss_files"], (Json{"bad\xEF\xBF\xBD.kss", "gone\xC3\xA9.kss", "M\xC3\xBCller.kss"}));
    EXPECT_EQ(j["status_line"], "M\xC3\xBCller.kss");
    // Only the first file's frame is a health record.
    EXPECT_EQ(j["counts"]["health"], 1);
    EXPECT_EQ(j["raw_lines"][0], ",PSAT>APRSON,KISS:\xC2\xB0");  // the data stays Windows-1252
    // The missing file's name is given in UTF-8 and the message ends with a newline.
    EXPECT_EQ(r.err, "The following error with gone\xC3\xA9.kss occured: \nError # 2\nNo such file or directory\n");
}

// Lost data is said and fails the run, while everything readable is read: a
// KISS log's bad frames are dropped and the frames after them decoded; a
// text log's line over 1 MiB is cut and the lines after it decoded.
TEST(CliLostData, BadFramesAndCutLinesAreReportedWithStatus1AndTheRestIsRead) {
    Cli cli;
    const std::string frame =
        "\xC0" + std::string(1, '\0') + std::string(23, 'A') + "T#123,745,032,000,170,121,00000000";
    // The 4096 zero bytes between the two frames make one frame longer than the limit, which is
    // dropped; the frames on either side are still decoded.
    cli.dir.write("zeros.kss", frame + "\xC0" + std::string(4096, '\0') + frame + "\xC0");
    // 3 << 20 is a 3 MiB line between two health lines.
    cli.dir.write("long.txt", std::string(kHealth) + "\n" + std::string(3 << 20, 'x') + "\n" + kHealth + "\n");
    struct Case {
        const char* args;
        const char* message;
    };
    const Case cases[] = {
        {"--kiss zeros.kss",
         "The following error with zeros.kss occured: \nError # 1001\nA frame holds more than 511 bytes. 1 frame "
         "was dropped and the rest of the file was read.\n"},
        {"--text long.txt",
         "1 line of long.txt was longer than 1 MiB, more than any packet: it was cut there and the rest of it "
         "skipped.\n"},
    };
    for (const Case& c : cases) {
        const CliRun r = cli.run(std::string("--quiet --json result.json ") + c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.message);
        // Both cases keep the two health records around the lost data.
        EXPECT_EQ(Json::parse(ReadAll(cli.dir.file("result.json")))["counts"]["health"], 2) << c.args;
    }
}
