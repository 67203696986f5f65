// import and the exports for other diary programs: fixtures written from each
// format's documented fields, bad input that must leave nothing behind, and
// round trips through every format on a diary of hard cases.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "store/byte_operations.h"
#include "store/diary_format.h"
#include "tests/tool/tool_fixture.h"
#include "tool/archive/zip_archive.h"

using testing_support::ReadFileBytes;
using testing_support::SetTimeZone;
using testing_support::UtcTime;
using testing_support::WriteFileBytes;

namespace {

struct Stored {
    std::string stamp;  // "Tue Oct 12 2004 18:38:16"
    Mood mood;
    std::string text;
    bool operator==(const Stored& other) const
    {
        return stamp == other.stamp && mood == other.mood && text == other.text;
    }
};

std::ostream& operator<<(std::ostream& out, const Stored& entry)
{
    return out << entry.stamp << " mood " << entry.mood << " \"" << entry.text.substr(0, 60)
               << "\" (" << entry.text.size() << " bytes)";
}

// The new diary's entries read straight from its files, in index order.
std::vector<Stored> ReadDiary(const std::filesystem::path& folder)
{
    const std::string index = ReadFileBytes(folder / "TARNWLI.DAT");
    const std::string data = ReadFileBytes(folder / "TARNWLE.DAT");
    std::vector<Stored> entries;
    for (std::size_t at = 0; at + 28 <= index.size(); at += 28) {
        IndexRecord record;
        std::memcpy(&record, index.data() + at, sizeof record);
        EntryHeader header;
        std::memcpy(&header, data.data() + record.offset, sizeof header);
        const std::int32_t scrambled = header.scrambled;  // a packed field binds no reference
        EXPECT_EQ(scrambled, 1);
        EXPECT_EQ(std::memcmp(header.magic, "TW\x1A", 3), 0);
        EXPECT_EQ(std::memcmp(&header.date, &record.date, sizeof header.date), 0);
        std::string text = data.substr(static_cast<std::size_t>(record.offset) + 47,
                                       static_cast<std::size_t>(header.textLength));
        ScrambleBytes(text.data(), text.size());
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%s %s %s %s %02d:%02d:%02d", header.date.weekday,
                      header.date.month, header.date.day, header.date.year, header.hour,
                      header.minute, header.second);
        entries.push_back({stamp, header.mood, text});
    }
    return entries;
}

class ImportTest : public ToolTest {
protected:
    ToolRun Import(const std::string& format, const std::string& source,
                   std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments = {"import", "--format", format,
                                              source,   "--into",   "new"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const ToolRun run = RunTool(arguments);
        EXPECT_FALSE(ShowsACrash(run)) << run.err;
        return run;
    }
    bool NothingWritten() const
    {
        // No diary, and no file of the import's own left behind either.
        std::error_code ignored;
        return !std::filesystem::exists("new") || std::filesystem::is_empty("new", ignored);
    }
};

// Boise on summer time (UTC-6) in October 2004 and on winter time (UTC-7) in
// December; Berlin half an hour before and after the spring change; the same
// UTC moment on both sides of the date line; a zone no one has.
const char* const kDayOneJournal = R"({
  "metadata": {"version": "1.0"},
  "entries": [
    {"uuid": "1", "creationDate": "2004-10-13T00:38:16Z", "timeZone": "America/Boise",
     "text": "Dinner at 8\\. Rain \\- again\\!", "tags": ["mood:+2"], "starred": false},
    {"uuid": "2", "creationDate": "2004-12-13T00:38:16Z", "timeZone": "America/Boise",
     "text": "two\nlines", "tags": ["home", "mood:-1"], "starred": true},
    {"uuid": "3", "creationDate": "2024-03-31T00:30:00Z", "timeZone": "Europe/Berlin",
     "text": "before", "photos": [{"md5": "x", "type": "jpeg"}]},
    {"uuid": "4", "creationDate": "2024-03-31T01:30:00.000Z", "timeZone": "Europe/Berlin",
     "text": "after"},
    {"uuid": "5", "creationDate": "2024-06-01T11:00:00Z", "timeZone": "Pacific/Auckland",
     "text": "east of the line"},
    {"uuid": "6", "creationDate": "2024-06-01T11:00:00Z", "timeZone": "Pacific/Honolulu",
     "text": "west of the line"},
    {"uuid": "7", "creationDate": "2024-06-01T11:00:00Z", "timeZone": "Mars/Olympus_Mons",
     "text": "nowhere"},
    {"uuid": "8", "creationDate": "2024-06-02T11:00:00Z", "timeZone": "America/Boise",
     "photos": [{"md5": "y"}]}
  ]
})";

