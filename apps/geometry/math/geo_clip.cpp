// Segment clipping with region codes: each edge of the rectangle visited once,
// in the order left, right, lower, upper, on decimal numbers.
#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_rect.h"

using namespace geo;

namespace {

constexpr uint8_t kLeft = 8;
constexpr uint8_t kRight = 4;
constexpr uint8_t kBelow = 2;
constexpr uint8_t kAbove = 1;
constexpr int kPasses = 5;
// The edge of each pass: left, right, lower, upper.
constexpr uint8_t kEdgeBits[4] = {kLeft, kRight, kBelow, kAbove};

bool IsFiniteNumber(const DecimalNumber& a) { return BcdClassify(&a) == kDecimalFinite; }

// Moves the end (u, v) of the segment to the line u = e, the other end being
// (uo, vo): v follows by interpolation when the ends are apart along u, else
// only u is set. Serves both edge directions with the coordinates swapped.
void MoveOntoEdge(DecimalNumber* u, DecimalNumber* v, const DecimalNumber& uo, const DecimalNumber& vo,
                  const DecimalNumber& e) {
  const DecimalNumber d = Abs(uo - *u);
  if (IsFiniteNumber(d) && d > Tol()) *v = *v + Div(Mul(vo - *v, e - *u), uo - *u);
  *u = e;
}

}  // namespace

uint8_t GeoPointPair::Outcode(const DecimalNumber& x, const DecimalNumber& y, const GeoRect& rect) {
  uint8_t code = 0;
  if (x < rect.xmin - Tol()) code |= kLeft;
  if (x > rect.xmax + Tol()) code |= kRight;
  if (y < rect.ymin - Tol()) code |= kBelow;
  if (y > rect.ymax + Tol()) code |= kAbove;
  return code;
}

GeoPointPair GeoPointPair::ClipToRect(GeoPointPair* out, const GeoRect& rect, int32_t* visible) const {
  DecimalNumber x1 = first.x, y1 = first.y, x2 = second.x, y2 = second.y;
  *visible = 0;
  if (!IsFiniteNumber(x1) || !IsFiniteNumber(y1) || !IsFiniteNumber(x2) || !IsFiniteNumber(y2)) {
    *out = *this;
    return *out;
  }
  uint8_t c1 = Outcode(x1, y1, rect), c2 = Outcode(x2, y2, rect);
  bool accepted = false;
  for (int pass = 0; pass < kPasses; ++pass) {
    if ((c1 & c2) != 0) break;
    if (c1 == 0 && c2 == 0) {
      accepted = true;
      break;
    }
    if (pass == kPasses - 1) break;  // the last pass only tests
    const uint8_t bit = kEdgeBits[pass];
    const bool vertical = pass < 2;
    const DecimalNumber& e = pass == 0 ? rect.xmin : pass == 1 ? rect.xmax : pass == 2 ? rect.ymin : rect.ymax;
    auto move = [&](DecimalNumber* x, DecimalNumber* y, const DecimalNumber& xo, const DecimalNumber& yo) {
      if (vertical) MoveOntoEdge(x, y, xo, yo, e);
      else MoveOntoEdge(y, x, yo, xo, e);
    };
    if (c1 & bit) {
      move(&x1, &y1, x2, y2);
      c1 = Outcode(x1, y1, rect);
    } else if (c2 & bit) {
      move(&x2, &y2, x1, y1);
      c2 = Outcode(x2, y2, rect);
    }
  }
  *visible = accepted ? 1 : 0;
  out->Set(x1, y1, x2, y2);
  return *out;
}
