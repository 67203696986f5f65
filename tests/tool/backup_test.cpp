// backup, verify and restore run as the user runs them: plain and encrypted
// round trips, what each damage to a backup makes verify say, the diary that
// must not be replaced, a damaged source, DEST faults and --keep.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tool/tool_fixture.h"
#include "tool/backup/backup_open.h"
#include "tool/inspect/walk_stop.h"

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Enough text for three chunks of an encrypted backup.
std::vector<std::string> LargeTexts()
{
    std::vector<std::string> texts;
    for (int i = 0; i < 40; ++i)
        texts.push_back(std::string(4000, static_cast<char>('a' + i % 26)) + std::to_string(i));
    return texts;
}

class BackupTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        destination = folder / "dest";
        fs::create_directory(destination);
        WriteFileBytes(folder / "pass.txt", "a long passphrase\r\n");
        WriteFileBytes(folder / "wrong.txt", "a long passphrase!\n");
    }

    // Every name in DEST.
    std::vector<std::string> InDestination() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(destination))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Backs up and answers the one backup made.
    fs::path Backup(std::vector<std::string> extra = {})
    {
        std::vector<std::string> arguments = {"backup", destination.string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        const ToolRun run = Tool(arguments);
        EXPECT_EQ(0, run.status) << run.err;
        const std::vector<std::string> names = InDestination();
        EXPECT_EQ(1u, names.size());
        return names.empty() ? fs::path() : destination / names[0];
    }

    fs::path EncryptedBackup()
    {
        return Backup({"--encrypt", "--passphrase-file", (folder / "pass.txt").string(),
                       "--work-factor", "10"});
    }

    ToolRun Verify(const fs::path& backup, const char* passphraseFile = "pass.txt")
    {
        return Tool(
            {"verify", backup.string(), "--passphrase-file", (folder / passphraseFile).string()});
    }

    ToolRun Restore(const fs::path& backup, const fs::path& into)
    {
        return Tool({"restore", backup.string(), "--into", into.string(), "--passphrase-file",
                     (folder / "pass.txt").string()});
    }

    // The restored folder holds the diary as it was, byte for byte.
    void ExpectRestoredAsMade(const fs::path& restored)
    {
        EXPECT_EQ(Data(), ReadFileBytes(restored / "TARNWLE.DAT"));
        EXPECT_EQ(Index(), ReadFileBytes(restored / "TARNWLI.DAT"));
        EXPECT_EQ(ReadFileBytes("TARNWL.CFG"), ReadFileBytes(restored / "TARNWL.CFG"));
        EXPECT_FALSE(fs::exists(restored / "MANIFEST.txt"));
        EXPECT_EQ(3, std::distance(fs::directory_iterator(restored), fs::directory_iterator()));
    }

    fs::path destination;
};

TEST_F(BackupTest, APlainBackupIsTheFilesAndAManifestAndRestoresByteForByte)
{
    MakeDiary({"first", "second entry\r\nwith two lines", ""});
    WriteFileBytes("TARNWL.CFG", std::string(49, '\x1e'));
    const fs::path backup = Backup();
    const std::string name = backup.filename().string();
    EXPECT_EQ(0u, name.rfind("Tarnwell-", 0)) << name;
    EXPECT_EQ(26u, name.size()) << "Tarnwell-YYYY-MM-DD-HHMMSS";
    EXPECT_EQ(Data(), ReadFileBytes(backup / "TARNWLE.DAT"));
    const std::string manifest = ReadFileBytes(backup / "MANIFEST.txt");
    EXPECT_NE(std::string::npos, manifest.find("entries 3\n")) << manifest;
    EXPECT_NE(std::string::npos, manifest.find("file TARNWLI.DAT size 84 sha256 ")) << manifest;
    EXPECT_NE(std::string::npos, manifest.find("file TARNWL.CFG size 49 sha256 ")) << manifest;

    const ToolRun verified = Verify(backup);
    EXPECT_EQ(0, verified.status) << verified.err;
    EXPECT_NE(std::string::npos, verified.out.find("whole: 3 entries")) << verified.out;
    const ToolRun restored = Restore(backup, folder / "restored");
    EXPECT_EQ(0, restored.status) << restored.err;
    ExpectRestoredAsMade(folder / "restored");
}

