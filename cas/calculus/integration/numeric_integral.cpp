// Numeric definite integration. The quadrature is the numeric core's (behind
// the engine's hook table); this side decides what it may be given: an
// integrand in the variable alone, real bounds, and intervals on which the
// integrand has no jump or pole, so that the rule's nodes never straddle one.
#include "cas/calculus/integration/numeric_integral.h"

#include <cmath>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/solve_numeric.h"
#include "cas/algebra/solve_variable.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/integration/definite.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/decimal_results.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/heap_image.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/numeric_services.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "cas/commands/matrix/matrix_numeric.h"
#include "numtext/decimal_builtin.h"

using namespace integ;

namespace {

// The routine's codes the integral keeps as "no result".
constexpr int kNumUndefinedInput = 14;
constexpr int kNumCantSolve = 27;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

// The re-evaluation of a changed piecewise node survives an error in one of
// its branches while a numeric integral runs (its value is asked only where
// the branch applies); the earlier value comes back on every way out.
using KeepPiecewiseScope = CasSwitchScope<CasGetHeavyCommand, CasSetHeavyCommand>;

// |f| at x = c + side·h·max(1, |c|) as a double; false where f has no real value there.
bool MagnitudeNear(const ExprNode* g, const ExprNode* x, const ExprNode* c, double cValue, int side, int exponent,
                   double* out) {
  const double scale = std::fmax(1.0, std::fabs(cValue));
  ExprNode* step = CasMul(CasIntegerFromInt(side), CasPow(CasMakeTen(), CasIntegerFromInt(exponent)));
  DecimalNumber scaleDecimal;
  BcdFromDouble(scale, &scaleDecimal);
  ExprNode* p = CasApprox(CasAdd(C(c), CasMul(step, CasDecimalLeaf(scaleDecimal))));
  ExprNode* v = CasApprox(CasSubstituteAndReeval(C(g), x, p));
  CasFreeTree(p);
  bool ok = v->op == kOpDecimal;
  if (ok) {
    const DecimalNumber d = CasLeafDecimal(v);
    *out = std::fabs(BcdToDouble(&d)) * scale;
    ok = std::isfinite(*out);
  }
  CasFreeTree(v);
  return ok;
}

// A finite end c of a piece where the integrand has no value: when h·|f|
// does not shrink with h on the piece's side, the integral diverges there
// (as for 1/x at 0) and no quadrature value may stand for it. The tests
// err on the side of no value: an integral that converges too slowly to
// tell (sin(x)/x up to infinity) stays unevaluated too.
bool DivergesAt(const ExprNode* g, const ExprNode* x, const ExprNode* c, int side) {
  if (CasIsSignedInfinity(c)) {
    // An infinite end: x·|f| must shrink as x grows.
    const int sign = CasIsPlusInfinity(c) ? 1 : -1;
    double far = 0;
    double farther = 0;
    ExprNode* zero = CasMakeZero();
    const bool ok = MagnitudeNear(g, x, zero, 0, sign, 4, &far);
    const bool ok2 = ok && MagnitudeNear(g, x, zero, 0, sign, 8, &farther);
    CasFreeTree(zero);
    if (!ok || far == 0) return false;
    return !ok2 || farther * 1e8 >= 0.9 * far * 1e4;
  }
  ExprNode* at = CasApprox(CasSubstituteAndReeval(C(g), x, c));
  const bool defined = at->op == kOpDecimal || at->op == kOpInteger;
  CasFreeTree(at);
  if (defined) return false;
  ExprNode* cv = CasApprox(C(c));
  if (cv->op != kOpDecimal) {
    CasFreeTree(cv);
    return false;
  }
  const DecimalNumber cd = CasLeafDecimal(cv);
  CasFreeTree(cv);
  const double cValue = BcdToDouble(&cd);
  double near = 0;
  double nearer = 0;
  if (!MagnitudeNear(g, x, c, cValue, side, -4, &near) || near == 0) return false;
  if (!MagnitudeNear(g, x, c, cValue, side, -8, &nearer)) return true;
  return nearer * 1e-8 >= 0.9 * near * 1e-4;
}

// The decimal of an approximated bound: a finite decimal or an infinity.
bool BoundDecimal(const ExprNode* b, DecimalNumber* d) {
  if (CasIsPlusInfinity(b) || CasIsMinusInfinity(b)) return CasSpecialResultToDecimal(b, d) != 0;
  return b->op == kOpDecimal && CasNodeToBcd(b, d);
}

// A copy of the node with the integrand and the bounds replaced (all consumed).
ExprNode* WithParts(const ExprNode* node, ExprNode* f, ExprNode* a, ExprNode* b) {
  ExprNode* copy = CasNewNode(kOpIntegral, 0);
  CasAppendArg(copy, f);
  CasAppendArg(copy, C(CasGetArg(node, 1)));
  CasAppendArg(copy, a);
  CasAppendArg(copy, b);
  if (node->argc > 4) CasAppendArg(copy, C(CasGetArg(node, 4)));
  return copy;
}

// c/ln(u) with ln(u) zero at a bound: the integral diverges there, with the
// sign the constant factor and the side give it. Null when that is not the case.
ExprNode* LogDivergence(const ExprNode* g, const ExprNode* x, const ExprNode* a, const ExprNode* b) {
  if (!CasContainsOp2(g, kLn, kLog)) return nullptr;
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitNumDen(CasCombineNode(C(g)), &num, &den);
  ExprNode* answer = nullptr;
  if (num && den && !Holds(num, x)) {
    ExprNode* d0 = nullptr;
    ExprNode* l = nullptr;
    CasSplitFactorsBy(den, x, &d0, &l, CasFactorDependsOn);
    den = nullptr;
    if (l && (l->op == kLn || l->op == kLog) && l->argc == 1) {
      ExprNode* atA = CasSubstituteAndReeval(C(l), x, a);
      ExprNode* atB = CasSubstituteAndReeval(C(l), x, b);
      const bool zeroA = CasIsZero(atA);
      if (zeroA || CasIsZero(atB)) {
        ExprNode* m = CasDiv(num, d0 ? d0 : CasMakeOne());
        num = nullptr;
        d0 = nullptr;
        answer = CasMul(m, zeroA ? CasMakePlusInfinity() : CasMakeMinusInfinity());
      }
      CasFreeTree(atA);
      CasFreeTree(atB);
    }
    CasFreeTree(d0);
    CasFreeTree(l);
  }
  CasFreeTree(num);
  CasFreeTree(den);
  return answer;
}

// The routine's value as a node: an error value's code as an error node, a
// decimal (with its imaginary part a complex number), or the special result.
ExprNode* ValueNode(const ComplexDecimal& z) {
  if (const uint16_t e = BcdGetError(&z.re)) return CasMakeError(e);
  int code = 0;
  ExprNode* re = CasNodeFromDecimalValue(z.re, nullptr, &code);
  if (!re) return CasMakeError(code ? code : kCasUndefined);
  if (re->op != kOpDecimal) return re;
  ExprNode* im = CasNodeFromDecimalValue(z.im, nullptr, &code);
  if (!im || CasIsZero(im)) {
    CasFreeTree(im);
    return re;
  }
  return CasEval(CasMakeBinaryNumeric(kOpComplex, re, im));
}

}  // namespace

