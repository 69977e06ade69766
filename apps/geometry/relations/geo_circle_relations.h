// The construction records of circles and points: a point is a circle of
// radius zero, and attribute bit 6 of the child (set for points) picks the
// point or the circle variant. The quantities every record derives from a
// constraint, the nine record classes, and the choice a circle or a point
// makes among them (GeoCreateCircularRelation).
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_point.h"
#include "numtext/decimal.h"
#include "ui/dep_node.h"

class GeoFigure;
class GeoRelation;

// The distance at which the two ends of an incidence-family constraint
// (type codes 27 on, 28 tangent, 29 at a distance) must stand, from the
// shapes of its ends and the side sign.
DecimalNumber GeoConstraintDistance(const GeoRelation* constraint, int32_t side);
// The offset of the centre-and-incidence and three-constraint circles: a
// circle or arc parent's radius plus the constraint's number (negated when
// side is 0 or more); the number for a point or straight parent; else 0.
DecimalNumber GeoConstraintOffset(const GeoRelation* constraint, const GeoFigure* child, const GeoFigure* parent,
                                  int32_t side);
// How the required distance changes with the child's radius: -1, 0 or +1.
int32_t GeoRadiusCoefficient(const GeoRelation* constraint, const GeoFigure* child, int32_t side);

// The incidence placement: the child on (or beside) one parent.
class GeoIncidenceRelation : public ConstraintRecord {
 public:
  GeoIncidenceRelation(GeoFigure* child, GeoFigure* incidence);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 protected:
  // The placement alone, for the derived record.
  void Place();
  const ShortRef& Child() const { return child_; }

 private:
  int32_t side_ = -1;
  ShortRef incidence_;
  ShortRef parent_;
  ShortRef child_;
};

// The incidence placement after the child's radius became a value.
class GeoIncidenceValueRelation final : public GeoIncidenceRelation {
 public:
  GeoIncidenceValueRelation(GeoFigure* child, GeoFigure* incidence, GeoFigure* value);
  void Recompute() override;

 private:
  ShortRef value_;
};

// The point where two parents (each taken at its constraint's distance)
// meet; a third constraint makes it the meeting opposite the figure at that
// constraint's other end.
class GeoIntersectionRelation : public ConstraintRecord {
 public:
  GeoIntersectionRelation(GeoFigure* child, GeoFigure* first, GeoFigure* second, GeoFigure* third);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  bool CanSolve() const override;
  void SetChildFreedom() override;
  void Bind() override;
  // Which of two meetings the figure at p is: +1 or -1.
  virtual int32_t ChooseBranch(const GeoPoint& p) const;
  int32_t Branch() const { return branch_; }

 protected:
  // The meeting of the parents at the distances s1 and s2; false when none.
  bool Meet(const DecimalNumber& s1, const DecimalNumber& s2, GeoPoint* out) const;
  GeoFigure* Parent(int index) const;
  GeoRelation* Constraint(int index) const;
  int32_t Side(int index) const { return index == 0 ? side1_ : side2_; }
  const ShortRef& Child() const { return child_; }

 private:
  int32_t branch_ = 1;
  int32_t side1_ = -1;
  int32_t side2_ = -1;
  ShortRef constraint1_;
  ShortRef constraint2_;
  ShortRef constraint3_;
  ShortRef parent1_;
  ShortRef parent2_;
  ShortRef child_;
};

// A circle of the radius it had when bound, held by two constraints; the
// radius grows or shrinks by the least amount that lets both hold.
class GeoTwoConstraintCircleRelation final : public GeoIntersectionRelation {
 public:
  GeoTwoConstraintCircleRelation(GeoFigure* child, GeoFigure* first, GeoFigure* second);
  void Recompute() override;
  bool CanSolve() const override;
  void Bind() override;

 private:
  // Centre and radius into the outs; false when there is none.
  bool Solve(GeoPoint* centre, DecimalNumber* radius) const;
  DecimalNumber radius_;
};

// A circle held by three constraints (through three points, tangent to
// three lines or circles), staying the solution it was when bound.
class GeoThreeConstraintCircleRelation final : public ConstraintRecord {
 public:
  GeoThreeConstraintCircleRelation(GeoFigure* child, GeoFigure* first, GeoFigure* second, GeoFigure* third);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  bool CanSolve() const override;
  void SetChildFreedom() override;
  void Bind() override;
  int32_t Selector() const { return selector_; }

 private:
  // The circle, with the selector given; false when there is none. With
  // choose set the selector is read from the child's present circle instead
  // (into *chosen) and nothing is solved.
  bool Solve(int32_t selector, GeoCircle* out, bool choose, int32_t* chosen) const;
  int32_t selector_ = 1;
  int32_t sides_[3] = {-1, -1, -1};
  ShortRef constraints_[3];
  ShortRef parents_[3];
  ShortRef child_;
};

// A circle about a centre parent through (or tangent to) a second parent.
class GeoCenterIncidenceRelation final : public ConstraintRecord {
 public:
  GeoCenterIncidenceRelation(GeoFigure* child, GeoFigure* center, GeoFigure* incidence);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 private:
  int32_t side_ = -1;
  ShortRef center_;
  ShortRef incidence_;
  ShortRef centerParent_;
  ShortRef incidenceParent_;
  ShortRef child_;
};

// The child's centre is the parent's centre.
class GeoCenterRelation : public ConstraintRecord {
 public:
  GeoCenterRelation(GeoFigure* child, GeoFigure* center);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;
  void Bind() override;

 protected:
  const ShortRef& Child() const { return child_; }

 private:
  ShortRef center_;
  ShortRef parent_;
  ShortRef child_;
};

// The centre relation after the child's radius became a value.
class GeoCenterValueRelation final : public GeoCenterRelation {
 public:
  GeoCenterValueRelation(GeoFigure* child, GeoFigure* center, GeoFigure* value);
  void Recompute() override;

 private:
  ShortRef value_;
};

// The child's radius is a value; its centre stays free.
class GeoValueRadiusRelation final : public ConstraintRecord {
 public:
  GeoValueRadiusRelation(GeoFigure* child, GeoFigure* value);
  void SetUndefined() override;
  void Recompute() override;
  void SetChildFreedom() override;

 private:
  ShortRef value_;
  ShortRef child_;
};

// The choice of a circle or a point (figure) by its remaining constraint
// total and the kind codes of its first constraints that are not determined:
// true when a record fits, and with make the record into *out (null when it
// could not be allocated). The kinds whose records come later answer false.
bool GeoCreateCircularRelation(GeoFigure* figure, ConstraintRecord** out, bool make);
