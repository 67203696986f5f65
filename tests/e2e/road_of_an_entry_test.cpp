// The real program as a user meets it: started as its own process, driven through
// its windows, checked by what it shows and what it writes.
#include <gtest/gtest.h>

#include <string>

#include "res/resource.h"
#include "store/diary_format.h"
#include "tests/e2e/program_driver.h"
#include "tests/gui_support/pixels.h"

namespace e2e {
namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kLightGrey = RGB(147, 147, 140);

// Types an entry into the Add dialog, picks its face and saves it.
void WriteEntry(Program& program, const std::string& text, int moodButton) {
  HWND add = FillAddDialog(program, text, moodButton);
  ASSERT_NE(nullptr, add);
  PostCommand(add, IDOK);
  ASSERT_TRUE(program.WaitForWindowGone("Add New Entry"));
}

std::string Unscrambled(std::vector<unsigned char> bytes, size_t from, size_t count) {
  std::string text(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(from + count));
  for (char& c : text) c = static_cast<char>(c ^ scrambleKey);
  return text;
}

// The middle of bar k (1-based) of a graph w wide, `rows` pixels off the axis.
COLORREF BarPixel(const gui_test::PixelGrid& graph, int k, int rows) {
  const int w = graph.width;
  return graph.At(k * w / 32 + w / 64, graph.height / 2 - rows);
}

TEST(ProgramRoad, OneEntryFromF2ToTheGraphsNewRightmostBar) {
  DiaryFolder folder;
  Program program(folder);
  ASSERT_TRUE(program.Started());

  WriteEntry(program, "Swam in the lake.", IDC_MOOD_P2);
  auto data = folder.Read("TARNWLE.DAT");
  ASSERT_EQ(sizeof(EntryHeader) + 17, data.size());
  EXPECT_EQ(sizeof(IndexRecord), folder.Read("TARNWLI.DAT").size());
  EXPECT_EQ("Swam in the lake.", Unscrambled(data, sizeof(EntryHeader), 17));

  program.Key(VK_F4);
  HWND graph = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (graph = program.GraphWindow()) != nullptr; }));
  gui_test::PixelGrid picture = gui_test::ReadClientPixels(graph);
  ASSERT_GT(picture.width, 320);
  EXPECT_EQ(kGreen, BarPixel(picture, 1, 30));
  EXPECT_NE(kLightGrey, BarPixel(picture, 2, -15)) << "no second bar yet";

  // With the graph open, the next entry becomes its new rightmost bar.
  WriteEntry(program, "Rain all day.", IDC_MOOD_M1);
  EXPECT_EQ(2 * sizeof(IndexRecord), folder.Read("TARNWLI.DAT").size());
  ASSERT_TRUE(WaitFor([&] {
    picture = gui_test::ReadClientPixels(graph);
    return BarPixel(picture, 2, -15) == kLightGrey;
  }));
  EXPECT_EQ(kGreen, BarPixel(picture, 1, 30));

  program.Command(IDM_EXIT);
  EXPECT_TRUE(program.WaitForExit());
}

TEST(ProgramRoad, ReadsSearchesAndExportsWhatWasWritten) {
  DiaryFolder folder;
  Program program(folder);
  ASSERT_TRUE(program.Started());
  const char* week[] = {"Monday: the dentist.", "Tuesday: a long walk.", "Wednesday: bread baked.",
                        "Thursday: the dentist again.", "Friday: quiet."};
  const int faces[] = {IDC_MOOD_M2, IDC_MOOD_P1, IDC_MOOD_P2, IDC_MOOD_M1, IDC_MOOD_0};
  for (int day = 0; day < 5; ++day) WriteEntry(program, week[day], faces[day]);

  program.Key(VK_F3);
  HWND read = program.WaitForWindow("Read Entries");
  ASSERT_NE(nullptr, read);
  ASSERT_TRUE(WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == week[0]; }));
  PostCommand(read, IDC_LAST);
  ASSERT_TRUE(WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == week[4]; }));
  SetText(read, IDC_SEARCH_TEXT, "dentist");
  PostCommand(read, IDC_SEARCH_PREV);
  EXPECT_TRUE(WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == week[3]; }));
  PostCommand(read, IDOK);
  ASSERT_TRUE(program.WaitForWindowGone("Read Entries"));

  program.Command(IDM_EXPORT_TO_TEXT);
  AnswerExpectedBox(program, "Exported to TARNWL.TXT", "Ok");
  const auto exported = folder.Read("TARNWL.TXT");
  const std::string text(exported.begin(), exported.end());
  for (const char* day : week) EXPECT_NE(std::string::npos, text.find(day)) << day;
  EXPECT_LT(text.find(week[0]), text.find(week[4]));

  program.Command(IDM_EXIT);
  EXPECT_TRUE(program.WaitForExit());
}

TEST(ProgramRoad, APasswordSetInOptionsGuardsTheNextStart) {
  DiaryFolder folder;
  {
    Program program(folder);
    ASSERT_TRUE(program.Started());
    program.Command(IDM_OPTIONS);
    HWND options = program.WaitForWindow("Options");
    ASSERT_NE(nullptr, options);
    SetText(options, IDC_USER_NAME, "Robin");
    SetText(options, IDC_PASSWORD, "heron");
    PostCommand(options, IDOK);
    ASSERT_TRUE(program.WaitForWindowGone("Options"));
    EXPECT_EQ(49u, folder.Read("TARNWL.CFG").size());
    // The gate stays open for the rest of this run.
    program.Key(VK_F2);
    HWND add = program.WaitForWindow("Add New Entry");
    ASSERT_NE(nullptr, add);
    PostCommand(add, IDCANCEL);
    AnswerExpectedBox(program, "Abort Entry?");
    ASSERT_TRUE(program.WaitForWindowGone("Add New Entry"));
    program.Command(IDM_EXIT);
    ASSERT_TRUE(program.WaitForExit());
  }

  Program program(folder);
  ASSERT_TRUE(program.Started());
  // F2 asks for the log-in first.
  auto logIn = [&](const char* name, const char* password) {
    program.Key(VK_F2);
    HWND security = program.WaitForWindow("Security");
    ASSERT_NE(nullptr, security);
    SetText(security, IDC_USER_NAME, name);
    SetText(security, IDC_PASSWORD, password);
    PostCommand(security, IDOK);
  };
  logIn("robin", "wrong");
  AnswerExpectedBox(program, "You failed the security check!", "TARNWL");
  EXPECT_EQ(nullptr, program.WaitForWindow("Add New Entry", 500));
  logIn("ROBIN", "Heron");
  EXPECT_NE(nullptr, program.WaitForWindow("Add New Entry"));
}

TEST(ProgramRoad, HelpContentsAndTheDialogsHelpOpenTheirTopics) {
  DiaryFolder folder;
  Program program(folder);
  ASSERT_TRUE(program.Started());
  program.Command(IDM_HELP_CONTENTS);
  EXPECT_NE(nullptr, program.WaitForWindow("Tarnwell Help"));
  program.Key(VK_F2);
  HWND add = program.WaitForWindow("Add New Entry");
  ASSERT_NE(nullptr, add);
  const size_t before = program.VisibleTopLevelWindows().size();
  PostCommand(add, IDHELP);
  EXPECT_TRUE(WaitFor([&] { return program.VisibleTopLevelWindows().size() > before; })) << "no help pop-up";
  EXPECT_EQ(nullptr, program.WaitForMessageBox(300).hwnd) << "the help engine failed";
}

}  // namespace
}  // namespace e2e
