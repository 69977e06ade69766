// The solve, derivative, logarithm, delta, named-function, transform,
// derivative-of-order and piecewise templates: their linear text, the cursor
// through their slots, hit testing, layout and editing.
#include <gtest/gtest.h>

#include <string>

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

// The equations may be any node: the tests pass a grid, a plain text, a fixed-size node and a
// block. The variables are the second child.
NodeRef Solve(const NodeRef& equations, const NodeRef& variables) {
  return NodeRef(new SolveNode(equations, variables));
}
// Cells are given row by row, each row a value followed by its condition, so {"x", "x<0", "-x",
// ""} is x where x<0 and -x otherwise.
NodeRef Piecewise(int rows, int cols, std::initializer_list<const char*> cells) {
  return NodeRef(new PiecewiseNode(Grid(rows, cols, cells)));
}
// The arguments follow the constructor's order, which need not be the written order:
// Two<LogBaseNode>("x", "2") is written as log(2,x).
template <typename Kind>
NodeRef Two(const char* first, const char* second) {
  return NodeRef(new Kind(Text(first), Text(second)));
}
// Takes nodes rather than strings so that a test can keep hold of the slots and compare cursor
// positions against them.
template <typename Kind>
NodeRef Three(const NodeRef& a, const NodeRef& b, const NodeRef& c) {
  return NodeRef(new Kind(a, b, c));
}

// Middle of a node's bounds.
UiPoint Middle(const MathNode* n) {
  // The sums are computed as int, and braces refuse a narrowing conversion, hence the casts. An
  // odd sum loses its half: edges 5 and 8 give 6.
  return UiPoint{static_cast<int16_t>((n->bounds.left + n->bounds.right) / 2),
                 static_cast<int16_t>((n->bounds.top + n->bounds.bottom) / 2)};
}

// Returns the status and leaves the new place in *pos, so a second call goes on from where the
// first one ended.
int Move(const NodeRef& root, NodePosition* pos, int direction) { return root->MoveCursor(pos, direction, true); }

}  // namespace TLX_UNITY_ID
}  // namespace

