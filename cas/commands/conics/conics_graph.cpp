// The graphing equations of a conic: explicit equations for lines and
// parabolas, a parametric pair in t for circles, ellipses, hyperbolas and
// rotated curves. Works on decimal approximations of the coefficients.
#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/commands/conics/conics_form.h"
#include "cas/commands/conics/conics_internal.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_order.h"

namespace {

// Turns six conic coefficients and a form number into the equations that draw the curve. The entry
// point approximates the coefficients, then switches on the form to a builder that answers a
// domain error when the zeros or signs do not fit. Forms 6, 10 and 13 first go through RotateAxes,
// which overwrites the coefficients and parks the angle in the b slot. The rotated ellipse and
// hyperbola then re-enter the command as axis-parallel curves, while the parabola is built
// directly; RotateBack returns either pair to the original axes. A Graph record owns the working
// trees, so builders copy what they put into an answer.
constexpr int kOpSin = 21, kOpCos = 22, kOpArcTan = 26, kOpConics = 168;
constexpr int kUnitDegrees = 0, kUnitRadians = 1;

// The arithmetic builders take over the trees they are given. A tree needed again is therefore
// passed as a Copy, and its last use hands over the tree itself, which is why many locals below
// are never freed explicitly.
ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* Two() { return CasMakeTwo(); }
ExprNode* Four() { return CasIntegerFromInt(4); }
ExprNode* Half() { return CasMakeHalf(); }
ExprNode* Root(ExprNode* t) { return CasPow(t, Half()); }
ExprNode* Z(ExprNode* t) { return CasDecimalZeroToInt(t); }
bool IsZero(const ExprNode* t) { return CasIsZero(t); }
int Sign(const ExprNode* t) { return ConicsSign(t); }
ExprNode* Eq(ExprNode* lhs, ExprNode* rhs) { return CasMakeBinaryPlain(kOpEqual, lhs, rhs); }
ExprNode* Domain() { return CasMakeError(kCasDomain); }

ExprNode* List1(ExprNode* a) {
  ExprNode* l = CasNewNode(kOpList, 0);
  CasAppendArg(l, a);
  return l;
}
ExprNode* List2(ExprNode* a, ExprNode* b) {
  ExprNode* l = List1(a);
  CasAppendArg(l, b);
  return l;
}

// The parameter term of the trigonometric nodes in the current unit.
ExprNode* Parameter() {
  // The sine and cosine nodes work in radians, so t is scaled from the current unit: in degrees t
  // = 90 becomes 90·π/180 = π/2, and in the remaining unit, grads, t = 100 gives the same.
  ExprNode* t = CasNameNode("t");
  switch (CasGetAngleUnit()) {
    case kUnitDegrees: return CasMul(t, CasDiv(CasMakePi(), CasIntegerFromInt(180)));
    case kUnitRadians: return t;
    default: return CasMul(t, CasDiv(CasMakePi(), CasIntegerFromInt(200)));
  }
}
ExprNode* SinT() { return CasMakeUnaryPlain(kOpSin, Parameter()); }
ExprNode* CosT() { return CasMakeUnaryPlain(kOpCos, Parameter()); }

// V1 = (−p/q)·V2² + (−r/q)·V2 + (−s/q).
ExprNode* SolvedParabola(const ExprNode* v1, const ExprNode* v2, const ExprNode* p, const ExprNode* q,
                         const ExprNode* r, const ExprNode* s) {
  // minus(u) is −u/q, so q must not be zero; the callers test that slot first. For y² − 4x = 0 the
  // call has p = 1, q = −4, r = s = 0 and gives x = (1/4)·y².
  auto minus = [&](const ExprNode* u) { return CasMul(CasMakeMinusOne(), CasDiv(Copy(u), Copy(q))); };
  ExprNode* rhs = CasAdd(CasAdd(CasMul(minus(p), CasMakeBinaryPlain(kOpPower, Copy(v2), Two())), CasMul(minus(r), Copy(v2))),
                         minus(s));
  return Eq(Copy(v1), rhs);
}

// The square root of a perfect square quadratic in v; error node 16 otherwise.
ExprNode* SqrtOfSquare(const ExprNode* p, const ExprNode* v) {
  // Checked before collecting, so the coefficient array below needs just the powers 0 to 2.
  if (CasDegreeIn(p, v) != 2) return Domain();
  ExprNode* pairs = CasCollectInVariable(Copy(p), v);
  ExprNode* k[3] = {};
  bool ok = pairs->op == kOpList;
  for (int i = 0; ok && i < pairs->argc; ++i) {
    const ExprNode* pair = CasGetArg(pairs, i);
    int power = -1;
    // Each pair is [power, coefficient]. A malformed pair, or a power outside 0 to 2, leaves power
    // at −1 and rejects the whole polynomial; slots already filled are still freed at the end.
    for (int q = 0; q <= 2; ++q)
      if (pair->op == kOpList && pair->argc == 2 && CasIsIntegerK(CasFirst(pair), static_cast<uint8_t>(q))) power = q;
    if (power < 0) ok = false;
    else k[power] = Copy(CasGetArg(pair, 1));
  }
  CasFreeTree(pairs);
  ExprNode* out = nullptr;
  if (ok && k[2] && k[1] && k[0] && Sign(k[2]) == 1) {
    // A quadratic with a positive lead is a perfect square exactly when 4·k2·k0 = k1². For 4x² +
    // 12x + 9 both sides are 144.
    ExprNode* d = Z(CasEvalAndExpand(CasSub(CasMul(Four(), CasMul(Copy(k[2]), Copy(k[0]))), CasPow(Copy(k[1]), Two()))));
    if (IsZero(d)) {
      // The root is √k2·v ± √k0, and the sign has to come from k1 because √k0 has lost it: 4x² +
      // 12x + 9 gives 2x + 3, and 4x² − 12x + 9 gives 2x − 3.
      ExprNode* lead = CasMul(Root(Copy(k[2])), Copy(v));
      out = Sign(k[1]) == 1 ? CasAdd(lead, Root(Copy(k[0]))) : CasSub(lead, Root(Copy(k[0])));
    }
    CasFreeTree(d);
  } else if (ok && k[2] && !k[1] && !k[0]) {
    // A lone k2·v² has the root √k2·v. A polynomial with just one of the two lower terms cannot be
    // a square and falls through to the domain error.
    ExprNode* r = Root(Copy(k[2]));
    if (Sign(r) == 1) out = CasMul(r, Copy(v));
    else CasFreeTree(r);
  }
  for (ExprNode* t : k) CasFreeTree(t);
  return out ? out : Domain();
}

// Owns the coefficients and the two axis names; the destructor frees them on every return path.
// Builders may replace a slot but must free the old tree first, and must not put a slot into a
// result without copying it.
struct Graph {
  ConicCoeffs k;
  ExprNode* X = nullptr;
  ExprNode* Y = nullptr;
  ~Graph() {
    for (ExprNode*& t : k.v) CasFreeTree(t);
    CasFreeTree(X);
    CasFreeTree(Y);
  }
};

ExprNode* Ellipse(Graph& g) {
  ConicCoeffs& k = g.k;
  const int sa = Sign(k.a()), sc = Sign(k.c());
  // The axis-parallel ellipse needs no x·y term and a and c of the same sign, either both positive
  // or both negative.
  if (!IsZero(k.b()) || !((sa == 1 && sc == 1) || (sa == 2 && sc == 2))) return Domain();
  // K = c·d² + a·e² − 4·a·c·f comes from completing both squares. For x² + 4y² − 4 = 0 it is 0 + 0
  // + 64 = 64.
  ExprNode* K = CasSub(CasAdd(CasMul(Copy(k.c()), CasPow(Copy(k.d()), Two())), CasMul(Copy(k.a()), CasPow(Copy(k.e()), Two()))),
                       CasMul(Four(), CasMul(Copy(k.a()), CasMul(Copy(k.c()), Copy(k.f())))));
  ExprNode* cK = Z(CasMul(Copy(k.c()), Copy(K)));
  // c·K must be positive for a real curve; zero would be a single point and a negative value no
  // point at all. As a has the sign of c, this also makes a·K positive for the second root.
  if (Sign(cK) != 1) {
    CasFreeTree(K);
    CasFreeTree(cK);
    return Domain();
  }
  ExprNode* twoAC = CasMul(Two(), CasMul(Copy(k.a()), Copy(k.c())));
  // The semi-axes are √(c·K)/(2ac) and √(a·K)/(2ac). With a = 1, c = 4 and K = 64 they are 16/8 =
  // 2 and 8/8 = 1. The centre is (−d/(2a), −e/(2c)).
  ExprNode* rx = CasDiv(Root(cK), Copy(twoAC));
  ExprNode* ry = CasDiv(Root(CasMul(Copy(k.a()), K)), twoAC);
  ExprNode* h = CasMul(CasMakeMinusOne(), CasDiv(Copy(k.d()), CasMul(Two(), Copy(k.a()))));
  ExprNode* kk = CasMul(CasMakeMinusOne(), CasDiv(Copy(k.e()), CasMul(Two(), Copy(k.c()))));
  return List2(Eq(Copy(g.X), CasAdd(CasMul(rx, CosT()), Z(h))), Eq(Copy(g.Y), CasAdd(CasMul(ry, SinT()), Z(kk))));
}

ExprNode* Hyperbola(Graph& g, int form) {
  ConicCoeffs& k = g.k;
  const int sa = Sign(k.a()), sc = Sign(k.c());
  if (!IsZero(k.b()) || !((sa == 1 && sc == 2) || (sa == 2 && sc == 1))) return Domain();
  // Completing the squares gives a·(x − h)² + c·(y − kk)² = K with K = (d²/a + e²/c)/4 − f.
  ExprNode* K = Z(CasSub(CasDiv(CasAdd(CasDiv(CasPow(Copy(k.d()), Two()), Copy(k.a())), CasDiv(CasPow(Copy(k.e()), Two()), Copy(k.c()))),
                                Four()),
                         Copy(k.f())));
  const int sk = Sign(K);
  // K must share the sign of the squared term that is positive once the equation is divided by K:
  // a for form 11, which opens along x, and c for form 12, which opens along y. K = 0 is a pair of
  // lines and is refused.
  if (sk == 0 || sk != Sign(form == 11 ? k.a() : k.c())) {
    CasFreeTree(K);
    return Domain();
  }
  ExprNode* h = Z(CasMul(CasMakeMinusOne(), CasDiv(CasDiv(Copy(k.d()), Copy(k.a())), Two())));
  ExprNode* kk = Z(CasMul(CasMakeMinusOne(), CasDiv(CasDiv(Copy(k.e()), Copy(k.c())), Two())));
  ExprNode* alpha = CasDiv(Copy(k.a()), Copy(K));
  ExprNode* beta = CasDiv(Copy(k.c()), K);
  auto tanT = [] { return CasDiv(SinT(), CosT()); };
  ExprNode* xs;
  ExprNode* ys;
  if (form == 11) {
    // Uses 1/sin² t − 1/tan² t = 1. The axis with the positive quotient gets 1/(√alpha·sin t), the
    // other 1/(√(−beta)·tan t). For x² − y² = 4, alpha = 1/4 and beta = −1/4, so x = 2/sin t and y
    // = 2/tan t.
    xs = CasPow(CasMul(Root(alpha), SinT()), CasMakeMinusOne());
    ys = CasPow(CasMul(tanT(), Root(CasMul(CasMakeMinusOne(), beta))), CasMakeMinusOne());
  } else {
    xs = CasPow(CasMul(tanT(), Root(CasMul(CasMakeMinusOne(), alpha))), CasMakeMinusOne());
    ys = CasPow(CasMul(Root(beta), SinT()), CasMakeMinusOne());
  }
  return List2(Eq(Copy(g.X), CasAdd(xs, h)), Eq(Copy(g.Y), CasAdd(ys, kk)));
}

ExprNode* DoubleLine(Graph& g) {
  ConicCoeffs& k = g.k;
  const bool aZero = IsZero(k.a()), cZero = IsZero(k.c());
  if (aZero) {
    // Without x² the double line is horizontal, so the x·y and x terms must vanish as well.
    if (!IsZero(k.b()) || cZero || !IsZero(k.d())) return Domain();
    ExprNode* q = CasDiv(Copy(k.e()), Copy(k.c()));
    // c·y² + e·y + f has a double root when 4f/c = (e/c)², and the root is −(e/c)/2. For y² − 6y +
    // 9 the test is 36 − 36 = 0 and the line is y = 3.
    ExprNode* t = Z(CasSub(CasMul(Four(), CasDiv(Copy(k.f()), Copy(k.c()))), CasPow(Copy(q), Two())));
    const bool zero = IsZero(t);
    CasFreeTree(t);
    if (!zero) {
      CasFreeTree(q);
      return Domain();
    }
    return List1(Eq(Copy(g.Y), CasMul(q, CasMakeFraction(-1, 2))));
  }
  if (cZero) {
    if (!IsZero(k.b()) || !IsZero(k.e())) return Domain();
    ExprNode* q = CasDiv(Copy(k.d()), Copy(k.a()));
    // The same double-root test as for y, now on a·x² + d·x + f, giving a vertical line.
    ExprNode* t = Z(CasSub(CasMul(Four(), CasDiv(Copy(k.f()), Copy(k.a()))), CasPow(Copy(q), Two())));
    const bool zero = IsZero(t);
    CasFreeTree(t);
    if (!zero) {
      CasFreeTree(q);
      return Domain();
    }
    return List1(Eq(Copy(g.X), CasMul(q, CasMakeFraction(-1, 2))));
  }
  // A slanted double line is the square of one linear form, which requires 4ac = b², 4af = d² and
  // 4cf = e².
  ExprNode* t1 = Z(CasSub(CasMul(Four(), CasMul(Copy(k.a()), Copy(k.c()))), CasPow(Copy(k.b()), Two())));
  ExprNode* t2 = Z(CasSub(CasMul(Four(), CasMul(Copy(k.a()), Copy(k.f()))), CasPow(Copy(k.d()), Two())));
  ExprNode* t3 = Z(CasSub(CasMul(Four(), CasMul(Copy(k.c()), Copy(k.f()))), CasPow(Copy(k.e()), Two())));
  const bool ok = IsZero(t1) && IsZero(t2) && IsZero(t3);
  CasFreeTree(t1);
  CasFreeTree(t2);
  CasFreeTree(t3);
  if (!ok) return Domain();
  ExprNode* alpha = Root(CasDiv(Copy(k.a()), Copy(k.c())));
  ExprNode* beta = Root(CasDiv(Copy(k.f()), Copy(k.c())));
  // The roots √(a/c) and √(f/c) carry no sign, so the slope takes its sign from b and the constant
  // from b and d together. For x² + 2xy + y² − 2x − 2y + 1, b = 2 and d = −2 give y = −x + 1.
  const bool dNegative = Sign(k.d()) == 2;
  ExprNode* xa = CasMul(Copy(g.X), alpha);
  ExprNode* rhs;
  if (Sign(k.b()) == 2) rhs = dNegative ? CasSub(xa, beta) : CasAdd(xa, beta);
  else rhs = dNegative ? CasAdd(CasMul(CasMakeMinusOne(), xa), beta) : CasSub(CasMul(CasMakeMinusOne(), xa), beta);
  return List1(Eq(Copy(g.Y), rhs));
}

ExprNode* LinePair(Graph& g) {
  ConicCoeffs& k = g.k;
  const ExprNode* X = g.X;
  const ExprNode* Y = g.Y;
  if (!IsZero(k.c())) {
    // Reads the curve as c·y² + r·y + s with r = b·x + e and s = a·x² + d·x + f, then solves for y
    // by the quadratic formula; q is the discriminant.
    ExprNode* r = CasAdd(CasMul(Copy(k.b()), Copy(X)), Copy(k.e()));
    ExprNode* s = CasAdd(CasAdd(CasMul(Copy(k.a()), CasPow(Copy(X), Two())), CasMul(Copy(k.d()), Copy(X))), Copy(k.f()));
    ExprNode* q = Z(CasEvalAndExpand(CasSub(CasPow(Copy(r), Two()), CasMul(Four(), CasMul(Copy(k.c()), s)))));
    const int sq = Sign(q);
    ExprNode* root;
    // If x remains in q, the lines have different slopes and q must be a perfect square in x. If
    // not, the lines are parallel, and q must not be zero or negative, since zero is the double
    // line of form 16.
    if (CasContainsTree(X, q)) {
      root = SqrtOfSquare(q, X);
      CasFreeTree(q);
    } else if (sq == 0 || sq == 2) {
      CasFreeTree(q);
      CasFreeTree(r);
      return Domain();
    } else {
      root = Root(q);
    }
    if (CasIsErrorNode(root)) {
      CasFreeTree(r);
      return root;
    }
    ExprNode* twoC = CasMul(Two(), Copy(k.c()));
    ExprNode* minusR = CasMul(CasMakeMinusOne(), r);
    // y = (−r ∓ root)/(2c). For x² − y² = 0, r = 0, q = 4x² and root = 2x, so the two lines are y
    // = x and y = −x.
    ExprNode* y1 = Z(CasEvalAndExpand(CasDiv(CasSub(Copy(minusR), Copy(root)), Copy(twoC))));
    ExprNode* y2 = Z(CasEvalAndExpand(CasDiv(CasAdd(minusR, root), twoC)));
    return List2(Eq(Copy(Y), y1), Eq(Copy(Y), y2));
  }
  const bool aZero = IsZero(k.a()), bZero = IsZero(k.b());
  if (!aZero && !bZero) {
    // With no y² term the curve is solved for x instead, as a·x² + (b·y + d)·x + (e·y + f). One of
    // the lines is then vertical and cannot be written as y in terms of x.
    ExprNode* r = CasAdd(CasMul(Copy(k.b()), Copy(Y)), Copy(k.d()));
    ExprNode* q = CasEval(Z(CasEvalAndExpand(CasSub(CasPow(Copy(r), Two()),
                                                  CasMul(Four(), CasMul(Copy(k.a()), CasAdd(CasMul(Copy(k.e()), Copy(Y)), Copy(k.f()))))))));
    ExprNode* root = CasContainsTree(Y, q) ? SqrtOfSquare(q, Y) : Domain();
    CasFreeTree(q);
    if (CasIsErrorNode(root)) {
      CasFreeTree(r);
      return root;
    }
    ExprNode* twoA = CasMul(Two(), Copy(k.a()));
    ExprNode* minusR = CasMul(CasMakeMinusOne(), r);
    ExprNode* v1 = CasEval(Z(CasEvalAndExpand(CasDiv(CasSub(Copy(minusR), Copy(root)), Copy(twoA)))));
    ExprNode* v2 = CasEval(Z(CasEvalAndExpand(CasDiv(CasAdd(minusR, root), twoA))));
    const bool in1 = CasContainsTree(Y, v1), in2 = CasContainsTree(Y, v2);
    // Exactly one solution may depend on y: that one is the slanted line and the other is the
    // vertical one.
    if (in1 == in2) {
      CasFreeTree(v1);
      CasFreeTree(v2);
      return Domain();
    }
    ExprNode* withY = in1 ? v1 : v2;
    ExprNode* other = in1 ? v2 : v1;
    if (CasDegreeIn(withY, Y) != 1) {
      CasFreeTree(withY);
      CasFreeTree(other);
      return Domain();
    }
    ExprNode* pairs = CasCollectInVariable(withY, Y);
    ExprNode* slope = nullptr;
    ExprNode* shift = nullptr;
    for (int i = 0; pairs->op == kOpList && i < pairs->argc; ++i) {
      const ExprNode* pair = CasGetArg(pairs, i);
      if (pair->op != kOpList || pair->argc != 2) continue;
      if (CasIsIntegerK(CasFirst(pair), 1)) slope = Copy(CasGetArg(pair, 1));
      if (CasIsIntegerK(CasFirst(pair), 0)) shift = Copy(CasGetArg(pair, 1));
    }
    CasFreeTree(pairs);
    if (!slope) {
      CasFreeTree(shift);
      CasFreeTree(other);
      return Domain();
    }
    if (!shift) shift = CasMakeZero();
    // Inverts x = slope·y + shift into y = x/slope − shift/slope. For x² + x·y = 0 the solutions
    // are x = −y and x = 0, so the slope is −1, the missing shift counts as 0, and the answer is y
    // = −x with x = 0.
    ExprNode* rhs = CasSub(CasDiv(Copy(X), Copy(slope)), CasDiv(shift, slope));
    return List2(Eq(Copy(Y), rhs), Eq(Copy(X), other));
  }
  if (!aZero && bZero) {
    if (!IsZero(k.e())) return Domain();
    // Two vertical lines: the roots of a·x² + d·x + f, which must be real and distinct. x² − 4 = 0
    // has q = 16 and gives x = −2 and x = 2.
    ExprNode* q = Z(CasSub(CasPow(Copy(k.d()), Two()), CasMul(Four(), CasMul(Copy(k.a()), Copy(k.f())))));
    if (Sign(q) != 1) {
      CasFreeTree(q);
      return Domain();
    }
    ExprNode* twoA = CasMul(Two(), Copy(k.a()));
    ExprNode* minusD = CasMul(CasMakeMinusOne(), Copy(k.d()));
    ExprNode* x1 = CasDiv(CasSub(Copy(minusD), Root(Copy(q))), Copy(twoA));
    ExprNode* x2 = CasDiv(CasAdd(minusD, Root(q)), twoA);
    return List2(Eq(Copy(X), x1), Eq(Copy(X), x2));
  }
  if (aZero && !bZero) {
    // b·x·y + d·x + e·y + f splits into b·(x + e/b)·(y + d/b) only when b·f = d·e. For x·y + 2x +
    // 3y + 6 both products are 6, and the lines are y = −2 and x = −3.
    ExprNode* t = Z(CasSub(CasMul(Copy(k.b()), Copy(k.f())), CasMul(Copy(k.d()), Copy(k.e()))));
    const bool zero = IsZero(t);
    CasFreeTree(t);
    if (!zero) return Domain();
    return List2(Eq(Copy(Y), CasMul(CasMakeMinusOne(), CasDiv(Copy(k.d()), Copy(k.b())))),
                 Eq(Copy(X), CasMul(CasMakeMinusOne(), CasDiv(Copy(k.e()), Copy(k.b())))));
  }
  return Domain();
}

// sin θ and cos θ of an angle of the current unit, approximated.
void SinCos(const ExprNode* theta, ExprNode** s, ExprNode** co) {
  // theta stays borrowed; the scaled copy is in radians, as the trigonometric nodes expect.
  ExprNode* rad = Copy(theta);
  switch (CasGetAngleUnit()) {
    case kUnitDegrees: rad = CasMul(rad, CasDiv(CasMakePi(), CasIntegerFromInt(180))); break;
    case kUnitRadians: break;
    default: rad = CasMul(rad, CasDiv(CasMakePi(), CasIntegerFromInt(200))); break;
  }
  *s = CasApprox(CasMakeUnaryEval(kOpSin, Copy(rad)));
  *co = CasApprox(CasMakeUnaryEval(kOpCos, rad));
}

// Rotates the axes so that the x·y term vanishes; the b slot then holds θ.
// False (error 16) when there is no x·y term or the curve degenerates.
bool RotateAxes(ConicCoeffs& k) {
  ConicCoeffs& r = k;
  if (IsZero(k.b())) return false;
  // This is the determinant of the symmetric matrix with rows (2a, b, d), (b, 2c, e), (d, e, 2f).
  // It is zero when the curve degenerates into lines or a point, which the rotated forms do not
  // draw. The coefficients are still untouched when this returns false.
  ExprNode* det = Z(CasEvalAndExpand(CasAdd(
      CasAdd(CasMul(Copy(k.d()), CasSub(CasMul(Copy(k.b()), Copy(k.e())), CasMul(Two(), CasMul(Copy(k.c()), Copy(k.d()))))),
             CasMul(Copy(k.e()), CasSub(CasMul(Copy(k.d()), Copy(k.b())), CasMul(Two(), CasMul(Copy(k.a()), Copy(k.e())))))),
      CasMul(CasMul(Two(), Copy(k.f())),
             CasSub(CasMul(Four(), CasMul(Copy(k.a()), Copy(k.c()))), CasPow(Copy(k.b()), Two()))))));
  const bool zero = IsZero(det);
  CasFreeTree(det);
  if (zero) return false;
  // The angle satisfies tan 2θ = b/(c − a). When a = c that quotient has no value, and 2θ is a
  // quarter turn.
  ExprNode* cma = Z(CasApprox(CasSub(Copy(k.c()), Copy(k.a()))));
  ExprNode* theta;
  if (IsZero(cma)) {
    // Half the quarter turn in the current unit: 45 degrees, 50 grads, π/4.
    switch (CasGetAngleUnit()) {
      case kUnitDegrees: theta = CasIntegerFromInt(45); break;
      case kUnitRadians: theta = CasDiv(CasMakePi(), Four()); break;
      default: theta = CasIntegerFromInt(50); break;
    }
    theta = CasApprox(theta);
    CasFreeTree(cma);
  } else {
    // The arctangent answers in the current unit.
    ExprNode* atan = CasMakeUnaryEval(kOpArcTan, CasDiv(Copy(k.b()), cma));
    // Brings the arctangent to the current unit, because SinCos and RotateBack both convert theta
    // from that unit to radians.
    if (CasGetAngleUnit() == kUnitDegrees) atan = CasMul(atan, CasDiv(CasIntegerFromInt(180), CasMakePi()));
    else if (CasGetAngleUnit() != kUnitRadians) atan = CasMul(atan, CasDiv(CasIntegerFromInt(200), CasMakePi()));
    theta = CasApprox(CasMul(Half(), atan));
  }
  ExprNode* s = nullptr;
  ExprNode* co = nullptr;
  SinCos(theta, &s, &co);
  auto C = [](const ExprNode* t) { return CasCopyTree(t); };
  // Substituting x = x′·co + y′·s and y = y′·co − x′·s gives these coefficients; f does not
  // change. For x·y − 1 = 0 at 45 degrees, s·co = 1/2, so a2 = −1/2 and c2 = 1/2.
  ExprNode* a2 = CasAdd(CasSub(CasMul(C(k.a()), CasPow(C(co), Two())), CasMul(C(k.b()), CasMul(C(s), C(co)))),
                        CasMul(C(k.c()), CasPow(C(s), Two())));
  ExprNode* c2 = CasAdd(CasAdd(CasMul(C(k.a()), CasPow(C(s), Two())), CasMul(C(k.b()), CasMul(C(s), C(co)))),
                        CasMul(C(k.c()), CasPow(C(co), Two())));
  ExprNode* d2 = CasSub(CasMul(C(k.d()), C(co)), CasMul(C(k.e()), C(s)));
  ExprNode* e2 = CasAdd(CasMul(C(k.d()), C(s)), CasMul(C(k.e()), C(co)));
  CasFreeTree(s);
  CasFreeTree(co);
  // The four new values are complete before a slot is overwritten, since each is computed from the
  // old coefficients.
  ExprNode* fresh[4] = {a2, c2, d2, e2};
  ExprNode** slots[4] = {&r.a(), &r.c(), &r.d(), &r.e()};
  for (int i = 0; i < 4; ++i) {
    CasFreeTree(*slots[i]);
    *slots[i] = Z(CasApprox(fresh[i]));
  }
  CasFreeTree(k.b());
  // From here on the b slot is an angle, not a coefficient. Code that runs after RotateAxes must
  // not treat it as the x·y term.
  k.b() = theta;
  return true;
}

// [X = X′·co + Y′·s, Y = Y′·co − X′·s] of a rotated pair.
ExprNode* RotateBack(ExprNode* list, const ExprNode* theta, const ExprNode* X, const ExprNode* Y) {
  // Something other than a list, such as an error node, passes through unchanged.
  if (list->op != kOpList) return list;
  if (list->argc < 2 || CasGetArg(list, 0)->op != kOpEqual || CasGetArg(list, 1)->op != kOpEqual) {
    CasFreeTree(list);
    return Domain();
  }
  ExprNode* xp = Copy(CasGetArg(CasGetArg(list, 0), 1));
  ExprNode* yp = Copy(CasGetArg(CasGetArg(list, 1), 1));
  CasFreeTree(list);
  ExprNode* s = nullptr;
  ExprNode* co = nullptr;
  SinCos(theta, &s, &co);
  // Applies the same substitution that RotateAxes used, so the signs of the s terms here and there
  // must stay matched.
  ExprNode* nx = Z(CasEvalAndExpand(CasAdd(CasMul(Copy(xp), Copy(co)), CasMul(Copy(yp), Copy(s)))));
  ExprNode* ny = Z(CasEvalAndExpand(CasSub(CasMul(yp, co), CasMul(xp, s))));
  return List2(Eq(Copy(X), nx), Eq(Copy(Y), ny));
}

ExprNode* GraphCommand(ConicCoeffs& k, int number, const ExprNode* X, const ExprNode* Y) {
  ExprNode* list = CasNewNode(kOpList, 0);
  // The x·y coefficient is sent as 0 because the b slot holds the rotation angle by now.
  for (int i = 0; i < 6; ++i) CasAppendArg(list, i == 1 ? CasMakeZero() : Copy(k.v[i]));
  ExprNode* cmd = CasNewNode(kOpConics, 0);
  CasAppendArg(cmd, list);
  CasAppendArg(cmd, CasIntegerFromInt(number));
  CasAppendArg(cmd, Copy(X));
  CasAppendArg(cmd, Copy(Y));
  return cmd;
}

ExprNode* RotatedParabola(Graph& g) {
  ConicCoeffs& k = g.k;
  const ExprNode* theta = k.b();
  const bool aZero = IsZero(k.a()), cZero = IsZero(k.c());
  // After the rotation exactly one square must remain, together with the linear term of the other
  // variable; without that term the equation describes lines.
  if (aZero == cZero || (aZero && IsZero(k.d())) || (cZero && IsZero(k.e()))) return Domain();
  // u = cot(t/2): the parabola's parameter.
  ExprNode* half = CasMul(Parameter(), Half());
  // As t runs through one full turn, t/2 covers a half turn and the cotangent takes every real
  // value, so the whole parabola is traced over the period used for the closed curves.
  ExprNode* u = CasDiv(CasMakeUnaryPlain(kOpCos, Copy(half)), CasMakeUnaryPlain(kOpSin, half));
  ExprNode* one = CasMakeOne();
  ExprNode *xp, *yp;
  if (!cZero) {
    // With y′ = u − e/(2c), c·y′² + d·x′ + e·y′ + f = 0 becomes x′ = (c·u² − (e² −
    // 4cf)/(4c))/(−d). The other branch swaps the roles of the axes.
    yp = CasSub(Copy(u), CasDiv(Copy(k.e()), CasMul(Two(), Copy(k.c()))));
    ExprNode* minusD = CasMul(CasMakeMinusOne(), Copy(k.d()));
    ExprNode* lead = CasDiv(CasMul(Copy(k.c()), CasPow(u, Two())), Copy(minusD));
    xp = CasSub(lead, CasDiv(ConicsVertexOffset(k.e(), k.c(), k.f(), one), minusD));
  } else {
    xp = CasSub(Copy(u), CasDiv(Copy(k.d()), CasMul(Two(), Copy(k.a()))));
    ExprNode* minusE = CasMul(CasMakeMinusOne(), Copy(k.e()));
    ExprNode* lead = CasDiv(CasMul(Copy(k.a()), CasPow(u, Two())), Copy(minusE));
    yp = CasSub(lead, CasDiv(ConicsVertexOffset(k.d(), k.a(), k.f(), one), minusE));
  }
  CasFreeTree(one);
  return RotateBack(List2(Eq(Copy(g.X), xp), Eq(Copy(g.Y), yp)), theta, g.X, g.Y);
}

}  // namespace

