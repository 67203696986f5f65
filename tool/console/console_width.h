// How wide the console is that standard output shows in.
#pragma once

#include <cstddef>

// Its columns, or 0 when standard output is a file or a pipe.
std::size_t StandardOutputColumns();
