// RowNode: cursor movement, selection, copying, deleting and inserting.
#include <algorithm>

#include "math2d/nodes/box_node.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"

namespace {

// Clamps in 32 bits before narrowing, so a large sum cannot wrap. The upper end is count itself,
// as an index is a place between items: a row of 5 items has the places 0 to 5.
int16_t ClampIndex(int32_t index, int32_t count) { return static_cast<int16_t>(std::clamp<int32_t>(index, 0, count)); }

// Compares which node is named, not what it holds: two equal texts in different nodes are
// different places.
bool SamePlace(const NodePosition& a, const NodePosition& b) {
  return a.node.Get() == b.node.Get() && a.index == b.index;
}

}  // namespace

// --- cursor ------------------------------------------------------------------------

int RowNode::EnterFromLeft(NodePosition* pos) {
  int16_t offset = 0;
  // At a boundary this picks the right-hand child, the one a move to the right goes into. With
  // children of 2 and 3 items, index 2 gives child 1, offset 0.
  const RowIterator at = LocateItem(pos->index, &offset, false);
  if (!at.IsValid()) return kNodeNotHere;
  *pos = NodePosition(ChildAt(at.index), offset);
  const int result = ChildAt(at.index)->MoveCursor(pos, kMoveRight, true);
  // If the child left the position naming itself, it becomes an index of the row again; a position
  // deeper inside a box stays as it is.
  ToRowPosition(pos, &children_, at.index);
  return result;
}

int RowNode::EnterFromRight(NodePosition* pos) {
  int16_t offset = 0;
  // The mirror case: atEnd picks the left-hand child, so with children of 2 and 3 items index 2
  // gives child 0, offset 2.
  const RowIterator at = LocateItem(pos->index, &offset, true);
  if (!at.IsValid()) return kNodeNotHere;
  *pos = NodePosition(ChildAt(at.index), offset);
  const int result = ChildAt(at.index)->MoveCursor(pos, kMoveLeft, true);
  ToRowPosition(pos, &children_, at.index);
  return result;
}

namespace {

// The row's own step of a position that names it.
int OwnMove(RowNode* row, NodePosition* pos, int direction, bool enter) {
  // Vertical moves go to the virtual hooks, which RowNode itself answers with kNodeNotPossible; a
  // derived class can override them.
  if (direction == kMoveUp) return enter ? row->EnterUp(pos) : row->StepUp(pos);
  if (direction == kMoveDown) return enter ? row->EnterDown(pos) : row->StepDown(pos);
  if ((direction != kMoveLeft && direction != kMoveRight) || !pos->Names(row)) return kNodeNotPossible;
  if (enter) return direction == kMoveRight ? row->EnterFromLeft(pos) : row->EnterFromRight(pos);
  // An index past either end is brought into range before the step: with 5 items, a left move from
  // index 9 ends at 4.
  const int16_t index = ClampIndex(pos->index, row->itemCount);
  if (direction == kMoveLeft && index > 0) {
    pos->index = static_cast<int16_t>(index - 1);
    return kNodeDone;
  }
  if (direction == kMoveRight && index < row->itemCount) {
    pos->index = static_cast<int16_t>(index + 1);
    return kNodeDone;
  }
  return kNodeNotPossible;
}

}  // namespace

int RowNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  int result = kNodeNotHere;
  for (int32_t i = 0; i < children_.Count() && result == kNodeNotHere; ++i) {
    result = ChildAt(i)->MoveCursor(pos, direction, enterBoxes);
    // Must come before OwnMove, whose horizontal steps need a position that names the row.
    ToRowPosition(pos, &children_, i);
    // The child knows the position but cannot move it further, so the row steps instead. With
    // children of 2 and 3 items, a right move stuck at the end of child 0 is row index 2 and goes
    // to 3. If the row cannot step either, kNodeNotPossible goes up to the caller.
    if (result == kNodeNotPossible) result = OwnMove(this, pos, direction, enterBoxes);
  }
  // Reached when no child claimed the position; the row acts only if the position names it
  // directly.
  if (result == kNodeNotHere && pos->Names(this)) result = OwnMove(this, pos, direction, enterBoxes);
  return result;
}

