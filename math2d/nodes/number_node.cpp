// Number nodes and the tests over whole trees.
#include "math2d/nodes/number_node.h"

#include <cstring>

#include "math2d/nodes/linear_writer.h"
#include "numtext/number_text.h"
#include "ui/data_stream.h"

// Keeps a number's exact value beside the text it is shown as, and answers two questions about
// whole trees. SetValue makes the text from the value and Reformat repeats that; Save and
// LoadNumberText carry both through a stream in one fixed order. Edits are made on the plain text
// node that PlainCopy returns, so callers must put the returned node in this one's place. The tree
// tests walk with visitors that stop at the first find.
NumberNode::NumberNode(const MbString& text, const DecimalNumber& value) : TextNode(text), value_(value) {}

NumberNode::NumberNode(const DecimalNumber& value) : TextNode(MbString()) { SetValue(value); }

bool NumberNode::HasValue() const { return value_.bytes[0] <= 15; }

void NumberNode::SetValue(const DecimalNumber& value) {
  value_ = value;
  // The new value is stored before this test, so one that is not finite still replaces the old
  // one: HasValue turns false while the text stays.
  if (!HasValue()) return;
  char text[kNumTextBySetupSize] = {};
  BcdToTextBySetup(&value_, text);
  SetText(MbString(text));
}

bool NumberNode::Reformat() {
  const MbString before = Text();
  SetValue(value_);
  return Text() != before;
}

void NumberNode::DropValue() {
  if (!HasValue()) return;
  char text[kNumTextNormalSize] = {};
  BcdToTextNormal(&value_, text, 2);
  SetText(MbString(text));
  BcdSetUndefined(&value_);
}

NodeRef NumberNode::PlainCopy() const {
  auto* copy = new TextNode(Text());
  copy->SetAltFont(AltFont());
  copy->bounds = bounds;
  return NodeRef(copy);
}

MathNode* NumberNode::Clone() const {
  // Detach hands the reference to the caller, as Clone returns a plain pointer. The number copy
  // below takes the shown text as it is and does not format it anew.
  if (!HasValue()) return PlainCopy().Detach();
  auto* copy = new NumberNode(Text(), value_);
  copy->SetAltFont(AltFont());
  copy->bounds = bounds;
  return copy;
}

void NumberNode::WriteLinear(LinearWriter* writer, const NodeSelection* mark) {
  // A mark on this node counts in the shown text, which the standard form need not match.
  if (!HasValue() || (mark && mark->Names(this))) {
    TextNode::WriteLinear(writer, mark);
    return;
  }
  char text[kNumTextStandardSize] = {};
  BcdToTextStandard(&value_, text);
  writer->Write(NodePosition(this, 0), text);
}

// --- editing -----------------------------------------------------------------------

NodeRef NumberNode::InsertNode(NodePosition* pos, const NodeRef* node) {
  if (pos->Names(this)) return InsertNodeAt(node, pos->index, pos);
  // pos is left alone here, which tells PairNode::InsertNode that this node did not take the
  // insertion.
  return PlainCopy();
}

NodeRef NumberNode::InsertText(NodePosition* pos, const char* text) {
  if (pos->Names(this)) return InsertTextAt(text, pos->index, pos);
  return PlainCopy();
}

NodeRef NumberNode::InsertNodeAt(const NodeRef* node, int16_t index, NodePosition* cursor) {
  // Rewriting cursor may drop a reference to this node, so one is held until the copy has taken
  // the insertion.
  const NodeRef keep(this);
  return PlainCopy()->InsertNodeAt(node, index, cursor);
}

NodeRef NumberNode::InsertTextAt(const char* text, int16_t index, NodePosition* cursor) {
  const NodeRef keep(this);
  return PlainCopy()->InsertTextAt(text, index, cursor);
}

NodeRef NumberNode::DeleteRange(ItemRange range) {
  // Deleting nothing keeps the node, and so its value.
  if (range.from == range.to) return NodeRef(this);
  const NodeRef keep(this);
  return PlainCopy()->DeleteRange(range);
}

// --- stored form ---------------------------------------------------------------------

void NumberNode::Save(DataStream* stream) {
  TextNode::Save(stream);
  stream->WriteNumber(value_);
}

MathNode* MathNode::LoadNumberText(DataStream* stream) {
  stream->ReadByte();
  const uint8_t altFont = stream->ReadByte();
  MbString text;
  text.Load(*stream);
  DecimalNumber value;
  stream->ReadNumber(&value);
  // One test after all reads is enough: the node is made only afterwards, so a failure leaves
  // nothing to free.
  if (stream->Failed()) return nullptr;
  auto* node = new NumberNode(text, value);
  node->SetAltFont(altFont != 0);
  return node;
}

// --- tree tests -------------------------------------------------------------------------

namespace {

// Number nodes are not in this list, so a tree holding one is not plain text.
bool IsPlainKind(int kind) {
  return kind == kNodeKindPair || kind == kNodeKindText || kind == kNodeKindColumn || kind == kNodeKindRow;
}

// Stops at the first node of another kind.
struct OtherKindVisitor : NodeVisitor {
  int32_t Test(MathNode* node) override { return IsPlainKind(node->Kind()) ? 0 : 1; }
};

// Enters pairs, columns and rows only; a text ending in a carriage return
// ends the walk.
struct LineBreakVisitor : NodeVisitor {
  int32_t Visit(MathNode* node) override {
    if (found) return found;
    const int kind = node->Kind();
    if (kind == kNodeKindText) {
      if (static_cast<TextNode*>(node)->LastChar() == 13) found = 1;
    } else if (kind == kNodeKindPair || kind == kNodeKindColumn || kind == kNodeKindRow) {
      node->ForEachChild(this);
    }
    return found;
  }
  int32_t Test(MathNode*) override { return 0; }
};

}  // namespace

bool MathTreeIsPlainText(const NodeRef& root) {
  if (!root.IsSet() || root->itemCount == 0) return false;
  OtherKindVisitor v;
  return v.Visit(root.Get()) == 0;
}

bool MathTreeHasLineBreak(MathNode* root) {
  if (!root) return false;
  const int kind = root->Kind();
  if (kind != kNodeKindText && kind != kNodeKindColumn && kind != kNodeKindRow) return false;
  LineBreakVisitor v;
  return v.Visit(root) != 0;
}
