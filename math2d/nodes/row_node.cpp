/*
 * Keeps a list of nodes as one line of items and translates between row indices and places inside
 * children. LocateItem turns a row index into a child and an offset, and ToRowPosition goes the
 * other way; caret, drawing and hit testing find the child this way and let it answer. After a
 * change, Normalize recounts, lifts the position, splices nested rows and merges texts, and the
 * node it returns may replace the row. Layout runs in two steps: MeasureInto sets sizes, then
 * MoveTo places the children on a common baseline. Saving writes the list as a binary tree of
 * pairs.
 */
#include "math2d/nodes/row_node.h"

#include <algorithm>

#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/text_node.h"
#include "ui/data_stream.h"

namespace {

// Saturates instead of wrapping: 40000 becomes 32767.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

// Null does not count as empty text, so MergeTexts tests for it separately.
bool IsEmptyText(const MathNode* n) { return n && n->Kind() == kNodeKindText && n->itemCount < 1; }

}  // namespace

// --- iterators ------------------------------------------------------------------

bool RowIterator::operator==(const RowIterator& other) const {
  const bool valid = IsValid(), otherValid = other.IsValid();
  if (valid != otherValid) return false;
  // Compares the nodes, not the indices: two places holding the same node are equal.
  return !valid || Get() == other.Get();
}

// The iterator keeps its index and so stands on the following element afterwards. The row's
// itemCount is not updated here; RecountItems does that.
void RowIterator::RemoveHere() {
  if (IsValid()) array->RemoveAt(index);
}

RowRangeWalker::RowRangeWalker(RowNode* row, int16_t from, int16_t to) {
  int16_t offset = 0;
  place = row->LocateItem(from, &offset, false);
  // A reversed range counts as an empty one at from.
  Enter(offset, std::max(0, to - from));
}

void RowRangeWalker::Enter(int32_t offset, int32_t items) {
  const MathNode* child = place.Get();
  const int32_t n = child ? child->itemCount : 0;
  // Cuts the part off at the child's end. For a child of 3 items, offset 1 and 4 items to cover,
  // the part is 1 to 3 and 2 items remain. The max keeps to from falling below from.
  const int32_t end = offset + items <= n ? offset + items : std::max(n, offset);
  from = static_cast<int16_t>(offset);
  to = static_cast<int16_t>(end);
  remaining = static_cast<int16_t>(offset + items - end);
}

void RowRangeWalker::Next() {
  // Only the first part may be empty; from now on Valid needs from < to.
  first_ = false;
  if (remaining <= 0) {
    // Without an array the place is invalid, which ends the walk.
    place.array = nullptr;
    return;
  }
  // A child of no items (left in a row that is not normalised) holds none
  // of the range: the walk goes past it.
  do {
    ++place.index;
  } while (place.IsValid() && place.Get() && place.Get()->itemCount == 0);
  Enter(0, remaining);
}

// --- construction -----------------------------------------------------------------

RowNode::RowNode(const NodeRef& first, const NodeRef& second, NodePosition* position) {
  // Index -1 appends, so the order is first, then second.
  children_.InsertAt(first.Get(), -1);
  children_.InsertAt(second.Get(), -1);
  RecountItems();
  Flatten(position, true);
}

// The base is built afresh, so bounds are not taken over; Clone sets them itself.
RowNode::RowNode(const RowNode& other) : MathNode() {
  children_.Copy(other.children_);
  RecountItems();
  Flatten(nullptr, true);
}

RowNode::RowNode(NodeRefArray&& children) : children_(std::move(children)) {
  RecountItems();
  Flatten(nullptr, true);
}

RowNode::~RowNode() { children_.RemoveAll(); }

// Never passes on a null element, so callers use the result without a test. Flatten and MergeTexts
// read the array directly because they must see the nulls.
MathNode* RowNode::ChildAt(int32_t i) const {
  MathNode* child = children_.GetAt(i);
  return child ? child : NodeRef::EmptyNode();
}

MathNode* RowNode::Clone() const {
  auto* copy = new RowNode(*this);
  copy->children_.CloneAll();
  copy->bounds = bounds;
  return copy;
}

// --- locating ---------------------------------------------------------------------

