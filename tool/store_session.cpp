#include "tool/store_session.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "store/diary_store.h"
#include "store/system_seams.h"
#include "tool/diary_scan.h"

namespace {

std::string storeMessage;

void KeepStoreMessage(const char* text)
{
    if (storeMessage.empty())
        storeMessage = text;
}

bool Exists(const char* name)
{
    std::error_code error;
    return std::filesystem::exists(name, error);
}

struct FilesBeforeStart {
    bool data;
    bool index;
};

// The store opens (and so creates) both files in the starting folder when the
// process starts; these two run just before and just after, in this order.
FilesBeforeStart NoteFilesBeforeStart()
{
    SetSystemMessage(KeepStoreMessage);
    return {Exists(kDataFile), Exists(kIndexFile)};
}

void RemoveIfCreated(const char* name, bool wasThere)
{
    std::error_code error;
    if (!wasThere && std::filesystem::file_size(name, error) == 0 && !error)
        std::filesystem::remove(name, error);
}

bool TidyAfterStart(const FilesBeforeStart& before)
{
    theDiary.CloseFiles();
    RemoveIfCreated(kDataFile, before.data);
    RemoveIfCreated(kIndexFile, before.index);
    storeMessage.clear();
    return true;
}

const FilesBeforeStart filesBeforeStart = NoteFilesBeforeStart();

}  // namespace

TWMain theDiary;

namespace {
const bool tidiedAfterStart = TidyAfterStart(filesBeforeStart);
}  // namespace

std::string OpenStoreHere()
{
    static_cast<void>(tidiedAfterStart);
    if (!Exists(kDataFile))
        return std::string(kDataFile) + ": missing";
    if (!Exists(kIndexFile))
        return std::string(kIndexFile) +
               ": missing (\"repair --write\" rebuilds it from the data file)";
    storeMessage.clear();
    theDiary.~TWMain();
    new (&theDiary) TWMain();
    // A diary the store could open for reading only still exports and sums up.
    if (!theDiary.dataFile || !theDiary.indexFile) {
        theDiary.CloseFiles();
        return storeMessage;
    }
    return {};
}
