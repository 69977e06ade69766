// The boxes and the window around a math edit field: scrolling into view,
// the arrows, sideways pen drags, alignment and the least size of a box.
#include <gtest/gtest.h>

#include <string>

#include "math2d/edit/math_edit_field_box.h"
#include "node_test_util.h"
#include "ui/object_manager.h"
#include "ui/screen_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

class FieldBoxTest : public WindowSystemFixture {
 public:
  void SetUp() override {
    WindowSystemFixture::SetUp();
    host = new UiObject(UiRect::Of(0, 0, 159, 119), 0, 0);
    host->type = 150;
    host->status |= kUiTopLevel;
    UiGetObjectManager()->Add(host, true);
  }
  // Puts the box at x 20 to 100 and y 20 to 34 with id 5, and gives its field the focus, so that
  // keys sent without a target reach it. Alignment 0 keeps the field left, 1 right. A second call
  // moves the focus to the newer box.
  MathEditFieldArrowBox* Make(int alignment) {
    auto* box = new MathEditFieldArrowBox(UiPoint{20, 20}, UiPoint{100, 34}, alignment, 5, false, -1, -1, 0);
    host->Add(box, true);
    UiSetFocus(box->field);
    UiGetMessageQueue()->ProcessPending();
    return box;
  }
  static void Post(UiMessage m) {
    UiGetMessageQueue()->Push(m);
    UiGetMessageQueue()->ProcessPending();
  }
  static void Key(int code) {
    UiMessage m;
    m.type = kUiMsgCommand;
    m.SetCommand(static_cast<uint16_t>(code));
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
  // Arrows only where the field reaches past the box.
  static void ExpectArrowsAsNeeded(const MathEditFieldArrowBox* box) {
    // An edge exactly on the limit needs no arrow. The limits are compared and not clientRect,
    // because a right arrow narrows clientRect while the limits stay at the ends of the box.
    EXPECT_EQ(box->leftArrow != nullptr, box->field->realRect.left < box->leftLimit);
    EXPECT_EQ(box->rightArrow != nullptr, box->field->realRect.right > box->rightLimit);
  }

  UiObject* host = nullptr;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST_F(FieldBoxTest, AShortFieldShowsNoArrowsAndTypingPastTheEdgeKeepsTheCursorInView) {
  MathEditFieldArrowBox* box = Make(0);
  MathEditField* f = box->field;
  Type("12");
  EXPECT_EQ(box->leftArrow, nullptr);
  EXPECT_EQ(box->rightArrow, nullptr);
  EXPECT_EQ(f->realRect.left, box->leftLimit);
  Type("345678901234567890123456789");
  ASSERT_NE(box->leftArrow, nullptr);
  EXPECT_EQ(box->leftArrow->id, ScrollArrowButton::kLeftId);
  const UiRect caret = f->CaretRect();
  EXPECT_GE(caret.left, box->clientRect.left);
  EXPECT_LE(caret.right, box->clientRect.right);
  ExpectArrowsAsNeeded(box);
  // Back to the start: the right arrow comes, the left one goes.
  Key(602);
  EXPECT_EQ(f->realRect.left, box->leftLimit);
  ASSERT_NE(box->rightArrow, nullptr);
  EXPECT_EQ(box->rightArrow->id, ScrollArrowButton::kRightId);
  ExpectArrowsAsNeeded(box);
  // The box follows the field's height, not its width.
  EXPECT_EQ(box->clientRect.top, f->realRect.top);
  EXPECT_EQ(box->clientRect.bottom, f->realRect.bottom);
  EXPECT_EQ(box->realRect.right, 100);
}

TEST_F(FieldBoxTest, ScrollIntoViewCentresUnlessMinimalAndNeverPullsTheFieldsLeftEdgeIn) {
  MathEditFieldArrowBox* box = Make(0);
  MathEditField* f = box->field;
  std::string wide(60, '8');
  ASSERT_TRUE(f->SetText(MbString(wide.c_str())));
  box->UpdateArrows();
  const UiRect& k = box->clientRect;
  const int centre = (k.left + k.right) / 2;
  for (bool minimal : {true, false}) {
    SCOPED_TRACE(minimal);
    // Each round starts with the field's left edge on the limit, or the second would measure from
    // where the first left it. With the edge at -10 and the limit at 20 the shift is 30.
    box->ScrollBy(static_cast<int16_t>(box->leftLimit - f->realRect.left));
    const int before = f->realRect.left;
    // A one-pixel rectangle 30 pixels right of the client.
    const int x = k.right + 30;
    ASSERT_TRUE(box->ScrollIntoView(UiRect::Of(x, k.top, x, k.top), minimal));
    const int moved = f->realRect.left - before;
    // The point lies 30 pixels beyond the client, so the minimal scroll moves the field by -30 and
    // brings the point just to the edge; the other goes on until it stands in the middle.
    EXPECT_EQ(x + moved, minimal ? k.right : centre);
  }
  // Far left: the field stops with its left edge at the client's.
  box->ScrollBy(-80);
  // If the field already stood at the client's left edge, the check after the next call would hold
  // even if that call did nothing.
  ASSERT_LT(f->realRect.left, k.left);
  box->ScrollIntoView(UiRect::Of(k.left - 2000, k.top, k.left - 2000, k.top), false);
  EXPECT_EQ(f->realRect.left, box->clientRect.left);
  // A rectangle as wide as the client is not scrolled to.
  const int16_t left = f->realRect.left;
  EXPECT_FALSE(box->ScrollIntoView(UiRect::Of(k.left - 500, k.top, k.right + 500, k.top), true));
  EXPECT_EQ(f->realRect.left, left);
}

TEST_F(FieldBoxTest, APenDragUnderFivePixelsDoesNotScrollAndFromFiveScrollsTheWholeDistance) {
  MathEditFieldArrowBox* box = Make(0);
  MathEditField* f = box->field;
  std::string wide(60, '8');
  ASSERT_TRUE(f->SetText(MbString(wide.c_str())));
  box->UpdateArrows();
  box->SetPenDragging(true);
  const int y = box->clientRect.top + 2, x = 60;
  const int start = f->realRect.left;
  Pen(kUiMsgPenDown, x, y);
  Pen(kUiMsgPenMove, x - 4, y);
  EXPECT_EQ(f->realRect.left, start);
  // Past the threshold the field follows by the full 7 pixels; the first 5 are not lost.
  Pen(kUiMsgPenMove, x - 7, y);
  EXPECT_EQ(f->realRect.left, start - 7);
  // The release scrolls too: 5 pixels more since the last move, 12 in all since the pen went down.
  Pen(kUiMsgPenUp, x - 12, y);
  EXPECT_EQ(f->realRect.left, start - 12);
  ExpectArrowsAsNeeded(box);
  // Dragged right past its start, the field comes back to the left edge.
  Pen(kUiMsgPenDown, x, y);
  // 40 pixels right is 28 more than the 12 scrolled before, yet the field stops at leftLimit.
  // There is no move in between, so the release alone does the whole scroll.
  Pen(kUiMsgPenUp, x + 40, y);
  EXPECT_EQ(f->realRect.left, box->leftLimit);
  ExpectArrowsAsNeeded(box);
  box->SetPenDragging(false);
  EXPECT_TRUE(f->status & 0x04);
}

TEST_F(FieldBoxTest, ABoxCreatedOnePixelHighIsMadeThreePixelsHigh) {
  auto* box = new MathEditFieldScrollBox(UiRect::Of(10, 10, 60, 10), 5, false, -1, -1, 0);
  host->Add(box, true);
  // Rectangles include both edges, so a difference of 2 is three pixels: rows 10, 11 and 12.
  EXPECT_EQ(box->realRect.bottom - box->realRect.top, 2);
  EXPECT_EQ(box->realRect.right, 60);
  // The width has the same least size: 10 to 11 is two pixels, so right becomes 12. The height is
  // ample and stays.
  const UiRect narrow = MathEditFieldScrollBox::NormalizeRect(UiRect::Of(10, 10, 11, 40));
  EXPECT_EQ(narrow.right, 12);
  EXPECT_EQ(narrow.bottom, 40);
  ASSERT_NE(box->field, nullptr);
  EXPECT_EQ(box->field->parent, box);
  EXPECT_EQ(box->type, MathEditFieldBox::kType);
  EXPECT_EQ(box->field->type, MathEditField::kType);
  // SetField(null) lets the field go without deleting it.
  MathEditField* f = box->field;
  // Letting go clears the link on both sides, box to field and field to parent. The pointer f was
  // saved first, so the field can be handed back below.
  box->SetField(nullptr);
  EXPECT_EQ(box->field, nullptr);
  EXPECT_EQ(f->parent, nullptr);
  box->SetField(f);
  EXPECT_EQ(f->parent, box);
}

TEST_F(FieldBoxTest, ARightAlignedBoxKeepsAShortFieldsRightEdgeWhereItIs) {
  MathEditFieldArrowBox* box = Make(1);
  MathEditField* f = box->field;
  EXPECT_EQ(f->realRect.right, box->rightLimit);
  Type("12");
  EXPECT_EQ(f->realRect.right, box->rightLimit);
  EXPECT_EQ(box->rightEdge, box->rightLimit);
  Key(8);
  EXPECT_EQ(f->realRect.right, box->rightLimit);
  ExpectArrowsAsNeeded(box);
  // The shift itself ends the field at the edge it keeps, whichever side
  // the field stands.
  for (int shift : {-9, 6}) {
    // The second shift starts from where the first put the field: from 100 the edge is asked to go
    // to 91 and then to 97.
    box->rightEdge = static_cast<int16_t>(f->realRect.right + shift);
    const int width = f->realRect.right - f->realRect.left;
    box->KeepRightEdge();
    EXPECT_EQ(f->realRect.right, box->rightEdge) << shift;
    EXPECT_EQ(f->realRect.right - f->realRect.left, width);
  }
  box->ArrangeField();
  EXPECT_EQ(f->realRect.right, box->rightLimit);
  // A left-aligned box moves nothing for it.
  MathEditFieldArrowBox* left = Make(0);
  left->rightEdge = 5;
  const UiRect before = left->field->realRect;
  left->KeepRightEdge();
  EXPECT_EQ(left->field->realRect, before);
}

TEST_F(FieldBoxTest, TheArrowsStepTheFieldAndTheBoxResizesItsLimits) {
  MathEditFieldArrowBox* box = Make(0);
  MathEditField* f = box->field;
  std::string wide(60, '8');
  ASSERT_TRUE(f->SetText(MbString(wide.c_str())));
  box->UpdateArrows();
  ASSERT_NE(box->rightArrow, nullptr);
  const int before = f->realRect.left;
  Post([&] {
    UiMessage m;
    // The signal for id 402 is 128 + 402 * 16 + 8 = 6568, posted straight to the box without a
    // pen. It uncovers more of the right side, so the field itself moves left. Id 401 below, type
    // 6552, moves it back.
    m.type = 128 + 402 * 16 + 8;
    m.target = box;
    return m;
  }());
  EXPECT_LT(f->realRect.left, before);
  ASSERT_NE(box->leftArrow, nullptr);
  const int stepped = f->realRect.left;
  Post([&] {
    UiMessage m;
    m.type = 128 + 401 * 16 + 8;
    m.target = box;
    return m;
  }());
  EXPECT_GT(f->realRect.left, stepped);
  ExpectArrowsAsNeeded(box);
  box->Resize(UiRect::Of(10, box->realRect.top, 140, box->realRect.bottom));
  EXPECT_EQ(box->leftLimit, 10);
  EXPECT_EQ(box->rightLimit, 140);
  ExpectArrowsAsNeeded(box);
  // Whether a right arrow remains depends on the new width and the field's position, so its place
  // is checked only if it exists.
  if (box->rightArrow) {
    EXPECT_EQ(box->rightArrow->realRect.right, 140);
  }
}

TEST_F(FieldBoxTest, TheWindowScrollsItsFieldAndItsScrollBarsFollow) {
  auto* window = new MathEditFieldWindow(UiRect::Of(10, 10, 90, 60), 7, false, 0);
  window->SetScrollMode(kUiScrollHorizontalAuto | kUiScrollVerticalAuto);
  host->Add(window, true);
  MathEditField* f = window->ClientObject();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(window->type, MathEditFieldWindow::kType);
  EXPECT_EQ(f->maxNodes, 3072);
  UiSetFocus(f);
  UiGetMessageQueue()->ProcessPending();
  Type("1234567890123456789012345");
  const UiRect caret = f->CaretRect();
  EXPECT_GE(caret.left, window->clientRect.left);
  EXPECT_LE(caret.right, window->clientRect.right);
  // The left edge outside the client shows that the window has scrolled; the caret check alone
  // would also pass for a short text.
  EXPECT_LT(f->realRect.left, window->clientRect.left);
  Key(602);
  EXPECT_EQ(f->realRect.left, window->clientRect.left);
}

TEST_F(FieldBoxTest, TheCaretScrolledIntoViewOnFocusBringsTheArrowsItNeeds) {
  MathEditFieldArrowBox* other = Make(0);
  MathEditFieldArrowBox* box = new MathEditFieldArrowBox(UiPoint{20, 60}, UiPoint{100, 74}, 0, 6, false, -1, -1, 0);
  host->Add(box, true);
  MathEditField* f = box->field;
  UiSetFocus(f);
  UiGetMessageQueue()->ProcessPending();
  Type("123456789012345678901234567890");
  ASSERT_NE(box->leftArrow, nullptr);
  // With the caret at the end only the left arrow is there. At the start it must be the other way
  // round, so regaining the focus has to change both arrows.
  ASSERT_EQ(box->rightArrow, nullptr);
  UiSetFocus(other->field);
  UiGetMessageQueue()->ProcessPending();
  // Everything selected while another field holds the focus: the cursor is
  // at the start, out of view.
  UiMessage all;
  all.type = 16616;
  // The field does not have the focus at this point, so the message has to name it.
  all.target = f;
  Post(all);
  UiSetFocus(f);
  UiGetMessageQueue()->ProcessPending();
  EXPECT_EQ(f->realRect.left, box->clientRect.left);
  ExpectArrowsAsNeeded(box);
}

TEST_F(FieldBoxTest, TheScreenShowsTheArrowBesideTheClippedFieldAndTheSelectionInverted) {
  // Read-only: no caret on the screen, only the text and the selection.
  auto* ro = new MathEditFieldArrowBox(UiPoint{20, 60}, UiPoint{100, 74}, 0, 6, true, -1, -1, 0);
  host->Add(ro, true);
  MathEditField* r = ro->field;
  ASSERT_TRUE(r->SetExpression(RowOf({Text("1+"), Frac("2", "3")})));
  UiGetMessageQueue()->ProcessPending();
  UiScreen& screen = *UiGetScreen();
  // The selection inverts exactly the pixels under its box.
  const UiRect area = ro->realRect;
  const std::string plain = Picture(screen, area);
  UiMessage all;
  all.type = 16616;
  all.target = r;
  Post(all);
  ASSERT_TRUE(r->selectionShown);
  UiRect inverted = r->selectionBox;
  // selectionBox is relative to the field's client area, while the picture is taken in screen
  // coordinates.
  inverted.Offset(r->clientRect.left, r->clientRect.top);
  std::string expected = plain;
  for (int y = area.top, i = 0; y <= area.bottom; ++y, ++i) {
    for (int x = area.left; x <= area.right; ++x) {
      // Each picture row is the width plus a newline, right - left + 2 characters. For 20 to 100
      // that is 82, so the pixel at x 23 in the second row is character 85.
      const size_t at = static_cast<size_t>(i * (area.right - area.left + 2) + (x - area.left));
      if (inverted.ContainsPoint(x, y)) expected[at] = expected[at] == 'X' ? '.' : 'X';
    }
  }
  EXPECT_EQ(Picture(screen, area), expected);
  // An empty selection box would leave both pictures alike, and the check above would then prove
  // nothing.
  EXPECT_NE(plain, expected);
  // A long field: the right arrow stands in its strip and the field's digits
  // stop short of it.
  MathEditFieldArrowBox* box = Make(0);
  Type("123456789012345678901234567890");
  Key(602);
  ASSERT_NE(box->rightArrow, nullptr);
  const UiRect strip = box->rightArrow->realRect;
  // Centres the seven icon rows: a strip from 20 to 34 has its middle at 27, so the icon fills 24
  // to 30 and the rows outside it are blank.
  const int iconTop = (strip.top + strip.bottom) / 2 - 3;
  static const char* kIcon[7] = {"X....", "XX...", "XXX..", "XXXX.", "XXX..", "XX...", "X...."};
  std::string arrow;
  for (int y = strip.top; y <= strip.bottom; ++y) {
    const int row = y - iconTop;
    arrow += row >= 0 && row < 7 ? kIcon[row] : ".....";
    arrow += '\n';
  }
  EXPECT_EQ(Picture(screen, strip), arrow);
  // One blank column, strip.left - 1, lies between the last client column and the arrow; the
  // narrow rectangle below reads just that column.
  EXPECT_EQ(box->clientRect.right, strip.left - 2);
  const UiRect gap = UiRect::Of(strip.left - 1, strip.top, strip.left - 1, strip.bottom);
  std::string empty;
  for (int y = strip.top; y <= strip.bottom; ++y) empty += ".\n";
  EXPECT_EQ(Picture(screen, gap), empty);
}
