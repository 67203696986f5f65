// The five faces as the Desk paints them: a square in the face's colour (the
// program's colours) with the face's own mark, so that the moods can be told
// apart without colour too: Depressed a triangle pointing down, Bad a bar,
// Neutral a ring, Good a plus, Happy a triangle pointing up. A mood outside
// the faces (a damaged file) is a cross on red.
#pragma once

#include <windows.h>

#include <optional>

#include "store/diary_format.h"

COLORREF FaceColour(std::optional<Mood> face);

// The brushes and pens of the squares, made once for a whole picture.
class MoodSquares {
public:
    MoodSquares();
    ~MoodSquares();
    MoodSquares(const MoodSquares&) = delete;
    MoodSquares& operator=(const MoodSquares&) = delete;

    // Fills `square` with the face's colour, outlines it and draws its mark inside.
    void Paint(HDC dc, const RECT& square, std::optional<Mood> face) const;

private:
    static constexpr int kFills = 6;  // the five faces, then none
    HBRUSH fills[kFills];
    HBRUSH outline;
    HBRUSH darkInk;
    HBRUSH lightInk;
    HPEN darkPen;
    HPEN lightPen;
};
