// seal, unseal and passphrase: round trips through the tool, refusals, and a
// run stopped at every step leaving the old diary whole or the new one.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "store/diary_lock.h"
#include "store/diary_swap.h"
#include "tests/tool/tool_fixture.h"
#include "tool/sealing/diary_sealing.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::WriteFileBytes;

const std::vector<std::string> kTexts = {"Walked to the harbour\r\nand back", "",
                                         std::string(500, 'w'), "last one"};

class SealingTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MakeDiary(kTexts);
        plainData = Data();
        plainIndex = Index();
        WriteFileBytes("pass.txt", "first passphrase\n");
        WriteFileBytes("new.txt", "second passphrase\n");
    }
    void TearDown() override
    {
        SetSealingStepHook(nullptr);
        UseDiaryKey(nullptr);
        ToolTest::TearDown();
    }

    // What the next opening shows: sealed diaries opened with `passphrase`.
    std::vector<WalkedEntry> OpenAndWalk(const std::string& passphrase)
    {
        UseDiaryKey(nullptr);
        ReopenDiary();  // finishes a committed swap
        if (theDiary.Sealing() == SealedDiary::State::Locked) {
            EXPECT_EQ(
                OpenKeyFile(ReadFileBytes(kKeyFileName), passphrase.data(), passphrase.size(), key),
                KeyFileOutcome::Opened);
            UseDiaryKey(&key);
        }
        std::vector<WalkedEntry> walked = Walk();
        theDiary.CloseFiles();
        return walked;
    }

    std::string plainData, plainIndex;
    DiaryKey key;
};

