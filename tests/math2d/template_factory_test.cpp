// The template factories: what each builds around the selection or an empty
// slot, and where the cursor goes; the grid templates grow a selected
// matrix, system or piecewise definition.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "math2d/nodes/derivative_node.h"
#include "math2d/nodes/named_function_node.h"
#include "math2d/nodes/nth_derivative_node.h"
#include "math2d/nodes/piecewise_node.h"
#include "math2d/nodes/solve_node.h"
#include "math2d/nodes/template_factory.h"
#include "math2d/nodes/transform_node.h"
#include "node_test_util.h"

namespace {
inline namespace TLX_UNITY_ID {

using namespace nodetest;

struct Built {
  NodeRef tree;
  NodePosition cursor;
  // Both flags start as the opposite of what the tests expect, so a factory that leaves one
  // untouched fails.
  bool cursorShown = false;
  bool selectionShown = true;
};

// Runs the factory as the edit control does, with or without content.
Built Build(TemplateFactory& factory, const NodeRef& content = NodeRef()) {
  // Without content the factory builds around an empty slot; content has to be set before Insert
  // makes the tree.
  if (content.Raw()) factory.SetContent(content);
  Built b;
  NodeSelection selection;
  b.tree = factory.Insert(&b.cursor, &b.cursorShown, &selection, &b.selectionShown);
  return b;
}

}  // namespace TLX_UNITY_ID
}  // namespace

TEST(TemplateFactoryTest, EachKindAroundAnEmptySlotAndItsCursor) {
  struct Case {
    const char* what;
    std::unique_ptr<TemplateFactory> factory;
    const char* text;
    // Which child holds the cursor: a path of child numbers from the root.
    std::string cursorSlot;
  };
  // Filled by push_back, since an initializer list could not give up the unique_ptr in each case.
  // The last word names the slot: content is the factory's own content, second the pair's second
  // child, variable the variable of a transform or of a derivative of an order.
  std::vector<Case> cases;
  cases.push_back({"power", std::make_unique<EnclosureFactory<PowerNode>>(), "^()", "content"});
  cases.push_back({"square root", std::make_unique<EnclosureFactory<SqrtNode>>(), "\xEE\x50()", "content"});
  cases.push_back({"parentheses", std::make_unique<EnclosureFactory<ParenNode>>(), "()", "content"});
  cases.push_back({"absolute value", std::make_unique<EnclosureFactory<AbsNode>>(), " abs()", "content"});
  cases.push_back({"braces", std::make_unique<EnclosureFactory<BraceNode>>(), "{}", "content"});
  cases.push_back({"exponential", std::make_unique<ExpFactory>(), "\xEE\x02^()", "content"});
  cases.push_back({"heaviside", std::make_unique<EnclosureFactory<HeavisideNode>>(), " heaviside()", "content"});
  cases.push_back({"gamma", std::make_unique<EnclosureFactory<GammaNode>>(), " gamma()", "content"});
  cases.push_back({"delta", std::make_unique<EnclosureFactory<DeltaNode>>(), " delta()", "content"});
  cases.push_back({"integral", std::make_unique<IntegralFactory>(), "\xEE\x53()", "content"});
  // Both slots are empty in these three, but the text shows it differently: the log keeps a comma
  // for its empty base, the other two write nothing for the second slot.
  cases.push_back({"derivative", std::make_unique<SmallSecondFactory<DerivativeNode>>(), " diff()", "second"});
  cases.push_back({"log base", std::make_unique<SmallSecondFactory<LogBaseNode>>(), " log(,)", "second"});
  cases.push_back(
      {"delta of an order", std::make_unique<SmallSecondFactory<DeltaDerivativeNode>>(), " delta()", "second"});
  cases.push_back({"laplace", std::make_unique<TransformFactory>(kNodeKindLaplace), " laplace(,,)", "variable"});
  // The order starts as 1, so two of the three slots are empty.
  cases.push_back({"derivative of an order", std::make_unique<NthDerivativeFactory>(), "diff(,,1)", "variable"});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built b = Build(*c.factory);
    EXPECT_EQ(Linear(b.tree), c.text);
    EXPECT_FALSE(b.selectionShown);
    ASSERT_TRUE(b.tree->IsInTree(b.cursor.node.Get()));
    EXPECT_EQ(b.cursor.index, 0);
    EXPECT_EQ(b.cursor.node->itemCount, 0);
    // Read after Build, when content is the slot the tree was built around.
    MathNode* expected = c.factory->content.Get();
    MathNode* t = b.tree.Get();
    if (c.cursorSlot == "second") expected = static_cast<MathPairNode*>(t)->Second();
    // A static_cast checks nothing, so Kind has to tell the two classes apart before Variable is
    // called.
    if (c.cursorSlot == "variable" && t->Kind() == kNodeKindLaplace) expected = static_cast<TransformNode*>(t)->Variable();
    if (c.cursorSlot == "variable" && t->Kind() == kNodeKindNthDerivative)
      expected = static_cast<NthDerivativeNode*>(t)->Variable();
    EXPECT_EQ(b.cursor.node.Get(), expected);
  }
}

