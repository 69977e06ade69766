// The conic figures: GeoConicFigure (type code 2), the conic held by value;
// GeoCentreConicFigure (3), the ellipse on a centre and two axis points; and
// GeoFocusConicFigure (61), the conic of two foci and a point, or of a focus
// and a directrix. Their value is a GeoConic record.
#pragma once

#include <cstdint>

#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/math/geo_conic.h"

class GeoPointFigure;
class GeoRelation;

class GeoConicFigure : public GeoFigure {
 public:
  static constexpr uint32_t kType = 2;

  // Both conics the unit circle (what the stream's maker builds).
  GeoConicFigure();
  // The conic given; the saved conic stays the unit circle.
  explicit GeoConicFigure(const GeoConic& conic);

  // The common record, the six numbers of P0, P1, P2 and the kind.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kType; }
  int32_t KindCode() const override { return 11; }
  void Snapshot() override;
  void SwapSnapshot() override;
  GeoFigure* CreateImage(const GeoTransform& t) const override;
  GeoFigure* CloneInto(GeoFigureList& list) override;
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  void Transform(const GeoTransform& t) override;
  // A new conic figure with this conic carried through t's transformation,
  // added to the document and registered as this figure's image.
  void CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t flag) override;
  // The target (a conic figure) gets this conic carried through t.
  void TransformInto(GeoFigure* target, const GeoTransform& t, int32_t inverse, int32_t mode) override;
  // Through the points of horizontal and vertical tangent.
  bool GetBounds(GeoRect& rect, int32_t flag) const override;
  void Draw(GeoViewTransform& canvas) override { DrawConic(canvas, 1); }
  int32_t HitTest(const GeoRect& hitRect, int32_t flag) const override;
  void DrawMark(GeoViewTransform& canvas, int32_t mode) override;
  MbString NameText() const override;
  MbString SnapText() const override;
  bool IsSameGeometry(const GeoFigure* other) const override;
  void CopyGeometryFrom(const GeoFigure* other) override;
  bool SameKindAs(const GeoFigure* other) const override;
  GeoPoint PointAt(const DecimalNumber& t) const override;
  GeoPoint NearestPoint(const GeoPoint& p, DecimalNumber* t) const override;

  // ---- added operations
  // The projection of p onto the conic.
  virtual GeoPoint ProjectPoint(const GeoPoint& p) const;
  // The tangent line at the point of the conic nearest to p; the number is
  // not used.
  virtual GeoLine TangentLine(const GeoPoint& p, const DecimalNumber& unused) const;
  // A new conic figure with this conic.
  virtual GeoConicFigure* CreateConic() const;

  // ---- non-virtual
  // The ends of the two principal axes in world coordinates.
  void AxisEnds(GeoPoint* first, GeoPoint* second) const;
  // The distances from P0 to the two axis ends, the larger in *a.
  void SemiAxes(DecimalNumber* a, DecimalNumber* b) const;
  DecimalNumber Area() const;
  DecimalNumber Perimeter() const;
  // Both ellipses or hyperbolas (in either combination), or both parabolas.
  bool IsCompatible(const GeoConicFigure* other) const;
  // Kinds 0 to 2 (the label mode: 1 the centre, 0 the middle of the longer
  // semi-axis for an ellipse).
  void DrawConic(GeoViewTransform& canvas, int32_t labelMode);

  const GeoConic& Conic() const { return conic_; }
  const GeoConic& SavedConic() const { return saved_; }
  void SetConic(const GeoConic& conic);
  // The matrix of the conic as it is drawn: for an ellipse or hyperbola the
  // standard curve carried through the frame P0 + x (P1 - P0) + y (P2 - P0),
  // so that axis points that are merely conjugate give the drawn curve;
  // the kernel's matrix for the other kinds.
  GeoMatrix3 Matrix() const;
  // c carried through t and analysed again (through the drawn matrix for an
  // ellipse or hyperbola).
  static GeoConic CarriedThrough(const GeoConic& c, const GeoTransform& t);

 private:
  GeoConic conic_;
  GeoConic saved_;
};

class GeoCentreConicFigure final : public GeoConicFigure {
 public:
  static constexpr uint32_t kType = 3;
  GeoCentreConicFigure() = default;
  // The ellipse P0, P1, P2 = the three positions (kind 0).
  GeoCentreConicFigure(GeoPointFigure* centre, GeoPointFigure* first, GeoPointFigure* second);
  ~GeoCentreConicFigure() override;

  // The conic, then the three points and the six relations. Load refuses
  // with error 25 a point slot that holds no point and a relation slot that
  // holds no relation of this figure.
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
  using GeoConicFigure::LinkToParents;
  // The relations of the centre (type 38) and of the two axis points (39).
  void LinkToParents(GeoDocument* document) override;
  // A new centre conic on the images of the three points.
  void CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t flag) override;
  void Draw(GeoViewTransform& canvas) override;
  void PropagateSelection() override;
  void CopyGeometryFrom(const GeoFigure* other) override;
  bool HasParent(const GeoFigure* figure) const override;
  void ClearCloneLink() override;
  GeoFigure* ParentAt(int32_t index) const override;

  // ---- added operation: a new centre conic on three points
  virtual GeoCentreConicFigure* CreateFromPoints(GeoPointFigure* centre, GeoPointFigure* first,
                                                 GeoPointFigure* second) const;

  GeoPointFigure* Point(int index) const;
  GeoRelation* Relation(int index) const;

 private:
  ShortRef points_[3];
  ShortRef relations_[6];
};

class GeoFocusConicFigure final : public GeoConicFigure {
 public:
  static constexpr uint32_t kType = 61;
  GeoFocusConicFigure() = default;
  // Modes: 0 ellipse and 1 hyperbola of the foci first and second through
  // third; 2 the parabola of the focus first and the directrix second.
  GeoFocusConicFigure(GeoPointFigure* first, GeoFigure* second, GeoPointFigure* third, int32_t mode);
  ~GeoFocusConicFigure() override;

  // The conic, the three parents, the three relations, the mode. Load
  // refuses with error 25 a mode outside 0 to 2, a first or third parent
  // that is no point, a second that is no point (modes 0, 1) or no
  // straight figure (mode 2), and a relation slot that holds no relation of
  // this figure.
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
  using GeoConicFigure::LinkToParents;
  // Mode 2: relations of the focus (type 60) and the directrix (62); else
  // of the two foci (60) and the point (49).
  void LinkToParents(GeoDocument* document) override;
  void CopyTransformed(GeoDocument* document, GeoFigure* t, int32_t flag) override;
  void Draw(GeoViewTransform& canvas) override;
  void PropagateSelection() override;
  bool HasParent(const GeoFigure* figure) const override;
  void ClearCloneLink() override;
  GeoFigure* ParentAt(int32_t index) const override;

  // ---- added operation: a new focus conic
  virtual GeoFocusConicFigure* CreateFromParents(GeoPointFigure* first, GeoFigure* second, GeoPointFigure* third,
                                                 int32_t mode) const;

  // Stores the relation as the third relation.
  void SetThirdRelation(GeoRelation* relation);
  // The conic from the parents' present positions.
  void Recompute();

  int32_t Mode() const { return mode_; }
  GeoFigure* Parent(int index) const;
  GeoRelation* Relation(int index) const;

 private:
  ShortRef parents_[3];
  ShortRef relations_[3];
  int32_t mode_ = 0;
};
