// libFuzzer target: random data, index and settings files, walked by every
// reader of the store. Input layout: two little-endian 16-bit lengths, then
// that many bytes of data file, that many of index file, and the rest is the
// settings file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>

#include <unistd.h>

#include "graph/mood_statistics.h"
#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "store/text_export.h"

TWMain theDiary;

namespace {

void Quiet(const char*) {}

void WriteFile(const char* name, const std::uint8_t* bytes, std::size_t size)
{
    if (std::FILE* file = std::fopen(name, "wb")) {
        if (size)
            std::fwrite(bytes, 1, size, file);
        std::fclose(file);
    }
}

std::size_t ReadLength(const std::uint8_t* bytes) { return bytes[0] | (bytes[1] << 8); }

void Walk()
{
    if (theDiary.First() == 0) {
        for (int i = 0; i < 100000 && theDiary.Next() == 0; ++i) {
        }
        for (int i = 0; i < 100000 && theDiary.Previous() == 0; ++i) {
        }
    }
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
    graphDirty = 1;
    UpdateMoodStatistics(barCount, barMoods);
    FormatAverageText();
    if (barCount < 0 || barCount > kMaxBars)
        __builtin_trap();
    ExportDiaryToText();
    theDiary.LoadSettings();
    if (std::strlen(theSettings.userName) >= sizeof theSettings.userName ||
        std::strlen(theSettings.password) >= sizeof theSettings.password)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetSystemMessage(Quiet);
    const auto folder = std::filesystem::temp_directory_path() /
                        ("tarnwell-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size < 4)
        return 0;
    std::size_t dataLength = ReadLength(bytes);
    std::size_t indexLength = ReadLength(bytes + 2);
    bytes += 4;
    size -= 4;
    dataLength = std::min(dataLength, size);
    indexLength = std::min(indexLength, size - dataLength);
    theDiary.~TWMain();
    WriteFile("TARNWLE.DAT", bytes, dataLength);
    WriteFile("TARNWLI.DAT", bytes + dataLength, indexLength);
    WriteFile("TARNWL.CFG", bytes + dataLength + indexLength, size - dataLength - indexLength);
    new (&theDiary) TWMain();
    Walk();
    return 0;
}
