// Hermite reduction, the squarefree terms by the degree of their
// denominator, and the resultant method with the roots of its resultant.
//
// Hermite reduction lowers N/Q^k one power at a time: with A·Q + B·Q' = C
// (Q squarefree, C a constant),
//   ∫N/Q^k = −N·B/((k−1)·C·Q^(k−1)) + ∫((k−1)·A·N + (N·B)')/((k−1)·C·Q^(k−1)),
// so only rational operations are needed and the logarithmic part is left
// over a squarefree Q.
#include "cas/calculus/integration/rational_parts.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/factor.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/poly_gcd.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/derivatives/differentiate.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/power_rules.h"
#include "cas/calculus/limits/resultant.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"

using namespace integ;

namespace {

// Numerators above this size are not reduced further (each Hermite step
// multiplies the numerator by a cofactor of Q's degree).
constexpr int kHermiteNodeLimit = 2000;
// The highest power Hermite reduction lowers.
constexpr int kHermiteMaxPower = 40;
// Resultants above this are not factored for their roots.
constexpr int kResultantNodeLimit = 600;

ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* Int(int k) { return CasMakeFraction(static_cast<int16_t>(k), 1); }

bool IsZeroValue(const ExprNode* t) { return t && t->op == kOpInteger && CasIsZero(t); }

// d (consumed) as the product of its factors that hold x (*holder) and of the
// others (*constant, 1 when none); one-factor products unwrapped.
void SplitHolder(ExprNode* d, const ExprNode* x, ExprNode** holder, ExprNode** constant) {
  if (d->op != kOpProduct) {
    *holder = d;
    *constant = CasMakeOne();
    return;
  }
  ExprNode* h = CasMakeOne();
  ExprNode* p = CasMakeOne();
  for (int i = 0; i < d->argc; ++i) {
    const ExprNode* f = CasGetArg(d, i);
    if (Holds(f, x))
      h = CasMul(h, C(f));
    else
      p = CasMul(p, C(f));
  }
  CasFreeTree(d);
  *holder = h;
  *constant = p;
}

// The name that stands for the unknown residue while the resultant is
// formed, entered in the table of names in use for the life of the object
// (so an engine error leaving through it releases it too). "_INTEGR" itself
// may already be the variable of a half-angle substitution; "_INTEGR9" is
// then taken, which no substitution level uses.
class ResidueName {
 public:
  explicit ResidueName(const ExprNode* x) {
    for (const char* text : {"_INTEGR", "_INTEGR9"}) {
      ExprNode* name = CasNameNode(text);
      if (!Holds(x, name) && CasVarNameFree(name)) {
        if (ExprNode* refused = CasLockVarName(name)) {
          CasFreeTree(refused);
        } else {
          name_ = name;
          return;
        }
      }
      CasFreeTree(name);
    }
  }
  ~ResidueName() {
    if (name_) {
      CasUnlockVarName(name_);
      CasFreeTree(name_);
    }
  }
  ResidueName(const ResidueName&) = delete;
  ResidueName& operator=(const ResidueName&) = delete;
  const ExprNode* name() const { return name_; }

