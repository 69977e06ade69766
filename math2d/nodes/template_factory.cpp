// The template factory protocol and the fraction's and radical's factories.
#include "math2d/nodes/template_factory.h"

#include "math2d/nodes/big_operator_node.h"
#include "math2d/nodes/enclosure_node.h"
#include "math2d/nodes/fraction_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/nth_derivative_node.h"
#include "math2d/nodes/piecewise_node.h"
#include "math2d/nodes/row_node.h"
#include "math2d/nodes/solve_node.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/text_node.h"
#include "math2d/nodes/transform_node.h"

// Has to run before Insert, which otherwise builds the template around a new empty slot. A second
// call replaces the earlier content.
void TemplateFactory::SetContent(const NodeRef& c) {
  // A slot of its own, so that the cursor's (content, 0) names it.
  content = OwnSlot(c);
  hasContent = true;
}

// Create must run before the cursor is settled, because it may set cursorTarget. That target then
// overrides the start of the content. The cursor and selectionShown pointers may both be null.
NodeRef TemplateFactory::Insert(NodePosition* cursor, bool*, NodeSelection*, bool* selectionShown) {
  if (!hasContent) content = NewEmptySlot();
  NodeRef result = Create(content);
  if (cursor) *cursor = NodePosition(content, 0);
  if (selectionShown) *selectionShown = false;
  if (cursor && cursorTarget.node.Raw()) *cursor = cursorTarget;
  return result;
}

// Acts only on a shown selection whose node is a grid; in every other case selection and cursor
// stay as they were.
void TemplateFactory::PrepareSelection(MathNode*, bool* selectionShown, NodeSelection* selection, bool*,
                                       NodePosition* cursor) {
  if (!selectionShown || !*selectionShown || !selection) return;
  MatrixGrid* grid = AsGrid(selection->node.Get());
  if (!grid) return;
  const NodeRef cell = grid->GetCell(0, 0);
  *selection = NodeSelection(cell, 0, cell->itemCount);
  if (cursor) *cursor = NodePosition(cell, 0);
}

// Both slots exist from the start, so Insert can build the fraction whether or not content was
// given. SetContent replaces just one of them.
FractionFactory::FractionFactory(bool toNumerator)
    : numerator(NewEmptySlot()), denominator(NewEmptySlot()), contentToNumerator(toNumerator) {}

void FractionFactory::SetContent(const NodeRef& c) {
  (contentToNumerator ? numerator : denominator) = OwnSlot(c);
  hasContent = true;
}

// Builds the fraction from the two stored slots and does not go through Create or the base Insert,
// so cursorTarget plays no part here.
NodeRef FractionFactory::Insert(NodePosition* cursor, bool*, NodeSelection*, bool* selectionShown) {
  NodeRef result(new FractionNode(numerator, denominator));
  auto* fraction = static_cast<FractionNode*>(result.Get());
  // With content the cursor goes to the slot still to fill; without, to the
  // slot the content would have gone to.
  const bool toNumerator = hasContent ? !contentToNumerator : contentToNumerator;
  // With contentToNumerator true, given content leads the cursor to the denominator, and no
  // content leads it to the numerator.
  if (cursor) *cursor = NodePosition(toNumerator ? fraction->Numerator() : fraction->Denominator(), 0);
  if (selectionShown) *selectionShown = false;
  return result;
}

NodeRef FractionFactory::Create(const NodeRef& c) {
  if (contentToNumerator) return NodeRef(new FractionNode(c, NewEmptySlot()));
  return NodeRef(new FractionNode(NewEmptySlot(), c));
}

NodeRef RootFactory::Create(const NodeRef& c) {
  const NodeRef index = NewEmptySlot();
  // The same node is named as the target and passed to the radical, so the cursor lands in the
  // index rather than in the radicand.
  cursorTarget = NodePosition(index, 0);
  return NodeRef(new RootNode(c, index));
}

// --- the other kinds -----------------------------------------------------------------

NodeRef ExpFactory::Create(const NodeRef& c) {
  // The two bytes make up the one character 0xEE02, high byte first.
  const NodeRef e(new TextNode(MbString("\xEE\x02")));
  // No cursorTarget is set, so Insert puts the cursor at the start of the content, which is the
  // exponent.
  return RowNode::Join(e, NodeRef(new PowerNode(c)), nullptr);
}

NodeRef IntegralFactory::Create(const NodeRef& c) {
  return NodeRef(new IntegralNode(c, NewEmptySlot(), NewEmptySlot(), NewEmptySlot()));
}

// The variable is kept in a local because it is both a child and the cursor target; the other two
// slots are only filled in as empty. Sum and product take the same arguments in the same order.
NodeRef SumFactory::Create(const NodeRef& c) {
  const NodeRef variable = NewEmptySlot();
  cursorTarget = NodePosition(variable, 0);
  if (product_) return NodeRef(new ProductNode(c, variable, NewEmptySlot(), NewEmptySlot()));
  return NodeRef(new SumNode(c, variable, NewEmptySlot(), NewEmptySlot()));
}

NodeRef LimitFactory::Create(const NodeRef& c) {
  const NodeRef variable = NewEmptySlot();
  cursorTarget = NodePosition(variable, 0);
  return NodeRef(new LimitNode(c, variable, NewEmptySlot()));
}

NodeRef TransformFactory::Create(const NodeRef& c) {
  const NodeRef variable = NewEmptySlot();
  cursorTarget = NodePosition(variable, 0);
  return NodeRef(NewTransformNode(kind_, c, variable, NewEmptySlot()));
}

