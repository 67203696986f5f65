// The Help buttons of the Add, Read and Options dialogs: their pop-up topics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "tests/dialogs/dialog_test.h"
#include "toolkit/help/help_window.h"

namespace {

class DialogHelpTest : public dialog_test::DialogTest {};

TEST_F(DialogHelpTest, HelpOpensTheDialogsPopUpTopicAndLeavesTheDialogOpen)
{
    ASSERT_EQ(0, AddEntry("something to read", 1));
    struct Case {
        const char* templateName;
        DLGPROC procedure;
        unsigned long context;
        const char* caption;
        int leave;         // the command that leaves without saving
        bool asksToLeave;  // the Add dialog asks "Abort Entry?" first
    };
    const Case cases[] = {
        {"MAIN_DIALOG", AddEntryDlgProc, HELP_CONTEXT_ADD_ENTRY, "Add New Entry", IDCANCEL, true},
        {"MAIN_VIEW", ReadEntriesDlgProc, HELP_CONTEXT_READ_ENTRIES, "Read Entries", IDOK, false},
        {"CONFIG_DIALOG", OptionsDlgProc, HELP_CONTEXT_OPTIONS, "Options", IDCANCEL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.templateName);
        const std::string topic = dialog_test::HelpTopicText(c.context);
        std::vector<gui_test::DialogStep> steps = {[&](HWND dialog) {
            gui_test::ClickButton(dialog, IDHELP);
            HWND popup = GetHelpPopup();
            ASSERT_NE(nullptr, popup);
            EXPECT_EQ(topic, gui_test::WindowText(popup));
            CloseHelpWindows();
            EXPECT_EQ(c.caption, gui_test::WindowText(dialog)) << "still open";
            gui_test::PostCommand(dialog, c.leave);
        }};
        if (c.asksToLeave)
            steps.push_back([](HWND box) { gui_test::AnswerMessageBox(box, IDYES); });
        Run(c.templateName, c.procedure, std::move(steps));
    }
}

}  // namespace
