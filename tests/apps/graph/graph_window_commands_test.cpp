// The graph window's menus, tool bar, keys and commands: both menu definitions, the enabling
// rules, the tool bar's order, the keys of the idle window, the zoom factors, Clear All and the
// redraw commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "apps/graph/graph_function.h"
#include "apps/graph/plot_decimal.h"
#include "graph_window_fixture.h"
#include "storage/setup_flags.h"
#include "ui/tool_bar.h"
#include "ui/ui_menu.h"

namespace { inline namespace TLX_UNITY_ID {

int Count(const UiMenuLongItem* items) {
  int n = 0;
  for (; items && (items->text || items->message != -1 || items->id); ++items)
    if (!(items->style & kUiMenuSeparator)) ++n;
  return n;
}

const UiMenuLongItem* Sub(const UiMenuLongItem* items, const char* text) {
  for (; items && (items->text || items->id); ++items)
    if (items->text && std::string(items->text) == text) return items->submenu;
  return nullptr;
}

const UiMenuLongItem* Find(const UiMenuLongItem* bar, const char* text) {
  for (const UiMenuLongItem* top = bar; top->text || top->id; ++top) {
    if (std::string(top->text) == text) return top->submenu;
    if (const UiMenuLongItem* s = Sub(top->submenu, text)) return s;
  }
  return nullptr;
}

std::vector<GraphMenuState> States(const GraphPlotter* p) {
  GraphMenuState states[kGraphMenuStateCount];
  const int n = GraphMenuStates(p, states);
  EXPECT_LT(n, kGraphMenuStateCount) << "room for every rule";
  return std::vector<GraphMenuState>(states, states + n);
}

bool Enabled(const std::vector<GraphMenuState>& states, uint16_t id) {
  for (const GraphMenuState& s : states)
    if (s.id == id) return s.enabled;
  ADD_FAILURE() << "no rule for " << id;
  return false;
}

class GraphWindowCommandsTest : public GraphWindowTest {
 protected:
  void SetUp() override {
    GraphWindowTest::SetUp();
    BoxRecorder::Install();
    window = Open(kHalfHeight);
    p = window->Plotter();
  }
  void Send(uint16_t command) {
    UiMessage m;
    m.type = static_cast<uint16_t>(command * 16 + 136);
    m.data = command;
    m.target = window;
    window->Message(m);
    Process();
  }
  void Key(uint16_t key) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(key);
    m.target = window;
    window->Message(m);
    Process();
  }
  double View(int k) const {
    char out[kNumTextSize] = {};
    DecimalNumber d = GetView(k);
    BcdToTextStandard(&d, out);
    return std::stod(out);
  }
  GraphWindow* window = nullptr;
  GraphPlotter* p = nullptr;
};

TEST_F(GraphWindowCommandsTest, BothMenuDefinitions) {
  const UiMenuLongItem* full = GraphMenuDefinition(false);
  const UiMenuLongItem* reduced = GraphMenuDefinition(true);
  EXPECT_EQ(Count(Find(full, "Built-In")), 11);
  EXPECT_EQ(Count(Find(reduced, "Built-In")), 8);
  EXPECT_EQ(Count(Find(full, "G-Solve")), 13);
  EXPECT_EQ(Count(Find(reduced, "G-Solve")), 10);
  EXPECT_EQ(Count(Find(full, "Zoom")), 17);
  EXPECT_EQ(Count(Find(reduced, "Zoom")), 7);
  EXPECT_EQ(Count(Find(full, "Sketch")), 10);
}

// A tool bar that records the buttons in the order they are added.
class RecordingBar : public AppToolBar {
 public:
  RecordingBar() : AppToolBar(UiRect::Of(0, 0, 159, 15)) {}
  void AddToolButton(UiObject* button, bool redraw) override {
    ids.push_back(button->id);
    sizes.push_back({button->realRect.Width(), button->realRect.Height()});
    AppToolBar::AddToolButton(button, redraw);
  }
  std::vector<int> ids;
  std::vector<std::pair<int, int>> sizes;
};

TEST_F(GraphWindowCommandsTest, ToolBarButtonsInTheirOrder) {
  RecordingBar bar;
  window->FillToolBar(&bar);
  const std::vector<int> expected = {208, 3102, 1905, 3005, 3035, 3012, 3039, 3008, 3060, 3061, 3062, 3103};
  EXPECT_EQ(bar.ids, expected);
  for (const auto& size : bar.sizes) EXPECT_EQ(size, std::make_pair(21, 15));
}

TEST_F(GraphWindowCommandsTest, EnablingRules) {
  std::vector<GraphMenuState> s = States(p);
  EXPECT_FALSE(Enabled(s, 3039)) << "Auto without graphs";
  EXPECT_FALSE(Enabled(s, 3064));
  ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, "x", 0, 0)));
  s = States(p);
  EXPECT_TRUE(Enabled(s, 3039));
  EXPECT_TRUE(Enabled(s, 3060));
  EXPECT_FALSE(Enabled(s, 3064)) << "Intersect needs two graphs";
  ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, "2x", 0, 0)));
  EXPECT_TRUE(Enabled(States(p), 3064));
  ViewWindowSetItem1(1);
  s = States(p);
  EXPECT_FALSE(Enabled(s, 3041)) << "Square with one log axis";
  EXPECT_FALSE(Enabled(s, 3019)) << "Line";
  EXPECT_FALSE(Enabled(s, 3042));
  EXPECT_FALSE(Enabled(s, 3069));
  ViewWindowSetItem2(1);
  EXPECT_TRUE(Enabled(States(p), 3041)) << "Square with both";
  ViewWindowSetItem1(0);
  ViewWindowSetItem2(0);
  ViewWindowSetItem0(1);
  s = States(p);
  EXPECT_FALSE(Enabled(s, 3008));
  EXPECT_FALSE(Enabled(s, 3060));
}

