// The log-in dialog of the access gate.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

#include "res/resource.h"
#include "settings/security_dialog.h"
#include "settings/settings_file.h"
#include "tests/dialogs/dialog_test.h"

namespace {

using gui_test::ControlText;
using gui_test::SetControlText;

// Runs the log-in dialog once for each row of a table and checks whether the user is let in. A row
// gives the stored pair, the typed pair, the way the dialog is ended and the outcome. The test
// puts the stored pair into theSettings and the opposite outcome into accessDenied, then types and
// ends the dialog in a single step. Afterwards it compares the dialog's result, accessDenied and
// the stored pair.
enum class Ending { Ok, CancelButton, Escape, CloseBox };

struct Case {
    // Labels the row in failure messages and becomes its test name, so it must stay unique once
    // all but letters and digits are dropped.
    const char* what;
    std::string storedName;
    std::string storedPassword;
    std::string typedName;
    std::string typedPassword;
    Ending ending;
    bool passes;
};

// GoogleTest finds this by its name and argument type and prints the label instead of the raw
// bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

// Stored at 29 and 14 characters. The row that types three more of each, 32 and 17, must still
// pass, so the surplus may not count.
const std::string kLongName(29, 'n');
const std::string kLongPassword(14, 'p');

const Case kCases[] = {
    {"exact", "Alice", "Secret", "Alice", "Secret", Ending::Ok, true},
    {"other letter case", "Alice", "Secret", "aLICE", "sECRET", Ending::Ok, true},
    {"typed beyond the fields' widths", kLongName, kLongPassword, kLongName + "xyz",
     kLongPassword + "qrs", Ending::Ok, true},
    {"name one character short", kLongName, kLongPassword, kLongName.substr(1), kLongPassword,
     Ending::Ok, false},
    {"wrong password", "Alice", "Secret", "Alice", "Secrets", Ending::Ok, false},
    {"wrong name", "Alice", "Secret", "Alicia", "Secret", Ending::Ok, false},
    {"empty boxes", "Alice", "Secret", "", "", Ending::Ok, false},
    {"Cancel", "Alice", "Secret", "Alice", "Secret", Ending::CancelButton, false},
    {"Escape", "Alice", "Secret", "Alice", "Secret", Ending::Escape, false},
    {"close box", "Alice", "Secret", "Alice", "Secret", Ending::CloseBox, false},
};

class SecurityDialogTest : public dialog_test::DialogTest,
                           public ::testing::WithParamInterface<Case> {};

TEST_P(SecurityDialogTest, PassesOnlyAMatchingPairIgnoringCase)
{
    const Case& c = GetParam();
    // The copy checks no length: a longer name in the table needs room for its characters and the
    // closing null.
    std::strcpy(theSettings.userName, c.storedName.c_str());
    std::strcpy(theSettings.password, c.storedPassword.c_str());
    accessDenied = c.passes ? 1 : 0;  // the dialog must write the outcome either way

    const INT_PTR result =
        Run("SECURITY_DIALOG", SecurityDlgProc, {[&](HWND dialog) {
                EXPECT_EQ("Security", gui_test::WindowText(dialog));
                // Both boxes open empty; the stored name is not offered.
                EXPECT_EQ("", ControlText(dialog, IDC_USER_NAME));
                EXPECT_EQ("", ControlText(dialog, IDC_PASSWORD));
                SetControlText(dialog, IDC_USER_NAME, c.typedName);
                SetControlText(dialog, IDC_PASSWORD, c.typedPassword);
                switch (c.ending) {
                case Ending::Ok:
                    gui_test::PostCommand(dialog, IDOK);
                    break;
                case Ending::CancelButton:
                    dialog_test::Cancel(dialog, dialog_test::CancelWay::Button);
                    break;
                case Ending::Escape:
                    dialog_test::Cancel(dialog, dialog_test::CancelWay::Escape);
                    break;
                case Ending::CloseBox:
                    dialog_test::Cancel(dialog, dialog_test::CancelWay::CloseBox);
                    break;
                }
            }});
    // A refused log-in gives 0, whether OK was pressed on a wrong pair or the dialog was
    // cancelled.
    EXPECT_EQ(c.passes ? IDOK : 0, result);
    EXPECT_EQ(c.passes ? 0 : 1, accessDenied);
    EXPECT_EQ(c.storedName, theSettings.userName) << "the stored pair is left alone";
    EXPECT_EQ(c.storedPassword, theSettings.password);
}

INSTANTIATE_TEST_SUITE_P(LogIns, SecurityDialogTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& logIn) {
                             // Test names may not hold spaces or punctuation: "close box" becomes
                             // "closebox".
                             std::string name;
                             for (char ch : std::string(logIn.param.what))
                                 if (std::isalnum(static_cast<unsigned char>(ch)))
                                     name += ch;
                             return name;
                         });

}  // namespace
