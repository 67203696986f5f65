// How `find` shows its hits on standard output: in reverse video on a
// terminal, highlighted on a Windows console, between [[ and ]] in a file or
// a pipe.
#pragma once

enum class HitDisplay { Brackets, EscapeSequences, ConsoleColours };

HitDisplay HitDisplayForStandardOutput();