 private:
  ExprNode* name_ = nullptr;
};

ExprNode* EmptyList() { return CasNewNode(kOpList, 0); }

// t (borrowed) is built of integers, fractions and x alone.
bool RationalIn(const ExprNode* t, const ExprNode* x) {
  return !CasFindNode(t, [x](const ExprNode* node) {
    switch (node->op) {
      case kOpInteger: case kOpFraction: case kOpSum: case kOpProduct: case kOpPower:
        return false;
      case kOpName:
        return !CasTreesEqual(node, x);
      default:
        return true;
    }
  });
}

// The highest degree of D1 whose resultant the shortcut below stands in for.
constexpr int kShortcutMaxDegree = 24;

// c·ln(D1)/p (c consumed, a rational number with N = c·D1').
ExprNode* LogOfDenominator(ExprNode* c, const ExprNode* p, const ExprNode* d1) {
  ExprNode* ln = CasEval(LnOf(C(d1), RealLogs()));
  return CasDiv(CasMul(c, ln), C(p));
}

// The resultant method on N/(p·D1), D1 squarefree of degree 3 or above 4 and
// N holding x: the residues are the roots of res_x(N − z·D1', D1) in z. One
// residue c for every root of D1 means N = c·D1' and the integral c·ln(D1)/p;
// anything else is not integrated here (null).
ExprNode* ByResultant(const ExprNode* n, const ExprNode* p, const ExprNode* d1, const ExprNode* x) {
  ExprNode* dd1 = Derivative(d1, x);
  ExprNode* roots = nullptr;
  {
    ResidueName z(x);
    if (!z.name()) {
      CasFreeTree(dd1);
      return nullptr;
    }
    CasChargeIntegrationStep();
    // With rational coefficients the resultant is (c − z)^deg(D1)·res(D1', D1) when
    // N = c·D1', and has no root c with N = c·D1' otherwise; the one candidate is the
    // quotient of the leading coefficients. Forming and factoring the resultant only to
    // find it took nine tenths of the integral of such a quotient.
    const int degree = CasDegreeIn(d1, x);
    if (degree <= kShortcutMaxDegree && RationalIn(n, x) && RationalIn(d1, x)) {
      ExprNode* result = nullptr;
      bool fallBack = false;
      if (CasDegreeIn(n, x) == degree - 1) {
        ExprNode* c = CasDiv(CasLeadCoeffInVariable(n, x), CasLeadCoeffInVariable(dd1, x));
        ExprNode* n2 = CasEvalAndExpand(CasSub(C(n), CasMul(C(c), C(dd1))));
        if (IsZeroValue(n2)) {
          // A D1 sharing a factor with D1' has the resultant 0, which has no roots.
          ExprNode* g = c->op == kOpInteger || c->op == kOpFraction ? CasPolyGcd(C(d1), C(dd1)) : nullptr;
          if (!g || CasIsErrorNode(g) || Holds(g, x))
            fallBack = true;
          else
            result = LogOfDenominator(C(c), p, d1);
          CasFreeTree(g);
        }
        CasFreeTree(n2);
        CasFreeTree(c);
      }
      if (!fallBack) {
        CasFreeTree(dd1);
        return result;
      }
    }
    ExprNode* zd = CasMul(C(z.name()), C(dd1));
    ExprNode* r = CasResultant(CasSub(C(n), zd), C(d1), x);
    roots = CasRootsOfResultant(r, z.name());
  }
  ExprNode* result = nullptr;
  if (roots && roots->op == kOpList && roots->argc > 0 && !Holds(CasFirst(roots), x)) {
    const ExprNode* c = CasFirst(roots);
    ExprNode* cd = CasMul(C(c), C(dd1));
    ExprNode* n2 = CasEvalAndExpand(CasSub(C(n), cd));
    if (IsZeroValue(n2)) result = LogOfDenominator(C(c), p, d1);
    CasFreeTree(n2);
  }
  CasFreeTree(roots);
  CasFreeTree(dd1);
  return result;
}

}  // namespace

bool CasIsPolynomialQuotientIn(const ExprNode* t, const ExprNode* x) {
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitFraction(CasCopyTree(t), &n, &d);
  const bool ok = !CasIsErrorNode(n) && !CasIsErrorNode(d) && CasIsPolynomialInVar(n, x) &&
                  CasIsPolynomialInVar(d, x);
  CasFreeTree(n);
  CasFreeTree(d);
  return ok;
}

ExprNode* CasRationalFailureSign() { return CasNewNode(kOpLimitMarker, 0); }

bool CasIsRationalFailureSign(const ExprNode* t) { return t && t->op == kOpLimitMarker && t->argc == 0; }

ExprNode* CasIntegratePolynomialPart(ExprNode* polynomial, const ExprNode* x, ExprNode** leftover) {
  ExprNode* pairs = nullptr;
  ExprNode* g = CasIntegratePowerTerms(CasEvalAndExpand(C(polynomial)), x, &pairs);
  if (pairs && pairs->argc == 0) {
    CasFreeTree(pairs);
    CasFreeTree(polynomial);
    *leftover = CasMakeZero();
    return g;
  }
  CasFreeTree(pairs);
  CasFreeTree(g);
  *leftover = polynomial;
  return CasMakeZero();
}

