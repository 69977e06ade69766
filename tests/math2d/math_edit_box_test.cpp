// The box around a math edit control: arrows that come and go with the
// width, scrolling by keys, arrows and pen drags, alignment and re-wrapping.
#include <gtest/gtest.h>

#include <string>

#include "math2d/edit/math_edit_box.h"
#include "node_test_util.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

// A box that counts the steps of its arrows.
class CountingBox : public MathEditBox {
 public:
  using MathEditBox::MathEditBox;
  int16_t Message(UiMessage& m) override {
    if (m.type == 128 + 401 * 16 + 8) ++leftSteps;
    return MathEditBox::Message(m);
  }
  int leftSteps = 0;
};

class EditBoxTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    host = new UiObject(UiRect::Of(0, 0, 159, 119), 0, 0);
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
  }
  CountingBox* Make(int alignment, int lineMode = 0, UiRect bounds = UiRect::Of(20, 20, 100, 40)) {
    auto* box = new CountingBox(bounds, alignment, 5, 0, false, lineMode, -1, -1);
    host->Add(box, true);
    UiSetFocus(box->GetControl());
    UiGetMessageQueue()->ProcessPending();
    return box;
  }
  static void Post(UiMessage m) {
    UiGetMessageQueue()->Push(m);
    UiGetMessageQueue()->ProcessPending();
  }
  static void Key(uint16_t code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(code);
    Post(m);
  }
  static void Type(const char* text) {
    for (const char* p = text; *p; ++p) Key(static_cast<uint8_t>(*p));
  }
  static void Pen(uint16_t type, int x, int y, UiObject* target = nullptr) {
    UiMessage m;
    m.type = type;
    m.target = target;
    m.SetPoint(UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)});
    Post(m);
  }
  // The caret, in screen coordinates.
  static UiRect Caret(MathEditControl* c) { return c->CaretRect(); }

  UiObject* host = nullptr;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(EditBoxTest, ArrowsComeWithAWideExpressionAndTheCursorStaysInView) {
  CountingBox* box = Make(0);
  MathEditControl* c = box->GetControl();
  Type("12");
  EXPECT_EQ(box->leftArrow, nullptr);
  EXPECT_EQ(box->rightArrow, nullptr);
  EXPECT_EQ(c->realRect.left, box->leftLimit);
  Type("3456789012345678901234567890");
  ASSERT_NE(box->leftArrow, nullptr);
  EXPECT_EQ(box->leftArrow->id, ScrollArrowButton::kLeftId);
  EXPECT_LE(c->realRect.right, box->rightLimit);
  EXPECT_LT(c->realRect.left, box->leftLimit);
  UiRect caret = Caret(c);
  EXPECT_GE(caret.left, box->clientRect.left);
  EXPECT_LE(caret.right, box->clientRect.right);
  // Back to the start by keys: the start scrolls into view.
  for (int i = 0; i < 30; ++i) Key(602);
  caret = Caret(c);
  EXPECT_GE(caret.left, box->clientRect.left);
  EXPECT_LE(caret.right, box->clientRect.right);
  EXPECT_NE(box->rightArrow, nullptr);
}

// After every cursor key the box on the screen is what a whole redraw draws: an arrow that
// comes while the other goes leaves none of the letters that stood in the gap beside it.
TEST_F(EditBoxTest, ArrowsComingAndGoingLeaveNoLettersBehind) {
  for (int length : {14, 18, 22}) {
    CountingBox* box = Make(0);
    Type(std::string("9876543210987654321098765").substr(0, static_cast<size_t>(length)).c_str());
    int step = 0;
    auto matchesAWholeRedraw = [&](uint16_t key) {
      Key(key);
      const std::string shown = Picture(*UiGetScreen(), box->realRect);
      DrawWhole(host);
      return shown == Picture(*UiGetScreen(), box->realRect);
    };
    for (; step < 25; ++step) EXPECT_TRUE(matchesAWholeRedraw(602)) << length << " characters, left " << step;
    for (; step < 50; ++step) EXPECT_TRUE(matchesAWholeRedraw(603)) << length << " characters, right " << step;
    host->Destroy(box);
    UiGetMessageQueue()->ProcessPending();
  }
}

