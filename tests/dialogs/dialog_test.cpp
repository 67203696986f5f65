#include "tests/dialogs/dialog_test.h"

#include <cstring>
#include <filesystem>

#include "store/byte_operations.h"
#include "toolkit/help/help_file.h"
#include "toolkit/help/help_window.h"

namespace dialog_test {

namespace {

// The colour of each mood's face, lowest mood first.
const COLORREF kFaceColours[] = {RGB(92, 92, 92), RGB(147, 147, 140), RGB(255, 255, 255),
                                 RGB(255, 255, 0), RGB(0, 255, 0)};

std::filesystem::path HelpFileSource() { return std::filesystem::absolute(TARNWELL_HELP_FILE); }

}  // namespace

std::string FileBytes(const char* name) { return testing_support::ReadFileBytes(name); }

std::vector<SavedEntry> SavedEntries()
{
    const std::string bytes = FileBytes("TARNWLE.DAT");
    std::vector<SavedEntry> entries;
    size_t at = 0;
    while (at + sizeof(EntryHeader) <= bytes.size()) {
        SavedEntry entry{};
        std::memcpy(&entry.header, bytes.data() + at, sizeof entry.header);
        at += sizeof entry.header;
        const size_t length = static_cast<size_t>(entry.header.textLength);
        if (at + length > bytes.size()) {
            ADD_FAILURE() << "the data file ends inside an entry's text";
            break;
        }
        entry.text = bytes.substr(at, length);
        if (entry.header.scrambled == 1)
            ScrambleBytes(&entry.text[0], entry.text.size());
        at += length;
        entries.push_back(entry);
    }
    EXPECT_EQ(at, bytes.size()) << "trailing bytes in the data file";
    return entries;
}

Mood FaceAt(HWND window, int x, int y)
{
    const gui_test::PixelGrid grid = gui_test::ReadClientPixels(window);
    Mood best = kNoFace;
    int bestCount = 0;
    for (Mood mood = -2; mood <= 2; ++mood) {
        int count = 0;
        for (int row = y; row < y + 32; ++row)
            for (int column = x; column < x + 32; ++column)
                count += grid.At(column, row) == kFaceColours[mood + 2];
        if (count > bestCount) {
            best = mood;
            bestCount = count;
        }
    }
    // A face fills well over a third of its square; stray pixels of a colour do not.
    return bestCount > 300 ? best : kNoFace;
}

std::string HelpTopicText(unsigned long context)
{
    HelpFile file;
    if (LoadHelpFile(HelpFileSource().string().c_str(), file) != HelpFileError::None)
        return "(help file unreadable)";
    const HelpTopic* topic = file.Find(context);
    return topic ? topic->body : "(no such topic)";
}

void DialogTest::SetUp()
{
    const std::filesystem::path help = HelpFileSource();
    DiaryTest::SetUp();
    std::filesystem::copy_file(help, folder / "TARNWL.HLP");
}

void DialogTest::TearDown()
{
    CloseHelpWindows();
    for (HWND left : gui_test::ThreadDialogs()) {
        ADD_FAILURE() << "a dialog was left open: " << gui_test::WindowText(left);
        EndDialog(left, 0);
    }
    DiaryTest::TearDown();
}

INT_PTR DialogTest::Run(const char* templateName, DLGPROC procedure,
                        std::vector<gui_test::DialogStep> steps, LPARAM parameter)
{
    INT_PTR result = -1;
    const bool ran = gui_test::RunModal(
        [&] {
            result = DialogBoxParamA(GetModuleHandleA(nullptr), templateName, nullptr, procedure,
                                     parameter);
        },
        std::move(steps));
    EXPECT_TRUE(ran) << templateName;
    return result;
}

HWND MoodButton(HWND dialog, int id)
{
    HWND button = gui_test::ButtonWithId(dialog, id);
    if (!button)
        ADD_FAILURE() << "no mood button " << id;
    return button;
}

void ClickMood(HWND dialog, int id) { SendMessageA(MoodButton(dialog, id), BM_CLICK, 0, 0); }

bool MoodChecked(HWND dialog, int id)
{
    return SendMessageA(MoodButton(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void PostKey(HWND control, WPARAM virtualKey)
{
    const UINT scan = MapVirtualKeyA(static_cast<UINT>(virtualKey), MAPVK_VK_TO_VSC);
    PostMessageA(control, WM_KEYDOWN, virtualKey, 1 | (static_cast<LPARAM>(scan) << 16));
    PostMessageA(control, WM_KEYUP, virtualKey,
                 1 | (static_cast<LPARAM>(scan) << 16) | (3LL << 30));
}

void PostChars(HWND control, const std::string& text)
{
    for (char c : text)
        PostMessageA(control, WM_CHAR, static_cast<unsigned char>(c), 1);
}

const char* Describe(CancelWay way)
{
    switch (way) {
    case CancelWay::Button:
        return "Cancel button";
    case CancelWay::Escape:
        return "Escape key";
    case CancelWay::CloseBox:
        return "close box";
    }
    return "?";
}

void Cancel(HWND dialog, CancelWay way)
{
    switch (way) {
    case CancelWay::Button:
        gui_test::PostCommand(dialog, IDCANCEL);
        break;
    case CancelWay::Escape: {
        // Pressed on the OK button, which leaves the key to the dialog manager.
        HWND button = GetDlgItem(dialog, IDOK);
        SetFocus(button);
        PostKey(button, VK_ESCAPE);
        break;
    }
    case CancelWay::CloseBox:
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    }
}

}  // namespace dialog_test
