// Appends entries through the store, as one copy of the program saving in a
// tight loop, and prints each serial whose append returned success:
//   diary_writer write FOLDER TAG COUNT [PAUSE]
// It stops early when a file named "stop" appears in FOLDER, and waits PAUSE
// milliseconds after each save when given.
// Writers start together: each makes TAG.ready in FOLDER, then waits for a
// file named "go" there (a Wine process takes far longer to start).
// or checks a diary such writers left (TAG=FILE: what writer TAG printed):
//   diary_writer verify FOLDER TAG=FILE...
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <system_error>

#include "store/system_seams.h"
#include "tests/support/diary_fixture.h"
#include "tests/tool/writer_entries.h"

namespace {

void ToStandardError(const char* text) { std::fprintf(stderr, "%s\n", text); }

bool WaitForTheStart(const std::string& tag)
{
    std::FILE* ready = std::fopen((tag + ".ready").c_str(), "wb");
    if (!ready || std::fclose(ready) != 0)
        return false;
    for (int pause = 0; pause < 60000; ++pause) {
        std::error_code error;
        if (std::filesystem::exists("go", error))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

int Write(const std::string& tag, int count, int pause)
{
    if (!WaitForTheStart(tag))
        return 3;
    for (int serial = 0; serial < count; ++serial) {
        std::error_code error;
        if (serial % 8 == 0 && std::filesystem::exists("stop", error))
            break;
        const std::string text = WriterText(tag, serial);
        if (testing_support::DiaryTest::AddEntryForChild(text, WriterMood(serial)) == 0)
            std::printf("%d\n", serial);
        if (pause > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}

int Verify(int argc, char** argv)
{
    std::map<std::string, std::vector<int>> acknowledged;
    for (int k = 3; k < argc; ++k) {
        const char* equals = std::strchr(argv[k], '=');
        if (!equals)
            return 2;
        std::ifstream in(equals + 1, std::ios::binary);
        const std::string printed{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
        acknowledged[std::string(argv[k], static_cast<std::size_t>(equals - argv[k]))] =
            AcknowledgedSerials(printed);
    }
    const std::string problem = FindLostOrMixedEntries(acknowledged);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    SetSystemMessage(ToStandardError);
    std::error_code error;
    std::filesystem::current_path(argv[2], error);
    if (error)
        return 2;
    testing_support::ReopenDiary();
    if (std::strcmp(argv[1], "write") == 0 && (argc == 5 || argc == 6))
        return Write(argv[3], std::atoi(argv[4]), argc == 6 ? std::atoi(argv[5]) : 0);
    if (std::strcmp(argv[1], "verify") == 0)
        return Verify(argc, argv);
    return 2;
}
