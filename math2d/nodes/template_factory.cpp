// The template factory protocol and the fraction's and radical's factories.
#include "math2d/nodes/template_factory.h"

#include "math2d/nodes/fraction_node.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/template_kinds.h"

void TemplateFactory::SetContent(const NodeRef& c) {
  // A slot of its own, so that the cursor's (content, 0) names it.
  content = OwnSlot(c);
  hasContent = true;
}

NodeRef TemplateFactory::Insert(NodePosition* cursor, bool*, NodeSelection*, bool* selectionShown) {
  if (!hasContent) content = NewEmptySlot();
  NodeRef result = Create(content);
  if (cursor) *cursor = NodePosition(content, 0);
  if (selectionShown) *selectionShown = false;
  if (cursor && cursorTarget.node.Raw()) *cursor = cursorTarget;
  return result;
}

void TemplateFactory::PrepareSelection(MathNode*, bool* selectionShown, NodeSelection* selection, bool*,
                                       NodePosition* cursor) {
  if (!selectionShown || !*selectionShown || !selection) return;
  MatrixGrid* grid = AsGrid(selection->node.Get());
  if (!grid) return;
  const NodeRef cell = grid->GetCell(0, 0);
  *selection = NodeSelection(cell, 0, cell->itemCount);
  if (cursor) *cursor = NodePosition(cell, 0);
}

FractionFactory::FractionFactory(bool toNumerator)
    : numerator(NewEmptySlot()), denominator(NewEmptySlot()), contentToNumerator(toNumerator) {}

void FractionFactory::SetContent(const NodeRef& c) {
  (contentToNumerator ? numerator : denominator) = OwnSlot(c);
  hasContent = true;
}

NodeRef FractionFactory::Insert(NodePosition* cursor, bool*, NodeSelection*, bool* selectionShown) {
  NodeRef result(new FractionNode(numerator, denominator));
  auto* fraction = static_cast<FractionNode*>(result.Get());
  // With content the cursor goes to the slot still to fill; without, to the
  // slot the content would have gone to.
  const bool toNumerator = hasContent ? !contentToNumerator : contentToNumerator;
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
  cursorTarget = NodePosition(index, 0);
  return NodeRef(new RootNode(c, index));
}
