// ColumnNode: layout, line moves, highlights, line ends, clearing and word
// wrapping.
#include "math2d/nodes/column_node.h"

#include <algorithm>

#include "math2d/nodes/text_node.h"

namespace {

// Stacks lines of text from top to bottom, moves the cursor between them, and breaks or joins them
// to fit a width. All lines share one item numbering: a column index counts the items of the lines
// above plus the offset inside its own line, so code that changes the lines has to recount before
// that index is used. Measure sets the line sizes that MoveTo then stacks. Line-end marks hide the
// last character of a line without removing it from the count, which is why selections and ranges
// work with both a visible and a full end.
int16_t Clamp16(int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); }

bool EndsWithReturn(MathNode* line) { return line->LastChar() == 13; }

bool EndsWithBreak(MathNode* line) { return TextNode::IsBreakChar(line->LastChar()); }

}  // namespace

// The node's Kind is read untested, so the reference must hold a node. A column is opened up like
// a row, so its lines become lines here instead of one nested line.
ColumnNode::ColumnNode(const NodeRef& node) : RowNode(NodeRefArray()) {
  MathNode* n = node.Get();
  if (n->Kind() == kNodeKindRow || n->Kind() == kNodeKindColumn) {
    children_.Copy(static_cast<RowNode*>(n)->Children());
  } else {
    children_.InsertAt(n, -1);
  }
  vertical = 1;
  RecountItems();
}

ColumnNode::ColumnNode(const ColumnNode& other) : RowNode(NodeRefArray()) {
  children_.Copy(other.children_);
  vertical = 1;
  RecountItems();
}

ColumnNode::ColumnNode(NodeRefArray&& lines) : RowNode(NodeRefArray()) {
  children_ = std::move(lines);
  vertical = 1;
  RecountItems();
}

// The copy constructor shares the lines, so CloneAll is what gives the copy lines of its own. The
// constructor does not take over bounds either, hence the separate assignment.
MathNode* ColumnNode::Clone() const {
  auto* copy = new ColumnNode(*this);
  copy->children_.CloneAll();
  copy->bounds = bounds;
  return copy;
}

// --- layout -------------------------------------------------------------------

void ColumnNode::Measure(UiObject* owner) {
  NodeRef self;
  MeasureInto(owner, &self);
}

// Width is that of the widest line and height the sum of all: lines of 40x12 and 55x15 give 55x27.
// Sums run in 32 bits and are clamped only when stored, so a very tall column stops at the
// coordinate limit instead of wrapping to a negative one. The lines are sized here, not placed;
// MoveTo does that.
void ColumnNode::MeasureInto(UiObject* owner, NodeRef* self) {
  int32_t width = 0, height = 0;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    MathNode* line = ChildAt(i);
    line->Measure(owner);
    width = std::max<int32_t>(width, line->bounds.right - line->bounds.left);
    height += line->bounds.bottom - line->bounds.top;
  }
  bounds.right = Clamp16(bounds.left + width);
  bounds.bottom = Clamp16(bounds.top + height);
  if (self) *self = NodeRef(this);
}

void ColumnNode::MoveTo(const UiPoint& topLeft) {
  MathNode::MoveTo(topLeft);
  int32_t y = bounds.top;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    MathNode* line = ChildAt(i);
    line->MoveTo(UiPoint{bounds.left, Clamp16(y)});
    y += line->bounds.bottom - line->bounds.top;
  }
}

int16_t ColumnNode::Descent() const { return children_.Count() ? ChildAt(0)->Descent() : 0; }

NodeRef ColumnNode::Normalize(NodePosition* position, const NodeRefArray* array, int32_t index) {
  // Holds a reference for the whole call, so that the column outlives changes to whatever else
  // refers to it. ToOneRow, ClearLines and WordWrap do the same.
  const NodeRef keep(this);
  vertical = 1;
  RecountItems();
  if (position) ToRowPosition(position, array, index);
  Flatten(position, false);
  vertical = 1;
  return NodeRef(this);
}

// --- cursor -----------------------------------------------------------------------

int32_t ColumnNode::LineOfIndex(int16_t index) {
  int16_t offset = 0;
  const RowIterator at = LocateItem(index, &offset, false);
  return at.IsValid() ? at.index : -1;
}

// A cursor naming the column is resolved by its index, a deeper one by the line that is or
// contains its node. The answer is -1 when the cursor is outside the column, and callers must test
// for it.
int32_t ColumnNode::LineOfCursor(const NodePosition& cursor) {
  if (cursor.Names(this)) return LineOfIndex(cursor.index);
  for (int32_t i = 0; i < children_.Count(); ++i)
    if (cursor.Names(ChildAt(i)) || ChildAt(i)->ContainsNode(cursor.node.Get())) return i;
  return -1;
}

