// Random editing of trees of template boxes with a fixed seed: templates
// inserted at the cursor, typing, cursor steps, pointer positions,
// selections deleted, empty slots deleted; after every step the cursor lies
// in the tree, a clone writes the same text, and the stored form reads back
// to the same text and bytes.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "math2d/nodes/derivative_node.h"
#include "math2d/nodes/named_function_node.h"
#include "math2d/nodes/nth_derivative_node.h"
#include "math2d/nodes/piecewise_node.h"
#include "math2d/nodes/solve_node.h"
#include "math2d/nodes/transform_node.h"
#include "node_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// Every node of a tree once.
struct Collect : NodeVisitor {
  std::vector<MathNode*> nodes;
  // A set of pointers has no repeatable order, so it just tells whether a node was seen; random
  // picks go by the first-visit order in nodes.
  std::set<MathNode*> seen;
  int32_t Test(MathNode* node) override {
    if (seen.insert(node).second) nodes.push_back(node);
    return 0;
  }
};

// Step makes one random edit of root and cursor, and Check tests what it left. The choices share
// one generator, so an added draw shifts the later ones of the same seed. The language leaves the
// order of call arguments open, so another compiler may build other trees from one seed.
class TemplateFuzz {
 public:
  explicit TemplateFuzz(uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1; n must be above zero, since it is the divisor.
  int Random(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  // Nesting ends by depth: Step starts with Template(0), whose slots may hold Template(1) and
  // those Template(2), but at depth 2 a slot is text. The empty text stands twice in the list, so
  // two of seven texts are empty slots.
  NodeRef Slot(int depth) {
    static const char* words[] = {"", "", "x", "12", "a+b", "\xEC\x41", "n-"};
    if (depth < 2 && Random(5) == 0) return Template(depth + 1);
    return Text(words[Random(7)]);
  }

  // Cases 0 to 20 leave 21 alone for the default, the matrix. A new case needs a larger count in
  // Random as well, or it takes the matrix's place or is never drawn.
  NodeRef Template(int depth) {
    switch (Random(22)) {
      case 0:
        return One<SqrtNode>(Slot(depth));
      case 1:
        return One<ParenNode>(Slot(depth));
      case 2:
        return One<AbsNode>(Slot(depth));
      case 3:
        return One<PowerNode>(Slot(depth));
      case 4:
        return One<BraceNode>(Slot(depth));
      case 5:
        return Frac(Slot(depth), Slot(depth));
      case 6:
        return NodeRef(new RootNode(Slot(depth), Slot(depth)));
      case 7:
        return Big<SumNode>(Slot(depth), Slot(depth), Slot(depth), Slot(depth));
      case 8:
        return Big<ProductNode>(Slot(depth), Slot(depth), Slot(depth), Slot(depth));
      case 9:
        return Big<IntegralNode>(Slot(depth), Slot(depth), Slot(depth), Slot(depth));
      case 10:
        return Limit(Slot(depth), Slot(depth), Slot(depth));
      case 11:
        return One<BracketNode>(Slot(depth));
      case 12:
        return NodeRef(new DerivativeNode(Slot(depth), Slot(depth)));
      case 13:
        return NodeRef(new LogBaseNode(Slot(depth), Slot(depth)));
      case 14:
        return NodeRef(new DeltaDerivativeNode(Slot(depth), Slot(depth)));
      case 15:
        return Random(2) ? One<HeavisideNode>(Slot(depth)) : One<GammaNode>(Slot(depth));
      case 16:
        // Needs the four transform kinds to be numbered in a row from kNodeKindFourier.
        return NodeRef(NewTransformNode(kNodeKindFourier + Random(4), Slot(depth), Slot(depth), Slot(depth)));
      case 17:
        return NodeRef(new NthDerivativeNode(Slot(depth), Slot(depth), Slot(depth)));
      case 18:
        return NodeRef(new SolveNode(SlotGrid(depth, 1 + Random(3), 1), Slot(depth)));
      case 19:
        return NodeRef(new PiecewiseNode(SlotGrid(depth, 1 + Random(3), 2)));
      case 20:
        return One<DeltaNode>(Slot(depth));
      default: {
        const int rows = 1 + Random(3), cols = 1 + Random(3);
        NodeRef grid(new MatrixGrid(rows, cols));
        for (int r = 0; r < rows; ++r)
          for (int c = 0; c < cols; ++c) AsGridNode(grid)->SetCell(r, c, Slot(depth));
        return One<BracketNode>(grid);
      }
    }
  }

  NodeRef SlotGrid(int depth, int rows, int cols) {
    NodeRef grid(new MatrixGrid(rows, cols));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) AsGridNode(grid)->SetCell(r, c, Slot(depth));
    return grid;
  }

  std::vector<MathNode*> Nodes() {
    Collect all;
    all.Visit(root.Get());
    return all.nodes;
  }

  NodePosition RandomPosition() {
    const std::vector<MathNode*> nodes = Nodes();
    MathNode* n = nodes[static_cast<size_t>(Random(static_cast<int>(nodes.size())))];
    // Both ends count as places: a node with 3 items gives 0 to 3.
    return NodePosition(n, static_cast<int16_t>(Random(n->itemCount + 1)));
  }

  void Step() {
    switch (Random(8)) {
      case 0:
      case 1: {
        const NodeRef node = Template(0);
        // An edit may return another root, so its result replaces root at once.
        root = root->InsertNode(&cursor, &node);
        break;
      }
      case 2:
        root = root->InsertText(&cursor, Random(2) ? "y" : "+3");
        break;
      case 3:
        for (int i = Random(6); i >= 0; --i) root->MoveCursor(&cursor, Random(4), Random(2) == 0);
        break;
      case 4: {
        // The bounds need a layout, and before the first step Check has made none.
        MeasureAndPlace(root, 0, 0);
        const UiRect& b = root->bounds;
        // The point may miss the tree by two pixels on each side: for left 0 and right 10,
        // Random(15) leads to -2 to 12.
        const UiPoint p{static_cast<int16_t>(b.left - 2 + Random(b.right - b.left + 5)),
                        static_cast<int16_t>(b.top - 2 + Random(b.bottom - b.top + 5))};
        cursor = root->PositionAtPoint(p);
        break;
      }
      case 5: {
        NodePosition a = RandomPosition(), c = RandomPosition();
        NodeSelection sel;
        root->SelectionBetween(&a, &c, &sel);
        if (!sel.node.IsSet()) break;
        // A selected grid block is excused from lying in the tree.
        if (sel.node->Kind() != kNodeKindGridBlock) {
          EXPECT_TRUE(root->IsInTree(sel.node.Get()));
        }
        sel.Box();
        // Copied and written before the deletion, because sel names nodes of the tree that
        // DeleteSelection is about to change.
        const NodeRef copy = sel.Copy();
        Linear(copy);
        root = root->DeleteSelection(&sel, &cursor);
        break;
      }
      case 6: {
        int status = -1;
        // A separate copy, because the call takes the start position and the resulting cursor
        // through two pointers.
        NodePosition at = cursor;
        root = root->DeleteEmptySlot(&at, Random(2) ? kMoveLeft : kMoveRight, &cursor, &status);
        break;
      }
      default:
        cursor = RandomPosition();
    }
    // A cursor left outside the tree (a step that changed nothing where it
    // named) goes back to the start.
    if (!root->IsInTree(cursor.node.Get())) cursor = NodePosition(root, 0);
  }

  void Check() {
    // The cursor may stand one place beyond either end, from -1 to itemCount + 1.
    EXPECT_GE(cursor.index, -1);
    EXPECT_LE(cursor.index, cursor.node->itemCount + 1);
    const std::string text = Linear(root);
    const NodeRef copy(root->Clone());
    EXPECT_EQ(Linear(copy), text);
    const auto bytes = SaveBytes(root.Get());
    // Starts as a failure, so LoadBytes must set it to 0 to pass.
    int32_t error = -1;
    const NodeRef back = LoadBytes(bytes, &error);
    ASSERT_EQ(error, 0) << text;
    EXPECT_EQ(Linear(back), text);
    // Saving again catches a difference that the text does not show.
    EXPECT_EQ(SaveBytes(back.Get()), bytes) << text;
    MeasureAndPlace(root, 0, 0);
  }

  // Declared before cursor, whose initializer reads it.
  NodeRef root = Text("");
  NodePosition cursor{root, 0};

 private:
  std::mt19937 rng_;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(TemplateEditPropertyTest, RandomEditsKeepTreesWholeAndStorable) {
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    TemplateFuzz fuzz(seed);
    // A failed ASSERT leaves Check but not this loop, hence the test of HasFatalFailure; it stays
    // true, so the remaining seeds make no steps either.
    for (int step = 0; step < 300 && !::testing::Test::HasFatalFailure(); ++step) {
      fuzz.Step();
      fuzz.Check();
    }
  }
}
