#include "desk/calendar_page.h"

#include <commctrl.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "desk/calendar_picture.h"
#include "desk/desk_ids.h"
#include "desk/entry_text_view.h"
#include "desk/painted_view.h"
#include "desk/store_access.h"
#include "store/mood.h"
#include "tool/entries/entry_fields.h"
#include "tool/entries/store_session.h"
#include "tool/query/mood_calendar.h"
#include "tool/text/number_text.h"
#include "toolkit/accessible_names.h"

namespace {

constexpr int kMargin = 8;
constexpr int kRow = 24;
constexpr int kButton = 110;
constexpr int kYearLabel = 36;
constexpr int kYearBox = 56;
constexpr int kProgress = 100;
constexpr int kCancel = 80;
constexpr int kFirstYear = 1;
constexpr int kLastYear = 9999;

// Runs on the job's thread: every day's moods, in one walk of the store.
JobResult GatherInto(WritingDays& into, const std::atomic<bool>& stop)
{
    JobResult result;
    const StoreSession store(&stop);
    std::string failure = store.Held() ? OpenStoreHere() : std::string();
    if (failure.empty() && store.Held()) {
        into = GatherWritingDays(&stop);
        failure = DiaryReadFailure();
    }
    if (stop.load()) {
        result.cancelled = true;
        return result;
    }
    result.succeeded = failure.empty();
    if (!result.succeeded)
        result.lines.push_back(failure);
    return result;
}

// The same month and day in `year`; Feb 29 becomes Feb 28 in a year without one.
CalendarDay SameDayIn(const CalendarDay& day, int year)
{
    return {year, day.month, std::min(day.day, DaysInMonth(year, day.month))};
}

CalendarDay Shifted(const CalendarDay& day, std::int64_t days)
{
    return CalendarDay::FromNumber(day.Number() + days);
}

bool InRange(int year) { return year >= kFirstYear && year <= kLastYear; }

void Place(HWND control, int x, int y, int width, int height)
{
    MoveWindow(control, x, y, std::max(width, 0), std::max(height, 0), TRUE);
}

}  // namespace

CalendarPage::~CalendarPage()
{
    job.reset();
    dayFind.reset();
}

void CalendarPage::CreateControls()
{
    RegisterPaintedView();
    job = std::make_unique<BackgroundJob>(window);
    dayFind = std::make_unique<BackgroundFind>(window);
    cursor = Today();
    year = cursor.year;
    toolkit::SetAccessibleName(
        AddControl("BUTTON", "< &Previous year", WS_TABSTOP | BS_PUSHBUTTON, IDC_CAL_PREVIOUS),
        "Previous year");
    HWND yearBox = AddLabelled("&Year:", "EDIT", WS_TABSTOP | WS_BORDER | ES_NUMBER, IDC_CAL_YEAR);
    SendMessageA(yearBox, EM_LIMITTEXT, 4, 0);
    toolkit::SetAccessibleName(
        AddControl("BUTTON", "&Next year >", WS_TABSTOP | BS_PUSHBUTTON, IDC_CAL_NEXT),
        "Next year");
    AddControl("STATIC", "Reading the diary...", SS_LEFT | SS_NOPREFIX, IDC_CAL_SUMMARY);
    toolkit::SetAccessibleName(AddControl(PROGRESS_CLASSA, "", 0, IDC_CAL_PROGRESS), "Progress");
    AddControl("BUTTON", "&Cancel", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, IDC_CAL_CANCEL);
    HWND days = AddLabelled("&Days:", kPaintedViewClass, WS_TABSTOP, IDC_CAL_DAYS);
    SetPaintedViewHandlers(
        days, {[this](HDC dc, SIZE size, bool focused) {
                   PaintCalendar(dc, size, {year, &gathered.days, cursor, focused});
               },
               [this](WPARAM key) { return OnKey(key); }, [this](POINT at) { OnClick(at); }});
    toolkit::SetAccessibleList(
        days, "Days", [this] { return DayLines(); },
        [this] {
            return cursor.year == year
                       ? static_cast<int>(cursor.Number() - CalendarDay{year, 1, 1}.Number())
                       : -1;
        });
    AddControl("STATIC", "", SS_LEFT | SS_NOPREFIX, IDC_CAL_DAY);
    AddLabelled("&Entries of the day:", "EDIT",
                WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                IDC_CAL_ENTRIES);
    ShowYear(year);
}