const std::vector<Stored> kDayOneEntries = {
    {"Tue Oct 12 2004 18:38:16", 2, "Dinner at 8. Rain - again!"},
    {"Sun Dec 12 2004 17:38:16", -1, "two\r\nlines\r\n\r\nTags: home; starred"},
    {"Sun Mar 31 2024 01:30:00", 0, "before"},
    {"Sun Mar 31 2024 03:30:00", 0, "after"},
    {"Sat Jun 01 2024 01:00:00", 0, "west of the line"},
    {"Sat Jun 01 2024 11:00:00", 0, "nowhere"},
    {"Sat Jun 01 2024 23:00:00", 0, "east of the line"},
};

TEST_F(ImportTest, DayOneJsonAndZipGiveEachEntryItsZonesLocalTime)
{
    WriteFileBytes("Journal.json", kDayOneJournal);
    ToolRun run = Import("dayone", "Journal.json");
    EXPECT_EQ(run.status, 1) << run.err;  // one entry of photos alone is skipped
    EXPECT_EQ(ReadDiary("new"), kDayOneEntries);
    EXPECT_NE(run.out.find("Entries read: 8"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Entries written: 7"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Mars/Olympus_Mons: 1 entry"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("entry 8: no text"), std::string::npos) << run.out;

    // The same journal in a zip, beside a photo and a second journal.
    std::FILE* file = std::fopen("export.zip", "wb");
    ZipWriter zip(file);
    const std::string second = R"({"entries": [{"creationDate": "1999-12-31T23:59:59Z",
        "timeZone": "UTC", "text": "last of the century"}]})";
    const std::string photo = "\x89PNG not really";
    ASSERT_TRUE(zip.BeginMember("Journal.json") &&
                zip.Write(kDayOneJournal, std::strlen(kDayOneJournal)) && zip.EndMember() &&
                zip.BeginMember("photos/x.jpeg") && zip.Write(photo.data(), photo.size()) &&
                zip.EndMember() && zip.BeginMember("Travel.json") &&
                zip.Write(second.data(), second.size()) && zip.EndMember() && zip.Finish());
    std::fclose(file);
    std::filesystem::remove_all("new");
    run = Import("dayone", "export.zip");
    EXPECT_EQ(run.status, 1) << run.err;
    std::vector<Stored> expected = kDayOneEntries;
    expected.insert(expected.begin(), {"Fri Dec 31 1999 23:59:59", 0, "last of the century"});
    EXPECT_EQ(ReadDiary("new"), expected);
}

TEST_F(ImportTest, JrnlTextJournalAndJsonExport)
{
    WriteFileBytes("journal.txt",
                   "[2020-06-28 18:22] First entry. With a @tag\n"
                   "Body line one\n\nBody after a gap\n\n"
                   "[2020-02-29 09:05] Leap day, no body\n\n"
                   "[2020-07-01 20:00] Mood from our own export\n@mood_minus2\n");
    ToolRun run = Import("jrnl", "journal.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        ReadDiary("new"),
        (std::vector<Stored>{{"Sat Feb 29 2020 09:05:00", 0, "Leap day, no body"},
                             {"Sun Jun 28 2020 18:22:00", 0,
                              "First entry. With a @tag\r\nBody line one\r\n\r\nBody after a gap"},
                             {"Wed Jul 01 2020 20:00:00", -2, "Mood from our own export"}}));

    std::filesystem::remove_all("new");
    WriteFileBytes("journal.json", R"({"tags": {"@tag": 1}, "entries": [
        {"title": "Second", "body": "", "date": "2020-07-02", "time": "09:00", "tags": [],
         "starred": true},
        {"title": "First", "body": "has a body\nof two lines", "date": "2020-07-01",
         "time": "20:00", "tags": ["@tag"], "starred": false}]})");
    run = Import("jrnl", "journal.json");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        ReadDiary("new"),
        (std::vector<Stored>{{"Wed Jul 01 2020 20:00:00", 0, "First\r\nhas a body\r\nof two lines"},
                             {"Thu Jul 02 2020 09:00:00", 0, "Second\r\n\r\nStarred"}}));
}

