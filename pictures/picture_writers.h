// Encoders for the two picture formats the resources need.
#pragma once

#include "pictures/picture_types.h"

#include <string>
#include <vector>

// An icon file: the 16 x 16, 16-colour image with an AND mask for the ground
// first, then the art's 32-bit images with alpha; a 256 x 256 image goes in
// as PNG. Answers false (and writes nothing) when the art is malformed.
bool EncodeIcon(const IconArt& art, std::vector<unsigned char>& out);

// An uncompressed, bottom-up 24-bit BMP file.
std::vector<unsigned char> EncodeBitmap24(const Canvas& canvas);

bool WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);
