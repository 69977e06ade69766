/*
 * Writes a math tree as nested records and builds it again from them. SaveNode puts a kind byte in
 * front of the body; LoadNode reads that byte, finds the reader in the table and calls it, and
 * readers of nodes with children come back to LoadNode through LoadChildRecords. A file-wide depth
 * counter bounds this recursion. Errors travel in the stream rather than in the returned pointer,
 * so a caller must check the stream even when it gets a node.
 */
#include "math2d/nodes/node_store.h"

#include <array>

#include "math2d/nodes/row_node.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/text_node.h"
#include "ui/data_stream.h"

namespace {

// These two adapters drop the kind argument, which gives the loaders the NodeReader signature.
MathNode* ReadText(DataStream* stream, int) { return TextNode::Load(stream); }
MathNode* ReadNumberText(DataStream* stream, int) { return MathNode::LoadNumberText(stream); }

// One row per kind byte. Kinds 0, 5, 12, 22, 23 and 37-255 never have a
// reader.
std::array<NodeReader, 256> MakeReaders() {
  std::array<NodeReader, 256> table{};
  table[kNodeKindPair] = MathNode::LoadPair;
  table[kNodeKindText] = ReadText;
  table[kNodeKindFraction] = MathNode::LoadTwoChild;
  table[kNodeKindSqrt] = MathNode::LoadOneChild;
  table[kNodeKindParen] = MathNode::LoadOneChild;
  table[kNodeKindAbs] = MathNode::LoadOneChild;
  table[kNodeKindPower] = MathNode::LoadOneChild;
  table[kNodeKindSum] = MathNode::LoadFourChild;
  table[kNodeKindProduct] = MathNode::LoadFourChild;
  table[kNodeKindLimit] = MathNode::LoadThreeChild;
  table[kNodeKindRoot] = MathNode::LoadTwoChild;
  table[kNodeKindDerivative] = MathNode::LoadTwoChild;
  table[kNodeKindIntegral] = MathNode::LoadFourChild;
  table[kNodeKindMatrix] = MathNode::LoadMatrix;
  table[kNodeKindGridBlock] = MathNode::LoadMatrix;
  table[kNodeKindBracket] = MathNode::LoadOneChild;
  table[kNodeKindBrace] = MathNode::LoadOneChild;
  table[kNodeKindSolve] = MathNode::LoadTwoChild;
  table[kNodeKindLogBase] = MathNode::LoadTwoChild;
  table[kNodeKindColumn] = MathNode::LoadPair;
  table[kNodeKindDelta] = MathNode::LoadOneChild;
  table[kNodeKindDeltaDerivative] = MathNode::LoadTwoChild;
  table[kNodeKindGamma] = MathNode::LoadOneChild;
  table[kNodeKindHeaviside] = MathNode::LoadOneChild;
  // Relies on the kinds in this span being consecutive numbers, each stored as three child
  // records.
  for (int kind = kNodeKindFourier; kind <= kNodeKindNthDerivative; ++kind) table[kind] = MathNode::LoadThreeChild;
  table[kNodeKindNumber] = ReadNumberText;
  table[kNodeKindRow] = MathNode::LoadPair;
  table[kNodeKindPiecewise] = MathNode::LoadOneChild;
  return table;
}

// Built on first use, so SetNodeReader also works when called from another file's static
// initialisation.
std::array<NodeReader, 256>& Readers() {
  static std::array<NodeReader, 256> table = MakeReaders();
  return table;
}

// Records being read inside one another.
int depth = 0;

// The first failure of a stream stays: it names the cause.
void Fail(DataStream* stream, int32_t code) {
  if (stream->Ok()) stream->SetError(code);
}

}  // namespace

NodeReader NodeReaderOf(int kind) { return kind >= 0 && kind < 256 ? Readers()[static_cast<size_t>(kind)] : nullptr; }

NodeReader SetNodeReader(int kind, NodeReader reader) {
  if (kind < 0 || kind >= 256) return nullptr;
  NodeReader old = Readers()[static_cast<size_t>(kind)];
  Readers()[static_cast<size_t>(kind)] = reader;
  return old;
}

void MathNode::SaveNode(DataStream* stream) {
  int kind = Kind();
  if (kind == kNodeKindRow || kind == kNodeKindColumn) kind = kNodeKindPair;
  // A block of a grid is saved as the grid it shows, so that it reads back.
  if (kind == kNodeKindGridBlock) kind = kNodeKindMatrix;
  stream->WriteByte(static_cast<uint8_t>(kind));
  Save(stream);
}

MathNode* MathNode::LoadNode(DataStream* stream) {
  if (!stream || stream->Failed()) return nullptr;
  // The outermost record is read at depth 0, so 1000 nested levels are accepted and the next one
  // is refused.
  if (depth >= kMaxNodeRecordDepth) {
    Fail(stream, kStreamErrGeneral);
    return nullptr;
  }
  const uint8_t kind = stream->ReadByte();
  if (stream->Failed()) return nullptr;
  NodeReader reader = NodeReaderOf(kind);
  if (!reader) {
    Fail(stream, kStreamErrGeneral);
    // The node is not null although the stream has failed; LoadChildRecords sees the failure and
    // releases it.
    return new TextNode(MbString());
  }
  ++depth;
  MathNode* node = reader(stream, kind);
  --depth;
  return node;
}

MathNode* MathNode::LoadNodeChecked(DataStream* stream) {
  MathNode* node = LoadNode(stream);
  if (!node && stream) Fail(stream, kStreamErrRead);
  return node;
}

bool LoadChildRecords(DataStream* stream, int n, NodeRef* children) {
  for (int i = 0; i < n; ++i) {
    children[i] = NodeRef(MathNode::LoadNode(stream));
    if (!children[i].Raw()) Fail(stream, kStreamErrRead);
    if (stream->Failed()) {
      // Releases the children read so far, including the one at i, which may be a node returned
      // along with an error.
      for (int j = 0; j <= i; ++j) children[j].Release();
      return false;
    }
  }
  return true;
}

// A column record has one extra byte ahead of its halves, and it must be consumed first or the
// child records would be read from the wrong place.
MathNode* MathNode::LoadPair(DataStream* stream, int kind) {
  uint8_t character = 0;
  if (kind == kNodeKindColumn) character = stream->ReadByte();
  NodeRef halves[2];
  if (!LoadChildRecords(stream, 2, halves)) return nullptr;
  // An empty half collapses the pair into the other half, and a column's character is then
  // dropped. Detach lets the node outlive the local references.
  if (halves[0]->itemCount == 0) return halves[1].Detach();
  if (halves[1]->itemCount == 0) return halves[0].Detach();
  if (kind == kNodeKindColumn && character != 0) {
    const char text[2] = {static_cast<char>(character), '\0'};
    NodePosition ignored;
    // The character goes to the end of the first half, so a byte of 43 puts a plus sign between
    // the halves. The insertion may answer with another node, hence the assignment.
    halves[0] = halves[0]->InsertTextAt(text, halves[0]->itemCount, &ignored);
  }
  return new RowNode(halves[0], halves[1]);
}
