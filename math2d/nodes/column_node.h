// ColumnNode (kind 24): text shown as lines stacked top to bottom and
// wrapped to a width. A row whose children are the lines: it keeps the
// row's storage, counting, editing and linear text, and replaces the layout,
// the vertical cursor moves and the text-level operations of lines. The
// character that ends a line (a carriage return, or the space at which a
// long line was wrapped) stays in the line and is hidden on every line but
// the last.
#pragma once

#include "math2d/nodes/row_node.h"

class ColumnNode : public RowNode {
 public:
  // The node becomes the only line, or a row's children become the lines.
  explicit ColumnNode(const NodeRef& node);
  // Shares the other column's lines.
  explicit ColumnNode(const ColumnNode& other);
  explicit ColumnNode(NodeRefArray&& lines);

  int Kind() const override { return kNodeKindColumn; }
  void Measure(UiObject* owner) override;
  void MeasureInto(UiObject* owner, NodeRef* self) override;
  void MoveTo(const UiPoint& topLeft) override;
  int16_t Descent() const override;
  MathNode* Clone() const override;
  // Up and down go from line to line; left and right as in a row.
  int MoveCursor(NodePosition* pos, int direction, bool enterBoxes) override;
  int EnterUp(NodePosition* pos) override { return LineUp(pos, true); }
  int EnterDown(NodePosition* pos) override { return LineDown(pos, true); }
  int StepUp(NodePosition* pos) override { return LineUp(pos, false); }
  int StepDown(NodePosition* pos) override { return LineDown(pos, false); }
  // Recounts, makes the position the column's, splices nested columns (rows
  // stay lines); texts are not merged and one line does not collapse.
  NodeRef Normalize(NodePosition* position, const NodeRefArray* array = nullptr, int32_t index = -1) override;

  int LineUp(NodePosition* pos, bool enter) { return LineStep(pos, enter, -1); }
  int LineDown(NodePosition* pos, bool enter) { return LineStep(pos, enter, 1); }
  // The n-th highlight rectangle of the range [from, to), one per line
  // piece; last is set when no further piece follows.
  UiRect SelectionRectAt(int16_t from, int16_t to, int16_t n, bool* last);
  // Reading order of two points.
  bool IsBefore(const UiPoint& a, const UiPoint& b);
  NodeSelection LineSelection(const NodePosition& cursor);
  NodeSelection ParagraphSelection(const NodePosition& cursor);
  int16_t SkipHiddenForward(int16_t index);
  int16_t SkipHiddenBackward(int16_t index);
  ItemRange AdjustRange(int16_t from, int16_t to);
  static int16_t LineVisibleCount(MathNode* line);
  void SetLineEndMark(int32_t line, bool on);
  void SetAllLineMarks(bool on);
  // Splits a line at a position that names it (0 < index <= its items).
  bool SplitLineAt(MathNode* line, const NodePosition& pos, NodeRef* head, NodeRef* tail);
  // The lines as one row: marks cleared, nested columns spliced, texts
  // merged; the position follows.
  NodeRef ToOneRow(NodePosition* pos);
  // ToOneRow, then carriage returns become spaces.
  NodeRef ConvertAll(NodePosition* pos);
  // Empties the lines first to last, keeping their carriage returns.
  NodeRef ClearLines(int32_t first, int32_t last, NodePosition* cursor);
  // Wraps the text to a width in pixels; the position is a position of the
  // column and stays valid.
  NodeRef WordWrap(NodePosition* pos, int16_t width);
  // The line that holds a column item index.
  int32_t LineOfIndex(int16_t index);
  // The line under the caret of a cursor anywhere in the column.
  int32_t LineOfCursor(const NodePosition& cursor);

 private:
  int LineStep(NodePosition* pos, bool enter, int direction);
};
