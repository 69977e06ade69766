// Small helpers the template kinds share when they lay out their children
// with the toolkit's box rows and columns: a measured node as a box, a plain
// box of a size, a group of boxes with a baseline of its own, and the text
// drawing of a kind's own letters and glyphs.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "math2d/nodes/math_node.h"
#include "ui/box_layout.h"
#include "ui/ptr_array.h"

struct UiFont;

namespace nodelayout {

inline int32_t Width(const MathNode* n) { return n->bounds.right - n->bounds.left; }
inline int32_t Height(const MathNode* n) { return n->bounds.bottom - n->bounds.top; }

// A measured node as a layout box: its bounds and its descent.
inline BaselineBox BoxOf(const MathNode* n) { return BaselineBox(n->bounds, n->Descent()); }
// A plain box of a size with a descent, at the origin.
inline BaselineBox SizedBox(int32_t width, int32_t height, int32_t descent) {
  return BaselineBox(UiRect::Of(0, 0, UiClamp16(width), UiClamp16(height)), UiClamp16(descent));
}
inline UiPoint TopLeft(const LayoutBox& b) { return UiPoint{b.rect.left, b.rect.top}; }

// A group of boxes (moving it moves them) that sits on a baseline of its own.
class GroupOnBaseline : public BoxGroup {
 public:
  GroupOnBaseline(const PtrArray& members, int32_t descent) : BoxGroup(members), descent_(UiClamp16(descent)) {}
  int16_t Descent() const override { return descent_; }

 private:
  int16_t descent_;
};

// A list of boxes for the row and column layouts (pointers, not owned).
inline void Fill(PtrArray* list, std::initializer_list<LayoutBox*> boxes) {
  for (LayoutBox* b : boxes) list->Add(b);
}

// Draws text whose handed-over point is p: like the toolkit's text drawing,
// the text starts one pixel right of the point. A null font is the math font.
void DrawHandedText(UiObject* target, UiPoint p, const char* text, const UiFont* font);

}  // namespace nodelayout
