#include "desk/sealed_opening.h"

#include <windows.h>

#include <string>

#include "desk/store_access.h"
#include "dialogs/passphrase_dialog.h"
#include "store/diary_store.h"
#include "store/sealed_diary.h"
#include "tool/entries/store_session.h"

namespace {

void Tell(const char* text) { MessageBoxA(nullptr, text, "Tarnwell Desk", MB_OK | MB_ICONERROR); }

}  // namespace

DiaryKey& DeskDiaryKey()
{
    static DiaryKey key;
    return key;
}

bool OpenSealedDiaryOfTheDesk()
{
    if (!SealedDiaryHere())
        return true;  // plain, or no diary here (the pages say so)
    std::string keyFile;
    if (!ReadKeyFileHere(keyFile)) {
        Tell(
            "This diary is sealed, but its key file TARNWLK.DAT is missing: without it the diary "
            "cannot be "
            "opened.");
        return false;
    }
    PassphraseRequest request{&keyFile, &DeskDiaryKey()};
    const INT_PTR answer = DialogBoxParamA(GetModuleHandleA(nullptr), "PASSPHRASE_DIALOG", nullptr,
                                           PassphraseDlgProc, reinterpret_cast<LPARAM>(&request));
    if (answer == IDABORT)
        Tell(request.outcome == KeyFileOutcome::CannotDerive
                 ? "There is not enough memory to open the sealed diary."
                 : "The key file TARNWLK.DAT is damaged: the sealed diary cannot be opened.");
    if (answer != IDOK)
        return false;
    UseDiaryKey(&DeskDiaryKey());
    const StoreSession store;
    OpenStoreHere();
    switch (theDiary.Sealing()) {
    case SealedDiary::State::Plain:
    case SealedDiary::State::Open:
        return true;
    case SealedDiary::State::Damaged:
        Tell("The sealed diary's data file TARNWLE.DAT is damaged: it cannot be opened.");
        return false;
    case SealedDiary::State::Locked:
        break;
    }
    Tell("The key file TARNWLK.DAT belongs to another diary than TARNWLE.DAT.");
    return false;
    return true;
}
