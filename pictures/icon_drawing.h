// The icons drawn as shapes, so that each size gets real detail and smooth
// edges instead of blown-up 16 x 16 pixels.
#pragma once

#include "pictures/picture_types.h"

enum class Mouth { Frown, Straight, Smile, ToothyGrin };

// A mood face: the black round outline, closed eyes, nose and the mouth, filled
// with the mood's colour on a transparent ground.
RgbaSquare DrawFace(int side, Mouth mouth, Rgb fill);

// "TW" above a zigzag like a small graph, on an opaque yellow ground.
RgbaSquare DrawApplicationIcon(int side);
