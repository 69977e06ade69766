// The construction records whose parents are conics, function curves,
// transformations and regular polygons: the tangents of a conic, its
// directrix, images under a transformation, displaced and fixed figures,
// points on (and where a line crosses) a curve or a conic, the vertices of a
// regular polygon, the centre, axis points and foci of a conic, and the
// centre of a transformation. Every record checks the class of the parent
// or constraint it reads (a loaded document may tie anything to anything)
// and makes the child undefined when it is not what it needs.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/math/geo_function.h"
#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_point.h"
#include "numtext/decimal.h"
#include "ui/dep_node.h"

class GeoFigure;

// The residual of a curve against a line, as a curve (t, residual (t)) for
// the root search: the first coordinate is t itself, the second the line's
// value at the curve's point of t (the curve's coordinate itself when that
// is not finite). The curve is not owned unless this is a clone.
class GeoCurveResidual final : public GeoRealFunction {
 public:
  GeoCurveResidual(const GeoRealFunction* curve, const GeoLine& line) : curve_(curve), line_(line) {}
  DecimalNumber EvalX(const DecimalNumber& t) const override { return t; }
  DecimalNumber EvalY(const DecimalNumber& t) const override;
  GeoRealFunction* Clone() const override;

 private:
  const GeoRealFunction* curve_;
  std::unique_ptr<GeoRealFunction> owned_;
  GeoLine line_;
};

// The tangent of a conic through a point, staying the same one of the two
// (its tangent number) while the point moves. The number is read from the
// point of contact, not from the line's direction: the kernel orients
// every tangent's normal away from the conic, so both tangents of a point
// would carry the same direction-based number.
class GeoTangentThroughPointRelation final : public ConstraintRecord {
 public:
  GeoTangentThroughPointRelation(GeoFigure* child, GeoFigure* incidence, GeoFigure* tangency);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;
  int32_t TangentNumber() const { return number_; }

 private:
  // 1 or 2: on which side of the ray from p through the conic's reference
  // point (its centre, a parabola's focus) the tangent touches.
  int32_t NumberOf(const GeoPoint& contact, const GeoPoint& p) const;
  ShortRef incidence_;
  ShortRef tangency_;
  ShortRef point_;
  ShortRef conic_;
  ShortRef child_;
  int32_t number_ = 1;
};

// A tangent of a conic keeping the child's direction.
class GeoTangentKeepDirectionRelation final : public ConstraintRecord {
 public:
  GeoTangentKeepDirectionRelation(GeoFigure* child, GeoFigure* tangency);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 private:
  ShortRef tangency_;
  ShortRef conic_;
  ShortRef child_;
};

// The directrix of a parabola.
class GeoDirectrixLineRelation final : public ConstraintRecord {
 public:
  GeoDirectrixLineRelation(GeoFigure* child, GeoFigure* directrix);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 private:
  ShortRef directrix_;
  ShortRef parabola_;
  ShortRef child_;
};

// The image of a source figure under a transformation figure; a straight
// image keeps the orientation it had when bound.
class GeoTransformedImageRelation final : public ConstraintRecord {
 public:
  GeoTransformedImageRelation(GeoFigure* transform, GeoFigure* source, GeoFigure* child, int32_t inverse);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void Bind() override;
  int32_t Orientation() const { return orientation_; }

 private:
  ShortRef transform_;
  ShortRef source_;
  ShortRef child_;
  int32_t inverse_ = 0;
  int32_t orientation_ = 1;
};

// The child is the other end displaced by the constraint's vector.
class GeoDisplacementRelation final : public ConstraintRecord {
 public:
  GeoDisplacementRelation(GeoFigure* child, GeoFigure* displacement);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef displacement_;
  ShortRef other_;
  ShortRef child_;
  int32_t reversed_ = 0;
};

