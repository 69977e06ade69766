// Sums, products, integrals and limits: layout, hit testing, the cursor
// between their slots, the nesting rule and editing.
#include <gtest/gtest.h>

#include "node_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

// These casts are unchecked, so the caller must know the node's kind. The pointer returned holds
// no reference: some NodeRef or parent node must keep the node alive while it is used.
BigOperatorNode* AsBig(const NodeRef& n) { return static_cast<BigOperatorNode*>(n.Get()); }
LimitNode* AsLimit(const NodeRef& n) { return static_cast<LimitNode*>(n.Get()); }

}  // namespace TLX_UNITY_ID
}  // namespace

// Inserting a sum while the cursor is in any slot but the body redirects it to the body. All three
// such slots are tried, with the cursor behind their one character.
TEST(BigOperatorTest, ASumInABoundGoesToTheStartOfTheBody) {
  for (BigOperatorNode::Slot slot : {BigOperatorNode::kLower, BigOperatorNode::kUpper, BigOperatorNode::kVariable}) {
    // Big takes its slots in the order body, variable, lower bound, upper bound, and Linear writes
    // them in that order too.
    NodeRef root = RowOf({Text("a"), Big<SumNode>("b", "i", "1", "n")});
    BigOperatorNode* outer = AsBig(NodeRef(AsRow(root)->ChildAt(1)));
    NodePosition cursor(outer->ChildRef(slot), 1);
    const NodeRef inner = Big<SumNode>("", "", "", "");
    // InsertNode may hand back a different root, so the result has to replace the old one.
    root = root->InsertNode(&cursor, &inner);
    // The new sum stands before the "b" although the cursor was at index 1 of its slot: the
    // redirect goes to the start of the body and does not carry the index over.
    EXPECT_EQ(Linear(root), "a\xEE\x51(\xEE\x51(,,,)b,i,1,n)") << slot;
    EXPECT_TRUE(outer->Body()->ContainsNode(inner.Get()));
  }
  // A limit goes into the body from the variable, but stays in a bound.
  NodeRef sum = Big<SumNode>("b", "i", "1", "n");
  NodePosition inLower(AsBig(sum)->ChildRef(BigOperatorNode::kLower), 1);
  const NodeRef lim = Limit("", "", "");
  sum = sum->InsertNode(&inLower, &lim);
  EXPECT_EQ(Linear(sum), "\xEE\x51(b,i,1 lim(,,),n)");
  // Any other node goes where the cursor is.
  NodeRef sum2 = Big<SumNode>("b", "i", "1", "n");
  NodePosition inUpper(AsBig(sum2)->ChildRef(BigOperatorNode::kUpper), 1);
  const NodeRef paren = One<ParenNode>("k");
  sum2 = sum2->InsertNode(&inUpper, &paren);
  EXPECT_EQ(Linear(sum2), "\xEE\x51(b,i,1,n(k))");
}

// A limit's variable accepts no sum, integral or limit. Each is moved to the body and the variable
// keeps its plain "x", while the point takes a sum as it is.
TEST(BigOperatorTest, LimitsKeepTemplatesOutOfTheirVariable) {
  for (const NodeRef& inserted : {Big<SumNode>("", "", "", ""), Big<IntegralNode>("", "", "", ""), Limit("", "", "")}) {
    NodeRef lim = Limit("f", "x", "0");
    NodePosition cursor(AsLimit(lim)->Variable(), 1);
    lim = lim->InsertNode(&cursor, &inserted);
    EXPECT_TRUE(AsLimit(lim)->Body()->ContainsNode(inserted.Get())) << inserted->Kind();
    EXPECT_EQ(Linear(AsLimit(lim)->Variable()), "x");
  }
  NodeRef lim = Limit("f", "x", "0");
  NodePosition inPoint(AsLimit(lim)->Point(), 1);
  const NodeRef sum = Big<SumNode>("", "", "", "");
  lim = lim->InsertNode(&inPoint, &sum);
  EXPECT_TRUE(AsLimit(lim)->Point()->ContainsNode(sum.Get()));
}

