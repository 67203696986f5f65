// check and repair on files no save makes: huge, sparse, or not files at all;
// imports, backups and passphrase files made to be huge or endless. Each run
// must end soon, hold little memory and print a bounded report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <stdlib.h>
#include <sys/stat.h>
#endif

#include "tests/tool/tool_fixture.h"
#include "tool/archive/zip_archive.h"

namespace {

// Far below what reading such a file whole would take, far above what the
// tool needs (sanitizers included). Under Wine the process starts at about
// 100 MB of its own (the loader, the C runtime, Wine's libraries), so the
// bound is that much higher there.
#ifdef _WIN32
constexpr std::uint64_t kMemoryBound = 192u << 20;
#else
constexpr std::uint64_t kMemoryBound = 128u << 20;
#endif
// Only against a hang: a run that meets it has failed, however loaded the machine.
constexpr int kHangSeconds = 120;
constexpr std::size_t kMostLines = 2 * 100 + 20;

// Sparse where the disk allows: every byte reads as zero.
void MakeHugeFile(const char* name, std::uintmax_t size)
{
    testing_support::WriteFileBytes(name, "");
    std::filesystem::resize_file(name, size);
}

struct Hostile {
    const char* name;
    void (*make)();
    int checkStatus;
    const char* says;     // in what check prints, on either stream
    bool repairs = true;  // repair goes ahead (otherwise it refuses, changing nothing)
    bool writes = true;   // repair --write writes a new index (run only where the backup is small)
};

void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.name; }

const Hostile kHostiles[] = {
    {"IndexOf100MBOfZeros", [] { MakeHugeFile("TARNWLI.DAT", 100'000'000); }, 1,
     "TARNWLI.DAT: records 1 to 3,571,428 (bytes 0 to 99,999,983) at the end begin with a zero"},
    {"SparseIndexOf3GiB", [] { MakeHugeFile("TARNWLI.DAT", std::uintmax_t{3} << 30); }, 1,
     "TARNWLI.DAT: records 1 to 115,043,766 (bytes 0 to 3,221,225,447) at the end begin with a",
     true, false},
    {"DataFileOf100MBOfZeros", [] { MakeHugeFile("TARNWLE.DAT", 100'000'000); }, 1,
     "TARNWLE.DAT: bytes 0 to 99,999,999 (100,000,000 bytes) belong to no entry", true, false},
    {"IndexIsAFolder",
     [] {
         std::filesystem::remove("TARNWLI.DAT");
         std::filesystem::create_directory("TARNWLI.DAT");
     },
     2, "TARNWLI.DAT: is a folder, not a diary file", false},
    {"DataFileIsAFolder",
     [] {
         std::filesystem::remove("TARNWLE.DAT");
         std::filesystem::create_directory("TARNWLE.DAT");
     },
     2, "TARNWLE.DAT: is a folder, not a diary file", false},
#ifndef _WIN32
    {"IndexIsAFifo",
     [] {
         std::filesystem::remove("TARNWLI.DAT");
         ASSERT_EQ(mkfifo("TARNWLI.DAT", 0600), 0);
     },
     2, "TARNWLI.DAT: is a FIFO (named pipe), not a diary file", false},
    {"DataFileIsAFifo",
     [] {
         std::filesystem::remove("TARNWLE.DAT");
         ASSERT_EQ(mkfifo("TARNWLE.DAT", 0600), 0);
     },
     2, "TARNWLE.DAT: is a FIFO (named pipe), not a diary file", false},
    {"IndexLinkedToDevZero",
     [] {
         std::filesystem::remove("TARNWLI.DAT");
         std::filesystem::create_symlink("/dev/zero", "TARNWLI.DAT");
     },
     2, "TARNWLI.DAT: is a device, not a diary file", false},
#endif
};

