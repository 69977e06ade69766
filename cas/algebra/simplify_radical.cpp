// The radical pass of simplify: a power of a sum to a fraction p/q has the
// denominator of the sum taken out of the root, and the root of what is left
// denested: (a + c·d^(1/2))^(1/2) into a sum of two square roots when
// a^2 - c^2·d is a square, (a + b)^(1/k) for an odd k into x + y when
// (x + y)^k is exactly a + b. The abs removal's question to the solver lives
// here too.
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify_internal.h"
#include "cas/algebra/solve_inequality.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_settings.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"

namespace {

bool IsInt(const ExprNode* t) { return t && t->op == kOpInteger; }

// The value of an integer leaf below 2^31 in magnitude.
bool IntValue(const ExprNode* t, int64_t* v) {
  if (!IsInt(t) || BigIntIsSpecial(CasLeafBigInt(t)) || BigIntCompareMagnitudeInt(CasLeafBigInt(t), 0x7FFFFFFF) == 1)
    return false;
  *v = BigIntToInt(CasLeafBigInt(t));
  return true;
}

bool IsPerfectSquare(int64_t v, int64_t* root) {
  if (v < 0) return false;
  int64_t r = static_cast<int64_t>(std::llround(std::sqrt(static_cast<double>(v))));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  *root = r;
  return r * r == v;
}

// A sum of an integer a and a term b whose square is an integer: a, b, b^2.
bool SplitIntegerAndRoot(const ExprNode* s, int64_t* a, const ExprNode** b, int64_t* b2, int* bSign) {
  if (s->op != kOpSum || s->argc != 2) return false;
  const ExprNode* first = CasFirst(s);
  const ExprNode* second = CasGetArg(s, 1);
  if (!IsInt(first)) std::swap(first, second);
  if (!IntValue(first, a) || IsInt(second)) return false;
  ExprNode* square = CasPow(CasCopyTree(second), CasMakeTwo());
  const bool ok = IntValue(square, b2);
  CasFreeTree(square);
  if (!ok || *b2 <= 0) return false;
  const int sign = CasSignOf(second);
  if (sign != 1 && sign != 2) return false;
  *bSign = sign == 1 ? 1 : -1;
  *b = second;
  return true;
}

ExprNode* SqrtOf(int64_t v) { return CasPow(CasIntegerFromInt(static_cast<int32_t>(v)), CasMakeHalf()); }

// x + y with (x + y)^2 = s for s = a + b, a > 0, or null.
ExprNode* DenestSquareRoot(const ExprNode* s) {
  int64_t a = 0, b2 = 0, r = 0;
  const ExprNode* b = nullptr;
  int bSign = 0;
  if (!SplitIntegerAndRoot(s, &a, &b, &b2, &bSign) || a <= 0 || a > 46340) return nullptr;
  for (int64_t scale : {1, 4}) {
    const int64_t as = a * scale, bs2 = b2 * scale * scale;
    if (!IsPerfectSquare(as * as - bs2, &r) || ((as + r) & 1)) continue;
    const int64_t x2 = (as + r) / 2, y2 = (as - r) / 2;
    if (y2 <= 0) continue;
    ExprNode* y = SqrtOf(y2);
    if (bSign < 0) y = CasMul(CasMakeMinusOne(), y);
    ExprNode* sum = CasAdd(SqrtOf(x2), y);
    return scale == 1 ? sum : CasDiv(sum, CasMakeTwo());
  }
  return nullptr;
}

// The real x + y with (x + y)^k = s exactly for an odd k, s = a + b (negative
// when s is), or null.
ExprNode* DenestOddRoot(const ExprNode* s, int k) {
  int64_t a = 0, b2 = 0;
  const ExprNode* b = nullptr;
  int bSign = 0;
  if (!SplitIntegerAndRoot(s, &a, &b, &b2, &bSign)) return nullptr;
  const double bv = bSign * std::sqrt(static_cast<double>(b2));
  const double plus = a + bv, minus = a - bv;
  if (plus == 0) return nullptr;
  auto realRoot = [k](double v) { return v < 0 ? -std::pow(-v, 1.0 / k) : std::pow(v, 1.0 / k); };
  const double r1 = realRoot(plus), r2 = realRoot(minus);
  const double xs = std::floor((r1 + r2) / 2 * ((r1 + r2) / 2) + 0.1);
  const double ys = std::floor((r1 - r2) / 2 * ((r1 - r2) / 2) + 0.1);
  if (!(xs >= 0 && ys > 0 && xs < 1e9 && ys < 1e9)) return nullptr;
  ExprNode* x = SqrtOf(static_cast<int64_t>(xs));
  if (a < 0) x = CasMul(CasMakeMinusOne(), x);
  ExprNode* y = SqrtOf(static_cast<int64_t>(ys));
  if (bSign < 0) y = CasMul(CasMakeMinusOne(), y);
  ExprNode* candidate = CasAdd(x, y);
  ExprNode* check = CasEvalAndExpand(CasSub(CasPow(CasCopyTree(candidate), CasIntegerFromInt(k)), CasCopyTree(s)));
  const bool exact = CasIsZero(check) && IsInt(check);
  CasFreeTree(check);
  if (exact) return candidate;
  CasFreeTree(candidate);
  return nullptr;
}

// A sum whose leading term carries a fraction: its denominators must leave
// the root.
bool HasFractionTerm(const ExprNode* s) {
  auto fractional = [](const ExprNode* t) {
    return t->op == kOpFraction || (t->op == kOpProduct && t->argc > 0 && CasFirst(t)->op == kOpFraction);
  };
  bool any = false;
  CasForEachArg(s, [&](const ExprNode* t) { any = any || fractional(t); });
  return any;
}

// n·d^(-1) of a combined sum: the parts, d positive; false when it has another shape.
bool SplitQuotient(ExprNode* combined, ExprNode** n, ExprNode** d) {
  if (combined->op != kOpProduct || combined->argc != 2) return false;
  const ExprNode* second = CasGetArg(combined, 1);
  if (second->op != kOpPower || !IsInt(CasGetArg(second, 1)) || !CasIsMinusOne(CasGetArg(second, 1))) return false;
  *n = CasCopyTree(CasFirst(combined));
  *d = CasCopyTree(CasFirst(second));
  if (CasSignOf(*d) == 2) {
    *d = CasMul(CasMakeMinusOne(), *d);
    *n = CasMul(CasMakeMinusOne(), *n);
  }
  return true;
}

// The denominator d (consumed) completed to a perfect q-th power: n gains
// what is missing of every factor b^t (b^((q - t mod q) mod q)) and the
// q-th root leaves (b^ceil(t/q)). False, with nothing changed, when the
// factored d is not an integer, a power or a product of such factors.
bool CompleteDenominator(ExprNode* d, int64_t q, ExprNode** n, ExprNode** moved) {
  const auto power = [](ExprNode* b, int64_t e) { return CasPow(b, CasIntegerFromInt(static_cast<int32_t>(e))); };
  if (IsInt(d)) {
    *n = CasEvalAndExpand(CasMul(*n, power(CasCopyTree(d), q - 1)));
    *moved = d;
    return true;
  }
  ExprNode* factored = CasFactorCore(d);
  std::vector<const ExprNode*> factors;
  if (factored->op == kOpProduct) {
    CasForEachArg(factored, [&](const ExprNode* f) { factors.push_back(f); });
  } else {
    factors.push_back(factored);
  }
  ExprNode* missing = CasMakeOne();
  ExprNode* out = CasMakeOne();
  for (const ExprNode* f : factors) {
    const ExprNode* b = f;
    int64_t t = 1;
    if (f->op == kOpPower && f->argc == 2) {
      b = CasFirst(f);
      if (!IntValue(CasGetArg(f, 1), &t) || t < 1) {
        CasFreeTree(missing);
        CasFreeTree(out);
        CasFreeTree(factored);
        return false;
      }
    }
    if (b->op == kOpPower || b->op == kOpProduct) {
      CasFreeTree(missing);
      CasFreeTree(out);
      CasFreeTree(factored);
      return false;
    }
    const int64_t fill = (q - t % q) % q;
    if (fill) missing = CasMul(missing, power(CasCopyTree(b), fill));
    out = CasMul(out, power(CasCopyTree(b), (t + q - 1) / q));
  }
  CasFreeTree(factored);
  *n = CasEvalAndExpand(CasMul(*n, missing));
  *moved = out;
  return true;
}

ExprNode* RadicalNode(ExprNode* t) {
  if (t->op != kOpPower || t->argc != 2) return t;
  const ExprNode* s = CasFirst(t);
  const ExprNode* e = CasGetArg(t, 1);
  if (s->op != kOpSum || e->op != kOpFraction) return t;
  int64_t p = 0, q = 0;
  if (!IntValue(CasFirst(e), &p) || !IntValue(CasGetArg(e, 1), &q) || q < 2 || q > 255 || p > 255 || p < -255)
    return t;
  ExprNode* n = nullptr;
  ExprNode* moved = nullptr;
  if (HasFractionTerm(s)) {
    ExprNode* combined = CasCombineTree(CasCopyTree(s));
    ExprNode* d = nullptr;
    const bool split = SplitQuotient(combined, &n, &d);
    CasFreeTree(combined);
    if (!split) return t;
    if (!CompleteDenominator(d, q, &n, &moved)) {
      CasFreeTree(n);
      return t;
    }
  } else {
    n = CasCopyTree(s);
  }
  // q = 2^twos·k: the odd k-th root is denested, the rest stays a root.
  int64_t k = q, twos = 1;
  while (k % 2 == 0) {
    k /= 2;
    twos *= 2;
  }
  ExprNode* root = nullptr;
  ExprNode* turn = nullptr;
  if (q == 2) {
    root = DenestSquareRoot(n);
  } else if (k > 1) {
    {
      CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> real(0);
      root = DenestOddRoot(n, static_cast<int>(k));
    }
    if (root && CasSignOf(root) == 2) {
      // The principal root of a negative radicand: (-1)^(1/k) times the
      // real root of its negation.
      root = CasMul(CasMakeMinusOne(), root);
      turn = CasPow(CasPow(CasMakeMinusOne(), CasMakeFraction(1, static_cast<int16_t>(k))),
                    CasMakeFraction(static_cast<int16_t>(p), static_cast<int16_t>(twos)));
      if (turn->op != kOpPower && !IsInt(turn)) turn = CasRectangularExpression(turn);
    }
  }
  if (!root && !moved) {
    CasFreeTree(n);
    return t;
  }
  ExprNode* result = nullptr;
  if (root) {
    result = twos == 1 || q == 2 ? CasPow(root, CasIntegerFromInt(static_cast<int32_t>(p)))
                                 : CasPow(root, CasMakeFraction(static_cast<int16_t>(p), static_cast<int16_t>(twos)));
    if (turn) result = CasMul(result, turn);
    CasFreeTree(n);
  } else {
    result = CasMakeBinary(kOpPower, n, CasMakeFraction(static_cast<int16_t>(p), static_cast<int16_t>(q)));
  }
  if (moved) result = CasMul(result, CasPow(moved, CasIntegerFromInt(static_cast<int32_t>(-p))));
  result = CasEval(result);
  if (!result || result->op == kOpError) {
    CasFreeTree(result);
    return t;
  }
  CasFreeTree(t);
  return result;
}

ExprNode* RadicalWalk(ExprNode* t) {
  if (!t || t->op <= kOpString || t->argc <= 0 || t->op == kOpError || t->op == kOpHeldValue || t->op == kOpHold)
    return t;
  CasDepthGuard guard;
  bool changed = false;
  CasMapArgSlots(t, [&](ExprNode* a) {
    ExprNode* r = RadicalWalk(a);
    changed = changed || r != a;
    return r;
  });
  if (changed) {
    t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    CasUpdateNumericFlag(t);
    t = CasEvalDispatch(t);
  }
  return RadicalNode(t);
}

}  // namespace

ExprNode* CasRadicalPass(ExprNode* t) { return RadicalWalk(t); }

namespace {
CasAbsSolveFn g_absSolver = nullptr;
}  // namespace

void CasSetAbsSolver(CasAbsSolveFn fn) { g_absSolver = fn; }

ExprNode* CasSimplifyAbsSolve(ExprNode* relation, const ExprNode* v) {
  return g_absSolver ? g_absSolver(relation, v) : CasSolveInequality(relation, v);
}