RowIterator RowNode::LocateItem(int32_t index, int16_t* offset, bool atEnd) {
  int16_t dummy = 0;
  if (!offset) offset = &dummy;
  *offset = 0;
  const int32_t count = children_.Count();
  if (count == 0) return RowIterator{};
  // A negative index counts as 0.
  int32_t pos = std::max(index, 0);
  for (int32_t i = 0; i < count; ++i) {
    const int32_t n = ChildAt(i)->itemCount;
    const bool last = i == count - 1;
    // With limit n - 1 a boundary index falls through to the next child; the last child has no
    // next one and takes n too. With children of 2 and 3 items, index 2 gives child 1 offset 0, or
    // child 0 offset 2 with atEnd.
    const int32_t limit = (atEnd || last) ? n : n - 1;
    if (pos <= limit) {
      *offset = static_cast<int16_t>(pos);
      return RowIterator{&children_, i};
    }
    // An index past the end stops at the end of the last child: index 9 in that row gives child 1,
    // offset 3.
    if (last) {
      *offset = static_cast<int16_t>(limit);
      return RowIterator{&children_, i};
    }
    pos -= n;
  }
  return RowIterator{};
}

RowIterator RowNode::ChildAtPoint(const UiPoint& p) {
  const int32_t count = children_.Count();
  // For an empty row this place is invalid, which the callers check.
  if (count < 2) return RowIterator{&children_, 0};
  int32_t lo = 0, hi = count - 1;
  // The binary search needs children already placed in rising order along the axis, as MoveTo
  // leaves them.
  while (hi > lo) {
    const int32_t mid = (lo + hi) / 2;
    const UiRect& b = ChildAt(mid)->bounds;
    const int32_t v = vertical ? p.y : p.x;
    const int32_t low = vertical ? b.top : b.left;
    const int32_t high = vertical ? b.bottom : b.right;
    // Vertically the far edge belongs to the next child; horizontally it still counts as inside.
    const bool inside = vertical ? (low <= v && v < high) : (low <= v && v <= high);
    if (v < low) {
      if (mid == 0) return RowIterator{&children_, 0};
      // Keeps mid as a candidate, so a point in a gap ends at the child after the gap. The loop
      // still ends, since mid is below hi.
      hi = mid;
    } else if (inside) {
      return RowIterator{&children_, mid};
    } else {
      if (mid >= count - 1) return RowIterator{&children_, mid};
      lo = mid + 1;
    }
  }
  return RowIterator{&children_, lo};
}

int32_t RowNode::SumItems(const NodeRefArray* array, int32_t index) const {
  int32_t end = children_.Count();
  // Any other array or an index out of range leaves end at the count and gives the total, which is
  // what RecountItems asks for.
  if (array == &children_ && index >= 0 && index < children_.Count()) end = index;
  int32_t sum = 0;
  for (int32_t i = 0; i < end; ++i) sum += ChildAt(i)->itemCount;
  return sum;
}

// The sum is formed in 32 bits and stops at 32767, the most itemCount can hold.
void RowNode::RecountItems() { itemCount = static_cast<int16_t>(std::min<int32_t>(SumItems(nullptr, -1), 32767)); }

void RowNode::ToRowPosition(NodePosition* position, const NodeRefArray* array, int32_t index) {
  if (!position) return;
  // With an index only that child is tested, which matters if a node occurs twice in the row. With
  // children of 2 and 3 items, index 1 in child 1 becomes row index 3. Call this before the array
  // changes, as the sum uses the present children.
  if (array == &children_ && index >= 0 && index < children_.Count()) {
    if (position->Names(ChildAt(index)))
      *position = NodePosition(this, Clamp16(SumItems(&children_, index) + position->index));
    return;
  }
  for (int32_t i = 0; i < children_.Count(); ++i) {
    if (position->Names(ChildAt(i))) {
      *position = NodePosition(this, Clamp16(SumItems(&children_, i) + position->index));
      return;
    }
  }
}

void RowNode::MoveCursorInto(NodePosition* position) {
  if (!position || !position->Names(this)) return;
  int16_t offset = 0;
  // The reverse of ToRowPosition; a boundary goes to the start of the right child.
  const RowIterator at = LocateItem(position->index, &offset, false);
  if (at.IsValid()) *position = NodePosition(ChildAt(at.index), offset);
}

// --- normalisation ------------------------------------------------------------------

NodeRef RowNode::Normalize(NodePosition* position, const NodeRefArray* array, int32_t index) {
  const NodeRef keep(this);
  vertical = 0;
  RecountItems();
  // Has to run before the splicing and merging, which move the children that index refers to.
  if (position) ToRowPosition(position, array, index);
  Flatten(position, true);
  return MergeTexts(position);
}

