#include "desk/copies_page.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "desk/copies_work.h"
#include "desk/desk_ids.h"
#include "store/digits.h"
#include "tool/secrets/secret_text.h"
#include "toolkit/accessible_names.h"

namespace {

constexpr int kMargin = 8;
constexpr int kRow = 24;
constexpr int kLabel = 150;
constexpr int kBrowse = 80;

bool Checked(HWND box) { return SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED; }

}  // namespace

void CopiesPage::CreateControls()
{
    job = std::make_unique<BackgroundJob>(window);
    AddLabelled("Back up &to:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_BACKUP_DEST);
    toolkit::SetAccessibleName(
        AddControl("BUTTON", "&Browse...", WS_TABSTOP | BS_PUSHBUTTON, IDC_BACKUP_DEST_BROWSE),
        "Browse for the folder the backup goes into");
    AddControl("BUTTON", "&Encrypt with a passphrase", WS_TABSTOP | BS_AUTOCHECKBOX,
               IDC_BACKUP_ENCRYPT);
    AddLabelled("&Passphrase:", "EDIT", WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL,
                IDC_BACKUP_PASSPHRASE);
    AddLabelled("&Again:", "EDIT", WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL,
                IDC_BACKUP_AGAIN);
    SetWindowTextA(AddLabelled("&Keep the newest:", "EDIT", WS_TABSTOP | WS_BORDER | ES_NUMBER,
                               IDC_BACKUP_KEEP),
                   "0");
    AddControl("BUTTON", "Back &up now", WS_TABSTOP | BS_PUSHBUTTON, IDC_BACKUP_START);
    AddLabelled("Backup to &open:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                IDC_OPEN_BACKUP);
    toolkit::SetAccessibleName(
        AddControl("BUTTON", "&Folder...", WS_TABSTOP | BS_PUSHBUTTON, IDC_OPEN_BACKUP_FOLDER),
        "Browse for a backup folder");
    toolkit::SetAccessibleName(
        AddControl("BUTTON", "F&ile...", WS_TABSTOP | BS_PUSHBUTTON, IDC_OPEN_BACKUP_FILE),
        "Browse for an encrypted backup file");
    AddLabelled("Passphrase of t&he backup:", "EDIT",
                WS_TABSTOP | WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, IDC_OPEN_PASSPHRASE);
    AddControl("BUTTON", "&Verify", WS_TABSTOP | BS_PUSHBUTTON, IDC_VERIFY_START);
    AddLabelled("&Restore into:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                IDC_RESTORE_INTO);
    toolkit::SetAccessibleName(
        AddControl("BUTTON", "Bro&wse...", WS_TABSTOP | BS_PUSHBUTTON, IDC_RESTORE_INTO_BROWSE),
        "Browse for the folder to restore into");
    AddControl("BUTTON", "Restore &now", WS_TABSTOP | BS_PUSHBUTTON, IDC_RESTORE_START);
    toolkit::SetAccessibleName(AddControl(PROGRESS_CLASSA, "", 0, IDC_COPIES_PROGRESS), "Progress");
    AddControl("BUTTON", "&Cancel", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, IDC_COPIES_CANCEL);
    AddLabelled("Re&sult:", "EDIT",
                WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                IDC_COPIES_REPORT);
}

void CopiesPage::Layout(int width, int height)
{
    const int field = width - 2 * kMargin - kLabel - 2 * kBrowse - 16;
    int y = kMargin;
    HWND child = GetWindow(window, GW_CHILD);
    auto next = [&child] {
        HWND now = child;
        child = GetWindow(child, GW_HWNDNEXT);
        return now;
    };
    auto labelled = [&](int buttons, int fieldWidth) {
        MoveWindow(next(), kMargin, y + 4, kLabel, kRow - 6, TRUE);
        MoveWindow(next(), kMargin + kLabel, y, fieldWidth, kRow - 2, TRUE);
        for (int button = 0; button < buttons; ++button)
            MoveWindow(next(), kMargin + kLabel + field + 8 + button * (kBrowse + 8), y, kBrowse,
                       kRow - 2, TRUE);
        y += kRow;
    };
    auto button = [&](int buttonWidth) {
        MoveWindow(next(), kMargin + kLabel, y, buttonWidth, kRow, TRUE);
        y += kRow + 10;
    };
    labelled(1, field);                                              // back up to
    MoveWindow(next(), kMargin + kLabel, y, field, kRow - 4, TRUE);  // encrypt
    y += kRow;
    labelled(0, 160);  // passphrase
    labelled(0, 160);  // again
    labelled(0, 60);   // keep
    button(120);
    labelled(2, field);  // backup to open
    labelled(0, 160);    // its passphrase
    button(120);         // verify
    labelled(1, field);  // restore into
    button(120);
    MoveWindow(next(), kMargin, y, width - 3 * kMargin - 100, kRow - 6, TRUE);  // progress
    MoveWindow(next(), width - kMargin - 100, y - 2, 100, kRow, TRUE);          // Cancel
    y += kRow + 4;
    MoveWindow(next(), kMargin, y, kLabel, kRow - 6, TRUE);
    y += kRow - 6;
    MoveWindow(next(), kMargin, y, width - 2 * kMargin, height - y - kMargin, TRUE);
}

void CopiesPage::Focus() { SetFocus(Control(IDC_BACKUP_DEST)); }

void CopiesPage::OnCommand(int id, int code)
{
    if (code != BN_CLICKED && code != 0)
        return;
    switch (id) {
    case IDC_BACKUP_START:
        StartBackup();
        break;
    case IDC_VERIFY_START:
        StartOpen(false);
        break;
    case IDC_RESTORE_START:
        StartOpen(true);
        break;
    case IDC_COPIES_CANCEL:
    case IDCANCEL:
        job->Cancel();
        break;
    case IDC_BACKUP_DEST_BROWSE:
        BrowseForFolder(IDC_BACKUP_DEST, "The folder the backup goes into");
        break;
    case IDC_OPEN_BACKUP_FOLDER:
        BrowseForFolder(IDC_OPEN_BACKUP, "The backup folder (Tarnwell-...)");
        break;
    case IDC_OPEN_BACKUP_FILE:
        BrowseForBackupFile();
        break;
    case IDC_RESTORE_INTO_BROWSE:
        BrowseForFolder(IDC_RESTORE_INTO, "The folder to restore into (it must hold no diary)");
        break;
    default:
        break;
    }
}

void CopiesPage::ShowReport(const std::string& text)
{
    SetWindowTextA(Control(IDC_COPIES_REPORT), text.c_str());
}

void CopiesPage::StartBackup()
{
    BackupJob work;
    work.destination = ControlText(IDC_BACKUP_DEST);
    work.encrypt = Checked(Control(IDC_BACKUP_ENCRYPT));
    work.workFactor = workFactor;
    const std::string keep = ControlText(IDC_BACKUP_KEEP);
    work.keep = !keep.empty() && keep.size() <= 3 && AllDigits(keep, 0, keep.size())
                    ? DigitsValue(keep.data(), keep.size())
                    : -1;
    if (work.keep < 0) {
        ShowReport("Keep the newest: give a number of backups (0 keeps them all).\r\n");
        return;
    }
    if (work.encrypt) {
        work.passphrase = TakePassphrase(IDC_BACKUP_PASSPHRASE);
        const std::shared_ptr<SecretText> again = TakePassphrase(IDC_BACKUP_AGAIN);
        if (work.passphrase->Empty()) {
            ShowReport("Type a passphrase for the encrypted backup, twice.\r\n");
            return;
        }
        if (!(*work.passphrase == *again)) {
            ShowReport("The two passphrases differ: type it again, twice.\r\n");
            return;
        }
    }
    Started(job->Start([work](JobProgress& progress) { return RunBackupJob(work, progress); }));
}

void CopiesPage::StartOpen(bool restore)
{
    OpenBackupJob work;
    work.backup = ControlText(IDC_OPEN_BACKUP);
    if (restore) {
        work.restoreInto = ControlText(IDC_RESTORE_INTO);
        if (work.restoreInto.empty()) {
            ShowReport("Choose the folder to restore into: a new one, or one without a diary.\r\n");
            return;
        }
    }
    work.passphrase = TakePassphrase(IDC_OPEN_PASSPHRASE);
    Started(job->Start([work](JobProgress& progress) { return RunOpenBackupJob(work, progress); }));
}

void CopiesPage::Started(bool running)
{
    if (!running)
        return;
    ShowReport("Working...");
    ShowWorking(IDC_COPIES_PROGRESS);
    EnableWindow(Control(IDC_COPIES_CANCEL), TRUE);
    for (int id : {IDC_BACKUP_START, IDC_VERIFY_START, IDC_RESTORE_START})
        EnableWindow(Control(id), FALSE);
}

bool CopiesPage::OnMessage(UINT message, WPARAM, LPARAM lParam)
{
    if (message == kJobProgressMessage)
        return true;
    if (message != kJobDoneMessage)
        return false;
    std::unique_ptr<JobResult> result(reinterpret_cast<JobResult*>(lParam));
    ShowDone(IDC_COPIES_PROGRESS, result->succeeded);
    Disable(IDC_COPIES_CANCEL);
    for (int id : {IDC_BACKUP_START, IDC_VERIFY_START, IDC_RESTORE_START})
        EnableWindow(Control(id), TRUE);
    ShowReport(JoinedLines(result->lines));
    return true;
}

void CopiesPage::BrowseForBackupFile()
{
    char path[MAX_PATH] = {};
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = GetAncestor(window, GA_ROOT);
    open.lpstrFilter = "Encrypted backups (*.tar.age)\0*.tar.age\0All files\0*.*\0";
    open.lpstrFile = path;
    open.nMaxFile = sizeof path;
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameA(&open))
        SetWindowTextA(Control(IDC_OPEN_BACKUP), path);
}
