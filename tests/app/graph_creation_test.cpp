// A graph window refused while being created: its object is deleted exactly once, and a
// later View Graph opens the graph.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "res/resource.h"
#include "store/diary_store.h"
#include "tests/app/app_fixture.h"

namespace {

// The object whose deletions are counted; a second deletion is counted but not passed
// on, so the heap survives the fault this test looks for.
const void* watchedObject = nullptr;
int watchedDeletions = 0;

bool CountDeletion(void* pointer)
{
    if (!pointer || pointer != watchedObject)
        return true;
    return ++watchedDeletions == 1;
}

}  // namespace

// This test program's global delete counts the watched object's deletions.
void operator delete(void* pointer) noexcept
{
    if (CountDeletion(pointer))
        std::free(pointer);
}

void operator delete(void* pointer, std::size_t) noexcept
{
    if (CountDeletion(pointer))
        std::free(pointer);
}

namespace app_test {
namespace {

WNDPROC graphProcedure = nullptr;

// Lets the window be made and tied to its object, then refuses WM_CREATE: the window
// is destroyed on the spot, WM_NCDESTROY included, inside the creation.
LRESULT CALLBACK RefuseCreation(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        return -1;
    return CallWindowProcA(graphProcedure, window, message, wParam, lParam);
}

LRESULT CALLBACK RefuseTheGraph(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
        if (create->lpszName && std::strcmp(create->lpszName, "Mood Graph") == 0) {
            // The MDI child's create parameters carry its object.
            watchedObject = reinterpret_cast<const void*>(
                static_cast<const MDICREATESTRUCTA*>(create->lpCreateParams)->lParam);
            HWND window = reinterpret_cast<HWND>(wParam);
            graphProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
                window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RefuseCreation)));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

HWND GraphWindow(HWND frame)
{
    HWND client = FindWindowExA(frame, nullptr, "MDIClient", nullptr);
    return client ? FindWindowExA(client, nullptr, nullptr, "Mood Graph") : nullptr;
}

class GraphCreation : public AppTest {};

TEST_F(GraphCreation, ARefusedWindowDeletesItsObjectOnceAndTheNextViewGraphOpensIt)
{
    AddEntry("first", 2);
    HHOOK hook = nullptr;
    EXPECT_TRUE(RunProgram({
        [&](HWND) {
            hook = SetWindowsHookExA(WH_CBT, RefuseTheGraph, nullptr, GetCurrentThreadId());
            ASSERT_NE(nullptr, hook);
            Command(IDM_VIEW_GRAPH);
        },
        [&](HWND) {
            UnhookWindowsHookEx(hook);
            ASSERT_NE(nullptr, watchedObject) << "no graph window was made";
            EXPECT_EQ(1, watchedDeletions) << "the graph object's deletions";
            watchedObject = nullptr;
            EXPECT_EQ(0, graphOpen);
            EXPECT_EQ(nullptr, GraphWindow(frameWindow()));
            Command(IDM_VIEW_GRAPH);
        },
        [&](HWND) {
            EXPECT_EQ(1, graphOpen);
            EXPECT_NE(nullptr, GraphWindow(frameWindow()));
        },
    }));
}

}  // namespace
}  // namespace app_test
