#include "desk/mood_marks.h"

#include <algorithm>
#include <iterator>

#include "store/mood.h"

namespace {

constexpr COLORREF kNoFace = RGB(255, 0, 0);
constexpr COLORREF kOutline = RGB(48, 48, 48);
constexpr COLORREF kDarkInk = RGB(32, 32, 32);
constexpr COLORREF kLightInk = RGB(255, 255, 255);

// Light ink on Depressed's grey, dark ink on the lighter faces.
bool WantsLightInk(COLORREF fill)
{
    return (GetRValue(fill) * 30 + GetGValue(fill) * 59 + GetBValue(fill) * 11) / 100 < 110;
}

int FillIndex(std::optional<Mood> face)
{
    if (face) {
        for (std::size_t index = 0; index < std::size(kMoodFaces); ++index) {
            if (kMoodFaces[index].value == *face)
                return static_cast<int>(index);
        }
    }
    return static_cast<int>(std::size(kMoodFaces));
}

void FillBox(HDC dc, int left, int top, int right, int bottom, HBRUSH brush)
{
    const RECT box{left, top, right, bottom};
    FillRect(dc, &box, brush);
}

void Triangle(HDC dc, const RECT& inner, bool up)
{
    const int middle = (inner.left + inner.right) / 2;
    const POINT corners[3] = {
        {inner.left, up ? inner.bottom : inner.top},
        {inner.right, up ? inner.bottom : inner.top},
        {middle, up ? inner.top : inner.bottom},
    };
    Polygon(dc, corners, 3);
}

}  // namespace

COLORREF FaceColour(std::optional<Mood> face)
{
    const MoodFace* found = face ? FindMoodFace(*face) : nullptr;
    return found ? RGB(found->red, found->green, found->blue) : kNoFace;
}

MoodSquares::MoodSquares()
    : outline(CreateSolidBrush(kOutline)),
      darkInk(CreateSolidBrush(kDarkInk)),
      lightInk(CreateSolidBrush(kLightInk)),
      darkPen(CreatePen(PS_SOLID, 1, kDarkInk)),
      lightPen(CreatePen(PS_SOLID, 1, kLightInk))
{
    for (int index = 0; index < kFills; ++index)
        fills[index] =
            CreateSolidBrush(index < kFills - 1 ? FaceColour(kMoodFaces[index].value) : kNoFace);
}

MoodSquares::~MoodSquares()
{
    for (HBRUSH fill : fills)
        DeleteObject(fill);
    for (HGDIOBJ made : {static_cast<HGDIOBJ>(outline), static_cast<HGDIOBJ>(darkInk),
                         static_cast<HGDIOBJ>(lightInk), static_cast<HGDIOBJ>(darkPen),
                         static_cast<HGDIOBJ>(lightPen)})
        DeleteObject(made);
}

void MoodSquares::Paint(HDC dc, const RECT& square, std::optional<Mood> face) const
{
    const int index = FillIndex(face);
    FillRect(dc, &square, fills[index]);
    FrameRect(dc, &square, outline);
    const int side = std::min(square.right - square.left, square.bottom - square.top);
    const int inset = std::max(2, side / 4);
    const RECT inner{square.left + inset, square.top + inset, square.right - inset,
                     square.bottom - inset};
    if (inner.right - inner.left < 2 || inner.bottom - inner.top < 2)
        return;
    const bool light = WantsLightInk(FaceColour(index < kFills - 1 ? face : std::nullopt));
    HBRUSH ink = light ? lightInk : darkInk;
    const HGDIOBJ oldPen = SelectObject(dc, light ? lightPen : darkPen);
    const HGDIOBJ oldBrush = SelectObject(dc, ink);
    const int stroke = std::max(1, side / 7);
    const int middleX = (inner.left + inner.right - stroke) / 2;
    const int middleY = (inner.top + inner.bottom - stroke) / 2;
    switch (index < kFills - 1 ? *face : 99) {
    case -2:
        Triangle(dc, inner, false);
        break;
    case -1:
        FillBox(dc, inner.left, middleY, inner.right, middleY + stroke, ink);
        break;
    case 0:  // a ring: a disc of ink with a disc of the face's colour inside
        SelectObject(dc, GetStockObject(NULL_PEN));
        Ellipse(dc, inner.left, inner.top, inner.right + 1, inner.bottom + 1);
        SelectObject(dc, fills[index]);
        Ellipse(dc, inner.left + stroke, inner.top + stroke, inner.right - stroke + 1,
                inner.bottom - stroke + 1);
        break;
    case 1:
        FillBox(dc, inner.left, middleY, inner.right, middleY + stroke, ink);
        FillBox(dc, middleX, inner.top, middleX + stroke, inner.bottom, ink);
        break;
    case 2:
        Triangle(dc, inner, true);
        break;
    default:  // a cross: a mood without a face
        for (int along = 0; along + stroke <= inner.right - inner.left; ++along) {
            FillBox(dc, inner.left + along, inner.top + along, inner.left + along + stroke,
                    inner.top + along + stroke, ink);
            FillBox(dc, inner.right - along - stroke, inner.top + along, inner.right - along,
                    inner.top + along + stroke, ink);
        }
        break;
    }
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
}
