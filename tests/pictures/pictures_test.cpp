// Runs the picture generator and reads its files back with a reader of their
// own, so a fault in the encoder cannot hide behind the same fault here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// A file that cannot be opened reads as empty, so a caller has to check for content before it
// compares two files.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian, as icon and bitmap files store their numbers: the bytes 10 01 give 0x0110, or
// 272. Reading through at() makes a truncated file throw and fail the test instead of yielding
// stray memory.
unsigned Get16(const Bytes& bytes, size_t at) { return bytes.at(at) | bytes.at(at + 1) << 8; }
std::int32_t Get32(const Bytes& bytes, size_t at)
{
    // The halves are joined as unsigned and converted last, so a set top bit gives a negative
    // number: four FF bytes read as -1.
    return static_cast<std::int32_t>(Get16(bytes, at) | Get16(bytes, at + 2) << 16);
}

int RunGenerator(const std::string& folder)
{
    // The quotes keep a program path or folder with spaces in one piece when the shell splits the
    // command.
    const std::string command = std::string("\"") + MAKE_PICTURES_PATH + "\" \"" + folder + "\"";
    return std::system(command.c_str());
}

// The names looked up both in the generator's output folder and in the committed one.
const char* const pictureFiles[] = {"mood_m2.ico", "mood_m1.ico",  "mood_0.ico", "mood_p1.ico",
                                    "mood_p2.ico", "tarnwell.ico", "about.bmp"};

