// NumberNode (kind 34): a text that also keeps the exact decimal value of a
// number the algebra engine returned. It shows the value in the current
// display format and writes it to the command text in full precision, so a
// result can be used again without losing the digits the display drops.
// Any edit turns it into plain text. Also the tests over whole trees that
// the editor and the clipboard use.
#pragma once

#include <cstdint>

#include "math2d/nodes/text_node.h"
#include "numtext/decimal.h"

class NumberNode : public TextNode {
 public:
  // The text as it is and the value (the loader).
  NumberNode(const MbString& text, const DecimalNumber& value);
  // An empty text, then SetValue.
  explicit NumberNode(const DecimalNumber& value);

  int Kind() const override { return kNodeKindNumber; }
  // The value in the 15-digit standard form as one piece; the shown text
  // without a value or when the mark names the node.
  void WriteLinear(LinearWriter* writer, const NodeSelection* mark) override;
  // A number node with the value, or a plain text without one; the same font.
  MathNode* Clone() const override;
  // At a position naming this node: the shown text becomes plain text and
  // takes the insertion. Anywhere else the node becomes plain text with the
  // same shown text: an insertion, typed text too, turns every number node
  // it passes into plain text.
  NodeRef InsertNode(NodePosition* pos, const NodeRef* node) override;
  NodeRef InsertText(NodePosition* pos, const char* text) override;
  // Edits of the shown text make it plain text first, so that a changed
  // text never writes the old value.
  NodeRef InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) override;
  NodeRef InsertTextAt(const char* text, int16_t index, NodePosition* cursor) override;
  NodeRef DeleteRange(ItemRange range) override;
  // The text record, then the 12 bytes of the value (read back by
  // MathNode::LoadNumberText).
  void Save(DataStream* stream) override;

  // Stores the value; a finite value is shown in the set-up's display
  // format and digits, any other leaves the text.
  void SetValue(const DecimalNumber& value);
  // SetValue with the node's own value: true when the shown text changed.
  bool Reformat();
  // A finite value becomes its normal text (scientific above exponent 9 or
  // below -2) and the value undefined: from then on plain text.
  void DropValue();
  // The kind tag of the first byte is that of a finite number.
  bool HasValue() const;
  const DecimalNumber& Value() const { return value_; }

  // A plain text node of the shown text in the same font.
  NodeRef PlainCopy() const;

 private:
  DecimalNumber value_{};
};

// False for an unset reference or a node without items; else true when the
// root and every node below it is a pair, a text, a column or a row.
bool MathTreeIsPlainText(const NodeRef& root);
// For a text, column or row root: true when a text reached through pairs,
// columns and rows ends in a carriage return. Other roots and null: false.
bool MathTreeHasLineBreak(MathNode* root);
// True for 0 and more.
inline bool IsNonNegative(int32_t value) { return value >= 0; }
