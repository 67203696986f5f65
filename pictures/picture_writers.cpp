/*
 * Builds ICO and BMP files as byte vectors in memory, and writes such a vector to disk as a
 * separate step. The encoders append their fields through small helpers that fix the byte order:
 * low byte first for the icon and bitmap structures, high byte first inside PNG. An icon is built
 * in two passes: each image is encoded completely, then the directory is written from the finished
 * sizes, since each entry states its image's length and offset.
 */
#include "pictures/picture_writers.h"

#include <zlib.h>

#include <cstdio>

namespace {

constexpr int iconSide = 16;
constexpr int iconColours = 16;
constexpr int bitmapInfoSize = 40;
constexpr int pngSide = 256;

// Low byte first: 0x1234 goes out as 34 12. Bits above the sixteenth are dropped.
void Put16(std::vector<unsigned char>& out, unsigned value)
{
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void Put32(std::vector<unsigned char>& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFFu);
    Put16(out, (value >> 16) & 0xFFFFu);
}

// The fields add up to the 40 bytes announced in the first one, so adding or dropping one breaks
// both formats. A positive height means the rows follow bottom-up, which is why the callers walk y
// downwards.
void PutBitmapInfo(std::vector<unsigned char>& out, int width, int height, int bits,
                   std::uint32_t imageBytes)
{
    Put32(out, bitmapInfoSize);
    Put32(out, static_cast<std::uint32_t>(width));
    Put32(out, static_cast<std::uint32_t>(height));
    Put16(out, 1);  // planes
    Put16(out, static_cast<unsigned>(bits));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 0);  // no preferred resolution
    Put32(out, 0);
    Put32(out, 0);  // all colours of the bit depth
    Put32(out, 0);
}

// Palette index 0 is black and reserved for the ground: transparent pixels
// must be 0 in the colour bits so that the AND mask leaves the screen as it is.
bool PaletteIndex(const IconArt& art, char letter, int& index)
{
    if (letter == '.') {
        index = 0;
        return true;
    }
    // Legend entry 0 becomes index 1, as 0 is taken by the ground: in a face K is 1, F is 2 and W
    // is 3. If a letter is listed twice, the first entry wins.
    for (size_t i = 0; i < art.legend.size(); ++i) {
        if (art.legend[i].letter == letter) {
            index = static_cast<int>(i) + 1;
            return true;
        }
    }
    return false;
}

}  // namespace

