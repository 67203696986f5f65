// verify reads an encrypted backup as a stream: the check of a diary read in
// pieces as an archive hands them out equals the check of its files on disk,
// whatever the damage; verify writes nothing anywhere (a folder the user
// cannot write will do), a kill at any read leaves nothing, and an archive
// packed in another order or armored verifies and restores as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sealed/diary_key.h"
#include "sealed/sealed_entry.h"
#include "store/diary_format.h"
#include "store/sealed_diary.h"
#include "tests/tool/tool_fixture.h"
#include "tool/age/age_format.h"
#include "tool/age/base64_raw.h"
#include "tool/archive/ustar_archive.h"
#include "tool/inspect/diary_check.h"
#include "tool/inspect/diary_files.h"
#include "tool/inspect/sealed_check.h"
#include "tool/inspect/sealed_files.h"

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// The data file's bytes as a stream that cannot go back.
class MemorySource : public DataSource {
public:
    explicit MemorySource(std::string bytes) : data(std::move(bytes)) {}
    bool SeekTo(std::int64_t) override { return false; }
    std::size_t Read(void* bytes, std::size_t size) override
    {
        const std::size_t taken = std::min(size, data.size() - at);
        std::memcpy(bytes, data.data() + at, taken);
        at += taken;
        return taken;
    }
    bool Failed() const override { return false; }

private:
    std::string data;
    std::size_t at = 0;
};

IndexRecord RecordAt(const std::string& index, std::size_t k)
{
    IndexRecord record;
    std::memcpy(&record, index.data() + k * sizeof record, sizeof record);
    return record;
}

void PutRecord(std::string& index, std::size_t k, const IndexRecord& record)
{
    std::memcpy(&index[k * sizeof record], &record, sizeof record);
}

struct DiaryDamage {
    const char* name;
    void (*apply)(std::string& data, std::string& index);
};

const DiaryDamage kDiaryDamages[] = {
    {"Sound", [](std::string&, std::string&) {}},
    {"RecordInsideAnEntry",
     [](std::string&, std::string& index) {
         IndexRecord record = RecordAt(index, 1);
         record.offset = RecordAt(index, 0).offset + 60;
         PutRecord(index, 1, record);
     }},
    {"RecordAtNeitherMarkNorDate",
     [](std::string& data, std::string& index) {
         data += std::string(200, 'x');
         IndexRecord record = RecordAt(index, 2);
         record.offset = static_cast<std::int32_t>(data.size() - 150);
         PutRecord(index, 2, record);
     }},
    {"TwoRecordsAtOneEntry",
     [](std::string&, std::string& index) { PutRecord(index, 3, RecordAt(index, 2)); }},
    {"EntriesNotIndexed", [](std::string&, std::string& index) { index.resize(2 * 28); }},
    {"TextRunsIntoTheNext",
     [](std::string& data, std::string&) {
         std::int32_t longer = 900;
         std::memcpy(&data[offsetof(EntryHeader, textLength)], &longer, sizeof longer);
     }},
    {"SaveCutOffAfterItsText",
     [](std::string& data, std::string&) { data += data.substr(0, 47 + 20); }},
    {"HeaderCutShortAtTheEnd",
     [](std::string& data, std::string&) {
         data +=
             "TW\x1a"
             "Mon";
     }},
    {"IndexMissing", [](std::string&, std::string& index) { index.clear(); }},
};

void PrintTo(const DiaryDamage& damage, std::ostream* out) { *out << damage.name; }

class StreamedCheckTest : public ToolTest, public ::testing::WithParamInterface<DiaryDamage> {};

