// Solving one expression = 0 for one variable: a pass machine over the work
// lists (pending expressions, factors linear in a kernel, factors of special
// kinds), then collection, the check and the renumbering of constants.
#include "cas/algebra/solve_variable.h"

#include <cmath>
#include <numeric>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/cubic.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/invert.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/linear_factors.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solutions.h"
#include "cas/algebra/solve_special.h"
#include "cas/algebra/numeric_roots.h"
#include "cas/algebra/solve_state.h"
#include "cas/algebra/term_list.h"
#include "cas/algebra/wrap.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/dsolve/constants.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"

namespace {

constexpr int kOpPiecewise = 206;
constexpr int kOpAbs = 16, kOpLn = 19, kOpLog = 20;

bool Holds(const ExprNode* t, const ExprNode* s) { return CasContainsTree(s, t); }
bool IsTrig(int op) { return op >= 21 && op <= 32; }

bool HoldsTrig(const ExprNode* t) {
  return CasAnyNode(t, [](const ExprNode* n) { return IsTrig(n->op); });
}

ExprNode* NewList() { return CasNewNode(kOpList, 0); }

ExprNode* Equation(ExprNode* a, ExprNode* b) { return CasMakeBinary(kOpEqual, a, b); }

// The kernels of t holding x (a new list).
ExprNode* KernelsOf(const ExprNode* t, const ExprNode* x) { return CasKernelsContaining(t, x); }

// Whether a decimal, a complex number or an integer near zero makes t 0:
// the approximation within 1E-10 of zero.
bool NearZero(const ExprNode* t) {
  ExprNode* a = nullptr;
  const int code = CasGuarded([&] { a = CasApprox(CasCopyTree(t)); });
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  if (code) return false;
  auto leafNear = [](const ExprNode* n) {
    if (n->op == kOpInteger) return CasIsZero(n);
    if (n->op == kOpDecimal) return CasBcdNearZero3(CasLeafDecimal(n));
    return false;
  };
  bool near = leafNear(a);
  if (a->op == kOpComplex) near = leafNear(CasGetArg(a, 0)) && leafNear(CasGetArg(a, 1));
  CasFreeTree(a);
  return near;
}

// The factors of a product that count: a power with a non-negative integer
// exponent counts as its base (consumed).
std::vector<ExprNode*> FactorBases(ExprNode* n) {
  std::vector<ExprNode*> out;
  std::vector<ExprNode*> factors;
  if (n->op == kOpProduct || n->op == kOpHeldProduct) {
    factors = CasTakeArgVector(n);
    CasFreeNodeShallow(n);
  } else {
    factors.push_back(n);
  }
  for (ExprNode* f : factors) {
    if (f->op == kOpPower && f->argc == 2 && CasGetArg(f, 1)->op == kOpInteger && CasSignOf(CasGetArg(f, 1)) == 1) {
      ExprNode* base = CasCopyTree(CasFirst(f));
      CasFreeTree(f);
      f = base;
    }
    if (f->op == kOpProduct || f->op == kOpHeldProduct) {
      for (ExprNode* g : FactorBases(f)) out.push_back(g);
    } else {
      out.push_back(f);
    }
  }
  return out;
}

// The roots of a·K² + b·K + c by the formula, as the product node of K − r
// (not simplified); null when the term list is not a quadratic.
ExprNode* QuadraticFactors(const ExprNode* n, const ExprNode* k) {
  ExprNode* terms = CasCollectInVariable(CasCopyTree(n), k);
  if (!terms || terms->op != kOpList || !CasIsPolynomialList(terms) || CasPolyExprDegree(terms) != 2) {
    CasFreeTree(terms);
    return nullptr;
  }
  ExprNode* a = CasPolyExprCoeffAt(terms, 2);
  ExprNode* b = CasPolyExprCoeffAt(terms, 1);
  ExprNode* c = CasPolyExprCoeffAt(terms, 0);
  CasFreeTree(terms);
  ExprNode* disc = CasEvalAndExpand(
      CasSub(CasMul(CasCopyTree(b), CasCopyTree(b)), CasMul(CasIntegerFromInt(4), CasMul(CasCopyTree(a), c))));
  ExprNode* root = CasPow(disc, CasMakeHalf());
  ExprNode* twoA = CasMul(CasMakeTwo(), a);
  ExprNode* minusB = CasMul(CasMakeMinusOne(), b);
  ExprNode* r1 = CasDiv(CasSub(CasCopyTree(minusB), CasCopyTree(root)), CasCopyTree(twoA));
  ExprNode* r2 = CasDiv(CasAdd(minusB, root), twoA);
  ExprNode* product = CasNewNode(kOpProduct, 0);
  CasAppendArg(product, CasSub(CasCopyTree(k), CasEvalAndExpand(r1)));
  CasAppendArg(product, CasSub(CasCopyTree(k), CasEvalAndExpand(r2)));
  return product;
}

// Whether the root x = v makes the denominator vanish or fail.
bool ZeroesDenominator(const ExprNode* d, const ExprNode* x, const ExprNode* v) {
  if (!Holds(d, x)) return false;
  ExprNode* at = nullptr;
  const int code = CasGuarded([&] { at = CasEval(CasSubstituteFull(CasCopyTree(d), x, v)); });
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  if (code) return true;
  const bool bad = CasIsErrorNode(at) || CasIsZero(at) || (at->op == kOpInfinity);
  CasFreeTree(at);
  return bad;
}

struct Substitution {
  ExprNode* base = nullptr;  // B of B^n, replaced by x while active
};

// Step 3: a·B^n + b with B linear in x becomes a·x^n + b.
void PowerSubstitution(ExprNode** e, const ExprNode* x, Substitution* sub) {
  ExprNode* t = *e;
  if (t->op != kOpSum || t->argc != 2 || !CasIsPolynomialInVar(t, x)) return;
  const bool first = Holds(CasGetArg(t, 0), x), second = Holds(CasGetArg(t, 1), x);
  if (first == second) return;
  *e = CasDecimalsToFractions(*e);
  t = *e;
  if (t->op != kOpSum || t->argc != 2) return;
  ExprNode* term = CasCopyTree(CasGetArg(t, first ? 0 : 1));
  ExprNode *rest = nullptr, *holding = nullptr;
  CasSplitFactorsBy(term, x, &rest, &holding, CasFactorDependsOn);
  CasFreeTree(rest);
  if (holding && holding->op == kOpPower && holding->argc == 2 && CasGetArg(holding, 1)->op == kOpInteger) {
    const ExprNode* b = CasFirst(holding);
    if (!CasTreesEqual(b, x) && CasMultiplicity(b, x) == 1 && CasDegreeIn(b, x) == 1) {
      ExprNode* u = CasTempName(101);
      CasLockVarName(u);
      ExprNode* replaced = CasCopyTree(t);
      CasReplaceTree(&replaced, b, u);
      if (!Holds(replaced, x)) {
        CasReplaceTree(&replaced, u, x);
        CasClearEvaluated(replaced);
        CasFreeTree(*e);
        *e = CasEval(replaced);
        sub->base = CasCopyTree(b);
      } else {
        CasFreeTree(replaced);
      }
      CasUnlockAndFree(u);
    }
  }
  CasFreeTree(holding);
}

void Undo(ExprNode** t, const ExprNode* x, const Substitution& sub) {
  if (!sub.base) return;
  CasReplaceTree(t, x, sub.base);
  CasClearEvaluated(*t);
  *t = CasEval(*t);
}

// One factor of the numerator with one kernel K holding x.
// A polynomial of degree 4 and up in t = tan(u/2) with numeric coefficients,
// left whole by factoring: its real roots r are found numerically and each
// t = r inverted, so that tan(x) = sin(x) + cos(x) gives its two families
// rather than a scan of decimal roots near 0. False when the root finder
// gives no list.
bool NumericTangentRoots(const ExprNode* terms, const ExprNode* k, const ExprNode* x, int degree, bool realMode,
                         CasSolveWork* w) {
  if (degree > kCasMaxNumericDegree || CasContainsOp3(terms, kOpName, kOpConst, kOpConstN)) return false;
  ExprNode* t = CasNameNode("__104");
  ExprNode* roots = nullptr;
  const int mark = CasMemoryMark();
  const int code = CasGuarded([&] { roots = CasNumericRoots(CasTermListToSum(CasCopyTree(terms), CasCopyTree(t)), t, degree, realMode); });
  if (code != 0) {
    roots = nullptr;
    CasMemoryRelease(mark);
  } else {
    CasMemoryKeep(mark);
  }
  CasFreeTree(t);
  if (code == kCasBreak || code == kCasStop || code == kCasMemory) CasThrow(code);
  if (code != 0 || !roots || roots->op != kOpList) {
    CasFreeTree(roots);
    return false;
  }
  // tan(a·x + b) = r: x = (tan⁻¹(r) − b)/a + (π/a)·n, the first part as a
  // decimal (the root is one).
  ExprNode* slope = nullptr;
  ExprNode* offset = nullptr;
  if (k->op == 23 && CasIsPolynomialIn(CasFirst(k), x)) {
    ExprNode* lin = CasCollectInVariable(CasCopyTree(CasFirst(k)), x);
    if (lin && lin->op == kOpList && CasPolyExprDegree(lin) == 1) {
      slope = CasPolyExprCoeffAt(lin, 1);
      offset = CasPolyExprCoeffAt(lin, 0);
      if (CasContainsOp3(slope, kOpName, kOpConst, kOpConstN) || CasContainsOp3(offset, kOpName, kOpConst, kOpConstN)) {
        CasFreeTree(slope);
        CasFreeTree(offset);
        slope = offset = nullptr;
      }
    }
    CasFreeTree(lin);
  }
  for (const ExprNode* r : CasArgVector(roots)) {
    if (r->op != kOpEqual) continue;
    if (slope) {
      ExprNode* at = CasApprox(CasDiv(CasSub(CasMakeUnary(26, CasCopyTree(CasGetArg(r, 1))), CasCopyTree(offset)), CasCopyTree(slope)));
      ExprNode* family = CasEval(CasAdd(at, CasMul(CasDiv(CasMakePi(), CasCopyTree(slope)), CasNewIntegerConstant(true))));
      CasAppendArg(w->results, Equation(CasCopyTree(x), family));
      continue;
    }
    ExprNode* lt = CasCollectInVariable(CasSub(CasCopyTree(k), CasCopyTree(CasGetArg(r, 1))), k);
    if (lt && lt->op == kOpList && CasIsPolynomialList(lt) && CasPolyExprDegree(lt) == 1) {
      ExprNode* item = NewList();
      CasAppendArg(item, lt);
      CasAppendArg(item, CasCopyTree(k));
      CasAppendArg(w->linear, item);
    } else {
      CasFreeTree(lt);
    }
  }
  CasFreeTree(roots);
  CasFreeTree(slope);
  CasFreeTree(offset);
  w->needsCheck = 1;
  return true;
}

// A binomial or trinomial in x (terms borrowed) split into factors of
// degree at most 1 with radicals, or null. Factoring over the rationals can
// leave one as a factor of a larger polynomial (y^3 - 2 out of
// y^4 + 2·y^3 - 2·y - 4); it has exact roots as it would have alone, which
// the numeric solver would only approximate.
ExprNode* RadicalLinearFactors(const ExprNode* terms, const ExprNode* x, bool realMode) {
  const int count = CasPolyTermCount(terms);
  if (count != 2 && count != 3) return nullptr;
  ExprNode* split = CasLinearFactors(CasTermListToSum(CasCopyTree(terms), CasCopyTree(x)), x, realMode ? 2 : 0);
  bool linear = !CasIsErrorNode(split) && !CasContainsOp(split, kOpError) && CasDegreeIn(split, x) != 0;
  if (split->op == kOpProduct) {
    CasForEachArg(split, [&](const ExprNode* f) {
      const ExprNode* base = f->op == kOpPower ? CasGetArg(f, 0) : f;
      linear = linear && CasDegreeIn(base, x) <= 1;
    });
  } else {
    linear = linear && CasDegreeIn(split, x) <= 1;
  }
  if (linear) return split;
  CasFreeTree(split);
  return nullptr;
}

// --- Quadratics with surd roots ---

// Coefficients up to this magnitude (after clearing denominators) keep every number of
// the roots' construction, the discriminant included, within 32 bits.
constexpr int64_t kSurdCoefficientBound = 1 << 14;

// A small integer or fraction leaf as n/den (den > 0).
bool SmallRational(const ExprNode* c, int64_t* n, int64_t* den) {
  auto small = [](const ExprNode* leaf, int64_t* v) {
    if (!leaf || leaf->op != kOpInteger) return false;
    const BigInt* b = CasLeafBigInt(leaf);
    if (BigIntIsSpecial(b) || BigIntCompareMagnitudeInt(b, kSurdCoefficientBound) == 1) return false;
    *v = BigIntToInt(b);
    return true;
  };
  if (c->op == kOpInteger) {
    *den = 1;
    return small(c, n);
  }
  return c->op == kOpFraction && c->argc == 2 && small(CasGetArg(c, 0), n) && small(CasGetArg(c, 1), den) && *den > 0;
}

ExprNode* Rational(int64_t n, int64_t den) {
  return CasDiv(CasIntegerFromInt(static_cast<int32_t>(n)), CasIntegerFromInt(static_cast<int32_t>(den)));
}

// The simplifier's cost of a rational leaf, and of the term v·m^(1/2) beside the root's own.
int RationalCost(int64_t den) { return den == 1 ? 1 : 3; }
int SurdTermCost(int64_t n, int64_t den) { return den != 1 ? 4 : (n == 1 || n == -1) ? 0 : 2; }

// The roots of a·x² + b·x + c with rational coefficients and a positive discriminant
// that is no square, (-b ± s·m^(1/2))/(2·a), appended to the results as x = root in the
// simplifier's form: p/q + (r/q)·m^(1/2), or, when it costs less, (g/q)·(P + R·m^(1/2))
// with P + R·m^(1/2) primitive and positive and the sign in the factor g/q. That is
// what simplifying the expanded root gives, without the simplifier's candidates.
// False (nothing appended) for anything else.
bool SurdQuadraticRoots(const ExprNode* terms, const ExprNode* x, const ExprNode* d, CasSolveWork* w) {
  if (CasGetApproxTreeSwitch()) return false;
  int64_t n[3], den[3];
  for (int e = 0; e < 3; ++e) {
    ExprNode* c = CasPolyExprCoeffAt(terms, e);
    const bool ok = SmallRational(c, &n[e], &den[e]);
    CasFreeTree(c);
    if (!ok) return false;
  }
  const int64_t lcm = std::lcm(std::lcm(den[0], den[1]), den[2]);
  if (lcm > kSurdCoefficientBound) return false;
  int64_t cf[3];
  for (int e = 0; e < 3; ++e) {
    cf[e] = n[e] * (lcm / den[e]);
    if (cf[e] > kSurdCoefficientBound || cf[e] < -kSurdCoefficientBound) return false;
  }
  const int64_t a = cf[2], b = cf[1], c = cf[0];
  const int64_t disc = b * b - 4 * a * c;
  if (a == 0 || disc <= 0) return false;
  int64_t whole = static_cast<int64_t>(std::sqrt(static_cast<double>(disc)));
  while (whole * whole > disc) --whole;
  while ((whole + 1) * (whole + 1) <= disc) ++whole;
  if (whole * whole == disc) return false;  // rational roots
  // disc = s²·m as the engine takes squares out of a root.
  ExprNode* root = CasPow(CasIntegerFromInt(static_cast<int32_t>(disc)), CasMakeHalf());
  const ExprNode* surd = root;
  int64_t s = 1;
  if (root->op == kOpProduct && root->argc == 2 && CasFirst(root)->op == kOpInteger &&
      BigIntCompareMagnitudeInt(CasLeafBigInt(CasFirst(root)), kSurdCoefficientBound * 4) != 1) {
    s = BigIntToInt(CasLeafBigInt(CasFirst(root)));
    surd = CasGetArg(root, 1);
  }
  if (s <= 0 || surd->op != kOpPower || surd->argc != 2 || CasFirst(surd)->op != kOpInteger ||
      !CasIsHalf(CasGetArg(surd, 1))) {
    CasFreeTree(root);
    return false;
  }
  for (int sign = -1; sign <= 1; sign += 2) {
    // (p + r·m^(1/2))/q with q > 0.
    int64_t p = -b, r = sign * s, q = 2 * a;
    if (q < 0) {
      p = -p;
      r = -r;
      q = -q;
    }
    const int64_t g = std::gcd(p, r);
    const int64_t gq = std::gcd(g, q);
    // p/q and r/q in lowest terms.
    const int64_t gp = std::gcd(p, q), gr = std::gcd(r, q);
    const int64_t pn = p / gp, pd = q / gp, rn = r / gr, rd = q / gr;
    // The sign of p + r·m^(1/2): r's unless p has the other sign and p² > r²·m = disc.
    const bool positive = (p == 0 || (p > 0) == (r > 0) || p * p < disc) ? r > 0 : p > 0;
    const int64_t P = (positive ? p : -p) / g, R = (positive ? r : -r) / g;
    const int64_t cn = (positive ? g : -g) / gq, cd = q / gq;
    const int expanded = p == 0 ? SurdTermCost(rn, rd) : 2 + RationalCost(pd) + SurdTermCost(rn, rd);
    const int inner = 2 + 1 + SurdTermCost(R, 1);
    const int factored = cn == -1 && cd == 1 ? inner : 1 + RationalCost(cd) + inner;
    ExprNode* value = nullptr;
    if (p != 0 && factored < expanded) {
      ExprNode* sum = CasAdd(CasIntegerFromInt(static_cast<int32_t>(P)),
                             CasMul(CasIntegerFromInt(static_cast<int32_t>(R)), CasCopyTree(surd)));
      value = CasMul(Rational(cn, cd), sum);
    } else {
      value = CasEvalAndExpand(CasAdd(Rational(pn, pd), CasMul(Rational(rn, rd), CasCopyTree(surd))));
    }
    if (d && ZeroesDenominator(d, x, value)) {
      CasFreeTree(value);
      continue;
    }
    CasAppendArg(w->results, Equation(CasCopyTree(x), value));
  }
  CasFreeTree(root);
  return true;
}

void SolveOneKernelFactor(ExprNode* f, const ExprNode* k, const ExprNode* x, const ExprNode* d, bool fromCubic,
                          bool realMode, CasSolveWork* w) {
  ExprNode* terms = CasCollectInVariable(f, k);
  if (terms && terms->op == kOpList && terms->argc > 0) {
    const ExprNode* lead = CasTermExponent(CasFirst(terms));
    if (lead->op == kOpInteger && BigIntCompareInt(CasLeafBigInt(lead), kCasMaxPolyDegree) == 1) {
      CasFreeTree(terms);
      CasThrow(kCasMemory);  // no polynomial of such a degree fits the engine's term lists
    }
  }
  if (!terms || terms->op != kOpList || !CasIsPolynomialList(terms)) {
    CasAppendArg(w->results, Equation(CasIsErrorNode(terms) ? CasMakeZero() : CasTermListToSum(terms, CasCopyTree(k)),
                                      CasMakeZero()));
    if (CasIsErrorNode(terms)) CasFreeTree(terms);
    return;
  }
  const int degree = CasPolyExprDegree(terms);
  if (degree == 0) {
    CasFreeTree(terms);
    return;
  }
  if (degree == 2) {
    // A quadratic in its kernel that factoring left whole: the formula.
    if (!fromCubic && CasTreesEqual(k, x) && SurdQuadraticRoots(terms, x, d, w)) {
      CasFreeTree(terms);
      return;
    }
    ExprNode* sum = CasTermListToSum(terms, CasCopyTree(k));
    ExprNode* product = QuadraticFactors(sum, k);
    if (product) {
      CasFreeTree(sum);
      for (ExprNode* lf : CasTakeArgVector(product)) SolveOneKernelFactor(lf, k, x, d, fromCubic, realMode, w);
      CasFreeNodeShallow(product);
      return;
    }
    terms = CasCollectInVariable(sum, k);
  }
  if (CasTreesEqual(k, x)) {
    if (degree != 1) {
      if (ExprNode* split = RadicalLinearFactors(terms, x, realMode)) {
        CasFreeTree(terms);
        for (ExprNode* lf : FactorBases(split)) SolveOneKernelFactor(lf, k, x, d, fromCubic, realMode, w);
        return;
      }
      CasAppendArg(w->results, Equation(CasTermListToSum(terms, CasCopyTree(x)), CasMakeZero()));
      return;
    }
    ExprNode* root = CasLinearRoot(terms, x);
    // A rational root or an integer plus an integer multiple of a square root is
    // in the simplifier's form already (it takes no content out of integer terms).
    const bool simplest = root->op == kOpEqual && CasTreesEqual(CasGetArg(root, 0), x) &&
                          CasIsQuadraticSurd(CasGetArg(root, 1), true);
    if (!fromCubic && !simplest && !CasContainsOp3(root, kOpLn, kOpLog, kOpConstN)) root = CasSimplifyCore(root);
    if (root->op == kOpEqual && CasTreesEqual(CasGetArg(root, 0), x)) {
      if (d && ZeroesDenominator(d, x, CasGetArg(root, 1))) {
        CasFreeTree(root);
        return;
      }
    }
    CasAppendArg(w->results, root);
    return;
  }
  if (degree == 1) {
    ExprNode* item = NewList();
    CasAppendArg(item, terms);
    CasAppendArg(item, CasCopyTree(k));
    CasAppendArg(w->linear, item);
    return;
  }
  if (degree == 3 && CasSolveRunning()) {
    ExprNode* product = CasCubicFactors(CasTermListToSum(terms, CasCopyTree(k)), k, realMode ? kCubicRealOnly : kCubicKeepAll);
    if (product && product->op == kOpProduct) {
      for (ExprNode* lf : CasTakeArgVector(product)) {
        ExprNode* lt = CasCollectInVariable(lf, k);
        if (lt && lt->op == kOpList && CasIsPolynomialList(lt) && CasPolyExprDegree(lt) == 1) {
          ExprNode* item = NewList();
          CasAppendArg(item, lt);
          CasAppendArg(item, CasCopyTree(k));
          CasAppendArg(w->linear, item);
        } else {
          CasFreeTree(lt);
        }
      }
      CasFreeNodeShallow(product);
      return;
    }
    CasFreeTree(product);
    CasAppendArg(w->results, Equation(CasEval(CasCopyTree(f)), CasMakeZero()));
    return;
  }
  if (CasWeierstrassFlag() && NumericTangentRoots(terms, k, x, degree, realMode, w)) {
    CasFreeTree(terms);
    return;
  }
  CasAppendArg(w->results, Equation(CasTermListToSum(terms, CasCopyTree(k)), CasMakeZero()));
}

// Drains a work list into the results as unsolved equations (after the pass limit).
void LeaveUnsolved(CasSolveWork* w) {
  for (ExprNode* p : CasTakeArgVector(w->pending)) CasAppendArg(w->results, Equation(p, CasMakeZero()));
  for (ExprNode* s : CasTakeArgVector(w->special)) CasAppendArg(w->results, Equation(s, CasMakeZero()));
  for (ExprNode* item : CasTakeArgVector(w->linear)) {
    ExprNode* k = CasCopyTree(CasGetArg(item, 1));
    ExprNode* terms = CasCopyTree(CasGetArg(item, 0));
    CasFreeTree(item);
    CasAppendArg(w->results, Equation(CasTermListToSum(terms, k), CasMakeZero()));
  }
}

}  // namespace