// Does not merge or collapse, so this object remains the row; a position naming a child that is
// not spliced is left alone.
void RowNode::Renew(NodePosition* position) {
  vertical = 0;
  RecountItems();
  Flatten(position, true);
}

void RowNode::Flatten(NodePosition* position, bool rowsToo) {
  for (int32_t i = 0; i < children_.Count(); ++i) {
    // Repeats at the same slot, because the first child spliced in may be a row or column too.
    for (;;) {
      MathNode* child = children_.GetAt(i);
      if (!child || !(child->Kind() == kNodeKindColumn || (rowsToo && child->Kind() == kNodeKindRow))) break;
      // Keeps the child alive after RemoveAt, as its own children are read in the next step.
      const NodeRef held(child);
      // Splicing keeps the number and order of items, so the row index found here still holds
      // afterwards.
      ToRowPosition(position, &children_, i);
      children_.RemoveAt(i);
      children_.InsertRange(static_cast<RowNode*>(child)->children_, i, 0, -1);
    }
  }
  RecountItems();
}

NodeRef RowNode::MergeTexts(NodePosition* position) {
  const NodeRef keep(this);
  // The last child kept so far, or -1; a text at i may be merged into it.
  int32_t previous = -1;
  int32_t i = 0;
  while (i < children_.Count()) {
    if (previous >= 0 && IsEmptyText(children_.GetAt(previous))) {
      // Only the first child can be an empty previous one: later empty texts
      // go as current ones. A position in it moves to the row first (its
      // index is the same before and after, as it holds no items).
      ToRowPosition(position, &children_, previous);
      children_.RemoveAt(previous);
      i = previous;
      previous = -1;
      continue;
    }
    MathNode* current = children_.GetAt(i);
    if (!current || IsEmptyText(current)) {
      // Done before the removal; the items to the left stay the same, so the index remains right.
      ToRowPosition(position, &children_, i);
      children_.RemoveAt(i);
      continue;
    }
    MathNode* prev = previous >= 0 ? children_.GetAt(previous) : nullptr;
    if (prev && prev->Kind() == kNodeKindText && current->Kind() == kNodeKindText &&
        static_cast<TextNode*>(prev)->AltFont() == static_cast<TextNode*>(current)->AltFont()) {
      // Once it names the row, the position survives the merge unchanged, since the items only
      // move from one text to its neighbour.
      ToRowPosition(position, &children_, i);
      const NodeRef held(current);
      NodePosition ignored;
      NodeRef merged = prev->InsertNodeAt(&held, prev->itemCount, &ignored);
      children_.SetAt(merged.Get(), previous);
      children_.RemoveAt(i);
      // Neither index advances: the next child is now at i and previous is the merged text, so
      // three texts of one font become one.
      continue;
    }
    previous = i;
    ++i;
  }
  RecountItems();
  return Collapse(position);
}

NodeRef RowNode::Collapse(NodePosition* position) {
  if (children_.Count() == 0) {
    NodeRef empty(new TextNode(MbString()));
    if (position && position->Names(this)) *position = NodePosition(empty, 0);
    return empty;
  }
  if (children_.Count() == 1) {
    NodeRef only(ChildAt(0));
    // The index carries over as it is, since a single child numbers its items just as the row did.
    if (position && position->Names(this)) *position = NodePosition(only, position->index);
    return only;
  }
  return NodeRef(this);
}

NodeRef RowNode::Join(const NodeRef& first, const NodeRef& second, NodePosition* position) {
  NodeRef row(new RowNode(first, second, position));
  // Two texts with the same font merge, and Collapse then returns the single text instead of a
  // row.
  return static_cast<RowNode*>(row.Get())->MergeTexts(position);
}

// --- iterator-based array operations -------------------------------------------------

void RowNode::InsertChildAt(MathNode* node, const RowIterator& where) {
  // A place that is invalid or belongs to another row means append. Nested rows and neighbouring
  // texts stay as they are until a later Normalize.
  const int32_t at = (where.array == &children_ && where.IsValid()) ? where.index : -1;
  children_.InsertAt(node, at);
  RecountItems();
}

void RowNode::InsertChildren(const RowIterator& where, RowNode* other, const RowIterator& from,
                             const RowIterator& to) {
  if (!other || from.array != &other->children_ || !from.IsValid()) return;
  const int32_t at = (where.array == &children_ && where.IsValid()) ? where.index : -1;
  // The end is exclusive; an invalid one takes everything up to the end of the other row.
  const int32_t end = (to.array == &other->children_ && to.IsValid()) ? to.index : -1;
  children_.InsertRange(other->children_, at, from.index, end);
  RecountItems();
}

