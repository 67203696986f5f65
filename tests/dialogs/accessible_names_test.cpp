// What a screen reader reads of every control of the dialogs: a name for each,
// the faces by their mood words with the chosen one checked, the edits by the
// labels beside them.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <map>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "settings/security_dialog.h"
#include "tests/dialogs/dialog_test.h"
#include "tests/gui_support/accessibility.h"

namespace {

using gui_test::AccessibleReading;
using gui_test::ReadAccessible;

struct Expected {
    int id;
    const char* className;  // the face and its button share an id
    const char* name;
    long role;
};

HWND ChildOfClass(HWND dialog, int id, const char* className)
{
    for (HWND child : gui_test::ChildWindows(dialog)) {
        char found[32];
        GetClassNameA(child, found, sizeof found);
        if (GetDlgCtrlID(child) == id && lstrcmpiA(found, className) == 0)
            return child;
    }
    return nullptr;
}

void ExpectNames(HWND dialog, const std::vector<Expected>& expected)
{
    for (const Expected& control : expected) {
        SCOPED_TRACE(control.name);
        HWND window = ChildOfClass(dialog, control.id, control.className);
        ASSERT_NE(nullptr, window);
        const AccessibleReading read = ReadAccessible(window);
        ASSERT_TRUE(read.found);
        EXPECT_EQ(control.name, read.name);
        EXPECT_EQ(control.role, read.role);
    }
    // And nothing of the dialog goes without a name.
    for (HWND child : gui_test::ChildWindows(dialog)) {
        const AccessibleReading read = ReadAccessible(child);
        EXPECT_TRUE(read.found && !read.name.empty())
            << "control " << GetDlgCtrlID(child) << " has no name";
    }
}

// The mood word of each face's radio button, and which are checked.
std::map<std::string, bool> MoodButtonsRead(HWND dialog)
{
    std::map<std::string, bool> checked;
    for (int id = IDC_MOOD_M2; id <= IDC_MOOD_P2; ++id) {
        const AccessibleReading read = ReadAccessible(ChildOfClass(dialog, id, "Button"));
        EXPECT_EQ(ROLE_SYSTEM_RADIOBUTTON, read.role);
        checked[read.name] = (read.state & STATE_SYSTEM_CHECKED) != 0;
    }
    return checked;
}

class AccessibleNamesTest : public dialog_test::DialogTest {};

TEST_F(AccessibleNamesTest, TheAddDialogNamesItsFacesByTheirWordsAndItsEditsByTheirLabels)
{
    Run("MAIN_DIALOG", AddEntryDlgProc, {[](HWND dialog) {
            ExpectNames(dialog, {
                                    {IDC_ENTRY_DATE, "Edit", "Today's Date", ROLE_SYSTEM_TEXT},
                                    {IDC_ENTRY_TIME, "Edit", "Record Time", ROLE_SYSTEM_TEXT},
                                    {IDC_ENTRY_TEXT, "Edit", "Entry", ROLE_SYSTEM_TEXT},
                                    {IDC_MOOD_M2, "Button", "Depressed", ROLE_SYSTEM_RADIOBUTTON},
                                    {IDC_MOOD_P2, "Static", "Happy", ROLE_SYSTEM_GRAPHIC},
                                    {IDOK, "Button", "OK", ROLE_SYSTEM_PUSHBUTTON},
                                    {IDHELP, "Button", "Help", ROLE_SYSTEM_PUSHBUTTON},
                                });
            const std::map<std::string, bool> atStart = {{"Depressed", false},
                                                         {"Bad", false},
                                                         {"Neutral", true},
                                                         {"Good", false},
                                                         {"Happy", false}};
            EXPECT_EQ(atStart, MoodButtonsRead(dialog));
            dialog_test::ClickMood(dialog, IDC_MOOD_P1);
            const std::map<std::string, bool> afterGood = {{"Depressed", false},
                                                           {"Bad", false},
                                                           {"Neutral", false},
                                                           {"Good", true},
                                                           {"Happy", false}};
            EXPECT_EQ(afterGood, MoodButtonsRead(dialog));
            EndDialog(dialog, 0);
        }});
}

TEST_F(AccessibleNamesTest, TheReadDialogNamesItsArrowsAndSaysTheMoodOfTheEntryShown)
{
    ASSERT_EQ(0, AddEntry("first", -1, testing_support::UtcTime(2001, 2, 3, 4, 5, 6)));
    ASSERT_EQ(0, AddEntry("second", 2, testing_support::UtcTime(2001, 2, 4, 4, 5, 6)));
    Run("MAIN_VIEW", ReadEntriesDlgProc, {[](HWND dialog) {
            gui_test::PumpMessages(100);  // the first entry is shown from a posted command
            ExpectNames(dialog,
                        {
                            {IDC_ENTRY_DATE, "Edit", "Record Date", ROLE_SYSTEM_TEXT},
                            {IDC_ENTRY_TIME, "Edit", "Record Time", ROLE_SYSTEM_TEXT},
                            {IDC_ENTRY_TEXT, "Edit", "Entry, mood Bad", ROLE_SYSTEM_TEXT},
                            {IDC_SEARCH_TEXT, "Edit", "Search for", ROLE_SYSTEM_TEXT},
                            {IDC_FIRST, "Button", "First entry", ROLE_SYSTEM_PUSHBUTTON},
                            {IDC_PREV, "Button", "Previous entry", ROLE_SYSTEM_PUSHBUTTON},
                            {IDC_NEXT, "Button", "Next entry", ROLE_SYSTEM_PUSHBUTTON},
                            {IDC_LAST, "Button", "Last entry", ROLE_SYSTEM_PUSHBUTTON},
                            {IDC_SEARCH_PREV, "Button", "Find previous", ROLE_SYSTEM_PUSHBUTTON},
                            {IDC_SEARCH_NEXT, "Button", "Find next", ROLE_SYSTEM_PUSHBUTTON},
                        });
            gui_test::PostCommand(dialog, IDC_NEXT);
            gui_test::PumpMessages(100);
            EXPECT_EQ("Entry, mood Happy", ReadAccessible(GetDlgItem(dialog, IDC_ENTRY_TEXT)).name);
            EndDialog(dialog, IDOK);
        }});
}

TEST_F(AccessibleNamesTest, TheOptionsAndLogInDialogsNameTheirEditsByTheirLabels)
{
    const std::vector<Expected> account = {
        {IDC_USER_NAME, "Edit", "Your Name", ROLE_SYSTEM_TEXT},
        {IDC_PASSWORD, "Edit", "Password", ROLE_SYSTEM_TEXT},
    };
    Run("CONFIG_DIALOG", OptionsDlgProc, {[&](HWND dialog) {
            ExpectNames(dialog, account);
            EXPECT_EQ("Start Minimized",
                      ReadAccessible(GetDlgItem(dialog, IDC_START_MINIMIZED)).name);
            EndDialog(dialog, IDCANCEL);
        }});
    Run("SECURITY_DIALOG", SecurityDlgProc, {[&](HWND dialog) {
            ExpectNames(dialog, account);
            EndDialog(dialog, IDCANCEL);
        }});
}

}  // namespace