ExprNode* CasLinearRoot(ExprNode* terms, const ExprNode* x) {
  ExprNode* c1 = CasPolyExprCoeffAt(terms, 1);
  ExprNode* c0 = CasPolyExprCoeffAt(terms, 0);
  CasFreeTree(terms);
  ExprNode* value = CasEvalAndExpand(CasMul(CasMakeMinusOne(), CasDiv(c0, c1)));
  return Equation(CasCopyTree(x), value);
}

ExprNode* CasEquationFromCoefficients(ExprNode* terms, const ExprNode* x) {
  if (terms && terms->op == kOpList && CasPolyExprDegree(terms) == 1) return CasLinearRoot(terms, x);
  return Equation(CasTermListToSum(terms, CasCopyTree(x)), CasMakeZero());
}

namespace {

// p is 0 wherever sin(u) (or sinh(u)) is: with cos(u) = 1 and, for sin,
// cos(u) = −1 too. Otherwise sin(u)·(p / sin(u)) would add the zeros of
// sin(u) as roots (sin(x) − cos(x) = sin(x)·(1 − cot(x)) gave x = π·n).
bool VanishesWithKernel(const ExprNode* p, const ExprNode* k) {
  ExprNode* partner = CasMakeUnary(k->op + 1, CasCopyTree(CasFirst(k)));
  bool zero = true;
  for (int sign = 1; zero && sign >= (k->op == 21 ? -1 : 1); sign -= 2) {
    ExprNode* t = CasCopyTree(p);
    ExprNode* s0 = CasMakeZero();
    ExprNode* c = sign > 0 ? CasMakeOne() : CasMakeMinusOne();
    CasSubstitute(&t, k, s0, false);
    CasSubstitute(&t, partner, c, false);
    CasFreeTree(s0);
    CasFreeTree(c);
    t = CasEvalAndExpand(t);
    zero = CasIsZero(t);
    CasFreeTree(t);
  }
  CasFreeTree(partner);
  return zero;
}

}  // namespace

