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

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

unsigned Get16(const Bytes& bytes, size_t at) { return bytes.at(at) | bytes.at(at + 1) << 8; }
std::int32_t Get32(const Bytes& bytes, size_t at) {
    return static_cast<std::int32_t>(Get16(bytes, at) | static_cast<std::uint32_t>(Get16(bytes, at + 2)) << 16);
}

int RunGenerator(const std::string& folder) {
    const std::string command = std::string("\"") + MAKE_PICTURES_PATH + "\" \"" + folder + "\"";
    return std::system(command.c_str());
}

const char* const pictureFiles[] = {"mood_m2.ico", "mood_m1.ico", "mood_0.ico", "mood_p1.ico",
                                    "mood_p2.ico", "tarnwell.ico", "about.bmp"};

struct Colour {
    unsigned red, green, blue;
};
bool operator==(const Colour& a, const Colour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// A 16 x 16, 4-bit icon file with one image, as the resource compiler reads it.
class Icon16 {
public:
    explicit Icon16(Bytes bytes) : bytes_(std::move(bytes)) {}

    void ExpectWellFormed() const {
        ASSERT_EQ(bytes_.size(), 6u + 16 + 40 + 64 + 128 + 64);
        EXPECT_EQ(Get16(bytes_, 0), 0u);
        EXPECT_EQ(Get16(bytes_, 2), 1u);  // an icon, not a cursor
        EXPECT_EQ(Get16(bytes_, 4), 1u);  // one image
        EXPECT_EQ(bytes_[6], 16);
        EXPECT_EQ(bytes_[7], 16);
        EXPECT_EQ(bytes_[8], 16);  // colours
        EXPECT_EQ(Get16(bytes_, 12), 4u);
        EXPECT_EQ(Get32(bytes_, 14), 40 + 64 + 128 + 64);
        EXPECT_EQ(Get32(bytes_, 18), 22);
        EXPECT_EQ(Get32(bytes_, image + 0), 40);
        EXPECT_EQ(Get32(bytes_, image + 4), 16);
        EXPECT_EQ(Get32(bytes_, image + 8), 32);  // colour rows and mask rows together
        EXPECT_EQ(Get16(bytes_, image + 14), 4u);
        EXPECT_EQ(Get32(bytes_, image + 16), 0);  // uncompressed
    }

    Colour PaletteEntry(int index) const {
        const size_t at = palette + static_cast<size_t>(index) * 4;
        return {bytes_.at(at + 2), bytes_.at(at + 1), bytes_.at(at)};
    }
    bool PaletteHolds(Colour colour) const {
        for (int i = 0; i < 16; ++i)
            if (PaletteEntry(i) == colour) return true;
        return false;
    }
    // x and y from the top left, as the icon appears on screen.
    Colour Pixel(int x, int y) const {
        const unsigned char pair = bytes_.at(colourBits + static_cast<size_t>(15 - y) * 8 + x / 2);
        return PaletteEntry(x % 2 ? pair & 0x0F : pair >> 4);
    }
    bool Transparent(int x, int y) const {
        const unsigned char maskByte = bytes_.at(maskBits + static_cast<size_t>(15 - y) * 4 + x / 8);
        return (maskByte >> (7 - x % 8)) & 1;
    }

private:
    static constexpr size_t image = 22;
    static constexpr size_t palette = image + 40;
    static constexpr size_t colourBits = palette + 64;
    static constexpr size_t maskBits = colourBits + 128;
    Bytes bytes_;
};

class PicturesTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // ctest may run the tests of this suite in parallel processes: one folder each.
        output = fs::path(testing::TempDir()) / ("tarnwell-pictures-" + std::to_string(std::random_device{}()));
        fs::remove_all(output);
        fs::create_directories(output);
        generatorResult = RunGenerator(output.string());
    }
    static void TearDownTestSuite() { fs::remove_all(output); }

    void SetUp() override { ASSERT_EQ(generatorResult, 0); }

    static Icon16 GeneratedIcon(const char* name) { return Icon16(ReadAll(output / name)); }

    static fs::path output;
    static int generatorResult;
};