ExprNode* CasNumIntBreakPoints(const ExprNode* node, int* deltaInside) {
  *deltaInside = 0;
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* a = CasGetArg(node, 2);
  const ExprNode* b = CasGetArg(node, 3);
  ExprNode* lo = nullptr;
  ExprNode* hi = nullptr;
  CasApproxBounds(a, b, &lo, &hi);
  const bool usable = lo->op == kOpDecimal && hi->op == kOpDecimal && CasCompareNumbers(lo, hi) != 0;
  CasFreeTree(lo);
  CasFreeTree(hi);
  if (!usable) return nullptr;
  if (CasContainsOp(CasFirst(node), kDelta)) {
    ExprNode* spikes = CasCollectDeltaArgs(CasFirst(node), CasMakeOne());
    if (Holds(spikes, x)) {
      CasItem37Scope item37;
      ExprNode* s = CasSolveForVariable(spikes, x);
      spikes = nullptr;
      ExprNode* inside = CasIsErrorNode(s) ? (CasFreeTree(s), nullptr) : CasRootsInInterval(s, a, b, 0);
      if (inside && inside->op == kOpList && inside->argc > 0) {
        // A spike at a bound itself is no spike inside.
        if (CasCompareNumeric(CasFirst(inside), a) == 0 || CasCompareNumeric(CasFirst(inside), b) == 0)
          CasFreeTree(CasPopFirstArg(inside));
        if (inside->argc > 0 &&
            (CasCompareNumeric(CasLastArg(inside), a) == 0 || CasCompareNumeric(CasLastArg(inside), b) == 0))
          CasFreeTree(CasPopLastArg(inside));
        if (inside->argc > 0) *deltaInside = 1;
      }
      CasFreeTree(inside);
      if (*deltaInside) return nullptr;
    }
    CasFreeTree(spikes);
  }
  return CasInteriorSingularPoints(node, nullptr);
}

