// TemplateFactory, the short-lived builder of one template around the
// selection (or an empty slot) for a template command, and the factories of
// every template kind.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"
#include "math2d/nodes/template_kinds.h"

class TemplateFactory {
 public:
  virtual ~TemplateFactory() = default;

  // Stores the content (the selection) that becomes the template's main slot.
  virtual void SetContent(const NodeRef& content);
  // Builds the template (from a new empty text when no content was given)
  // and answers it; the cursor goes to the start of the content slot, or to
  // cursorTarget when Create set it; the selection is no longer shown.
  virtual NodeRef Insert(NodePosition* cursor, bool* cursorShown, NodeSelection* selection, bool* selectionShown);
  // Before the content is taken from the selection: a shown selection of a
  // grid becomes the whole content of its cell (0, 0), with the cursor at
  // that cell's start.
  virtual void PrepareSelection(MathNode* root, bool* selectionShown, NodeSelection* selection, bool* cursorShown,
                                NodePosition* cursor);
  // The template around content.
  virtual NodeRef Create(const NodeRef& content) = 0;

  bool hasContent = false;
  NodeRef content;
  // Where the cursor goes when not to the start of the content.
  NodePosition cursorTarget;
};

// The fraction: given content goes into the numerator (flag 1) or the
// denominator (flag 0); the cursor goes to the other child, or without
// content to the child meant for it.
class FractionFactory : public TemplateFactory {
 public:
  explicit FractionFactory(bool contentToNumerator = true);

  void SetContent(const NodeRef& content) override;
  NodeRef Insert(NodePosition* cursor, bool* cursorShown, NodeSelection* selection, bool* selectionShown) override;
  // The fraction with content in the slot the flag names; the factory's
  // own children stay as they are.
  NodeRef Create(const NodeRef& content) override;

  NodeRef numerator;
  NodeRef denominator;
  bool contentToNumerator = true;
};

// The radical with an index: the content becomes the radicand and the
// cursor goes into the new empty index.
class RootFactory : public TemplateFactory {
 public:
  NodeRef Create(const NodeRef& content) override;
};

// --- the factories of the other template kinds ------------------------------

// A one-child kind around the content: square root, parentheses, absolute
// value, power, braces, and the named functions (Heaviside, gamma, delta).
// The cursor goes to the start of the content.
template <typename Kind>
class EnclosureFactory : public TemplateFactory {
 public:
  NodeRef Create(const NodeRef& c) override { return NodeRef(new Kind(c)); }
};

// The exponential e: the character 0xEE02 followed by a power whose
// exponent is the content.
class ExpFactory : public TemplateFactory {
 public:
  NodeRef Create(const NodeRef& content) override;
};

// The integral around the content (the cursor at its start), the sum and
// the product (the cursor in the new empty variable), with new empty
// bounds and variable.
class IntegralFactory : public TemplateFactory {
 public:
  NodeRef Create(const NodeRef& content) override;
};
class SumFactory : public TemplateFactory {
 public:
  explicit SumFactory(bool product = false) : product_(product) {}
  NodeRef Create(const NodeRef& content) override;

 private:
  bool product_;
};
// The limit: the content as the body, the cursor in the new empty variable.
class LimitFactory : public TemplateFactory {
 public:
  NodeRef Create(const NodeRef& content) override;
};

// The kinds whose small second child is drawn on the left (the first
// derivative, the logarithm with a base, the delta with an order): the
// content as the first child, the cursor in the new empty second child.
template <typename Kind>
class SmallSecondFactory : public TemplateFactory {
 public:
  NodeRef Create(const NodeRef& c) override {
    const NodeRef second = NewEmptySlot();
    cursorTarget = NodePosition(second, 0);
    return NodeRef(new Kind(c, second));
  }
};

// The transforms (kinds 29 to 32): the content as the expression, the
// cursor in the new empty subscript variable.
class TransformFactory : public TemplateFactory {
 public:
  explicit TransformFactory(int kind) : kind_(kind) {}
  NodeRef Create(const NodeRef& content) override;

 private:
  int kind_;
};

// The derivative of an order: the content as the expression, the cursor in
// the new empty variable.
class NthDerivativeFactory : public TemplateFactory {
 public:
  NodeRef Create(const NodeRef& content) override;
};

// The common level of the grid templates: the size of a new grid and the
// cell that receives the cursor. A grid template typed inside a matrix
// grows that matrix.
class GridFactory : public TemplateFactory {
 public:
  GridFactory(int16_t rowCount, int16_t colCount) : rows(rowCount), cols(colCount) {}

  // The cursor at the start of the cell (cursorRow, cursorCol) of the
  // template's grid.
  NodeRef Insert(NodePosition* cursor, bool* cursorShown, NodeSelection* selection, bool* selectionShown) override;
  // A selection, or without one the cursor inside some template's content,
  // lying in a matrix cell becomes the whole node that shows the matrix.
  void PrepareSelection(MathNode* root, bool* selectionShown, NodeSelection* selection, bool* cursorShown,
                        NodePosition* cursor) override;

  int16_t rows;
  int16_t cols;
  int16_t cursorRow = 0;
  int16_t cursorCol = 0;
};

// A matrix in brackets. Around a matrix: its grid grown by rows - 1 rows
// and cols - 1 columns (the old cells cloned), the cursor in the first new
// row (a row added) or the first new column. Around a system: as the
// system factory. Otherwise a new grid with the content in cell (0, 0).
class MatrixFactory : public GridFactory {
 public:
  using GridFactory::GridFactory;
  NodeRef Create(const NodeRef& content) override;
};

// A system of equations (the solve template). Around a system: one more
// equation, the cursor in it. Otherwise a new grid of rows x 1 with the
// content in cell (0, 0) and empty variables.
class SystemFactory : public GridFactory {
 public:
  explicit SystemFactory(int16_t rowCount) : GridFactory(rowCount, 1) {}
  NodeRef Create(const NodeRef& content) override;
};

// A piecewise definition of rows x 2. Around a piecewise node: one more
// row, the cursor in it. Otherwise a new grid with the content in cell
// (0, 0).
class PiecewiseFactory : public GridFactory {
 public:
  explicit PiecewiseFactory(int16_t rowCount) : GridFactory(rowCount, 2) {}
  NodeRef Create(const NodeRef& content) override;
};
