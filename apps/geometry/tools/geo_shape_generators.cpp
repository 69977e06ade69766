// The special-shape generators.
#include "apps/geometry/tools/geo_shape_generators.h"

#include <new>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_constraint_figures.h"
#include "apps/geometry/figures/geo_curve_figure.h"
#include "apps/geometry/figures/geo_figure.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"

namespace {

// Builds ready-made shapes in a geometry document, sized to a given rectangle. A command number
// selects a generator, whose corners are laid out in a 10 by 10 box. The base Create maps them to
// the rectangle, may snap them to the grid, and adds labelled points and then the segments between
// them. Shapes with constraints run that step first, because their equal-length marks and angles
// refer to the stored edges. The regular polygon has its own path: it turns a first vertex about a
// hidden centre and ties the points to a polygon record.
DecimalNumber FromText(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// The right angle as the angle constraint has always stored it.
const DecimalNumber& RightAngle() {
  // The text is parsed once, on the first call, and the same object is returned afterwards.
  static const DecimalNumber v = FromText("1.570796326794896619");
  return v;
}

// Coordinates are given as text so that they reach the decimal type without passing through binary
// floating point.
GeoPoint Pt(const char* x, const char* y) {
  GeoPoint p;
  p.SetXY(FromText(x), FromText(y));
  return p;
}

// A labelled point at p, added as a figure.
GeoFigure* LabelledPoint(GeoDocument* document, const GeoPoint& p, bool hidden) {
  GeoFigure* point = document->CreatePoint(p.x, p.y);
  if (!point) return nullptr;
  // The reference is held until AddFigure has returned. A hidden point takes no label, and the
  // caller gets the store's result, which may be null.
  const ShortRef keep(point);
  if (hidden) {
    point->SetAttributeBits(kGeoAttrVisible, false);
  } else {
    point->SetLabel(document->Labels().NextLabel(2));
  }
  return document->Store().AddFigure(point);
}

GeoFigure* AddSegment(GeoDocument* document, GeoFigure* a, GeoFigure* b) {
  // A missing end point gives a missing edge, which later steps find as null and skip.
  if (!a || !b) return nullptr;
  GeoFigure* s = document->CreateSegment(a, b);
  if (!s) return nullptr;
  const ShortRef keep(s);
  return document->Store().AddFigure(s);
}

// p on the nearest point of the grid of the given step.
GeoPoint Snapped(const GeoPoint& p, const DecimalNumber& step) {
  GeoPoint q;
  const DecimalNumber half = FromText("0.5");
  // Adding a half before the floor rounds to the nearest multiple: with step 0.5, 7.3 gives
  // floor(14.6 + 0.5) = 15 and so 7.5. A tie goes to the higher multiple.
  q.SetXY(DecFloor(p.x / step + half) * step, DecFloor(p.y / step + half) * step);
  return q;
}

// The constraint objects of the polygon record: the state word with bits
// 0x0034 cleared and 0x0008 set.
void AddPolygonTie(GeoDocument* document, GeoRelation* tie) {
  // Callers pass the result of a non-throwing new directly, so a failed allocation ends here.
  if (!tie) return;
  const ShortRef keep(tie);
  tie->SetStateBits(0x0034, false);
  tie->SetStateBits(0x0008, true);
  document->Store().AddObject(tie);
}

}  // namespace

// A count of zero or less gives empty vectors, and Edge and Vertex then return null for any index.
GeoShapeGenerator::GeoShapeGenerator(int32_t n) : n_(n), edges_(n > 0 ? n : 0), vertices_(n > 0 ? n : 0) {}

GeoFigure* GeoShapeGenerator::Edge(int32_t i) const { return i >= 0 && i < n_ ? edges_[i] : nullptr; }
GeoFigure* GeoShapeGenerator::Vertex(int32_t i) const { return i >= 0 && i < n_ ? vertices_[i] : nullptr; }

GeoTransform GeoShapeGenerator::MapRect(const GeoRect& rect) const {
  DecimalNumber xmin = rect.xmin, xmax = rect.xmax, ymin = rect.ymin, ymax = rect.ymax;
  if (KeepsAspect()) {
    const DecimalNumber w = xmax - xmin;
    const DecimalNumber h = ymax - ymin;
    const DecimalNumber half(2);
    // Shrinks the longer side equally at both ends to a centred square: a rectangle 6 wide and 10
    // high loses (10 - 6) / 2 = 2 at the bottom and 2 at the top.
    if (w < h) {
      ymin = ymin + (h - w) / half;
      ymax = ymax - (h - w) / half;
    } else {
      xmin = xmin + (w - h) / half;
      xmax = xmax - (w - h) / half;
    }
  }
  GeoPoint q1, q2;
  q1.SetXY(xmin, ymin);
  q2.SetXY(xmax, ymax);
  int32_t fail = 0;
  return GeoTransformBoxMap(Pt("0", "0"), Pt("10", "10"), q1, q2, &fail);
}

void GeoShapeGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  if (!document || n_ <= 0) return;
  std::vector<GeoPoint> unit(static_cast<size_t>(n_));
  UnitVertices(unit.data());
  const GeoTransform map = MapRect(rect);
  const DecimalNumber w = rect.xmax - rect.xmin;
  // Snapping needs a positive step below a quarter of the width. For a width of 10, a step of 2
  // snaps and 2.5 does not; a coarser grid could make corners fall together.
  const bool snap = document->GridOn() != 0 && document->GridStep() > DecimalNumber() &&
                    document->GridStep() < w / DecimalNumber(4);
  for (int32_t i = 0; i < n_; ++i) {
    GeoPoint p = map.ApplyToPoint(unit[i]);
    if (snap) p = Snapped(p, document->GridStep());
    vertices_[i] = LabelledPoint(document, p, false);
  }
  // The edges wait until all the vertices exist, since the last one closes the shape: with three
  // corners, edge 2 joins vertex 2 to vertex 0.
  for (int32_t i = 0; i < n_; ++i) edges_[i] = AddSegment(document, vertices_[i], vertices_[(i + 1) % n_]);
}

