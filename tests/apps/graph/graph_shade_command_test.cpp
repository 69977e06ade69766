// Draw Shade from the graph window's menu: an empty lower expression is refused with
// "Invalid Syntax" and the dialog asked again; the region is stored in the first empty graph
// slot as "y" + its number with the shade type, and drawn into the shade layer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/graph/graph_functions.h"
#include "graph_window_fixture.h"
#include "ui/dialog.h"
#include "ui/object_manager.h"
#include "ui/ui_string_field.h"
#include "ui/ui_system.h"

namespace { inline namespace TLX_UNITY_ID {

// Fills the Draw Shade dialog's four fields (ids 800 to 803) from the next answer and presses
// OK; Cancel without one.
struct ShadeAnswers {
  static inline std::vector<std::vector<std::string>> answers;
  static inline int shown = 0;
  static void Pump() {
    ObjectManager* manager = UiGetObjectManager();
    auto* d = manager ? dynamic_cast<Dialog*>(manager->firstChild) : nullptr;
    if (!d || ++shown > 20) {
      UiSystemRequestQuit();
      return;
    }
    UiMessage click;
    click.target = d;
    uint16_t button = 1003;
    if (!answers.empty()) {
      const std::vector<std::string> texts = answers.front();
      answers.erase(answers.begin());
      for (size_t k = 0; k < texts.size(); ++k)
        if (auto* f = dynamic_cast<UiStringField*>(d->Find(static_cast<uint16_t>(800 + k), true)))
          f->SetText(texts[k].c_str());
      button = 1002;
    }
    click.type = static_cast<uint16_t>(kUiMsgSignalBase + 16 * button + 8);
    click.data = button;
    UiGetMessageQueue()->Push(click);
  }
};

class GraphShadeCommandTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    ShadeAnswers::answers.clear();
    ShadeAnswers::shown = 0;
    UiSetIdlePumpHook(&ShadeAnswers::Pump);
    window = Open();
  }
  void TearDown() override {
    UiSetIdlePumpHook(nullptr);
    GraphWindowTest::TearDown();
  }
  GraphWindow* window = nullptr;
};

TEST_F(GraphShadeCommandTest, AnEmptyLowerIsAskedAgainAndTheRegionTakesTheFirstFreeSlot) {
  WriteSlot("y1", "x", 3123);
  ShadeAnswers::answers = {{"", "x^2", "-1", "1"}, {"x^2", "x+2", "-1", "2"}};
  UiMessage m;
  m.type = static_cast<uint16_t>(3197 * 16 + 136);
  m.data = 3197;
  m.target = window;
  window->Message(m);
  Process();
  ASSERT_EQ(BoxRecorder::shown.size(), 1u);
  EXPECT_EQ(BoxRecorder::shown[0].text, "Invalid Syntax");
  EXPECT_EQ(ShadeAnswers::shown, 2);
  const char* body = nullptr;
  GraphFuncAttr attr{};
  ASSERT_TRUE(GraphFuncFindBody("y2", &body, &attr));
  uint16_t type = 0;
  std::memcpy(&type, attr.bytes, 2);
  EXPECT_EQ(type, 3199);
  EXPECT_GT(CountLayer(window->Canvas()->CurveLayer()) + CountLayer(window->Canvas()->ShadeLayer()), 300);
  EXPECT_EQ(window->currentCommand, 3097);
}

}  // namespace
}  // namespace TLX_UNITY_ID
