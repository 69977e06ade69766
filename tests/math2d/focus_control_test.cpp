// The focus control: its size without a rectangle, the focus it hands to
// added children and descendants, and the walk that gives texts their
// display mode.
#include <gtest/gtest.h>

#include "math2d/edit/focus_control.h"
#include "math2d/nodes/fraction_node.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "node_test_util.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"
#include "ui/ui_caret.h"

namespace {
// Checks the focus control by giving it children of differing status and reading back which object
// is the input target, and checks the text display mode walk on small node trees. The focus tests
// put their controls on the one object manager and share its input target, so the order of Add and
// UiSetFocus is part of each case. The resize and caret tests use a control on the stack that
// never goes onto the manager.
inline namespace TLX_UNITY_ID {

using namespace nodetest;

class FocusControlTest : public WindowSystemFixture {
 public:
  // A visible control on the manager that holds the focus.
  static FocusControl* CurrentControl() {
    // This rectangle encloses the one Child uses, 12,12 to 30,30, so added children lie inside the
    // control.
    auto* c = new FocusControl(UiRect::Of(10, 10, 100, 60), kUiFrameThin);
    UiGetObjectManager()->Add(c, false);
    // Focus is asked for while the control still has no children, so it stays on the control
    // itself.
    UiSetFocus(c);
    return c;
  }
  static UiObject* Child(uint16_t status) {
    auto* o = new UiObject(UiRect::Of(12, 12, 30, 30), 7, 0);
    // Assigned, not or'ed: the child has exactly the bits the test names, so leaving out
    // kUiVisible is enough to hide it.
    o->status = status;
    return o;
  }
};

uint8_t ModeOf(const NodeRef& n) { return AsText(n)->DisplayMode(); }

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(FocusControlTest, WithoutARectangleItIsTwentyByTwentyAtTheOrigin) {
  FocusControl c(kUiFrameThin);
  EXPECT_EQ(c.realRect, UiRect::Of(0, 0, 20, 20));
  // The thin frame takes one pixel from each side: 0 + 1 = 1 and 20 - 1 = 19.
  EXPECT_EQ(c.clientRect, UiRect::Of(1, 1, 19, 19));
  EXPECT_EQ(c.type, 150);
  // Comparing with the whole mask demands both bits; a plain truth test would pass with one of
  // them.
  EXPECT_EQ(c.status & 0x8200, 0x8200);
  EXPECT_EQ(c.colours[0], 0);
}

TEST_F(FocusControlTest, OnlyAHiddenFocusableChildTakesTheFocusWhenAdded) {
  FocusControl* c = CurrentControl();
  ASSERT_TRUE(c->status & kUiFocusChain);
  ASSERT_TRUE(c->status & kUiVisible);

  UiObject* shown = Child(kUiCanFocus | kUiVisible);
  c->Add(shown, false);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), c);

  // Not visible either, so 0x20 is the one bit that sets it apart from the hidden child below,
  // which does take the focus.
  UiObject* disabled = Child(kUiCanFocus | 0x20);
  c->Add(disabled, false);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), c);

  UiObject* hidden = Child(kUiCanFocus);
  c->Add(hidden, false);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), hidden);

  // The current first child added again changes nothing.
  UiSetFocus(c);
  c->Add(hidden, false);
  EXPECT_EQ(c->firstChild, hidden);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), c);
}

TEST_F(FocusControlTest, FocusGoesDownToTheFirstTakerUnlessTheControlStopsTheWalk) {
  auto* c = new FocusControl(UiRect::Of(10, 10, 100, 60), 0);
  UiGetObjectManager()->Add(c, false);
  UiObject* passive = Child(kUiVisible);
  UiObject* taker = Child(kUiVisible | kUiCanFocus);
  // Added before passive, because a new child goes to the front; the walk then has to step past
  // one child to reach this one.
  c->Add(taker, false);
  c->Add(passive, false);  // first child now, takes no focus
  UiSetFocus(c);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), taker);

  auto* stopper = new FocusControl(UiRect::Of(110, 10, 150, 60), 0);
  stopper->status |= 0x80;
  UiGetObjectManager()->Add(stopper, false);
  stopper->Add(Child(kUiVisible | kUiCanFocus), false);
  UiSetFocus(stopper);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), stopper);

  // Children of which none takes the focus leave it where it is.
  auto* lonely = new FocusControl(UiRect::Of(10, 70, 50, 90), 0);
  UiGetObjectManager()->Add(lonely, false);
  lonely->Add(Child(kUiVisible), false);
  UiSetFocus(lonely);
  EXPECT_EQ(UiGetObjectManager()->CurrentInputTarget(), lonely);
}

