#include "desk/on_this_day_page.h"

#include "desk/desk_ids.h"
#include "desk/entry_text_view.h"

namespace {

constexpr int kMargin = 8;
constexpr int kRow = 22;

}  // namespace

void OnThisDayPage::CreateControls()
{
    search = std::make_unique<BackgroundFind>(window);
    SetWindowTextA(
        AddLabelled("&Day:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_DAY_DATE),
        Today().Iso().c_str());
    AddControl("STATIC", "", SS_LEFT, IDC_DAY_COUNT);
    AddLabelled("In the years &before:", "EDIT",
                WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                IDC_DAY_ENTRIES);
}

void OnThisDayPage::Layout(int width, int height)
{
    MoveWindow(GetWindow(window, GW_CHILD), kMargin, kMargin + 3, 40, kRow - 4, TRUE);
    MoveWindow(Control(IDC_DAY_DATE), kMargin + 40, kMargin, 100, kRow, TRUE);
    MoveWindow(Control(IDC_DAY_COUNT), kMargin + 160, kMargin + 3, 400, kRow - 4, TRUE);
    HWND label = GetWindow(Control(IDC_DAY_COUNT), GW_HWNDNEXT);
    MoveWindow(label, kMargin, kMargin + kRow + 6, 200, kRow - 4, TRUE);
    const int top = kMargin + 2 * kRow + 2;
    MoveWindow(Control(IDC_DAY_ENTRIES), kMargin, top, width - 2 * kMargin, height - top - kMargin,
               TRUE);
}

void OnThisDayPage::Focus() { SetFocus(Control(IDC_DAY_DATE)); }

void OnThisDayPage::OnCommand(int id, int code)
{
    if (id == IDC_DAY_DATE && code == EN_CHANGE)
        StartSearch();
}

void OnThisDayPage::StartSearch()
{
    search->Stop();
    shown.clear();
    SetWindowTextA(Control(IDC_DAY_ENTRIES), "");
    const std::optional<CalendarDay> day = ParseDay(ControlText(IDC_DAY_DATE));
    if (!day) {
        searching = false;
        SetWindowTextA(Control(IDC_DAY_COUNT), "Day: not a date (YYYY-MM-DD)");
        return;
    }
    FindRequest request;
    request.conditions.onThisDay = *day;
    request.conditions.to = CalendarDay::FromNumber(day->Number() - 1);  // earlier years only
    request.newestFirst = true;
    searching = true;
    SetWindowTextA(Control(IDC_DAY_COUNT), "Searching...");
    search->Start(std::move(request));
}

bool OnThisDayPage::OnMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message != kFindBatchMessage)
        return false;
    std::unique_ptr<FindBatch> batch(reinterpret_cast<FindBatch*>(lParam));
    if (batch->generation != search->Latest() || !batch->finished)
        return true;
    searching = false;
    shown = batch->found;
    std::string all;
    for (const HitEntry& entry : shown)
        all += WholeEntryText(entry) + "\r\n\r\n";
    SetWindowTextA(Control(IDC_DAY_ENTRIES), all.c_str());
    SetWindowTextA(
        Control(IDC_DAY_COUNT),
        (batch->failure.empty() ? CountText(batch->matched, shown.size()) : batch->failure)
            .c_str());
    return true;
}
