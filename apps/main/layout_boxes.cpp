// The box model: items, control cells, rows and columns, and the field panels' row layout.
#include "apps/main/layout_boxes.h"

#include <algorithm>

#include "ui/ui_font.h"
#include "ui/ui_object.h"

namespace {

// Lays controls out by nested boxes: each box has a current rect, and applying the outermost one
// works inwards. A group sizes its children, places them, then applies each child, so a nested row
// shares out its width after the column has given it its place. At the leaves, control items align
// their object's rect in the cell they were given and move the object there. The field panels'
// layout builds such a tree from its rows, applies it once and lets it go.
constexpr uint8_t kFramedGroupType = 164;

// Moves r by (dx, dy) without changing its size.
UiRect Moved(const UiRect& r, int dx, int dy) {
  UiRect out = r;
  out.Offset(dx, dy);
  return out;
}

int AlignedStart(int cellStart, int cellEnd, int start, int end, int mode) {
  switch (mode) {
    case kLayoutEnd: return start + (cellEnd - end);
    // With a cell of 10 to 29 and an item 8 wide this gives 10 + (20 - 8) / 2 = 16. An item wider
    // than its cell starts before it.
    case kLayoutCentre: return cellStart + ((cellEnd - cellStart + 1) - (end - start + 1)) / 2;
    default: return cellStart;
  }
}

}  // namespace

// --- LayoutItem ----------------------------------------------------------------

void LayoutItem::Reset() {
  current_ = requested_;
  // The mask also clears the fixed flag (0x10), so the item counts as flexible until SetFixed is
  // called again.
  alignment_ &= kLayoutOwnerBits;
  spacing_ = 4;
}

UiRect LayoutItem::AlignRect(const UiRect& cell, const UiRect& r, int horizontal, int vertical) {
  const int left = AlignedStart(cell.left, cell.right, r.left, r.right, horizontal);
  const int top = AlignedStart(cell.top, cell.bottom, r.top, r.bottom, vertical);
  return Moved(r, left - r.left, top - r.top);
}

// --- LayoutControlItem -----------------------------------------------------------

LayoutControlItem::LayoutControlItem(UiObject* object)
    : LayoutItem(object ? object->realRect : UiRect()), object_(object) {}

LayoutControlItem::LayoutControlItem(uint8_t spacing, const UiRect& rect) : LayoutItem(rect) { SetSpacing(spacing); }

void LayoutControlItem::Apply() {
  if (!object_) return;
  // The object's present size is used, not the cell's: a cell that was widened or narrowed changes
  // where the object stands, not how large it is.
  object_->Resize(AlignRect(Current(), object_->realRect, Horizontal(), Vertical()));
}

// --- LayoutGroup -----------------------------------------------------------------

LayoutGroup::LayoutGroup(uint8_t spacing) { SetSpacing(spacing); }

LayoutGroup::LayoutGroup(const UiRect& rect, uint8_t spacing) : LayoutItem(rect) { SetSpacing(spacing); }

LayoutGroup::~LayoutGroup() = default;

void LayoutGroup::Apply() {
  // Measure must come first, because Arrange places each child after the width or height of the
  // one before it.
  Measure();
  Arrange();
  for (auto& child : children_) child->Apply();
}

void LayoutGroup::Append(LayoutItem* child) {
  if (child) children_.emplace_back(child);
}

void LayoutGroup::DeleteChildren() { children_.clear(); }

bool LayoutGroup::ChildrenBounds(UiRect* out) const {
  if (children_.empty()) return false;
  UiRect r = children_.front()->Current();
  r.UnionWith(children_.back()->Current());
  *out = r;
  return true;
}

// --- LayoutRow ---------------------------------------------------------------------

