// Counted node references, cursor positions and selections, and the searches
// that number, find and map the nodes of a tree.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "node_test_util.h"

namespace {
// Checks how NodeRef counts and frees nodes, how the shared empty node stands in for null, and how
// positions and selections behave when sorted, shifted or mapped into a copy. The lifetime tests
// use a text that reports its deletion through a bool, so they can tell a freed node without
// touching it. The search tests build small rows and keep a reference to an inner text, which
// gives them a known node to look for.
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// A text that tells when it is deleted.
class ProbeText : public TextNode {
 public:
  // The bool belongs to the test and must outlive the text. It is cleared here, so one variable
  // can serve several probes in turn.
  ProbeText(const char* text, bool* deleted) : TextNode(MbString(text)), deleted_(deleted) { *deleted_ = false; }
  ~ProbeText() override { *deleted_ = true; }

 private:
  bool* deleted_;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(NodeRefTest, ReferencesCountAndReleaseTheirNode) {
  bool deleted = false;
  MathNode* node = new ProbeText("x", &deleted);
  NodeRef a, b;
  struct Step {
    const char* what;
    std::function<void()> act;
    int count;  // expected count while alive
    bool alive;
  };
  // The steps depend on their order, as each starts from the references the one before it left.
  // The counts follow a and b together: 1 after the attach, 2 once b shares the node, 0 after both
  // have let go.
  const std::vector<Step> steps = {
      {"attach", [&] { a.Attach(node); }, 1, true},
      {"a second reference", [&] { b = a; }, 2, true},
      {"assigning a reference to itself", [&] { a = *&a; }, 2, true},
      {"assigning one holding the same node", [&] { b = a; }, 2, true},
      {"the first release only decrements", [&] { a.Release(); }, 1, true},
      {"a released reference is null", [&] { EXPECT_EQ(a.Raw(), nullptr); }, 1, true},
      {"releasing it again changes nothing", [&] { a.Release(); }, 1, true},
      {"a copy", [&] { a = b; }, 2, true},
      {"a moved reference takes the count along", [&] { NodeRef c(std::move(a)); }, 1, true},
      {"the last release deletes", [&] { b.Release(); }, 0, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    // Has to be fatal: if the node went too early, reading its count below would touch freed
    // memory.
    ASSERT_EQ(!deleted, step.alive);
    if (step.alive) {
      EXPECT_EQ(node->refCount, step.count);
    }
  }
}

TEST(NodeRefTest, ReplaceAlwaysClonesAndFreesAnUnheldOriginal) {
  bool deleted = false;
  NodeRef a(new ProbeText("ab", &deleted));
  MathNode* old = a.Get();
  a.Replace();
  EXPECT_TRUE(deleted);
  // The copy is made while the original still exists, so the two addresses cannot coincide.
  EXPECT_NE(a.Get(), old);
  EXPECT_EQ(a->refCount, 1);
  EXPECT_EQ(Linear(a), "ab");

  NodeRef b(new ProbeText("cd", &deleted));
  // With a second holder the count of 2 splits: the original keeps 1 through other, and the copy
  // starts with 1 in b.
  NodeRef other = b;
  b.Replace();
  EXPECT_FALSE(deleted);  // other still holds the original
  EXPECT_EQ(other->refCount, 1);
  EXPECT_EQ(b->refCount, 1);
  EXPECT_NE(b.Get(), other.Get());
}

TEST(NodeRefTest, NullAndEmptyReferencesReadAsTheSharedEmptyNode) {
  const NodeRef none;
  const NodeRef empty(NodeRef::EmptyNode());
  for (const NodeRef* r : {&none, &empty}) {
    EXPECT_EQ(r->Get(), NodeRef::EmptyNode());
    EXPECT_EQ(r->Get()->itemCount, 0);
    // IsSet is false for null and for the shared node itself. It does not ask whether the node is
    // empty, as the separate empty text below shows.
    EXPECT_FALSE(r->IsSet());
  }
  EXPECT_TRUE(Text("").IsSet());  // an empty text of its own is set
}

TEST(NodeRefTest, ACountBeyondSixteenBitsKeepsTheNodeAlive) {
  bool deleted = false;
  // 40000 is above 32767, so a signed 16-bit count would wrap to -25536. The temporary that fills
  // the vector is gone by the end of this statement, which leaves exactly 40000 holders.
  std::vector<NodeRef> holders(40000, NodeRef(new ProbeText("x", &deleted)));
  EXPECT_EQ(holders[0]->refCount, 40000);
  // Releases 39999 references at once and must stop short of deleting the node.
  holders.resize(1);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(holders[0]->refCount, 1);
  holders.clear();
  EXPECT_TRUE(deleted);
}

TEST(NodeRefTest, TheFrameStartsAndEndsTheSharedEmptyNode) {
  EmptyNodeCreate();
  MathNode* first = NodeRef::EmptyNode();
  // Keeps the first node alive across the second create, so the new node cannot reuse its address
  // and the comparison below means something.
  const NodeRef held(first);
  EmptyNodeCreate();  // a new one replaces it; holders keep the old one
  EXPECT_NE(NodeRef::EmptyNode(), first);
  EXPECT_EQ(held->itemCount, 0);
  EmptyNodeDestroy();
  EXPECT_NE(NodeRef::EmptyNode(), nullptr);  // made again on demand
  EXPECT_EQ(NodeRef::EmptyNode()->Kind(), kNodeKindText);
}

TEST(NodePositionTest, SelectionsSortAndKnowWhenTheyAreCollapsed) {
  const NodeRef abcd = Text("abcd");
  // The constructor swaps 5 and 2 but does not clamp: 5 stays although the text has only four
  // items. Unsorted keeps the order as given.
  const NodeSelection s(abcd, 5, 2);
  EXPECT_EQ(s.start, 2);
  EXPECT_EQ(s.end, 5);
  const NodeSelection unsorted = NodeSelection::Unsorted(abcd.Get(), 5, 2);
  EXPECT_EQ(unsorted.start, 5);

  EXPECT_FALSE(NodeSelection(Text(""), 0, 0).IsCollapsed());  // selects the empty slot
  EXPECT_TRUE(NodeSelection(abcd, 3, 3).IsCollapsed());
  EXPECT_FALSE(NodeSelection(abcd, 1, 3).IsCollapsed());
  EXPECT_TRUE(NodeSelection().IsCollapsed());
  EXPECT_EQ(NodeSelection().Box(), UiRect{});
  EXPECT_EQ(NodeSelection().Copy().Get(), NodeRef::EmptyNode());
  EXPECT_EQ(Linear(NodeSelection(abcd, 1, 3).Copy()), "bc");
}

TEST(NodePositionTest, AdjustAfterDeleteMovesOnlyLaterIndexesOfTheSameNode) {
  const NodeRef t = Text("abcdefgh"), other = Text("xyz");
  const NodeSelection deleted(t, 2, 5);
  struct Case {
    NodeRef node;
    int16_t index;
    int16_t expected;
  };
  // The deleted range 2 to 5 is three items long, so 7 becomes 4 and 5 becomes 2. Index 4 lies
  // inside the range and 1 before it, and both stay, as does an index on another node.
  for (const Case& c : {Case{t, 7, 4}, Case{t, 5, 2}, Case{t, 4, 4}, Case{t, 1, 1}, Case{other, 7, 7}}) {
    NodePosition p(c.node, c.index);
    p.AdjustAfterDelete(&deleted);
    EXPECT_EQ(p.index, c.expected) << c.index;
  }
  EXPECT_EQ(NodePosition(t, 3).ToSelection(), NodeSelection(t, 3, 3));
  EXPECT_EQ(NodePosition(t, 3).Offset(2).index, 5);
  EXPECT_EQ(NodePosition().CursorBox(), UiLine{});
  EXPECT_EQ(NodePosition().CursorPoint(), UiPoint{});
  EXPECT_EQ(CommonNode(NodePosition(t, 1), NodePosition(t, 4)), t.Get());
  // Equal indexes do not matter here; positions on two different nodes have no common node.
  EXPECT_EQ(CommonNode(NodePosition(t, 1), NodePosition(other, 1)), nullptr);
}

TEST(NodeSearchTest, OrdinalsNumberTheTreeAndMapIntoAClone) {
  // Held apart from the tree so that the test can ask for this very node later.
  const NodeRef inner = Text("cd");
  const NodeRef root = RowOf({Text("ab"), Box(inner), AltText("ef")});
  EXPECT_EQ(root->NodeOrdinal(root.Get()), 0);
  EXPECT_EQ(root->NodeOrdinal(Text("zz").Get()), -1);
  EXPECT_FALSE(root->IsInTree(Text("zz").Get()));
  EXPECT_TRUE(root->IsInTree(inner.Get()));
  EXPECT_TRUE(root->ContainsNode(inner.Get()));
  // A leaf is numbered twice, by its parent's visit and by its own walk.
  const int last = root->NodeOrdinal(AsRow(root)->ChildAt(2));
  // NodeOrdinal gave the first of the leaf's two numbers, so the next one still finds the leaf and
  // the one after that is past the end of the tree.
  EXPECT_EQ(root->NodeAtOrdinal(last + 1), AsRow(root)->ChildAt(2));
  EXPECT_EQ(root->NodeAtOrdinal(last + 2), nullptr);
  EXPECT_EQ(root->NodeAtOrdinal(-1), nullptr);

  const NodeRef copy(root->Clone());
  const NodePosition mapped = root->MapPosition(copy.Get(), NodePosition(inner, 1));
  // The position must land on the copy's own text and not on the one it came from; the checks
  // below then confirm it is the matching text.
  ASSERT_NE(mapped.node.Get(), inner.Get());
  EXPECT_TRUE(copy->IsInTree(mapped.node.Get()));
  EXPECT_EQ(Linear(mapped.node), "cd");
  EXPECT_EQ(mapped.index, 1);
  const NodeSelection sel = root->MapSelection(copy.Get(), NodeSelection(inner, 0, 2));
  EXPECT_EQ(sel.node.Get(), mapped.node.Get());
  EXPECT_EQ(sel.end, 2);
  // A node outside the tree maps to nothing.
  EXPECT_EQ(root->MapNode(Text("q").Get(), copy.Get()), nullptr);
  EXPECT_FALSE(root->HasContentNode());
  // No matrix surrounds the text, which is reported as a start of -1.
  EXPECT_EQ(root->FindMatrixCell(inner.Get()).start, -1);
}

TEST(NodeSearchTest, CountNodesAddsNodesAndTextItems) {
  const NodeRef root = RowOf({Text("ab"), Box("cde"), AltText("f")});
  NodeCounts counts;
  root->CountNodes(&counts);
  EXPECT_EQ(counts.nodeCount, 5);  // row, two texts, the box and its text
  // Only the items of texts are added, 2 + 3 + 1. The row's own count of 4, in which the box is
  // one item, is left out.
  EXPECT_EQ(counts.itemTotal, 6);
}