// Each tree is compared with its full linear text, and its clone must give the same text and the
// same kind.
TEST(NamedTemplateTextTest, EachKindWritesItsCommand) {
  struct Case {
    const char* what;
    NodeRef tree;
    const char* expected;
  };
  // The space before most command names is part of the expected text; solve, piecewise and the
  // derivative of an order have none. Empty slots differ by kind: diff and delta drop an empty
  // second argument with its comma, log and the transforms keep the comma, and an empty order of a
  // derivative becomes 1. Piecewise rows nest in the last argument. A final row with a condition
  // closes with 1/0, a final row without one supplies its value there, and a single row leaves
  // that argument empty.
  const Case cases[] = {
      {"a system of two equations", Solve(Grid(2, 1, {"x+y=1", "x-y=3"}), Text("x,y")), "solve({x+y=1,x-y=3},{x,y})"},
      {"one equation", Solve(Grid(1, 1, {"e1"}), Text("x")), "solve({e1},{x})"},
      {"empty variables", Solve(Grid(1, 1, {"e"}), Text("")), "solve({e},{})"},
      {"equations given as a text", Solve(Text("x=2"), Text("x")), "solve({x=2},{x})"},
      {"a derivative", Two<DerivativeNode>("x^2", "x"), " diff(x^2,x)"},
      {"a derivative without its variable", Two<DerivativeNode>("x^2", ""), " diff(x^2)"},
      {"a derivative without both", Two<DerivativeNode>("", ""), " diff()"},
      {"a derivative of nothing in x", Two<DerivativeNode>("", "x"), " diff(,x)"},
      {"log of x to the base 2", Two<LogBaseNode>("x", "2"), " log(2,x)"},
      {"log with an empty base", Two<LogBaseNode>("x", ""), " log(,x)"},
      {"delta of order 2", Two<DeltaDerivativeNode>("x", "2"), " delta(x,2)"},
      {"delta of an empty order", Two<DeltaDerivativeNode>("x", ""), " delta(x)"},
      {"heaviside", One<HeavisideNode>("x"), " heaviside(x)"},
      {"heaviside of nothing", One<HeavisideNode>(""), " heaviside()"},
      {"gamma", One<GammaNode>("5"), " gamma(5)"},
      {"delta", One<DeltaNode>("t-1"), " delta(t-1)"},
      {"laplace, every child empty", Three<LaplaceNode>(Text(""), Text(""), Text("")), " laplace(,,)"},
      {"laplace", Three<LaplaceNode>(Text("e^(-t)"), Text("t"), Text("s")), " laplace(e^(-t),t,s)"},
      {"fourier", Three<FourierNode>(Text("f"), Text("x"), Text("w")), " fourier(f,x,w)"},
      {"inverse fourier", Three<InvFourierNode>(Text("F"), Text("w"), Text("x")), " invfourier(F,w,x)"},
      {"inverse laplace", Three<InvLaplaceNode>(Text("1/s"), Text("s"), Text("t")), " invlaplace(1/s,s,t)"},
      {"a derivative of order 2", Three<NthDerivativeNode>(Text("f"), Text("x"), Text("2")), "diff(f,x,2)"},
      {"a derivative of an empty order", Three<NthDerivativeNode>(Text("f"), Text("x"), Text("")), "diff(f,x,1)"},
      {"one row", Piecewise(1, 2, {"x", "x>0"}), "piecewise(x>0,x,)"},
      {"two rows, the last the otherwise value", Piecewise(2, 2, {"x", "x<0", "-x", ""}), "piecewise(x<0,x,-x)"},
      {"two rows with conditions", Piecewise(2, 2, {"a", "x<0", "b", "x>1"}), "piecewise(x<0,a,piecewise(x>1,b,1/0))"},
      {"three rows with conditions", Piecewise(3, 2, {"a", "p", "b", "q", "c", "r"}),
       "piecewise(p,a,piecewise(q,b,piecewise(r,c,1/0)))"},
      {"three rows, an otherwise value", Piecewise(3, 2, {"a", "p", "b", "q", "c", ""}),
       "piecewise(p,a,piecewise(q,b,c))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Linear(c.tree), c.expected);
    // A slot lost or swapped in cloning would show up in the text; the kind is compared as well
    // because two kinds can write the same command name, as the two diff templates do.
    const NodeRef copy(c.tree->Clone());
    EXPECT_EQ(Linear(copy), c.expected);
    EXPECT_EQ(copy->Kind(), c.tree->Kind());
  }
}

// A selection over the template's single item wraps the entire command, leading space included. A
// selection inside a slot is marked at its own place and leaves the command around it as it was.
TEST(NamedTemplateTextTest, AMarkedTemplateIsWrittenInSelectWhole) {
  const NodeRef h = One<HeavisideNode>("x");
  const NodeSelection whole(h, 0, 1);
  EXPECT_EQ(Linear(h, &whole), "select( heaviside(x))");
  const NodeRef x = Text("abc");
  const NodeRef t = Three<LaplaceNode>(x, Text("t"), Text("s"));
  // Items 1 to 2 of "abc" are the "b" alone, since the end index is exclusive.
  const NodeSelection part(x, 1, 2);
  EXPECT_EQ(Linear(t, &part), " laplace(aselect(b)c,t,s)");
}

// The expression is the first constructor argument, but the cursor meets the variable first. Index
// 0 of the template itself is the place before it and index 1 the place after it, so entering from
// the left lands in the variable and entering from the right at the end of the expression.
TEST(NamedTemplateCursorTest, ADerivativeIsEnteredAtItsVariableAndLeftThroughIt) {
  const NodeRef e = Text("x^2"), v = Text("x");
  const NodeRef d(new DerivativeNode(e, v));
  NodePosition pos(d, 0);
  EXPECT_EQ(Move(d, &pos, kMoveRight), kNodeDone);
  EXPECT_EQ(pos, NodePosition(v, 0));
  pos = NodePosition(d, 1);
  EXPECT_EQ(Move(d, &pos, kMoveLeft), kNodeDone);
  EXPECT_EQ(pos, NodePosition(e, 3));
  // Through the slots: variable, then expression.
  pos = NodePosition(v, 1);
  EXPECT_EQ(Move(d, &pos, kMoveRight), kNodeDone);
  EXPECT_EQ(pos, NodePosition(e, 0));
  // Goes on from the start of the expression, so this move must undo the one before it.
  EXPECT_EQ(Move(d, &pos, kMoveLeft), kNodeDone);
  EXPECT_EQ(pos, NodePosition(v, 1));
  pos = NodePosition(v, 0);
  EXPECT_EQ(Move(d, &pos, kMoveLeft), kNodeDone);
  EXPECT_EQ(pos, NodePosition(d, 0));
  pos = NodePosition(e, 3);
  EXPECT_EQ(Move(d, &pos, kMoveRight), kNodeDone);
  EXPECT_EQ(pos, NodePosition(d, 1));
}

// The children are passed as expression, variable, transform variable, while the cursor visits
// variable, expression, transform variable. The table covers that path in both directions,
// including the steps into and out of the template.
TEST(NamedTemplateCursorTest, ATransformsOrderIsVariableExpressionTransformVariable) {
  const NodeRef e = Text("f"), v = Text("t"), s = Text("s");
  const NodeRef t = Three<LaplaceNode>(e, v, s);
  struct Step {
    NodePosition from;
    int direction;
    NodePosition to;
  };
  // Each slot holds one character, so index 0 is its start and index 1 its end. A move to the
  // right arrives at a start and a move to the left at an end, which makes each left step the
  // reverse of a right one.
  const Step steps[] = {
      {NodePosition(t, 0), kMoveRight, NodePosition(v, 0)},  {NodePosition(t, 1), kMoveLeft, NodePosition(s, 1)},
      {NodePosition(v, 1), kMoveRight, NodePosition(e, 0)},  {NodePosition(e, 1), kMoveRight, NodePosition(s, 0)},
      {NodePosition(s, 1), kMoveRight, NodePosition(t, 1)},  {NodePosition(s, 0), kMoveLeft, NodePosition(e, 1)},
      {NodePosition(e, 0), kMoveLeft, NodePosition(v, 1)},   {NodePosition(v, 0), kMoveLeft, NodePosition(t, 0)},
  };
  for (const Step& step : steps) {
    NodePosition pos = step.from;
    EXPECT_EQ(Move(t, &pos, step.direction), kNodeDone);
    EXPECT_EQ(pos, step.to);
  }
  // The slots form one line for the cursor, so there is nothing above the expression to move to.
  NodePosition up(e, 0);
  EXPECT_EQ(Move(t, &up, kMoveUp), kNodeNotPossible);
  // A position in a node that is not part of the tree gets an answer of its own, distinct from a
  // move that has no target.
  NodePosition elsewhere(Text("z"), 0);
  EXPECT_EQ(Move(t, &elsewhere, kMoveRight), kNodeNotHere);
}

// Layout has to come first, because clicks are resolved against the bounds it sets.
TEST(NamedTemplateCursorTest, ClicksFindTheTransformsSlots) {
  const NodeRef e = Text("ff"), v = Text("t"), s = Text("ss");
  const NodeRef t = Three<FourierNode>(e, v, s);
  MeasureAndPlace(t, 5, 5);
  auto* node = static_cast<TransformNode*>(t.Get());
  const int16_t y = Middle(node).y;
  // One pixel inside the bracket box's left edge already belongs to the slot in the brackets.
  EXPECT_EQ(t->PositionAtPoint(UiPoint{static_cast<int16_t>(node->BracketBox()->bounds.left + 1), y}).node.Get(),
            s.Get());
  EXPECT_EQ(t->PositionAtPoint(Middle(e.Get())).node.Get(), e.Get());
  // One pixel to the left of the expression box still belongs to the subscript, so the boundary
  // between the two slots is the box's edge.
  EXPECT_EQ(t->PositionAtPoint(UiPoint{static_cast<int16_t>(node->ExpressionBox()->bounds.left - 1), y}).node.Get(),
            v.Get());
  // The glyph, the subscript, the parentheses and the brackets left to right.
  EXPECT_LT(node->anchor.x, v->bounds.left);
  EXPECT_LT(v->bounds.right, e->bounds.left);
  EXPECT_LT(e->bounds.right, s->bounds.left);
  // y grows downwards, so a larger bottom means that the subscript hangs lower than the
  // expression.
  EXPECT_GT(v->bounds.bottom, e->bounds.bottom);
}

// Tries each pixel column from the template's left edge up to, but not including, the middle of
// the glyph. All of them must give index 0 of the template itself, not a position in a slot.
TEST(NamedTemplateCursorTest, ClickingLeftOfTheDeltaGlyphsMiddleGoesBeforeTheTemplate) {
  const NodeRef x = Text("x"), order = Text("2");
  const NodeRef d(new DeltaDerivativeNode(x, order));
  MeasureAndPlace(d, 10, 10);
  auto* node = static_cast<DeltaDerivativeNode*>(d.Get());
  const int glyphWidth = MathNode::CharSize(0x27, MathSymbolFont()).x;
  // The glyph is drawn from one pixel right of its handed-over point.
  const int glyphMiddle = node->anchor.x + 2 + glyphWidth / 2;
  const int16_t y = Middle(node).y;
  for (int x0 = node->bounds.left; x0 < glyphMiddle; ++x0)
    EXPECT_EQ(d->PositionAtPoint(UiPoint{static_cast<int16_t>(x0), y}), NodePosition(d, 0)) << x0;
  EXPECT_EQ(d->PositionAtPoint(Middle(order.Get())).node.Get(), order.Get());
  EXPECT_EQ(d->PositionAtPoint(Middle(x.Get())).node.Get(), x.Get());
  // The order is raised: its bottom stands above the argument's baseline.
  EXPECT_LT(order->bounds.bottom, x->bounds.bottom - x->Descent());
}

// An empty order cannot be removed from inside the template. The call hands back the same node
// with a status saying so, and the tree is unchanged.
TEST(NamedTemplateCursorTest, BackspaceInAnEmptyOrderLeavesTheTemplate) {
  const NodeRef x = Text("x"), order = Text("");
  const NodeRef d(new DeltaDerivativeNode(x, order));
  NodePosition at(order, 0), cursor(order, 0);
  // Starts at -1 so that the expected status can only have come from the call.
  int status = -1;
  const NodeRef result = d->DeleteEmptySlot(&at, kMoveLeft, &cursor, &status);
  EXPECT_EQ(result.Get(), d.Get());
  EXPECT_EQ(status, kNodeNotPossible);
  EXPECT_EQ(Linear(result), " delta(x)");
  // The second child alone answers; the first is left as it was.
  const NodeRef base = Text("");
  const NodeRef log(new LogBaseNode(Text("y"), base));
  NodePosition inBase(base, 0);
  // With the cursor in the empty base, the argument "y" must survive: the result is the same node
  // and its text still ends in y.
  const NodeRef kept = log->DeleteEmptySlot(&inBase, kMoveLeft, &cursor, &status);
  EXPECT_EQ(kept.Get(), log.Get());
  EXPECT_EQ(Linear(kept), " log(,y)");
}

// Order and mirror are the same node, so a change made through one is seen at both places. The
// node has only one set of bounds, which is why the place of the lower copy is kept separately and
// clicks there have to be translated.
TEST(NamedTemplateCursorTest, AnOrderIsOneNodeShownTwice) {
  const NodeRef f = Text("f"), x = Text("x"), order = Text("23");
  const NodeRef d = Three<NthDerivativeNode>(f, x, order);
  auto* node = static_cast<NthDerivativeNode*>(d.Get());
  EXPECT_EQ(node->Order(), node->Mirror());
  NodeCounts counts;
  // The walk passes the shared order twice: the template, f, x and two visits to the order make 5
  // nodes. The items are f's 1, x's 1 and the two digits counted twice, 6 in all.
  d->CountNodes(&counts);
  EXPECT_EQ(counts.nodeCount, 5);
  EXPECT_EQ(counts.itemTotal, 1 + 1 + 2 + 2);

  MeasureAndPlace(d, 4, 4);
  // The order rests at the numerator, right of the numerator's "d".
  const UiRect numerator = order->bounds;
  // After layout the order's own bounds describe the numerator copy; mirrorPlace holds the
  // top-left corner of the denominator copy.
  const UiPoint lower = node->mirrorPlace;
  // The copy may start on the very column where x's bounds end, so the limit is one pixel less
  // than that edge.
  EXPECT_GT(lower.x, x->bounds.right - 1);
  EXPECT_GT(lower.y, numerator.top);
  // A click on the denominator copy lands where the same click on the
  // numerator copy lands.
  const int16_t dx = static_cast<int16_t>(numerator.left - lower.x), dy = static_cast<int16_t>(numerator.top - lower.y);
  const int width = numerator.right - numerator.left;
  // Every second column across the order is enough to reach both halves of its digits, so
  // different cursor indices are compared and not just one.
  for (int offset = 1; offset < width; offset += 2) {
    const UiPoint onCopy{static_cast<int16_t>(lower.x + offset), static_cast<int16_t>(lower.y + 2)};
    const NodePosition got = d->PositionAtPoint(onCopy);
    EXPECT_EQ(got.node.Get(), order.Get()) << offset;
    EXPECT_EQ(got, order->PositionAtPoint(UiPoint{static_cast<int16_t>(onCopy.x + dx),
                                                  static_cast<int16_t>(onCopy.y + dy)}))
        << offset;
  }
  EXPECT_EQ(d->PositionAtPoint(Middle(x.Get())).node.Get(), x.Get());
  EXPECT_EQ(d->PositionAtPoint(Middle(f.Get())).node.Get(), f.Get());

  // Editing the order edits both copies.
  NodePosition pos(order, 2);
  // The edit happens in place, with the tree returned being the one passed in. Appending "4" to
  // "23" gives one order of three digits, so the item total rises by two, from 6 to 8.
  const NodeRef edited = d->InsertText(&pos, "4");
  EXPECT_EQ(edited.Get(), d.Get());
  EXPECT_EQ(Linear(d), "diff(f,x,234)");
  EXPECT_EQ(node->Order(), node->Mirror());
  NodeCounts after;
  d->CountNodes(&after);
  EXPECT_EQ(after.itemTotal, 1 + 1 + 3 + 3);
}

// The cursor goes through x, then the order, then f, although the children are passed as f, x,
// order. The shared order is one stop on this path, not two.
TEST(NamedTemplateCursorTest, TheDerivativeOfAnOrdersCursorPath) {
  const NodeRef f = Text("f"), x = Text("x"), order = Text("2");
  const NodeRef d = Three<NthDerivativeNode>(f, x, order);
  struct Step {
    NodePosition from;
    int direction;
    NodePosition to;
  };
  // The last two steps go up and down between x and the order. Both begin at index 0 and arrive at
  // index 1, so a vertical move lands at the end of the other slot and does not keep the index.
  const Step steps[] = {
      {NodePosition(d, 0), kMoveRight, NodePosition(x, 0)},     {NodePosition(d, 1), kMoveLeft, NodePosition(f, 1)},
      {NodePosition(x, 1), kMoveRight, NodePosition(order, 0)}, {NodePosition(order, 1), kMoveRight, NodePosition(f, 0)},
      {NodePosition(f, 1), kMoveRight, NodePosition(d, 1)},     {NodePosition(f, 0), kMoveLeft, NodePosition(order, 1)},
      {NodePosition(order, 0), kMoveLeft, NodePosition(x, 1)},  {NodePosition(x, 0), kMoveLeft, NodePosition(d, 0)},
      {NodePosition(x, 0), kMoveUp, NodePosition(order, 1)},    {NodePosition(order, 0), kMoveDown, NodePosition(x, 1)},
  };
  for (const Step& step : steps) {
    NodePosition pos = step.from;
    EXPECT_EQ(Move(d, &pos, step.direction), kNodeDone);
    EXPECT_EQ(pos, step.to);
  }
}

// Entering from the left goes to the first equation and entering from the right to the end of the
// variables. Left and right never step from one equation to the next; only up and down do that.
TEST(NamedTemplateCursorTest, ASolvesEquationsAndVariables) {
  const NodeRef grid = Grid(2, 1, {"a=1", "b=2"});
  const NodeRef vars = Text("a,b");
  const NodeRef s = Solve(grid, vars);
  MatrixGrid* equations = AsGridNode(grid);
  const NodeRef first = equations->GetCell(0, 0), second = equations->GetCell(1, 0);
  NodePosition pos(s, 0);
  EXPECT_EQ(Move(s, &pos, kMoveRight), kNodeDone);
  EXPECT_EQ(pos, NodePosition(first, 0));
  pos = NodePosition(s, 1);
  EXPECT_EQ(Move(s, &pos, kMoveLeft), kNodeDone);
  EXPECT_EQ(pos, NodePosition(vars, 3));
  // Going left out of the variables leads to the last equation, at its end: index 3 of "b=2".
  pos = NodePosition(vars, 0);
  EXPECT_EQ(Move(s, &pos, kMoveLeft), kNodeDone);
  EXPECT_EQ(pos, NodePosition(second, 3));
  // From the end of the first equation the move goes straight to the variables and passes over the
  // second equation, since a one-column grid has no cell to the right.
  pos = NodePosition(first, 3);
  EXPECT_EQ(Move(s, &pos, kMoveRight), kNodeDone);
  EXPECT_EQ(pos, NodePosition(vars, 0));
  pos = NodePosition(first, 0);
  EXPECT_EQ(Move(s, &pos, kMoveLeft), kNodeDone);
  EXPECT_EQ(pos, NodePosition(s, 0));
  pos = NodePosition(vars, 3);
  EXPECT_EQ(Move(s, &pos, kMoveRight), kNodeDone);
  EXPECT_EQ(pos, NodePosition(s, 1));
  // Up and down move between the equations only.
  pos = NodePosition(second, 1);
  EXPECT_EQ(Move(s, &pos, kMoveUp), kNodeDone);
  EXPECT_EQ(pos.node.Get(), first.Get());
  // The position is now in the first equation, which has no row above it.
  EXPECT_EQ(Move(s, &pos, kMoveUp), kNodeNotPossible);
  EXPECT_EQ(s->Content(), grid.Get());
}

TEST(NamedTemplateLayoutTest, ASolvesVariablesHangBelowItsEquations) {
  // 8 and 9 lie on either side of the switch in the height rule, and 5 and 20 lie well away from
  // it.
  for (int variablesHeight : {5, 8, 9, 20}) {
    const NodeRef eq = Fixed(20, 10, 2), vars = Fixed(8, variablesHeight, 0);
    const NodeRef s = Solve(eq, vars);
    auto* node = static_cast<SolveNode*>(s.Get());
    MeasureAndPlace(s, 3, 7);
    // The fixed node is not a grid, so the template wraps it in one. Sizes are therefore read from
    // that grid and not from eq.
    MathNode* grid = node->Equations();
    const int he = grid->bounds.bottom - grid->bounds.top, we = grid->bounds.right - grid->bounds.left;
    // The variables overlap the equations by 6 pixels, so only what is left of their height
    // extends the template, and never by less than 3. Heights 5, 8 and 9 all give 3, while 20
    // gives 14.
    const int b = variablesHeight > 8 ? variablesHeight - 6 : 3;
    EXPECT_EQ(s->bounds.bottom - s->bounds.top, he + b + 3) << variablesHeight;
    // The 8 is the width of the variables, the 16 is the two gaps of 8 around the equations, and
    // the 2 is one pixel at either side.
    EXPECT_EQ(s->bounds.right - s->bounds.left, we + 8 + 16 + 2) << variablesHeight;
    EXPECT_EQ(s->Descent(), b + grid->Descent()) << variablesHeight;
    EXPECT_EQ(grid->bounds.left, s->bounds.left + 1 + 8);
    EXPECT_EQ(grid->bounds.top, s->bounds.top + 3);
    EXPECT_EQ(vars->bounds.left, grid->bounds.right + 8);
    EXPECT_EQ(vars->bounds.top, grid->bounds.bottom - 6);
  }
}

// The template starts at its glyph and ends with its argument box, so the width holds nothing
// besides the glyph, one pixel between them and the box.
TEST(NamedTemplateLayoutTest, NamedFunctionsHaveNoMargins) {
  const NodeRef arg = Fixed(10, 12, 3);
  const NodeRef g = One<GammaNode>(arg);
  MeasureAndPlace(g, 0, 0);
  auto* node = static_cast<GammaNode*>(g.Get());
  EXPECT_EQ(node->anchor.x, 0);
  EXPECT_EQ(node->ArgumentBox()->bounds.left, MathNode::CharSize(0x26, MathSymbolFont()).x + 1);
  EXPECT_EQ(g->bounds.right, node->ArgumentBox()->bounds.right);
  // The glyph's box bottom lies one pixel below the argument's baseline.
  MathNode* box = node->ArgumentBox();
  EXPECT_EQ(node->anchor.y + kMathSymbolHeight - 1, box->bounds.bottom - box->Descent());
  // The argument box sets the baseline and the lower edge of the whole, so neighbours in a row
  // line up with the argument and not with the glyph.
  EXPECT_EQ(g->Descent(), box->Descent());
  EXPECT_EQ(g->bounds.bottom, box->bounds.bottom);
}

// Moves to the sides stay within a row and leave the template at its ends, while up and down keep
// to the column of values or of conditions.
TEST(PiecewiseTest, TheCursorMovesBetweenValuesAndConditions) {
  const NodeRef p = Piecewise(2, 2, {"a", "x<0", "b", "x>0"});
  MatrixGrid* grid = static_cast<PiecewiseNode*>(p.Get())->Matrix();
  const NodeRef a = grid->GetCell(0, 0), c0 = grid->GetCell(0, 1), b = grid->GetCell(1, 0), c1 = grid->GetCell(1, 1);
  MeasureAndPlace(p, 0, 0);
  NodePosition pos(p, 0);
  EXPECT_EQ(Move(p, &pos, kMoveRight), kNodeDone);
  EXPECT_EQ(pos, NodePosition(a, 0));
  pos = NodePosition(a, 1);
  EXPECT_EQ(Move(p, &pos, kMoveRight), kNodeDone);
  EXPECT_EQ(pos.node.Get(), c0.Get());
  pos = NodePosition(c1, 3);
  EXPECT_EQ(Move(p, &pos, kMoveRight), kNodeDone);
  EXPECT_EQ(pos, NodePosition(p, 1));
  // From the second row's value, left goes out in front of the template and not back to the
  // condition at the end of the first row.
  pos = NodePosition(b, 0);
  EXPECT_EQ(Move(p, &pos, kMoveLeft), kNodeDone);
  EXPECT_EQ(pos, NodePosition(p, 0));
  pos = NodePosition(b, 1);
  EXPECT_EQ(Move(p, &pos, kMoveUp), kNodeDone);
  EXPECT_EQ(pos.node.Get(), a.Get());
  // This goes on from the first row's value, so there is no row left to move up to.
  EXPECT_EQ(Move(p, &pos, kMoveUp), kNodeNotPossible);
  pos = NodePosition(c0, 0);
  EXPECT_EQ(Move(p, &pos, kMoveDown), kNodeDone);
  EXPECT_EQ(pos.node.Get(), c1.Get());
}

TEST(PiecewiseTest, APositionOutsideThePiecewiseIsNotItsToMove) {
  // The piecewise is asked first; the cursor at the start of the
  // denominator must move in the denominator, not jump into the piecewise.
  const NodeRef den = Text("ab");
  const NodeRef f = Frac(Piecewise(1, 2, {"x", "x>0"}), den);
  NodePosition pos(den, 0);
  EXPECT_EQ(f->MoveCursor(&pos, kMoveRight, true), kNodeDone);
  EXPECT_EQ(pos, NodePosition(den, 1));
  // The piecewise counts as one item of the row and each letter of the text as another, so index 1
  // lies between them and a step to the right passes the "c".
  const NodeRef row = RowOf({Piecewise(1, 2, {"x", "x>0"}), Text("cd")});
  NodePosition inRow(row, 1);
  EXPECT_EQ(row->MoveCursor(&inRow, kMoveRight, true), kNodeDone);
  EXPECT_EQ(inRow.index, 2);
}

TEST(PiecewiseTest, AnythingButAGridBecomesOne) {
  // A bare text becomes the value of a single row. It has no condition, so the first argument is
  // written empty.
  const NodeRef p(new PiecewiseNode(Text("x")));
  ASSERT_EQ(p->Content()->Kind(), kNodeKindMatrix);
  EXPECT_EQ(Linear(p), "piecewise(,x,)");
  const NodeRef grid = Grid(3, 3, {"a", "b", "c", "d", "e", "f", "g", "h", "i"});
  // The block takes rows 0 to 1 and columns 1 to 2, both ends included, which are b, c, e and f.
  // The template turns it into a matrix of its own instead of keeping a block as its content.
  const NodeRef block(new GridBlock(AsGridNode(grid), 0, 1, 1, 2));
  const NodeRef s = Solve(block, Text("x"));
  ASSERT_EQ(s->Content()->Kind(), kNodeKindMatrix);
  EXPECT_EQ(Linear(s), "solve({b,c,e,f},{x})");
}