// The child takes the record the constraint stores.
class GeoFixedRecordRelation final : public ConstraintRecord {
 public:
  GeoFixedRecordRelation(GeoFigure* child, GeoFigure* record);
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef record_;
  ShortRef child_;
};

// A point on a curve, snapped onto it when the curve is a focus conic.
class GeoOnCurveRelation final : public ConstraintRecord {
 public:
  GeoOnCurveRelation(GeoFigure* child, GeoFigure* onCurve);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 private:
  ShortRef onCurve_;
  ShortRef curve_;
  ShortRef child_;
};

// The point where a line crosses a conic, on the side it was when bound.
class GeoConicCrossingRelation final : public ConstraintRecord {
 public:
  GeoConicCrossingRelation(GeoFigure* child, GeoFigure* incidence, GeoFigure* onCurve);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;
  int32_t Side() const { return side_; }

 private:
  // The crossings in the kernel's order: their count.
  int Crossings(GeoPoint* x1, GeoPoint* x2) const;
  ShortRef incidence_;
  ShortRef onCurve_;
  ShortRef line_;
  ShortRef conic_;
  ShortRef child_;
  int32_t side_ = 1;
};

// The point where a line crosses a function curve, found near the child's
// parameter on the curve (the third number of its record).
class GeoCurveCrossingRelation final : public ConstraintRecord {
 public:
  GeoCurveCrossingRelation(GeoFigure* child, GeoFigure* incidence, GeoFigure* onCurve);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 private:
  ShortRef incidence_;
  ShortRef onCurve_;
  ShortRef line_;
  ShortRef curve_;
  ShortRef child_;
};

// The point of a curve at the parameter the constraint stores.
class GeoCurveParameterRelation final : public ConstraintRecord {
 public:
  GeoCurveParameterRelation(GeoFigure* child, GeoFigure* parameter);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 private:
  ShortRef parameter_;
  ShortRef curve_;
  ShortRef child_;
};

// Vertex k of a regular polygon: the first vertex turned about the centre
// by -2 pi k / n. Inactive (the child left alone) when the child has a
// second constraint.
class GeoPolygonVertexRelation final : public ConstraintRecord {
 public:
  GeoPolygonVertexRelation(GeoFigure* child, GeoFigure* vertex, int32_t inactive);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 private:
  int32_t inactive_ = 0;
  ShortRef vertex_;
  ShortRef polygon_;
  ShortRef child_;
};

// The centre (axis 0) or an axis point (1, 2) of a conic, or its mirror
// image through the centre when bound on the other side.
class GeoConicPointRelation final : public ConstraintRecord {
 public:
  GeoConicPointRelation(GeoFigure* child, GeoFigure* constraint);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;
  int32_t Axis() const { return axis_; }

 private:
  int32_t axis_ = 0;
  int32_t side_ = 1;
  ShortRef constraint_;
  ShortRef conic_;
  ShortRef child_;
};

// A focus of a conic, the first (0) or the second (1).
class GeoConicFocusRelation final : public ConstraintRecord {
 public:
  GeoConicFocusRelation(GeoFigure* child, GeoFigure* focus);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;

 private:
  int32_t focus_ = 0;
  ShortRef constraint_;
  ShortRef conic_;
  ShortRef child_;
};

// The centre of a rotation or dilation figure.
class GeoTransformCenterPointRelation final : public ConstraintRecord {
 public:
  GeoTransformCenterPointRelation(GeoFigure* transform, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef transform_;
  ShortRef child_;
};

// The rows of the choice that name these records: true when one fits, with
// make the record into *out. The straight figures', and the circles' and
// points' (total is the child's constraint total, first and second its
// first two constraints).
bool GeoCreateCurveStraightRelation(GeoFigure* figure, int32_t total, GeoFigure* first, GeoFigure* second,
                                    ConstraintRecord** out, bool make);
bool GeoCreateCurveCircularRelation(GeoFigure* figure, int32_t total, GeoFigure* first, GeoFigure* second,
                                    ConstraintRecord** out, bool make);
