// The Copies page: back the diary up now (a folder, or encrypted with a
// passphrase asked twice, keeping the newest N), verify a backup, restore one
// into a new folder; a progress bar and Cancel while it works, and the result
// in words afterwards.
#pragma once

#include <memory>

#include "desk/background_job.h"
#include "desk/desk_page.h"

class CopiesPage : public DeskPage {
public:
    ~CopiesPage() override { job.reset(); }

    const char* Title() const override { return "Copies"; }
    void Layout(int width, int height) override;
    void Focus() override;
    void Refresh() override {}
    void OnCommand(int id, int code) override;
    LRESULT OnNotify(const NMHDR&) override { return 0; }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool Working() const { return job && job->Running(); }
    // The key derivation's work factor (log2 of scrypt's N); tests make it small.
    int workFactor = 18;

protected:
    void CreateControls() override;

private:
    void StartBackup();
    void StartOpen(bool restore);
    void Started(bool running);
    void ShowReport(const std::string& text);
    void BrowseForBackupFile();

    std::unique_ptr<BackgroundJob> job;
};
