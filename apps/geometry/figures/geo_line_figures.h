// The straight figures: GeoLineFigure (type code 6), held by value, and the
// figures spanned by two points, GeoTwoPointFigure with GeoSegmentFigure
// (10), GeoRayFigure (11) and GeoVectorFigure (13). Their value is a line
// record.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_curve_figure.h"

class GeoPointFigure;
class GeoRelation;

class GeoLineFigure : public GeoCurveFigure {
 public:
  static constexpr uint32_t kType = 6;

  // The line y = 0 (a 0, b 1, c 0), or a*x + b*y + c = 0.
  GeoLineFigure();
  GeoLineFigure(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c);

  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 9; }
  // A new line: this value mapped by t.
  GeoFigure* CreateImage(const GeoTransform& t) const override;
  // The clone link, or a new line with this value and this figure's words.
  GeoFigure* CloneInto(GeoFigureList& list) override;
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  // The unit vector (b, -a) / |(a, b)| along the line.
  GeoPoint GetDirection() const override;
  bool GetBounds(GeoRect& /*rect*/, int32_t /*flag*/) const override { return false; }
  // The piece inside the view, its label at the middle of that piece.
  void Draw(GeoViewTransform& canvas) override;
  // Defined, visible, three finite numbers, and the line meets hitRect.
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  // Selected: every dependent relation of type code 27 copy-marks its point.
  void PropagateSelection() override;
  // Handles at a third and two thirds of the visible piece.
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override;
  MbString NameText() const override;
  MbString SnapText() const override;

  // ---- added operations (after SaveGeometry and SwapGeometry)
  // A point of the line: for this class the foot of the perpendicular from
  // the origin.
  virtual GeoPoint ReferencePoint() const;
  // A new line with this value.
  virtual GeoLineFigure* CreateLine() const;

 protected:
  // The label's position code for a drawn piece of this direction: upper
  // left when it rises to the right (dx * dy > 0), else upper right.
  static int32_t LabelCodeFor(const GeoPoint& direction);
};

// Two points through counted references, the two end relations (type 27)
// that tie the points to the figure, and the group number of the tied
// segments, stored and kept with the value.
class GeoTwoPointFigure : public GeoLineFigure {
 public:
  // The line through the two points (normal (1, 0) when they coincide).
  GeoTwoPointFigure(GeoPointFigure* first, GeoPointFigure* second);
  // Releases the end relations, then the points.
  ~GeoTwoPointFigure() override;

  // The curve value, then the two points, the two end relations and the
  // group. Load refuses with error 25 a point slot that holds no point and
  // an end relation slot that holds no relation of type 27 tying one of the
  // two points to this figure.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  // Attribute bit 2, and both points defined.
  bool IsDefined() const override;
  void PropagateDeleteMark() override;
  void RequestParentsDelete() override;
  void KeepParents() override;
  // Drops the end relations.
  void Unlink() override;
  void ClearHelpersDeleteRequest() override;
  GeoFigure* CreateImage(const GeoTransform& /*t*/) const override { return nullptr; }
  GeoFigure* CloneInto(GeoFigureList& list) override;
  using GeoLineFigure::LinkToParents;
  // Makes the end relations and hands them to the document.
  void LinkToParents(GeoDocument* document) override;
  GeoPoint GetDirection() const override;
  // A new figure of this class on the images of the two points.
  void CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t flag) override;
  void PropagateSelection() override;
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override;
  bool HasParent(const GeoFigure* figure) const override;
  void ClearCloneLink() override;
  GeoPoint PointAt(const DecimalNumber& t) const override;
  GeoPoint NearestPoint(const GeoPoint& p, DecimalNumber* t) const override;
  void SaveGeometry() override;
  void SwapGeometry() override;
  GeoPoint ReferencePoint() const override;
  GeoFigure* ParentAt(int32_t index) const override;

  // ---- added operation: a new figure of this class on two points
  virtual GeoTwoPointFigure* CreateFromPoints(GeoPointFigure* first, GeoPointFigure* second) const = 0;

  // The point this figure shares with other: this first point when it is
  // one of other's, else this second point when it is; null otherwise.
  GeoPointFigure* CommonPoint(const GeoTwoPointFigure* other) const;

  GeoPointFigure* FirstPoint() const;
  GeoPointFigure* SecondPoint() const;
  GeoRelation* FirstEndRelation() const;
  GeoRelation* SecondEndRelation() const;
  int32_t Group() const { return group_; }
  void SetGroup(int32_t group) { group_ = group; }

 protected:
  // For the stream's makers: no points until Load.
  GeoTwoPointFigure() = default;
  // The two positions ((0, 0) for a missing point).
  GeoPointPair Ends() const;
  // Draws the label at the middle of the two points.
  void DrawMiddleLabel(GeoViewTransform& canvas);

 private:
  int32_t group_ = 0;
  int32_t savedGroup_ = 0;
  ShortRef first_;
  ShortRef second_;
  ShortRef firstRelation_;
  ShortRef secondRelation_;
};

class GeoSegmentFigure final : public GeoTwoPointFigure {
 public:
  static constexpr uint32_t kType = 10;
  GeoSegmentFigure() = default;
  GeoSegmentFigure(GeoPointFigure* first, GeoPointFigure* second) : GeoTwoPointFigure(first, second) {}

  uint32_t TypeCode() const override { return kType; }
  // The same two points in either order.
  bool IsSameAs(const GeoFigure* other) const override;
  bool GetBounds(GeoRect& rect, int32_t flag) const override;
  void Draw(GeoViewTransform& canvas) override;
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  // The two points' labels together.
  MbString NameText() const override;
  MbString SnapText() const override;
  GeoTwoPointFigure* CreateFromPoints(GeoPointFigure* first, GeoPointFigure* second) const override;
};

class GeoRayFigure final : public GeoTwoPointFigure {
 public:
  static constexpr uint32_t kType = 11;
  GeoRayFigure() = default;
  GeoRayFigure(GeoPointFigure* first, GeoPointFigure* second) : GeoTwoPointFigure(first, second) {}

  uint32_t TypeCode() const override { return kType; }
  // The same first point and the same second point.
  bool IsSameAs(const GeoFigure* other) const override;
  bool GetBounds(GeoRect& /*rect*/, int32_t /*flag*/) const override { return false; }
  // From the first point through the second to the view's border.
  void Draw(GeoViewTransform& canvas) override;
  // The line meets hitRect and the rectangle's centre lies ahead of the
  // first point.
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  MbString NameText() const override;
  MbString SnapText() const override;
  // With attribute bit 5 (label shown) set.
  GeoTwoPointFigure* CreateFromPoints(GeoPointFigure* first, GeoPointFigure* second) const override;
};

class GeoVectorFigure final : public GeoTwoPointFigure {
 public:
  static constexpr uint32_t kType = 13;
  GeoVectorFigure() = default;
  GeoVectorFigure(GeoPointFigure* first, GeoPointFigure* second) : GeoTwoPointFigure(first, second) {}

  uint32_t TypeCode() const override { return kType; }
  bool IsSameAs(const GeoFigure* other) const override;
  bool GetBounds(GeoRect& rect, int32_t flag) const override;
  // The shaft, and the head when the vector is longer than ten pixels.
  void Draw(GeoViewTransform& canvas) override;
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  MbString NameText() const override;
  MbString SnapText() const override;
  // With attribute bit 5 (label shown) set.
  GeoTwoPointFigure* CreateFromPoints(GeoPointFigure* first, GeoPointFigure* second) const override;
};
