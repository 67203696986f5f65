// What the tool says when it cannot do what it was asked: one line on standard
// error in its own words, starting with its name, naming what the user gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "res/version.h"
#include "tests/tool/tool_fixture.h"
#include "tool/console/tool_messages.h"

namespace {

const std::string kCommands = "the commands are check, repair, export, stats";

TEST_F(ToolTest, EveryCommandLineProblemIsOneLineInOurWordsAfterTheToolsName)
{
    MakeDiary({"one"});
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        {{"bogus"}, "unknown command \"bogus\"; " + kCommands},
        {{}, "no command given; " + kCommands},
        {{"--dir"}, "--dir needs one value"},
        {{"export"}, "export: --format is missing"},
        {{"export", "--format"}, "export --format needs one value"},
        {{"export", "--format", "pdf"},
         "export --format: \"pdf\" is not one of text, csv, json, markdown"},
        {{"stats", "--by", "hour"}, "stats --by: \"hour\" is not one of month, weekday, year"},
        {{"check", "--write"}, "check: unexpected \"--write\""},
        // The folder given where --into belongs.
        {{"restore", "backup", "folder"},
         "restore: unexpected \"folder\"; --into is missing: give it as \"--into folder\""},
        {{"import", "--format", "jrnl", "journal.txt", "new"},
         "import: unexpected \"new\"; --into is missing: give it as \"--into new\""},
        {{"--dir", "no-such-folder", "check"}, "no-such-folder: cannot work there"},
    };
    // What the parser would have said in its own words.
    const char* const parserWords[] = {"required",     "TEXT",     "ubcommand",
                                       "not expected", "not in {", "Could not convert",
                                       "At least"};
    for (const auto& bad : cases) {
        const std::string shown = bad.arguments.empty() ? "(nothing)" : bad.arguments[0];
        SCOPED_TRACE(shown);
        const ToolRun run = RunTool(bad.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind(std::string(ToolName()) + ": ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(bad.says), std::string::npos) << run.err;
        for (const char* words : parserWords)
            EXPECT_EQ(run.err.find(words), std::string::npos) << run.err;
    }
}

TEST_F(ToolTest, VersionAndHelpAnswerOnStandardOutput)
{
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(ToolName()) + " " + TARNWELL_VERSION_TEXT + "\n");

    std::vector<std::vector<std::string>> helps = {{"--help"}, {"export", "--help"}};
#ifdef _WIN32
    helps.push_back({"/?"});  // what every Windows command answers
    helps.push_back({"stats", "/?"});
#endif
    for (const std::vector<std::string>& help : helps) {
        const ToolRun run = RunTool(help);
        SCOPED_TRACE(help.back());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("Usage: " + std::string(ToolName())), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("REQUIRED"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Print this help"), std::string::npos) << run.out;
    }
}

// A folder the user named that holds no diary is named, not a file inside it.
TEST_F(ToolTest, AFolderWithoutADiaryIsNamedAndSaidToHoldNone)
{
    const std::filesystem::path empty = folder / "holds nothing";
    std::filesystem::create_directory(empty);
    const std::vector<std::vector<std::string>> commands = {
        {"check"}, {"repair"}, {"stats"}, {"export", "--format", "csv"}, {"find", "word"}};
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command[0]);
        std::vector<std::string> arguments = {"--dir", empty.string()};
        arguments.insert(arguments.end(), command.begin(), command.end());
        const ToolRun run = RunTool(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("holds nothing: there is no diary in this folder (no TARNWLE.DAT)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("cannot open"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(empty / "TARNWLE.DAT"));
    }
}

// The help a file or a pipe gets is wrapped to 80 columns and names the
// formats there are, the exports' and the imports'.
TEST_F(ToolTest, HelpFitsEightyColumnsAndNamesEveryFormat)
{
    std::vector<std::vector<std::string>> helps = {{"--help"}};
    for (const char* command :
         {"check", "repair", "export", "stats", "import", "find", "backup", "verify", "restore"})
        helps.push_back({command, "--help"});
    for (const std::vector<std::string>& help : helps) {
        SCOPED_TRACE(help.front());
        const ToolRun run = RunTool(help);
        EXPECT_EQ(run.status, 0) << run.err;
        std::istringstream lines(run.out);
        for (std::string line; std::getline(lines, line);) {
            // Characters, not bytes: a UTF-8 character's later bytes are 10xxxxxx.
            const auto columns = std::count_if(line.begin(), line.end(), [](char c) {
                return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            });
            EXPECT_LE(columns, 80) << line;
        }
    }
    // The help's words with its lines joined again.
    auto unwrapped = [](std::string text) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        return text;
    };
    const ToolRun exportHelp = RunTool({"export", "--help"});
    const std::string summary = unwrapped(exportHelp.out.substr(0, exportHelp.out.find("Usage:")));
    EXPECT_NE(summary.find("text, csv, json, markdown, dayone, jrnl, daylio, markdown-folder."),
              std::string::npos)
        << summary;
    const ToolRun importHelp = RunTool({"import", "--help"});
    EXPECT_NE(unwrapped(importHelp.out).find("dayone, jrnl, daylio, markdown."), std::string::npos)
        << importHelp.out;
    const std::string top = unwrapped(RunTool({"--help"}).out);
    EXPECT_NE(top.find("Only \"repair --write\", \"seal\", \"unseal\", \"passphrase\" and "
                       "\"merge\" change the diary's files;"),
              std::string::npos)
        << top;
}

// Only the program and repair write a diary's files: an output named like one
// is refused before anything is written, in any folder and any case.
TEST_F(ToolTest, NoCommandWritesOverADiarysOwnFiles)
{
    MakeDiary({"one", "two"});
    const std::string data = Data();
    const std::string index = Index();
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"export", "--format", "csv", "--output", "TARNWLE.DAT"},
             {"export", "--format", "text", "--output", "./tarnwli.dat"},
             {"stats", "--plot", "TARNWL.CFG"},
             {"stats", "--calendar", "TARNWLE.DAT"}}) {
        const ToolRun run = Tool(command);
        EXPECT_EQ(run.status, 2) << command[3];
        EXPECT_NE(run.err.find("is a diary's own file; the tool never writes over it"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
    }
    EXPECT_EQ(Data(), data);
    EXPECT_EQ(Index(), index);
    EXPECT_FALSE(std::filesystem::exists("TARNWL.CFG"));
}

TEST_F(ToolTest, AFileThatCannotBeWrittenIsNamedAsGivenAndBothStreamsEndLinesAlike)
{
    MakeDiary({"one", "two"});
    const ToolRun plot = Tool({"stats", "--plot", "no-such-folder/moods.svg"});
    EXPECT_EQ(plot.status, 2);
    EXPECT_NE(plot.err.find("moods.svg: cannot create it"), std::string::npos) << plot.err;
    EXPECT_EQ(plot.err.find(".tmp"), std::string::npos) << "an internal name: " << plot.err;
    // The summary went to standard output first; on Windows neither stream adds a CR.
    EXPECT_FALSE(plot.out.empty());
    EXPECT_EQ(plot.out.find('\r'), std::string::npos);
    EXPECT_EQ(plot.err.find('\r'), std::string::npos);
}

}  // namespace