TEST_F(BackupTest, AnEncryptedBackupIsOneFileThatRestoresByteForByte)
{
    MakeDiary(LargeTexts());
    WriteFileBytes("TARNWL.CFG", std::string(49, '\x1e'));
    const fs::path backup = EncryptedBackup();
    EXPECT_EQ(".age", backup.extension().string());
    EXPECT_EQ(0u, ReadFileBytes(backup).rfind("age-encryption.org/v1\n-> scrypt ", 0));
    // Nothing readable of the diary in it.
    EXPECT_EQ(std::string::npos, ReadFileBytes(backup).find("TARNWLE.DAT"));

    const ToolRun verified = Verify(backup);
    EXPECT_EQ(0, verified.status) << verified.err;
    EXPECT_NE(std::string::npos, verified.out.find("whole: 40 entries")) << verified.out;
    const ToolRun wrong = Verify(backup, "wrong.txt");
    EXPECT_EQ(2, wrong.status);
    EXPECT_NE(std::string::npos, wrong.err.find("wrong passphrase")) << wrong.err;

    const ToolRun restored = Restore(backup, folder / "restored");
    EXPECT_EQ(0, restored.status) << restored.err;
    ExpectRestoredAsMade(folder / "restored");
}

struct BackupDamage {
    const char* name;
    bool encrypted;
    void (*apply)(const fs::path& backup);
    int status;
    const char* says;
};

void PrintTo(const BackupDamage& damage, std::ostream* out) { *out << damage.name; }

void FlipByteAt(const fs::path& file, std::int64_t at)
{
    std::string bytes = ReadFileBytes(file);
    const std::size_t place =
        static_cast<std::size_t>(at < 0 ? static_cast<std::int64_t>(bytes.size()) + at : at);
    bytes[place] = static_cast<char>(bytes[place] ^ 0x20);
    WriteFileBytes(file, bytes);
}

const BackupDamage kBackupDamages[] = {
    {"EntryTextChanged", false, [](const fs::path& b) { FlipByteAt(b / "TARNWLE.DAT", 100); }, 1,
     "TARNWLE.DAT: its SHA-256 differs"},
    {"IndexCut", false,
     [](const fs::path& b) {
         const std::string index = ReadFileBytes(b / "TARNWLI.DAT");
         WriteFileBytes(b / "TARNWLI.DAT", index.substr(0, index.size() - 28));
     },
     1, "TARNWLI.DAT: 1,092 bytes, MANIFEST.txt says 1,120"},
    {"DataFileGone", false, [](const fs::path& b) { fs::remove(b / "TARNWLE.DAT"); }, 1,
     "TARNWLE.DAT: missing"},
    {"ManifestGone", false, [](const fs::path& b) { fs::remove(b / "MANIFEST.txt"); }, 2,
     "not a backup"},
    {"ManifestChanged", false, [](const fs::path& b) { FlipByteAt(b / "MANIFEST.txt", 20); }, 1,
     "MANIFEST.txt: damaged"},
    // A flipped case is another MAC; a flipped digit is none at all: either way, damage.
    // A letter's case flipped is another MAC, a digit's is no base64 at all: damage either way.
    {"HeaderMacFlipped", true, [](const fs::path& b) { FlipByteAt(b, 120); }, 1,
     "damaged: the age header's MAC"},
    {"MiddleChunkFlipped", true, [](const fs::path& b) { FlipByteAt(b, 70000); }, 1,
     "chunk 2 (from byte 65718) fails its authentication"},
    {"LastChunkFlipped", true, [](const fs::path& b) { FlipByteAt(b, -100); }, 1,
     "chunk 3 (from byte 131270) fails its authentication"},
    {"CutShort", true, [](const fs::path& b) { fs::resize_file(b, fs::file_size(b) - 5000); }, 1,
     "chunk 3"},
    {"CutAtAChunkEnd", true, [](const fs::path& b) { fs::resize_file(b, 166 + 2 * 65552); }, 1,
     "cut short after chunk 2"},
};

