// Rows: joining and normalising, locating items, the children array's growth
// rule, layout and the answers of an empty row.
#include <gtest/gtest.h>

#include <string>

#include "node_test_util.h"
#include "ui/ui_font.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

}  // namespace TLX_UNITY_ID
}  // namespace

// Join returns the surviving operand itself, not a copy, when the other is an empty text, which is
// why the checks compare pointers. Two texts of one font come back as a single text; two fonts
// need a row of two children. Two empty texts still give a node, with no items.
TEST(RowNodeTest, JoiningMergesTextsOfOneFontAndDropsEmptyOnes) {
  const NodeRef box = Box("q");
  EXPECT_EQ(RowNode::Join(Text(""), box, nullptr).Get(), box.Get());
  EXPECT_EQ(RowNode::Join(box, Text(""), nullptr).Get(), box.Get());
  const NodeRef one = RowNode::Join(Text("ab"), Text("cd"), nullptr);
  ASSERT_NE(AsText(one), nullptr);
  EXPECT_EQ(Linear(one), "abcd");
  const NodeRef two = RowNode::Join(Text("ab"), AltText("cd"), nullptr);
  ASSERT_NE(AsRow(two), nullptr);
  EXPECT_EQ(AsRow(two)->ChildCount(), 2);
  EXPECT_EQ(RowNode::Join(Text(""), Text(""), nullptr)->itemCount, 0);
  // A position in an empty text that goes keeps naming a place of the result.
  const NodeRef empty = Text("");
  NodePosition p(empty, 0);
  EXPECT_EQ(RowNode::Join(empty, box, &p).Get(), box.Get());
  EXPECT_EQ(p, NodePosition(box, 0));
  const NodeRef tail = Text("");
  NodePosition q(tail, 0);
  // The tail follows one character and one box, so its index 0 becomes 1 + 1 = 2 in the result.
  const NodeRef row = RowNode::Join(RowOf({Text("a"), Box("b")}), tail, &q);
  EXPECT_EQ(q, NodePosition(row, 2));
}

