// The graph drawn into a memory bitmap and read back pixel by pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graph/graph_drawing.h"
#include "graph/mood_statistics.h"
#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "tests/graph/expected_picture.h"
#include "tests/gui_support/pixels.h"
#include "tests/support/diary_fixture.h"

using gui_test::MemoryCanvas;
using namespace graph_test;

namespace {

// Every entry of these tests is saved at the fixture's clock: Friday 2 January 1998.
const char* const kOneDayRange = "From Fri Jan 02 1998 to Fri Jan 02 1998.";

// Tests save moods with AddMoods, paint them with Draw, and compare the result with a canvas from
// Expected. Both canvases start with the same size and background, so a differing pixel comes from
// the drawing itself.
class GraphPictureTest : public testing_support::DiaryTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the name goes in after it, because the greeting
        // line is expected to read "Hello Ann!".
        DiaryTest::SetUp();
        std::strcpy(theSettings.userName, "Ann");
    }

    void AddMoods(const std::vector<Mood>& moods)
    {
        // A failing ASSERT leaves only this helper, not the test that called it. The test then
        // goes on with fewer entries, and its later checks fail as well.
        for (std::size_t i = 0; i < moods.size(); ++i)
            ASSERT_EQ(AddEntry("entry " + std::to_string(i + 1), moods[i]), 0);
    }

    // One paint of a width x height client area, on the system window colour.
    std::unique_ptr<MemoryCanvas> Draw(int width, int height)
    {
        auto canvas = std::make_unique<MemoryCanvas>(width, height, WindowColour());
        CDC dc(canvas->dc());
        DrawGraph(dc, width, height, barCount, barMoods);
        return canvas;
    }

    static std::unique_ptr<MemoryCanvas> Expected(const ExpectedPicture& picture)
    {
        auto canvas = std::make_unique<MemoryCanvas>(picture.width, picture.height, WindowColour());
        DrawExpected(canvas->dc(), picture);
        return canvas;
    }

    // These belong to the test, not to one Draw, so a second paint in the same test gets back the
    // count and moods that the first one left here.
    std::int32_t barCount = 0;
    std::int32_t barMoods[kMaxBars + 1] = {};
};

// The graph's texts are drawn with the device context's own font, which is
// System: the bitmap font of that name, not a thin outline stand-in.
TEST_F(GraphPictureTest, TextsAreDrawnInTheSystemBitmapFont)
{
    auto canvas = Draw(640, 480);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(canvas->dc(), LF_FACESIZE, face);
    TEXTMETRICA metrics{};
    GetTextMetricsA(canvas->dc(), &metrics);
    EXPECT_STREQ("System", face);
    // Both flag bits must be clear: either one would mark the font as scalable rather than a
    // bitmap font.
    EXPECT_EQ(0, metrics.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR))
        << face << " is an outline font";
}