TEST_P(StreamedCheckTest, SaysWhatTheCheckOfTheFilesSays)
{
    MakeDiary({"first entry", std::string(300, 'b'), "third", "fourth", "fifth"});
    std::string data = Data();
    std::string index = Index();
    GetParam().apply(data, index);
    WriteFileBytes("TARNWLE.DAT", data);
    const bool indexMissing = index.empty();
    if (indexMissing)
        fs::remove("TARNWLI.DAT");
    else
        WriteFileBytes("TARNWLI.DAT", index);

    const CheckReport onDisk = CheckDiary();
    MemorySource stream(data);
    const CheckReport streamed = CheckLoadedDiary(
        LoadStreamedDiary(index, indexMissing, stream, static_cast<std::int64_t>(data.size())), -1);
    EXPECT_EQ(onDisk.error, streamed.error);
    EXPECT_EQ(onDisk.entries, streamed.entries);
    EXPECT_EQ(onDisk.problems, streamed.problems);
    EXPECT_EQ(onDisk.notes, streamed.notes);
    EXPECT_EQ(onDisk.problemCount, streamed.problemCount);
    if (std::string(GetParam().name) != "Sound") {
        EXPECT_TRUE(onDisk.problemCount > 0 || !onDisk.notes.empty()) << "no damage seen";
    }
}

INSTANTIATE_TEST_SUITE_P(Damages, StreamedCheckTest, ::testing::ValuesIn(kDiaryDamages),
                         [](const ::testing::TestParamInfo<DiaryDamage>& param) {
                             return std::string(param.param.name);
                         });

class StreamedVerifyTest : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        WriteFileBytes("pass.txt", "a long passphrase\n");
        fs::create_directory("dest");
    }

    fs::path TakeBackup(bool encrypted)
    {
        std::vector<std::string> arguments = {"backup", "dest"};
        if (encrypted)
            arguments.insert(arguments.end(),
                             {"--encrypt", "--passphrase-file", "pass.txt", "--work-factor", "10"});
        EXPECT_EQ(0, Tool(arguments).status);
        for (const auto& entry : fs::directory_iterator("dest"))
            return fs::absolute(entry.path());
        return {};
    }

    // The backup's files packed in `order` (names of the folder's files) and encrypted.
    std::string Encrypted(const fs::path& plainBackup, const std::vector<std::string>& order)
    {
        std::string tarred;
        UstarWriter tar(
            [&](const void* bytes, std::size_t size) {
                tarred.append(static_cast<const char*>(bytes), size);
                return true;
            },
            0);
        EXPECT_TRUE(tar.AddFolder("packed"));
        for (const std::string& name : order) {
            const std::string bytes = ReadFileBytes(plainBackup / name);
            EXPECT_TRUE(tar.StartFile("packed/" + name, bytes.size()));
            EXPECT_TRUE(bytes.empty() || tar.AddBytes(bytes.data(), bytes.size()));
        }
        EXPECT_TRUE(tar.Finish());
        std::FILE* out = std::fopen("packed.age", "wb");
        AgeWriter age(out);
        AgeRandomParts parts{};
        EXPECT_TRUE(DrawAgeRandomParts(parts));
        const std::string passphrase = "a long passphrase";
        EXPECT_EQ("", age.Start(passphrase.data(), passphrase.size(), 10, parts));
        EXPECT_TRUE(age.Write(tarred.data(), tarred.size()));
        EXPECT_TRUE(age.Finish());
        std::fclose(out);
        const std::string file = ReadFileBytes("packed.age");
        fs::remove("packed.age");
        return file;
    }

    ToolRun Verify(const fs::path& backup)
    {
        return Tool({"verify", backup.string(), "--passphrase-file", "pass.txt"});
    }
};

std::string Armored(const std::string& binary)
{
    std::string text = "-----BEGIN AGE ENCRYPTED FILE-----\n";
    for (std::size_t at = 0; at < binary.size(); at += 48) {
        const std::string piece = binary.substr(at, 48);
        std::string line =
            EncodeBase64Raw(reinterpret_cast<const unsigned char*>(piece.data()), piece.size());
        while (line.size() % 4 != 0)
            line += '=';
        text += line + "\n";
    }
    return text + "-----END AGE ENCRYPTED FILE-----\n";
}