int ColumnNode::MoveCursor(NodePosition* pos, int direction, bool enterBoxes) {
  if (direction == kMoveUp || direction == kMoveDown) return LineStep(pos, enterBoxes, direction == kMoveUp ? -1 : 1);
  return RowNode::MoveCursor(pos, direction, enterBoxes);
}

// A line gets the first chance to make the move itself, for example between slots of a box inside
// it. Only when it answers kNodeNotPossible does the cursor leave for the neighbouring line; any
// answer other than that or kNodeDone sends the search on to the next line.
int ColumnNode::LineStep(NodePosition* pos, bool enter, int step) {
  int32_t current = -1;
  if (pos->Names(this)) {
    current = LineOfIndex(pos->index);
  } else {
    const int direction = step < 0 ? kMoveUp : kMoveDown;
    for (int32_t i = 0; i < children_.Count(); ++i) {
      const int answer = ChildAt(i)->MoveCursor(pos, direction, enter);
      if (answer == kNodeDone) return kNodeDone;
      if (answer == kNodeNotPossible) {
        current = i;
        break;
      }
    }
    if (current < 0) return kNodeNotHere;
  }
  if (current < 0) return kNodeNotPossible;
  const int32_t target = current + step;
  if (target < 0 || target >= children_.Count()) return kNodeNotPossible;
  // Taken before pos is overwritten: the old caret point is what keeps the cursor near the same x
  // in the new line.
  const UiPoint caret = pos->CursorPoint();
  MathNode* line = ChildAt(target);
  *pos = line->PositionAtPoint(caret);
  // PositionAtPoint answers in terms of the line; this turns the result into a position of the
  // column where it can.
  ToRowPosition(pos, &children_, target);
  return kNodeDone;
}

// --- highlights and line ends --------------------------------------------------------

UiRect ColumnNode::SelectionRectAt(int16_t from, int16_t to, int16_t n, bool* last) {
  RowRangeWalker walk(this, std::min(from, to), std::max(from, to));
  for (int16_t skipped = 0; walk.Valid() && skipped < n; ++skipped) walk.Next();
  UiRect box;
  if (walk.Valid()) box = walk.place.Get()->RangeBox(walk.from, walk.to);
  if (last) {
    if (!walk.Valid()) {
      *last = true;
    } else {
      // Looks ahead with a copy, leaving walk on the piece being reported.
      RowRangeWalker ahead = walk;
      ahead.Next();
      *last = !ahead.Valid();
    }
  }
  return box;
}

// Two points on different lines are ordered by line. On the same line x decides even if y differs
// slightly: of (50, 10) and (20, 14), the second comes first. x also decides when either point
// lies outside the bounds.
bool ColumnNode::IsBefore(const UiPoint& a, const UiPoint& b) {
  if (a.y == b.y) return a.x < b.x;
  const bool insideA = bounds.ContainsPoint(a.x, a.y), insideB = bounds.ContainsPoint(b.x, b.y);
  if (insideA && insideB && children_.Count()) {
    const RowIterator la = ChildAtPoint(a), lb = ChildAtPoint(b);
    if (la.IsValid() && lb.IsValid() && la.index != lb.index) return la.index < lb.index;
  }
  return a.x < b.x;
}

int16_t ColumnNode::LineVisibleCount(MathNode* line) {
  if (line->Kind() == kNodeKindText) return static_cast<TextNode*>(line)->VisibleCount();
  if (line->Kind() == kNodeKindRow) return static_cast<RowNode*>(line)->VisibleItemCount();
  return line->itemCount;
}

// Selects up to the visible end, so a hidden line-end character stays out: a first line of 6 items
// with 5 visible gives [0, 5). A cursor found in no line selects the whole column.
NodeSelection ColumnNode::LineSelection(const NodePosition& cursor) {
  const int32_t line = LineOfCursor(cursor);
  if (line < 0) return NodeSelection(this, 0, itemCount);
  const int16_t first = Clamp16(SumItems(&children_, line));
  return NodeSelection(this, first, Clamp16(first + LineVisibleCount(ChildAt(line))));
}

// Runs from just after the nearest earlier line that ends in a return to the end of the first
// line, from the cursor's on, that has one; that return is included. With three lines of 3 items,
// returns ending the first and third, a cursor on the second gives [3, 9). Without such lines the
// column's own ends serve.
NodeSelection ColumnNode::ParagraphSelection(const NodePosition& cursor) {
  const int32_t line = LineOfCursor(cursor);
  if (line < 0) return NodeSelection(this, 0, itemCount);
  int32_t start = 0;
  for (int32_t i = line - 1; i >= 0; --i) {
    if (EndsWithReturn(ChildAt(i))) {
      start = SumItems(&children_, i + 1);
      break;
    }
  }
  int32_t end = itemCount;
  for (int32_t i = line; i < children_.Count(); ++i) {
    if (EndsWithReturn(ChildAt(i))) {
      end = SumItems(&children_, i + 1);
      break;
    }
  }
  return NodeSelection(this, Clamp16(start), Clamp16(end));
}

