// The integrator's power rules and its refusal test.
#include "cas/calculus/integration/power_rules.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace integ;

namespace {

// Asks for x itself as well as polynomial form, so an argument free of x, such as the 3 of sin(3),
// does not count.
bool PolyWithX(const ExprNode* t, const ExprNode* x) { return Holds(t, x) && CasIsPolynomialInVar(t, x); }

bool Degree1Poly(const ExprNode* t, const ExprNode* x) {
  return CasIsPolynomialInVar(t, x) && CasDegreeIn(t, x) == 1;
}

// A function of ops lo to hi of one argument that holds x and is a polynomial in it.
bool FunctionOfPoly(const ExprNode* t, const ExprNode* x, int lo, int hi) {
  // The test leans on the numeric order of the op codes: every op between lo and hi matches, so
  // renumbering or inserting codes changes what the callers refuse.
  return t && t->op >= lo && t->op <= hi && t->argc == 1 && PolyWithX(CasFirst(t), x);
}

bool IsPowerOf(const ExprNode* t) { return t && t->op == kOpPower && t->argc == 2; }

bool HoldsE(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op == kOpE; });
}

ExprNode* Sqrt(ExprNode* u) { return CasPow(u, CasMakeHalf()); }

// The product forms of the refusal test, on the factors that hold x.
bool ProductRefused(const ExprNode* p, const ExprNode* x) {
  // Exactly two factors are looked at. x·tan(x) matches with the tangent second; with the tangent
  // first the other factor may be anything that holds x, while with it second the other must be a
  // polynomial.
  if (p->op == kOpProduct && p->argc == 2) {
    const ExprNode* a = CasFirst(p);
    const ExprNode* b = CasGetArg(p, 1);
    if (a->op == kTan && a->argc == 1 && CasIsPolynomialInVar(CasFirst(a), x) && Holds(b, x)) return true;
    if (b->op == kTan && b->argc == 1 && Holds(CasFirst(b), x) && CasIsPolynomialInVar(a, x)) return true;
    if (a->op == kAbs && a->argc == 1 && PolyWithX(CasFirst(a), x) && FunctionOfPoly(b, x, kSin, kArcCosh))
      return true;
  }
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  // Catches quotients: sin(x)/x splits into sin(x) over x and is refused. For x^2·sin(x) the
  // denominator is free of x, so the product passes. An arctangent numerator is exempt.
  CasSplitFraction(CasCopyTree(p), &num, &den);
  const bool refused = num->op != kArcTan && FunctionOfPoly(num, x, kSin, kArcCosh) && PolyWithX(den, x);
  CasFreeTree(num);
  CasFreeTree(den);
  return refused;
}

// The pair {power, coefficient} k of a term list, or null.
const ExprNode* Pair(const ExprNode* list, int k) {
  const ExprNode* p = CasGetArg(list, k);
  return p && p->op == kOpList && p->argc == 2 ? p : nullptr;
}

