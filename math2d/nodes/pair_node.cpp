// PairNode: two nodes side by side on one baseline.
#include "math2d/nodes/pair_node.h"

#include <algorithm>

#include "math2d/nodes/box_node.h"
#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/template_kinds.h"

namespace {

// Joins two nodes into one run of items: indexes below the first child's count belong to the first
// child, the rest, less that count, to the second. Layout measures both children and then places
// them so that their baselines meet, so MoveTo relies on sizes found by Measure. Insertions go to
// the children; the node a child returns replaces it, Recount renews the cached total and
// ToOwnPosition turns a child's position back into the pair's. A deletion can return something
// other than the pair, so callers must keep the returned node.
int32_t Width(const MathNode* n) { return n->bounds.right - n->bounds.left; }
int32_t Height(const MathNode* n) { return n->bounds.bottom - n->bounds.top; }
int32_t Ascent(const MathNode* n) { return Height(n) - n->Descent(); }
bool IsEmpty(const ItemRange& r) { return r.from >= r.to; }

}  // namespace

PairNode::PairNode(const NodeRef& first, const NodeRef& second) : first_(OwnSlot(first)), second_(OwnSlot(second)) {
  Recount();
}

PairNode::~PairNode() {
  second_.Release();
  first_.Release();
}

// itemCount is a cached sum, so a pair whose child was replaced needs this call before it is used
// again; 3 and 4 items make 7.
void PairNode::Recount() { itemCount = UiClamp16(first_->itemCount + second_->itemCount); }

void PairNode::AlignOffsets(int16_t* offsetFirst, int16_t* offsetSecond) const {
  *offsetFirst = *offsetSecond = 0;
  // Ascents of 10 and 14 give the first child an offset of 4 and the second 0; equal ascents leave
  // both at 0.
  const int32_t a = Ascent(first_.Get()), b = Ascent(second_.Get());
  if (a < b) *offsetFirst = UiClamp16(b - a);
  if (b < a) *offsetSecond = UiClamp16(a - b);
}

void PairNode::ToOwnPosition(NodePosition* pos) {
  if (!pos) return;
  // With 3 items in first, index 2 in second becomes 5. The end of first and the start of second
  // both become 3, so the join is a single cursor position.
  if (pos->Names(first_.Get())) {
    *pos = NodePosition(this, pos->index);
  } else if (pos->Names(second_.Get())) {
    *pos = NodePosition(this, UiClamp16(pos->index + FirstCount()));
  }
}

void PairNode::SplitRange(ItemRange range, ItemRange* forFirst, ItemRange* forSecond) const {
  const int16_t n = FirstCount();
  // With n = 3, {1, 3} stays whole in first, {2, 5} becomes {2, 3} and {0, 2}, and {3, 5} becomes
  // {0, 2} in second. An unused part is {0, 0}, which IsEmpty recognises.
  if (range.from < n && range.to <= n) {
    *forFirst = range;
    *forSecond = {0, 0};
  } else if (range.from < n) {
    *forFirst = {range.from, n};
    *forSecond = {0, static_cast<int16_t>(range.to - n)};
  } else {
    *forFirst = {0, 0};
    *forSecond = {static_cast<int16_t>(range.from - n), static_cast<int16_t>(range.to - n)};
  }
}

// --- layout and drawing ------------------------------------------------------------

void PairNode::MoveTo(const UiPoint& topLeft) {
  MathNode::MoveTo(topLeft);
  int16_t a = 0, b = 0;
  AlignOffsets(&a, &b);
  first_->MoveTo(UiPoint{bounds.left, UiClamp16(bounds.top + a)});
  second_->MoveTo(UiPoint{UiClamp16(bounds.left + Width(first_.Get())), UiClamp16(bounds.top + b)});
}

int16_t PairNode::Descent() const { return std::max(first_->Descent(), second_->Descent()); }

void PairNode::Measure(UiObject* owner) {
  NodeRef previous;
  MeasureInto(owner, &previous);
}

