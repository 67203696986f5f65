// Writes the icons and the About picture of the resources into a folder:
//   make_pictures <output folder>
// The results are committed in res/; a test checks that they never drift.
#include "pictures/about_picture.h"
#include "pictures/icon_art.h"
#include "pictures/picture_writers.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

bool WriteOne(const std::string& folder, const std::string& name,
              const std::vector<unsigned char>& bytes)
{
    const std::string path = folder + "/" + name;
    if (WriteFileBytes(path, bytes))
        return true;
    std::fprintf(stderr, "make_pictures: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    for (const IconArt& art : AllIconArt()) {
        std::vector<unsigned char> bytes;
        if (!EncodeIcon(art, bytes)) {
            std::fprintf(stderr, "make_pictures: malformed art for %s\n", art.fileName.c_str());
            ok = false;
            continue;
        }
        ok = WriteOne(folder, art.fileName, bytes) && ok;
    }
    ok = WriteOne(folder, "about.bmp", EncodeBitmap24(DrawAboutPicture())) && ok;
    return ok ? 0 : 1;
}
