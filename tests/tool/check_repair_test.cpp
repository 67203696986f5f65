// check and repair on hand-made damage: what check says, and that repair brings
// back every whole entry in order without touching the data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tool/tool_fixture.h"

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

const std::vector<std::string> kTexts = {"first", "second entry\r\nwith two lines", "",
                                         "caf\xe9 \x80", std::string(4079, 'x')};

std::string Int32(std::int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(&bytes[0], &value, 4);
    return bytes;
}

std::int32_t OffsetOf(std::size_t entry)
{
    std::int32_t offset = 0;
    for (std::size_t i = 0; i < entry; ++i)
        offset += 47 + static_cast<std::int32_t>(kTexts[i].size());
    return offset;
}

void ShiftOffsets(std::string& index, std::size_t fromRecord, std::int32_t by)
{
    for (std::size_t k = fromRecord; k * 28 + 28 <= index.size(); ++k) {
        std::int32_t offset;
        std::memcpy(&offset, &index[k * 28 + 24], 4);
        index.replace(k * 28 + 24, 4, Int32(offset + by));
    }
}

struct Damage {
    const char* name;
    void (*apply)(std::string& data, std::string& index, bool& indexLost);
    int checkStatus;
    const char* checkSays;
    std::vector<std::size_t> kept;  // the entries a repair brings back, in order
    bool textsChange = false;       // a damaged length changes what an entry shows
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

const std::vector<std::size_t> kAll = {0, 1, 2, 3, 4};

const Damage kDamages[] = {
    {"Sound", [](std::string&, std::string&, bool&) {}, 0, "5 entries, no problems", kAll},
    {"IndexLost", [](std::string&, std::string&, bool& lost) { lost = true; }, 1,
     "TARNWLI.DAT: missing", kAll},
    {"IndexEmptied", [](std::string&, std::string& index, bool&) { index.clear(); }, 1,
     "5 entries from byte 0 to byte 227 are not in the index", kAll},
    {"IndexCut", [](std::string&, std::string& index, bool&) { index.resize(28 * 2 + 13); }, 1,
     "TARNWLI.DAT: not a multiple of 28 bytes (cut record at byte 56)", kAll},
    {"TornLastRecord", [](std::string&, std::string& index, bool&) { index.resize(28 * 5 - 3); }, 1,
     "cut record at byte 112", kAll},
    {"DataFileCut",
     [](std::string& data, std::string&, bool&) {
         data.resize(static_cast<std::size_t>(OffsetOf(4)) + 47 + 10);
     },
     1,
     "its text runs past the end of the file (4,069 bytes missing)",
     {0, 1, 2, 3}},
    {"GarbageBetweenEntries",
     [](std::string& data, std::string& index, bool&) {
         data.insert(static_cast<std::size_t>(OffsetOf(2)),
                     std::string(kEntryMagic, 3) + std::string(47, 'g'));
         ShiftOffsets(index, 2, 50);
     },
     1, "bytes 127 to 176 (50 bytes) belong to no entry", kAll},
    {"GarbageAndNoIndex",
     [](std::string& data, std::string&, bool& lost) {
         data.insert(static_cast<std::size_t>(OffsetOf(1)), std::string(13, '\x1a') + "TW");
         data += std::string(kEntryMagic, 3) + " and more after the last entry";
         lost = true;
     },
     1, "belong to no entry", kAll},
    {"HugeLengthsInTheIndex",
     [](std::string&, std::string& index, bool&) {
         index.replace(28 + 20, 4, Int32(1 << 30));
         index.replace(3 * 28 + 16, 4, Int32(100000));
     },
     1, "record 2 at byte 28: text length 1,073,741,824 out of range (0 to 4,095)", kAll},
    {"HugeTextLengthInAHeader",
     [](std::string& data, std::string&, bool&) {
         data.replace(static_cast<std::size_t>(OffsetOf(1)) + 43, 4, Int32(1 << 30));
     },
     1,
     "text length 1,073,741,824 out of range (0 to 4,095)",
     {0, 2, 3, 4}},
    {"OffsetOffByOne", [](std::string&, std::string& index, bool&) { ShiftOffsets(index, 2, 1); },
     1, "record 3 at byte 56: no whole entry at byte 128 of the data file (no entry header)", kAll},
    {"HeaderClaimsTheNextEntry",
     [](std::string& data, std::string&, bool&) { data.replace(43, 4, Int32(5 + 47 + 28)); }, 1,
     "the text of the entry at byte 0 runs into the entry at byte 52", kAll, true},
    {"SettingsFileOfTheWrongSize",
     [](std::string&, std::string&, bool&) { WriteFileBytes("TARNWL.CFG", std::string(30, 'a')); },
     1, "TARNWL.CFG: 30 bytes, should be 49", kAll},
};

class DamageTest : public ToolTest, public ::testing::WithParamInterface<Damage> {};

bool HasIndexProblem(const std::string& report)
{
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("TARNWLI.DAT", 0) == 0)
            return true;
    }
    return false;
}

