// A diary folder of its own with the help file beside it, the real dialogs
// opened from the real resources, and readers of what they left behind.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "store/diary_format.h"
#include "tests/gui_support/gui_support.h"
#include "tests/support/diary_fixture.h"

namespace dialog_test {

// One entry as the data file holds it, text unscrambled.
struct SavedEntry {
    EntryHeader header;
    std::string text;
};

// Every entry of the data file in the current folder, read straight from its bytes.
std::vector<SavedEntry> SavedEntries();
std::string FileBytes(const char* name);

// The mood whose face colour covers a 32 x 32 square at x, y of the window's client
// area (where DrawIcon puts a face), or kNoFace.
constexpr Mood kNoFace = 99;
Mood FaceAt(HWND window, int x, int y);

// Topic text of the program's help file.
std::string HelpTopicText(unsigned long context);

class DialogTest : public testing_support::DiaryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the template with DialogBoxParam (no owner, `parameter`) and runs
    // the steps inside its loop; answers the dialog's result.
    INT_PTR Run(const char* templateName, DLGPROC procedure,
                std::vector<gui_test::DialogStep> steps, LPARAM parameter = 0);
};

// Each mood face and its radio button share one id, and the face comes first
// in the template, so GetDlgItem finds the face: these find the button.
HWND MoodButton(HWND dialog, int id);
void ClickMood(HWND dialog, int id);
bool MoodChecked(HWND dialog, int id);

// Keyboard input as the dialog's own loop receives it, aimed at a control.
void PostKey(HWND control, WPARAM virtualKey);
void PostChars(HWND control, const std::string& text);
// The three ways a user reaches IDCANCEL.
enum class CancelWay { Button, Escape, CloseBox };
const char* Describe(CancelWay way);
void Cancel(HWND dialog, CancelWay way);

}  // namespace dialog_test