class BackupDamageTest : public BackupTest, public ::testing::WithParamInterface<BackupDamage> {};

TEST_P(BackupDamageTest, VerifySaysWhatAndRestoreRefuses)
{
    MakeDiary(LargeTexts());
    const fs::path backup = GetParam().encrypted ? EncryptedBackup() : Backup();
    GetParam().apply(backup);
    const ToolRun verified = Verify(backup);
    EXPECT_EQ(GetParam().status, verified.status) << verified.out << verified.err;
    EXPECT_NE(std::string::npos, verified.err.find(GetParam().says)) << verified.err;
    EXPECT_FALSE(ShowsACrash(verified));

    const ToolRun restored = Restore(backup, folder / "restored");
    EXPECT_EQ(GetParam().status, restored.status) << restored.err;
    // Nothing of the diary restored, and no leftovers: not even the folder it would have made.
    EXPECT_FALSE(fs::exists(folder / "restored"));
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find(".tmp")) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Backups, BackupDamageTest, ::testing::ValuesIn(kBackupDamages),
                         [](const ::testing::TestParamInfo<BackupDamage>& param) {
                             return std::string(param.param.name);
                         });

// A window's Cancel: verify and restore end Interrupted before their first
// file, with no working folder, no staging folder and no target left.
TEST_F(BackupTest, ACancelledVerifyOrRestoreLeavesNothingBehind)
{
    MakeDiary(LargeTexts());
    fs::rename(Backup(), folder / "plain-backup");
    const fs::path encrypted = EncryptedBackup();
    auto names = [](const fs::path& in) {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(in))
            found.push_back(entry.path().filename().string());
        return found;
    };
    const std::vector<std::string> here = names("."), above = names(folder);
    std::atomic<bool> stop{true};
    for (const fs::path& backup : {folder / "plain-backup", encrypted}) {
        SCOPED_TRACE(backup.string());
        SecretText passphrase;
        for (char c : std::string("a long passphrase"))
            passphrase.Append(c);
        EXPECT_EQ(VerifyBackup(backup.string(), passphrase, &stop).status, ExitStatus::Interrupted);
        EXPECT_TRUE(passphrase.Empty()) << "wiped all the same";
        for (char c : std::string("a long passphrase"))
            passphrase.Append(c);
        const OpenedBackup restored = RestoreBackup(
            backup.string(), (folder / "new" / "restored").string(), passphrase, &stop);
        EXPECT_EQ(restored.status, ExitStatus::Interrupted);
        ASSERT_FALSE(restored.lines.empty());
        EXPECT_NE(std::string::npos, restored.lines[0].find("cancelled")) << restored.lines[0];
        EXPECT_EQ(names("."), here);
        EXPECT_EQ(names(folder), above) << "no target, no folder above it, no staging folder";
    }
}

// Cancel while check walks the backup's diary: the walk looks at the flag
// every so many records, sees it at its next look, and goes no further.
std::atomic<bool> stopDuringWalk{false};
std::int64_t stopAfter = 0;
std::int64_t lastLook = 0;
void StopAfterSomeRecords(std::int64_t steps)
{
    EXPECT_FALSE(stopDuringWalk) << "the walk went on after the flag was set";
    lastLook = steps;
    if (steps >= stopAfter)
        stopDuringWalk = true;
}

