#include "app/conflict_offer.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "store/diary_store.h"
#include "store/system_seams.h"
#include "tool/inspect/conflict_copies.h"
#include "tool/inspect/placed_import.h"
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

void Tell(const std::string& text, UINT icon)
{
    MessageBoxA(nullptr, text.c_str(), kCaption, MB_OK | icon | MB_TOPMOST);
}

constexpr const char* kWhatToDo =
    "\n\nClose every other Tarnwell using this diary and start Tarnwell again, or run "
    "\"TWTOOL merge\" in the diary's folder.";

// A merge decided before a kill is finished before anything reads the diary:
// until then its files do not belong together.
void FinishAStoppedMerge()
{
    if (!MergeIsStopped())
        return;
    theDiary.CloseFiles();
    std::vector<std::string> lines;
    const std::string failure = FinishMergeIfStopped(lines);
    theDiary.Reopen();
    if (!failure.empty())
        Tell(
            "A merge of this diary was stopped before it was in place, and it cannot be "
            "finished now: " +
                failure + "." + kWhatToDo,
            MB_ICONEXCLAMATION);
}

// So is an import into the folder that a kill stopped after it was decided;
// the program's own empty files, made at its start, give way to it.
void FinishAStoppedImport()
{
    if (!DecidedImportWaits("."))
        return;
    theDiary.CloseFiles();
    const std::string failure = FinishDecidedImports(".");
    theDiary.Reopen();
    if (!failure.empty())
        Tell(
            "An import into this folder was stopped before it was in place, and it cannot be "
            "finished now: " +
                failure + ".",
            MB_ICONEXCLAMATION);
}

}  // namespace

void OfferToMergeConflictCopies()
{
    FinishAStoppedImport();
    FinishAStoppedMerge();
    const std::vector<std::filesystem::path> copies = ConflictCopies();
    if (copies.empty() || MergeIsStopped() || !AskToMerge(copies))
        return;
    const bool sealed = theDiary.Sealing() == SealedDiary::State::Open;
    // The merge replaces the files, which no open store may hold.
    theDiary.CloseFiles();
    MergeRequest request;
    request.now = CurrentTime();
    request.key = sealed ? DiaryKeyInUse() : nullptr;
    const EngineReport report = MergeDiary(request);
    theDiary.Reopen();
    if (report.problem.empty()) {
        Tell(report.lines.empty() ? std::string() : report.lines.back(), MB_ICONINFORMATION);
        return;
    }
    Tell("The copies could not be merged: " + report.problem + ".\n\nNothing was changed." +
             kWhatToDo,
         MB_ICONEXCLAMATION);
}