// √(N/D) with N = a·x + b, D = c·x + d (the node given as root).
ExprNode* LinearQuotientRoot(const ExprNode* root, const ExprNode* x, ExprNode* n, ExprNode* d, ExprNode* a,
                             ExprNode* b, ExprNode* c, ExprNode* dd) {
  // All arguments are borrowed, so copies go into the consuming operations. With s = √(N·D) the
  // value is s/c − (a·d − b·c)·t/(2·c·√|a·c|), t being a logarithm for a·c > 0 and an angle for
  // a·c < 0. For √(x/(x + 1)) that is √(x^2 + x) − ln((2·x + 1 + 2·√(x^2 + x))/2)/2.
  auto C = [](const ExprNode* t) { return CasCopyTree(t); };
  ExprNode* s = Sqrt(CasMul(C(n), C(d)));
  ExprNode* ac = CasMul(C(a), C(c));
  // linear is the derivative of N·D, namely 2·a·c·x + a·d + b·c. Both branches below consume it.
  ExprNode* linear = CasAdd(CasAdd(CasMul(CasMul(CasMakeTwo(), C(ac)), C(x)), CasMul(C(a), C(dd))),
                            CasMul(C(b), C(c)));
  ExprNode* r = nullptr;
  ExprNode* t = nullptr;
  if (!CasHasNegativeSign(ac)) {
    r = CasMul(Sqrt(C(ac)), C(s));
    ExprNode* top = CasAdd(linear, CasMul(CasMul(CasMakeTwo(), Sqrt(C(ac))), C(s)));
    t = CasMakeUnaryEval(kLn, CasDiv(top, CasMul(CasMakeTwo(), Sqrt(C(ac)))));
  } else {
    ExprNode* minusAc = CasMul(CasMakeMinusOne(), C(ac));
    r = CasMul(Sqrt(C(minusAc)), C(s));
    ExprNode* u = CasMul(CasMul(CasMakeMinusOne(), linear), Sqrt(C(minusAc)));
    // v is −linear/(2·√(−a·c)·√(N·D)), the tangent of the wanted angle. For √((1 − x)/(1 + x)) it
    // is x/√(1 − x^2).
    ExprNode* v = CasDiv(CasDiv(C(u), CasMakeTwo()),
                         CasMul(C(minusAc), Sqrt(CasEvalAndExpand(CasMul(C(n), C(d))))));
    // arcsin(u) equals arctan(u/√(1 − u^2)), so the arcsine may stand in for arctan(v) exactly
    // when that quotient minus v simplifies to 0. The tree not chosen is freed.
    ExprNode* check = CasSimplifyCore(
        CasSub(CasDiv(C(u), Sqrt(CasSub(CasMakeOne(), CasPow(C(u), CasMakeTwo())))), C(v)));
    const bool arcsin = CasIsZero(check);
    CasFreeTree(check);
    if (arcsin) {
      t = CasMakeUnaryEval(kArcSin, u);
      CasFreeTree(v);
    } else {
      t = CasMakeUnaryEval(kArcTan, v);
      CasFreeTree(u);
    }
    CasFreeTree(minusAc);
  }
  // r is copied here because the final division consumes it. The factor root·D below stands for
  // √(N·D) and cancels against the √(N·D) inside r.
  ExprNode* inner = CasSub(CasMul(t, CasSub(CasMul(C(a), C(dd)), CasMul(C(b), C(c)))), CasMul(CasMakeTwo(), C(r)));
  ExprNode* result = CasMul(CasMul(CasMul(CasMakeMinusHalf(), C(root)), C(d)), inner);
  result = CasSimplifyCore(CasDiv(result, CasMul(C(c), r)));
  CasFreeTree(s);
  CasFreeTree(ac);
  return result;
}

// t (borrowed) holds a circular or hyperbolic function or an inverse of one (a tangent
// among them): every product form the refusal test looks for has one.
bool HoldsCircularOrHyperbolic(const ExprNode* t) {
  return CasFindNode(t, [](const ExprNode* n) { return n->op >= kSin && n->op <= kArcCosh; });
}

}  // namespace