TEST_F(BackupTest, ACancelDuringTheCheckOfALargeDiaryStopsItsWalk)
{
    MakeDiary(std::vector<std::string>(6 * kStepsBetweenLooks, "a day"));
    const fs::path plain = folder / "plain-backup";
    fs::rename(Backup(), plain);
    const fs::path encrypted = EncryptedBackup();
    fs::rename(encrypted, folder / encrypted.filename());
    ASSERT_EQ(
        Tool({"seal", "--passphrase-file", (folder / "pass.txt").string(), "--work-factor", "10"})
            .status,
        0);
    const fs::path sealed = Backup();
    const std::vector<std::string> above = [&] {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        return found;
    }();
    SetWalkStopHook(StopAfterSomeRecords);
    for (const fs::path& backup : {plain, folder / encrypted.filename(), sealed}) {
        SCOPED_TRACE(backup.string());
        for (const bool restore : {false, true}) {
            stopDuringWalk = false;
            lastLook = 0;
            stopAfter = 2 * kStepsBetweenLooks;
            SecretText passphrase;
            for (char c : std::string("a long passphrase"))
                passphrase.Append(c);
            const OpenedBackup opened =
                restore ? RestoreBackup(backup.string(), (folder / "restored").string(), passphrase,
                                        &stopDuringWalk)
                        : VerifyBackup(backup.string(), passphrase, &stopDuringWalk);
            EXPECT_EQ(opened.status, ExitStatus::Interrupted) << restore;
            EXPECT_EQ(lastLook, stopAfter) << "stopped at the look after the flag was set";
            std::vector<std::string> present;
            for (const auto& entry : fs::directory_iterator(folder))
                present.push_back(entry.path().filename().string());
            EXPECT_EQ(present, above) << "no work folder, no staging folder, no target";
        }
    }
    SetWalkStopHook(nullptr);
    // Unstopped, the same walk runs to its end.
    stopDuringWalk = false;
    SecretText passphrase;
    EXPECT_EQ(VerifyBackup(plain.string(), passphrase, &stopDuringWalk).status, ExitStatus::Sound);
}

TEST_F(BackupTest, RestoreNeverReplacesADiary)
{
    MakeDiary({"kept"});
    const fs::path backup = Backup();
    for (const char* file : {"TARNWLE.DAT", "TARNWLI.DAT", "TARNWL.CFG"}) {
        SCOPED_TRACE(file);
        const fs::path into = folder / (std::string("into-") + file);
        fs::create_directory(into);
        WriteFileBytes(into / file, "someone's own");
        const ToolRun restored = Restore(backup, into);
        EXPECT_EQ(2, restored.status);
        EXPECT_NE(std::string::npos, restored.err.find("already holds a diary")) << restored.err;
        EXPECT_EQ("someone's own", ReadFileBytes(into / file));
        EXPECT_EQ(1, std::distance(fs::directory_iterator(into), fs::directory_iterator()));
    }
}

TEST_F(BackupTest, ADamagedDiaryIsNotBackedUpUnlessAskedAndThenSaysSo)
{
    MakeDiary({"one", "two", "three"});
    const std::string index = Index();
    WriteFileBytes("TARNWLI.DAT", index.substr(0, 28));  // two entries fall out of the index
    const ToolRun refused = Tool({"backup", destination.string()});
    EXPECT_EQ(1, refused.status);
    EXPECT_NE(std::string::npos, refused.err.find("run \"check\"")) << refused.err;
    EXPECT_NE(std::string::npos, refused.err.find("--anyway")) << refused.err;
    EXPECT_TRUE(InDestination().empty());

    const fs::path backup = Backup({"--anyway"});
    EXPECT_EQ(Data(), ReadFileBytes(backup / "TARNWLE.DAT"));
    // Whole: exactly as damaged as when it was taken, and restorable for a repair.
    const ToolRun verified = Verify(backup);
    EXPECT_EQ(0, verified.status) << verified.err;
    EXPECT_NE(std::string::npos, verified.out.find("as it is with 1 problem")) << verified.out;
    EXPECT_EQ(0, Restore(backup, folder / "restored").status);
    EXPECT_EQ(Data(), ReadFileBytes(folder / "restored" / "TARNWLE.DAT"));
}

