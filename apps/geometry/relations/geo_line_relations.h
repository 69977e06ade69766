// The construction records of straight lines (lines, segments, rays,
// vectors): each recomputes the child's equation and stores it with
// SetLineValue, which keeps the previous one; and the choice a line-like
// figure makes among them (GeoCreateStraightRelation).
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_constraint_record.h"
#include "apps/geometry/math/geo_line.h"
#include "apps/geometry/math/geo_point.h"
#include "numtext/decimal.h"
#include "ui/dep_node.h"

class GeoFigure;

// Beside or through one parent, keeping the direction (through a point,
// tangent to a circle, on a line).
class GeoIncidenceLineRelation final : public ConstraintRecord {
 public:
  GeoIncidenceLineRelation(GeoFigure* child, GeoFigure* incidence);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void Bind() override;

 private:
  int32_t side_ = -1;
  ShortRef incidence_;
  ShortRef parent_;
  ShortRef child_;
};

// Parallel to the parent line at the constraint's distance (a constraint of
// weight 2).
class GeoParallelDistanceLineRelation final : public ConstraintRecord {
 public:
  GeoParallelDistanceLineRelation(GeoFigure* child, GeoFigure* incidence);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void Bind() override;

 private:
  int32_t sameOrientation_ = 1;
  int32_t side_ = 1;
  ShortRef incidence_;
  ShortRef parent_;
  ShortRef child_;
};

// At an angle to the parent line, turning about their crossing.
class GeoAngleLineRelation final : public ConstraintRecord {
 public:
  GeoAngleLineRelation(GeoFigure* child, GeoFigure* angle);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void Bind() override;

 private:
  int32_t orientation_ = 0;
  ShortRef angle_;
  ShortRef parent_;
  ShortRef child_;
};

// With the direction a constraint gives, through the child's reference point.
class GeoDirectionLineRelation final : public ConstraintRecord {
 public:
  GeoDirectionLineRelation(GeoFigure* child, GeoFigure* direction);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;

 private:
  ShortRef direction_;
  ShortRef child_;
};

// At given distances from two circular parents: through two points, or a
// common tangent.
class GeoTwoConstraintLineRelation final : public ConstraintRecord {
 public:
  GeoTwoConstraintLineRelation(GeoFigure* child, GeoFigure* first, GeoFigure* second);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  bool CanSolve() const override;
  void Bind() override;

 private:
  bool Solve(GeoLine* out) const;
  int32_t orientation_ = 1;
  int32_t side1_ = -1;
  int32_t side2_ = -1;
  ShortRef constraint1_;
  ShortRef constraint2_;
  ShortRef parent1_;
  ShortRef parent2_;
  ShortRef child_;
};

// At an angle to one line and beside (or through) a circular parent; placed
// ahead of the other ready figures.
class GeoAngleIncidenceLineRelation final : public ConstraintRecord {
 public:
  GeoAngleIncidenceLineRelation(GeoFigure* child, GeoFigure* angle, GeoFigure* incidence);
  bool QueueFirst() const override { return true; }
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void Bind() override;

 private:
  int32_t side_ = -1;
  int32_t orientation_ = 0;
  ShortRef angle_;
  ShortRef incidence_;
  ShortRef angleParent_;
  ShortRef incidenceParent_;
  ShortRef child_;
};

// With a given direction, beside (or through) a circular parent.
class GeoDirectionIncidenceLineRelation final : public ConstraintRecord {
 public:
  GeoDirectionIncidenceLineRelation(GeoFigure* child, GeoFigure* direction, GeoFigure* incidence);
  bool ParentsDefined() const override;
  void SetUndefined() override;
  void Recompute() override;
  void Bind() override;

 private:
  int32_t side_ = -1;
  ShortRef direction_;
  ShortRef incidence_;
  ShortRef parent_;
  ShortRef child_;
};

// The choice of a line-like figure; as GeoCreateCircularRelation.
bool GeoCreateStraightRelation(GeoFigure* figure, ConstraintRecord** out, bool make);
