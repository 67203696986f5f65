/*
 * Paints a small picture in code: a title over a sky gradient, and below it an open book with
 * writing on the left page and a mood graph on the right. Everything goes through Canvas::set,
 * mostly by way of FillRect, and later painting covers earlier, so the order of calls decides what
 * is in front. The sky and the title follow the canvas size, while the book and its pages use
 * fixed coordinates that must agree with each other.
 */
#include "pictures/about_picture.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr Rgb ink{40, 60, 110};
constexpr Rgb inkShadow{160, 180, 210};
constexpr Rgb cover{128, 52, 40};
constexpr Rgb coverEdge{80, 30, 24};
constexpr Rgb paper{252, 250, 240};
constexpr Rgb paperShade{225, 220, 200};
constexpr Rgb ruling{185, 200, 228};
constexpr Rgb handwriting{110, 110, 130};
constexpr Rgb ribbon{200, 40, 60};
constexpr Rgb black{0, 0, 0};

// The right and bottom edges are exclusive, so neighbouring rectangles can share a coordinate
// without overlapping, and a rectangle with right <= left paints nothing.
void FillRect(Canvas& canvas, int left, int top, int right, int bottom, Rgb colour)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            canvas.set(x, y, colour);
}

// The one-pixel border lies inside the same exclusive bounds FillRect takes, so framing a filled
// rectangle does not enlarge it.
void FrameRect(Canvas& canvas, int left, int top, int right, int bottom, Rgb colour)
{
    FillRect(canvas, left, top, right, top + 1, colour);
    FillRect(canvas, left, bottom - 1, right, bottom, colour);
    FillRect(canvas, left, top, left + 1, bottom, colour);
    FillRect(canvas, right - 1, top, right, bottom, colour);
}

// Bresenham, two pixels thick so the curve reads at a glance.
void Line(Canvas& canvas, int x0, int y0, int x1, int y1, Rgb colour)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int stepX = x0 < x1 ? 1 : -1;
    const int stepY = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        canvas.set(x0, y0, colour);
        canvas.set(x0, y0 + 1, colour);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests use the error from before either step, so one pass can move diagonally. From
        // (109,112) to (118,99), dx is 9, dy is -13 and error starts at -4; twice is -8, which
        // passes both tests, and the first move goes to (110,111).
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x0 += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y0 += stepY;
        }
    }
}

void SkyGradient(Canvas& canvas)
{
    for (int y = 0; y < canvas.height(); ++y) {
        // t runs from 0 in the top row to 255 in the bottom one, so both end colours are met
        // exactly. The canvas must be at least two rows high, or this divides by zero.
        const int t = y * 255 / (canvas.height() - 1);
        const Rgb colour{static_cast<std::uint8_t>(200 + (250 - 200) * t / 255),
                         static_cast<std::uint8_t>(225 + (244 - 225) * t / 255),
                         static_cast<std::uint8_t>(245 + (228 - 245) * t / 255)};
        FillRect(canvas, 0, y, canvas.width(), y + 1, colour);
    }
}

// A 5 x 7 capital font holding just the letters of the name.
const std::vector<std::string>& Glyph(char letter)
{
    static const std::vector<std::string> t = {"#####", "..#..", "..#..", "..#..",
                                               "..#..", "..#..", "..#.."};
    static const std::vector<std::string> a = {".###.", "#...#", "#...#", "#####",
                                               "#...#", "#...#", "#...#"};
    static const std::vector<std::string> r = {"####.", "#...#", "#...#", "####.",
                                               "#.#..", "#..#.", "#...#"};
    static const std::vector<std::string> n = {"#...#", "##..#", "#.#.#", "#..##",
                                               "#...#", "#...#", "#...#"};
    static const std::vector<std::string> w = {"#...#", "#...#", "#...#", "#.#.#",
                                               "#.#.#", "##.##", "#...#"};
    static const std::vector<std::string> e = {"#####", "#....", "#....", "####.",
                                               "#....", "#....", "#####"};
    static const std::vector<std::string> l = {"#....", "#....", "#....", "#....",
                                               "#....", "#....", "#####"};
    static const std::vector<std::string> blank = {".....", ".....", ".....", ".....",
                                                   ".....", ".....", "....."};
    switch (letter) {
    case 'T':
        return t;
    case 'A':
        return a;
    case 'R':
        return r;
    case 'N':
        return n;
    case 'W':
        return w;
    case 'E':
        return e;
    case 'L':
        return l;
    default:
        // Any other character, a space included, still takes a full letter's width in Text. A new
        // letter in the name needs its own case here.
        return blank;
    }
}

constexpr int glyphWidth = 5;
constexpr int glyphGap = 1;

void Text(Canvas& canvas, const std::string& text, int left, int top, int scale, Rgb colour)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const std::vector<std::string>& glyph = Glyph(text[i]);
        // Each letter advances by its width plus the gap: at scale 3 that is (5 + 1) * 3 = 18
        // pixels.
        const int glyphLeft = left + static_cast<int>(i) * (glyphWidth + glyphGap) * scale;
        for (size_t row = 0; row < glyph.size(); ++row)
            for (size_t column = 0; column < glyph[row].size(); ++column)
                if (glyph[row][column] == '#')
                    FillRect(canvas, glyphLeft + static_cast<int>(column) * scale,
                             top + static_cast<int>(row) * scale,
                             glyphLeft + static_cast<int>(column + 1) * scale,
                             top + static_cast<int>(row + 1) * scale, colour);
    }
}

