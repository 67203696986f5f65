// A control that paints itself through a function drawing into a device
// context of a given size (so that a test draws the same into a bitmap and
// reads its pixels), takes the focus by Tab, and hands its keys and clicks to
// its page.
#pragma once

#include <windows.h>

#include <functional>

// The class to name in CreateWindow (DeskPage::AddLabelled).
constexpr const char* kPaintedViewClass = "TarnwellDeskPicture";
bool RegisterPaintedView();

struct PaintedViewHandlers {
    std::function<void(HDC dc, SIZE size, bool focused)> paint;
    // Arrow keys, Home, End, Page Up and Down and Enter: true when used.
    std::function<bool(WPARAM key)> key;
    std::function<void(POINT at)> click;  // in the view's client coordinates
};

// From now on `view` (of kPaintedViewClass) paints and answers through these.
void SetPaintedViewHandlers(HWND view, PaintedViewHandlers handlers);
