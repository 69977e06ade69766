// The elementary integration table, Heaviside products and derivative-divides.
#include "cas/calculus/integration/integration_table.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/function_services.h"
#include "cas/algebra/sum_rewrite.h"
#include "cas/calculus/derivatives/delta_heaviside.h"
#include "cas/calculus/functions/signum.h"
#include "cas/calculus/integration/integrate_core.h"
#include "cas/calculus/integration/integration_state.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/calculus/integration/power_rules.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"

using namespace integ;

namespace {

// The arithmetic helpers consume their operands, so borrowed trees and trees needed again go in as
// copies.
ExprNode* C(const ExprNode* t) { return CasCopyTree(t); }

ExprNode* Fn(int op, ExprNode* u) { return CasMakeUnaryEval(op, u); }

bool IsHeaviside(const ExprNode* t) { return t && t->op == kHeaviside && t->argc == 1; }

// ∫ heaviside(c·x + d) dx. A negative slope reads the step as 1 - heaviside(x + d/c).
ExprNode* HeavisideAntiderivative(const ExprNode* h, const ExprNode* x, const ExprNode* c, const ExprNode* d) {
  ExprNode* cc = C(c);
  // Only a slope known to be negative takes the second form; one of unknown sign, such as a
  // symbol, is treated as positive.
  const bool negative = CasIsKnownNegative(cc);
  CasFreeTree(cc);
  // v moves the step to x = -v. For heaviside(2·x - 6), v is -3 and the result is (x -
  // 3)·heaviside(2·x - 6). For heaviside(6 - 2·x), v is -3 too and the result is x - (x -
  // 3)·heaviside(x - 3): x below 3, and constant 3 above.
  ExprNode* v = CasIsZero(d) ? CasMakeZero() : CasDiv(C(d), C(c));
  if (negative) {
    ExprNode* shifted = Fn(kHeaviside, CasAdd(C(x), C(v)));
    // x - (x + v)·heaviside(x + v)
    return CasSub(C(x), CasMul(CasAdd(C(x), v), shifted));
  }
  return CasMul(CasAdd(C(x), v), C(h));
}

// The rows of the table for one function of u = a·x + b, before the division by a.
ExprNode* Row(const ExprNode* f, const ExprNode* u) {
  // f is the whole call and u its argument. Both are only copied, so the caller still owns them,
  // and null means there is no row for this op.
  const bool real = RealLogs();
  auto sq = [&] { return CasPow(C(u), CasMakeTwo()); };
  auto root = [](ExprNode* t) { return CasPow(t, CasMakeHalf()); };
  switch (f->op) {
    case kSignum:
      // When SignRulesApply says no, signum and abs have no row and the integrand is left over.
      return SignRulesApply() ? Fn(kAbs, C(u)) : nullptr;
    case kAbs:
      return SignRulesApply() ? CasMul(CasMul(CasMakeHalf(), C(u)), C(f)) : nullptr;
    case kLn:
      return CasMul(C(u), CasSub(C(f), CasMakeOne()));
    case kLog:
      // This is the ln row with log(e) in place of 1, because the derivative of log(u) is
      // log(e)/u.
      return CasMul(C(u), CasSub(C(f), Fn(kLog, CasMakeE())));
    case kSin:
      return CasMul(CasMakeMinusOne(), Fn(kCos, C(u)));
    case kCos:
      return Fn(kSin, C(u));
    case kTan:
      return CasMul(CasMakeMinusOne(), LnOf(Fn(kCos, C(u)), real));
    case kArcSin:
      return CasAdd(CasMul(C(u), C(f)), root(CasSub(CasMakeOne(), sq())));
    case kArcCos:
      return CasSub(CasMul(C(u), C(f)), root(CasSub(CasMakeOne(), sq())));
    case kArcTan:
      return CasSub(CasMul(C(u), C(f)), CasMul(CasMakeHalf(), LnOf(CasAdd(CasMakeOne(), sq()), real)));
    case kSinh:
      return Fn(kCosh, C(u));
    case kCosh:
      return Fn(kSinh, C(u));
    case kTanh:
      return LnOf(Fn(kCosh, C(u)), real);
    case kArcSinh:
      return CasSub(CasMul(C(u), C(f)), root(CasAdd(CasMakeOne(), sq())));
    case kArcCosh:
      // The two roots must stay separate: at u = -2 their product is i·i·√3 = -√3, while √(u^2 -
      // 1) would give +√3.
      return CasSub(CasMul(C(u), C(f)),
                    CasMul(root(CasAdd(C(u), CasMakeOne())), root(CasSub(C(u), CasMakeOne()))));
    case kArcTanh:
      return CasAdd(CasMul(C(u), C(f)), CasMul(CasMakeHalf(), LnOf(CasSub(CasMakeOne(), sq()), real)));
    default:
      return nullptr;
  }
}

// The two factors of a product beside its constant part, or false.
bool TwoFactorsWithX(const ExprNode* f, const ExprNode* x, const ExprNode** u, const ExprNode** v, ExprNode** k) {
  *k = nullptr;
  // Two arguments are passed on unchecked, so either may be free of x, and k stays null. Callers
  // must test k before multiplying by it.
  if (f->argc == 2) {
    *u = CasFirst(f);
    *v = CasGetArg(f, 1);
    return true;
  }
  // For 5·sin(x)·cos(x) this finds sin(x) and cos(x) with k = 5. The factors point into f, which
  // has to outlive them, while k belongs to the caller.
  const ExprNode* found[2] = {};
  int count = 0;
  ExprNode* constant = CasMakeOne();
  for (int i = 0; i < f->argc; ++i) {
    const ExprNode* a = CasGetArg(f, i);
    if (!Holds(a, x)) {
      constant = CasMul(constant, C(a));
    } else if (count < 2) {
      found[count++] = a;
    } else {
      // A third factor with x makes the count 3, so the check below refuses the product and frees
      // the constant.
      count = 3;
      break;
    }
  }
  if (count != 2) {
    CasFreeTree(constant);
    return false;
  }
  *u = found[0];
  *v = found[1];
  *k = constant;
  return true;
}

}  // namespace

