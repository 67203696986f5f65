#include "dialogs/mood_face.h"

#include "store/mood.h"

void DrawMoodFace(HWND window, Mood mood, int x, int y)
{
    const MoodFace* face = FindMoodFace(mood);
    if (!face)
        return;
    HDC dc = GetDC(window);
    if (HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(face->iconId)))
        DrawIcon(dc, x, y, icon);
    ReleaseDC(window, dc);
}
