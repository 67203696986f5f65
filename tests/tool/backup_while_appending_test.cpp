// Backups taken while another process saves entries as fast as it can: every
// one is kept (a save in progress is no damage), verifies, and restores to a
// diary that holds the writer's first entries, in order, none torn.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"
#include "tests/tool/diary_writer_text.h"
#include "tests/tool/tool_runner.h"
#include "tool/backup_open.h"
#include "tool/backup_take.h"

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr int kBackups = 200;  // each step costs more under Wine
#else
constexpr int kBackups = 300;
#endif

// Walks the diary in `at` and answers how many entries it holds; each must be
// the writer's next one, byte for byte.
std::int32_t CountWritersEntries(const fs::path& at)
{
    const fs::path previous = fs::current_path();
    fs::current_path(at);
    testing_support::ReopenDiary();
    std::int32_t count = 0;
    for (int status = theDiary.First(); status == 0; status = theDiary.Next(), ++count) {
        const std::string expected = DiaryWriterText(count);
        const std::string text(entryText,
                               static_cast<std::size_t>(theDiary.currentHeader.textLength));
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
    ToolRun writer;
    std::atomic<bool> writerDone{false};
    const fs::path diary = folder;
    std::thread writing([&] {
        writer = RunProgram(TestProgramPath("diary_writer"), {diary.string()});
        writerDone = true;
    });
    while (!writerDone && (!fs::exists("TARNWLI.DAT") || fs::file_size("TARNWLI.DAT") < 28 * 8))
        std::this_thread::yield();

    const fs::path destination = folder.parent_path() / (folder.filename().string() + "-backups");
    fs::create_directory(destination);
    std::int32_t previous = 0;
    int made = 0;
    for (int i = 0; i < kBackups && !writerDone && !HasFailure(); ++i) {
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
        ASSERT_EQ(0, outcome.status) << "backup " << i << ": " << outcome.message;
        ++made;

        give();
        const OpenedBackup verified = VerifyBackup(outcome.made, passphrase);
        ASSERT_EQ(0, verified.status) << "backup " << i << ": " << verified.lines.front();
        const fs::path restored = destination / "restored";
        give();
        const OpenedBackup restoring = RestoreBackup(outcome.made, restored.string(), passphrase);
        ASSERT_EQ(0, restoring.status) << "backup " << i << ": " << restoring.lines.front();

        const std::int32_t entries = CountWritersEntries(restored);
        EXPECT_EQ(verified.entries, entries);
        EXPECT_GE(entries, previous) << "a later backup holds fewer entries";
        previous = entries;
        std::error_code ignored;
        fs::remove_all(restored, ignored);
        fs::remove_all(outcome.made, ignored);
    }
    testing_support::WriteFileBytes("STOP", "");
    writing.join();
    EXPECT_EQ(0, writer.status) << writer.err;
    EXPECT_EQ(kBackups, made) << "the writer stopped early";
    std::printf("[ backups ] %d taken while a second process saved; the last held %d entries\n",
                made, previous);
    std::error_code ignored;
    fs::remove_all(destination, ignored);
}

}  // namespace