ExprNode* CasIntegrateTable(ExprNode* f, const ExprNode* x, ExprNode** leftover) {
  if (!f) {
    *leftover = nullptr;
    return CasMakeZero();
  }
  // Expanding first can turn a product into a sum, which the next branch then takes term by term.
  if (f->op == kOpProduct) f = CasEvalAndExpand(f);
  if (f->op == kOpSum) {
    ExprNode* result = CasMakeZero();
    ExprNode* left = CasMakeZero();
    // Results and leftovers are summed separately, so a sum may come back partly integrated,
    // unlike in CasIntegrateSumTerms, where one unfinished term discards everything.
    while (f->argc > 0) {
      ExprNode* l = nullptr;
      result = CasAdd(result, CasIntegrateTableTerm(CasPopFirstArg(f), x, &l));
      left = CasAdd(left, l ? l : CasMakeZero());
    }
    CasFreeTree(f);
    *leftover = left;
    return result;
  }
  ExprNode* rest = nullptr;
  // On success f has been replaced by its antiderivative, so f itself is returned.
  if (CasIntegrateDeltaIntegrand(&f, &rest, x)) {
    CasFreeTree(rest);
    *leftover = CasMakeZero();
    return f;
  }
  ExprNode *c = nullptr, *d = nullptr;
  // A step standing alone is integrated here whatever the real-variable flag says. A step that is
  // one term of a sum goes through CasIntegrateTableTerm, which requires the flag.
  if (IsHeaviside(f) && LinearIn(CasFirst(f), x, &c, &d)) {
    ExprNode* result = HeavisideAntiderivative(f, x, c, d);
    CasFreeTree(c);
    CasFreeTree(d);
    CasFreeTree(f);
    *leftover = CasMakeZero();
    return result;
  }
  return CasIntegrateTableTerm(f, x, leftover);
}