ExprNode* CasReduceTrigKernels(ExprNode* p, const ExprNode* x) {
  // sin(u)·(p / sin(u)) where cos(u) is a kernel too and the quotient is not much larger.
  for (int round = 0; round < 8; ++round) {
    bool changed = false;
    ExprNode* kernels = KernelsOf(p, x);
    for (const ExprNode* k : CasArgVector(kernels)) {
      if (k->op != 21 && k->op != 27) continue;
      ExprNode* partner = CasMakeUnary(k->op + 1, CasCopyTree(CasFirst(k)));
      bool both = false;
      CasForEachArg(kernels, [&](const ExprNode* o) { both = both || CasTreesEqual(o, partner); });
      CasFreeTree(partner);
      if (!both || !VanishesWithKernel(p, k)) continue;
      const int before = CasCountNodes(p);
      ExprNode* q = CasSimplifyCore(CasEvalAndExpand(CasDiv(CasCopyTree(p), CasCopyTree(k))));
      ExprNode* candidate = CasMul(q, CasCopyTree(k));
      const int after = CasCountNodes(candidate);
      if (k->op == 21 ? after <= before + 5 : after <= before) {
        CasFreeTree(p);
        p = candidate;
        changed = true;
        break;
      }
      CasFreeTree(candidate);
    }
    CasFreeTree(kernels);
    if (!changed) break;
  }
  return p;
}