void PairNode::MeasureInto(UiObject* owner, NodeRef* self) {
  NodeRef scratch;
  if (!self) self = &scratch;
  // Both children must be measured before AlignOffsets, which reads their bounds. They share self,
  // so what first leaves in it reaches second.
  first_->MeasureInto(owner, self);
  second_->MeasureInto(owner, self);
  int16_t a = 0, b = 0;
  AlignOffsets(&a, &b);
  // Example: first 20 high with ascent 14 and second 18 high with ascent 10 give b = 4 and a
  // height of max(20, 22) = 22, more than either child alone.
  const int32_t height = std::max(Height(first_.Get()) + a, Height(second_.Get()) + b);
  bounds.right = UiClamp16(bounds.left + Width(first_.Get()) + Width(second_.Get()));
  bounds.bottom = UiClamp16(bounds.top + height);
}

void PairNode::Draw(UiObject* target, int16_t fromItem) {
  if (fromItem < FirstCount()) {
    first_->Draw(target, fromItem);
    second_->Draw(target, 0);
  } else {
    second_->Draw(target, static_cast<int16_t>(fromItem - FirstCount()));
  }
}

// --- linear text ---------------------------------------------------------------------

void PairNode::WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) {
  ItemRange a, b;
  SplitRange(ItemRange::Of(from, to), &a, &b);
  if (!IsEmpty(a)) first_->WriteLinearRange(writer, a.from, a.to);
  if (!IsEmpty(b)) second_->WriteLinearRange(writer, b.from, b.to);
}

void PairNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // A mark on the pair counts in the pair's indexes and is handled here; any other mark goes to
  // both children, since it may lie in either.
  if (mark && mark->Names(this)) {
    WriteMarked(writer, mark->start, mark->end);
    return;
  }
  first_->WriteLinear(writer, mark);
  second_->WriteLinear(writer, mark);
}

// --- caret and points ------------------------------------------------------------------

UiPoint PairNode::CursorPoint(int16_t index) {
  if (index < FirstCount()) return first_->CursorPoint(index);
  return second_->CursorPoint(static_cast<int16_t>(index - FirstCount()));
}

UiLine PairNode::CursorBox(int16_t index) {
  if (index < FirstCount()) return first_->CursorBox(index);
  return second_->CursorBox(static_cast<int16_t>(index - FirstCount()));
}

UiRect PairNode::RangeBox(int16_t from, int16_t to) {
  const int16_t n = FirstCount();
  if (from >= n) return second_->RangeBox(static_cast<int16_t>(from - n), static_cast<int16_t>(to - n));
  if (to > n) {
    const UiRect a = first_->RangeBox(from, n);
    const UiRect b = second_->RangeBox(0, static_cast<int16_t>(to - n));
    // The second child lies to the right, so it gives the right edge; top and bottom take the
    // outer values because the two parts can differ in height.
    return UiRect{a.left, std::min(a.top, b.top), b.right, std::max(a.bottom, b.bottom)};
  }
  return first_->RangeBox(from, to);
}

namespace {

// A negative index must stay negative and not be shifted into a valid one: with by = 3, 2 becomes
// 5 but -1 stays -1.
int16_t Shifted(int16_t inner, int16_t by) { return inner < 0 ? inner : UiClamp16(inner + by); }

}  // namespace

int16_t PairNode::IndexAtPoint(const UiPoint& p) {
  // Only x picks the child, and a point exactly on the join goes to second.
  if (p.x < bounds.left + Width(first_.Get())) return first_->IndexAtPoint(p);
  return Shifted(second_->IndexAtPoint(p), FirstCount());
}

int16_t PairNode::IndexUnderPoint(const UiPoint& p) {
  if (p.x < bounds.left + Width(first_.Get())) return first_->IndexUnderPoint(p);
  return Shifted(second_->IndexUnderPoint(p), FirstCount());
}

int16_t PairNode::IndexAfterPoint(const UiPoint& p) {
  if (p.x < bounds.left + Width(first_.Get())) return first_->IndexAfterPoint(p);
  return Shifted(second_->IndexAfterPoint(p), FirstCount());
}

NodePosition PairNode::PositionAtPoint(const UiPoint& p) {
  NodePosition pos = p.x < bounds.left + Width(first_.Get()) ? first_->PositionAtPoint(p) : second_->PositionAtPoint(p);
  ToOwnPosition(&pos);
  return pos;
}

MathNode* PairNode::Clone() const {
  const NodeRef a(first_->Clone());
  const NodeRef b(second_->Clone());
  return new PairNode(a, b);
}

// --- cursor and selection ------------------------------------------------------------------

int PairNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  const NodeRef keep(this);
  int result = first_->MoveCursor(pos, direction, enterBoxes);
  if (result == kNodeNotHere) result = second_->MoveCursor(pos, direction, enterBoxes);
  if (result == kNodeNotHere && pos->Names(this)) {
    const int16_t n = FirstCount();
    const int16_t index = std::clamp<int16_t>(pos->index, 0, itemCount);
    if (enterBoxes) {
      // At the join the direction chooses the child: with n = 3 and index 3, a left move starts at
      // the end of first and a right move at the start of second.
      if (direction == kMoveLeft || direction == kMoveRight) {
        // The child that holds the index moves it, entering a box it meets.
        if (index < n || (direction == kMoveLeft && index <= n)) {
          *pos = NodePosition(first_, index);
          result = first_->MoveCursor(pos, direction, true);
        } else {
          *pos = NodePosition(second_, static_cast<int16_t>(index - n));
          result = second_->MoveCursor(pos, direction, true);
        }
      } else {
        result = kNodeNotPossible;
      }
    } else if (direction == kMoveLeft && index > 0) {
      pos->index = static_cast<int16_t>(index - 1);
      result = kNodeDone;
    } else if (direction == kMoveRight && index < itemCount) {
      pos->index = static_cast<int16_t>(index + 1);
      result = kNodeDone;
    } else {
      result = kNodeNotPossible;
    }
  }
  // Runs after failed moves too, so that a child position set above becomes the pair's again.
  ToOwnPosition(pos);
  return result;
}

// The result tells which ends now lie at the pair's own level: 1 for the anchor, 2 for the cursor,
// 3 for both, and only with 3 does the pair itself fill out.
int PairNode::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  int32_t anchorBox = -1, cursorBox = -1;
  // An end that a box child lifted to its own level (see CoverLiftedBoxes).
  auto lifted = [&](MathNode* child, int32_t at) {
    if (!IsTemplateBox(child)) return;
    if (anchor->Names(child)) anchorBox = at;
    if (cursor->Names(child)) cursorBox = at;
  };
  if (first_->SelectionBetween(anchor, cursor, out) != 3) {
    // This must look at the ends before ToOwnPosition renames them to the pair, after which the
    // child they came from can no longer be told.
    lifted(first_.Get(), 0);
    if (second_->SelectionBetween(anchor, cursor, out) != 3) lifted(second_.Get(), FirstCount());
  }
  ToOwnPosition(anchor);
  ToOwnPosition(cursor);
  const bool a = anchor->Names(this), c = cursor->Names(this);
  if (a && c) {
    CoverLiftedBoxes(anchor, cursor, anchorBox, cursorBox);
    *out = NodeSelection(this, anchor->index, cursor->index);
    return 3;
  }
  return a ? 1 : c ? 2 : 0;
}

// --- copying and deleting ----------------------------------------------------------------------

NodeRef PairNode::CopyRange(ItemRange range) {
  const int16_t n = FirstCount();
  // Whole children and the whole pair are returned themselves, not cloned. When first has no
  // items, the n > 0 test lets a range over everything fall to the next line, which returns the
  // pair.
  if (range.from == n && range.to == itemCount && n > 0) return second_;
  if (range.from == 0 && range.to == itemCount) return NodeRef(this);
  if (range.from == 0 && range.to == n) return first_;
  ItemRange a, b;
  SplitRange(range, &a, &b);
  if (IsEmpty(a)) return IsEmpty(b) ? NodeRef() : second_->CopyRange(b);
  NodeRef copy = first_->CopyRange(a);
  if (IsEmpty(b)) return copy;
  return NodeRef(new PairNode(copy, second_->CopyRange(b)));
}

NodeRef PairNode::DeleteRange(ItemRange range) {
  const NodeRef keep(this);
  const int16_t n = FirstCount();
  // With n = 3 and 7 items, {2, 7} drops second and lets first delete {2, 3}, {0, 5} drops first
  // and lets second delete {0, 2}, and {1, 5} makes a new pair of what both leave. The from > 0
  // test keeps {0, 7} for the empty slot below.
  if (range.from > 0 && range.from <= n && range.to == itemCount) return first_->DeleteRange(ItemRange{range.from, n});
  if (range.from == 0 && range.to == itemCount) return NewEmptySlot();
  if (range.from == 0 && range.to >= n) return second_->DeleteRange(ItemRange{0, static_cast<int16_t>(range.to - n)});
  ItemRange a, b;
  SplitRange(range, &a, &b);
  NodeRef left = IsEmpty(a) ? first_ : first_->DeleteRange(a);
  NodeRef right = IsEmpty(b) ? second_ : second_->DeleteRange(b);
  return NodeRef(new PairNode(left, right));
}