ExprNode* CasHermiteReduce(ExprNode* term, const ExprNode* x, ExprNode** rest) {
  if (!term) {
    *rest = CasMakeZero();
    return CasMakeZero();
  }
  if (!CasIsPolynomialQuotientIn(term, x)) {
    *rest = term;
    return CasMakeZero();
  }
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitFraction(C(term), &n, &d);
  if (!Holds(d, x)) {
    ExprNode* l = nullptr;
    ExprNode* r = CasIntegratePolynomialPart(n, x, &l);
    *rest = CasDiv(l, C(d));
    CasFreeTree(term);
    return CasDiv(r, d);
  }
  ExprNode* w = nullptr;
  ExprNode* p = nullptr;
  SplitHolder(d, x, &w, &p);
  int k = 1;
  const ExprNode* base = w;
  if (w->op == kOpPower && w->argc == 2 && SmallInteger(CasGetArg(w, 1), &k)) base = CasFirst(w);
  ExprNode* a = nullptr;
  ExprNode* b = nullptr;
  ExprNode* cc = nullptr;
  ExprNode* q = nullptr;
  bool reducible = k >= 1 && k <= kHermiteMaxPower && base->op != kOpProduct && CasDegreeIn(base, x) >= 1;
  if (reducible) {
    q = C(base);
    ExprNode* g = CasExtendedGcdExpr(C(q), Derivative(q, x), x, &a, &b, &cc);
    // A gcd holding x: Q is not squarefree (partial fractions give only
    // squarefree bases, a caller's own term may not).
    reducible = g && a && b && cc && !CasIsErrorNode(g) && !Holds(g, x) && !Holds(cc, x) && !CasIsZero(cc);
    CasFreeTree(g);
  }
  if (!reducible) {
    CasFreeTree(a);
    CasFreeTree(b);
    CasFreeTree(cc);
    CasFreeTree(q);
    CasFreeTree(w);
    CasFreeTree(n);
    CasFreeTree(p);
    *rest = term;
    return CasMakeZero();
  }
  CasFreeTree(w);
  ExprNode* result = CasMakeZero();
  bool done = false;
  bool tooLarge = false;
  while (k > 1 && !done) {
    CasChargeIntegrationStep();
    --k;
    ExprNode* p2 = CasMul(CasMul(Int(k), C(cc)), p);
    ExprNode* nb = CasMul(C(n), C(b));
    ExprNode* top = CasMul(CasMakeMinusOne(), C(nb));
    ExprNode* below = CasMul(C(p2), CasPow(C(q), Int(k)));
    result = CasAdd(CasDiv(top, below), result);
    p = p2;
    ExprNode* dnb = CasDifferentiate(nb, x);
    ExprNode* kan = CasMul(CasMul(Int(k), C(a)), n);
    n = CasEvalAndExpand(CasAdd(kan, dnb));
    done = IsZeroValue(n);
    tooLarge = CasCountNodes(n) > kHermiteNodeLimit;
    if (tooLarge) break;
  }
  CasFreeTree(a);
  CasFreeTree(b);
  CasFreeTree(cc);
  if (tooLarge) {
    CasFreeTree(n);
    CasFreeTree(p);
    CasFreeTree(q);
    CasFreeTree(result);
    *rest = term;
    return CasMakeZero();
  }
  CasFreeTree(term);
  if (done) {
    CasFreeTree(n);
    CasFreeTree(p);
    CasFreeTree(q);
    *rest = CasMakeZero();
    return result;
  }
  if (k > 1) {
    // Not reached: the loop runs down to k = 1 unless the numerator vanished.
    *rest = CasDiv(n, CasMul(p, CasPow(q, Int(k))));
    return result;
  }
  ExprNode* r = nullptr;
  ExprNode* scale = nullptr;
  ExprNode* kept = C(n);
  ExprNode* quotient = CasPseudoDivideExpr(n, C(q), x, &r, &scale);
  if (!quotient || !r || !scale || CasIsErrorNode(quotient) || Holds(scale, x) || CasIsZero(scale)) {
    // The division failed: what the reduction left stays over p·Q.
    CasFreeTree(quotient);
    CasFreeTree(r);
    CasFreeTree(scale);
    *rest = CasDiv(kept, CasMul(p, q));
    return result;
  }
  CasFreeTree(kept);
  ExprNode* cp = CasMul(scale, p);
  ExprNode* l = nullptr;
  ExprNode* poly = CasIntegratePolynomialPart(CasDiv(quotient, C(cp)), x, &l);
  result = CasAdd(result, poly);
  ExprNode* over = CasDiv(r, CasMul(cp, q));
  *rest = IsZeroValue(l) ? over : CasAdd(l, over);
  if (IsZeroValue(l)) CasFreeTree(l);
  return result;
}