void CasSolveByKernelKind(ExprNode* factor, const ExprNode* x, CasSolveWork* work, int, int pass) {
  if (CasSolveAbsCases(factor, x, work) || CasSolveSinCos(factor, x, work, pass) ||
      CasSolveExpLog(factor, x, work) || CasSolvePowerKernels(factor, x, work) ||
      CasSolveRadicals(factor, x, work)) {
    CasFreeTree(factor);
    return;
  }
  // Absolute values, trigonometric functions, logarithms and powers with a
  // variable exponent are taken apart by their own rules; until those land
  // the factor stays as an unsolved equation.
  CasAppendArg(work->results, Equation(factor, CasMakeZero()));
}

void CasSolveLinearInKernel(ExprNode* item, const ExprNode* x, CasSolveWork* w) {
  ExprNode* terms = CasCopyTree(CasGetArg(item, 0));
  ExprNode* k = CasCopyTree(CasGetArg(item, 1));
  CasFreeTree(item);
  ExprNode* c1 = CasPolyExprCoeffAt(terms, 1);
  ExprNode* c0 = CasPolyExprCoeffAt(terms, 0);
  ExprNode* v = CasEvalAndExpand(CasMul(CasMakeMinusOne(), CasDiv(c0, c1)));
  bool handled = false;
  ExprNode* inverted = CasInvertFunction(CasCopyTree(k), v, x, &w->needsCheck, w->results, w->conditions, &handled);
  if (!inverted) {
    if (handled) {
      CasFreeTree(terms);
      CasFreeTree(k);
      return;
    }
    CasAppendArg(w->results, CasEquationFromCoefficients(terms, k));
    CasFreeTree(k);
    return;
  }
  CasFreeTree(terms);
  CasFreeTree(k);
  for (ExprNode* eq : CasTakeArgVector(inverted)) CasAppendArg(w->pending, eq);
  CasFreeTree(inverted);
}