// Works by shape alone: products first, then ln of a function, then a function of a power whose
// exponent holds x. A result of 0 means that no listed form matched, not that an antiderivative
// exists.
int CasIsNonElementaryForm(const ExprNode* f, const ExprNode* x) {
  if (!f) return 0;
  // The product forms refused hold a tangent or a circular or hyperbolic function (beside
  // an absolute value or a polynomial): a product without one is not brought over one
  // denominator to learn that it holds none (a tenth of the integral of a quotient of
  // polynomials, and of x^2/(1 - x^2)^(1/2) within ∫x·sin⁻¹(x)).
  if (f->op == kOpProduct && f->argc >= 2 && HoldsCircularOrHyperbolic(f)) {
    ExprNode* constant = nullptr;
    ExprNode* rest = nullptr;
    // Factors free of x are split off first, since the product test counts factors: 3·x·tan(x) has
    // three, but its rest x·tan(x) has the two it expects.
    CasSplitFactorsBy(CasCopyTree(f), x, &constant, &rest, CasFactorDependsOn);
    const bool refused = rest && ProductRefused(rest, x);
    CasFreeTree(constant);
    CasFreeTree(rest);
    if (refused) return 1;
  }
  // Matches ln(sin(x)) but not ln(x), whose argument is no such function. The op range ends at
  // kArcTanh here, not at kArcCosh as in the product forms.
  if (f->op == kLn && f->argc == 1 && FunctionOfPoly(CasFirst(f), x, kSin, kArcTanh)) return 1;
  switch (f->op) {
    case kSin: case kCos: case kArcSin: case kArcCos: case kSinh: case kCosh: case kArcSinh: case kArcCosh:
      // The variable must be in the exponent: sin(2^x) is refused, while sin(x^2) goes on to the
      // other rules.
      if (f->argc == 1 && IsPowerOf(CasFirst(f)) && Holds(CasGetArg(CasFirst(f), 1), x)) return 1;
      break;
    default:
      break;
  }
  return 0;
}

// Handles u = a·x + b and u = a·x^k. The exponent is not tested for x, so the caller must make
// sure it is free of it. On success the old node has been consumed or freed, and on 0 it is left
// as it was.
int CasIntegratePowerRule(ExprNode** holder, const ExprNode* x) {
  ExprNode* node = *holder;
  if (!IsPowerOf(node)) return 0;
  if (!Holds(node, x)) {
    *holder = CasMul(node, CasCopyTree(x));
    return 1;
  }
  const ExprNode* u = CasFirst(node);
  const ExprNode* c = CasGetArg(node, 1);
  // 1/sin(v) integrates to ln(tan(v/2))/v': sin(3·x + 1)^−1 gives ln(tan((3·x + 1)/2))/3. v points
  // into node, so node is freed after the derivative is taken.
  if (CasIsMinusOne(c) && u->op == kSin && u->argc == 1 && Degree1Poly(CasFirst(u), x)) {
    const ExprNode* v = CasFirst(u);
    ExprNode* tan = CasMakeUnaryEval(kTan, CasDiv(CasCopyTree(v), CasMakeTwo()));
    *holder = CasDiv(LnOf(tan, RealLogs()), Derivative(v, x));
    CasFreeTree(node);
    return 1;
  }
  // The base becomes {power, coefficient} pairs. One pair is a·x^k; two pass when their powers are
  // 1 and 0 in that order, so 2·x + 3 as {1, 2}, {0, 3} is taken and x^2 + 1 is not.
  ExprNode* terms = CasCollectInVariable(CasCopyTree(u), x);
  const ExprNode* first = terms && terms->op == kOpList && !Holds(terms, x) && (terms->argc == 1 || terms->argc == 2)
                              ? Pair(terms, 0)
                              : nullptr;
  const ExprNode* second = first && terms->argc == 2 ? Pair(terms, 1) : nullptr;
  bool applies = first && (terms->argc == 1 || (second && CasIsOne(CasFirst(first)) && CasIsZero(CasFirst(second))));
  if (applies) {
    ExprNode* k = CasCopyTree(CasFirst(first));
    // A known negative power of x in the base is left to other rules.
    applies = !CasIsKnownNegative(k);
    CasFreeTree(k);
  }
  if (!applies) {
    CasFreeTree(terms);
    return 0;
  }
  const ExprNode* k = CasFirst(first);
  const ExprNode* a = CasGetArg(first, 1);
  // m = k·c + 1 is the divisor that integration brings in. (5·x^2)^3 has k = 2 and c = 3, so m = 7
  // and the result is x·(5·x^2)^3/7.
  ExprNode* m = CasCombineNode(CasAdd(CasMul(CasCopyTree(k), CasCopyTree(c)), CasMakeOne()));
  const bool linear = CasIsOne(k);
  ExprNode* result = nullptr;
  // Zero must be caught before dividing by m. For (x^2)^(−1/2), k·c + 1 = 0 and the result is
  // ln(x)·(x^2)^(−1/2)·x, where the last two factors carry the sign of x.
  if (CasIsZero(m)) {
    result = linear ? CasDiv(LnOf(CasCopyTree(u), RealLogs()), CasCopyTree(a))
                    : CasMul(CasMul(LnOf(CasCopyTree(x), RealLogs()), CasCopyTree(node)), CasCopyTree(x));
    CasFreeTree(m);
  } else if (linear) {
    CasFreeTree(m);
    // A linear base may have a constant term, so u itself is raised: (2·x + 3)^4 gives (2·x +
    // 3)^5/(2·5).
    ExprNode* c1 = CasAdd(CasCopyTree(c), CasMakeOne());
    ExprNode* raised = CasPow(CasCopyTree(u), CasCopyTree(c1));
    result = CasDiv(raised, CasMul(CasCopyTree(a), c1));
  } else {
    result = CasDiv(CasMul(CasCopyTree(x), CasCopyTree(node)), m);
  }
  // u, c, k and a all point into node or terms, so these are freed after the result is built.
  CasFreeTree(terms);
  CasFreeTree(node);
  *holder = result;
  return 1;
}

