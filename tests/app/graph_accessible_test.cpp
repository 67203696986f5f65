// The mood graph as a screen reader reads it: a list named like the window,
// one item per bar with its entry's date and mood word, oldest first.
#include <gtest/gtest.h>

#include <oleacc.h>

#include <string>
#include <vector>

#include "tests/app/app_fixture.h"
#include "tests/gui_support/accessibility.h"

namespace app_test {
namespace {

class GraphAccessible : public AppTest {};

TEST_F(GraphAccessible, ItsBarsAreReadAsAListOfDatesAndMoods)
{
    ASSERT_EQ(0, AddEntry("one", -2, testing_support::UtcTime(2003, 7, 14, 9, 0, 0)));
    ASSERT_EQ(0, AddEntry("two", 1, testing_support::UtcTime(2003, 7, 15, 9, 0, 0)));
    ASSERT_EQ(0, AddEntry("three", 0, testing_support::UtcTime(2003, 7, 16, 9, 0, 0)));
    gui_test::AccessibleReading read;
    EXPECT_TRUE(RunProgram({
        [&](HWND) { Key(VK_F4); },
        [&](HWND) {
            HWND client = FindWindowExA(frameWindow(), nullptr, "MDIClient", nullptr);
            HWND graph = client ? FindWindowExA(client, nullptr, nullptr, "Mood Graph") : nullptr;
            ASSERT_NE(nullptr, graph);
            UpdateWindow(graph);
            read = gui_test::ReadAccessible(graph);
        },
    }));
    ASSERT_TRUE(read.found);
    EXPECT_EQ("Mood Graph", read.name);
    EXPECT_EQ(ROLE_SYSTEM_LIST, read.role);
    const std::vector<std::string> bars = {"Mon, Jul 14, 2003: Depressed",
                                           "Tue, Jul 15, 2003: Good", "Wed, Jul 16, 2003: Neutral"};
    EXPECT_EQ(bars, read.items);
}

}  // namespace
}  // namespace app_test