TEST(BigOperatorTest, TheSumsBodyIsInParenthesesTheIntegralsIsNot) {
  // Fixed makes a box of a given width, height and descent, so positions can be worked out without
  // a font. Linear writes it as F.
  const NodeRef sum = Big<SumNode>(Fixed(8, 9, 2), Text("i"), Text("1"), Text("n"));
  MeasureAndPlace(sum, 0, 0);
  MathNode* frame = AsBig(sum)->BodyFrame();
  ASSERT_EQ(frame->Kind(), kNodeKindParen);
  EXPECT_EQ(static_cast<ParenNode*>(frame)->Child(), AsBig(sum)->Body());
  // The body starts five pixels in from the left edge of its parentheses.
  EXPECT_EQ(AsBig(sum)->Body()->bounds.left, frame->bounds.left + 1 + 4);
  // A new body gets a new frame.
  const NodeRef body = AsBig(sum)->ChildRef(BigOperatorNode::kBody);
  NodePosition cursor(body, 0);
  const NodeRef box = One<AbsNode>("k");
  sum->InsertNode(&cursor, &box);
  EXPECT_NE(AsBig(sum)->Body(), body.Get());
  // The frame has to wrap the new body. One still holding the old body would measure and draw the
  // wrong node.
  EXPECT_EQ(static_cast<ParenNode*>(AsBig(sum)->BodyFrame())->Child(), AsBig(sum)->Body());

  const NodeRef integral = Big<IntegralNode>(Fixed(8, 9, 2), Text("x"), Text(""), Text(""));
  MeasureAndPlace(integral, 0, 0);
  // Without parentheses BodyFrame is the body itself, so layout code can use it for either kind of
  // template.
  EXPECT_EQ(AsBig(integral)->BodyFrame(), AsBig(integral)->Body());
  EXPECT_EQ(Linear(integral), "\xEE\x53(F,x)");
}

TEST(BigOperatorTest, TheSymbolsBottomStaysOnTheBodysBaseline) {
  struct Case {
    int upperHeight, bodyHeight, bodyDescent;
  };
  // The bodies reach 25, 6 and 22 pixels above their baseline, so the 12 pixel symbol is tried
  // against taller and shorter ones. In the first case its top lies 13 pixels below the body's
  // top, in the second 6 above it.
  for (const Case c : {Case{6, 30, 5}, Case{6, 8, 2}, Case{10, 22, 0}}) {
    for (bool product : {false, true}) {
      const NodeRef body = Fixed(8, c.bodyHeight, c.bodyDescent), upper = Fixed(5, c.upperHeight);
      const NodeRef lower = Fixed(6, 7, 1), variable = Fixed(4, 7, 1);
      const NodeRef sum =
          product ? Big<ProductNode>(body, variable, lower, upper) : Big<SumNode>(body, variable, lower, upper);
      MeasureAndPlace(sum, 2, 3);
      const BigOperatorNode* s = AsBig(sum);
      // The baseline lies the descent above the bottom edge: a body with descent 5 has it 5 pixels
      // up.
      const int baseline = body->bounds.bottom - c.bodyDescent;
      EXPECT_EQ(s->symbolPos.y + 12, baseline) << c.bodyHeight;
      // Upper bound right above the symbol; variable, "=" and lower bound below.
      EXPECT_EQ(upper->bounds.bottom, s->symbolPos.y);
      EXPECT_GE(variable->bounds.top, s->symbolPos.y + 12);
      // Both boxes have a descent of 1, which is what is taken off each bottom.
      EXPECT_EQ(variable->bounds.bottom - 1, lower->bounds.bottom - 1);  // one baseline
      EXPECT_LT(variable->bounds.right, lower->bounds.left);
      // The body starts right of the column, and the whole is measured.
      EXPECT_GT(AsBig(sum)->BodyFrame()->bounds.left, s->symbolPos.x + 9);
      EXPECT_EQ(sum->bounds.right, AsBig(sum)->BodyFrame()->bounds.right + 1);
      const int lowest =
          std::max({AsBig(sum)->BodyFrame()->bounds.bottom, lower->bounds.bottom, variable->bounds.bottom});
      // The upper bound can be left out here because it ends at the symbol's top, above the
      // baseline.
      EXPECT_EQ(sum->bounds.bottom, lowest);
      // The template's own descent must lead back to the body's baseline, since that is what a
      // surrounding row would align it by.
      EXPECT_EQ(sum->bounds.bottom - sum->Descent(), baseline);
    }
  }
}

