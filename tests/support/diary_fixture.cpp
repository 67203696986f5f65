#include "tests/support/diary_fixture.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

#include "graph/mood_statistics.h"
#include "settings/settings_file.h"
#include "store/byte_operations.h"
#include "store/system_seams.h"

namespace testing_support {

std::time_t DiaryTest::now = 0;
std::vector<std::string> DiaryTest::messages;

namespace {

std::time_t TestClock() { return DiaryTest::now; }

void RecordMessage(const char* text) { DiaryTest::messages.emplace_back(text); }

long long DaysFromCivil(int year, int month, int day)
{
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void ResetGlobals()
{
    std::memset(entryText, 0, sizeof entryText);
    indexSize = 0;
    cursorPos = 0;
    std::memset(dateLine, 0, sizeof dateLine);
    std::memset(timeLine, 0, sizeof timeLine);
    graphOpen = 0;
    entryCount = 0;
    averageMood = 0.0f;
    std::memset(dateRangeText, 0, sizeof dateRangeText);
    std::memset(averageText, 0, sizeof averageText);
    std::memset(&theSettings, 0, sizeof theSettings);
    accessGranted = 0;
    accessDenied = 1;
}

}  // namespace

std::time_t UtcTime(int year, int month, int day, int hour, int minute, int second)
{
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

void SetTimeZone(const char* zone)
{
#ifdef _WIN32
    const std::string assignment = std::string("TZ=") + zone;
    _putenv(assignment.c_str());
#else
    setenv("TZ", zone, 1);
#endif
}

std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::string> TemporaryFilesHere()
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == kTemporarySuffix)
            found.push_back(name);
    }
    return found;
}

void ReopenDiary() { theDiary.Reopen(); }

std::vector<std::string> WalkTexts()
{
    std::vector<std::string> texts;
    for (int status = theDiary.First(); status == 0; status = theDiary.Next())
        texts.emplace_back(entryText);
    return texts;
}

void DiaryTest::SetUp()
{
    previousFolder = std::filesystem::current_path();
    std::random_device seed;
    folder = std::filesystem::temp_directory_path() /
             ("tarnwell-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);

    messages.clear();
    SetSystemMessage(RecordMessage);
    SetClock(TestClock);
    SetTimeZone("UTC0");
    now = UtcTime(1998, 1, 2, 14, 3, 5);
    ResetGlobals();
    ReopenDiary();
    ResetGlobals();
}

void DiaryTest::TearDown()
{
    std::filesystem::current_path(previousFolder);
    ReopenDiary();  // closes this test's files so the folder can go
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    SetClock(nullptr);
}

int DiaryTest::AddEntry(const std::string& text, Mood mood, std::time_t when)
{
    now = when;
    return AddEntry(text, mood);
}

int DiaryTest::AddEntry(const std::string& text, Mood mood) { return AddEntryForChild(text, mood); }

int DiaryTest::AddEntryForChild(const std::string& text, Mood mood)
{
    std::memcpy(entryText, text.data(), text.size());
    ScrambleBytes(entryText, text.size());
    theDiary.currentHeader.textLength = static_cast<std::int32_t>(text.size());
    theDiary.currentHeader.mood = mood;
    return theDiary.AppendEntry();
}

}  // namespace testing_support
