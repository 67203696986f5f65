// check and repair on hand-made damage: what check says, and that repair brings
// back every whole entry in order without touching the data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tool/own_entry_rule.h"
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

// Sets the 32-bit field at `field` of entry `entry`'s header in the data file.
void SetHeaderField(std::string& data, std::size_t entry, std::size_t field, std::int32_t value)
{
    data.replace(static_cast<std::size_t>(OffsetOf(entry)) + field, 4, Int32(value));
}

void SetRecordField(std::string& index, std::size_t record, std::size_t field, std::int32_t value)
{
    index.replace(record * 28 + field, 4, Int32(value));
}

// Offsets inside an entry's header and an index record.
constexpr std::size_t kMoodField = 35;
constexpr std::size_t kHeaderLengthField = 39;
constexpr std::size_t kTextLengthField = 43;
constexpr std::size_t kRecordOffsetField = 24;

struct Damage {
    const char* name;
    void (*apply)(std::string& data, std::string& index, bool& indexLost);
    int checkStatus;
    const char* checkSays;
    std::size_t broughtBack;  // entries the walk shows after the repair that it did not before
    // Entries the walk showed for records that show no entry of their own: repair drops them.
    std::size_t dropped = 0;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

const Damage kDamages[] = {
    {"Sound", [](std::string&, std::string&, bool&) {}, 0, "5 entries, no problems", 0},
    {"IndexLost", [](std::string&, std::string&, bool& lost) { lost = true; }, 1,
     "TARNWLI.DAT: missing", 5},
    {"IndexEmptied", [](std::string&, std::string& index, bool&) { index.clear(); }, 1,
     "5 entries from byte 0 to byte 227 are not in the index", 5},
    {"IndexCut", [](std::string&, std::string& index, bool&) { index.resize(28 * 2 + 13); }, 1,
     "TARNWLI.DAT: not a multiple of 28 bytes (cut record at byte 56)", 3},
    {"TornLastRecord", [](std::string&, std::string& index, bool&) { index.resize(28 * 5 - 3); }, 1,
     "cut record at byte 112", 1},
    // What a save cut off before its record leaves: a note, no problem.
    {"LastRecordLost", [](std::string&, std::string& index, bool&) { index.resize(28 * 4); }, 0,
     "TARNWLE.DAT: bytes 227 to 4,352 (4,126 bytes) after the last indexed entry are what a save "
     "cut off before its index record leaves",
     1},
    {"LastRecordStartsWithZeros",
     [](std::string&, std::string& index, bool&) { index.replace(4 * 28, 16, 16, '\0'); }, 1,
     "TARNWLI.DAT: record 5 at byte 112 at the end begins with a zero byte", 1},
    {"DataFileCut",
     [](std::string& data, std::string&, bool&) {
         data.resize(static_cast<std::size_t>(OffsetOf(4)) + 47 + 10);
     },
     1, "its text runs past the end of the file (4,069 bytes missing)", 0},
    {"BytesAfterTheLastEntry",
     [](std::string& data, std::string&, bool&) { data += "TW\x1a" + std::string(20, '\0'); }, 0,
     "TARNWLE.DAT: bytes 4,353 to 4,375 (23 bytes) after the last indexed entry are what a save "
     "cut off",
     0},
    {"GarbageBetweenEntries",
     [](std::string& data, std::string& index, bool&) {
         data.insert(static_cast<std::size_t>(OffsetOf(2)),
                     std::string(kEntryMagic, 3) + std::string(47, 'g'));
         ShiftOffsets(index, 2, 50);
     },
     1, "bytes 127 to 176 (50 bytes) belong to no entry", 0},
    {"GarbageAndNoIndex",
     [](std::string& data, std::string&, bool& lost) {
         data.insert(static_cast<std::size_t>(OffsetOf(1)), std::string(13, '\x1a') + "TW");
         data += std::string(kEntryMagic, 3) + " and more after the last entry";
         lost = true;
     },
     1, "belong to no entry", 5},
    {"HugeLengthsInTheIndex",
     [](std::string&, std::string& index, bool&) {
         SetRecordField(index, 1, 20, 1 << 30);
         SetRecordField(index, 3, 16, 100000);
     },
     1, "record 2 at byte 28: text length 1,073,741,824 out of range (0 to 4,095)", 0},
    {"MagicGone", [](std::string& data, std::string&, bool&) { data[OffsetOf(2)] = '\0'; }, 1,
     "record 3 at byte 56: no whole entry at byte 127 of the data file (no entry header); the "
     "program still shows it, and repair keeps it",
     0},
    {"HeaderLengthInAHeader",
     [](std::string& data, std::string&, bool&) { SetHeaderField(data, 1, kHeaderLengthField, 9); },
     1, "(the header at byte 52: header length 9 (should be 47))", 0},
    {"TextLengthTooLargeInAHeader",
     [](std::string& data, std::string&, bool&) {
         SetHeaderField(data, 3, kTextLengthField, 99999);
     },
     1, "record 4 at byte 84: no whole entry at byte 174", 0},
    {"TextLengthHugeInAHeader",
     [](std::string& data, std::string&, bool&) {
         SetHeaderField(data, 1, kTextLengthField, 1 << 30);
     },
     1, "text length 1,073,741,824 out of range (0 to 4,095)", 0},
    {"TextLengthTooSmallInAHeader",
     [](std::string& data, std::string&, bool&) { SetHeaderField(data, 1, kTextLengthField, 3); },
     1, "bytes 102 to 126 (25 bytes) belong to no entry", 0},
    {"TextLengthNegativeInAHeader",
     [](std::string& data, std::string&, bool&) { SetHeaderField(data, 4, kTextLengthField, -5); },
     1, "text length -5 out of range", 0},
    {"DateTextsInAHeader",
     [](std::string& data, std::string&, bool&) { data[OffsetOf(1) + 3 + 4 + 1] = 'x'; }, 1,
     "are not a date", 0},
    {"RecordIntoAnotherEntrysText",
     [](std::string&, std::string& index, bool&) {
         SetRecordField(index, 3, kRecordOffsetField, OffsetOf(4) + 47 + 100);
     },
     1,
     "record 4 at byte 84: no whole entry at byte 374 of the data file (no entry header); repair "
     "drops it: it shows no entry of its own (the bytes at byte 374 hold neither the entry mark "
     "nor a date)",
     1, 1},
    {"TwoRecordsAtOneOffset",
     [](std::string&, std::string& index, bool&) {
         SetRecordField(index, 2, kRecordOffsetField, OffsetOf(1));
     },
     1, "record 3 at byte 56: points at the same entry as record 2; repair drops it", 1, 1},
    {"OffsetOffByOne", [](std::string&, std::string& index, bool&) { ShiftOffsets(index, 2, 1); },
     1,
     "record 3 at byte 56: no whole entry at byte 128 of the data file (no entry header); repair "
     "drops it",
     3, 3},
    // A record whose header room is the file's last 47 bytes, with lengths that
    // take none of them: it shows nothing, and goes in the first repair.
    {"RecordWithNoRoomForItsText",
     [](std::string& data, std::string& index, bool&) {
         const std::string header = data.substr(0, 47);
         std::string record = index.substr(0, 28);
         record.replace(16, 4, Int32(0));
         record.replace(20, 4, Int32(100));
         record.replace(24, 4, Int32(static_cast<std::int32_t>(data.size())));
         data += header.substr(0, 43) + Int32(100);
         index += record;
     },
     1, "record 6 at byte 140: header length 0 (should be 47)", 0},
    {"HeaderClaimsTheNextEntry",
     [](std::string& data, std::string&, bool&) { data.replace(43, 4, Int32(5 + 47 + 28)); }, 1,
     "the text of the entry at byte 0 runs into the entry at byte 52", 0},
    {"MoodAboveTheRange",
     [](std::string& data, std::string&, bool&) { SetHeaderField(data, 1, kMoodField, 3); }, 1,
     "TARNWLE.DAT: the entry at byte 52 has mood 3 (moods are -2 to +2)", 0},
    {"MoodBelowTheRange",
     [](std::string& data, std::string&, bool&) { SetHeaderField(data, 3, kMoodField, -3); }, 1,
     "TARNWLE.DAT: the entry at byte 174 has mood -3 (moods are -2 to +2)", 0},
    {"SettingsFileOfTheWrongSize",
     [](std::string&, std::string&, bool&) { WriteFileBytes("TARNWL.CFG", std::string(30, 'a')); },
     1, "TARNWL.CFG: 30 bytes, should be 49", 0},
};

class DamageTest : public ToolTest, public ::testing::WithParamInterface<Damage> {};

// The walk of the program after repair --write shows every entry it showed
// before, byte for byte and in order, and the entries brought back besides.
TEST_P(DamageTest, CheckReportsItAndRepairKeepsEveryEntryTheProgramShows)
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
    const std::vector<ShownEntry> before = WalkShownEntries();
    if (indexLost)
        std::filesystem::remove("TARNWLI.DAT");  // the walk's store made an empty one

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
    const std::vector<ShownEntry> after = WalkShownEntries();
    const std::vector<ShownEntry> own = WithAnEntryOfTheirOwn(before, "TARNWLE.DAT");
    EXPECT_EQ(own.size(), before.size() - damage.dropped);
    std::string missing;
    EXPECT_TRUE(KeepsInOrder(own, after, missing)) << "lost " << missing << "\n" << repair.out;
    EXPECT_EQ(after.size(), own.size() + damage.broughtBack) << repair.out;
    if (damage.broughtBack > 0 || before.size() != kTexts.size()) {
        EXPECT_NE(
            repair.out.find("The new TARNWLI.DAT: " + std::to_string(after.size()) + " records"),
            std::string::npos)
            << repair.out;
    }
    const ToolRun again = Tool({"repair"});
    EXPECT_NE(again.out.find("TARNWLI.DAT is sound"), std::string::npos)
        << "a repaired index needs no second repair:\n"
        << again.out;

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

// A diary of six: entry 3's header lost its magic, entry 5's claims 99,999
// bytes of text; the index is whole, so the program shows all six, and the
// index needs no repair.
TEST_F(ToolTest, RepairKeepsEntriesWhoseHeadersAreDamaged)
{
    MakeDiary({"one", "two", "three", "four", "five", "six"});
    std::string data = Data();
    data[47 + 3 + 47 + 3] = '\0';
    data.replace(4 * 47 + 3 + 3 + 5 + 4 + kTextLengthField, 4, Int32(99999));
    WriteFileBytes("TARNWLE.DAT", data);
    const std::vector<ShownEntry> before = WalkShownEntries();
    ASSERT_EQ(before.size(), 6u);

    const ToolRun check = Tool({"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("record 3 at byte 56: no whole entry at byte 100 of the data file (no "
                             "entry header)"),
              std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("(the header at byte 203: text length 99,999 out of range"),
              std::string::npos)
        << check.out;
    const ToolRun repair = Tool({"repair", "--write"});
    EXPECT_EQ(repair.status, 0) << repair.err;
    EXPECT_NE(repair.out.find("TARNWLI.DAT is sound: 6 entries, nothing to repair"),
              std::string::npos)
        << repair.out;
    EXPECT_EQ(WalkShownEntries(), before);
}

// The two backups always belong to the same run: --force writes both, and
// the index's goes when there is no index to back up.
TEST_F(ToolTest, RepairKeepsEarlierBackupsUnlessForcedAndThenWritesThemTogether)
{
    MakeDiary({"one", "two"});
    const std::string index = Index();
    std::filesystem::remove("TARNWLI.DAT");
    WriteFileBytes("TARNWLE.BAK", "an older backup");
    WriteFileBytes("TARNWLI.BAK", "an older index backup");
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
    EXPECT_FALSE(std::filesystem::exists("TARNWLI.BAK"));
    EXPECT_NE(forced.out.find("Removed the TARNWLI.BAK of an earlier repair"), std::string::npos)
        << forced.out;
    EXPECT_EQ(Walk().size(), 2u);
    const ToolRun again = Tool({"repair", "--write"});
    EXPECT_EQ(again.status, 0);
    EXPECT_NE(again.out.find("TARNWLI.DAT is sound: 2 entries, nothing to repair"),
              std::string::npos)
        << again.out;

    const std::string torn = index.substr(0, 28 + 5);
    WriteFileBytes("TARNWLI.DAT", torn);
    const ToolRun both = Tool({"repair", "--write", "--force"});
    EXPECT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(ReadFileBytes("TARNWLE.BAK"), Data());
    EXPECT_EQ(ReadFileBytes("TARNWLI.BAK"), torn);
    EXPECT_EQ(Index(), index);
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

// The manual promises the first 100 of each kind, then how many more.
TEST_F(ToolTest, CheckListsTheFirstHundredProblemsOfAKindThenCountsTheRest)
{
    MakeDiary(std::vector<std::string>(102, "mood"));
    std::string data = Data();
    for (std::size_t entry = 0; entry < 102; ++entry)
        data.replace(entry * 51 + kMoodField, 4, Int32(5));
    WriteFileBytes("TARNWLE.DAT", data);

    const ToolRun check = Tool({"check"});
    EXPECT_EQ(check.status, 1) << check.err;
    std::istringstream lines(check.out);
    int listed = 0;
    std::string last;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("has mood 5") != std::string::npos) {
            ++listed;
            last = line;
        }
    }
    EXPECT_EQ(listed, 100) << check.out;
    EXPECT_EQ(last, "TARNWLE.DAT: the entry at byte 5,049 has mood 5 (moods are -2 to +2)");
    EXPECT_NE(check.out.find("... and 2 more entries with a mood out of range (not listed)"),
              std::string::npos)
        << check.out;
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
