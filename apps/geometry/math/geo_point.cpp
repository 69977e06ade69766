// GeoPoint, its free operations, GeoPointPair's setters and GeoCircle's setters.
#include "apps/geometry/math/geo_point.h"

#include "apps/geometry/math/geo_arith.h"
#include "ui/data_stream.h"

using namespace geo;

// Provides a pair of decimals used both as a position and as a direction, and fills point pairs
// and circles from such pairs. The free operations return new points, while the compound operators
// and MakeUnit change the object itself. Unit and UnitNormal work on a copy and rely on MakeUnit,
// including its fallback for very short vectors. Save and Load must keep the same order, x before
// y.
void GeoPoint::SetXY(const DecimalNumber& px, const DecimalNumber& py) {
  x = px;
  y = py;
}

void GeoPoint::Clear() {
  x.Clear();
  y.Clear();
}

void GeoPoint::CopyRaw(const GeoPoint& other) { *this = other; }
void GeoPoint::Assign(const GeoPoint& other) { SetXY(other.x, other.y); }

DecimalNumber GeoPoint::Component(int index) const {
  if (index == 0) return x;
  if (index == 1) return y;
  return DecimalNumber();
}

bool GeoPoint::IsFinite() const {
  return BcdClassify(&x) == kDecimalFinite && BcdClassify(&y) == kDecimalFinite;
}

// Looks at what remains above the floor, so negative numbers work too: -3 leaves 0 and passes,
// -2.5 leaves 0.5 and fails.
bool GeoPoint::IsIntegral() const { return NearZero(x - DecFloor(x)) && NearZero(y - DecFloor(y)); }

void GeoPoint::NormalizeNumbers() {
  x.Normalize();
  y.Normalize();
}

DecimalNumber GeoPoint::Length() const { return DecSqrtSafe(Mul(x, x) + Mul(y, y)); }

DecimalNumber GeoPoint::LengthOrZero() const {
  const DecimalNumber length = DecSqrt(DecSquare(x) + DecSquare(y));
  // A root that does not come out finite is replaced by zero, so the caller always gets a finite
  // number.
  return BcdClassify(&length) == kDecimalFinite ? length : DecimalNumber();
}

DecimalNumber GeoPoint::MaxAbs() const {
  const DecimalNumber ax = Abs(x), ay = Abs(y);
  return ay > ax ? ay : ax;
}

bool GeoPoint::AbsXBelowAbsY() const { return Abs(x) < Abs(y); }
bool GeoPoint::AbsXAboveAbsY() const { return Abs(x) > Abs(y); }

GeoPoint GeoPoint::Negated() const {
  GeoPoint p;
  p.SetXY(Neg(x), Neg(y));
  return p;
}

// The vector (3, 4) has length 5 and is scaled by 0.2 to (0.6, 0.8).
void GeoPoint::MakeUnit() {
  const DecimalNumber length = Length();
  if (length > Tol()) {
    const DecimalNumber r = Div(One(), length);
    x = Mul(x, r);
    y = Mul(y, r);
  } else {
    // A vector without a usable direction becomes (1, 0), so callers always get a unit vector.
    // GeoVector3::MakeUnit differs: it leaves a short vector unchanged.
    SetXY(One(), Zero());
  }
}

GeoPoint GeoPoint::Unit() const {
  GeoPoint p = *this;
  p.MakeUnit();
  return p;
}

GeoPoint GeoPoint::UnitNormal() const {
  GeoPoint p;
  // (-y, x) is the vector turned a quarter counter-clockwise: (3, 4) ends as (-0.8, 0.6). A zero
  // vector ends as (1, 0) through MakeUnit.
  p.SetXY(Neg(y), x);
  p.MakeUnit();
  return p;
}

// There is no fallback direction as in MakeUnit: a length of zero goes to Div as the divisor, so
// the vector must not be zero.
void GeoPoint::DivideByLength() {
  const DecimalNumber length = LengthOrZero();
  x = Div(x, length);
  y = Div(y, length);
}

