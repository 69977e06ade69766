// The template kinds' linear text, the box level every template shares, and
// the one-child boxes: insets, heights, cursor, selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "node_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// The tree is made by a function, so each case gets fresh nodes when it runs. The mark takes that
// same tree, since a selection has to name a node inside it; nullptr leaves the mark empty, and
// the tree is then written unselected.
struct LinearCase {
  const char* name;
  std::function<NodeRef()> tree;
  std::string expected;
  // Which node of the tree the mark (when any) selects whole.
  std::function<NodeSelection(const NodeRef&)> mark;
};

// Serves directly as the tree function of the matrix case. The bracket box adds the outer pair:
// the bare grid gives "[a,b],[c,d]" and this gives "[[a,b],[c,d]]".
NodeRef RowOfGridInBrackets() { return One<BracketNode>(Grid(2, 2, {"a", "b", "c", "d"})); }

// In the integral's expected texts, empty slots at the end are left out, while one before a filled
// slot keeps its comma, as in (f,x,,1) and (f,,0,1). For a limit, a sign at the end of the point
// moves to a field of its own, so "2-" is written 2,-1; with the sign alone, the point's field
// stays empty. A radical with an empty index is written with 2.
std::vector<LinearCase> LinearCases() {
  return {
      {"empty square root", [] { return One<SqrtNode>(""); }, "\xEE\x50()", nullptr},
      {"empty parentheses", [] { return One<ParenNode>(""); }, "()", nullptr},
      {"empty absolute value", [] { return One<AbsNode>(""); }, " abs()", nullptr},
      {"brackets, braces",
       [] {
         return RowOf({One<BracketNode>("a"), One<BraceNode>("b")});
       },
       "[a]{b}", nullptr},
      {"power at the start of a row",
       [] {
         // The power writes the caret and its exponent but no base; the base's text comes from the
         // node before it in the row, when there is one.
         return RowOf({One<PowerNode>("2"), Text("x")});
       },
       "^(2)x", nullptr},
      {"power after its base",
       [] {
         return RowOf({Text("x"), One<PowerNode>("2")});
       },
       "x^(2)", nullptr},
      {"fraction", [] { return Frac("1", "x"); }, "((1)/(x))", nullptr},
      {"fraction, numerator selected", [] { return Frac("1", "x"); }, "((select(1))/(x))",
       [](const NodeRef& t) {
         // The mark names the numerator, not the fraction, so select( ) appears inside the
         // numerator's own parentheses.
         MathNode* n = static_cast<FractionNode*>(t.Get())->Numerator();
         return NodeSelection(n, 0, 1);
       }},
      {"fraction of two empty slots", [] { return Frac("", ""); }, "(()/())", nullptr},
      {"radical, empty index", [] { return Root("x", ""); }, "((x)^(1/2))", nullptr},
      {"radical, index 3", [] { return Root("x", "3"); }, "((x)^(1/(3)))", nullptr},
      {"sum of i from 1 to n", [] { return Big<SumNode>("i", "i", "1", "n"); }, "\xEE\x51(i,i,1,n)", nullptr},
      {"product", [] { return Big<ProductNode>("k", "k", "1", "5"); }, "\xEE\x52(k,k,1,5)", nullptr},
      {"integral, no variable or bounds", [] { return Big<IntegralNode>("x^2", "", "", ""); }, "\xEE\x53(x^2)",
       nullptr},
      {"integral with a variable", [] { return Big<IntegralNode>("x^2", "x", "", ""); }, "\xEE\x53(x^2,x)", nullptr},
      {"integral, one bound", [] { return Big<IntegralNode>("f", "x", "", "1"); }, "\xEE\x53(f,x,,1)", nullptr},
      {"integral, bound without variable", [] { return Big<IntegralNode>("f", "", "0", "1"); }, "\xEE\x53(f,,0,1)",
       nullptr},
      {"limit", [] { return Limit("f", "x", "0"); }, " lim(f,x,0)", nullptr},
      {"limit from below", [] { return Limit("f", "x", "2-"); }, " lim(f,x,2,-1)", nullptr},
      {"limit point only a plus", [] { return Limit("f", "x", "+"); }, " lim(f,x,,+1)", nullptr},
      {"limit, superscript plus", [] { return Limit("f", "x", "0\xED\xFA"); }, " lim(f,x,0,+1)", nullptr},
      {"limit, handheld minus", [] { return Limit("f", "x", "1\xEC\xEB"); }, " lim(f,x,1,-1)", nullptr},
      {"limit point in the large font", [] { return Limit(Text("f"), Text("x"), AltText("0+")); }, " lim(f,x,0,+1)",
       nullptr},
      {"2 x 2 grid",
       [] {
         return Grid(2, 2, {"a", "b", "c", "d"});
       },
       "[a,b],[c,d]", nullptr},
      {"matrix", RowOfGridInBrackets, "[[a,b],[c,d]]", nullptr},
      {"1 x 1 grid", [] { return Grid(1, 1, {"q"}); }, "[q]", nullptr},
      {"whole sum selected",
       [] {
         return RowOf({Text("a"), Big<SumNode>("i", "i", "1", "n")});
       },
       "aselect(\xEE\x51(i,i,1,n))", [](const NodeRef& t) { return NodeSelection(t.Get(), 1, 2); }},
  };
}

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(TemplateLinearTextTest, EachKindWritesItsPieces) {
  for (const LinearCase& c : LinearCases()) {
    const NodeRef tree = c.tree();
    if (c.mark) {
      const NodeSelection mark = c.mark(tree);
      EXPECT_EQ(Linear(tree, &mark), c.expected) << c.name;
    } else {
      EXPECT_EQ(Linear(tree), c.expected) << c.name;
    }
  }
}

