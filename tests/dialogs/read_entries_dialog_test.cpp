// The Read-entries dialog: stepping, searching, and what it shows of each entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "store/diary_store.h"
#include "tests/dialogs/dialog_test.h"

namespace {

using gui_test::ControlText;
using gui_test::PostCommand;
using gui_test::SetControlText;

// Opens the dialog over a diary of six known entries and checks both what it shows and where the
// store's cursor stands. The fixture adds the entries before each test, and each test hands
// OpenRead a list of steps that run in turn on the open dialog. A step posts commands and a later
// step looks at their effect. Dialog and store share one cursor, so the tests can tell the entry
// on display from the entry the cursor stands on; the two part after a failed search. The closing
// step ends the dialog with OK, by command or by Enter.
struct Entry {
    const char* text;
    // From -2 to 2 in the table below; ExpectShown compares it with the face drawn on the dialog.
    Mood mood;
};

// Only the third and the fifth hold "needle"; the fourth differs in one letter's case.
const Entry kSixEntries[] = {
    {"one plain", -2},        {"two plain", -1},        {"three has a needle", 0},
    {"four has a Needle", 1}, {"five: needle here", 2}, {"six: the quick brown fox jumps", -1},
};

// The spot handed to FaceAt to read back the mood's face.
constexpr int kFaceX = 348;
constexpr int kFaceY = 7;

class ReadEntriesDialogTest : public dialog_test::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Entry i is dated March 9 + i, 1999, so i = 2 gives Mar 11 at 10:12:22. ExpectShown works
        // out the same values from its index, so the two must change together.
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(0, AddEntry(kSixEntries[i].text, kSixEntries[i].mood,
                                  testing_support::UtcTime(1999, 3, 9 + i, 8 + i, 10 + i, 20 + i)));
    }

    // Returns the dialog's own result, IDOK once it is closed with OK.
    INT_PTR OpenRead(std::vector<gui_test::DialogStep> steps)
    {
        return Run("MAIN_VIEW", ReadEntriesDlgProc, std::move(steps));
    }

    // The entry on display is entry `index` (0 = first): date, time, text and face.
    static void ExpectShown(HWND dialog, int index)
    {
        SCOPED_TRACE("expected on display: entry " + std::to_string(index + 1));
        // March 9, 1999 was a Tuesday, so the list starts there and fits these six dates alone.
        const char* weekdays[] = {"Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        char date[32];
        std::snprintf(date, sizeof date, "%s, Mar %02d, 1999", weekdays[index], 9 + index);
        EXPECT_EQ(date, ControlText(dialog, IDC_ENTRY_DATE));
        char time[16];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", 8 + index, 10 + index, 20 + index);
        EXPECT_EQ(time, ControlText(dialog, IDC_ENTRY_TIME));
        EXPECT_EQ(kSixEntries[index].text, ControlText(dialog, IDC_ENTRY_TEXT));
        EXPECT_EQ(kSixEntries[index].mood, dialog_test::FaceAt(dialog, kFaceX, kFaceY));
    }

    // The store's cursor stands on entry `index`, which is loaded.
    static void ExpectCursorOn(int index)
    {
        // The position grows by 28 from one entry to the next: the third entry, index 2, stands at
        // 56.
        EXPECT_EQ(index * 28, cursorPos);
        EXPECT_STREQ(kSixEntries[index].text, entryText);
    }
};

