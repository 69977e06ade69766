// The conic analysis's formulas. Each is written exactly in the form the engine is to see it:
// the engine simplifies what it is given, so the order of the operations and a negation
// written as a subtraction from 0 decide the form of an exact result.
#include "apps/conics/conic_features.h"

#include <string>

#include "apps/graph/graph_conic.h"
#include "cas/core/cas_ops.h"
#include "numtext/decimal_round.h"
#include "ui/mb_string.h"

namespace {

using H = ExprHandle;

constexpr int kOpSignum = 15;
constexpr int kOpAbs = 16;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpArcTan = 26;
// Returned when the conic's kind has no formula for the requested feature, and for an unknown
// command.
constexpr int kNoFormula = 2;

// The parse's error code is not handed on, so this suits texts expected to parse: the constants,
// and the elements of a list the engine itself wrote.
H Text(const char* text) {
  int code = 0;
  return H(MbString(text), &code, 1, 0, 0);
}
// Each operator applies one engine operation at once, so C++ precedence and the parentheses in a
// formula fix the order the engine sees. Regrouping a formula can change the form of its result.
H operator+(const H& a, const H& b) { return a.Apply2(kOpSum, b); }
H operator-(const H& a, const H& b) { return a.Apply2(kOpSubtract, b); }
H operator*(const H& a, const H& b) { return a.Apply2(kOpProduct, b); }
H operator/(const H& a, const H& b) { return a.Apply2(kOpDivide, b); }
H Pow(const H& a, const H& b) { return a.Apply2(kOpPower, b); }
H Sqrt(const H& a) { return a.Apply1(kOpSqrt); }
H Sin(const H& a) { return a.Apply1(kOpSin); }
H Cos(const H& a) { return a.Apply1(kOpCos); }
H Abs(const H& a) { return a.Apply1(kOpAbs); }

// An evaluated handle replaced by its decimal value.
H Decimal(const H& a) { return H(a.GetNumber()); }

// The constants of one run.
struct Constants {
  H zero = Text("0"), one = Text("1"), two = Text("2"), four = Text("4"), x = Text("x");
};

// sg(v) = n: the engine's signum of v equal to n; an undecidable answer counts as different.
bool SignIs(const H& v, int n) { return v.Apply1(kOpSignum).Relate(kExprEq, n) == 1; }
// a != b, where an undecidable answer counts as different.
bool Differ(const H& a, const H& b) { return a.Relate(kExprNe, b) != 0; }

// The formulas over one conic, with its shared terms.
class Formulas {
 public:
  // The terms are bound by reference, not copied, so t must outlive this object. Plain letters are
  // the coefficients as given, and those ending in 1 belong to the axes turned by theta. The
  // cosine and sine are worked out once here.
  explicit Formulas(const ConicTerms& t)
      : t_(t),
        A(t.a), B(t.b), C(t.c), D(t.d), E(t.e), F(t.f),
        A1(t.a1), C1(t.c1), D1(t.d1), E1(t.e1), cs(Cos(t.theta)), sn(Sin(t.theta)) {}

  // Centre, "R" and the semi-axes of the axis-parallel conic and of the rotated one.
  H h() const { return k_.zero - D / (k_.two * A); }
  // C = 1 and E = -6 give 0 - (-6) / 2 = 3. C must not be zero here, nor A in h(), so kinds 2 and
  // 3 use only k(), and kinds 4 and 5 only h().
  H k() const { return k_.zero - E / (k_.two * C); }
  // For x^2 + 4y^2 - 4 = 0, with A = 1, C = 4 and F = -4, this is 0 - 4 * 1 * 4 * (-4) = 64.
  H R() const { return (A * Pow(E, k_.two) + C * Pow(D, k_.two)) - k_.four * A * C * F; }
  H h1() const { return k_.zero - D1 / (k_.two * A1); }
  H k1() const { return k_.zero - E1 / (k_.two * C1); }
  // F serves both frames, because turning the axes about the origin leaves the constant term
  // unchanged.
  H R1() const { return (A1 * Pow(E1, k_.two) + C1 * Pow(D1, k_.two)) - k_.four * A1 * C1 * F; }
  // With r = 64, a = 1 and c = 4 this gives sqrt(64 / 16) = 2, and SemiB gives sqrt(64 / 64) = 1.
  // For a hyperbola a and c differ in sign, so one of the two radicands is negative and callers
  // must pick the axis that is real.
  H SemiA(const H& r, const H& a, const H& c) const { return Sqrt(r / (k_.four * Pow(a, k_.two) * c)); }
  H SemiB(const H& r, const H& a, const H& c) const { return Sqrt(r / (k_.four * a * Pow(c, k_.two))); }
  // Back to the x, y frame.
  void Back(const H& p, const H& q, ConicFeatureResult* out) const {
    // Turns the point by theta about the origin. At a quarter turn (1, 0) becomes (0, 1).
    out->x = p * cs - q * sn;
    out->y = p * sn + q * cs;
  }
  // The hyperbola's transverse axis along the rotated x axis: sg(A' - C') = 1 and sg(R') = 1
  // differ in truth.
  bool RotatedAlongX() const { return SignIs(A1 - C1, 1) != SignIs(R1(), 1); }

