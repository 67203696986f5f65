// The fuzz corpus as diaries: check never crashes, and after repair --write the
// program shows every entry it showed before for a record that shows an entry
// of its own, in order, the data file untouched.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/raw_entries.h"
#include "tests/tool/own_entry_rule.h"
#include "tests/tool/tool_fixture.h"

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

#ifdef _WIN32
const std::filesystem::path kCorpus = "Z:" FUZZ_CORPUS;  // Wine's drive for the Linux root
#else
const std::filesystem::path kCorpus = FUZZ_CORPUS;
#endif

// The fuzz target's layout: two little-endian 16-bit lengths, then that much
// data file, that much index file, and the settings file.
void WriteDiaryFrom(const std::string& input)
{
    std::size_t dataLength = 0;
    std::size_t indexLength = 0;
    std::string rest;
    if (input.size() >= 4) {
        dataLength = static_cast<unsigned char>(input[0]) |
                     static_cast<std::size_t>(static_cast<unsigned char>(input[1])) << 8;
        indexLength = static_cast<unsigned char>(input[2]) |
                      static_cast<std::size_t>(static_cast<unsigned char>(input[3])) << 8;
        rest = input.substr(4);
    }
    dataLength = std::min(dataLength, rest.size());
    indexLength = std::min(indexLength, rest.size() - dataLength);
    std::string data = rest.substr(0, dataLength);
    KeepDataFilePlain(data);
    WriteFileBytes("TARNWLE.DAT", data);
    WriteFileBytes("TARNWLI.DAT", rest.substr(dataLength, indexLength));
    WriteFileBytes("TARNWL.CFG", rest.substr(dataLength + indexLength));
}

class CorpusTest : public ToolTest {};

TEST_F(CorpusTest, CheckNeverCrashesAndRepairKeepsEveryEntryTheProgramShows)
{
    theDiary.CloseFiles();
    std::vector<std::filesystem::path> inputs;
    for (const auto& item : std::filesystem::directory_iterator(kCorpus))
        inputs.push_back(item.path());
    std::sort(inputs.begin(), inputs.end());
    ASSERT_FALSE(inputs.empty()) << kCorpus;

    for (const std::filesystem::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        for (const char* name : {"TARNWLE.BAK", "TARNWLI.BAK"})
            std::filesystem::remove(name);
        WriteDiaryFrom(ReadFileBytes(input));
        const std::string data = Data();
        const std::vector<ShownEntry> before = WalkShownEntries();

        const ToolRun check = Tool({"check"});
        EXPECT_FALSE(ShowsACrash(check)) << "status " << check.status << ": " << check.err;
        EXPECT_NE(check.out.find("entr"), std::string::npos) << check.out;
        const ToolRun repair = Tool({"repair", "--write"});
        EXPECT_FALSE(ShowsACrash(repair)) << "status " << repair.status << ": " << repair.err;
        EXPECT_EQ(repair.status, 0) << repair.err;
        const ToolRun again = Tool({"repair"});
        EXPECT_NE(again.out.find("TARNWLI.DAT is sound"), std::string::npos) << again.out;

        EXPECT_EQ(Data(), data);
        std::string missing;
        EXPECT_TRUE(
            KeepsInOrder(WithAnEntryOfTheirOwn(before, "TARNWLE.DAT"), WalkShownEntries(), missing))
            << "lost " << missing;
    }
}

}  // namespace
