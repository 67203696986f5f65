// The fuzz corpus as diaries: check never crashes, and repair --write keeps
// every whole entry the old index reached, in order, without touching the data.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tool/tool_fixture.h"
#include "tool/diary_scan.h"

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
    WriteFileBytes("TARNWLE.DAT", rest.substr(0, dataLength));
    WriteFileBytes("TARNWLI.DAT", rest.substr(dataLength, indexLength));
    WriteFileBytes("TARNWL.CFG", rest.substr(dataLength + indexLength));
}

std::vector<std::int32_t> Offsets(const std::string& index)
{
    std::vector<std::int32_t> offsets;
    for (std::size_t k = 0; k + 28 <= index.size(); k += 28) {
        std::int32_t offset;
        std::memcpy(&offset, &index[k + 24], 4);
        offsets.push_back(offset);
    }
    return offsets;
}

// Offsets of the whole entries the index reaches.
std::set<std::int32_t> Reached(const std::string& data, const std::string& index)
{
    std::set<std::int32_t> reached;
    for (const std::int32_t offset : Offsets(index)) {
        if (offset < 0 || static_cast<std::size_t>(offset) + 47 > data.size())
            continue;
        EntryHeader header;
        std::memcpy(&header, &data[static_cast<std::size_t>(offset)], sizeof header);
        if (HeaderDefect(header, offset, static_cast<std::int64_t>(data.size())).empty())
            reached.insert(offset);
    }
    return reached;
}

class CorpusTest : public ToolTest {};

TEST_F(CorpusTest, CheckNeverCrashesAndRepairKeepsEveryReachableEntry)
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
        const std::set<std::int32_t> before = Reached(data, Index());

        const ToolRun check = Tool({"check"});
        EXPECT_FALSE(ShowsACrash(check)) << "status " << check.status << ": " << check.err;
        EXPECT_NE(check.out.find("entr"), std::string::npos) << check.out;
        const ToolRun repair = Tool({"repair", "--write"});
        EXPECT_FALSE(ShowsACrash(repair)) << "status " << repair.status << ": " << repair.err;
        EXPECT_EQ(repair.status, 0) << repair.err;
        const ToolRun after = Tool({"check"});
        EXPECT_FALSE(ShowsACrash(after)) << "status " << after.status << ": " << after.err;
        EXPECT_EQ(after.out.find("TARNWLI.DAT"), std::string::npos) << after.out;

        EXPECT_EQ(Data(), data);
        const std::vector<std::int32_t> offsets = Offsets(Index());
        EXPECT_TRUE(std::is_sorted(offsets.begin(), offsets.end()));
        for (const std::int32_t offset : before)
            EXPECT_TRUE(std::binary_search(offsets.begin(), offsets.end(), offset))
                << "lost the entry at " << offset;
    }
}

}  // namespace
