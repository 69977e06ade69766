// The 3D graph window through the applications' test driver: a function drawn from the
// editor beside, then turned by a user's keys and pen once a tap has given the graph the keys.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "apps/driver/driver_test.h"
#include "apps/graph/graph3d/graph3d_window.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"

namespace { inline namespace TLX_UNITY_ID {

class Graph3DDriverTest : public AppDriverTest {
 protected:
  Graph3DWindow* Window() const {
    return dynamic_cast<Graph3DWindow*>(driver.Frame()->FindWindowByNumber(Graph3DWindow::kNumber));
  }
  // z = x^2+y^2 typed into the editor's first line and drawn by its first tool button.
  void Draw() {
    ASSERT_TRUE(Script("open\t203\nwinbutton\t209\npen\t34,154\ntype\tx^2+y^2\nkey\tEXE\ntool\t1\n"));
    ASSERT_NE(Window(), nullptr);
    ASSERT_GT(Window()->functionText1.CharCount(), 0) << "drawn";
  }
};

// After the editor's draw the keys stay with the editor's line; one tap on the graph gives
// them to the graph, whose cursor keys then turn it by 10 degrees, as a pen drag does.
TEST_F(Graph3DDriverTest, ATapOnTheGraphGivesItTheKeysThatTurnIt) {
  Draw();
  Graph3DWindow* w = Window();
  const int32_t theta = w->angleTheta, phi = w->anglePhi;
  ASSERT_TRUE(Script("pen\t120,100\n"));
  EXPECT_TRUE(w->IsAncestorOf(UiGetObjectManager()->CurrentInputTarget()) ||
              UiGetObjectManager()->CurrentInputTarget() == w)
      << "the graph holds the keys";
  EXPECT_EQ(w->functionText1.CharCount() > 0, true) << "the tap dropped nothing";
  ASSERT_TRUE(Script("key\tLEFT\nkey\tUP\n"));
  EXPECT_EQ(w->angleTheta, theta + 10);
  EXPECT_EQ(w->anglePhi, (phi + 10) % 360);
  ASSERT_TRUE(Script("pen\t60,80-80,80\n"));
  EXPECT_NE(w->angleTheta, theta + 10) << "a sideways drag turns it about the vertical";
}

// "Rotating" turns the graph by 10 degrees a step for up to 30 seconds; the break key stops
// it at once (the break is answered once, so the pause that hears it must end the turning).
TEST_F(Graph3DDriverTest, EscapeStopsTheRotation) {
  Draw();
  Graph3DWindow* w = Window();
  const int32_t theta = w->angleTheta;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Script("menu\t\xE2\x99\xA2>Rotating>Left\xE2\x86\x92Right\nkey\tESC\n"));
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(w->angleTheta, theta) << "stopped in the first pause, before a turn";
}

// "View-Init" and "ReDraw" show nothing on a fresh window; on a drawn graph View-Init turns it
// back to the angles it was drawn at, and ReDraw draws it again from its line.
TEST_F(Graph3DDriverTest, ViewInitTurnsADrawnGraphBack) {
  Draw();
  Graph3DWindow* w = Window();
  const int32_t theta = w->angleTheta, phi = w->anglePhi;
  ASSERT_TRUE(Script("pen\t120,100\nkey\tUP\nkey\tLEFT\n"));
  ASSERT_NE(w->anglePhi, phi);
  ASSERT_TRUE(Script("menu\tZoom>View-Init\n"));
  EXPECT_EQ(w->angleTheta, theta);
  EXPECT_EQ(w->anglePhi, phi);
  ASSERT_TRUE(Script("menu\t\xE2\x99\xA2>ReDraw\nscreen\t0,0,159,130\tz1=x^2+y^2\n"));
}

} }  // namespace
