#include "dialogs/mood_face.h"

#include "res/resource.h"

void DrawMoodFace(HWND window, Mood mood, int x, int y)
{
    HDC dc = GetDC(window);
    if (HICON face = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MOOD_0 + mood)))
        DrawIcon(dc, x, y, face);
    ReleaseDC(window, dc);
}
