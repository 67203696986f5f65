// What Windows reads from TARNWL.EXE and TWTOOL.EXE, as the downloads ship
// them, without running them: the first icon group (Explorer, the taskbar,
// Alt+Tab), the application manifest, the version, and no debug sections.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res/resource.h"
#include "res/version.h"
#include "tests/e2e/program_driver.h"

namespace {

// The stripped copies that go into the installer and the zip.
std::string ReleasedPath(const std::string& name)
{
    return e2e::BuildFolder() + "\\release\\" + name;
}
std::string ProgramPath() { return ReleasedPath("TARNWL.EXE"); }

// An executable loaded as data only, never run.
class ProgramResources {
public:
    explicit ProgramResources(const std::string& path = ProgramPath())
        : module_(LoadLibraryExA(path.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE))
    {}
    ~ProgramResources()
    {
        if (module_)
            FreeLibrary(module_);
    }
    ProgramResources(const ProgramResources&) = delete;
    ProgramResources& operator=(const ProgramResources&) = delete;

    HMODULE module() const { return module_; }

    std::vector<unsigned char> Bytes(LPCSTR name, LPCSTR type) const
    {
        HRSRC found = FindResourceA(module_, name, type);
        if (!found)
            return {};
        HGLOBAL loaded = LoadResource(module_, found);
        const auto* data = static_cast<const unsigned char*>(LockResource(loaded));
        return data ? std::vector<unsigned char>(data, data + SizeofResource(module_, found))
                    : std::vector<unsigned char>();
    }

private:
    HMODULE module_;
};

#pragma pack(push, 2)
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colours;
    BYTE reserved;
    WORD planes;
    WORD bits;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

struct IconImage {
    int side;  // 0 stands for 256
    int bits;
    std::vector<unsigned char> bytes;
};

std::vector<IconImage> IconGroup(const ProgramResources& resources, LPCSTR name)
{
    const std::vector<unsigned char> group =
        resources.Bytes(name, MAKEINTRESOURCEA(14));  // RT_GROUP_ICON
    std::vector<IconImage> images;
    if (group.size() < sizeof(IconGroupHeader))
        return images;
    IconGroupHeader header{};
    memcpy(&header, group.data(), sizeof header);
    for (WORD i = 0; i < header.count; ++i) {
        const size_t at = sizeof header + i * sizeof(IconGroupEntry);
        if (at + sizeof(IconGroupEntry) > group.size())
            break;
        IconGroupEntry entry{};
        memcpy(&entry, group.data() + at, sizeof entry);
        images.push_back({entry.width, entry.bits,
                          resources.Bytes(MAKEINTRESOURCEA(entry.id), MAKEINTRESOURCEA(3))});
    }
    return images;
}

BOOL CALLBACK KeepFirstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found)
{
    *reinterpret_cast<std::string*>(found) =
        IS_INTRESOURCE(name) ? "#" + std::to_string(reinterpret_cast<ULONG_PTR>(name))
                             : std::string(name);
    return FALSE;
}

// The colour bitmap of the icon Windows loads for a side of `side` pixels
// (all zeros when it loads none).
BITMAP LoadedIconBitmap(const ProgramResources& resources, LPCSTR name, int side)
{
    BITMAP colour{};
    HICON icon =
        static_cast<HICON>(LoadImageA(resources.module(), name, IMAGE_ICON, side, side, 0));
    ICONINFO info{};
    if (icon && GetIconInfo(icon, &info)) {
        if (info.hbmColor)
            GetObjectA(info.hbmColor, sizeof colour, &colour);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
    }
    if (icon)
        DestroyIcon(icon);
    return colour;
}

// Every executable shows the same face to the user.
class ReleasedExecutableTest : public testing::TestWithParam<const char*> {
protected:
    std::string Path() const { return ReleasedPath(GetParam()); }
};

INSTANTIATE_TEST_SUITE_P(Downloads, ReleasedExecutableTest,
                         testing::Values("TARNWL.EXE", "TWTOOL.EXE", "TWDESK.EXE"),
                         [](const testing::TestParamInfo<const char*>& parameter) {
                             const std::string name = parameter.param;
                             return name.substr(0, name.find('.'));
                         });