ExprNode* CasNumIntegralPiece(ExprNode* node) {
  const ExprNode* x = CasGetArg(node, 1);
  ExprNode* a = CasApprox(C(CasGetArg(node, 2)));
  ExprNode* b = CasApprox(C(CasGetArg(node, 3)));
  ExprNode* tol = CasApprox(C(CasGetArg(node, 4)));
  DecimalNumber da, db, dt;
  const bool usable = BoundDecimal(a, &da) && BoundDecimal(b, &db) &&
                      (tol->op == kOpDecimal || tol->op == kOpInteger) && CasNodeToBcd(tol, &dt);
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(tol);
  if (!usable) return node;
  ComplexDecimal z{};
  uint16_t code = 0;
  {
    const CasHeapImage integrand(C(CasFirst(node)));
    const CasHeapImage variable(C(x));
    if (!integrand.get() || !variable.get()) return node;
    const bool wasInUse = !CasVarNameFree(x);
    CasSetBusy();
    code = CasNumIntegrate(integrand.get(), variable.get(), &da, &db, &dt, 1, CasGetComplexAllowed() ? 2 : 1, &z);
    // The variable stays among the names in use of the calculation that holds it.
    if (wasInUse && CasVarNameFree(x)) CasFreeTree(CasLockVarName(x));
  }
  switch (code) {
    case 0:
      CasFreeTree(node);
      return ValueNode(z);
    case 3:
    case 18:
    case kNumCantSolve:
    case 29:
      return node;
    case kCasMemory:
      CasFreeTree(node);
      CasThrow(kCasMemory);
      return CasMakeError(kCasMemory);  // only with no catch level open
    case kNumUndefinedInput:
      CasFreeTree(node);
      return CasMakeError(kCasUndefined);
    default:
      CasFreeTree(node);
      return CasMakeError(code);
  }
}

ExprNode* CasNumIntegral(ExprNode* node) {
  KeepPiecewiseScope keep(1);
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* a = CasGetArg(node, 2);
  const ExprNode* b = CasGetArg(node, 3);
  ExprNode* constant = nullptr;
  ExprNode* g = nullptr;
  CasSplitFactorsBy(C(CasFirst(node)), x, &constant, &g, CasFactorDependsOn);
  if (!constant) constant = CasMakeOne();
  if (!g) g = CasMakeOne();
  ExprNode* ca = C(a);
  ExprNode* cb = C(b);
  const bool nonReal = CasHasNonRealPart(ca) || CasHasNonRealPart(cb);
  CasFreeTree(ca);
  CasFreeTree(cb);
  if (CasDependsOnOtherSymbols(g, x) || nonReal) {
    CasFreeTree(constant);
    CasFreeTree(g);
    return node;
  }
  if (ExprNode* divergent = LogDivergence(g, x, a, b)) {
    CasFreeTree(g);
    CasFreeTree(node);
    return CasMul(constant, divergent);
  }
  ExprNode* fourArgs = WithParts(node, C(g), C(a), C(b));
  CasFreeTree(CasPopLastArg(fourArgs));
  int deltaInside = 0;
  ExprNode* points = CasNumIntBreakPoints(fourArgs, &deltaInside);
  CasFreeTree(fourArgs);
  if (deltaInside || (points && points->op != kOpList)) {
    // A spike inside, or jumps the solver could not place: no numeric value.
    CasFreeTree(points);
    CasFreeTree(constant);
    CasFreeTree(g);
    return node;
  }
  if (points) {
    points = CasApprox(points);
  } else if (CasIsMinusInfinity(a) && CasIsPlusInfinity(b)) {
    // The whole line in two halves, each mapped onto a finite interval.
    points = CasNewNode(kOpList, 0);
    CasAppendArg(points, CasMakeDecimalZero());
  }
  // Every finite end of a piece, probed from the piece's side.
  {
    const bool ascending = !CasIsPlusInfinity(a) && !CasIsMinusInfinity(b) && CasCompareNumeric(a, b) != 1;
    const int in = ascending ? 1 : -1;
    bool diverges = false;
    diverges = DivergesAt(g, x, a, in) || DivergesAt(g, x, b, -in);
    for (int i = 0; points && !diverges && i < points->argc; ++i)
      diverges = DivergesAt(g, x, CasGetArg(points, i), -1) || DivergesAt(g, x, CasGetArg(points, i), 1);
    if (diverges) {
      CasFreeTree(points);
      CasFreeTree(constant);
      CasFreeTree(g);
      return node;
    }
  }
  if (!points) {
    ExprNode* r = CasNumIntegralPiece(WithParts(node, g, C(a), C(b)));
    if (r->op == kOpIntegral) {
      CasFreeTree(r);
      CasFreeTree(constant);
      return node;
    }
    CasFreeTree(node);
    return CasMul(constant, r);
  }
  ExprNode* sum = CasMakeZero();
  const ExprNode* s = a;
  bool open = false;
  for (int i = 0; i <= points->argc && !open; ++i) {
    const ExprNode* t = i < points->argc ? CasGetArg(points, i) : b;
    ExprNode* r = CasNumIntegralPiece(WithParts(node, C(g), C(s), C(t)));
    if (r->op == kOpIntegral || CasIsErrorNode(r)) {
      CasFreeTree(sum);
      sum = r;
      open = true;
      break;
    }
    sum = CasAdd(sum, r);
    s = t;
  }
  CasFreeTree(points);
  CasFreeTree(g);
  if (sum->op == kOpIntegral || CasContainsOp(sum, kOpIntegral)) {
    CasFreeTree(sum);
    CasFreeTree(constant);
    return node;
  }
  CasFreeTree(node);
  if (CasIsErrorNode(sum)) {
    CasFreeTree(constant);
    return sum;
  }
  return CasMul(constant, sum);
}
