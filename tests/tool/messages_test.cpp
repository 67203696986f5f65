// What the tool says when it cannot do what it was asked: one line on standard
// error in its own words, starting with its name, naming what the user gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
