// RowNode (kind 35): any number of nodes side by side on one baseline, kept
// in a NodeRefArray; its cursor types, locating, normalisation, joining,
// layout, linear text and stored form (row_node.cpp), and its cursor
// movement and editing (row_edit.cpp, row_text.cpp).
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"
#include "math2d/nodes/node_ref_array.h"

class RowNode;

// A place in a row: valid while the array is set and 0 <= index < count.
struct RowIterator {
  NodeRefArray* array = nullptr;
  int32_t index = 0;

  bool IsValid() const { return array && index >= 0 && index < array->Count(); }
  // The node there, or null for an invalid place.
  MathNode* Get() const { return IsValid() ? array->GetAt(index) : nullptr; }
  // Equal when both are valid and name the same node, or both are invalid.
  bool operator==(const RowIterator& other) const;
  // Releases and removes the element here.
  void RemoveHere();
};

// Walks an item range of a row child by child: the current child and the
// part of the range inside it. The first part may be empty (an empty
// range); the walk ends when the range is covered or the place is invalid.
class RowRangeWalker {
 public:
  RowRangeWalker(RowNode* row, int16_t from, int16_t to);
  bool Valid() const { return place.IsValid() && (first_ || from < to); }
  void Next();

  RowIterator place;
  int16_t from = 0;  // within the current child
  int16_t to = 0;
  int16_t remaining = 0;  // items still to cover after this child

 private:
  void Enter(int32_t offset, int32_t items);
  bool first_ = true;
};

// The parts of a row that an item range touches: at most a partial first
// child, a run of whole children [runFrom, runTo) and a partial last child.
struct RowSplit {
  int32_t partialFirst = -1;  // child index, or -1
  int16_t firstFrom = 0;
  int16_t firstTo = 0;
  int32_t runFrom = 0;
  int32_t runTo = 0;
  int32_t partialLast = -1;
  int16_t lastFrom = 0;
  int16_t lastTo = 0;
  // First and last child touched (-1 for an empty range or row).
  int32_t firstTouched = -1;
  int32_t lastTouched = -1;
};

class RowNode : public MathNode {
 public:
  // first then second, rows and columns among them spliced; the position
  // (may be null) follows a spliced child.
  RowNode(const NodeRef& first, const NodeRef& second, NodePosition* position = nullptr);
  // The other row's children, counted again.
  explicit RowNode(const RowNode& other);
  // Takes the children as they are.
  explicit RowNode(NodeRefArray&& children);
  ~RowNode() override;

  int Kind() const override { return kNodeKindRow; }
  void MoveTo(const UiPoint& topLeft) override;
  int16_t Descent() const override;
  void Measure(UiObject* owner) override;
  void MeasureInto(UiObject* owner, NodeRef* self) override;
  void Draw(UiObject* target, int16_t fromItem) override;
  void WriteLinearRange(LinearWriter* writer, int16_t from, int16_t to) override;
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  MbString ToText() override;
  UiPoint CursorPoint(int16_t index) override;
  UiLine CursorBox(int16_t index) override;
  UiRect RangeBox(int16_t from, int16_t to) override;
  // The child under the point answers; its index is given as this row's.
  int16_t IndexAtPoint(const UiPoint& p) override;
  int16_t IndexUnderPoint(const UiPoint& p) override;
  int16_t IndexAfterPoint(const UiPoint& p) override;
  MathNode* Clone() const override;
  NodePosition PositionAtPoint(const UiPoint& p) override;
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  int SelectionBetween(NodePosition* anchor, NodePosition* cursor, NodeSelection* out) override;
  NodeRef CopyRange(ItemRange range) override;
  NodeRef DeleteEmptySlot(const NodePosition* pos, int direction, NodePosition* cursor, int* status) override;
  NodeRef DeleteSelection(const NodeSelection* sel, NodePosition* cursor) override;
  NodeRef DeleteRange(ItemRange range) override;
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  NodeRef InsertTextAt(const char* text, int16_t index, NodePosition* cursor) override;
  bool IsTextRange(int16_t from, int16_t to) override;
  void ForEachChild(NodeVisitor* visitor) override;
  void CountNodes(NodeCounts* counts) override;
  // The row as nested pair records, halves split recursively (the kind
  // byte 1 of the row itself is the caller's).
  void Save(DataStream* stream) override;

