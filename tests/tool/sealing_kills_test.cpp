// seal, unseal and passphrase run as their own processes and killed (SIGKILL,
// placed by strace at exactly the Nth call) at every write, flush, rename and
// removal they make, natively: the next opening then finds the old diary whole
// or the new one, opened by the passphrase that belongs to it.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "store/sealed_diary.h"
#include "tests/tool/tool_fixture.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::WriteFileBytes;

namespace {

const char* const kCutCalls[] = {"write",    "fsync",     "fdatasync", "rename",
                                 "renameat", "renameat2", "unlink",    "unlinkat"};

class SealingKillTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        if (!HaveStrace())
            GTEST_SKIP() << "no strace";
        MakeDiary({"Walked to the harbour\r\nand back", "", std::string(300, 'w'), "last one"});
        WriteFileBytes("old.txt", "old passphrase\n");
        WriteFileBytes("new.txt", "new passphrase\n");
    }
    void TearDown() override
    {
        UseDiaryKey(nullptr);
        ToolTest::TearDown();
    }

    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(fs::current_path()))
            files[entry.path().filename().string()] = ReadFileBytes(entry.path());
        return files;
    }
    void Restore(const std::map<std::string, std::string>& files) const
    {
        for (const auto& entry : fs::directory_iterator(fs::current_path())) {
            if (files.count(entry.path().filename().string()) == 0)
                fs::remove_all(entry.path());
        }
        for (const auto& [name, bytes] : files)
            WriteFileBytes(name, bytes);
    }

    // "" when the next opening shows every entry as made: a plain diary, or a
    // sealed one that one of `passphrases` opens.
    std::string OpensWhole(const std::vector<std::string>& passphrases)
    {
        UseDiaryKey(nullptr);
        ReopenDiary();  // finishes a change a kill left committed
        DiaryKey key;
        if (theDiary.Sealing() == SealedDiary::State::Locked) {
            const std::string keyFile = ReadFileBytes(kKeyFileName);
            bool opened = false;
            for (const std::string& passphrase : passphrases)
                opened = opened || OpenKeyFile(keyFile, passphrase.data(), passphrase.size(),
                                               key) == KeyFileOutcome::Opened;
            if (!opened)
                return "no passphrase opens the key file";
            UseDiaryKey(&key);
            ReopenDiary();
        }
        const bool entriesWhole = Walk() == made;
        theDiary.CloseFiles();
        UseDiaryKey(nullptr);
        return entriesWhole ? "" : "the entries are not the ones made";
    }

    // Kills `arguments` at each of its cut calls in turn, each time from the
    // files as they were before: then the old diary or the new one opens with
    // one of `passphrases`, and the command run again leaves the new one,
    // sealed (`sealedAfter`) and opened by `passphraseAfter`, or plain.
    // Answers the number of kills.
    int KillAtEveryCall(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& passphrases, bool sealedAfter,
                        const std::string& passphraseAfter)
    {
        const auto before = Snapshot();
        int kills = 0;
        for (const char* call : kCutCalls) {
            const int calls = CountToolCalls(call, arguments);
            Restore(before);
            for (int nth = 1; nth <= calls; ++nth) {
                SCOPED_TRACE(arguments[0] + " killed at " + call + " " + std::to_string(nth) +
                             " of " + std::to_string(calls));
                const ToolRun run = RunToolStoppedAt(call, nth, "SIGKILL", arguments);
                EXPECT_NE(0, run.status);
                EXPECT_EQ("", OpensWhole(passphrases));
                // Run again, it goes through, or finds its work done already.
                Tool(arguments);
                EXPECT_EQ(sealedAfter, fs::exists(kKeyFileName));
                EXPECT_EQ("", OpensWhole({passphraseAfter}));
                Restore(before);
                ++kills;
            }
        }
        return kills;
    }
};

TEST_F(SealingKillTest, SealUnsealAndPassphraseKilledAnywhereLeaveTheOldDiaryOrTheNew)
{
    const std::vector<std::string> seal = {"seal", "--passphrase-file", "old.txt", "--work-factor",
                                           "10"};
    int kills = KillAtEveryCall(seal, {"old passphrase"}, true, "old passphrase");
    ASSERT_EQ(0, Tool(seal).status);

    kills += KillAtEveryCall({"passphrase", "--passphrase-file", "old.txt", "--new-passphrase-file",
                              "new.txt", "--work-factor", "10"},
                             {"old passphrase", "new passphrase"}, true, "new passphrase");
    kills +=
        KillAtEveryCall({"unseal", "--passphrase-file", "old.txt"}, {"old passphrase"}, false, "");
    EXPECT_GT(kills, 20);
    std::printf("[ kills    ] %d kills of seal, passphrase and unseal survived\n", kills);
}

}  // namespace

#endif
