#include "app/conflict_offer.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/diary_store.h"
#include "store/system_seams.h"
#include "tool/inspect/conflict_copies.h"
#include "tool/merge/diary_merge.h"
#include "tool/merge/merge_placing.h"

namespace {

constexpr const char* kCaption = "Tarnwell";
constexpr int kNamesShown = 4;

HHOOK buttonHook = nullptr;

// A message box has no buttons of its own words: they are renamed as it opens.
LRESULT CALLBACK NameTheButtons(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_ACTIVATE) {
        const auto box = reinterpret_cast<HWND>(wParam);
        SetDlgItemTextA(box, IDYES, "&Merge");
        SetDlgItemTextA(box, IDNO, "&Not now");
    }
    return CallNextHookEx(buttonHook, code, wParam, lParam);
}

bool AskToMerge(const std::vector<std::filesystem::path>& copies)
{
    std::string text =
        "The diary's folder holds copies of its files that a sync service left "
        "when two computers changed the diary apart:\n\n";
    for (std::size_t i = 0; i < copies.size() && i < kNamesShown; ++i)
        text += "    " + copies[i].string() + "\n";
    if (copies.size() > kNamesShown)
        text += "    and " + std::to_string(copies.size() - kNamesShown) + " more\n";
    text +=
        "\nThe entries only they hold are not in the diary. Merge them into it now? Each "
        "entry is kept once; the old files go into a backup folder beside the diary.";
    buttonHook = SetWindowsHookExA(WH_CBT, NameTheButtons, nullptr, GetCurrentThreadId());
    const int answer =
        MessageBoxA(nullptr, text.c_str(), kCaption, MB_YESNO | MB_ICONQUESTION | MB_TOPMOST);
    if (buttonHook)
        UnhookWindowsHookEx(buttonHook);
    buttonHook = nullptr;
    return answer == IDYES;
}

}  // namespace

void OfferToMergeConflictCopies()
{
    const std::vector<std::filesystem::path> copies = ConflictCopies();
    const bool stopped = MergeIsStopped();
    if (copies.empty() && !stopped)
        return;
    if (!stopped && !AskToMerge(copies))
        return;
    // The merge replaces the files, which no open store may hold.
    theDiary.CloseFiles();
    MergeRequest request;
    request.now = CurrentTime();
    const EngineReport report = MergeDiary(request);
    theDiary.Reopen();
    if (report.problem.empty()) {
        const std::string last = report.lines.empty() ? std::string() : report.lines.back();
        MessageBoxA(nullptr, last.c_str(), kCaption, MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
        return;
    }
    const std::string text = "The copies could not be merged: " + report.problem +
                             ".\n\nNothing was changed. Close every other Tarnwell using this "
                             "diary and start Tarnwell again, or run \"TWTOOL merge\" in the "
                             "diary's folder.";
    MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION | MB_TOPMOST);
}
