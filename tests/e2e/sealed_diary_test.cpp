// The real TARNWL.EXE on a diary sealed by TWTOOL.EXE: the passphrase asked
// before anything shows, a wrong one refused, Cancel ending the program with
// no window of the diary, and an entry saved sealed; and on one sealed by the
// native tool (cross_build_sealed.sh makes it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dialogs/passphrase_dialog.h"
#include "res/resource.h"
#include "tests/e2e/program_driver.h"
#include "tests/tool/tool_runner.h"

namespace {

constexpr const char* kCaption = "Sealed Diary";

void WriteAndExit(const e2e::DiaryFolder& folder, const std::string& text)
{
    e2e::Program program(folder);
    ASSERT_TRUE(program.Started());
    ASSERT_NO_FATAL_FAILURE(e2e::WriteEntry(program, text));
    program.Command(IDM_EXIT);
    ASSERT_TRUE(program.WaitForExit());
}

bool Holds(const std::vector<unsigned char>& bytes, const std::string& piece)
{
    return std::string(bytes.begin(), bytes.end()).find(piece) != std::string::npos;
}

TEST(SealedDiary, AskedBeforeAnythingShowsRefusedWhenWrongAndSavedSealed)
{
    e2e::DiaryFolder folder;
    ASSERT_NO_FATAL_FAILURE(WriteAndExit(folder, "written before the seal"));
    const std::string passphraseFile = folder.File("pass.txt");
    folder.Write("pass.txt", {'o', 'p', 'e', 'n', ' ', 'u', 'p', '\n'});
    const ToolRun sealed = RunTool({"--dir", folder.path(), "seal", "--passphrase-file",
                                    passphraseFile, "--work-factor", "10"});
    ASSERT_EQ(sealed.status, 0) << sealed.err;

    {  // Cancel: the program ends without its frame ever showing
        e2e::Program program(folder, false);
        HWND dialog = program.WaitForWindow(kCaption, 20000);
        ASSERT_NE(dialog, nullptr);
        for (HWND window : program.VisibleTopLevelWindows())
            EXPECT_EQ(e2e::WindowCaption(window), kCaption);
        e2e::PostCommand(dialog, IDCANCEL);
        EXPECT_TRUE(program.WaitForExit());
        EXPECT_FALSE(program.Started());
    }
    {
        e2e::Program program(folder, false);
        HWND dialog = program.WaitForWindow(kCaption, 20000);
        ASSERT_NE(dialog, nullptr);
        e2e::SetText(dialog, IDC_PASSPHRASE, "open down");
        e2e::PostCommand(dialog, IDOK);
        EXPECT_TRUE(e2e::WaitFor(
            [&] { return e2e::GetText(dialog, IDC_PASSPHRASE_NOTE) == kWrongPassphrase; }, 5000));
        EXPECT_EQ(e2e::GetText(dialog, IDC_PASSPHRASE), "");
        EXPECT_FALSE(program.Started());
        e2e::SetText(dialog, IDC_PASSPHRASE, "open up");
        e2e::PostCommand(dialog, IDOK);
        ASSERT_TRUE(program.WaitForFrame());
        ASSERT_NO_FATAL_FAILURE(e2e::WriteEntry(program, "written into the sealed diary"));
        program.Command(IDM_EXIT);
        ASSERT_TRUE(program.WaitForExit());
    }
    for (const char* file : {"TARNWLE.DAT", "TARNWLI.DAT"}) {
        EXPECT_FALSE(Holds(folder.Read(file), "written")) << file;
        EXPECT_FALSE(Holds(folder.Read(file), "into the sealed")) << file;
    }
    const ToolRun unsealed =
        RunTool({"--dir", folder.path(), "unseal", "--passphrase-file", passphraseFile});
    ASSERT_EQ(unsealed.status, 0) << unsealed.err;
    const ToolRun exported = RunTool({"--dir", folder.path(), "export", "--format", "text"});
    EXPECT_NE(exported.out.find("written before the seal"), std::string::npos) << exported.out;
    EXPECT_NE(exported.out.find("written into the sealed diary"), std::string::npos);
}

std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                      std::istreambuf_iterator<char>());
}

// TARNWELL_NATIVE_SEALED names a folder the native tool sealed with the
// passphrase "cross build", whose first entry begins "native 0:" and whose
// last "native 1:".
TEST(SealedDiary, SealedByTheNativeToolOpensWithItsPassphrase)
{
    const char* sealedFolder = std::getenv("TARNWELL_NATIVE_SEALED");
    if (!sealedFolder)
        GTEST_SKIP() << "run by cross_build_sealed.sh, which seals the diary natively";
    e2e::DiaryFolder folder;
    for (const char* file : {"TARNWLE.DAT", "TARNWLI.DAT", "TARNWLK.DAT"})
        folder.Write(file, FileBytes(std::string(sealedFolder) + "\\" + file));

    e2e::Program program(folder, false);
    HWND dialog = program.WaitForWindow(kCaption, 20000);
    ASSERT_NE(dialog, nullptr);
    e2e::SetText(dialog, IDC_PASSPHRASE, "cross build");
    e2e::PostCommand(dialog, IDOK);
    ASSERT_TRUE(program.WaitForFrame());
    program.Key(VK_F3);
    HWND read = program.WaitForWindow("Read Entries");
    ASSERT_NE(nullptr, read);
    EXPECT_TRUE(e2e::WaitFor([&] {
        return e2e::GetText(read, IDC_ENTRY_TEXT).rfind("native 0:", 0) == 0;
    })) << e2e::GetText(read, IDC_ENTRY_TEXT);
    e2e::PostCommand(read, IDC_LAST);
    EXPECT_TRUE(e2e::WaitFor([&] {
        return e2e::GetText(read, IDC_ENTRY_TEXT).rfind("native 1:", 0) == 0;
    })) << e2e::GetText(read, IDC_ENTRY_TEXT);
    e2e::PostCommand(read, IDOK);
    ASSERT_TRUE(program.WaitForWindowGone("Read Entries"));
    program.Command(IDM_EXIT);
    EXPECT_TRUE(program.WaitForExit());
}

}  // namespace