struct Colour {
    unsigned red, green, blue;
};
bool operator==(const Colour& a, const Colour& b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// One image of an icon file: 16 x 16 with 16 colours, or 32-bit with alpha.
class IconImage {
public:
    // Works out where the parts of the image start: a 40-byte header, a palette of 16 entries of 4
    // bytes if it has 4 bits, the colour rows, then the mask rows. For 16 x 16 with 4 bits that is
    // 40 + 64 + 128 + 64 = 296 bytes.
    IconImage(const Bytes& bytes, size_t directoryEntry) : bytes_(bytes)
    {
        // The directory holds the side in one byte, where 256 is written as 0, so this class suits
        // the smaller images; the PNG goes through ImageBytes and ReadPng.
        side_ = bytes_.at(directoryEntry);
        bits_ = Get16(bytes_, directoryEntry + 6);
        size_ = static_cast<size_t>(Get32(bytes_, directoryEntry + 8));
        image_ = static_cast<size_t>(Get32(bytes_, directoryEntry + 12));
        palette_ = image_ + 40;
        colourBits_ = palette_ + (bits_ == 4 ? 64 : 0);
        maskBits_ = colourBits_ + static_cast<size_t>(side_ * side_ * bits_ / 8);
        // Mask rows hold one bit per pixel and are padded to 4 bytes: side 16 takes 4 bytes, side
        // 48 takes (48 + 31) / 32 * 4 = 8.
        maskRowBytes_ = static_cast<size_t>((side_ + 31) / 32 * 4);
    }

    int side() const { return side_; }
    unsigned bits() const { return bits_; }

    void ExpectWellFormed() const
    {
        // Fatal, because the header reads below would throw if the image ran past the end of the
        // file.
        ASSERT_LE(image_ + size_, bytes_.size());
        // The computed end of the mask must be the end the directory gives, so neither padding nor
        // missing rows go unnoticed.
        EXPECT_EQ(maskBits_ + maskRowBytes_ * static_cast<size_t>(side_), image_ + size_);
        EXPECT_EQ(Get32(bytes_, image_ + 0), 40);
        EXPECT_EQ(Get32(bytes_, image_ + 4), side_);
        EXPECT_EQ(Get32(bytes_, image_ + 8), 2 * side_);  // colour rows and mask rows together
        EXPECT_EQ(Get16(bytes_, image_ + 12), 1u);
        EXPECT_EQ(Get16(bytes_, image_ + 14), bits_);
        EXPECT_EQ(Get32(bytes_, image_ + 16), 0);  // uncompressed
    }

    Colour PaletteEntry(int index) const
    {
        // Palette entries are stored blue, green, red and a spare byte, hence the reversed
        // offsets.
        const size_t at = palette_ + static_cast<size_t>(index) * 4;
        return {bytes_.at(at + 2), bytes_.at(at + 1), bytes_.at(at)};
    }
    bool PaletteHolds(Colour colour) const
    {
        // Goes through 16 entries, so it makes sense for the 4-bit image alone; the 32-bit ones
        // have colour rows where the palette would be.
        for (int i = 0; i < 16; ++i)
            if (PaletteEntry(i) == colour)
                return true;
        return false;
    }
    // x and y from the top left, as the icon appears on screen.
    Colour Pixel(int x, int y) const
    {
        // Rows are stored bottom-up: with side 16, y = 0 is stored row 15.
        const size_t row = static_cast<size_t>(side_ - 1 - y);
        if (bits_ == 4) {
            // Two pixels share a byte, the left one in the high half: x = 5 is the low half of
            // byte 2. A row of 16 pixels takes 8 bytes, already a multiple of 4, so no padding is
            // added.
            const unsigned char pair = bytes_.at(
                colourBits_ + row * static_cast<size_t>(side_ / 2) + static_cast<size_t>(x / 2));
            return PaletteEntry(x % 2 ? pair & 0x0F : pair >> 4);
        }
        const size_t at =
            colourBits_ + (row * static_cast<size_t>(side_) + static_cast<size_t>(x)) * 4;
        return {bytes_.at(at + 2), bytes_.at(at + 1), bytes_.at(at)};
    }
    unsigned Alpha(int x, int y) const
    {
        // A 4-bit image has no alpha channel, so its mask stands in as 0 or 255 and callers can
        // check both depths alike.
        if (bits_ != 32)
            return Transparent(x, y) ? 0 : 255;
        const size_t row = static_cast<size_t>(side_ - 1 - y);
        return bytes_.at(colourBits_ +
                         (row * static_cast<size_t>(side_) + static_cast<size_t>(x)) * 4 + 3);
    }
    bool Transparent(int x, int y) const
    {
        const size_t row = static_cast<size_t>(side_ - 1 - y);
        const unsigned char maskByte =
            bytes_.at(maskBits_ + row * maskRowBytes_ + static_cast<size_t>(x / 8));
        // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1. A set bit lets the
        // background through.
        return (maskByte >> (7 - x % 8)) & 1;
    }

private:
    // A reference into the IconFile's bytes: an image must not outlive the file it came from.
    const Bytes& bytes_;
    int side_ = 0;
    unsigned bits_ = 0;
    size_t size_ = 0;
    size_t image_ = 0;
    size_t palette_ = 0;
    size_t colourBits_ = 0;
    size_t maskBits_ = 0;
    size_t maskRowBytes_ = 0;
};

// An icon file as the resource compiler reads it: the 16-colour 16 x 16 image
// first, then 16 x 16, 32 x 32 and 48 x 48 in 32-bit colour with alpha, and,
// for the application icon, 256 x 256 as PNG (a side of 0 in the directory).
class IconFile {
public:
    explicit IconFile(Bytes bytes) : bytes_(std::move(bytes)) {}

    void ExpectWellFormed(bool withPng = false) const
    {
        const unsigned count = withPng ? 5 : 4;
        // The directory is a 6-byte header and 16 bytes per image: 70 bytes for four images, 86
        // with the PNG. Fatal, because entries are then read with unchecked indexing.
        ASSERT_GE(bytes_.size(), 6u + count * 16);
        EXPECT_EQ(Get16(bytes_, 0), 0u);
        EXPECT_EQ(Get16(bytes_, 2), 1u);  // an icon, not a cursor
        ASSERT_EQ(Get16(bytes_, 4), count);
        // In directory order, which the tests rely on when they take image 0 as the 16-colour one
        // and image 4 as the PNG. A colour count of 0 means there is no palette.
        const struct {
            int side;
            int colours;
            unsigned bits;
        } expected[] = {{16, 16, 4}, {16, 0, 32}, {32, 0, 32}, {48, 0, 32}, {0, 0, 32}};
        // The offset at which the next image has to start. It begins right behind the directory
        // and grows by each stated size, so a gap or an overlap shows up at the image where it
        // occurs.
        size_t next = 6 + count * 16;
        for (unsigned i = 0; i < count; ++i) {
            SCOPED_TRACE("image " + std::to_string(i));
            const size_t entry = 6 + static_cast<size_t>(i) * 16;
            EXPECT_EQ(bytes_[entry], expected[i].side);
            EXPECT_EQ(bytes_[entry + 1], expected[i].side);
            EXPECT_EQ(bytes_[entry + 2], expected[i].colours);
            EXPECT_EQ(Get16(bytes_, entry + 4), 1u);  // planes
            EXPECT_EQ(Get16(bytes_, entry + 6), expected[i].bits);
            EXPECT_EQ(static_cast<size_t>(Get32(bytes_, entry + 12)), next)
                << "images follow each other";
            next += static_cast<size_t>(Get32(bytes_, entry + 8));
            // Image 4 is a PNG without a bitmap header, so it is left to ReadPng.
            if (i < 4)
                Image(static_cast<int>(i)).ExpectWellFormed();
        }
        // Nothing may follow the last image.
        EXPECT_EQ(next, bytes_.size());
    }

    IconImage Image(int index) const
    {
        return IconImage(bytes_, 6 + static_cast<size_t>(index) * 16);
    }
    IconImage SixteenColours() const { return Image(0); }

    // The bytes of one image as the directory places them.
    Bytes ImageBytes(int index) const
    {
        const size_t entry = 6 + static_cast<size_t>(index) * 16;
        const auto at = static_cast<size_t>(Get32(bytes_, entry + 12));
        // These iterators are not range-checked; that the images lie within the file is what
        // ExpectWellFormed establishes, so it has to run first.
        return Bytes(bytes_.begin() + static_cast<std::ptrdiff_t>(at),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(
                                          at + static_cast<size_t>(Get32(bytes_, entry + 8))));
    }

private:
    Bytes bytes_;
};

// PNG numbers are big-endian, unlike those of the icon around it.
std::uint32_t GetBig32(const Bytes& bytes, size_t at)
{
    return static_cast<std::uint32_t>(bytes.at(at)) << 24 |
           static_cast<std::uint32_t>(bytes.at(at + 1)) << 16 |
           static_cast<std::uint32_t>(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

// A PNG of 8-bit RGBA rows without filters, as the generator writes it, read
// back chunk by chunk with every CRC checked.
struct PngPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    Bytes rows;  // each row: its filter byte, then RGBA pixels

    Colour Pixel(std::uint32_t x, std::uint32_t y) const
    {
        // A row is its filter byte and 4 bytes per pixel. With width 256 a row takes 1025 bytes,
        // so pixel (2, 1) starts at 1025 + 1 + 8 = 1034. The bytes are used as they are, which is
        // right for filter type 0 alone.
        const size_t at = y * (1 + 4 * static_cast<size_t>(width)) + 1 + 4 * static_cast<size_t>(x);
        return {rows.at(at), rows.at(at + 1), rows.at(at + 2)};
    }
    unsigned Alpha(std::uint32_t x, std::uint32_t y) const
    {
        return rows.at(y * (1 + 4 * static_cast<size_t>(width)) + 1 + 4 * static_cast<size_t>(x) +
                       3);
    }
};

::testing::AssertionResult ReadPng(const Bytes& png, PngPicture& picture)
{
    const Bytes signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin()))
        return ::testing::AssertionFailure() << "no PNG signature";
    // IDAT chunks are pieces of one zlib stream, so they are joined before anything is inflated.
    Bytes compressed;
    bool ended = false;
    // A chunk has 12 bytes besides its data: length, type and CRC, 4 each. The loop ends at IEND
    // or when too few bytes are left for another chunk.
    for (size_t at = 8; at + 12 <= png.size() && !ended;) {
        const std::uint32_t length = GetBig32(png, at);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        // Must come before the CRC and the data are touched, since the length is whatever the file
        // claims.
        if (at + 12 + length > png.size())
            return ::testing::AssertionFailure() << type << " runs past the end";
        // A chunk's CRC covers its type and data but not its length field, hence the start at 4
        // and the 4 extra bytes.
        const uLong crc = crc32(0L, png.data() + at + 4, length + 4);
        if (crc != GetBig32(png, at + 8 + length))
            return ::testing::AssertionFailure() << type << ": wrong CRC";
        const auto data = png.begin() + static_cast<std::ptrdiff_t>(at + 8);
        if (type == "IHDR") {
            const Bytes header(data, data + length);
            picture.width = GetBig32(header, 0);
            picture.height = GetBig32(header, 4);
            // Bit depth 8 and colour type 6 mean RGBA with 8 bits per channel, the layout Pixel
            // and Alpha count on.
            if (header.at(8) != 8 || header.at(9) != 6)
                return ::testing::AssertionFailure() << "not 8-bit RGBA";
        } else if (type == "IDAT") {
            compressed.insert(compressed.end(), data, data + length);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + length;
    }
    if (!ended)
        return ::testing::AssertionFailure() << "no IEND";
    // The size follows from the header: 256 x 256 gives 1025 * 256 = 262400 bytes.
    picture.rows.resize((1 + 4 * static_cast<size_t>(picture.width)) * picture.height);
    uLongf size = picture.rows.size();
    // Too much data makes uncompress fail for lack of room; too little succeeds but leaves a
    // smaller size, which the second test catches.
    if (uncompress(picture.rows.data(), &size, compressed.data(), compressed.size()) != Z_OK ||
        size != picture.rows.size())
        return ::testing::AssertionFailure() << "the image data does not inflate to its rows";
    return ::testing::AssertionSuccess();
}

// The generator runs once for the suite, and the tests then just read its folder, so their order
// does not matter.
class PicturesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // ctest may run the tests of this suite in parallel processes: one folder each.
        output = fs::path(testing::TempDir()) /
                 ("tarnwell-pictures-" + std::to_string(std::random_device{}()));
        fs::remove_all(output);
        fs::create_directories(output);
        generatorResult = RunGenerator(output.string());
    }
    static void TearDownTestSuite() { fs::remove_all(output); }

    // A failed generator run stops the test here, before missing files cause a string of
    // misleading failures.
    void SetUp() override { ASSERT_EQ(generatorResult, 0); }

    static IconFile GeneratedIcon(const char* name) { return IconFile(ReadAll(output / name)); }

    static fs::path output;
    static int generatorResult;
};

