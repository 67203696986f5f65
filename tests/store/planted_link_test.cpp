// A link planted in the diary folder under the name a save's new file might
// take is never written through: the settings save and the export write only
// their own files. POSIX only (making links on Windows needs a right of its own).
#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "settings/settings_file.h"
#include "store/diary_store.h"
#include "store/text_export.h"
#include "tests/support/diary_fixture.h"

using testing_support::DiaryTest;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

class PlantedLinkTest : public DiaryTest {
protected:
    // A file outside the folder and a link to it under `linkName`.
    void Plant(const std::string& linkName)
    {
        victim = folder.parent_path() / (folder.filename().string() + "-victim");
        WriteFileBytes(victim, "not the diary's");
        std::filesystem::create_symlink(victim, linkName);
    }
    void TearDown() override
    {
        std::filesystem::remove(victim);
        DiaryTest::TearDown();
    }
    std::filesystem::path victim;
};

TEST_F(PlantedLinkTest, TheExportAndTheSettingsSaveNeverWriteThroughALink)
{
    ASSERT_EQ(AddEntry("a secret", 1), 0);
    for (const char* linkName : {"TARNWL.TXT.tmp", "TARNWL.CFG.tmp"}) {
        SCOPED_TRACE(linkName);
        Plant(linkName);
        EXPECT_EQ(ExportDiaryToText(), ExportResult::Written);
        std::strcpy(theSettings.userName, "Robin");
        EXPECT_EQ(theDiary.SaveSettings(), 0);
        EXPECT_EQ(ReadFileBytes(victim), "not the diary's");
        EXPECT_TRUE(std::filesystem::is_symlink(linkName));
        EXPECT_NE(ReadFileBytes("TARNWL.TXT").find("a secret"), std::string::npos);
        EXPECT_EQ(ReadFileBytes("TARNWL.CFG").substr(0, 5), std::string("Robin\0", 6).substr(0, 5));
        std::filesystem::remove(linkName);
    }
}

}  // namespace

#endif
