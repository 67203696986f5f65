// libFuzzer target: random data, index and settings files, then a fuzzer-chosen
// sequence of cursor steps, appends, searches, statistics, exports, reopens and
// settings saves, each checked against a small model of the store. Input
// layout: two little-endian 16-bit lengths, that many bytes of data file and of
// index file, one byte giving the settings file's length and its bytes; every
// later byte is an operation, some followed by their own bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "fuzz/diary_model.h"
#include "graph/mood_statistics.h"
#include "settings/settings_file.h"
#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "store/entry_search.h"
#include "store/system_seams.h"
#include "store/text_export.h"

TWMain theDiary;

namespace {

void Quiet(const char*) {}

std::time_t clockNow = 0;
std::time_t FuzzClock() { return clockNow; }

void WriteFile(const char* name, const std::uint8_t* bytes, std::size_t size)
{
    if (std::FILE* file = std::fopen(name, "wb")) {
        if (size)
            std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
}

// The input, read from the front; past its end every byte is zero.
struct Input {
    const std::uint8_t* bytes;
    std::size_t left;

    std::uint8_t Byte()
    {
        if (left == 0)
            return 0;
        --left;
        return *bytes++;
    }
    std::size_t Length() { return Byte() | (static_cast<std::size_t>(Byte()) << 8); }
    std::string Text(std::size_t length)
    {
        length = std::min(length, left);
        std::string text(reinterpret_cast<const char*>(bytes), length);
        bytes += length;
        left -= length;
        return text;
    }
};

void StepAndCheck(DiaryModel& model, int (TWMain::*step)(), int (DiaryModel::*modelStep)())
{
    const int expected = (model.*modelStep)();
    FUZZ_CHECK((theDiary.*step)() == expected);
    if (expected == 0)
        model.CheckLoaded();
}

void AppendAndCheck(DiaryModel& model, Input& input)
{
    std::string text = input.Text(input.Length() % (kMaxWrittenText + 1));
    const Mood mood = input.Byte() % 5 - 2;
    clockNow = static_cast<std::time_t>(input.Length()) * 86400 * 3 + input.Length();
    const std::int32_t cursorBefore = cursorPos;
    const std::int32_t sizeBefore = indexSize;
    std::memcpy(entryText, text.data(), text.size());
    ScrambleBytes(entryText, text.size());
    theDiary.currentHeader.textLength = static_cast<std::int32_t>(text.size());
    theDiary.currentHeader.mood = mood;
    FUZZ_CHECK(theDiary.AppendEntry() == 0);
    model.Append(text, mood, clockNow);
    // The append moves no cursor; only the next First sees the new record.
    FUZZ_CHECK(cursorPos == cursorBefore && indexSize == sizeBefore);
    model.CheckFiles();
}

// The search answers as a plain scan with Next or Previous and strstr does.
void SearchAndCheck(DiaryModel& model, Input& input, SearchDirection direction)
{
    std::string needle = input.Text(input.Byte() % 6);
    needle = needle.substr(0, needle.find('\0'));
    const std::int32_t start = cursorPos;
    // A step onto a record that points nowhere loads nothing: the scan must
    // start from the same loaded entry as the search.
    char textBefore[sizeof entryText];
    std::memcpy(textBefore, entryText, sizeof entryText);
    const std::int32_t loadedBefore = theDiary.loadedTextBytes;
    const int found = SearchEntries(needle.c_str(), direction);
    const std::int32_t foundAt = cursorPos;
    const std::string foundText(entryText);

    cursorPos = start;
    std::memcpy(entryText, textBefore, sizeof entryText);
    theDiary.loadedTextBytes = loadedBefore;
    int (TWMain::*step)() =
        direction == SearchDirection::Forward ? &TWMain::Next : &TWMain::Previous;
    int scanned = 1;
    while ((theDiary.*step)() == 0) {
        if (std::strstr(entryText, needle.c_str())) {
            scanned = 0;
            break;
        }
    }
    FUZZ_CHECK(found == scanned && cursorPos == foundAt && foundText == entryText);
    model.position = cursorPos / kIndexRecordLength;
}

void StatisticsAndCheck(DiaryModel& model)
{
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    graphDirty = 1;
    const int expected = model.First();
    FUZZ_CHECK(UpdateMoodStatistics(barCount, barMoods) == expected);
    FormatAverageText();
    if (expected == 0) {
        FUZZ_CHECK(entryCount == model.records);
        FUZZ_CHECK(barCount == std::min(model.records, kMaxBars));
        model.CheckLoaded();
    }
    FUZZ_CHECK(std::strlen(dateRangeText) < sizeof dateRangeText);
    FUZZ_CHECK(std::strlen(averageText) < sizeof averageText);
}

void ExportAndCheck(DiaryModel& model)
{
    FUZZ_CHECK(ExportDiaryToText() == ExportResult::Written);
    FUZZ_CHECK(!std::filesystem::exists(std::string(kExportFileName) + kTemporarySuffix));
    if (model.First() == 0) {
        model.position = model.records - 1;
        model.CheckLoaded();
    }
}

void SaveSettingsAndCheck(Input& input)
{
    std::memset(&theSettings, 0, sizeof theSettings);
    const std::string name = input.Text(input.Byte() % sizeof theSettings.userName);
    const std::string password = input.Text(input.Byte() % sizeof theSettings.password);
    std::memcpy(theSettings.userName, name.data(), name.size());
    std::memcpy(theSettings.password, password.data(), password.size());
    theSettings.startMinimized = input.Byte() & 1;
    const Settings saved = theSettings;
    FUZZ_CHECK(theDiary.SaveSettings() == 0);
    FUZZ_CHECK(std::filesystem::file_size(kSettingsFileName) == sizeof(Settings));
    std::memset(&theSettings, 0, sizeof theSettings);
    theDiary.LoadSettings();
    // Name and flag come back as they were; the password up to a key character.
    FUZZ_CHECK(std::strcmp(theSettings.userName, saved.userName) == 0);
    FUZZ_CHECK(theSettings.startMinimized == saved.startMinimized);
    std::string expected(saved.password);
    expected = expected.substr(0, expected.find(static_cast<char>(scrambleKey)));
    FUZZ_CHECK(expected == theSettings.password);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetSystemMessage(Quiet);
    SetClock(FuzzClock);
    setenv("TZ", "UTC0", 1);
    const auto folder =
        std::filesystem::temp_directory_path() / ("tarnwell-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    Input input{bytes, size};
    const std::size_t dataLength = input.Length();
    const std::size_t indexLength = input.Length();
    DiaryModel model;
    model.data = input.Text(dataLength);
    model.index = input.Text(indexLength);
    const std::string settings = input.Text(input.Byte());

    theDiary.CloseFiles();
    std::filesystem::remove(std::string(kExportFileName) + kTemporarySuffix);
    WriteFile(kDataFile, reinterpret_cast<const std::uint8_t*>(model.data.data()),
              model.data.size());
    WriteFile(kIndexFile, reinterpret_cast<const std::uint8_t*>(model.index.data()),
              model.index.size());
    WriteFile(kSettingsFileName, reinterpret_cast<const std::uint8_t*>(settings.data()),
              settings.size());
    theDiary.Reopen();
    theDiary.LoadSettings();
    FUZZ_CHECK(std::strlen(theSettings.userName) < sizeof theSettings.userName);
    FUZZ_CHECK(std::strlen(theSettings.password) < sizeof theSettings.password);

    // The cursor globals outlive the store; the model starts from where they stand.
    cursorPos = 0;
    indexSize = 0;
    StepAndCheck(model, &TWMain::First, &DiaryModel::First);
    for (int operations = 0; input.left > 0 && operations < 64; ++operations) {
        switch (input.Byte() % 11) {
        case 0:
            StepAndCheck(model, &TWMain::First, &DiaryModel::First);
            break;
        case 1:
        case 2:
            StepAndCheck(model, &TWMain::Next, &DiaryModel::Next);
            break;
        case 3:
            StepAndCheck(model, &TWMain::Previous, &DiaryModel::Previous);
            break;
        case 4:
            AppendAndCheck(model, input);
            break;
        case 5:
            SearchAndCheck(model, input, SearchDirection::Forward);
            break;
        case 6:
            SearchAndCheck(model, input, SearchDirection::Backward);
            break;
        case 7:
            StatisticsAndCheck(model);
            break;
        case 8:
            ExportAndCheck(model);
            break;
        case 9:
            theDiary.Reopen();
            break;
        default:
            SaveSettingsAndCheck(input);
            break;
        }
    }
    // Whatever came before, a whole walk still reaches both ends.
    if (theDiary.First() == 0) {
        for (int i = 0; i < 100000 && theDiary.Next() == 0; ++i) {
        }
        for (int i = 0; i < 100000 && theDiary.Previous() == 0; ++i) {
        }
    }
    return 0;
}