NodeRef NthDerivativeFactory::Create(const NodeRef& c) {
  const NodeRef variable = NewEmptySlot();
  cursorTarget = NodePosition(variable, 0);
  return NodeRef(new NthDerivativeNode(c, variable, NewEmptySlot()));
}

// --- the grid templates ------------------------------------------------------------------

NodeRef GridFactory::Insert(NodePosition* cursor, bool* cursorShown, NodeSelection* selection, bool* selectionShown) {
  // Create writes these fields only when it grows an existing grid, so they are reset first. A new
  // grid then gets the cursor in cell (0, 0).
  cursorRow = cursorCol = 0;
  NodeRef result = TemplateFactory::Insert(cursor, cursorShown, selection, selectionShown);
  MatrixGrid* grid = AsGrid(result->Content());
  // Replaces the cursor set by the base Insert. When a grid was grown, its cells are clones and
  // content is still the old node, so a position in content would lie outside the new template.
  if (grid && cursor) *cursor = NodePosition(grid->GetCell(cursorRow, cursorCol), 0);
  if (selectionShown) *selectionShown = false;
  if (cursorShown) *cursorShown = true;
  return result;
}

// Takes the shown selection's node or, failing that, the node of a shown cursor that lies inside
// root's content. If no matrix cell holds that node, nothing changes. Otherwise the selection
// becomes the whole node found and the cursor is hidden, so that the factory receives the matrix
// to grow.
void GridFactory::PrepareSelection(MathNode* root, bool* selectionShown, NodeSelection* selection, bool* cursorShown,
                                   NodePosition* cursor) {
  if (!root || !selection || !selectionShown) return;
  MathNode* node = nullptr;
  if (*selectionShown) {
    node = selection->node.Get();
  } else if (cursorShown && *cursorShown && cursor && root->ContentContains(cursor->node.Get())) {
    node = cursor->node.Get();
  }
  if (!node) return;
  const NodeSelection cell = root->FindMatrixCell(node);
  if (!cell.node.Raw()) return;
  *selection = NodeSelection(cell.node, 0, cell.node->itemCount);
  *selectionShown = true;
  if (cursorShown) *cursorShown = false;
}

namespace {

// A system with one more equation (the old ones cloned) and a copy of its
// variables; the row of the new equation.
NodeRef GrownSystem(SolveNode* old, int16_t* newRow) {
  // Rows count from 0, so the old row count is the index of the added row: a system of 2 equations
  // gets its new one at row 2.
  MatrixGrid* equations = old->Equations();
  *newRow = equations->Rows();
  const NodeRef grid(new MatrixGrid(equations->Rows() + 1, equations->Cols(), *equations));
  return NodeRef(new SolveNode(grid, NodeRef(old->Variables()->Clone())));
}

// A new grid of rows x cols with c in its first cell.
NodeRef GridAround(const NodeRef& c, int32_t rows, int32_t cols) {
  auto* grid = new MatrixGrid(rows, cols);
  // The reference is taken before the cell is set, so the new grid has an owner from then on.
  const NodeRef held(grid);
  grid->SetCell(0, 0, OwnSlot(c));
  return held;
}

}  // namespace

// Grows a bracketed grid or a system and wraps anything else in a new matrix. A bracket whose
// child is not a grid also ends up as ordinary content in cell (0, 0).
NodeRef MatrixFactory::Create(const NodeRef& c) {
  if (c->Kind() == kNodeKindBracket) {
    if (MatrixGrid* old = AsGrid(static_cast<BracketNode*>(c.Get())->Child())) {
      // The old first cell stands for the one cell the template would fill, hence the - 1. Around
      // a 3 x 3 matrix, a 2 x 1 template gives 4 x 3 with the cursor in row 3, and a 2 x 2
      // template gives 4 x 4 with the cursor in row 0, column 3.
      const int32_t r = rows + old->Rows() - 1, k = cols + old->Cols() - 1;
      const NodeRef grid(new MatrixGrid(r, k, *old));
      if (rows > 1 && cols <= 1) {
        cursorRow = AsGrid(grid.Get())->Rows() - 1;
      } else {
        cursorCol = AsGrid(grid.Get())->Cols() - 1;
      }
      return NodeRef(new BracketNode(grid));
    }
  }
  // A system grows by exactly one equation here, whatever rows and cols say.
  if (c->Kind() == kNodeKindSolve) return GrownSystem(static_cast<SolveNode*>(c.Get()), &cursorRow);
  return NodeRef(new BracketNode(GridAround(c, rows, cols)));
}

// The size given to the factory matters only for a new system; an existing one gains a single
// equation, and GrownSystem sets cursorRow to it.
NodeRef SystemFactory::Create(const NodeRef& c) {
  if (c->Kind() == kNodeKindSolve) return GrownSystem(static_cast<SolveNode*>(c.Get()), &cursorRow);
  return NodeRef(new SolveNode(GridAround(c, rows, 1), NewEmptySlot()));
}

NodeRef PiecewiseFactory::Create(const NodeRef& c) {
  if (c->Kind() == kNodeKindPiecewise) {
    MatrixGrid* old = static_cast<PiecewiseNode*>(c.Get())->Matrix();
    // The old row count is the index of the added row, and cursorCol stays 0, so the cursor starts
    // in the first column of that row.
    cursorRow = old->Rows();
    return NodeRef(new PiecewiseNode(NodeRef(new MatrixGrid(old->Rows() + 1, 2, *old))));
  }
  return NodeRef(new PiecewiseNode(GridAround(c, rows, cols)));
}