void CalendarPage::Layout(int width, int height)
{
    // The year's row; the calendar as large as the width allows, but leaving
    // room for the day's entries; the cursor's day and its entries under it.
    int x = kMargin;
    Place(Control(IDC_CAL_PREVIOUS), x, kMargin, kButton, kRow);
    x += kButton + 10;
    Place(GetWindow(Control(IDC_CAL_YEAR), GW_HWNDPREV), x, kMargin + 4, kYearLabel, kRow - 6);
    x += kYearLabel;
    Place(Control(IDC_CAL_YEAR), x, kMargin + 1, kYearBox, kRow - 2);
    x += kYearBox + 10;
    Place(Control(IDC_CAL_NEXT), x, kMargin, kButton, kRow);
    x += kButton + 12;
    // The reading's progress and its Cancel at the row's end.
    const int cancelLeft = std::max(width - kMargin - kCancel, x);
    const int progressLeft = std::max(cancelLeft - 8 - kProgress, x);
    Place(Control(IDC_CAL_SUMMARY), x, kMargin + 4, progressLeft - 8 - x, kRow - 6);
    Place(Control(IDC_CAL_PROGRESS), progressLeft, kMargin + 4, kProgress, kRow - 8);
    Place(Control(IDC_CAL_CANCEL), cancelLeft, kMargin, kCancel, kRow);

    const int labelTop = kMargin + kRow + 8;
    Place(GetWindow(Control(IDC_CAL_DAYS), GW_HWNDPREV), kMargin, labelTop, 200, kRow - 6);
    const int viewTop = labelTop + kRow - 6;
    const int viewWidth = width - 2 * kMargin;
    const int widest = CalendarGeometry(year, SIZE{viewWidth, 10000}).legendTop + 24;
    const int viewHeight = std::max(std::min(widest, (height - viewTop) * 60 / 100), 0);
    Place(Control(IDC_CAL_DAYS), kMargin, viewTop, viewWidth, viewHeight);
    const int dayTop = viewTop + viewHeight + 6;
    Place(Control(IDC_CAL_DAY), kMargin, dayTop, viewWidth, kRow - 6);
    const int entriesLabelTop = dayTop + kRow - 4;
    Place(GetWindow(Control(IDC_CAL_ENTRIES), GW_HWNDPREV), kMargin, entriesLabelTop, 200,
          kRow - 6);
    const int entriesTop = entriesLabelTop + kRow - 6;
    Place(Control(IDC_CAL_ENTRIES), kMargin, entriesTop, viewWidth, height - entriesTop - kMargin);
}

void CalendarPage::Focus() { SetFocus(Control(IDC_CAL_DAYS)); }

void CalendarPage::Refresh() { StartGathering(); }

void CalendarPage::StartGathering()
{
    if (gathering) {  // the gathering under way may have missed the latest entries
        gatherAgain = true;
        return;
    }
    auto into = std::make_shared<WritingDays>();
    if (!job->Start(
            [into](JobProgress& progress) { return GatherInto(*into, progress.CancelFlag()); }))
        return;
    gatheringInto = std::move(into);
    gathering = true;
    ShowWorking(IDC_CAL_PROGRESS);
    EnableWindow(Control(IDC_CAL_CANCEL), TRUE);
    ShowFigures();
}

void CalendarPage::TakeGathered(const JobResult& result)
{
    gathering = false;
    ShowDone(IDC_CAL_PROGRESS, result.succeeded);
    Disable(IDC_CAL_CANCEL);
    if (result.cancelled) {
        // The days read before stay; with none, the summary says why.
        gatherAgain = false;
        if (!everGathered)
            failure = "Reading the diary was cancelled: press F5 to read it again.";
    } else {
        failure = result.succeeded || result.lines.empty() ? std::string() : result.lines.front();
    }
    if (result.succeeded) {
        gathered = std::move(*gatheringInto);
        if (!everGathered && !gathered.days.empty()) {
            // It opens on the latest day written on.
            cursor = CalendarDay::FromNumber(gathered.days.rbegin()->first);
            ShowYear(cursor.year);
        }
        everGathered = true;
    }
    gatheringInto.reset();
    ShowFigures();
    InvalidateRect(Control(IDC_CAL_DAYS), nullptr, FALSE);
    if (gatherAgain) {
        gatherAgain = false;
        StartGathering();
    }
}

void CalendarPage::ShowFigures()
{
    std::string text;
    if (!failure.empty()) {
        text = failure;
    } else if (!everGathered) {
        text = "Reading the diary...";
    } else {
        const YearFigures figures = FiguresOfYear(gathered, year);
        text = std::to_string(year) + ": " + CountOf(figures.entries, "entry", "entries") + " on " +
               CountOf(figures.daysWritten, "day", "days");
    }
    SetWindowTextA(Control(IDC_CAL_SUMMARY), text.c_str());
    SetWindowTextA(Control(IDC_CAL_DAY), DayLine(cursor).c_str());
}

std::string CalendarPage::DayLine(const CalendarDay& day) const
{
    if (!everGathered)
        return day.Iso();
    const auto found = gathered.days.find(day.Number());
    if (found == gathered.days.end())
        return day.Iso() + ": no entry";
    const std::optional<Mood> face = DayFace(found->second);
    return day.Iso() + ": " + DayMoodText(found->second) +
           (face ? std::string(", ") + FindMoodFace(*face)->word : std::string());
}

std::vector<std::string> CalendarPage::DayLines() const
{
    std::vector<std::string> lines;
    const std::int64_t last = CalendarDay{year, 12, 31}.Number();
    for (std::int64_t number = CalendarDay{year, 1, 1}.Number(); number <= last; ++number)
        lines.push_back(DayLine(CalendarDay::FromNumber(number)));
    return lines;
}