TEST_F(BackupTest, ADestinationThatCannotTakeItIsReportedAndNothingIsLeft)
{
    MakeDiary({"one"});
    WriteFileBytes(folder / "a-file", "x");
    const struct {
        fs::path destination;
        const char* says;
    } cases[] = {
        {folder / "missing", "no such folder"},
        {folder / "a-file", "not a folder"},
    };
    for (const auto& c : cases) {
        for (bool encrypt : {false, true}) {
            std::vector<std::string> arguments = {"backup", c.destination.string()};
            if (encrypt)
                arguments.insert(arguments.end(), {"--encrypt", "--passphrase-file",
                                                   (folder / "pass.txt").string()});
            const ToolRun run = Tool(arguments);
            EXPECT_EQ(2, run.status) << c.says;
            EXPECT_NE(std::string::npos, run.err.find(c.says)) << run.err;
        }
    }
    EXPECT_FALSE(fs::exists(folder / "missing"));
}

// A small disk the test command mounts (a tmpfs of a few dozen KiB); skipped without it.
TEST_F(BackupTest, AFullDiskLeavesNothingUnderAFinalNameAndNoTemporaryFile)
{
    const char* smallDisk = std::getenv("TARNWELL_SMALL_DISK");
    if (!smallDisk || !*smallDisk)
        GTEST_SKIP() << "no small disk (TARNWELL_SMALL_DISK) to fill";
#ifdef _WIN32
    const fs::path disk = std::string("Z:") + smallDisk;
#else
    const fs::path disk = smallDisk;
#endif
    MakeDiary(LargeTexts());  // 160 KiB: more than the disk holds
    destination = disk / "backups";
    fs::create_directory(destination);
    for (bool encrypt : {false, true}) {
        std::vector<std::string> arguments = {"backup", destination.string()};
        if (encrypt)
            arguments.insert(arguments.end(),
                             {"--encrypt", "--passphrase-file", (folder / "pass.txt").string(),
                              "--work-factor", "10"});
        const ToolRun run = Tool(arguments);
        EXPECT_EQ(2, run.status) << run.out;
        EXPECT_NE(std::string::npos, run.err.find("cannot write")) << run.err;
        EXPECT_TRUE(InDestination().empty());
    }
    fs::remove_all(destination);
}

