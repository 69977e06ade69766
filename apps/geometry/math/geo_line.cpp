// GeoLine: normal form, normalising, equation texts, and the clipping of a
// line to a rectangle.
#include "apps/geometry/math/geo_line.h"

#include "apps/geometry/math/geo_arith.h"
#include "apps/geometry/math/geo_rect.h"

using namespace geo;

namespace {

const char kDot[] = "\xEE\x92";

// Appends the sign and 4-digit magnitude of one equation term unless its
// text is "0"; answers whether it was written. The sign "+" is written only
// when plus is set.
bool AppendTerm(MbString* text, const DecimalNumber& value, bool plus, const char* variable) {
  int negative = 0;
  const MbString digits = value.ToRoundedTextAbs(&negative, 4);
  if (MbEqualCStr(digits, "0")) return false;
  if (negative) text->AppendCStr("-");
  else if (plus) text->AppendCStr("+");
  text->Append(digits);
  if (variable) {
    text->AppendCStr(kDot);
    text->AppendCStr(variable);
  }
  return true;
}

}  // namespace

GeoLine::GeoLine() : c() { n.SetXY(One(), Zero()); }

void GeoLine::Set(const GeoPoint& normal, const DecimalNumber& constant) {
  n = normal;
  c = constant;
}

GeoLine GeoLine::Negated() const {
  GeoLine line;
  line.Set(n.Negated(), Neg(c));
  return line;
}

void GeoLine::Normalize() {
  const DecimalNumber length = n.Length();
  if (NearZero(length)) return;
  const DecimalNumber r = Div(One(), length);
  c = Mul(c, r);
  n = GeoPointScale(n, r);
}

MbString GeoLine::ToGeneralText() const {
  MbString text;
  const bool xWritten = AppendTerm(&text, n.x, false, "x");
  AppendTerm(&text, n.y, xWritten, "y");
  AppendTerm(&text, c, true, nullptr);
  text.AppendCStr("=0");
  return text;
}

MbString GeoLine::ToExplicitText() const {
  if (NearZero(n.y)) {
    MbString text("x=");
    text.Append(Div(Neg(c), n.x).ToRoundedText(4));
    return text;
  }
  const DecimalNumber m = Div(Neg(n.x), n.y);
  const DecimalNumber k = Div(Neg(c), n.y);
  MbString text("y=");
  if (NearZero(m)) {
    text.Append(k.ToRoundedText(4));
    return text;
  }
  // A slope of 1 is the bare x, -1 its negation.
  if (NearZero(m + One())) {
    text.AppendCStr("-");
  } else if (!NearZero(m - One())) {
    text.Append(m.ToRoundedText(4));
    text.AppendCStr(kDot);
  }
  text.AppendCStr("x");
  if (!NearZero(k)) {
    int negative = 0;
    const MbString digits = k.ToRoundedTextAbs(&negative, 4);
    text.AppendCStr(negative ? "-" : "+");
    text.Append(digits);
  }
  return text;
}

void GeoLine::ToText(MbString* out, int explicitForm) const {
  *out = explicitForm ? ToExplicitText() : ToGeneralText();
}

void GeoLine::SetNormalPoint(const GeoPoint& u, const GeoPoint& p) {
  n = u;
  c = Neg(GeoPointDot(u, p));
}

GeoPoint GeoLine::PointNearestOrigin() const { return GeoPointScale(n, Neg(c)); }

DecimalNumber GeoLineValueAt(const GeoPoint& p, const GeoLine& line) { return GeoPointDot(line.n, p) + line.c; }

int GeoRect::ClipLine(const DecimalNumber& a, const DecimalNumber& b, const DecimalNumber& c, GeoPoint* p1,
                      GeoPoint* p2) const {
  GeoPointPair ends;
  if (Abs(a) > Abs(b)) {
    // Closer to vertical: the candidate ends lie on the top and bottom edges.
    ends.Set(Neg(Div(Mul(b, ymax) + c, a)), ymax, Neg(Div(Mul(b, ymin) + c, a)), ymin);
  } else {
    ends.Set(xmin, Neg(Div(Mul(a, xmin) + c, b)), xmax, Neg(Div(Mul(a, xmax) + c, b)));
  }
  int32_t visible = 0;
  GeoPointPair clipped;
  ends.ClipToRect(&clipped, *this, &visible);
  if (!visible) return 0;
  *p1 = clipped.first;
  *p2 = clipped.second;
  return 1;
}
