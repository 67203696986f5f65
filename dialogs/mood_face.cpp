#include "dialogs/mood_face.h"

#include "res/resource.h"
#include "store/mood.h"

namespace {

// The icon of each face in the program's resources, in kMoodFaces' order.
constexpr int kFaceIcons[] = {IDI_MOOD_M2, IDI_MOOD_M1, IDI_MOOD_0, IDI_MOOD_P1, IDI_MOOD_P2};
static_assert(sizeof kFaceIcons / sizeof kFaceIcons[0] == sizeof kMoodFaces / sizeof kMoodFaces[0],
              "one icon for each face");

}  // namespace

void DrawMoodFace(HWND window, Mood mood, int x, int y)
{
    const MoodFace* face = FindMoodFace(mood);
    if (!face)
        return;
    const int iconId = kFaceIcons[face - kMoodFaces];
    HDC dc = GetDC(window);
    if (HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(iconId)))
        DrawIcon(dc, x, y, icon);
    ReleaseDC(window, dc);
}
