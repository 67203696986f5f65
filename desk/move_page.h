// The Move in and out page: import from and export to every format the tool
// knows (the lists come from its format tables), a progress bar and Cancel
// while it works, and the report the tool prints when it is done.
#pragma once

#include <cstdint>
#include <memory>

#include "desk/background_job.h"
#include "desk/desk_page.h"

class MovePage : public DeskPage {
public:
    ~MovePage() override { job.reset(); }

    const char* Title() const override { return "Move in and out"; }
    void Layout(int width, int height) override;
    void Focus() override;
    void Refresh() override {}
    void OnCommand(int id, int code) override;
    LRESULT OnNotify(const NMHDR&) override { return 0; }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool Working() const { return job && job->Running(); }
    // The steps (entries read) the running or last job reported.
    std::int64_t StepsSeen() const { return stepsSeen; }

protected:
    void CreateControls() override;

private:
    void StartImport();
    void StartExport();
    void Started(bool running);
    void BrowseForSource();
    void BrowseForOutput();

    std::unique_ptr<BackgroundJob> job;
    std::int64_t stepsSeen = 0;
};