// {2, 6} becomes {3, 2}. {−1, 5} becomes {0, 5·ln(x)}: the new power 0 keeps the logarithm from
// being multiplied by a power of x.
void CasIntegrateCollectedTerm(ExprNode* term, const ExprNode* x) {
  ExprNode* k = CasGetArg(term, 0);
  ExprNode* a = CasGetArg(term, 1);
  ExprNode* q = CasAdd(CasCopyTree(k), CasMakeOne());
  CasFreeTree(k);
  CasSetArgAt(term, 0, q);
  // The old coefficient is consumed by the multiplication or division and its slot refilled; q now
  // belongs to the term, so the divisor is a copy.
  CasSetArgAt(term, 1, CasIsZero(q) ? CasMul(a, LnOf(CasCopyTree(x), RealLogs())) : CasDiv(a, CasCopyTree(q)));
}

ExprNode* CasIntegratePowerTerms(ExprNode* p, const ExprNode* x, ExprNode** rest) {
  ExprNode* list = CasCollectByPowerNumeric(p, x);
  ExprNode* integrated = CasNewNode(kOpList, 0);
  ExprNode* others = CasNewNode(kOpList, 0);
  if (list->op != kOpList) {
    // Nothing to collect: the whole expression is one term of power 0.
    ExprNode* pair = CasMakeBinary(kOpList, CasMakeZero(), list);
    CasAppendArg(others, pair);
  } else {
    // Pairs are taken from the front, so both lists keep the collected order. A pair such as {1,
    // sin(x)}, whose coefficient holds x, goes to the rest unintegrated.
    while (list->argc > 0) {
      ExprNode* pair = CasPopFirstArg(list);
      if (pair->op != kOpList || pair->argc != 2 || Holds(pair, x)) {
        CasAppendArg(others, pair);
        continue;
      }
      CasIntegrateCollectedTerm(pair, x);
      CasAppendArg(integrated, pair);
    }
    CasFreeTree(list);
  }
  *rest = others;
  return CasTermListToSum(integrated, CasCopyTree(x));
}