ExprNode* CasIntegrateTableTerm(ExprNode* t, const ExprNode* x, ExprNode** leftover) {
  // Expansion may cancel x, and the antiderivative is then value·x. The check runs on a copy; if x
  // remains, the term goes on in its original form.
  ExprNode* value = CasEvalAndExpand(C(t));
  if (!Holds(value, x)) {
    CasFreeTree(t);
    *leftover = CasMakeZero();
    return CasMul(value, C(x));
  }
  CasFreeTree(value);
  ExprNode* rest = nullptr;
  if (CasIntegrateDeltaIntegrand(&t, &rest, x)) {
    CasFreeTree(rest);
    *leftover = CasMakeZero();
    return t;
  }
  ExprNode *c = nullptr, *d = nullptr;
  if (CasRealVariableFlag() && IsHeaviside(t) && LinearIn(CasFirst(t), x, &c, &d)) {
    // The slope's sign counts here as in the table's own Heaviside form.
    ExprNode* result = HeavisideAntiderivative(t, x, c, d);
    CasFreeTree(c);
    CasFreeTree(d);
    CasFreeTree(t);
    *leftover = CasMakeZero();
    return result;
  }
  if (t->op != kOpProduct) return CasIntegrateElementary(t, x, leftover);
  // The table knows functions of x, not products of them, so exactly one factor may hold x. The
  // loop stops at the second one, and the term is then left over whole.
  int count = 0;
  int which = -1;
  for (int i = 0; i < t->argc && count < 2; ++i)
    if (Holds(CasGetArg(t, i), x)) {
      ++count;
      which = i;
    }
  if (count == 0) {
    *leftover = CasMakeZero();
    return CasMul(t, C(x));
  }
  if (count >= 2) {
    *leftover = t;
    return CasMakeZero();
  }
  // In 3·sin(2·x), q becomes 3 and f becomes sin(2·x), which gives 3·(-cos(2·x)/2).
  ExprNode* q = CasMakeOne();
  ExprNode* f = nullptr;
  for (int i = 0; i < t->argc; ++i) {
    if (i == which)
      f = C(CasGetArg(t, i));
    else
      q = CasMul(q, C(CasGetArg(t, i)));
  }
  CasFreeTree(t);
  // The constant multiplies the leftover as well as the part; without it the leftover would no
  // longer match the original term.
  ExprNode* l = nullptr;
  ExprNode* part = CasIntegrateElementary(f, x, &l);
  *leftover = CasMul(C(q), l ? l : CasMakeZero());
  return CasMul(q, part);
}

// The leftover starts out as f itself, so each path that gives up can simply return 0. A path that
// succeeds must free or consume f and set the leftover to 0.
ExprNode* CasIntegrateElementary(ExprNode* f, const ExprNode* x, ExprNode** leftover) {
  *leftover = f;
  // Leaves: x gives x^2/2, and another symbol or number c gives c·x.
  if (f->op <= kOpString) {
    *leftover = CasMakeZero();
    if (CasTreesEqual(f, x)) {
      CasFreeTree(f);
      return CasDiv(CasPow(C(x), CasMakeTwo()), CasMakeTwo());
    }
    return CasMul(f, C(x));
  }
  if (f->op == kOpPower) return CasIntegratePowerForm(f, x, leftover);
  // The inner function is integrated and multiplied by its sign, which is constant between its
  // zeros: abs(sin(x)) gives -cos(x)·signum(sin(x)). If the inner integral is incomplete, f stays
  // as the leftover.
  if (f->op == kAbs && f->argc == 1 && (CasFirst(f)->op == kSin || CasFirst(f)->op == kCos)) {
    const ExprNode* w = CasFirst(f);
    ExprNode* l = nullptr;
    ExprNode* part = CasIntegrateExpr(C(w), x, '0', &l);
    if (part && CasIntegrationLeftoverEmpty(l)) {
      CasFreeTree(l);
      ExprNode* result = CasMul(part, Fn(kSignum, C(w)));
      CasFreeTree(f);
      *leftover = CasMakeZero();
      return result;
    }
    CasFreeTree(part);
    CasFreeTree(l);
    return CasMakeZero();
  }
  if (f->op == kDelta) {
    bool done = false;
    ExprNode* result = CasIntegrateDeltaProduct(C(f), x, &done);
    if (!done) {
      CasFreeTree(result);
      return CasMakeZero();
    }
    CasFreeTree(f);
    *leftover = CasMakeZero();
    return result;
  }
  ExprNode *a = nullptr, *b = nullptr;
  if (f->argc != 1 || !LinearIn(CasFirst(f), x, &a, &b)) return CasMakeZero();
  // b is not needed, since Row gets the full argument a·x + b; only the division by a remains. For
  // sin(2·x + 1), Row gives -cos(2·x + 1) and the result is half of that.
  CasFreeTree(b);
  ExprNode* e = Row(f, CasFirst(f));
  if (!e) {
    CasFreeTree(a);
    return CasMakeZero();
  }
  CasFreeTree(f);
  *leftover = CasMakeZero();
  if (CasIsOne(a)) {
    CasFreeTree(a);
    return e;
  }
  return CasDiv(e, a);
}