ExprNode* CasIntegrateRationalSum(ExprNode* expression, const ExprNode* x, ExprNode** leftover) {
  if (!expression) {
    *leftover = CasMakeZero();
    return CasMakeZero();
  }
  if (!Holds(expression, x)) {
    *leftover = CasMakeZero();
    return CasMul(expression, C(x));
  }
  if (expression->op != kOpSum) return CasIntegrateRationalTerm(expression, x, leftover);
  ExprNode* total = CasMakeZero();
  ExprNode* left = CasMakeZero();
  for (int i = 0; i < expression->argc; ++i) {
    ExprNode* l = nullptr;
    ExprNode* g = CasIntegrateRationalTerm(C(CasGetArg(expression, i)), x, &l);
    total = CasAdd(total, g);
    if (IsZeroValue(l))
      CasFreeTree(l);
    else
      left = CasAdd(left, l);
  }
  CasFreeTree(expression);
  *leftover = left;
  return total;
}

ExprNode* CasIntegrateRationalTerm(ExprNode* term, const ExprNode* x, ExprNode** leftover) {
  CasChargeIntegrationStep();
  if (!term || !CasIsPolynomialQuotientIn(term, x) || CasContainsOp(term, kOpInfinity)) {
    *leftover = term ? term : CasMakeZero();
    return CasMakeZero();
  }
  ExprNode* n = nullptr;
  ExprNode* d = nullptr;
  CasSplitFraction(C(term), &n, &d);
  if (!Holds(d, x)) {
    CasFreeTree(term);
    ExprNode* l = nullptr;
    ExprNode* r = CasIntegratePolynomialPart(n, x, &l);
    *leftover = CasDiv(l, C(d));
    return CasDiv(r, d);
  }
  // D1: the first factor that holds x; p: the others.
  ExprNode* d1 = nullptr;
  ExprNode* p = CasMakeOne();
  if (d->op == kOpProduct) {
    for (int i = 0; i < d->argc; ++i) {
      const ExprNode* f = CasGetArg(d, i);
      if (!d1 && Holds(f, x))
        d1 = C(f);
      else
        p = CasMul(p, C(f));
    }
  } else {
    d1 = C(d);
  }
  CasFreeTree(d);
  const int degree = CasIsPolynomialInVar(d1, x) ? CasDegreeIn(d1, x) : -1;
  const int numDegree = CasDegreeIn(n, x);
  ExprNode* result = nullptr;
  // Only proper fractions: Hermite reduction has divided the rest already.
  if (degree >= 1 && numDegree < degree && !Holds(p, x)) {
    if (degree == 1) {
      ExprNode* s = Derivative(d1, x);
      ExprNode* factor = CasCombineNode(CasDiv(C(n), CasMul(C(p), s)));
      result = CasMul(factor, CasEval(LnOf(C(d1), RealLogs())));
    } else if (degree == 2) {
      result = CasIntegrateOverQuadratic(C(n), C(p), C(d1), x);
    } else if (degree == 4) {
      ExprNode* pairs = CasBiquadraticPairs(x, d1);
      if (!CasIsRationalFailureSign(pairs)) {
        ExprNode* l = nullptr;
        result = CasIntegrateOverQuartic(pairs, C(n), C(p), C(d1), x, &l);
        if (!IsZeroValue(l)) {
          CasFreeTree(result);
          result = nullptr;
        }
        CasFreeTree(l);
      } else {
        CasFreeTree(pairs);
      }
      if (!result) result = CasIntegrateOverSplitQuartic(n, p, d1, x);
    } else if (numDegree >= 1) {
      result = ByResultant(n, p, d1, x);
    }
  }
  if (result && CasContainsOp(result, kOpError)) {
    CasFreeTree(result);
    result = nullptr;
  }
  CasFreeTree(n);
  CasFreeTree(p);
  CasFreeTree(d1);
  if (!result) {
    *leftover = term;
    return CasMakeZero();
  }
  CasFreeTree(term);
  *leftover = CasMakeZero();
  return result;
}