  int Focus(int current, ConicFeatureResult* out) const;
  int Vertex(int current, ConicFeatureResult* out) const;
  int Directrix(ConicFeatureResult* out) const;
  int Symmetry(ConicFeatureResult* out) const;
  int LatusRectum(ConicFeatureResult* out) const;
  int Center(ConicFeatureResult* out) const;
  int Radius(ConicFeatureResult* out) const;
  int Eccentricity(ConicFeatureResult* out) const;
  int Asymptotes(ConicFeatureResult* out) const;

 private:
  // Adds one line both to the list and to the joined text, where a comma separates several lines.
  // ofY true means a vertical line, written "x=" with a constant on the right.
  static void Line(ConicFeatureResult* out, bool ofY, const H& right) {
    MbString text = right.ToText();
    out->lines.push_back({ofY, text.Text() ? text.Text() : ""});
    if (!out->text.empty()) out->text += ",";
    out->text += (ofY ? "x=" : "y=") + out->lines.back().right;
  }
  static DecimalNumber Value(const H& h) { return h.GetNumber(); }

  const ConicTerms& t_;
  Constants k_;

 public:
  const H &A, &B, &C, &D, &E, &F;
  const H &A1, &C1, &D1, &E1;
  const H cs, sn;
};

// Sets count to the number of foci and returns the one that current selects. Coordinates of turned
// conics are worked out in the turned frame and passed through Back last.
int Formulas::Focus(int current, ConicFeatureResult* out) const {
  const int kind = t_.kind;
  const H& z = k_.zero;
  const H& four = k_.four;
  if (kind == 2 || kind == 3) {
    out->count = 1;
    // For y^2 = 4x, with C = 1, D = -4 and E = F = 0, this gives 0 - (-4) / 4 = 1. D must not be
    // zero.
    out->x = ((z - D / (four * C)) + Pow(E, k_.two) / (four * C * D)) - F / D;
    out->y = k();
    return 0;
  }
  if (kind == 4 || kind == 5) {
    out->count = 1;
    out->x = h();
    out->y = ((z - E / (four * A)) + Pow(D, k_.two) / (four * A * E)) - F / E;
    return 0;
  }
  if (kind == 6) {
    out->count = 1;
    // In the turned frame one of the two square terms vanishes, and this test finds which. An
    // undecidable answer counts as different, so it takes the branch that divides by A1.
    if (Differ(A1, z)) {
      Back(h1(), ((z - E1 / (four * A1)) + Pow(D1, k_.two) / (four * A1 * E1)) - F / E1, out);
    } else {
      Back(((z - D1 / (four * C1)) + Pow(E1, k_.two) / (four * C1 * D1)) - F / D1, k1(), out);
    }
    return 0;
  }
  if (kind == 9 || kind == 11 || kind == 12) {
    const H r = R();
    const H g = SemiA(r, A, C) - SemiB(r, A, C);
    const H hh = h(), kk = k();
    // With equal semi-axes the two foci coincide, so the centre is returned as the single focus.
    if (kind == 9 && SignIs(g, 0)) {
      out->count = 1;
      out->x = hh;
      out->y = kk;
      return 0;
    }
    out->count = 2;
    // Kind 11 lies along x and kind 12 along y, while kind 9 depends on which semi-axis is longer.
    // An undecidable sign of g ends in the y branch.
    if (kind == 11 || (kind == 9 && SignIs(g, 1))) {
      // For x^2 + 4y^2 - 4 = 0 the shift is sqrt(3 * 64) / 8 = sqrt(3). For a hyperbola A * C is
      // negative and so is the shift, which makes current 0 the focus with the smaller x.
      const H shift = Sqrt((C - A) * r) / (k_.two * A * C);
      out->x = current == 0 ? hh + shift : hh - shift;
      out->y = kk;
    } else {
      const H shift = Sqrt((A - C) * r) / (k_.two * A * C);
      out->x = hh;
      out->y = current == 0 ? kk + shift : kk - shift;
    }
    return 0;
  }
  if (kind == 10 || kind == 13) {
    const H r = R1();
    const H hh = h1(), kk = k1();
    bool alongX = false;
    if (kind == 13) {
      // For A1 = 1, C1 = -1, F = -1 and no linear terms, R1 is -4. The difference A1 - C1 is
      // positive and R1 is not, so the answer is true.
      alongX = RotatedAlongX();
    } else {
      const H g = SemiA(r, A1, C1) - SemiB(r, A1, C1);
      if (SignIs(g, 0)) {
        out->count = 1;
        Back(hh, kk, out);
        return 0;
      }
      alongX = SignIs(g, 1);
    }
    out->count = 2;
    if (alongX) {
      const H shift = Sqrt((C1 - A1) * r) / (k_.two * A1 * C1);
      Back(current == 0 ? hh + shift : hh - shift, kk, out);
    } else {
      const H shift = Sqrt((A1 - C1) * r) / (k_.two * A1 * C1);
      Back(hh, current == 0 ? kk + shift : kk - shift, out);
    }
    return 0;
  }
  return kNoFormula;
}

int Formulas::Vertex(int current, ConicFeatureResult* out) const {
  const int kind = t_.kind;
  const H& four = k_.four;
  if (kind == 2 || kind == 3) {
    out->count = 1;
    // This is the focus formula without its first term, the distance from vertex to focus. For y^2
    // = 4x - 8, with D = -4 and F = 8, it gives 0 - 8 / (-4) = 2.
    out->x = Pow(E, k_.two) / (four * C * D) - F / D;
    out->y = k();
    return 0;
  }
  if (kind == 4 || kind == 5) {
    out->count = 1;
    out->x = h();
    out->y = Pow(D, k_.two) / (four * A * E) - F / E;
    return 0;
  }
  if (kind == 6) {
    out->count = 1;
    if (Differ(A1, k_.zero)) Back(h1(), Pow(D1, k_.two) / (four * A1 * E1) - F / E1, out);
    else Back(Pow(E1, k_.two) / (four * C1 * D1) - F / D1, k1(), out);
    return 0;
  }
  // The four slots: 0 (h + a, k), 1 (h, k + b), 2 (h - a, k), 3 (h, k - b).
  const auto slot = [](int n, const H& hh, const H& kk, const H& a, const H& b, H* x, H* y) {
    *x = n == 0 ? hh + a : n == 2 ? hh - a : hh;
    *y = n == 1 ? kk + b : n == 3 ? kk - b : kk;
  };
  if (kind == 9 || kind == 11 || kind == 12) {
    const H r = R();
    const H a = SemiA(r, A, C), b = SemiB(r, A, C);
    out->count = kind == 9 ? 4 : 2;
    // An ellipse uses the four slots directly. A hyperbola has two vertices, so current 0 and 1
    // become slots 0 and 2 along x, or 1 and 3 along y. The semi-axis that is not real is computed
    // but left out of the result.
    const int n = kind == 9 ? current : kind == 11 ? 2 * current : 2 * current + 1;
    slot(n, h(), k(), a, b, &out->x, &out->y);
    return 0;
  }
  if (kind == 10 || kind == 13) {
    const H r = R1();
    const H a = SemiA(r, A1, C1), b = SemiB(r, A1, C1);
    out->count = kind == 10 ? 4 : 2;
    const int n = kind == 10 ? current : RotatedAlongX() ? 2 * current : 2 * current + 1;
    H p, q;
    slot(n, h1(), k1(), a, b, &p, &q);
    Back(p, q, out);
    return 0;
  }
  return kNoFormula;
}

int Formulas::Directrix(ConicFeatureResult* out) const {
  const int kind = t_.kind;
  const H& four = k_.four;
  if (kind == 4 || kind == 5) {
    Line(out, false, (E / (four * A) + Pow(D, k_.two) / (four * A * E)) - F / E);
    return 0;
  }
  if (kind == 2 || kind == 3) {
    // The first term has the opposite sign to the one in Focus, which puts the line on the other
    // side of the vertex: y^2 = 4x gives x = -1.
    Line(out, true, (D / (four * C) + Pow(E, k_.two) / (four * C * D)) - F / D);
    return 0;
  }
  if (kind != 6) return kNoFormula;
  H m, c;
  if (Differ(A1, k_.zero)) {
    // In the turned frame the directrix is q = q0, and q is y * cs - x * sn. Solving for y gives
    // the slope sn / cs and the intercept q0 / cs. The other branch solves p = p0 in the same way
    // and divides by sn.
    m = sn / cs;
    c = (k_.one / cs) * ((E1 / (four * A1) + Pow(D1, k_.two) / (four * A1 * E1)) - F / E1);
  } else {
    m = k_.zero - cs / sn;
    c = (k_.one / sn) * ((D1 / (four * C1) + Pow(E1, k_.two) / (four * C1 * D1)) - F / D1);
  }
  Line(out, false, m * k_.x + c);
  return 0;
}

int Formulas::Symmetry(ConicFeatureResult* out) const {
  const int kind = t_.kind;
  if (kind == 4 || kind == 5) {
    Line(out, true, h());
    return 0;
  }
  if (kind == 2 || kind == 3) {
    Line(out, false, k());
    return 0;
  }
  if (kind != 6) return kNoFormula;
  H m, c;
  if (Differ(A1, k_.zero)) {
    m = k_.zero - cs / sn;
    // The axis is p = -D1 / (2 * A1). The minus sign is left out of c in both branches, which is
    // why the line below subtracts c where Directrix adds it.
    c = D1 / (k_.two * A1 * sn);
  } else {
    m = sn / cs;
    c = E1 / (k_.two * C1 * cs);
  }
  Line(out, false, m * k_.x - c);
  return 0;
}

// The length is returned in out->x, with y and count left at their reset values. For y^2 = 4x it
// is |-4 / 1| = 4.
int Formulas::LatusRectum(ConicFeatureResult* out) const {
  const int kind = t_.kind;
  if (kind == 4 || kind == 5) out->x = Abs(E / A);
  else if (kind == 2 || kind == 3) out->x = Abs(D / C);
  else if (kind == 6) out->x = Differ(A1, k_.zero) ? Abs(E1 / A1) : Abs(D1 / C1);
  else return kNoFormula;
  return 0;
}

int Formulas::Center(ConicFeatureResult* out) const {
  const int kind = t_.kind;
  out->count = 1;
  if (kind == 7 || kind == 8 || kind == 9 || kind == 11 || kind == 12) {
    out->x = h();
    out->y = k();
    return 0;
  }
  if (kind == 10 || kind == 13) {
    Back(h1(), k1(), out);
    return 0;
  }
  // The count set at the top is taken back, so a kind without a centre reports no point.
  out->count = 0;
  return kNoFormula;
}

int Formulas::Radius(ConicFeatureResult* out) const {
  if (t_.kind != 7 && t_.kind != 8) return kNoFormula;
  // A stands for both square coefficients, which are equal in a circle. For x^2 + y^2 - 4x - 5 = 0
  // the root is of 16 / 4 + 5 = 9, so the radius is 3.
  out->x = Sqrt((Pow(D, k_.two) + Pow(E, k_.two)) / (k_.four * Pow(A, k_.two)) - F / A);
  return 0;
}

int Formulas::Eccentricity(ConicFeatureResult* out) const {
  const int kind = t_.kind;
  const H& one = k_.one;
  if (kind >= 2 && kind <= 6) {
    out->x = one;
  } else if (kind == 9 || kind == 10) {
    const bool rotated = kind == 10;
    const H& a = rotated ? A1 : A;
    const H& c = rotated ? C1 : C;
    const H r = rotated ? R1() : R();
    // The longer semi-axis decides which ratio goes under the root. For A = 1 and C = 4 the
    // difference is 2 - 1, so the result is sqrt(1 - 1/4). An undecidable sign falls to the last
    // branch.
    const H difference = SemiA(r, a, c) - SemiB(r, a, c);
    if (SignIs(difference, 1)) out->x = Sqrt(one - a / c);
    else if (SignIs(difference, 0)) out->x = k_.zero;
    else out->x = Sqrt(one - c / a);
  } else if (kind == 11) {
    out->x = Sqrt(one - A / C);
  } else if (kind == 12) {
    out->x = Sqrt(one - C / A);
  } else if (kind == 13) {
    // w is 1 in exactly the cases where RotatedAlongX() is true, so the two tests must be changed
    // together.
    int w = SignIs(A1 - C1, 1) ? 1 : -1;
    if (SignIs(R1(), 1)) w = -w;
    out->x = w == 1 ? Sqrt(one - A1 / C1) : Sqrt(one - C1 / A1);
  } else {
    return kNoFormula;
  }
  return 0;
}

int Formulas::Asymptotes(ConicFeatureResult* out) const {
  const int kind = t_.kind;
  const H& z = k_.zero;
  const H& two = k_.two;
  const H& four = k_.four;
  if (kind == 11 || kind == 12) {
    // The slopes are plus and minus (A / C) * root. For 4x^2 - y^2 = 4 the root is sqrt(1/4) =
    // 1/2, so m is -2 and the second line has slope 2.
    const H root = Sqrt(z - C / A);
    const H m = (A / C) * root;
    const H shifted = k_.x + D / (two * A);
    Line(out, false, (m * shifted) - E / (two * C));
    Line(out, false, ((z - A / C) * root) * shifted - E / (two * C));
    const H r = R();
    // u and v are half the sides of the box whose diagonals are the asymptotes. The radicand of
    // the axis that is not real is negated to keep the root real. With A = 4, C = -1 and r = -64,
    // u is 1 and v is 2.
    const H u = kind == 11 ? Sqrt(r / (four * Pow(A, two) * C)) : Sqrt(z - r / (four * Pow(A, two) * C));
    const H v = kind == 11 ? Sqrt(z - r / (four * A * Pow(C, two))) : Sqrt(r / (four * A * Pow(C, two)));
    const H hh = h(), kk = k();
    const DecimalNumber x1 = Value(hh + u), x2 = Value(hh - u), y1 = Value(kk + v), y2 = Value(kk - v);
    out->allOrNone = true;
    // The sides run round the box from corner (x1, y1), each starting where the last one ended.
    // The final number is 7 on horizontal sides and 6 on vertical ones; the turned box below uses
    // 5.
    out->sides = {{x1, y1, x2, y1, 7}, {x2, y1, x2, y2, 6}, {x2, y2, x1, y2, 7}, {x1, y2, x1, y1, 6}};
    return 0;
  }
  if (kind != 13) return kNoFormula;
  const H s = Sqrt(z - C1 / A1);
  const H a1 = (z - two * A1 * s * cs) - two * C1 * sn;
  const H b1 = two * (A1 * s * sn - C1 * cs);
  // The asymptote is b1 * y = a1 * x - D1 * s + E1. When b1 is zero it is vertical, so it is
  // solved for x instead of dividing by b1.
  if (Differ(b1, z)) Line(out, false, ((a1 * k_.x - D1 * s) + E1) / b1);
  else Line(out, true, (D1 * s - E1) / a1);
  const H a2 = (z - two * A1 * s * cs) + two * C1 * sn;
  const H b2 = two * (A1 * s * sn + C1 * cs);
  if (Differ(b2, z)) Line(out, false, ((a2 * k_.x - D1 * s) - E1) / b2);
  else Line(out, true, (D1 * s + E1) / a2);
  const H r = R1();
  // A1 and C1 have opposite signs in a hyperbola, so the sign of A1 stands for that of A1 - C1,
  // and w again is 1 when the real axis lies along the turned x axis.
  int w = SignIs(A1, 1) ? 1 : -1;
  if (SignIs(r, 1)) w = -w;
  H u, v;
  if (w == 1) {
    u = Sqrt(r / (four * Pow(A1, two) * C1));
    v = Sqrt(z - r / (four * A1 * Pow(C1, two)));
  } else {
    v = Sqrt(r / (four * A1 * Pow(C1, two)));
    u = Sqrt(z - r / (four * Pow(A1, two) * C1));
  }
  const H hh = h1(), kk = k1();
  DecimalNumber px[4], py[4];
  // Neighbouring entries must be neighbouring corners, because the loop below joins corner i to
  // corner i + 1 and the last back to the first.
  const H ps[4] = {hh + u, hh + u, hh - u, hh - u};
  const H qs[4] = {kk + v, kk - v, kk - v, kk + v};
  for (int i = 0; i < 4; ++i) {
    ConicFeatureResult corner;
    Back(ps[i], qs[i], &corner);
    px[i] = Value(corner.x);
    py[i] = Value(corner.y);
  }
  for (int i = 0; i < 4; ++i) out->sides.push_back({px[i], py[i], px[(i + 1) % 4], py[(i + 1) % 4], 5});
  return 0;
}

}  // namespace

