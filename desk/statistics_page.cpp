#include "desk/statistics_page.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include <commctrl.h>

#include "desk/desk_ids.h"
#include "desk/mood_bars.h"
#include "desk/painted_view.h"
#include "desk/store_access.h"
#include "store/mood.h"
#include "tool/entries/entry_fields.h"
#include "tool/entries/store_session.h"
#include "tool/query/diary_statistics.h"
#include "tool/query/writing_runs.h"
#include "tool/text/formatted_text.h"
#include "tool/text/number_text.h"
#include "tool/text/windows_1252.h"
#include "toolkit/accessible_names.h"

namespace {

constexpr int kMargin = 8;
constexpr int kLabel = 18;
constexpr int kButton = 24;
constexpr int kCancelWidth = 100;

// The parts of a text between its empty lines.
std::vector<std::string> Paragraphs(const std::string& text)
{
    std::vector<std::string> paragraphs;
    std::string paragraph;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) {
            if (!paragraph.empty())
                paragraphs.push_back(paragraph);
            paragraph.clear();
            continue;
        }
        paragraph += line + "\r\n";
    }
    if (!paragraph.empty())
        paragraphs.push_back(paragraph);
    return paragraphs;
}

// The summary's figures first (the count, the dates, the average; the days
// written on and the runs), then the tables, as the tool prints them.
std::string SummaryText(const std::string& moods, const std::string& writing)
{
    const std::vector<std::string> moodParts = Paragraphs(moods);
    const std::vector<std::string> writingParts = Paragraphs(writing);
    std::vector<std::string> order;
    if (!moodParts.empty())
        order.push_back(moodParts.front());
    if (!writingParts.empty())
        order.push_back(writingParts.front());
    for (std::size_t part = 1; part < moodParts.size(); ++part)
        order.push_back(moodParts[part]);
    for (std::size_t part = 1; part < writingParts.size(); ++part)
        order.push_back(writingParts[part]);
    std::string text;
    for (const std::string& part : order)
        text += (text.empty() ? "" : "\r\n") + part;
    // The engines write UTF-8; the window shows Windows-1252.
    return Utf8ToWindows1252(text, '?').value_or(text);
}

// Runs on the job's thread: the figures of `stats`, in one walk of the store.
JobResult CountInto(DiaryFigures& into, const std::atomic<bool>& stop)
{
    JobResult result;
    const StoreSession store(&stop);
    std::string failure = store.Held() ? OpenStoreHere() : std::string();
    if (failure.empty()) {
        const std::optional<DiaryStatistics> gathered =
            store.Held() ? GatherStatistics(&stop) : std::nullopt;
        if (stop.load()) {
            result.cancelled = true;
            return result;
        }
        failure = DiaryReadFailure();
        if (failure.empty() && gathered) {
            into.summary =
                SummaryText(MoodSummaryText(gathered->totals, Period::Month, gathered->byMonth),
                            WritingSummary(gathered->writing, Today()));
            into.months = gathered->byMonth;
            into.weekdays = gathered->byWeekday;
        } else if (failure.empty()) {
            failure = "The diary cannot be read whole.";
        }
    }
    result.succeeded = failure.empty();
    if (!result.succeeded)
        result.lines.push_back(failure);
    return result;
}

// The bar of `after` showing the period selected in `before`; for one no
// longer there, or none selected, the last bar (`newest`) or the first.
int SameBar(const std::vector<PeriodMood>& before, int selected,
            const std::vector<PeriodMood>& after, bool newest)
{
    if (after.empty())
        return kNoBar;
    if (selected >= 0 && static_cast<std::size_t>(selected) < before.size()) {
        const std::string& label = before[static_cast<std::size_t>(selected)].label;
        for (std::size_t bar = 0; bar < after.size(); ++bar) {
            if (after[bar].label == label)
                return static_cast<int>(bar);
        }
        return std::min(selected, static_cast<int>(after.size()) - 1);
    }
    return newest ? static_cast<int>(after.size()) - 1 : 0;
}

std::vector<std::string> BarLines(const std::vector<PeriodMood>& periods)
{
    std::vector<std::string> lines;
    for (const PeriodMood& period : periods)
        lines.push_back(BarLine(period));
    return lines;
}

}  // namespace

std::string BarLine(const PeriodMood& period)
{
    return period.label + ": " + CountOf(period.entries, "entry", "entries") +
           Formatted(", average %+.2f, ", static_cast<double>(period.average)) +
           AverageMoodWord(period.average);
}

void StatisticsPage::CreateControls()
{
    RegisterPaintedView();
    job = std::make_unique<BackgroundJob>(window);
    fixedFont = static_cast<HFONT>(GetStockObject(ANSI_FIXED_FONT));
    HWND summary =
        AddLabelled("&Summary:", "EDIT",
                    WS_TABSTOP | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY,
                    IDC_STATS_SUMMARY);
    SendMessageA(summary, WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont), FALSE);
    SetWindowTextA(summary, "Counting...");
    const struct {
        const char* label;
        int id;
        std::vector<PeriodMood> DiaryFigures::*periods;
        int StatisticsPage::*selected;
    } charts[] = {{"Moods per &month:", IDC_STATS_MONTHS, &DiaryFigures::months,
                   &StatisticsPage::selectedMonth},
                  {"Moods per &weekday:", IDC_STATS_WEEKDAYS, &DiaryFigures::weekdays,
                   &StatisticsPage::selectedWeekday}};
    for (const auto& chart : charts) {
        HWND view = AddLabelled(chart.label, kPaintedViewClass, WS_TABSTOP, chart.id);
        const auto periods = chart.periods;
        const auto selected = chart.selected;
        SetPaintedViewHandlers(
            view, {[this, periods, selected](HDC dc, SIZE size, bool focused) {
                       PaintMoodBars(dc, size, figures.*periods, focused, this->*selected);
                   },
                   [this, periods, selected, view](WPARAM key) {
                       const std::optional<int> bar =
                           BarAfterKey(this->*selected, (figures.*periods).size(), key);
                       if (!bar)
                           return false;
                       this->*selected = *bar;
                       InvalidateRect(view, nullptr, FALSE);
                       toolkit::NotifyAccessibleSelection(view);
                       return true;
                   },
                   nullptr});
        toolkit::SetAccessibleList(
            view, toolkit::SpokenLabel(chart.label),
            [this, periods] { return BarLines(figures.*periods); },
            [this, selected] { return this->*selected; });
    }
    toolkit::SetAccessibleName(AddControl(PROGRESS_CLASSA, "", 0, IDC_STATS_PROGRESS), "Progress");
    AddControl("BUTTON", "&Cancel", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, IDC_STATS_CANCEL);
}

