// PairNode: two nodes side by side, transparent to the cursor.
#include <gtest/gtest.h>

#include "node_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

NodeRef Pair(const NodeRef& a, const NodeRef& b) { return NodeRef(new PairNode(a, b)); }
PairNode* AsPair(const NodeRef& n) { return static_cast<PairNode*>(n.Get()); }

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(PairNodeTest, TheBoundaryIndexBelongsToTheSecondChild) {
  const NodeRef first = Text("ab"), second = Text("cd");
  NodeRef pair = Pair(first, second);
  EXPECT_EQ(pair->itemCount, 4);
  MeasureAndPlace(pair, 0, 0);
  EXPECT_EQ(pair->CursorBox(2), second->CursorBox(0));
  EXPECT_EQ(pair->CursorPoint(1), first->CursorPoint(1));
  ItemRange a, b;
  AsPair(pair)->SplitRange(ItemRange{0, 2}, &a, &b);
  EXPECT_EQ(a, (ItemRange{0, 2}));
  EXPECT_EQ(b, (ItemRange{0, 0}));
  AsPair(pair)->SplitRange(ItemRange{1, 3}, &a, &b);
  EXPECT_EQ(a, (ItemRange{1, 2}));
  EXPECT_EQ(b, (ItemRange{0, 1}));
  AsPair(pair)->SplitRange(ItemRange{2, 4}, &a, &b);
  EXPECT_EQ(a, (ItemRange{0, 0}));
  EXPECT_EQ(b, (ItemRange{0, 2}));
  // A node inserted at the boundary goes to the start of the second child.
  const NodeRef box = One<SqrtNode>("q");
  NodePosition cursor;
  pair = pair->InsertNodeAt(&box, 2, &cursor);
  EXPECT_EQ(pair.Get(), AsPair(pair));
  EXPECT_EQ(Linear(AsPair(pair)->Second()), "\xEE\x50(q)cd");
  EXPECT_EQ(Linear(pair), "ab\xEE\x50(q)cd");
  EXPECT_EQ(cursor, NodePosition(pair, 3));
  EXPECT_EQ(pair->itemCount, 5);
}

TEST(PairNodeTest, CopyingSharesWhatItCoversWhole) {
  const NodeRef first = Text("ab"), second = One<AbsNode>("z");
  const NodeRef pair = Pair(first, second);
  const int32_t before = pair->refCount;
  const NodeRef all = pair->CopyRange(ItemRange{0, 3});
  EXPECT_EQ(all.Get(), pair.Get());
  EXPECT_EQ(pair->refCount, before + 1);
  EXPECT_EQ(pair->CopyRange(ItemRange{2, 3}).Get(), second.Get());
  EXPECT_EQ(pair->CopyRange(ItemRange{0, 2}).Get(), first.Get());
  const NodeRef part = pair->CopyRange(ItemRange{1, 3});
  EXPECT_EQ(part->Kind(), kNodeKindPair);
  EXPECT_EQ(Linear(part), "b abs(z)");
  EXPECT_EQ(AsPair(part)->Second(), second.Get());
  EXPECT_EQ(Linear(pair->CopyRange(ItemRange{0, 1})), "a");
  EXPECT_EQ(pair->CopyRange(ItemRange{1, 1})->itemCount, 0);
}

TEST(PairNodeTest, Deleting) {
  {
    const NodeRef pair = Pair(Text("ab"), Text("cd"));
    const NodeRef gone = pair->DeleteRange(ItemRange{0, 4});
    ASSERT_NE(AsText(gone), nullptr);
    EXPECT_EQ(gone->itemCount, 0);
  }
  {
    const NodeRef second = Text("cd");
    const NodeRef pair = Pair(Text("ab"), second);
    EXPECT_EQ(pair->DeleteRange(ItemRange{0, 2}).Get(), second.Get());
    EXPECT_EQ(Linear(second), "cd");
  }
  EXPECT_EQ(Linear(Pair(Text("ab"), Text("cd"))->DeleteRange(ItemRange{1, 4})), "a");
  EXPECT_EQ(Linear(Pair(Text("ab"), Text("cd"))->DeleteRange(ItemRange{1, 3})), "ad");
  EXPECT_EQ(Linear(Pair(Text("ab"), Text("cd"))->DeleteRange(ItemRange{0, 3})), "d");
  // A selection that empties a child leaves the other, with the cursor at
  // the edge where the deletion was.
  const NodeRef first = Text("ab");
  const NodeRef pair = Pair(first, Text("cd"));
  const NodeSelection sel(first, 0, 2);
  NodePosition cursor;
  const NodeRef left = pair->DeleteSelection(&sel, &cursor);
  EXPECT_EQ(Linear(left), "cd");
  EXPECT_EQ(cursor, NodePosition(left, 0));
}

