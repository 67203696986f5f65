// An index record cut short (a kill or a full disk during its write) or left
// with zeros by a power cut is cut away before the next append: no entry is
// walked twice, none is lost, no phantom entry stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::WalkTexts;
using testing_support::WriteFileBytes;

namespace {

class TornIndexTest : public DiaryTest {};

TEST_F(TornIndexTest, EveryCutLengthIsRemovedBeforeTheNextAppend)
{
    for (const int wholeRecords : {0, 2}) {
        for (int kept = 1; kept < 28; ++kept) {
            SCOPED_TRACE("whole records " + std::to_string(wholeRecords) + ", torn record of " +
                         std::to_string(kept) + " bytes");
            theDiary.CloseFiles();
            std::filesystem::remove("TARNWLE.DAT");
            std::filesystem::remove("TARNWLI.DAT");
            theDiary.Reopen();
            std::vector<std::string> saved;
            for (int i = 0; i < wholeRecords; ++i) {
                saved.push_back("saved " + std::to_string(i));
                ASSERT_EQ(AddEntry(saved.back(), i), 0);
            }
            ASSERT_EQ(AddEntry("torn away", 2), 0);
            theDiary.CloseFiles();
            const std::string index = ReadFileBytes("TARNWLI.DAT");
            WriteFileBytes("TARNWLI.DAT",
                           index.substr(0, static_cast<std::size_t>(wholeRecords * 28 + kept)));
            theDiary.Reopen();

            ASSERT_EQ(WalkTexts(), saved);  // the cut record is no entry
            ASSERT_EQ(AddEntry("new", -1), 0);
            EXPECT_EQ(std::filesystem::file_size("TARNWLI.DAT"),
                      static_cast<std::uintmax_t>((wholeRecords + 1) * 28));
            saved.push_back("new");
            EXPECT_EQ(WalkTexts(), saved);
            EXPECT_EQ(+theDiary.currentHeader.mood, -1);
            // As the next run sees it.
            testing_support::ReopenDiary();
            EXPECT_EQ(WalkTexts(), saved);
        }
    }
}

// A power cut that kept a later sector of a record's write without an earlier
// one leaves zeros where the record starts, or a whole record of zeros: no
// entry, and the next append cuts it away.
TEST_F(TornIndexTest, RecordsStartingWithZerosAtTheEndAreNoEntries)
{
    std::vector<std::string> saved;
    for (int i = 0; i < 18; ++i) {
        saved.push_back("saved " + std::to_string(i));
        ASSERT_EQ(AddEntry(saved.back(), i % 5 - 2), 0);
    }
    theDiary.CloseFiles();
    const std::string index = ReadFileBytes("TARNWLI.DAT");
    const std::string lastRecord = index.substr(index.size() - 28);
    const struct {
        const char* name;
        std::string tail;
    } kTails[] = {
        {"one record of zeros", std::string(28, '\0')},
        {"two records of zeros", std::string(56, '\0')},
        {"zeros up to a sector end inside the record",
         std::string(12, '\0') + lastRecord.substr(12)},
        {"zeros and a record cut short", std::string(28, '\0') + lastRecord.substr(0, 5)},
    };
    for (const auto& tail : kTails) {
        SCOPED_TRACE(tail.name);
        WriteFileBytes("TARNWLI.DAT", index + tail.tail);
        theDiary.Reopen();
        EXPECT_EQ(WalkTexts(), saved);
        ASSERT_EQ(AddEntry("next", 1), 0);
        EXPECT_EQ(ReadFileBytes("TARNWLI.DAT").size(), index.size() + 28);
        std::vector<std::string> withNext = saved;
        withNext.push_back("next");
        EXPECT_EQ(WalkTexts(), withNext);
        theDiary.CloseFiles();
    }
    theDiary.Reopen();
}

// Sparse files: positions past 2 GiB must not wrap when an append measures them.
TEST_F(TornIndexTest, AnIndexPastTwoGibibytesIsCutAndAppendedTo)
{
    ASSERT_EQ(AddEntry("one", 1), 0);
    theDiary.CloseFiles();
    const std::uintmax_t whole = (std::uintmax_t{1} << 31) / 28 * 28 + 28 * 4;
    const std::string first = testing_support::ReadFileBytes("TARNWLI.DAT");
    std::filesystem::resize_file("TARNWLI.DAT", whole + 13);
    {
        // A record of its own ends the sparse run, which would otherwise be a torn tail of zeros.
        std::fstream last("TARNWLI.DAT", std::ios::binary | std::ios::in | std::ios::out);
        last.seekp(static_cast<std::streamoff>(whole) - 28);
        last.write(first.data(), 28);
    }
    theDiary.Reopen();

    ASSERT_EQ(AddEntry("two", 2), 0);
    EXPECT_EQ(std::filesystem::file_size("TARNWLI.DAT"), whole + 28);
    std::ifstream index("TARNWLI.DAT", std::ios::binary);
    index.seekg(static_cast<std::streamoff>(whole) + 24);
    std::int32_t offset = -1;
    index.read(reinterpret_cast<char*>(&offset), sizeof offset);
    EXPECT_EQ(offset, 47 + 3);
}

TEST_F(TornIndexTest, ADataFileAnOffsetCannotReachRefusesTheAppend)
{
    ASSERT_EQ(AddEntry("one", 1), 0);
    theDiary.CloseFiles();
    std::filesystem::resize_file("TARNWLE.DAT", (std::uintmax_t{1} << 32) + 5);
    theDiary.Reopen();

    EXPECT_NE(AddEntry("two", 2), 0);
    EXPECT_EQ(std::filesystem::file_size("TARNWLI.DAT"), 28u);
}
}  // namespace
