#include "app/sealed_start.h"

#include <windows.h>

#include <cstdio>
#include <string>

#include "dialogs/passphrase_dialog.h"
#include "store/diary_store.h"
#include "store/sealed_diary.h"
#include "store/system_seams.h"

namespace {

// Lives until the process ends; its destructor wipes it.
DiaryKey& KeyOfTheRun()
{
    static DiaryKey key;
    return key;
}

const char* WhyNotOpened(KeyFileOutcome outcome)
{
    return outcome == KeyFileOutcome::CannotDerive
               ? "There is not enough memory to open the sealed diary."
               : "The key file TARNWLK.DAT is damaged: the sealed diary cannot be opened.";
}

}  // namespace

bool OpenSealedDiaryAtStart()
{
    switch (theDiary.Sealing()) {
    case SealedDiary::State::Plain:
    case SealedDiary::State::Open:
        return true;
    case SealedDiary::State::Damaged:
        ShowSystemMessage(
            "The sealed diary's data file TARNWLE.DAT is damaged: it cannot be opened.");
        return false;
    case SealedDiary::State::Locked:
        break;
    }
    std::string keyFile;
    if (!ReadKeyFileHere(keyFile)) {
        ShowSystemMessage(
            "This diary is sealed, but its key file TARNWLK.DAT is missing: "
            "without it the diary cannot be opened.");
        return false;
    }
    PassphraseRequest request{&keyFile, &KeyOfTheRun()};
    const INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "PASSPHRASE_DIALOG", nullptr,
                                           PassphraseDlgProc, reinterpret_cast<LPARAM>(&request));
    if (answer == IDABORT)
        ShowSystemMessage(WhyNotOpened(request.outcome));
    if (answer != IDOK)
        return false;
    UseDiaryKey(&KeyOfTheRun());
    theDiary.Reopen();
    if (theDiary.Sealing() != SealedDiary::State::Open) {
        ShowSystemMessage("The key file TARNWLK.DAT belongs to another diary than TARNWLE.DAT.");
        return false;
    }
    return true;
}
