// Random editing of math trees with a fixed seed: after every step the item
// counts, the rows' shape, the cursor, the reference counts and the stored
// form are checked; stale positions of earlier trees change nothing.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "node_test_util.h"

namespace {
// Applies 3000 pseudo-random edits to one math tree and checks the result after each of them.
// TreeFuzz holds the tree, a clipboard, a cursor and short queues of earlier roots and cursors;
// Step picks one operation and stores the root it returns, since an edit may hand back a different
// node. TreeChecker walks trees and counts the child slots that point at each node, and
// ExpectCounts adds the references held outside the trees to predict each reference count. The run
// ends at the first step that fails.
inline namespace TLX_UNITY_ID {

using namespace nodetest;

class TreeChecker {
 public:
  // Walks the trees; every container is walked once, however often shared.
  void Walk(MathNode* node, bool checkShape) {
    // The caller counts the slot before it calls Walk, so a text shared by two rows gets slots 2
    // but appears in nodes once, and a shared row does not count its own children twice.
    if (!visited_.insert(node).second) return;
    nodes.push_back(node);
    if (node->Kind() == kNodeKindText) {
      const TextNode* t = static_cast<TextNode*>(node);
      if (checkShape) {
        EXPECT_EQ(node->itemCount, MbCountChars(t->Text().Text(), t->Text().ByteLength()));
      }
      return;
    }
    if (node->Kind() == TestBox::kKind) {
      MathNode* child = static_cast<TestBox*>(node)->Child();
      if (checkShape) {
        EXPECT_EQ(node->itemCount, 1);
      }
      ++slots[child];
      Walk(child, checkShape);
      return;
    }
    // A fatal failure returns from this call only, just before the cast that needs a row; the
    // walks further up go on.
    ASSERT_EQ(node->Kind(), kNodeKindRow);
    RowNode* row = static_cast<RowNode*>(node);
    int32_t sum = 0;
    for (int32_t i = 0; i < row->ChildCount(); ++i) {
      MathNode* child = row->ChildAt(i);
      sum += child->itemCount;
      ++slots[child];
      if (checkShape) {
        EXPECT_NE(child->Kind(), kNodeKindRow);
        EXPECT_FALSE(child->Kind() == kNodeKindText && child->itemCount == 0) << "an empty text in a row";
        // Neighbouring texts have to differ in font, so an edit that brings two texts of one font
        // together must merge them.
        if (i > 0 && child->Kind() == kNodeKindText && row->ChildAt(i - 1)->Kind() == kNodeKindText) {
          EXPECT_NE(static_cast<TextNode*>(child)->AltFont(), static_cast<TextNode*>(row->ChildAt(i - 1))->AltFont())
              << "neighbouring texts of one font";
        }
      }
      Walk(child, checkShape);
    }
    if (checkShape) {
      // An edit that leaves a single child therefore has to put something other than a row in its
      // place.
      EXPECT_GE(row->ChildCount(), 2);
      // The sum is kept in 32 bits and capped, because positions index items with int16_t:
      // children adding up to 40000 items give a count of 32767.
      EXPECT_EQ(node->itemCount, std::min(sum, 32767));
    }
  }

  bool Visited(const MathNode* n) const { return visited_.count(n) != 0; }

  // In order of first visit, a parent before its children. Nodes of a tree walked first therefore
  // fill the front of the list, which ExpectCounts relies on.
  std::vector<MathNode*> nodes;
  // How many child slots hold the node, summed over the trees walked so far. A root has no entry
  // unless some slot holds it too.
  std::unordered_map<const MathNode*, int> slots;

 private:
  std::set<const MathNode*> visited_;
};

class TreeFuzz {
 public:
  explicit TreeFuzz(uint32_t seed) : rng_(seed) {}

  // Gives 0 to n - 1, and n must be above zero because it is the divisor. Each call advances rng_,
  // so adding or removing one changes the rest of the run.
  int Random(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  std::string Word(bool withReturn) {
    static const char* pieces[] = {"a", "x", "+", "1", "\xEC\x41", "b2", " "};
    std::string w;
    // returnAt may equal n, which is why the loop runs one turn past the last piece: with n = 2
    // and returnAt = 2 the return follows both pieces. The value -1 matches no turn.
    const int n = 1 + Random(3), returnAt = withReturn ? Random(n + 1) : -1;
    for (int i = 0; i <= n; ++i) {
      if (i == returnAt) w += "\r";
      if (i < n) w += pieces[Random(7)];
    }
    return w;
  }

  NodeRef NewNode(int depth) {
    // From depth 3 on only the two text cases can be drawn, which ends the recursion.
    switch (Random(depth > 2 ? 2 : 4)) {
      case 0: return Text(Word(false).c_str());
      case 1: return AltText(Word(false).c_str());
      case 2: return Box(NewNode(depth + 1));
      default: return RowNode::Join(NewNode(depth + 1), NewNode(depth + 1), nullptr);
    }
  }

  // A position on a random node of the tree (texts and rows anywhere in
  // their range; a box before or after itself).
  NodePosition RandomPosition() {
    // Only the node list is wanted here. The list is never empty, because Walk adds the root
    // itself before anything else.
    TreeChecker all;
    all.Walk(root.Get(), false);
    MathNode* n = all.nodes[static_cast<size_t>(Random(static_cast<int>(all.nodes.size())))];
    return NodePosition(n, static_cast<int16_t>(Random(n->itemCount + 1)));
  }

  void ExpectCursorInTree(const char* step) {
    EXPECT_TRUE(root->IsInTree(cursor.node.Get())) << step;
    EXPECT_GE(cursor.index, 0) << step;
    EXPECT_LE(cursor.index, cursor.node->itemCount) << step;
  }

  // Every node's count is the number of references that hold it.
  void ExpectCounts() {
    TreeChecker c;
    c.Walk(root.Get(), true);
    // The root has to be walked first: its nodes are then the first treeNodes entries and get the
    // shape check. The later walks add slots that clip and the old trees hold on those same nodes.
    const size_t treeNodes = c.nodes.size();
    c.Walk(clip.Get(), false);
    for (const NodeRef& old : oldRoots) c.Walk(old.Get(), false);
    // References from outside the trees. Raw keeps an unset reference null, so it lands in an
    // entry that no node looks up and is not charged to the shared empty node.
    std::unordered_map<const MathNode*, int> held;
    ++held[root.Raw()];
    ++held[clip.Raw()];
    ++held[cursor.node.Raw()];
    for (const NodeRef& old : oldRoots) ++held[old.Raw()];
    for (const NodePosition& p : stale) ++held[p.node.Raw()];
    for (size_t i = 0; i < treeNodes; ++i) {
      MathNode* n = c.nodes[i];
      // The shared empty node can have holders that neither slots nor held knows about, so its
      // count cannot be predicted here.
      if (n == NodeRef::EmptyNode()) continue;
      // A text in one row slot with the cursor on it must count 2. A higher count would mean a
      // leaked reference, a lower one a node that could be deleted while still in use.
      EXPECT_EQ(n->refCount, c.slots[n] + held[n]) << "kind " << n->Kind() << " " << Linear(n);
    }
  }

  void ExpectStoredFormRoundTrips() {
    const auto bytes = SaveBytes(root.Get());
    int32_t error = -1;
    const NodeRef back = LoadBytes(bytes, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(Linear(back), Linear(root));
    // Comparing the bytes as well catches what the linear text does not show, such as the font of
    // a text.
    EXPECT_EQ(SaveBytes(back.Get()), bytes);
  }

  void Step() {
    const std::string before = Linear(root);
    // Insertions take six of the sixteen numbers so that the tree tends to grow against the
    // deletions; 14 and 15 fall to the stale position case.
    switch (Random(16)) {
      case 0:
      case 1:
      case 2: {
        const NodeRef node = Random(4) == 0 && clip.IsSet() ? NodeRef(clip->Clone()) : NewNode(0);
        root = root->InsertNode(&cursor, &node);
        ExpectCursorInTree("InsertNode");
        break;
      }
      case 3:
      case 4:
      case 5: {
        root = root->InsertText(&cursor, Word(Random(3) == 0).c_str());
        ExpectCursorInTree("InsertText");
        break;
      }
      case 6: {
        NodePosition a = RandomPosition(), b = RandomPosition();
        NodeSelection sel;
        root->SelectionBetween(&a, &b, &sel);
        // Two positions may give no selection, and the step then changes nothing.
        if (!sel.node.IsSet()) break;
        EXPECT_TRUE(root->IsInTree(sel.node.Get()));
        EXPECT_LE(sel.start, sel.end);
        EXPECT_LE(sel.end, sel.node->itemCount);
        root = root->DeleteSelection(&sel, &cursor);
        ExpectCursorInTree("DeleteSelection");
        break;
      }
      case 7: {
        // Removes at most five items and stops at the end: with 10 items, a = 8 and a draw of 5, b
        // is 10 and not 13.
        const int a = Random(root->itemCount + 1), b = std::min<int>(root->itemCount, a + Random(6));
        root = root->DeleteRange(ItemRange::Of(a, b));
        // DeleteRange is given no cursor to update, so the old one may stand on a node that has
        // left the tree.
        cursor = RandomPosition();
        break;
      }
      case 8:
        // The two bounds are drawn separately and so come in either order.
        clip = root->CopyRange(ItemRange::Of(Random(root->itemCount + 1), Random(root->itemCount + 1)));
        EXPECT_EQ(Linear(root), before);
        break;
      case 9: {
        const NodePosition at = RandomPosition();
        int status = -1;
        root = root->DeleteEmptySlot(&at, Random(2) ? kMoveLeft : kMoveRight, &cursor, &status);
        EXPECT_NE(status, kNodeNotHere);
        ExpectCursorInTree("DeleteEmptySlot");
        break;
      }
      case 10:
      case 11: {
        const int result = root->MoveCursor(&cursor, Random(4), Random(3) != 0);
        EXPECT_NE(result, kNodeNotHere);
        ExpectCursorInTree("MoveCursor");
        EXPECT_EQ(Linear(root), before);
        break;
      }
      case 12: {
        // Copy before change, as the edit controls do; the old tree's
        // positions go stale.
        oldRoots.push_back(root);
        stale.push_back(cursor);
        NodeRef copy(root->Clone());
        // The mapping is asked of the old root and has to come before root is overwritten.
        cursor = root->MapPosition(copy.Get(), cursor);
        root = copy;
        ExpectCursorInTree("Clone");
        if (oldRoots.size() > 3) oldRoots.pop_front();
        // More positions than roots are kept, so a stale position can outlast its tree's entry in
        // oldRoots and hold its node by its own reference.
        if (stale.size() > 6) stale.pop_front();
        break;
      }
      case 13: {
        const NodeRef back = LoadBytes(SaveBytes(root.Get()));
        cursor = root->MapPosition(back.Get(), cursor);
        root = back;
        ExpectCursorInTree("LoadNode");
        break;
      }
      default: {
        if (stale.empty()) break;
        NodePosition p = stale[static_cast<size_t>(Random(static_cast<int>(stale.size())))];
        // Trees may share nodes, so a node from an earlier tree can still belong to this one; its
        // position is then valid and the checks below would not apply.
        if (root->IsInTree(p.node.Get())) break;
        const MathNode* old = root.Get();
        const NodeRef node = Text("s");
        NodeSelection sel(p.node, 0, p.node->itemCount);
        NodePosition scratch;
        int status = -1;
        // Compares addresses: a refused edit must return the very same root, not an equal copy.
        EXPECT_EQ(root->InsertText(&p, "w\r").Get(), old);
        EXPECT_EQ(root->InsertNode(&p, &node).Get(), old);
        EXPECT_EQ(root->DeleteSelection(&sel, &scratch).Get(), old);
        EXPECT_EQ(root->DeleteEmptySlot(&p, kMoveLeft, &scratch, &status).Get(), old);
        EXPECT_EQ(status, kNodeNotHere);
        EXPECT_EQ(root->MoveCursor(&p, kMoveRight, true), kNodeNotHere);
        EXPECT_EQ(Linear(root), before);
        break;
      }
    }
    // Keep the tree small enough to check after every step.
    if (root->itemCount > 120) {
      // Keeps the first 20 items, so a tree of 130 loses 110.
      root = root->DeleteRange(ItemRange::Of(20, root->itemCount));
      cursor = RandomPosition();
    }
  }

  NodeRef root;
  NodeRef clip;
  NodePosition cursor;
  std::deque<NodeRef> oldRoots;
  std::deque<NodePosition> stale;

 private:
  std::mt19937 rng_;
};

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(NodePropertyTest, RandomEditsKeepTreesSound) {
  // Must live for the whole run, since the stored form of a tree with boxes is read back after
  // each step.
  TestBoxReader reader;
  TreeFuzz fuzz(20240611);
  fuzz.root = RowNode::Join(Text("ab"), Box("c"), nullptr);
  fuzz.cursor = NodePosition(fuzz.root, 1);
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE(step);
    fuzz.Step();
    fuzz.ExpectCounts();
    fuzz.ExpectStoredFormRoundTrips();
    // Fatal failures inside the helpers return only from the helper, so the loop has to ask for
    // them itself.
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "tree after the failing step: " << Linear(fuzz.root);
      break;
    }
  }
}