// Moves an index that stands before a hidden line end to the start of the next line. With 6 items
// in the first line and 5 visible, 5 becomes 6; other indexes come back unchanged.
// SkipHiddenBackward is the reverse, 6 to 5.
int16_t ColumnNode::SkipHiddenForward(int16_t index) {
  int32_t offset = 0;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    MathNode* line = ChildAt(i);
    const int32_t visible = offset + LineVisibleCount(line), end = offset + line->itemCount;
    if (visible < end && index == visible) return Clamp16(end);
    offset = end;
  }
  return index;
}

int16_t ColumnNode::SkipHiddenBackward(int16_t index) {
  int32_t offset = 0;
  for (int32_t i = 0; i < children_.Count(); ++i) {
    MathNode* line = ChildAt(i);
    const int32_t visible = offset + LineVisibleCount(line), end = offset + line->itemCount;
    if (visible < end && index == end) return Clamp16(visible);
    offset = end;
  }
  return index;
}

// Trims hidden characters from both ends. With that same first line, [2, 6) becomes [2, 5) and [5,
// 9) becomes [6, 9). A range of only the hidden character, [5, 6), becomes empty at 6, and a
// reversed range becomes empty at its start.
ItemRange ColumnNode::AdjustRange(int16_t from, int16_t to) {
  ItemRange r{SkipHiddenForward(from), to};
  if (r.from < r.to) r.to = SkipHiddenBackward(to);
  if (r.to < r.from) r.to = r.from;
  return r;
}

void ColumnNode::SetLineEndMark(int32_t line, bool on) {
  MathNode* n = children_.GetAt(line);
  // The shared empty text is left alone, since a mark set on it would reach every place that uses
  // it.
  if (!n || n->IsSharedEmpty()) return;
  // The last line is never marked, so asking for a mark there clears it and its final character
  // stays visible.
  const bool mark = on && line < children_.Count() - 1;
  if (n->Kind() == kNodeKindText) static_cast<TextNode*>(n)->SetTrailingMark(mark);
  if (n->Kind() == kNodeKindRow) static_cast<RowNode*>(n)->SetTrailingMark(mark);
}

void ColumnNode::SetAllLineMarks(bool on) {
  for (int32_t i = 0; i < children_.Count(); ++i) SetLineEndMark(i, on);
  RecountItems();
}

// Both parts are copies, and the caller has to store them. An index equal to the item count is
// accepted and asks for an empty range as the tail. When the position is refused, head and tail
// are not touched.
bool ColumnNode::SplitLineAt(MathNode* line, const NodePosition& pos, NodeRef* head, NodeRef* tail) {
  if (!line || !pos.Names(line) || pos.index <= 0 || pos.index > line->itemCount) return false;
  *head = line->CopyRange(ItemRange::Of(0, pos.index));
  *tail = line->CopyRange(ItemRange::Of(pos.index, line->itemCount));
  return head->Raw() && tail->Raw();
}

// --- whole-column operations ------------------------------------------------------------

NodeRef ColumnNode::ToOneRow(NodePosition* pos) {
  const NodeRef keep(this);
  SetAllLineMarks(false);
  Flatten(pos, true);
  NodeRef merged = MergeTexts(pos);
  // Merging can leave something other than a column, which is returned as it is. Otherwise the
  // same children go into a new row, so the item index still fits and only the node in the
  // position has to change.
  if (merged->Kind() != kNodeKindColumn) return merged;
  auto* column = static_cast<ColumnNode*>(merged.Get());
  NodeRefArray children;
  children.Copy(column->children_);
  NodeRef row(new RowNode(std::move(children)));
  if (pos && pos->Names(column)) *pos = NodePosition(row, pos->index);
  return row;
}

NodeRef ColumnNode::ConvertAll(NodePosition* pos) {
  NodeRef row = ToOneRow(pos);
  return row->ConvertAll(pos);
}

NodeRef ColumnNode::ClearLines(int32_t first, int32_t last, NodePosition* cursor) {
  const NodeRef keep(this);
  if (first > last) std::swap(first, last);
  first = std::max<int32_t>(first, 0);
  last = std::min<int32_t>(last, children_.Count() - 1);
  if (first > last) return NodeRef(this);
  // Items before the first cleared line do not change, so this index still holds after the edit.
  const int16_t firstItem = Clamp16(SumItems(&children_, first));
  for (int32_t i = last; i >= first; --i) {
    if (EndsWithReturn(ChildAt(i)))
      children_.SetAt(new TextNode(MbString("\r")), i);
    else
      children_.RemoveAt(i);
  }
  RecountItems();
  if (cursor) *cursor = NodePosition(this, firstItem);
  // A column left without lines is an empty text, never a column of none.
  if (children_.Count() == 0) return Collapse(cursor);
  return Normalize(cursor);
}