TEST(TemplateLinearTextTest, AGridWithoutBracketsIsItsCellsText) {
  const NodeRef one = Grid(1, 1, {"x+1"});
  StringLinearWriter w;
  // The last argument, false, drops the square brackets; a comma still separates the rows, as the
  // 2 x 1 grid shows.
  AsGridNode(one)->WriteRows(&w, nullptr, false);
  EXPECT_STREQ(w.Text().Text(), "x+1");
  const NodeRef two = Grid(2, 1, {"a=1", "b=2"});
  StringLinearWriter w2;
  AsGridNode(two)->WriteRows(&w2, nullptr, false);
  EXPECT_STREQ(w2.Text().Text(), "a=1,b=2");
}

TEST(TemplateLinearTextTest, AnyRangeButTheWholeBoxWritesOnlyTheEmptyTextTaggedWithTheBox) {
  const std::vector<NodeRef> boxes = {One<SqrtNode>("x"),
                                      One<PowerNode>("2"),
                                      Frac("1", "2"),
                                      Root("x", "3"),
                                      Big<SumNode>("i", "i", "1", "n"),
                                      Big<IntegralNode>("f", "x", "", ""),
                                      Limit("f", "x", "0"),
                                      One<BracketNode>(Grid(1, 2, {"a", "b"}))};
  for (const NodeRef& box : boxes) {
    for (auto [from, to] : {std::pair{1, 1}, std::pair{0, 0}}) {
      RecordingWriter w;
      box->WriteLinearRange(&w, static_cast<int16_t>(from), static_cast<int16_t>(to));
      ASSERT_EQ(w.pieces.size(), 1u) << box->Kind();
      EXPECT_EQ(w.pieces[0].node, box.Get());
      EXPECT_EQ(w.pieces[0].index, 0);
      EXPECT_EQ(w.pieces[0].text, "");
    }
    // The lambda is called on the spot and writes the range 0 to 1, which must equal the text of
    // the box with no selection.
    EXPECT_EQ(box->ToLinearText(nullptr), [&] {
      StringLinearWriter w;
      box->WriteLinearRange(&w, 0, 1);
      return w.Text();
    }()) << box->Kind();
  }
}