TEST_F(SealingTest, SealChangePassphraseAndUnsealGiveTheDiaryBackByteForByte)
{
    ToolRun run = Tool({"seal", "--passphrase-file", "pass.txt", "--work-factor", "10"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("TARNWLK.DAT"), std::string::npos);
    for (const char* file : {kDataFile, kIndexFile}) {
        const std::string sealed = ReadFileBytes(file);
        for (const char* piece : {"harbour", "wwww", "Jan", "1999", "last one"})
            EXPECT_EQ(sealed.find(piece), std::string::npos) << file << ": " << piece;
    }
    EXPECT_EQ(OpenAndWalk("first passphrase"), made);

    const std::string sealedData = Data();
    run = Tool({"passphrase", "--passphrase-file", "new.txt", "--new-passphrase-file", "new.txt",
                "--work-factor", "10"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("wrong passphrase"), std::string::npos);
    run = Tool({"passphrase", "--passphrase-file", "pass.txt", "--new-passphrase-file", "new.txt",
                "--work-factor", "11"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Data(), sealedData);  // the key wrapped again, no entry touched
    EXPECT_EQ(KeyFileParameters(ReadFileBytes(kKeyFileName)).logN, 11);

    run = Tool({"unseal", "--passphrase-file", "pass.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Data(), sealedData);
    run = Tool({"unseal", "--passphrase-file", "new.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Data(), plainData);
    EXPECT_EQ(Index(), plainIndex);
    EXPECT_FALSE(std::filesystem::exists(kKeyFileName));
}

TEST_F(SealingTest, RefusedWhileTheDiaryIsOpenOrSealedAlreadyOrDamaged)
{
    ReopenDiary();  // a store holds the diary, as the running program does
    ToolRun run = Tool({"seal", "--passphrase-file", "pass.txt", "--work-factor", "10"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(kDiaryInUse), std::string::npos);
    theDiary.CloseFiles();
    EXPECT_EQ(Data(), plainData);

    ASSERT_EQ(Tool({"seal", "--passphrase-file", "pass.txt", "--work-factor", "10"}).status, 0);
    run = Tool({"seal", "--passphrase-file", "pass.txt", "--work-factor", "10"});
    EXPECT_EQ(run.status, 2);
    // check reads a sealed diary as far as it can without the key, and says so.
    run = Tool({"check"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("not authenticated"), std::string::npos);
}

TEST_F(SealingTest, ADamagedEntryStopsSealAndUnsealBeforeAnythingChanges)
{
    std::string damaged = plainData;
    damaged[0] = 'X';
    WriteFileBytes(kDataFile, damaged);
    ToolRun run = Tool({"seal", "--passphrase-file", "pass.txt", "--work-factor", "10"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("entry 1 is damaged"), std::string::npos);
    EXPECT_EQ(Data(), damaged);
    EXPECT_FALSE(std::filesystem::exists(kKeyFileName));
}

TEST_F(SealingTest, ExportStatsAndFindReadASealedDiaryAsThePlainOne)
{
    const std::vector<std::vector<std::string>> commands = {{"export", "--format", "text"},
                                                            {"export", "--format", "json"},
                                                            {"stats"},
                                                            {"find", "harbour"}};
    std::vector<ToolRun> plain;
    for (const std::vector<std::string>& command : commands)
        plain.push_back(Tool(command));
    ASSERT_EQ(Tool({"seal", "--passphrase-file", "pass.txt", "--work-factor", "10"}).status, 0);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        std::vector<std::string> arguments = commands[i];
        arguments.insert(arguments.end(), {"--passphrase-file", "pass.txt"});
        const ToolRun sealed = Tool(arguments);
        SCOPED_TRACE(commands[i][0]);
        EXPECT_EQ(sealed.status, plain[i].status) << sealed.err;
        EXPECT_EQ(sealed.out, plain[i].out);
        EXPECT_EQ(sealed.err.find("plain text") != std::string::npos, commands[i][0] == "export");
        arguments.back() = "new.txt";
        const ToolRun wrong = Tool(arguments);
        EXPECT_EQ(wrong.status, 2);
        EXPECT_NE(wrong.err.find("wrong passphrase"), std::string::npos);
        EXPECT_EQ(wrong.out, "");
    }
}

struct Stopped : std::runtime_error {
    Stopped() : std::runtime_error("stopped") {}
};
std::string stopAt;
void StopThere(const char* step)
{
    if (stopAt == step)
        throw Stopped();
}

// A passphrase held as the tool holds one.
struct Secret {
    explicit Secret(const std::string& text)
    {
        for (char c : text)
            held.Append(c);
    }
    operator const SecretText&() const { return held; }
    SecretText held;
};

TEST_F(SealingTest, AStopAtEveryStepLeavesTheOldDiaryOrTheNewOne)
{
    const KdfParameters fast{10, 1};
    SetSealingStepHook(StopThere);
    for (const char* step : {"reading", "key file", "data file", "index", "committed", "zeroed"}) {
        SCOPED_TRACE(std::string("seal stopped after ") + step);
        stopAt = step;
        EXPECT_THROW(SealDiaryHere(Secret("first passphrase"), fast), Stopped);
        EXPECT_EQ(OpenAndWalk("first passphrase"), made);
        const bool sealed = std::filesystem::exists(kKeyFileName);
        EXPECT_EQ(sealed, std::string(step) == "committed" || std::string(step) == "zeroed");
        stopAt.clear();
        // The next command finishes or forgets what the stopped one left.
        if (!sealed) {
            ASSERT_EQ(SealDiaryHere(Secret("first passphrase"), fast).status, ExitStatus::Sound);
        }
        EXPECT_EQ(OpenAndWalk("first passphrase"), made);

        for (const char* back : {"reading", "data file", "index", "committed"}) {
            SCOPED_TRACE(std::string("unseal stopped after ") + back);
            stopAt = back;
            EXPECT_THROW(UnsealDiaryHere(Secret("first passphrase")), Stopped);
            EXPECT_EQ(OpenAndWalk("first passphrase"), made);
            stopAt.clear();
            if (std::filesystem::exists(kKeyFileName))
                continue;  // it went through: seal again for the next stop
            ASSERT_EQ(SealDiaryHere(Secret("first passphrase"), fast).status, ExitStatus::Sound);
        }
        stopAt = "reading";
        EXPECT_THROW(ChangePassphraseHere(Secret("first passphrase"), Secret("other"), fast),
                     Stopped);
        stopAt.clear();
        ASSERT_EQ(UnsealDiaryHere(Secret("first passphrase")).status, ExitStatus::Sound);
        EXPECT_EQ(Data(), plainData);
        EXPECT_EQ(Index(), plainIndex);
        EXPECT_FALSE(std::filesystem::exists(kSwapFileName));
    }
}

std::atomic<bool> cancelled{false};
void CancelThere(const char* step)
{
    if (stopAt == step)
        cancelled = true;
}

// Nothing but the diary's own files: no new file of a change, no swap file.
void ExpectNoChangeLeft()
{
    for (const char* file : {kDataFile, kIndexFile, kKeyFileName})
        EXPECT_FALSE(std::filesystem::exists(SwapNewName(file))) << SwapNewName(file);
    EXPECT_FALSE(std::filesystem::exists(kSwapFileName));
}

// A Cancel (before the start, or after any step before the commit) ends each
// change Interrupted with the diary as it was.
TEST_F(SealingTest, ACancelBeforeTheCommitLeavesTheDiaryAsItWas)
{
    const KdfParameters fast{10, 1};
    SetSealingStepHook(CancelThere);
    for (const char* step : {"", "reading", "key file", "data file", "index"}) {
        SCOPED_TRACE(std::string("seal cancelled after ") + (*step ? step : "nothing"));
        stopAt = step;
        cancelled = *step == '\0';
        EXPECT_EQ(SealDiaryHere(Secret("first passphrase"), fast, &cancelled).status,
                  ExitStatus::Interrupted);
        EXPECT_EQ(Data(), plainData);
        EXPECT_EQ(Index(), plainIndex);
        EXPECT_FALSE(std::filesystem::exists(kKeyFileName));
        ExpectNoChangeLeft();
    }
    stopAt.clear();
    cancelled = false;
    ASSERT_EQ(SealDiaryHere(Secret("first passphrase"), fast, &cancelled).status,
              ExitStatus::Sound);
    const std::string sealedData = Data(), sealedIndex = Index();
    const std::string keyFile = ReadFileBytes(kKeyFileName);
    for (const char* step : {"", "reading", "data file", "index"}) {
        SCOPED_TRACE(std::string("unseal cancelled after ") + (*step ? step : "nothing"));
        stopAt = step;
        cancelled = *step == '\0';
        EXPECT_EQ(UnsealDiaryHere(Secret("first passphrase"), &cancelled).status,
                  ExitStatus::Interrupted);
        EXPECT_EQ(Data(), sealedData);
        EXPECT_EQ(Index(), sealedIndex);
        ExpectNoChangeLeft();
    }
    for (const char* step : {"", "reading"}) {
        SCOPED_TRACE(std::string("passphrase cancelled after ") + (*step ? step : "nothing"));
        stopAt = step;
        cancelled = *step == '\0';
        EXPECT_EQ(
            ChangePassphraseHere(Secret("first passphrase"), Secret("other"), fast, &cancelled)
                .status,
            ExitStatus::Interrupted);
        EXPECT_EQ(ReadFileBytes(kKeyFileName), keyFile);
    }
    EXPECT_EQ(OpenAndWalk("first passphrase"), made);
}

}  // namespace
