// check, repair, backup, verify and restore on a sealed diary: what is found
// without the key and with it, the index rebuilt from the frames alone, and
// sealed backups that hold the key file and restore a diary that opens with
// the same passphrase.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "sealed/sealed_entry.h"
#include "store/diary_lock.h"
#include "store/sealed_diary.h"
#include "tests/tool/tool_fixture.h"
#include "tool/inspect/diary_check.h"
#include "tool/inspect/index_repair.h"
#include "tool/inspect/sealed_check.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::WriteFileBytes;

const std::vector<std::string> kTexts = {"Walked to the harbour", "", std::string(200, 'w'),
                                         "last one"};
constexpr const char* kPassphrase = "the passphrase";

class SealedInspectTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        MakeDiary(kTexts);
        WriteFileBytes("pass.txt", std::string(kPassphrase) + "\n");
        WriteFileBytes("wrong.txt", "another passphrase\n");
        WriteFileBytes("age.txt", "the backup's passphrase\n");
        const ToolRun sealed =
            Tool({"seal", "--passphrase-file", "pass.txt", "--work-factor", "10"});
        ASSERT_EQ(sealed.status, 0) << sealed.err;
        data = Data();
        index = Index();
        keyFile = ReadFileBytes(kKeyFileName);
        ASSERT_EQ(OpenKeyFile(keyFile, kPassphrase, std::string(kPassphrase).size(), key),
                  KeyFileOutcome::Opened);
    }
    void TearDown() override
    {
        UseDiaryKey(nullptr);
        ToolTest::TearDown();
    }

    // What the program shows of the sealed diary in the current folder.
    std::vector<WalkedEntry> SealedWalk()
    {
        UseDiaryKey(&key);
        std::vector<WalkedEntry> walked = Walk();
        UseDiaryKey(nullptr);
        return walked;
    }
    void PutBack()
    {
        WriteFileBytes(kDataFile, data);
        WriteFileBytes(kIndexFile, index);
        WriteFileBytes(kKeyFileName, keyFile);
    }
    // Each frame's offset and length, from the index.
    std::vector<std::pair<std::size_t, std::size_t>> Frames() const
    {
        std::vector<std::pair<std::size_t, std::size_t>> frames;
        for (std::size_t at = 0; at + kSealedIndexRecordBytes <= index.size();
             at += kSealedIndexRecordBytes) {
            const SealedIndexFields record =
                ReadSealedIndexRecord(reinterpret_cast<const unsigned char*>(index.data()) + at);
            frames.emplace_back(record.offset, record.frameLength);
        }
        return frames;
    }

    std::string data, index, keyFile;
    DiaryKey key;
};

std::string Flipped(std::string bytes, std::size_t at)
{
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    return bytes;
}

