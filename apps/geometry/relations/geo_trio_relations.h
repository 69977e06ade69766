// The construction records of figures made of other figures: the trios
// (midpoint, perpendicular bisector, mirror image, angle bisector, tangent),
// the equal-length marks, the transformation figures whose parameters come
// from other figures, and the regular polygon whose centre and first vertex
// follow its tied vertices. The owning figure builds them (its dragger);
// each checks the classes it reads and leaves the child undefined (or, for
// the stores that never set the defined bits, unchanged) when they are not
// what it needs.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_point.h"
#include "ui/dep_node.h"

class GeoFigure;
struct GeoTripleDraggerOrder;

// Mode 1: the child is the midpoint of A and B; mode 0: the child is the
// mirror image of B through A (A the midpoint, B the end that stays).
class GeoMidpointTrioRelation final : public ConstraintRecord {
 public:
  GeoMidpointTrioRelation(GeoFigure* a, GeoFigure* b, GeoFigure* child, int32_t mode);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef a_;
  ShortRef b_;
  ShortRef child_;
  int32_t mode_ = 1;
};

// The child line is the perpendicular bisector of A and B.
class GeoBisectorTrioRelation : public ConstraintRecord {
 public:
  GeoBisectorTrioRelation(GeoFigure* a, GeoFigure* b, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef a_;
  ShortRef b_;
  ShortRef child_;
};

// The same for the equal-length marks.
class GeoMarkBisectorRelation final : public GeoBisectorTrioRelation {
 public:
  using GeoBisectorTrioRelation::GeoBisectorTrioRelation;
};

// The child is the source's mirror image in the mirror line; a straight
// image keeps the orientation it had when bound.
class GeoMirrorTrioRelation final : public ConstraintRecord {
 public:
  GeoMirrorTrioRelation(GeoFigure* mirror, GeoFigure* source, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void Bind() override;

 private:
  bool Image(GeoLine* out) const;
  ShortRef mirror_;
  ShortRef source_;
  ShortRef child_;
  int32_t orientation_ = 1;
};

// The child line bisects the angle of A and B, the two choices picking the
// bisector.
class GeoAngleBisectorTrioRelation final : public ConstraintRecord {
 public:
  GeoAngleBisectorTrioRelation(GeoFigure* a, GeoFigure* b, GeoFigure* child, int32_t first, int32_t second);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef a_;
  ShortRef b_;
  ShortRef child_;
  int32_t first_ = 1;
  int32_t second_ = 1;
};

// The child line is the tangent of the curve at the point (its parameter
// the point's third record number).
class GeoTangentTrioRelation final : public ConstraintRecord {
 public:
  GeoTangentTrioRelation(GeoFigure* curve, GeoFigure* point, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef curve_;
  ShortRef point_;
  ShortRef child_;
};

// The number figure takes the distance of A and B; the child point moves to
// C. Undefined parents take the number's defined bit and the point's
// drawable bit.
class GeoMarkLengthRelation final : public ConstraintRecord {
 public:
  GeoMarkLengthRelation(GeoFigure* a, GeoFigure* b, GeoFigure* c, GeoFigure* number, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef a_;
  ShortRef b_;
  ShortRef c_;
  ShortRef number_;
  ShortRef child_;
};

// A transformation figure's parameter from another figure: the centre of a
// rotation or dilation from a point, a translation's vector from a vector,
// a reflection's line from a line or from the bisector of two points. The
// transformation is rebuilt after each.
class GeoTransformCenterRelation final : public ConstraintRecord {
 public:
  GeoTransformCenterRelation(GeoFigure* point, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef point_;
  ShortRef child_;
};

class GeoTranslationVectorRelation final : public ConstraintRecord {
 public:
  GeoTranslationVectorRelation(GeoFigure* vector, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef vector_;
  ShortRef child_;
};

class GeoMirrorLineRelation final : public ConstraintRecord {
 public:
  GeoMirrorLineRelation(GeoFigure* line, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef line_;
  ShortRef child_;
};

class GeoMirrorBisectorRelation final : public ConstraintRecord {
 public:
  GeoMirrorBisectorRelation(GeoFigure* a, GeoFigure* b, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef a_;
  ShortRef b_;
  ShortRef child_;
};

// The child line is a reflection's mirror line, with the orientation it had
// when bound.
class GeoTransformLineRelation final : public ConstraintRecord {
 public:
  GeoTransformLineRelation(GeoFigure* transform, GeoFigure* child);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void Bind() override;

 private:
  ShortRef transform_;
  ShortRef child_;
  int32_t sign_ = 1;
};

// A regular polygon whose first vertex follows vertex k (the first vertex
// is vertex k turned back about the centre).
class GeoPolygonFromVertexRelation final : public ConstraintRecord {
 public:
  GeoPolygonFromVertexRelation(GeoFigure* vertex, GeoFigure* polygon);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 private:
  ShortRef constraint_;
  ShortRef vertex_;
  ShortRef child_;
  int32_t k_ = 0;
};

// A regular polygon through two tied vertices k1 and k2: the centre and the
// first vertex move.
class GeoPolygonFromTwoVerticesRelation final : public ConstraintRecord {
 public:
  GeoPolygonFromTwoVerticesRelation(GeoFigure* first, GeoFigure* second, GeoFigure* polygon);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 private:
  ShortRef constraint1_;
  ShortRef constraint2_;
  ShortRef vertex1_;
  ShortRef vertex2_;
  ShortRef child_;
  int32_t k1_ = 0;
  int32_t k2_ = 0;
};

// The tangent line of a curve (a conic, a circle or arc, a function curve)
// at the point p, whose parameter t is updated for a function curve; false
// when the curve has none there.
bool GeoCurveTangentLine(GeoFigure* curve, const GeoPoint& p, DecimalNumber* t, GeoLine* out);

// The draggers of the owning figures: a trio by the order it hands its
// figures over, a regular polygon (total 2 or 4) and a transformation
// figure (its parameter from the first or the first two dependents).
bool GeoCreateTrioRelation(const GeoTripleDraggerOrder& order, ConstraintRecord** out, bool make);
bool GeoCreatePolygonRelation(GeoFigure* polygon, ConstraintRecord** out, bool make);
bool GeoCreateTransformRelation(GeoFigure* transform, ConstraintRecord** out, bool make);
