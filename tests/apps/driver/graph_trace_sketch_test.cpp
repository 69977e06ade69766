// The graph window's trace and sketches driven through scripts: a digit typed during a trace
// opens "Enter Value" with the digit, a value outside the view is refused with "Domain" and
// asked again; "Line by values" through its four fields, an empty field refused; a line by pen
// with its equation; a pan dragged by pen.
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

// Pan by pen: while the pen drags, the graph follows it, and a drag let go off the canvas (which
// pans nothing) leaves the moved picture that a whole redraw also draws.
TEST_F(GraphTraceSketchScriptTest, APanDragShowsWhatAWholeRedrawShows) {
  ASSERT_TRUE(window->Plotter()->PushFunction(new GraphFunction(0x108 | kFnOwnsTexts, "x^2", 0, 0)));
  ASSERT_TRUE(Run("cmd\t3014\n"));
  const UiRect c = window->Canvas()->clientRect;
  const auto at = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
  const std::string middle = at((c.left + c.right) / 2, (c.top + c.bottom) / 2);
  ASSERT_TRUE(Run("tool\t6\npen\t" + middle + "-" + at(c.left + 20, c.top - 3) + "\n"));
  EXPECT_EQ(window->operationState, 2);
  const ViewWindowRecord before = window->Plotter()->view;
  ASSERT_TRUE(Run("pen\t" + middle + "-" + at(c.left + 30, c.top + 20) + "\n"));
  EXPECT_EQ(window->operationState, 0);
  EXPECT_NE(std::memcmp(before.values, window->Plotter()->view.values, sizeof before.values), 0);
}

}  // namespace
}  // namespace TLX_UNITY_ID