void LayoutRow::Measure() {
  int64_t fixed = 0, flexible = 0;
  for (auto& child : children_) (child->IsFixed() ? fixed : flexible) += child->Current().Width();
  const int64_t count = static_cast<int64_t>(children_.size());
  // Spacing is counted before, between and after the children: a row 100 wide with three children,
  // 20 of it fixed, and spacing 4 has 100 - 20 - 16 = 64 free. An overfull row counts as having
  // none.
  const int64_t free = std::max<int64_t>(0, Current().Width() - fixed - Spacing() * (count + 1));
  // Without flexible width there is nothing to share out.
  if (flexible <= 0) return;
  for (auto& child : children_) {
    if (child->IsFixed()) continue;
    UiRect r = child->Current();
    r.right = UiClamp16(r.left + r.Width() * free / flexible);
    child->SetCurrent(r);
  }
}

void LayoutRow::Arrange() {
  const UiRect box = Current();
  int x = box.left + Spacing();
  for (auto& child : children_) {
    const UiRect r = child->Current();
    const UiRect placed = Moved(r, x - r.left, box.top - r.top);
    child->SetCurrent(placed);
    // Children that overflow the row start at its right edge at the latest: with the edge at 100,
    // a child ending at 98 puts the next one at 100, not 102.
    x = std::min<int>(placed.right + Spacing(), box.right);
  }
}

// --- LayoutColumn ------------------------------------------------------------------

void LayoutColumn::Arrange() {
  const UiRect box = Current();
  int y = box.top + Spacing();
  for (auto& child : children_) {
    const UiRect r = child->Current();
    const UiRect placed = Moved(r, box.left - r.left, y - r.top);
    child->SetCurrent(placed);
    y = std::min<int>(placed.bottom + Spacing(), box.bottom);
  }
}

UiRect LayoutPreferredRect(const UiObject* object) {
  if (!object) return UiRect();
  UiRect r = object->realRect;
  if (object->type == kFramedGroupType) r.bottom = UiClamp16(r.top + 2 * UiFontHeight(7));
  return r;
}

// --- the field panels' rows ----------------------------------------------------------

void FieldBoxRowLayout::Layout(const UiRect& frame) {
  // The labels before fields make one column as wide as the widest of them, so that the fields
  // line up; a row whose field would then run past the frame shares its room out as before.
  constexpr int kSpacing = 4;
  int labels = 0;
  for (const auto& cells : rows_)
    if (cells.size() == 2) labels = std::max<int>(labels, cells[0].object->realRect.Width());
  LayoutColumn column(frame);
  for (const auto& cells : rows_) {
    if (cells.empty()) continue;
    int height = 1;
    for (const Cell& cell : cells) height = std::max<int>(height, cell.object->realRect.Height());
    // The row is made at the top of the frame with the height of its tallest cell; the column's
    // Arrange moves it down to its place.
    auto* row = new LayoutRow(UiRect::Of(frame.left, frame.top, frame.right, frame.top + height - 1), kSpacing);
    // Three spacings, the label column and the field must fit: in a frame of 0 to 149 with labels
    // 40 wide, a field of 90 ends at 12 + 40 + 90 - 1 = 141 and is aligned, one of 100 would end
    // at 151 and is not.
    const bool aligned = cells.size() == 2 && frame.left + 3 * kSpacing + labels + cells[1].object->realRect.Width() - 1 <=
                                                   frame.right;
    for (const Cell& cell : cells) {
      auto* item = new LayoutControlItem(cell.object);
      item->SetFixed(aligned || (cell.flags & kCellFlag) != 0);
      if (aligned && &cell == &cells[0]) {
        UiRect r = item->Current();
        // The cell is widened, not the label itself; the field after it then starts at the same x
        // in every aligned row.
        r.right = UiClamp16(r.left + labels - 1);
        item->SetCurrent(r);
      }
      row->Append(item);
    }
    column.Append(row);
  }
  // The controls are moved here, while the tree exists. The column owns its rows and they own
  // their items, so all of these go with it on return; the controls are not owned and stay.
  column.Apply();
}

FieldRowLayout* MakeFieldBoxRowLayout() { return new FieldBoxRowLayout; }