TEST_F(GraphWindowCommandsTest, KeysOfTheIdleWindowPostZooms) {
  ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, "2", 0, 0)));
  Key('=');
  EXPECT_NEAR(View(kVwYMin), -1.8, 1e-9) << "Auto";
  ViewWindowInitialize();
  const DecimalNumber two = Num("2"), minusTwo = Num("-2");
  ASSERT_EQ(McsStoreSystemNumber("\xE4\x24", &two), kMcsOk);
  ASSERT_EQ(McsStoreSystemNumber("\xE4\x25", &two), kMcsOk);
  Key('+');
  EXPECT_NEAR(View(kVwXMin), -3.85, 1e-9) << "Zoom In by 1/2";
  ViewWindowInitialize();
  ASSERT_EQ(McsStoreSystemNumber("\xE4\x24", &minusTwo), kMcsOk);
  Send(3037);
  EXPECT_NEAR(View(kVwXMin), -15.4, 1e-9) << "Zoom In with -2 applies 2";
  // x cycles the axes 0 -> 2 -> 1 -> 0.
  StupSetFlag(16, 0);
  Key('x');
  EXPECT_EQ(StupGetFlag(16), 2);
  Key('x');
  EXPECT_EQ(StupGetFlag(16), 1);
}

TEST_F(GraphWindowCommandsTest, ClearAllAnsweredWithCancelChangesNothing) {
  ASSERT_TRUE(p->PushFunction(new GraphFunction(0x108, "x", 0, 0)));
  SetView(kVwXMin, "-3");
  ViewWindowSetItem0(1);
  BoxRecorder::answers = {kSysBoxCancel};
  Send(1914);
  EXPECT_EQ(p->functionCount, 1);
  EXPECT_NEAR(View(kVwXMin), -3, 1e-9);
  BoxRecorder::answers = {kSysBoxOk};
  ViewWindowSetItem1(1);
  SetView(kVwXMin, "1");
  Send(1914);
  EXPECT_EQ(p->functionCount, 0);
  EXPECT_NEAR(View(kVwXMin), -7.7, 1e-9);
  EXPECT_EQ(ViewWindowGetItem0(), 0);
  EXPECT_EQ(ViewWindowGetItem1(), 0);
}

TEST_F(GraphWindowCommandsTest, DrawCommandsSetTheCurrentCommand) {
  Send(3097);
  EXPECT_EQ(window->currentCommand, 0) << "nothing checked";
  ASSERT_FALSE(BoxRecorder::shown.empty());
  EXPECT_EQ(BoxRecorder::shown.back().text, "No Item(s) Checked");
  Send(3109);
  EXPECT_EQ(window->currentCommand, 0);
  Send(3014);
  EXPECT_EQ(window->operationState, 0);
}

}}  // namespace
