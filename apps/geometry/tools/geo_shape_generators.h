// The special shapes: generators that build a ready-made polygon (points,
// segments and the constraints that keep its kind) inside a rectangle of
// the document, from its vertices in a 10 x 10 unit square; and the
// regular n-gon, built by rotation about its centre.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "apps/geometry/math/geo_point.h"
#include "apps/geometry/math/geo_rect.h"
#include "apps/geometry/math/geo_transform.h"

class GeoDocument;
class GeoFigure;

class GeoShapeGenerator {
 public:
  explicit GeoShapeGenerator(int32_t n);
  virtual ~GeoShapeGenerator() = default;
  GeoShapeGenerator(const GeoShapeGenerator&) = delete;
  GeoShapeGenerator& operator=(const GeoShapeGenerator&) = delete;

  // The labelled points at the mapped vertices (on the grid when the
  // document's grid is on and finer than a quarter of the width), one
  // segment per edge; subclasses add their constraints.
  virtual void Create(GeoDocument* document, const GeoRect& rect);
  // True when the unit square maps to the largest centred square of the
  // rectangle.
  virtual bool KeepsAspect() const { return false; }
  // The n vertices in the unit square, x to the right, y upwards, 0 to 10.
  virtual void UnitVertices(GeoPoint* out) const = 0;

  // The map of the unit square onto the rectangle (its centred square when
  // KeepsAspect).
  GeoTransform MapRect(const GeoRect& rect) const;
  int32_t Count() const { return n_; }
  // Of the last run: edge i joins vertex i and i + 1 (the last closes).
  GeoFigure* Edge(int32_t i) const;
  GeoFigure* Vertex(int32_t i) const;

  // The generators of the Special Shape commands, by command id (2106 to
  // 2111, 2130 to 2132); null for any other.
  static std::unique_ptr<GeoShapeGenerator> Create(int32_t command);

 protected:
  // An equal-length mark between edges a and b.
  void MarkEqual(GeoDocument* document, int32_t a, int32_t b) const;
  // The two-line angle constraint between edges a and b.
  void AddAngle(GeoDocument* document, int32_t a, int32_t b, const DecimalNumber& value) const;
  // Vertices 1 and 3 moved to complete the exact axis-parallel rectangle of
  // vertices 0 and 2.
  void SquareUp() const;

 private:
  int32_t n_;
  std::vector<GeoFigure*> edges_;
  std::vector<GeoFigure*> vertices_;
};

class GeoTriangleGenerator final : public GeoShapeGenerator {
 public:
  GeoTriangleGenerator() : GeoShapeGenerator(3) {}
  void UnitVertices(GeoPoint* out) const override;
};

class GeoIsoscelesGenerator final : public GeoShapeGenerator {
 public:
  GeoIsoscelesGenerator() : GeoShapeGenerator(3) {}
  void Create(GeoDocument* document, const GeoRect& rect) override;
  void UnitVertices(GeoPoint* out) const override;
};

class GeoEquilateralGenerator final : public GeoShapeGenerator {
 public:
  GeoEquilateralGenerator() : GeoShapeGenerator(3) {}
  void Create(GeoDocument* document, const GeoRect& rect) override;
  bool KeepsAspect() const override { return true; }
  void UnitVertices(GeoPoint* out) const override;
};

class GeoKiteGenerator final : public GeoShapeGenerator {
 public:
  GeoKiteGenerator() : GeoShapeGenerator(4) {}
  void Create(GeoDocument* document, const GeoRect& rect) override;
  void UnitVertices(GeoPoint* out) const override;
};

class GeoParallelogramGenerator final : public GeoShapeGenerator {
 public:
  GeoParallelogramGenerator() : GeoShapeGenerator(4) {}
  void Create(GeoDocument* document, const GeoRect& rect) override;
  void UnitVertices(GeoPoint* out) const override;
};

class GeoRectangleGenerator final : public GeoShapeGenerator {
 public:
  GeoRectangleGenerator() : GeoShapeGenerator(4) {}
  void Create(GeoDocument* document, const GeoRect& rect) override;
  void UnitVertices(GeoPoint* out) const override;
};

class GeoRhombusGenerator final : public GeoShapeGenerator {
 public:
  GeoRhombusGenerator() : GeoShapeGenerator(4) {}
  void Create(GeoDocument* document, const GeoRect& rect) override;
  void UnitVertices(GeoPoint* out) const override;
};

class GeoSquareGenerator final : public GeoShapeGenerator {
 public:
  GeoSquareGenerator() : GeoShapeGenerator(4) {}
  void Create(GeoDocument* document, const GeoRect& rect) override;
  bool KeepsAspect() const override { return true; }
  void UnitVertices(GeoPoint* out) const override;
};

class GeoTrapezoidGenerator final : public GeoShapeGenerator {
 public:
  GeoTrapezoidGenerator() : GeoShapeGenerator(4) {}
  void Create(GeoDocument* document, const GeoRect& rect) override;
  void UnitVertices(GeoPoint* out) const override;
};

// The regular n-gon (3 to 20 sides): a hidden centre, the first vertex 4
// units above it (both mapped stretched), a hidden circumcircle, the
// regular-polygon record with its centre and vertex constraints, and the
// other vertices by rotation in model coordinates, clockwise as the vertex
// records number them, so the polygon is regular in any rectangle.
class GeoRegularPolygonGenerator final {
 public:
  explicit GeoRegularPolygonGenerator(int32_t n) : n_(n) {}
  // Nothing for fewer than 3 sides.
  void Create(GeoDocument* document, const GeoRect& rect);
  bool KeepsAspect() const { return false; }
  int32_t Count() const { return n_; }
  // Of the last run: the centre, the polygon record, vertex i.
  GeoFigure* Centre() const { return centre_; }
  GeoFigure* Polygon() const { return polygon_; }
  GeoFigure* Vertex(int32_t i) const;

 private:
  int32_t n_;
  GeoFigure* centre_ = nullptr;
  GeoFigure* polygon_ = nullptr;
  std::vector<GeoFigure*> vertices_;
};
