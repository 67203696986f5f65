// The installer as a Windows user meets it: installed silently for this user,
// the program started the way its Start-menu shortcut starts it, an entry
// written, then uninstalled silently: the program and the shortcut go, the
// diary stays.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "res/resource.h"
#include "tests/e2e/program_driver.h"

namespace {

const char* const kUninstallKey =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tarnwell";

std::string ShellFolder(int csidl)
{
    char path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
        return {};
    return path;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool SamePath(const std::string& a, const std::string& b)
{
    return lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a command line to its end; answers its exit code, or -1.
long RunToEnd(std::string commandLine)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return -1;
    CloseHandle(info.hThread);
    DWORD code = 0;
    const bool ended = WaitForSingleObject(info.hProcess, 120000) == WAIT_OBJECT_0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return ended ? static_cast<long>(code) : -1;
}

struct Shortcut {
    bool read = false;
    std::string target;
    std::string workingFolder;
};

// What the shell reads from a .lnk file when the user starts it.
Shortcut ReadShortcut(const std::string& path)
{
    Shortcut shortcut;
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return shortcut;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        std::wstring widePath(path.begin(), path.end());
        char target[MAX_PATH] = {};
        char folder[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(widePath.c_str(), STGM_READ)) &&
            SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH)) &&
            SUCCEEDED(link->GetWorkingDirectory(folder, MAX_PATH))) {
            shortcut = {true, target, folder};
        }
        file->Release();
    }
    link->Release();
    return shortcut;
}

bool UninstallEntryExists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

class InstallerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_FALSE(programs.empty());
        ASSERT_FALSE(diary.empty());
        // Nothing from an earlier run may stand in for what this one does.
        e2e::RemoveTree(installFolder);
        e2e::RemoveTree(diary);
        DeleteFileA(shortcut.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kUninstallKey);
    }
    void TearDown() override
    {
        e2e::RemoveTree(installFolder);
        e2e::RemoveTree(diary);
        DeleteFileA(shortcut.c_str());
        CoUninitialize();
    }

    const std::string programs = ShellFolder(CSIDL_LOCAL_APPDATA) + "\\Programs";
    const std::string installFolder = programs + "\\Tarnwell";
    const std::string diary = ShellFolder(CSIDL_PERSONAL) + "\\Tarnwell";
    const std::string shortcut = ShellFolder(CSIDL_PROGRAMS) + "\\Tarnwell.lnk";
};

TEST_F(InstallerTest, InstallsForTheUserRunsFromItsShortcutAndUninstallsLeavingTheDiary)
{
    ASSERT_EQ(0, RunToEnd("\"" + e2e::BuildFolder() + "\\Tarnwell-Setup.exe\" /S"));
    for (const char* file : {"TARNWL.EXE", "TARNWL.HLP", "Uninstall.exe"})
        EXPECT_TRUE(Exists(installFolder + "\\" + file)) << file;
    EXPECT_TRUE(Exists(diary)) << "the diary folder is made at install";
    EXPECT_TRUE(UninstallEntryExists());

    const Shortcut link = ReadShortcut(shortcut);
    ASSERT_TRUE(link.read) << shortcut;
    EXPECT_TRUE(SamePath(installFolder + "\\TARNWL.EXE", link.target)) << link.target;
    EXPECT_TRUE(SamePath(diary, link.workingFolder)) << link.workingFolder;

    {
        e2e::Program program(link.target, link.workingFolder);
        ASSERT_TRUE(program.Started());
        HWND add =
            e2e::FillAddDialog(program, "Installed, and the first entry written.", IDC_MOOD_P1);
        ASSERT_NE(nullptr, add);
        e2e::PostCommand(add, IDOK);
        ASSERT_TRUE(program.WaitForWindowGone("Add New Entry"));
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    const std::vector<unsigned char> entries = FileBytes(diary + "\\TARNWLE.DAT");
    const std::vector<unsigned char> index = FileBytes(diary + "\\TARNWLI.DAT");
    ASSERT_FALSE(entries.empty()) << "the entry went into the shortcut's working folder";
    ASSERT_EQ(28u, index.size());

    // The uninstaller runs from a copy of itself and returns at once: wait for its work.
    ASSERT_EQ(0, RunToEnd("\"" + installFolder + "\\Uninstall.exe\" /S"));
    EXPECT_TRUE(e2e::WaitFor([&] { return !Exists(installFolder) && !Exists(shortcut); }, 60000))
        << "the program or the shortcut is still there";
    // Its last step, after the folder has gone.
    EXPECT_TRUE(e2e::WaitFor([] { return !UninstallEntryExists(); }, 10000))
        << "the uninstall entry is still there";
    EXPECT_TRUE(entries == FileBytes(diary + "\\TARNWLE.DAT"))
        << "the uninstaller touched the diary";
    EXPECT_TRUE(index == FileBytes(diary + "\\TARNWLI.DAT"));
}

}  // namespace