// pos must name the column. The joins below get no position to update, and pos is handed on only
// to Collapse: text moves between lines but keeps its order, so the column index keeps its
// meaning.
NodeRef ColumnNode::WordWrap(NodePosition* pos, int16_t width) {
  const NodeRef keep(this);
  SetAllLineMarks(false);
  // Back to the paragraphs: a line that does not end at a break character
  // goes on in the next line.
  for (int32_t i = 0; i + 1 < children_.Count();) {
    if (EndsWithBreak(ChildAt(i))) {
      ++i;
      continue;
    }
    // i stays put after a join, so the longer line is tested again against its new neighbour.
    const NodeRef joined = RowNode::Join(NodeRef(ChildAt(i)), NodeRef(ChildAt(i + 1)), nullptr);
    children_.SetAt(joined.Get(), i);
    children_.RemoveAt(i + 1);
  }
  auto measure = [&](int32_t i) { ChildAt(i)->Measure(nullptr); };
  auto marked = [&](int32_t i) {
    SetLineEndMark(i, true);
    measure(i);
  };
  // Pixels still free at the end of the line above; 0 stops text from being pulled up into it.
  int32_t room = 0;
  for (int32_t i = 0; i < children_.Count();) {
    measure(i);
    MathNode* line = ChildAt(i);
    if (room > 0 && i > 0) {
      const int32_t full = line->FullWidth();
      if (full < room) {
        // With a width of 200 and 120 used above, room is 80; a line of 50 moves up whole and
        // leaves 30. A return ends the paragraph, so nothing may follow it on that line.
        room = EndsWithReturn(line) ? 0 : room - full;
        const NodeRef joined = RowNode::Join(NodeRef(ChildAt(i - 1)), NodeRef(line), nullptr);
        children_.SetAt(joined.Get(), i - 1);
        children_.RemoveAt(i);
        marked(i - 1);
        continue;
      }
      NodePosition fit;
      bool found = false;
      int code = 0;
      line->FindLineBreak(&fit, Clamp16(room), &found, &code);
      NodeRef head, tail;
      // The line does not fit whole, so only the part up to the break that fits moves up; the tail
      // stays as line i.
      if (found && fit.index < line->itemCount && SplitLineAt(line, fit, &head, &tail)) {
        const NodeRef joined = RowNode::Join(NodeRef(ChildAt(i - 1)), head, nullptr);
        children_.SetAt(joined.Get(), i - 1);
        children_.SetAt(tail.Get(), i);
        marked(i - 1);
        marked(i);
        // The old pointer belongs to the node that SetAt just replaced, so it is fetched again.
        line = ChildAt(i);
      }
    }
    NodePosition bp;
    bool found = false;
    int code = 0;
    line->FindLineBreak(&bp, width, &found, &code);
    const bool lastLine = i == children_.Count() - 1;
    const int32_t full = line->FullWidth();
    // The line stays whole if no usable break was found, or if it fits the width and the code is
    // not 13. A break at its very end would split off nothing, so it counts only on the last line,
    // where it opens an empty line below.
    if (!bp.node.Raw() || !bp.Names(line) || (bp.index >= line->itemCount && !lastLine) ||
        (width >= full && code != 13)) {
      room = EndsWithReturn(line) ? 0 : width - full;
      ++i;
      continue;
    }
    NodeRef head, tail;
    if (!SplitLineAt(line, bp, &head, &tail)) {
      room = 0;
      ++i;
      continue;
    }
    // Read before SetAt replaces the line, after which the pointer may no longer be valid.
    const bool hardEnd = EndsWithReturn(line);
    children_.SetAt(head.Get(), i);
    // The tail gets a line of its own at a paragraph's end or at the column's end. Otherwise it
    // goes in front of the next line, which the next round measures and may split again.
    if (hardEnd || lastLine) {
      children_.InsertAt(tail.Get(), i + 1);
    } else {
      const NodeRef joined = RowNode::Join(tail, NodeRef(ChildAt(i + 1)), nullptr);
      children_.SetAt(joined.Get(), i + 1);
    }
    room = 0;
    marked(i);
    marked(i + 1);
    ++i;
  }
  vertical = 1;
  // Also recounts the items, which Collapse needs after all the splits and joins.
  SetAllLineMarks(children_.Count() > 1);
  return Collapse(pos);
}
