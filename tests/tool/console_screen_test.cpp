// The tool writing into a real console under Wine: what the console shows,
// read back from its screen buffer, is the text, whatever the format's bytes.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/tool/tool_fixture.h"

namespace {

// "Café au lait – €5" as an entry text holds it: Windows-1252.
const char* const kEntry =
    "Caf\xe9 au lait \x96 \x80"
    "5";
const char* const kShown =
    "Caf\xc3\xa9 au lait \xe2\x80\x93 \xe2\x82\xac"
    "5";

// Runs the tool in a new console; answers the screen's lines after the exit line.
std::string InNewConsole(const std::vector<std::string>& arguments, const std::string& screenFile)
{
    std::string commandLine = "\"" + (ToolPath().parent_path() / "console_screen.exe").string() +
                              "\" \"" + screenFile + "\" \"" + ToolPath().string() + "\"";
    for (const std::string& argument : arguments)
        commandLine += " \"" + argument + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, &startup, &process))
        return "(console_screen.exe did not start)";
    WaitForSingleObject(process.hProcess, 120000);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::ifstream in(screenFile, std::ios::binary);
    const std::string screen{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (status != 0)
        return "(console_screen.exe failed: " + std::to_string(status) + ")";
    return screen;
}

TEST_F(ToolTest, AConsoleShowsTheTextOfEveryFormatAndOfMessages)
{
    MakeDiary({kEntry});
    const std::string screenFile = (folder / "screen.txt").string();
    for (const char* format : {"text", "csv", "json", "markdown"}) {
        SCOPED_TRACE(format);
        const std::string screen =
            InNewConsole({"--dir", folder.string(), "export", "--format", format}, screenFile);
        EXPECT_EQ(screen.rfind("exit 0\n", 0), 0u) << screen;
        EXPECT_NE(screen.find(kShown), std::string::npos) << screen;
    }
    // Standard error too, and in the order written after standard output.
    const std::string screen = InNewConsole(
        {"--dir", folder.string(), "stats", "--plot", "no-such-folder\\moods.svg"}, screenFile);
    EXPECT_EQ(screen.rfind("exit 2\n", 0), 0u) << screen;
    const std::size_t summary = screen.find("1 entry");
    const std::size_t error = screen.find("TWTOOL: ");
    EXPECT_NE(summary, std::string::npos) << screen;
    EXPECT_NE(error, std::string::npos) << screen;
    EXPECT_LT(summary, error) << screen;
    std::filesystem::remove(screenFile);
}

// find highlights its hits on a console with the console's own colours: no
// brackets, and no escape codes that a console may show as they are.
TEST_F(ToolTest, AConsoleHighlightsFindsHitsInItsOwnColours)
{
    MakeDiary({kEntry});
    const std::string screenFile = (folder / "screen.txt").string();
    const std::string screen = InNewConsole({"--dir", folder.string(), "find", "CAFE"}, screenFile);
    EXPECT_EQ(screen.rfind("exit 0\n", 0), 0u) << screen;
    EXPECT_NE(screen.find(kShown), std::string::npos) << screen;
    EXPECT_EQ(screen.find("[7m"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("[27m"), std::string::npos) << screen;
    std::filesystem::remove(screenFile);
}

// The help wraps to the console it is shown in, never cut mid-word by the console.
TEST_F(ToolTest, HelpWrapsToTheConsolesWidth)
{
    const std::string screenFile = (folder / "screen.txt").string();
    SetEnvironmentVariableA("TARNWELL_CONSOLE_COLUMNS", "60");
    const std::string screen = InNewConsole({"--help"}, screenFile);
    SetEnvironmentVariableA("TARNWELL_CONSOLE_COLUMNS", nullptr);
    EXPECT_EQ(screen.rfind("exit 0\n", 0), 0u) << screen;
    std::string joined;
    std::size_t at = screen.find('\n') + 1;
    for (std::size_t end; (end = screen.find('\n', at)) != std::string::npos; at = end + 1) {
        const std::string line = screen.substr(at, end - at);
        EXPECT_LT(line.size(), 60u) << line;
        joined += line + " ";
    }
    EXPECT_NE(joined.find("(TARNWLE.DAT and TARNWLI.DAT in the current folder, or in the one "
                          "--dir names)"),
              std::string::npos)
        << screen;
    std::filesystem::remove(screenFile);
}

}  // namespace