TEST_F(FocusControlTest, ResizeTellsEveryChild) {
  struct Listener : UiObject {
    using UiObject::UiObject;
    int16_t Message(UiMessage& m) override {
      if (m.type == 23) ++told;
      return UiObject::Message(m);
    }
    // Counts from construction, so the expected 1 also means that Add sends no message of type 23.
    int told = 0;
  };
  FocusControl c(UiRect::Of(0, 0, 40, 40), 0);
  auto* a = new Listener(UiRect::Of(1, 1, 5, 5), 1, 0);
  auto* b = new Listener(UiRect::Of(1, 1, 5, 5), 2, 0);
  c.Add(a, false);
  c.Add(b, false);
  c.Resize(UiRect::Of(0, 0, 60, 60));
  EXPECT_EQ(a->told, 1);
  EXPECT_EQ(b->told, 1);
  EXPECT_EQ(c.realRect, UiRect::Of(0, 0, 60, 60));
}

TEST_F(FocusControlTest, CaretUsersKeepTheCaretAliveAndTakeCaretOwnsIt) {
  EXPECT_FALSE(UiCaretExists());
  FocusControl c(UiRect::Of(0, 0, 40, 40), 0);
  // Without a CaretUse alive there is no caret to take, so the call fails.
  EXPECT_FALSE(TakeCaret(&c));
  {
    CaretUse first;
    {
      CaretUse second;
      EXPECT_TRUE(UiCaretExists());
    }
    // The inner user is gone, but the outer one still keeps the caret.
    EXPECT_TRUE(UiCaretExists());
    EXPECT_TRUE(TakeCaret(&c));
    EXPECT_EQ(UiCaretOwner(), &c);
    UiCaretReleaseOwner(&c);
  }
  EXPECT_FALSE(UiCaretExists());
}

TEST(TextDisplayModeTest, ShallowWalksStayOutOfBoxesDeepOnesGoIn) {
  const NodeRef top = Text("x");
  const NodeRef inner = Text("y");
  const NodeRef tree = RowOf({top, Frac(inner, Text("2"))});

  ApplyTextDisplayMode(tree, 1, false);
  EXPECT_EQ(ModeOf(top), 1);
  EXPECT_EQ(ModeOf(inner), 0);

  // Resets top; inner was not reached before and is still 0, so mode 2 starts from two zeros.
  ApplyTextDisplayMode(tree, 0, false);
  ApplyTextDisplayMode(tree, 2, false);  // mode 2 always goes everywhere
  EXPECT_EQ(ModeOf(top), 2);
  EXPECT_EQ(ModeOf(inner), 2);

  // Deep with mode 1: every text 0, then the top-level texts 1.
  ApplyTextDisplayMode(tree, 1, true);
  // Both texts came in with mode 2, so inner falling to 0 shows that the deep walk wrote inside
  // the fraction.
  EXPECT_EQ(ModeOf(top), 1);
  EXPECT_EQ(ModeOf(inner), 0);

  ApplyTextDisplayMode(tree, 0, true);
  EXPECT_EQ(ModeOf(top), 0);
  EXPECT_EQ(ModeOf(inner), 0);

  // An unset tree, and the shared empty node, are left alone.
  ApplyTextDisplayMode(NodeRef(), 2, true);
  EXPECT_EQ(static_cast<TextNode*>(NodeRef::EmptyNode())->DisplayMode(), 0);
  // A clone keeps the mode.
  ApplyTextDisplayMode(top, 2, false);
  const NodeRef copy(top->Clone());
  EXPECT_EQ(ModeOf(copy), 2);
}