// Another tar's order (the data file before the index) and age's armor: the
// check needs the index first, so verify reads the archive a second time.
TEST_F(StreamedVerifyTest, AnArchiveInAnotherOrderOrArmoredVerifiesAndRestores)
{
    MakeDiary({"one", "two", "three"});
    WriteFileBytes("TARNWLI.DAT", Index().substr(0, 28));  // damaged: verify must see the same
    ASSERT_EQ(0, Tool({"backup", "dest", "--anyway"}).status);
    fs::path plain;
    for (const auto& entry : fs::directory_iterator("dest"))
        plain = entry.path();
    const std::string binary = Encrypted(plain, {"TARNWLE.DAT", "MANIFEST.txt", "TARNWLI.DAT"});
    WriteFileBytes("other-order.age", binary);
    WriteFileBytes("armored.age", Armored(binary));
    for (const char* backup : {"other-order.age", "armored.age"}) {
        SCOPED_TRACE(backup);
        const ToolRun verified = Verify(backup);
        EXPECT_EQ(0, verified.status) << verified.out << verified.err;
        EXPECT_NE(std::string::npos, verified.out.find("whole: 3 entries, copied as it is with 1"))
            << verified.out;
        const fs::path into = std::string("restored-") + backup;
        const ToolRun restored =
            Tool({"restore", backup, "--into", into.string(), "--passphrase-file", "pass.txt"});
        EXPECT_EQ(0, restored.status) << restored.err;
        // The diary's own files and nothing else (no decoded copy of the armor).
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(into))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"TARNWLE.DAT", "TARNWLI.DAT"}));
        EXPECT_EQ(Data(), ReadFileBytes(into / "TARNWLE.DAT"));
    }
    // A changed byte in the armored copy's payload is damage, as in the binary file.
    std::string armored = Armored(binary);
    armored[armored.size() - 60] = armored[armored.size() - 60] == 'A' ? 'B' : 'A';
    WriteFileBytes("armored.age", armored);
    EXPECT_EQ(1, Verify("armored.age").status);
}

#ifndef _WIN32
// Every file under `folder`, but for the diary's own, whose bytes hold `needle`.
std::vector<std::string> FilesHolding(const fs::path& folder, const std::string& needle)
{
    std::vector<std::string> holding;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().parent_path() == fs::absolute(folder))
            continue;
        if (ReadFileBytes(entry.path()).find(needle) != std::string::npos)
            holding.push_back(entry.path().string());
    }
    return holding;
}

std::set<std::string> NamesUnder(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().string());
    return names;
}