fs::path PicturesTest::output;
// Stays -1 until the generator has run, so a run that never happened is not taken for success.
int PicturesTest::generatorResult = -1;

TEST_F(PicturesTest, GeneratedFilesAreByteIdenticalToTheCommittedOnes)
{
    for (const char* name : pictureFiles) {
        SCOPED_TRACE(name);
        const Bytes generated = ReadAll(output / name);
        // Without this, a file missing from both folders would compare equal.
        ASSERT_FALSE(generated.empty());
        EXPECT_TRUE(generated == ReadAll(fs::path(COMMITTED_RES_DIR) / name))
            << "res/" << name << " is stale: regenerate it with make_pictures";
    }
}

constexpr Colour black{0, 0, 0};

// Every image: the mask marks exactly the fully transparent pixels, and those
// are black in the colour bits, or they would tint the screen.
void ExpectMaskMatchesAlpha(const IconImage& image)
{
    for (int y = 0; y < image.side(); ++y)
        for (int x = 0; x < image.side(); ++x) {
            // Partly transparent pixels count as opaque for the mask: alpha 1 needs a clear mask
            // bit.
            EXPECT_EQ(image.Transparent(x, y), image.Alpha(x, y) == 0) << x << "," << y;
            if (image.Transparent(x, y)) {
                EXPECT_EQ(image.Pixel(x, y), black) << x << "," << y;
            }
        }
}