// Returns 0 on success, the engine's error code when conicsForm fails, or 2 when one of the six
// elements is missing. On failure t may be partly filled and its kind is not set, so it must not
// be used.
int ConicTermsOf(const char* equation, int kind, ConicTerms* t) {
  int code = 0;
  const H classified(MbString((std::string("conicsForm(") + (equation ? equation : "") + ",0)").c_str()), &code, 1,
                     0, 0);
  if (code != 0) return code;
  const MbString list = classified.ToText(&code);
  if (code != 0) return code;
  H* const fields[] = {&t->a, &t->b, &t->c, &t->d, &t->e, &t->f};
  for (int i = 0; i < 6; ++i) {
    const std::string element = ConicListElement(list.Text() ? list.Text() : "", i);
    if (element.empty()) return 2;
    *fields[i] = Text(element.c_str());
  }
  t->kind = kind;
  const Constants k;
  // Equal a and c would make the quotient below divide by zero, so they take the other branch. An
  // undecidable comparison counts as different.
  if (Differ(t->a, t->c)) {
    // Half the arctangent of b / (a - c) is the angle at which the cross term vanishes; with b = 0
    // it is zero. The turned coefficients are then reduced to decimals, while the other branch
    // keeps them as the engine returns them.
    t->theta = (k.one / k.two) * (t->b / (t->a - t->c)).Apply1(kOpArcTan);
    const H cs = Cos(t->theta), sn = Sin(t->theta);
    t->a1 = Decimal(t->a * Pow(cs, k.two) + t->b * cs * sn + t->c * Pow(sn, k.two));
    t->c1 = Decimal(t->a * Pow(sn, k.two) - t->b * cs * sn + t->c * Pow(cs, k.two));
    t->d1 = Decimal(t->d * cs + t->e * sn);
    t->e1 = Decimal((k.zero - t->d * sn) + t->e * cs);
  } else {
    // A quarter turn in the engine's angle unit, exactly: tan⁻¹(1) is π/4, 45° or 50 grads.
    t->theta = k.one.Apply1(kOpArcTan);
    const H cs = Cos(t->theta), sn = Sin(t->theta);
    // As a equals c, the squares of cosine and sine add up to a single a. For xy = 1, with a = c =
    // 0 and b = 1, this gives a1 = 1/2 and c1 = -1/2.
    t->a1 = t->a + t->b * cs * sn;
    t->c1 = t->a - t->b * cs * sn;
    t->d1 = t->d * cs + t->e * sn;
    t->e1 = t->e * cs - t->d * sn;
  }
  return 0;
}

int ConicFeature(const ConicTerms& terms, int command, int current, ConicFeatureResult* out) {
  *out = ConicFeatureResult();
  // The result was reset just before, and the formulas rely on it: Line appends to the list and
  // text it finds. f refers to terms and lives only for this call. Of the commands below, only
  // 3085 and 3086 use current.
  const Formulas f(terms);
  switch (command) {
    case 3078: return f.Eccentricity(out);
    case 3079: return f.Asymptotes(out);
    case 3080: return f.Radius(out);
    case 3081: return f.Center(out);
    case 3082: return f.LatusRectum(out);
    case 3083: return f.Symmetry(out);
    case 3084: return f.Directrix(out);
    case 3085: return f.Vertex(current, out);
    case 3086: return f.Focus(current, out);
    default: return kNoFormula;
  }
}
