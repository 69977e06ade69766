// The construction records of conics (ellipses, hyperbolas, parabolas):
// the conic recomputed from its foci, a point on it, its directrix, its
// centre and its axis points, and the choice a conic makes among them
// (GeoCreateConicRelation). Each record computes the new conic record once
// (Compute): Recompute stores it or makes the conic undefined, CanSolve
// tells whether there is one.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/math/geo_conic.h"
#include "ui/dep_node.h"

class GeoFigure;

// The common part: up to three constraints, their other ends (bound), the
// child conic and the child's record kind when the record was made.
class GeoConicRelation : public ConstraintRecord {
 public:
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  bool CanSolve() const override;
  void SetChildFreedom() override;
  void Bind() override;

 protected:
  GeoConicRelation(GeoFigure* child, int32_t freedom, GeoFigure* c1, GeoFigure* c2 = nullptr,
                   GeoFigure* c3 = nullptr);
  // The new record into *out; false when there is none.
  virtual bool Compute(GeoConic* out) const = 0;
  // The position of bound parent i (false when it is not a point or a
  // circle: a loaded file may tie a conic to anything).
  bool PositionOf(int i, GeoPoint* out) const;
  // The child's present record; false when the child is no conic.
  bool Present(GeoConic* out) const;
  GeoFigure* Constraint(int i) const;
  GeoFigure* Parent(int i) const;
  int32_t Kind() const { return kind_; }

 private:
  ShortRef constraints_[3];
  ShortRef parents_[3];
  int count_ = 0;
  ShortRef child_;
  int32_t kind_ = 0;
  int32_t freedom_ = 0;
};

// Two foci and a point on the conic.
class GeoConicFociPointRelation final : public GeoConicRelation {
 public:
  GeoConicFociPointRelation(GeoFigure* child, GeoFigure* on, GeoFigure* focus1, GeoFigure* focus2)
      : GeoConicRelation(child, 0, on, focus1, focus2) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// One focus and a point; the other focus (or a parabola's directrix
// direction) stays.
class GeoConicFocusPointRelation final : public GeoConicRelation {
 public:
  GeoConicFocusPointRelation(GeoFigure* child, GeoFigure* on, GeoFigure* focus)
      : GeoConicRelation(child, 0, on, focus) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// A point on the conic; the foci (or the focus) stay.
class GeoConicThroughPointRelation final : public GeoConicRelation {
 public:
  GeoConicThroughPointRelation(GeoFigure* child, GeoFigure* on) : GeoConicRelation(child, 0, on) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// Both foci; the size stays.
class GeoConicTwoFociRelation final : public GeoConicRelation {
 public:
  GeoConicTwoFociRelation(GeoFigure* child, GeoFigure* focus1, GeoFigure* focus2)
      : GeoConicRelation(child, 0, focus1, focus2) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// One focus; the size and the other focus (or the directrix) stay.
class GeoConicOneFocusRelation final : public GeoConicRelation {
 public:
  GeoConicOneFocusRelation(GeoFigure* child, GeoFigure* focus) : GeoConicRelation(child, 0, focus) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// A parabola of a focus and a directrix.
class GeoParabolaFocusDirectrixRelation final : public GeoConicRelation {
 public:
  GeoParabolaFocusDirectrixRelation(GeoFigure* child, GeoFigure* focus, GeoFigure* directrix)
      : GeoConicRelation(child, 0, focus, directrix) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// A parabola of a directrix, keeping its focus; the parabola stays free to
// move (freedom 2).
class GeoParabolaDirectrixRelation final : public GeoConicRelation {
 public:
  GeoParabolaDirectrixRelation(GeoFigure* child, GeoFigure* directrix) : GeoConicRelation(child, 2, directrix) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// The ellipse of a centre and two axis points.
class GeoConicCenterAxesRelation final : public GeoConicRelation {
 public:
  GeoConicCenterAxesRelation(GeoFigure* child, GeoFigure* centre, GeoFigure* axis1, GeoFigure* axis2)
      : GeoConicRelation(child, 0, centre, axis1, axis2) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// The ellipse of a centre and one axis point; the other semi-axis keeps its
// length.
class GeoConicCenterAxisRelation final : public GeoConicRelation {
 public:
  GeoConicCenterAxisRelation(GeoFigure* child, GeoFigure* centre, GeoFigure* axis)
      : GeoConicRelation(child, 0, centre, axis) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// The conic moved with its centre, never reshaped.
class GeoConicCenterRelation final : public GeoConicRelation {
 public:
  GeoConicCenterRelation(GeoFigure* child, GeoFigure* centre) : GeoConicRelation(child, 0, centre) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// The conic moved so that one axis end lies on the axis point: the selector
// (set when made) is 1 for P1 and 2 for P2, the axis whose direction from
// the centre is nearer the point's.
class GeoConicAxisPointRelation final : public GeoConicRelation {
 public:
  GeoConicAxisPointRelation(GeoFigure* child, GeoFigure* axis);
  int32_t Selector() const { return selector_; }

 protected:
  bool Compute(GeoConic* out) const override;

 private:
  int32_t selector_ = 1;
};

// The ellipse whose axis ends are two points, its centre on the side where
// it was.
class GeoConicAxisPairRelation final : public GeoConicRelation {
 public:
  GeoConicAxisPairRelation(GeoFigure* child, GeoFigure* axis, GeoFigure* second)
      : GeoConicRelation(child, 0, axis, second) {}

 protected:
  bool Compute(GeoConic* out) const override;
};

// The choice of a conic (types 2, 3 and 61) by its constraint total and the
// kind codes of its first constraints: true when a record fits, and with
// make the record into *out.
bool GeoCreateConicRelation(GeoFigure* figure, ConstraintRecord** out, bool make);
