// A save cut off after its text and before its index record leaves bytes
// behind the last indexed entry that no reader reaches: the next save cuts
// them away and lands where the index leads, so no entry is ever left behind
// an unacknowledged one. What may be something else stays.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "store/diary_store.h"
#include "store/unindexed_tail.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::ReopenDiary;
using testing_support::WalkTexts;
using testing_support::WriteFileBytes;

namespace {

std::string Int32(std::int32_t value)
{
    std::string bytes(4, '\0');
    std::memcpy(&bytes[0], &value, 4);
    return bytes;
}

struct Tail {
    const char* name;
    // What lies behind the two saved entries: from the bytes of a third,
    // whole entry (header and text) the store wrote before the cut.
    std::string (*make)(const std::string& wholeEntry);
    // Changes the index of the two saved entries (their records at 0 and 28).
    void (*damageIndex)(std::string& index);
    bool cut;  // whether the next save cuts it away
};

void Untouched(std::string&) {}

const Tail kTails[] = {
    {"WholeEntryWithoutItsRecord", [](const std::string& entry) { return entry; }, Untouched, true},
    {"HeaderCutShort", [](const std::string& entry) { return entry.substr(0, 20); }, Untouched,
     true},
    {"TextCutShort", [](const std::string& entry) { return entry.substr(0, 47 + 3); }, Untouched,
     true},
    {"ZerosOfATornWrite", [](const std::string&) { return std::string(512, '\0'); }, Untouched,
     true},
    {"AsLongAsTheLongestEntry", [](const std::string&) { return std::string(kLongestEntry, 'g'); },
     Untouched, true},
    // More than one save writes: damage for repair, never cut.
    {"LongerThanOneEntry", [](const std::string&) { return std::string(kLongestEntry + 1, 'g'); },
     Untouched, false},
    {"LastRecordAtAnotherEntry", [](const std::string& entry) { return entry; },
     [](std::string& index) { index.replace(28 + 24, 4, Int32(0)); }, false},
    {"EarlierRecordReachesIntoIt", [](const std::string& entry) { return entry; },
     [](std::string& index) { index.replace(20, 4, Int32(4000)); }, false},
};

void PrintTo(const Tail& tail, std::ostream* out) { *out << tail.name; }

class CutOffSaveTest : public DiaryTest, public ::testing::WithParamInterface<Tail> {};

TEST_P(CutOffSaveTest, TheNextSaveCutsAwayOnlyWhatNoRecordReaches)
{
    const Tail& tail = GetParam();
    ASSERT_EQ(AddEntry("one", 0), 0);
    ASSERT_EQ(AddEntry("two", 1), 0);
    ASSERT_EQ(AddEntry("cut off", 2), 0);
    theDiary.CloseFiles();
    const std::string data = ReadFileBytes("TARNWLE.DAT");
    std::string index = ReadFileBytes("TARNWLI.DAT").substr(0, 2 * 28);
    tail.damageIndex(index);
    const std::string saved = data.substr(0, 2 * 47 + 6);
    WriteFileBytes("TARNWLE.DAT", saved + tail.make(data.substr(saved.size())));
    WriteFileBytes("TARNWLI.DAT", index);
    ReopenDiary();
    const std::string before = ReadFileBytes("TARNWLE.DAT");

    ASSERT_EQ(AddEntry("three", -1), 0);
    theDiary.CloseFiles();
    const std::string after = ReadFileBytes("TARNWLE.DAT");
    const std::string kept = tail.cut ? saved : before;
    ASSERT_EQ(after.size(), kept.size() + 47 + 5);
    EXPECT_EQ(after.substr(0, kept.size()), kept);
    EXPECT_EQ(after.substr(kept.size(), 3), std::string("TW\x1a"));
    std::int32_t offset = -1;
    std::memcpy(&offset, ReadFileBytes("TARNWLI.DAT").data() + 2 * 28 + 24, 4);
    EXPECT_EQ(offset, static_cast<std::int32_t>(kept.size()));
    ReopenDiary();
    if (tail.damageIndex == Untouched) {
        EXPECT_EQ(WalkTexts(), (std::vector<std::string>{"one", "two", "three"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Tails, CutOffSaveTest, ::testing::ValuesIn(kTails),
                         [](const ::testing::TestParamInfo<Tail>& param) {
                             return std::string(param.param.name);
                         });

// With no whole record the data file may be a diary whose index was lost
// (repair brings it back): a save then cuts nothing.
TEST_F(DiaryTest, ASaveIntoAnEmptyIndexCutsNothing)
{
    ASSERT_EQ(AddEntry("the only entry", 0), 0);
    theDiary.CloseFiles();
    const std::string data = ReadFileBytes("TARNWLE.DAT");
    WriteFileBytes("TARNWLI.DAT", "");
    ReopenDiary();
    ASSERT_EQ(AddEntry("next", 1), 0);
    theDiary.CloseFiles();
    EXPECT_EQ(ReadFileBytes("TARNWLE.DAT").substr(0, data.size()), data);
    EXPECT_EQ(ReadFileBytes("TARNWLE.DAT").size(), data.size() + 47 + 4);
}

}  // namespace

// An index past the first read-ahead block: the walk that read the first block
// left the stream there, and the save must still find the last record.
TEST_F(DiaryTest, ASaveCutsTheTailBehindAnIndexLongerThanOneReadBlock)
{
    ASSERT_EQ(AddEntry("a", 0), 0);
    theDiary.CloseFiles();
    const std::string entry = ReadFileBytes("TARNWLE.DAT");
    const std::string record = ReadFileBytes("TARNWLI.DAT");
    ASSERT_EQ(record.size(), 28u);
    constexpr int kEntries = 65536 / 28 + 100;
    std::string data;
    std::string index;
    for (int i = 0; i < kEntries; ++i) {
        index += record;
        index.replace(index.size() - 4, 4, Int32(static_cast<std::int32_t>(data.size())));
        data += entry;
    }
    WriteFileBytes("TARNWLE.DAT", data + entry.substr(0, 20));
    WriteFileBytes("TARNWLI.DAT", index);
    ReopenDiary();
    ASSERT_EQ(theDiary.First(), 0);

    ASSERT_EQ(AddEntry("next", 1), 0);
    theDiary.CloseFiles();
    EXPECT_EQ(ReadFileBytes("TARNWLE.DAT").size(), data.size() + 47 + 4);
    std::int32_t offset = -1;
    std::memcpy(&offset, ReadFileBytes("TARNWLI.DAT").data() + index.size() + 24, 4);
    EXPECT_EQ(offset, static_cast<std::int32_t>(data.size()));
}
