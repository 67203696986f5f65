// A second process that saves entries through the store the way the program
// does, one after another, into the diary of the folder it is given, until a
// file named STOP appears there. Entry n holds DiaryWriterText(n).
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/support/diary_fixture.h"
#include "tests/tool/diary_writer_text.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::error_code error;
    std::filesystem::current_path(argv[1], error);
    if (error)
        return 2;
    testing_support::ReopenDiary();
    for (std::int32_t serial = 0;; ++serial) {
        if (serial % 8 == 0 && std::filesystem::exists("STOP", error))
            return 0;
        if (testing_support::DiaryTest::AddEntryForChild(DiaryWriterText(serial), serial % 5 - 2) !=
            0)
            return 3;
    }
}
