// Backups taken while another process saves entries as fast as it can: every
// one is kept (a save in progress is no damage), verifies, and restores to a
// diary that holds the writer's first entries, in order, none torn.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"
#include "tests/tool/tool_runner.h"
#include "tests/tool/writer_entries.h"
#include "tool/backup/backup_open.h"
#include "tool/backup/backup_take.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr int kBackups = 200;  // each step costs more under Wine
const char* const kWriter = "diary_writer.exe";
#else
constexpr int kBackups = 300;
const char* const kWriter = "diary_writer";
#endif
const char* const kTag = "writer";

// Walks the diary in `at` and answers how many entries it holds; each must be
// the writer's next one, byte for byte.
std::int32_t CountWritersEntries(const fs::path& at)
{
    const fs::path previous = fs::current_path();
    fs::current_path(at);
    testing_support::ReopenDiary();
    std::int32_t count = 0;
    for (int status = theDiary.First(); status == 0; status = theDiary.Next(), ++count) {
        const std::string expected = WriterText(kTag, count);
        const std::string text(entryText, static_cast<std::size_t>(LoadedTextLength()));
        if (text != expected) {
            ADD_FAILURE() << "entry " << count << " is not the writer's: " << text.substr(0, 40);
            break;
        }
    }
    theDiary.CloseFiles();
    fs::current_path(previous);
    return count;
}

class BackupWhileAppending : public testing_support::DiaryTest {};

TEST_F(BackupWhileAppending, EveryBackupIsKeptWholeAndAPrefixOfTheWritersEntries)
{
    theDiary.CloseFiles();
    // More entries than it can save before the backups are done: they stop it.
    // A pause of a few milliseconds after each save keeps the diary small enough
    // that hundreds of copies stay quick.
    RunningProgram writer(BesideTheTests(kWriter),
                          {"write", folder.string(), kTag, "100000000", "4"});
    testing_support::WriteFileBytes("go", "");
    const auto saving = [] {
        std::error_code error;
        return fs::file_size("TARNWLI.DAT", error) >= 28 * 8 && !error;
    };
    for (int pause = 0; pause < 60000 && !saving(); ++pause)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(saving()) << "the writer never started";

    const fs::path destination = folder.parent_path() / (folder.filename().string() + "-backups");
    fs::create_directory(destination);
    std::int32_t previous = 0;
    int made = 0;
    for (int i = 0; i < kBackups && !HasFailure(); ++i) {
        BackupRequest request;
        request.destination = destination.string();
        request.now = now + i;
        // Every tenth encrypted, with a tiny work factor: the same copy, another way out.
        request.encrypt = i % 10 == 9;
        request.workFactor = 2;
        SecretText passphrase;
        const auto give = [&passphrase] {
            passphrase.Clear();
            for (char c : std::string("writer"))
                passphrase.Append(c);
        };
        give();
        const BackupOutcome outcome = TakeBackup(request, passphrase);
        ASSERT_EQ(ExitStatus::Sound, outcome.status) << "backup " << i << ": " << outcome.message;
        ++made;

        give();
        const OpenedBackup verified = VerifyBackup(outcome.made, passphrase);
        ASSERT_EQ(ExitStatus::Sound, verified.status)
            << "backup " << i << ": " << verified.lines.front();
        const fs::path restored = destination / "restored";
        give();
        const OpenedBackup restoring = RestoreBackup(outcome.made, restored.string(), passphrase);
        ASSERT_EQ(ExitStatus::Sound, restoring.status)
            << "backup " << i << ": " << restoring.lines.front();

        const std::int32_t entries = CountWritersEntries(restored);
        EXPECT_EQ(verified.entries, entries);
        EXPECT_GE(entries, previous) << "a later backup holds fewer entries";
        previous = entries;
        std::error_code ignored;
        fs::remove_all(restored, ignored);
        fs::remove_all(outcome.made, ignored);
    }
    testing_support::WriteFileBytes("stop", "");
    const ToolRun written = writer.Wait();
    EXPECT_EQ(0, written.status) << written.err;
    // It was still saving when the last backup was taken.
    EXPECT_GT(static_cast<std::int32_t>(AcknowledgedSerials(written.out).size()), previous);
    std::printf("[ backups ] %d taken while a second process saved; the last held %d entries\n",
                made, previous);
    std::error_code ignored;
    fs::remove_all(destination, ignored);
}

}  // namespace
