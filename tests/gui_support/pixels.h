// Reading back what was drawn: from a window on the screen or from a memory bitmap.
#pragma once

#include <windows.h>

#include <vector>

namespace gui_test {

struct PixelGrid {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;  // row by row, top row first
    // CLR_INVALID outside the grid.
    COLORREF At(int x, int y) const;
};

// The window's client area as it is on the screen (repainted first). The window must be
// visible and uncovered; another process's window works too.
PixelGrid ReadClientPixels(HWND hwnd);

// A 32-bit bitmap selected into a memory DC, for drawing code that takes a DC.
class MemoryCanvas {
public:
    MemoryCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255));
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    HDC dc() const { return dc_; }
    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF Pixel(int x, int y) const;  // CLR_INVALID outside
    // Number of pixels of exactly that colour within [left, right) x [top, bottom).
    int CountColour(COLORREF colour, int left, int top, int right, int bottom) const;

private:
    int width_;
    int height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    const DWORD* bits_;
};

}  // namespace gui_test
