// A small template box for the node tests, until the template kinds land:
// one cursor item with one slot that the cursor enters and leaves, a fixed
// margin, linear text "[" child "]", stored as kind 18 with its child.
#pragma once

#include <algorithm>

#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/node_store.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"
#include "ui/data_stream.h"
#include "ui/ui_object.h"
#include "ui/ui_screen.h"

// Wraps one child node and hands it whatever does not concern the box itself. Positions and
// selections that name the box are answered here, and others are passed down to the child. Edits
// may return a different node from the one they were called on, so the box stores what its child
// returns, and its own callers must do the same. Measure sizes the box around the child, and
// MoveTo then places the child inside it. Loading works only while a reader for the kind is
// installed, which the scope class at the end does.
class TestBox : public MathNode {
 public:
  // The store tests read a record of kind 18 as brackets, so this class shares its number with a
  // real kind and must have its reader installed to be loaded.
  static constexpr int kKind = 18;
  // Room between the inner rectangle and the child on each side.
  static constexpr int kInset = 2;

  // Raw tells a null reference apart, and a null child is replaced by a new empty text so that the
  // slot has a node of its own to edit. One item means two cursor positions: 0 before the box and
  // 1 after it.
  explicit TestBox(const NodeRef& child) : child_(child.Raw() ? child : NodeRef(new TextNode(MbString()))) {
    itemCount = 1;
  }

  MathNode* Child() const { return child_.Get(); }
  const NodeRef& ChildRef() const { return child_; }