namespace {

// The 16-colour image of the art: colour bits, then the AND mask.
bool Encode16ColourImage(const IconArt& art, std::vector<unsigned char>& image)
{
    // Fifteen legend colours at most, because a 4-bit index has 16 values and 0 is reserved. The
    // loops below index rows and letters unchecked and rely on these size tests.
    if (art.rows.size() != iconSide || art.legend.size() > iconColours - 1)
        return false;
    for (const std::string& row : art.rows)
        if (row.size() != iconSide)
            return false;

    std::vector<unsigned char> xorBits;
    std::vector<unsigned char> andBits;
    // Rows are stored bottom-up.
    for (int y = iconSide - 1; y >= 0; --y) {
        const std::string& row = art.rows[static_cast<size_t>(y)];
        unsigned mask = 0;
        for (int x = 0; x < iconSide; x += 2) {
            int left = 0;
            int right = 0;
            if (!PaletteIndex(art, row[static_cast<size_t>(x)], left) ||
                !PaletteIndex(art, row[static_cast<size_t>(x) + 1], right))
                return false;
            // Two pixels share a byte, the left one in the high half: K then F gives 0x12. A row
            // takes 8 bytes, already a multiple of four, so it needs no padding.
            xorBits.push_back(static_cast<unsigned char>((left << 4) | right));
        }
        for (int x = 0; x < iconSide; ++x)
            if (row[static_cast<size_t>(x)] == '.')
                mask |= 0x8000u >> x;
        // The leftmost pixel is the highest bit, so ".....KKKKKK....." gives F8 1F. Two zero bytes
        // then fill the row to the four-byte boundary that bitmap rows need.
        andBits.push_back(static_cast<unsigned char>(mask >> 8));
        andBits.push_back(static_cast<unsigned char>(mask & 0xFF));
        andBits.push_back(0);
        andBits.push_back(0);
    }

    // An icon image's height counts the colour bits and the mask together.
    PutBitmapInfo(image, iconSide, 2 * iconSide, 4,
                  static_cast<std::uint32_t>(xorBits.size() + andBits.size()));
    // All 16 entries are written even for a short legend, because the header promises the full
    // palette and the pixel data is expected right after it. Unused entries stay black.
    for (int i = 0; i < iconColours; ++i) {
        Rgb colour{0, 0, 0};
        if (i > 0 && static_cast<size_t>(i) <= art.legend.size())
            colour = art.legend[static_cast<size_t>(i) - 1].colour;
        image.push_back(colour.blue);
        image.push_back(colour.green);
        image.push_back(colour.red);
        image.push_back(0);
    }
    image.insert(image.end(), xorBits.begin(), xorBits.end());
    image.insert(image.end(), andBits.begin(), andBits.end());
    return true;
}

// A 32-bit image with alpha, and an AND mask for the fully transparent pixels
// (read by systems that draw icons without alpha).
std::vector<unsigned char> EncodeTrueColourImage(const RgbaSquare& square)
{
    const int side = square.side();
    // Mask rows hold one bit a pixel, rounded up to whole 32-bit units: side 32 takes 4 bytes,
    // side 48 takes 8.
    const int maskRowBytes = (side + 31) / 32 * 4;
    std::vector<unsigned char> colourBits;
    std::vector<unsigned char> andBits;
    for (int y = side - 1; y >= 0; --y) {
        std::vector<unsigned char> maskRow(static_cast<size_t>(maskRowBytes), 0);
        for (int x = 0; x < side; ++x) {
            const Rgba pixel = square.at(x, y);
            colourBits.push_back(pixel.blue);
            colourBits.push_back(pixel.green);
            colourBits.push_back(pixel.red);
            colourBits.push_back(pixel.alpha);
            // Only alpha 0 sets a mask bit; half-covered edge pixels count as opaque here. Pixel
            // 10 sets 0x20 in byte 1.
            if (pixel.alpha == 0)
                maskRow[static_cast<size_t>(x / 8)] |= static_cast<unsigned char>(0x80u >> (x % 8));
        }
        andBits.insert(andBits.end(), maskRow.begin(), maskRow.end());
    }
    std::vector<unsigned char> image;
    PutBitmapInfo(image, side, 2 * side, 32,
                  static_cast<std::uint32_t>(colourBits.size() + andBits.size()));
    image.insert(image.end(), colourBits.begin(), colourBits.end());
    image.insert(image.end(), andBits.begin(), andBits.end());
    return image;
}

void PutBig32(std::vector<unsigned char>& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

void PutPngChunk(std::vector<unsigned char>& out, const char* type,
                 const std::vector<unsigned char>& data)
{
    // The length counts the data alone, while the checksum covers the type letters and the data
    // but not the length. An empty chunk such as IEND therefore still has a checksum, taken over
    // its four letters.
    PutBig32(out, static_cast<std::uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
    PutBig32(out, static_cast<std::uint32_t>(crc));
}

// A PNG file of the square: 8-bit RGBA, no filters, one IDAT chunk. Explorer's
// large views read the 256 x 256 image of an icon in this form.
bool EncodePng(const RgbaSquare& square, std::vector<unsigned char>& out)
{
    const auto side = static_cast<std::uint32_t>(square.side());
    std::vector<unsigned char> rows;
    for (int y = 0; y < square.side(); ++y) {
        rows.push_back(0);  // filter type None
        for (int x = 0; x < square.side(); ++x) {
            const Rgba pixel = square.at(x, y);
            rows.insert(rows.end(), {pixel.red, pixel.green, pixel.blue, pixel.alpha});
        }
    }
    // The generator is built natively only, where zlib's lengths are size_t's.
    std::vector<unsigned char> compressed(compressBound(rows.size()));
    // Goes in as the buffer's capacity and comes back as the bytes really used, hence the resize
    // afterwards.
    uLongf compressedSize = compressed.size();
    if (compress2(compressed.data(), &compressedSize, rows.data(), rows.size(),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    compressed.resize(compressedSize);

    std::vector<unsigned char> header;
    PutBig32(header, side);
    PutBig32(header, side);
    header.insert(header.end(),
                  {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filters, no interlace
    out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutPngChunk(out, "IHDR", header);
    PutPngChunk(out, "IDAT", compressed);
    PutPngChunk(out, "IEND", {});
    return true;
}

}  // namespace

bool EncodeIcon(const IconArt& art, std::vector<unsigned char>& out)
{
    struct Image {
        int side;
        int colours;
        int bits;
        std::vector<unsigned char> bytes;
    };
    std::vector<Image> images(1, Image{iconSide, iconColours, 4, {}});
    if (!Encode16ColourImage(art, images[0].bytes))
        return false;
    for (const RgbaSquare& square : art.trueColour) {
        // This test must come before the range check below, which refuses 256 along with anything
        // larger.
        if (square.side() == pngSide) {
            images.push_back(Image{square.side(), 0, 32, {}});
            if (!EncodePng(square, images.back().bytes))
                return false;
            continue;
        }
        if (square.side() < 1 || square.side() >= pngSide)
            return false;
        images.push_back(Image{square.side(), 0, 32, EncodeTrueColourImage(square)});
    }

    // Nothing can fail from here on, so a refused icon leaves the caller's vector untouched.
    out.clear();
    Put16(out, 0);  // icon directory: reserved, type icon, the number of images
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(images.size()));
    // The first image follows the 6-byte header and the 16-byte entries. With four images it
    // starts at 70, and as the 16-colour image takes 296 bytes, the second starts at 366.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (const Image& image : images) {
        // A side of 256 is written as 0: the directory has one byte for it.
        out.push_back(static_cast<unsigned char>(image.side & 0xFF));
        out.push_back(static_cast<unsigned char>(image.side & 0xFF));
        out.push_back(static_cast<unsigned char>(image.colours));
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, static_cast<unsigned>(image.bits));
        Put32(out, static_cast<std::uint32_t>(image.bytes.size()));
        Put32(out, offset);
        offset += static_cast<std::uint32_t>(image.bytes.size());
    }
    // The same order as the directory loop, or the offsets would point at the wrong images.
    for (const Image& image : images)
        out.insert(out.end(), image.bytes.begin(), image.bytes.end());
    return true;
}

std::vector<unsigned char> EncodeBitmap24(const Canvas& canvas)
{
    // Rows are padded to a multiple of four bytes: 5 pixels need 15 bytes and take 16.
    const int rowBytes = (canvas.width() * 3 + 3) / 4 * 4;
    const std::uint32_t imageBytes = static_cast<std::uint32_t>(rowBytes) * canvas.height();
    const std::uint32_t headerBytes = 14 + bitmapInfoSize;

    std::vector<unsigned char> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, headerBytes + imageBytes);
    Put32(out, 0);  // reserved
    Put32(out, headerBytes);
    PutBitmapInfo(out, canvas.width(), canvas.height(), 24, imageBytes);
    for (int y = canvas.height() - 1; y >= 0; --y) {
        for (int x = 0; x < canvas.width(); ++x) {
            const Rgb colour = canvas.at(x, y);
            out.push_back(colour.blue);
            out.push_back(colour.green);
            out.push_back(colour.red);
        }
        for (int pad = canvas.width() * 3; pad < rowBytes; ++pad)
            out.push_back(0);
    }
    return out;
}

bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show up only here. The file is closed
    // even after a short write, and a failed write can leave a partial file behind.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}