ExprNode* CasConicsGraphForm(ExprNode* node) {
  if (CasCheckCalculusArgs(&node)) return node;
  if (node->argc != 4) return CasErrorFree1(node, kCasWrongType);
  const ExprNode* list = CasFirst(node);
  if (list->op != kOpList || list->argc != 6 || CasContainsOp2(node, kOpEqual, kOpNotEqual) ||
      CasContainsOp2(node, kOpLess, kOpGreater) || CasContainsOp2(node, kOpLessEqual, kOpGreaterEqual) ||
      CasContainsOp(list, kOpInfinity))
    return CasErrorFree1(node, kCasWrongType);
  Graph g;
  int number = 0;
  // The command number is the form plus 17, so 19 to 34 stand for forms 2 to 17; another number is
  // a domain error.
  for (int i = 19; i <= 34 && !number; ++i)
    if (CasIsIntegerK(CasGetArg(node, 1), static_cast<uint8_t>(i))) number = i;
  if (!number) return CasErrorFree1(node, kCasDomain);
  const int form = number - 17;
  g.X = Copy(CasGetArg(node, 2));
  g.Y = Copy(CasGetArg(node, 3));
  for (int i = 0; i < 6; ++i) g.k.v[i] = Z(CasApprox(Copy(CasGetArg(list, i))));
  CasFreeTree(node);
  // Sign class 3 means the value is undecidable, for instance because a name is left in it; the
  // zero and sign tests below could not choose a branch for it.
  for (ExprNode* t : g.k.v)
    if (Sign(t) == 3) return CasMakeError(kCasWrongType);
  ConicCoeffs& k = g.k;
  switch (form) {
    case 2:
    case 3:
      // A parabola solved for x needs y² and x terms and neither x² nor x·y. The d test also
      // protects the division in SolvedParabola.
      if (!IsZero(k.a()) || !IsZero(k.b()) || IsZero(k.c()) || IsZero(k.d())) return Domain();
      return List1(SolvedParabola(g.X, g.Y, k.c(), k.d(), k.e(), k.f()));
    case 4:
    case 5:
      if (!IsZero(k.b()) || !IsZero(k.c()) || IsZero(k.a()) || IsZero(k.e())) return Domain();
      return List1(SolvedParabola(g.Y, g.X, k.a(), k.e(), k.d(), k.f()));
    case 6:
      if (!RotateAxes(k)) return Domain();
      return RotatedParabola(g);
    case 7:
    case 8:
      // Circles need equal squared coefficients and form 9 refuses them, yet both use the same
      // builder, since a circle is the case rx = ry.
      if (!CasTreesEqual(k.a(), k.c())) return Domain();
      return Ellipse(g);
    case 9:
      if (CasTreesEqual(k.a(), k.c())) return Domain();
      return Ellipse(g);
    case 10:
    case 13: {
      if (!RotateAxes(k)) return Domain();
      const int sa = Sign(k.a()), sc = Sign(k.c());
      if ((IsZero(k.a()) && IsZero(k.d())) || (IsZero(k.c()) && IsZero(k.e()))) return Domain();
      int number2;
      if (form == 10) {
        if (!((sa == 1 && sc == 1) || (sa == 2 && sc == 2))) return Domain();
        number2 = 26;
      } else {
        if (!((sa == 1 && sc == 2) || (sa == 2 && sc == 1))) return Domain();
        // h is −4 times the K that Hyperbola computes. When h and a have opposite signs, K has the
        // sign of a and the curve opens along x′ (28, form 11); otherwise it opens along y′ (29,
        // form 12). For x·y = 1, a = −1/2 and h = −4, so 29 is chosen.
        ExprNode* h = Z(CasApprox(CasSub(CasMul(Four(), Copy(k.f())),
                                         CasAdd(CasDiv(CasPow(Copy(k.d()), Two()), Copy(k.a())),
                                                CasDiv(CasPow(Copy(k.e()), Two()), Copy(k.c()))))));
        const int sh = Sign(h);
        CasFreeTree(h);
        if (sh == 0) return Domain();
        number2 = (sh == 2 && sa == 1) || (sh == 1 && sa == 2) ? 28 : 29;
      }
      // The recursive call repeats the sign checks and answers a pair in X and Y that is still
      // relative to the rotated axes. RotateBack reads the angle from k.b(), which remains owned
      // by g.
      ExprNode* inner = CasConicsGraphForm(GraphCommand(k, number2, g.X, g.Y));
      if (CasIsErrorNode(inner)) return inner;
      return RotateBack(inner, k.b(), g.X, g.Y);
    }
    case 11:
    case 12:
      return Hyperbola(g, form);
    case 14:
      // y = −(d/e)·x − f/e. d may be zero, which gives a horizontal line, while e = 0 belongs to
      // form 15.
      if (!IsZero(k.a()) || !IsZero(k.b()) || !IsZero(k.c()) || IsZero(k.e())) return Domain();
      return List1(Eq(Copy(g.Y), CasAdd(CasMul(CasMul(CasMakeMinusOne(), CasDiv(Copy(k.d()), Copy(k.e()))), Copy(g.X)),
                                        CasMul(CasMakeMinusOne(), CasDiv(Copy(k.f()), Copy(k.e()))))));
    case 15:
      if (!IsZero(k.a()) || !IsZero(k.b()) || !IsZero(k.c()) || !IsZero(k.e()) || IsZero(k.d())) return Domain();
      return List1(Eq(Copy(g.X), CasMul(CasMakeMinusOne(), CasDiv(Copy(k.f()), Copy(k.d())))));
    case 16:
      return DoubleLine(g);
    default:
      // Only form 17 gets here, as the number check admits 2 to 17 and the other values have their
      // own case.
      return LinePair(g);
  }
}
