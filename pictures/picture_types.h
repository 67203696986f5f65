// Plain pixel types shared by the picture generator's parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "store/mood.h"

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// The colour of a mood's face, which the graph's bars share.
inline Rgb FaceColour(Mood mood)
{
    const MoodFace* face = FindMoodFace(mood);
    return face ? Rgb{face->red, face->green, face->blue} : Rgb{0, 0, 0};
}

// One letter of an icon's pixel art and the colour it stands for.
struct PaletteLetter {
    char letter;
    Rgb colour;
};

// A square 32-bit picture with straight (not premultiplied) alpha, top row first.
struct Rgba {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
    std::uint8_t alpha;
};

class RgbaSquare {
public:
    explicit RgbaSquare(int side)
        : side_(side), pixels_(static_cast<size_t>(side) * static_cast<size_t>(side))
    {}

    int side() const { return side_; }
    void set(int x, int y, Rgba colour) { pixels_[Index(x, y)] = colour; }
    Rgba at(int x, int y) const { return pixels_[Index(x, y)]; }

private:
    size_t Index(int x, int y) const
    {
        return static_cast<size_t>(y) * static_cast<size_t>(side_) + static_cast<size_t>(x);
    }

    int side_;
    std::vector<Rgba> pixels_;
};

// An icon: its 16 x 16, 16-colour image drawn as 16 rows of 16 letters ('.' is
// the transparent ground), then the same picture in 32-bit colour with alpha
// at each size of trueColour, smallest first.
struct IconArt {
    std::string fileName;
    std::vector<std::string> rows;
    std::vector<PaletteLetter> legend;
    std::vector<RgbaSquare> trueColour;
};

// A 24-bit picture, top row first.
class Canvas {
public:
    Canvas(int width, int height, Rgb fill)
        : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height, fill)
    {}

    int width() const { return width_; }
    int height() const { return height_; }

    // Points outside the picture are ignored, so drawing code need not clip.
    void set(int x, int y, Rgb colour)
    {
        if (x >= 0 && y >= 0 && x < width_ && y < height_)
            pixels_[static_cast<size_t>(y) * width_ + x] = colour;
    }
    Rgb at(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

private:
    int width_;
    int height_;
    std::vector<Rgb> pixels_;
};