namespace {

// The exponential form of nested kernels grows without bound (each sinh
// doubles it): a rewrite that exhausts the memory only means that no identity
// was shown, and what it built is given back at once.
bool IdentityInExponentialForm(const ExprNode* e) {
  bool identity = false;
  const int mark = CasMemoryMark();
  const int code = CasGuarded([&] {
    ExprNode* exp = CasEvalAndExpand(CasTrigToExpTree(CasCopyTree(e)));
    identity = CasIsZero(exp);
    CasFreeTree(exp);
  });
  CasMemoryRelease(mark);
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  return code == 0 && identity;
}

}  // namespace

void CasSolveAlgebraicStep(ExprNode* e, const ExprNode* x, CasSolveWork* w, int pass) {
  if (CasIsErrorNode(e)) {
    CasFreeTree(e);
    return;
  }
  // Trigonometric and hyperbolic kernels: an identity shows in exponential form.
  if (HoldsTrig(e)) {
    ExprNode* kernels = KernelsOf(e, x);
    const bool work = kernels->argc > 1 || CasCountNodes(e) < 40;
    CasFreeTree(kernels);
    if (work) {
      if (!CasContainsOp2(e, kOpAbs, 35)) {
        if (IdentityInExponentialForm(e)) {
          CasFreeTree(e);
          CasAppendArg(w->results, Equation(CasCopyTree(x), CasCopyTree(x)));
          return;
        }
      }
      if (pass == 0) e = CasEval(CasReduceTrigKernels(e, x));
    } else if (pass == 0) {
      e = CasEval(e);
    }
  }
  Substitution sub;
  PowerSubstitution(&e, x, &sub);
  e = CasCombineTree(CasDecimalsToFractions(e));
  if (CasIsErrorNode(e)) {
    CasFreeTree(e);
    CasFreeTree(sub.base);
    return;
  }
  ExprNode *n = nullptr, *d = nullptr;
  CasSplitNumDen(e, &n, &d);
  n = CasEval(n);
  d = CasEval(d);
  if (CasIsZero(d)) {
    CasFreeTree(n);
    CasFreeTree(d);
    CasFreeTree(sub.base);
    return;
  }
  if (CasIsZero(n)) {
    CasFreeTree(n);
    CasFreeTree(d);
    if (sub.base) CasAppendArg(w->pending, sub.base);
    else CasAppendArg(w->results, Equation(CasCopyTree(x), CasCopyTree(x)));
    return;
  }
  // Factoring runs with non-real values allowed; real mode drops them later.
  const bool realMode = !CasGetComplexAllowed();
  CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complexForStep(1);
  bool fromCubic = false;
  {
    ExprNode* kernels = KernelsOf(n, x);
    bool binomial = false;
    bool split = false;
    if (kernels->argc == 1 && CasFirst(kernels)->op == kOpName) {
      // Quadratics, binomials and trinomials in the one kernel split with radicals.
      const ExprNode* k = CasFirst(kernels);
      ExprNode* terms = CasCollectInVariable(CasWrapForFactor(CasCopyTree(n)), k);
      const bool polynomial = terms && terms->op == kOpList && CasIsPolynomialList(terms);
      binomial = polynomial && CasPolyTermCount(terms) == 2 && CasPolyExprDegree(terms) > 2;
      bool plain = polynomial;
      CasForEachArg(terms, [&](const ExprNode* term) {
        plain = plain && !CasContainsTree(k, CasTermCoeff(term)) && !CasContainsOp(CasTermCoeff(term), kOpName);
      });
      const bool surdRoots = plain && !sub.base && CasPolyExprDegree(terms) == 2 && CasTreesEqual(k, x) &&
                             SurdQuadraticRoots(terms, x, d, w);
      CasFreeTree(terms);
      if (surdRoots) {
        CasFreeTree(kernels);
        CasFreeTree(n);
        CasFreeTree(d);
        return;
      }
      if (binomial || plain) {
        ExprNode* factors = CasLinearFactors(CasCopyTree(n), k, realMode ? 2 : 0);
        if (CasIsErrorNode(factors)) {
          CasFreeTree(factors);
        } else {
          CasFreeTree(n);
          n = factors;
          // Only a split into factors of degree one is final; anything
          // else is factored below as before.
          split = n->op == kOpProduct;
          CasForEachArg(n, [&](const ExprNode* f) { split = split && CasDegreeIn(f, k) <= 1; });
        }
      }
    }
    Undo(&n, x, sub);
    if ((binomial || split) && n->op == kOpProduct) {
      // Split already: factoring the linear factors again finds nothing.
    } else if (kernels->argc == 1) {
      const ExprNode* k = CasFirst(kernels);
      const int degree = CasDegreeIn(n, k);
      if (degree == 2) {
        ExprNode* factored = CasFactorCore(CasCopyTree(n));
        ExprNode* fk = KernelsOf(factored, x);
        if (factored->op == kOpProduct || factored->op == kOpPower || fk->argc != 1) {
          CasFreeTree(n);
          n = factored;
        } else if (ExprNode* q = QuadraticFactors(n, k)) {
          CasFreeTree(factored);
          CasFreeTree(n);
          n = q;
        } else {
          CasFreeTree(factored);
        }
        CasFreeTree(fk);
      } else if (degree == 3 && CasSolveRunning()) {
        {
          CasSwitchScope<CasGetNumericResult, CasSetNumericResult> exact(0);
          n = CasFactorCore(n);
        }
        if (n->op == kOpSum && CasDegreeIn(n, k) == 3) {
          ExprNode* product = CasCubicFactors(CasCopyTree(n), k, realMode || CasGetItem37Mode() ? kCubicRealParts : kCubicKeepAll);
          if (product && product->op == kOpProduct) {
            CasFreeTree(n);
            n = product;
            fromCubic = true;
          } else {
            CasFreeTree(product);
          }
        }
      } else if (degree > 3 || (degree == 3 && !CasSolveRunning())) {
        n = CasFactorCore(CasStripWrapperNodes(n));
      }
    } else if (kernels->argc > 1) {
      n = CasFactorCore(CasStripWrapperNodes(n));
    }
    CasFreeTree(kernels);
  }
  for (ExprNode* f : FactorBases(n)) {
    CasCheckBreak();
    ExprNode* kernels = KernelsOf(f, x);
    if (kernels->argc == 0) {
      CasFreeTree(f);
    } else if (kernels->argc >= 2) {
      CasAppendArg(w->special, CasStripWrapperNodes(CasStripWrapperNodes(f)));
    } else {
      if (sub.base) f = CasEvalAndExpand(f);
      SolveOneKernelFactor(f, CasFirst(kernels), x, d, fromCubic, realMode, w);
    }
    CasFreeTree(kernels);
  }
  CasFreeTree(d);
  CasFreeTree(sub.base);
}