TEST_F(ImportTest, DaylioTwelveAndTwentyFourHourTimesAndCustomMoods)
{
    WriteFileBytes("daylio.csv",
                   "\xef\xbb\xbf"
                   "full_date,date,weekday,time,mood,activities,note_title,note\r\n"
                   "2024-03-05,March 5,Tuesday,14:58,super,work | friends,Title,\"A note,\r\nwith "
                   "\"\"quotes\"\"\"\r\n"
                   "2024-03-05,March 5,Tuesday,6:50 pm,rad,,,\r\n"
                   "2024-03-04,March 4,Monday,12:05 am,awful,,,late\r\n");
    ToolRun run = Import("daylio", "daylio.csv");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("\"super\" (1 row)"), std::string::npos) << run.err;
    EXPECT_TRUE(NothingWritten());

    run = Import("daylio", "daylio.csv", {"--mood", "Super=+1"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadDiary("new"),
              (std::vector<Stored>{
                  {"Mon Mar 04 2024 00:05:00", -2, "late"},
                  {"Tue Mar 05 2024 14:58:00", 1,
                   "Title\r\nA note,\r\nwith \"quotes\"\r\n\r\nActivities: work | friends"},
                  {"Tue Mar 05 2024 18:50:00", 2, ""}}));
}

// A mood is -2 to +2, given with --mood or read from a file of ours.
TEST_F(ImportTest, AMoodOutsideTheScaleIsNeverTakenAsAMood)
{
    WriteFileBytes("daylio.csv",
                   "full_date,date,weekday,time,mood,activities,note_title,note\n"
                   "2024-03-05,March 5,Tuesday,14:58,super,,,\n");
    for (const char* given : {"Super=+3", "Super=3", "Super=-3", "Super=+0", "Super=", "+1"}) {
        const ToolRun run = Import("daylio", "daylio.csv", {"--mood", given});
        EXPECT_EQ(run.status, 2) << given;
        EXPECT_NE(run.err.find(std::string("--mood ") + given + ": give it as NAME=VALUE"),
                  std::string::npos)
            << run.err;
        EXPECT_TRUE(NothingWritten()) << given;
    }
    // In a day note a mood line off the scale is not one of ours: it stays text.
    for (const char* mood : {"+3", "3", "-3"}) {
        std::filesystem::remove_all("new");
        std::filesystem::create_directories("days/2024/03");
        WriteFileBytes("days/2024/03/2024-03-05.md",
                       std::string("# 2024-03-05\n\n## 14:58:00\nmood: ") + mood + "\n\nA day\n");
        const ToolRun run = Import("markdown", "days");
        EXPECT_EQ(run.status, 0) << mood << ": " << run.err;
        EXPECT_EQ(ReadDiary("new"),
                  (std::vector<Stored>{{"Tue Mar 05 2024 14:58:00", 0,
                                        std::string("mood: ") + mood + "\r\n\r\nA day"}}))
            << mood;
    }
}

