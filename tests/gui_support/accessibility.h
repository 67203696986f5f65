// What a screen reader learns of a window through Active Accessibility, asked
// from inside the program as a reader's hook would (Wine answers no other
// process).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace gui_test {

struct AccessibleReading {
    bool found = false;              // the window answered with an accessible object
    std::string name;                // Windows-1252
    long role = 0;                   // ROLE_SYSTEM_...
    long state = 0;                  // STATE_SYSTEM_... bits
    std::vector<std::string> items;  // names of its simple children, in order
    std::string value;               // Windows-1252
    std::vector<long> itemStates;    // STATE_SYSTEM_... bits of each simple child
};

AccessibleReading ReadAccessible(HWND window);

// Every child window of `parent` (not only direct ones), in z-order.
std::vector<HWND> ChildWindows(HWND parent);

}  // namespace gui_test
