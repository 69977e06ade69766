// GeoPolygonFigure (type code 8): the shaded region over corner points, with
// arcs as curved sides; its outline, drawing, area, perimeter,
// self-intersection, and its making from a selection of points or sides.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_figure_list.h"

class GeoArcFigure;
class GeoPointFigure;

class GeoPolygonFigure final : public GeoFigure {
 public:
  static constexpr uint32_t kType = 8;
  GeoPolygonFigure() = default;

  // The common record, the vertex count and references, the side count and
  // references. Load reads the sides only from version 3 on; it refuses
  // with error 25 a count that is negative or beyond what the bytes left
  // can hold, a vertex that is no point and a side that is no arc. Two
  // vertices and two sides with no side from the second to the first make
  // side mode 1.
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  uint32_t TypeCode() const override { return kType; }
  bool IsSelected() const override { return false; }
  int32_t ConstraintCode() const override { return 14; }
  void PropagateDeleteMark() override;
  void PropagateCopyMark() override;
  void KeepParents() override;
  GeoFigure* CloneInto(GeoFigureList& list) override;
  bool CreateDragger(ConstraintRecord** out, bool make) override;
  bool GetBounds(GeoRect& rect, int32_t flag) const override;
  // The filled outline in mode 2; nothing when a corner is hidden or
  // undefined.
  void Draw(GeoViewTransform& canvas) override;
  int32_t HitTest(const GeoRect& /*hitRect*/, int32_t /*flag*/) const override { return 0; }
  void DrawMark(GeoViewTransform& /*canvas*/, int32_t /*mode*/) override {}
  GeoFigure* ParentAt(int32_t index) const override;

  // ---- building
  void AddVertex(GeoPointFigure* point);
  void AddSide(GeoArcFigure* arc);
  void SetSideMode(int32_t mode) { sideMode_ = mode; }
  int32_t SideMode() const { return sideMode_; }
  std::vector<GeoPointFigure*> Vertices() const;
  std::vector<GeoArcFigure*> Sides() const;

  // The same count of vertices and each of this polygon's among the other's.
  bool HasSameVertices(const GeoPolygonFigure* other) const;
  // The outline: mode 0 the corners, 1 with the middles of the arc sides, 2
  // with the arcs' samples; closed with the first point again.
  int32_t OutlineCount(int32_t mode, const GeoViewTransform* canvas) const;
  void Outline(GeoPoint* points, int32_t n, int32_t mode, const GeoViewTransform* canvas) const;
  // The arc side from a to b, or (with more than two corners) from b to a.
  GeoArcFigure* FindSide(const GeoFigure* a, const GeoFigure* b) const;
  DecimalNumber Area() const;
  DecimalNumber Perimeter() const;
  bool IsSelfIntersecting() const;

  // New polygons from the selected figures of list (null when they
  // describe no region); the caller takes the new figure.
  static GeoPolygonFigure* CreateFromPoints(GeoFigureList& list);
  static GeoPolygonFigure* CreateFromSides(GeoFigureList& list);
  static GeoPolygonFigure* CreateFromSelection(GeoFigureList& list);

 private:
  bool CornersShown() const;

  GeoFigureList vertices_;
  GeoFigureList sides_;
  int32_t sideMode_ = 0;
};