TEST_F(GraphPictureTest, ThreeEntriesOn640By480)
{
    AddMoods({2, 0, -1});
    auto picture = Draw(640, 480);

    ExpectedPicture expected{640, 480, {}, {}};
    // Each mood step is 30 pixels from the axis at 240, so mood 2 reaches up to 180 and mood -1
    // down to 270. Mood 0 has no height of its own and gets a box from 235 to 245 around the axis.
    expected.bars = {{{20, 180, 40, 240}, kGreen, {30, 180}},
                     {{40, 235, 60, 245}, kWhite, {50, 240}},
                     {{60, 240, 80, 270}, kLightGrey, {70, 270}}};
    // The label positions are written out here instead of coming from StandardTexts, so this test
    // does not rest on that helper's arithmetic.
    expected.texts = {{{1, 295}, "-2"},        {{1, 265}, "-1"},
                      {{1, 205}, "1"},         {{1, 175}, "2"},
                      {{1, 5}, "Hello Ann!"},  {{1, 20}, "There are 3 entries in your diary."},
                      {{1, 35}, kOneDayRange}, {{1, 50}, "Average mood is 0.3333 (Good)."}};
    EXPECT_EQ("", Differences(*picture, *Expected(expected)));

    // The same picture told point by point.
    EXPECT_EQ(WindowColour(), picture->Pixel(0, 240));
    EXPECT_EQ(kBlack, picture->Pixel(1, 240)) << "axis from x 1";
    EXPECT_EQ(kBlack, picture->Pixel(638, 240));
    EXPECT_EQ(WindowColour(), picture->Pixel(639, 240)) << "the axis's end point is not drawn";
    EXPECT_EQ(kBlack, picture->Pixel(20, 200)) << "bar 1 outline";
    EXPECT_EQ(kGreen, picture->Pixel(25, 235));
    // Rectangle leaves out its right and bottom edges: a box from 20 to 40 has its last outline
    // column at 39, and column 40 is background at this height.
    EXPECT_EQ(kBlack, picture->Pixel(39, 200));
    EXPECT_EQ(WindowColour(), picture->Pixel(40, 200));
    EXPECT_EQ(kBlack, picture->Pixel(45, 235)) << "white box from y 235";
    EXPECT_EQ(kWhite, picture->Pixel(45, 242));
    EXPECT_EQ(kBlack, picture->Pixel(45, 244));
    EXPECT_EQ(WindowColour(), picture->Pixel(45, 246));
    EXPECT_EQ(kLightGrey, picture->Pixel(75, 250));
    EXPECT_EQ(kBlack, picture->Pixel(75, 269)) << "light grey bar down to y 270";
    EXPECT_EQ(WindowColour(), picture->Pixel(75, 271));
    EXPECT_EQ(WindowColour(), picture->Pixel(81, 250));
    // The mood line (18,240) (30,180) (50,240) (70,270), on top of the bars.
    EXPECT_EQ(kBlack, picture->Pixel(24, 210));
    // This is halfway between (30,180) and (50,240). The next point, (66,264), lies four fifths of
    // the way from (50,240) to (70,270).
    EXPECT_EQ(kBlack, picture->Pixel(40, 210));
    EXPECT_EQ(kBlack, picture->Pixel(66, 264));
}

struct WidthCase {
    int width;
    std::vector<ExpectedBar> bars;
};

// GoogleTest finds this by argument lookup and names the failing case by its width instead of
// dumping the struct's bytes.
void PrintTo(const WidthCase& c, std::ostream* out) { *out << "width " << c.width; }

class GraphWidthTest : public GraphPictureTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(GraphWidthTest, BarsAndLinePointsFollowTheWidth)
{
    // The moods add up to 3 over 4 entries, hence the average of 0.7500. The second bar hangs
    // below the axis and the others stand above it.
    AddMoods({2, -2, 1, 2});
    const WidthCase& c = GetParam();
    auto picture = Draw(c.width, 480);

    ExpectedPicture expected{c.width, 480, c.bars,
                             StandardTexts(480, "Hello Ann!", "There are 4 entries in your diary.",
                                           kOneDayRange, "Average mood is 0.7500 (Good).")};
    EXPECT_EQ("", Differences(*picture, *Expected(expected)));
}

// Bar k starts at k * width / 32, rounded down. At 800 that gives 25, 50, 75 and 100; at 650 it
// gives 20, 40, 60 and 81, as 4 * 650 / 32 is 81.25. The box of mood -2 is given with its top at
// 300 and its bottom at 240, which Rectangle draws like the same corners in the other order.
INSTANTIATE_TEST_SUITE_P(Widths, GraphWidthTest,
                         ::testing::Values(
                             // Bars 25 wide, the line point 13 pixels into each.
                             WidthCase{800,
                                       {{{25, 180, 50, 240}, kGreen, {38, 180}},
                                        {{50, 300, 75, 240}, kDarkGrey, {63, 300}},
                                        {{75, 210, 100, 240}, kYellow, {88, 210}},
                                        {{100, 180, 125, 240}, kGreen, {113, 180}}}},
                             // Bars 20 wide; bar 4 starts at 81, one pixel after bar 3 ends.
                             WidthCase{650,
                                       {{{20, 180, 40, 240}, kGreen, {30, 180}},
                                        {{40, 300, 60, 240}, kDarkGrey, {50, 300}},
                                        {{60, 210, 80, 240}, kYellow, {70, 210}},
                                        {{81, 180, 101, 240}, kGreen, {91, 180}}}}));