TEST_P(ReleasedExecutableTest, TheFirstIconGroupIsTheApplicationIconInEverySize)
{
    const ProgramResources resources(Path());
    ASSERT_NE(nullptr, resources.module());
    std::string first;
    EnumResourceNamesA(resources.module(), MAKEINTRESOURCEA(14), KeepFirstName,
                       reinterpret_cast<LONG_PTR>(&first));
    EXPECT_EQ("APPICON", first);

    const std::vector<IconImage> application = IconGroup(resources, "APPICON");
    ASSERT_EQ(5u, application.size());
    const int sides[] = {16, 16, 32, 48, 0};
    const int bits[] = {4, 32, 32, 32, 32};
    for (size_t i = 0; i < application.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        EXPECT_EQ(sides[i], application[i].side);
        EXPECT_EQ(bits[i], application[i].bits);
        EXPECT_FALSE(application[i].bytes.empty());
    }
    const std::vector<unsigned char> pngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GE(application[4].bytes.size(), pngSignature.size());
    EXPECT_TRUE(std::equal(pngSignature.begin(), pngSignature.end(), application[4].bytes.begin()))
        << "the 256 x 256 image is PNG, as Explorer's large views read it";

    // Windows picks the large image for a large view, and its PNG decodes.
    const BITMAP large = LoadedIconBitmap(resources, "APPICON", 256);
    EXPECT_EQ(256, large.bmWidth);
    EXPECT_EQ(256, large.bmHeight);
}

TEST(ProgramResourcesTest, TheNumberedApplicationIconShowsTheImagesOfApplicationIcon)
{
    const ProgramResources resources;
    ASSERT_NE(nullptr, resources.module());
    const std::vector<IconImage> application = IconGroup(resources, "APPICON");
    const std::vector<IconImage> numbered = IconGroup(resources, MAKEINTRESOURCEA(IDI_TARNWELL));
    ASSERT_EQ(5u, application.size());
    ASSERT_EQ(application.size(), numbered.size());
    for (size_t i = 0; i < application.size(); ++i)
        EXPECT_TRUE(application[i].bytes == numbered[i].bytes) << "image " << i;
}

TEST(ProgramResourcesTest, EveryIconKeepsItsIdAndHas16ColoursAnd32BitImagesOfThreeSizes)
{
    const ProgramResources resources;
    ASSERT_NE(nullptr, resources.module());
    for (int id : {IDI_MOOD_M2, IDI_MOOD_M1, IDI_MOOD_0, IDI_MOOD_P1, IDI_MOOD_P2, IDI_TARNWELL}) {
        SCOPED_TRACE("icon " + std::to_string(id));
        std::vector<IconImage> images = IconGroup(resources, MAKEINTRESOURCEA(id));
        // The application icon has a 256 x 256 image more, checked above.
        if (id == IDI_TARNWELL && !images.empty())
            images.pop_back();
        ASSERT_EQ(4u, images.size());
        EXPECT_EQ(16, images[0].side);
        EXPECT_EQ(4, images[0].bits);
        const int trueColourSides[] = {16, 32, 48};
        for (size_t i = 1; i < images.size(); ++i) {
            EXPECT_EQ(32, images[i].bits);
            EXPECT_EQ(trueColourSides[i - 1], images[i].side);
        }
        // The dialogs ask for the system's icon size and get the 32-bit 32 x 32.
        const BITMAP colour = LoadedIconBitmap(resources, MAKEINTRESOURCEA(id), 32);
        EXPECT_EQ(32, colour.bmWidth);
        EXPECT_EQ(32, colour.bmBitsPixel);
    }
}

TEST_P(ReleasedExecutableTest, TheManifestAsksForCommonControls6AndGdiScalingWithoutDpiAwareness)
{
    const ProgramResources resources(Path());
    ASSERT_NE(nullptr, resources.module());
    const std::vector<unsigned char> bytes =
        resources.Bytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    const std::string manifest(bytes.begin(), bytes.end());
    ASSERT_FALSE(manifest.empty()) << "no manifest for the process (RT_MANIFEST 1)";
    EXPECT_NE(std::string::npos,
              manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    const char* const supported[] = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // Windows 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // Windows 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
    };
    for (const char* id : supported)
        EXPECT_NE(std::string::npos, manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"))
            << id;
    EXPECT_NE(std::string::npos, manifest.find(">true</gdiScaling>"));
    EXPECT_EQ(std::string::npos, manifest.find("<dpiAware"))
        << "the windows are laid out in pixels";
    EXPECT_EQ(std::string::npos, manifest.find("<dpiAwareness"));
}

std::string VersionString(const std::vector<char>& block, const char* name)
{
    char* value = nullptr;
    UINT length = 0;
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueA(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
        !value)
        return "(none)";
    return std::string(value);
}

std::vector<char> VersionBlock(const std::string& path)
{
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), nullptr);
    std::vector<char> block(size);
    if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, block.data()))
        block.clear();
    return block;
}

