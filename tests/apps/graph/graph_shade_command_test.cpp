// Draw Shade from the graph window's menu: an empty lower expression is refused with
// "Invalid Syntax" and the dialog asked again; the region is stored in the first empty graph
// slot as "y" + its number with the shade type, and drawn into the shade layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graph/app_open_window.h"
#include "apps/graph/graph_editor.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_settings.h"
#include "dialog_answers.h"
#include "graph_window_fixture.h"
#include "ui/dialog.h"
#include "ui/object_manager.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

class GraphShadeCommandTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    DialogAnswers::Reset();
    // The Draw Shade dialog's four fields are 800 to 803.
    DialogAnswers::firstId = 800;
    UiSetIdlePumpHook(&DialogAnswers::Pump);
    window = Open();
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    GraphWindowTest::TearDown();
  }
  void SendDrawShade() {
    UiMessage m;
    m.type = static_cast<uint16_t>(3197 * 16 + 136);
    m.data = 3197;
    m.target = window;
    window->Message(m);
    Process();
  }
  GraphWindow* window = nullptr;
};

TEST_F(GraphShadeCommandTest, AnEmptyLowerIsAskedAgainAndTheRegionTakesTheFirstFreeSlot) {
  WriteSlot("y1", "x", 3123);
  DialogAnswers::answers = {{"", "x^2", "-1", "1"}, {"x^2", "x+2", "-1", "2"}};
  SendDrawShade();
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Invalid Syntax");
  EXPECT_EQ(DialogAnswers::shown, 2);
  const char* body = nullptr;
  GraphFuncAttr attr{};
  ASSERT_TRUE(GraphFuncFindBody("y2", &body, &attr));
  uint16_t type = 0;
  std::memcpy(&type, attr.bytes, 2);
  EXPECT_EQ(type, 3199);
  EXPECT_GT(CountLayer(window->Canvas()->CurveLayer()) + CountLayer(window->Canvas()->ShadeLayer()), 300);
  EXPECT_EQ(window->currentCommand, 3097);
}

TEST_F(GraphShadeCommandTest, AnOpenEditorTurnsToThePageThatHoldsTheRegion) {
  ASSERT_EQ(Graph2DSetItem0(1), 0);
  // The editor's page (slots 21 to 40) is full: the region goes to slot 41, on the next page.
  for (int slot = 21; slot <= 40; ++slot) WriteSlot(("y" + std::to_string(slot)).c_str(), "x", 3123);
  auto* editor = dynamic_cast<GraphEditorWindow*>(AppOpenWindow(GraphEditorWindow::kNumber, 0, 0));
  Process();
  ASSERT_NE(editor, nullptr);
  GraphSheetBook* book = editor->FindSheetBook();
  ASSERT_NE(book, nullptr);
  ASSERT_EQ(book->Sheet(), 1);
  DialogAnswers::answers = {{"x^2", "x+2", "-1", "2"}};
  SendDrawShade();
  const char* body = nullptr;
  GraphFuncAttr attr{};
  ASSERT_TRUE(GraphFuncFindBody("y41", &body, &attr));
  EXPECT_FALSE(GraphFuncFindBody("y1", &body, &attr)) << "the search starts at the editor's page";
  EXPECT_EQ(book->Sheet(), 2);
  EXPECT_EQ(book->SelectedPage(), 2);
  EXPECT_EQ(Graph2DGetItem0(), 2);
}

}  // namespace
}  // namespace TLX_UNITY_ID
