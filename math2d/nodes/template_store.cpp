// The readers of the template families' records: one-, two-, three- and
// four-child kinds and the grids.
#include <new>
#include <vector>

#include "math2d/nodes/big_operator_node.h"
#include "math2d/nodes/derivative_node.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/fraction_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/named_function_node.h"
#include "math2d/nodes/node_store.h"
#include "math2d/nodes/nth_derivative_node.h"
#include "math2d/nodes/piecewise_node.h"
#include "math2d/nodes/solve_node.h"
#include "math2d/nodes/transform_node.h"
#include "ui/data_stream.h"

namespace {

// The smallest record that reads: an empty text (kind, 1, font, length 0).
constexpr int64_t kMinNodeRecordBytes = 7;

// An error already on the stream stays, so the code set where the reading first went wrong
// outlives the failures noted on the way back up.
void Fail(DataStream* stream, int32_t code) {
  if (stream->Ok()) stream->SetError(code);
}

// The children of a kind of the family, or null (error 415) for a kind
// that is not.
template <int N, typename Build>
MathNode* LoadFamily(DataStream* stream, int kind, Build build) {
  // The table decides how many children are read. Grids have a count of -1, so they match no N
  // here and are refused before a byte of their content is read.
  const TemplateKindInfo* info = TemplateKindOf(kind);
  if (!info || info->childCount != N) {
    Fail(stream, kStreamErrGeneral);
    return nullptr;
  }
  // N is fixed by the caller, so a build function may index c[0] to c[N-1] without a test.
  NodeRef children[N];
  if (!LoadChildRecords(stream, N, children)) return nullptr;
  MathNode* node = build(kind, children);
  // An abstract kind gets this far: kind 5 has one child in the table, so its child is read, but
  // no case builds it. The null answer then becomes a stream error, and the local refs let go of
  // the children.
  if (!node) Fail(stream, kStreamErrGeneral);
  return node;
}

}  // namespace

MathNode* MathNode::LoadOneChild(DataStream* stream, int kind) {
  return LoadFamily<1>(stream, kind, [](int k, NodeRef* c) -> MathNode* {
    switch (k) {
      case kNodeKindSqrt:
        return new SqrtNode(c[0]);
      case kNodeKindParen:
        return new ParenNode(c[0]);
      case kNodeKindAbs:
        return new AbsNode(c[0]);
      case kNodeKindPower:
        return new PowerNode(c[0]);
      case kNodeKindBracket:
        return new BracketNode(c[0]);
      case kNodeKindBrace:
        return new BraceNode(c[0]);
      case kNodeKindDelta:
        return new DeltaNode(c[0]);
      case kNodeKindGamma:
        return new GammaNode(c[0]);
      case kNodeKindHeaviside:
        return new HeavisideNode(c[0]);
      case kNodeKindPiecewise:
        return new PiecewiseNode(c[0]);
      default:
        return nullptr;
    }
  });
}

MathNode* MathNode::LoadTwoChild(DataStream* stream, int kind) {
  return LoadFamily<2>(stream, kind, [](int k, NodeRef* c) -> MathNode* {
    switch (k) {
      case kNodeKindFraction:
        return new FractionNode(c[0], c[1]);
      case kNodeKindRoot:
        return new RootNode(c[0], c[1]);
      case kNodeKindDerivative:
        return new DerivativeNode(c[0], c[1]);
      case kNodeKindSolve:
        return new SolveNode(c[0], c[1]);
      case kNodeKindLogBase:
        return new LogBaseNode(c[0], c[1]);
      case kNodeKindDeltaDerivative:
        return new DeltaDerivativeNode(c[0], c[1]);
      default:
        return nullptr;
    }
  });
}

MathNode* MathNode::LoadThreeChild(DataStream* stream, int kind) {
  return LoadFamily<3>(stream, kind, [](int k, NodeRef* c) -> MathNode* {
    // Stored: body, variable, point; expression, variable, transform
    // variable; expression, variable, order.
    if (k == kNodeKindLimit) return new LimitNode(c[0], c[1], c[2]);
    if (k == kNodeKindNthDerivative) return new NthDerivativeNode(c[0], c[1], c[2]);
    // The child count has already limited k to the kinds with three children, so what remains here
    // is the four transforms, 29 to 32.
    return NewTransformNode(k, c[0], c[1], c[2]);
  });
}

MathNode* MathNode::LoadFourChild(DataStream* stream, int kind) {
  return LoadFamily<4>(stream, kind, [](int k, NodeRef* c) -> MathNode* {
    // Stored: body, lower, upper, variable; built from body, variable,
    // lower, upper.
    switch (k) {
      case kNodeKindSum:
        // With the stored children (x, 1, n, k), the sum is built from (x, k, 1, n): c[3], the
        // variable, moves up to second place.
        return new SumNode(c[0], c[3], c[1], c[2]);
      case kNodeKindProduct:
        return new ProductNode(c[0], c[3], c[1], c[2]);
      case kNodeKindIntegral:
        return new IntegralNode(c[0], c[3], c[1], c[2]);
      default:
        return nullptr;
    }
  });
}

MathNode* MathNode::LoadMatrix(DataStream* stream, int kind) {
  if (kind != kNodeKindMatrix && kind != kNodeKindGridBlock) {
    Fail(stream, kStreamErrGeneral);
    return nullptr;
  }
  const int32_t rows = stream->ReadInt16();
  const int32_t cols = stream->ReadInt16();
  // The counts mean nothing after a failed read, so this test comes before they are used.
  if (stream->Failed()) return nullptr;
  const int64_t cells = static_cast<int64_t>(rows) * cols;
  // Rows and columns are tested one by one because two negative counts have a positive product.
  // The last test keeps a damaged count from asking for a huge vector: 100 by 100 cells need at
  // least 70000 readable bytes, and with 69999 the division gives 9999 and the grid is refused.
  if (rows < 1 || cols < 1 || cells > stream->MaxReadable() / kMinNodeRecordBytes) {
    Fail(stream, kStreamErrGeneral);
    return nullptr;
  }
  std::vector<NodeRef> read;
  try {
    read.resize(static_cast<size_t>(cells));
  } catch (const std::bad_alloc&) {
    Fail(stream, kStreamErrRead);
    return nullptr;
  }
  for (NodeRef& cell : read) {
    cell = NodeRef(LoadNode(stream));
    // LoadNode may give no node without the stream having failed. Marking the error here lets the
    // next line stop for both cases, and the cells read so far are released with the vector.
    if (!cell.Raw()) Fail(stream, kStreamErrRead);
    if (stream->Failed()) return nullptr;
  }
  return new MatrixGrid(std::move(read), rows, cols);
}
