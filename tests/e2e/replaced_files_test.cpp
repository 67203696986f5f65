// The other machine's newer diary renamed over the files the running program
// holds open, as a sync service brings it: the graph and the Read dialog show
// its entries, and an entry typed meanwhile is saved into the new files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "res/resource.h"
#include "store/diary_format.h"
#include "tests/e2e/program_driver.h"
#include "tests/gui_support/pixels.h"
#include "tests/support/raw_entries.h"

namespace e2e {
namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kLightGrey = RGB(147, 147, 140);

// The middle of bar k (1-based) of the graph, `rows` pixels off the axis.
COLORREF BarPixel(const gui_test::PixelGrid& graph, int k, int rows)
{
    const int w = graph.width;
    return graph.At(k * w / 32 + w / 64, graph.height / 2 - rows);
}

std::string AsText(const std::vector<unsigned char>& bytes) { return {bytes.begin(), bytes.end()}; }

// The Unix name of a Windows path under Wine; empty on Windows itself.
std::string UnixName(const std::string& path)
{
    using UnixNameFunction = char*(CDECL*)(const WCHAR*);
    const auto unixName = reinterpret_cast<UnixNameFunction>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!unixName)
        return {};
    std::wstring wide(path.begin(), path.end());
    char* name = unixName(wide.c_str());
    if (!name)
        return {};
    std::string result = name;
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

// The folder's diary with one entry more, put in the names of the open files
// by renaming, as a sync service does. The data file held open is kept under
// TARNWLE.HLD (a second name of the same file) to show what reached it.
// Wine refuses a rename over a file that any process of its own holds open,
// so there the rename is a Unix process's, as a service beside Wine makes it.
void BringNewerDiary(const DiaryFolder& folder, const char* text, Mood mood)
{
    std::string data = AsText(folder.Read("TARNWLE.DAT"));
    std::string index = AsText(folder.Read("TARNWLI.DAT"));
    EntryHeader header{};
    std::memcpy(header.magic, kEntryMagic, sizeof header.magic);
    header.date = MakeEntryDate(1, 1, 4, 2027);
    header.hour = 9;
    header.scrambled = 1;
    header.mood = mood;
    header.headerLength = kHeaderLength;
    header.textLength = static_cast<std::int32_t>(std::strlen(text));
    AppendRawEntry(data, index, header, text);
    folder.Write("TARNWLE.NEW", {data.begin(), data.end()});
    folder.Write("TARNWLI.NEW", {index.begin(), index.end()});
    const std::string unixFolder = UnixName(folder.path());
    if (unixFolder.empty()) {
        DeleteFileA(folder.File("TARNWLE.HLD").c_str());
        ASSERT_TRUE(CreateHardLinkA(folder.File("TARNWLE.HLD").c_str(),
                                    folder.File("TARNWLE.DAT").c_str(), nullptr));
        for (const char* name : {"TARNWLE", "TARNWLI"})
            ASSERT_TRUE(MoveFileExA(folder.File(std::string(name) + ".NEW").c_str(),
                                    folder.File(std::string(name) + ".DAT").c_str(),
                                    MOVEFILE_REPLACE_EXISTING))
                << GetLastError();
        return;
    }
    std::string command =
        "/bin/sh -c \"cd \\\"$0\\\" && ln -f TARNWLE.DAT TARNWLE.HLD && "
        "mv -f TARNWLE.NEW TARNWLE.DAT && mv -f TARNWLI.NEW TARNWLI.DAT\" \"" +
        unixFolder + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA("Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process))
        << GetLastError();
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ASSERT_TRUE(WaitFor([&] { return !folder.Exists("TARNWLI.NEW"); }));
    ASSERT_TRUE(folder.Exists("TARNWLE.HLD"));
}

TEST(ReplacedFiles, TheProgramShowsTheNewEntriesAndSavesIntoTheNewFiles)
{
    DiaryFolder folder;
    Program program(folder);
    ASSERT_TRUE(program.Started());
    ASSERT_NO_FATAL_FAILURE(WriteEntry(program, "Swam in the lake.", IDC_MOOD_P2));
    program.Key(VK_F4);
    HWND graph = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (graph = program.GraphWindow()) != nullptr; }));
    gui_test::PixelGrid picture;
    ASSERT_TRUE(WaitFor([&] {
        picture = gui_test::ReadClientPixels(graph);
        return picture.width > 320 && BarPixel(picture, 1, 30) == kGreen;
    }));
    ASSERT_NE(kLightGrey, BarPixel(picture, 2, -15));

    // The graph gains the arriving entry's bar with no command of the user's.
    ASSERT_NO_FATAL_FAILURE(BringNewerDiary(folder, "Rain all day, on the laptop.", -1));
    EXPECT_TRUE(WaitFor(
        [&] {
            picture = gui_test::ReadClientPixels(graph);
            return BarPixel(picture, 2, -15) == kLightGrey;
        },
        10000))
        << "the graph did not show the entry that arrived";

    // The Read dialog steps onto entries that arrive while it is open.
    program.Key(VK_F3);
    HWND read = program.WaitForWindow("Read Entries");
    ASSERT_NE(nullptr, read);
    ASSERT_TRUE(WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == "Swam in the lake."; }));
    PostCommand(read, IDC_LAST);
    EXPECT_TRUE(
        WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == "Rain all day, on the laptop."; }));
    ASSERT_NO_FATAL_FAILURE(BringNewerDiary(folder, "A third, from the laptop.", 0));
    PostCommand(read, IDC_NEXT);
    EXPECT_TRUE(
        WaitFor([&] { return GetText(read, IDC_ENTRY_TEXT) == "A third, from the laptop."; }));
    PostCommand(read, IDOK);
    ASSERT_TRUE(program.WaitForWindowGone("Read Entries"));

    // Typed while the next diary arrives: saved into the new files only.
    HWND add = FillAddDialog(program, "Typed meanwhile.", IDC_MOOD_0);
    ASSERT_NE(nullptr, add);
    ASSERT_NO_FATAL_FAILURE(BringNewerDiary(folder, "A fourth, from the laptop.", 1));
    const std::vector<unsigned char> held = folder.Read("TARNWLE.HLD");
    PostCommand(add, IDOK);
    ASSERT_TRUE(program.WaitForWindowGone("Add New Entry"));
    EXPECT_EQ(folder.Read("TARNWLE.HLD"), held) << "the save went into the replaced file";
    const std::string data = AsText(folder.Read("TARNWLE.DAT"));
    EXPECT_EQ(folder.Read("TARNWLI.DAT").size(), 5 * sizeof(IndexRecord));
    std::string typed = "Typed meanwhile.";
    for (char& c : typed)
        c = static_cast<char>(c ^ scrambleKey);
    EXPECT_EQ(data.substr(data.size() - typed.size()), typed);
    // The replaced file, the entry that replaced it brought, then the one typed.
    EXPECT_EQ(data.size(), held.size() + 2 * kHeaderLength +
                               std::strlen("A fourth, from the laptop.") + typed.size());

    program.Command(IDM_EXIT);
    EXPECT_TRUE(program.WaitForExit());
}

}  // namespace
}  // namespace e2e
