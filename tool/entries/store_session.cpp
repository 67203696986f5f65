#include "tool/entries/store_session.h"

#include <filesystem>
#include <system_error>

#include "store/diary_lock.h"
#include "store/diary_store.h"
#include "store/system_seams.h"
#include "tool/inspect/diary_files.h"

// The tool's store opens nothing until OpenStoreHere finds a diary: a run in a
// folder without one leaves no empty diary files behind.
TWMain theDiary{TWMain::LeaveFilesClosed{}};

namespace {

std::string storeMessage;

void KeepStoreMessage(const char* text)
{
    if (storeMessage.empty())
        storeMessage = text;
}

// The tool waits once for a repair or a restore in another process, then says so.
bool GiveUpTheDiary()
{
    storeMessage = std::string(kDataFile) + ": " + kDiaryBeingReplaced;
    return false;
}

bool DiaryFileIsThere(const char* name)
{
    std::error_code error;
    return std::filesystem::exists(name, error);
}

}  // namespace

std::string OpenStoreHere()
{
    if (!DiaryFileIsThere(kDataFile))
        return NoDiaryHere();
    if (!DiaryFileIsThere(kIndexFile))
        return std::string(kIndexFile) +
               ": missing (\"repair --write\" rebuilds it from the data file)";
    // The store's messages become the tool's one-line error.
    SetSystemMessage(KeepStoreMessage);
    SetDiaryBusy(GiveUpTheDiary);
    storeMessage.clear();
    theDiary.Reopen();
    // A diary the store could open for reading only still exports and sums up.
    if (!theDiary.dataFile || !theDiary.indexFile) {
        theDiary.CloseFiles();
        return storeMessage;
    }
    return {};
}
