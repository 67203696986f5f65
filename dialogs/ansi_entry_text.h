// The entry text box read as the diary stores it: single-byte text of the program's
// ANSI code page.
#pragma once

#include <windows.h>

#include <string>

struct AnsiEntryText {
    std::string bytes;   // at most kMaxWrittenText bytes, no terminating zero
    bool lossy = false;  // a character the code page cannot hold became '?'
};

// Reads the box as wide text and converts it without best-fit substitutes: Windows
// would otherwise turn a Greek alpha into "a" and report nothing lost.
AnsiEntryText ReadAnsiEntryText(HWND textBox);