TEST(TemplateLinearTextTest, PiecesCarryTheirSlotsPositions) {
  // An offset inside a piece of syntax gives that piece's own tag; one inside
  // a child's text gives the child's position.
  const NodeRef f = Frac("12", "x");
  auto* frac = static_cast<FractionNode*>(f.Get());
  // The full text is ((12)/(x)). Offset 3 lies between 1 and 2, so it is numerator index 1. Offset
  // 4 starts the piece ")/", tagged with the numerator's end, 2. Offset 6 is the bracket that
  // opens the denominator and carries its index 0.
  EXPECT_EQ(f->PositionAtTextOffset(0, false), NodePosition(f, 0));
  EXPECT_EQ(f->PositionAtTextOffset(3, false), NodePosition(frac->Numerator(), 1));
  EXPECT_EQ(f->PositionAtTextOffset(4, false), NodePosition(frac->Numerator(), 2));    // ")/"
  EXPECT_EQ(f->PositionAtTextOffset(6, false), NodePosition(frac->Denominator(), 0));  // "("
  // A one-sided limit takes its sign back: the text ends ",0,+1)".
  const NodeRef lim = Limit("f", "x", "0+");
  RecordingWriter w;
  lim->WriteLinear(&w, nullptr);
  // The sign is withdrawn from the writer after it was written with the point's text, and comes
  // back as the piece ",+1". The closing bracket is tagged with the point, so a position there
  // leads into that slot.
  ASSERT_EQ(w.unwritten.size(), 1u);
  EXPECT_EQ(w.unwritten[0], "+");
  EXPECT_EQ(w.pieces.back().text, ")");
  EXPECT_EQ(w.pieces[w.pieces.size() - 2].text, ",+1");
  EXPECT_EQ(w.pieces.back().node, static_cast<LimitNode*>(lim.Get())->Point());
}

// --- the box level ---------------------------------------------------------------

TEST(BoxLevelTest, ABoxIsOneItemWhateverItHolds) {
  // The children hold 0, 3 and 3 items, yet the box counts as a single one, so edits in a slot do
  // not shift the indexes of what stands beside the box.
  for (const NodeRef& child : {Text(""), Text("abc"), RowOf({Text("a"), One<SqrtNode>("b"), Text("c")})}) {
    EXPECT_EQ(One<SqrtNode>(child)->itemCount, 1);
    EXPECT_EQ(Frac(child, Text("x"))->itemCount, 1);
    EXPECT_EQ(Big<SumNode>(child, Text(""), Text(""), Text(""))->itemCount, 1);
  }
}

TEST(BoxLevelTest, DeletingAndCopyingRanges) {
  for (const NodeRef& box : {One<ParenNode>("x"), Frac("1", "2"), Limit("f", "x", "0")}) {
    // Deleting the whole box leaves an empty text that is not the shared empty node. A range with
    // nothing in it, at either edge, returns the box itself.
    const NodeRef gone = box->DeleteRange(ItemRange{0, 1});
    ASSERT_NE(AsText(gone), nullptr);
    EXPECT_EQ(gone->itemCount, 0);
    EXPECT_FALSE(gone->IsSharedEmpty());
    for (ItemRange r : {ItemRange{0, 0}, ItemRange{1, 1}}) EXPECT_EQ(box->DeleteRange(r).Get(), box.Get());

    const int32_t before = box->refCount;
    const NodeRef shared = box->CopyRange(ItemRange{0, 1});
    EXPECT_EQ(shared.Get(), box.Get());
    EXPECT_EQ(box->refCount, before + 1);
    const NodeRef nothing = box->CopyRange(ItemRange{0, 0});
    ASSERT_NE(AsText(nothing), nullptr);
    EXPECT_EQ(nothing->itemCount, 0);
  }
}

TEST(BoxLevelTest, PointsAtTheEdgesAndInside) {
  const NodeRef box = One<SqrtNode>("x");
  MeasureAndPlace(box, 10, 10);
  const UiRect b = box->bounds;
  const int16_t mid = static_cast<int16_t>((b.top + b.bottom) / 2);
  // The strip between the border and the child belongs to the box: one pixel inside the left edge
  // means before it, one inside the right edge after it. At the child's left edge the child
  // answers instead.
  EXPECT_EQ(box->PositionAtPoint(UiPoint{static_cast<int16_t>(b.left + 1), mid}), NodePosition(box, 0));
  EXPECT_EQ(box->PositionAtPoint(UiPoint{static_cast<int16_t>(b.right - 1), mid}), NodePosition(box, 1));
  const MathNode* child = static_cast<SqrtNode*>(box.Get())->Child();
  EXPECT_EQ(box->PositionAtPoint(UiPoint{child->bounds.left, mid}).node.Get(), child);
  EXPECT_EQ(box->IndexAtPoint(UiPoint{static_cast<int16_t>(b.left + 1), mid}), 0);
  EXPECT_EQ(box->IndexAtPoint(UiPoint{static_cast<int16_t>(b.right - 1), mid}), 1);
  EXPECT_EQ(box->CursorPoint(0), (UiPoint{b.left, mid}));
  EXPECT_EQ(box->CursorPoint(1), (UiPoint{b.right, mid}));
  EXPECT_EQ(box->RangeBox(0, 0), b);
}

