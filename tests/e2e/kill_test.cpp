// The real program killed at random moments while the user saves entries: every
// save that had returned is on disk byte for byte after a restart, and the diary
// still reads, draws, exports and takes the next entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "res/resource.h"
#include "store/diary_format.h"
#include "tests/e2e/program_driver.h"

namespace e2e {
namespace {

std::string TextOf(int serial)
{
    return "Entry " + std::to_string(serial) + " " +
           std::string(static_cast<size_t>(serial * 613 % 3000), 'k');
}

// The entries' texts as the files hold them, in index order.
std::vector<std::string> StoredTexts(const DiaryFolder& folder)
{
    const auto index = folder.Read("TARNWLI.DAT");
    const auto data = folder.Read("TARNWLE.DAT");
    std::vector<std::string> texts;
    for (size_t at = 0; at + sizeof(IndexRecord) <= index.size(); at += sizeof(IndexRecord)) {
        IndexRecord record;
        std::memcpy(&record, &index[at], sizeof record);
        const size_t start = static_cast<size_t>(record.offset) + sizeof(EntryHeader);
        if (record.offset < 0 || record.textLength < 0 || start + record.textLength > data.size()) {
            texts.push_back("<damaged record>");
            continue;
        }
        std::string text(data.begin() + static_cast<long>(start),
                         data.begin() + static_cast<long>(start + record.textLength));
        for (char& c : text)
            c = static_cast<char>(c ^ scrambleKey);
        texts.push_back(text);
    }
    return texts;
}

TEST(KilledProgram, KeepsEverySaveThatReturned)
{
    DiaryFolder folder;
    std::mt19937 random(1222);
    int confirmed = 0;  // entries on disk after the last kill
    int kills = 0;
    int killedMidSave = 0;  // kills that came before the save had returned
    for (int round = 0; round < 20 && !::testing::Test::HasFailure(); ++round) {
        Program program(folder);
        ASSERT_TRUE(program.Started());
        const int stored = static_cast<int>(StoredTexts(folder).size());
        HWND add = FillAddDialog(program, TextOf(stored));
        ASSERT_NE(nullptr, add);
        PostCommand(add, IDOK);
        // The kill lands before, during or after the save.
        Sleep(std::uniform_int_distribution<DWORD>(0, 12)(random));
        const bool lastReturned = program.WaitForWindowGone("Add New Entry", 0);
        killedMidSave += lastReturned ? 0 : 1;
        program.Kill();
        ++kills;
        const std::vector<std::string> texts = StoredTexts(folder);
        if (lastReturned) {
            ASSERT_EQ(static_cast<size_t>(stored + 1), texts.size()) << "a returned save was lost";
        }
        ASSERT_GE(texts.size(), static_cast<size_t>(stored));
        ASSERT_LE(texts.size(), static_cast<size_t>(stored + 1));
        for (size_t serial = 0; serial < texts.size(); ++serial) {
            ASSERT_EQ(TextOf(static_cast<int>(serial)), texts[serial]);
        }
        confirmed = static_cast<int>(texts.size());
    }

    // What the kills left opens, walks, draws and exports, and takes the next entry.
    Program program(folder);
    ASSERT_TRUE(program.Started());
    if (confirmed > 0) {
        program.Key(VK_F3);
        HWND read = program.WaitForWindow("Read Entries");
        ASSERT_NE(nullptr, read);
        PostCommand(read, IDC_LAST);
        EXPECT_TRUE(
            WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == TextOf(confirmed - 1); }));
        PostCommand(read, IDOK);
        ASSERT_TRUE(program.WaitForWindowGone("Read Entries"));
        program.Key(VK_F4);
        EXPECT_TRUE(WaitFor([&] { return program.GraphWindow() != nullptr; }));
        program.Command(IDM_EXPORT_TO_TEXT);
        AnswerExpectedBox(program, "Exported to TARNWL.TXT");
    }
    ASSERT_NO_FATAL_FAILURE(WriteEntry(program, TextOf(confirmed)));
    const std::vector<std::string> texts = StoredTexts(folder);
    ASSERT_EQ(static_cast<size_t>(confirmed + 1), texts.size());
    EXPECT_EQ(TextOf(confirmed), texts.back());
    std::printf(
        "[ kills    ] %d kills of TARNWL.EXE survived (%d before the save returned), %d entries "
        "kept\n",
        kills, killedMidSave, confirmed + 1);
}

}  // namespace
}  // namespace e2e
