// How wide the console is that standard output shows in (on Windows, while a
// ConsoleOutput lives).
#pragma once

#include <cstddef>

// Its columns, or 0 when standard output is a file or a pipe.
std::size_t StandardOutputColumns();