void CalendarPage::ShowYear(int shown)
{
    if (!InRange(shown))
        return;
    const bool changed = shown != year;
    year = shown;
    if (cursor.year != year)
        cursor = SameDayIn(cursor, year);
    if (ControlText(IDC_CAL_YEAR) != std::to_string(year)) {
        typingYear = true;
        SetWindowTextA(Control(IDC_CAL_YEAR), std::to_string(year).c_str());
        typingYear = false;
    }
    EnableWindow(Control(IDC_CAL_PREVIOUS), InRange(year - 1));
    EnableWindow(Control(IDC_CAL_NEXT), InRange(year + 1));
    if (changed) {  // the entries shown were another year's
        dayFind->Stop();
        findingDay = false;
        SetWindowTextA(Control(IDC_CAL_ENTRIES), "");
    }
    ShowFigures();
    InvalidateRect(Control(IDC_CAL_DAYS), nullptr, FALSE);
}

void CalendarPage::MoveCursor(const CalendarDay& day)
{
    if (!InRange(day.year))
        return;
    cursor = day;
    if (day.year != year)
        ShowYear(day.year);
    ShowFigures();
    InvalidateRect(Control(IDC_CAL_DAYS), nullptr, FALSE);
    toolkit::NotifyAccessibleSelection(Control(IDC_CAL_DAYS));
}

void CalendarPage::ShowCursorEntries()
{
    FindRequest request;
    request.conditions.from = cursor;
    request.conditions.to = cursor;
    dayEntries.clear();
    findingDay = true;
    SetWindowTextA(Control(IDC_CAL_ENTRIES), "Reading...");
    dayFind->Start(std::move(request));
}

void CalendarPage::TakeDayBatch(const FindBatch& batch)
{
    dayEntries.insert(dayEntries.end(), batch.found.begin(), batch.found.end());
    if (!batch.finished)
        return;
    findingDay = false;
    std::string text;
    for (const HitEntry& entry : dayEntries)
        text += WholeEntryText(entry) + "\r\n\r\n";
    if (!batch.failure.empty())
        text = batch.failure;
    else if (dayEntries.empty())
        text = "No entry on " + cursor.Iso() + ".";
    SetWindowTextA(Control(IDC_CAL_ENTRIES), text.c_str());
}

bool CalendarPage::OnKey(WPARAM key)
{
    // Weeks are columns and weekdays rows, as the squares lie.
    switch (key) {
    case VK_UP:
        MoveCursor(Shifted(cursor, -1));
        return true;
    case VK_DOWN:
        MoveCursor(Shifted(cursor, 1));
        return true;
    case VK_LEFT:
        MoveCursor(Shifted(cursor, -7));
        return true;
    case VK_RIGHT:
        MoveCursor(Shifted(cursor, 7));
        return true;
    case VK_HOME:
        MoveCursor({year, 1, 1});
        return true;
    case VK_END:
        MoveCursor({year, 12, 31});
        return true;
    case VK_PRIOR:
        MoveCursor(SameDayIn(cursor, year - 1));
        return true;
    case VK_NEXT:
        MoveCursor(SameDayIn(cursor, year + 1));
        return true;
    case VK_RETURN:
        ShowCursorEntries();
        return true;
    default:
        return false;
    }
}

void CalendarPage::OnClick(POINT at)
{
    RECT client;
    GetClientRect(Control(IDC_CAL_DAYS), &client);
    const std::optional<CalendarDay> day =
        CalendarGeometry(year, SIZE{client.right, client.bottom}).DayAt(at);
    if (!day)
        return;
    MoveCursor(*day);
    ShowCursorEntries();
}

void CalendarPage::OnCommand(int id, int code)
{
    if (id == IDC_CAL_PREVIOUS && code == BN_CLICKED)
        ShowYear(year - 1);
    else if (id == IDC_CAL_NEXT && code == BN_CLICKED)
        ShowYear(year + 1);
    else if (id == IDC_CAL_YEAR && code == EN_CHANGE && !typingYear) {
        const std::string typed = ControlText(IDC_CAL_YEAR);
        if (typed.size() == 4)
            ShowYear(std::stoi(typed));
    } else if (id == IDOK && GetFocus() == Control(IDC_CAL_DAYS)) {
        ShowCursorEntries();
    } else if ((id == IDC_CAL_CANCEL && code == BN_CLICKED) || id == IDCANCEL) {
        job->Cancel();
    }
}

bool CalendarPage::OnMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == kJobDoneMessage) {
        std::unique_ptr<JobResult> result(reinterpret_cast<JobResult*>(lParam));
        if (result->generation == job->Generation())
            TakeGathered(*result);
        return true;
    }
    if (message == kFindBatchMessage) {
        std::unique_ptr<FindBatch> batch(reinterpret_cast<FindBatch*>(lParam));
        if (batch->generation == dayFind->Latest() && findingDay)
            TakeDayBatch(*batch);
        return true;
    }
    return false;
}
