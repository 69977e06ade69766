// Figures from typed expressions: the classification of the text and the
// figure of each kind.
#include "apps/geometry/figures/geo_shape_from_text.h"

#include <new>
#include <vector>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_conic_figures.h"
#include "apps/geometry/figures/geo_graph_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_conic.h"
#include "apps/geometry/math/geo_line.h"
#include "cas/core/expr_handle.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/expr_node.h"
#include "numtext/decimal_value.h"

namespace {

// The test a number from the record must pass before it goes into a figure. A failure refuses the
// figure, except in a column list, where the failing coordinate is replaced by zero.
bool Usable(const DecimalNumber& x) { return x.IsBelowLimit(); }

// The count has to match what the kind stores: 2 for a point, 3 for a line, 6 for a conic.
bool UsableValues(const CurveRecord& r, int count) {
  for (int i = 0; i < count; ++i)
    if (!Usable(CurveValue(r, i))) return false;
  return true;
}

// Callers check first that CurveTree(r, i) is not null.
ExprHandle TreeHandle(const CurveRecord& r, int i) {
  return ExprHandle(static_cast<const CasHeapTree*>(CurveTree(r, i)));
}

GeoRange Range(const DecimalNumber& a, const DecimalNumber& b) {
  GeoRange range;
  range.Set(a, b);
  return range;
}

// A figure the caller refuses goes at once.
GeoFigure* KeepIfGraphable(GeoGraphFigure* f) {
  // Null means the allocation failed, and it passes on to the caller as null.
  if (!f) return nullptr;
  if (f->IsDefinitionValid()) return f;
  // Taking and dropping the only reference disposes of the figure, which nothing else holds yet.
  const ShortRef drop(f);
  return nullptr;
}

// Reads the values as k0 x² + k1 y² + k2 xy + k3 x + k4 y + k5 = 0 and picks the simplest figure:
// a line when the three quadratic terms vanish, a circle when xy is absent and the squares have
// equal coefficients, a general conic otherwise.
GeoFigure* MakeConic(const CurveRecord& r) {
  DecimalNumber k[6];
  for (int i = 0; i < 6; ++i) k[i] = CurveValue(r, i);
  if (DecIsNearZero(k[0]) && DecIsNearZero(k[1]) && DecIsNearZero(k[2])) {
    const DecimalNumber n = geo::Mul(k[3], k[3]) + geo::Mul(k[4], k[4]);
    if (!DecIsNearZero(n)) {
      // Scales the normal (k3, k4) to length 1 and the constant with it: 3x + 4y + 10 has n = 25
      // and s = 0.2, so the line becomes 0.6x + 0.8y + 2.
      const DecimalNumber s = DecDivideSafe(DecimalNumber(1), DecSqrtSafe(n));
      for (int i = 3; i < 6; ++i) k[i] = geo::Mul(k[i], s);
    }
    return new (std::nothrow) GeoLineFigure(k[3], k[4], k[5]);
  }
  const DecimalNumber half = geo::FromText("0.5");
  if (DecIsNearZero(k[2]) && DecIsNearZero(k[0] - k[1])) {
    // The three divisions below need a k0 that is not near zero.
    if (DecIsNearZero(k[0])) return nullptr;
    // Completing the square: x² + y² - 4x - 6y - 3 = 0 gives g = -4, f = -6, c = -3, hence the
    // centre (2, 3), r2 = 4 + 9 + 3 = 16 and the radius 4.
    const DecimalNumber g = DecDivideSafe(k[3], k[0]);
    const DecimalNumber f = DecDivideSafe(k[4], k[0]);
    const DecimalNumber c = DecDivideSafe(k[5], k[0]);
    const DecimalNumber x0 = geo::Mul(half, g).UnaryMinus();
    const DecimalNumber y0 = geo::Mul(half, f).UnaryMinus();
    const DecimalNumber r2 = geo::Mul(x0, x0) + geo::Mul(y0, y0) - c;
    if (!(r2 > geo::FromText("1\xE4\x04-10"))) return nullptr;
    GeoPoint centre;
    centre.SetXY(x0, y0);
    return new (std::nothrow) GeoFreeCircleFigure(centre, DecSqrtSafe(r2));
  }
  // The mixed and linear coefficients go in halved, as they stand in a conic's symmetric matrix:
  // 6xy is passed as 3.
  const GeoConic conic =
      GeoConic::FromCoefficients(k[0], k[1], geo::Mul(half, k[2]), geo::Mul(half, k[3]), geo::Mul(half, k[4]), k[5]);
  if (conic.kind == 4) return nullptr;
  return new (std::nothrow) GeoConicFigure(conic);
}

}  // namespace

// The text becomes a heap handle, then a tree, then a record, and each step runs only if the one
// before it succeeded. Only the record outlives the constructor.
GeoShapeSpec::GeoShapeSpec(const MbString& text, uint8_t option, uint8_t equationOnly) {
  // Parsed, not evaluated: the analysis evaluates the expression itself once
  // x, y, t, r and theta have their reserved names, so stored values under
  // those names play no part.
  int code = 0;
  const ExprHandle handle(text, &code, 0, 0, 0);
  if (code != 0 || !handle.IsValid()) return;
  ExprNode* tree = nullptr;
  if (CasGuarded([&] { tree = CasTreeFromHeap(handle.GetTree()); }) == 0 && tree) {
    // Without catch levels of ours the analysis ends by releasing engine
    // memory, the copy of the tree with it.
    record_ = CasAnalyseCurveEquation(tree, option, equationOnly);
  }
  // Reached whether or not the copy succeeded, so a copy that broke off is cleaned up as well.
  CasMemoryReset();
}

