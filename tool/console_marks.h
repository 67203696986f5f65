// How `find` marks its hits on standard output: in reverse video on a
// terminal or console that shows it, between [[ and ]] in a file or a pipe.
#pragma once

#include "tool/find_listing.h"

HitMarks MarksForStandardOutput();
