#include "pictures/icon_art.h"

#include "pictures/icon_drawing.h"

namespace {

constexpr Rgb black{0, 0, 0};
constexpr Rgb white{255, 255, 255};
constexpr Rgb yellow{255, 255, 0};
constexpr Rgb magenta{255, 0, 255};

// K outline, F face fill, W teeth. Rows 0-9 (outline, closed eyes, nose) are
// shared by every face; only the mouth rows 10-15 differ.
std::vector<std::string> Face(const std::vector<std::string>& mouthRows)
{
    std::vector<std::string> rows = {
        ".....KKKKKK.....", "...KKFFFFFFKK...", "..KFFFFFFFFFFK..", ".KFFFFFFFFFFFFK.",
        ".KFFFFFFFFFFFFK.", "KFFKFFKFFKFFKFFK", "KFFFKKFFFFKKFFFK", "KFFFFFFKFFFFFFFK",
        "KFFFFFFKKFFFFFFK", "KFFFFFFFFFFFFFFK",
    };
    rows.insert(rows.end(), mouthRows.begin(), mouthRows.end());
    return rows;
}

const std::vector<std::string> frown = {
    "KFFFFKKKKKKFFFFK", ".KFFKFFFFFFKFFK.", ".KFKFFFFFFFFKFK.",
    "..KFFFFFFFFFFK..", "...KKFFFFFFKK...", ".....KKKKKK.....",
};

const std::vector<std::string> straightMouth = {
    "KFFFFFFFFFFFFFFK", ".KFFKKKKKKKKFFK.", ".KFFFFFFFFFFFFK.",
    "..KFFFFFFFFFFK..", "...KKFFFFFFKK...", ".....KKKKKK.....",
};

const std::vector<std::string> smile = {
    "KFFKFFFFFFFFKFFK", ".KFFKFFFFFFKFFK.", ".KFFFKKKKKKFFFK.",
    "..KFFFFFFFFFFK..", "...KKFFFFFFKK...", ".....KKKKKK.....",
};

const std::vector<std::string> toothyGrin = {
    "KFFKKKKKKKKKKFFK", ".KFKWWKWWKWWKFK.", ".KFFKWWWWWWKFFK.",
    "..KFFKKKKKKFFK..", "...KKFFFFFFKK...", ".....KKKKKK.....",
};

// The sizes of the 32-bit images every icon holds beside its 16-colour one.
constexpr int trueColourSides[] = {16, 32, 48};

IconArt FaceIcon(const char* fileName, const std::vector<std::string>& mouthRows, Mouth mouth,
                 Rgb fill)
{
    IconArt art{fileName, Face(mouthRows), {{'K', black}, {'F', fill}, {'W', white}}, {}};
    for (int side : trueColourSides)
        art.trueColour.push_back(DrawFace(side, mouth, fill));
    return art;
}

// The pixel art in 32-bit colour, pixel for pixel: at 16 x 16 a drawing scaled
// down blurs the letters.
RgbaSquare FromPixelArt(const IconArt& art)
{
    RgbaSquare square(static_cast<int>(art.rows.size()));
    for (int y = 0; y < square.side(); ++y)
        for (int x = 0; x < square.side(); ++x) {
            const char letter = art.rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            for (const PaletteLetter& entry : art.legend)
                if (entry.letter == letter)
                    square.set(x, y,
                               Rgba{entry.colour.red, entry.colour.green, entry.colour.blue, 255});
        }
    return square;
}

// "TW" above a zigzag like a small graph, on a ground with no transparency.
// Beside the faces' sizes it has a 256 x 256 image for Explorer's large views.
IconArt ApplicationIcon()
{
    IconArt art{"tarnwell.ico",
                {
                    "YYYYYYYYYYYYYYYY",
                    "YKKKKKYKYYYYYKYY",
                    "YYYKYYYKYYYYYKYY",
                    "YYYKYYYKYYYYYKYY",
                    "YYYKYYYKYYKYYKYY",
                    "YYYKYYYKYYKYYKYY",
                    "YYYKYYYKYKYKYKYY",
                    "YYYKYYYYKYYYKYYY",
                    "YYYYYYYYYYYYYYYY",
                    "YYYYYYYYYYYYYYYY",
                    "YYYYYYYYYYMYYYMM",
                    "YYYMYYYYYMMMYMMM",
                    "YYMMMYYYMMYMMMYY",
                    "YMMYMMYMMYYYMYYY",
                    "MMYYYMMMYYYYYYYY",
                    "MYYYYYMYYYYYYYYY",
                },
                {{'K', black}, {'Y', yellow}, {'M', magenta}},
                {}};
    art.trueColour.push_back(FromPixelArt(art));
    for (int side : {32, 48, 256})
        art.trueColour.push_back(DrawApplicationIcon(side));
    return art;
}

}  // namespace

std::vector<IconArt> AllIconArt()
{
    return {
        FaceIcon("mood_m2.ico", frown, Mouth::Frown, FaceColour(-2)),
        FaceIcon("mood_m1.ico", frown, Mouth::Frown, FaceColour(-1)),
        FaceIcon("mood_0.ico", straightMouth, Mouth::Straight, FaceColour(0)),
        FaceIcon("mood_p1.ico", smile, Mouth::Smile, FaceColour(1)),
        FaceIcon("mood_p2.ico", toothyGrin, Mouth::ToothyGrin, FaceColour(2)),
        ApplicationIcon(),
    };
}
