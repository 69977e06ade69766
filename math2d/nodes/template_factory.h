// TemplateFactory, the short-lived builder of one template around the
// selection (or an empty slot) for a template command, and the factories of
// the fraction and of the radical with an index. The other kinds' factories
// build on the same four operations.
#pragma once

#include <cstdint>

#include "math2d/nodes/math_node.h"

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
