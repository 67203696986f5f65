// tarnwell-tool (TWTOOL.EXE on Windows): checks, repairs, exports and sums up a
// diary from the command line. Only `repair --write` changes anything, and it
// keeps a backup first.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tool/diary_check.h"
#include "tool/diary_export.h"
#include "tool/index_repair.h"
#include "tool/mood_summary.h"
#include "tool/store_session.h"

namespace {

struct Request {
    std::string folder;
    RepairOptions repair;
    std::string format;
    std::string output;
    std::string period = "month";
    std::string plot;
};

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return 2;
}

int RunCheck()
{
    const CheckReport report = CheckDiary();
    if (!report.error.empty())
        return Fail(report.error);
    for (const std::string& problem : report.problems)
        std::printf("%s\n", problem.c_str());
    for (const std::string& note : report.notes)
        std::printf("%s\n", note.c_str());
    std::printf("%s\n", report.Summary().c_str());
    return report.ExitStatus();
}

int RunExport(const Request& request)
{
    if (const std::string failure = OpenStoreHere(); !failure.empty())
        return Fail(failure);
    const std::map<std::string, ExportFormat> formats = {{"text", ExportFormat::Text},
                                                         {"csv", ExportFormat::Csv},
                                                         {"json", ExportFormat::Json},
                                                         {"markdown", ExportFormat::Markdown}};
    const std::string failure = ExportDiary(formats.at(request.format), request.output);
    return failure.empty() ? 0 : Fail(failure);
}

int RunStats(const Request& request)
{
    if (const std::string failure = OpenStoreHere(); !failure.empty())
        return Fail(failure);
    const std::map<std::string, Period> periods = {
        {"month", Period::Month}, {"weekday", Period::Weekday}, {"year", Period::Year}};
    if (!WriteMoodSummary(periods.at(request.period), stdout) || std::fflush(stdout) != 0)
        return Fail("standard output: cannot write to it");
    if (!request.plot.empty()) {
        if (const std::string failure = PlotMoods(request.plot); !failure.empty())
            return Fail(failure);
    }
    return 0;
}

int Run(int argc, char** argv)
{
    Request request;
    CLI::App app{
        "Checks, repairs, exports and sums up a Tarnwell diary (TARNWLE.DAT and TARNWLI.DAT in the "
        "current folder, or in the one --dir names). Only \"repair --write\" changes a file, after "
        "backing up both.",
        TARNWELL_TOOL_NAME};
    app.fallthrough();
    app.require_subcommand(1);
    app.add_option("--dir", request.folder,
                   "The folder holding the diary (default: the current one)");

    CLI::App* check = app.add_subcommand(
        "check",
        "Reports everything in the diary files that is not as the program writes them, with byte "
        "offsets. Exit status 0: sound, 1: problems found, 2: the files cannot be read.");
    CLI::App* repair = app.add_subcommand("repair",
                                          "Rebuilds TARNWLI.DAT from the entries found in "
                                          "TARNWLE.DAT. Without --write it only says what "
                                          "it would do. Never changes TARNWLE.DAT.");
    repair->add_flag("--write", request.repair.write,
                     "Write the new index, after copying TARNWLE.DAT and TARNWLI.DAT to "
                     "TARNWLE.BAK and TARNWLI.BAK");
    repair->add_flag("--force", request.repair.force,
                     "Overwrite backups left by an earlier repair");

    CLI::App* exporter =
        app.add_subcommand("export", "Writes every entry, oldest first, in one of four formats.");
    exporter
        ->add_option(
            "--format", request.format,
            "text: the program's own TARNWL.TXT, byte for byte; csv, json, markdown: UTF-8")
        ->required()
        ->check(CLI::IsMember({"text", "csv", "json", "markdown"}));
    exporter->add_option("--output", request.output,
                         "The file to write (default: standard output)");

    CLI::App* stats = app.add_subcommand(
        "stats",
        "The number of entries, their dates and average mood as the program's graph shows them, "
        "then a table per period.");
    stats->add_option("--by", request.period, "month (the default), weekday or year")
        ->check(CLI::IsMember({"month", "weekday", "year"}));
    stats->add_option("--plot", request.plot,
                      "Also draw every entry's mood and the monthly average into this SVG file");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0)
            return app.exit(error);
        return Fail(std::string(error.what()) + " (see --help)");
    }

    if (!request.folder.empty()) {
        std::error_code error;
        // Files named on the command line are where the user stands, not in the diary's folder.
        for (std::string* name : {&request.output, &request.plot}) {
            if (!name->empty())
                *name = std::filesystem::absolute(*name).string();
        }
        std::filesystem::current_path(request.folder, error);
        if (error)
            return Fail(request.folder + ": cannot work there (" + error.message() + ")");
    }
    if (check->parsed())
        return RunCheck();
    if (repair->parsed())
        return RepairIndex(request.repair, stdout, stderr);
    if (exporter->parsed())
        return RunExport(request);
    if (stats->parsed())
        return RunStats(request);
    return Fail("no command given (see --help)");
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef _WIN32
    // Exports go out byte for byte: no line ends added on the way.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    try {
        return Run(argc, argv);
    } catch (const std::exception& error) {
        return Fail(error.what());
    } catch (...) {
        return Fail("unexpected failure");
    }
}
