// The Add-entry dialog: what it shows, what it appends, and what it asks.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/dialogs.h"
#include "res/resource.h"
#include "store/diary_store.h"
#include "tests/dialogs/dialog_test.h"

namespace {

using dialog_test::ClickMood;
using dialog_test::MoodChecked;
using dialog_test::SavedEntries;
using gui_test::ControlText;
using gui_test::PostCommand;
using gui_test::SetControlText;

// Drives the real Add-entry dialog through scripted steps and then checks the diary files it
// wrote. The dialog is modal, so Run returns only once it has closed. Until then the steps run in
// order, each handed the window to act on: the entry dialog, or a message box it has opened. A
// dialog that asks something therefore needs an answering step at exactly that place in the list.
// Results are read back with SavedEntries in the order of saving, and the clock the dialog reads
// is the fixture's `now`, which a step may move forward.
class AddEntryDialogTest : public dialog_test::DialogTest {
protected:
    // Returns the dialog's own result: IDOK once an entry has been saved, 0 once the user has
    // confirmed aborting.
    INT_PTR OpenAdd(std::vector<gui_test::DialogStep> steps)
    {
        return Run("MAIN_DIALOG", AddEntryDlgProc, std::move(steps));
    }

    // Types the text, clicks the mood buttons in turn and presses OK.
    INT_PTR Save(const std::string& text, std::vector<int> moodButtons = {})
    {
        // One step does everything, so this suits only texts that raise no question. An empty
        // text, or one the code page cannot hold, opens a message box that needs an Answer step of
        // its own; use OpenAdd for those.
        return OpenAdd({[=](HWND dialog) {
            SetControlText(dialog, IDC_ENTRY_TEXT, text);
            for (int id : moodButtons)
                ClickMood(dialog, id);
            PostCommand(dialog, IDOK);
        }});
    }

