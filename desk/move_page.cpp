#include "desk/move_page.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "desk/desk_ids.h"
#include "desk/move_work.h"
#include "toolkit/accessible_names.h"

namespace {

constexpr int kMargin = 8;
constexpr int kRow = 24;
constexpr int kLabel = 110;
constexpr int kBrowse = 80;

void FillChoices(HWND combo, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

std::string ChosenText(HWND combo)
{
    const LRESULT chosen = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (chosen < 0)
        return {};
    char text[64] = {};
    SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(text));
    return text;
}

// "rad=2, great=1": the mood values given, each NAME=VALUE.
std::vector<std::string> MoodValues(const std::string& typed)
{
    std::vector<std::string> values;
    std::string value;
    for (char c : typed + ",") {
        if (c == ',' || c == ';') {
            while (!value.empty() && value.back() == ' ')
                value.pop_back();
            if (!value.empty())
                values.push_back(value);
            value.clear();
        } else if (c != ' ' || !value.empty()) {
            value += c;
        }
    }
    return values;
}

}  // namespace

void MovePage::CreateControls()
{
    job = std::make_unique<BackgroundJob>(window);
    FillChoices(AddLabelled("Import f&ormat:", "COMBOBOX",
                            WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, IDC_IMPORT_FORMAT),
                ImportFormatChoices());
    AddLabelled("So&urce:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_IMPORT_SOURCE);
    toolkit::SetAccessibleName(
        AddControl("BUTTON", "&Browse...", WS_TABSTOP | BS_PUSHBUTTON, IDC_IMPORT_SOURCE_BROWSE),
        "Browse for the file to import");
    AddLabelled("&Into folder:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_IMPORT_INTO);
    toolkit::SetAccessibleName(
        AddControl("BUTTON", "Bro&wse...", WS_TABSTOP | BS_PUSHBUTTON, IDC_IMPORT_INTO_BROWSE),
        "Browse for the new diary's folder");
    AddLabelled("Mood &values:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_IMPORT_MOODS);
    AddControl("BUTTON", "&Replace characters the diary cannot hold with \"?\"",
               WS_TABSTOP | BS_AUTOCHECKBOX, IDC_IMPORT_REPLACE);
    AddControl("BUTTON", "&Join this diary's entries to the new one", WS_TABSTOP | BS_AUTOCHECKBOX,
               IDC_IMPORT_WITH);
    AddControl("BUTTON", "I&mport", WS_TABSTOP | BS_PUSHBUTTON, IDC_IMPORT_START);
    FillChoices(AddLabelled("E&xport format:", "COMBOBOX",
                            WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, IDC_EXPORT_FORMAT),
                ExportFormatChoices());
    AddLabelled("Ou&tput:", "EDIT", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, IDC_EXPORT_OUTPUT);
    toolkit::SetAccessibleName(
        AddControl("BUTTON", "S&ave as...", WS_TABSTOP | BS_PUSHBUTTON, IDC_EXPORT_OUTPUT_BROWSE),
        "Choose the file to export to");
    AddControl("BUTTON", "&Export", WS_TABSTOP | BS_PUSHBUTTON, IDC_EXPORT_START);
    toolkit::SetAccessibleName(AddControl(PROGRESS_CLASSA, "", 0, IDC_MOVE_PROGRESS), "Progress");
    AddControl("BUTTON", "&Cancel", WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED, IDC_MOVE_CANCEL);
    AddLabelled("Re&port:", "EDIT",
                WS_TABSTOP | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                IDC_MOVE_REPORT);
}

void MovePage::Layout(int width, int height)
{
    const int field = width - 2 * kMargin - kLabel - kBrowse - 8;
    int y = kMargin;
    HWND child = GetWindow(window, GW_CHILD);
    auto next = [&child] {
        HWND now = child;
        child = GetWindow(child, GW_HWNDNEXT);
        return now;
    };
    auto labelled = [&](bool browse, int height_) {
        MoveWindow(next(), kMargin, y + 4, kLabel, kRow - 6, TRUE);
        MoveWindow(next(), kMargin + kLabel, y, field, height_, TRUE);
        if (browse)
            MoveWindow(next(), kMargin + kLabel + field + 8, y, kBrowse, kRow - 2, TRUE);
        y += kRow;
    };
    labelled(false, 200);  // import format
    labelled(true, kRow - 2);
    labelled(true, kRow - 2);
    labelled(false, kRow - 2);  // mood values
    MoveWindow(next(), kMargin + kLabel, y, field, kRow - 4, TRUE);
    y += kRow - 2;
    MoveWindow(next(), kMargin + kLabel, y, field, kRow - 4, TRUE);
    y += kRow;
    MoveWindow(next(), kMargin + kLabel, y, 100, kRow, TRUE);  // Import
    y += kRow + 12;
    labelled(false, 200);  // export format
    labelled(true, kRow - 2);
    MoveWindow(next(), kMargin + kLabel, y, 100, kRow, TRUE);  // Export
    y += kRow + 12;
    MoveWindow(next(), kMargin, y, width - 3 * kMargin - 100, kRow - 6, TRUE);  // progress
    MoveWindow(next(), width - kMargin - 100, y - 2, 100, kRow, TRUE);          // Cancel
    y += kRow + 4;
    MoveWindow(next(), kMargin, y, kLabel, kRow - 6, TRUE);
    y += kRow - 6;
    MoveWindow(next(), kMargin, y, width - 2 * kMargin, height - y - kMargin, TRUE);
}

void MovePage::Focus() { SetFocus(Control(IDC_IMPORT_FORMAT)); }

void MovePage::OnCommand(int id, int code)
{
    if (code != BN_CLICKED && code != 0)
        return;
    switch (id) {
    case IDC_IMPORT_START:
        StartImport();
        break;
    case IDC_EXPORT_START:
        StartExport();
        break;
    case IDC_MOVE_CANCEL:
    case IDCANCEL:
        job->Cancel();
        break;
    case IDC_IMPORT_SOURCE_BROWSE:
        BrowseForSource();
        break;
    case IDC_IMPORT_INTO_BROWSE:
        BrowseForFolder(IDC_IMPORT_INTO, "The folder of the new diary (it must hold no diary yet)");
        break;
    case IDC_EXPORT_OUTPUT_BROWSE:
        BrowseForOutput();
        break;
    default:
        break;
    }
}

void MovePage::StartImport()
{
    ImportJob work;
    work.format = ChosenText(Control(IDC_IMPORT_FORMAT));
    work.source = ControlText(IDC_IMPORT_SOURCE);
    work.into = ControlText(IDC_IMPORT_INTO);
    work.moodValues = MoodValues(ControlText(IDC_IMPORT_MOODS));
    work.replaceUnstorable =
        SendMessageA(Control(IDC_IMPORT_REPLACE), BM_GETCHECK, 0, 0) == BST_CHECKED;
    work.withThisDiary = SendMessageA(Control(IDC_IMPORT_WITH), BM_GETCHECK, 0, 0) == BST_CHECKED;
    Started(job->Start([work](JobProgress& progress) { return RunImportJob(work, progress); }));
}

void MovePage::StartExport()
{
    ExportJob work;
    work.format = ChosenText(Control(IDC_EXPORT_FORMAT));
    work.output = ControlText(IDC_EXPORT_OUTPUT);
    Started(job->Start([work](JobProgress& progress) { return RunExportJob(work, progress); }));
}

void MovePage::Started(bool running)
{
    if (!running)
        return;
    stepsSeen = 0;
    SetWindowTextA(Control(IDC_MOVE_REPORT), "Working...");
    ShowWorking(IDC_MOVE_PROGRESS);
    EnableWindow(Control(IDC_MOVE_CANCEL), TRUE);
    EnableWindow(Control(IDC_IMPORT_START), FALSE);
    EnableWindow(Control(IDC_EXPORT_START), FALSE);
}

bool MovePage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kJobProgressMessage) {
        if (static_cast<unsigned>(wParam) != job->Generation())
            return true;
        stepsSeen = lParam;
        SendMessageA(Control(IDC_MOVE_PROGRESS), PBM_STEPIT, 0, 0);
        SetWindowTextA(Control(IDC_MOVE_REPORT),
                       (std::to_string(lParam) + " entries read...").c_str());
        return true;
    }
    if (message != kJobDoneMessage)
        return false;
    std::unique_ptr<JobResult> result(reinterpret_cast<JobResult*>(lParam));
    ShowDone(IDC_MOVE_PROGRESS, result->succeeded);
    Disable(IDC_MOVE_CANCEL);
    EnableWindow(Control(IDC_IMPORT_START), TRUE);
    EnableWindow(Control(IDC_EXPORT_START), TRUE);
    SetWindowTextA(Control(IDC_MOVE_REPORT), JoinedLines(result->lines).c_str());
    return true;
}

void MovePage::BrowseForSource()
{
    // A Markdown folder is a folder; every other source is one file.
    if (ChosenText(Control(IDC_IMPORT_FORMAT)) == "markdown") {
        BrowseForFolder(IDC_IMPORT_SOURCE, "The folder of Markdown files to import");
        return;
    }
    char path[MAX_PATH] = {};
    OPENFILENAMEA open{};
    open.lStructSize = sizeof open;
    open.hwndOwner = GetAncestor(window, GA_ROOT);
    open.lpstrFile = path;
    open.nMaxFile = sizeof path;
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (GetOpenFileNameA(&open))
        SetWindowTextA(Control(IDC_IMPORT_SOURCE), path);
}

void MovePage::BrowseForOutput()
{
    if (ChosenText(Control(IDC_EXPORT_FORMAT)) == "markdown-folder") {
        BrowseForFolder(IDC_EXPORT_OUTPUT, "The folder to export into (made anew)");
        return;
    }
    char path[MAX_PATH] = {};
    OPENFILENAMEA save{};
    save.lStructSize = sizeof save;
    save.hwndOwner = GetAncestor(window, GA_ROOT);
    save.lpstrFile = path;
    save.nMaxFile = sizeof path;
    save.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    if (GetSaveFileNameA(&save))
        SetWindowTextA(Control(IDC_EXPORT_OUTPUT), path);
}