fs::path PicturesTest::output;
int PicturesTest::generatorResult = -1;

TEST_F(PicturesTest, GeneratedFilesAreByteIdenticalToTheCommittedOnes) {
    for (const char* name : pictureFiles) {
        SCOPED_TRACE(name);
        const Bytes generated = ReadAll(output / name);
        ASSERT_FALSE(generated.empty());
        EXPECT_TRUE(generated == ReadAll(fs::path(COMMITTED_RES_DIR) / name))
            << "res/" << name << " is stale: regenerate it with make_pictures";
    }
}

TEST_F(PicturesTest, EachFaceIsFilledWithItsMoodsExactColourOnATransparentGround) {
    const struct {
        const char* file;
        Colour fill;
    } faces[] = {
        {"mood_m2.ico", {92, 92, 92}},   {"mood_m1.ico", {147, 147, 140}}, {"mood_0.ico", {255, 255, 255}},
        {"mood_p1.ico", {255, 255, 0}},  {"mood_p2.ico", {0, 255, 0}},
    };
    for (const auto& face : faces) {
        SCOPED_TRACE(face.file);
        const Icon16 icon = GeneratedIcon(face.file);
        icon.ExpectWellFormed();
        if (HasFatalFailure()) return;
        EXPECT_TRUE(icon.PaletteHolds(face.fill));
        // Forehead and cheeks are plain face fill.
        EXPECT_EQ(icon.Pixel(7, 3), face.fill);
        EXPECT_EQ(icon.Pixel(2, 8), face.fill);
        EXPECT_FALSE(icon.Transparent(7, 3));
        // The round outline is black, top and side.
        EXPECT_EQ(icon.Pixel(7, 0), (Colour{0, 0, 0}));
        EXPECT_EQ(icon.Pixel(0, 7), (Colour{0, 0, 0}));
        for (const auto& corner : {std::pair{0, 0}, std::pair{15, 0}, std::pair{0, 15}, std::pair{15, 15}}) {
            EXPECT_TRUE(icon.Transparent(corner.first, corner.second));
            // The colour bits under the mask must be black, or they would tint the screen.
            EXPECT_EQ(icon.Pixel(corner.first, corner.second), (Colour{0, 0, 0}));
        }
    }
}

TEST_F(PicturesTest, ApplicationIconIsOpaqueBlackOnYellowWithAMagentaLine) {
    const Icon16 icon = GeneratedIcon("tarnwell.ico");
    icon.ExpectWellFormed();
    if (HasFatalFailure()) return;
    bool anyMagenta = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_FALSE(icon.Transparent(x, y)) << x << "," << y;
            if (icon.Pixel(x, y) == Colour{255, 0, 255}) anyMagenta = true;
        }
    EXPECT_TRUE(anyMagenta);
    EXPECT_EQ(icon.Pixel(0, 0), (Colour{255, 255, 0}));
    EXPECT_EQ(icon.Pixel(1, 1), (Colour{0, 0, 0}));  // top bar of the T
}

TEST_F(PicturesTest, AboutPictureIsAnUncompressedBottomUp24BitBitmapOf200By199) {
    const Bytes bmp = ReadAll(output / "about.bmp");
    const size_t rowBytes = 600;  // 200 pixels of 3 bytes, already a multiple of 4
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

TEST(PictureGeneratorTest, ReportsFailureWhenItCannotWrite) {
    const fs::path missing = fs::path(testing::TempDir()) / "tarnwell-no-such-folder" / "deeper";
    fs::remove_all(missing.parent_path());
    EXPECT_NE(RunGenerator(missing.string()), 0);
}

TEST(PictureGeneratorTest, RefusesToRunWithoutAnOutputFolder) {
    const std::string command = std::string("\"") + MAKE_PICTURES_PATH + "\" 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