// Each move becomes two steps, one that posts the command and one that checks, because a posted
// command is handled after its step has returned.
TEST_F(ReadEntriesDialogTest, OpensOnTheFirstEntryAndStepsWithinTheDiarysEnds)
{
    struct Move {
        int command;
        int shown;  // entry on display afterwards
    };
    // One walk, in order: every row starts from the entry the row before it left on display, so a
    // row put in or taken out shifts the rest.
    const Move moves[] = {
        {IDC_PREV, 0},  // nothing before the first
        {IDC_NEXT, 1}, {IDC_NEXT, 2},  {IDC_PREV, 1},
        {IDC_LAST, 5}, {IDC_NEXT, 5},  // nothing after the last
        {IDC_LAST, 5}, {IDC_FIRST, 0}, {IDC_FIRST, 0},
    };
    std::vector<gui_test::DialogStep> steps;
    steps.push_back([](HWND dialog) {
        EXPECT_EQ("Read Entries", gui_test::WindowText(dialog));
        EXPECT_EQ(GetDlgItem(dialog, IDOK), GetFocus()) << "focus on OK";
        ExpectShown(dialog, 0);
        ExpectCursorOn(0);
    });
    for (const Move& move : moves) {
        // Captured by value, so each step keeps its own move although it runs long after the loop
        // has ended.
        steps.push_back([=](HWND dialog) { PostCommand(dialog, move.command); });
        steps.push_back([=](HWND dialog) {
            SCOPED_TRACE("after command " + std::to_string(move.command));
            ExpectShown(dialog, move.shown);
            ExpectCursorOn(move.shown);
        });
    }
    steps.push_back([](HWND dialog) { PostCommand(dialog, IDOK); });
    EXPECT_EQ(IDOK, OpenRead(std::move(steps)));
}

// A search starts beside the cursor, not beside the entry on display. The first two find indexes 2
// and 4; the third finds nothing, leaves 4 on display and puts the cursor on 5. Previous then
// steps from 5 to 4, so the display seems not to move.
TEST_F(ReadEntriesDialogTest, SearchesFromTheNeighbourAndAFailedSearchOnlyMovesTheCursor)
{
    // Makes a step that posts one command; the number is copied into the step, as the call to
    // press is over by then.
    const auto press = [](int command) {
        return [=](HWND dialog) { PostCommand(dialog, command); };
    };
    EXPECT_EQ(IDOK,
              OpenRead({
                  [](HWND dialog) { SetControlText(dialog, IDC_SEARCH_TEXT, "needle"); },
                  press(IDC_SEARCH_NEXT),
                  [](HWND dialog) { ExpectShown(dialog, 2); },
                  press(IDC_SEARCH_NEXT),  // the third holds it too, but the search starts after it
                  [](HWND dialog) { ExpectShown(dialog, 4); },
                  press(IDC_SEARCH_NEXT),
                  [](HWND dialog) {
                      ExpectShown(dialog, 4);  // nothing further: the display stays
                      ExpectCursorOn(5);       // while the cursor stands on the last entry
                  },
                  press(IDC_PREV),
                  [](HWND dialog) { ExpectShown(dialog, 4); },  // the last but one
                  press(IDC_SEARCH_PREV),
                  [](HWND dialog) { ExpectShown(dialog, 2); },
                  press(IDC_SEARCH_PREV),
                  [](HWND dialog) {
                      // Index 2 holds the first match, so this search runs out at the front: the
                      // display stays and the cursor ends on the first entry.
                      ExpectShown(dialog, 2);
                      ExpectCursorOn(0);
                  },
                  press(IDC_NEXT),
                  [](HWND dialog) {
                      // Stepping on from cursor 0 gives index 1, not index 3 as the entry on
                      // display would suggest.
                      ExpectShown(dialog, 1);
                      PostCommand(dialog, IDOK);
                  },
              }));
}

TEST_F(ReadEntriesDialogTest, SearchTextIsCaseSensitiveAndCutTo19Characters)
{
    struct Case {
        const char* typed;
        int found;  // -1: none; the first entry stays on display
    };
    // "Needle" must pass over index 2, which has the word in small letters. The long text matches
    // by its first 19 characters, "the quick brown fox"; with " naps." included it would match
    // nothing.
    const Case cases[] = {
        {"Needle", 3},
        {"NEEDLE", -1},
        {"the quick brown fox naps.", 5},  // 25 characters; its first 19 are in the sixth
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The dialog is opened anew for each case, so every search starts from the first entry.
        // Capturing c by reference works because the steps run before OpenRead returns.
        EXPECT_EQ(IDOK, OpenRead({
                            [&](HWND dialog) {
                                SetControlText(dialog, IDC_SEARCH_TEXT, c.typed);
                                PostCommand(dialog, IDC_SEARCH_NEXT);
                            },
                            [&](HWND dialog) {
                                ExpectShown(dialog, c.found < 0 ? 0 : c.found);
                                // The cut applies to the text searched for; the box still holds
                                // all that was typed.
                                EXPECT_EQ(c.typed, ControlText(dialog, IDC_SEARCH_TEXT));
                                PostCommand(dialog, IDOK);
                            },
                        }));
    }
}