TEST(TemplateFactoryTest, ThePowerTemplateWithNothingSelectedWaitsForItsExponent) {
  EnclosureFactory<PowerNode> power;
  const Built b = Build(power);
  ASSERT_EQ(b.tree->Kind(), kNodeKindPower);
  MathNode* exponent = static_cast<PowerNode*>(b.tree.Get())->Child();
  EXPECT_EQ(exponent->Kind(), kNodeKindText);
  EXPECT_EQ(exponent->itemCount, 0);
  EXPECT_EQ(b.cursor, NodePosition(exponent, 0));
}

TEST(TemplateFactoryTest, TheSumAroundASelectionPutsTheCursorInItsVariable) {
  const NodeRef body = Text("k^2");
  SumFactory sum;
  const Built b = Build(sum, body);
  ASSERT_EQ(b.tree->Kind(), kNodeKindSum);
  auto* node = static_cast<SumNode*>(b.tree.Get());
  // The same node, not a copy: the content goes into the tree as it is. A matrix that grows copies
  // its cells instead.
  EXPECT_EQ(node->Body(), body.Get());
  // The body is filled already, so the cursor waits in the empty variable.
  EXPECT_EQ(b.cursor, NodePosition(node->Variable(), 0));
  EXPECT_EQ(node->Variable()->itemCount, 0);
  SumFactory product(true);
  EXPECT_EQ(Build(product, Text("k")).tree->Kind(), kNodeKindProduct);
  LimitFactory limit;
  const Built l = Build(limit, Text("1/x"));
  EXPECT_EQ(l.cursor.node.Get(), static_cast<LimitNode*>(l.tree.Get())->Variable());
  // Around a selection the content is the first child and the cursor goes
  // to the second.
  const NodeRef x = Text("x");
  SmallSecondFactory<LogBaseNode> log;
  const Built lb = Build(log, x);
  // The text puts the base first although it is the second child, so the content x comes after the
  // comma.
  EXPECT_EQ(Linear(lb.tree), " log(,x)");
  EXPECT_EQ(lb.cursor.node.Get(), static_cast<LogBaseNode*>(lb.tree.Get())->Base());
}

TEST(TemplateFactoryTest, TheTwoByOneMatrixTemplateAddsARowToASelectedMatrix) {
  const NodeRef old = One<BracketNode>(Grid(3, 3, {"a", "b", "c", "d", "e", "f", "g", "h", "i"}));
  // On a selected matrix each size says how far to grow, by one less than itself: (2, 1) makes 3
  // by 3 into 4 by 3, (1, 2) into 3 by 4 and (2, 2) into 4 by 4.
  MatrixFactory factory(2, 1);
  const Built b = Build(factory, old);
  ASSERT_EQ(b.tree->Kind(), kNodeKindBracket);
  MatrixGrid* grid = AsGrid(b.tree->Content());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->Rows(), 4);
  EXPECT_EQ(grid->Cols(), 3);
  EXPECT_EQ(Linear(b.tree), "[[a,b,c],[d,e,f],[g,h,i],[,,]]");
  // The old cells are copies, not the selected matrix's own.
  EXPECT_NE(grid->GetCell(0, 0).Get(), AsGrid(old->Content())->GetCell(0, 0).Get());
  // The cursor goes to the first cell of the new row; with a new column, to that column's top
  // cell.
  EXPECT_EQ(b.cursor, NodePosition(grid->GetCell(3, 0), 0));
  EXPECT_TRUE(b.cursorShown);
  EXPECT_FALSE(b.selectionShown);
  // The one-by-two template adds a column, the two-by-two both.
  MatrixFactory column(1, 2);
  // old still has its nine cells, as the growth worked on copies, so this result has four columns
  // but no fourth row.
  const Built c = Build(column, old);
  EXPECT_EQ(Linear(c.tree), "[[a,b,c,],[d,e,f,],[g,h,i,]]");
  EXPECT_EQ(c.cursor, NodePosition(AsGrid(c.tree->Content())->GetCell(0, 3), 0));
  MatrixFactory both(2, 2);
  EXPECT_EQ(Linear(Build(both, old).tree), "[[a,b,c,],[d,e,f,],[g,h,i,],[,,,]]");
  // Around anything else: a new matrix with the content in its first cell.
  MatrixFactory fresh(2, 2);
  const NodeRef x = Text("x");
  const Built n = Build(fresh, x);
  EXPECT_EQ(Linear(n.tree), "[[x,],[,]]");
  // x is itself the first cell, and the cursor stands before it, not in an empty cell.
  EXPECT_EQ(n.cursor, NodePosition(x, 0));
}