TEST_P(ReleasedExecutableTest, TheVersionNamesTheProductItsMakerAndTheFile)
{
    const std::vector<char> block = VersionBlock(Path());
    ASSERT_FALSE(block.empty());
    EXPECT_EQ("Tarnwell", VersionString(block, "ProductName"));
    EXPECT_EQ(TARNWELL_PUBLISHER, VersionString(block, "CompanyName"));
    EXPECT_EQ(TARNWELL_COPYRIGHT, VersionString(block, "LegalCopyright"));
    EXPECT_EQ(GetParam(), VersionString(block, "OriginalFilename"));
    EXPECT_EQ(std::string(GetParam()).substr(0, std::string(GetParam()).find('.')),
              VersionString(block, "InternalName"));
    EXPECT_NE("(none)", VersionString(block, "FileDescription"));
    const std::string version = VersionString(block, "ProductVersion");
    EXPECT_EQ(TARNWELL_VERSION_TEXT, version);
    EXPECT_EQ(version, VersionString(block, "FileVersion"));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
}

TEST(ProgramResourcesTest, TheVersionIsTheOneTheFrameShows)
{
    const std::vector<char> block = VersionBlock(ProgramPath());
    ASSERT_FALSE(block.empty());
    EXPECT_EQ("Tarnwell, a personal diary", VersionString(block, "FileDescription"));
    const std::string version = VersionString(block, "ProductVersion");
    e2e::DiaryFolder folder;
    e2e::Program program(folder);
    ASSERT_TRUE(program.Started());
    EXPECT_NE(std::string::npos, e2e::WindowCaption(program.frame()).find(" v" + version + " "))
        << e2e::WindowCaption(program.frame());
}

// The names of an executable's sections, long ones (such as .debug_info) read
// from the symbol table's strings, where the linker puts them.
std::vector<std::string> SectionNames(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    auto get32 = [&](size_t at) {
        std::uint32_t value = 0;
        if (at + 4 <= bytes.size())
            memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    auto get16 = [&](size_t at) { return static_cast<std::uint16_t>(get32(at) & 0xFFFF); };
    std::vector<std::string> names;
    const size_t pe = get32(0x3C);
    if (bytes.size() < pe + 24 || get32(pe) != 0x00004550)  // "PE\0\0"
        return names;
    const size_t coff = pe + 4;
    const std::uint16_t sections = get16(coff + 2);
    const std::uint32_t symbols = get32(coff + 8);
    const std::uint32_t symbolCount = get32(coff + 12);
    const size_t strings = symbols + static_cast<size_t>(symbolCount) * 18;
    const size_t table = coff + 20 + get16(coff + 16);
    for (std::uint16_t i = 0; i < sections && table + (i + 1u) * 40 <= bytes.size(); ++i) {
        const char* raw = reinterpret_cast<const char*>(bytes.data() + table + i * 40u);
        std::string name(raw, strnlen(raw, 8));
        if (!name.empty() && name[0] == '/' && symbols != 0) {
            const size_t at = strings + std::stoul(name.substr(1));
            name = at < bytes.size() ? std::string(reinterpret_cast<const char*>(bytes.data() + at))
                                     : name;
        }
        names.push_back(name);
    }
    return names;
}

size_t DebugSections(const std::vector<std::string>& names)
{
    size_t count = 0;
    for (const std::string& name : names)
        count += name.rfind(".debug", 0) == 0 || name[0] == '/';
    return count;
}

TEST_P(ReleasedExecutableTest, ShipsWithoutDebugSectionsWhichTheBuildFolderKeeps)
{
    const std::vector<std::string> shipped = SectionNames(Path());
    ASSERT_FALSE(shipped.empty()) << Path();
    EXPECT_EQ(0u, DebugSections(shipped));
    for (const char* kept : {".text", ".rsrc", ".reloc"})
        EXPECT_NE(shipped.end(), std::find(shipped.begin(), shipped.end(), kept)) << kept;
    const std::vector<std::string> full = SectionNames(e2e::BuildFolder() + "\\" + GetParam());
    EXPECT_GT(DebugSections(full), 0u) << "the build folder keeps the copy with debug information";
}

}  // namespace
