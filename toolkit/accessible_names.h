// Names that a screen reader reads (Active Accessibility) for windows whose own
// text does not say what they are: a radio button drawn as a face, an edit whose
// label comes after it in the template, a window that paints a list of bars.
// The window answers WM_GETOBJECT with the system's own proxy for its class,
// wrapped so that only the name (and, for a list, its items) is ours: role,
// state (checked, focused, read-only), value and location stay the system's.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace toolkit {

// Call once on every thread that shows windows named here (before the first
// is asked): the proxies are handed over through COM.
void StartAccessibility();

// From now on `window` is read as `name` (Windows-1252, as every text of ours).
void SetAccessibleName(HWND window, const std::string& name);

// The same for each child of `dialog` with one of the ids (every child that has
// it: a face and its radio button may share one).
struct ControlName {
    int id;
    std::string name;
};
void SetAccessibleNames(HWND dialog, const std::vector<ControlName>& names);

// Every control of `dialog` answers with the role and state of its kind (a
// proxy that knows only "a client area" is told it), and each edit is named
// after the text label on its left in the same row ("Your Name:" names the
// edit beside it "Your Name"), as a reader pairs them by looking.
void MakeDialogReadable(HWND dialog);

// "Your &Name:" as read aloud: "Your Name".
std::string SpokenLabel(const std::string& text);

// From now on `window` is read as a list called `name` whose items are what
// `items` answers at the moment a reader asks (one text per item, in order).
// With `selected` (the selected item's number from 0, or -1 for none, asked
// as the items are) the list's value is the selected item's text and that
// item is read as selected, and focused while the window has the focus.
using AccessibleItems = std::function<std::vector<std::string>()>;
using AccessibleSelection = std::function<int()>;
void SetAccessibleList(HWND window, const std::string& name, AccessibleItems items,
                       AccessibleSelection selected = nullptr);

// Tells a reader that the selected item of the list `window` has changed.
void NotifyAccessibleSelection(HWND window);

}  // namespace toolkit