void Title(Canvas& canvas)
{
    const std::string name = "TARNWELL";
    const int scale = 3;
    // The gap after the last letter is taken off so that the visible letters are centred: 8 * 6 *
    // 3 - 3 = 141.
    const int width =
        static_cast<int>(name.size()) * (glyphWidth + glyphGap) * scale - glyphGap * scale;
    const int left = (canvas.width() - width) / 2;
    // The shadow goes first, two pixels right and down, so the ink covers it where they overlap.
    Text(canvas, name, left + 2, 14, scale, inkShadow);
    Text(canvas, name, left, 12, scale, ink);
}

// The pages fill rows 52 to 167 on either side of column 100. Both pages' ruling follows bookTop,
// but the graph's axis row is fixed, so moving the book means moving that too.
constexpr int bookTop = 52;
constexpr int bookBottom = 168;
constexpr int spineX = 100;

void Book(Canvas& canvas)
{
    FillRect(canvas, 14, bookTop + 4, 186, bookBottom + 8, cover);
    FrameRect(canvas, 14, bookTop + 4, 186, bookBottom + 8, coverEdge);
    // A few page edges peeking out under each page.
    for (int edge = 0; edge < 3; ++edge) {
        // Each lower edge is one pixel shorter on its outer side: the left ones start at columns
        // 19, 20 and 21 in rows 168 to 170.
        FillRect(canvas, 19 + edge, bookBottom + edge, spineX, bookBottom + edge + 1, paperShade);
        FillRect(canvas, spineX + 1, bookBottom + edge, 181 - edge, bookBottom + edge + 1,
                 paperShade);
    }
    FillRect(canvas, 20, bookTop, spineX, bookBottom, paper);
    FillRect(canvas, spineX + 1, bookTop, 180, bookBottom, paper);
    // Shade toward the spine, where the pages curve down.
    for (int x = 0; x < 6; ++x) {
        // Darkest beside the spine and lighter outwards: x = 0 gives 225, 220, 200 at columns 99
        // and 101, and x = 5 gives 245, 245, 230 at columns 94 and 106.
        const Rgb shade{static_cast<std::uint8_t>(225 + x * 4),
                        static_cast<std::uint8_t>(220 + x * 5),
                        static_cast<std::uint8_t>(200 + x * 6)};
        FillRect(canvas, spineX - 1 - x, bookTop, spineX - x, bookBottom, shade);
        FillRect(canvas, spineX + 1 + x, bookTop, spineX + 2 + x, bookBottom, shade);
    }
    FillRect(canvas, spineX, bookTop, spineX + 1, bookBottom, coverEdge);
    // The bookmark ribbon hangs out of the bottom, with a notched end.
    FillRect(canvas, 150, bookBottom, 157, 186, ribbon);
    canvas.set(153, 185, cover);
    canvas.set(153, 184, cover);
    canvas.set(152, 185, cover);
    canvas.set(154, 185, cover);
}

void WrittenPage(Canvas& canvas)
{
    // Line lengths of the "handwriting", so the page looks written in.
    static const int lineLengths[] = {60, 52, 64, 40, 58, 62, 30, 0, 56, 61, 45, 24};
    // Twelve lines nine rows apart run from row 64 to row 163; a thirteenth would fall at 172,
    // below the page.
    int y = bookTop + 12;
    for (int length : lineLengths) {
        FillRect(canvas, 26, y, 94, y + 1, ruling);
        // Nine pixels of writing alternate with a gap of three, like words. The pattern hangs on x
        // itself, so each line begins with five pixels, 28 to 32, before its first gap at 33 to
        // 35. A length of 0 leaves the ruled line empty.
        for (int x = 28; x < 28 + length && x < 94; ++x)
            if ((x / 3) % 4 != 3)
                canvas.set(x, y - 2, handwriting);
        y += 9;
    }
}

void MoodGraphPage(Canvas& canvas)
{
    static const int moods[] = {0, 1, -1, 2, 1, -2, 1, 2};
    const int axisY = 112;
    const int unit = 13;
    const int barWidth = 6;
    const int pitch = 9;
    const int firstBar = 106;

    for (int y = bookTop + 12; y < bookBottom - 4; y += 9)
        FillRect(canvas, 106, y, 174, y + 1, ruling);
    FillRect(canvas, 104, axisY, 176, axisY + 1, black);

    // The curve goes first so the bars sit on top of it and it shows between them.
    for (int i = 1; i < 8; ++i)
        Line(canvas, firstBar + (i - 1) * pitch + barWidth / 2, axisY - moods[i - 1] * unit,
             firstBar + i * pitch + barWidth / 2, axisY - moods[i] * unit, ink);
    // The count of 8 here and in the curve's loop must match the moods table. The last bar starts
    // at 106 + 7 * 9 = 169 and ends before column 175, inside the page.
    for (int i = 0; i < 8; ++i) {
        const int mood = moods[i];
        if (mood == 0)
            continue;
        const int left = firstBar + i * pitch;
        const int top = mood > 0 ? axisY - mood * unit : axisY;
        // Bars above the axis stop just short of it: mood 2 fills rows 86 to 111. Those below
        // start on the axis row, and the extra 1 makes the exclusive bottom include the row the
        // curve reaches: mood -1 fills rows 112 to 125.
        const int bottom = mood > 0 ? axisY : axisY - mood * unit + 1;
        FillRect(canvas, left, top, left + barWidth, bottom, FaceColour(mood));
        FrameRect(canvas, left, top, left + barWidth, bottom, black);
    }
}

}  // namespace

Canvas DrawAboutPicture()
{
    Canvas canvas(aboutPictureWidth, aboutPictureHeight, Rgb{255, 255, 255});
    // The sky repaints the whole canvas, so it has to come first; both page drawings need the
    // book's paper already beneath them.
    SkyGradient(canvas);
    Title(canvas);
    Book(canvas);
    WrittenPage(canvas);
    MoodGraphPage(canvas);
    return canvas;
}