TEST_F(EditBoxTest, TheLeftArrowHeldDownRepeatsAfter18TicksAndThenEvery9) {
  CountingBox* box = Make(0);
  MathEditControl* c = box->GetControl();
  // Long enough that three steps do not reach its start.
  for (int i = 0; i < 4; ++i) Type("12345678901234567890");
  ASSERT_NE(box->leftArrow, nullptr);
  const UiRect a = box->leftArrow->realRect;
  Pen(kUiMsgPenDown, a.left + 1, (a.top + a.bottom) / 2);
  EXPECT_EQ(box->leftSteps, 1);
  const int16_t afterOne = c->realRect.left;
  auto tick = [](int n) {
    for (int i = 0; i < n; ++i) {
      UiGetMessageQueue()->Tick();
      UiGetMessageQueue()->ProcessPending();
    }
  };
  tick(17);
  EXPECT_EQ(box->leftSteps, 1);
  tick(1);
  EXPECT_EQ(box->leftSteps, 2);
  EXPECT_GT(c->realRect.left, afterOne);
  tick(8);
  EXPECT_EQ(box->leftSteps, 2);
  tick(1);
  EXPECT_EQ(box->leftSteps, 3);
  ASSERT_NE(box->leftArrow, nullptr);
  Pen(kUiMsgPenUp, a.left + 1, (a.top + a.bottom) / 2);
  tick(40);
  EXPECT_EQ(box->leftSteps, 3);
}

TEST_F(EditBoxTest, ARightAlignedBoxKeepsAShortExpressionAtItsRightEdge) {
  CountingBox* box = Make(1);
  MathEditControl* c = box->GetControl();
  Type("12");
  EXPECT_EQ(c->realRect.right, box->rightLimit);
  Type("3");
  EXPECT_EQ(c->realRect.right, box->rightLimit);
  EXPECT_EQ(box->leftArrow, nullptr);
}

// A result in a right-aligned display-only box, as a history shows it: the content goes in
// while the control is pinned short at the right edge and grows to the right. Whatever its
// width, the start of a result is on the screen: one that fits ends at the right edge, a
// wider one starts at the left edge with the right arrow saying more follows. Lengths step
// one character at a time through the one that just fills the box; each goes into a fresh
// box and into one box that held the other lengths before (a re-executed entry).
TEST_F(EditBoxTest, ARightAlignedResultShowsItsStartWhateverItsWidth) {
  CountingBox* reused = Make(1, 0, UiRect::Of(20, 50, 100, 70));
  reused->GetControl()->SetEditableDisplay(false);
  const std::string digits = "12345678901234567890123456789";
  bool sawFit = false, sawWide = false;
  auto check = [&](CountingBox* box, size_t length, const char* which) {
    MathEditControl* c = box->GetControl();
    SetExpressionOfWindowFromText(box, digits.substr(0, length).c_str(), false, 0);
    UiGetMessageQueue()->ProcessPending();
    const std::string where = std::string(which) + ", " + std::to_string(length) + " digits";
    const int width = c->realRect.right - c->realRect.left;
    const std::pair<int, int> ink = InkColumns(*UiGetScreen(), box->clientRect);
    EXPECT_EQ(box->leftArrow, nullptr) << where;
    if (width <= box->rightLimit - box->leftLimit) {
      sawFit = true;
      EXPECT_EQ(c->realRect.right, box->rightLimit) << where;
      EXPECT_EQ(box->rightArrow, nullptr) << where;
      EXPECT_GE(ink.second, box->rightLimit - 3) << where << ": the end of the result is not shown";
    } else {
      sawWide = true;
      EXPECT_EQ(c->realRect.left, box->leftLimit) << where;
      EXPECT_NE(box->rightArrow, nullptr) << where;
      EXPECT_LE(ink.first, box->leftLimit + 2) << where << ": the start of the result is not shown";
      // Up to the last digit that shows whole.
      EXPECT_GE(ink.second, box->clientRect.right - 7) << where << ": blank room before the arrow";
    }
    const std::string shown = Picture(*UiGetScreen(), box->realRect);
    DrawWhole(host);
    EXPECT_EQ(Picture(*UiGetScreen(), box->realRect), shown) << where;
  };
  for (size_t length = 1; length <= digits.size(); ++length) {
    CountingBox* fresh = Make(1);
    fresh->GetControl()->SetEditableDisplay(false);
    check(fresh, length, "a fresh box");
    host->Destroy(fresh);
    UiGetMessageQueue()->ProcessPending();
    check(reused, length, "a box used before");
  }
  for (size_t length = digits.size(); length >= 1; --length) check(reused, length, "a box shrinking");
  EXPECT_TRUE(sawFit && sawWide);
  // A box exactly as wide as a ten-digit result, the one the loop left in the reused box.
  const UiRect& ten = reused->GetControl()->realRect;
  SetExpressionOfWindowFromText(reused, digits.substr(0, 10).c_str(), false, 0);
  CountingBox* exact = Make(1, 0, UiRect::Of(10, 80, static_cast<int16_t>(10 + ten.right - ten.left), 100));
  exact->GetControl()->SetEditableDisplay(false);
  for (size_t length : {10, 11, 10}) check(exact, length, "a box as wide as ten digits");
  EXPECT_EQ(exact->GetControl()->realRect.left, exact->leftLimit);
}

