// The differentiation engine: rules by the op of the node, every partial
// result built through the simplifying constructors so that zero terms vanish
// before they are combined. The polynomial variant shares the product and
// power rules, with itself as the inner differentiator.
#include "cas/calculus/derivatives/differentiate.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/calculus/derivatives/diff_commands.h"
#include "cas/calculus/derivatives/poly_derivative.h"
#include "cas/calculus/functions/logarithms.h"
#include "cas/calculus/functions/signum.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

namespace {

using Differentiator = ExprNode* (*)(ExprNode* e, const ExprNode* v);

// The ops CasOuterDerivative chooses its rules by. Renamed writes them into a node's op as
// uint8_t, so a value has to stay below 256.
enum : int {
  kOpSignum = 15,
  kOpAbs = 16,
  kOpLn = 19,
  kOpLog = 20,
  kOpSin = 21,
  kOpCos = 22,
  kOpTan = 23,
  kOpArcSin = 24,
  kOpArcCos = 25,
  kOpArcTan = 26,
  kOpSinh = 27,
  kOpCosh = 28,
  kOpTanh = 29,
  kOpArcSinh = 30,
  kOpArcCosh = 31,
  kOpArcTanh = 32,
  kOpHeaviside = 226,
  kOpDelta = 227,
};

// Exact zero only. A decimal zero does not match, so terms holding one stay in the result.
bool IsIntegerZero(const ExprNode* t) { return t->op == kOpInteger && CasIsZero(t); }
ExprNode* Int(int v) { return CasIntegerFromInt(v); }
ExprNode* Undefined() { return CasNewNode(kOpUndefinedName, 0); }

// diff(e, v), flagged evaluated so that diff returns it as it stands.
ExprNode* Unevaluated(ExprNode* e, const ExprNode* v) {
  ExprNode* d = CasMakeBinary(kOpDiff, e, CasCopyTree(v));
  d->flags |= kNodeEvaluated;
  return d;
}

// The terms of a sum being built: none gives 0, one that term.
ExprNode* SumOfTerms(ExprNode* sum) {
  if (sum->argc == 0) {
    CasFreeTree(sum);
    return Int(0);
  }
  if (sum->argc == 1) return CasTakeFirstArg(sum);
  return CasSimplifySum(sum);
}

// The product rule: one term per factor, that factor differentiated by inner
// in a copy of the product; the terms stand in the reverse order of the factors.
ExprNode* ProductRule(ExprNode* p, const ExprNode* v, Differentiator inner) {
  // For x^2·sin(x) the first pass prepends 2·x·sin(x) and the second x^2·cos(x), so the sum starts
  // as x^2·cos(x) + 2·x·sin(x).
  ExprNode* sum = CasNewNode(kOpSum, 0);
  for (int i = 0; i < p->argc; ++i) {
    ExprNode* copy = CasCopyTree(p);
    // inner consumes the factor inside the copy and its result takes the same slot. p keeps its
    // original factors for the next pass.
    CasSetArgAt(copy, i, inner(CasGetArg(copy, i), v));
    copy->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    ExprNode* term = CasSimplifyProduct(copy);
    if (IsIntegerZero(term))
      CasFreeTree(term);
    else
      CasPrependArg(sum, term);
  }
  CasFreeTree(p);
  return SumOfTerms(sum);
}

// d(u^w) = u^w·w'·ln(u) + u^(w−1)·u'·w, each half left out when its
// derivative factor is exactly the integer 0 (a decimal 0. is kept).
ExprNode* PowerRule(ExprNode* e, const ExprNode* v, Differentiator inner) {
  // Both derivatives are taken from copies, because e is needed whole for the first half and is
  // then reused for the second.
  ExprNode* du = inner(CasCopyTree(CasGetArg(e, 0)), v);
  ExprNode* dw = inner(CasCopyTree(CasGetArg(e, 1)), v);
  // When w' is the integer 0, r is that very node and serves as the empty first half, so it needs
  // no freeing. For 2^x, w' is 1 and r becomes 2^x·ln(2), which is returned below since u' is 0.
  ExprNode* r = dw;
  if (!IsIntegerZero(dw))
    r = CasMul(CasMul(CasCopyTree(e), dw), CasLn(CasMakeUnary(kOpLn, CasCopyTree(CasGetArg(e, 0)))));
  if (IsIntegerZero(du)) {
    CasFreeTree(du);
    CasFreeTree(e);
    return r;
  }
  // w is copied before CasAdd consumes the exponent. From here on e is u^(w−1): for x^3 the result
  // is 0 + x^2·1·3.
  ExprNode* w = CasCopyTree(CasGetArg(e, 1));
  CasSetArgAt(e, 1, CasAdd(CasGetArg(e, 1), Int(-1)));
  e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return CasAdd(r, CasMul(CasMul(CasSimplifyPower(e), du), w));
}

bool LimitDerivative() { return g_cas.settings.limitStep != 0; }

// A different name is a constant, so y has the derivative 0 in x. impDiff relies on this to get
// its two partial derivatives.
ExprNode* CasDiffName(ExprNode* e, const ExprNode* v) {
  const bool same = CasTreesEqual(e, v);
  CasFreeTree(e);
  return Int(same ? 1 : 0);
}

ExprNode* CasDiffSumTerms(ExprNode* e, const ExprNode* v) {
  for (int i = 0; i < e->argc; ++i) CasSetArgAt(e, i, CasDifferentiate(CasGetArg(e, i), v));
  e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  // The terms may have turned into numbers, so the numeric flag is worked out again: {x, 2·x}
  // becomes {1, 2}.
  CasUpdateNumericFlag(e);
  // A list keeps its elements, zeros included; only a sum is simplified.
  if (e->op == kOpList) return e;
  return CasSimplifySum(e);
}

ExprNode* CasDiffProduct(ExprNode* e, const ExprNode* v) { return ProductRule(e, v, CasDifferentiate); }
ExprNode* CasDiffPower(ExprNode* e, const ExprNode* v) { return PowerRule(e, v, CasDifferentiate); }

// The last resort when there is no rule: an expression free of v is a constant, and one holding v
// is kept as a diff node.
ExprNode* CasDiffUnevaluated(ExprNode* e, const ExprNode* v) {
  if (CasContainsTree(v, e)) return Unevaluated(e, v);
  CasFreeTree(e);
  return Int(0);
}

// 1 − u^2 and 1 + u^2 (u consumed).
ExprNode* OneMinusSquare(ExprNode* u) { return CasAdd(Int(1), CasDistributeProduct(Int(-1), CasPow(u, Int(2)))); }
ExprNode* OnePlusSquare(ExprNode* u) { return CasAdd(Int(1), CasPow(u, Int(2))); }

ExprNode* FirstArgCopy(const ExprNode* e) { return CasCopyTree(CasGetArg(e, 0)); }

// The node itself with a new op, not evaluated again.
ExprNode* Renamed(ExprNode* e, int op) {
  // Changes the node in place, so the argument carries over untouched: sin(u) becomes cos(u).
  e->op = static_cast<uint8_t>(op);
  e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return e;
}

// In complex mode with mode 0, and with neither the derivative at zero nor the limit flag in
// force, abs has no rule and stays a diff node. If one of these conditions fails, the result is
// signum(u), which CasDiffFunction multiplies by u'.
ExprNode* CasDiffAbs(ExprNode* e, const ExprNode* v) {
  if (CasGetComplexAllowed() && CasGetItem37Mode() == 0 && !g_cas.settings.diffAtZero && !LimitDerivative())
    return CasDiffUnevaluated(e, v);
  return CasSignum(Renamed(e, kOpSignum));
}

ExprNode* CasDiffLn(ExprNode* e) {
  ExprNode* u = CasTakeFirstArg(e);
  return CasPow(u, Int(-1));
}

// The common logarithm: log(u) gives (ln(10)·u)^(−1).
ExprNode* CasDiffLog(ExprNode* e) {
  ExprNode* u = CasCopyTree(CasGetArg(e, 0));
  CasFreeTree(e);
  return CasPow(CasMul(CasMakeUnary(kOpLn, Int(10)), u), Int(-1));
}

ExprNode* CasDiffCos(ExprNode* e) { return CasDistributeProduct(Int(-1), Renamed(e, kOpSin)); }

// e is tan(u) itself, so the derivative 1 + tan(u)^2 is built around it without a copy.
ExprNode* CasDiffTan(ExprNode* e) { return CasAdd(Int(1), CasPow(e, Int(2))); }

ExprNode* CasDiffAsin(ExprNode* e) {
  ExprNode* u = FirstArgCopy(e);
  CasFreeTree(e);
  return CasPow(OneMinusSquare(u), CasMakeMinusHalf());
}

ExprNode* CasDiffAcos(ExprNode* e) { return CasDistributeProduct(Int(-1), CasDiffAsin(e)); }

ExprNode* CasDiffAtan(ExprNode* e) {
  ExprNode* u = FirstArgCopy(e);
  CasFreeTree(e);
  return CasPow(OnePlusSquare(u), Int(-1));
}

// 1/cosh(u)^2, made by turning the tanh node into cosh and raising it to −2.
ExprNode* CasDiffTanh(ExprNode* e) { return CasMakePowerNode(Renamed(e, kOpCosh), Int(-2)); }

ExprNode* CasDiffAsinh(ExprNode* e) {
  ExprNode* u = FirstArgCopy(e);
  CasFreeTree(e);
  return CasPow(OnePlusSquare(u), CasMakeMinusHalf());
}

// The result is kept as two roots, (1 + u)^(−1/2)·(u − 1)^(−1/2), not as one root of u^2 − 1. At u
// = 3 this is 1/2·1/2^(1/2), equal to 1/8^(1/2).
ExprNode* CasDiffAcosh(ExprNode* e) {
  ExprNode* u = FirstArgCopy(e);
  CasFreeTree(e);
  // Built in two statements: the arguments of one call are evaluated in no
  // fixed order, and the second consumes u.
  ExprNode* above = CasPow(CasAdd(Int(1), CasCopyTree(u)), CasMakeMinusHalf());
  ExprNode* below = CasPow(CasAdd(Int(-1), u), CasMakeMinusHalf());
  return CasMul(above, below);
}

ExprNode* CasDiffAtanh(ExprNode* e) {
  ExprNode* u = FirstArgCopy(e);
  CasFreeTree(e);
  return CasPow(CasAdd(Int(1), CasMul(Int(-1), CasPow(u, Int(2)))), Int(-1));
}

// delta(u[, n])' = delta(u, n + 1).
ExprNode* CasDiffDelta(ExprNode* e) {
  // A missing order counts as 0, so delta(u) becomes delta(u, 1) and delta(u, 2) becomes delta(u,
  // 3).
  ExprNode* n = e->argc > 1 ? CasCopyTree(CasGetArg(e, 1)) : Int(0);
  ExprNode* d = CasMakeUnary(kOpDelta, FirstArgCopy(e));
  CasFreeTree(e);
  CasAppendArg(d, CasAdd(n, Int(1)));
  return d;
}

// diff(f, y[, n[, a]]) differentiated again.
ExprNode* CasDiffOfDerivative(ExprNode* e, const ExprNode* v) {
  const bool sameVar = e->argc >= 2 && CasTreesEqual(CasGetArg(e, 1), v);
  const ExprNode* tested = CasGetArg(e, 0);
  if (e->argc >= 4) {
    if (sameVar) {
      CasFreeTree(e);
      return Int(0);
    }
    tested = CasGetArg(e, 3);
  }
  if (!CasContainsTree(v, tested)) {
    CasFreeTree(e);
    return Int(0);
  }
  // Differentiating again in the same variable only raises the order: diff(f, x) becomes diff(f,
  // x, 2), then diff(f, x, 3). The flag keeps CasDiffAtOrder from starting over on the result.
  if (sameVar) {
    if (e->argc == 2)
      CasAppendArg(e, Int(2));
    else
      CasSetArgAt(e, 2, CasAdd(Int(1), CasGetArg(e, 2)));
    e->flags |= kNodeEvaluated;
    return e;
  }
  // A different variable cannot be merged into the order, so the old derivative is nested inside a
  // new diff node.
  return Unevaluated(e, v);
}

ExprNode* CasDiffIntegral(ExprNode* e, const ExprNode* v) {
  if (e->argc < 2) return CasDiffUnevaluated(e, v);
  const ExprNode* t = CasGetArg(e, 1);
  const bool definite = e->argc >= 4;
  if (CasTreesEqual(t, v)) {
    if (definite) {
      CasFreeTree(e);
      return Int(0);
    }
    // Differentiating an indefinite integral in its own variable gives back the integrand.
    return CasTakeFirstArg(e);
  }
  ExprNode* h = nullptr;
  if (definite) {
    // Leibniz: b'·f(b) − a'·f(a).
    ExprNode* bounds[2] = {CasGetArg(e, 3), CasGetArg(e, 2)};
    ExprNode* part[2];
    for (int k = 0; k < 2; ++k) {
      // For the integral of t from 0 to x^2 the upper bound gives 2·x·x^2 and the lower one 0, so
      // h is 2·x^3. The bound is copied because it is still needed for the substitution just
      // below.
      ExprNode* db = CasDifferentiate(CasCopyTree(bounds[k]), v);
      ExprNode* fb = CasCopyTree(CasGetArg(e, 0));
      CasSubstituteReeval2(&fb, t, bounds[k]);
      part[k] = CasMul(db, fb);
    }
    h = CasSub(part[0], part[1]);
  }
  // Now the derivative goes under the integral sign. This must follow the bound terms, which read
  // the original integrand from the same node.
  CasSetArgAt(e, 0, CasDifferentiate(CasGetArg(e, 0), v));
  e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  CasUpdateNumericFlag(e);
  ExprNode* integral = CasEvalDispatch(e);
  return h ? CasAdd(h, integral) : integral;
}

ExprNode* CasDiffWith(ExprNode* e, const ExprNode* v) {
  const ExprNode* c = e->argc > 1 ? CasGetArg(e, 1) : nullptr;
  // A condition whose left side is v, as in x^2 | x = 3, fixes the variable, so the derivative in
  // x is 0. c points into e and may not be read once e is freed.
  const bool fixed = c && c->argc > 0 && CasTreesEqual(CasGetArg(c, 0), v);
  if (fixed || !CasContainsTree(v, e)) {
    CasFreeTree(e);
    return Int(0);
  }
  return Unevaluated(e, v);
}

// name(args): the chain rule only through a nested application, name(g(...)):
// the derivative of name at the point g(...) times g(...)'.
ExprNode* CasDiffUserFunction(ExprNode* e, const ExprNode* v) {
  // For f(g(x)), e is turned into f(x) and the result is diff(f(x), x, 1, g(x)) times the
  // derivative of g(x). An argument that is not itself a call, as in f(x^2), does not match, and
  // the whole stays diff(f(x^2), x).
  ExprNode* list = e->argc == 2 ? CasGetArg(e, 1) : nullptr;
  if (list && list->op == kOpList && list->argc == 1 && CasGetArg(list, 0)->op == kOpCall) {
    ExprNode* inner = CasCopyTree(CasGetArg(list, 0));
    // inner is copied here because it is used twice, once for its derivative and once as the
    // point.
    ExprNode* d = CasDifferentiate(CasCopyTree(inner), v);
    CasFreeTree(CasGetArg(e, 1));
    CasSetArgAt(e, 1, CasMakeUnary(kOpList, CasCopyTree(v)));
    e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    ExprNode* node = CasMakeBinary(kOpDiff, e, CasCopyTree(v));
    CasAppendArg(node, Int(1));
    CasAppendArg(node, inner);
    return CasMul(CasDiffCore(node), d);
  }
  return CasDiffUnevaluated(e, v);
}

// For the elementary functions this gives only f'(u), and CasDiffFunction supplies the factor u'.
// A result whose op is diff stands for the whole derivative and must not be multiplied. A new rule
// has to keep to one of these two forms.
ExprNode* CasOuterDerivative(ExprNode* e, const ExprNode* v) {
  switch (e->op) {
    case kOpAbs: return CasDiffAbs(e, v);
    case kOpLn: return CasDiffLn(e);
    case kOpLog: return CasDiffLog(e);
    case kOpSin: return Renamed(e, kOpCos);
    case kOpCos: return CasDiffCos(e);
    case kOpTan: return CasDiffTan(e);
    case kOpArcSin: return CasDiffAsin(e);
    case kOpArcCos: return CasDiffAcos(e);
    case kOpArcTan: return CasDiffAtan(e);
    case kOpSinh: return Renamed(e, kOpCosh);
    case kOpCosh: return Renamed(e, kOpSinh);
    case kOpTanh: return CasDiffTanh(e);
    case kOpArcSinh: return CasDiffAsinh(e);
    case kOpArcCosh: return CasDiffAcosh(e);
    case kOpArcTanh: return CasDiffAtanh(e);
    case kOpDiff: return CasDiffOfDerivative(e, v);
    case kOpWith: return CasDiffWith(e, v);
    case kOpHeaviside: return Renamed(e, kOpDelta);
    case kOpDelta: return CasDiffDelta(e);
    default: return CasDiffUnevaluated(e, v);
  }
}

// The chain rule: the outer derivative at the first argument times the
// first argument's derivative; further arguments count as constants.
ExprNode* CasDiffFunction(ExprNode* e, const ExprNode* v) {
  // ln(|u|) and ln(u) both have the derivative u'/u, so the bars are dropped, which also avoids
  // the signum an abs rule would bring in.
  if (e->op == kOpLn && CasGetArg(e, 0)->op == kOpAbs) CasSetArgAt(e, 0, CasTakeFirstArg(CasGetArg(e, 0)));
  // Handled before the chain rule, since the derivative of an integrand is not a factor of the
  // result.
  if (e->op == kOpIntegral) return CasDiffIntegral(e, v);
  // Must come before CasOuterDerivative, which consumes e and with it the argument u.
  ExprNode* d = CasDifferentiate(FirstArgCopy(e), v);
  ExprNode* f = CasOuterDerivative(e, v);
  // A diff node is already taken in v, so multiplying by u' would count the inner derivative
  // twice.
  if (f->op == kOpDiff) {
    CasFreeTree(d);
    return f;
  }
  return CasMul(f, d);
}

}  // namespace

