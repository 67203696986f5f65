// MDI children: creation under the main frame, maximizing, closing and self-deletion.
#include <gtest/gtest.h>

#include <vector>

#include "test_frame.h"
#include "tests/gui_support/gui_support.h"

namespace {

// The arguments of one WM_SIZE, kept in order of arrival so that a test can look at the last one.
struct SizeSeen {
    UINT type;
    int cx;
    int cy;
};

// Records what a child receives while leaving its behaviour to the base class. The two counters
// are static because a child deletes itself, so they must still be readable when the object is
// gone. One follows living objects and the other handled WM_DESTROY messages, which shows whether
// a close did both.
class TestChild : public CMDIChildWnd {
public:
    TestChild() { ++live; }
    ~TestChild() override { --live; }

    void OnSize(UINT type, int cx, int cy)
    {
        sizes.push_back({type, cx, cy});
        // The message is passed on after recording, so the child behaves as it would without the
        // test class.
        CMDIChildWnd::OnSize(type, cx, cy);
    }
    void OnDestroy()
    {
        ++destroyed;
        CMDIChildWnd::OnDestroy();
    }

    std::vector<SizeSeen> sizes;
    static int live;
    static int destroyed;

    DECLARE_MESSAGE_MAP()
};

int TestChild::live = 0;
int TestChild::destroyed = 0;

// Neither handler is declared as an override, so these entries are what routes the messages to
// them. Without them both counters and sizes would miss everything.
BEGIN_MESSAGE_MAP(TestChild, CMDIChildWnd)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

const DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_OVERLAPPEDWINDOW;

class MDIChildTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Static counters keep their values between tests, so each test starts them again from
        // zero.
        TestChild::live = 0;
        TestChild::destroyed = 0;
        frame = OpenMainFrame();
    }
    void TearDown() override { CloseMainFrame(); }

    // The window owns the object once it is created, so callers never delete the child. With a
    // null parent, Create places it in the main frame's MDI client.
    TestChild* OpenChild()
    {
        auto* child = new TestChild;
        EXPECT_TRUE(
            child->Create(nullptr, "Mood Graph", kChildStyle, CFrameWnd::rectDefault, nullptr));
        return child;
    }

    TestFrame* frame = nullptr;
};

TEST_F(MDIChildTest, IsCreatedInTheMainFramesClientShownAndActive)
{
    TestChild* child = OpenChild();
    ASSERT_NE(nullptr, child->m_hWnd);
    EXPECT_EQ(frame->GetMDIClient(), GetParent(child->m_hWnd));
    EXPECT_TRUE(IsWindowVisible(child->m_hWnd));
    EXPECT_EQ(child->m_hWnd,
              reinterpret_cast<HWND>(SendMessageA(frame->GetMDIClient(), WM_MDIGETACTIVE, 0, 0)));
    EXPECT_EQ(frame, child->GetMDIFrame());
    char className[64];
    GetClassNameA(child->m_hWnd, className, sizeof className);
    // A class may hold a system colour index plus one in place of a brush handle. Both sides are
    // cast to the same unsigned type for the comparison.
    EXPECT_EQ(static_cast<DWORD>(COLOR_WINDOW + 1),
              static_cast<DWORD>(GetClassLongPtrA(child->m_hWnd, GCLP_HBRBACKGROUND)))
        << "the default frame class paints the system window colour";
}

TEST_F(MDIChildTest, MaximizedChildGetsSizeOfTheMDIClientArea)
{
    TestChild* child = OpenChild();
    // Creation has already produced sizes. Clearing them ensures that the last entry comes from
    // maximizing.
    child->sizes.clear();
    child->ShowWindow(SW_SHOWMAXIMIZED);
    ASSERT_FALSE(child->sizes.empty());
    RECT area;
    GetClientRect(frame->GetMDIClient(), &area);
    const SizeSeen& last = child->sizes.back();
    EXPECT_EQ(static_cast<UINT>(SIZE_MAXIMIZED), last.type);
    // A maximized child's borders lie outside the visible area, so its client area is as large as
    // that of the MDI client.
    EXPECT_EQ(area.right, last.cx);
    EXPECT_EQ(area.bottom, last.cy);
    EXPECT_TRUE(IsZoomed(child->m_hWnd));
    RECT childClient;
    child->GetClientRect(&childClient);
    EXPECT_EQ(area.right, childClient.right);
}

TEST_F(MDIChildTest, ClosingReachesOnDestroyAndDeletesTheObject)
{
    TestChild* child = OpenChild();
    // The handle is copied because the object no longer exists after the close.
    HWND hwnd = child->m_hWnd;
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(1, TestChild::destroyed);
    EXPECT_EQ(0, TestChild::live);

    child = OpenChild();
    hwnd = child->m_hWnd;
    // The system menu's way of closing must end the same way. The destroyed counter runs on from
    // the first child and reaches 2, while live returns to 0.
    SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(2, TestChild::destroyed);
    EXPECT_EQ(0, TestChild::live);
}

TEST_F(MDIChildTest, DestroyingTheFrameDestroysAndDeletesItsChildren)
{
    // One maximized child and one opened after it, so the frame has to clean up more than one
    // child in different states.
    OpenChild()->ShowWindow(SW_SHOWMAXIMIZED);
    OpenChild();
    ASSERT_EQ(2, TestChild::live);
    CloseMainFrame();
    EXPECT_EQ(2, TestChild::destroyed);
    EXPECT_EQ(0, TestChild::live);
    EXPECT_EQ(0, TestFrame::liveFrames);
}

TEST_F(MDIChildTest, WithoutAnMDIFrameCreateFails)
{
    // SetUp opened a frame, so it has to go first. The frame member is stale from here on and must
    // not be used.
    CloseMainFrame();
    // A child on the stack works only because Create fails: no window exists that could delete the
    // object when destroyed.
    TestChild child;
    EXPECT_FALSE(child.Create(nullptr, "Orphan", kChildStyle, CFrameWnd::rectDefault, nullptr));
    EXPECT_EQ(nullptr, child.m_hWnd);
}

}  // namespace