ExprNode* CasRootsOfBinomial(const ExprNode* factor, const ExprNode* z) {
  const int degree = CasDegreeIn(factor, z);
  if (degree < 1) return EmptyList();
  ExprNode* pairs = CasCollectInVariable(C(factor), z);
  bool ok = pairs && pairs->op == kOpList && pairs->argc == 2;
  for (int i = 0; ok && i < 2; ++i) {
    const ExprNode* pair = CasGetArg(pairs, i);
    ok = pair->op == kOpList && pair->argc == 2 && !Holds(CasGetArg(pair, 1), z);
  }
  // The second pair must be the constant term: q·z^2 + r·z has the roots 0
  // and −r/q, not ±(−r/q)^(1/2).
  int low = -1;
  ok = ok && SmallInteger(CasFirst(CasGetArg(pairs, 1)), &low) && low == 0;
  if (!ok) {
    CasFreeTree(pairs);
    return CasRationalFailureSign();
  }
  const ExprNode* q = CasGetArg(CasGetArg(pairs, 0), 1);
  const ExprNode* r = CasGetArg(CasGetArg(pairs, 1), 1);
  ExprNode* s = CasDiv(CasMul(CasMakeMinusOne(), C(r)), C(q));
  CasFreeTree(pairs);
  ExprNode* list = EmptyList();
  if (degree == 1) {
    CasAppendArg(list, s);
  } else {
    ExprNode* root = CasPow(s, CasMakeHalf());
    CasAppendArg(list, CasMul(CasMakeMinusOne(), C(root)));
    CasAppendArg(list, root);
  }
  return list;
}

ExprNode* CasRootsOfFactor(const ExprNode* factor, const ExprNode* z) {
  const ExprNode* f = factor;
  if (f->op == kOpPower && f->argc == 2) f = CasFirst(f);
  if (f->op <= kOpString || f->argc == 0) return CasRationalFailureSign();
  const int degree = CasDegreeIn(f, z);
  if (degree == 1 || degree == 2) return CasRootsOfBinomial(f, z);
  return EmptyList();
}

ExprNode* CasRootsOfResultant(ExprNode* resultant, const ExprNode* z) {
  ExprNode* r = CasNormaliseQuotient(resultant);
  // The resultant comes back expanded; its roots are those of its factors.
  if (r->op == kOpSum && CasCountNodes(r) <= kResultantNodeLimit) r = CasFactorExpr(r);
  if (CasIsErrorNode(r)) {
    CasFreeTree(r);
    return CasRationalFailureSign();
  }
  if (r->op != kOpProduct) {
    ExprNode* roots = CasRootsOfFactor(r, z);
    CasFreeTree(r);
    return roots;
  }
  ExprNode* list = EmptyList();
  for (int i = 0; i < r->argc; ++i) {
    ExprNode* roots = CasRootsOfFactor(CasGetArg(r, i), z);
    if (roots->op == kOpList)
      for (int j = 0; j < roots->argc; ++j) CasAppendArg(list, C(CasGetArg(roots, j)));
    CasFreeTree(roots);
  }
  CasFreeTree(r);
  return list;
}