int CasIntegrateHeavisideProduct(ExprNode** f, const ExprNode* x) {
  if (!CasContainsOp(*f, kHeaviside)) return 0;
  ExprNode* product = CasRewriteSum(C(*f));
  if (product->op != kOpProduct) {
    CasFreeTree(product);
    return 0;
  }
  ExprNode* steps = CasNewNode(kOpProduct, 0);
  ExprNode* others = CasNewNode(kOpProduct, 0);
  // A factor goes to steps if a heaviside occurs anywhere in it. So heaviside(x)^2 lands there
  // too, and the check below turns it down because it is not a bare step.
  while (product->argc > 0) {
    ExprNode* factor = CasPopFirstArg(product);
    CasAppendArg(CasContainsOp(factor, kHeaviside) ? steps : others, factor);
  }
  CasFreeTree(product);
  int done = 0;
  if (steps->argc == 1 && IsHeaviside(CasFirst(steps)) && others->argc >= 1) {
    ExprNode* h = CasTakeFirstArg(steps);
    // The tree has been taken out of the list, so the pointer is cleared to keep the common frees
    // at the end away from it.
    steps = nullptr;
    ExprNode* p = others->argc == 1 ? CasTakeFirstArg(others) : CasEvalAndExpand(others);
    others = nullptr;
    ExprNode* joined = CasMul(p, h);
    ExprNode* result = nullptr;
    // Only a product of exactly two factors is accepted. Both orders are tried, because either
    // factor may be the step after the multiplication.
    if (joined->op == kOpProduct && joined->argc == 2 &&
        (CasIntegratePolyHeaviside(CasFirst(joined), CasGetArg(joined, 1), x, &result) ||
         CasIntegratePolyHeaviside(CasGetArg(joined, 1), CasFirst(joined), x, &result))) {
      CasFreeTree(*f);
      *f = result;
      done = 1;
    }
    CasFreeTree(joined);
  }
  CasFreeTree(steps);
  CasFreeTree(others);
  return done;
}

int CasIntegratePolyHeaviside(const ExprNode* p, const ExprNode* h, const ExprNode* x, ExprNode** result) {
  if (!IsHeaviside(h) || !CasIsPolynomialInVar(p, x)) return 0;
  ExprNode *a = nullptr, *b = nullptr;
  if (!LinearIn(CasFirst(h), x, &a, &b)) return 0;
  // The list is read as pairs of exponent and coefficient. All pairs are checked before the first
  // is integrated, so a negative exponent or a coefficient with x refuses the product without a
  // half-built sum.
  ExprNode* pairs = CasCollectInVariable(C(p), x);
  bool ok = pairs->op == kOpList;
  for (int i = 0; ok && i < pairs->argc; ++i) {
    const ExprNode* pair = CasGetArg(pairs, i);
    int k = 0;
    ok = pair->op == kOpList && pair->argc == 2 && SmallInteger(CasFirst(pair), &k) && k >= 0 &&
         !Holds(CasGetArg(pair, 1), x);
  }
  ExprNode* sum = nullptr;
  if (ok) {
    sum = CasMakeZero();
    for (int i = 0; i < pairs->argc; ++i) {
      const ExprNode* pair = CasGetArg(pairs, i);
      int k = 0;
      SmallInteger(CasFirst(pair), &k);
      sum = CasAdd(sum, CasIntegrateMonomialHeaviside(k, h, x, a, b, CasGetArg(pair, 1)));
    }
  }
  CasFreeTree(pairs);
  CasFreeTree(a);
  CasFreeTree(b);
  if (!ok) return 0;
  *result = sum;
  return 1;
}

ExprNode* CasIntegrateMonomialHeaviside(int k, const ExprNode* h, const ExprNode* x, const ExprNode* a,
                                        const ExprNode* b, const ExprNode* c) {
  // c·h·(x^(k+1) - r^(k+1))/(k+1), r = -b/a the step's point: the antiderivative
  // that vanishes on the side where the step is 0, for every slope.
  ExprNode* k1 = CasIntegerFromInt(k + 1);
  // For x·heaviside(2·x - 6), k = 1, a = 2 and b = -6, so r = 3 and the result is heaviside(2·x -
  // 6)·(x^2 - 9)/2, which is 0 at the step and so continuous there.
  ExprNode* r = CasDiv(CasMul(CasMakeMinusOne(), C(b)), C(a));
  ExprNode* span = CasSub(CasPow(C(x), C(k1)), CasPow(r, C(k1)));
  return CasMul(C(c), CasMul(CasDiv(C(h), k1), span));
}

