#include "fuzz/repair_check.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "fuzz/diary_model.h"
#include "sealed/sealed_format.h"
#include "store/diary_store.h"
#include "tests/support/shown_entries.h"
#include "store/system_seams.h"
#include "tests/tool/own_entry_rule.h"
#include "tool/inspect/index_repair.h"

namespace {

bool FlushOnly(std::FILE* file) { return std::fflush(file) == 0; }

void PutRealFile(const char* name, const std::string& bytes)
{
    std::FILE* file = std::fopen(name, "wb");
    FUZZ_CHECK(file && (bytes.empty() || std::fwrite(bytes.data(), bytes.size(), 1, file) == 1));
    std::fclose(file);
}

std::string RealFileBytes(const char* name)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(name, "rb")) {
        char block[4096];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;)
            bytes.append(block, got);
        std::fclose(file);
    }
    return bytes;
}

// Whatever follows, the program reads such a data file as a sealed diary's.
bool StartsAsSealed(const std::string& data)
{
    return data.compare(0, sizeof kSealedDataMagic, kSealedDataMagic, sizeof kSealedDataMagic) == 0;
}

}  // namespace

void CheckRepairOf(const std::string& data, const std::string& index)
{
    DiskCalls flushOnly{};
    flushOnly.flushToDisk = FlushOnly;
    const DiskCalls previous = SetDiskCalls(flushOnly);
    const std::filesystem::path home = std::filesystem::current_path();
    // In memory where the system has a folder there: each input writes and
    // flushes files several times.
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    const std::filesystem::path base = std::filesystem::is_directory(memory, error)
                                           ? memory
                                           : std::filesystem::temp_directory_path();
    const std::filesystem::path folder =
        base / ("tarnwell-fuzz-repair-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    PutRealFile(kDataFile, data);
    PutRealFile(kIndexFile, index);

    theDiary.Reopen();
    const auto dataSize = static_cast<std::int64_t>(data.size());
    const std::vector<ShownEntry> before =
        WithAnEntryOfTheirOwn(WalkShownEntries(dataSize), kDataFile);
    theDiary.CloseFiles();
    const EngineReport repaired = RepairIndex({true, true});
    if (StartsAsSealed(data) && repaired.status != ExitStatus::Sound) {
        // The program takes such a data file for a sealed diary, and reads
        // nothing from one whose header is damaged: repair cannot mend that
        // header, so it refuses and changes nothing.
        FUZZ_CHECK(repaired.status == ExitStatus::CannotRun &&
                   repaired.problem.find("its header") != std::string::npos);
        FUZZ_CHECK(RealFileBytes(kIndexFile) == index);
    } else {
        FUZZ_CHECK(repaired.status == ExitStatus::Sound);
        const EngineReport said = RepairIndex({false, false});
        FUZZ_CHECK(said.status == ExitStatus::Sound);
        bool sound = false;
        for (const std::string& line : said.lines)
            sound = sound || line.find("TARNWLI.DAT is sound") != std::string::npos;
        FUZZ_CHECK(sound);
    }
    FUZZ_CHECK(RealFileBytes(kDataFile) == data);
    theDiary.Reopen();
    std::string missing;
    FUZZ_CHECK(KeepsInOrder(before, WalkShownEntries(dataSize), missing));
    theDiary.CloseFiles();

    std::filesystem::current_path(home);
    std::filesystem::remove_all(folder);
    SetDiskCalls(previous);
}