TEST_F(EditBoxTest, APenDragInsideTheDeadZoneDoesNotScroll) {
  CountingBox* box = Make(0);
  MathEditControl* c = box->GetControl();
  Type("123456789012345678901234567890");
  for (int i = 0; i < 30; ++i) Key(602);
  box->SetPenScrolls(true);
  const int y = (box->clientRect.top + box->clientRect.bottom) / 2;
  const int x = box->clientRect.left + 30;
  const int16_t start = c->realRect.left;
  Pen(kUiMsgPenDown, x, y, box);
  Pen(kUiMsgPenMove, x - 4, y, box);
  EXPECT_EQ(c->realRect.left, start);
  Pen(kUiMsgPenMove, x - 5, y, box);
  EXPECT_EQ(c->realRect.left, start - 5);
  Pen(kUiMsgPenUp, x - 5, y, box);
  EXPECT_EQ(c->realRect.left, start - 5);
}

TEST_F(EditBoxTest, AMultiLineControlReWrapsWhenTheBoxIsResized) {
  CountingBox* box = Make(0, 1);
  MathEditControl* c = box->GetControl();
  c->signalMask = 0;
  Type("ab cd ef gh ij kl");
  EXPECT_EQ(c->wrapWidth, box->VisibleWidth());
  box->Resize(UiRect::Of(20, 20, 60, 60));
  EXPECT_EQ(box->VisibleWidth(), 60 - 20 - 1);
  EXPECT_EQ(c->wrapWidth, box->VisibleWidth());
  EXPECT_EQ(nodetest::Linear(c->root), "ab cd ef gh ij kl");
}

// A window that lays its rows out again moves a box with its arrows shown many times: the box
// keeps its width between the arrows, and they stay at its edges, apart.
TEST_F(EditBoxTest, MovingABoxWithItsArrowsShownKeepsItsLimitsAtItsEdges) {
  for (int scroll : {0, -40}) {
    CountingBox* box = Make(0);
    Type("3456789012345678901234567890");
    if (scroll) box->ScrollBy(static_cast<int16_t>(scroll));
    ASSERT_TRUE(box->leftArrow || box->rightArrow);
    for (int move = 0; move < 12; ++move) {
      const int top = 20 + (move % 2) * 3, height = 20 + (move % 3);
      box->Resize(UiRect::Of(20, top, 100, top + height));
      SCOPED_TRACE(testing::Message() << "scroll " << scroll << ", move " << move);
      EXPECT_EQ(box->leftLimit, 20);
      EXPECT_EQ(box->rightLimit, 100);
      if (box->leftArrow) {
        EXPECT_EQ(box->leftArrow->realRect.left, 20);
        EXPECT_LT(box->leftArrow->realRect.right, box->clientRect.left);
      }
      if (box->rightArrow) {
        EXPECT_EQ(box->rightArrow->realRect.right, 100);
        EXPECT_LT(box->clientRect.right, box->rightArrow->realRect.left);
      }
    }
    host->Destroy(box);
  }
}

TEST_F(EditBoxTest, AWindowSetsItsControlsExpressionAndFallsBackToTheText) {
  CountingBox* box = Make(0);
  EXPECT_TRUE(SetExpressionOfWindow(box, nodetest::Frac("1", "2"), false));
  EXPECT_EQ(nodetest::Linear(box->GetControl()->root), "((1)/(2))");
  EXPECT_FALSE(SetExpressionOfWindow(box, NodeRef(), false));
  EXPECT_FALSE(SetExpressionOfWindow(nullptr, nodetest::Text("x"), false));
  // Without the engine no tree results: the text goes in as it is.
  EXPECT_TRUE(SetExpressionOfWindowFromText(box, "x^2", false, 0));
  EXPECT_EQ(nodetest::Linear(box->GetControl()->root), "x^2");
  SetExpressionOfWindowFromText(box, nullptr, false, 0);
  EXPECT_EQ(nodetest::Linear(box->GetControl()->root), "");
}

TEST_F(EditBoxTest, AMathEditWindowKeepsTheCursorInViewAndItsBarsFollowTheControl) {
  auto* window = new MathEditWindow(UiRect::Of(10, 10, 90, 60), 0, 7, false, 0);
  window->SetScrollMode(kUiScrollHorizontalAuto | kUiScrollVerticalAuto);
  host->Add(window, true);
  MathEditControl* c = window->GetControl();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(window->type, MathEditWindow::kType);
  UiSetFocus(c);
  UiGetMessageQueue()->ProcessPending();
  for (int i = 0; i < 3; ++i) Type("1234567890+");
  UiGetMessageQueue()->ProcessPending();
  EXPECT_GT(c->realRect.right - c->realRect.left, window->clientRect.right - window->clientRect.left);
  const UiRect caret = c->CaretRect();
  EXPECT_GE(caret.left, window->clientRect.left);
  EXPECT_LE(caret.right, window->clientRect.right);
  EXPECT_NE(window->HBar(), nullptr);
}