TEST_F(GraphPictureTest, At650BarsThreeAndFourStandOnePixelApart)
{
    AddMoods({2, -2, 1, 2});
    auto picture = Draw(650, 480);
    // Bar 3 ends before x 80, so 79 is its right outline, 80 is bare background and 81 is bar 4's
    // left outline. Row 225 lies inside both bars and below the mood line between them.
    EXPECT_EQ(kBlack, picture->Pixel(79, 225));
    EXPECT_EQ(WindowColour(), picture->Pixel(80, 225));
    EXPECT_EQ(kBlack, picture->Pixel(81, 225));
}

TEST_F(GraphPictureTest, ThirtyOneEntriesGiveExactlyThirtyBars)
{
    const std::vector<Mood> cycle = {2, 1, 0, -1, -2};
    // The thirty moods added after this one cancel out in groups of five, so the sum stays -2. The
    // average is -2 / 31 = -0.0645, which shows that the entry without a bar still counts in it.
    std::vector<Mood> moods = {-2};  // the first entry's bar no longer shows
    for (int i = 0; i < 30; ++i)
        moods.push_back(cycle[i % 5]);
    AddMoods(moods);
    auto picture = Draw(640, 480);
    EXPECT_EQ(30, barCount);

    ExpectedPicture expected{640, 480, {}, {}};
    const COLORREF colours[] = {kGreen, kYellow, kWhite, kLightGrey, kDarkGrey};
    // Starting at 1 skips moods[0], the entry that has dropped off the left, and makes k both the
    // mood's index and the bar's place: bar k starts at x 20 * k.
    for (int k = 1; k <= 30; ++k) {
        const Mood mood = moods[k];
        const RECT box = mood == 0 ? RECT{20 * k, 235, 20 * k + 20, 245}
                                   : RECT{20 * k, 240 - 30 * mood, 20 * k + 20, 240};
        expected.bars.push_back({box, colours[(k - 1) % 5], {20 * k + 10, 240 - 30 * mood}});
    }
    expected.texts = StandardTexts(480, "Hello Ann!", "There are 31 entries in your diary.",
                                   kOneDayRange, "Average mood is -0.0645 (Bad).");
    EXPECT_EQ("", Differences(*picture, *Expected(expected)));

    // The last bar spans 600 to 620; right of it only the axis.
    EXPECT_EQ(kBlack, picture->Pixel(619, 250));
    // Row 70 is below the last text line, which starts at y 50, and the axis row 240 is left out
    // because the axis runs on past the bars.
    for (int y = 70; y < 480; ++y) {
        for (int x = 621; x < 640; ++x) {
            if (y != 240) {
                ASSERT_EQ(WindowColour(), picture->Pixel(x, y)) << x << "," << y;
            }
        }
    }
}

TEST_F(GraphPictureTest, EmptyDiaryShowsAxisLabelsAndTextsOnly)
{
    auto picture = Draw(640, 480);
    // With no entries the date range is an empty string and the average is a plain zero, so no
    // division by the count shows through.
    ExpectedPicture expected{640,
                             480,
                             {},
                             StandardTexts(480, "Hello Ann!", "There are 0 entries in your diary.",
                                           "", "Average mood is 0.0000 (Neutral).")};
    EXPECT_EQ("", Differences(*picture, *Expected(expected)));
    // The greeting is kept in dateLine and the count sentence in timeLine; the dates themselves
    // are in dateRangeText.
    EXPECT_STREQ("Hello Ann!", dateLine);
    EXPECT_STREQ("There are 0 entries in your diary.", timeLine);
    EXPECT_STREQ("", dateRangeText);
    EXPECT_STREQ("Average mood is 0.0000 (Neutral).", averageText);
}

TEST_F(GraphPictureTest, LeavesTheCursorOnTheFirstEntry)
{
    AddMoods({1, -1, 2});
    // First and two Next calls put the cursor on the third entry, so the first paint has to move
    // it back to the first.
    ASSERT_EQ(0, theDiary.First());
    ASSERT_EQ(0, theDiary.Next());
    ASSERT_EQ(0, theDiary.Next());
    for (int paint = 0; paint < 2; ++paint) {  // recomputing, then with the kept values
        Draw(640, 480);
        // The unary plus hands EXPECT_EQ a plain value instead of a reference to the field.
        EXPECT_EQ(+theDiary.currentHeader.mood, 1);
        EXPECT_STREQ("entry 1", entryText);
        EXPECT_EQ(1, theDiary.Previous()) << "nothing before the cursor";
    }
}