// jrnl 1.x wrote no brackets; jrnl's timeformat setting writes other times:
// the common ones are found, others are given with --time-format.
TEST_F(ImportTest, JrnlOneAndTimeformatJournals)
{
    struct Case {
        const char* name;
        std::string journal;
        std::vector<std::string> options;
        std::vector<Stored> entries;
    };
    const std::vector<Case> cases = {
        {"one.txt",
         "2010-06-10 15:00 Title of 1.x\nits body\n\n2010-06-11 08:30 Second\n",
         {},
         {{"Thu Jun 10 2010 15:00:00", 0, "Title of 1.x\r\nits body"},
          {"Fri Jun 11 2010 08:30:00", 0, "Second"}}},
        {"dots.txt",
         "[09.06.2013 15:39] German style\n\n[13.06.2013 07:02] Next\n",
         {},
         {{"Sun Jun 09 2013 15:39:00", 0, "German style"},
          {"Thu Jun 13 2013 07:02:00", 0, "Next"}}},
        // Day and month both 12 or less: the order the setting names decides.
        {"us.txt",
         "[06/09/2013 03:39 PM] Month first\n",
         {"--time-format", "%m/%d/%Y %I:%M %p"},
         {{"Sun Jun 09 2013 15:39:00", 0, "Month first"}}},
        {"named.txt",
         "[Jun 9, 2013 at 15:39] Own format\n",
         {"--time-format", "%b %d, %Y at %H:%M"},
         {{"Sun Jun 09 2013 15:39:00", 0, "Own format"}}},
    };
    for (const Case& one : cases) {
        std::filesystem::remove_all("new");
        WriteFileBytes(one.name, one.journal);
        const ToolRun run = Import("jrnl", one.name, one.options);
        EXPECT_EQ(run.status, 0) << one.name << ": " << run.err;
        EXPECT_EQ(ReadDiary("new"), one.entries) << one.name;
    }

    std::filesystem::remove_all("new");
    ToolRun run = Import("jrnl", "named.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("give jrnl's timeformat with --time-format"), std::string::npos)
        << run.err;
    run = Import("jrnl", "named.txt", {"--time-format", "%d.%m.%Y %Q"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--time-format %d.%m.%Y %Q: a conversion that is not read"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(NothingWritten());
}

// Daylio's variants: notes in HTML, the oldest header with the year and "June
// 22" (month names in the app's language), and the newer scales column.
TEST_F(ImportTest, DaylioHtmlNotesTheOldestHeaderAndScales)
{
    WriteFileBytes("new.csv",
                   "full_date,date,weekday,time,mood,activities,scales,note_title,note\n"
                   "2024-03-05,March 5,Tuesday,14:58,good,work,\"energy 4 | stress 2\","
                   "Tom &amp; Jerry,\"Line one<br>line two<BR />&lt;b&gt; &quot;q&quot; "
                   "it&#39;s &#233;t&#xE9;<p>kept</p>\"\n");
    ToolRun run = Import("daylio", "new.csv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadDiary("new"),
              (std::vector<Stored>{{"Tue Mar 05 2024 14:58:00", 1,
                                    "Tom & Jerry\r\nLine one\r\nline two\r\n<b> \"q\" it's "
                                    "\xe9t\xe9<p>kept</p>\r\n\r\nActivities: work\r\n"
                                    "Scales: energy 4 | stress 2"}}));

    std::filesystem::remove_all("new");
    WriteFileBytes("old.csv",
                   "year,date,weekday,time,mood,activities,note\n"
                   "2018,June 22,Friday,8:18 pm,rad,friends,\"a &amp; b\"\n"
                   "2018,22 f\xc3\xa9vr.,jeudi,20:00,meh,,\n"
                   "2017,22. M\xc3\xa4rz,Mittwoch,07:05,bad,,\n"
                   "2017,1 de enero,domingo,00:30,awful,,\n");
    run = Import("daylio", "old.csv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        ReadDiary("new"),
        (std::vector<Stored>{{"Sun Jan 01 2017 00:30:00", -2, ""},
                             {"Wed Mar 22 2017 07:05:00", -1, ""},
                             {"Thu Feb 22 2018 20:00:00", 0, ""},
                             {"Fri Jun 22 2018 20:18:00", 2, "a & b\r\n\r\nActivities: friends"}}));

    std::filesystem::remove_all("new");
    WriteFileBytes("bad.csv",
                   "year,date,weekday,time,mood,activities,note\n"
                   "2018,Smarch 22,Friday,8:18 pm,rad,,\n");
    run = Import("daylio", "bad.csv");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("bad.csv: line 2: no date (year \"2018\", date \"Smarch 22\")"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(NothingWritten());
}

TEST_F(ImportTest, BadInputNamesFileAndPlaceAndWritesNothing)
{
    struct Case {
        const char* format;
        const char* source;
        std::string bytes;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"dayone", "broken.json", R"({"entries": [{"creationDate": "2020-01-01T00:00:00Z",)",
         "broken.json: broken JSON"},
        {"dayone", "nodate.json", R"({"entries": [{"text": "a"}, {"text": "b"}]})",
         "nodate.json: entry 1: no creationDate"},
        {"dayone", "far.json",
         R"({"entries": [{"creationDate": "9999-12-31T23:00:00Z", "timeZone": "Asia/Tokyo", "text": "a"}]})",
         "far.json: entry 1: 10000-01-01 08:00:00 is not a date an entry can carry"},
        {"dayone", "other.json", R"([1, 2, 3])", "other.json: not a Day One export"},
        {"dayone", "cut.zip", std::string("PK\x03\x04 cut short", 14), "cut.zip: not a zip file"},
        {"jrnl", "plain.txt", "Just some notes\n[2020-01-01 10:00] late entry\n",
         "plain.txt: line 1: not an entry line"},
        {"jrnl", "j.json",
         R"({"entries": [{"title": "t", "date": "2020-13-01", "time": "10:00"}]})",
         "j.json: entry 1: no date"},
        {"daylio", "d.csv",
         "full_date,date,weekday,time,mood,activities,note_title,note\n"
         "2024-03-05,March 5,Tuesday,14:58,rad,,,\n,,,10:00,rad,,,\n",
         "d.csv: line 3: no date"},
        {"daylio", "q.csv",
         "full_date,date,weekday,time,mood,activities,note_title,note\n"
         "2024-03-05,March 5,Tuesday,14:58,rad,,,\"open\n",
         "q.csv: line 2: a quoted field is never closed"},
        {"daylio", "n.csv", "date,mood\n2024-03-05,rad\n",
         "n.csv: line 1: not a Daylio CSV export"},
        {"markdown", "days", "", "days: no day files"},
    };
    std::filesystem::create_directory("days");
    for (const Case& one : cases) {
        if (one.bytes.size() > 0)
            WriteFileBytes(one.source, one.bytes);
        const ToolRun run = Import(one.format, one.source);
        EXPECT_EQ(run.status, 2) << one.source;
        EXPECT_NE(run.err.find(one.message), std::string::npos) << one.source << ": " << run.err;
        EXPECT_TRUE(NothingWritten()) << one.source;
    }
}

// Into a folder that holds other files: an import that fails after some
// entries leaves it exactly as it was; one that works adds the two diary
// files and nothing else; one that a kill stopped after it was decided is
// finished by the next run in that folder.
TEST_F(ImportTest, IntoAFolderWithOtherFilesWholeOrNotAtAll)
{
    std::filesystem::create_directory("new");
    WriteFileBytes("new/notes.txt", "the user's own");
    auto names = [] {
        std::set<std::string> in;
        for (const auto& entry : std::filesystem::directory_iterator("new"))
            in.insert(entry.path().filename().string());
        return in;
    };
    const std::string good =
        "[2020-01-02 10:00] A title\nThe body.\n\n[2020-01-03 10:00] B\nMore.\n";
    WriteFileBytes("bad.txt", good + "\n[2020-01-04 10:00] C\nBad \xff byte.\n");
    const ToolRun failed = Import("jrnl", "bad.txt");
    EXPECT_EQ(2, failed.status);
    EXPECT_NE(std::string::npos, failed.err.find("line 7: the text is not UTF-8")) << failed.err;
    EXPECT_EQ(names(), (std::set<std::string>{"notes.txt"}));

    WriteFileBytes("good.txt", good);
    const ToolRun imported = Import("jrnl", "good.txt");
    EXPECT_EQ(0, imported.status) << imported.err;
    EXPECT_EQ(names(), (std::set<std::string>{"notes.txt", "TARNWLE.DAT", "TARNWLI.DAT"}));
    EXPECT_EQ("the user's own", ReadFileBytes("new/notes.txt"));

    // As a kill after the decision leaves it: the data file in place, the index still staged.
    const std::filesystem::path decided = "new/.tarnwell-import.0123456789abcdef.ready";
    std::filesystem::create_directory(decided);
    std::filesystem::rename("new/TARNWLI.DAT", decided / "TARNWLI.DAT");
    const ToolRun check = RunTool({"--dir", "new", "check"});
    EXPECT_EQ(0, check.status) << check.out << check.err;
    EXPECT_NE(std::string::npos, check.out.find("2 entries, no problems")) << check.out;
    EXPECT_EQ(names(), (std::set<std::string>{"notes.txt", "TARNWLE.DAT", "TARNWLI.DAT"}));
}

TEST_F(ImportTest, LongTextsSplitUnstorableCharactersStopAndAnExistingDiaryMerges)
{
    // Three lines of 2,000 characters: the first break before 4,079 is after the second line.
    const std::string line(2000, 'x');
    const std::string snowman = "\xe2\x98\x83";
    WriteFileBytes("long.txt",
                   "[2021-05-01 10:00] " + line + "\n" + line + "\n" + line + " " + snowman + "\n");
    ToolRun run = Import("jrnl", "long.txt");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("\"" + snowman + "\" (U+2603)"), std::string::npos) << run.out;
    EXPECT_TRUE(NothingWritten());

    MakeDiary({"kept as it was"});  // Fri Jan 01 1999 09:05:07, mood -2
    const std::string dataBefore = Data();
    run = Import("jrnl", "long.txt", {"--replace-unstorable", "--with", "."});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("Texts split: 1"), std::string::npos) << run.out;
    EXPECT_EQ(ReadDiary("new"),
              (std::vector<Stored>{{"Fri Jan 01 1999 09:05:07", -2, "kept as it was"},
                                   {"Sat May 01 2021 10:00:00", 0, line + "\r\n" + line},
                                   {"Sat May 01 2021 10:00:00", 0, "(continued) " + line + " ?"}}));
    EXPECT_EQ(Data(), dataBefore);

    run = Import("jrnl", "long.txt", {"--replace-unstorable"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("already there"), std::string::npos) << run.err;
}

// Every format there and back on the hard cases; jrnl and Daylio keep no seconds.
TEST_F(ImportTest, RoundTripsThroughEveryFormatGiveTheEntriesBack)
{
    std::string everyByte;
    for (int c = 0x20; c <= 0xFF; ++c)
        everyByte += static_cast<char>(c);
    const std::string longest = std::string(2000, 'a') + "\r\n" + std::string(2077, 'b');
    struct Made {
        std::string text;
        Mood mood;
        std::time_t when;
        const char* local;  // the stamp, made while TZ is UTC
        const char* dayOneTag;
    };
    const std::vector<Made> diary = {
        {"# heading-like\r\n\\ backslash first\r\n## 10:00:00\r\nmood: +1", -2,
         UtcTime(2000, 1, 1, 0, 0, 0), "2000-01-01 00:00:00", "mood:-2"},
        {everyByte, -1, UtcTime(2000, 2, 29, 12, 30, 45), "2000-02-29 12:30:45", "mood:-1"},
        {"", 0, UtcTime(2000, 2, 29, 12, 30, 45), "2000-02-29 12:30:45", "mood:0"},
        {"same stamp, added later\r\n\r\n", 1, UtcTime(2000, 2, 29, 12, 30, 45),
         "2000-02-29 12:30:45", "mood:+1"},
        {longest, 2, UtcTime(2000, 12, 31, 23, 59, 59), "2000-12-31 23:59:59", "mood:+2"},
        {"lone\nline feed", 1, UtcTime(2001, 7, 4, 8, 0, 0), "2001-07-04 08:00:00", "mood:+1"},
        // What Daylio's notes would read as HTML.
        {"a &amp; b<br>c &#39; <p>", -1, UtcTime(2001, 8, 1, 9, 0, 0), "2001-08-01 09:00:00",
         "mood:-1"},
    };
    for (const Made& entry : diary)
        ASSERT_EQ(AddEntry(entry.text, entry.mood, entry.when), 0);
    theDiary.CloseFiles();
    const std::vector<Stored> original = ReadDiary(".");

    struct Format {
        const char* exportName;
        const char* importName;
        const char* output;
        bool keepsSeconds;
    };
    const Format formats[] = {{"dayone", "dayone", "out.zip", true},
                              {"jrnl", "jrnl", "out.txt", false},
                              {"daylio", "daylio", "out.csv", false},
                              {"markdown-folder", "markdown", "out-days", true}};
    // Exported in a zone with summer time: Day One's UTC times must come back to the same local
    // ones.
#ifdef _WIN32
    SetTimeZone("EST5EDT");
#else
    SetTimeZone("America/New_York");
#endif
    for (const Format& format : formats) {
        const std::string output = (folder / format.output).string();
        const ToolRun exported =
            Tool({"export", "--format", format.exportName, "--output", output});
        ASSERT_EQ(exported.status, 0) << format.exportName << ": " << exported.err;
#ifndef _WIN32
        if (std::string(format.exportName) == "dayone") {
            // Read by another zip reader, and the times by another zone library.
            nlohmann::json expected = nlohmann::json::array();
            for (const Made& entry : diary) {
                std::string hex;
                for (const char c : entry.text) {
                    char digits[3];
                    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned char>(c));
                    hex += digits;
                }
                expected.push_back(
                    {{"local", entry.local}, {"hex", hex}, {"tag", entry.dayOneTag}});
            }
            WriteFileBytes("expected.json", expected.dump());
            const std::string command =
                "python3 \"" READ_BACK_SCRIPT "\" dayone \"" + output + "\" expected.json";
            EXPECT_EQ(std::system(command.c_str()), 0);
        }
#endif
        std::filesystem::remove_all("new");
        const ToolRun imported = Import(format.importName, output);
        ASSERT_EQ(imported.status, 0) << format.exportName << ": " << imported.err << imported.out;
        std::vector<Stored> expected = original;
        for (Stored& entry : expected) {
            if (!format.keepsSeconds)
                entry.stamp.replace(entry.stamp.size() - 2, 2, "00");
            if (entry.text == "lone\nline feed")
                entry.text = "lone\r\nline feed";  // imports store CR LF, as the Add dialog does
        }
        EXPECT_EQ(ReadDiary("new"), expected) << format.exportName;
    }
    SetTimeZone("UTC0");
}

}  // namespace

