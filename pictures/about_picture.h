// The About box picture: an open diary with a small mood graph under the name.
#pragma once

#include "pictures/picture_types.h"

constexpr int aboutPictureWidth = 200;
constexpr int aboutPictureHeight = 199;

Canvas DrawAboutPicture();