    // The answer to a message box, after checking it is the one expected.
    static gui_test::DialogStep Answer(const char* text, const char* caption,
                                       gui_test::IconKind icon, int button)
    {
        // The step copies the two pointers, not the characters behind them, so `text` and
        // `caption` must outlive the dialog. String literals do.
        return [=](HWND box) {
            const gui_test::MessageBoxInfo seen = gui_test::ReadMessageBox(box);
            EXPECT_EQ(text, seen.text);
            EXPECT_EQ(caption, seen.caption);
            EXPECT_EQ(icon, seen.icon);
            gui_test::AnswerMessageBox(box, button);
        };
    }
};

// Tests loop over all five buttons rather than looking at the expected one alone, so a second
// button left checked would show up as well.
const int kAllMoodButtons[] = {IDC_MOOD_M2, IDC_MOOD_M1, IDC_MOOD_0, IDC_MOOD_P1, IDC_MOOD_P2};

TEST_F(AddEntryDialogTest, ShowsTheMomentOfOpeningAndSavesAtOnceWithMoodZeroAndTheStampOfSaving)
{
    const INT_PTR result = OpenAdd({[&](HWND dialog) {
        EXPECT_EQ("Add New Entry", gui_test::WindowText(dialog));
        EXPECT_EQ("Fri, Jan 02, 1998", ControlText(dialog, IDC_ENTRY_DATE));
        EXPECT_EQ("14:03:05", ControlText(dialog, IDC_ENTRY_TIME));
        EXPECT_EQ("", ControlText(dialog, IDC_ENTRY_TEXT));
        for (int id : kAllMoodButtons)
            EXPECT_EQ(id == IDC_MOOD_0, MoodChecked(dialog, id)) << id;
        SetControlText(dialog, IDC_ENTRY_TEXT, "Snow all day.");
        // Moves the clock from 14:03:05 to 14:04:06 while the dialog is open. The header checks
        // below can then tell the time of saving from the time of opening, which is what the
        // dialog displays.
        now += 61;  // saved a minute later
        PostCommand(dialog, IDOK);
    }});
    EXPECT_EQ(IDOK, result);

    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    ASSERT_EQ(1u, saved.size());
    const EntryHeader& header = saved[0].header;
    // The magic is compared as three bytes, not as a string, so the check does not depend on a
    // terminator after it.
    EXPECT_EQ(0, std::memcmp(header.magic, kEntryMagic, 3));
    EXPECT_STREQ("Fri", header.date.weekday);
    EXPECT_STREQ("02", header.date.day);
    // The unary plus makes a temporary of the promoted value. EXPECT_EQ then binds no reference to
    // the header's own field, and a char-sized field is printed as a number instead of a
    // character.
    EXPECT_EQ(14, +header.hour);
    EXPECT_EQ(4, +header.minute);
    EXPECT_EQ(6, +header.second);
    EXPECT_EQ(0, +header.mood);
    EXPECT_EQ(1, +header.scrambled);
    EXPECT_EQ(47, +header.headerLength);
    EXPECT_EQ(13, +header.textLength);
    EXPECT_EQ("Snow all day.", saved[0].text);
    const std::string raw = dialog_test::FileBytes("TARNWLE.DAT");
    // The first entry's header fills bytes 0 to 46, so its text starts at offset 47. The byte
    // there must be the typed 'S' combined by XOR with the key, while SavedEntries above has
    // already given the text back readable.
    EXPECT_EQ(static_cast<char>('S' ^ scrambleKey), raw[47]) << "stored scrambled";
    // One saved entry adds 28 bytes to the index file.
    EXPECT_EQ(28u, dialog_test::FileBytes("TARNWLI.DAT").size());
}

TEST_F(AddEntryDialogTest, OnlyTheLastMoodClickCountsAndEachOpeningStartsFromZero)
{
    struct Case {
        std::vector<int> clicks;
        Mood mood;
    };
    // The order of the cases matters, because they are saved one after another in the same run.
    // The case without clicks follows one that ended at +1, so a mood remembered between openings
    // would be stored as 1 instead of 0.
    const Case cases[] = {
        {{IDC_MOOD_M2}, -2},
        {{IDC_MOOD_M2, IDC_MOOD_P1}, 1},
        {{}, 0},  // after a +1 opening: nothing carries over
        {{IDC_MOOD_P2}, 2},
        {{IDC_MOOD_P2, IDC_MOOD_M1, IDC_MOOD_0}, 0},
        {{IDC_MOOD_0, IDC_MOOD_M1}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IDOK, Save("mood", c.clicks));

    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    // Stops the test on a missing or extra entry, since the loop below uses the position of a
    // saved entry as an index into `cases`.
    ASSERT_EQ(std::size(cases), saved.size());
    for (size_t i = 0; i < saved.size(); ++i)
        EXPECT_EQ(cases[i].mood, +saved[i].header.mood) << "case " << i;
}

TEST_F(AddEntryDialogTest, AnEmptyTextIsSavedOnlyAfterYesOnSaveEmptyEntry)
{
    const auto askEmpty = [](int answer) {
        return Answer("Save Empty Entry?", "Warning!", gui_test::IconKind::Error, answer);
    };
    const INT_PTR result = OpenAdd({
        [](HWND dialog) {
            // A mood other than the default is chosen first, so that the steps after No can tell a
            // kept choice from a reset one.
            ClickMood(dialog, IDC_MOOD_P2);
            PostCommand(dialog, IDOK);
        },
        askEmpty(IDNO),
        [](HWND dialog) {
            // After No the next step must get the entry dialog again, not another box. Its second
            // OK has to ask the same question afresh, as the refusal is not remembered.
            EXPECT_FALSE(gui_test::IsMessageBox(dialog));
            EXPECT_EQ("Add New Entry", gui_test::WindowText(dialog)) << "still open";
            EXPECT_TRUE(MoodChecked(dialog, IDC_MOOD_P2));
            EXPECT_EQ("", dialog_test::FileBytes("TARNWLE.DAT")) << "nothing written after No";
            PostCommand(dialog, IDOK);
        },
        askEmpty(IDYES),
    });
    EXPECT_EQ(IDOK, result);
    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    ASSERT_EQ(1u, saved.size());
    // An empty entry is a complete record: it has a header with text length 0 and the chosen mood,
    // and the same 28 index bytes as an entry with text.
    EXPECT_EQ(0, +saved[0].header.textLength);
    EXPECT_EQ(2, +saved[0].header.mood);
    EXPECT_EQ(28u, dialog_test::FileBytes("TARNWLI.DAT").size());
}

TEST_F(AddEntryDialogTest, CancelEscapeAndTheCloseBoxAskAbortEntryAndNoKeepsTheText)
{
    const auto askAbort = [](int answer) {
        return Answer("Abort Entry?", "Warning!", gui_test::IconKind::Question, answer);
    };
    // Each way of leaving gets a dialog of its own and is tried twice in it: No must return to the
    // untouched text, and the second attempt must ask again before Yes closes the dialog.
    for (dialog_test::CancelWay way :
         {dialog_test::CancelWay::Button, dialog_test::CancelWay::Escape,
          dialog_test::CancelWay::CloseBox}) {
        SCOPED_TRACE(dialog_test::Describe(way));
        const INT_PTR result = OpenAdd({
            [=](HWND dialog) {
                SetControlText(dialog, IDC_ENTRY_TEXT, "half a thought");
                dialog_test::Cancel(dialog, way);
            },
            askAbort(IDNO),
            [=](HWND dialog) {
                EXPECT_EQ("half a thought", ControlText(dialog, IDC_ENTRY_TEXT));
                dialog_test::Cancel(dialog, way);
            },
            askAbort(IDYES),
        });
        EXPECT_EQ(0, result);
    }
    // Checked once after all three rounds: neither the data file nor the index may have gained a
    // byte from any of the aborted entries.
    EXPECT_EQ("", dialog_test::FileBytes("TARNWLE.DAT"));
    EXPECT_EQ("", dialog_test::FileBytes("TARNWLI.DAT"));
}

TEST_F(AddEntryDialogTest, EnterInTheTextBoxBreaksTheLineAndCountsTwoCharacters)
{
    const INT_PTR result = OpenAdd({
        [](HWND dialog) {
            HWND text = GetDlgItem(dialog, IDC_ENTRY_TEXT);
            SetFocus(text);
            dialog_test::PostChars(text, "ab");
            dialog_test::PostKey(text, VK_RETURN);
        },
        // The line break comes as a character the key's translation posts: type on after it.
        [](HWND dialog) { dialog_test::PostChars(GetDlgItem(dialog, IDC_ENTRY_TEXT), "cd"); },
        [](HWND dialog) {
            EXPECT_EQ("ab\r\ncd", ControlText(dialog, IDC_ENTRY_TEXT)) << "Enter did not press OK";
            PostCommand(dialog, IDOK);
        },
    });
    EXPECT_EQ(IDOK, result);
    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    ASSERT_EQ(1u, saved.size());
    // Two letters, carriage return, line feed and two more letters make 6. The line break is
    // stored as the edit control holds it, not reduced to a single character.
    EXPECT_EQ(6, +saved[0].header.textLength);
    EXPECT_EQ("ab\r\ncd", saved[0].text);
}

TEST_F(AddEntryDialogTest, TextsAreCutTo4079CharactersAndKeepTheKeyCharacter)
{
    const std::string key(1, static_cast<char>(scrambleKey));
    struct Case {
        const char* what;
        std::string typed;
        std::string stored;
    };
    // The limit counts single characters and does not keep a line break whole. With 4078 letters
    // before it, the carriage return is character 4079 and is stored, while the line feed and "zz"
    // are dropped.
    const Case cases[] = {
        {"exactly the limit", std::string(4079, 'a'), std::string(4079, 'a')},
        {"over the limit", std::string(5000, 'b'), std::string(4079, 'b')},
        {"a line break across the limit", std::string(4078, 'c') + "\r\nzz",
         std::string(4078, 'c') + "\r"},
        {"the key character inside", "ab" + key + "cd" + key, "ab" + key + "cd" + key},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IDOK, Save(c.typed)) << c.what;

    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    ASSERT_EQ(std::size(cases), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(static_cast<int>(cases[i].stored.size()), +saved[i].header.textLength)
            << cases[i].what;
        EXPECT_EQ(cases[i].stored, saved[i].text) << cases[i].what;
    }
    // The key character's scrambled form is a zero byte, and the store reads past it.
    const std::string raw = dialog_test::FileBytes("TARNWLE.DAT");
    // The last entry has six characters, "ab", key, "cd", key, and its text ends the file. Four
    // bytes from the end is therefore the third character, the first of the two keys, and a
    // character XORed with itself gives 0.
    EXPECT_EQ('\0', raw[raw.size() - 4]);
    ASSERT_EQ(0, theDiary.First());
    // Next returns 0 for each entry it loads and something else past the last one, so the loop
    // leaves the fourth entry in entryText.
    while (theDiary.Next() == 0) {
    }
    // A string built from entryText ends at the first zero character. It can equal the stored text
    // only if both key characters came back as themselves.
    EXPECT_EQ(cases[3].stored, std::string(entryText));
}

TEST_F(AddEntryDialogTest, TypingAndPastingStopAt4079Characters)
{
    const std::string full(4079, 'a');
    const INT_PTR result = OpenAdd({
        [&](HWND dialog) {
            HWND text = GetDlgItem(dialog, IDC_ENTRY_TEXT);
            EXPECT_EQ(4079, SendMessageA(text, EM_GETLIMITTEXT, 0, 0));
            SetControlText(dialog, IDC_ENTRY_TEXT, full);
            // Puts the caret behind the last character, so that the typed "bc" would lengthen the
            // text instead of landing in the middle of it.
            SendMessageA(text, EM_SETSEL, 4079, 4079);
            SetFocus(text);
            dialog_test::PostChars(text, "bc");
        },
        [&](HWND dialog) {
            HWND text = GetDlgItem(dialog, IDC_ENTRY_TEXT);
            EXPECT_EQ(full, ControlText(dialog, IDC_ENTRY_TEXT)) << "typed past the limit";
            // A paste stops at the limit too, visibly: the box shows what will be saved.
            SendMessageA(text, EM_SETSEL, 4070, 4079);
            // The selection covers the last 9 characters, so replacing it leaves room for 9 of the
            // 13 pasted ones: 4070 + 9 = 4079. "012345678" goes in and "9xyz" is lost.
            SendMessageA(text, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("0123456789xyz"));
            EXPECT_EQ(std::string(4070, 'a') + "012345678", ControlText(dialog, IDC_ENTRY_TEXT));
            PostCommand(dialog, IDOK);
        },
    });
    EXPECT_EQ(IDOK, result);
    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    ASSERT_EQ(1u, saved.size());
    EXPECT_EQ(std::string(4070, 'a') + "012345678", saved[0].text);
}

// Characters the ANSI code page cannot hold are saved as "?" only after the user agrees.
TEST_F(AddEntryDialogTest, TextTheCodePageCannotHoldIsSavedOnlyAfterYes)
{
    // The expected bytes depend on the code page: in 1252 the accented e is 0xE9 and the euro sign
    // 0x80, and elsewhere other characters might be storable.
    if (GetACP() != 1252)
        GTEST_SKIP() << "the cases are written for code page 1252; this one is " << GetACP();
    const auto askQuestionMarks = [](int answer) {
        return Answer(
            "Some characters of this entry cannot be stored in the diary and would be saved as "
            "question marks. Save it anyway?",
            "Warning!", gui_test::IconKind::Warning, answer);
    };
    // The text is set and read through the wide functions, because the ANSI ones would convert it
    // on the way and lose the very characters under test.
    const auto typeWide = [](HWND dialog, const wchar_t* text) {
        SetWindowTextW(GetDlgItem(dialog, IDC_ENTRY_TEXT), text);
    };
    const auto wideText = [](HWND dialog) {
        wchar_t text[64] = {};
        GetWindowTextW(GetDlgItem(dialog, IDC_ENTRY_TEXT), text, 64);
        return std::wstring(text);
    };
    // A Greek alpha, which best fit would store as "a", and a snowman, which nothing holds.
    const wchar_t* const unstorable = L"α and ☃ in a café";
    EXPECT_EQ(IDOK, OpenAdd({
                        [&](HWND dialog) {
                            typeWide(dialog, unstorable);
                            ASSERT_EQ(unstorable, wideText(dialog)) << "the box holds wide text";
                            PostCommand(dialog, IDOK);
                        },
                        askQuestionMarks(IDNO),
                        [&](HWND dialog) {
                            EXPECT_FALSE(gui_test::IsMessageBox(dialog));
                            EXPECT_EQ(unstorable, wideText(dialog)) << "No keeps the text";
                            EXPECT_EQ("", dialog_test::FileBytes("TARNWLE.DAT"))
                                << "nothing written after No";
                            PostCommand(dialog, IDOK);
                        },
                        askQuestionMarks(IDYES),
                    }));
    // Plain ANSI text, accents and the euro sign included, is saved without a question.
    EXPECT_EQ(IDOK, OpenAdd({[&](HWND dialog) {
                  typeWide(dialog, L"café €5");
                  PostCommand(dialog, IDOK);
              }}));

    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    ASSERT_EQ(2u, saved.size());
    // Each character that cannot be stored becomes one question mark. An "a" in first place would
    // mean that the alpha had been replaced by a lookalike without the user being told.
    EXPECT_EQ("? and ? in a caf\xe9", saved[0].text);
    // The literal is split because a hex escape takes in every hex digit that follows it: written
    // in one piece, the 5 would become part of the escape for the euro sign.
    EXPECT_EQ(
        "caf\xe9 \x80"
        "5",
        saved[1].text);
}

TEST_F(AddEntryDialogTest, AFailedAppendKeepsTheDialogOpenWithTheTextForAnotherTry)
{
    // Without its data file the store fails every append.
    std::fclose(theDiary.dataFile);
    // The pointer is cleared along with the close, so that nothing uses the closed stream before a
    // later step opens the file again.
    theDiary.dataFile = nullptr;

    const INT_PTR result = OpenAdd({
        [](HWND dialog) {
            SetControlText(dialog, IDC_ENTRY_TEXT, "Do not lose me");
            ClickMood(dialog, IDC_MOOD_M1);
            PostCommand(dialog, IDOK);
        },
        Answer("Unable to add the entry!", "Error", gui_test::IconKind::None, IDOK),
        [](HWND dialog) {
            EXPECT_EQ("Add New Entry", gui_test::WindowText(dialog)) << "still open";
            // The failed attempt must not show in the box: the text has to be readable and whole,
            // since the second OK saves what the box holds then.
            EXPECT_EQ("Do not lose me", ControlText(dialog, IDC_ENTRY_TEXT)) << "unscrambled";
            EXPECT_TRUE(MoodChecked(dialog, IDC_MOOD_M1));
            // The file is back, and the user tries again.
            theDiary.dataFile = std::fopen("TARNWLE.DAT", "a+b");
            PostCommand(dialog, IDOK);
        },
    });
    EXPECT_EQ(IDOK, result);
    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    ASSERT_EQ(1u, saved.size());
    EXPECT_EQ("Do not lose me", saved[0].text);
    EXPECT_EQ(-1, +saved[0].header.mood);
}

// The graph window repaints inside the dialog's loop and its statistics walk
// the diary, reloading the store's header and text; the entry saved must be
// the dialog's own.
TEST_F(AddEntryDialogTest, AGraphRepaintBeforeOkDoesNotChangeWhatIsSaved)
{
    ASSERT_EQ(0, AddEntry("an older entry of another mood", -2));
    // Stands in for the graph's paint: First loads the older entry over the store's shared header
    // and text. A dialog that kept its mood in that header would save -2 instead of the mood
    // clicked.
    const auto repaintGraph = [] {
        ASSERT_EQ(0, theDiary.First());
        ASSERT_EQ(-2, +theDiary.currentHeader.mood);
    };

    // Between a mood click and OK.
    EXPECT_EQ(IDOK, OpenAdd({[&](HWND dialog) {
                  ClickMood(dialog, IDC_MOOD_P1);
                  repaintGraph();
                  SetControlText(dialog, IDC_ENTRY_TEXT, "mine");
                  PostCommand(dialog, IDOK);
              }}));
    // While "Save Empty Entry?" is open.
    EXPECT_EQ(IDOK, OpenAdd({
                        [](HWND dialog) {
                            ClickMood(dialog, IDC_MOOD_P2);
                            PostCommand(dialog, IDOK);
                        },
                        [&](HWND box) {
                            // Here the reload comes after OK was pressed but before the entry is
                            // written, so the mood and the empty text must also survive the wait
                            // for the answer.
                            repaintGraph();
                            gui_test::AnswerMessageBox(box, IDYES);
                        },
                    }));

    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    ASSERT_EQ(3u, saved.size());
    EXPECT_EQ("mine", saved[1].text);
    EXPECT_EQ(1, +saved[1].header.mood);
    EXPECT_EQ("", saved[2].text);
    EXPECT_EQ(0, +saved[2].header.textLength);
    EXPECT_EQ(2, +saved[2].header.mood);
}

TEST_F(AddEntryDialogTest, ASecondAddDialogOpenedOverTheFirstKeepsEachOnesMood)
{
    // The first step does not return until the inner dialog has closed, so the second step works
    // on the inner one and the third is back on the outer. The inner entry is saved first, which
    // is why "second" comes before "first" in the file.
    EXPECT_EQ(IDOK, OpenAdd({
                        [](HWND first) {
                            ClickMood(first, IDC_MOOD_M1);
                            // The frame's menu opens another Add dialog meanwhile.
                            DialogBoxParamA(GetModuleHandleA(nullptr), "MAIN_DIALOG", nullptr,
                                            AddEntryDlgProc, 0);
                        },
                        [](HWND second) {
                            // The new dialog must start at zero although the one beneath it stands
                            // at -1; with one mood shared by both, one of these checks would fail.
                            EXPECT_TRUE(MoodChecked(second, IDC_MOOD_0));
                            ClickMood(second, IDC_MOOD_P2);
                            SetControlText(second, IDC_ENTRY_TEXT, "second");
                            PostCommand(second, IDOK);
                        },
                        [](HWND first) {
                            EXPECT_TRUE(MoodChecked(first, IDC_MOOD_M1));
                            SetControlText(first, IDC_ENTRY_TEXT, "first");
                            PostCommand(first, IDOK);
                        },
                    }));
    const std::vector<dialog_test::SavedEntry> saved = SavedEntries();
    ASSERT_EQ(2u, saved.size());
    EXPECT_EQ("second", saved[0].text);
    EXPECT_EQ(2, +saved[0].header.mood);
    EXPECT_EQ("first", saved[1].text);
    EXPECT_EQ(-1, +saved[1].header.mood);
}

TEST_F(AddEntryDialogTest, TheEntryDialogsShareOneCourierFontMadeOnce)
{
    ASSERT_EQ(0, AddEntry("for the Read dialog", 0));
    // No font may exist before the first opening, or the test could not show that opening a dialog
    // makes it.
    ASSERT_EQ(nullptr, theDiary.dialogFont);
    HFONT font = nullptr;
    const auto checkFonts = [&](HWND dialog, int otherControl) {
        // The first opening records the handle, and the seven that follow, alternating between the
        // two dialogs, must find the same one.
        if (!font)
            font = static_cast<HFONT>(theDiary.dialogFont);
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(font, theDiary.dialogFont) << "made once";
        EXPECT_EQ(font, reinterpret_cast<HFONT>(
                            SendDlgItemMessageA(dialog, IDC_ENTRY_TEXT, WM_GETFONT, 0, 0)));
        EXPECT_NE(font, reinterpret_cast<HFONT>(
                            SendDlgItemMessageA(dialog, otherControl, WM_GETFONT, 0, 0)))
            << "only the text box";
    };
    for (int opening = 0; opening < 4; ++opening) {
        // Cancelling asks "Abort Entry?" even with nothing typed, hence the second step that
        // answers Yes.
        OpenAdd({[&](HWND dialog) {
                     checkFonts(dialog, IDC_ENTRY_DATE);
                     PostCommand(dialog, IDCANCEL);
                 },
                 [](HWND box) { gui_test::AnswerMessageBox(box, IDYES); }});
        Run("MAIN_VIEW", ReadEntriesDlgProc, {[&](HWND dialog) {
                checkFonts(dialog, IDC_SEARCH_TEXT);
                PostCommand(dialog, IDOK);
            }});
    }
    LOGFONTA described{};
    // GetObject reports the attributes the font was requested with, not the face Windows picked
    // for drawing, so these checks do not depend on the installed fonts. A negative height asks
    // for a character height, here 12 units, rather than a cell height.
    ASSERT_EQ(static_cast<int>(sizeof described), GetObjectA(font, sizeof described, &described));
    EXPECT_STREQ("Courier New", described.lfFaceName);
    EXPECT_EQ(-12, described.lfHeight);
    EXPECT_EQ(RUSSIAN_CHARSET, described.lfCharSet);
    EXPECT_EQ(FW_DONTCARE, described.lfWeight);
}

}  // namespace
