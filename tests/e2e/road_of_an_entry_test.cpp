// The real program as a user meets it: started as its own process, driven through
// its windows, checked by what it shows and what it writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "store/diary_format.h"
#include "tests/e2e/program_driver.h"
#include "tests/gui_support/pixels.h"
#include "toolkit/help/help_window.h"

namespace e2e {
namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kLightGrey = RGB(147, 147, 140);

// Types an entry into the Add dialog, picks its face and saves it.
std::string Unscrambled(std::vector<unsigned char> bytes, size_t from, size_t count)
{
    std::string text(bytes.begin() + static_cast<long>(from),
                     bytes.begin() + static_cast<long>(from + count));
    for (char& c : text)
        c = static_cast<char>(c ^ scrambleKey);
    return text;
}

// The middle of bar k (1-based) of a graph w wide, `rows` pixels off the axis.
COLORREF BarPixel(const gui_test::PixelGrid& graph, int k, int rows)
{
    const int w = graph.width;
    return graph.At(k * w / 32 + w / 64, graph.height / 2 - rows);
}

TEST(ProgramRoad, OneEntryFromF2ToTheGraphsNewRightmostBar)
{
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
    // The window shows before its maximized paint is on the screen.
    gui_test::PixelGrid picture;
    ASSERT_TRUE(WaitFor([&] {
        picture = gui_test::ReadClientPixels(graph);
        return picture.width > 320 && BarPixel(picture, 1, 30) == kGreen;
    }));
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

TEST(ProgramRoad, ReadsSearchesAndExportsWhatWasWritten)
{
    DiaryFolder folder;
    Program program(folder);
    ASSERT_TRUE(program.Started());
    const char* week[] = {"Monday: the dentist.", "Tuesday: a long walk.",
                          "Wednesday: bread baked.", "Thursday: the dentist again.",
                          "Friday: quiet."};
    const int faces[] = {IDC_MOOD_M2, IDC_MOOD_P1, IDC_MOOD_P2, IDC_MOOD_M1, IDC_MOOD_0};
    for (int day = 0; day < 5; ++day)
        WriteEntry(program, week[day], faces[day]);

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
    for (const char* day : week)
        EXPECT_NE(std::string::npos, text.find(day)) << day;
    EXPECT_LT(text.find(week[0]), text.find(week[4]));

    program.Command(IDM_EXIT);
    EXPECT_TRUE(program.WaitForExit());
}

TEST(ProgramRoad, APasswordAndStartMinimizedSetInOptionsTakeEffectAtTheNextStart)
{
    DiaryFolder folder;
    {
        Program program(folder);
        ASSERT_TRUE(program.Started());
        HWND options = FillOptionsDialog(program, "Robin", "heron", true);
        ASSERT_NE(nullptr, options);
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
    EXPECT_TRUE(IsIconic(program.frame())) << "Start Minimized was saved";
    ShowWindow(program.frame(), SW_RESTORE);
    ASSERT_TRUE(WaitFor([&] { return !IsIconic(program.frame()); }));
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

// A topic's body as the help engine shows it: comment lines dropped, blank lines
// around it trimmed, lines joined by CR LF.
std::string TopicBody(const std::vector<unsigned char>& helpFile, int context)
{
    const std::string file(helpFile.begin(), helpFile.end());
    const std::string heading = ".topic " + std::to_string(context) + " ";
    size_t at = file.find("\n" + heading);
    if (at == std::string::npos)
        return "(no topic " + std::to_string(context) + ")";
    at = file.find('\n', at + 1);
    std::vector<std::string> lines;
    while (at != std::string::npos && at + 1 < file.size()) {
        const size_t end = file.find('\n', at + 1);
        std::string line =
            file.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind(".topic ", 0) == 0)
            break;
        if (line.empty() || line[0] != ';')
            lines.push_back(line);
        at = end;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    std::string body;
    for (const std::string& line : lines) {
        if (body.empty() && line.empty())
            continue;
        body += (body.empty() ? "" : "\r\n") + line;
    }
    return body;
}

HWND HelpPopup(const Program& program)
{
    for (HWND window : program.VisibleTopLevelWindows()) {
        char name[64] = {};
        GetClassNameA(window, name, sizeof name);
        if (std::string(name) == "TarnwellToolkitHelpPopup")
            return window;
    }
    return nullptr;
}

// Pixels of the window's client area that differ from the one at its top-left corner
// (the pop-up's background): drawn text.
int DrawnPixels(HWND hwnd)
{
    const gui_test::PixelGrid shown = gui_test::ReadClientPixels(hwnd);
    int drawn = 0;
    for (COLORREF pixel : shown.pixels)
        drawn += pixel != shown.At(0, 0) ? 1 : 0;
    return drawn;
}

struct DialogWithHelp {
    const char* caption;
    int context;
    void (*open)(const Program&);
    void (*close)(const Program&, HWND dialog);
};

const DialogWithHelp kDialogsWithHelp[] = {
    {"Options", 107, [](const Program& program) { program.Command(IDM_OPTIONS); },
     [](const Program&, HWND dialog) { PostCommand(dialog, IDCANCEL); }},
    {"Add New Entry", 108, [](const Program& program) { program.Key(VK_F2); },
     [](const Program& program, HWND dialog) {
         PostCommand(dialog, IDCANCEL);
         AnswerExpectedBox(program, "Abort Entry?");
     }},
    {"Read Entries", 109, [](const Program& program) { program.Key(VK_F3); },
     [](const Program&, HWND dialog) { PostCommand(dialog, IDOK); }},
};

TEST(ProgramRoad, HelpContentsAndTheDialogsHelpShowTheirTopics)
{
    DiaryFolder folder;
    const std::vector<unsigned char> helpFile = folder.Read("TARNWL.HLP");
    Program program(folder);
    ASSERT_TRUE(program.Started());
    WriteEntry(program, "Something to read.", IDC_MOOD_0);  // Read Entries refuses an empty diary

    program.Command(IDM_HELP_CONTENTS);
    HWND help = program.WaitForWindow("Tarnwell Help");
    ASSERT_NE(nullptr, help);
    EXPECT_EQ(TopicBody(helpFile, 100), GetText(help, kHelpTextControlId));
    EXPECT_NE(std::string::npos, TopicBody(helpFile, 100).find("THE MENU COMMANDS"))
        << "the file's contents topic";

    for (const DialogWithHelp& dialogCase : kDialogsWithHelp) {
        SCOPED_TRACE(dialogCase.caption);
        dialogCase.open(program);
        HWND dialog = program.WaitForWindow(dialogCase.caption);
        ASSERT_NE(nullptr, dialog);
        PostCommand(dialog, IDHELP);
        HWND popup = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (popup = HelpPopup(program)) != nullptr; }))
            << "no help pop-up";
        EXPECT_EQ(nullptr, program.WaitForMessageBox(300).hwnd) << "the help engine failed";
        const std::string expected = TopicBody(helpFile, dialogCase.context);
        EXPECT_GT(expected.size(), 100u)
            << "topic " << dialogCase.context << " missing from the help file";
        EXPECT_EQ(expected, FullWindowText(popup));
        EXPECT_GT(DrawnPixels(popup), 500) << "the pop-up shows its text";

        dialogCase.close(program, dialog);
        ASSERT_TRUE(program.WaitForWindowGone(dialogCase.caption));
        EXPECT_TRUE(WaitFor([&] { return HelpPopup(program) == nullptr; }))
            << "the pop-up outlived its dialog";
    }

    program.Command(IDM_EXIT);
    EXPECT_TRUE(program.WaitForExit());
}

}  // namespace
}  // namespace e2e
