// The tool's replacing writes go through the program's own disk calls: a failed
// call leaves the old file byte for byte and no temporary beside it, and says so.
// Runs on the simulated disk, so glibc only.
#include <gtest/gtest.h>

#if defined(__GLIBC__)

#include <cstdio>
#include <string>

#include "tests/support/simulated_disk.h"
#include "tool/files/file_replace.h"

namespace {

using testing_support::DiskCall;
using testing_support::SimulatedDisk;

const std::string kOldFile = "the file as an earlier run left it";
const std::string kNewFile(70000, 'n');

bool WriteNewFile(std::FILE* file)
{
    return std::fwrite(kNewFile.data(), 1, kNewFile.size(), file) == kNewFile.size();
}

TEST(ToolFileReplace, WritesAndCopiesThroughTheDiskCalls)
{
    SimulatedDisk disk;
    disk.Put("moods.svg", kOldFile);
    EXPECT_EQ("", WriteReplacing("moods.svg", WriteNewFile));
    EXPECT_EQ(kNewFile, disk.Contents("moods.svg"));
    EXPECT_GE(disk.Count(DiskCall::FlushToDisk), 1);
    EXPECT_EQ(1, disk.Count(DiskCall::Replace));

    EXPECT_EQ("", CopyFileReplacing("moods.svg", "moods.bak"));
    EXPECT_EQ(kNewFile, disk.Contents("moods.bak"));
    EXPECT_TRUE(disk.Temporaries().empty());
    EXPECT_TRUE(disk.Temporaries().empty());
}

TEST(ToolFileReplace, AFailedCallLeavesTheOldFileAndSaysSo)
{
    const struct {
        DiskCall kind;
        const char* name;
    } failures[] = {{DiskCall::Open, "open"},
                    {DiskCall::Write, "write"},
                    {DiskCall::FlushToDisk, "flush to disk"},
                    {DiskCall::Close, "close"},
                    {DiskCall::Replace, "replace"}};
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        SimulatedDisk disk;
        disk.Put("moods.svg", kOldFile);
        disk.FailAt(failure.kind, 1);
        EXPECT_NE("", WriteReplacing("moods.svg", WriteNewFile));
        EXPECT_EQ(kOldFile, disk.Contents("moods.svg"));
        EXPECT_TRUE(disk.Temporaries().empty());
    }
}

}  // namespace

#endif
