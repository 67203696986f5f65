// libFuzzer target: random data, index and settings files, then a fuzzer-chosen
// sequence of cursor steps, appends, searches, statistics, exports, reopens,
// settings saves, doublings of both files (past the read-ahead blocks, with
// entries across their seams) and injected disk faults, each checked against a
// small model of the store. Input layout: two little-endian 16-bit lengths,
// that many bytes of data file and of index file, one byte giving the settings
// file's length and its bytes; every later byte is an operation, some followed
// by their own bytes. The files live on the simulated disk (whose flush to the
// disk costs nothing), so the target leaves no file anywhere. At the end a
// repair of whatever the files then hold is checked against the program's walk.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "fuzz/diary_model.h"
#include "graph/mood_statistics.h"
#include "settings/settings_file.h"
#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "store/entry_search.h"
#include "tests/support/raw_entries.h"
#include "tests/support/shown_entries.h"
#include "store/system_seams.h"
#include "store/text_export.h"
#include "tests/support/simulated_disk.h"
#include "tests/support/statistics_walk.h"
#include "fuzz/repair_check.h"

using testing_support::DiskCall;

// Before the store: its files open at start, on this disk.
testing_support::SimulatedDisk disk;
TWMain theDiary;

namespace {

void Quiet(const char*) {}

std::time_t clockNow = 0;
std::time_t FuzzClock() { return clockNow; }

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

// ">>" in one step ends as Next called to the end does.
void LastAndCheck(DiaryModel& model)
{
    using testing_support::StoreState;
    const StoreState before = StoreState::Now();
    const int walked = theDiary.Next();
    while (theDiary.Next() == 0) {
    }
    const StoreState afterWalk = StoreState::Now();
    before.Restore();
    FUZZ_CHECK(theDiary.Last() == walked);
    FUZZ_CHECK(StoreState::Now() == afterWalk);
    while (model.Next() == 0) {
    }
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
    model.CheckFiles(disk.Contents(kDataFile), disk.Contents(kIndexFile));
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

// A recomputation that goes on from the kept count must end as a walk over
// every entry from the same start does.
void StatisticsAndCheck(DiaryModel& model, std::int32_t& barCount,
                        std::int32_t barMoods[kMaxBars + 1])
{
    using testing_support::Statistics;
    using testing_support::StoreState;
    const StoreState before = StoreState::Now();
    const Statistics walked =
        testing_support::WalkEveryEntry(Statistics::Kept(0, barCount, barMoods));
    const StoreState afterWalk = StoreState::Now();
    before.Restore();

    graphDirty = 1;
    const int expected = model.First();
    const int answer = UpdateMoodStatistics(barCount, barMoods);
    FUZZ_CHECK(answer == expected);
    FUZZ_CHECK(Statistics::Kept(answer, barCount, barMoods) == walked);
    FUZZ_CHECK(StoreState::Now() == afterWalk);
    FormatAverageText();
    if (expected == 0) {
        FUZZ_CHECK(entryCount == model.records);
        FUZZ_CHECK(barCount == std::min(model.records, kMaxBars));
        model.CheckLoaded();
    }
    FUZZ_CHECK(std::strlen(dateRangeText) < sizeof dateRangeText);
    FUZZ_CHECK(std::strlen(averageText) < sizeof averageText);
}

// Bytes at the end of either file, as a kill, a power cut or another writer leaves them.
void AppendRawBytes(DiaryModel& model, Input& input)
{
    const bool toIndex = input.Byte() & 1;
    const std::string bytes = input.Text(input.Byte() % 64);
    if (std::FILE* out = OpenDiskFile(toIndex ? kIndexFile : kDataFile, "ab")) {
        if (AppendToDiskFile(out, bytes.data(), bytes.size()))
            (toIndex ? model.index : model.data) += bytes;
        std::fclose(out);
    }
}

void PutFiles(const DiaryModel& model);

// New files in the place of the old with one data byte changed.
void ReplaceFiles(DiaryModel& model, Input& input)
{
    const std::size_t at = input.Length();
    const std::uint8_t value = input.Byte();
    if (!model.data.empty())
        model.data[at % model.data.size()] = static_cast<char>(value);
    KeepDataFilePlain(model.data);
    PutFiles(model);
}

void ExportAndCheck(DiaryModel& model)
{
    FUZZ_CHECK(ExportDiaryToText() == ExportResult::Written);
    FUZZ_CHECK(disk.Temporaries().empty());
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
    FUZZ_CHECK(disk.Contents(kSettingsFileName).size() == sizeof(Settings));
    std::memset(&theSettings, 0, sizeof theSettings);
    theDiary.LoadSettings();
    // Name and flag come back as they were; the password up to a key character.
    FUZZ_CHECK(std::strcmp(theSettings.userName, saved.userName) == 0);
    FUZZ_CHECK(theSettings.startMinimized == saved.startMinimized);
    std::string expected(saved.password);
    expected = expected.substr(0, expected.find(static_cast<char>(scrambleKey)));
    FUZZ_CHECK(expected == theSettings.password);
}

// Both files as they stand in the model, put on the disk; the store reopened on them.
void PutFiles(const DiaryModel& model)
{
    theDiary.CloseFiles();
    disk.Put(kDataFile, model.data);
    disk.Put(kIndexFile, model.index);
    theDiary.Reopen();
}

// Both files twice over, the copy's records pointing into the copy: entries then
// lie across the seams of the read-ahead blocks (256 KiB of data, 64 KiB of index).
void DoubleAndCheck(DiaryModel& model)
{
    constexpr std::size_t kLargest = std::size_t{1} << 20;
    if (model.data.size() > kLargest / 2 || model.index.size() > kLargest / 4)
        return;
    const auto shift = static_cast<std::int32_t>(model.data.size());
    std::string index =
        model.index.substr(0, model.index.size() / kIndexRecordLength * kIndexRecordLength);
    std::string copy = index;
    for (std::size_t at = 24; at + 4 <= copy.size(); at += kIndexRecordLength) {
        std::int32_t offset = 0;
        std::memcpy(&offset, &copy[at], sizeof offset);
        if (offset >= 0 && offset <= INT32_MAX - shift)
            offset += shift;
        std::memcpy(&copy[at], &offset, sizeof offset);
    }
    model.index = index + copy;
    model.data += model.data;
    PutFiles(model);
    StepAndCheck(model, &TWMain::First, &DiaryModel::First);
}

// A disk fault armed: the `nth` call of one kind from now fails. Until it has
// fired the model is not held to; then it takes the files as the fault left them.
struct Fault {
    bool armed = false;
    DiskCall kind = DiskCall::Read;
    int at = 0;
};

void ArmFault(Fault& fault, Input& input)
{
    constexpr DiskCall kKinds[] = {DiskCall::Read,       DiskCall::Write,  DiskCall::FlushToDisk,
                                   DiskCall::Open,       DiskCall::Close,  DiskCall::Cut,
                                   DiskCall::Replace,    DiskCall::Remove, DiskCall::Lock,
                                   DiskCall::FlushFolder};
    fault.kind = kKinds[input.Byte() % (sizeof kKinds / sizeof kKinds[0])];
    const int nth = 1 + input.Byte() % 8;
    fault.at = disk.Count(fault.kind) + nth;
    disk.FailAt(fault.kind, nth);
    fault.armed = true;
    fuzzChecksOn = false;
}

void SettleFault(Fault& fault, DiaryModel& model)
{
    if (!fault.armed || disk.Count(fault.kind) < fault.at)
        return;
    fault.armed = false;
    disk.ResetCounts();
    fuzzChecksOn = true;
    model.data = disk.Contents(kDataFile);
    model.index = disk.Contents(kIndexFile);
    PutFiles(model);
    StepAndCheck(model, &TWMain::First, &DiaryModel::First);
}

// repair --write on what the diary files hold at the end (fuzz/repair_check.h),
// on real files: the tool reads the disk itself.
void RepairAndCheck()
{
    const std::string data = disk.Contents(kDataFile);
    const std::string index = disk.Contents(kIndexFile);
    theDiary.CloseFiles();
    CheckRepairOf(data, index);
    theDiary.Reopen();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetSystemMessage(Quiet);
    SetClock(FuzzClock);
    setenv("TZ", "UTC0", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    Input input{bytes, size};
    const std::size_t dataLength = input.Length();
    const std::size_t indexLength = input.Length();
    DiaryModel model;
    model.data = input.Text(dataLength);
    KeepDataFilePlain(model.data);
    model.index = input.Text(indexLength);
    const std::string settings = input.Text(input.Byte());

    theDiary.CloseFiles();
    disk.ResetCounts();
    fuzzChecksOn = true;
    disk.Put(kSettingsFileName, settings);
    disk.Put(kDataFile, model.data);
    disk.Put(kIndexFile, model.index);
    theDiary.Reopen();
    theDiary.LoadSettings();
    FUZZ_CHECK(std::strlen(theSettings.userName) < sizeof theSettings.userName);
    FUZZ_CHECK(std::strlen(theSettings.password) < sizeof theSettings.password);

    // The cursor globals outlive the store; the model starts from where they stand.
    cursorPos = 0;
    indexSize = 0;
    StepAndCheck(model, &TWMain::First, &DiaryModel::First);
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    Fault fault;
    for (int operations = 0; input.left > 0 && operations < 64; ++operations) {
        switch (input.Byte() % 15) {
        case 0:
            StepAndCheck(model, &TWMain::First, &DiaryModel::First);
            break;
        case 1:
            StepAndCheck(model, &TWMain::Next, &DiaryModel::Next);
            break;
        case 2:
            LastAndCheck(model);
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
            StatisticsAndCheck(model, barCount, barMoods);
            break;
        case 8:
            ExportAndCheck(model);
            break;
        case 9:
            theDiary.Reopen();
            break;
        case 10:
            SaveSettingsAndCheck(input);
            break;
        case 11:
            DoubleAndCheck(model);
            break;
        case 12:
            if (!fault.armed)
                ArmFault(fault, input);
            break;
        case 13:
            AppendRawBytes(model, input);
            break;
        default:
            ReplaceFiles(model, input);
            break;
        }
        SettleFault(fault, model);
    }
    fuzzChecksOn = true;
    disk.ResetCounts();
    // Whatever came before, a whole walk still reaches both ends.
    if (theDiary.First() == 0) {
        for (int i = 0; i < 100000 && theDiary.Next() == 0; ++i) {
        }
        for (int i = 0; i < 100000 && theDiary.Previous() == 0; ++i) {
        }
    }
    RepairAndCheck();
    return 0;
}
