/*
 * Reads drawn pixels back as COLORREF values, either from the screen into a grid or from a bitmap
 * that drawing code has painted into. Both ways go through the same 32-bit top-down DIB section,
 * so pixel (x, y) lies at y * width + x in its memory and needs its bytes reordered. GDI may hold
 * drawing back in a batch, so the batch is flushed before the bits are read.
 */
#include "tests/gui_support/pixels.h"

namespace gui_test {
namespace {

// A DIB pixel is 0x00RRGGBB and a COLORREF 0x00BBGGRR: 0x00FF8000 becomes RGB(255, 128, 0). The
// top byte is dropped, so results compare equal to RGB() values.
COLORREF FromBgra(DWORD value)
{
    return RGB((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

HBITMAP CreateTopDownBitmap(HDC dc, int width, int height, void** bits)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory; with a positive one every y would count
    // from the bottom.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

COLORREF PixelGrid::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CLR_INVALID;
    return pixels[static_cast<size_t>(y) * width + x];
}

PixelGrid ReadClientPixels(HWND hwnd)
{
    PixelGrid grid;
    RECT client{};
    if (!GetClientRect(hwnd, &client) || client.right <= 0 || client.bottom <= 0)
        return grid;
    // Without RDW_INVALIDATE this paints what is already marked invalid, child windows included,
    // and returns after that painting.
    RedrawWindow(hwnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    GdiFlush();
    // Wine hands a window's drawing to the screen only while the thread looks at its
    // queue, and at most every few dozen milliseconds.
    for (DWORD start = GetTickCount(); GetTickCount() - start < 80;) {
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(10);
    }
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateTopDownBitmap(screen, client.right, client.bottom, &bits);
    if (bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, client.right, client.bottom, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        grid.width = client.right;
        grid.height = client.bottom;
        const auto* values = static_cast<const DWORD*>(bits);
        grid.pixels.reserve(static_cast<size_t>(grid.width) * grid.height);
        for (int index = 0; index < grid.width * grid.height; ++index)
            grid.pixels.push_back(FromBgra(values[index]));
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first.
        SelectObject(memory, previous);
    }
    if (bitmap)
        DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return grid;
}

MemoryCanvas::MemoryCanvas(int width, int height, COLORREF fill)
    : width_(width),
      height_(height),
      dc_(CreateCompatibleDC(nullptr)),
      bitmap_(nullptr),
      previous_(nullptr),
      bits_(nullptr)
{
    void* bits = nullptr;
    bitmap_ = CreateTopDownBitmap(dc_, width, height, &bits);
    bits_ = static_cast<const DWORD*>(bits);
    previous_ = SelectObject(dc_, bitmap_);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
}

MemoryCanvas::~MemoryCanvas()
{
    SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

COLORREF MemoryCanvas::Pixel(int x, int y) const
{
    // A failed bitmap leaves bits_ null, and a pixel then reads as CLR_INVALID, which no RGB()
    // colour equals.
    if (!bits_ || x < 0 || y < 0 || x >= width_ || y >= height_)
        return CLR_INVALID;
    GdiFlush();
    return FromBgra(bits_[static_cast<size_t>(y) * width_ + x]);
}

int MemoryCanvas::CountColour(COLORREF colour, int left, int top, int right, int bottom) const
{
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Pixel(x, y) == colour)
                ++count;
    return count;
}

}  // namespace gui_test
