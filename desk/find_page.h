// The Find page: words, a date range and a mood; the hits listed as they are
// found (date, time, mood, first line), the count beside them, and the whole
// entry with its hits marked on Enter or a double-click.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "desk/background_find.h"
#include "desk/desk_page.h"

class FindPage : public DeskPage {
public:
    FindPage() = default;
    ~FindPage() override { search.reset(); }

    const char* Title() const override { return "Find"; }
    void Layout(int width, int height) override;
    void Focus() override;
    void Refresh() override { StartSearch(); }
    void OnCommand(int id, int code) override;
    LRESULT OnNotify(const NMHDR& notice) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    // What the page found so far, in list order (for tests and the count).
    const std::vector<HitEntry>& Listed() const { return listed; }
    bool Searching() const { return searching; }

protected:
    void CreateControls() override;

private:
    void StartSearch();
    // The request from the fields, or the message saying which field is wrong.
    std::optional<FindRequest> RequestFromFields(std::string& problem) const;
    void TakeBatch(const FindBatch& batch);
    void ShowEntry(int item);
    int SelectedItem() const;

    std::unique_ptr<BackgroundFind> search;
    std::vector<HitEntry> listed;
    bool searching = false;
};