void GeoShapeGenerator::MarkEqual(GeoDocument* document, int32_t a, int32_t b) const {
  // An edge that could not be made is null, and the mark is then left out.
  if (Edge(a) && Edge(b)) document->Store().AddEqualLengthMark(Edge(a), Edge(b));
}

void GeoShapeGenerator::AddAngle(GeoDocument* document, int32_t a, int32_t b, const DecimalNumber& value) const {
  if (!Edge(a) || !Edge(b)) return;
  auto* angle = new (std::nothrow) GeoRelation33(Edge(a), Edge(b), value);
  if (!angle) return;
  const ShortRef keep(angle);
  document->Store().AddObject(angle);
}

// Takes vertices 0 and 2 as opposite corners and moves the other two to match: (0, 0) and (8, 6)
// put vertex 1 at (0, 6) and vertex 3 at (8, 0). Nothing moves unless all four are present as
// curves.
void GeoShapeGenerator::SquareUp() const {
  GeoFigure* v[4] = {Vertex(0), Vertex(1), Vertex(2), Vertex(3)};
  for (GeoFigure* f : v) {
    if (!f || !f->AsCurve()) return;
  }
  const GeoPoint p0 = v[0]->GetPosition();
  const GeoPoint p2 = v[2]->GetPosition();
  v[1]->AsCurve()->SetPointValue(p0.x, p2.y);
  v[3]->AsCurve()->SetPointValue(p2.x, p0.y);
}

// The result is null for a command without a case and also when allocation fails, so the caller
// must test it.
std::unique_ptr<GeoShapeGenerator> GeoShapeGenerator::Create(int32_t command) {
  GeoShapeGenerator* g = nullptr;
  switch (command) {
    case 2132: g = new (std::nothrow) GeoTriangleGenerator(); break;
    case 2131: g = new (std::nothrow) GeoIsoscelesGenerator(); break;
    case 2130: g = new (std::nothrow) GeoEquilateralGenerator(); break;
    case 2106: g = new (std::nothrow) GeoKiteGenerator(); break;
    case 2107: g = new (std::nothrow) GeoParallelogramGenerator(); break;
    case 2108: g = new (std::nothrow) GeoRectangleGenerator(); break;
    case 2109: g = new (std::nothrow) GeoRhombusGenerator(); break;
    case 2110: g = new (std::nothrow) GeoSquareGenerator(); break;
    case 2111: g = new (std::nothrow) GeoTrapezoidGenerator(); break;
    default: break;
  }
  return std::unique_ptr<GeoShapeGenerator>(g);
}