int RowNode::SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) {
  // Row index of the template box that an end named before it was lifted to the row, or -1 if
  // there was none.
  int32_t anchorBox = -1, cursorBox = -1;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    MathNode* child = ChildAt(i);
    const int answer = child->SelectionBetween(anchor, cursor, out);
    // Has to be noted before the two ToRowPosition calls below: after them the end names the row,
    // and nothing shows that it came from a box.
    if (answer != 3 && IsTemplateBox(child)) {
      if (anchor->Names(child)) anchorBox = SumItems(&children_, i);
      if (cursor->Names(child)) cursorBox = SumItems(&children_, i);
    }
    ToRowPosition(anchor, &children_, i);
    ToRowPosition(cursor, &children_, i);
    if (answer == 3) break;
  }
  // Both ends have been lifted out of the direct children by now. The answer is 3 with out filled
  // when both name the row, 1 for the anchor alone, 2 for the cursor alone and 0 for neither.
  if (anchor->Names(this)) {
    if (!cursor->Names(this)) return 1;
    CoverLiftedBoxes(anchor, cursor, anchorBox, cursorBox);
    *out = NodeSelection(this, anchor->index, cursor->index);
    return 3;
  }
  return cursor->Names(this) ? 2 : 0;
}

// --- ranges -------------------------------------------------------------------------

RowSplit RowNode::SplitRange(ItemRange range) {
  // The defaults are the answer for an empty range: firstTouched is -1, which callers test, and
  // the run is empty.
  RowSplit s;
  // The ends may come in either order and may lie outside the row.
  const int16_t from = ClampIndex(std::min(range.from, range.to), itemCount);
  const int16_t to = ClampIndex(std::max(range.from, range.to), itemCount);
  if (from >= to) return s;
  int16_t a = 0, b = 0;
  // The start prefers the right child and the end the left one, so a range that stops on a
  // boundary does not touch the neighbour. With children of 2, 3 and 4 items, range 2 to 5 gives
  // child 1 from 0 to 3: one whole child, run [1, 2).
  const RowIterator first = LocateItem(from, &a, false);
  const RowIterator last = LocateItem(to, &b, true);
  if (!first.IsValid() || !last.IsValid() || first.index > last.index) return s;
  const int32_t i = first.index, j = last.index;
  s.firstTouched = i;
  s.lastTouched = j;
  if (i == j) {
    if (a == 0 && b == ChildAt(i)->itemCount) {
      s.runFrom = i;
      s.runTo = i + 1;
    } else {
      s.partialFirst = i;
      s.firstFrom = a;
      s.firstTo = b;
      // An empty run, so that callers remove or keep nothing beyond the partial child.
      s.runFrom = s.runTo = i + 1;
    }
    return s;
  }
  // With children of 2, 3 and 4 items, range 1 to 7 gives child 0 from 1 to 2 as partial first,
  // run [1, 2), and child 2 from 0 to 2 as partial last.
  if (a == 0) {
    s.runFrom = i;
  } else {
    s.partialFirst = i;
    s.firstFrom = a;
    s.firstTo = ChildAt(i)->itemCount;
    s.runFrom = i + 1;
  }
  if (b == ChildAt(j)->itemCount) {
    s.runTo = j + 1;
  } else {
    s.partialLast = j;
    s.lastFrom = 0;
    s.lastTo = b;
    s.runTo = j;
  }
  return s;
}

NodeRef RowNode::CopyRange(ItemRange range) {
  const int16_t from = ClampIndex(std::min(range.from, range.to), itemCount);
  const int16_t to = ClampIndex(std::max(range.from, range.to), itemCount);
  // An empty range is passed to the child at that place, so the child decides what an empty copy
  // of it looks like.
  if (from == to) {
    int16_t offset = 0;
    const RowIterator at = LocateItem(from, &offset, false);
    if (!at.IsValid()) return NodeRef(new TextNode(MbString()));
    return ChildAt(at.index)->CopyRange(ItemRange::Of(offset, offset));
  }
  const RowSplit s = SplitRange(ItemRange::Of(from, to));
  if (s.firstTouched < 0) return NodeRef(new TextNode(MbString()));
  // Starts with every touched child; the partial ones are then replaced by copies of their parts.
  // The array begins at firstTouched, hence the subtraction in the indices below.
  NodeRefArray parts(children_, s.firstTouched, s.lastTouched + 1);
  if (s.partialFirst >= 0) {
    const NodeRef part = ChildAt(s.partialFirst)->CopyRange(ItemRange::Of(s.firstFrom, s.firstTo));
    parts.SetAt(part.Get(), s.partialFirst - s.firstTouched);
  }
  if (s.partialLast >= 0) {
    const NodeRef part = ChildAt(s.partialLast)->CopyRange(ItemRange::Of(s.lastFrom, s.lastTo));
    parts.SetAt(part.Get(), s.partialLast - s.firstTouched);
  }
  if (parts.Count() == 0) return NodeRef(new TextNode(MbString()));
  if (parts.Count() == 1) return NodeRef(parts.GetAt(0));
  // The constructor splices in parts that are rows themselves, but does not merge neighbouring
  // texts.
  return NodeRef(new RowNode(std::move(parts)));
}

