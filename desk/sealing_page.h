// The Sealing page: seal the diary with a passphrase typed twice, unseal it,
// or change its passphrase (the old one once, the new one twice), with the
// tool's words for the result. Tarnwell and the tool must have the diary
// closed meanwhile, as for the tool's commands.
#pragma once

#include <memory>

#include "desk/background_job.h"
#include "desk/desk_page.h"

class SealingPage : public DeskPage {
public:
    ~SealingPage() override { job.reset(); }

    const char* Title() const override { return "Sealing"; }
    void Layout(int width, int height) override;
    void Focus() override;
    void Refresh() override;
    void OnCommand(int id, int code) override;
    LRESULT OnNotify(const NMHDR&) override { return 0; }
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool Working() const { return job && job->Running(); }
    // scrypt's N as a power of two for a new key file; 0: what takes about
    // half a second on this machine. Tests make it small.
    int workFactor = 0;

protected:
    void CreateControls() override;

private:
    void Start(int button);
    void ShowReport(const std::string& text);
    void ShowState();

    std::unique_ptr<BackgroundJob> job;
};
