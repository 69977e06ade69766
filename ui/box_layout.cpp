// Box row and column layout.
#include "ui/box_layout.h"

#include <algorithm>

namespace {

LayoutBox* BoxAt(const PtrArray& list, int32_t i) { return static_cast<LayoutBox*>(list.At(i)); }

// The largest value of measure over the list and the first index holding it.
template <typename Measure>
int32_t Largest(const PtrArray& list, int32_t* index, Measure measure) {
  int32_t best = 0, at = -1;
  for (int32_t i = 0; i < list.Count(); ++i) {
    // The first box is taken whatever its value, even a negative one, and the strict > keeps the
    // earliest of equals: widths 5, 9, 9 give 9 at index 1.
    const int32_t v = measure(*BoxAt(list, i));
    if (at < 0 || v > best) best = v, at = i;
  }
  if (index) *index = at;
  return at < 0 ? 0 : best;
}

}  // namespace

void LayoutBox::MoveBy(UiPoint offset) { rect.OffsetClamped(offset.x, offset.y); }

void LayoutBox::MoveTopLeftTo(int32_t x, int32_t y) {
  // Goes through the virtual MoveBy, so placing a BoxGroup carries its members along.
  MoveBy(UiPoint{UiClamp16(x - rect.left), UiClamp16(y - rect.top)});
}

BoxGroup::BoxGroup(const PtrArray& members) {
  members_.Copy(members);
  for (int32_t i = 0; i < members_.Count(); ++i) {
    const UiRect& r = BoxAt(members_, i)->rect;
    if (i == 0) {
      // The first member replaces the default rectangle, which would otherwise count in the union.
      rect = r;
    } else {
      rect.UnionWith(r);
    }
  }
}

void BoxGroup::MoveBy(UiPoint offset) {
  LayoutBox::MoveBy(offset);
  // Runs each member's own virtual MoveBy, so nested groups pass the offset further down; a box
  // listed twice moves twice.
  for (int32_t i = 0; i < members_.Count(); ++i) BoxAt(members_, i)->MoveBy(offset);
}

int32_t BoxWidest(const PtrArray& list, int32_t* index) {
  return Largest(list, index, [](const LayoutBox& b) { return b.Width(); });
}

int32_t BoxMaxAscent(const PtrArray& list, int32_t* index) {
  return Largest(list, index, [](const LayoutBox& b) { return b.Ascent(); });
}

int32_t BoxMaxDescent(const PtrArray& list, int32_t* index) {
  return Largest(list, index, [](const LayoutBox& b) { return static_cast<int32_t>(b.Descent()); });
}

BaselineBox BoxLayoutRowOnBaseline(const PtrArray& list, UiPoint origin) {
  const int32_t ascent = BoxMaxAscent(list);
  int32_t x = origin.x;
  for (int32_t i = 0; i < list.Count(); ++i) {
    LayoutBox* box = BoxAt(list, i);
    const int32_t width = box->Width();
    // Lowers each box by the ascent it lacks. From y 100, boxes with ascent and descent 10/2 and
    // 6/4 get the tops 100 and 104, so both baselines are at 110, and the row ends at 114, taller
    // than either box.
    box->MoveTopLeftTo(x, origin.y + ascent - box->Ascent());
    x += width;
  }
  const int32_t descent = BoxMaxDescent(list);
  return BaselineBox(UiRect::Of(origin.x, origin.y, UiClamp16(x), UiClamp16(origin.y + ascent + descent)),
                     UiClamp16(descent));
}

LayoutBox BoxColumnBounds(const PtrArray& list, UiPoint origin) {
  if (list.Count() == 0) return LayoutBox(UiRect::Of(origin.x, origin.y, origin.x, origin.y));
  // Takes the list to run from top to bottom: boxes between the first and the last do not count,
  // even where they reach further.
  const int32_t height = BoxAt(list, list.Count() - 1)->rect.bottom - BoxAt(list, 0)->rect.top;
  return LayoutBox(UiRect::Of(origin.x, origin.y, UiClamp16(origin.x + BoxWidest(list)), UiClamp16(origin.y + height)));
}

LayoutBox BoxLayoutColumn(const PtrArray& list, UiPoint origin, int alignment, bool stack) {
  const int32_t widest = alignment != kBoxAlignLeft ? BoxWidest(list) : 0;
  int32_t y = origin.y;
  for (int32_t i = 0; i < list.Count(); ++i) {
    LayoutBox* box = BoxAt(list, i);
    int32_t x = origin.x;
    if (alignment == kBoxAlignRight) x += widest - box->Width();
    // With a widest box of 40, one of 25 moves right by 15 / 2 = 7, which leaves the odd pixel on
    // its right. Values other than right and centre act as left.
    if (alignment == kBoxAlignCentre) x += (widest - box->Width()) / 2;
    const int32_t height = box->Height();
    box->MoveTopLeftTo(x, stack ? y : box->rect.top);
    y += height;
  }
  return BoxColumnBounds(list, origin);
}

// Negative sizes act as 0, also in columnCount, by which At steps from row to row: with 3 columns,
// row 2 column 1 is cell 7.
MatrixLayout::MatrixLayout(int32_t rows, int32_t columns)
    : cells(static_cast<size_t>(std::max(rows, 0)) * static_cast<size_t>(std::max(columns, 0))),
      rowValues(static_cast<size_t>(std::max(rows, 0))),
      columnValues(static_cast<size_t>(std::max(columns, 0))),
      columnCount(std::max(columns, 0)) {}
