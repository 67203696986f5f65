// Every dialog template as the resource compiler built it, read back from the
// executable's resources and compared field by field with the layout tables:
// the dialog's own styles, size, caption and font, then each control's id,
// class, text, styles, position and size, in template order.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One control as decoded from the resource, in plain types that compare directly with an
// ExpectedControl row. Its className has already been through ClassName, so it holds "Button"
// where the template stores 128.
struct ControlTemplate {
    int id = 0;
    std::string className;
    std::string text;  // an ordinal (an icon or bitmap id) as "#number"
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// A whole template after decoding. The font fields keep 0 and "" when the style lacks DS_SETFONT,
// because such a template holds no font data.
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::string caption;
    int fontPoints = 0;
    std::string fontFace;
    std::vector<ControlTemplate> controls;
};

// Reads a template's words in order (DLGTEMPLATE or DLGTEMPLATEEX).
class TemplateReader {
public:
    // Borrows the bytes without copying them, so they must outlive the reader. Resource memory
    // does, as it stays mapped while the module is loaded.
    TemplateReader(const unsigned char* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    // Stays true once a read has run past the end, so a caller may do a whole run of reads and ask
    // once afterwards.
    bool Failed() const { return failed_; }

    // Gives 0 when fewer than two bytes are left, since a failed Take leaves the value as it was
    // set.
    WORD Word()
    {
        WORD value = 0;
        Take(&value, sizeof value);
        return value;
    }

    DWORD Dword()
    {
        DWORD value = 0;
        Take(&value, sizeof value);
        return value;
    }

    // Positions and sizes are signed 16-bit numbers: 0xFFFF comes back as -1, not 65535.
    int Short() { return static_cast<std::int16_t>(Word()); }

    // A name or an ordinal: 0 for none, 0xFFFF then the number, or a zero-ended UTF-16 text.
    std::string NameOrOrdinal()
    {
        // The first word decides the form. 0xFFFF followed by 128 gives "#128"; 0x004F, 0x004B, 0
        // gives "OK". In the text form this word is already the first character, so it goes into
        // the string before the loop.
        const WORD first = Word();
        if (first == 0)
            return "";
        if (first == 0xFFFF)
            return "#" + std::to_string(Word());
        std::string text(1, Narrow(first));
        // The closing zero is consumed too, which leaves the reader at the field that follows.
        // Data that ends without a zero stops the loop through failed_.
        for (WORD next = Word(); next != 0 && !failed_; next = Word())
            text += Narrow(next);
        return text;
    }

    // Rounds up to a multiple of four, counted from the template's start: 18 becomes (18 + 3) & ~3
    // = 20, and 20 stays 20.
    void AlignToDword() { at_ = (at_ + 3) & ~static_cast<std::size_t>(3); }

    // Moves without checking the size; a later Take that would read beyond the end sets failed_.
    void Skip(std::size_t count) { at_ += count; }

private:
    static char Narrow(WORD character)
    {
        // Characters outside ASCII become '?', so a caption or text containing one can't equal a
        // table string that spells it out.
        return character < 0x80 ? static_cast<char>(character) : '?';
    }

    void Take(void* out, std::size_t count)
    {
        // All or nothing: when the bytes don't suffice, neither the output nor the position
        // changes. Two bytes left and a Dword asked for gives 0 and sets failed_.
        if (at_ + count > size_) {
            failed_ = true;
            return;
        }
        std::memcpy(out, bytes_ + at_, count);
        at_ += count;
    }

    const unsigned char* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

// The predefined window classes a template may name by number.
std::string ClassName(const std::string& nameOrOrdinal)
{
    if (nameOrOrdinal == "#128")
        return "Button";
    if (nameOrOrdinal == "#129")
        return "Edit";
    if (nameOrOrdinal == "#130")
        return "Static";
    if (nameOrOrdinal == "#131")
        return "ListBox";
    if (nameOrOrdinal == "#132")
        return "ScrollBar";
    if (nameOrOrdinal == "#133")
        return "ComboBox";
    // Classes stored by name pass through unchanged, and so does a number outside the six above,
    // which then shows up as "#number" in the failed comparison.
    return nameOrOrdinal;
}

// Fills dialog from the named resource and answers whether the whole template could be read. After
// false the fields may be partly filled, so callers must not compare them.
bool ReadTemplate(const char* name, DialogTemplate& dialog)
{
    // A null name means the running executable, so the dialogs under test must be linked into the
    // test program itself.
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, name, RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto* bytes = static_cast<const unsigned char*>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes)
        return false;
    // The resource's own size is the reader's limit, which turns a wrong count or a missing string
    // end into a failure instead of a read beyond the data.
    TemplateReader reader(bytes, SizeofResource(module, found));

    const WORD version = reader.Word();
    // The extended form opens with version 1 and then the signature 0xFFFF. The older form has no
    // marker: its first two words are the low and high halves of the style.
    const bool extended = reader.Word() == 0xFFFF && version == 1;
    if (extended) {
        reader.Dword();  // help id
        // The extended form puts the extended style before the style; the older form has them the
        // other way round, here and in the controls below.
        dialog.exStyle = reader.Dword();
        dialog.style = reader.Dword();
    } else {
        // The two words read above belonged to the style, so reading begins again from the first
        // byte.
        reader = TemplateReader(bytes, SizeofResource(module, found));
        dialog.style = reader.Dword();
        dialog.exStyle = reader.Dword();
    }
    // From here to the caption both forms have the same layout.
    const WORD count = reader.Word();
    dialog.x = reader.Short();
    dialog.y = reader.Short();
    dialog.width = reader.Short();
    dialog.height = reader.Short();
    // Menu and class are not compared, but their length varies, so they must be read to find where
    // the caption starts.
    reader.NameOrOrdinal();  // menu
    reader.NameOrOrdinal();  // window class
    dialog.caption = reader.NameOrOrdinal();
    // Without this bit the font fields are absent, and reading them anyway would eat into the
    // first control.
    if (dialog.style & DS_SETFONT) {
        dialog.fontPoints = reader.Word();
        if (extended) {
            reader.Word();   // weight
            // One byte each, so together they take the place of one word.
            reader.Skip(2);  // italic, character set
        }
        dialog.fontFace = reader.NameOrOrdinal();
    }

    // The failure check keeps a bad count from appending up to 65535 empty controls.
    for (WORD i = 0; i < count && !reader.Failed(); ++i) {
        // Controls start on four-byte boundaries, but the strings before them may end on an odd
        // word. Without this step the fields after such a string would be read two bytes early.
        reader.AlignToDword();
        ControlTemplate control;
        if (extended) {
            reader.Dword();  // help id
            control.exStyle = reader.Dword();
            control.style = reader.Dword();
        } else {
            control.style = reader.Dword();
            control.exStyle = reader.Dword();
        }
        control.x = reader.Short();
        control.y = reader.Short();
        control.width = reader.Short();
        control.height = reader.Short();
        // The id takes four bytes in the extended form and two in the older one. Both casts keep
        // the sign, so 0xFFFFFFFF and 0xFFFF each become the -1 the tables use for labels and
        // frames.
        control.id = extended ? static_cast<std::int32_t>(reader.Dword())
                              : static_cast<std::int16_t>(reader.Word());
        control.className = ClassName(reader.NameOrOrdinal());
        control.text = reader.NameOrOrdinal();
        // The inner Word runs first, so the skip starts after the count itself; a count of 0 moves
        // no further.
        reader.Skip(reader.Word());  // creation data
        dialog.controls.push_back(control);
    }
    // Checked once more because the data may run out in the last control, after the loop's final
    // test.
    return !reader.Failed();
}

// One row of a layout table. WS_CHILD and WS_VISIBLE, which every control has,
// are added by the comparison; a null text is free to be anything.
struct ExpectedControl {
    const char* className;
    DWORD style;
    DWORD exStyle;
    int id;
    const char* text;
    int x;
    int y;
    int width;
    int height;
};

// What one dialog should look like. Position and font have no fields here because the test expects
// the same values of all the dialogs: 0, 0 and 8-point MS Sans Serif.
struct ExpectedDialog {
    const char* name;
    const char* caption;
    DWORD style;  // beyond the ones all five share
    DWORD exStyle;
    int width;
    int height;
    std::vector<ExpectedControl> controls;
};

// GoogleTest finds this by argument lookup and prints the template's name for a parameter instead
// of a dump of its bytes.
void PrintTo(const ExpectedDialog& dialog, std::ostream* out) { *out << dialog.name; }

// Joined with a row's own style and compared for equality, so an unexpected extra bit fails as
// surely as a missing one. A row with style 0, such as MAIN_DIALOG, must have exactly these.
constexpr DWORD kEveryDialog = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                               DS_SETFONT | DS_CENTER | DS_CENTERMOUSE | DS_ABSALIGN;
constexpr DWORD kPushButton = BS_PUSHBUTTON | BS_CENTER | WS_TABSTOP;
constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_TABSTOP;
constexpr DWORD kNameBox = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kPasswordBox = ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// No WS_TABSTOP, unlike the boxes a user types into, so the Tab key passes these by.
constexpr DWORD kShownBox = ES_READONLY | WS_BORDER;

// Controls are matched by position, so their rows must stay in template order. Ids could not serve
// as keys: -1 occurs many times, and in MAIN_DIALOG 598 to 602 each name both an icon and a radio
// button. An icon's text is its ordinal as NameOrOrdinal writes it, "#598".
const ExpectedDialog kDialogs[] = {
    {"SECURITY_DIALOG",
     "Security",
     DS_SYSMODAL | DS_3DLOOK | DS_NOFAILCREATE,
     WS_EX_DLGMODALFRAME,
     207,
     81,
     {
         {"Edit", kNameBox, 0, 101, "", 44, 16, 96, 12},
         {"Edit", kPasswordBox, 0, 102, "", 44, 32, 68, 12},
         {"Button", kPushButton, 0, 1, "OK", 39, 60, 50, 14},
         {"Button", kPushButton, 0, 2, "Cancel", 118, 60, 50, 14},
         {"Static", SS_LEFT, 0, -1, "Welcome to Tarnwell. Please enter the information required.",
          4, 4, 200, 8},
         {"Static", SS_LEFT, 0, -1, "Your Name:", 4, 18, 40, 8},
         {"Static", SS_LEFT, 0, -1, "Password:", 4, 34, 36, 8},
         {"Static", SS_ETCHEDFRAME, 0, -1, "Frame1", 4, 52, 196, 1},
     }},
    {"MAIN_DIALOG",
     "Add New Entry",
     0,
     WS_EX_DLGMODALFRAME,
     281,
     164,
     {
         {"Static", SS_LEFT, 0, -1, "Today's Date:", 4, 8, 48, 11},
         {"Static", SS_LEFT, 0, -1, "Record Time:", 4, 22, 44, 11},
         {"Static", SS_ETCHEDFRAME, 0, -1, "Frame2", 128, 4, 1, 28},
         {"Static", SS_ETCHEDFRAME, 0, -1, "Frame3", 260, 4, 1, 28},
         {"Static", SS_ETCHEDFRAME, 0, -1, "Frame1", 4, 138, 268, 1},
         {"Static", SS_ICON, 0, 598, "#598", 136, 0, 21, 20},
         {"Static", SS_ICON, 0, 599, "#599", 160, 0, 21, 20},
         {"Static", SS_ICON, 0, 600, "#600", 184, 0, 21, 20},
         {"Static", SS_ICON, 0, 601, "#601", 208, 0, 21, 20},
         {"Static", SS_ICON, 0, 602, "#602", 232, 0, 21, 20},
         {"Edit", kShownBox, WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT, 102, "", 52, 6, 68, 13},
         {"Edit", kShownBox, WS_EX_CLIENTEDGE, 107, "", 52, 20, 36, 13},
         {"Edit",
          ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
          WS_EX_CLIENTEDGE, 101, "", 4, 36, 268, 96},
         {"Button", kPushButton, 0, 1, "OK", 11, 144, 50, 14},
         {"Button", kPushButton, 0, 2, "Cancel", 100, 144, 50, 14},
         {"Button", kPushButton, 0, 9, "Help", 189, 144, 50, 14},
         {"Button", kRadio, 0, 598, "", 144, 20, 12, 12},
         {"Button", kRadio, 0, 602, "", 240, 20, 12, 12},
         {"Button", kRadio, 0, 599, "", 168, 20, 12, 12},
         {"Button", kRadio, 0, 601, "", 216, 20, 12, 12},
         {"Button", kRadio, 0, 600, "", 192, 20, 12, 12},
     }},
    {"MAIN_VIEW",
     "Read Entries",
     0,
     0,
     281,
     171,
     {
         {"Button", kPushButton, 0, 1, "OK", 11, 152, 50, 14},
         {"Button", kPushButton, 0, 9, "Help", 189, 152, 50, 14},
         {"Button", kPushButton, 0, 104, ">", 176, 4, 24, 24},
         {"Button", kPushButton, 0, 105, ">>", 200, 4, 24, 20},
         {"Button", kPushButton, 0, 103, "<", 152, 4, 24, 24},
         {"Button", kPushButton, 0, 106, "<<", 128, 4, 24, 20},
         {"Edit",
          ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | ES_READONLY | ES_WANTRETURN | WS_VSCROLL |
              WS_BORDER,
          WS_EX_CLIENTEDGE, 101, "", 4, 44, 268, 96},
         {"Static", SS_ETCHEDFRAME, 0, -1, "Frame1", 4, 146, 268, 1},
         {"Static", SS_LEFT, 0, -1, "Record Date:", 4, 5, 48, 11},
         {"Edit", kShownBox, WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT, 102, "", 52, 3, 68, 13},
         {"Edit", kShownBox, WS_EX_CLIENTEDGE, 107, "", 52, 17, 36, 13},
         {"Static", SS_LEFT, 0, -1, "Record Time:", 4, 19, 44, 11},
         {"Edit", kNameBox, 0, 108, "", 152, 28, 48, 12},
         {"Button", kPushButton, 0, 109, ">>>", 200, 24, 24, 18},
         {"Button", kPushButton, 0, 110, "<<<", 128, 24, 24, 18},
     }},
    {"CONFIG_DIALOG",
     "Options",
     DS_3DLOOK | DS_SYSMODAL,
     0,
     175,
     84,
     {
         {"Edit", kNameBox, 0, 101, "", 44, 4, 96, 12},
         {"Edit", kPasswordBox, 0, 102, "", 44, 20, 68, 12},
         {"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 0, 103, "Start Minimized", 4, 36, 60, 12},
         {"Button", kPushButton, 0, 1, "OK", 4, 64, 50, 14},
         {"Button", kPushButton, 0, 2, "Cancel", 60, 64, 50, 14},
         {"Button", kPushButton, 0, 9, "Help", 116, 64, 50, 14},
         {"Static", SS_LEFT, 0, -1, "Your Name:", 4, 6, 40, 8},
         {"Static", SS_LEFT, 0, -1, "Password:", 4, 22, 36, 8},
         {"Static", SS_ETCHEDFRAME, 0, -1, "Frame1", 4, 52, 164, 2},
     }},
    {"ABOUT_BOX",
     "About Tarnwell",
     DS_SYSMODAL,
     0,
     181,
     182,
     {
         {"Button", kPushButton, 0, 1, "OK", 68, 164, 50, 14},
         {"Static", SS_BITMAP | SS_SUNKEN | WS_BORDER, 0, 1000, "#1000", 44, 4, 136, 125},
         {"Static", SS_ETCHEDFRAME, 0, -1, "Frame1", 4, 157, 174, 1},
         {"Static", SS_CENTER | SS_SUNKEN, 0, -1, nullptr, 3, 134, 174, 10},
         {"Static", SS_CENTER | SS_SUNKEN, 0, -1, nullptr, 4, 146, 173, 9},
     }},
};

// Runs the test body once per row of kDialogs, so a fault in one template doesn't hide the results
// of the others.
class DialogTemplateTest : public ::testing::TestWithParam<ExpectedDialog> {};

TEST_P(DialogTemplateTest, MatchesItsLayoutTable)
{
    const ExpectedDialog& expected = GetParam();
    DialogTemplate dialog;
    // Stops here on failure, since the comparisons below would only report default or half-read
    // fields.
    ASSERT_TRUE(ReadTemplate(expected.name, dialog)) << "no readable template " << expected.name;

    EXPECT_EQ(kEveryDialog | expected.style, dialog.style);
    EXPECT_EQ(expected.exStyle, dialog.exStyle);
    EXPECT_EQ(0, dialog.x);
    EXPECT_EQ(0, dialog.y);
    EXPECT_EQ(expected.width, dialog.width);
    EXPECT_EQ(expected.height, dialog.height);
    EXPECT_EQ(expected.caption, dialog.caption);
    EXPECT_EQ(8, dialog.fontPoints);
    EXPECT_EQ("MS Sans Serif", dialog.fontFace);

    // Must stop on a mismatch: the loop indexes both lists by the expected count and would run
    // past a shorter one.
    ASSERT_EQ(expected.controls.size(), dialog.controls.size());
    for (std::size_t i = 0; i < expected.controls.size(); ++i) {
        const ExpectedControl& want = expected.controls[i];
        const ControlTemplate& got = dialog.controls[i];
        // Counted from 1, so a failure at index 0 is reported as "control 1".
        SCOPED_TRACE("control " + std::to_string(i + 1));
        EXPECT_EQ(want.id, got.id);
        // Windows ignores case in class names, so "BUTTON" and "Button" name the same class.
        EXPECT_STRCASEEQ(want.className, got.className.c_str());
        if (want.text) {
            EXPECT_EQ(want.text, got.text);
        }
        // The actual style is repeated in hex because the style flags are hard to make out in the
        // decimal numbers EXPECT_EQ prints.
        EXPECT_EQ(want.style | WS_CHILD | WS_VISIBLE, got.style) << std::hex << "0x" << got.style;
        EXPECT_EQ(want.exStyle, got.exStyle) << std::hex << "0x" << got.exStyle;
        EXPECT_EQ(want.x, got.x);
        EXPECT_EQ(want.y, got.y);
        EXPECT_EQ(want.width, got.width);
        EXPECT_EQ(want.height, got.height);
    }
}

// Names the runs after their templates, as in MatchesItsLayoutTable/MAIN_DIALOG, instead of by
// index. GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Templates, DialogTemplateTest, ::testing::ValuesIn(kDialogs),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

}  // namespace
