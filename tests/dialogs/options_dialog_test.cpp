// The Options dialog: what it shows, what it writes to "TARNWL.CFG", and when it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "settings/settings_file.h"
#include "store/byte_operations.h"
#include "tests/dialogs/dialog_test.h"

namespace {

using gui_test::ControlText;
using gui_test::PostCommand;
using gui_test::SetControlText;

// The 49 bytes SaveSettings would write for these values.
std::string SettingsBytes(const std::string& name, const std::string& password,
                          std::int32_t startMinimized)
{
    // Starts as zeros, so the bytes behind a short name or password are defined and the whole
    // record can be compared.
    Settings record{};
    // Lengths are not checked here: callers must pass values that fit their fields with room for
    // the ending zero.
    std::memcpy(record.userName, name.data(), name.size());
    std::memcpy(record.password, password.data(), password.size());
    // Covers just the password's own characters; the rest of the field stays zero.
    ScrambleBytes(record.password, password.size());
    record.startMinimized = startMinimized;
    // The explicit size keeps the zero bytes inside the record, where a plain C string would stop
    // at the first one.
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

class OptionsDialogTest : public dialog_test::DialogTest {
protected:
    // Sets the settings in memory and writes no file, so a settings file found later in a test
    // came from a save. Clearing first removes the tail of a longer earlier value.
    static void Hold(const char* name, const char* password, std::int32_t startMinimized)
    {
        std::memset(&theSettings, 0, sizeof theSettings);
        std::strcpy(theSettings.userName, name);
        std::strcpy(theSettings.password, password);
        theSettings.startMinimized = startMinimized;
    }

    // Answers the dialog's result: IDOK once a save succeeded, 0 after any way of cancelling.
    INT_PTR OpenOptions(std::vector<gui_test::DialogStep> steps)
    {
        return Run("CONFIG_DIALOG", OptionsDlgProc, std::move(steps));
    }

    static bool BoxChecked(HWND dialog) { return gui_test::IsChecked(dialog, IDC_START_MINIMIZED); }
};

TEST_F(OptionsDialogTest, ShowsTheSettingsAndTwoSavesWriteTheSame49Bytes)
{
    Hold("Anna", "secret", 1);
    std::string firstSave;
    // The second opening shows what the first save left in memory. Had saving left the password
    // scrambled there, the box would show the wrong text and the second file would differ.
    for (int opening = 0; opening < 2; ++opening) {
        EXPECT_EQ(IDOK, OpenOptions({[](HWND dialog) {
                      EXPECT_EQ("Options", gui_test::WindowText(dialog));
                      EXPECT_EQ("Anna", ControlText(dialog, IDC_USER_NAME));
                      EXPECT_EQ("secret", ControlText(dialog, IDC_PASSWORD))
                          << "plain after a save too";
                      EXPECT_TRUE(BoxChecked(dialog));
                      PostCommand(dialog, IDOK);
                  }}));
        const std::string bytes = dialog_test::FileBytes(kSettingsFileName);
        EXPECT_EQ(SettingsBytes("Anna", "secret", 1), bytes);
        if (opening == 0)
            firstSave = bytes;
        else
            EXPECT_EQ(firstSave, bytes);
    }
    EXPECT_STREQ("secret", theSettings.password);
}

TEST_F(OptionsDialogTest, CutsTheNameTo29AndThePasswordTo14Characters)
{
    // Cut to 29 this ends in "Zabc", 26 capitals and three small letters; the password cut to 14
    // is "0123456789abcd".
    const std::string name = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghi";  // 35
    const std::string password = "0123456789abcdefghij";             // 20
    EXPECT_EQ(IDOK, OpenOptions({[&](HWND dialog) {
                  EXPECT_FALSE(BoxChecked(dialog));
                  SetControlText(dialog, IDC_USER_NAME, name);
                  SetControlText(dialog, IDC_PASSWORD, password);
                  gui_test::ClickButton(dialog, IDC_START_MINIMIZED);
                  PostCommand(dialog, IDOK);
              }}));
    EXPECT_EQ(name.substr(0, 29), theSettings.userName);
    EXPECT_EQ(password.substr(0, 14), theSettings.password);
    // The plus makes a separate int value, so EXPECT_EQ refers to that and not to the field
    // itself, which may be unaligned: a 49-byte record can't keep its 32-bit field on four-byte
    // boundaries throughout an array.
    EXPECT_EQ(1, +theSettings.startMinimized);
    EXPECT_EQ(SettingsBytes(name.substr(0, 29), password.substr(0, 14), 1),
              dialog_test::FileBytes(kSettingsFileName));
}

TEST_F(OptionsDialogTest, AStartMinimizedOtherThanOneShowsUncheckedAndOkStoresZero)
{
    // 7 is neither 0 nor 1, which tells a test for exactly one apart from a test for non-zero.
    Hold("Anna", "secret", 7);
    EXPECT_EQ(IDOK, OpenOptions({[](HWND dialog) {
                  EXPECT_FALSE(BoxChecked(dialog));
                  PostCommand(dialog, IDOK);
              }}));
    EXPECT_EQ(0, +theSettings.startMinimized);
    EXPECT_EQ(SettingsBytes("Anna", "secret", 0), dialog_test::FileBytes(kSettingsFileName));
}

TEST_F(OptionsDialogTest, CancelEscapeAndTheCloseBoxChangeNothing)
{
    Hold("Anna", "secret", 0);
    // Writes the file the three rounds are compared with; Hold alone would leave none to read.
    ASSERT_EQ(0, theDiary.SaveSettings());
    const std::string before = dialog_test::FileBytes(kSettingsFileName);
    for (dialog_test::CancelWay way :
         {dialog_test::CancelWay::Button, dialog_test::CancelWay::Escape,
          dialog_test::CancelWay::CloseBox}) {
        SCOPED_TRACE(dialog_test::Describe(way));
        // The dialog ends with 0, not with IDCANCEL, which is 2. The step changes all three
        // controls before leaving, so any one of them leaking into memory or the file is caught.
        EXPECT_EQ(0, OpenOptions({[=](HWND dialog) {
                      SetControlText(dialog, IDC_USER_NAME, "Bert");
                      SetControlText(dialog, IDC_PASSWORD, "other");
                      gui_test::ClickButton(dialog, IDC_START_MINIMIZED);
                      dialog_test::Cancel(dialog, way);
                  }}));
        EXPECT_STREQ("Anna", theSettings.userName);
        EXPECT_STREQ("secret", theSettings.password);
        EXPECT_EQ(0, +theSettings.startMinimized);
        EXPECT_EQ(before, dialog_test::FileBytes(kSettingsFileName));
    }
}

TEST_F(OptionsDialogTest, EnterInEitherBoxSaves)
{
    for (int box : {IDC_USER_NAME, IDC_PASSWORD}) {
        // Removed before each round, so the second can't pass on the file the first one wrote. On
        // the first round there is nothing to remove, which is not an error.
        std::filesystem::remove(kSettingsFileName);
        EXPECT_EQ(IDOK, OpenOptions({[=](HWND dialog) {
                      SetControlText(dialog, IDC_USER_NAME, "Carla");
                      HWND edit = GetDlgItem(dialog, box);
                      // The key is posted to the box that has the focus, and the dialog manager
                      // turns Enter there into the default button's command.
                      SetFocus(edit);
                      dialog_test::PostKey(edit, VK_RETURN);
                  }}))
            << box;
        // No settings were held beforehand, so the password is empty and the minimized flag 0; the
        // typed name is the one value that differs.
        EXPECT_EQ(SettingsBytes("Carla", "", 0), dialog_test::FileBytes(kSettingsFileName)) << box;
    }
}

// A password character equal to the scramble key would end the stored password there.
TEST_F(OptionsDialogTest, APasswordWithTheKeyCharacterIsRefusedAndNothingIsSaved)
{
    Hold("Anna", "secret", 0);
    // Built from the program's own key, so the test follows if the key changes.
    const std::string key(1, static_cast<char>(scrambleKey));
    EXPECT_EQ(
        IDOK,
        OpenOptions({
            [&](HWND dialog) {
                SetControlText(dialog, IDC_USER_NAME, "Bert");
                // The character stands in the middle, so the check must look beyond the first and
                // last positions.
                SetControlText(dialog, IDC_PASSWORD, "ab" + key + "cd");
                PostCommand(dialog, IDOK);
            },
            [](HWND box) {
                const gui_test::MessageBoxInfo seen = gui_test::ReadMessageBox(box);
                EXPECT_EQ(
                    "The password cannot contain that character. Please choose another password.",
                    seen.text);
                EXPECT_EQ("Warning!", seen.caption);
                EXPECT_EQ(gui_test::IconKind::Warning, seen.icon);
                gui_test::AnswerMessageBox(box, IDOK);
            },
            [](HWND dialog) {
                EXPECT_EQ("Options", gui_test::WindowText(dialog)) << "still open";
                // Hold wrote no file and this is the first OK, so a file here would mean the
                // refused password had been saved.
                EXPECT_FALSE(std::filesystem::exists(kSettingsFileName));
                EXPECT_STREQ("Anna", theSettings.userName);
                EXPECT_STREQ("secret", theSettings.password);
                // Just the password is typed again. The final file holding "Bert" shows that the
                // refusal left the name box as it was.
                SetControlText(dialog, IDC_PASSWORD, "abcd");
                PostCommand(dialog, IDOK);
            },
        }));
    EXPECT_EQ(SettingsBytes("Bert", "abcd", 0), dialog_test::FileBytes(kSettingsFileName));
}

TEST_F(OptionsDialogTest, AFailedSaveKeepsTheDialogOpenAndTheOldSettings)
{
    Hold("Anna", "secret", 0);
    // A directory occupying the name makes creating the file fail without touching permissions.
    std::filesystem::create_directory(kSettingsFileName);  // cannot be created as a file
    EXPECT_EQ(
        IDOK,
        OpenOptions({
            [](HWND dialog) {
                SetControlText(dialog, IDC_USER_NAME, "Bert");
                PostCommand(dialog, IDOK);
            },
            [&](HWND dialog) {
                // The error arrives in the fixture's messages and not in a window of its own, so
                // this step receives the dialog again straight after the failed OK.
                EXPECT_EQ(std::vector<std::string>{"Cannot create configuration file"}, messages);
                EXPECT_EQ("Options", gui_test::WindowText(dialog)) << "still open";
                EXPECT_EQ("Bert", ControlText(dialog, IDC_USER_NAME)) << "the typed values stay";
                EXPECT_STREQ("Anna", theSettings.userName) << "memory agrees with the file";
                // Frees the name, so a second OK in the same dialog can succeed with the values
                // still in the boxes.
                std::filesystem::remove(kSettingsFileName);
                PostCommand(dialog, IDOK);
            },
        }));
    EXPECT_STREQ("Bert", theSettings.userName);
    // The password was not retyped, so "secret" in the file shows that the failed attempt didn't
    // leave it scrambled or lost.
    EXPECT_EQ(SettingsBytes("Bert", "secret", 0), dialog_test::FileBytes(kSettingsFileName));
}

}  // namespace