ExprNode* CasDifferentiate(ExprNode* e, const ExprNode* v) {
  CasDepthGuard guard;
  if (CasTreesEqual(e, v)) {
    CasFreeTree(e);
    return Int(1);
  }
  // Both sides are differentiated and the relation is kept: y = x^2 in x becomes 0 = 2·x.
  if (CasIsRelation(e) && e->argc == 2) {
    CasSetArgAt(e, 0, CasDifferentiate(CasGetArg(e, 0), v));
    CasSetArgAt(e, 1, CasDifferentiate(CasGetArg(e, 1), v));
    e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    CasUpdateNumericFlag(e);
    return e;
  }
  switch (e->op) {
    case kOpInteger:
    case kOpDecimal:
    case kOpString:
    case kOpFraction:
    case kOpComplex:
    case kOpPi:
    case kOpE:
      CasFreeTree(e);
      return Int(0);
    case kOpName: return CasDiffName(e, v);
    case kOpList:
    case kOpSum: return CasDiffSumTerms(e, v);
    case kOpInfinity: {
      // A signed infinity counts as a constant; an unsigned one has no derivative. The sign has to
      // be read before the node is freed.
      const bool signedInf = CasIsSignedInfinity(e);
      CasFreeTree(e);
      return signedInf ? Int(0) : Undefined();
    }
    case kOpUndefinedName: CasFreeTree(e); return Undefined();
    case kOpProduct: return CasDiffProduct(e, v);
    case kOpPower: return CasDiffPower(e, v);
    case kOpError: return e;
    case kOpCall: return CasDiffUserFunction(e, v);
    default:
      // Nodes without arguments are constants here. The test also protects CasDiffFunction, which
      // reads a first argument unconditionally.
      if (e->argc == 0 || e->op < kOpName) {
        CasFreeTree(e);
        return Int(0);
      }
      return CasDiffFunction(e, v);
  }
}

