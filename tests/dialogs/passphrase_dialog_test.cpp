// The sealed diary's passphrase dialog: the typed text leaves the edit box
// (and its undo copy) whichever way the dialog goes on or ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/passphrase_dialog.h"
#include "res/resource.h"
#include "tests/dialogs/dialog_test.h"
#include "toolkit/secret_edit.h"

namespace {

using gui_test::ControlText;
using gui_test::SetControlText;

constexpr const char* kPassphrase = "a passphrase of ours";

class PassphraseDialogTest : public dialog_test::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        DiaryKey made;
        made.MakeNew();
        keyFile = WrapDiaryKey(made, kPassphrase, std::strlen(kPassphrase), KdfParameters{10, 1});
        std::memcpy(madeKey, made.Key(), sizeof madeKey);
    }

    std::string keyFile;
    unsigned char madeKey[kSealedKeyBytes] = {};
    DiaryKey key;
};

// What an edit box would give back when asked to undo its last change.
std::string AfterUndo(HWND edit)
{
    SendMessageA(edit, EM_UNDO, 0, 0);
    char text[512] = {};
    GetWindowTextA(edit, text, sizeof text);
    return text;
}

TEST_F(PassphraseDialogTest, AWrongPassphraseIsClearedFromTheBoxAndTheRightOneOpensTheKey)
{
    PassphraseRequest request{&keyFile, &key};
    const INT_PTR result =
        Run("PASSPHRASE_DIALOG", PassphraseDlgProc,
            {[&](HWND dialog) {
                 SetControlText(dialog, IDC_PASSPHRASE, "not it");
                 gui_test::PostCommand(dialog, IDOK);
             },
             [&](HWND dialog) {
                 EXPECT_EQ(kWrongPassphrase, ControlText(dialog, IDC_PASSPHRASE_NOTE));
                 HWND edit = GetDlgItem(dialog, IDC_PASSPHRASE);
                 EXPECT_EQ("", ControlText(dialog, IDC_PASSPHRASE));
                 EXPECT_EQ(std::string::npos, AfterUndo(edit).find("not it"));
                 SetControlText(dialog, IDC_PASSPHRASE, kPassphrase);
                 gui_test::PostCommand(dialog, IDOK);
             }},
            reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(KeyFileOutcome::Opened, request.outcome);
    EXPECT_EQ(0, std::memcmp(madeKey, key.Key(), sizeof madeKey));
}

// The box itself, as every passphrase box of ours empties it: typed, partly
// deleted (what the undo buffer keeps) and replaced, then cleared.
TEST_F(PassphraseDialogTest, AClearedSecretBoxKeepsNothingToUndo)
{
    HWND edit = CreateWindowExA(0, "EDIT", "", ES_PASSWORD | ES_AUTOHSCROLL | WS_POPUP, 0, 0, 200,
                                20, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(edit, nullptr);
    toolkit::PrepareSecretEdit(edit);
    for (const char c : std::string(kPassphrase))
        SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(c), 0);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x"));
    ASSERT_EQ(kPassphrase, AfterUndo(edit)) << "the undo buffer held the typed text";
    SendMessageA(edit, EM_SETSEL, 0, -1);
    SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("x"));

    toolkit::ClearSecretEdit(edit);
    EXPECT_EQ(0, GetWindowTextLengthA(edit));
    EXPECT_EQ(std::string::npos, AfterUndo(edit).find("passphrase"));
    EXPECT_EQ(toolkit::kLongestSecretText,
              static_cast<int>(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0)));
    DestroyWindow(edit);
}

TEST_F(PassphraseDialogTest, CancelEndsWithoutOpeningTheKey)
{
    PassphraseRequest request{&keyFile, &key};
    const INT_PTR result = Run("PASSPHRASE_DIALOG", PassphraseDlgProc, {[&](HWND dialog) {
                                   SetControlText(dialog, IDC_PASSPHRASE, kPassphrase);
                                   dialog_test::Cancel(dialog, dialog_test::CancelWay::Button);
                               }},
                               reinterpret_cast<LPARAM>(&request));
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_NE(KeyFileOutcome::Opened, request.outcome);
}

}  // namespace