// ---- the nine shapes

void GeoTriangleGenerator::UnitVertices(GeoPoint* out) const {
  out[0] = Pt("0", "0"), out[1] = Pt("0", "10"), out[2] = Pt("10", "0");
}

void GeoIsoscelesGenerator::UnitVertices(GeoPoint* out) const {
  out[0] = Pt("0", "0"), out[1] = Pt("5", "10"), out[2] = Pt("10", "0");
}
void GeoIsoscelesGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  GeoShapeGenerator::Create(document, rect);
  // Edges 0 and 1 are the two legs that meet at the apex, vertex 1.
  if (document) MarkEqual(document, 0, 1);
}

void GeoEquilateralGenerator::UnitVertices(GeoPoint* out) const {
  // The height is 10 times half the square root of 3, to five decimals.
  out[0] = Pt("0", "0"), out[1] = Pt("5", "8.66025"), out[2] = Pt("10", "0");
}
void GeoEquilateralGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  GeoShapeGenerator::Create(document, rect);
  if (!document) return;
  // Two marks are enough for three sides, as edge 1 appears in both.
  MarkEqual(document, 0, 1);
  MarkEqual(document, 1, 2);
}

void GeoKiteGenerator::UnitVertices(GeoPoint* out) const {
  out[0] = Pt("5", "10"), out[1] = Pt("10", "7"), out[2] = Pt("5", "0"), out[3] = Pt("0", "7");
}
void GeoKiteGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  GeoShapeGenerator::Create(document, rect);
  if (!document) return;
  // Edges 0 and 3 meet at the top vertex and edges 1 and 2 at the bottom one, giving the two pairs
  // of neighbouring equal sides.
  MarkEqual(document, 0, 3);
  MarkEqual(document, 1, 2);
}

void GeoParallelogramGenerator::UnitVertices(GeoPoint* out) const {
  out[0] = Pt("0", "0"), out[1] = Pt("2", "10"), out[2] = Pt("10", "10"), out[3] = Pt("8", "0");
}
void GeoParallelogramGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  GeoShapeGenerator::Create(document, rect);
  if (!document) return;
  // The marks pair opposite sides: 0 with 2 and 1 with 3.
  MarkEqual(document, 0, 2);
  MarkEqual(document, 1, 3);
}

void GeoRectangleGenerator::UnitVertices(GeoPoint* out) const {
  out[0] = Pt("0", "0"), out[1] = Pt("0", "10"), out[2] = Pt("10", "10"), out[3] = Pt("10", "0");
}
void GeoRectangleGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  GeoShapeGenerator::Create(document, rect);
  if (!document) return;
  // The corners are lined up before the marks and the angle are added, so the constraints start
  // from a figure whose sides are parallel to the axes.
  SquareUp();
  MarkEqual(document, 0, 2);
  MarkEqual(document, 1, 3);
  // Edges 0 and 3 meet at vertex 0. With opposite sides equal, one right angle settles the other
  // three.
  AddAngle(document, 0, 3, RightAngle());
}

void GeoRhombusGenerator::UnitVertices(GeoPoint* out) const {
  out[0] = Pt("0", "5"), out[1] = Pt("5", "10"), out[2] = Pt("10", "5"), out[3] = Pt("5", "0");
}
void GeoRhombusGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  GeoShapeGenerator::Create(document, rect);
  if (!document) return;
  // Three links chain all four sides together.
  MarkEqual(document, 0, 1);
  MarkEqual(document, 1, 2);
  MarkEqual(document, 2, 3);
}