TEST_F(GraphPictureTest, MoodOutsideTheTableKeepsTheBrushAndReachesThirtyPixelsAStep)
{
    // Moods 3 and -4 have no colour of their own but keep the usual scale: 240 - 90 = 150 and 240
    // + 120 = 360. The sum is 0, so the average reads Neutral.
    AddMoods({3, 1, -4});
    auto picture = Draw(640, 480);
    ExpectedPicture expected{640,
                             480,
                             {{{20, 150, 40, 240}, kDarkGrey, {30, 150}},  // the starting brush
                              {{40, 210, 60, 240}, kYellow, {50, 210}},
                              {{60, 240, 80, 360}, kYellow, {70, 360}}},  // the previous bar's
                             StandardTexts(480, "Hello Ann!", "There are 3 entries in your diary.",
                                           kOneDayRange, "Average mood is 0.0000 (Neutral).")};
    EXPECT_EQ("", Differences(*picture, *Expected(expected)));
}

TEST_F(GraphPictureTest, HugeMoodsOfADamagedFileFillToTheEdgesWithoutOverflow)
{
    // At 30 pixels a step these moods lie far outside 32 bits: 2000000000 * 30 is 60000000000. The
    // RECT of an ExpectedBar could not hold such a box, so the test samples single pixels instead.
    AddMoods({INT32_MAX, INT32_MIN, 1, 2000000000, -2000000000});
    auto picture = Draw(640, 480);
    EXPECT_EQ(5, barCount);
    // Bar 1 has no colour of its own: the starting brush, from the axis up past the top.
    EXPECT_EQ(kDarkGrey, picture->Pixel(25, 0));
    EXPECT_EQ(kDarkGrey, picture->Pixel(25, 238));
    // Bar 2 keeps that brush and runs down past the bottom.
    EXPECT_EQ(kBlack, picture->Pixel(55, 240));
    EXPECT_EQ(kDarkGrey, picture->Pixel(55, 241));
    EXPECT_EQ(kDarkGrey, picture->Pixel(55, 479));
    EXPECT_EQ(kYellow, picture->Pixel(65, 225));
    // Bars 4 and 5 keep bar 3's yellow, up to the top and down to the bottom.
    EXPECT_EQ(kYellow, picture->Pixel(85, 0));
    EXPECT_EQ(kYellow, picture->Pixel(85, 238));
    EXPECT_EQ(kYellow, picture->Pixel(105, 241));
    EXPECT_EQ(kYellow, picture->Pixel(105, 479));
    EXPECT_STREQ("There are 5 entries in your diary.", timeLine);
}

struct OverlongCase {
    const char* what;
    std::int32_t entryCount;
    std::string storedName;  // all 30 bytes of the field, terminated or not
    std::string greeting;    // as drawn and kept in dateLine
    std::string countLine;   // as drawn
};

void PrintTo(const OverlongCase& c, std::ostream* out) { *out << c.what; }

// Runs on an empty diary, so that the count and the name can be set directly to values that make
// the lines as long as they can get.
class OverlongLineTest : public GraphPictureTest,
                         public ::testing::WithParamInterface<OverlongCase> {};

TEST_P(OverlongLineTest, IsDrawnWholeAndKeptCutInItsLineBuffer)
{
    const OverlongCase& c = GetParam();
    // An empty diary keeps the count of the last recomputation, whatever it was.
    entryCount = c.entryCount;
    // A byte copy, because a stored name may have no zero at its end for strcpy to stop at. Each
    // storedName must therefore hold the full 30 bytes.
    std::memcpy(theSettings.userName, c.storedName.data(), sizeof theSettings.userName);
    // The expected greeting holds name characters only, so none of this text may turn up in it.
    std::strcpy(theSettings.password, "pw");
    auto picture = Draw(640, 480);

    ExpectedPicture expected{
        640,
        480,
        {},
        StandardTexts(480, c.greeting, c.countLine, "", "Average mood is 0.0000 (Neutral).")};
    EXPECT_EQ("", Differences(*picture, *Expected(expected)));
    // The longest greeting, "Hello " with 29 characters and "!", is 36 characters long and must be
    // kept whole.
    EXPECT_EQ(c.greeting, dateLine);
    // The screen shows the full sentence, while the buffer keeps only what fits in front of its
    // closing zero.
    EXPECT_EQ(c.countLine.substr(0, sizeof timeLine - 1), timeLine);
}

