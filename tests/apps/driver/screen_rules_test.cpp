// The screen rules themselves: what each one finds, and what it lets pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/driver/driver_test.h"
#include "apps/driver/layout_check.h"
#include "apps/driver/screen_rules.h"
#include "math2d/edit/math_edit_box.h"
#include "math2d/edit/math_edit_control.h"
#include "ui/app_frame.h"
#include "ui/app_window.h"
#include "ui/list_box.h"
#include "ui/ui_font.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

namespace { inline namespace TLX_UNITY_ID {

// A pixel a step left behind in Main's window is found, named by the window, and left on the
// screen for the failure's picture; the busy indicator's corner is the frame's own.
TEST_F(AppDriverTest, APixelLeftBehindIsFoundWhereItLies) {
  ASSERT_TRUE(Script("open\t203\n"));
  AppWindow* main = driver.Frame()->FindWindowByNumber(203);
  ASSERT_NE(main, nullptr);
  UiScreen* s = UiGetScreen();
  ASSERT_TRUE(ScreenRulesCheck().empty());
  const UiRect corner = UiScreen::BusyIndicatorRect();
  s->SetPixel(corner.left + 1, corner.bottom, 1, kUiXor);
  EXPECT_TRUE(ScreenRulesCheck().empty());
  const int x = (main->clientRect.left + main->clientRect.right) / 2, y = (main->clientRect.top + main->clientRect.bottom) / 2;
  const int was = s->GetPixel(x, y);
  s->SetPixel(x, y, 1, kUiXor);
  const std::vector<ScreenFault> faults = ScreenRulesCheck();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_STREQ(faults[0].rule, "redraw");
  EXPECT_EQ(faults[0].where, "window 203");
  EXPECT_NE(faults[0].text.find("in 1 pixels"), std::string::npos) << faults[0].text;
  EXPECT_NE(s->GetPixel(x, y), was);
  s->SetPixel(x, y, 1, kUiXor);
  s->SetPixel(corner.left + 1, corner.bottom, 1, kUiXor);
}

// Controls side by side may share a border line; more is an overlap, in a dialog as anywhere,
// and a dialog's control reaches no further than the dialog.
TEST(LayoutRulesTest, ControlsShareABorderAtMostAndStayInTheirDialog) {
  struct Case {
    const char* name;
    UiRect second;
    size_t faults;
  };
  const Case cases[] = {
      {"apart", UiRect::Of(40, 10, 60, 20), 0},
      {"sharing the right border", UiRect::Of(30, 10, 50, 20), 0},
      {"sharing a corner", UiRect::Of(30, 20, 50, 30), 0},
      {"two columns over", UiRect::Of(29, 12, 50, 18), 1},
      {"two rows into", UiRect::Of(12, 19, 28, 30), 1},
      {"inside", UiRect::Of(12, 12, 20, 18), 1},
      {"past the dialog", UiRect::Of(90, 10, 110, 20), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UiObject dialog(UiRect::Of(0, 0, 99, 99));
    dialog.status |= kUiVisible;
    UiObject first(UiRect::Of(10, 10, 30, 20)), second(c.second);
    for (UiObject* o : {&first, &second}) {
      o->status |= kUiVisible;
      o->parent = &dialog;
    }
    dialog.firstChild = &first;
    first.next = &second;
    const std::vector<LayoutFault> faults = LayoutFaults(&dialog);
    EXPECT_EQ(faults.size(), c.faults) << (faults.empty() ? "" : faults[0].text);
    dialog.firstChild = first.next = nullptr;
    first.parent = second.parent = nullptr;
  }
}

// A math edit window scrolls by moving the control sized by its expression, which may then
// reach past the dialog, clipped by the window; the window itself stays inside the dialog.
TEST_F(AppDriverTest, AMathEditWindowsControlMovesPastTheDialogTheWindowDoesNot) {
  for (const bool windowInside : {true, false}) {
    SCOPED_TRACE(windowInside ? "window inside" : "window past the dialog");
    UiObject dialog(UiRect::Of(0, 0, 99, 99));
    dialog.status |= kUiVisible;
    MathEditWindow window(UiRect::Of(10, 10, windowInside ? 90 : 110, 23), 0, 2254, false, 0);
    window.status |= kUiVisible;
    window.parent = &dialog;
    dialog.firstChild = &window;
    ASSERT_NE(window.control, nullptr);
    window.control->status |= kUiVisible;
    // Scrolled to a caret far right: the control's left edge is well left of the dialog's.
    window.control->realRect = window.control->clipRect = UiRect::Of(-40, 10, 200, 23);
    window.control->clipRect.IntersectWith(window.clientRect);
    const std::vector<LayoutFault> faults = LayoutFaults(&dialog);
    ASSERT_EQ(faults.size(), windowInside ? 0u : 1u) << (faults.empty() ? "" : faults[0].text);
    if (!windowInside) {
      EXPECT_EQ(faults[0].object, &window) << faults[0].text;
    }
    dialog.firstChild = nullptr;
    window.parent = nullptr;
  }
}

// An open combo box lies over the controls below it until it folds, as an open menu does; a
// folded one keeps apart from them like any control.
TEST_F(AppDriverTest, AnOpenComboBoxLiesOverItsNeighbours) {
  static const char* const kTexts[] = {"one", "two", nullptr};
  const ArrayListSource items(kTexts);
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "folded");
    UiObject window(UiRect::Of(0, 0, 99, 99));
    window.status |= kUiVisible;
    // Folded, the box is its value's row; open, the list reaches down over the key.
    UiComboBox combo(UiRect::Of(10, 10, 50, open ? 60 : 10 + UiComboBox::kClosedHeight - 1), 7, &items);
    ASSERT_EQ(combo.IsOpen(), open);
    UiObject key(UiRect::Of(10, open ? 30 : 15, 50, 40));
    for (UiObject* o : {static_cast<UiObject*>(&combo), &key}) {
      o->status |= kUiVisible;
      o->parent = &window;
    }
    window.firstChild = &combo;
    combo.next = &key;
    EXPECT_EQ(LayoutFaults(&window).size(), open ? 0u : 1u);
    window.firstChild = combo.next = nullptr;
    combo.parent = key.parent = nullptr;
  }
}

// A text "Ink" on white at the top left of its object; after it, the object may invert its
// whole rectangle or strike its text through, as a selection or a disabled entry is drawn.
class InkLabel : public UiObject {
 public:
  enum Own { kNothing, kInverts, kStrikes };
  InkLabel(const UiRect& rect, Own own) : UiObject(rect), own_(own) {}
  void Draw() override {
    UiScreen* s = UiGetScreen();
    if (!(status & kUiVisible) || !s) return;
    s->BeginDraw(this);
    s->Rectangle(this, realRect, Brush{0, 0, Brush::kFill}, 0, kUiReplace);
    s->DrawText(this, UiPoint{realRect.left, realRect.top}, "Ink", UiTextColours{}, nullptr, -1);
    if (own_ == kInverts) s->Rectangle(this, realRect, Brush{1, 1, Brush::kFill}, 0, kUiXor);
    if (own_ == kStrikes) {
      const int y = realRect.top + UiGetDefaultFont()->height / 2;
      s->Line(this, realRect.left, y, realRect.left + UiMeasureText("Ink", nullptr, -1), y, Brush{1, 0, 0}, 1, kUiReplace);
    }
    s->EndDraw();
  }

