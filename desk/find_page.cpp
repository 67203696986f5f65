#include "desk/find_page.h"

#include <commctrl.h>

#include "desk/desk_ids.h"
#include "desk/entry_text_view.h"
#include "desk/word_terms.h"
#include "store/mood.h"
#include "tool/text/mood_text.h"
#include "tool/time/calendar_day.h"

namespace {

constexpr int kMargin = 8;
constexpr int kRow = 22;
constexpr int kLabel = 48;

const char* const kColumns[] = {"Date", "Time", "Mood", "Text"};
const int kColumnWidths[] = {110, 64, 90, 400};

void Place(HWND control, int x, int y, int width, int height)
{
    MoveWindow(control, x, y, width > 0 ? width : 0, height > 0 ? height : 0, TRUE);
}

}  // namespace

int FindPage::SelectedItem() const
{
    return static_cast<int>(SendMessageA(Control(IDC_FIND_LIST), LVM_GETNEXTITEM,
                                         static_cast<WPARAM>(-1), MAKELPARAM(LVNI_SELECTED, 0)));
}

void FindPage::CreateControls()
{
    search = std::make_unique<BackgroundFind>(window);
    AddLabelled("&Words:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_FIND_WORDS);
    AddLabelled("&From:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_FIND_FROM);
    AddLabelled("&To:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_FIND_TO);
    HWND mood = AddLabelled("&Mood:", "COMBOBOX", WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL,
                            IDC_FIND_MOOD);
    SendMessageA(mood, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Any"));
    for (const MoodFace& face : kMoodFaces) {
        const std::string item =
            (face.value > 0 ? "+" : "") + std::to_string(face.value) + " " + face.word;
        SendMessageA(mood, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
    }
    SendMessageA(mood, CB_SETCURSEL, 0, 0);
    AddControl("STATIC", "", SS_LEFT, IDC_FIND_COUNT);
    HWND list = AddLabelled("E&ntries found:", WC_LISTVIEWA,
                            WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                            IDC_FIND_LIST);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (int column = 0; column < 4; ++column) {
        LVCOLUMNA heading{};
        heading.mask = LVCF_TEXT | LVCF_WIDTH;
        heading.pszText = const_cast<char*>(kColumns[column]);
        heading.cx = kColumnWidths[column];
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column),
                     reinterpret_cast<LPARAM>(&heading));
    }
    AddLabelled("The &entry:", "EDIT",
                WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                IDC_FIND_ENTRY);
}

void FindPage::Layout(int width, int height)
{
    // One row of fields, the count, then the list over the entry.
    HWND child = GetWindow(window, GW_CHILD);
    auto next = [&child] {
        HWND now = child;
        child = GetWindow(child, GW_HWNDNEXT);
        return now;
    };
    const int fieldsWidth = width - 2 * kMargin;
    const int wordsWidth = fieldsWidth - 4 * kLabel - 2 * 90 - 120;
    int x = kMargin;
    const int y = kMargin;
    Place(next(), x, y + 3, kLabel, kRow - 4);
    x += kLabel;
    Place(next(), x, y, wordsWidth, kRow);
    x += wordsWidth;
    for (int field = 0; field < 2; ++field) {
        Place(next(), x + 6, y + 3, kLabel - 6, kRow - 4);
        x += kLabel;
        Place(next(), x, y, 90, kRow);
        x += 90;
    }
    Place(next(), x + 6, y + 3, kLabel - 6, kRow - 4);
    x += kLabel;
    Place(next(), x, y, 120, 200);
    const int listTop = y + kRow + 6;
    Place(next(), width - kMargin - 300, listTop, 300, kRow - 4);  // the count
    Place(next(), kMargin, listTop, 200, kRow - 4);
    const int listHeight = (height - listTop - 2 * kRow) * 55 / 100;
    Place(next(), kMargin, listTop + kRow, fieldsWidth, listHeight);
    const int entryTop = listTop + kRow + listHeight + 6;
    Place(next(), kMargin, entryTop, 200, kRow - 4);
    Place(next(), kMargin, entryTop + kRow - 4, fieldsWidth,
          height - entryTop - kRow - kMargin + 4);
}

void FindPage::Focus() { SetFocus(Control(IDC_FIND_WORDS)); }

void FindPage::OnCommand(int id, int code)
{
    if (id == IDOK && GetFocus() == Control(IDC_FIND_LIST)) {
        ShowEntry(SelectedItem());
        return;
    }
    const bool fieldChanged =
        (code == EN_CHANGE && (id == IDC_FIND_WORDS || id == IDC_FIND_FROM || id == IDC_FIND_TO)) ||
        (code == CBN_SELCHANGE && id == IDC_FIND_MOOD);
    if (fieldChanged)
        StartSearch();
}

std::optional<FindRequest> FindPage::RequestFromFields(std::string& problem) const
{
    FindRequest request;
    request.terms = WordTerms(ControlText(IDC_FIND_WORDS));
    const std::string from = ControlText(IDC_FIND_FROM);
    const std::string to = ControlText(IDC_FIND_TO);
    if (!from.empty()) {
        const std::optional<DaySpan> span = ParseDaySpan(from);
        if (!span) {
            problem = "From: not a date (YYYY-MM-DD, YYYY-MM or YYYY)";
            return std::nullopt;
        }
        request.conditions.from = span->first;
    }
    if (!to.empty()) {
        const std::optional<DaySpan> span = ParseDaySpan(to);
        if (!span) {
            problem = "To: not a date (YYYY-MM-DD, YYYY-MM or YYYY)";
            return std::nullopt;
        }
        request.conditions.to = span->last;
    }
    const LRESULT mood = SendMessageA(Control(IDC_FIND_MOOD), CB_GETCURSEL, 0, 0);
    if (mood > 0) {
        const Mood chosen = kMoodFaces[mood - 1].value;
        request.conditions.lowestMood = request.conditions.highestMood = chosen;
    }
    return request;
}

void FindPage::StartSearch()
{
    std::string problem;
    std::optional<FindRequest> request = RequestFromFields(problem);
    search->Stop();
    listed.clear();
    SendMessageA(Control(IDC_FIND_LIST), LVM_DELETEALLITEMS, 0, 0);
    SetWindowTextA(Control(IDC_FIND_ENTRY), "");
    if (!request) {
        searching = false;
        SetWindowTextA(Control(IDC_FIND_COUNT), problem.c_str());
        return;
    }
    searching = true;
    SetWindowTextA(Control(IDC_FIND_COUNT), "Searching...");
    search->Start(std::move(*request));
}

bool FindPage::OnMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message != kFindBatchMessage)
        return false;
    std::unique_ptr<FindBatch> batch(reinterpret_cast<FindBatch*>(lParam));
    if (batch->generation == search->Latest())
        TakeBatch(*batch);
    return true;
}

void FindPage::TakeBatch(const FindBatch& batch)
{
    HWND list = Control(IDC_FIND_LIST);
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (const HitEntry& entry : batch.found) {
        const EntryRow row = RowOf(entry);
        const std::string* cells[] = {&row.date, &row.time, &row.mood, &row.firstLine};
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(listed.size());
        item.pszText = const_cast<char*>(cells[0]->c_str());
        const int at = static_cast<int>(
            SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        for (int column = 1; column < 4; ++column) {
            LVITEMA cell{};
            cell.iSubItem = column;
            cell.pszText = const_cast<char*>(cells[column]->c_str());
            SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(at),
                         reinterpret_cast<LPARAM>(&cell));
        }
        listed.push_back(entry);
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    if (!batch.finished) {
        SetWindowTextA(Control(IDC_FIND_COUNT),
                       (CountText(listed.size(), listed.size()) + " so far...").c_str());
        return;
    }
    searching = false;
    const std::string count =
        batch.failure.empty() ? CountText(batch.matched, listed.size()) : batch.failure;
    SetWindowTextA(Control(IDC_FIND_COUNT), count.c_str());
}

LRESULT FindPage::OnNotify(const NMHDR& notice)
{
    if (notice.idFrom != IDC_FIND_LIST)
        return 0;
    if (notice.code == NM_DBLCLK || notice.code == NM_RETURN) {
        ShowEntry(SelectedItem());
        return 0;
    }
    if (notice.code == LVN_KEYDOWN &&
        reinterpret_cast<const NMLVKEYDOWN&>(notice).wVKey == VK_RETURN)
        ShowEntry(SelectedItem());
    return 0;
}

void FindPage::ShowEntry(int item)
{
    if (item < 0 || static_cast<std::size_t>(item) >= listed.size())
        return;
    SetWindowTextA(Control(IDC_FIND_ENTRY),
                   WholeEntryText(listed[static_cast<std::size_t>(item)]).c_str());
}