// The exponent −2 is taken for granted and any base other than a cosine is treated as a sine, so
// the caller has to check both. cos(3·x)^−2 gives tan(3·x)/3, sin(3·x)^−2 gives −1/(3·tan(3·x)).
ExprNode* CasIntegrateTrigSquareRecip(ExprNode* node, const ExprNode* x, ExprNode** leftover) {
  const ExprNode* base = CasFirst(node);
  const ExprNode* v = OnlyArg(base);
  if (!v || !Degree1Poly(v, x)) {
    *leftover = node;
    return CasMakeZero();
  }
  ExprNode* dv = Derivative(v, x);
  ExprNode* tan = CasMakeUnaryEval(kTan, CasCopyTree(v));
  ExprNode* result = base->op == kCos ? tan : CasMul(CasMakeMinusOne(), CasPow(tan, CasMakeMinusOne()));
  if (CasIsOne(dv))
    CasFreeTree(dv);
  else
    result = CasDiv(result, dv);
  CasFreeTree(node);
  *leftover = CasMakeZero();
  return result;
}

// The forms are tried in a fixed order, and some failures return at once without trying the later
// ones. On success the node is freed; on failure the caller owns the node through *leftover.
ExprNode* CasIntegratePowerForm(ExprNode* node, const ExprNode* x, ExprNode** leftover) {
  *leftover = node;
  if (!IsPowerOf(node)) return CasMakeZero();
  const ExprNode* u = CasFirst(node);
  const ExprNode* c = CasGetArg(node, 1);
  if ((u->op == kSin || u->op == kCos) && u->argc == 1 && CasIsNegIntegerK(c, 2) && Holds(node, x))
    return CasIntegrateTrigSquareRecip(node, x, leftover);
  // Covers (g + k0)^(−1/2) where g'/g is a number r, as for an exponential. With w = √u the
  // integral becomes (2/r)·∫1/(w^2 − k0) dw, so the sign of k0 picks the function.
  if (Holds(u, x) && HoldsE(u) && CasIsMinusHalf(c)) {
    ExprNode* w = CasEvalAndExpand(CasCopyTree(u));
    ExprNode* result = nullptr;
    if (w->op == kOpSum && w->argc == 2) {
      // k0 the constant term, g the other.
      ExprNode* k0 = CasFirst(w);
      ExprNode* g = CasGetArg(w, 1);
      // The sum may list its terms in either order. If both hold x, the test below still turns the
      // pair down.
      if (Holds(k0, x)) std::swap(k0, g);
      ExprNode* r = CasDiv(Derivative(g, x), CasCopyTree(g));
      if ((r->flags & kNodeNumeric) && (k0->flags & kNodeNumeric) && !Holds(k0, x)) {
        const int sign = CasSignOf(k0);
        if (sign == 1 && RealLogs()) {
          // -(2/(r·√k0))·artanh(√u/√k0) is not real where √u > √k0 (g > 0);
          // its real form (1/(r·√k0))·ln|(√u - √k0)/(√u + √k0)| holds on both sides.
          ExprNode* root = Sqrt(CasCopyTree(k0));
          ExprNode* quotient = CasDiv(CasSub(Sqrt(CasCopyTree(u)), CasCopyTree(root)),
                                      CasAdd(Sqrt(CasCopyTree(u)), CasCopyTree(root)));
          ExprNode* scale = CasMul(CasCopyTree(r), root);
          result = CasDiv(LnOf(quotient, true), scale);
        } else if (sign == 1 || sign == 2) {
          // k is |k0|, so its root is real. For (e^x − 1)^(−1/2), r = 1 and k0 = −1 give
          // 2·arctan(√(e^x − 1)).
          ExprNode* k = sign == 1 ? CasCopyTree(k0) : CasMul(CasMakeMinusOne(), CasCopyTree(k0));
          ExprNode* factor = CasDiv(CasMakeTwo(), CasMul(CasCopyTree(r), Sqrt(CasCopyTree(k))));
          ExprNode* fn = CasMakeUnaryEval(sign == 1 ? kArcTanh : kArcTan,
                                          CasDiv(Sqrt(CasCopyTree(u)), Sqrt(k)));
          result = CasMul(sign == 1 ? CasMul(CasMakeMinusOne(), factor) : factor, fn);
        }
      }
      CasFreeTree(r);
    }
    CasFreeTree(w);
    // A base with e that misses this shape stops here, with the node still in *leftover.
    if (!result) return CasMakeZero();
    CasFreeTree(node);
    *leftover = CasMakeZero();
    return result;
  }
  // The node may be rewritten below, so a copy in its given shape is kept for the last forms and
  // for handing back.
  ExprNode* s = CasCopyTree(node);
  // u^(−1/2) is turned into (1/u)^(1/2) so that one quotient rule serves both. u and c point into
  // the node freed here; the code below reads base and exponent afresh.
  if (Holds(u, x) && CasIsMinusHalf(c)) {
    ExprNode* base = CasPow(CasCopyTree(u), CasMakeMinusOne());
    CasFreeTree(node);
    node = CasMakeBinary(kOpPower, base, CasMakeHalf());
    *leftover = node;
  }
  if (Holds(CasFirst(node), x) && CasIsHalf(CasGetArg(node, 1))) {
    ExprNode* num = nullptr;
    ExprNode* den = nullptr;
    CasSplitNumDen(CasCombineNode(CasCopyTree(CasFirst(node))), &num, &den);
    ExprNode *a = nullptr, *b = nullptr, *cc = nullptr, *d = nullptr;
    ExprNode* result = nullptr;
    if (LinearIn(num, x, &a, &b) && LinearIn(den, x, &cc, &d)) {
      result = LinearQuotientRoot(node, x, num, den, a, b, cc, d);
    } else if (CasIsOne(den)) {
      // √(tan(x)^2 + 1) integrates to arsinh(tan(x)). The trees are compared by structure, and the
      // tangent is of x itself, so tan(2·x) does not match.
      ExprNode* tan = CasMakeUnaryEval(kTan, CasCopyTree(x));
      ExprNode* secant = CasAdd(CasPow(CasCopyTree(tan), CasMakeTwo()), CasMakeOne());
      if (CasTreesEqual(secant, num)) result = CasMakeUnaryEval(kArcSinh, CasCopyTree(tan));
      CasFreeTree(secant);
      CasFreeTree(tan);
    }
    for (ExprNode* t : {a, b, cc, d, num, den}) CasFreeTree(t);
    if (result) {
      CasFreeTree(node);
      CasFreeTree(s);
      *leftover = CasMakeZero();
      return result;
    }
  }
  CasFreeTree(node);
  *leftover = s;
  const ExprNode* su = CasFirst(s);
  const ExprNode* sc = CasGetArg(s, 1);
  ExprNode *a = nullptr, *b = nullptr;
  ExprNode* result = nullptr;
  // 1/|v| with v = a·x + b gives ln|v|·sign(v)/a: |2·x + 1|^−1 becomes ln|2·x + 1|·sign(2·x +
  // 1)/2. a is consumed and set to null so that the shared cleanup does not free it twice.
  if (SignRulesApply() && CasIsMinusOne(sc) && su->op == kAbs && su->argc == 1 && LinearIn(CasFirst(su), x, &a, &b)) {
    const ExprNode* v = CasFirst(su);
    ExprNode* ln = CasMakeUnary(kLn, CasMakeUnary(kAbs, CasCopyTree(v)));
    result = CasEval(CasDiv(CasMul(ln, CasMakeUnary(kSignum, CasCopyTree(v))), a));
    a = nullptr;
  } else if (!Holds(su, x) && LinearIn(sc, x, &a, &b)) {
    // A constant base with a linear exponent: 2^(3·x + 1) gives 2^(3·x + 1)/(3·ln(2)).
    result = CasDiv(CasCopyTree(s), CasMul(a, CasMakeUnaryEval(kLn, CasCopyTree(su))));
    a = nullptr;
  }
  CasFreeTree(a);
  CasFreeTree(b);
  if (!result) return CasMakeZero();
  CasFreeTree(s);
  *leftover = CasMakeZero();
  return result;
}