NodeRef PairNode::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) {
  if (pos->Names(this)) return MathNode::DeleteEmptySlot(pos, direction, cursor, status);
  const NodeRef keep(this);
  first_ = first_->DeleteEmptySlot(pos, direction, cursor, status);
  if (*status == kNodeNotHere) second_ = second_->DeleteEmptySlot(pos, direction, cursor, status);
  Recount();
  ToOwnPosition(cursor);
  return keep;
}

NodeRef PairNode::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
  const NodeRef keep(this);
  first_ = first_->DeleteSelection(sel, cursor);
  second_ = second_->DeleteSelection(sel, cursor);
  // A child left empty goes; the cursor moves to the edge of the other
  // only when the deletion did not leave it inside that other child.
  if (first_->itemCount == 0) {
    // When both children are left empty this branch is taken, and the empty second is the result.
    NodeRef result = second_;
    if (!result->ContainsNode(cursor->node.Get())) *cursor = NodePosition(result, 0);
    return result;
  }
  if (second_->itemCount == 0) {
    NodeRef result = first_;
    if (!result->ContainsNode(cursor->node.Get())) *cursor = NodePosition(result, result->itemCount);
    return result;
  }
  Recount();
  ToOwnPosition(cursor);
  return keep;
}

// --- inserting ----------------------------------------------------------------------------------

NodeRef PairNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
  const NodeRef keep(this);
  const NodePosition before = *pos;
  first_ = first_->InsertNode(pos, node);
  // An insertion shows itself by changing pos; if pos is unchanged, first did not take it and
  // second is tried. The node first returned is kept either way, as a number node there becomes
  // plain text even when the insertion lands in second.
  if (*pos == before) second_ = second_->InsertNode(pos, node);
  Recount();
  ToOwnPosition(pos);
  return keep;
}

NodeRef PairNode::InsertText(NodePosition* pos, const char* text) {
  if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
  const NodeRef keep(this);
  const NodePosition before = *pos;
  first_ = first_->InsertText(pos, text);
  // When first took the text, second is not asked, so number nodes in it keep their values.
  if (*pos == before) second_ = second_->InsertText(pos, text);
  Recount();
  ToOwnPosition(pos);
  return keep;
}

NodeRef PairNode::InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) {
  const NodeRef keep(this);
  NodePosition scratch;
  if (!cursor) cursor = &scratch;
  const int16_t n = FirstCount();
  if (index < n) {
    first_ = first_->InsertNodeAt(node, index, cursor);
  } else {
    second_ = second_->InsertNodeAt(node, static_cast<int16_t>(index - n), cursor);
  }
  Recount();
  ToOwnPosition(cursor);
  return keep;
}

NodeRef PairNode::InsertTextAt(const char* text, int16_t index, NodePosition* cursor) {
  const NodeRef keep(this);
  NodePosition scratch;
  if (!cursor) cursor = &scratch;
  const int16_t n = FirstCount();
  if (index < n) {
    first_ = first_->InsertTextAt(text, index, cursor);
  } else {
    second_ = second_->InsertTextAt(text, static_cast<int16_t>(index - n), cursor);
  }
  Recount();
  ToOwnPosition(cursor);
  return keep;
}

bool PairNode::IsTextRange(int16_t from, int16_t to) {
  const int16_t n = FirstCount();
  // A range across the join is no text range, even between two texts: with n = 3, {2, 5} gives
  // false while {3, 5} asks second about {0, 2}.
  if (to > n)
    return from < n ? false : second_->IsTextRange(static_cast<int16_t>(from - n), static_cast<int16_t>(to - n));
  return first_->IsTextRange(from, to);
}

// --- children and stored form -----------------------------------------------------------------------

void PairNode::ForEachChild(NodeVisitor* visitor) {
  visitor->Visit(first_.Get());
  // A find in first ends the walk, so second cannot replace it.
  if (!visitor->found) visitor->Visit(second_.Get());
}

void PairNode::CountNodes(NodeCounts* counts) {
  ++counts->nodeCount;
  first_->CountNodes(counts);
  second_->CountNodes(counts);
}

void PairNode::Save(DataStream* stream) {
  first_->SaveNode(stream);
  second_->SaveNode(stream);
}
