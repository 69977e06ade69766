// The graph window's trace and sketches driven through scripts: a digit typed during a trace
// opens "Enter Value" with the digit, a value outside the view is refused with "Domain" and
// asked again; "Line by values" through its four fields, an empty field refused; a line by pen
// with its equation; a pan dragged by pen off the canvas; a box whose release went elsewhere.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "apps/driver/app_driver.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_window.h"
#include "storage/setup_flags.h"
#include "ui/drag_edit_field.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"

namespace { inline namespace TLX_UNITY_ID {

class GraphTraceSketchScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string failure;
    ASSERT_TRUE(driver.Start(&failure)) << failure;
    ASSERT_TRUE(Run("open\t" + std::to_string(GraphWindow::kNumber) + "\n"));
    window = driver.Frame() ? dynamic_cast<GraphWindow*>(driver.Frame()->FindWindowByNumber(GraphWindow::kNumber))
                            : nullptr;
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override {
    driver.Stop();
    GraphAppResetState();
  }
  bool Run(const std::string& script) {
    std::string failure;
    const bool ok = driver.Run("script", script, &failure);
    EXPECT_TRUE(ok) << failure;
    return ok;
  }
  AppDriver driver;
  GraphWindow* window = nullptr;
};

TEST_F(GraphTraceSketchScriptTest, ADigitDuringTheTraceEntersAValue) {
  ASSERT_TRUE(window->Plotter()->PushFunction(new GraphFunction(0x108 | kFnOwnsTexts, "x^2", 0, 0)));
  ASSERT_TRUE(Run("cmd\t3014\ncmd\t3008\nkey\tRIGHT\n"
                  "type\t9\ntext\t0\t3000\t9\ntype\t9\npress\t0\t1002\nbox\tERROR!|Domain\n"
                  "type\t3\npress\t0\t1002\nbox\tnone\n"
                  "var\tsystem\\\xE4\x30\t= 3\nvar\tsystem\\\xE4\x31\t= 9\n"));
  EXPECT_EQ(window->operationState, 5);
}

TEST_F(GraphTraceSketchScriptTest, LineByValuesAndByPen) {
  StupSetFlag(26, 1);
  ASSERT_TRUE(Run("cmd\t3030\ntype\t1\nkey\tEXE\ntype\t1\nkey\tEXE\ntype\t2\npress\t0\t1002\n"
                  "box\tERROR!|Invalid Syntax\ntype\t3\npress\t0\t1002\nbox\tnone\n"
                  "text\t204\t2600\ty=2" "\xEE\x92" "x-1\n"));
  ASSERT_TRUE(Run("cmd\t3019\n"));
  EXPECT_EQ(window->operationState, 9);
  const UiRect c = window->Canvas()->clientRect;
  const std::string from = std::to_string(c.left + 20) + "," + std::to_string(c.top + 30);
  const std::string to = std::to_string(c.left + 60) + "," + std::to_string(c.top + 30);
  ASSERT_TRUE(Run("pen\t" + from + "\npen\t" + to + "\n"));
  EXPECT_EQ(window->operationState, 0);
  EXPECT_EQ(window->EditLine()->TextString().substr(0, 2), "y=");
}

// Pan by pen: while the pen drags, the graph follows it; a drag that leaves the canvas gets no
// release, and ends where the pen left: the view panned by the pen's way over the canvas, the
// picture at rest (the driver's rules compare the screen with a whole redraw), nothing held.
TEST_F(GraphTraceSketchScriptTest, APanDragOffTheCanvasEndsWhereThePenLeft) {
  ASSERT_TRUE(window->Plotter()->PushFunction(new GraphFunction(0x108 | kFnOwnsTexts, "x^2", 0, 0)));
  ASSERT_TRUE(Run("cmd\t3014\n"));
  const UiRect c = window->Canvas()->clientRect;
  const auto at = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
  const std::string middle = at((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  const ViewWindowRecord before = window->Plotter()->view;
  ASSERT_TRUE(Run("tool\t6\npen\t" + middle + "-" + at(c.left + 20, c.top - 40) + "\n"));
  EXPECT_EQ(window->operationState, 0);
  EXPECT_NE(std::memcmp(before.values, window->Plotter()->view.values, sizeof before.values), 0);
  const ViewWindowRecord panned = window->Plotter()->view;
  ASSERT_TRUE(Run("pen\t" + middle + "-" + at(c.left + 30, c.top + 20) + "\n"));
  EXPECT_EQ(std::memcmp(panned.values, window->Plotter()->view.values, sizeof panned.values), 0);
}

// A box whose release never came (another window took the pen while it was held): the next
// press drops it, outline and all, and starts afresh; a tap then zooms nothing, where the held
// box would have zoomed to the box from its old corner to the tap.
TEST_F(GraphTraceSketchScriptTest, ABoxWhoseReleaseWentElsewhereIsDroppedByTheNextPress) {
  ASSERT_TRUE(window->Plotter()->PushFunction(new GraphFunction(0x108 | kFnOwnsTexts, "x^2", 0, 0)));
  ASSERT_TRUE(Run("cmd\t3014\ncmd\t3035\n"));
  const UiRect c = window->Canvas()->clientRect;
  ObjectManager* manager = UiGetObjectManager();
  ASSERT_NE(manager, nullptr);
  const auto pen = [&](uint16_t type, int x, int y) {
    UiMessage m;
    m.type = type;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    manager->Dispatch(m);
    AppDriver::DrainQueue();
  };
  pen(kUiMsgPenDown, c.left + 10, c.top + 10);
  pen(kUiMsgPenMove, c.left + 40, c.top + 40);
  manager->ClearPressedObject();
  pen(kUiMsgPenUp, c.left + 40, c.top + 40);
  ASSERT_EQ(window->operationState, 4) << "the box is held";
  const ViewWindowRecord before = window->Plotter()->view;
  ASSERT_TRUE(Run("pen\t" + std::to_string(c.left + 60) + "," + std::to_string(c.top + 50) + "\n"));
  EXPECT_EQ(window->operationState, 0);
  EXPECT_EQ(std::memcmp(before.values, window->Plotter()->view.values, sizeof before.values), 0);
}

}  // namespace
}  // namespace TLX_UNITY_ID
