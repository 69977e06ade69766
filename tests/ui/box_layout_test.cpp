// Box row and column layout: rows on a common baseline, columns aligned or
// stacked, groups that move their members, and the measures of a list.
#include "ui/box_layout.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {
inline namespace TLX_UNITY_ID {

// A list of the boxes' addresses.
void Fill(PtrArray* list, std::initializer_list<LayoutBox*> boxes) {
  for (LayoutBox* b : boxes) list->Add(b);
}

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(BoxLayoutTest, BoxesOnABaselineRow) {
  // Placed anywhere before: the row moves them.
  BaselineBox tall(UiRect::Of(50, 50, 60, 62), 4), flat(UiRect::Of(-3, 7, 4, 15), 0);
  PtrArray list;
  Fill(&list, {&tall, &flat});
  const BaselineBox row = BoxLayoutRowOnBaseline(list, UiPoint{10, 20});
  // Both ascents are 8: one baseline 8 pixels below the origin.
  EXPECT_EQ(tall.rect.bottom - tall.Descent(), 28);
  EXPECT_EQ(flat.rect.bottom - flat.Descent(), 28);
  EXPECT_EQ(tall.rect, UiRect::Of(10, 20, 20, 32));
  EXPECT_EQ(flat.rect, UiRect::Of(20, 20, 27, 28));
  EXPECT_EQ(row.rect, UiRect::Of(10, 20, 27, 32));
  EXPECT_EQ(row.Height(), 12);
  EXPECT_EQ(row.Descent(), 4);
  // A raised box (negative descent) sits above the baseline.
  BaselineBox base(UiRect::Of(0, 0, 6, 10), 2), raised(UiRect::Of(0, 0, 3, 4), -5);
  PtrArray second;
  Fill(&second, {&base, &raised});
  const BaselineBox r2 = BoxLayoutRowOnBaseline(second, UiPoint{0, 0});
  EXPECT_EQ(raised.rect.bottom, 9 - 5);  // the raised box sets the ascent: 9
  EXPECT_EQ(r2.Height(), 9 + 2);
}

TEST(BoxLayoutTest, MeasuresOfAList) {
  BaselineBox a(UiRect::Of(0, 0, 5, 10), 3), b(UiRect::Of(0, 0, 9, 4), 0), c(UiRect::Of(0, 0, 9, 12), 3);
  PtrArray list;
  Fill(&list, {&a, &b, &c});
  int32_t index = -2;
  EXPECT_EQ(BoxWidest(list, &index), 9);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(BoxMaxAscent(list, &index), 9);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(BoxMaxDescent(list, &index), 3);
  EXPECT_EQ(index, 0);
  PtrArray empty;
  EXPECT_EQ(BoxWidest(empty, &index), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(BoxLayoutRowOnBaseline(empty, UiPoint{3, 4}).rect, UiRect::Of(3, 4, 3, 4));
  EXPECT_EQ(BoxColumnBounds(empty, UiPoint{3, 4}).rect, UiRect::Of(3, 4, 3, 4));
}

TEST(BoxLayoutTest, ColumnsAlignedAndStacked) {
  for (int alignment : {kBoxAlignLeft, kBoxAlignRight, kBoxAlignCentre}) {
    LayoutBox wide(UiRect::Of(0, 0, 10, 5)), narrow(UiRect::Of(3, 30, 5, 37));
    PtrArray list;
    Fill(&list, {&wide, &narrow});
    const LayoutBox stacked = BoxLayoutColumn(list, UiPoint{100, 50}, alignment, true);
    EXPECT_EQ(wide.rect, UiRect::Of(100, 50, 110, 55));
    const int x = alignment == kBoxAlignLeft ? 100 : alignment == kBoxAlignRight ? 108 : 104;
    EXPECT_EQ(narrow.rect, UiRect::Of(x, 55, x + 2, 62)) << alignment;
    EXPECT_EQ(stacked.rect, UiRect::Of(100, 50, 110, 62));
  }
  // Without stacking each box keeps its y.
  LayoutBox top(UiRect::Of(7, 3, 9, 6)), below(UiRect::Of(-4, 20, 2, 25));
  PtrArray list;
  Fill(&list, {&top, &below});
  const LayoutBox kept = BoxLayoutColumn(list, UiPoint{0, 0}, kBoxAlignLeft, false);
  EXPECT_EQ(top.rect, UiRect::Of(0, 3, 2, 6));
  EXPECT_EQ(below.rect, UiRect::Of(0, 20, 6, 25));
  EXPECT_EQ(kept.rect, UiRect::Of(0, 0, 6, 22));
}

TEST(BoxLayoutTest, AGroupMovesItsMembers) {
  BaselineBox a(UiRect::Of(0, 0, 4, 4), 1), b(UiRect::Of(10, 2, 12, 9), 0);
  PtrArray members;
  Fill(&members, {&a, &b});
  BoxGroup group(members);
  EXPECT_EQ(group.rect, UiRect::Of(0, 0, 12, 9));
  EXPECT_EQ(group.Descent(), 0);
  group.MoveBy(UiPoint{5, -2});
  EXPECT_EQ(group.rect, UiRect::Of(5, -2, 17, 7));
  EXPECT_EQ(a.rect, UiRect::Of(5, -2, 9, 2));
  EXPECT_EQ(b.rect, UiRect::Of(15, 0, 17, 7));
  // A group in a column moves with it.
  LayoutBox over(UiRect::Of(0, 0, 20, 3));
  PtrArray column;
  Fill(&column, {&over, &group});
  BoxLayoutColumn(column, UiPoint{0, 0}, kBoxAlignCentre, true);
  EXPECT_EQ(group.rect, UiRect::Of(4, 3, 16, 12));
  EXPECT_EQ(a.rect, UiRect::Of(4, 3, 8, 7));
}

TEST(BoxLayoutTest, AMatrixLayoutHasACellForEachPlace) {
  MatrixLayout layout(2, 3);
  EXPECT_EQ(layout.cells.size(), 6u);
  EXPECT_EQ(layout.rowValues.size(), 2u);
  EXPECT_EQ(layout.columnValues.size(), 3u);
  EXPECT_EQ(layout.columnCount, 3);
  layout.At(1, 2).box = UiRect::Of(1, 2, 3, 4);
  EXPECT_EQ(layout.cells[5].box, UiRect::Of(1, 2, 3, 4));
  EXPECT_EQ(layout.cells[5].word, 0);
  MatrixLayout none(-1, 4);
  EXPECT_TRUE(none.cells.empty());
}