 private:
  Own own_;
};

// A black block.
class InkBlock : public UiObject {
 public:
  using UiObject::UiObject;
  void Draw() override {
    UiScreen* s = UiGetScreen();
    if (!(status & kUiVisible) || !s) return;
    s->BeginDraw(this);
    s->Rectangle(this, realRect, Brush{1, 1, Brush::kFill}, 0, kUiReplace);
    s->EndDraw();
  }
};

// Letters stay readable: a control drawn after another's text and over its ink covers it;
// paint over the paper round the letters, or the owner inverting or striking through its own
// text, does not.
TEST_F(AppDriverTest, AControlPaintingOverAnothersLettersIsFoundTheOwnersOwnPaintIsNot) {
  struct Case {
    const char* name;
    InkLabel::Own own;
    int blockLeft;  // the block's left edge from the label's; none when negative
    size_t covered;
  };
  const Case cases[] = {
      {"a block over the letters", InkLabel::kNothing, 4, 1},
      {"a block over the paper past the letters", InkLabel::kNothing, 30, 0},
      {"the label inverting its own letters", InkLabel::kInverts, -1, 0},
      {"the label striking through its own letters", InkLabel::kStrikes, -1, 0},
      {"a block over letters their label struck through", InkLabel::kStrikes, 4, 1},
  };
  ASSERT_TRUE(Script("open\t203\n"));
  AppWindow* main = driver.Frame()->FindWindowByNumber(203);
  ASSERT_NE(main, nullptr);
  const int left = main->clientRect.left + 10, top = main->clientRect.top + 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* label = new InkLabel(UiRect::Of(left, top, left + 40, top + 12), c.own);
    main->Add(label, true);
    InkBlock* block = nullptr;
    if (c.blockLeft >= 0) {
      block = new InkBlock(UiRect::Of(left + c.blockLeft, top, left + c.blockLeft + 8, top + 12));
      main->Add(block, true);
    }
    std::vector<ScreenFault> ink;
    for (ScreenFault& f : ScreenRulesCheck())
      if (f.rule == std::string("ink")) ink.push_back(std::move(f));
    ASSERT_EQ(ink.size(), c.covered) << (ink.empty() ? "" : ink[0].text);
    if (c.covered) {
      EXPECT_EQ(ink[0].where, "window 203");
      EXPECT_NE(ink[0].text.find("paints over the letters of \"Ink\""), std::string::npos) << ink[0].text;
    }
    for (UiObject* o : {static_cast<UiObject*>(block), static_cast<UiObject*>(label)})
      if (o) main->DestroyChild(o, true);
  }
}

}}  // namespace