// The opens that create or may write a file, but for devices.
std::vector<std::string> CreatingCalls(const std::vector<std::string>& arguments)
{
    std::vector<std::string> created;
    for (const std::string& call : ToolCallsMade("open,openat,creat,mkdir,mkdirat", arguments)) {
        const bool creates = call.find("O_CREAT") != std::string::npos ||
                             call.find("O_WRONLY") != std::string::npos ||
                             call.find("O_RDWR") != std::string::npos ||
                             call.rfind("mkdir", 0) == 0 || call.rfind("creat(", 0) == 0;
        if (creates && call.find("= -1") == std::string::npos &&
            call.find("/dev/") == std::string::npos)
            created.push_back(call);
    }
    return created;
}
TEST_F(StreamedVerifyTest, VerifyCreatesNothingAndAKillAtAnyReadLeavesNothing)
{
    if (!HaveStrace())
        GTEST_SKIP() << "no strace";
    std::vector<std::string> texts;
    for (int i = 0; i < 30; ++i)
        texts.push_back("entry " + std::to_string(i) + " " + std::string(4000, 'q'));
    MakeDiary(texts);
    const fs::path backup = TakeBackup(true);
    fs::create_directory("tmp");
    const std::string temporary = fs::absolute("tmp").string();
    setenv("TMPDIR", temporary.c_str(), 1);
    // Bytes of the diary's data file as it lies on disk: a plain copy anywhere would hold them.
    const std::string needle = Data().substr(47 * 3 + 8000, 64);
    const std::vector<std::string> verify = {"verify", backup.string(), "--passphrase-file",
                                             "pass.txt"};

    const std::vector<std::string> created = CreatingCalls(verify);
    EXPECT_TRUE(created.empty()) << testing::PrintToString(created);

    const std::set<std::string> before = NamesUnder(folder);
    const int reads = CountToolCalls("read", verify);
    ASSERT_GT(reads, 3);
    for (int nth = 1; nth <= reads; nth += std::max(1, reads / 40)) {
        SCOPED_TRACE("killed at read " + std::to_string(nth));
        RunToolStoppedAt("read", nth, "SIGKILL", verify);
        EXPECT_EQ(before, NamesUnder(folder));
    }
    // A damaged chunk is reported, and leaves nothing either.
    std::string bytes = ReadFileBytes(backup);
    bytes[70000] = static_cast<char>(bytes[70000] ^ 1);
    WriteFileBytes(backup, bytes);
    const ToolRun damaged = Tool(verify);
    EXPECT_EQ(1, damaged.status);
    EXPECT_NE(std::string::npos, damaged.err.find("chunk 2")) << damaged.err;
    EXPECT_EQ(before, NamesUnder(folder));
    EXPECT_TRUE(FilesHolding(folder, needle).empty());
    unsetenv("TMPDIR");
}

// Restore writes plain files only into the new diary's staging folder beside
// its target, the user's alone, which becomes the diary.
TEST_F(StreamedVerifyTest, RestoreWritesOnlyIntoTheNewDiarysStagingFolder)
{
    if (!HaveStrace())
        GTEST_SKIP() << "no strace";
    MakeDiary({"one", "two", "three"});
    const fs::path backup = TakeBackup(true);
    const fs::path into = fs::absolute("restored");
    std::vector<std::string> created;
    for (const std::string& call : ToolCallsMade(
             "open,openat,creat,mkdir,mkdirat", {"restore", backup.string(), "--into",
                                                 into.string(), "--passphrase-file", "pass.txt"})) {
        const bool creates = call.find("O_CREAT") != std::string::npos ||
                             call.rfind("mkdir", 0) == 0 || call.rfind("creat(", 0) == 0;
        if (creates && call.find("= -1") == std::string::npos)
            created.push_back(call);
    }
    ASSERT_FALSE(created.empty());
    for (const std::string& call : created)
        EXPECT_NE(std::string::npos, call.find("\"" + into.string() + ".")) << call;
    EXPECT_EQ(Data(), ReadFileBytes(into / "TARNWLE.DAT"));
    EXPECT_EQ(fs::perms::owner_all, fs::status(into).permissions() & fs::perms::all);
    for (const auto& entry : fs::directory_iterator(into))
        EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
                  entry.status().permissions() & fs::perms::all)
            << entry.path();
}

