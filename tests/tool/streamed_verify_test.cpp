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
#include <set>
#include <string>
#include <vector>

#include "store/diary_format.h"
#include "tests/tool/tool_fixture.h"
#include "tool/age/age_format.h"
#include "tool/age/base64_raw.h"
#include "tool/archive/ustar_archive.h"
#include "tool/inspect/diary_check.h"
#include "tool/inspect/diary_files.h"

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

    std::vector<std::string> created;
    for (const std::string& call : ToolCallsMade("open,openat,creat,mkdir,mkdirat", verify)) {
        const bool creates = call.find("O_CREAT") != std::string::npos ||
                             call.find("O_WRONLY") != std::string::npos ||
                             call.find("O_RDWR") != std::string::npos ||
                             call.rfind("mkdir", 0) == 0 || call.rfind("creat(", 0) == 0;
        if (creates && call.find("= -1") == std::string::npos &&
            call.find("/dev/") == std::string::npos)
            created.push_back(call);
    }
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

// Run by a user who may write neither the folder it starts in nor any
// temporary folder: as nobody when the tests run as root, which may write anywhere.
TEST_F(StreamedVerifyTest, VerifyRunsInAFolderTheUserCannotWrite)
{
    MakeDiary({"one", "two", "three"});
    const fs::path backup = TakeBackup(true);
    const bool root = geteuid() == 0;
    if (root) {
        for (const fs::path& file : {backup, fs::absolute("pass.txt")})
            ASSERT_EQ(0, chown(file.c_str(), 65534, 65534));
    }
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read |
                                fs::perms::others_exec);
    const std::string tool = ToolPath().string();
    const std::string backupPath = backup.string();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(100);
        if (access(".", W_OK) == 0)
            _exit(101);  // the test would show nothing
        setenv("TMPDIR", folder.c_str(), 1);
        std::freopen("/dev/null", "w", stdout);
        execl(tool.c_str(), tool.c_str(), "verify", backupPath.c_str(), "--passphrase-file",
              "pass.txt", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(child, waitpid(child, &status, 0));
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
}
#endif

}  // namespace
