// A process killed at random moments while it appends loses no entry whose append
// had returned, and the diary it leaves opens, walks and takes new entries cleanly.
// POSIX only: the writer is a forked child killed with SIGKILL.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "store/text_export.h"
#include "tests/support/diary_fixture.h"

namespace {

using testing_support::DiaryTest;
using testing_support::ReopenDiary;

// What entry number `serial` holds: its number first, then a length that varies.
std::string TextOf(std::int32_t serial)
{
    std::string text = "entry " + std::to_string(serial) + ":";
    text.append(static_cast<std::size_t>(serial * 977 % 4000),
                static_cast<char>('a' + serial % 26));
    return text;
}

Mood MoodOf(std::int32_t serial) { return serial % 5 - 2; }

// The child: appends entries from `first` on and reports each returned append.
[[noreturn]] void AppendForever(std::int32_t first, int reportFd)
{
    ReopenDiary();
    for (std::int32_t serial = first;; ++serial) {
        if (testing_support::DiaryTest::AddEntryForChild(TextOf(serial), MoodOf(serial)) != 0)
            _exit(3);
        if (write(reportFd, &serial, sizeof serial) != sizeof serial)
            _exit(4);
    }
}

// Walks the whole diary; every entry must be the next serial, byte for byte,
// right behind the one before: a save cut off before its record left nothing
// that a later save landed behind. (Before the first entry a first save cut
// off may stay: with no record at all, the data file could be a diary whose
// index was lost, and nothing is cut.)
std::int32_t CheckWholeDiary()
{
    std::int32_t count = 0;
    std::int32_t offset = 0;
    for (int status = theDiary.First(); status == 0; status = theDiary.Next(), ++count) {
        if (count > 0) {
            EXPECT_EQ(offset, theDiary.currentRecord.offset) << "entry " << count;
        }
        offset = theDiary.currentRecord.offset + 47 + theDiary.currentHeader.textLength;
        const std::string expected = TextOf(count);
        EXPECT_EQ(static_cast<std::int32_t>(expected.size()), +theDiary.currentHeader.textLength)
            << count;
        EXPECT_EQ(expected, std::string(entryText)) << "entry " << count;
        EXPECT_EQ(MoodOf(count), +theDiary.currentHeader.mood) << count;
        if (::testing::Test::HasFailure())
            break;
    }
    return count;
}

class KilledWriter : public DiaryTest {};

TEST_F(KilledWriter, LosesNoReturnedAppendOverManyKills)
{
    std::mt19937 random(20261222);
    std::int32_t entries = 0;
    int kills = 0;
    for (int round = 0; round < 150 && !HasFailure(); ++round) {
        int report[2];
        ASSERT_EQ(0, pipe(report));
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            AppendForever(entries, report[1]);
        }
        close(report[1]);
        usleep(std::uniform_int_distribution<useconds_t>(0, 4000)(random));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status))
            << "the writer stopped by itself, code " << WEXITSTATUS(status);
        ++kills;

        std::int32_t returned = entries - 1;
        for (std::int32_t serial; read(report[0], &serial, sizeof serial) == sizeof serial;)
            returned = serial;
        close(report[0]);

        ReopenDiary();
        const std::int32_t found = CheckWholeDiary();
        // Every returned append is there; at most one more whose report the kill cut off.
        ASSERT_GE(found, returned + 1);
        ASSERT_LE(found, returned + 2);
        entries = found;
    }
    // The diary the kills left still exports and takes the next entry.
    EXPECT_EQ(ExportResult::Written, ExportDiaryToText("TARNWL.TXT"));
    ASSERT_EQ(0, AddEntry(TextOf(entries), MoodOf(entries)));
    ReopenDiary();
    EXPECT_EQ(entries + 1, CheckWholeDiary());
    std::printf("[ kills    ] %d kills survived, %d entries kept\n", kills, entries + 1);
}

}  // namespace

#endif