  // --- the row's own virtual operations ---------------------------------
  virtual int EnterFromLeft(NodePosition* pos);
  virtual int EnterFromRight(NodePosition* pos);
  virtual int EnterUp(NodePosition*) { return kNodeNotPossible; }
  virtual int EnterDown(NodePosition*) { return kNodeNotPossible; }
  virtual int StepUp(NodePosition*) { return kNodeNotPossible; }
  virtual int StepDown(NodePosition*) { return kNodeNotPossible; }
  // Every edit ends here: the item count recounted, the position (may be
  // null) made the row's when it names the child at index of array, rows
  // spliced, texts merged, and the node that now stands for the row.
  virtual NodeRef Normalize(NodePosition* position, const NodeRefArray* array = nullptr, int32_t index = -1);

  // --- structure ----------------------------------------------------------
  // The two nodes side by side, texts merged; an empty text, one node or
  // the row. The position (may be null) keeps naming the same place.
  static NodeRef Join(const NodeRef& first, const NodeRef& second, NodePosition* position);
  // The child holding an item index and the offset in it; at a boundary
  // the right child's start, or with atEnd the left child's end.
  RowIterator LocateItem(int32_t index, int16_t* offset, bool atEnd);
  RowIterator ChildAtPoint(const UiPoint& p);
  // Items before child index of this row's array; all items otherwise.
  int32_t SumItems(const NodeRefArray* array, int32_t index) const;
  void RecountItems();
  // A position naming a child (the one at index of array when given)
  // becomes this row's; others are left alone.
  void ToRowPosition(NodePosition* position, const NodeRefArray* array = nullptr, int32_t index = -1);
  // A position naming this row becomes the child's that holds its index.
  void MoveCursorInto(NodePosition* position);
  // Steps 1 and 3 of Normalize.
  void Renew(NodePosition* position);
  void Flatten(NodePosition* position, bool rowsToo);
  NodeRef MergeTexts(NodePosition* position);
  NodeRef Collapse(NodePosition* position);

  void InsertChildAt(MathNode* node, const RowIterator& where);
  void InsertChildren(const RowIterator& where, RowNode* other, const RowIterator& from, const RowIterator& to);
  void RemoveChildren(const RowIterator& from, const RowIterator& to);
  NodeRefArray SliceChildren(const RowIterator& from, const RowIterator& to);

  // --- editing helpers (row_edit.cpp) ---------------------------------------
  // Offers an insertion at a position inside a child to each child in turn
  // until one takes it, and normalises the row.
  template <typename Insert>
  NodeRef InsertIntoChildren(NodePosition* pos, Insert insert);
  RowSplit SplitRange(ItemRange range);
  // A TextNode of text in font (none: no change), joined before node when
  // node's centre is at or right of the caret point, else after it; out
  // gets the place just after the text.
  static NodeRef JoinTextAt(const NodeRef& node, const char* text, const NodePosition& caret, const UiFont* font,
                            NodePosition* out);

  // --- text-level operations (row_text.cpp) --------------------------------
  bool FontAt(const NodePosition& pos, const UiFont** out);
  // Null in out when the touched texts use different fonts.
  bool SelectionFont(const NodeSelection& sel, const UiFont** out);
  bool SelectionInText(const NodeSelection& sel);
  bool PositionInText(const NodePosition& pos);
  bool PositionAtTextLevel(const NodePosition& pos);
  uint16_t LastChar();
  int16_t InkWidth();
  NodeRef ConvertText(NodePosition* pos, int flags);
  NodeRef ConvertAll(NodePosition* pos);
  NodeRef ReplaceSelectionText(NodeSelection* sel, const UiFont* font);
  bool SetTrailingMark(bool on);
  int16_t VisibleItemCount();
  // The children asked in order with the width still left; answers are
  // made positions of the row.
  void FindLineBreak(NodePosition* out, int16_t width, bool* found, int* breakChar);

  NodeRefArray& Children() { return children_; }
  const NodeRefArray& Children() const { return children_; }
  // The child at i; the empty node for a null element.
  MathNode* ChildAt(int32_t i) const;
  int32_t ChildCount() const { return children_.Count(); }

  int32_t vertical = 0;

 protected:
  // Largest (height - descent) over the children.
  int32_t MaxAscent() const;
  void SaveRange(DataStream* stream, int32_t from, int32_t to, bool whole);

  NodeRefArray children_;
};