TEST(BigOperatorTest, EnteringAndLeavingASum) {
  const NodeRef sum = Big<SumNode>("ab", "i", "1", "n");
  MeasureAndPlace(sum, 0, 0);
  BigOperatorNode* s = AsBig(sum);
  using S = BigOperatorNode;
  // On the template itself, index 0 is the place before it and 1 the place after it. Entering from
  // the left leads to the variable, entering from the right to the end of the body.
  NodePosition pos(sum, 0);
  EXPECT_EQ(sum->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(s->Variable(), 0));
  pos = NodePosition(sum, 1);
  EXPECT_EQ(sum->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(s->Body(), 2));
  // Variable, lower bound, body, out: each step at a slot's edge.
  struct Step {
    S::Slot from;
    int16_t at;
    int direction;
    const MathNode* to;  // null: the template itself
    int16_t toIndex;
  };
  // Going right, the order is variable, lower bound, body, out. The upper bound is not on this
  // path: left from its start leaves the template at once.
  const Step steps[] = {
      {S::kVariable, 1, kMoveRight, s->Lower(), 0}, {S::kLower, 0, kMoveLeft, s->Variable(), 1},
      {S::kBody, 0, kMoveLeft, s->Lower(), 1},      {S::kBody, 2, kMoveRight, nullptr, 1},
      {S::kVariable, 0, kMoveLeft, nullptr, 0},     {S::kUpper, 0, kMoveLeft, nullptr, 0},
  };
  for (const Step& st : steps) {
    pos = NodePosition(s->ChildRef(st.from), st.at);
    EXPECT_EQ(sum->MoveCursor(&pos, st.direction, true), kNodeDone) << st.from;
    // A null target means the template itself, at index 0 or 1 depending on the side the cursor
    // left by. The cast is needed because NodePosition takes a node that is not const.
    EXPECT_EQ(pos, NodePosition(st.to ? const_cast<MathNode*>(st.to) : sum.Get(), st.toIndex)) << st.from;
  }
  // Up from the lower bound into the upper; down back to the lower or the
  // variable, whichever lies below the caret.
  pos = NodePosition(s->ChildRef(S::kLower), 1);
  EXPECT_EQ(sum->MoveCursor(&pos, kMoveUp, false), kNodeDone);
  EXPECT_EQ(pos.node.Get(), s->Upper());
  pos = NodePosition(s->ChildRef(S::kUpper), 0);
  EXPECT_EQ(sum->MoveCursor(&pos, kMoveDown, false), kNodeDone);
  EXPECT_TRUE(pos.node.Get() == s->Variable() || pos.node.Get() == s->Lower());
  // The dividing line is halfway between the variable's right edge and the lower bound's left
  // edge. A caret left of it belongs to the variable, one on it or to its right to the lower
  // bound.
  EXPECT_EQ(pos.node.Get(), pos.CursorPoint().x < (s->Variable()->bounds.right + s->Lower()->bounds.left) / 2
                                ? s->Variable()
                                : s->Lower());
  // From the end of a bound right: into the body.
  pos = NodePosition(s->ChildRef(S::kUpper), 1);
  EXPECT_EQ(sum->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos.node.Get(), s->Body());
  pos = NodePosition(s->ChildRef(S::kBody), 1);
  // A sum's body offers no way up to the bounds, unlike an integral's body.
  EXPECT_EQ(sum->MoveCursor(&pos, kMoveUp, false), kNodeNotPossible);
}

TEST(BigOperatorTest, PointsFindTheirSlots) {
  const NodeRef sum = Big<SumNode>("body", "i", "1", "n");
  MeasureAndPlace(sum, 0, 0);
  BigOperatorNode* s = AsBig(sum);
  // The middle of a slot's bounds is a point well inside it. The bounds are set by
  // MeasureAndPlace, so each template is placed before this is called.
  auto at = [](const MathNode* n) {
    return UiPoint{static_cast<int16_t>((n->bounds.left + n->bounds.right) / 2),
                   static_cast<int16_t>((n->bounds.top + n->bounds.bottom) / 2)};
  };
  for (const MathNode* slot : {s->Body(), s->Upper(), s->Lower(), s->Variable()})
    EXPECT_EQ(sum->PositionAtPoint(at(slot)).node.Get(), slot);
  const NodeRef integral = Big<IntegralNode>("body", "x", "0", "1");
  MeasureAndPlace(integral, 0, 0);
  BigOperatorNode* in = AsBig(integral);
  for (const MathNode* slot : {in->Body(), in->Upper(), in->Lower(), in->Variable()})
    EXPECT_EQ(integral->PositionAtPoint(at(slot)).node.Get(), slot);
  const NodeRef lim = Limit("body", "x", "0");
  MeasureAndPlace(lim, 0, 0);
  for (const MathNode* slot : {AsLimit(lim)->Body(), AsLimit(lim)->Variable(), AsLimit(lim)->Point()})
    EXPECT_EQ(lim->PositionAtPoint(at(slot)).node.Get(), slot);
}

