// What Windows reads from TARNWL.EXE without running it: the first icon group
// (Explorer, the taskbar, Alt+Tab), the application manifest and the version.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "res/resource.h"
#include "res/version.h"
#include "tests/e2e/program_driver.h"

namespace {

std::string ProgramPath() { return e2e::BuildFolder() + "\\TARNWL.EXE"; }

// The program loaded as data only, never run.
class ProgramResources {
public:
    ProgramResources()
        : module_(LoadLibraryExA(ProgramPath().c_str(), nullptr,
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
    int side;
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

TEST(ProgramResourcesTest, TheFirstIconGroupIsTheApplicationIconInEverySize)
{
    const ProgramResources resources;
    ASSERT_NE(nullptr, resources.module());
    std::string first;
    EnumResourceNamesA(resources.module(), MAKEINTRESOURCEA(14), KeepFirstName,
                       reinterpret_cast<LONG_PTR>(&first));
    EXPECT_EQ("APPICON", first);

    const std::vector<IconImage> application = IconGroup(resources, "APPICON");
    const std::vector<IconImage> numbered = IconGroup(resources, MAKEINTRESOURCEA(IDI_TARNWELL));
    ASSERT_EQ(4u, application.size());
    ASSERT_EQ(application.size(), numbered.size());
    const int sides[] = {16, 16, 32, 48};
    const int bits[] = {4, 32, 32, 32};
    for (size_t i = 0; i < application.size(); ++i) {
        SCOPED_TRACE("image " + std::to_string(i));
        EXPECT_EQ(sides[i], application[i].side);
        EXPECT_EQ(bits[i], application[i].bits);
        EXPECT_FALSE(application[i].bytes.empty());
        EXPECT_TRUE(application[i].bytes == numbered[i].bytes)
            << "APPICON shows the images of icon 700";
    }
}

TEST(ProgramResourcesTest, EveryIconKeepsItsIdAndHas16ColoursAnd32BitImagesOfThreeSizes)
{
    const ProgramResources resources;
    ASSERT_NE(nullptr, resources.module());
    for (int id : {IDI_MOOD_M2, IDI_MOOD_M1, IDI_MOOD_0, IDI_MOOD_P1, IDI_MOOD_P2, IDI_TARNWELL}) {
        SCOPED_TRACE("icon " + std::to_string(id));
        const std::vector<IconImage> images = IconGroup(resources, MAKEINTRESOURCEA(id));
        ASSERT_EQ(4u, images.size());
        EXPECT_EQ(16, images[0].side);
        EXPECT_EQ(4, images[0].bits);
        const int trueColourSides[] = {16, 32, 48};
        for (size_t i = 1; i < images.size(); ++i) {
            EXPECT_EQ(32, images[i].bits);
            EXPECT_EQ(trueColourSides[i - 1], images[i].side);
        }
        // The dialogs ask for the system's icon size and get the 32-bit 32 x 32.
        HICON icon = static_cast<HICON>(
            LoadImageA(resources.module(), MAKEINTRESOURCEA(id), IMAGE_ICON, 32, 32, 0));
        ASSERT_NE(nullptr, icon);
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        ASSERT_NE(nullptr, info.hbmColor);
        GetObjectA(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(32, colour.bmWidth);
        EXPECT_EQ(32, colour.bmBitsPixel);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
}

TEST(ProgramResourcesTest, TheManifestAsksForCommonControls6AndGdiScalingWithoutDpiAwareness)
{
    const ProgramResources resources;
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

TEST(ProgramResourcesTest, TheVersionNamesTheProductTheFileAndTheVersionTheFrameShows)
{
    const DWORD size = GetFileVersionInfoSizeA(ProgramPath().c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(ProgramPath().c_str(), 0, size, block.data()));
    EXPECT_EQ("Tarnwell", VersionString(block, "ProductName"));
    EXPECT_EQ("TARNWL.EXE", VersionString(block, "OriginalFilename"));
    EXPECT_EQ("Tarnwell, a personal diary", VersionString(block, "FileDescription"));
    const std::string version = VersionString(block, "ProductVersion");
    EXPECT_EQ(TARNWELL_VERSION_TEXT, version);
    EXPECT_EQ(version, VersionString(block, "FileVersion"));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);

    // The same version as the running program's title.
    e2e::DiaryFolder folder;
    e2e::Program program(folder);
    ASSERT_TRUE(program.Started());
    EXPECT_NE(std::string::npos, e2e::WindowCaption(program.frame()).find(" v" + version + " "))
        << e2e::WindowCaption(program.frame());
}

}  // namespace
