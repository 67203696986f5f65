// The Calendar page on a real diary: each day's colour and mark read back
// from the pixels (drawn into a bitmap and on the screen), a click and the
// keyboard showing a day's entries, the year's buttons and box, and what a
// screen reader reads.
#include <windows.h>

#include <gtest/gtest.h>
#include <oleacc.h>

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "desk/calendar_page.h"
#include "desk/calendar_picture.h"
#include "desk/desk_ids.h"
#include "desk/store_access.h"
#include "desk/mood_marks.h"
#include "store/mood.h"
#include "tests/desk/desk_on_diary.h"
#include "tests/gui_support/accessibility.h"
#include "tests/gui_support/gui_support.h"

namespace {

// 2025 holds every face: a day each of -1, -2, +1 and 0, and Mar 10 with +2
// and +1, whose average (+1.5) takes Happy's face.
constexpr const char* kJournal =
    "[2024-02-29 09:00] Leap day tea\nTea in the garden.\n\n"
    "[2025-01-04 10:00] Work\nA long day.\n@mood_minus1\n\n"
    "[2025-01-05 10:00] Rain\nAll day.\n@mood_minus2\n\n"
    "[2025-01-06 10:00] Better\nSun again.\n@mood_plus1\n\n"
    "[2025-01-07 10:00] Plain\nNothing much.\n\n"
    "[2025-03-10 08:00] Morning\nA letter came.\n@mood_plus2\n\n"
    "[2025-03-10 20:00] Evening\nAnswered it.\n@mood_plus1\n\n"
    "[2026-01-04 08:30] Walk\nBy the river.\n@mood_plus2\n";

constexpr COLORREF kBackground = RGB(0xdd, 0xe3, 0xea);

class CalendarPageTest : public DeskOnDiary {
protected:
    void SetUp() override
    {
        OpenDesk(kJournal);
        if (HasFatalFailure())
            return;
        page = &ShowPage<CalendarPage>("Calendar");
        ASSERT_TRUE(Settled());
    }

    bool Settled() const
    {
        return gui_test::PumpUntil([this] { return !page->Working(); }, 10000);
    }
    HWND Control(int id) const { return GetDlgItem(page->window, id); }
    std::string Text(int id) const { return gui_test::WindowText(Control(id)); }
    SIZE ViewSize() const
    {
        RECT client;
        GetClientRect(Control(IDC_CAL_DAYS), &client);
        return {client.right, client.bottom};
    }

