#include "dialogs/control_names.h"

#include <string>
#include <vector>

#include "res/resource.h"
#include "store/mood.h"
#include "toolkit/accessible_names.h"

void NameEntryDialogControls(HWND dialog)
{
    toolkit::MakeDialogReadable(dialog);
    std::vector<toolkit::ControlName> names = {
        {IDC_ENTRY_TEXT, "Entry"},          {IDC_SEARCH_TEXT, "Search for"},
        {IDC_FIRST, "First entry"},         {IDC_PREV, "Previous entry"},
        {IDC_NEXT, "Next entry"},           {IDC_LAST, "Last entry"},
        {IDC_SEARCH_PREV, "Find previous"}, {IDC_SEARCH_NEXT, "Find next"},
    };
    // Each face and its radio button carry the id IDC_MOOD_0 + mood.
    for (const MoodFace& face : kMoodFaces)
        names.push_back({IDC_MOOD_0 + face.value, face.word});
    toolkit::SetAccessibleNames(dialog, names);
}

void NameShownEntryMood(HWND dialog, Mood mood)
{
    const MoodFace* face = FindMoodFace(mood);
    toolkit::SetAccessibleName(GetDlgItem(dialog, IDC_ENTRY_TEXT),
                               face ? std::string("Entry, mood ") + face->word : "Entry");
}
