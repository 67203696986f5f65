// merge: diaries that share no entry, all of them, or a first part with a torn
// tail on one side; the conflict names of each sync service; a second merge;
// a kill at every step of the merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sealed/diary_key.h"
#include "sealed/sealed_format.h"
#include "store/diary_format.h"
#include "store/sealed_diary.h"
#include "tests/support/raw_entries.h"
#include "tests/tool/tool_fixture.h"

namespace fs = std::filesystem;

// The folder a decided merge waits in (tool/merge/merge_placing.h).
constexpr const char* kMergeReadyName = "Tarnwell-merge-ready";
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

struct Saved {
    int day;     // of January 2027
    int minute;  // past 10:00
    Mood mood;
    std::string text;
};

// The two diary files holding `entries` in their order, as the program writes them.
struct DiaryBytes {
    std::string data;
    std::string index;
};

DiaryBytes Diary(const std::vector<Saved>& entries)
{
    DiaryBytes diary;
    for (const Saved& entry : entries) {
        const EntryHeader header = MakeEntryHeader(
            MakeEntryDate((4 + entry.day) % 7, 1, entry.day, 2027), 10, entry.minute, 0, entry.mood,
            static_cast<std::int32_t>(entry.text.size()));
        AppendRawEntry(diary.data, diary.index, header, entry.text.c_str());
    }
    return diary;
}

void Put(const fs::path& folder, const DiaryBytes& diary)
{
    fs::create_directories(folder);
    WriteFileBytes(folder / kDataFile, diary.data);
    WriteFileBytes(folder / kIndexFile, diary.index);
}