void RowNode::RemoveChildren(const RowIterator& from, const RowIterator& to) {
  if (from.array != &children_ || !from.IsValid()) return;
  // An invalid end removes everything from the start place on.
  const int32_t end = (to.array == &children_ && to.IsValid()) ? to.index : -1;
  children_.RemoveRange(from.index, end);
  RecountItems();
}

NodeRefArray RowNode::SliceChildren(const RowIterator& from, const RowIterator& to) {
  if (from.array != &children_ || !from.IsValid()) return NodeRefArray();
  const int32_t end = (to.array == &children_ && to.IsValid()) ? to.index : -1;
  return children_.Slice(from.index, end);
}

// --- layout and drawing ----------------------------------------------------------------

int16_t RowNode::Descent() const {
  // Starts at 0, so the row's descent is never negative.
  int16_t d = 0;
  for (int32_t i = 0; i < children_.Count(); ++i) d = std::max(d, ChildAt(i)->Descent());
  return d;
}

int32_t RowNode::MaxAscent() const {
  int32_t ascent = 0;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    const MathNode* c = ChildAt(i);
    ascent = std::max<int32_t>(ascent, (c->bounds.bottom - c->bounds.top) - c->Descent());
  }
  return ascent;
}

void RowNode::Measure(UiObject* owner) {
  NodeRef previous;
  MeasureInto(owner, &previous);
}

void RowNode::MeasureInto(UiObject* owner, NodeRef* self) {
  NodeRef scratch;
  // One reference is handed to each child in turn, so what one child leaves in it reaches the
  // next.
  if (!self) self = &scratch;
  int32_t width = 0, descent = 0;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    MathNode* c = ChildAt(i);
    c->MeasureInto(owner, self);
    width += c->bounds.right - c->bounds.left;
    descent = std::max<int32_t>(descent, c->Descent());
  }
  const int32_t ascent = MaxAscent();
  bounds.right = Clamp16(bounds.left + width);
  // Largest ascent plus largest descent, which can exceed every child. Heights 10 and 12 with
  // descents 2 and 6 have ascents 8 and 6, so the row is 14 high.
  bounds.bottom = Clamp16(bounds.top + ascent + descent);
}

void RowNode::MoveTo(const UiPoint& topLeft) {
  MathNode::MoveTo(topLeft);
  const int32_t ascent = MaxAscent();
  int32_t x = bounds.left;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    MathNode* c = ChildAt(i);
    const int32_t h = c->bounds.bottom - c->bounds.top;
    // The baseline lies at top + ascent, and each child goes up from it by its own ascent. With
    // ascents 8 and 6 and a top of 100, the children start at 100 and 102. The sizes come from
    // bounds, so measuring comes first.
    c->MoveTo(UiPoint{Clamp16(x), Clamp16(bounds.top + ascent - (h - c->Descent()))});
    x += c->bounds.right - c->bounds.left;
  }
}

void RowNode::Draw(UiObject* target, int16_t fromItem) {
  int16_t offset = 0;
  const RowIterator at = LocateItem(fromItem, &offset, false);
  if (!at.IsValid()) return;
  // Only the first child drawn starts partway in; the later ones start at item 0.
  for (int32_t i = at.index; i < children_.Count(); ++i) ChildAt(i)->Draw(target, i == at.index ? offset : 0);
}

// --- linear text -------------------------------------------------------------------------

void RowNode::WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) {
  // An empty range still reaches one child, with from equal to to.
  for (RowRangeWalker w(this, from, to); w.Valid(); w.Next())
    ChildAt(w.place.index)->WriteLinearRange(writer, w.from, w.to);
}

void RowNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // A mark naming some other node may lie deeper, so it is passed down to the children.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  for (int32_t i = 0; i < children_.Count(); ++i) ChildAt(i)->WriteLinear(writer, mark);
}

MbString RowNode::ToText() {
  MbString text;
  for (int32_t i = 0; i < children_.Count(); ++i) text.Append(ChildAt(i)->ToText());
  return text;
}

// --- caret and points ----------------------------------------------------------------------

UiPoint RowNode::CursorPoint(int16_t index) {
  int16_t offset = 0;
  const RowIterator at = LocateItem(index, &offset, false);
  if (!at.IsValid()) return UiPoint{};
  return ChildAt(at.index)->CursorPoint(offset);
}