TEST_F(PicturesTest, EachFaceIsFilledWithItsMoodsExactColourOnATransparentGround)
{
    const struct {
        const char* file;
        Colour fill;
    } faces[] = {
        {"mood_m2.ico", {92, 92, 92}},   {"mood_m1.ico", {147, 147, 140}},
        {"mood_0.ico", {255, 255, 255}}, {"mood_p1.ico", {255, 255, 0}},
        {"mood_p2.ico", {0, 255, 0}},
    };
    for (const auto& face : faces) {
        SCOPED_TRACE(face.file);
        const IconFile file = GeneratedIcon(face.file);
        file.ExpectWellFormed();
        // An ASSERT inside a helper leaves the helper but not the test, so the test has to ask
        // before it reads further.
        if (HasFatalFailure())
            return;
        const IconImage icon = file.SixteenColours();
        EXPECT_TRUE(icon.PaletteHolds(face.fill));
        // The round outline is black, top and side.
        EXPECT_EQ(icon.Pixel(7, 0), black);
        EXPECT_EQ(icon.Pixel(0, 7), black);
        for (int index = 0; index < 4; ++index) {
            const IconImage image = file.Image(index);
            const int side = image.side();
            SCOPED_TRACE(std::to_string(side) + " x " + std::to_string(side) + ", " +
                         std::to_string(image.bits()) + " bits");
            // Forehead and cheek are plain face fill, whole.
            for (const auto& point :
                 {std::pair{side / 2, side / 5}, std::pair{side * 3 / 20, side * 9 / 20}}) {
                // The points scale with the image: (8, 3) and (2, 7) at side 16, (24, 9) and (7,
                // 21) at side 48.
                EXPECT_EQ(image.Pixel(point.first, point.second), face.fill);
                EXPECT_EQ(image.Alpha(point.first, point.second), 255u);
            }
            for (const auto& corner : {std::pair{0, 0}, std::pair{side - 1, 0},
                                       std::pair{0, side - 1}, std::pair{side - 1, side - 1}})
                EXPECT_EQ(image.Alpha(corner.first, corner.second), 0u);
            ExpectMaskMatchesAlpha(image);
            // Alpha in the 16-colour image is 0 or 255, so it cannot have a blended edge.
            if (image.bits() != 32)
                continue;
            // One partly transparent pixel in the row a third of the way down is enough.
            bool smoothEdge = false;
            for (int x = 0; x < side; ++x)
                smoothEdge =
                    smoothEdge || (image.Alpha(x, side / 3) > 0 && image.Alpha(x, side / 3) < 255);
            EXPECT_TRUE(smoothEdge) << "the outline's edge is blended into the ground";
            // The outline is sampled one pixel in from the edge: (16, 1) and (1, 16) at side 32.
            if (side >= 32) {
                EXPECT_EQ(image.Pixel(side / 2, side / 32), black);
                EXPECT_EQ(image.Pixel(side / 32, side / 2), black);
            }
        }
    }
}