// A run that must end soon, in little memory, with a short report.
class BoundedRunTest : public ToolTest {
protected:
#ifndef _WIN32
    void SetUp() override
    {
        ToolTest::SetUp();
        // The memory measured is the tool's: AddressSanitizer's quarantine of
        // freed blocks (256 MB by default) is kept small in the tool's runs.
        setenv("ASAN_OPTIONS", "quarantine_size_mb=8", 0);
    }
#endif
    ToolRun Bounded(const std::vector<std::string>& arguments)
    {
        const ToolRun run = Tool(arguments, kHangSeconds);
        EXPECT_FALSE(run.timedOut) << arguments[0] << " hangs";
        EXPECT_FALSE(ShowsACrash(run)) << run.status << ": " << run.err;
        EXPECT_GT(run.peakMemory, 0u) << "the runner could not see the memory held";
        EXPECT_LT(run.peakMemory, kMemoryBound) << arguments[0];
        EXPECT_LT(std::count(run.out.begin(), run.out.end(), '\n'), kMostLines) << arguments[0];
        EXPECT_LT(run.err.size(), 1000u) << run.err;
        return run;
    }
};

class HostileFileTest : public BoundedRunTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(HostileFileTest, CheckAndRepairEndSoonInBoundedMemory)
{
    const Hostile& hostile = GetParam();
    MakeDiary({"one", "two"});
    hostile.make();

    const ToolRun check = Bounded({"check"});
    EXPECT_EQ(check.status, hostile.checkStatus) << check.out << check.err;
    EXPECT_NE((check.out + check.err).find(hostile.says), std::string::npos)
        << check.out << check.err;
    const ToolRun dryRun = Bounded({"repair"});
    EXPECT_EQ(dryRun.status, hostile.repairs ? 0 : 2) << dryRun.err;
    if (hostile.repairs && !hostile.writes)
        return;
    const ToolRun repair = Bounded({"repair", "--write"});
    EXPECT_EQ(repair.status, hostile.repairs ? 0 : 2) << repair.err;
    EXPECT_EQ(std::filesystem::exists("TARNWLE.BAK"), hostile.repairs);
    EXPECT_EQ(std::filesystem::exists("TARNWLI.BAK"), hostile.repairs);
    if (hostile.repairs) {
        EXPECT_EQ(Walk().size(), 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFileTest, ::testing::ValuesIn(kHostiles),
                         [](const ::testing::TestParamInfo<Hostile>& param) {
                             return std::string(param.param.name);
                         });

// Sources and backups made to be large or endless: each is read as a stream
// in bounded memory, refused at once when it is no plain file, and a count
// that does not fit is damage.
class HostileInputTest : public BoundedRunTest {
protected:
    // A Day One zip of a few MB whose one entry inflates to 300 MiB of text.
    static void MakeZipBomb(const char* name)
    {
        std::FILE* file = std::fopen(name, "wb");
        ASSERT_NE(file, nullptr);
        ZipWriter zip(file);
        ASSERT_TRUE(zip.BeginMember("Journal.json"));
        const std::string start =
            R"({"entries": [{"creationDate": "2020-01-01T00:00:00Z", "text": ")";
        ASSERT_TRUE(zip.Write(start.data(), start.size()));
        const std::string block(1 << 20, 'a');
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(zip.Write(block.data(), block.size()));
        const std::string end = R"("}]})";
        ASSERT_TRUE(zip.Write(end.data(), end.size()));
        ASSERT_TRUE(zip.EndMember());
        ASSERT_TRUE(zip.Finish());
        std::fclose(file);
    }
    // A jrnl JSON export of 250 entries of 400 KB each: 100 MB.
    static void MakeLargeJrnlJson(const char* name)
    {
        std::FILE* file = std::fopen(name, "wb");
        ASSERT_NE(file, nullptr);
        const std::string body(400'000, 'b');
        std::fputs(R"({"tags": {}, "entries": [)", file);
        for (int i = 0; i < 250; ++i) {
            std::fprintf(file,
                         R"(%s{"date": "2020-01-01", "time": "10:%02d", "title": "t", "body": ")",
                         i == 0 ? "" : ", ", i % 60);
            std::fwrite(body.data(), 1, body.size(), file);
            std::fputs(R"(", "starred": false})", file);
        }
        std::fputs("]}", file);
        std::fclose(file);
    }
};