// Copying is deleted in the class, so two specs cannot free the same trees.
GeoShapeSpec::~GeoShapeSpec() { CurveFreeHeapTrees(&record_); }

GeoFigure* GeoShapeSpec::MakeFigure() const {
  const CurveRecord& r = record_;
  switch (r.kind) {
    case kCurveLine: {
      if (!UsableValues(r, 3)) return nullptr;
      GeoLine line;
      GeoPoint n;
      n.SetXY(CurveValue(r, 0), CurveValue(r, 1));
      line.Set(n, CurveValue(r, 2));
      line.Normalize();
      // The coefficients are read back from the normalized line, not from the record.
      return new (std::nothrow) GeoLineFigure(line.n.x, line.n.y, line.c);
    }
    case kCurvePoint: {
      if (!UsableValues(r, 2)) return nullptr;
      GeoPoint p;
      p.SetXY(CurveValue(r, 0), CurveValue(r, 1));
      auto* point = new (std::nothrow) GeoPointFigure(p);
      // Clears bits 0x4000 and 0x1000, sets 0x2000 and keeps the rest: 0x5001 becomes 0x2001.
      if (point) point->SetAttributes(static_cast<uint16_t>((point->Attributes() & ~0x5000) | 0x2000));
      return point;
    }
    case kCurveConic:
      if (!UsableValues(r, 6)) return nullptr;
      return MakeConic(r);
    case kCurveFunction:
      if (!CurveTree(r, 0)) return nullptr;
      return KeepIfGraphable(new (std::nothrow) GeoFunctionFigure(TreeHandle(r, 0)));
    case kCurvePolar:
      if (!CurveTree(r, 0)) return nullptr;
      // The angle starts with one full turn, 0 to 2 pi.
      return KeepIfGraphable(new (std::nothrow) GeoPolarFigure(
          TreeHandle(r, 0), Range(DecimalNumber(), geo::FromText("6.28318530717958"))));
    case kCurveParametric:
      if (!CurveTree(r, 0) || !CurveTree(r, 1)) return nullptr;
      return KeepIfGraphable(new (std::nothrow) GeoParametricFigure(TreeHandle(r, 0), TreeHandle(r, 1),
                                                                    Range(DecimalNumber(), DecimalNumber(1))));
    // Matrix rows and columns end here too, because AddFigures builds those itself.
    default:
      return nullptr;
  }
}

bool GeoShapeSpec::AddFigures(GeoDocument* document) const {
  if (!document) return false;
  const CurveRecord& r = record_;
  if (r.kind == kCurveRowPoints) {
    const int n = CurveMatrixRows(r);
    if (n <= 0) return false;
    // All points are collected and checked before any figure is made, so one bad row leaves the
    // document unchanged.
    std::vector<GeoPoint> points;
    for (int i = 0; i < n; ++i) {
      const CurveRecord row = CurveMatrixRowPoint(r, i);
      if (row.kind == kCurveNone || !UsableValues(row, 2)) return false;
      GeoPoint p;
      p.SetXY(CurveValue(row, 0), CurveValue(row, 1));
      points.push_back(p);
    }
    GeoPointFigure* first = nullptr;
    GeoPointFigure* previous = nullptr;
    // Each segment follows both of its end points into the store. Rows P0, P1, P2 give the
    // segments P0P1 and P1P2 here, and P2P0 after the loop closes the polygon.
    for (const GeoPoint& p : points) {
      auto* point = new (std::nothrow) GeoPointFigure(p);
      if (!point || !document->Store().AddFigure(point)) return true;
      if (previous) document->Store().AddFigure(new (std::nothrow) GeoSegmentFigure(previous, point));
      if (!first) first = point;
      previous = point;
    }
    document->Store().AddFigure(new (std::nothrow) GeoSegmentFigure(previous, first));
    return true;
  }
  if (r.kind == kCurveColumnPoints) {
    const int n = CurveMatrixColumns(r);
    // Unlike the rows, zero columns are accepted and give a list to which nothing is appended.
    if (n < 0) return false;
    auto* list = new (std::nothrow) GeoTraceLocus(n);
    if (!list || !document->Store().AddFigure(list)) return false;
    for (int i = 0; i < n; ++i) {
      const CurveRecord column = CurveMatrixColumnPoint(r, i);
      DecimalNumber x = CurveValue(column, 0);
      DecimalNumber y = CurveValue(column, 1);
      // An unusable coordinate is zeroed on its own instead of dropping the column, so later
      // points keep their index: a bad x beside y = 5 gives (0, 5).
      if (column.kind == kCurveNone || !Usable(x)) x = DecimalNumber();
      if (column.kind == kCurveNone || !Usable(y)) y = DecimalNumber();
      list->AppendPoint(x, y);
    }
    return true;
  }
  GeoFigure* f = MakeFigure();
  if (!f) return false;
  return document->Store().AddFigure(f) != nullptr;
}
