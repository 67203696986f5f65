// Text for a console that reads right whatever the console's code page: while
// a ConsoleOutput lives, whatever TWTOOL.EXE writes to a standard stream that
// is a console reaches it through WriteConsoleW, converted from the stream's
// encoding (ConsoleEncoding). A stream that is a file or a pipe gets the bytes
// unchanged. Elsewhere than on Windows it does nothing.
#pragma once

#include "tool/console/console_text.h"

class ConsoleOutput {
public:
    // Takes over the standard output and error where they are consoles.
    ConsoleOutput();
    // Hands the streams back once everything written has reached the console.
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;
};

// What is written from now on is `encoding` (UTF-8 until told otherwise);
// everything written before is shown as it was meant.
void UseConsoleEncoding(ConsoleEncoding encoding);

// Whether standard output is a Windows console, while a ConsoleOutput lives.
bool StandardOutputIsConsole();
// What standard output writes from now on is shown highlighted (black on
// yellow) or as the console showed text before; on a console only. Colours
// by the console's own attributes: not every console takes escape sequences.
void HighlightConsoleText(bool on);
