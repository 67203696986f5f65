// A diary made through the store in a folder of its own, closed before the
// tool runs on it (Windows cannot replace a file another process holds open).
#pragma once

#include <string>
#include <vector>

#include "tests/support/shown_entries.h"
#include "tests/support/diary_fixture.h"
#include "tests/tool/tool_runner.h"

struct WalkedEntry {
    std::string date;  // "Fri Jan 02 1998"
    Mood mood;
    std::string text;
    bool operator==(const WalkedEntry& other) const
    {
        return date == other.date && mood == other.mood && text == other.text;
    }
};

// Every entry the program shows in the current folder, walked as it reads them.
std::vector<ShownEntry> WalkShownEntries();

class ToolTest : public testing_support::DiaryTest {
protected:
    // Adds the texts as entries a day apart, moods -2 to +2 in turn; then closes the store.
    void MakeDiary(const std::vector<std::string>& texts);
    // Every entry the program shows, walked with First and Next.
    std::vector<WalkedEntry> Walk();
    // Runs the tool on this test's folder.
    ToolRun Tool(std::vector<std::string> arguments, int timeoutSeconds = 0);

    std::string Data() const { return testing_support::ReadFileBytes("TARNWLE.DAT"); }
    std::string Index() const { return testing_support::ReadFileBytes("TARNWLI.DAT"); }
    std::vector<WalkedEntry> made;
};
