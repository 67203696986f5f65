// libFuzzer target for sealed diaries: up to eight entries saved through the
// store under a fixed key, then fuzzer-chosen damage to the data file and the
// index (bytes changed, files cut, ranges copied over others, records
// swapped), then walks of the store forward, backward and to the last entry.
// Every entry read is the one saved at that place, whole, or refused as
// damaged (a header of zeros, no text): never another entry, never garbage.
// Then the tool's check and repair on the damaged files: a check with the key
// that finds no problem has every entry shown whole, and repair (which never
// decrypts) keeps every entry shown whole in its place and finds nothing to do
// when run again. The files live on the simulated disk, and the tool's on real
// ones in a folder of its own, removed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "sealed/diary_key.h"
#include "store/byte_operations.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "tests/support/simulated_disk.h"
#include "tool/inspect/diary_check.h"
#include "tool/inspect/index_repair.h"

// Before the store: its files open at start, on this disk.
testing_support::SimulatedDisk disk;
TWMain theDiary;

#define SEALED_CHECK(condition) \
    do {                        \
        if (!(condition))       \
            __builtin_trap();   \
    } while (0)

namespace {

void Quiet(const char*) {}
std::time_t FuzzClock() { return 915278585; }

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
    std::size_t Number() { return Byte() | static_cast<std::size_t>(Byte()) << 8; }
};

struct Saved {
    std::string text;
    Mood mood;
};

DiaryKey& FixedKey()
{
    static DiaryKey key;
    for (std::size_t i = 0; i < kSealedKeyBytes; ++i)
        key.Key()[i] = static_cast<unsigned char>(i * 7 + 1);
    for (std::size_t i = 0; i < kDiaryIdBytes; ++i)
        key.Id()[i] = static_cast<unsigned char>(i + 100);
    return key;
}

void Damage(Input& input, std::string& file)
{
    if (file.empty())
        return;
    const std::size_t at = input.Number() % file.size();
    switch (input.Byte() % 4) {
    case 0:
        file[at] = static_cast<char>(file[at] ^ (input.Byte() | 1));
        break;
    case 1:
        file.resize(at);
        break;
    case 2: {
        const std::size_t from = input.Number() % file.size();
        const std::size_t length = std::min(input.Number() % 256, file.size() - std::max(at, from));
        std::memmove(&file[at], &file[from], length);
        break;
    }
    default: {
        const std::size_t records = file.size() / kIndexRecordLength;
        if (records < 2)
            break;
        const std::size_t one = at / kIndexRecordLength % records;
        const std::size_t other = input.Number() % records;
        std::string a = file.substr(one * kIndexRecordLength, kIndexRecordLength);
        file.replace(one * kIndexRecordLength, kIndexRecordLength,
                     file.substr(other * kIndexRecordLength, kIndexRecordLength));
        file.replace(other * kIndexRecordLength, kIndexRecordLength, a);
    }
    }
}

void CheckLoaded(const std::vector<Saved>& saved)
{
    const std::size_t place = static_cast<std::size_t>(cursorPos) / kIndexRecordLength;
    SEALED_CHECK(theDiary.loadedTextBytes >= 0 && theDiary.loadedTextBytes <= kMaxReadText);
    if (!HasEntryMagic(theDiary.currentHeader.magic)) {
        SEALED_CHECK(theDiary.loadedTextBytes == 0);
        return;
    }
    SEALED_CHECK(place < saved.size());
    const Mood mood = theDiary.currentHeader.mood;
    SEALED_CHECK(mood == saved[place].mood);
    SEALED_CHECK(std::string(entryText, static_cast<std::size_t>(theDiary.loadedTextBytes)) ==
                 saved[place].text);
}

// What the store shows at each place: the text, or nothing for a damaged entry.
std::vector<std::string> ShownTexts()
{
    std::vector<std::string> shown;
    if (theDiary.First() != 0)
        return shown;
    do
        shown.push_back(
            HasEntryMagic(theDiary.currentHeader.magic)
                ? "+" + std::string(entryText, static_cast<std::size_t>(theDiary.loadedTextBytes))
                : std::string());
    while (theDiary.Next() == 0);
    return shown;
}