TEST_P(DamageTest, CheckReportsItAndRepairBringsBackEveryWholeEntry)
{
    const Damage& damage = GetParam();
    MakeDiary(kTexts);
    std::string data = Data();
    std::string index = Index();
    bool indexLost = false;
    damage.apply(data, index, indexLost);
    WriteFileBytes("TARNWLE.DAT", data);
    WriteFileBytes("TARNWLI.DAT", index);
    if (indexLost)
        std::filesystem::remove("TARNWLI.DAT");

    const ToolRun check = Tool({"check"});
    EXPECT_FALSE(ShowsACrash(check)) << check.err;
    EXPECT_EQ(check.status, damage.checkStatus) << check.out << check.err;
    EXPECT_NE(check.out.find(damage.checkSays), std::string::npos) << check.out;

    const ToolRun dryRun = Tool({"repair"});
    EXPECT_EQ(dryRun.status, 0) << dryRun.out << dryRun.err;
    EXPECT_EQ(Data(), data);
    EXPECT_EQ(std::filesystem::exists("TARNWLI.DAT"), !indexLost);
    if (!indexLost) {
        EXPECT_EQ(Index(), index);
    }
    EXPECT_FALSE(std::filesystem::exists("TARNWLE.BAK"));

    const ToolRun repair = Tool({"repair", "--write"});
    EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
    EXPECT_EQ(Data(), data) << "the data file is never changed";
    const ToolRun after = Tool({"check"});
    EXPECT_FALSE(HasIndexProblem(after.out)) << after.out;

    const std::vector<WalkedEntry> walked = Walk();
    ASSERT_EQ(walked.size(), damage.kept.size()) << repair.out;
    for (std::size_t i = 0; i < walked.size(); ++i) {
        const WalkedEntry& expected = made[damage.kept[i]];
        EXPECT_EQ(walked[i].date, expected.date) << "entry " << i;
        EXPECT_EQ(walked[i].mood, expected.mood) << "entry " << i;
        if (!damage.textsChange) {
            EXPECT_EQ(walked[i].text, expected.text) << "entry " << i;
        }
    }
    if (std::filesystem::exists("TARNWLE.BAK")) {
        EXPECT_EQ(ReadFileBytes("TARNWLE.BAK"), data);
        EXPECT_EQ(std::filesystem::exists("TARNWLI.BAK"), !indexLost);
        if (!indexLost) {
            EXPECT_EQ(ReadFileBytes("TARNWLI.BAK"), index);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(HandMade, DamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(ToolTest, RepairKeepsAnEarlierBackupUnlessForced)
{
    MakeDiary({"one", "two"});
    std::filesystem::remove("TARNWLI.DAT");
    WriteFileBytes("TARNWLE.BAK", "an older backup");
    const ToolRun refused = Tool({"repair", "--write"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("TARNWLE.BAK: a backup from an earlier repair is in the way"),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists("TARNWLI.DAT"));
    EXPECT_EQ(ReadFileBytes("TARNWLE.BAK"), "an older backup");

    const ToolRun forced = Tool({"repair", "--write", "--force"});
    EXPECT_EQ(forced.status, 0) << forced.err;
    EXPECT_EQ(ReadFileBytes("TARNWLE.BAK"), Data());
    EXPECT_EQ(Walk().size(), 2u);
    const ToolRun again = Tool({"repair", "--write"});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("TARNWLI.DAT is sound: 2 entries, nothing to repair"),
              std::string::npos)
        << again.out;
}

TEST_F(ToolTest, AFolderWithoutADiaryCannotBeReadAndGetsNoFiles)
{
    theDiary.CloseFiles();
    std::filesystem::remove("TARNWLE.DAT");
    std::filesystem::remove("TARNWLI.DAT");
    for (const auto& command : std::vector<std::vector<std::string>>{
             {"check"}, {"repair", "--write"}, {"export", "--format", "csv"}, {"stats"}}) {
        const ToolRun run = RunTool(command);  // in this folder, without --dir
        EXPECT_EQ(run.status, 2) << command[0];
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find("TARNWLE.DAT"), std::string::npos) << run.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(ToolTest, BadCommandLinesGetOneLineAndHelpWorksForEachCommand)
{
    for (const auto& command : std::vector<std::vector<std::string>>{{},
                                                                     {"mend"},
                                                                     {"export"},
                                                                     {"export", "--format", "pdf"},
                                                                     {"stats", "--by", "hour"},
                                                                     {"check", "--write"}}) {
        const ToolRun run = RunTool(command);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
    for (const char* command : {"check", "repair", "export", "stats"}) {
        const ToolRun help = RunTool({command, "--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("Usage:"), std::string::npos) << help.out;
    }
}

}  // namespace