ExprNode* CasSolveForVariable(ExprNode* e, const ExprNode* x) {
  if (!e) return CasMakeError(kCasUndefined);
  if (CasIsErrorNode(e)) return e;
  if (!CasSolveCollecting() && !CasInAppEval() && CasContainsOp(e, kOpInfinity) && !CasContainsOp(e, kOpPiecewise)) {
    CasFreeTree(e);
    return CasMakeError(kCasUndefined);
  }
  if (!Holds(e, x) && e->op > kOpString) {
    if (NearZero(e)) {
      CasFreeTree(e);
      e = CasMakeZero();
    } else {
      e = CasEval(CasReleaseHeldNodes(CasStripWrapperNodes(CasSimplifyCore(e))));
    }
  }
  // The solver's own flags are put back however the call ends.
  CasSwitchScope<CasSolveCollecting, CasSetSolveCollecting> collecting(CasSolveCollecting());
  CasSwitchScope<CasWeierstrassFlag, CasSetWeierstrassFlag> weierstrass(false);
  CasSolveWork w{NewList(), NewList(), NewList(), NewList(), NewList(), 0, 0};
  w.needsCheck = CasIsPolynomialInVar(e, x) ? 0 : 1;
  ExprNode* given = CasCopyTree(e);
  CasAppendArg(w.pending, e);
  int pass = 0;
  for (; pass < kCasMaxSolvePasses; ++pass) {
    if (w.pending->argc == 0 && w.special->argc == 0 && w.linear->argc == 0) break;
    CasCheckBreak();
    const int resultsBefore = w.results->argc;
    for (ExprNode* p : CasTakeArgVector(w.pending)) CasSolveAlgebraicStep(p, x, &w, pass);
    for (ExprNode* s : CasTakeArgVector(w.special)) {
      CasSolveByKernelKind(s, x, &w, w.stalls - 3, pass);
      if (w.results->argc == resultsBefore) ++w.stalls;
    }
    for (ExprNode* item : CasTakeArgVector(w.linear)) CasSolveLinearInKernel(item, x, &w);
  }
  LeaveUnsolved(&w);
  CasFreeTree(w.pending);
  CasFreeTree(w.special);
  CasFreeTree(w.linear);
  CasSetSolveCollecting(true);
  CasSetSolverArctanGuard();
  ExprNode* results = CasCollectSolutions(w.results);
  CasSetSolveCollecting(false);
  results = CasReleaseHeldNodes(results);
  const bool noConditions = w.conditions->argc == 0;
  if (w.needsCheck || !CasGetComplexAllowed() || !noConditions) {
    results = CasVerifySolutions(given, x, results, w.conditions, 1);
  } else {
    CasFreeTree(given);
    CasFreeTree(w.conditions);
  }
  if (results && results->op == kOpList && results->argc > 0 && x->op != kOpConstN)
    results = CasRenumberConstants(results);
  results = CasEval(results);
  CasClearSolverArctanGuard();
  return results;
}
