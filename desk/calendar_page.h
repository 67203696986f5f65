// The Calendar page: the mood calendar of a year as the tool draws it, but
// painted: one square a day in its face's colour and mark, the months
// labelled, a day cursor (a click, or the arrow keys; Enter) whose entries show
// below, and buttons for the year before and after. The days are gathered off
// the window's thread, with a progress bar and Cancel; a screen reader reads
// the squares as a list of days.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "desk/background_find.h"
#include "desk/background_job.h"
#include "desk/desk_page.h"
#include "tool/query/writing_days.h"

class CalendarPage : public DeskPage {
public:
    ~CalendarPage() override;

    const char* Title() const override { return "Calendar"; }
    void Layout(int width, int height) override;
    void Focus() override;
    void Refresh() override;
    void OnCommand(int id, int code) override;
    LRESULT OnNotify(const NMHDR&) override { return 0; }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    int Year() const { return year; }
    CalendarDay Cursor() const { return cursor; }
    // The days are being gathered, or the cursor's entries looked up.
    bool Working() const { return gathering || findingDay; }
    const WritingDays& Gathered() const { return gathered; }
    // "2026-01-04: 1 entry, mood +2, Happy" for every day of the year shown.
    std::vector<std::string> DayLines() const;

    void ShowYear(int shown);
    void MoveCursor(const CalendarDay& day);
    // Looks up the cursor day's entries and shows them below the calendar.
    void ShowCursorEntries();

protected:
    void CreateControls() override;

private:
    void StartGathering();
    void TakeGathered(const JobResult& result);
    void TakeDayBatch(const FindBatch& batch);
    bool OnKey(WPARAM key);
    void OnClick(POINT at);
    void ShowFigures();
    std::string DayLine(const CalendarDay& day) const;

    std::unique_ptr<BackgroundJob> job;
    std::shared_ptr<WritingDays> gatheringInto;
    bool gathering = false;
    bool gatherAgain = false;  // a Refresh came while gathering
    std::string failure;       // why the diary could not be read
    WritingDays gathered;
    bool everGathered = false;

    std::unique_ptr<BackgroundFind> dayFind;
    bool findingDay = false;
    std::vector<HitEntry> dayEntries;

    int year = 0;
    CalendarDay cursor;
    bool typingYear = false;  // the year box is being set, not typed in
};
