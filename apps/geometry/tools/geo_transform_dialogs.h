// The General Transform and Translation dialogs of the geometry window, and
// the matrix fields they edit: a transformation as a 2x2 matrix of its linear
// part with a 2x1 matrix of its translation, a vector as a 2x1 matrix. The
// dialogs answer the toolkit's dialog result: 1002 OK, 1006 "Select Vector",
// 1003 (also for fields that cannot be read).
#pragma once

#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_transform.h"
#include "math2d/nodes/math_node.h"
#include "ui/field_panel.h"

class MathEditControl;

// A 2x1 matrix of the point's coordinates.
NodeRef GeoBuildVectorNode(const GeoPoint& p);
// A 2x1 matrix of two finite numbers below 1e7 in magnitude into *p; false
// (and *p untouched) for anything else.
bool GeoReadVectorNode(const NodeRef& node, GeoPoint* p);
// The linear part as a 2x2 matrix and the translation as a 2x1 matrix, each
// entry rounded to 3 digits.
void GeoBuildMatrixNode(const GeoTransform& t, NodeRef* matrix, NodeRef* vector);
// The two matrices read back (an empty entry reads 0, an empty 2x2 matrix the
// identity); false (and *t untouched) when either is not of its size, an
// entry is no finite number below 1e7 or the transform is singular.
bool GeoReadMatrixNode(GeoTransform* t, const NodeRef& matrix, const NodeRef& vector);

// translation: one vector field and "Select Vector"; else the matrix and
// vector fields of a general transformation.
class GeoTransformDialog : public FieldDialog {
 public:
  static constexpr uint16_t kEditOptions = 0x3C00;
  static constexpr uint16_t kSelectVectorId = 1006;

  GeoTransformDialog(const GeoTransform& t, bool translation);
  int16_t Message(UiMessage& message) override;
  MathEditControl* Field(int i) const { return i >= 0 && i < 2 ? fields_[i] : nullptr; }
  bool Translation() const { return translation_; }

 private:
  MathEditControl* fields_[2] = {};
  bool translation_;
};

// Runs the dialog on *t; on OK the fields read into *t (a general transform
// that cannot be read is told as "Degenerate Transform" and answers 1003).
int GeoTransformDialogRun(GeoTransform* t, bool translation);
