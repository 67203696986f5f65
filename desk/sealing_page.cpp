#include "desk/sealing_page.h"

#include <commctrl.h>

#include <string>
#include <vector>

#include "desk/desk_ids.h"
#include "desk/sealing_work.h"
#include "tool/secrets/secret_text.h"
#include "toolkit/accessible_names.h"

namespace {

constexpr int kMargin = 8;
constexpr int kRow = 24;
constexpr int kLabel = 130;
constexpr int kField = 180;

constexpr int kStartButtons[] = {IDC_SEAL_START, IDC_UNSEAL_START, IDC_CHANGE_START};

}  // namespace

void SealingPage::CreateControls()
{
    job = std::make_unique<BackgroundJob>(window);
    AddControl("STATIC", "", SS_LEFT, IDC_SEAL_STATE);
    const DWORD passphraseStyle = WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL;
    AddLabelled("&New passphrase:", "EDIT", passphraseStyle, IDC_SEAL_NEW);
    AddLabelled("A&gain:", "EDIT", passphraseStyle, IDC_SEAL_AGAIN);
    AddControl("BUTTON", "&Seal the diary", WS_TABSTOP | BS_PUSHBUTTON, IDC_SEAL_START);
    AddLabelled("&Passphrase:", "EDIT", passphraseStyle, IDC_UNSEAL_PASSPHRASE);
    AddControl("BUTTON", "&Unseal the diary", WS_TABSTOP | BS_PUSHBUTTON, IDC_UNSEAL_START);
    AddLabelled("&Old passphrase:", "EDIT", passphraseStyle, IDC_CHANGE_OLD);
    AddLabelled("Ne&w passphrase:", "EDIT", passphraseStyle, IDC_CHANGE_NEW);
    AddLabelled("Aga&in:", "EDIT", passphraseStyle, IDC_CHANGE_AGAIN);
    AddControl("BUTTON", "&Change the passphrase", WS_TABSTOP | BS_PUSHBUTTON, IDC_CHANGE_START);
    toolkit::SetAccessibleName(AddControl(PROGRESS_CLASSA, "", 0, IDC_SEALING_PROGRESS),
                               "Progress");
    AddControl("BUTTON", "Cance&l", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, IDC_SEALING_CANCEL);
    AddLabelled("Re&sult:", "EDIT",
                WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                IDC_SEALING_REPORT);
    ShowState();
}

void SealingPage::Layout(int width, int height)
{
    int y = kMargin;
    HWND child = GetWindow(window, GW_CHILD);
    auto next = [&child] {
        HWND now = child;
        child = GetWindow(child, GW_HWNDNEXT);
        return now;
    };
    auto labelled = [&] {
        MoveWindow(next(), kMargin, y + 4, kLabel, kRow - 6, TRUE);
        MoveWindow(next(), kMargin + kLabel, y, kField, kRow - 2, TRUE);
        y += kRow;
    };
    auto button = [&] {
        MoveWindow(next(), kMargin + kLabel, y, 170, kRow, TRUE);
        y += kRow + 12;
    };
    MoveWindow(next(), kMargin, y, width - 2 * kMargin, kRow - 6, TRUE);  // the state
    y += kRow;
    labelled();
    labelled();
    button();
    labelled();
    button();
    labelled();
    labelled();
    labelled();
    button();
    MoveWindow(next(), kMargin, y, width - 3 * kMargin - 100, kRow - 6, TRUE);  // progress
    MoveWindow(next(), width - kMargin - 100, y - 2, 100, kRow, TRUE);          // Cancel
    y += kRow + 4;
    MoveWindow(next(), kMargin, y, kLabel, kRow - 6, TRUE);
    y += kRow - 6;
    MoveWindow(next(), kMargin, y, width - 2 * kMargin, height - y - kMargin, TRUE);
}

void SealingPage::Focus() { SetFocus(Control(IDC_SEAL_NEW)); }

void SealingPage::Refresh()
{
    if (!Working())
        ShowState();
}

void SealingPage::ShowState()
{
    const bool sealed = DiaryHereIsSealed();
    SetWindowTextA(Control(IDC_SEAL_STATE),
                   sealed ? "This diary is sealed: its files cannot be read without the passphrase."
                          : "This diary is plain: anyone who has its files can read them.");
    EnableWindow(Control(IDC_SEAL_START), !sealed);
    EnableWindow(Control(IDC_UNSEAL_START), sealed);
    EnableWindow(Control(IDC_CHANGE_START), sealed);
}

void SealingPage::OnCommand(int id, int code)
{
    if (code != BN_CLICKED && code != 0)
        return;
    if (id == IDC_SEAL_START || id == IDC_UNSEAL_START || id == IDC_CHANGE_START)
        Start(id);
    else if (id == IDC_SEALING_CANCEL || id == IDCANCEL)
        job->Cancel();
}

void SealingPage::ShowReport(const std::string& text)
{
    SetWindowTextA(Control(IDC_SEALING_REPORT), text.c_str());
}

void SealingPage::Start(int button)
{
    SealingJob work;
    if (workFactor > 0)
        work.parameters.logN = workFactor;
    else
        work.parameters = CalibratedKdfParameters();
    // The new passphrase is typed twice; a typing slip would lose the diary.
    auto typedTwice = [this](int first, int second, std::shared_ptr<SecretText>& into) {
        into = TakePassphrase(first);
        const std::shared_ptr<SecretText> again = TakePassphrase(second);
        if (into->Empty()) {
            ShowReport("Type the new passphrase, twice.\r\n");
            return false;
        }
        if (!(*into == *again)) {
            ShowReport("The two passphrases differ: type it again, twice.\r\n");
            return false;
        }
        return true;
    };
    switch (button) {
    case IDC_SEAL_START:
        work.step = SealingStep::Seal;
        if (!typedTwice(IDC_SEAL_NEW, IDC_SEAL_AGAIN, work.passphrase))
            return;
        break;
    case IDC_UNSEAL_START:
        work.step = SealingStep::Unseal;
        work.passphrase = TakePassphrase(IDC_UNSEAL_PASSPHRASE);
        break;
    default:
        work.step = SealingStep::ChangePassphrase;
        work.passphrase = TakePassphrase(IDC_CHANGE_OLD);
        if (!typedTwice(IDC_CHANGE_NEW, IDC_CHANGE_AGAIN, work.newPassphrase))
            return;
        break;
    }
    if (!job->Start([work](JobProgress& progress) { return RunSealingJob(work, progress); }))
        return;
    ShowReport("Working...");
    ShowWorking(IDC_SEALING_PROGRESS);
    EnableWindow(Control(IDC_SEALING_CANCEL), TRUE);
    for (int id : kStartButtons)
        EnableWindow(Control(id), FALSE);
}

bool SealingPage::OnMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == kJobProgressMessage)
        return true;
    if (message != kJobDoneMessage)
        return false;
    std::unique_ptr<JobResult> result(reinterpret_cast<JobResult*>(lParam));
    ShowDone(IDC_SEALING_PROGRESS, result->succeeded);
    Disable(IDC_SEALING_CANCEL);
    ShowReport(JoinedLines(result->lines));
    ShowState();
    return true;
}
