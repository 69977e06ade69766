// GeoPointFigure (type code 7): the point of a geometry document, a curve
// figure whose value is a point record.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_curve_figure.h"

class GeoPointFigure : public GeoCurveFigure {
 public:
  static constexpr uint32_t kType = 7;

  // The point (0, 0), or the given one. Width 1, label shown, flags bit 1
  // set and bit 0 clear.
  GeoPointFigure();
  explicit GeoPointFigure(const GeoPoint& position);

  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 12; }
  int32_t ConstraintCode() const override { return 10; }
  // A new point at this position mapped by t.
  GeoFigure* CreateImage(const GeoTransform& t) const override;
  // The clone link, or a new point here with this figure's words and label.
  GeoFigure* CloneInto(GeoFigureList& list) override;
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  DecimalNumber GetNumber() const override { return DecimalNumber(); }
  // The document's image of this point under the transformation figure t.
  void CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t flag) override;
  // Both corners at the position.
  bool GetBounds(GeoRect& rect, int32_t flag) const override;
  // The point symbol of the width's size, and the label outward.
  void Draw(GeoViewTransform& canvas) override;
  // 1 when defined, visible, finite and inside the rectangle (borders
  // included).
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  // The handle of half-size 3 at the position.
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override;
  // "Point", a space, the label.
  MbString NameText() const override;
  // "Snap to" and the label.
  MbString SnapText() const override;
  GeoPoint PointAt(const DecimalNumber& /*t*/) const override { return GetPosition(); }

  // ---- added operation: a new point at this position
  virtual GeoPointFigure* CreatePoint() const;

  // The first dependent of type code 53.
  GeoFigure* FindDependentOfType53() const;
  // A dependent relation of type code 27 has curve (its second parent).
  bool IsOnCurve(const GeoFigure* curve) const;
  GeoPoint* PositionInto(GeoPoint* out) const {
    *out = GetPosition();
    return out;
  }
};