TEST_F(PicturesTest, ApplicationIconIsOpaqueBlackOnYellowWithAMagentaLine)
{
    const IconFile file = GeneratedIcon("tarnwell.ico");
    file.ExpectWellFormed(true);
    if (HasFatalFailure())
        return;
    // The four bitmap images; the PNG at index 4 needs its own reader and is checked further down.
    for (int index = 0; index < 4; ++index) {
        const IconImage icon = file.Image(index);
        const int side = icon.side();
        SCOPED_TRACE(std::to_string(side) + " x " + std::to_string(side) + ", " +
                     std::to_string(icon.bits()) + " bits");
        bool anyMagenta = false;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                EXPECT_FALSE(icon.Transparent(x, y)) << x << "," << y;
                EXPECT_EQ(icon.Alpha(x, y), 255u) << x << "," << y;
                if (icon.Pixel(x, y) == Colour{255, 0, 255})
                    anyMagenta = true;
            }
        EXPECT_TRUE(anyMagenta);
        EXPECT_EQ(icon.Pixel(0, 0), (Colour{255, 255, 0}));
        // On the 16-pixel grid this is (3, 4); the larger images scale it to (6, 8) and (9, 12).
        EXPECT_EQ(icon.Pixel(side * 3 / 16, side * 4 / 16), black);  // the stem of the T
    }
    EXPECT_EQ(file.SixteenColours().Pixel(1, 1), black);  // top bar of the T

    // The 32-bit 16 x 16 is the pixel art itself: no blended pixel blurs the letters.
    const IconImage art = file.SixteenColours();
    const IconImage small = file.Image(1);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(small.Pixel(x, y), art.Pixel(x, y)) << x << "," << y;

    PngPicture large;
    ASSERT_TRUE(ReadPng(file.ImageBytes(4), large));
    ASSERT_EQ(256u, large.width);
    ASSERT_EQ(256u, large.height);
    bool anyMagenta = false;
    for (std::uint32_t y = 0; y < 256; ++y)
        for (std::uint32_t x = 0; x < 256; ++x) {
            EXPECT_EQ(255u, large.Alpha(x, y)) << x << "," << y;
            anyMagenta = anyMagenta || large.Pixel(x, y) == Colour{255, 0, 255};
        }
    EXPECT_TRUE(anyMagenta);
    EXPECT_EQ(large.Pixel(0, 0), (Colour{255, 255, 0}));
    // One pixel of the 16 x 16 art covers 16 here, so column 3 spans 48 to 63 and the added 8 aims
    // at its middle, 56.
    EXPECT_EQ(large.Pixel(256 * 3 / 16 + 8, 256 * 4 / 16), black);  // the stem of the T
}