// Answers 1 and not the point, so the result cannot be chained like a built-in +=. The other two
// compound operators do the same.
int GeoPoint::operator+=(const GeoPoint& other) {
  x += other.x;
  y += other.y;
  return 1;
}

int GeoPoint::operator-=(const GeoPoint& other) {
  x -= other.x;
  y -= other.y;
  return 1;
}

int GeoPoint::operator*=(const DecimalNumber& s) {
  x = Mul(x, s);
  y = Mul(y, s);
  return 1;
}

// Both coordinates are rounded, so the text is not a substitute for Save when the exact numbers
// are needed.
MbString GeoPoint::ToText() const {
  MbString text("(");
  text.Append(x.ToRoundedText(4));
  text.AppendCStr(",");
  text.Append(y.ToRoundedText(4));
  text.AppendCStr(")");
  return text;
}

void GeoPoint::Save(DataStream& stream) const {
  stream.WriteNumber(x);
  stream.WriteNumber(y);
}

void GeoPoint::Load(DataStream& stream) {
  stream.ReadNumber(&x);
  stream.ReadNumber(&y);
  // Clears both coordinates together, so a stream that ends between x and y does not leave a
  // half-read point.
  if (stream.Failed()) Clear();
}

GeoPoint GeoPointAdd(const GeoPoint& a, const GeoPoint& b) {
  GeoPoint p;
  p.SetXY(a.x + b.x, a.y + b.y);
  return p;
}

GeoPoint GeoPointSubtract(const GeoPoint& a, const GeoPoint& b) {
  GeoPoint p;
  p.SetXY(a.x - b.x, a.y - b.y);
  return p;
}

GeoPoint GeoPointScale(const GeoPoint& p, const DecimalNumber& s) {
  GeoPoint q;
  q.SetXY(Mul(s, p.x), Mul(s, p.y));
  return q;
}

GeoPoint GeoScalePoint(const DecimalNumber& s, const GeoPoint& p) { return GeoPointScale(p, s); }

DecimalNumber GeoPointDot(const GeoPoint& a, const GeoPoint& b) { return Mul(a.x, b.x) + Mul(a.y, b.y); }

// Positive when b lies counter-clockwise from a: (1, 0) and (0, 1) give 1. Parallel vectors give
// 0, and swapping the arguments flips the sign.
DecimalNumber GeoPointCross(const GeoPoint& a, const GeoPoint& b) { return Mul(a.x, b.y) - Mul(a.y, b.x); }

// Adds no tolerance of its own; to accept points that are merely close, compare GeoPointDistance
// with a bound.
bool GeoPointEqual(const GeoPoint& a, const GeoPoint& b) { return !(a.x != b.x) && !(a.y != b.y); }

DecimalNumber GeoPointDistance(const GeoPoint& p, const GeoPoint& q) { return GeoPointSubtract(q, p).Length(); }

GeoPoint GeoPointMidpoint(const GeoPoint& a, const GeoPoint& b) { return GeoPointScale(GeoPointAdd(a, b), Half()); }

void GeoPointPair::Set(const DecimalNumber& x1, const DecimalNumber& y1, const DecimalNumber& x2,
                       const DecimalNumber& y2) {
  first.SetXY(x1, y1);
  second.SetXY(x2, y2);
}

void GeoPointPair::FromPoints(const GeoPoint& a, const GeoPoint& b) {
  first = a;
  second = b;
}

GeoCircle::GeoCircle() : radius(1) { centre.Clear(); }

void GeoCircle::Set(const DecimalNumber& x, const DecimalNumber& y, const DecimalNumber& r) {
  centre.SetXY(x, y);
  radius = r;
}

// The radius is stored without a check of its sign; ToText and PowerVector use only its square.
void GeoCircle::Set(const GeoPoint& c, const DecimalNumber& r) {
  centre = c;
  radius = r;
}