TEST(BigOperatorTest, AnIntegralsRowOnOneBaseline) {
  // The boxes have different descents, 3 and 1, so a shared baseline shows as different bottom
  // edges. The lower bound is 6 wide and the upper 4, which decides where the cursor enters from
  // the left.
  const NodeRef body = Fixed(10, 12, 3), variable = Fixed(5, 8, 1);
  const NodeRef integral = Big<IntegralNode>(body, variable, Fixed(6, 5), Fixed(4, 5));
  MeasureAndPlace(integral, 0, 0);
  const BigOperatorNode* in = AsBig(integral);
  EXPECT_EQ(body->bounds.bottom - 3, variable->bounds.bottom - 1);
  // dPos starts exactly where the body ends, and the variable follows one character width later.
  EXPECT_EQ(in->dPos.x, body->bounds.right);
  EXPECT_EQ(variable->bounds.left, in->dPos.x + MathNode::CharSize(-1, nullptr).x);
  EXPECT_EQ(integral->bounds.bottom - integral->Descent(), body->bounds.bottom - 3);
  // Entering: from the left the wider bound (the lower one here), from the
  // right the variable's end.
  NodePosition pos(integral, 0);
  EXPECT_EQ(integral->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos.node.Get(), in->Lower());
  pos = NodePosition(integral, 1);
  EXPECT_EQ(integral->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(in->Variable(), 0));
}

TEST(BigOperatorTest, AnIntegralsCursorPath) {
  // Both bounds hold the same text and so are equally wide, which brings out the tie on entry.
  const NodeRef integral = Big<IntegralNode>("xy", "x", "n", "n");
  MeasureAndPlace(integral, 0, 0);
  BigOperatorNode* in = AsBig(integral);
  using S = BigOperatorNode;
  NodePosition pos(integral, 0);
  EXPECT_EQ(integral->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(in->Upper(), 0));  // as wide: the upper one
  pos = NodePosition(in->ChildRef(S::kUpper), 1);
  EXPECT_EQ(integral->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos.node.Get(), in->Body());
  // In an integral the variable comes after the body, so the body's end leads there and only the
  // variable's end leads out. In a sum the variable comes first.
  pos = NodePosition(in->ChildRef(S::kBody), 2);
  EXPECT_EQ(integral->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos.node.Get(), in->Variable());
  pos = NodePosition(in->ChildRef(S::kVariable), 1);
  EXPECT_EQ(integral->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(integral, 1));
  // Up and down from the body reach the upper and the lower bound.
  pos = NodePosition(in->ChildRef(S::kBody), 1);
  EXPECT_EQ(integral->MoveCursor(&pos, kMoveUp, false), kNodeDone);
  EXPECT_EQ(pos.node.Get(), in->Upper());
  pos = NodePosition(in->ChildRef(S::kBody), 1);
  EXPECT_EQ(integral->MoveCursor(&pos, kMoveDown, false), kNodeDone);
  EXPECT_EQ(pos.node.Get(), in->Lower());
  // Left from the start of a bound leaves the template instead of going to another slot.
  pos = NodePosition(in->ChildRef(S::kLower), 0);
  EXPECT_EQ(integral->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(integral, 0));
}