TEST_F(PicturesTest, AboutPictureIsAnUncompressedBottomUp24BitBitmapOf200By199)
{
    const Bytes bmp = ReadAll(output / "about.bmp");
    const size_t rowBytes = 600;  // 200 pixels of 3 bytes, already a multiple of 4
    // 14 bytes of file header and 40 of bitmap header come before the rows: 54 + 119400 = 119454
    // bytes. Fatal, because bmp[0] and bmp[1] are read unchecked.
    ASSERT_EQ(bmp.size(), 54 + rowBytes * 199);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    EXPECT_EQ(static_cast<size_t>(Get32(bmp, 2)), bmp.size());
    EXPECT_EQ(Get32(bmp, 10), 54);
    EXPECT_EQ(Get32(bmp, 14), 40);
    EXPECT_EQ(Get32(bmp, 18), 200);
    EXPECT_EQ(Get32(bmp, 22), 199);  // positive: bottom-up
    EXPECT_EQ(Get16(bmp, 26), 1u);
    EXPECT_EQ(Get16(bmp, 28), 24u);
    EXPECT_EQ(Get32(bmp, 30), 0);  // BI_RGB
}

TEST(PictureGeneratorTest, ReportsFailureWhenItCannotWrite)
{
    const fs::path missing = fs::path(testing::TempDir()) / "tarnwell-no-such-folder" / "deeper";
    // Removing the parent clears what an earlier run may have left, so both folder levels are
    // missing when the generator starts.
    fs::remove_all(missing.parent_path());
    EXPECT_NE(RunGenerator(missing.string()), 0);
}

TEST(PictureGeneratorTest, RefusesToRunWithoutAnOutputFolder)
{
    // No folder argument is passed, and the generator's complaint is kept out of the test's
    // output.
    const std::string command = std::string("\"") + MAKE_PICTURES_PATH + "\" 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
