// A walk whose reads fail makes every export and the statistics fail with the
// file and the system's reason, and leaves no file behind that would show the
// entries blank. On the simulated disk: glibc only.
#include <gtest/gtest.h>

#include <cstdio>

#if defined(__GLIBC__)

#include <string>
#include <vector>

#include "store/diary_store.h"
#include "tests/support/diary_fixture.h"
#include "tests/support/simulated_disk.h"
#include "tool/formats/diary_export.h"
#include "tool/formats/import_source.h"
#include "tool/query/mood_summary.h"

using testing_support::DiaryTest;
using testing_support::DiskCall;
using testing_support::ReopenDiary;
using testing_support::SimulatedDisk;

namespace {

class FailedReadsTest : public DiaryTest {
protected:
    void MakeDiary()
    {
        ReopenDiary();
        ASSERT_EQ(AddEntry("one", 1), 0);
        ASSERT_EQ(AddEntry("two", -1), 0);
    }
    // As a new run of the tool finds the diary, with read `nth` from now failing.
    void OpenFailingRead(int nth)
    {
        ReopenDiary();
        disk.ResetCounts();
        if (nth > 0)
            disk.FailAt(DiskCall::Read, nth);
    }
    static std::string Contents(std::FILE* out)
    {
        std::string text;
        std::rewind(out);
        char block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, out)) > 0;)
            text.append(block, got);
        std::fclose(out);
        return text;
    }
    static std::string Written(const ExportFormat& format)
    {
        std::FILE* out = std::tmpfile();
        if (!out)
            return {};
        format.write(out);
        return Contents(out);
    }
    SimulatedDisk disk;
};

struct FailedRead {
    int nth;  // of the walk's reads: the index's block comes first, then the data file's
    const char* says;
};

const FailedRead kFailedReads[] = {
    {1, "TARNWLI.DAT: cannot be read (Input/output error)"},
    {3, "TARNWLE.DAT: cannot be read (Input/output error)"},
};

TEST_F(FailedReadsTest, EveryExportFailsAndWritesNoFile)
{
    ASSERT_NO_FATAL_FAILURE(MakeDiary());
    for (const FailedRead& read : kFailedReads) {
        for (const ExportFormat& format : ExportFormats()) {
            SCOPED_TRACE(std::string(format.name) + ", read " + std::to_string(read.nth));
            OpenFailingRead(read.nth);
            EXPECT_EQ(ExportDiary(format, "export.out"), read.says);
            EXPECT_FALSE(disk.Exists("export.out"));
            EXPECT_TRUE(disk.Temporaries().empty());
        }
    }
    OpenFailingRead(0);
    const ExportFormat& csv = *FindExportFormat("csv");
    EXPECT_EQ(ExportDiary(csv, "export.out"), "");
    EXPECT_NE(disk.Contents("export.out").find("\"two\""), std::string::npos);
}

// Written to a stream (standard output, where nothing can be taken back): the
// writing stops at the failed read and shows no entry it could not read.
TEST_F(FailedReadsTest, EveryExportStopsAtTheFailedReadAndShowsNoBlankEntry)
{
    // With no entries: nothing but the frame around them.
    ReopenDiary();
    std::vector<std::string> empty;
    for (const ExportFormat& format : ExportFormats())
        empty.push_back(format.write ? Written(format) : "");
    ASSERT_NO_FATAL_FAILURE(MakeDiary());
    for (std::size_t i = 0; i < ExportFormats().size(); ++i) {
        const ExportFormat& format = ExportFormats()[i];
        if (!format.write)
            continue;
        SCOPED_TRACE(format.name);
        OpenFailingRead(3);
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        EXPECT_FALSE(format.write(out));
        const std::string written = Contents(out);
        EXPECT_EQ(empty[i].substr(0, written.size()), written) << "nothing of any entry";
    }
}

TEST_F(FailedReadsTest, StatisticsAndThePlotFail)
{
    ASSERT_NO_FATAL_FAILURE(MakeDiary());
    for (const FailedRead& read : kFailedReads) {
        SCOPED_TRACE(read.nth);
        OpenFailingRead(read.nth);
        EXPECT_FALSE(MoodSummary(Period::Month)) << "no figures at all";
        OpenFailingRead(read.nth);
        EXPECT_EQ(PlotMoods("moods.svg"), read.says);
        EXPECT_FALSE(disk.Exists("moods.svg"));
    }
}

// Gathers what an importer hands on.
struct GatheredEntries : EntrySink {
    std::vector<std::string> texts;
    void Take(SourceEntry& entry) override { texts.push_back(entry.text); }
    void Skip(const std::string& why) override { texts.push_back("skipped: " + why); }
    void ZoneNotFound(const std::string&) override {}
};

// A source that only the simulated disk holds is read: the importers open
// their files through the disk seam, as the store does, so a failing disk
// reaches them too.
TEST(ImportSourcesTest, EveryFormatReadsThroughTheDiskSeam)
{
    struct Source {
        const char* format;
        const char* name;
        const char* bytes;
    };
    const Source kSources[] = {
        {"jrnl", "journal.txt", "[2020-06-28 18:22] From the seam\n"},
        {"daylio", "daylio.csv",
         "full_date,date,weekday,time,mood,activities,note_title,note\n"
         "2024-03-05,March 5,Tuesday,14:58,rad,,,From the seam\n"},
        {"dayone", "Journal.json",
         R"({"entries": [{"creationDate": "2020-01-01T10:00:00Z", "text": "From the seam"}]})"},
    };
    for (const Source& source : kSources) {
        SCOPED_TRACE(source.format);
        SimulatedDisk disk;
        disk.Put(source.name, source.bytes);
        GatheredEntries sink;
        EXPECT_EQ(FindImportFormat(source.format)->read(source.name, ImportOptions{}, sink), "");
        ASSERT_EQ(sink.texts.size(), 1u);
        EXPECT_NE(sink.texts[0].find("From the seam"), std::string::npos) << sink.texts[0];

        disk.FailAt(DiskCall::Open, 1);
        GatheredEntries none;
        const std::string why =
            FindImportFormat(source.format)->read(source.name, ImportOptions{}, none);
        EXPECT_EQ(why.rfind(std::string(source.name) + ": cannot open it (", 0), 0u) << why;
        EXPECT_TRUE(none.texts.empty());
    }
}

}  // namespace

#endif