TEST(PairNodeTest, ADeletionInsideTheSecondChildKeepsItsCursor) {
  // With an empty first child the pair gives way to the second; the cursor
  // stays where the deletion inside it put it (it once jumped to the start).
  const NodeRef inner = Text("wxyz");
  const NodeRef second = RowOf({Text("a"), One<ParenNode>(inner)});
  const NodeRef pair = Pair(Text(""), second);
  const NodeSelection sel(inner, 1, 3);
  NodePosition cursor;
  const NodeRef result = pair->DeleteSelection(&sel, &cursor);
  EXPECT_EQ(Linear(result), "a(wz)");
  EXPECT_EQ(cursor, NodePosition(inner, 1));
}

TEST(PairNodeTest, TheCursorThroughThePair) {
  const NodeRef pair = Pair(Text("ab"), One<SqrtNode>("x"));
  NodePosition pos(pair, 0);
  EXPECT_EQ(pair->MoveCursor(&pos, kMoveLeft, true), kNodeNotPossible);
  EXPECT_EQ(pos, NodePosition(pair, 0));
  EXPECT_EQ(pair->MoveCursor(&pos, kMoveLeft, false), kNodeNotPossible);
  pos = NodePosition(pair, 1);
  EXPECT_EQ(pair->MoveCursor(&pos, kMoveRight, false), kNodeDone);
  EXPECT_EQ(pos, NodePosition(pair, 2));
  // Entering the box from the boundary.
  EXPECT_EQ(pair->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos.node.Get(), static_cast<SqrtNode*>(AsPair(pair)->Second())->Child());
  // Out of the box's end: after it, as the pair's position.
  pos.index = 1;
  EXPECT_EQ(pair->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(pair, 3));
  EXPECT_EQ(pair->MoveCursor(&pos, kMoveRight, false), kNodeNotPossible);
}

TEST(PairNodeTest, LayoutSelectionAndTheStoredPair) {
  const NodeRef a = Fixed(5, 10, 2), b = Fixed(7, 6, 3);
  const NodeRef pair = Pair(a, b);
  MeasureAndPlace(pair, 1, 2);
  EXPECT_EQ(a->bounds.bottom - 2, b->bounds.bottom - 3);
  EXPECT_EQ(b->bounds.left, 1 + 5);
  EXPECT_EQ(pair->bounds, UiRect::Of(1, 2, 13, 2 + std::max(10, 6 + 5)));
  EXPECT_EQ(pair->Descent(), 3);
  // A selection between the children is the pair's range.
  const NodeRef t1 = Text("ab"), t2 = Text("cd");
  const NodeRef texts = Pair(t1, t2);
  NodePosition anchor(t1, 1), cursor(t2, 1);
  NodeSelection out;
  EXPECT_EQ(texts->SelectionBetween(&anchor, &cursor, &out), 3);
  EXPECT_EQ(out, NodeSelection(texts, 1, 3));
  EXPECT_EQ(Linear(texts, &out), "aselect(bc)d");
  // Saved as a pair record, read back as a row of the two children.
  const auto bytes = SaveBytes(texts.Get());
  EXPECT_EQ(bytes.front(), kNodeKindPair);
  const NodeRef back = LoadBytes(bytes);
  ASSERT_NE(AsRow(back), nullptr);
  EXPECT_EQ(AsRow(back)->ChildCount(), 2);
  EXPECT_EQ(Linear(back), "abcd");
  const NodeRef mixed = LoadBytes(SaveBytes(Pair(Text("ab"), One<ParenNode>("c")).Get()));
  ASSERT_NE(AsRow(mixed), nullptr);
  EXPECT_EQ(AsRow(mixed)->ChildCount(), 2);
  EXPECT_EQ(Linear(mixed), "ab(c)");
}
