// The On this day page: the entries of a day's month and day in every earlier
// year, newest first, with their whole texts (a Feb 29 entry shows on Feb 28
// in the years without one).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "desk/background_find.h"
#include "desk/desk_page.h"
#include "tool/time/calendar_day.h"

class OnThisDayPage : public DeskPage {
public:
    ~OnThisDayPage() override { search.reset(); }

    const char* Title() const override { return "On this day"; }
    void Layout(int width, int height) override;
    void Focus() override;
    void Refresh() override { StartSearch(); }
    void OnCommand(int id, int code) override;
    LRESULT OnNotify(const NMHDR&) override { return 0; }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    const std::vector<HitEntry>& Shown() const { return shown; }
    bool Searching() const { return searching; }

protected:
    void CreateControls() override;

private:
    void StartSearch();

    std::unique_ptr<BackgroundFind> search;
    std::vector<HitEntry> shown;
    bool searching = false;
};