// Runs the tool (verify) as a user who may write neither `folder`, where it
// starts, nor any temporary folder: as nobody when the tests run as root,
// which may write anywhere. `readable` are the files that user must read.
// Answers its exit status, or -1.
int RunWhereNothingCanBeWritten(const fs::path& folder, const std::vector<std::string>& arguments,
                                const std::vector<fs::path>& readable)
{
    const bool root = geteuid() == 0;
    if (root) {
        for (const fs::path& file : readable)
            if (chown(file.c_str(), 65534, 65534) != 0)
                return -1;
    }
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string tool = ToolPath().string();
    std::vector<char*> argv = {const_cast<char*>(tool.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        if (access(".", W_OK) == 0)
            _exit(101);  // the test would show nothing
        setenv("TMPDIR", folder.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    const bool waited = child > 0 && waitpid(child, &status, 0) == child;
    fs::permissions(folder, fs::perms::owner_all);
    return waited && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(StreamedVerifyTest, VerifyRunsInAFolderTheUserCannotWrite)
{
    MakeDiary({"one", "two", "three"});
    const fs::path backup = TakeBackup(true);
    EXPECT_EQ(0, RunWhereNothingCanBeWritten(
                     folder, {"verify", backup.string(), "--passphrase-file", "pass.txt"},
                     {backup, fs::absolute("pass.txt")}));
}

#endif

// A sealed diary's files as check reads them on disk, and the same bytes
// handed out as a stream, as verify reads them from an encrypted backup.
class StreamedSealedTest : public StreamedVerifyTest {
protected:
    void SetUp() override
    {
        StreamedVerifyTest::SetUp();
        MakeDiary({"first entry", std::string(300, 'b'), "third"});
        WriteFileBytes("diary-pass.txt", std::string(kDiaryPassphrase) + "\n");
        const ToolRun sealed =
            Tool({"seal", "--passphrase-file", "diary-pass.txt", "--work-factor", "10"});
        ASSERT_EQ(0, sealed.status) << sealed.err;
        ASSERT_EQ(KeyFileOutcome::Opened, OpenKeyFile(ReadFileBytes(kKeyFileName), kDiaryPassphrase,
                                                      std::strlen(kDiaryPassphrase), key));
    }
    void TearDown() override
    {
        UseDiaryKey(nullptr);
        StreamedVerifyTest::TearDown();
    }

    // The first frame's offset and length, from the index.
    std::pair<std::size_t, std::size_t> FirstFrame() const
    {
        const SealedIndexFields record =
            ReadSealedIndexRecord(reinterpret_cast<const unsigned char*>(Index().data()));
        return {record.offset, record.frameLength};
    }

    static constexpr const char* kDiaryPassphrase = "the diary's passphrase";
    DiaryKey key;
};

CheckReport CheckedAsAStream(const std::string& data, const std::string* index,
                             const std::string* keyFile, std::int64_t settingsSize)
{
    MemorySource stream(data);
    const std::string noIndex;
    LoadedSealedDiary diary = LoadStreamedSealedDiary(index ? *index : noIndex, !index, stream,
                                                      static_cast<std::int64_t>(data.size()));
    TakeKeyFile(diary, keyFile);
    return CheckStreamedSealedDiary(diary, settingsSize, [&](const FrameOpener& open) {
        MemorySource again(data);
        return OpenFramesOf(diary, again, open) ? std::string() : std::string("cannot read it");
    });
}

// Every byte of every file flipped in turn, and each file missing: the
// streamed check says what the check on disk says, with the key and without.
TEST_F(StreamedSealedTest, ASealedDiaryReadAsAStreamIsCheckedAsOnDisk)
{
    const std::map<std::string, std::string> whole = {
        {kDataFile, Data()}, {kIndexFile, Index()}, {kKeyFileName, ReadFileBytes(kKeyFileName)}};
    const std::int64_t settingsSize =
        fs::exists(kSettingsFileName) ? static_cast<std::int64_t>(fs::file_size(kSettingsFileName))
                                      : -1;
    auto compare = [&](const std::map<std::string, std::string>& files) {
        for (const char* name : {kDataFile, kIndexFile, kKeyFileName}) {
            if (files.count(name) > 0)
                WriteFileBytes(name, files.at(name));
            else
                fs::remove(name);
        }
        for (const DiaryKey* inUse :
             {static_cast<const DiaryKey*>(nullptr), static_cast<const DiaryKey*>(&key)}) {
            UseDiaryKey(inUse);
            const CheckReport onDisk = CheckDiary();
            const CheckReport streamed = CheckedAsAStream(
                files.at(kDataFile), files.count(kIndexFile) ? &files.at(kIndexFile) : nullptr,
                files.count(kKeyFileName) ? &files.at(kKeyFileName) : nullptr, settingsSize);
            ASSERT_EQ(onDisk.error, streamed.error);
            EXPECT_EQ(onDisk.entries, streamed.entries);
            EXPECT_EQ(onDisk.problems, streamed.problems);
            EXPECT_EQ(onDisk.notes, streamed.notes);
            EXPECT_EQ(onDisk.problemCount, streamed.problemCount);
            EXPECT_EQ(onDisk.authenticated, streamed.authenticated);
            EXPECT_TRUE(streamed.sealed);
        }
        UseDiaryKey(nullptr);
    };
    for (const auto& [name, bytes] : whole) {
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            SCOPED_TRACE(name + " byte " + std::to_string(at));
            std::map<std::string, std::string> files = whole;
            files[name][at] = static_cast<char>(files[name][at] ^ 0x01);
            compare(files);
        }
    }
    for (const char* missing : {kIndexFile, kKeyFileName}) {
        SCOPED_TRACE(std::string(missing) + " missing");
        std::map<std::string, std::string> files = whole;
        files.erase(missing);
        compare(files);
    }
}

// verify of an encrypted backup of a sealed diary writes nothing anywhere,
// opens every entry with the diary's passphrase (the key file packed after
// the data file, or another tar's order), and finds a changed byte in an
// entry that only the key can see.
TEST_F(StreamedSealedTest, AnEncryptedBackupOfASealedDiaryIsCheckedAsAStream)
{
    const std::vector<std::string> opened = {"--diary-passphrase-file", "diary-pass.txt"};
    auto verify = [&](const fs::path& backup, bool withKey) {
        std::vector<std::string> arguments = {"verify", backup.string(), "--passphrase-file",
                                              "pass.txt"};
        if (withKey)
            arguments.insert(arguments.end(), opened.begin(), opened.end());
        return arguments;
    };
    const fs::path backup = TakeBackup(true);
    ToolRun run = Tool(verify(backup, true));
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos,
              run.out.find("whole: 3 entries of a sealed diary, every one opened"))
        << run.out;
    run = Tool(verify(backup, false));
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("not authenticated")) << run.out;
#ifndef _WIN32
    if (HaveStrace()) {
        const std::vector<std::string> created = CreatingCalls(verify(backup, true));
        EXPECT_TRUE(created.empty()) << testing::PrintToString(created);
    }
    EXPECT_EQ(0, RunWhereNothingCanBeWritten(
                     folder, verify(backup, true),
                     {backup, fs::absolute("pass.txt"), fs::absolute("diary-pass.txt")}));
#endif

    // Packed by another tar: the index and the key file after the data file.
    fs::create_directory("plain");
    ASSERT_EQ(0, Tool({"backup", "plain"}).status);
    const fs::path plain = fs::absolute(fs::directory_iterator("plain")->path());
    std::vector<std::string> order = {kDataFile, kKeyFileName, "MANIFEST.txt", kIndexFile};
    if (fs::exists(plain / kSettingsFileName))
        order.push_back(kSettingsFileName);
    WriteFileBytes("other-order.age", Encrypted(plain, order));
    run = Tool(verify("other-order.age", true));
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_NE(std::string::npos, run.out.find("every one opened with its key")) << run.out;

    // A changed byte of the first entry's tag: the check without the key lets
    // the backup be made, verify with the key finds it.
    const auto first = FirstFrame();
    std::string data = Data();
    char& last = data[first.first + first.second - 1];
    last = static_cast<char>(last ^ 0x01);
    WriteFileBytes(kDataFile, data);
    fs::remove_all("dest");
    fs::create_directory("dest");
    const fs::path damaged = TakeBackup(true);
    EXPECT_EQ(0, Tool(verify(damaged, false)).status);
    run = Tool(verify(damaged, true));
    EXPECT_EQ(1, run.status) << run.out;
    EXPECT_NE(std::string::npos,
              run.err.find("entry 1 (the frame at byte 32 of TARNWLE.DAT): does not open"))
        << run.err;
}
}  // namespace