std::vector<std::string> Names(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().u8string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string BackupFolder()
{
    for (const std::string& name : Names("."))
        if (name.rfind("Tarnwell-2", 0) == 0)
            return name;
    return {};
}

class MergeTest : public ToolTest {
protected:
    // The tool replaces the diary only while no store has it open.
    void SetUp() override
    {
        ToolTest::SetUp();
        theDiary.CloseFiles();
    }

    // What the tool's stats say of the diary in `where`.
    std::string Stats(const fs::path& where)
    {
        const ToolRun run = RunTool({"--dir", where.string(), "stats"});
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out;
    }

    // The merged diary is `expected`, entry for entry, sound, with its statistics.
    void ExpectDiary(const std::vector<Saved>& expected)
    {
        const DiaryBytes want = Diary(expected);
        EXPECT_EQ(Data(), want.data);
        EXPECT_EQ(Index(), want.index);
        const ToolRun check = Tool({"check"});
        EXPECT_EQ(check.status, 0) << check.out;
        Put(folder / "expected", want);
        EXPECT_EQ(Stats(folder), Stats(folder / "expected"));
        fs::remove_all(folder / "expected");
    }
};

const Saved a1{1, 0, 2, "first, on both"}, a2{2, 0, 1, "second, on both"},
    a3{3, 0, 0, "third, on both"}, d1{4, 0, -1, "desktop, while apart"},
    d2{6, 0, 1, "desktop again"}, l1{5, 0, -2, "laptop, while apart"},
    l2{6, 0, 0, "laptop, same moment"}, l3{7, 0, 2, "caf\xe9 on the laptop"};

struct MergeCase {
    const char* name;
    std::vector<Saved> own, copy;
    std::size_t cutFromCopy;  // bytes cut from the copy's data file (a torn tail)
    const char* tally;        // what merge says of the copy
    std::vector<Saved> merged;
};

void PrintTo(const MergeCase& c, std::ostream* out) { *out << c.name; }

class MergeCases : public MergeTest, public ::testing::WithParamInterface<MergeCase> {};

TEST_P(MergeCases, EachEntryOnceInTheOrderTheyWereSaved)
{
    const MergeCase& c = GetParam();
    Put(folder, Diary(c.own));
    DiaryBytes copy = Diary(c.copy);
    copy.data.resize(copy.data.size() - c.cutFromCopy);
    const std::string copyName = "TARNWLE.sync-conflict-20270107-101500-ABCDEFG.DAT";
    WriteFileBytes(copyName, copy.data);
    WriteFileBytes("TARNWLI.sync-conflict-20270107-101500-ABCDEFG.DAT", copy.index);

    const ToolRun check = Tool({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find(copyName + ": a second copy of TARNWLE.DAT beside it"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("run \"merge\""), std::string::npos) << check.out;

    const ToolRun merge = Tool({"merge"});
    ASSERT_EQ(merge.status, 0) << merge.out << merge.err;
    EXPECT_NE(merge.out.find(copyName + ": " + c.tally), std::string::npos) << merge.out;
    ExpectDiary(c.merged);

    // The old files are a backup verify accepts; the copies went into it.
    const std::string backup = BackupFolder();
    ASSERT_FALSE(backup.empty());
    EXPECT_EQ(ReadFileBytes(fs::path(backup) / kDataFile), Diary(c.own).data);
    EXPECT_EQ(ReadFileBytes(fs::path(backup) / copyName), copy.data);
    EXPECT_EQ(Tool({"verify", backup}).status, 0);

    // A second merge finds nothing to take and changes nothing.
    const std::string merged = Data();
    const ToolRun again = Tool({"merge"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.out.find("nothing to merge"), std::string::npos) << again.out;
    EXPECT_EQ(Data(), merged);
    EXPECT_EQ(Names(".").size(), 3u);  // the two diary files and the one backup
}

INSTANTIATE_TEST_SUITE_P(Copies, MergeCases,
                         ::testing::Values(MergeCase{"ShareNoEntry",
                                                     {d1, d2},
                                                     {l1, l2, l3},
                                                     0,
                                                     "3 entries taken, 0 duplicates left out",
                                                     {d1, l1, d2, l2, l3}},
                                           MergeCase{"ShareAll",
                                                     {a1, a2, a3},
                                                     {a1, a2, a3},
                                                     0,
                                                     "0 entries taken, 3 duplicates left out",
                                                     {a1, a2, a3}},
                                           MergeCase{"SharePrefixTornOnTheCopy",
                                                     {a1, a2, a3, d1, d2},
                                                     {a1, a2, a3, l1, l2, l3},
                                                     9,
                                                     "2 entries taken, 3 duplicates left out",
                                                     {a1, a2, a3, d1, l1, d2, l2}},
                                           MergeCase{"CopyOfTheSameDiaryLaterOn",
                                                     {a1, a2},
                                                     {a1, a2, a3, l1},
                                                     0,
                                                     "2 entries taken, 2 duplicates left out",
                                                     {a1, a2, a3, l1}}),
                         [](const ::testing::TestParamInfo<MergeCase>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(MergeTest, TornTailOnTheDiarysOwnSideIsLeftOut)
{
    DiaryBytes own = Diary({a1, a2, d1});
    own.data.resize(own.data.size() - 5);  // d1 cut off in its text; its record remains
    Put(folder, own);
    WriteFileBytes("TARNWLE (Robin Smith's conflicted copy 2027-01-07).DAT",
                   Diary({a1, a2, l1}).data);
    const ToolRun merge = Tool({"merge"});
    ASSERT_EQ(merge.status, 0) << merge.err;
    ExpectDiary({a1, a2, l1});
}

TEST_F(MergeTest, AnotherDiaryFolderOrABackupOfOne)
{
    Put(folder, Diary({a1, d1}));
    Put(folder / "laptop", Diary({a1, l1, l3}));
    ToolRun merge = Tool({"merge", (folder / "laptop").string()});
    ASSERT_EQ(merge.status, 0) << merge.err;
    ExpectDiary({a1, d1, l1, l3});
    EXPECT_EQ(Diary({a1, l1, l3}).data, ReadFileBytes(folder / "laptop" / kDataFile));

    merge = Tool({"merge", (folder / "laptop").string()});
    EXPECT_EQ(merge.status, 0);
    EXPECT_NE(merge.out.find("is in the diary already: nothing to merge"), std::string::npos)
        << merge.out;

    // The backup the first merge made holds the diary as it was: merging it adds nothing.
    merge = Tool({"merge", BackupFolder()});
    EXPECT_EQ(merge.status, 0) << merge.err;
    EXPECT_NE(merge.out.find("nothing to merge"), std::string::npos) << merge.out;
    ExpectDiary({a1, d1, l1, l3});
}

// Each service's names as it writes them, for the data file, the index and
// the settings: device names with spaces and letters beyond ASCII, numbered copies.
struct ServiceNames {
    const char* service;
    std::vector<std::string> data, index, settings;
};

const ServiceNames kServices[] = {
    {"Syncthing",
     {"TARNWLE.sync-conflict-20270107-101500-ABCDEFG.DAT",
      "TARNWLE.sync-conflict-20270107-101502-HIJKLMN.DAT"},
     {"TARNWLI.sync-conflict-20270107-101500-ABCDEFG.DAT"},
     {"TARNWL.sync-conflict-20270107-101500-ABCDEFG.CFG"}},
    {"Dropbox",
     {"TARNWLE (Zo\xc3\xab Smith's conflicted copy 2027-01-07).DAT",
      "TARNWLE (Zo\xc3\xab Smith's conflicted copy 2027-01-07) (1).DAT"},
     {"TARNWLI (Zo\xc3\xab Smith's conflicted copy 2027-01-07).DAT"},
     {"TARNWL (Zo\xc3\xab Smith's conflicted copy 2027-01-07).CFG"}},
    {"OneDrive",
     {"TARNWLE-DESKTOP-7QK2M.DAT", "TARNWLE-DESKTOP-7QK2M-2.DAT"},
     {"TARNWLI-DESKTOP-7QK2M.DAT"},
     {"TARNWL-DESKTOP-7QK2M.CFG"}},
    {"GoogleDrive",
     {"TARNWLE (1).DAT", "TARNWLE (2).DAT"},
     {"TARNWLI (1).DAT"},
     {"TARNWL (1).CFG"}},
};

TEST_F(MergeTest, ConflictNamesOfEachService)
{
    for (const ServiceNames& names : kServices) {
        SCOPED_TRACE(names.service);
        fs::current_path(folder.parent_path());
        fs::remove_all(folder);
        Put(folder, Diary({a1, d1}));
        fs::current_path(folder);
        WriteFileBytes(kSettingsFileName, "old settings");
        // Named as the service names them, in UTF-8 (wide names on Windows).
        WriteFileBytes(fs::u8path(names.data[0]), Diary({a1, l1}).data);
        WriteFileBytes(fs::u8path(names.data[1]), Diary({a1, l1, l2}).data);
        WriteFileBytes(fs::u8path(names.index[0]), Diary({a1, l1}).index);
        WriteFileBytes(fs::u8path(names.settings[0]), "newer settings");
        fs::last_write_time(fs::u8path(names.settings[0]),
                            fs::last_write_time(kSettingsFileName) + std::chrono::seconds(5));

        const ToolRun check = Tool({"check"});
        EXPECT_EQ(check.status, 1);
        for (const auto* list : {&names.data, &names.index, &names.settings})
            for (const std::string& name : *list)
                EXPECT_NE(check.out.find(name + ": a second copy of"), std::string::npos)
                    << check.out;

        const ToolRun merge = Tool({"merge"});
        ASSERT_EQ(merge.status, 0) << merge.out << merge.err;
        EXPECT_EQ(Data(), Diary({a1, d1, l1, l2}).data);
        EXPECT_EQ(ReadFileBytes(kSettingsFileName), "newer settings");
        EXPECT_NE(merge.out.find("TARNWL.CFG was changed on both machines: kept the newer, " +
                                 names.settings[0]),
                  std::string::npos)
            << merge.out;
        const std::string backup = BackupFolder();
        EXPECT_EQ(ReadFileBytes(fs::path(backup) / kSettingsFileName), "old settings");
        std::vector<std::string> left = {backup, kSettingsFileName, kDataFile, kIndexFile};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(Names("."), left);
        const ToolRun after = Tool({"check"});
        EXPECT_EQ(after.out.find("a second copy"), std::string::npos) << after.out;
    }
}

TEST_F(MergeTest, RefusedWhileTheDiaryIsOpen)
{
    Put(folder, Diary({a1}));
    WriteFileBytes("TARNWLE (1).DAT", Diary({l1}).data);
    testing_support::ReopenDiary();
    const ToolRun merge = Tool({"merge"});
    theDiary.CloseFiles();
    EXPECT_EQ(merge.status, 2);
    EXPECT_NE(merge.err.find("Tarnwell has this diary open: close it first"), std::string::npos)
        << merge.err;
    EXPECT_EQ(Data(), Diary({a1}).data);
    EXPECT_TRUE(fs::exists("TARNWLE (1).DAT"));
}

TEST_F(MergeTest, SealedDiariesAreRefusedWithNothingChanged)
{
    Put(folder, Diary({a1, d1}));
    WriteFileBytes("TARNWLE (1).DAT", Diary({a1, l1}).data);
    // The other folder sealed (a key file beside makes it one), then this one.
    Put(folder / "laptop", Diary({a1, l1}));
    WriteFileBytes(folder / "laptop" / "TARNWLK.DAT", "the laptop's key");
    ToolRun merge = Tool({"merge", (folder / "laptop").string()});
    EXPECT_EQ(merge.status, 2);
    EXPECT_NE(merge.err.find("a sealed diary, and this one is plain"), std::string::npos)
        << merge.err;
    fs::remove_all(folder / "laptop");
    WriteFileBytes("TARNWLK.DAT", "this diary's key");
    merge = Tool({"merge"});
    EXPECT_EQ(merge.status, 2);
    EXPECT_NE(merge.err.find("sealed"), std::string::npos) << merge.err;
    EXPECT_EQ(Data(), Diary({a1, d1}).data);
    EXPECT_EQ(Names("."),
              (std::vector<std::string>{"TARNWLE (1).DAT", kDataFile, kIndexFile, "TARNWLK.DAT"}));
}

// Both copies sealed under the same key: entries are told apart by their
// plain moment, mood and text, and the merged diary is sealed with that key.
class SealedMergeTest : public MergeTest {
protected:
    void SetUp() override
    {
        MergeTest::SetUp();
        WriteFileBytes("pass.txt", "one passphrase\n");
    }
    void TearDown() override
    {
        UseDiaryKey(nullptr);
        MergeTest::TearDown();
    }
    // The plain diary in `where` sealed under the passphrase of pass.txt.
    void Seal(const fs::path& where)
    {
        const ToolRun run = RunTool({"--dir", where.string(), "seal", "--passphrase-file",
                                     (folder / "pass.txt").string(), "--work-factor", "10"});
        ASSERT_EQ(run.status, 0) << run.err;
    }
    // Saves through the store into the sealed diary in `where`, as the program does.
    void AddSealed(const fs::path& where, const std::vector<Saved>& entries)
    {
        const fs::path back = fs::current_path();
        fs::current_path(where);
        ASSERT_EQ(OpenKeyFile(ReadFileBytes(kKeyFileName), "one passphrase", 14, key),
                  KeyFileOutcome::Opened);
        UseDiaryKey(&key);
        testing_support::ReopenDiary();
        for (const Saved& entry : entries)
            ASSERT_EQ(AddEntry(entry.text, entry.mood,
                               testing_support::UtcTime(2027, 1, entry.day, 10, entry.minute, 0)),
                      0);
        theDiary.CloseFiles();
        UseDiaryKey(nullptr);
        fs::current_path(back);
    }
    void CopyDiary(const fs::path& from, const fs::path& to)
    {
        fs::create_directories(to);
        for (const char* name : {kDataFile, kIndexFile, kKeyFileName})
            fs::copy_file(from / name, to / name, fs::copy_options::overwrite_existing);
    }
    ToolRun Merge(std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments = {"merge", "--passphrase-file", "pass.txt"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return Tool(arguments);
    }
    DiaryKey key;
};

TEST_F(SealedMergeTest, ConflictCopiesAndAnotherFolderUnderTheSameKey)
{
    Put(folder, Diary({a1, a2}));
    Seal(folder);
    CopyDiary(folder, folder / "laptop");
    AddSealed(folder, {d1});
    AddSealed(folder / "laptop", {l1, l2});
    // The conflict copy: l1's frame damaged, l2's torn by a cut-off upload.
    std::string copy = ReadFileBytes(folder / "laptop" / kDataFile);
    const std::string laptopIndex = ReadFileBytes(folder / "laptop" / kIndexFile);
    const std::uint32_t l1At =
        GetU32(reinterpret_cast<const unsigned char*>(laptopIndex.data()) + 2 * 28 + 24);
    copy[l1At + 40] = static_cast<char>(copy[l1At + 40] ^ 1);
    copy.resize(copy.size() - 9);
    const std::string copyName = "TARNWLE.sync-conflict-20270107-101500-ABCDEFG.DAT";
    WriteFileBytes(copyName, copy);
    const std::string ownData = Data();

    ToolRun merge = Merge();
    ASSERT_EQ(merge.status, 0) << merge.out << merge.err;
    EXPECT_NE(merge.out.find(copyName + ": 0 entries taken, 2 duplicates left out"),
              std::string::npos)
        << merge.out;
    EXPECT_NE(merge.out.find(copyName + ": 1 sealed entry left out as damaged"), std::string::npos)
        << merge.out;
    EXPECT_EQ(Data().compare(0, 8, "TWSEALED"), 0);
    const std::string backup = BackupFolder();
    EXPECT_EQ(ReadFileBytes(fs::path(backup) / kDataFile), ownData);
    EXPECT_EQ(ReadFileBytes(fs::path(backup) / kKeyFileName), ReadFileBytes(kKeyFileName));

    // The laptop's folder brings both; a second time, nothing.
    merge = Merge({(folder / "laptop").string()});
    ASSERT_EQ(merge.status, 0) << merge.err;
    EXPECT_NE(merge.out.find("2 entries taken, 2 duplicates left out"), std::string::npos)
        << merge.out;
    merge = Merge({(folder / "laptop").string()});
    EXPECT_EQ(merge.status, 0) << merge.err;
    EXPECT_NE(merge.out.find("nothing to merge"), std::string::npos) << merge.out;

    // Opened plain again, the merged diary is every entry once, in order.
    ASSERT_EQ(Tool({"unseal", "--passphrase-file", "pass.txt"}).status, 0);
    ExpectDiary({a1, a2, d1, l1, l2});
}

TEST_F(SealedMergeTest, CopiesOfAnotherKindOrKeyAreRefusedWithNothingChanged)
{
    Put(folder, Diary({a1}));
    Seal(folder);
    Put(folder / "other", Diary({a1, l1}));
    const std::string ownData = Data();
    struct Refusal {
        const char* why;
        std::vector<std::string> arguments;
        const char* said;
    } refusals[] = {
        {"a plain folder", {(folder / "other").string()}, "a plain diary, and this one is sealed"},
        {"a wrong passphrase", {"--passphrase-file", "wrong.txt"}, "wrong passphrase"},
        {"another key", {(folder / "other").string()}, "sealed under another key"},
    };
    WriteFileBytes("wrong.txt", "not it\n");
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.why);
        if (std::string(refusal.why) == "another key")
            Seal(folder / "other");
        std::vector<std::string> arguments = {"merge"};
        if (refusal.arguments[0] != "--passphrase-file")
            arguments.insert(arguments.end(), {"--passphrase-file", "pass.txt"});
        arguments.insert(arguments.end(), refusal.arguments.begin(), refusal.arguments.end());
        const ToolRun merge = Tool(arguments);
        EXPECT_EQ(merge.status, 2);
        EXPECT_NE(merge.err.find(refusal.said), std::string::npos) << merge.err;
        EXPECT_EQ(Data(), ownData);
        EXPECT_TRUE(BackupFolder().empty());
    }
}

#ifndef _WIN32
// A kill at each call of each of the merge's steps that change the folder, as
// strace injects it (exactly at the Nth call, where a timed kill is luck): the
// folder then holds the old diary or the merged one, or a decided merge that
// the next run finishes; no conflict copy is ever gone.
TEST_F(MergeTest, KilledAtEveryStep)
{
    const fs::path strace = "/usr/bin/strace";
    if (!fs::exists(strace))
        GTEST_SKIP() << "strace is not installed: the kills cannot be placed";
    // The leak checker of a sanitizer build cannot run under a tracer and
    // would fail every whole run: the traced runs go without it.
    const char* const sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string keptOptions = sanitizerOptions ? sanitizerOptions : "";
    setenv("ASAN_OPTIONS",
           (keptOptions + (keptOptions.empty() ? "" : ":") + "detect_leaks=0").c_str(), 1);
    struct RestoreOptions {
        const std::string& kept;
        bool had;
        ~RestoreOptions()
        {
            if (had)
                setenv("ASAN_OPTIONS", kept.c_str(), 1);
            else
                unsetenv("ASAN_OPTIONS");
        }
    } restore{keptOptions, sanitizerOptions != nullptr};
    const std::vector<Saved> own = {a1, d1, d2}, merged = {a1, d1, l1, d2, l2, l3};
    const std::vector<std::string> copyNames = {"TARNWLE-DESKTOP-7QK2M.DAT",
                                                "TARNWLI-DESKTOP-7QK2M.DAT"};
    int kills = 0;
    for (const char* call :
         {"mkdir", "openat", "fsync", "rename", "renameat2", "unlink", "rmdir"}) {
        for (int when = 1;; ++when) {
            SCOPED_TRACE(std::string(call) + " " + std::to_string(when));
            fs::current_path(folder.parent_path());
            fs::remove_all(folder);
            Put(folder, Diary(own));
            fs::current_path(folder);
            WriteFileBytes(copyNames[0], Diary({a1, l1, l2, l3}).data);
            WriteFileBytes(copyNames[1], Diary({a1, l1, l2, l3}).index);
            RunningProgram traced(strace, {"-f", "-qq", "-o", "/dev/null", "-e",
                                           "inject=" + std::string(call) +
                                               ":signal=SIGKILL:when=" + std::to_string(when),
                                           ToolPath().string(), "--dir", folder.string(), "merge"});
            const ToolRun run = traced.Wait();
            if (run.status == 0 && run.out.find("Merged:") != std::string::npos) {
                EXPECT_EQ(Data(), Diary(merged).data);
                break;  // this call's every place has been tried
            }
            ++kills;
            const bool decided = fs::exists(kMergeReadyName);
            if (decided) {
                const ToolRun check = Tool({"check"});
                EXPECT_NE(check.status, 0);
                EXPECT_NE(check.out.find("a merge was stopped before it was in place: run "
                                         "\"merge\" to finish it"),
                          std::string::npos)
                    << check.out;
            } else {
                EXPECT_TRUE(Data() == Diary(own).data || Data() == Diary(merged).data);
                EXPECT_TRUE(Index() == Diary(own).index || Index() == Diary(merged).index);
                EXPECT_EQ(Data() == Diary(own).data, Index() == Diary(own).index);
            }
            const ToolRun again = Tool({"merge"});
            ASSERT_EQ(again.status, 0) << again.out << again.err;
            EXPECT_EQ(Data(), Diary(merged).data);
            EXPECT_EQ(Index(), Diary(merged).index);
            EXPECT_EQ(Tool({"check"}).status, 0);
            // Every copy is kept in one of the backup folders.
            for (const std::string& name : copyNames) {
                bool kept = false;
                for (const std::string& entry : Names("."))
                    kept = kept || fs::exists(fs::path(entry) / name);
                EXPECT_TRUE(kept) << name;
            }
            ASSERT_LT(when, 200);
        }
    }
    std::printf("[ kills    ] %d kills during merges survived\n", kills);
}
#endif

}  // namespace
