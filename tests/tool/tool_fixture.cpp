#include "tests/tool/tool_fixture.h"

#include <filesystem>
#include <system_error>

#include "store/diary_store.h"

using testing_support::ReopenDiary;
using testing_support::UtcTime;

void ToolTest::MakeDiary(const std::vector<std::string>& texts)
{
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const Mood mood = static_cast<Mood>(i % 5) - 2;
        const int day = 1 + static_cast<int>(i % 28);
        const int month = 1 + static_cast<int>(i / 28 % 12);
        ASSERT_EQ(AddEntry(texts[i], mood, UtcTime(1999, month, day, 9, 5, 7)), 0);
        const EntryDate& date = theDiary.currentHeader.date;
        made.push_back(
            {std::string(date.weekday) + " " + date.month + " " + date.day + " " + date.year, mood,
             texts[i]});
    }
    theDiary.CloseFiles();
}

std::vector<WalkedEntry> ToolTest::Walk()
{
    ReopenDiary();
    std::vector<WalkedEntry> walked;
    if (theDiary.First() == 0) {
        do {
            const EntryDate& date = theDiary.currentHeader.date;
            walked.push_back(
                {std::string(date.weekday) + " " + date.month + " " + date.day + " " + date.year,
                 theDiary.currentHeader.mood,
                 std::string(entryText, static_cast<std::size_t>(LoadedTextLength()))});
        } while (theDiary.Next() == 0);
    }
    theDiary.CloseFiles();
    return walked;
}

ToolRun ToolTest::Tool(std::vector<std::string> arguments, int timeoutSeconds)
{
    arguments.insert(arguments.begin(), {"--dir", folder.string()});
    return RunTool(arguments, timeoutSeconds);
}

std::vector<ShownEntry> WalkShownEntries()
{
    std::error_code error;
    const auto dataSize = std::filesystem::file_size("TARNWLE.DAT", error);
    ReopenDiary();
    std::vector<ShownEntry> shown;
    if (!error)
        shown = WalkShownEntries(static_cast<std::int64_t>(dataSize));
    theDiary.CloseFiles();
    return shown;
}