UiLine RowNode::CursorBox(int16_t index) {
  int16_t offset = 0;
  const RowIterator at = LocateItem(index, &offset, false);
  if (!at.IsValid()) return UiLine{UiPoint{0, 0}, UiPoint{1, 0}};
  return ChildAt(at.index)->CursorBox(offset);
}

UiRect RowNode::RangeBox(int16_t from, int16_t to) {
  if (from > to) std::swap(from, to);
  int16_t a = 0, b = 0;
  const RowIterator first = LocateItem(from, &a, false);
  const RowIterator last = LocateItem(to, &b, true);
  if (!first.IsValid() || !last.IsValid()) return UiRect{};
  // An empty range on a boundary: the start of the right child.
  if (first.index > last.index) return ChildAt(first.index)->RangeBox(a, a);
  if (first.index == last.index) return ChildAt(first.index)->RangeBox(a, b);
  UiRect box = ChildAt(first.index)->RangeBox(a, ChildAt(first.index)->itemCount);
  // Left comes from the first child and right from the last; only top and bottom are united over
  // the parts.
  const int16_t left = box.left;
  int16_t right = box.right;
  for (int32_t i = first.index + 1; i <= last.index; ++i) {
    MathNode* c = ChildAt(i);
    const UiRect part = c->RangeBox(0, i == last.index ? b : c->itemCount);
    box.top = std::min(box.top, part.top);
    box.bottom = std::max(box.bottom, part.bottom);
    right = part.right;
  }
  box.left = left;
  box.right = right;
  return box;
}

int16_t RowNode::IndexAtPoint(const UiPoint& p) {
  const RowIterator at = ChildAtPoint(p);
  if (!at.IsValid()) return 0;
  const int16_t inner = ChildAt(at.index)->IndexAtPoint(p);
  // A negative answer is passed on unshifted, as it is not an index to add to.
  return inner < 0 ? inner : Clamp16(SumItems(&children_, at.index) + inner);
}

int16_t RowNode::IndexUnderPoint(const UiPoint& p) {
  const RowIterator at = ChildAtPoint(p);
  if (!at.IsValid()) return 0;
  const int16_t inner = ChildAt(at.index)->IndexUnderPoint(p);
  return inner < 0 ? inner : Clamp16(SumItems(&children_, at.index) + inner);
}

int16_t RowNode::IndexAfterPoint(const UiPoint& p) {
  const RowIterator at = ChildAtPoint(p);
  if (!at.IsValid()) return 0;
  const int16_t inner = ChildAt(at.index)->IndexAfterPoint(p);
  return inner < 0 ? inner : Clamp16(SumItems(&children_, at.index) + inner);
}

NodePosition RowNode::PositionAtPoint(const UiPoint& p) {
  const RowIterator at = ChildAtPoint(p);
  if (!at.IsValid()) return NodePosition();
  NodePosition pos = ChildAt(at.index)->PositionAtPoint(p);
  // Lifts only a position that names the child itself; one deeper inside keeps its node.
  ToRowPosition(&pos, &children_, at.index);
  return pos;
}

// --- children, stored form ---------------------------------------------------------------------

void RowNode::ForEachChild(NodeVisitor* visitor) {
  // The flag is checked before each child, so the visit stops as soon as the visitor has found its
  // node.
  for (int32_t i = 0; i < children_.Count() && !visitor->found; ++i) visitor->Visit(ChildAt(i));
}

void RowNode::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  for (int32_t i = 0; i < children_.Count(); ++i) ChildAt(i)->CountNodes(counts);
}

void RowNode::Save(DataStream* stream) {
  const int32_t n = children_.Count();
  // The stored form is a pair and needs two halves, so a shorter row is padded with an empty text
  // in front. A single child comes back as the second half.
  if (n < 2) {
    TextNode empty{MbString()};
    empty.SaveNode(stream);
    if (n == 0) {
      empty.SaveNode(stream);
    } else {
      ChildAt(0)->SaveNode(stream);
    }
    return;
  }
  SaveRange(stream, 0, n, true);
}

void RowNode::SaveRange(DataStream* stream, int32_t from, int32_t to, bool whole) {
  if (to - from == 1) {
    ChildAt(from)->SaveNode(stream);
    return;
  }
  if (!whole) stream->WriteByte(kNodeKindPair);
  // Needs from < to; with two or more children both halves are non-empty, so the recursion ends.
  // Five children split into [0, 2) and [2, 5), the latter into [2, 3) and [3, 5), which keeps the
  // nesting shallow.
  const int32_t mid = (from + to) / 2;
  SaveRange(stream, from, mid, false);
  SaveRange(stream, mid, to, false);
}
