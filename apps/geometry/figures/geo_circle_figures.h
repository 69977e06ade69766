// The circular figures: GeoFreeCircleFigure (type code 4), the circle held
// by value; GeoCircleFigure (5), the circle on a centre and a rim point; and
// GeoArcFigure (1), the arc on a centre, a start point and an end point,
// running counter-clockwise. Their value is a circle record (kind 5).
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_curve_figure.h"

class GeoPointFigure;
class GeoRelation;

class GeoFreeCircleFigure : public GeoCurveFigure {
 public:
  static constexpr uint32_t kType = 4;
  // The unit circle about the origin; label shown, attribute bit 6 clear.
  GeoFreeCircleFigure();
  GeoFreeCircleFigure(const GeoPoint& centre, const DecimalNumber& radius);

  uint32_t DisplayCode() const override;
  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 10; }
  int32_t ConstraintCode() const override { return 10; }
  // A new free circle: this value mapped by t.
  GeoFigure* CreateImage(const GeoTransform& t) const override;
  GeoFigure* CloneInto(GeoFigureList& list) override;
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  // Under a translation, reflection, rotation or dilation a free circle;
  // under a general transformation a conic figure (type 2).
  void CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t flag) override;
  // A conic target (type 2) gets this circle's conic carried through t;
  // any other target this circle mapped by t.
  void TransformInto(GeoFigure* target, const GeoTransform& t, int32_t inverse, int32_t mode) override;
  // The square from centre - (r, r) to centre + (r, r).
  bool GetBounds(GeoRect& rect, int32_t flag) const override;
  void Draw(GeoViewTransform& canvas) override;
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override;
  MbString NameText() const override;
  MbString SnapText() const override;
  GeoPoint PointAt(const DecimalNumber& t) const override;
  GeoPoint NearestPoint(const GeoPoint& p, DecimalNumber* t) const override;

  // ---- added operation (after SaveGeometry and SwapGeometry)
  virtual GeoFreeCircleFigure* CreateFreeCircle() const;

  DecimalNumber Area() const;
  DecimalNumber Circumference() const;
  // The circle point in the direction of p from the centre.
  GeoPoint PointToward(const GeoPoint& p) const;
  // The direction angle of p - centre in turns, in [0, 1).
  DecimalNumber TurnsOf(const GeoPoint& p) const;
};

class GeoCircleFigure : public GeoFreeCircleFigure {
 public:
  static constexpr uint32_t kType = 5;
  // The circle about the centre's position through the rim point's.
  GeoCircleFigure(GeoPointFigure* centre, GeoPointFigure* rim);
  GeoCircleFigure() = default;
  ~GeoCircleFigure() override;

  // The curve value, then centre, rim point, centre and rim relation. Load
  // refuses with error 25 a point slot that holds no point and a relation
  // slot that holds no relation of this figure.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kType; }
  void PropagateDeleteMark() override;
  void RequestParentsDelete() override;
  void KeepParents() override;
  void Unlink() override;
  void ClearHelpersDeleteRequest() override;
  GeoFigure* CreateImage(const GeoTransform& /*t*/) const override { return nullptr; }
  GeoFigure* CloneInto(GeoFigureList& list) override;
  using GeoFreeCircleFigure::LinkToParents;
  // The rim relation (type 27) and the centre relation (type 37).
  void LinkToParents(GeoDocument* document) override;
  // A new circle on the images of centre and rim point.
  void CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t flag) override;
  void PropagateSelection() override;
  bool HasParent(const GeoFigure* figure) const override;
  void ClearCloneLink() override;
  GeoFigure* ParentAt(int32_t index) const override;

  // ---- added operation: a new circle on two points
  virtual GeoCircleFigure* CreateCircle(GeoPointFigure* centre, GeoPointFigure* rim) const;

  void SetRimRelation(GeoRelation* relation);

  GeoPointFigure* Centre() const;
  GeoPointFigure* Rim() const;
  GeoRelation* CentreRelation() const;
  GeoRelation* RimRelation() const;

 protected:
  bool LoadParents(DataStream& stream);

 private:
  ShortRef centre_;
  ShortRef rim_;
  ShortRef centreRelation_;
  ShortRef rimRelation_;
};

class GeoArcFigure final : public GeoCircleFigure {
 public:
  static constexpr uint32_t kType = 1;
  GeoArcFigure() = default;
  GeoArcFigure(GeoPointFigure* start, GeoPointFigure* end, GeoPointFigure* centre);
  ~GeoArcFigure() override;

  // The circle's record, then the end point and the end relation.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kType; }
  bool IsDefined() const override;
  void PropagateDeleteMark() override;
  void RequestParentsDelete() override;
  void KeepParents() override;
  void Unlink() override;
  void RebuildHelpers(GeoDocument* document) override;
  void ClearHelpersDeleteRequest() override;
  GeoFigure* CloneInto(GeoFigureList& list) override;
  using GeoCircleFigure::LinkToParents;
  void LinkToParents(GeoDocument* document) override;
  // Under a translation, reflection, rotation or dilation only: a new arc on
  // the images, start and end exchanged when t turns the orientation.
  void CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t flag) override;
  bool IsSameAs(const GeoFigure* other) const override;
  void Draw(GeoViewTransform& canvas) override;
  // Meets the circle, and the nearest point to the rectangle's centre lies
  // strictly inside the arc.
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  void PropagateSelection() override;
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override;
  MbString NameText() const override;
  MbString SnapText() const override;
  bool HasParent(const GeoFigure* figure) const override;
  void ClearCloneLink() override;
  GeoPoint PointAt(const DecimalNumber& t) const override;
  GeoPoint NearestPoint(const GeoPoint& p, DecimalNumber* t) const override;
  GeoFigure* ParentAt(int32_t index) const override;

  // ---- added operation: a new arc on three points
  virtual GeoArcFigure* CreateArc(GeoPointFigure* start, GeoPointFigure* end, GeoPointFigure* centre) const;

  // Start and end angle in radians, the start lowered by 2 pi when above the
  // end, so that the arc runs counter-clockwise from start to end.
  void Angles(DecimalNumber* start, DecimalNumber* end) const;
  DecimalNumber Sweep() const;
  DecimalNumber Length() const;
  // The area between the arc and its chord.
  DecimalNumber SegmentArea() const;
  // The sweep in whole degrees d: d / 10 + 1 without a canvas, 2 d + 1 with.
  int32_t SampleCount(const GeoViewTransform* canvas) const;
  // n points along the arc from the start (into the array from its end
  // when reverse is set); nothing for n below 2.
  void Sample(GeoPoint* points, int32_t n, bool reverse) const;
  // The arc parameter of a circle parameter u (in turns).
  DecimalNumber ArcParameter(DecimalNumber u) const;

  GeoPointFigure* Start() const { return Rim(); }
  GeoPointFigure* End() const;
  GeoRelation* EndRelation() const;

 private:
  ShortRef end_;
  ShortRef endRelation_;
  ShortRef spare_;
};
