// A sync service brings the other machine's newer diary by renaming its files
// over the ones the program holds open. The frame looks for that every few
// seconds and when the program gains the focus (a look at two files'
// identities), takes the new files and redraws the graph; the Read dialog
// looks before each step, and a save looks under its lock.
#include "app/main_wnd.h"

#include <cstdint>

#include "store/diary_store.h"

namespace {

constexpr UINT_PTR kReplacedFilesTimer = 1;
constexpr UINT kReplacedFilesIntervalMs = 2000;

}  // namespace

void CMainWnd::WatchForReplacedFiles()
{
    openingShown = theDiary.Opening();
    SetTimer(m_hWnd, kReplacedFilesTimer, kReplacedFilesIntervalMs, nullptr);
}

void CMainWnd::OnTimer() { ShowReplacedFiles(); }

void CMainWnd::OnActivateApp()
{
    Default();
    ShowReplacedFiles();
}

void CMainWnd::ShowReplacedFiles()
{
    theDiary.TakeReplacedFiles();
    // Also an opening the Read dialog or a save took: the graph still shows the old files.
    if (theDiary.Opening() == openingShown)
        return;
    openingShown = theDiary.Opening();
    if (graphOpen != 1)
        return;  // the graph counts the files it finds when it opens
    // A dialog open meanwhile (Read) goes on from the cursor; the graph's
    // recomputation leaves it on the first entry.
    const std::int32_t position = cursorPos;
    MarkGraphAndRepaint();
    if (theDiary.First() == 0 && position > 0)
        theDiary.SkipTo(position);
}