TEST_F(BackupTest, KeepRemovesOnlyTheOldestOfItsOwnBackups)
{
    MakeDiary({"one"});
    for (const char* old : {"Tarnwell-2020-01-01-000000", "Tarnwell-2021-01-01-000000"})
        fs::create_directory(destination / old);
    WriteFileBytes(destination / "Tarnwell-2022-01-01-000000.tar.age", "old");
    fs::create_directory(destination / "Tarnwell-notes");
    WriteFileBytes(destination / "Tarnwell-2019-01-01-000000.txt", "not ours");
    // An old backup with a file of the user's in it keeps that file, and so stays.
    fs::create_directory(destination / "Tarnwell-2018-01-01-000000");
    WriteFileBytes(destination / "Tarnwell-2018-01-01-000000" / "mine.txt", "mine");

    const ToolRun run = Tool({"backup", destination.string(), "--keep", "2"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("Removed the older backup")) << run.out;
    std::vector<std::string> names = InDestination();
    std::sort(names.begin(), names.end());
    ASSERT_EQ(5u, names.size());
    EXPECT_EQ("Tarnwell-2018-01-01-000000", names[0]);
    EXPECT_EQ("Tarnwell-2019-01-01-000000.txt", names[1]);
    EXPECT_EQ("Tarnwell-2022-01-01-000000.tar.age", names[2]);
    EXPECT_EQ("Tarnwell-notes", names[4]);
    EXPECT_EQ("mine", ReadFileBytes(destination / names[0] / "mine.txt"));
    // The backup's line whole first, then one line for each older backup.
    std::istringstream lines(run.out);
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(0u, line.rfind("Backed up 1 entry to ", 0)) << run.out;
    EXPECT_NE(std::string::npos, line.find(names[3])) << run.out;
    int removed = 0;
    int kept = 0;
    while (std::getline(lines, line)) {
        removed += line.rfind("Removed the older backup ", 0) == 0;
        kept += line.rfind("Kept the older backup ", 0) == 0;
    }
    EXPECT_EQ(2, removed) << run.out;
    EXPECT_EQ(1, kept) << run.out;
}

// What is wrong with DEST or the diary is said before the passphrase is asked for.
TEST_F(BackupTest, AnEncryptedBackupThatCannotBeMadeSaysSoBeforeAskingForThePassphrase)
{
    fs::create_directory(folder / "no diary");
    const struct {
        std::string folder;
        std::string destination;
        std::string says;
    } cases[] = {
        {folder.string(), (folder / "missing").string(), "missing: no such folder to back up into"},
        {(folder / "no diary").string(), destination.string(),
         "no diary: there is no diary in this folder (no TARNWLE.DAT)"},
    };
    for (const auto& bad : cases) {
        SCOPED_TRACE(bad.says);
        // No console and no passphrase file: asking would fail with its own words.
        const ToolRun run = RunTool({"--dir", bad.folder, "backup", bad.destination, "--encrypt"});
        EXPECT_EQ(2, run.status);
        EXPECT_NE(std::string::npos, run.err.find(bad.says)) << run.err;
        EXPECT_EQ(std::string::npos, run.err.find("assphrase")) << run.err;
    }
    EXPECT_TRUE(InDestination().empty());
}

// A passphrase file saved in another code page gives other bytes: the message says so.
TEST_F(BackupTest, APassphraseFileThatIsNotUtf8IsNamedWhenItOpensNothing)
{
    MakeDiary({"one"});
    WriteFileBytes(folder / "utf8.txt", "caf\xc3\xa9 au lait\n");
    WriteFileBytes(folder / "cp1252.txt", "caf\xe9 au lait\r\n");
    const fs::path backup = Backup(
        {"--encrypt", "--passphrase-file", (folder / "utf8.txt").string(), "--work-factor", "10"});
    const ToolRun other = Verify(backup, "cp1252.txt");
    EXPECT_EQ(2, other.status);
    EXPECT_NE(std::string::npos, other.err.find("wrong passphrase")) << other.err;
    EXPECT_NE(std::string::npos,
              other.err.find("cp1252.txt holds bytes that are not UTF-8: its first line is used "
                             "byte for byte"))
        << other.err;
    const ToolRun wrong = Verify(backup, "wrong.txt");
    EXPECT_EQ(std::string::npos, wrong.err.find("UTF-8")) << "a UTF-8 file is not blamed";
    EXPECT_EQ(0, Verify(backup, "utf8.txt").status);
}

// --keep removes only what it can tell is its own, whole: a real folder holding
// nothing but a backup's files, or an encrypted backup's file. A link named
// like a backup (to the live diary, or to a backup outside DEST) and a backup
// with a note of the user's in it stay as they are, every file of them.
TEST_F(BackupTest, KeepRemovesNothingItDoesNotOwnAndNothingThroughALink)
{
    MakeDiary({"one", "two"});
    const fs::path into = folder / "made";
    fs::create_directory(into);
    auto backUpInto = [&](const fs::path& where, const char* name, bool encrypt) {
        std::vector<std::string> arguments = {"backup", into.string()};
        if (encrypt)
            arguments.insert(arguments.end(),
                             {"--encrypt", "--passphrase-file", (folder / "pass.txt").string(),
                              "--work-factor", "10"});
        const ToolRun run = Tool(arguments);
        ASSERT_EQ(0, run.status) << run.err;
        fs::rename(fs::directory_iterator(into)->path(), where / name);
    };
    ASSERT_NO_FATAL_FAILURE(backUpInto(destination, "Tarnwell-2015-01-01-000000", false));
    ASSERT_NO_FATAL_FAILURE(backUpInto(destination, "Tarnwell-2016-01-01-000000.tar.age", true));
    ASSERT_NO_FATAL_FAILURE(backUpInto(destination, "Tarnwell-2017-01-01-000000", false));
    const fs::path noted = destination / "Tarnwell-2017-01-01-000000";
    WriteFileBytes(noted / "notes.txt", "why I kept this one");
    ASSERT_NO_FATAL_FAILURE(backUpInto(folder, "outside", false));

    // A link to the live diary's folder, and one to a backup outside DEST.
    std::error_code error;
    fs::create_directory_symlink(folder, destination / "Tarnwell-2019-01-01-000000", error);
    const bool links = !error;
    if (links)
        fs::create_directory_symlink(folder / "outside", destination / "Tarnwell-2018-01-01-000000",
                                     error);
    const std::string data = Data();
    const std::string index = Index();
    const std::string notedData = ReadFileBytes(noted / "TARNWLE.DAT");

    const ToolRun run = Tool({"backup", destination.string(), "--keep", "1"});
    EXPECT_EQ(0, run.status) << run.err;
    auto said = [&](const std::string& line) {
        EXPECT_NE(std::string::npos, run.out.find(line)) << run.out;
    };
    said("Removed the older backup " + (destination / "Tarnwell-2015-01-01-000000").string());
    said("Removed the older backup " +
         (destination / "Tarnwell-2016-01-01-000000.tar.age").string());
    said("Kept the older backup " + noted.string() +
         ": it holds notes.txt, which a backup does not write");
    EXPECT_FALSE(fs::exists(destination / "Tarnwell-2015-01-01-000000"));
    EXPECT_FALSE(fs::exists(destination / "Tarnwell-2016-01-01-000000.tar.age"));
    for (const char* file : {"MANIFEST.txt", "TARNWLE.DAT", "TARNWLI.DAT", "notes.txt"})
        EXPECT_TRUE(fs::exists(noted / file)) << file;
    EXPECT_EQ(notedData, ReadFileBytes(noted / "TARNWLE.DAT"));
    EXPECT_EQ(0, Verify(folder / "outside").status);
    EXPECT_EQ(data, Data());
    EXPECT_EQ(index, Index());
    if (!links)
        GTEST_SKIP() << "no links on this system: " << error.message();
    said("Kept the older backup " + (destination / "Tarnwell-2019-01-01-000000").string() +
         ": it is a link");
    said("Kept the older backup " + (destination / "Tarnwell-2018-01-01-000000").string() +
         ": it is a link");
    EXPECT_TRUE(fs::is_symlink(destination / "Tarnwell-2019-01-01-000000"));
    EXPECT_TRUE(fs::is_symlink(destination / "Tarnwell-2018-01-01-000000"));
}

#ifndef _WIN32
// An encrypted backup is one stream from the diary's files into the one
// encrypted file: the only file the run creates anywhere is that file's
// temporary name in DEST, and it makes no folder at all; so it works from a
// diary that cannot be written.
TEST_F(BackupTest, AnEncryptedBackupWritesNoPlainCopyAnywhere)
{
    if (!HaveStrace())
        GTEST_SKIP() << "no strace";
    MakeDiary(LargeTexts());
    WriteFileBytes("TARNWL.CFG", std::string(49, '\x1e'));
    const std::vector<std::string> calls =
        ToolCallsMade("open,openat,creat,mkdir,mkdirat",
                      {"backup", destination.string(), "--encrypt", "--passphrase-file",
                       (folder / "pass.txt").string(), "--work-factor", "10"});
    std::vector<std::string> created;
    for (const std::string& call : calls) {
        const bool creates = call.find("O_CREAT") != std::string::npos ||
                             call.rfind("mkdir", 0) == 0 || call.rfind("creat(", 0) == 0;
        if (creates && call.find("= -1") == std::string::npos)
            created.push_back(call);
    }
    ASSERT_EQ(1u, created.size()) << testing::PrintToString(created);
    EXPECT_NE(std::string::npos, created[0].find(destination.string() + "/Tarnwell-"))
        << created[0];
    EXPECT_NE(std::string::npos, created[0].find(".tar.age.")) << created[0];
    const std::vector<std::string> names = InDestination();
    ASSERT_EQ(1u, names.size());
    const ToolRun verified = Verify(destination / names[0]);
    EXPECT_EQ(0, verified.status) << verified.err;
    const ToolRun restored = Restore(destination / names[0], folder / "restored");
    EXPECT_EQ(0, restored.status) << restored.err;
    ExpectRestoredAsMade(folder / "restored");
}
#endif

// What a backup cut off by a kill left in DEST goes with --keep once it is
// older than every backup kept; one that may still be written stays.
TEST_F(BackupTest, KeepRemovesWhatCutOffBackupsLeftOlderThanTheBackupsKept)
{
    MakeDiary({"one"});
    const fs::path oldFile =
        destination / "Tarnwell-2015-01-01-000000.tar.age.0123456789abcdef.tmp";
    const fs::path oldFolder = destination / "Tarnwell-2015-01-01-000000.0123456789abcdef.tmp";
    const fs::path noted = destination / "Tarnwell-2015-01-02-000000.0123456789abcdef.tmp";
    const fs::path writing = destination / "Tarnwell-2099-01-01-000000.0123456789abcdef.tmp";
    WriteFileBytes(oldFile, "");
    for (const fs::path& left : {oldFolder, noted, writing}) {
        fs::create_directory(left);
        WriteFileBytes(left / "TARNWLE.DAT", Data());
    }
    WriteFileBytes(noted / "notes.txt", "mine");
    const ToolRun run = Tool({"backup", destination.string(), "--keep", "1"});
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_FALSE(fs::exists(oldFile));
    EXPECT_FALSE(fs::exists(oldFolder));
    EXPECT_TRUE(fs::exists(noted / "TARNWLE.DAT"));
    EXPECT_TRUE(fs::exists(writing / "TARNWLE.DAT"));
    EXPECT_NE(std::string::npos,
              run.out.find("Removed " + oldFile.string() + ", left by a backup that was cut off"))
        << run.out;
    EXPECT_NE(std::string::npos, run.out.find("Kept " + noted.string())) << run.out;
}

TEST_F(BackupTest, APassphraseMustBeGivenAndNotEmpty)
{
    MakeDiary({"one"});
    WriteFileBytes(folder / "empty.txt", "\n");
    const ToolRun empty = Tool({"backup", destination.string(), "--encrypt", "--passphrase-file",
                                (folder / "empty.txt").string()});
    EXPECT_EQ(2, empty.status);
    EXPECT_NE(std::string::npos, empty.err.find("an empty passphrase is refused")) << empty.err;
    const ToolRun missing = Tool({"backup", destination.string(), "--encrypt", "--passphrase-file",
                                  (folder / "none.txt").string()});
    EXPECT_EQ(2, missing.status);
    EXPECT_NE(std::string::npos, missing.err.find("none.txt: cannot open")) << missing.err;
    const ToolRun plain = Tool({"backup", destination.string(), "--passphrase-file", "pass.txt"});
    EXPECT_EQ(2, plain.status) << "a passphrase without --encrypt";
    EXPECT_TRUE(InDestination().empty());
}

}  // namespace