  int Kind() const override { return kKind; }
  // The base call comes first because the child's place is worked out from the moved bounds. With
  // the box at 10, 20 the child goes to 13, 21.
  void MoveTo(const UiPoint& p) override {
    MathNode::MoveTo(p);
    child_->MoveTo(UiPoint{static_cast<int16_t>(bounds.left + 1 + kInset), static_cast<int16_t>(bounds.top + 1)});
  }
  int16_t Descent() const override { return static_cast<int16_t>(child_->Descent() + 1); }
  // Only right and bottom are set, counted from the present left and top. A child 10 wide and 14
  // high gives a box 16 wide and 16 high: 2 + 10 + 2 + 2 across, 1 + 14 + 1 down.
  void Measure(UiObject* owner) override {
    child_->Measure(owner);
    const int w = child_->bounds.right - child_->bounds.left;
    int h = child_->bounds.bottom - child_->bounds.top;
    // A child that measures 1 or less in height, as an empty text without a placeholder does,
    // still gets the room of one character.
    if (h <= 1) h = CharSize(-1, nullptr).y + 1;
    bounds.right = static_cast<int16_t>(bounds.left + kInset + w + kInset + 2);
    bounds.bottom = static_cast<int16_t>(bounds.top + 1 + h + 1);
  }
  void Draw(UiObject* target, int16_t fromItem) override {
    if (fromItem != 0 || !target) return;
    target->LineAt(bounds.left + 1, bounds.top + 1, bounds.left + 1, bounds.bottom - 1, Brush{}, 1, kUiReplace);
    target->LineAt(bounds.right - 1, bounds.top + 1, bounds.right - 1, bounds.bottom - 1, Brush{}, 1, kUiReplace);
    child_->Draw(target, 0);
  }
  // The full range passes a null mark, so the call cannot come back into the branch for a marked
  // box in WriteLinear.
  void WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) override {
    if (from == 0 && to == 1) {
      WriteLinear(writer, nullptr);
    } else {
      writer->Write(NodePosition(this, 0), "");
    }
  }
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override {
    if (mark && mark->Names(this)) {
      WriteMarked(writer, mark->start, mark->end);
      return;
    }
    writer->Write(NodePosition(this, 0), "[");
    child_->WriteLinear(writer, mark);
    // The closing bracket is written under the end of the slot, not under position 1 of the box.
    writer->Write(NodePosition(child_, child_->itemCount), "]");
  }
  UiPoint CursorPoint(int16_t index) override {
    return UiPoint{index != 0 ? bounds.right : bounds.left, static_cast<int16_t>((bounds.top + bounds.bottom) / 2)};
  }
  UiLine CursorBox(int16_t index) override {
    const int16_t x = index != 0 ? bounds.right : bounds.left;
    return UiLine{UiPoint{x, bounds.top}, UiPoint{x, bounds.bottom}};
  }
  UiRect RangeBox(int16_t, int16_t) override { return bounds; }
  // The three index queries differ only in where 0 turns into 1. For a box from 10 to 30, the
  // nearest edge changes at 21, the index under the point at 30 and the index after it at 11.
  int16_t IndexAtPoint(const UiPoint& p) override { return p.x > (bounds.left + bounds.right) / 2 ? 1 : 0; }
  int16_t IndexUnderPoint(const UiPoint& p) override { return p.x >= bounds.right ? 1 : 0; }
  int16_t IndexAfterPoint(const UiPoint& p) override { return p.x > bounds.left ? 1 : 0; }
  MathNode* Clone() const override { return new TestBox(NodeRef(child_->Clone())); }
  NodePosition PositionAtPoint(const UiPoint& p) override {
    // For a box from 10 to 30, x up to 10 gives position 0 and x from 30 on gives position 1; the
    // points between belong to the child.
    if (p.x < bounds.left + 1) return NodePosition(this, 0);
    if (p.x > bounds.right - 1) return NodePosition(this, 1);
    return child_->PositionAtPoint(p);
  }

  // Moves a position naming the box into the slot: from the left to its
  // start, from the right to its end.
  int EnterFrom(NodePosition* pos, int direction) {
    if (direction == kMoveLeft && pos->index == 1) {
      *pos = NodePosition(child_, child_->itemCount);
      return kNodeDone;
    }
    if (direction == kMoveRight && pos->index == 0) {
      *pos = NodePosition(child_, 0);
      return kNodeDone;
    }
    return kNodeNotPossible;
  }
  // Handles positions that name the box and answers kNodeNotHere for others. An index one beyond
  // an end, 2 going left or -1 going right, is pulled back to that end but still answered with
  // kNodeNotHere, so MoveCursor goes on to ask the child.
  int Step(NodePosition* pos, int direction, bool enter) {
    if (!pos->Names(this)) return kNodeNotHere;
    if (direction == kMoveLeft) {
      if (pos->index == 1) {
        if (enter) return EnterFrom(pos, kMoveLeft);
        pos->index = 0;
        return kNodeDone;
      }
      if (pos->index == 2) {
        pos->index = 1;
        return kNodeNotHere;
      }
      return kNodeNotPossible;
    }
    if (direction == kMoveRight) {
      if (pos->index == 0) {
        if (enter) return EnterFrom(pos, kMoveRight);
        pos->index = 1;
        return kNodeDone;
      }
      if (pos->index == -1) {
        pos->index = 0;
        return kNodeNotHere;
      }
      return kNodeNotPossible;
    }
    return kNodeNotPossible;
  }
  int MoveCursor(NodePosition* pos, int direction, bool enter) override {
    int r = Step(pos, direction, enter);
    if (r == kNodeNotPossible && enter) r = EnterFrom(pos, direction);
    if (r != kNodeNotHere) return r;
    r = child_->MoveCursor(pos, direction, enter);
    // kNodeNotPossible from the child means the cursor stands at its edge, so a left or right move
    // leaves the slot. From the end of the child, moving right gives position 1 of the box. Other
    // directions are left to the caller.
    if (r != kNodeNotPossible) return r;
    if (direction == kMoveLeft) {
      *pos = NodePosition(this, 0);
      return kNodeDone;
    }
    if (direction == kMoveRight) {
      *pos = NodePosition(this, 1);
      return kNodeDone;
    }
    return r;
  }
  // The result adds 1 when the anchor was found and 2 when the cursor was, so 3 means a finished
  // selection. If just one end lies in the child, that end is widened to the edge of the box: an
  // anchor inside gives position 0 and result 1, and the box is then selected as a whole.
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override {
    int r = MathNode::SelectionBetween(anchor, cursor, out);
    if (r == 3) return 3;
    const int inner = child_->SelectionBetween(anchor, cursor, out);
    if (inner == 3) return 3;
    int result = 0;
    if (r == 1 || inner == 1) {
      *anchor = NodePosition(this, 0);
      result = 1;
    }
    if (r == 2 || inner == 2) {
      *cursor = NodePosition(this, 1);
      *out = NodeSelection(this, 0, 1);
      result += 2;
    }
    return result;
  }
  // The full range returns this very box, not a clone, so the copy shares its child with the
  // original.
  NodeRef CopyRange(ItemRange range) override {
    if (range.from == 0 && range.to == 1) return NodeRef(this);
    return NodeRef(new TextNode(MbString()));
  }
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override {
    if (pos->Names(this)) {
      *status = kNodeNotPossible;
      return NodeRef(this);
    }
    // The extra reference keeps the box alive while the child is edited and child_ is replaced,
    // even if the call drops another reference to it.
    const NodeRef keep(this);
    child_ = child_->DeleteEmptySlot(pos, direction, cursor, status);
    return NodeRef(this);
  }
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override {
    if (sel->Names(this)) return MathNode::DeleteSelection(sel, cursor);
    const NodeRef keep(this);
    child_ = child_->DeleteSelection(sel, cursor);
    return NodeRef(this);
  }
  NodeRef DeleteRange(ItemRange range) override {
    if (range.from == 0 && range.to == 1) return NodeRef(new TextNode(MbString()));
    return NodeRef(this);
  }
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override {
    if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
    const NodeRef keep(this);
    child_ = child_->InsertNode(pos, node);
    return NodeRef(this);
  }
  NodeRef InsertText(NodePosition* pos, const char* text) override {
    if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
    const NodeRef keep(this);
    child_ = child_->InsertText(pos, text);
    return NodeRef(this);
  }
  // At index 0 the new node goes before the box and the cursor lands behind the inserted items; at
  // any other index it goes after the box and the cursor lands at the end of the row.
  NodeRef InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) override {
    const NodeRef self(this);
    const NodeRef other = node ? *node : NodeRef();
    if (index == 0) {
      NodeRef joined = RowNode::Join(other, self, nullptr);
      if (cursor) *cursor = NodePosition(joined, other->itemCount);
      return joined;
    }
    NodeRef joined = RowNode::Join(self, other, nullptr);
    if (cursor) *cursor = NodePosition(joined, joined->itemCount);
    return joined;
  }
  NodeRef InsertTextAt(const char* text, int16_t index, NodePosition* cursor) override {
    const NodeRef piece(new TextNode(MbString(text)));
    return InsertNodeAt(&piece, index, cursor);
  }
  void ForEachChild(NodeVisitor* visitor) override {
    visitor->Check(this);
    visitor->Visit(child_.Get());
  }
  void CountNodes(NodeCounts* counts) override {
    ++counts->nodeCount;
    child_->CountNodes(counts);
  }
  void Save(DataStream* stream) override { child_->SaveNode(stream); }

  // The box is created only after its child has loaded, so a failed record leaves nothing to
  // release.
  static MathNode* Read(DataStream* stream, int) {
    NodeRef child[1];
    if (!LoadChildRecords(stream, 1, child)) return nullptr;
    return new TestBox(child[0]);
  }

 private:
  NodeRef child_;
};

// Installs the test box's reader for a scope.
class TestBoxReader {
 public:
  // SetNodeReader hands back the reader it replaces, and the destructor puts that one back. Nested
  // scopes must therefore end in reverse order.
  TestBoxReader() : old_(SetNodeReader(TestBox::kKind, TestBox::Read)) {}
  ~TestBoxReader() { SetNodeReader(TestBox::kKind, old_); }
  // A copy would restore the old reader a second time, possibly while another scope still needs
  // its own.
  TestBoxReader(const TestBoxReader&) = delete;
  TestBoxReader& operator=(const TestBoxReader&) = delete;

 private:
  NodeReader old_;
};