// 29 characters are the longest name that leaves room for a closing zero in the 30-byte field.
const std::string k29(29, 'n');

// "Ann" is padded with 27 zeros to fill the field. In the last case the field's final byte is an x
// instead of a zero, and the greeting still shows just the 29 characters before it.
INSTANTIATE_TEST_SUITE_P(
    Lines, OverlongLineTest,
    ::testing::Values(OverlongCase{"a million entries", 1000000,
                                   std::string("Ann") + std::string(27, '\0'), "Hello Ann!",
                                   "There are 1000000 entries in your diary."},
                      OverlongCase{"the largest count", INT32_MAX,
                                   std::string("Ann") + std::string(27, '\0'), "Hello Ann!",
                                   "There are 2147483647 entries in your diary."},
                      OverlongCase{"a name of 29 characters", 7, k29 + '\0', "Hello " + k29 + "!",
                                   "There are 7 entries in your diary."},
                      OverlongCase{"a name field without its zero", 7, k29 + 'x',
                                   "Hello " + k29 + "!", "There are 7 entries in your diary."}));

// Holds all but a few of the process's GDI handles, so that a drawing which keeps
// even one object per paint soon finds it can create no more.
class GdiHandleSqueeze {
public:
    // Creates brushes until the system refuses one, then gives back up to leaveFree of them. The
    // limit of 1000000 ends the loop on a system that never refuses.
    explicit GdiHandleSqueeze(std::size_t leaveFree)
    {
        while (held.size() < 1000000) {
            HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
            if (!brush)
                break;
            held.push_back(brush);
        }
        for (std::size_t i = 0; i < leaveFree && !held.empty(); ++i) {
            DeleteObject(held.back());
            held.pop_back();
        }
    }
    ~GdiHandleSqueeze()
    {
        for (HBRUSH brush : held)
            DeleteObject(brush);
    }
    // A copy would delete the same brushes a second time.
    GdiHandleSqueeze(const GdiHandleSqueeze&) = delete;
    GdiHandleSqueeze& operator=(const GdiHandleSqueeze&) = delete;

    std::vector<HBRUSH> held;
};

TEST_F(GraphPictureTest, DeselectsAndDeletesEveryPenAndBrush)
{
    std::vector<Mood> moods;
    // The moods run from -2 to 2 six times, so every paint draws thirty bars and goes through all
    // five bar colours.
    for (int i = 0; i < 30; ++i)
        moods.push_back(i % 5 - 2);
    AddMoods(moods);
    // The reference picture and the two other canvases are made before the squeeze, while handles
    // are still plentiful.
    auto first = Draw(640, 480);
    MemoryCanvas repeated(640, 480, WindowColour());
    MemoryCanvas last(640, 480, WindowColour());
    HGDIOBJ pen = GetCurrentObject(repeated.dc(), OBJ_PEN);
    HGDIOBJ brush = GetCurrentObject(repeated.dc(), OBJ_BRUSH);
    {
        const GdiHandleSqueeze squeeze(200);
        // Makes sure that the squeeze really took a large number of handles; otherwise the paints
        // below would prove little.
        ASSERT_GT(squeeze.held.size(), 1000u);
        CDC dc(repeated.dc());
        // With 200 handles free, a paint that kept even one object would use them up halfway
        // through the 400 paints.
        for (int paint = 0; paint < 400; ++paint)
            DrawGraph(dc, 640, 480, barCount, barMoods);
        // The last paint goes to a fresh canvas. On the repeated one, the picture left by earlier
        // paints would hide bars that could no longer be drawn.
        CDC lastDc(last.dc());
        DrawGraph(lastDc, 640, 480, barCount, barMoods);
    }
    // The squeeze has ended with the block above, so its brushes are already deleted. The context
    // must again hold the pen and brush it had before the first paint.
    EXPECT_EQ(pen, GetCurrentObject(repeated.dc(), OBJ_PEN));
    EXPECT_EQ(brush, GetCurrentObject(repeated.dc(), OBJ_BRUSH));
    EXPECT_EQ("", Differences(last, *first)) << "a paint could not make its pens and brushes";
}

}  // namespace
