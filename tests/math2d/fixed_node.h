// A leaf of a fixed size and descent that draws nothing, for layout and
// pixel tests whose pictures must not depend on glyphs; and a writer that
// keeps every piece of linear text with its position tag.
#pragma once

#include <string>
#include <vector>

#include "math2d/nodes/linear_writer.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/text_node.h"

// Gives tests a node whose size comes from its constructor, so expected positions follow from
// plain numbers. Measure derives the far edges from the near ones, and the cursor and range
// queries read them, so it has to run first. Insertions join new content behind the node in a row.
// The writer below records what a tree writes, in order, for tests to compare.
class FixedNode : public MathNode {
 public:
  FixedNode(int width, int height, int descent) : width_(width), height_(height), descent_(descent) {}

  int16_t Descent() const override { return static_cast<int16_t>(descent_); }
  void Measure(UiObject*) override {
    bounds.right = static_cast<int16_t>(bounds.left + width_);
    bounds.bottom = static_cast<int16_t>(bounds.top + height_);
  }
  void WriteLinear(LinearWriter* writer, const NodeSelection*) override { writer->Write(NodePosition(this, 0), "F"); }
  UiPoint CursorPoint(int16_t) override {
    return UiPoint{bounds.left, static_cast<int16_t>((bounds.top + bounds.bottom) / 2)};
  }
  UiLine CursorBox(int16_t) override {
    return UiLine{UiPoint{bounds.left, bounds.top}, UiPoint{bounds.left, bounds.bottom}};
  }
  UiRect RangeBox(int16_t, int16_t) override { return bounds; }
  int16_t IndexAtPoint(const UiPoint&) override { return 0; }
  int16_t IndexUnderPoint(const UiPoint&) override { return 0; }
  int16_t IndexAfterPoint(const UiPoint&) override { return 0; }
  MathNode* Clone() const override { return new FixedNode(width_, height_, descent_); }
  NodePosition PositionAtPoint(const UiPoint&) override { return NodePosition(this, 0); }
  // Tells a position on this node, which can't move, from one that belongs elsewhere, so a parent
  // can go on looking.
  int MoveCursor(NodePosition* pos, int, bool) override { return pos->Names(this) ? kNodeNotPossible : kNodeNotHere; }
  NodeRef CopyRange(ItemRange) override { return NodeRef(this); }
  // Returns the node itself and ignores the range, so nothing is removed.
  NodeRef DeleteRange(ItemRange) override { return NodeRef(this); }
  // The index is ignored: new content goes behind this node and the cursor after all of it.
  NodeRef InsertNodeAt(const NodeRef* node, int16_t, NodePosition* cursor) override {
    NodeRef joined = RowNode::Join(NodeRef(this), *node, nullptr);
    if (cursor) *cursor = NodePosition(joined, joined->itemCount);
    return joined;
  }
  NodeRef InsertTextAt(const char* text, int16_t index, NodePosition* cursor) override {
    const NodeRef piece(new TextNode(MbString(text)));
    return InsertNodeAt(&piece, index, cursor);
  }

 private:
  int width_, height_, descent_;
};

// Keeps the pieces: their tags, their texts, and what Unwrite took back.
class RecordingWriter : public LinearWriter {
 public:
  struct Piece {
    const MathNode* node;
    int16_t index;
    std::string text;
  };
  void Write(const NodePosition& origin, const char* text) override {
    // The text is copied but the node pointer holds no reference, so the tree must outlive the
    // pieces.
    pieces.push_back({origin.node.Get(), origin.index, text});
  }
  // Recorded separately; pieces keeps what was written before.
  void Unwrite(const char* text) override { unwritten.push_back(text); }

  std::vector<Piece> pieces;
  std::vector<std::string> unwritten;
};