namespace {

std::string ZipMemberText(const std::string& zipName, const std::string& memberName)
{
    std::FILE* file = std::fopen(zipName.c_str(), "rb");
    if (!file)
        return {};
    std::vector<ZipMember> members;
    std::string text;
    if (ListZipMembers(file, members).empty()) {
        for (const ZipMember& member : members) {
            if (member.name != memberName)
                continue;
            ZipMemberReader reader(file, member);
            std::istream in(&reader);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    std::fclose(file);
    return text;
}

// Other programs' Markdown day notes: one file per day in one folder or in
// year and month folders, YAML front matter, "## HH:MM" headings or none, and
// Day One's one file per entry named by its date and title.
TEST_F(ImportTest, MarkdownDayNotesOfOtherPrograms)
{
    std::filesystem::create_directories("notes/2024/03");
    WriteFileBytes("notes/2024-03-05.md",
                   "---\ntags: [daily]\ntitle: \"Tuesday\"\n---\n# 2024-03-05\n\n"
                   "A plain day note\nsecond line\n\n");
    WriteFileBytes("notes/2024/03/2024-03-06.md", "## 08:15\nMorning\n\n## 9:40 pm\n\nEvening\n");
    WriteFileBytes("notes/2024-03-07 Dinner with Anna.md", "# Dinner with Anna\n\nPasta.\n");
    WriteFileBytes("notes/2024-03-07 Walk.md", "\xef\xbb\xbfJust a walk\n");
    WriteFileBytes("notes/2024-03-08.md", "Before the first heading\n\n## 12:00:30\nNoon\n");
    WriteFileBytes("notes/README.md", "not a day\n");
    const ToolRun run = Import("markdown", "notes");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        ReadDiary("new"),
        (std::vector<Stored>{{"Tue Mar 05 2024 00:00:00", 0, "A plain day note\r\nsecond line"},
                             {"Wed Mar 06 2024 08:15:00", 0, "Morning"},
                             {"Wed Mar 06 2024 21:40:00", 0, "Evening"},
                             {"Thu Mar 07 2024 00:00:00", 0, "# Dinner with Anna\r\n\r\nPasta."},
                             {"Thu Mar 07 2024 00:00:00", 0, "Just a walk"},
                             {"Fri Mar 08 2024 00:00:00", 0, "Before the first heading"},
                             {"Fri Mar 08 2024 12:00:30", 0, "Noon"}}));
}

// Day One's tags and star, kept by the import as the text's last line, are
// fields again in the export; an entry that had tags but no mood gets no mood tag.
TEST_F(ImportTest, DayOneTagsAndStarsComeBackAsFields)
{
    WriteFileBytes("Journal.json", R"({"entries": [
        {"creationDate": "2020-01-01T10:00:00Z", "timeZone": "UTC", "text": "moody",
         "tags": ["home", "mood:-1"], "starred": true},
        {"creationDate": "2020-01-02T10:00:00Z", "timeZone": "UTC", "text": "no mood",
         "tags": ["work", "family"]},
        {"creationDate": "2020-01-03T10:00:00Z", "timeZone": "UTC", "text": "",
         "starred": true}]})");
    ToolRun run = Import("dayone", "Journal.json");
    ASSERT_EQ(run.status, 0) << run.err;
    SetTimeZone("UTC0");
    run = RunTool({"--dir", "new", "export", "--format", "dayone", "--output", "again.zip"});
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json journal =
        nlohmann::json::parse(ZipMemberText("again.zip", "Journal.json"), nullptr, false);
    ASSERT_TRUE(journal.is_object());
    struct Fields {
        std::string text;
        std::vector<std::string> tags;
        bool starred;
    };
    const std::vector<Fields> expected = {{"moody", {"home", "mood:-1"}, true},
                                          {"no mood", {"work", "family"}, false},
                                          {"", {}, true}};
    ASSERT_EQ(journal["entries"].size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const nlohmann::json& entry = journal["entries"][i];
        EXPECT_EQ(entry["text"], expected[i].text) << i;
        EXPECT_EQ(entry["tags"].get<std::vector<std::string>>(), expected[i].tags) << i;
        EXPECT_EQ(entry["starred"], expected[i].starred) << i;
    }
}