TEST(RowNodeTest, JoiningRowsGivesOneFlatRowAndCarriesPositions) {
  const NodeRef first = RowOf({Text("a"), Box("b"), AltText("c")});
  const NodeRef second = RowOf({Box("d"), AltText("e")});
  NodePosition p(second, 1);  // after the d box
  const NodeRef joined = RowNode::Join(first, second, &p);
  ASSERT_NE(AsRow(joined), nullptr);
  EXPECT_EQ(AsRow(joined)->ChildCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_NE(AsRow(joined)->ChildAt(i)->Kind(), kNodeKindRow);
  // The first row holds three items, so index 1 of the second comes out as 3 + 1 = 4.
  EXPECT_EQ(p, NodePosition(joined, 4));
  EXPECT_EQ(Linear(joined), "a[b]c[d]e");

  // Neighbours of one font meet across the join and merge.
  NodePosition q(second, 0);
  // The left row ends and the right row starts with a text of the same font, so 2 + 2 children
  // become 3.
  const NodeRef merged = RowNode::Join(RowOf({Box("x"), Text("ab")}), RowOf({Text("cd"), Box("y")}), &q);
  EXPECT_EQ(AsRow(merged)->ChildCount(), 3);
  EXPECT_EQ(Linear(merged), "[x]abcd[y]");
}

TEST(RowNodeTest, LocateItemAttributesBoundariesByRule) {
  const NodeRef row = RowOf({Text("abc"), AltText("de")});
  RowNode* r = AsRow(row);
  struct Case {
    int index;
    bool atEnd;
    int child;
    int offset;
  };
  // Valid indexes run from 0 to 5, with the boundary at 3. There atEnd picks the end of the first
  // text, offset 3, and without it the start of the second is meant. Indexes outside are clamped:
  // 9 becomes 5 and -4 becomes 0. At the row's own ends there is a child on one side only, so
  // atEnd changes nothing.
  const Case cases[] = {{3, false, 1, 0}, {3, true, 0, 3}, {9, false, 1, 2}, {9, true, 1, 2},
                        {-4, false, 0, 0}, {0, true, 0, 0}, {5, false, 1, 2}, {2, false, 0, 2}};
  for (const Case& c : cases) {
    int16_t offset = -1;
    const RowIterator at = r->LocateItem(c.index, &offset, c.atEnd);
    EXPECT_EQ(at.index, c.child) << c.index << (c.atEnd ? " end" : " start");
    EXPECT_EQ(offset, c.offset) << c.index << (c.atEnd ? " end" : " start");
  }
  const NodeRef empty = RowOf({});
  EXPECT_FALSE(AsRow(empty)->LocateItem(0, nullptr, false).IsValid());
}

TEST(RowNodeTest, ItemCountsSaturate) {
  const std::string many(20000, 'a');
  // Two fonts keep the texts apart, so the row has to add 20000 + 20000 = 40000. That exceeds the
  // 16-bit limit of 32767 and would wrap to -25536 if it were not held there.
  const NodeRef row = RowOf({Text(many.c_str()), AltText(many.c_str())});
  EXPECT_EQ(row->itemCount, 32767);
}

TEST(RowNodeTest, TheChildrenArrayGrowsAndShrinksByItsStep) {
  struct Case {
    int startCount;
    int startCapacity;
    int newCount;
    int capacity;
  };
  const Case cases[] = {
      {0, 0, 5, 5},            // a first block holds exactly the count
      {16, 16, 17, 20},        // step 16 / 8 raised to 4
      {8192, 8192, 8193, 9216},  // step 1024
      {100, 112, 101, 112},    // room enough: the block stays
      {100, 117, 10, 22},      // more than two steps spare: shrunk to the count and a step
  };
  const NodeRef leaf = Text("x");
  // The step is an eighth of the count before the change, but at least 4. In the last case it is
  // 100 / 8 = 12; the 117 - 10 = 107 spare slots exceed two steps, 24, so the block shrinks to 10
  // + 12 = 22.
  for (const Case& c : cases) {
    NodeRefArray a;
    if (c.startCapacity > 0) {
      ASSERT_TRUE(a.SetSize(c.startCapacity, false));
      ASSERT_TRUE(a.SetSize(c.startCount, false));
      ASSERT_EQ(a.Capacity(), c.startCapacity);
    }
    for (int i = 0; i < c.startCount; ++i) a.SetAt(leaf.Get(), i);
    ASSERT_TRUE(a.SetSize(c.newCount, false));
    EXPECT_EQ(a.Capacity(), c.capacity) << c.startCount << " -> " << c.newCount;
    EXPECT_EQ(a.Count(), c.newCount);
  }
  EXPECT_EQ(leaf->refCount, 1);  // every slot released again

  NodeRefArray a;
  EXPECT_FALSE(a.SetSize(40000, false));
  EXPECT_EQ(a.Count(), 0);
}

TEST(RowNodeTest, ArrayOperationsCountAndIgnoreBadIndexes) {
  const NodeRef x = Text("x"), y = Text("y"), z = Text("z");
  NodeRefArray a;
  // Index -1 appends, so x, z and then y at 1 give the order x, y, z.
  a.InsertAt(x.Get(), -1);
  a.InsertAt(z.Get(), -1);
  a.InsertAt(y.Get(), 1);
  EXPECT_FALSE(a.InsertAt(y.Get(), 7));
  EXPECT_FALSE(a.InsertAt(y.Get(), -2));
  EXPECT_EQ(a.Count(), 3);
  EXPECT_EQ(a.GetAt(1), y.Get());
  EXPECT_EQ(a.GetAt(3), nullptr);
  a.SetAt(x.Get(), 9);
  a.RemoveAt(-1);
  EXPECT_EQ(x->refCount, 2);
  NodeRefArray b;
  b.InsertRange(a, -1, -5, -1);
  EXPECT_EQ(b.Count(), 3);
  EXPECT_EQ(y->refCount, 3);
  EXPECT_EQ(b.InsertRange(b, 0, 0, -1), 0);  // not from itself
  // The range is cut at the end of the array, which leaves x; y loses the reference that b held.
  b.RemoveRange(1, 99);
  EXPECT_EQ(b.Count(), 1);
  EXPECT_EQ(y->refCount, 2);
  NodeRefArray slice = a.Slice(1, 3);
  EXPECT_EQ(slice.GetAt(0), y.Get());
  // Cloning puts a copy in each slot and releases the original, so y is back to two references,
  // its handle's and a's.
  slice.CloneAll();
  EXPECT_NE(slice.GetAt(0), y.Get());
  EXPECT_EQ(y->refCount, 2);
  a.RemoveAll();
  b.RemoveAll();
  EXPECT_EQ(x->refCount, 1);
  EXPECT_EQ(y->refCount, 1);
  EXPECT_EQ(z->refCount, 1);
}

TEST(RowNodeTest, ChildrenSitOnOneBaseline) {
  const NodeRef row = RowOf({Text("ab"), Box("c"), AltText("d")});
  row->Measure(nullptr);
  row->MoveTo(UiPoint{5, 7});
  RowNode* r = AsRow(row);
  int x = 5;
  int baseline = -1;
  for (int i = 0; i < 3; ++i) {
    const MathNode* c = r->ChildAt(i);
    EXPECT_EQ(c->bounds.left, x);
    x = c->bounds.right;
    const int childBaseline = c->bounds.bottom - c->Descent();
    if (baseline < 0) baseline = childBaseline;
    EXPECT_EQ(childBaseline, baseline) << i;
  }
  EXPECT_EQ(row->bounds.right, x);
  EXPECT_EQ(row->bounds.bottom - row->Descent(), baseline);
  EXPECT_EQ(row->Descent(), 2);  // the box's
  // The child under a point answers, with its index given as the row's.
  const MathNode* d = r->ChildAt(2);
  // Two characters and the box come before d, so its end is 2 + 1 + 1 = 4, even for a point 5
  // pixels to its right.
  EXPECT_EQ(row->IndexAtPoint(UiPoint{static_cast<int16_t>(d->bounds.right + 5), 10}), 4);
  EXPECT_EQ(row->PositionAtPoint(UiPoint{6, 10}), NodePosition(row, 0));
  const UiRect span = row->RangeBox(1, 4);
  EXPECT_EQ(span.left, row->CursorBox(1).top.x);
  EXPECT_EQ(span.right, d->bounds.right);
}

// With no child to ask, the queries fall back to fixed answers: the origin, a caret line one pixel
// wide, a position that names no node. Insertion returns the same empty row.
TEST(RowNodeTest, AnEmptyRowAnswersThatNothingIsThere) {
  const NodeRef empty = RowOf({});
  EXPECT_EQ(empty->itemCount, 0);
  EXPECT_EQ(empty->CursorPoint(0), UiPoint{});
  EXPECT_EQ(empty->CursorBox(0), (UiLine{UiPoint{0, 0}, UiPoint{1, 0}}));
  EXPECT_EQ(empty->IndexAtPoint(UiPoint{1, 1}), 0);
  EXPECT_FALSE(empty->PositionAtPoint(UiPoint{1, 1}).node.IsSet());
  NodePosition p(empty, 0);
  EXPECT_EQ(AsRow(empty)->EnterFromLeft(&p), kNodeNotHere);
  const NodeRef t = Text("x");
  EXPECT_EQ(empty->InsertNodeAt(&t, 0, &p).Get(), empty.Get());
  EXPECT_EQ(AsRow(empty)->Collapse(nullptr)->itemCount, 0);
}