TEST_F(SealedInspectTest, CheckSaysWhatItCouldNotSeeWithoutThePassphraseAndSeesItWith)
{
    ToolRun run = Tool({"check"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("the entries' texts were not authenticated"), std::string::npos);
    EXPECT_NE(run.out.find("4 entries, no problems, 1 note"), std::string::npos) << run.out;
    run = Tool({"check", "--passphrase-file", "pass.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "4 entries, no problems\n");
    run = Tool({"check", "--passphrase-file", "wrong.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("wrong passphrase"), std::string::npos);

    // A changed byte of the second entry's text: only its tag can tell.
    const auto second = Frames()[1];
    WriteFileBytes(kDataFile, Flipped(data, second.first + second.second - 30));
    EXPECT_EQ(Tool({"check"}).status, 0);
    run = Tool({"check", "--passphrase-file", "pass.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("entry 2 (the frame at byte " + std::to_string(second.first) +
                           " of TARNWLE.DAT): does not open with the diary's key"),
              std::string::npos)
        << run.out;
}

// Every byte of every file flipped in turn: with the key each one is a
// problem; without it, all but those of an entry's nonce, ciphertext and tag.
// A flipped index byte is mended by repair, from the frames alone, to the very
// index the store wrote.
TEST_F(SealedInspectTest, AFlippedByteAnywhereIsReportedAndAFlippedIndexByteRepaired)
{
    const auto frames = Frames();
    auto sealedPart = [&](std::size_t at) {
        for (const auto& [offset, length] : frames)
            if (at >= offset + 12 && at < offset + length)
                return true;
        return false;
    };
    for (const char* file : {kDataFile, kIndexFile, kKeyFileName}) {
        const std::string whole = ReadFileBytes(file);
        for (std::size_t at = 0; at < whole.size(); ++at) {
            SCOPED_TRACE(std::string(file) + " byte " + std::to_string(at));
            WriteFileBytes(file, Flipped(whole, at));
            UseDiaryKey(nullptr);
            const CheckReport without = CheckDiary();
            ASSERT_EQ(without.error, "");
            const bool hidden = std::string(file) == kDataFile && sealedPart(at);
            EXPECT_EQ(without.problemCount == 0, hidden);
            UseDiaryKey(&key);
            const CheckReport with = CheckDiary();
            ASSERT_EQ(with.error, "");
            EXPECT_GT(with.problemCount, 0);
            UseDiaryKey(nullptr);
            if (std::string(file) == kIndexFile) {
                RepairOptions options;
                options.write = options.force = true;
                EXPECT_EQ(RepairIndex(options).status, ExitStatus::Sound);
                EXPECT_EQ(Index(), index);
            }
            PutBack();
        }
    }
}

TEST_F(SealedInspectTest, RepairBringsBackALostIndexAndTakesTheSaveMadeAgain)
{
    fs::remove(kIndexFile);
    ToolRun run = Tool({"repair", "--write"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("nothing was decrypted"), std::string::npos) << run.out;
    EXPECT_EQ(Index(), index);
    EXPECT_EQ(SealedWalk(), made);
    run = Tool({"repair"});
    EXPECT_NE(run.out.find("TARNWLI.DAT is sound: 4 entries, nothing to repair"), std::string::npos)
        << run.out;

    // A frame damaged past finding keeps its place: the entries after it still open.
    WriteFileBytes(kDataFile, Flipped(data, Frames()[1].first));
    fs::remove(kIndexFile);
    ASSERT_EQ(Tool({"repair", "--write", "--force"}).status, 0);
    const std::vector<WalkedEntry> kept = SealedWalk();
    ASSERT_EQ(kept.size(), made.size());
    EXPECT_EQ(kept[1].text, "");
    for (std::size_t k : {0, 2, 3})
        EXPECT_EQ(kept[k], made[k]) << k;
    run = Tool({"repair"});
    EXPECT_NE(run.out.find("TARNWLI.DAT is sound"), std::string::npos) << run.out;
    // Its number changed into the one before: the entry before is not taken for it.
    WriteFileBytes(kDataFile, Flipped(data, Frames()[1].first + 4));
    fs::remove(kIndexFile);
    ASSERT_EQ(Tool({"repair", "--write", "--force"}).status, 0);
    EXPECT_EQ(SealedWalk(), kept);
    PutBack();

    // A save cut off before its record, then the next save under the same number.
    UseDiaryKey(&key);
    ReopenDiary();
    ASSERT_EQ(AddEntry("cut off", 1), 0);
    theDiary.CloseFiles();
    WriteFileBytes(kIndexFile, index);
    ReopenDiary();
    ASSERT_EQ(AddEntry("saved again", 2), 0);
    theDiary.CloseFiles();
    UseDiaryKey(nullptr);
    std::vector<WalkedEntry> five = SealedWalk();
    ASSERT_EQ(five.size(), 5u);
    EXPECT_EQ(five.back().text, "saved again");
    run = Tool({"check", "--passphrase-file", "pass.txt"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("is a save cut off before its index record, saved again at byte"),
              std::string::npos)
        << run.out;
    const std::string fiveIndex = Index();
    fs::remove(kIndexFile);
    ASSERT_EQ(Tool({"repair", "--write", "--force"}).status, 0);
    EXPECT_EQ(Index(), fiveIndex);
    EXPECT_EQ(SealedWalk(), five);
}

// A data file that starts as a sealed one's is a sealed diary even without its
// key file; a header no entry opens behind is refused, and nothing is written.
TEST_F(SealedInspectTest, RepairRefusesAHeaderItCannotMendAndWritesNothing)
{
    struct Case {
        const char* what;
        std::string data;
        bool keyFile;
    };
    const std::vector<Case> cases = {
        {"cut short", data.substr(0, 20), true},
        {"cut short, no key file", data.substr(0, 20), false},
        {"another version", Flipped(data, 8), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutBack();
        WriteFileBytes(kDataFile, c.data);
        if (!c.keyFile)
            fs::remove(kKeyFileName);
        const ToolRun run = Tool({"repair", "--write", "--force"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("its header (the first 32 bytes) is damaged"), std::string::npos)
            << run.err;
        EXPECT_EQ(Data(), c.data);
        EXPECT_EQ(Index(), index);
        EXPECT_FALSE(fs::exists("TARNWLE.BAK"));
    }
}

TEST_F(SealedInspectTest, BackupsHoldTheKeyFileAndRestoreADiaryThatOpensWithThePassphrase)
{
    fs::create_directory("dest");
    ToolRun run = Tool({"backup", "dest"});
    ASSERT_EQ(run.status, 0) << run.err;
    run = Tool(
        {"backup", "dest", "--encrypt", "--passphrase-file", "age.txt", "--work-factor", "10"});
    ASSERT_EQ(run.status, 0) << run.err;
    fs::path plain, encrypted;
    for (const fs::directory_entry& entry : fs::directory_iterator("dest"))
        (entry.is_directory() ? plain : encrypted) = entry.path();
    EXPECT_EQ(ReadFileBytes(plain / kKeyFileName), keyFile);
    EXPECT_NE(ReadFileBytes(plain / "MANIFEST.txt").find("file TARNWLK.DAT size 144"),
              std::string::npos);

    run = Tool({"verify", plain.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("not authenticated"), std::string::npos) << run.out;
    run = Tool({"verify", plain.string(), "--passphrase-file", "pass.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("every one opened with its key"), std::string::npos) << run.out;
    run = Tool({"verify", encrypted.string(), "--passphrase-file", "age.txt",
                "--diary-passphrase-file", "pass.txt"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("every one opened with its key"), std::string::npos) << run.out;
    run = Tool({"verify", plain.string(), "--passphrase-file", "wrong.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("wrong passphrase"), std::string::npos) << run.err;

    for (const fs::path& backup : {plain, encrypted}) {
        SCOPED_TRACE(backup.string());
        const std::string into = backup == plain ? "from-folder" : "from-age";
        run = Tool({"restore", backup.string(), "--into", into, "--passphrase-file", "age.txt"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ReadFileBytes(fs::path(into) / kDataFile), data);
        EXPECT_EQ(ReadFileBytes(fs::path(into) / kIndexFile), index);
        EXPECT_EQ(ReadFileBytes(fs::path(into) / kKeyFileName), keyFile);
        const fs::path here = fs::current_path();
        fs::current_path(into);
        UseDiaryKey(&key);
        const CheckReport opened = CheckDiary();
        UseDiaryKey(nullptr);
        fs::current_path(here);
        EXPECT_EQ(opened.Summary(), "4 entries, no problems");
        EXPECT_TRUE(opened.authenticated);
    }

    // --keep counts and removes sealed backups as any other.
    fs::rename(plain, fs::path("dest") / "Tarnwell-2015-01-01-000000");
    fs::rename(encrypted, fs::path("dest") / "Tarnwell-2016-01-01-000000.tar.age");
    run = Tool({"backup", "dest", "--keep", "1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("Removed the older backup"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(fs::path("dest") / "Tarnwell-2015-01-01-000000"));
    EXPECT_FALSE(fs::exists(fs::path("dest") / "Tarnwell-2016-01-01-000000.tar.age"));
}

TEST_F(SealedInspectTest, ABackupWithoutTheKeyFileIsRefusedAndADamagedEntryFoundWithTheKey)
{
    fs::create_directory("dest");
    fs::rename(kKeyFileName, "elsewhere.DAT");
    ToolRun run = Tool({"backup", "dest", "--anyway"});
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("TARNWLK.DAT is missing"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::is_empty("dest"));
    fs::rename("elsewhere.DAT", kKeyFileName);

    // The check without the key cannot see an entry's text changed: the backup is made.
    const auto first = Frames()[0];
    WriteFileBytes(kDataFile, Flipped(data, first.first + first.second - 1));
    ASSERT_EQ(Tool({"backup", "dest"}).status, 0);
    const fs::path backup = fs::directory_iterator("dest")->path();
    EXPECT_EQ(Tool({"verify", backup.string()}).status, 0);
    run = Tool({"verify", backup.string(), "--passphrase-file", "pass.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("entry 1 (the frame at byte 32 of TARNWLE.DAT): does not open"),
              std::string::npos)
        << run.err;

    // Without its key file a backup of a sealed diary is incomplete, whatever
    // its manifest says.
    fs::remove(backup / kKeyFileName);
    run = Tool({"verify", backup.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("TARNWLK.DAT: missing"), std::string::npos) << run.err;
    std::string manifest = ReadFileBytes(backup / "MANIFEST.txt");
    manifest.erase(manifest.find("file TARNWLK.DAT"));
    WriteFileBytes(backup / "MANIFEST.txt", manifest);
    run = Tool({"verify", backup.string()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("incomplete: a backup of a sealed diary without its TARNWLK.DAT"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(Tool({"restore", backup.string(), "--into", "restored"}).status, 1);
    EXPECT_FALSE(fs::exists("restored"));
}

}  // namespace

namespace {

TEST_F(SealedInspectTest, ImportWithASealedDiaryNeedsItsPassphraseAndSaysTheNewOneIsPlain)
{
    WriteFileBytes("journal.txt", "[2020-06-28 18:22] From jrnl\n");
    const std::string with = fs::current_path().string();
    ToolRun run = Tool({"import", "--format", "jrnl", "journal.txt", "--into", "new", "--with",
                        with, "--passphrase-file", "wrong.txt"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("wrong passphrase"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists("new"));
    run = Tool({"import", "--format", "jrnl", "journal.txt", "--into", "new", "--with", with,
                "--passphrase-file", "pass.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("the new diary is plain"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(fs::path("new") / kKeyFileName));
    const fs::path here = fs::current_path();
    fs::current_path("new");
    const std::vector<WalkedEntry> imported = Walk();
    fs::current_path(here);
    ASSERT_EQ(imported.size(), made.size() + 1);
    // The jrnl entry of 2020 comes after the diary's of 1999.
    EXPECT_EQ(std::vector<WalkedEntry>(imported.begin(), imported.end() - 1), made);
    EXPECT_EQ(imported.back().text, "From jrnl");
}

}  // namespace

namespace {

// Into a sealed diary the entries are added after its own, sealed, all in one
// step; without its passphrase, or while the diary is open, nothing changes.
TEST_F(SealedInspectTest, ImportIntoASealedDiaryAddsSealedEntriesOrNothing)
{
    WriteFileBytes("journal.txt", "[2028-01-01 10:00] Later\n[2020-06-28 18:22] Earlier\n");
    const std::string into = fs::current_path().string();
    const std::vector<std::string> import = {
        "import", "--format", "jrnl", "journal.txt", "--into", into, "--passphrase-file"};
    std::vector<std::string> arguments = import;
    arguments.push_back("wrong.txt");
    ToolRun run = Tool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("wrong passphrase"), std::string::npos) << run.err;
    EXPECT_EQ(Data(), data);
    EXPECT_EQ(Index(), index);

    arguments.back() = "pass.txt";
    // New files that cannot be written leave the diary as it was, and nothing beside it.
    const fs::path inTheWay = std::string(kIndexFile) + ".NEW";
    fs::create_directory(inTheWay);
    WriteFileBytes(inTheWay / "x", "");
    run = Tool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("nothing was added"), std::string::npos) << run.err;
    EXPECT_EQ(Data(), data);
    EXPECT_EQ(Index(), index);
    fs::remove_all(inTheWay);
    for (const fs::directory_entry& entry : fs::directory_iterator("."))
        EXPECT_EQ(entry.path().extension() == ".tmp" || entry.path().extension() == ".NEW", false)
            << entry.path();

    ReopenDiary();  // a store holds the diary, as the running program does
    run = Tool(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(kDiaryInUse), std::string::npos) << run.err;
    theDiary.CloseFiles();
    EXPECT_EQ(Data(), data);

    run = Tool(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Data().compare(0, data.size(), data), 0);  // only added to
    for (const char* piece : {"Later", "Earlier", "2028", "2020"})
        EXPECT_EQ(Data().find(piece), std::string::npos) << piece;
    const std::vector<WalkedEntry> walked = SealedWalk();
    ASSERT_EQ(walked.size(), made.size() + 2);
    EXPECT_EQ(std::vector<WalkedEntry>(walked.begin(), walked.begin() + 4), made);
    EXPECT_EQ(walked[4].text, "Earlier");
    EXPECT_EQ(walked[5].text, "Later");
    run = Tool({"check", "--passphrase-file", "pass.txt"});
    EXPECT_EQ(run.out, "6 entries, no problems\n") << run.out;
}

}  // namespace