// Going right, the cursor passes variable, point and body, entering each at index 0. Going left it
// takes the same way back and enters each at its end, which is 2 for the body "ab" and 1 for the
// others.
TEST(BigOperatorTest, ALimitsCursorPathAndLayout) {
  const NodeRef lim = Limit("ab", "x", "0");
  MeasureAndPlace(lim, 0, 0);
  LimitNode* l = AsLimit(lim);
  NodePosition pos(lim, 0);
  EXPECT_EQ(lim->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(l->Variable(), 0));
  pos = NodePosition(l->Variable(), 1);
  EXPECT_EQ(lim->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(l->Point(), 0));
  pos = NodePosition(l->Point(), 1);
  EXPECT_EQ(lim->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(l->Body(), 0));
  pos = NodePosition(l->Body(), 2);
  EXPECT_EQ(lim->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(lim, 1));
  pos = NodePosition(lim, 1);
  EXPECT_EQ(lim->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(l->Body(), 2));
  pos = NodePosition(l->Body(), 0);
  EXPECT_EQ(lim->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(l->Point(), 1));
  pos = NodePosition(l->Point(), 0);
  EXPECT_EQ(lim->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(l->Variable(), 1));
  pos = NodePosition(l->Variable(), 0);
  EXPECT_EQ(lim->MoveCursor(&pos, kMoveLeft, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(lim, 0));
  pos = NodePosition(l->Body(), 1);
  EXPECT_EQ(lim->MoveCursor(&pos, kMoveUp, false), kNodeNotPossible);
  // "lim" above the variable row; the body's baseline level with lim's.
  const UiPoint limSize = MathNode::MeasureText("lim", -1, nullptr);
  EXPECT_GE(l->Variable()->bounds.top, l->limPos.y + limSize.y + 2);
  // The baseline of "lim" is one pixel above the bottom of its measured text, hence the 1 taken
  // off.
  EXPECT_EQ(l->Body()->bounds.bottom - l->Body()->Descent(), l->limPos.y + limSize.y - 1);
  EXPECT_GT(l->Point()->bounds.left, l->Variable()->bounds.right);
}

TEST(BigOperatorTest, EditingSlotsKeepsTheTemplate) {
  // Both bounds start empty, so one can be typed into and the other asked to delete itself.
  NodeRef root = Big<IntegralNode>("x", "x", "", "");
  BigOperatorNode* in = AsBig(root);
  NodePosition cursor(in->ChildRef(BigOperatorNode::kUpper), 0);
  root = root->InsertText(&cursor, "1");
  EXPECT_EQ(Linear(root), "\xEE\x53(x,x,,1)");
  int status = -1;
  NodePosition inLower(in->ChildRef(BigOperatorNode::kLower), 0);
  // An integral's slots cannot be removed one at a time. The request is turned down and the same
  // root comes back, so the caller may still assign the result.
  root = root->DeleteEmptySlot(&inLower, kMoveLeft, &cursor, &status);
  EXPECT_EQ(status, kNodeNotPossible);
  EXPECT_EQ(root.Get(), in);
  const NodeSelection body(in->ChildRef(BigOperatorNode::kBody), 0, 1);
  // Deleting everything in the body leaves an empty slot with the cursor in it, not a template
  // without a body.
  root = root->DeleteSelection(&body, &cursor);
  EXPECT_EQ(Linear(root), "\xEE\x53(,x,,1)");
  EXPECT_EQ(cursor.node.Get(), in->Body());
  // A drag from one slot to another takes the whole template.
  NodePosition a(in->ChildRef(BigOperatorNode::kUpper), 0), b(in->ChildRef(BigOperatorNode::kVariable), 1);
  NodeSelection out;
  EXPECT_EQ(root->SelectionBetween(&a, &b, &out), 3);
  // The ends lie in different slots, so no range inside one slot could hold both. The selection
  // goes up to the template, from before it to after it.
  EXPECT_EQ(out, NodeSelection(root, 0, 1));
}

TEST(BigOperatorTest, ClonesAreDeepAndWriteTheSame) {
  // Every kind of template is cloned, since each has its own set of children to copy.
  for (const NodeRef& t : {Big<SumNode>("a", "i", "1", "n"), Big<ProductNode>("a", "k", "0", "m"),
                           Big<IntegralNode>("f", "x", "0", "1"), Limit("f", "x", "0-")}) {
    const NodeRef copy(t->Clone());
    EXPECT_EQ(copy->Kind(), t->Kind());
    EXPECT_EQ(Linear(copy), Linear(t));
    const MathNode* body = t->Kind() == kNodeKindLimit ? AsLimit(t)->Body() : AsBig(t)->Body();
    // Equal text alone would not show a child shared by both trees. Looking for the original's
    // body inside the copy does, and an edit to a shared body would change both.
    EXPECT_FALSE(copy->ContainsNode(body));
    NodeCounts a, b;
    t->CountNodes(&a);
    copy->CountNodes(&b);
    EXPECT_EQ(a.nodeCount, b.nodeCount);
    // A sum, product or integral counts as itself plus four slots of one text node each, a limit
    // as itself plus three. The parentheses around the body of a sum or product are not counted.
    EXPECT_EQ(a.nodeCount, t->Kind() == kNodeKindLimit ? 4 : 5);
  }
}
