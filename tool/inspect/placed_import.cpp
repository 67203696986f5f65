#include "tool/inspect/placed_import.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "store/diary_format.h"
#include "tool/files/place_new_name.h"
#include "tool/inspect/stale_temporaries.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kDecided = ".ready";

// ".tarnwell-import.<16 hex digits>.ready"
bool IsDecidedImport(const std::string& name)
{
    return IsStemRandomAndSuffix(name, std::string(kImportStagingStem) + ".", kDecided);
}

// Moves the data file, then the index, each unless a kill moved it already.
// An empty file in the way is an empty diary the program made at its start:
// it gives way (nothing is in it); anything else stops the move.
std::string FinishDecided(const fs::path& decided, const fs::path& folder)
{
    for (const char* name : {kDataFile, kIndexFile}) {
        std::error_code error;
        if (!fs::exists(fs::symlink_status(decided / name, error)))
            continue;
        const fs::file_status there = fs::symlink_status(folder / name, error);
        if (fs::is_regular_file(there) && fs::file_size(folder / name, error) == 0 && !error)
            fs::remove(folder / name, error);
        if (std::string failure = PlaceUnderNewName(decided / name, folder / name);
            !failure.empty())
            return failure;
    }
    std::error_code error;
    fs::remove_all(decided, error);
    if (error)
        return decided.string() + ": cannot remove it (" + error.message() + ")";
    FlushFolder(folder);
    return {};
}

}  // namespace

fs::path ImportStagingIn(const fs::path& folder)
{
    return TemporaryNameBeside(folder / kImportStagingStem);
}

std::string PlaceStagedImport(const fs::path& staging, const fs::path& folder)
{
    fs::path decided = staging;
    decided.replace_extension(kDecided);
    // The moment of decision: before it the folder has no new diary, after it
    // the new diary is finished whatever stops this run.
    if (std::string failure = PlaceUnderNewName(staging, decided); !failure.empty())
        return failure;
    return FinishDecided(decided, folder);
}

namespace {

std::vector<fs::path> DecidedImportsIn(const fs::path& folder)
{
    std::vector<fs::path> decided;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (IsDecidedImport(name) && !entry.is_symlink(error) && entry.is_directory(error))
            decided.push_back(entry.path());
    }
    return decided;
}

}  // namespace

bool DecidedImportWaits(const fs::path& folder) { return !DecidedImportsIn(folder).empty(); }

std::string FinishDecidedImports(const fs::path& folder)
{
    for (const fs::path& decided : DecidedImportsIn(folder)) {
        if (std::string failure = FinishDecided(decided, folder); !failure.empty())
            return failure;
    }
    return {};
}