NodeRef RowNode::DeleteRange(ItemRange range) {
  // Keeps the row alive to the end of the call, as the node returned may be a different one.
  const NodeRef keep(this);
  const RowSplit s = SplitRange(range);
  if (s.firstTouched < 0) return NodeRef(this);
  // Partial children are replaced before the run is removed, because the indices in the split
  // count the children as they were.
  if (s.partialFirst >= 0) {
    const NodeRef part = ChildAt(s.partialFirst)->DeleteRange(ItemRange::Of(s.firstFrom, s.firstTo));
    children_.SetAt(part.Get(), s.partialFirst);
  }
  if (s.partialLast >= 0) {
    const NodeRef part = ChildAt(s.partialLast)->DeleteRange(ItemRange::Of(s.lastFrom, s.lastTo));
    children_.SetAt(part.Get(), s.partialLast);
  }
  RecountItems();
  NodeRef result(this);
  if (s.runFrom < s.runTo) {
    children_.RemoveRange(s.runFrom, s.runTo);
    RecountItems();
    // Removing the run can leave no child or one; the result is then an empty text or that child
    // instead of the row.
    result = Collapse(nullptr);
  }
  // Needed when the row survives: deleting a box between two texts makes them neighbours, and
  // Normalize merges them if their fonts match.
  if (result.Get() == this) result = Normalize(nullptr);
  return result;
}

// --- deleting ---------------------------------------------------------------------------

NodeRef RowNode::DeleteSelection(const NodeSelection* sel, NodePosition* cursor) {
  if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
  const NodeRef keep(this);
  for (int32_t i = 0; i < children_.Count(); ++i) {
    // Skips children that were empty beforehand, so that an itemCount of 0 below means this
    // deletion emptied the child.
    if (ChildAt(i)->itemCount <= 0) continue;
    const NodeRef result = ChildAt(i)->DeleteSelection(sel, cursor);
    children_.SetAt(result.Get(), i);
    if (result->itemCount == 0) {
      const int32_t count = children_.Count();
      if (count == 1) {
        NodeRef empty(new TextNode(MbString()));
        *cursor = NodePosition(empty, 0);
        return empty;
      }
      if (count == 2) {
        // The remaining child replaces the row, with the cursor on the side where the deleted one
        // stood: its start if the first went, its end if the second went.
        NodeRef other(ChildAt(1 - i));
        *cursor = NodePosition(other, i == 0 ? 0 : other->itemCount);
        return other;
      }
      // Summed before the removal, while i still marks the gap; the items to the left do not
      // change, so the cursor lands where the child was.
      const int32_t before = SumItems(&children_, i);
      children_.RemoveAt(i);
      RecountItems();
      *cursor = NodePosition(this, static_cast<int16_t>(before));
      // The next child has moved into slot i and must not be skipped.
      --i;
      continue;
    }
    ToRowPosition(cursor, &children_, i);
  }
  return Normalize(cursor);
}

NodeRef RowNode::DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) {
  if (pos->Names(this)) return MathNode::DeleteEmptySlot(pos, direction, cursor, status);
  const NodeRef keep(this);
  *status = kNodeNotHere;
  for (int32_t i = 0; i < children_.Count() && *status == kNodeNotHere; ++i) {
    const NodeRef result = ChildAt(i)->DeleteEmptySlot(pos, direction, cursor, status);
    children_.SetAt(result.Get(), i);
    // The first child that answers ends the search. Only that child is checked when the cursor is
    // lifted to the row.
    if (*status != kNodeNotHere) return Normalize(cursor, &children_, i);
  }
  return NodeRef(this);
}

