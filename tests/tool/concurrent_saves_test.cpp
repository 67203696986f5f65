// Two processes saving to one diary at the same moment, in a tight loop: every
// save that returned success is in the diary exactly once, whole, and check
// finds nothing wrong.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/tool/tool_fixture.h"
#include "tests/tool/writer_entries.h"

namespace {

#ifdef _WIN32
constexpr int kEntriesPerWriter = 500;  // Wine's process and file calls are slower
const char* const kWriter = "diary_writer.exe";
#else
constexpr int kEntriesPerWriter = 2000;
const char* const kWriter = "diary_writer";
#endif

class ConcurrentSavesTest : public ToolTest {};

TEST_F(ConcurrentSavesTest, TwoWritersLoseAndMixNothing)
{
    theDiary.CloseFiles();
    const std::vector<std::string> tags = {"first", "second"};
    std::vector<std::unique_ptr<RunningProgram>> writers;
    for (const std::string& tag : tags)
        writers.push_back(std::make_unique<RunningProgram>(
            BesideTheTests(kWriter), std::vector<std::string>{"write", folder.string(), tag,
                                                              std::to_string(kEntriesPerWriter)}));
    for (const std::string& tag : tags)
        for (int wait = 0; wait < 6000 && !std::filesystem::exists(folder / (tag + ".ready"));
             ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    testing_support::WriteFileBytes(folder / "go", "");
    std::map<std::string, std::vector<int>> acknowledged;
    for (std::size_t k = 0; k < tags.size(); ++k) {
        const ToolRun run = writers[k]->Wait();
        ASSERT_EQ(run.status, 0) << run.err;
        acknowledged[tags[k]] = AcknowledgedSerials(run.out);
        // A save waits for the other's; none may fail in so short a race.
        EXPECT_EQ(acknowledged[tags[k]].size(), static_cast<std::size_t>(kEntriesPerWriter));
    }
    testing_support::ReopenDiary();
    EXPECT_EQ(FindLostOrMixedEntries(acknowledged), "");
    theDiary.CloseFiles();
    const ToolRun check = Tool({"check"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
}

}  // namespace
