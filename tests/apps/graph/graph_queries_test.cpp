// The graph window's full-height flag from its rectangle, and list elements read from list
// text with the engine's dimension.
#include "apps/graph/graph_queries.h"

#include <gtest/gtest.h>

#include <string>

#include "app/startup/startup.h"
#include "apps/app_window_fixture.h"
#include "cas/core/cas_error.h"
#include "apps/stand_in_windows.h"
#include "storage/sys_services.h"

namespace { inline namespace TLX_UNITY_ID {

// Covers two queries that answer with a harmless value when there is nothing to ask: 0 for the
// tall flag without a frame or graph, and an empty text for an element that does not exist. The
// flag depends on the graph window's current rectangle, so the test changes that by placing and
// resizing windows. The list queries also have to leave the engine's state as they found it, which
// is why the try depth and the break request are checked along with the text.
class GraphQueriesTest : public AppWindowTest {
 protected:
  void SetUp() override {
    AppWindowTest::SetUp();
    InstallHandheldSoftware();
  }
  static std::string Element(const char* text, int n) { return ListExtractByDim(text, n).Text(); }
};

TEST_F(GraphQueriesTest, TheGraphWindowIsTallFromHalfTheScreenAndAPaneOn) {
  EXPECT_EQ(GraphWindowTallFlag(), 0) << "no frame";
  AppFrame* frame = MakeFrame();
  EXPECT_EQ(GraphWindowTallFlag(), 0) << "no graph";
  StandInWindow* graph = NewStandIn(204);
  frame->SetPaneWindow(nullptr, graph, true);
  EXPECT_EQ(GraphWindowTallFlag(), 1) << "alone it fills the application area";
  StandInWindow* main = NewStandIn(203);
  // The second window takes the other pane and becomes active, which shrinks the graph to 96. The
  // query has to find the graph although it is not the active window.
  frame->SetPaneWindow(graph, main, true);
  ASSERT_EQ(frame->Active(), main);
  EXPECT_EQ(graph->realRect.Height(), 96);
  EXPECT_EQ(GraphWindowTallFlag(), 0) << "the other pane's graph, one pane high";
  // The rectangle includes both edges, so 33 to 160 is 128 pixels high, the smallest height that
  // counts as tall.
  graph->Resize(UiRect::Of(1, 33, 158, 33 + 127));
  EXPECT_EQ(GraphWindowTallFlag(), 1) << "128 pixels";
  graph->Resize(UiRect::Of(1, 33, 158, 33 + 126));
  EXPECT_EQ(GraphWindowTallFlag(), 0) << "127 pixels";
}

// Elements count from 0, and an index outside the dimension gives an empty text. The dimension
// comes from the engine while the element is cut from the text as written, so x+1 comes back
// unevaluated.
TEST_F(GraphQueriesTest, ElementsOfAListText) {
  EXPECT_EQ(Element("{3,5,7}", 0), "3");
  EXPECT_EQ(Element("{3,5,7}", 1), "5");
  EXPECT_EQ(Element("{3,5,7}", 2), "7");
  EXPECT_EQ(Element("{3,5,7}", 3), "") << "not below the dimension";
  EXPECT_EQ(Element("{3,5,7}", -1), "");
  EXPECT_EQ(Element("{-1.5,x+1}", 1), "x+1") << "x is held: the list keeps its names";
  EXPECT_EQ(Element("{f(1,2),3}", 0), "f(1") << "the walk does not look inside parentheses";
  EXPECT_EQ(Element("{1,2}", 1), "2");
  // A depth of 0 means that the error handlers opened on the way were closed again.
  EXPECT_EQ(CasTryDepth(), 0);
}

TEST_F(GraphQueriesTest, TextsThatAreNoListGiveAnEmptyText) {
  // Starts from a known 0, so a request still set inside the loop must come from the query itself.
  SysSetBreakRequest(0);
  // Besides texts that are no list, this includes 20000 nested braces and a number of 16000
  // digits. They have to end in an empty text too, with depth and break request back at 0.
  for (const std::string& text : {std::string("5"), std::string(""), std::string("{"), std::string("{}"),
                                 std::string(20000, '{'), "{" + std::string(16000, '1') + "}"}) {
    EXPECT_EQ(Element(text.c_str(), 0), "") << text.substr(0, 10);
    EXPECT_EQ(CasTryDepth(), 0);
    EXPECT_EQ(SysGetBreakRequest(), 0) << "the break request is put back";
  }
  EXPECT_EQ(Element(nullptr, 0), "");
}

TEST_F(GraphQueriesTest, BrokenListTextsGiveAPieceOfTheTextAtMost) {
  // The texts lack the closing brace, break off inside a two-byte character, carry a stray byte
  // after the list or have an empty element.
  for (const std::string& text : {std::string("{1,2"), std::string("{1,\xEE"), std::string("{\xEE,1}"),
                                 std::string("{1,2}\xE0"), std::string("{1,,2}")}) {
    for (int n = 0; n < 4; ++n) {
      const std::string element = Element(text.c_str(), n);
      // The result has to occur in the input, so bytes from beyond its end would be noticed. An
      // empty text is found in any string and passes too.
      EXPECT_NE(text.find(element), std::string::npos) << text << " " << n;
      EXPECT_EQ(CasTryDepth(), 0);
    }
  }
}

}}  // namespace