bool RowNode::IsTextRange(int16_t from, int16_t to) {
  int16_t a = 0, b = 0;
  const RowIterator first = LocateItem(from, &a, false);
  const RowIterator last = LocateItem(to, &b, true);
  // A range across two children is no text range. Nor is an empty one on a boundary, where the
  // start is found in the right child and the end in the left.
  if (!first.IsValid() || !last.IsValid() || first.index != last.index) return false;
  return ChildAt(first.index)->IsTextRange(a, b);
}

// --- inserting ------------------------------------------------------------------------------

template <typename Insert>
NodeRef RowNode::InsertIntoChildren(NodePosition* pos, Insert insert) {
  for (int32_t i = 0; i < children_.Count(); ++i) {
    // A changed position is the sign that a child took the insertion; the child's result gives no
    // such sign.
    const NodePosition before = *pos;
    const NodeRef result = insert(ChildAt(i));
    children_.SetAt(result.Get(), i);
    // A node shared by a later child must not take the insertion twice.
    if (!SamePlace(before, *pos)) break;
  }
  return Normalize(pos);
}

NodeRef RowNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  // A position naming the row is settled by its index; a position inside a child has to be found
  // by offering it to the children.
  if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
  const NodeRef keep(this);
  return InsertIntoChildren(pos, [&](MathNode* child) { return child->InsertNode(pos, node); });
}

NodeRef RowNode::InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) {
  int16_t offset = 0;
  const RowIterator at = LocateItem(index, &offset, false);
  if (!at.IsValid()) return NodeRef(this);
  const NodeRef keep(this);
  NodePosition scratch;
  // From here on the child and Normalize have a position to update even if the caller wants none.
  if (!cursor) cursor = &scratch;
  const NodeRef result = ChildAt(at.index)->InsertNodeAt(node, offset, cursor);
  // The child may answer with another node, even a row; Normalize then splices that row in.
  children_.SetAt(result.Get(), at.index);
  return Normalize(cursor, &children_, at.index);
}

NodeRef RowNode::InsertText(NodePosition* pos, const char* text) {
  const NodeRef keep(this);
  // Text with a return aimed inside a box goes beside the box, not into it.
  if (TextHasReturn(text) && !pos->Names(this)) {
    const MathNode* target = pos->node.Get();
    for (int32_t i = 0; i < children_.Count(); ++i) {
      MathNode* child = ChildAt(i);
      if (child != target && !child->ContainsNode(target)) continue;
      const int kind = child->Kind();
      // These kinds take the text themselves, through the ordinary route below.
      if (kind == kNodeKindRow || kind == kNodeKindColumn || kind == kNodeKindText) break;
      const NodeRef result = JoinTextAt(NodeRef(child), text, *pos, nullptr, pos);
      children_.SetAt(result.Get(), i);
      return Normalize(pos, &children_, i);
    }
  }
  if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
  return InsertIntoChildren(pos, [&](MathNode* child) { return child->InsertText(pos, text); });
}

NodeRef RowNode::InsertTextAt(const char* text, int16_t index, NodePosition* cursor) {
  int16_t offset = 0;
  const RowIterator at = LocateItem(index, &offset, false);
  if (!at.IsValid()) return NodeRef(this);
  const NodeRef keep(this);
  NodePosition scratch;
  if (!cursor) cursor = &scratch;
  const NodeRef result = ChildAt(at.index)->InsertTextAt(text, offset, cursor);
  children_.SetAt(result.Get(), at.index);
  return Normalize(cursor, &children_, at.index);
}

NodeRef RowNode::JoinTextAt(const NodeRef& node, const char* text, const NodePosition& caret, const UiFont* font,
                            NodePosition* out) {
  // Read before anything is written: InsertText passes the same object as caret and out.
  const int32_t caretX = caret.CursorPoint().x;
  NodeRef piece(new TextNode(MbString(text)));
  if (font) piece = static_cast<TextNode*>(piece.Get())->SetFontOfSelection(nullptr, font);
  const UiRect& b = node->bounds;
  NodePosition after(piece, piece->itemCount);
  // For a node from x 10 to 30 the centre is 20: a caret at 12 puts the text before it, one at 25
  // after it. Join keeps the end of the new text up to date in after.
  NodeRef result = (b.left + b.right) / 2 >= caretX ? Join(piece, node, &after) : Join(node, piece, &after);
  if (out) *out = after;
  return result;
}
