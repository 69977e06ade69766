// Fractions and radicals on the two-child level: layout, the cursor between
// and out of their slots, selection, the fraction's dissolving delete, the
// radical's index, and the two factories.
#include <gtest/gtest.h>

#include "math2d/nodes/template_factory.h"
#include "node_test_util.h"

namespace {
// Builds small fraction and radical trees and checks them through their placed bounds, the
// position a cursor step leaves, and the text that Linear gives. Bounds and caret points mean
// something only after MeasureAndPlace, so tests that depend on widths or points call it first.
// Deleting and inserting return the node that stands in the tree afterwards, which may differ from
// the one called, so the checks go on with the returned reference. The factory tests look at the
// new node and the cursor in the same way.
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// The cast is unchecked; the caller must know that the node is a fraction.
FractionNode* AsFraction(const NodeRef& n) { return static_cast<FractionNode*>(n.Get()); }
RootNode* AsRoot(const NodeRef& n) { return static_cast<RootNode*>(n.Get()); }

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(FractionTest, ChildrenAboveAndBelowTheBarTheNarrowerCentred) {
  struct Case {
    int w0, w1;
  };
  // A narrower denominator, a narrower numerator, equal widths, and a difference that does not
  // halve evenly.
  for (const Case c : {Case{10, 5}, Case{5, 10}, Case{7, 7}, Case{4, 9}}) {
    const NodeRef num = Fixed(c.w0, 8), den = Fixed(c.w1, 6);
    const NodeRef f = Frac(num, den);
    MeasureAndPlace(f, 3, 4);
    // The bounds keep one column free on each side of the content, but no row above or below it.
    const UiRect content = UiRect::Of(f->bounds.left + 1, f->bounds.top, f->bounds.right - 1, f->bounds.bottom);
    EXPECT_EQ(content.right - content.left, std::max(c.w0, c.w1) + 2);
    // The two rows besides the children's heights lie between them, around the bar; the
    // denominator therefore starts at 8 + 2 below the top.
    EXPECT_EQ(content.bottom - content.top, 8 + 6 + 2);
    EXPECT_EQ(num->bounds.top, content.top);
    EXPECT_EQ(num->bounds.bottom, content.top + 8);
    EXPECT_EQ(den->bounds.top, content.top + 8 + 2);
    const int wide = std::max(c.w0, c.w1);
    // Half the difference is rounded down: for 4 over 9 the numerator moves right by (9 - 4) / 2 =
    // 2 and the denominator stays, for 10 over 5 it is the denominator that moves by 2. With equal
    // widths neither moves.
    EXPECT_EQ(num->bounds.left, content.left + 1 + (c.w0 < c.w1 ? (wide - c.w0) / 2 : 0)) << c.w0 << "/" << c.w1;
    EXPECT_EQ(den->bounds.left, content.left + 1 + (c.w0 < c.w1 ? 0 : (wide - c.w1) / 2)) << c.w0 << "/" << c.w1;
    // The baseline lies half a letter above the bar's... the denominator less
    // half the height of "d", plus one.
    EXPECT_EQ(f->Descent(), 6 - MathNode::CharSize(-1, nullptr).y / 2 + 1);
  }
}

TEST(FractionTest, BackspaceInAnEmptyNumeratorLeavesTheDenominator) {
  for (int direction : {kMoveLeft, kMoveRight}) {
    const NodeRef f = Frac("", "x");
    NodePosition pos(AsFraction(f)->Numerator(), 0), cursor;
    // A start value unlike the expected status, so that a call which leaves it unset is noticed.
    int status = -1;
    const NodeRef result = f->DeleteEmptySlot(&pos, direction, &cursor, &status);
    EXPECT_EQ(status, kNodeDone);
    EXPECT_EQ(Linear(result), "x");
    // Deleting to the left puts the cursor after what is kept, deleting to the right before it.
    EXPECT_EQ(cursor, NodePosition(result, direction == kMoveLeft ? 1 : 0));
  }
  // The same inside a row: the denominator joins the text before it.
  NodeRef root = RowOf({Text("a"), Frac("", "xy")});
  NodePosition pos(AsFraction(NodeRef(AsRow(root)->ChildAt(1)))->Numerator(), 0), cursor;
  int status = -1;
  root = root->DeleteEmptySlot(&pos, kMoveLeft, &cursor, &status);
  EXPECT_EQ(status, kNodeDone);
  EXPECT_EQ(Linear(root), "axy");
  // One letter from the text before plus the two that joined it: the cursor stands after all
  // three, counted in the new root itself.
  EXPECT_EQ(cursor, NodePosition(root, 3));
  // An empty denominator leaves the numerator.
  const NodeRef f = Frac("ab", "");
  NodePosition inDen(AsFraction(f)->Denominator(), 0);
  const NodeRef kept = f->DeleteEmptySlot(&inDen, kMoveLeft, &cursor, &status);
  EXPECT_EQ(Linear(kept), "ab");
  EXPECT_EQ(cursor, NodePosition(kept, 2));
}

TEST(FractionTest, OnlyAnEmptySlotDissolvesTheFraction) {
  // Two empty slots: the fraction stays as one empty item.
  const NodeRef both = Frac("", "");
  NodePosition pos(AsFraction(both)->Numerator(), 0), cursor;
  int status = -1;
  // Compares the nodes, not their text: the very same fraction must come back, not an equal copy.
  EXPECT_EQ(both->DeleteEmptySlot(&pos, kMoveLeft, &cursor, &status).Get(), both.Get());
  EXPECT_EQ(status, kNodeNotPossible);
  // A slot that holds items is never thrown away by this step.
  const NodeRef full = Frac("12", "x");
  // Index 0 alone is not enough to dissolve the fraction; the slot must also be empty, and this
  // one holds two digits.
  NodePosition inNum(AsFraction(full)->Numerator(), 0);
  EXPECT_EQ(full->DeleteEmptySlot(&inNum, kMoveLeft, &cursor, &status).Get(), full.Get());
  EXPECT_EQ(status, kNodeNotPossible);
  EXPECT_EQ(Linear(full), "((12)/(x))");
}

TEST(FractionTest, UpAndDownBetweenNumeratorAndDenominatorAtTheCaret) {
  const NodeRef f = Frac("ab", "cdefgh");
  // The vertical moves below choose the nearest place by caret point, which exists only once the
  // nodes are placed.
  MeasureAndPlace(f, 0, 0);
  const NodeRef num(AsFraction(f)->Numerator()), den(AsFraction(f)->Denominator());
  for (int16_t i = 0; i <= 2; ++i) {
    NodePosition pos(num, i);
    const UiPoint caret = num->CursorPoint(i);
    EXPECT_EQ(f->MoveCursor(&pos, kMoveDown, false), kNodeDone);
    // The expected place is found from the numerator's caret point, not from its index, because
    // the centred slots do not line up letter by letter.
    EXPECT_EQ(pos, den->PositionAtPoint(caret)) << i;
    // The short numerator is centred over six letters, so even its left end lies to the right of
    // the denominator's start.
    EXPECT_GT(pos.index, 0);
  }
  NodePosition pos(den, 6);
  EXPECT_EQ(f->MoveCursor(&pos, kMoveUp, false), kNodeDone);
  // The end of the denominator lies right of the whole numerator, so the cursor lands at the
  // numerator's end.
  EXPECT_EQ(pos, NodePosition(num, 2));
  // No further down from the denominator, up from the numerator.
  pos = NodePosition(den, 1);
  EXPECT_EQ(f->MoveCursor(&pos, kMoveDown, false), kNodeNotPossible);
  pos = NodePosition(num, 1);
  EXPECT_EQ(f->MoveCursor(&pos, kMoveUp, false), kNodeNotPossible);
  // Left and right out of either slot: beside the fraction.
  pos = NodePosition(den, 0);
  EXPECT_EQ(f->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  // In a position on the fraction itself, 0 is the place before it and 1 the place after it.
  EXPECT_EQ(pos, NodePosition(f, 0));
  pos = NodePosition(num, 2);
  EXPECT_EQ(f->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(f, 1));
}

TEST(FractionTest, EnteringGoesIntoTheWiderChild) {
  for (bool widerDenominator : {false, true}) {
    // The second form has equal widths, so it checks that a tie goes to the numerator.
    const NodeRef f = widerDenominator ? Frac("a", "bcd") : Frac("ab", "ab");
    MeasureAndPlace(f, 0, 0);
    MathNode* wider = widerDenominator ? AsFraction(f)->Denominator() : AsFraction(f)->Numerator();
    NodePosition pos(f, 0);
    EXPECT_EQ(f->MoveCursor(&pos, kMoveRight, true), kNodeDone);
    EXPECT_EQ(pos, NodePosition(wider, 0));
    pos = NodePosition(f, 1);
    EXPECT_EQ(f->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
    // Entered from the right, the slot gets the cursor behind its last item, so moving on to the
    // left passes through all of it.
    EXPECT_EQ(pos, NodePosition(wider, wider->itemCount));
  }
}

TEST(FractionTest, ADragFromNumeratorToDenominatorSelectsTheFraction) {
  const NodeRef f = Frac("12", "x");
  NodePosition anchor(AsFraction(f)->Numerator(), 1), cursor(AsFraction(f)->Denominator(), 1);
  NodeSelection out;
  EXPECT_EQ(f->SelectionBetween(&anchor, &cursor, &out), 3);
  // No range within one slot covers both ends, so the selection is the fraction as a single item,
  // 0 to 1.
  EXPECT_EQ(out, NodeSelection(f, 0, 1));
  // Within one slot the range stays there.
  anchor = NodePosition(AsFraction(f)->Numerator(), 0);
  cursor = NodePosition(AsFraction(f)->Numerator(), 2);
  EXPECT_EQ(f->SelectionBetween(&anchor, &cursor, &out), 3);
  EXPECT_EQ(out, NodeSelection(AsFraction(f)->Numerator(), 0, 2));
  // Positions of another tree change nothing.
  const NodeRef stranger = Text("zz");
  anchor = NodePosition(stranger, 0);
  cursor = NodePosition(stranger, 1);
  // A fresh selection, since out still holds the last result and could not show that nothing was
  // written.
  NodeSelection untouched;
  EXPECT_EQ(f->SelectionBetween(&anchor, &cursor, &untouched), 0);
  EXPECT_FALSE(untouched.node.Raw());
}

TEST(RadicalTest, EmptyingTheIndexLeavesTheSquareRootForm) {
  NodeRef root = RowOf({Root("x", "3")});
  // Kept as a plain pointer to check at the end that the same radical outlived both deletions,
  // although the row around it is gone.
  RootNode* r = static_cast<RootNode*>(AsRow(root)->ChildAt(0));
  const NodeSelection digit(NodeRef(r->Index()), 0, 1);
  NodePosition cursor;
  root = root->DeleteSelection(&digit, &cursor);
  EXPECT_EQ(root->Kind(), kNodeKindRoot);
  // An empty index is written as the exponent 1/2, that is, as a square root.
  EXPECT_EQ(Linear(root), "((x)^(1/2))");
  int status = -1;
  NodePosition inIndex(r->Index(), 0);
  root = root->DeleteEmptySlot(&inIndex, kMoveLeft, &cursor, &status);
  // Unlike a fraction with one empty slot, a radical is not dissolved from its empty index.
  EXPECT_EQ(status, kNodeNotPossible);
  EXPECT_EQ(root.Get(), r);
  EXPECT_EQ(Linear(root), "((x)^(1/2))");
}

TEST(RadicalTest, DeleteEmptySlotInTheSecondChildLeavesTheFirst) {
  const NodeRef radicand = Text("x+1");
  const NodeRef r(new RootNode(radicand, Text("")));
  NodePosition pos(AsRoot(r)->Index(), 0), cursor;
  int status = -1;
  EXPECT_EQ(r->DeleteEmptySlot(&pos, kMoveLeft, &cursor, &status).Get(), r.Get());
  // The radicand must still be the same node in its place, not a copy or its text merged
  // elsewhere.
  EXPECT_EQ(AsRoot(r)->Radicand(), radicand.Get());
  EXPECT_EQ(Linear(radicand), "x+1");
}

TEST(RadicalTest, TheIndexIsEnteredFromTheLeftTheRadicandFromTheRight) {
  const NodeRef r = Root("xy", "3");
  // Nothing is measured in this test: the slot a radical is entered by depends on the side, not on
  // which child is wider.
  MathNode* index = AsRoot(r)->Index();
  MathNode* radicand = AsRoot(r)->Radicand();
  NodePosition pos(r, 0);
  EXPECT_EQ(r->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(index, 0));
  // Through the index into the radicand, and out after the radical.
  pos = NodePosition(index, 1);
  EXPECT_EQ(r->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(radicand, 0));
  pos = NodePosition(radicand, 2);
  EXPECT_EQ(r->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(r, 1));
  // And back: the radicand from the right, on to the index, out before.
  pos = NodePosition(r, 1);
  EXPECT_EQ(r->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(radicand, 2));
  pos = NodePosition(radicand, 0);
  EXPECT_EQ(r->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(index, 1));
  pos = NodePosition(index, 0);
  EXPECT_EQ(r->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(r, 0));
}

TEST(RadicalTest, GeometryOfIndexRadicandAndSign) {
  struct Case {
    int wi, hi, wr, hr, rd;
  };
  // The first case has the radicand side taller, 13 against 15, so the index drops by 2. In the
  // second the index side is taller, 28 against 12, so the radicand drops by a further (28 - 12) /
  // 2 = 8.
  for (const Case c : {Case{4, 5, 12, 10, 2}, Case{6, 20, 8, 7, 1}}) {
    const NodeRef index = Fixed(c.wi, c.hi), radicand = Fixed(c.wr, c.hr, c.rd);
    const NodeRef r(new RootNode(radicand, index));
    MeasureAndPlace(r, 10, 20);
    // One column is kept free at the left, so the content starts at 10 + 1.
    const int x0 = 11, y0 = 20;
    const int a = c.hi + 8, b = c.hr + 5;
    EXPECT_EQ(radicand->bounds.left, x0 + c.wi + 5);
    EXPECT_EQ(radicand->bounds.top, y0 + 3 + (a < b ? 0 : (a - b) / 2));
    EXPECT_EQ(index->bounds.top, y0 + (a < b ? b - a : 0));
    EXPECT_EQ(index->bounds.left, x0);
    EXPECT_EQ(r->bounds.bottom - r->bounds.top, std::max(a, b));
    // For the first case 11 + 4 + 5 + 12 + 4 + 2 = 38.
    EXPECT_EQ(r->bounds.right, x0 + c.wi + 5 + c.wr + 4 + 2);
    // The radicand's baseline is the radical's.
    EXPECT_EQ(r->bounds.bottom - r->Descent(), radicand->bounds.bottom - c.rd);
  }
}

TEST(TemplateFactoryTest, TheFractionTakesTheSelectionIntoItsNumerator) {
  {
    FractionFactory factory(true);
    factory.SetContent(Text("a+b"));
    NodePosition cursor;
    // Starts as true, so the false below can only come from Insert.
    bool selectionShown = true;
    const NodeRef f = factory.Insert(&cursor, nullptr, nullptr, &selectionShown);
    EXPECT_EQ(Linear(f), "((a+b)/())");
    // The content fills one slot and the cursor goes to the one still empty.
    EXPECT_EQ(cursor, NodePosition(AsFraction(f)->Denominator(), 0));
    EXPECT_FALSE(selectionShown);
  }
  {
    FractionFactory factory(true);
    NodePosition cursor;
    // Without SetContent both slots are empty and the cursor starts in the numerator. The last
    // argument may be null.
    const NodeRef f = factory.Insert(&cursor, nullptr, nullptr, nullptr);
    EXPECT_EQ(Linear(f), "(()/())");
    EXPECT_EQ(cursor, NodePosition(AsFraction(f)->Numerator(), 0));
  }
  {
    // With false the content goes into the denominator, which leaves the numerator for the cursor.
    FractionFactory factory(false);
    factory.SetContent(Text("q"));
    NodePosition cursor;
    const NodeRef f = factory.Insert(&cursor, nullptr, nullptr, nullptr);
    EXPECT_EQ(Linear(f), "(()/(q))");
    EXPECT_EQ(cursor, NodePosition(AsFraction(f)->Numerator(), 0));
  }
}

TEST(TemplateFactoryTest, TheRadicalWithAnIndexPutsTheCursorIntoTheIndex) {
  RootFactory factory;
  factory.SetContent(Text("x"));
  NodePosition cursor;
  const NodeRef r = factory.Insert(&cursor, nullptr, nullptr, nullptr);
  EXPECT_EQ(Linear(r), "((x)^(1/2))");
  EXPECT_EQ(cursor, NodePosition(AsRoot(r)->Index(), 0));
  // Without content the radicand is a new empty slot.
  RootFactory empty;
  const NodeRef e = empty.Insert(&cursor, nullptr, nullptr, nullptr);
  EXPECT_EQ(e->Kind(), kNodeKindRoot);
  EXPECT_EQ(cursor, NodePosition(AsRoot(e)->Index(), 0));
  // Two empty slots must be two nodes, or a cursor position could not tell which of them it is in.
  EXPECT_NE(AsRoot(e)->Radicand(), AsRoot(e)->Index());
}

TEST(TemplateFactoryTest, ASelectedGridBecomesItsFirstCell) {
  const NodeRef grid = Grid(2, 2, {"a", "bc", "d", "e"});
  RootFactory factory;
  bool shown = true, cursorShown = false;
  // The range covers the first two cells of the grid, yet only the first one is kept.
  NodeSelection sel(grid, 0, 2);
  NodePosition cursor;
  factory.PrepareSelection(grid.Get(), &shown, &sel, &cursorShown, &cursor);
  const NodeRef first = AsGridNode(grid)->GetCell(0, 0);
  // The selection is rewritten in place to cover the whole content of the first cell, which is the
  // one letter "a".
  EXPECT_EQ(sel, NodeSelection(first, 0, 1));
  EXPECT_EQ(cursor, NodePosition(first, 0));
}

TEST(FractionTest, SlotsNeverShareTheEmptyNode) {
  // Made from missing children, each slot gets an empty text of its own, so
  // a position in one slot never names the other.
  const NodeRef f = Frac(NodeRef(), NodeRef(NodeRef::EmptyNode()));
  MathNode* num = AsFraction(f)->Numerator();
  MathNode* den = AsFraction(f)->Denominator();
  EXPECT_NE(num, den);
  EXPECT_FALSE(num->IsSharedEmpty());
  EXPECT_FALSE(den->IsSharedEmpty());
  MeasureAndPlace(f, 0, 0);
  NodePosition pos(f, 0);
  // Both slots are equally wide, so the tie rule leads into the numerator, and the step down then
  // has to reach a different node.
  EXPECT_EQ(f->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(f->MoveCursor(&pos, kMoveDown, false), kNodeDone);
  EXPECT_EQ(pos.node.Get(), den);
  NodePosition typed(den, 0);
  const NodeRef after = f->InsertText(&typed, "7");
  EXPECT_EQ(Linear(after), "(()/(7))");
  // The shared node must stay empty, since a digit typed into it would show up wherever else it is
  // used.
  EXPECT_EQ(NodeRef::EmptyNode()->itemCount, 0);
}
