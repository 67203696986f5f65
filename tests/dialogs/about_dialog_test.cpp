// The About box: the five faces in turn beside the picture, carried over
// between openings, and only OK closing it.
#include <gtest/gtest.h>

#include <vector>

#include "dialogs/dialogs.h"
#include "tests/dialogs/dialog_test.h"

namespace {

constexpr int kFaceX = 10;
constexpr int kFaceY = 5;

class AboutBoxTest : public dialog_test::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        aboutFrame = -2;  // as at the start of a run
    }

    // Runs the box's messages as its own loop does (keys through the dialog
    // manager) until its timer has ticked once; false after two seconds without.
    static bool AwaitTick(HWND dialog)
    {
        const int32_t before = aboutFrame;
        for (const DWORD start = GetTickCount(); GetTickCount() - start < 2000;) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (!IsDialogMessageA(dialog, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessageA(&msg);
                }
            }
            if (aboutFrame != before)
                return true;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
        return false;
    }

    // The face on screen after each of `count` ticks.
    static std::vector<Mood> WatchFaces(HWND dialog, int count)
    {
        std::vector<Mood> faces;
        for (int tick = 0; tick < count; ++tick) {
            if (!AwaitTick(dialog)) {
                ADD_FAILURE() << "no timer tick";
                break;
            }
            faces.push_back(dialog_test::FaceAt(dialog, kFaceX, kFaceY));
        }
        return faces;
    }

    INT_PTR OpenAbout(std::vector<gui_test::DialogStep> steps)
    {
        return Run("ABOUT_BOX", AboutDlgProc, std::move(steps));
    }
};

TEST_F(AboutBoxTest, DrawsTheFacesInTurnAndTheNextOpeningGoesOnWhereTheLastStopped)
{
    EXPECT_EQ(IDOK, OpenAbout({[](HWND dialog) {
                  EXPECT_EQ("About Tarnwell", gui_test::WindowText(dialog));
                  const Mood beforeFirstTick = dialog_test::FaceAt(dialog, kFaceX, kFaceY);
                  if (aboutFrame == -2) {
                      EXPECT_EQ(dialog_test::kNoFace, beforeFirstTick)
                          << "nothing is drawn before the first tick";
                  }
                  EXPECT_EQ((std::vector<Mood>{-2, -1, 0}), WatchFaces(dialog, 3));
                  gui_test::PostCommand(dialog, IDOK);
              }}));
    EXPECT_EQ(1, aboutFrame);

    EXPECT_EQ(IDOK, OpenAbout({[](HWND dialog) {
                  EXPECT_EQ((std::vector<Mood>{1, 2, -2, -1}), WatchFaces(dialog, 4));
                  gui_test::PostCommand(dialog, IDOK);
              }}));
    EXPECT_EQ(0, aboutFrame);
}

TEST_F(AboutBoxTest, EscapeAndTheCloseBoxLeaveItOpenAndCycling)
{
    EXPECT_EQ(IDOK, OpenAbout({[](HWND dialog) {
                  for (dialog_test::CancelWay way :
                       {dialog_test::CancelWay::Button, dialog_test::CancelWay::Escape,
                        dialog_test::CancelWay::CloseBox}) {
                      dialog_test::Cancel(dialog, way);
                      // The faces keep coming, so the box and its timer are still there.
                      EXPECT_TRUE(AwaitTick(dialog)) << dialog_test::Describe(way);
                      EXPECT_TRUE(IsWindowVisible(dialog)) << dialog_test::Describe(way);
                  }
                  gui_test::PostCommand(dialog, IDOK);
              }}));
}

}  // namespace
