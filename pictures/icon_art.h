// The pixel art of the five mood faces and the application icon.
#pragma once

#include "pictures/picture_types.h"

#include <vector>

// The faces from mood -2 to +2, in that order, then the application icon.
std::vector<IconArt> AllIconArt();
