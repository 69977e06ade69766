// The icon selector: its table, the icon of its value, a press stepping to the next value and
// sending the command with the value, and values set from outside.
#include "ui/ui_icon_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "screen_test_util.h"
#include "ui/object_manager.h"

namespace { inline namespace TLX_UNITY_ID {

// Keeps the commands and data its children post.
class CommandSink : public UiWindow {
 public:
  explicit CommandSink(const UiRect& r) : UiWindow(r, 0) {}
  int16_t Message(UiMessage& m) override {
    // The pair is copied before the base class handles the message. Types below the signal base,
    // such as pen messages, are passed on unrecorded.
    if (m.type >= kUiMsgSignalBase) received.push_back({m.type, m.data});
    return UiWindow::Message(m);
  }
  std::vector<std::pair<uint16_t, uint16_t>> received;
};

constexpr uint8_t kBlank[15 * 3] = {};
uint8_t kFull[15 * 3];
// The comma expression fills the array during static initialization, after kFull in this same
// source file and before a test can build an Icons.
const bool kFullSet = (std::fill(std::begin(kFull), std::end(kFull), 0xFF), true);

struct Icons {
  UiBitmap a, b, c;
  Icons() {
    (void)kFullSet;
    a.Borrow(kBlank, 18, 11);
    b.Borrow(kFull, 18, 11);
    c.Borrow(kBlank, 17, 11);
  }
};

class IconSelectorTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    sink = new CommandSink(UiRect::Of(0, 0, 159, 239));
    UiGetObjectManager()->Add(sink, false);
  }
  // The press goes through the object manager at the centre of the object, so it has to be found
  // by position. Queued commands reach the sink only in ProcessPending, after both pen messages.
  void Press(UiObject* o) {
    for (uint16_t type : {kUiMsgPenDown, kUiMsgPenUp}) {
      UiMessage m;
      m.type = type;
      m.SetPoint(UiPoint::FromPacked(o->realRect.Center()));
      UiGetObjectManager()->Dispatch(m);
    }
    UiGetMessageQueue()->ProcessPending();
  }
  CommandSink* sink = nullptr;
  Icons icons;
};

TEST_F(IconSelectorTest, APressStepsToTheNextValueAndSendsTheCommandWithIt) {
  // The entry without an icon ends the table, and its number is the command, not a value: three
  // values and command 3095.
  const UiIconChoice table[] = {{&icons.a, 1}, {&icons.b, 5}, {&icons.c, 9}, {nullptr, 3095}};
  auto* selector = new UiIconSelector(table, 0x8000);
  EXPECT_EQ(selector->Count(), 3);
  EXPECT_EQ(selector->Command(), 3095);
  EXPECT_EQ(selector->Value(), 1);
  // The widest icon has 18 pixels and the selector adds 4; the 17 of the third doesn't change
  // that.
  EXPECT_EQ(selector->realRect.Width(), 22);
  sink->Add(selector, true);
  Press(selector);
  EXPECT_EQ(selector->Value(), 5);
  Press(selector);
  Press(selector);
  EXPECT_EQ(selector->Value(), 1) << "after the last value the first";
  // The message type is 128 + command * 16 + signal 8, here 49656.
  const std::vector<std::pair<uint16_t, uint16_t>> sent = {
      {3095 * 16 + 136, 5}, {3095 * 16 + 136, 9}, {3095 * 16 + 136, 1}};
  EXPECT_EQ(sink->received, sent);
}

TEST_F(IconSelectorTest, SetValueShowsAValueOfTheTableAndSendsNothing) {
  const UiIconChoice table[] = {{&icons.a, 2}, {&icons.b, 4}, {nullptr, 3111}};
  auto* selector = new UiIconSelector(table, 0x8000);
  sink->Add(selector, true);
  EXPECT_TRUE(selector->SetValue(4));
  EXPECT_EQ(selector->Value(), 4);
  EXPECT_FALSE(selector->SetValue(3));
  EXPECT_EQ(selector->Value(), 4);
  // The queue is drained first, or a command still waiting in it would go unnoticed.
  UiGetMessageQueue()->ProcessPending();
  EXPECT_TRUE(sink->received.empty());
  // The icon shown is the value's: the second icon is all ink.
  UiScreen* s = UiGetScreen();
  s->Invalidate(selector->realRect);
  selector->Draw();
  int ink = 0;
  // The inset keeps the selector's edges out of the count, so a frame can't supply the ink.
  for (int y = selector->realRect.top + 3; y <= selector->realRect.bottom - 3; ++y)
    for (int x = selector->realRect.left + 4; x <= selector->realRect.right - 4; ++x) ink += s->GetPixel(x, y);
  EXPECT_GT(ink, 0);
}

TEST_F(IconSelectorTest, AnEmptyTableShowsNothingAndSendsNothing) {
  const UiIconChoice table[] = {{nullptr, 3000}};
  auto* selector = new UiIconSelector(table, 0x8000);
  sink->Add(selector, true);
  EXPECT_EQ(selector->Count(), 0);
  // This 0 stands for "no value" and is no entry of the table, so SetValue(0) fails as well.
  EXPECT_EQ(selector->Value(), 0);
  EXPECT_FALSE(selector->SetValue(0));
  Press(selector);
  EXPECT_TRUE(sink->received.empty());
}

}}  // namespace
