// The manifest's common controls 6 dependency takes effect: the dialogs'
// controls are the themed ones of comctl32, not user32's own.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "tests/dialogs/dialog_test.h"

namespace {

// Opens the Add dialog and checks that the window procedures of its OK button and text box lie in
// comctl32.dll, by finding the module that holds each address.
class ThemedControlsTest : public dialog_test::DialogTest {};

std::string ModuleOfClassProcedure(HWND control)
{
    // Asks for the procedure of the window class, so a control subclassed on its own does not
    // change the answer.
    const auto procedure = reinterpret_cast<LPCSTR>(GetClassLongPtrW(control, GCLP_WNDPROC));
    HMODULE module = nullptr;
    // The module's reference count is left as it was, so there is nothing to release.
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            procedure, &module))
        return "(no module)";
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    std::string name = path;
    // Without a separator npos + 1 wraps to 0 and the whole path is kept.
    name = name.substr(name.find_last_of("\\/") + 1);
    for (char& letter : name)
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    return name;
}

TEST_F(ThemedControlsTest, TheAddDialogsControlsComeFromCommonControls6)
{
    Run("MAIN_DIALOG", AddEntryDlgProc,
        {[](HWND dialog) {
             EXPECT_EQ("comctl32.dll", ModuleOfClassProcedure(GetDlgItem(dialog, IDOK)));
             EXPECT_EQ("comctl32.dll", ModuleOfClassProcedure(GetDlgItem(dialog, IDC_ENTRY_TEXT)));
             gui_test::PostCommand(dialog, IDCANCEL);
         },
         [](HWND box) { gui_test::AnswerMessageBox(box, IDYES); }});
}

}  // namespace
