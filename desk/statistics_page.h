// The Statistics page: the tool's summary of the diary (the count, the date
// range, the average, the days written on with the longest and the current
// run, the tables), and the moods per month and per weekday as bar charts.
// The figures are the tool's own engines' (those of `stats`), counted in one
// walk off the window's thread, with a progress bar and Cancel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desk/background_job.h"
#include "desk/desk_page.h"
#include "desk/mood_bars.h"
#include "tool/query/mood_summary.h"

// What the page shows, counted in one turn with the store.
struct DiaryFigures {
    std::string summary;  // Windows-1252, CR LF between lines
    std::vector<PeriodMood> months;
    std::vector<PeriodMood> weekdays;
};

class StatisticsPage : public DeskPage {
public:
    ~StatisticsPage() override { job.reset(); }

    const char* Title() const override { return "Statistics"; }
    void Layout(int width, int height) override;
    void Focus() override;
    void Refresh() override;
    void OnCommand(int id, int code) override;
    LRESULT OnNotify(const NMHDR&) override { return 0; }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool Working() const { return counting; }
    const DiaryFigures& Figures() const { return figures; }
    // The chart's selected bar (the arrow keys move it), or kNoBar.
    int SelectedMonth() const { return selectedMonth; }
    int SelectedWeekday() const { return selectedWeekday; }

protected:
    void CreateControls() override;

private:
    void StartCounting();
    void ShowCounted(const JobResult& result);

    std::unique_ptr<BackgroundJob> job;
    std::shared_ptr<DiaryFigures> countingInto;
    bool counting = false;
    bool countAgain = false;  // a Refresh came while counting
    DiaryFigures figures;
    // Each chart's selected bar: a period counted again stays selected; at
    // first the newest month and Sunday.
    int selectedMonth = kNoBar;
    int selectedWeekday = kNoBar;
    HFONT fixedFont = nullptr;
};

// "2024-02: 1 entry, average +0.50, Good": a bar as a screen reader reads it.
std::string BarLine(const PeriodMood& period);