// Run once in each direction, with the message box taking the middle step.
TEST_F(ReadEntriesDialogTest, AnEmptySearchTextIsReportedAndMovesNothing)
{
    for (int command : {IDC_SEARCH_NEXT, IDC_SEARCH_PREV}) {
        EXPECT_EQ(IDOK, OpenRead({
                            [=](HWND dialog) {
                                // Moves off the opening entry first, so that a dialog thrown back
                                // to the start would be noticed. Both commands are posted in one
                                // step and handled in order.
                                PostCommand(dialog, IDC_NEXT);
                                PostCommand(dialog, command);
                            },
                            [](HWND box) {
                                const gui_test::MessageBoxInfo seen = gui_test::ReadMessageBox(box);
                                EXPECT_EQ("You need to enter text to search for!", seen.text);
                                EXPECT_EQ("Error", seen.caption);
                                EXPECT_EQ(gui_test::IconKind::Warning, seen.icon);
                                // The box has to be answered before the dialog can take its next
                                // step.
                                gui_test::AnswerMessageBox(box, IDOK);
                            },
                            [](HWND dialog) {
                                ExpectShown(dialog, 1);
                                ExpectCursorOn(1);
                                PostCommand(dialog, IDOK);
                            },
                        }));
    }
}

// The three ways of cancelling are tried one after another on the same open dialog, each followed
// by a check that it is still there.
TEST_F(ReadEntriesDialogTest, EscapeAndTheCloseBoxLeaveItOpenAndEnterInTheSearchBoxClosesIt)
{
    std::vector<gui_test::DialogStep> steps;
    for (dialog_test::CancelWay way :
         {dialog_test::CancelWay::Button, dialog_test::CancelWay::Escape,
          dialog_test::CancelWay::CloseBox}) {
        steps.push_back([=](HWND dialog) { dialog_test::Cancel(dialog, way); });
        // The next step runs once the dialog's loop has handled the posted input.
        steps.push_back([=](HWND dialog) {
            EXPECT_EQ("Read Entries", gui_test::WindowText(dialog)) << dialog_test::Describe(way);
        });
    }
    steps.push_back([](HWND dialog) {
        SetControlText(dialog, IDC_SEARCH_TEXT, "needle");
        HWND search = GetDlgItem(dialog, IDC_SEARCH_TEXT);
        // The key must come from the search box, where Enter could be taken for a request to
        // search; it must press OK instead.
        SetFocus(search);
        dialog_test::PostKey(search, VK_RETURN);
    });
    EXPECT_EQ(IDOK, OpenRead(std::move(steps)));
    // A search for "needle" would have put the cursor on index 2.
    ExpectCursorOn(0);  // Enter did not search
}

// First() moves the shared cursor without telling the dialog, which still shows index 5. Previous
// therefore finds nothing before the first entry, and Next leads to index 1.
TEST_F(ReadEntriesDialogTest, AGraphRepaintMakesTheNextStepStartFromTheFirstEntry)
{
    EXPECT_EQ(IDOK, OpenRead({
                        [](HWND dialog) { PostCommand(dialog, IDC_LAST); },
                        [](HWND dialog) {
                            ExpectShown(dialog, 5);
                            ASSERT_EQ(
                                0,
                                theDiary.First());  // the statistics' walk ends on the first entry
                            PostCommand(dialog, IDC_PREV);
                        },
                        [](HWND dialog) {
                            ExpectShown(dialog, 5);  // nothing before the first
                            PostCommand(dialog, IDC_NEXT);
                        },
                        [](HWND dialog) {
                            ExpectShown(dialog, 1);
                            PostCommand(dialog, IDOK);
                        },
                    }));
}

}  // namespace