bool FlushOnly(std::FILE* file) { return std::fflush(file) == 0; }

void PutRealFile(const char* name, const std::string& bytes)
{
    std::FILE* file = std::fopen(name, "wb");
    SEALED_CHECK(file && (bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1));
    std::fclose(file);
}

void CheckAndRepair(const std::string& data, const std::string& index)
{
    DiskCalls flushOnly{};
    flushOnly.flushToDisk = FlushOnly;
    const DiskCalls previous = SetDiskCalls(flushOnly);
    const std::filesystem::path home = std::filesystem::current_path();
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path folder =
        (std::filesystem::is_directory(memory, error) ? memory
                                                      : std::filesystem::temp_directory_path()) /
        ("tarnwell-fuzz-sealed-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    static const std::string keyFile = WrapDiaryKey(FixedKey(), "p", 1, KdfParameters{10, 1});
    PutRealFile(kKeyFileName, keyFile);
    PutRealFile(kDataFile, data);
    PutRealFile(kIndexFile, index);

    theDiary.Reopen();
    const std::vector<std::string> before = ShownTexts();
    theDiary.CloseFiles();
    const CheckReport checked = CheckDiary();
    SEALED_CHECK(checked.error.empty());
    if (checked.problemCount == 0) {
        for (const std::string& shown : before)
            SEALED_CHECK(!shown.empty());
    }
    const EngineReport repaired = RepairIndex({true, true});
    if (repaired.status == ExitStatus::Sound) {
        const EngineReport again = RepairIndex({false, false});
        bool sound = false;
        for (const std::string& line : again.lines)
            sound = sound || line.find("TARNWLI.DAT is sound") != std::string::npos;
        SEALED_CHECK(sound);
        theDiary.Reopen();
        const std::vector<std::string> after = ShownTexts();
        theDiary.CloseFiles();
        for (std::size_t k = 0; k < before.size(); ++k)
            SEALED_CHECK(before[k].empty() || (k < after.size() && after[k] == before[k]));
    } else {
        // Only a data file whose header is no sealed diary's is refused.
        SEALED_CHECK(repaired.problem.find("its header") != std::string::npos);
    }
    std::filesystem::current_path(home);
    std::filesystem::remove_all(folder, error);
    SetDiskCalls(previous);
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
    theDiary.CloseFiles();
    disk.Put(kKeyFileName, "present");  // the store needs only to find it beside
    disk.Put(kDataFile, "");
    disk.Put(kIndexFile, "");
    UseDiaryKey(&FixedKey());
    theDiary.Reopen();
    SEALED_CHECK(theDiary.Sealing() == SealedDiary::State::Open);

    std::vector<Saved> saved;
    for (std::size_t count = input.Byte() % 9; count > 0; --count) {
        Saved entry;
        entry.mood = static_cast<Mood>(input.Byte() % 5) - 2;
        for (std::size_t length = input.Byte(); length > 0; --length)
            entry.text += static_cast<char>(input.Byte());
        std::memcpy(entryText, entry.text.data(), entry.text.size());
        ScrambleBytes(entryText, entry.text.size());
        theDiary.currentHeader.textLength = static_cast<std::int32_t>(entry.text.size());
        theDiary.currentHeader.mood = entry.mood;
        SEALED_CHECK(theDiary.AppendEntry() == 0);
        saved.push_back(entry);
    }
    theDiary.CloseFiles();
    std::string data = disk.Contents(kDataFile), index = disk.Contents(kIndexFile);
    for (int operations = 0; input.left > 0 && operations < 16; ++operations)
        Damage(input, input.Byte() % 2 ? data : index);
    disk.Put(kDataFile, data);
    disk.Put(kIndexFile, index);
    theDiary.Reopen();

    if (theDiary.First() == 0) {
        do
            CheckLoaded(saved);
        while (theDiary.Next() == 0);
        while (theDiary.Previous() == 0)
            CheckLoaded(saved);
        if (theDiary.Last() == 0)
            CheckLoaded(saved);
    }
    theDiary.CloseFiles();
    CheckAndRepair(data, index);
    UseDiaryKey(nullptr);
    return 0;
}