    CalendarPage* page = nullptr;
};

// The square's pixels that are not its fill colour: its mark, seen without colour.
std::vector<bool> MarkOf(const gui_test::MemoryCanvas& canvas, const RECT& square)
{
    const COLORREF fill = canvas.Pixel(square.left + 1, square.top + 1);
    std::vector<bool> mark;
    for (int y = square.top + 1; y < square.bottom - 1; ++y) {
        for (int x = square.left + 1; x < square.right - 1; ++x)
            mark.push_back(canvas.Pixel(x, y) != fill);
    }
    return mark;
}

TEST_F(CalendarPageTest, EachDayIsPaintedInItsFacesColourWithAMarkOfItsOwn)
{
    EXPECT_EQ(2026, page->Year()) << "opens on the year of the latest entry";
    page->ShowYear(2025);
    const SIZE size{900, 190};
    gui_test::MemoryCanvas canvas(size.cx, size.cy);
    PaintCalendar(canvas.dc(), size, {2025, &page->Gathered().days, {2025, 12, 31}, false});
    const CalendarGeometry at(2025, size);
    const struct {
        CalendarDay day;
        Mood face;
    } days[] = {{{2025, 1, 4}, -1},
                {{2025, 1, 5}, -2},
                {{2025, 1, 6}, 1},
                {{2025, 1, 7}, 0},
                {{2025, 3, 10}, 2}};
    std::set<std::vector<bool>> marks;
    for (const auto& known : days) {
        SCOPED_TRACE(known.day.Iso());
        const RECT square = at.SquareOf(known.day);
        const MoodFace& face = *FindMoodFace(known.face);
        EXPECT_EQ(RGB(face.red, face.green, face.blue),
                  canvas.Pixel(square.left + 2, square.top + 2));
        marks.insert(MarkOf(canvas, square));
    }
    EXPECT_EQ(5u, marks.size()) << "every face has a mark of its own";
    const RECT empty = at.SquareOf({2025, 2, 1});
    EXPECT_EQ(kBackground, canvas.Pixel(empty.left + 2, empty.top + 2)) << "no entry";

    // The window paints the same picture at its own size.
    gui_test::PumpMessages(100);  // let it paint
    const gui_test::PixelGrid shown = gui_test::ReadClientPixels(Control(IDC_CAL_DAYS));
    const RECT square = CalendarGeometry(2025, ViewSize()).SquareOf({2025, 3, 10});
    EXPECT_EQ(FaceColour(2), shown.At(square.left + 2, square.top + 2));
}

TEST_F(CalendarPageTest, AClickOrTheArrowsAndEnterShowADaysEntries)
{
    page->ShowYear(2025);
    const RECT square = CalendarGeometry(2025, ViewSize()).SquareOf({2025, 3, 10});
    SendMessageA(Control(IDC_CAL_DAYS), WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM((square.left + square.right) / 2, (square.top + square.bottom) / 2));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(GetFocus(), Control(IDC_CAL_DAYS));
    EXPECT_EQ("2025-03-10: 2 entries, average mood +1.50, Happy", Text(IDC_CAL_DAY));
    const std::string entries = Text(IDC_CAL_ENTRIES);
    EXPECT_NE(std::string::npos, entries.find("A letter came.")) << entries;
    EXPECT_LT(entries.find("A letter came."), entries.find("Answered it."));

    // Weeks are columns: Left is a week back, Up a day back.
    PressKey(Control(IDC_CAL_DAYS), VK_LEFT);
    EXPECT_EQ((CalendarDay{2025, 3, 3}), page->Cursor());
    EXPECT_NE(std::string::npos, Text(IDC_CAL_ENTRIES).find("Answered it.")) << "until Enter";
    for (int day = 0; day < 3; ++day)
        PressKey(Control(IDC_CAL_DAYS), VK_UP);
    EXPECT_EQ((CalendarDay{2025, 2, 28}), page->Cursor());
    PressKey(Control(IDC_CAL_DAYS), VK_RETURN);
    ASSERT_TRUE(Settled());
    EXPECT_EQ("No entry on 2025-02-28.", Text(IDC_CAL_ENTRIES));

    PressKey(Control(IDC_CAL_DAYS), VK_HOME);
    for (int day = 0; day < 6; ++day)
        PressKey(Control(IDC_CAL_DAYS), VK_DOWN);
    EXPECT_EQ("2025-01-07: 1 entry, mood +0, Neutral", Text(IDC_CAL_DAY));
    PressKey(Control(IDC_CAL_DAYS), VK_RETURN);
    ASSERT_TRUE(Settled());
    EXPECT_NE(std::string::npos, Text(IDC_CAL_ENTRIES).find("Nothing much."));

    // Past the year's first day is the year before.
    PressKey(Control(IDC_CAL_DAYS), VK_LEFT);
    EXPECT_EQ((CalendarDay{2024, 12, 31}), page->Cursor());
    EXPECT_EQ(2024, page->Year());
}

TEST_F(CalendarPageTest, TheYearButtonsTheirAccessKeysAndTheYearBoxChangeTheYear)
{
    EXPECT_EQ("2026: 1 entry on 1 day", Text(IDC_CAL_SUMMARY));
    PressAltKey(Control(IDC_CAL_DAYS), 'p');
    EXPECT_EQ(2025, page->Year());
    EXPECT_EQ("2025", Text(IDC_CAL_YEAR));
    EXPECT_EQ("2025: 6 entries on 5 days", Text(IDC_CAL_SUMMARY));
    EXPECT_EQ((CalendarDay{2025, 1, 4}), page->Cursor()) << "the same day a year before";
    SendMessageA(page->window, WM_COMMAND, MAKEWPARAM(IDC_CAL_NEXT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Control(IDC_CAL_NEXT)));
    EXPECT_EQ(2026, page->Year());

    SetWindowTextA(Control(IDC_CAL_YEAR), "2024");
    EXPECT_EQ(2024, page->Year());
    const SIZE size = ViewSize();
    gui_test::MemoryCanvas canvas(size.cx, size.cy);
    PaintCalendar(canvas.dc(), size, {2024, &page->Gathered().days, page->Cursor(), false});
    const RECT leapDay = CalendarGeometry(2024, size).SquareOf({2024, 2, 29});
    EXPECT_EQ(FaceColour(0), canvas.Pixel(leapDay.left + 2, leapDay.top + 2));
    SetWindowTextA(Control(IDC_CAL_YEAR), "20");
    EXPECT_EQ(2024, page->Year()) << "not a year yet";

    // The access keys of the rest reach their controls.
    PressAltKey(Control(IDC_CAL_YEAR), 'e');
    EXPECT_EQ(Control(IDC_CAL_ENTRIES), GetFocus());
    PressAltKey(Control(IDC_CAL_ENTRIES), 'd');
    EXPECT_EQ(Control(IDC_CAL_DAYS), GetFocus());
    PressAltKey(Control(IDC_CAL_DAYS), 'y');
    EXPECT_EQ(Control(IDC_CAL_YEAR), GetFocus());
}

TEST_F(CalendarPageTest, AScreenReaderReadsTheSquaresAsAListOfDaysWithTheirMoods)
{
    page->ShowYear(2025);
    const gui_test::AccessibleReading days = gui_test::ReadAccessible(Control(IDC_CAL_DAYS));
    EXPECT_EQ("Days", days.name);
    EXPECT_EQ(ROLE_SYSTEM_LIST, days.role);
    ASSERT_EQ(365u, days.items.size());
    EXPECT_EQ("2025-01-01: no entry", days.items[0]);
    EXPECT_EQ("2025-01-04: 1 entry, mood -1, Bad", days.items[3]);
    EXPECT_EQ("2025-01-05: 1 entry, mood -2, Depressed", days.items[4]);

    // The day cursor is the list's selected item and its value, as it moves.
    SetFocus(Control(IDC_CAL_DAYS));
    page->MoveCursor({2025, 1, 4});
    PressKey(Control(IDC_CAL_DAYS), VK_DOWN);
    const gui_test::AccessibleReading moved = gui_test::ReadAccessible(Control(IDC_CAL_DAYS));
    EXPECT_EQ("2025-01-05: 1 entry, mood -2, Depressed", moved.value);
    ASSERT_EQ(365u, moved.itemStates.size());
    EXPECT_TRUE(moved.itemStates[4] & STATE_SYSTEM_SELECTED);
    EXPECT_TRUE(moved.itemStates[4] & STATE_SYSTEM_FOCUSED);
    EXPECT_FALSE(moved.itemStates[3] & STATE_SYSTEM_SELECTED);

    const struct {
        int id;
        const char* name;
        long role;
    } controls[] = {{IDC_CAL_PREVIOUS, "Previous year", ROLE_SYSTEM_PUSHBUTTON},
                    {IDC_CAL_YEAR, "Year", ROLE_SYSTEM_TEXT},
                    {IDC_CAL_NEXT, "Next year", ROLE_SYSTEM_PUSHBUTTON},
                    {IDC_CAL_ENTRIES, "Entries of the day", ROLE_SYSTEM_TEXT}};
    for (const auto& control : controls) {
        const gui_test::AccessibleReading read = gui_test::ReadAccessible(Control(control.id));
        EXPECT_EQ(control.name, read.name);
        EXPECT_EQ(control.role, read.role) << control.name;
    }
}

// A reading of the diary waiting for the store stops at Cancel (here Esc, as
// the frame hands it to the page), keeping the days read before.
TEST_F(CalendarPageTest, CancelStopsAReadingAndKeepsTheDaysReadBefore)
{
    const std::string summary = Text(IDC_CAL_SUMMARY);
    {
        const std::lock_guard<std::mutex> otherWork(StoreInUse());
        page->Refresh();
        ASSERT_TRUE(page->Working());
        EXPECT_TRUE(IsWindowEnabled(Control(IDC_CAL_CANCEL)));
        SendMessageA(desk->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        ASSERT_TRUE(Settled());
    }
    EXPECT_FALSE(IsWindowEnabled(Control(IDC_CAL_CANCEL)));
    EXPECT_EQ(summary, Text(IDC_CAL_SUMMARY));
    EXPECT_EQ(8, page->Gathered().entries);
}

}  // namespace