TEST_F(HostileInputTest, ImportsReadLargeSourcesAsStreams)
{
    ASSERT_NO_FATAL_FAILURE(MakeZipBomb("bomb.zip"));
    const ToolRun bomb = Bounded({"import", "--format", "dayone", "bomb.zip", "--into", "a"});
    EXPECT_EQ(bomb.status, 2);
    EXPECT_NE(bomb.err.find("a text of more than 4 MiB"), std::string::npos) << bomb.err;
    EXPECT_FALSE(std::filesystem::exists("a"));
    std::filesystem::remove("bomb.zip");

    ASSERT_NO_FATAL_FAILURE(MakeLargeJrnlJson("large.json"));
    const ToolRun large = Bounded({"import", "--format", "jrnl", "large.json", "--into", "b"});
    EXPECT_EQ(large.status, 0) << large.err;
    EXPECT_NE(large.out.find("Entries read: 250"), std::string::npos) << large.out;
    std::filesystem::remove("large.json");
}

TEST_F(HostileInputTest, ACountPastTheSignedRangeIsDamage)
{
    MakeDiary({"one"});
    std::filesystem::create_directory("dest");
    ASSERT_EQ(Tool({"backup", "dest"}).status, 0);
    const std::filesystem::path backup = std::filesystem::directory_iterator("dest")->path();
    std::string manifest = testing_support::ReadFileBytes(backup / "MANIFEST.txt");
    manifest.replace(manifest.find("entries 1\n"), 10, "entries 9999999999999999999\n");
    testing_support::WriteFileBytes(backup / "MANIFEST.txt", manifest);
    const ToolRun verified = Bounded({"verify", backup.string()});
    EXPECT_EQ(verified.status, 1);
    EXPECT_NE(verified.err.find("MANIFEST.txt: damaged (line 2"), std::string::npos)
        << verified.err;
}

TEST_F(HostileInputTest, APassphraseFileIsReadOnlyToItsFirstLineAndOnlyWhenPlain)
{
    MakeDiary({"one"});
    std::filesystem::create_directory("dest");
    testing_support::WriteFileBytes("long.txt", std::string(10'000'000, 'p'));
    std::vector<std::pair<std::string, std::string>> cases = {
        {"long.txt", "long.txt: its first line is longer than 4096 bytes"},
        {".", ": is a folder, not a passphrase file"},
    };
#ifndef _WIN32
    cases.push_back({"/dev/zero", "/dev/zero: is a device, not a passphrase file"});
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    cases.push_back({"fifo", "fifo: is a FIFO (named pipe), not a passphrase file"});
#endif
    for (const auto& [file, says] : cases) {
        const ToolRun run = Bounded(
            {"backup", "dest", "--encrypt", "--passphrase-file", file, "--work-factor", "10"});
        EXPECT_EQ(run.status, 2) << file;
        EXPECT_NE(run.err.find(says), std::string::npos) << run.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty("dest"));
}

#ifndef _WIN32
TEST_F(HostileInputTest, ABackupMemberThatIsNoPlainFileIsRefusedAtOnce)
{
    MakeDiary({"one"});
    std::filesystem::create_directory("dest");
    ASSERT_EQ(Tool({"backup", "dest"}).status, 0);
    const std::filesystem::path backup = std::filesystem::directory_iterator("dest")->path();
    const std::filesystem::path data = backup / "TARNWLE.DAT";
    const struct {
        const char* name;
        void (*make)(const std::filesystem::path&);
        const char* says;
    } cases[] = {
        {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
         "TARNWLE.DAT: is a FIFO (named pipe), not a file a backup holds"},
        {"link to /dev/zero",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "TARNWLE.DAT: is a device, not a file a backup holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(data);
        c.make(data);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"verify", backup.string()},
              std::vector<std::string>{"restore", backup.string(), "--into", "restored"}}) {
            const ToolRun run = Bounded(arguments);
            EXPECT_EQ(run.status, 1) << arguments[0];
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        }
        EXPECT_FALSE(std::filesystem::exists("restored"));
    }
}
#endif

}  // namespace
