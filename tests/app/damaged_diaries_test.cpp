// Damaged diaries and settings files opened by the real frame and dialogs: Read
// with every button and both searches, the graph, the export and Options. Nothing
// may crash or hang; the native sanitizer runs of the same files prove the reads
// stay inside their buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "res/resource.h"
#include "settings/settings_file.h"
#include "store/diary_format.h"
#include "tests/app/app_fixture.h"
#include "tests/support/raw_entries.h"

namespace app_test {
namespace {

struct DamagedFiles {
    std::string name;
    std::string data;
    std::string index;
    std::string settings;
};

std::filesystem::path SourcePath(const char* relative)
{
    // The test runs under Wine, where the source tree is on drive Z:.
    return std::filesystem::path(std::string("Z:") + TARNWELL_SOURCE_DIR) / relative;
}

// The fuzz target's input layout: two 16-bit lengths, data file, index file, settings.
DamagedFiles FromFuzzInput(const std::string& name, const std::string& bytes)
{
    DamagedFiles files{name, "", "", ""};
    if (bytes.size() < 4)
        return files;
    size_t dataLength = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1])
                                                                   << 8;
    size_t indexLength = static_cast<unsigned char>(bytes[2]) | static_cast<unsigned char>(bytes[3])
                                                                    << 8;
    std::string rest = bytes.substr(4);
    dataLength = std::min(dataLength, rest.size());
    files.data = rest.substr(0, dataLength);
    KeepDataFilePlain(files.data);
    rest = rest.substr(dataLength);
    indexLength = std::min(indexLength, rest.size());
    files.index = rest.substr(0, indexLength);
    files.settings = rest.substr(indexLength);
    return files;
}

template <class T>
std::string Bytes(const T& record)
{
    return std::string(reinterpret_cast<const char*>(&record), sizeof record);
}

// Hand-made extremes next to what the fuzzer grew.
std::vector<DamagedFiles> HandMadeCases()
{
    std::vector<DamagedFiles> cases;
    EntryHeader header{};
    std::memset(&header.date, 'x', sizeof header.date);  // no terminators anywhere
    header.scrambled = 1;
    IndexRecord record{};
    record.headerLength = 47;
    for (int32_t mood : {2000000000, -2000000000}) {
        header.mood = mood;
        header.textLength = 3;
        record.offset = 0;
        record.textLength = 3;
        cases.push_back({"mood " + std::to_string(mood), Bytes(header) + "abc",
                         Bytes(record) + Bytes(record), ""});
    }
    header.mood = 1;
    header.textLength = -5;
    record.textLength = 1 << 30;
    record.offset = 1 << 30;
    cases.push_back({"huge lengths and offsets", Bytes(header),
                     Bytes(record) + Bytes(record).substr(0, 13), ""});
    record.offset = -7;
    record.headerLength = 4000;
    cases.push_back({"negative offset", Bytes(header), Bytes(record), std::string(49, '\xFF')});
    return cases;
}

std::vector<DamagedFiles> AllCases()
{
    std::vector<DamagedFiles> cases = HandMadeCases();
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("fuzz/corpus")))
        cases.push_back(FromFuzzInput(entry.path().filename().string(),
                                      testing_support::ReadFileBytes(entry.path())));
    return cases;
}

void AnswerAnyMessageBox(HWND dialog)
{
    if (dialog && gui_test::IsMessageBox(dialog))
        gui_test::AnswerMessageBox(dialog, IDOK);
}

class DamagedDiary : public AppTest {};

TEST_F(DamagedDiary, EveryCommandSurvivesEveryDamagedFile)
{
    const std::vector<DamagedFiles> cases = AllCases();
    ASSERT_GT(cases.size(), 10u);
    for (const DamagedFiles& files : cases) {
        SCOPED_TRACE(files.name);
        testing_support::WriteFileBytes("TARNWLE.DAT", files.data);
        testing_support::WriteFileBytes("TARNWLI.DAT", files.index);
        testing_support::WriteFileBytes("TARNWL.CFG", files.settings);
        testing_support::ReopenDiary();
        accessGranted = 1;  // the log-in has its own tests; here every command must run
        accessDenied = 0;
        std::vector<gui_test::DialogStep> steps;
        auto step = [&](gui_test::DialogStep s) { steps.push_back(std::move(s)); };
        step([&](HWND) { Command(IDM_VIEW_GRAPH); });
        step([&](HWND) { Command(IDM_READ_ENTRIES); });
        step([&](HWND dialog) {
            if (!dialog || gui_test::IsMessageBox(dialog))
                return AnswerAnyMessageBox(dialog);  // an empty diary
            gui_test::SetControlText(dialog, IDC_SEARCH_TEXT, "a");
            for (int id : {IDC_LAST, IDC_PREV, IDC_FIRST, IDC_NEXT, IDC_SEARCH_NEXT,
                           IDC_SEARCH_PREV, IDC_LAST, IDC_SEARCH_PREV, IDC_SEARCH_NEXT})
                gui_test::ClickButton(dialog, id);
            gui_test::PostCommand(dialog, IDOK);
        });
        step([&](HWND) { Command(IDM_EXPORT_TO_TEXT); });
        step(AnswerAnyMessageBox);
        step([&](HWND) { Command(IDM_OPTIONS); });
        step([&](HWND dialog) {
            ASSERT_NE(nullptr, dialog);
            EXPECT_EQ("Options", gui_test::WindowText(dialog));
            gui_test::PostCommand(dialog, IDCANCEL);
        });
        step([&](HWND) {
            EXPECT_EQ(nullptr, gui_test::TopmostDialog());
            EXPECT_EQ(1, graphOpen);
        });
        EXPECT_TRUE(RunProgram(std::move(steps)));
        if (HasFailure())
            break;
    }
}

}  // namespace
}  // namespace app_test