void GeoSquareGenerator::UnitVertices(GeoPoint* out) const {
  out[0] = Pt("0", "0"), out[1] = Pt("0", "10"), out[2] = Pt("10", "10"), out[3] = Pt("10", "0");
}
void GeoSquareGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  GeoShapeGenerator::Create(document, rect);
  if (!document) return;
  SquareUp();
  MarkEqual(document, 0, 1);
  MarkEqual(document, 1, 2);
  MarkEqual(document, 2, 3);
  // Edges 0 and 1 meet at vertex 1; four equal sides and one right angle make the square.
  AddAngle(document, 0, 1, RightAngle());
}

void GeoTrapezoidGenerator::UnitVertices(GeoPoint* out) const {
  out[0] = Pt("0", "0"), out[1] = Pt("2", "10"), out[2] = Pt("7", "10"), out[3] = Pt("10", "0");
}
void GeoTrapezoidGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  GeoShapeGenerator::Create(document, rect);
  // Edges 1 and 3 are the top and bottom, parallel in the unit layout; the angle value passed for
  // them is a default-constructed number.
  if (document) AddAngle(document, 1, 3, DecimalNumber());
}

// ---- the regular polygon

GeoFigure* GeoRegularPolygonGenerator::Vertex(int32_t i) const {
  // The limit is the vector's own size, and negative indexes are refused before the cast to size_t
  // could turn them into large ones.
  return i >= 0 && static_cast<size_t>(i) < vertices_.size() ? vertices_[i] : nullptr;
}

void GeoRegularPolygonGenerator::Create(GeoDocument* document, const GeoRect& rect) {
  if (!document || n_ < 3) return;
  vertices_.assign(static_cast<size_t>(n_), nullptr);
  GeoPoint q1, q2;
  q1.SetXY(rect.xmin, rect.ymin);
  q2.SetXY(rect.xmax, rect.ymax);
  int32_t fail = 0;
  const GeoTransform map = GeoTransformBoxMap(Pt("0", "0"), Pt("10", "10"), q1, q2, &fail);
  const GeoPoint c = map.ApplyToPoint(Pt("5", "5"));
  // The first vertex lies straight above the centre, 4 units up in the 10-unit box. The rectangle
  // is mapped as given, without MapRect, so the radius follows its height.
  const GeoPoint v0 = map.ApplyToPoint(Pt("5", "9"));
  centre_ = LabelledPoint(document, c, true);
  vertices_[0] = LabelledPoint(document, v0, false);
  auto* centre = dynamic_cast<GeoPointFigure*>(centre_);
  auto* first = dynamic_cast<GeoPointFigure*>(vertices_[0]);
  if (!centre || !first) return;
  if (auto* circle = new (std::nothrow) GeoCircleFigure(centre, first)) {
    const ShortRef keep(circle);
    // The circle through the first vertex is stored but not shown. If its allocation fails, the
    // polygon is still built.
    circle->SetAttributeBits(kGeoAttrVisible, false);
    document->Store().AddFigure(circle);
  }
  auto* polygon = new (std::nothrow) GeoPairConstraint(centre_, vertices_[0], n_);
  if (!polygon) return;
  // This reference lasts to the end of the method, because the ties made in the loop still use the
  // polygon.
  const ShortRef keepPolygon(polygon);
  polygon_ = document->Store().AddFigure(polygon);
  AddPolygonTie(document, new (std::nothrow) GeoRelation56(polygon, vertices_[0], 0));
  AddPolygonTie(document, new (std::nothrow) GeoRelation55(polygon, centre_));
  // Clockwise, as the vertex records count: vertex k is the first turned by
  // -2 pi k / n.
  const DecimalNumber step = (FromText("6.28318530717958") / DecimalNumber(n_)).UnaryMinus();
  const GeoTransform turn = GeoTransformRotationAbout(step, c);
  GeoPoint p = v0;
  for (int32_t i = 1; i < n_; ++i) {
    // Each vertex is turned from the computed position of the one before, not from a stored
    // figure.
    p = turn.ApplyToPoint(p);
    vertices_[i] = LabelledPoint(document, p, false);
    AddSegment(document, vertices_[i - 1], vertices_[i]);
    AddPolygonTie(document, new (std::nothrow) GeoRelation56(polygon, vertices_[i], i));
  }
  // The loop joins neighbours as they appear; this adds the closing side, from the last vertex
  // back to the first.
  AddSegment(document, vertices_[n_ - 1], vertices_[0]);
}
