// Internal to the relation records: reading figures out of counted
// references, the defined tests and the child's setters.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/math/geo_line.h"
#include "numtext/decimal.h"
#include "ui/dep_node.h"

namespace georel {

inline GeoFigure* Fig(const ShortRef& ref) { return static_cast<GeoFigure*>(ref.Get()); }
inline GeoRelation* Rel(const ShortRef& ref) { return dynamic_cast<GeoRelation*>(Fig(ref)); }

// State bit 0; a missing figure is never defined.
inline bool Defined(const ShortRef& ref) {
  const GeoFigure* f = Fig(ref);
  return f && (f->State() & kGeoStateGeometrySet) != 0;
}

// Clears state bit 0 and attribute bit 2.
inline void Undefine(const ShortRef& child) {
  if (GeoFigure* f = Fig(child)) f->SetValid(false);
}

inline GeoCurveFigure* Curve(const ShortRef& ref) {
  GeoFigure* f = Fig(ref);
  return f ? f->AsCurve() : nullptr;
}

// The figure's line with a unit normal (a line whose normal vanishes stays).
inline GeoLine UnitLine(const GeoFigure* f) {
  GeoLine l = f->GetLine();
  l.Normalize();
  return l;
}

// Resolves the parent of a constraint as its other end from the child and
// tells it that the constraint is used.
inline void BindParent(ShortRef* parent, const ShortRef& constraint, const ShortRef& child) {
  GeoRelation* c = Rel(constraint);
  GeoFigure* p = c ? c->OtherParent(Fig(child)) : nullptr;
  *parent = p;
  if (p) p->OnConstraintBound(c);
}

inline bool Finite(const DecimalNumber& x) { return BcdClassify(&x) == kDecimalFinite; }
inline bool Finite(const GeoPoint& p) { return Finite(p.x) && Finite(p.y); }

// Sets the child's line, position or centre; a child that is no curve figure is undefined.
inline void SetLine(const ShortRef& child, const GeoLine& l) {
  if (GeoCurveFigure* c = Curve(child)) {
    c->SetLineValue(l.n.x, l.n.y, l.c);
  } else {
    Undefine(child);
  }
}

inline void SetPosition(const ShortRef& child, const GeoPoint& p) {
  if (GeoCurveFigure* c = Curve(child)) {
    c->SetPointValue(p.x, p.y);
  } else {
    Undefine(child);
  }
}

inline void SetCentre(const ShortRef& child, const GeoPoint& p) {
  if (GeoCurveFigure* c = Curve(child)) {
    c->SetAB(p.x, p.y);
  } else {
    Undefine(child);
  }
}

// The shared zero that relations hand to kernels as a default value.
inline const DecimalNumber& Zero() {
  static const DecimalNumber zero;
  return zero;
}

}  // namespace georel
