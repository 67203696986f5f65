// The mood faces of the Read and Add dialogs, the About picture and the help window at
// 96 and 144 DPI: each face is drawn where the dialog's controls leave room for it, the
// picture fills its place and the help keeps its words to a line, whatever the
// dialog units and the fonts come to. A process reads the display's
// DPI once, at its start: the test sets it for the user (LogPixels) and runs this
// executable again for the tests at that DPI.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "tests/dialogs/dialog_test.h"
#include "toolkit/help/help_file.h"
#include "toolkit/help/help_window.h"

namespace {

const char kDpiVariable[] = "TARNWELL_TEST_DPI";
const char kDesktopKey[] = "Control Panel\\Desktop";

// The DPI a new process of this user starts with, set for the life of this object.
class UserDpi {
public:
    explicit UserDpi(DWORD dpi)
    {
        DWORD size = sizeof earlier;
        had = RegGetValueA(HKEY_CURRENT_USER, kDesktopKey, "LogPixels", RRF_RT_REG_DWORD, nullptr,
                           &earlier, &size) == ERROR_SUCCESS;
        Set(&dpi);
    }
    ~UserDpi() { Set(had ? &earlier : nullptr); }
    UserDpi(const UserDpi&) = delete;
    UserDpi& operator=(const UserDpi&) = delete;

private:
    static void Set(const DWORD* dpi)
    {
        HKEY key = nullptr;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, kDesktopKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key, nullptr) != ERROR_SUCCESS)
            return;
        if (dpi)
            RegSetValueExA(key, "LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(dpi),
                           sizeof *dpi);
        else
            RegDeleteValueA(key, "LogPixels");
        RegCloseKey(key);
    }
    DWORD earlier = 96;
    bool had = false;
};

// Runs this executable's tests at a DPI in a process started at `dpi`; answers its exit code.
long RunTestsAt(DWORD dpi)
{
    const UserDpi set(dpi);
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string commandLine = std::string("\"") + self + "\" --gtest_filter=DialogsAtTheSetDpi.*";
    SetEnvironmentVariableA(kDpiVariable, std::to_string(dpi).c_str());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &info);
    SetEnvironmentVariableA(kDpiVariable, nullptr);
    if (!started)
        return -1;
    CloseHandle(info.hThread);
    DWORD code = 1;
    if (WaitForSingleObject(info.hProcess, 100000) != WAIT_OBJECT_0)
        TerminateProcess(info.hProcess, 1);
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return static_cast<long>(code);
}

TEST(DialogsAtEveryDpi, NoFaceOverlapsAControlAndTheAboutPictureFillsItsPlaceAt96And144Dpi)
{
    for (DWORD dpi : {96u, 144u}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        EXPECT_EQ(0, RunTestsAt(dpi)) << "the tests at that DPI failed (their output is above)";
    }
}

// A rectangle in the dialog's client coordinates.
RECT ClientRectOf(HWND dialog, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// The smallest rectangle holding every pixel of `colour` in the dialog's client area.
RECT PixelsOfColour(HWND dialog, COLORREF colour)
{
    const gui_test::PixelGrid grid = gui_test::ReadClientPixels(dialog);
    RECT box{grid.width, grid.height, 0, 0};
    for (int y = 0; y < grid.height; ++y) {
        for (int x = 0; x < grid.width; ++x) {
            if (grid.At(x, y) != colour)
                continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    }
    return box;
}

std::string Describe(const RECT& rect)
{
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" +
           std::to_string(rect.right) + "," + std::to_string(rect.bottom) + ")";
}

// Every visible child of the dialog that `face` overlaps, by its text and id.
std::vector<std::string> ControlsUnder(HWND dialog, const RECT& face, HWND except = nullptr)
{
    std::vector<std::string> overlapped;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child == except || !IsWindowVisible(child))
            continue;
        const RECT control = ClientRectOf(dialog, child);
        RECT both{};
        if (IntersectRect(&both, &face, &control))
            overlapped.push_back("control " + std::to_string(GetDlgCtrlID(child)) + " \"" +
                                 gui_test::WindowText(child) + "\" at " + Describe(control));
    }
    return overlapped;
}

