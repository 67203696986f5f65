#include "graph/graph_drawing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "store/mood.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kStartingBrushColour = RGB(92, 92, 92);
constexpr int kPixelsPerMoodStep = 30;
constexpr int kBarSlotsAcross = 32;  // bar k stands in slot k; slots 0 and 31 stay free
constexpr int kMoodLineStartX = 18;
constexpr int kNeutralBoxHalfHeight = 5;

// A damaged data file may hold any mood. Rows further than this outside the client
// area look the same on screen, and staying inside it keeps 30 * mood from
// overflowing and the coordinates well within what GDI draws.
constexpr std::int64_t kOffscreenMargin = 30000;

// The colour of a mood's bar, the same as its face; false for moods without one.
bool MoodColour(Mood mood, COLORREF& colour)
{
    const MoodFace* face = FindMoodFace(mood);
    if (face)
        colour = RGB(face->red, face->green, face->blue);
    return face != nullptr;
}

// The row h/2 - 30 * mood, where the bar of that mood ends and the mood line meets it.
int MoodRow(std::int32_t height, Mood mood)
{
    const std::int64_t row = std::int64_t{height / 2} - std::int64_t{kPixelsPerMoodStep} * mood;
    return static_cast<int>(
        std::clamp<std::int64_t>(row, -kOffscreenMargin, std::int64_t{height} + kOffscreenMargin));
}

// Copies as much of text as fits, always zero-terminated.
template <std::size_t N>
void CopyTruncated(char (&line)[N], const char* text)
{
    const std::size_t length = std::min(std::strlen(text), N - 1);
    std::memcpy(line, text, length);
    line[length] = '\0';
}

// barBrush: the brush of the latest bar whose mood has a colour, still selected
// when this returns; the one each new brush replaces is deleted once deselected.
void DrawBars(CDC& dc, std::int32_t width, std::int32_t height, std::int32_t barCount,
              const std::int32_t barMoods[kMaxBars + 1], CPen& outlinePen, CPen& linePen,
              std::unique_ptr<CBrush>& barBrush)
{
    const int axisRow = height / 2;
    const int barWidth = width / kBarSlotsAcross;
    const int bars = std::min<std::int32_t>(barCount, kMaxBars);
    for (int k = 1; k <= bars; ++k) {
        const Mood mood = barMoods[k];
        const int left = static_cast<int>(std::int64_t{k} * width / kBarSlotsAcross);
        const int right = left + barWidth;
        const int moodRow = MoodRow(height, mood);

        COLORREF colour;
        if (MoodColour(mood, colour)) {
            auto brush = std::make_unique<CBrush>(colour);
            if (dc.SelectObject(brush.get()))
                barBrush = std::move(brush);
        }
        dc.SelectObject(&outlinePen);
        if (mood != 0)
            dc.Rectangle(left, moodRow, right, axisRow);
        else
            dc.Rectangle(left, axisRow - kNeutralBoxHalfHeight, right,
                         axisRow + kNeutralBoxHalfHeight);

        dc.SelectObject(&linePen);
        dc.LineTo(left + barWidth - barWidth / 2, moodRow);
    }
}

}  // namespace

void DrawGraph(CDC& dc, std::int32_t width, std::int32_t height, std::int32_t& barCount,
               std::int32_t barMoods[kMaxBars + 1])
{
    const int axisRow = height / 2;
    // What the device context held before, selected back at the end so that every
    // object of this paint can be deleted.
    HGDIOBJ originalPen = GetCurrentObject(dc, OBJ_PEN);
    HGDIOBJ originalBrush = GetCurrentObject(dc, OBJ_BRUSH);

    CPen outlinePen;
    outlinePen.Attach(CreatePen(PS_SOLID, 1, kBlack));
    CPen linePen;
    linePen.Attach(CreatePen(PS_SOLID, 2, kBlack));

    dc.SetBkMode(TRANSPARENT);
    dc.SetMapMode(MM_TEXT);

    dc.MoveTo(1, axisRow);
    dc.SelectObject(&outlinePen);
    dc.LineTo(width - 1, axisRow);
    dc.MoveTo(kMoodLineStartX, axisRow);

    CBrush startingBrush(kStartingBrushColour);
    dc.SelectObject(&startingBrush);

    std::unique_ptr<CBrush> barBrush;

    const int diaryEmpty = UpdateMoodStatistics(barCount, barMoods);

    std::snprintf(dateLine, sizeof dateLine, "Hello %.29s!", theSettings.userName);
    // From a million entries on the count line no longer fits timeLine: draw it
    // whole, keep as much of it there as fits.
    char countLine[64];
    std::snprintf(countLine, sizeof countLine, "There are %d entries in your diary.", entryCount);
    CopyTruncated(timeLine, countLine);

    if (diaryEmpty == 0)
        DrawBars(dc, width, height, barCount, barMoods, outlinePen, linePen, barBrush);

    dc.TextOut(1, axisRow + 55, "-2");
    dc.TextOut(1, axisRow + 25, "-1");
    dc.TextOut(1, axisRow - 35, "1");
    dc.TextOut(1, axisRow - 65, "2");
    dc.TextOut(1, 5, dateLine);
    dc.TextOut(1, 20, countLine);
    dc.TextOut(1, 35, dateRangeText);
    FormatAverageText();
    dc.TextOut(1, 50, averageText);

    dc.SelectObject(originalPen);
    dc.SelectObject(originalBrush);
    // Leaving this scope deletes the pens and the brushes, none of them selected now.
}