// The last argument of MoveCursor tells whether to enter: false goes over the box in one step,
// true goes into the slot. The slot is entered at the near end, index 0 from the left and index 2,
// the end of "xy", from the right.
TEST(BoxLevelTest, MovingRightFromBeforeTheBox) {
  const NodeRef box = One<SqrtNode>("xy");
  NodePosition pos(box, 0);
  EXPECT_EQ(box->MoveCursor(&pos, kMoveRight, false), kNodeDone);
  EXPECT_EQ(pos, NodePosition(box, 1));
  pos = NodePosition(box, 0);
  EXPECT_EQ(box->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(static_cast<SqrtNode*>(box.Get())->ChildRef(), 0));
  // From after the box to the left: over it, or into the end of its slot.
  pos = NodePosition(box, 1);
  EXPECT_EQ(box->MoveCursor(&pos, kMoveLeft, false), kNodeDone);
  EXPECT_EQ(pos, NodePosition(box, 0));
  pos = NodePosition(box, 1);
  EXPECT_EQ(box->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(static_cast<SqrtNode*>(box.Get())->ChildRef(), 2));
  // Up and down at the box's own level cannot move; a stranger is not here.
  pos = NodePosition(box, 0);
  EXPECT_EQ(box->MoveCursor(&pos, kMoveUp, false), kNodeNotPossible);
  NodePosition stranger(Text("q"), 0);
  EXPECT_EQ(box->MoveCursor(&stranger, kMoveRight, true), kNodeNotHere);
}

TEST(BoxLevelTest, InsertingBesideTheBox) {
  {
    const NodeRef box = One<AbsNode>("x");
    NodePosition cursor;
    const NodeRef node = Text("ab");
    // The result has 3 items, the box and two characters, and the cursor ends after what was
    // inserted. Callers go on with the returned node, which holds both.
    const NodeRef joined = box->InsertNodeAt(&node, 1, &cursor);
    EXPECT_EQ(Linear(joined), " abs(x)ab");
    EXPECT_EQ(cursor, NodePosition(joined, joined->itemCount));
  }
  {
    const NodeRef box = One<AbsNode>("x");
    NodePosition cursor;
    const NodeRef node = Text("ab");
    const NodeRef joined = box->InsertNodeAt(&node, 0, &cursor);
    EXPECT_EQ(Linear(joined), "ab abs(x)");
    EXPECT_EQ(cursor, NodePosition(joined, 2));
  }
  {
    const NodeRef box = One<AbsNode>("x");
    NodePosition cursor;
    const NodeRef joined = box->InsertTextAt("7", 0, &cursor);
    EXPECT_EQ(Linear(joined), "7 abs(x)");
    EXPECT_EQ(cursor, NodePosition(joined, 1));
  }
}

// --- one-child boxes -----------------------------------------------------------------

TEST(EnclosureTest, InsetsOfEachKind) {
  struct Row {
    NodeRef box;
    EnclosureNode::Insets insets;
  };
  // The order is left, right, top, bottom. The power has no base here, and its 6 on the left is
  // room for a placeholder; beside a base in a row that room is gone.
  const Row rows[] = {{One<SqrtNode>(""), {7, 4, 3, 2}},  {One<ParenNode>(""), {4, 4, 0, 0}},
                      {One<AbsNode>(""), {2, 2, 1, 1}},   {One<BracketNode>(""), {5, 5, 1, 1}},
                      {One<BraceNode>(""), {6, 6, 0, 0}}, {One<PowerNode>(""), {6, 0, 0, 3}}};
  for (const Row& r : rows) {
    const auto* e = static_cast<EnclosureNode*>(r.box.Get());
    const EnclosureNode::Insets in = e->GetInsets();
    EXPECT_EQ(in.left, r.insets.left) << r.box->Kind();
    EXPECT_EQ(in.right, r.insets.right) << r.box->Kind();
    EXPECT_EQ(in.top, r.insets.top) << r.box->Kind();
    EXPECT_EQ(in.bottom, r.insets.bottom) << r.box->Kind();
  }
}