class DialogsAtTheSetDpi : public dialog_test::DialogTest {
protected:
    void SetUp() override
    {
        const char* dpi = std::getenv(kDpiVariable);
        if (!dpi)
            GTEST_SKIP() << "run by DialogsAtEveryDpi at a set DPI";
        DialogTest::SetUp();
        HDC screen = GetDC(nullptr);
        ASSERT_EQ(std::atoi(dpi), GetDeviceCaps(screen, LOGPIXELSY)) << "the DPI was not set";
        ReleaseDC(nullptr, screen);
    }
};

TEST_F(DialogsAtTheSetDpi, TheReadDialogsFaceIsBesideTheButtons)
{
    ASSERT_EQ(0, AddEntry("a green day", 2));
    Run("MAIN_VIEW", ReadEntriesDlgProc,
        {[](HWND) { gui_test::PumpMessages(300); },
         [](HWND dialog) {
             // The +2 face is the only pure green in the dialog.
             const RECT face = PixelsOfColour(dialog, RGB(0, 255, 0));
             RECT client{};
             GetClientRect(dialog, &client);
             if (face.left >= face.right) {
                 ADD_FAILURE() << "no face to be seen: a control covers it";
             } else {
                 EXPECT_GT((face.right - face.left) * (face.bottom - face.top), 200)
                     << Describe(face);
                 EXPECT_LE(face.right, client.right) << Describe(face);
                 for (const std::string& control : ControlsUnder(dialog, face))
                     ADD_FAILURE() << "the face at " << Describe(face) << " overlaps " << control;
             }
             gui_test::PostCommand(dialog, IDOK);
         }});
}

TEST_F(DialogsAtTheSetDpi, TheAddDialogsFacesStandAboveTheirButtons)
{
    const int faces[] = {IDI_MOOD_M2, IDI_MOOD_M1, IDI_MOOD_0, IDI_MOOD_P1, IDI_MOOD_P2};
    Run("MAIN_DIALOG", AddEntryDlgProc,
        {[](HWND) { gui_test::PumpMessages(300); },
         [&](HWND dialog) {
             for (int id : faces) {
                 SCOPED_TRACE("face " + std::to_string(id));
                 HWND face = GetDlgItem(dialog, id);
                 ASSERT_NE(nullptr, face);
                 const RECT drawn = ClientRectOf(dialog, face);
                 for (const std::string& control : ControlsUnder(dialog, drawn, face))
                     ADD_FAILURE() << "the face at " << Describe(drawn) << " overlaps " << control;
             }
             gui_test::PostCommand(dialog, IDCANCEL);
         },
         [](HWND box) { gui_test::AnswerMessageBox(box, IDYES); }});
}

TEST_F(DialogsAtTheSetDpi, TheAboutPictureFillsItsPlace)
{
    Run("ABOUT_BOX", AboutDlgProc,
        {[](HWND) { gui_test::PumpMessages(300); },
         [](HWND dialog) {
             HWND picture = GetDlgItem(dialog, IDC_ABOUT_PICTURE);
             RECT place{44, 4, 44 + 136, 4 + 125};  // as ABOUT_BOX places it
             MapDialogRect(dialog, &place);
             const RECT shown = ClientRectOf(dialog, picture);
             EXPECT_EQ(Describe(place), Describe(shown));
             // The picture's bottom right corner is drawn, not the dialog's grey.
             const gui_test::PixelGrid pixels = gui_test::ReadClientPixels(picture);
             int background = 0;
             for (int y = pixels.height * 3 / 4; y < pixels.height; ++y)
                 for (int x = pixels.width * 3 / 4; x < pixels.width; ++x)
                     background += pixels.At(x, y) == GetSysColor(COLOR_BTNFACE);
             EXPECT_LT(background, pixels.width * pixels.height / 32)
                 << "the picture leaves its place empty";
             gui_test::PostCommand(dialog, IDOK);
         }});
}

// The help's font grows with the DPI: the window grows with it.
TEST_F(DialogsAtTheSetDpi, TheHelpWindowKeepsItsWordsToALine)
{
    HWND help = ShowHelpWindow(nullptr, HelpTopic{1, "Help", "Some help."});
    ASSERT_NE(nullptr, help);
    HWND text = GetDlgItem(help, kHelpTextControlId);
    RECT client{};
    GetClientRect(text, &client);
    HDC dc = GetDC(text);
    const HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(text, WM_GETFONT, 0, 0)));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(text, dc);
    // About 70 at 96 DPI.
    EXPECT_GE(client.right / metrics.tmAveCharWidth, 65)
        << client.right << " pixels, characters " << metrics.tmAveCharWidth << " wide";
    CloseHelpWindows();
}

}  // namespace