// The autumn change of clocks shows a local half hour twice: the export's UTC
// time is the earlier of the two on both builds (Windows' mktime gives the later).
TEST_F(ImportTest, ALocalTimeShownTwiceIsExportedAsTheEarlierMoment)
{
    struct Case {
        const char* zone;
        const char* text;
        std::time_t local;  // stamped while TZ is UTC
        const char* creationDate;
    };
    const Case cases[] = {
#ifdef _WIN32
        // The Windows C runtime's TZ has only the United States' rules.
        {"EST5EDT", "New York", UtcTime(2024, 11, 3, 1, 30, 0), "2024-11-03T05:30:00Z"},
#else
        {"Europe/Berlin", "Berlin", UtcTime(2024, 10, 27, 2, 30, 0), "2024-10-27T00:30:00Z"},
        {"America/New_York", "New York", UtcTime(2024, 11, 3, 1, 30, 0), "2024-11-03T05:30:00Z"},
#endif
    };
    for (const Case& one : cases)
        ASSERT_EQ(AddEntry(one.text, 0, one.local), 0);
    theDiary.CloseFiles();
    for (const Case& one : cases) {
        SetTimeZone(one.zone);
        const ToolRun run = Tool({"export", "--format", "dayone", "--output", "out.zip"});
        SetTimeZone("UTC0");
        ASSERT_EQ(run.status, 0) << run.err;
        const nlohmann::json journal =
            nlohmann::json::parse(ZipMemberText("out.zip", "Journal.json"), nullptr, false);
        ASSERT_TRUE(journal.is_object()) << one.zone;
        std::string creationDate;
        for (const nlohmann::json& entry : journal["entries"]) {
            if (entry["text"] == one.text)
                creationDate = entry["creationDate"];
        }
        EXPECT_EQ(creationDate, one.creationDate) << one.zone;
        std::filesystem::remove("out.zip");
    }
}

}  // namespace