ExprNode* CasSignumOfCopy(const ExprNode* u) { return CasSignum(CasMakeUnary(kSignum, C(u))); }

int CasIntegrateDerivPower(const ExprNode* f, const ExprNode* g, const ExprNode* x, ExprNode** out) {
  // If both factors are powers, only f is tried as the power. The exponent must be numeric, so
  // that n + 1 can be tested for zero below.
  const ExprNode* power = f->op == kOpPower ? f : g;
  const ExprNode* other = power == f ? g : f;
  if (power->op != kOpPower || power->argc != 2 || !(CasGetArg(power, 1)->flags & kNodeNumeric)) return 0;
  const ExprNode* base = CasFirst(power);
  ExprNode* d = Derivative(base, x);
  if (CasIsZero(d) || d->op == kOpError) {
    CasFreeTree(d);
    return 0;
  }
  // The rule holds only if other is a numeric multiple of the base's derivative. For x·(x^2 +
  // 1)^3, d = 2·x, r = 1/2 and m = 4, which gives (x^2 + 1)^4/8.
  ExprNode* r = CasDiv(C(other), d);
  r = CasContainsOp(r, kSignum) ? CasRewriteSum(r) : CasNormaliseQuotient(r);
  if (!(r->flags & kNodeNumeric) || CasContainsOp(r, kOpDiff)) {
    CasFreeTree(r);
    return 0;
  }
  ExprNode* m = CasAdd(C(CasGetArg(power, 1)), CasMakeOne());
  // Exponent -1 would divide by zero in the power form, so it takes the logarithm: x·(x^2 +
  // 1)^(-1) gives r = 1/2 times the logarithm of x^2 + 1.
  if (CasIsZero(m)) {
    CasFreeTree(m);
    *out = CasMul(r, LnOf(C(base), RealLogs()));
  } else {
    ExprNode* scaled = CasMul(r, CasPow(C(m), CasMakeMinusOne()));
    *out = CasMul(scaled, CasPow(C(base), m));
  }
  return 1;
}

int CasIntegrateDerivTimesSelf(const ExprNode* u, const ExprNode* x, ExprNode** out, const ExprNode* v) {
  ExprNode* d = Derivative(u, x);
  // An unresolved, infinite or zero derivative cannot serve as the divisor below.
  if (CasContainsOp(d, kOpDiff) || (CasContainsOp(d, kOpInfinity) && Holds(d, x)) || CasIsZero(d) ||
      d->op == kOpError) {
    CasFreeTree(d);
    return 0;
  }
  // For u = ln(x) and v = 3/x, d = 1/x and r = 3, so the result is 3·ln(x)^2/2. A ratio that is
  // not a plain number refuses the rule.
  ExprNode* r = CasDiv(C(v), d);
  if (!(r->flags & kNodeNumeric)) {
    CasFreeTree(r);
    return 0;
  }
  *out = CasMul(CasMul(r, CasPow(CasMakeTwo(), CasMakeMinusOne())), CasPow(C(u), CasMakeTwo()));
  return 1;
}

int CasIntegrateDerivDivides(ExprNode** f, const ExprNode* x) {
  ExprNode* p = *f;
  if (p->op != kOpProduct || p->argc < 2 || !Holds(p, x)) return 0;
  const ExprNode *u = nullptr, *v = nullptr;
  ExprNode* k = nullptr;
  if (!TwoFactorsWithX(p, x, &u, &v, &k)) return 0;
  ExprNode* out = nullptr;
  // The power rule goes first and prefers v as the power; after it each factor is tried as the
  // kernel with the other as its derivative.
  if (!CasIntegrateDerivPower(v, u, x, &out) && !CasIntegrateDerivTimesSelf(u, x, &out, v) &&
      !CasIntegrateDerivTimesSelf(v, x, &out, u)) {
    CasFreeTree(k);
    return 0;
  }
  if (k) out = CasMul(out, k);
  // u and v point into p, so p can be freed only once the result is built. When all three attempts
  // fail, *f is left untouched.
  CasFreeTree(p);
  *f = out;
  return 1;
}