TEST(EnclosureTest, ABoxAroundAnEmptySlotIsAsHighAsTextPlusItsInsets) {
  // The height of an empty slot is d + 1. With the square root's 3 above and 2 below, the box
  // comes to d + 6; a slot text made with kEmptyNone must give the same height.
  const int d = MathNode::CharSize(-1, nullptr).y;
  for (const NodeRef& box :
       {One<SqrtNode>(""), One<ParenNode>(""), One<AbsNode>(""), One<BracketNode>(""), One<BraceNode>(""),
        One<SqrtNode>(NodeRef(new TextNode(MbString(), TextNode::kEmptyNone)))}) {
    box->Measure(nullptr);
    const EnclosureNode::Insets in = static_cast<EnclosureNode*>(box.Get())->GetInsets();
    EXPECT_EQ(box->bounds.bottom - box->bounds.top, d + 1 + in.top + in.bottom) << box->Kind();
  }
}

TEST(EnclosureTest, BoxesAroundTheirChild) {
  const NodeRef child = Fixed(20, 9, 2);
  const NodeRef box = One<SqrtNode>(child);
  MeasureAndPlace(box, 5, 7);
  // Width: the insets, the child and the two margins; the child sits at the
  // inner corner moved by the insets.
  EXPECT_EQ(box->bounds, UiRect::Of(5, 7, 5 + 7 + 20 + 4 + 2, 7 + 3 + 9 + 2));
  // One pixel of margin comes before the left inset: 5 + 1 + 7 = 13. There is no margin above, so
  // the top is 7 + 3 = 10.
  EXPECT_EQ(child->bounds.left, 5 + 1 + 7);
  EXPECT_EQ(child->bounds.top, 7 + 3);
  // Adding the bottom inset to the child's descent puts both on one baseline: 21 - 4 for the box
  // and 19 - 2 for the child are both 17.
  EXPECT_EQ(box->Descent(), 2 + 2);
}

TEST(EnclosureTest, APowerSitsOnItsBaseOrAboveTheBaseline) {
  const NodeRef exponent = Fixed(6, 8, 0);
  const NodeRef power = One<PowerNode>(exponent);
  const NodeRef base = Fixed(10, 14, 3);
  const NodeRef row = RowOf({base, power});
  MeasureAndPlace(row, 0, 20);
  auto* p = static_cast<PowerNode*>(power.Get());
  // Measuring the row gives the power its base's height above the baseline: 14 - 3 = 11.
  EXPECT_EQ(p->baseAscent, 11);
  EXPECT_EQ(power->Descent(), 0);
  // The exponent's bottom lies 6 pixels below the base's top; no room on the left.
  EXPECT_EQ(exponent->bounds.bottom, base->bounds.top + 6);
  EXPECT_EQ(exponent->bounds.left, power->bounds.left + 1);
  // Alone, it stands 3 pixels above the baseline, 6 right of the placeholder.
  power->Measure(nullptr);
  power->MoveTo(UiPoint{0, 0});
  EXPECT_EQ(p->baseAscent, 0);
  EXPECT_EQ(power->Descent(), 1);
  EXPECT_EQ(power->bounds.bottom - power->Descent() - exponent->bounds.bottom, 3);
  EXPECT_EQ(exponent->bounds.left, power->bounds.left + 1 + 6);
  // A node after the power still sees the power's base as its own base.
  const NodeRef second = One<PowerNode>("3");
  // The row is a temporary, gone at the end of the statement; the handle second keeps its node
  // alive for the check that follows.
  MeasureAndPlace(RowOf({Fixed(10, 14, 3), One<PowerNode>("2"), second}), 0, 0);
  EXPECT_EQ(static_cast<PowerNode*>(second.Get())->baseAscent, 11);
}

