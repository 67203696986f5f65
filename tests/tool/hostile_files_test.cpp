// check and repair on files no save makes: huge, sparse, or not files at all.
// Each run must end soon, hold little memory and print a bounded report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "tests/tool/tool_fixture.h"

namespace {

// Far below what reading such a file whole would take, far above what the
// tool needs (sanitizers and Wine included).
constexpr std::uint64_t kMemoryBound = 128u << 20;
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

class HostileFileTest : public ToolTest, public ::testing::WithParamInterface<Hostile> {
protected:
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

}  // namespace
