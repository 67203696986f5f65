// Export To Text: the whole diary into TARNWL.TXT, behind the access gate.
#include "app/main_wnd.h"
#include "store/text_export.h"

void CMainWnd::OnExportToText()
{
    if (RefuseEmptyDiary())
        return;
    if (!PassGate())
        return;
    switch (ExportDiaryToText(kExportFileName)) {
    case ExportResult::CannotCreate:
        MessageBox("Cannot create file TARNWL.TXT", nullptr, MB_OK);
        break;
    case ExportResult::WriteFailed:
        // A file cut short by a full disk must not be announced as exported.
        MessageBox("Could not write all of TARNWL.TXT: the export is incomplete.", nullptr,
                   MB_OK | MB_ICONWARNING);
        break;
    case ExportResult::Written:
        MessageBox("Exported to TARNWL.TXT", "Ok", MB_OK | MB_ICONINFORMATION);
        break;
    }
}
