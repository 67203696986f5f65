// The program in a folder that a real Syncthing instance keeps in step with
// another machine's: run by tests/tool/syncthing_pair.sh, which starts the
// two instances, saves on the other side once this test says the program
// shows the diary, and checks afterwards that the program's own save arrived
// there. Disabled in every other run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "res/resource.h"
#include "tests/e2e/program_driver.h"

namespace e2e {
namespace {

std::string FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

TEST(SyncedFolder, DISABLED_TheProgramShowsEntriesThatArriveFromTheOtherSide)
{
    const char* folder = std::getenv("TARNWELL_SYNCED_FOLDER");
    const char* signals = std::getenv("TARNWELL_SYNCED_SIGNALS");
    if (!folder || !signals)
        GTEST_SKIP() << "run by tests/tool/syncthing_pair.sh beside two Syncthing instances";
    const std::string signal = signals;
    Program program(BuildFolder() + "\\TARNWL.EXE", folder);
    ASSERT_TRUE(program.Started());
    program.Key(VK_F3);
    HWND read = program.WaitForWindow("Read Entries");
    ASSERT_NE(nullptr, read);
    ASSERT_TRUE(WaitFor([&] { return !GetText(read, IDC_ENTRY_TEXT).empty(); }));
    std::ofstream(signal + "\\program.ready").put('\n');

    // The other side saves; Syncthing brings its files over the open ones.
    std::string expected;
    ASSERT_TRUE(
        WaitFor([&] { return !(expected = FirstLine(signal + "\\expect.txt")).empty(); }, 120000))
        << "the other side saved nothing";
    EXPECT_TRUE(WaitFor(
        [&] {
            PostCommand(read, IDC_LAST);
            Sleep(300);
            return GetText(read, IDC_ENTRY_TEXT).rfind(expected, 0) == 0;
        },
        120000))
        << "the Read dialog never reached the entry saved on the other side, " << expected;
    PostCommand(read, IDOK);
    ASSERT_TRUE(program.WaitForWindowGone("Read Entries"));

    ASSERT_NO_FATAL_FAILURE(WriteEntry(program, "Saved under Wine beside Syncthing."));
    program.Command(IDM_EXIT);
    EXPECT_TRUE(program.WaitForExit());
}

}  // namespace
}  // namespace e2e