TEST(TemplateFactoryTest, TheSystemTemplateAddsAnEquation) {
  const NodeRef old(new SolveNode(Grid(2, 1, {"x+y=1", "x-y=3"}), Text("x,y")));
  // As with the matrix, 2 means one more equation for a selected system and two equations for a
  // new one.
  SystemFactory factory(2);
  const Built b = Build(factory, old);
  ASSERT_EQ(b.tree->Kind(), kNodeKindSolve);
  auto* solve = static_cast<SolveNode*>(b.tree.Get());
  EXPECT_EQ(solve->Equations()->Rows(), 3);
  EXPECT_EQ(Linear(b.tree), "solve({x+y=1,x-y=3,},{x,y})");
  EXPECT_EQ(b.cursor, NodePosition(solve->Equations()->GetCell(2, 0), 0));
  // A new system: the content as the first equation, empty variables.
  SystemFactory fresh(2);
  const Built n = Build(fresh, Text("a=1"));
  EXPECT_EQ(Linear(n.tree), "solve({a=1,},{})");
  // The matrix template around a system grows the system too.
  MatrixFactory matrix(2, 1);
  // Works from old again, which still has two equations, so (2, 1) makes three here as well.
  EXPECT_EQ(Linear(Build(matrix, old).tree), "solve({x+y=1,x-y=3,},{x,y})");
}

TEST(TemplateFactoryTest, ThePiecewiseTemplateAroundAPiecewiseAddsARow) {
  // Each row is a value and its condition; the last has an empty condition.
  const NodeRef old(new PiecewiseNode(Grid(2, 2, {"x", "x<0", "-x", ""})));
  PiecewiseFactory factory(2);
  const Built b = Build(factory, old);
  ASSERT_EQ(b.tree->Kind(), kNodeKindPiecewise);
  MatrixGrid* grid = static_cast<PiecewiseNode*>(b.tree.Get())->Matrix();
  EXPECT_EQ(grid->Rows(), 3);
  EXPECT_EQ(grid->Cols(), 2);
  EXPECT_EQ(b.cursor, NodePosition(grid->GetCell(2, 0), 0));
  PiecewiseFactory fresh(2);
  const Built n = Build(fresh, Text("1"));
  // Four cells give three arguments, so the text does not show the row count and Rows is checked
  // apart.
  EXPECT_EQ(Linear(n.tree), "piecewise(,1,)");
  EXPECT_EQ(static_cast<PiecewiseNode*>(n.tree.Get())->Matrix()->Rows(), 2);
}

TEST(TemplateFactoryTest, AGridTemplateTypedInsideAMatrixTakesTheWholeMatrix) {
  const NodeRef cell = Text("q");
  const NodeRef grid(new MatrixGrid(std::vector<NodeRef>{Text("p"), cell}, 1, 2));
  const NodeRef bracket = One<BracketNode>(grid);
  const NodeRef root = RowOf({Text("2"), bracket});
  MatrixFactory factory(2, 1);
  // Set against the expected values, so PrepareSelection must write both flags.
  bool selectionShown = false, cursorShown = true;
  NodeSelection selection;
  NodePosition cursor(cell, 1);
  factory.PrepareSelection(root.Get(), &selectionShown, &selection, &cursorShown, &cursor);
  EXPECT_TRUE(selectionShown);
  EXPECT_FALSE(cursorShown);
  // One item, the whole bracket node, not the grid inside it or the cell with the cursor.
  EXPECT_EQ(selection, NodeSelection(bracket, 0, 1));
  // The copied selection becomes the content, a matrix of 1 by 2, and (2, 1) adds a row of two
  // empty cells.
  const Built b = Build(factory, selection.Copy());
  EXPECT_EQ(Linear(b.tree), "[[p,q],[,]]");
  // A cursor outside every matrix leaves the selection alone.
  MatrixFactory other(2, 1);
  bool shown = false, caret = true;
  NodeSelection none;
  // The text 2 beside the matrix, in the same row but in no cell.
  NodePosition plain(AsRow(root)->ChildAt(0), 0);
  other.PrepareSelection(root.Get(), &shown, &none, &caret, &plain);
  EXPECT_FALSE(shown);
  EXPECT_TRUE(caret);
  // A plain template narrows a selected grid to its first cell's content.
  EnclosureFactory<SqrtNode> sqrt;
  bool sel = true, car = false;
  // Items 0 to 2 span both cells; afterwards the selection names the cell holding p.
  NodeSelection whole(grid, 0, 2);
  NodePosition at;
  sqrt.PrepareSelection(root.Get(), &sel, &whole, &car, &at);
  EXPECT_EQ(whole.node.Get(), AsGrid(grid.Get())->GetCell(0, 0).Get());
}
