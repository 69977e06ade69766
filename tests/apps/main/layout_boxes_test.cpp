// The box model: alignment in a cell, rows that share their free room, columns, and the
// field panels laid out through it.
#include "apps/main/layout_boxes.h"

#include <gtest/gtest.h>

#include <memory>

#include "apps/app_window_fixture.h"
#include "apps/main/main_install.h"
#include "ui/field_panel.h"
#include "ui/ui_font.h"
#include "ui/value_fields.h"

namespace { inline namespace TLX_UNITY_ID {

// Places controls and bare rectangles through layout items, rows and columns and checks the exact
// pixels they end up with. The first tests apply boxes built by hand. The last two call
// AppMainInstall, build a FieldDialog and read back where its panel put labels and fields. A box
// only computes positions when Apply runs, so each test appends its children first, then applies,
// then reads Current. The row layout factory outlives a single test, so TearDown clears it.
class LayoutBoxesTest : public AppWindowTest {
 protected:
  void TearDown() override {
    // Cleared before the base class tears down, so that a factory set during one test is not used
    // by the next.
    FieldSetRowLayoutFactory(nullptr);
    AppWindowTest::TearDown();
  }
};

// Edges are inclusive, hence the - 1: Sized(10, 0, 100, 30) covers columns 10 to 109 and rows 0 to
// 29.
UiRect Sized(int left, int top, int width, int height) {
  return UiRect::Of(left, top, left + width - 1, top + height - 1);
}

TEST_F(LayoutBoxesTest, ACentredControlLandsInTheMiddleOfItsCellWhereverItWas) {
  // The starts include one left of the screen's origin. None may matter, since the result depends
  // on the cell and the control's size alone: 10 + (100 - 20) / 2 = 50.
  for (int start : {0, 37, 140, -30}) {
    UiObject control(Sized(start, 5, 20, 8));
    LayoutControlItem item(&control);
    item.SetCurrent(Sized(10, 0, 100, 30));
    // One value packs the modes of both axes, the second shifted up by two bits. Here both are
    // centred.
    item.SetAlignment(kLayoutCentre | kLayoutCentre << 2);
    item.Apply();
    EXPECT_EQ(control.realRect.left, 50) << start;
    EXPECT_EQ(control.realRect.Width(), 20);
    EXPECT_EQ(control.realRect.top, 11) << "(30 - 8) / 2 below the cell's top";
  }
}

TEST_F(LayoutBoxesTest, AlignmentModes) {
  const UiRect cell = Sized(10, 20, 100, 50);
  const UiRect r = Sized(0, 0, 21, 10);
  EXPECT_EQ(LayoutItem::AlignRect(cell, r, kLayoutStart, kLayoutStart), Sized(10, 20, 21, 10));
  // The far edges meet: 10 + 100 - 21 = 89 across and 20 + 50 - 10 = 60 down.
  EXPECT_EQ(LayoutItem::AlignRect(cell, r, kLayoutEnd, kLayoutEnd), Sized(89, 60, 21, 10));
  EXPECT_EQ(LayoutItem::AlignRect(cell, r, kLayoutCentre, kLayoutCentre), Sized(49, 40, 21, 10))
      << "(100 - 21) / 2 truncates";
  // A rectangle wider than its cell is still centred, not clamped: it runs from 0 to 119 and
  // sticks out of the cell's 10 to 109 by ten pixels on each side.
  const UiRect wide = Sized(0, 0, 120, 10);
  EXPECT_EQ(LayoutItem::AlignRect(cell, wide, kLayoutCentre, kLayoutStart).left, 0) << "(100 - 120) / 2 = -10";
}

TEST_F(LayoutBoxesTest, FlexibleChildrenShareTheRowsFreeRoom) {
  LayoutRow row(Sized(0, 0, 100, 20), 4);
  // In a flexible child the requested width is a weight, and the requested position is dropped:
  // this one asks for 50, 50 and lands at 4, 0.
  row.Append(new LayoutControlItem(4, Sized(50, 50, 10, 5)));
  row.Append(new LayoutControlItem(4, Sized(0, 0, 30, 5)));
  row.Apply();
  const UiRect a = row.Child(0)->Current(), b = row.Child(1)->Current();
  // Three gaps of 4 leave 88, of which 88 * 10 / 40 = 22 goes here and 66 to the other. The share
  // is added to the left edge, so with inclusive edges the first child covers 4 to 26 and the
  // second 30 to 96.
  EXPECT_EQ(a.right, a.left + 22) << "free room 100 - 12 = 88, 10 of 40";
  EXPECT_EQ(b.right, b.left + 66) << "30 of 40";
  EXPECT_EQ(a.left, 4);
  EXPECT_EQ(a.top, 0);
  EXPECT_EQ(b.left, a.right + 4);
  UiRect bounds;
  ASSERT_TRUE(row.ChildrenBounds(&bounds));
  EXPECT_EQ(bounds, UiRect::Of(a.left, a.top, b.right, b.bottom));
  LayoutRow empty(4);
  // With no children there is nothing to enclose, and the result says so; the rectangle must not
  // be used then.
  EXPECT_FALSE(empty.ChildrenBounds(&bounds));
}

TEST_F(LayoutBoxesTest, FixedChildrenKeepTheirWidthAndLeaveNoRoom) {
  LayoutRow row(Sized(0, 0, 100, 20), 4);
  // The fixed 88 and three gaps of 4 use up the whole 100, so the flexible child's share is 0 and
  // its right edge equals its left.
  auto* fixed = new LayoutControlItem(4, Sized(0, 0, 88, 5));
  fixed->SetFixed(true);
  row.Append(fixed);
  row.Append(new LayoutControlItem(4, Sized(0, 0, 30, 5)));
  row.Apply();
  EXPECT_EQ(row.Child(0)->Current().Width(), 88);
  const UiRect flexible = row.Child(1)->Current();
  EXPECT_EQ(flexible.right, flexible.left) << "free room 0: one pixel wide";
}

TEST_F(LayoutBoxesTest, TheCursorNeverPassesTheBoxsRightEdge) {
  // The row ends at 59. The first two children start at 14 and 47; the third would start at 80 and
  // is held at 59, as is the fourth.
  LayoutRow row(Sized(10, 0, 50, 20), 4);
  for (int i = 0; i < 4; ++i) {
    auto* item = new LayoutControlItem(4, Sized(0, 0, 30, 5));
    item->SetFixed(true);
    row.Append(item);
  }
  row.Apply();
  const int right = row.Current().right;
  for (int i = 0; i < 4; ++i) EXPECT_LE(row.Child(i)->Current().left, right) << i;
  EXPECT_EQ(row.Child(3)->Current().left, right) << "overflowing children pile up at the end";
  // The same rule downwards: the column ends at 39, the first two tops are 13 and 27, and the
  // next, due at 41, may not pass 39. Unlike a row, a column does not stretch children that are
  // not fixed.
  LayoutColumn column(Sized(0, 10, 50, 30), 3);
  for (int i = 0; i < 4; ++i) column.Append(new LayoutControlItem(3, Sized(0, 0, 10, 12)));
  column.Apply();
  EXPECT_EQ(column.Child(0)->Current().top, 13);
  EXPECT_EQ(column.Child(1)->Current().top, column.Child(0)->Current().bottom + 3);
  for (int i = 0; i < 4; ++i) EXPECT_LE(column.Child(i)->Current().top, column.Current().bottom) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(column.Child(i)->Current().Height(), 12) << "a column keeps sizes";
}

TEST_F(LayoutBoxesTest, RowsWithoutFlexibleWidthAndEmptyGroupsAreHarmless) {
  LayoutRow row(Sized(0, 0, 100, 20), 4);
  // Its width is 2 - 5 + 1 = -2, so the row has no positive sum of widths to divide its free room
  // by.
  row.Append(new LayoutControlItem(4, UiRect::Of(5, 5, 2, 5)));  // a rect turned inside out
  // A null child is ignored and not counted.
  row.Append(nullptr);
  row.Apply();
  EXPECT_EQ(row.ChildCount(), 1);
  LayoutColumn column(3);
  column.Apply();
  // A box can itself be a child. Appended children are handed over: the test never deletes them.
  column.Append(new LayoutRow(4));
  column.DeleteChildren();
  EXPECT_EQ(column.ChildCount(), 0);
}

TEST_F(LayoutBoxesTest, ResetAndPreferredRects) {
  LayoutItem item(Sized(1, 2, 3, 4));
  item.SetCurrent(Sized(9, 9, 9, 9));
  // Mixes the fixed flag and an alignment mode, which Reset clears, with the bits 0xE0, which it
  // must leave alone.
  item.SetAlignment(0xE0 | kLayoutFixed | kLayoutCentre);
  item.SetSpacing(9);
  item.Reset();
  EXPECT_EQ(item.Current(), item.Requested());
  EXPECT_EQ(item.Alignment(), 0xE0) << "the owner's bits stay";
  EXPECT_EQ(item.Spacing(), 4);
  UiObject group(Sized(0, 10, 50, 90));
  // For this type the preferred height comes from the font: the bottom lies two line heights of
  // font 7 below the top, whatever the object's own 90. The plain object below keeps its
  // rectangle.
  group.type = 164;
  EXPECT_EQ(LayoutPreferredRect(&group).bottom, 10 + 2 * UiFontHeight(7));
  UiObject plain(Sized(0, 10, 50, 90));
  EXPECT_EQ(LayoutPreferredRect(&plain), plain.realRect);
}

TEST_F(LayoutBoxesTest, AFieldDialogLaysItsRowsOutThroughTheBoxes) {
  // Has to come before the dialog is built, as the panel is expected to have the box layout from
  // the start.
  AppMainInstall();
  auto* dialog = new FieldDialog(UiRect::Of(10, 40, 149, 140), "Set", 0);
  UiGetObjectManager()->AddTopLevel(dialog, true);
  FieldPanel* panel = dialog->Panel();
  // Without this check the positions below could be tested against another row layout.
  ASSERT_NE(dynamic_cast<FieldBoxRowLayout*>(&panel->Rows()), nullptr);
  auto* first = new NumberField(60, "1", 0);
  auto* second = new NumberField(40, "2", 0);
  panel->AddRow("A", first, 0);
  panel->AddRow("Long label", second, 2);
  panel->Layout();
  const UiRect frame = panel->realRect;
  // Rows from the top plus 3, each below the last plus 3; cells from the left plus 4.
  EXPECT_EQ(first->realRect.top, frame.top + 3);
  EXPECT_GE(second->realRect.top, first->realRect.bottom + 3);
  UiObject* labelA = nullptr;
  // AddRow does not hand the label back, so it is looked up among the panel's children by its type
  // and the top of the first row.
  for (UiObject* c = panel->firstChild; c; c = c->next)
    if (c->type == 17 && c->realRect.top == frame.top + 3) labelA = c;
  ASSERT_NE(labelA, nullptr);
  EXPECT_EQ(labelA->realRect.left, frame.left + 4);
  // The label of the first row is flexible: its cell takes a share of the free room, so the
  // field starts further right than the label's own width.
  EXPECT_GT(first->realRect.left, labelA->realRect.right + 4);
  EXPECT_EQ(first->realRect.left, second->realRect.left) << "the fields line up right of the longest label";
  EXPECT_EQ(first->realRect.Width(), 60) << "controls keep their size";
  panel->Layout();
  EXPECT_EQ(first->realRect.top, frame.top + 3) << "a second layout gives the same places";
  // Taken off the manager before it is deleted, so that the manager is not left with a pointer to
  // a dead dialog.
  UiGetObjectManager()->Remove(dialog, false);
  delete dialog;
}

TEST_F(LayoutBoxesTest, AFieldTooWideForTheLabelColumnStaysInItsPanel) {
  AppMainInstall();
  auto* dialog = new FieldDialog(UiRect::Of(10, 40, 149, 140), "Set", 0);
  UiGetObjectManager()->AddTopLevel(dialog, true);
  FieldPanel* panel = dialog->Panel();
  auto* narrow = new NumberField(30, "1", 0);
  panel->AddRow("A much longer label", narrow, 0);
  // Only 30 pixels remain beside this field. Lined up with the first row's field, right of the
  // long label, it could run past the panel, so it has to start further left while keeping its
  // width.
  const int wide = panel->realRect.Width() - 30;
  auto* field = new NumberField(wide, "2", 0);
  panel->AddRow("B", field, 0);
  panel->Layout();
  EXPECT_LE(field->realRect.right, panel->realRect.right) << "past the panel's edge";
  EXPECT_EQ(field->realRect.Width(), wide);
  UiGetObjectManager()->Remove(dialog, false);
  delete dialog;
}

}}  // namespace