TEST(EnclosureTest, MovingOutOfTheEndOfAChildStopsAfterTheBox) {
  const NodeRef first = One<SqrtNode>("x"), second = One<SqrtNode>("y");
  const NodeRef row = RowOf({first, second});
  // Index 1 of the row lies between the two boxes. Leaving one box stops there and does not go
  // straight into the next, so the place between them can be reached from both sides.
  NodePosition pos(static_cast<SqrtNode*>(first.Get())->ChildRef(), 1);
  EXPECT_EQ(row->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(row, 1));
  // and from the start of the second box's child left: before that box.
  pos = NodePosition(static_cast<SqrtNode*>(second.Get())->ChildRef(), 0);
  EXPECT_EQ(row->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(row, 1));
  // Up and down inside a one-child box cannot move.
  pos = NodePosition(static_cast<SqrtNode*>(second.Get())->ChildRef(), 0);
  EXPECT_EQ(row->MoveCursor(&pos, kMoveUp, false), kNodeNotPossible);
}

TEST(EnclosureTest, SelectingFromInsideToOutsideTakesTheWholeBox) {
  const NodeRef box = One<AbsNode>("xyz");
  const NodeRef row = RowOf({Text("a"), box, Text("b")});
  const NodeRef& inner = static_cast<AbsNode*>(box.Get())->ChildRef();
  // Either end inside, the other on either side: the box is always taken
  // (a drag from the right into the box once selected only what lay beside it).
  for (int outside : {0, 3}) {
    for (bool fromInside : {true, false}) {
      // The row's items 0, 1 and 2 are a, the box and b. From index 0 the selection runs to the
      // box's end, 0 to 2; from index 3 it starts at the box's front, 1 to 3. The swap repeats
      // both with the drag reversed.
      NodePosition anchor(inner, 1), cursor(row, static_cast<int16_t>(outside));
      if (!fromInside) std::swap(anchor, cursor);
      NodeSelection out;
      EXPECT_EQ(row->SelectionBetween(&anchor, &cursor, &out), 3);
      EXPECT_EQ(out, outside == 0 ? NodeSelection(row, 0, 2) : NodeSelection(row, 1, 3)) << outside << fromInside;
    }
  }
  // From inside one box into another, both ways: both boxes.
  const NodeRef other = One<SqrtNode>("w");
  const NodeRef two = RowOf({box, Text("b"), other});
  for (bool forwards : {true, false}) {
    NodePosition anchor(inner, 1), cursor(static_cast<SqrtNode*>(other.Get())->ChildRef(), 0);
    if (!forwards) std::swap(anchor, cursor);
    NodeSelection out;
    two->SelectionBetween(&anchor, &cursor, &out);
    EXPECT_EQ(out, NodeSelection(two, 0, 3)) << forwards;
  }
  // Both ends inside: the range inside the child.
  NodePosition anchor(inner, 0), cursor(inner, 2);
  NodeSelection out;
  row->SelectionBetween(&anchor, &cursor, &out);
  EXPECT_EQ(out, NodeSelection(inner, 0, 2));
}

TEST(EnclosureTest, EditsInsideTheChildKeepTheBox) {
  NodeRef root = RowOf({Text("a"), One<ParenNode>("x")});
  // This raw pointer stays valid through the edits, as they change what the slot holds and keep
  // the box. ChildRef() is asked again before each step, because an edit may put another node into
  // the slot.
  auto* paren = static_cast<ParenNode*>(AsRow(root)->ChildAt(1));
  NodePosition pos(paren->ChildRef(), 1);
  root = root->InsertText(&pos, "+1");
  EXPECT_EQ(Linear(root), "a(x+1)");
  // All three items of x+1 are covered; deleting them leaves the box with an empty slot and does
  // not dissolve it.
  const NodeSelection sel(paren->ChildRef(), 0, 3);
  NodePosition cursor;
  root = root->DeleteSelection(&sel, &cursor);
  EXPECT_EQ(Linear(root), "a()");
  int status = -1;
  NodePosition empty(paren->ChildRef(), 0);
  // Parentheses do not give up their empty slot: the call reports that through status, and the
  // tree reads the same afterwards.
  root = root->DeleteEmptySlot(&empty, kMoveLeft, &cursor, &status);
  EXPECT_EQ(status, kNodeNotPossible);
  EXPECT_EQ(Linear(root), "a()");
}
