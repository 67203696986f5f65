// The About box (ABOUT_BOX): the picture, two contact lines and the five mood
// faces drawn in turn beside the picture.
#include "dialogs/dialogs.h"

#include "dialogs/mood_face.h"
#include "res/resource.h"
#include "store/diary_format.h"
#include "toolkit/dialog_buttons.h"

int32_t aboutFrame = -2;

namespace {

constexpr UINT_PTR kFaceTimer = 0;
constexpr UINT kFaceIntervalMs = 400;
constexpr int kFaceX = 10;
constexpr int kFaceY = 5;
constexpr Mood kLowestMood = -2;
constexpr Mood kHighestMood = 2;
// The picture's place in ABOUT_BOX, in dialog units.
constexpr RECT kPicturePlace{44, 4, 44 + 136, 4 + 125};

// A bitmap static takes its bitmap's size, which fills the place at 96 DPI only:
// at a larger DPI the picture is stretched over its place, as the dialog grows.
void FitPictureToItsPlace(HWND dialog)
{
    HWND picture = GetDlgItem(dialog, IDC_ABOUT_PICTURE);
    RECT place = kPicturePlace;
    MapDialogRect(dialog, &place);
    SetWindowLongPtrA(picture, GWL_STYLE,
                      GetWindowLongPtrA(picture, GWL_STYLE) | SS_REALSIZECONTROL);
    SetWindowPos(picture, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL InitAboutBox(HWND dialog)
{
    FitPictureToItsPlace(dialog);
    SetTimer(dialog, kFaceTimer, kFaceIntervalMs, nullptr);
    return FALSE;
}

void DrawNextFace(HWND dialog)
{
    DrawMoodFace(dialog, aboutFrame, kFaceX, kFaceY);
    if (++aboutFrame > kHighestMood)
        aboutFrame = kLowestMood;
}

BOOL CloseAboutBox(HWND dialog)
{
    EndDialog(dialog, IDOK);
    KillTimer(dialog, kFaceTimer);
    return TRUE;
}

// Only OK ends the box; Escape and the close box (IDCANCEL) do nothing.
BOOL OnAboutCommand(HWND dialog, int id)
{
    static const toolkit::DialogButtons buttons = {CloseAboutBox, toolkit::KeepDialogOpen};
    return toolkit::OnDialogButton(dialog, id, buttons);
}

}  // namespace

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        return InitAboutBox(dialog);
    case WM_TIMER:
        DrawNextFace(dialog);
        return FALSE;
    case WM_COMMAND:
        return OnAboutCommand(dialog, LOWORD(wParam));
    default:
        return FALSE;
    }
}