ExprNode* CasDifferentiateForLimit(ExprNode* e, const ExprNode* v) {
  struct Flag {
    int saved = g_cas.settings.limitStep;
    Flag() { g_cas.settings.limitStep = 1; }
    ~Flag() { g_cas.settings.limitStep = 0; }
  } flag;
  return CasDifferentiate(e, v);
}

ExprNode* CasPolyDerivative(ExprNode* f, const ExprNode* x) {
  CasDepthGuard guard;
  // A missing polynomial counts as zero.
  if (!f) return Int(0);
  if (CasTreesEqual(f, x)) {
    CasFreeTree(f);
    return Int(1);
  }
  switch (f->op) {
    case kOpName: return CasDiffName(f, x);
    case kOpList:
    case kOpSum: {
      for (int i = 0; i < f->argc; ++i) CasSetArgAt(f, i, CasPolyDerivative(CasGetArg(f, i), x));
      f->flags &= static_cast<uint8_t>(~kNodeEvaluated);
      CasUpdateNumericFlag(f);
      // Unlike CasDifferentiate, this variant evaluates its sums, products and powers at every
      // level, so the next derivative starts from a reduced tree.
      return CasEval(f->op == kOpList ? f : CasSimplifySum(f));
    }
    // Passing itself as inner keeps the factors under the polynomial rules at every depth.
    case kOpProduct: return CasEval(ProductRule(f, x, CasPolyDerivative));
    case kOpPower: return CasEval(PowerRule(f, x, CasPolyDerivative));
    case kOpInfinity: {
      const bool signedInf = CasIsSignedInfinity(f);
      CasFreeTree(f);
      return signedInf ? Int(0) : Undefined();
    }
    case kOpUndefinedName: CasFreeTree(f); return Undefined();
    // Anything that is not a name, list, sum, product, power, infinity or undefined counts as a
    // constant, even if it holds x: sin(x) gives 0. Callers must pass polynomials only.
    default: CasFreeTree(f); return Int(0);
  }
}

// Order 0 returns f unchanged. For x^3 and n = 2 the passes give 3·x^2, then 6·x.
ExprNode* CasPolyDerivativeN(ExprNode* f, const ExprNode* x, int n) {
  for (int k = 0; k < n; ++k) f = CasPolyDerivative(f, x);
  return f;
}