void StatisticsPage::Layout(int width, int height)
{
    // The summary on the left, as wide as its tables; the two charts on the
    // right; the progress of a count and its Cancel along the bottom.
    const int cancelTop = std::max(height - kMargin - kButton, 0);
    MoveWindow(Control(IDC_STATS_PROGRESS), kMargin, cancelTop + 4,
               std::max(width - 3 * kMargin - kCancelWidth, 0), kButton - 8, TRUE);
    MoveWindow(Control(IDC_STATS_CANCEL), std::max(width - kMargin - kCancelWidth, 0), cancelTop,
               kCancelWidth, kButton, TRUE);
    height = cancelTop;  // the room above the bottom row
    const int summaryWidth = std::clamp(width * 45 / 100, 200, 520);
    HWND summary = Control(IDC_STATS_SUMMARY);
    MoveWindow(GetWindow(summary, GW_HWNDPREV), kMargin, kMargin, summaryWidth, kLabel - 2, TRUE);
    MoveWindow(summary, kMargin, kMargin + kLabel, summaryWidth,
               std::max(height - 2 * kMargin - kLabel, 0), TRUE);
    const int chartsLeft = kMargin + summaryWidth + 12;
    const int chartsWidth = std::max(width - chartsLeft - kMargin, 0);
    const int chartHeight = std::max((height - 3 * kMargin - 2 * kLabel) / 2, 0);
    int top = kMargin;
    for (int id : {IDC_STATS_MONTHS, IDC_STATS_WEEKDAYS}) {
        HWND chart = Control(id);
        MoveWindow(GetWindow(chart, GW_HWNDPREV), chartsLeft, top, chartsWidth, kLabel - 2, TRUE);
        MoveWindow(chart, chartsLeft, top + kLabel, chartsWidth, chartHeight, TRUE);
        top += kLabel + chartHeight + kMargin;
    }
}

void StatisticsPage::Focus() { SetFocus(Control(IDC_STATS_SUMMARY)); }

void StatisticsPage::Refresh() { StartCounting(); }

void StatisticsPage::OnCommand(int id, int code)
{
    if ((id == IDC_STATS_CANCEL || id == IDCANCEL) && (code == BN_CLICKED || code == 0)) {
        countAgain = false;
        job->Cancel();
    }
}

void StatisticsPage::StartCounting()
{
    if (counting) {  // the count under way may have missed the latest entries
        countAgain = true;
        return;
    }
    auto into = std::make_shared<DiaryFigures>();
    if (!job->Start(
            [into](JobProgress& progress) { return CountInto(*into, progress.CancelFlag()); }))
        return;
    countingInto = std::move(into);
    counting = true;
    ShowWorking(IDC_STATS_PROGRESS);
    EnableWindow(Control(IDC_STATS_CANCEL), TRUE);
}

void StatisticsPage::ShowCounted(const JobResult& result)
{
    if (result.cancelled) {
        // The figures of the count before stay; with none, the summary says why.
        if (figures.summary.empty())
            SetWindowTextA(Control(IDC_STATS_SUMMARY),
                           "Counting was cancelled: press F5 to count again.");
    } else if (result.succeeded) {
        selectedMonth = SameBar(figures.months, selectedMonth, countingInto->months, true);
        selectedWeekday = SameBar(figures.weekdays, selectedWeekday, countingInto->weekdays, false);
        figures = std::move(*countingInto);
        // Set only when it changed: a Refresh on every return to the window
        // would otherwise scroll the text back to its top.
        if (ControlText(IDC_STATS_SUMMARY) != figures.summary)
            SetWindowTextA(Control(IDC_STATS_SUMMARY), figures.summary.c_str());
    } else {
        figures = {};
        selectedMonth = selectedWeekday = kNoBar;
        SetWindowTextA(Control(IDC_STATS_SUMMARY),
                       result.lines.empty() ? "" : result.lines.front().c_str());
    }
}

bool StatisticsPage::OnMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == kJobProgressMessage)
        return true;
    if (message != kJobDoneMessage)
        return false;
    std::unique_ptr<JobResult> result(reinterpret_cast<JobResult*>(lParam));
    if (result->generation != job->Generation())
        return true;
    counting = false;
    ShowDone(IDC_STATS_PROGRESS, result->succeeded);
    Disable(IDC_STATS_CANCEL);
    ShowCounted(*result);
    countingInto.reset();
    InvalidateRect(Control(IDC_STATS_MONTHS), nullptr, FALSE);
    InvalidateRect(Control(IDC_STATS_WEEKDAYS), nullptr, FALSE);
    if (countAgain) {
        countAgain = false;
        StartCounting();
    }
    return true;
}
