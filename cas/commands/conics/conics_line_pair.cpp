// Line pairs: a second-degree curve that is two lines written as the product
// of two linear factors, or the square of one, equal to 0.
#include "cas/algebra/arith.h"
#include "cas/algebra/collect.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/commands/conics/conics_internal.h"
#include "cas/commands/sum/temp_name.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_order.h"

#include <vector>

namespace {

// Factors a second-degree equation that stands for two lines. Both paths solve the curve as a
// quadratic in one variable and keep each root negated as a fraction g/h, so that a factor can be
// written h·v + g without denominators. Crossing lines need a discriminant that is a perfect
// square in the other variable, parallel lines one that is free of it. The factors are finally
// regrouped by x and y. Scaling or negating a factor is allowed throughout because the right side
// is 0.
constexpr int kCantSolve = 27;

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }
ExprNode* Two() { return CasMakeTwo(); }
ExprNode* Four() { return CasIntegerFromInt(4); }

// r (consumed) as g/h, combined over one denominator first.
void SplitRoot(ExprNode* r, ExprNode** g, ExprNode** h) {
  // Compound trees are first brought over one denominator; numbers and other leaves can be split
  // as they are. A value of 3/2 gives g = 3 and h = 2, hence the factor 2v + 3.
  if (r->op > kOpString) r = CasEval(CasCombineTree(r));
  CasSplitFraction(r, g, h);
}

// h·v + g (consumed g and h).
ExprNode* LinearFactor(ExprNode* g, ExprNode* h, const ExprNode* v) {
  return CasAdd(CasMul(h, Copy(v)), g);
}

// The coefficients of the powers 2, 1 and 0 of v in t (consumed).
void Coefficients(ExprNode* t, const ExprNode* v, ExprNode* k[3]) {
  k[0] = k[1] = k[2] = nullptr;
  ExprNode* pairs = CasCollectInVariable(t, v);
  if (pairs->op == kOpList) {
    for (int i = 0; i < pairs->argc; ++i) {
      const ExprNode* pair = CasGetArg(pairs, i);
      if (pair->op != kOpList || pair->argc != 2) continue;
      // The first coefficient found for a power is kept. Powers that do not occur are filled with
      // 0 afterwards, so the caller always receives three trees to free.
      for (int p = 0; p <= 2; ++p)
        if (CasIsIntegerK(CasFirst(pair), static_cast<uint8_t>(p)) && !k[p]) k[p] = Copy(CasGetArg(pair, 1));
    }
  }
  CasFreeTree(pairs);
  for (int p = 0; p <= 2; ++p)
    if (!k[p]) k[p] = CasMakeZero();
}

// The crossing-line factorisation in the main variable m and the other o;
// the integer 0 when it does not factor.
ExprNode* FactorLinePair(const ExprNode* p, const ExprNode* q, const ExprNode* r, const ExprNode* s,
                         const ExprNode* t, const ExprNode* u, const ExprNode* o, const ExprNode* m, bool swapped) {
  // Reads the curve as p·m² + z·m + (r·o² + t·o + u) with z = q·o + s; delta is its discriminant
  // in m.
  ExprNode* z = CasAdd(CasMul(Copy(q), Copy(o)), Copy(s));
  ExprNode* delta = CasSub(CasEvalAndExpand(CasPow(Copy(z), Two())),
                           CasEvalAndExpand(CasMul(Four(), CasMul(Copy(p), CasAdd(CasMul(Copy(r), CasPow(Copy(o), Two())),
                                                                              CasAdd(CasMul(Copy(t), Copy(o)), Copy(u)))))));
  delta = CasEvalAndExpand(delta);
  if (!CasContainsTree(o, delta) || !CasIsPolynomialInVar(delta, o) || CasDegreeIn(delta, o) != 2) {
    CasFreeTree(delta);
    CasFreeTree(z);
    return CasMakeZero();
  }
  ExprNode* k[3];
  Coefficients(delta, o, k);
  ExprNode* disc = CasEvalAndExpand(CasSub(CasPow(Copy(k[1]), Two()), CasMul(Four(), CasMul(Copy(k[2]), Copy(k[0])))));
  // delta = k2·o² + k1·o + k0 is the square of a real linear form when k2 is positive and k1² =
  // 4·k2·k0. Otherwise the roots would not be linear in o.
  const bool square = ConicsSign(k[2]) == 1 && ConicsSign(disc) == 0;
  CasFreeTree(disc);
  if (!square) {
    for (ExprNode* c : k) CasFreeTree(c);
    CasFreeTree(z);
    return CasMakeZero();
  }
  ExprNode* root = CasMul(CasPow(Copy(k[2]), CasMakeHalf()),
                          CasAdd(Copy(o), CasDiv(Copy(k[1]), CasMul(Two(), Copy(k[2])))));
  for (ExprNode* c : k) CasFreeTree(c);
  // r1 and r2 are (z ± root)/(2p), the negated roots, so that m + r is a factor. For x² + 3xy +
  // 2y², z = 3y, delta = y² and root = y, which gives r1 = 2y, r2 = y and (x + 2y)·(x + y).
  ExprNode* r1 = CasMul(CasDiv(CasEvalAndExpand(CasAdd(Copy(z), Copy(root))), Copy(p)), CasMakeHalf());
  ExprNode* r2 = CasMul(CasDiv(CasEvalAndExpand(CasSub(z, root)), Copy(p)), CasMakeHalf());
  ExprNode* factors[2];
  ExprNode* roots[2] = {r1, r2};
  for (int i = 0; i < 2; ++i) {
    ExprNode* g = nullptr;
    ExprNode* h = nullptr;
    SplitRoot(roots[i], &g, &h);
    factors[i] = LinearFactor(g, h, m);
    // When y is the main variable, a factor can come out with a negative x term. It is multiplied
    // by −1, so y − x becomes x − y.
    if (swapped && CasIsPolynomialInVar(factors[i], o) && CasDegreeIn(factors[i], o) == 1) {
      ExprNode* pairs = CasCollectInVariable(Copy(factors[i]), o);
      const bool negative = pairs->op == kOpList && pairs->argc > 0 && CasGetArg(pairs, 0)->argc == 2 &&
                            ConicsSign(CasGetArg(CasGetArg(pairs, 0), 1)) == 2;
      CasFreeTree(pairs);
      if (negative) factors[i] = CasDistributeProduct(CasMakeMinusOne(), factors[i]);
    }
  }
  return CasMakeBinaryPlain(kOpEqual, CasMul(factors[0], factors[1]), CasMakeZero());
}

void SetSlot(ExprNode*& slot, ExprNode* value) {
  CasFreeTree(slot);
  slot = value;
}

ExprNode* Crossing(ConicCoeffs& k) {
  ExprNode* x = CasNameX();
  ExprNode* y = CasNameY();
  ExprNode* eq = nullptr;
  if (ConicsSign(k.a()) != 0) {
    // x is the preferred main variable; y takes over, with the roles of a and c and of d and e
    // exchanged, when there is no x². The main variable needs a nonzero square because
    // FactorLinePair divides by p.
    eq = FactorLinePair(k.a(), k.b(), k.c(), k.d(), k.e(), k.f(), y, x, false);
  } else if (ConicsSign(k.c()) != 0) {
    eq = FactorLinePair(k.c(), k.b(), k.a(), k.e(), k.d(), k.f(), x, y, true);
  } else {
    const bool dZero = ConicsSign(k.d()) == 0, eZero = ConicsSign(k.e()) == 0;
    if (dZero && eZero) {
      // b·x·y = 0 is reduced to x·y = 0, and b is set to 1 so that the coefficients describe the
      // equation returned.
      if (ConicsSign(k.f()) == 0) {
        eq = CasMakeBinaryPlain(kOpEqual, CasMakeBinaryPlain(kOpProduct, Copy(x), Copy(y)), CasMakeZero());
        SetSlot(k.b(), CasMakeOne());
      }
    } else if (ConicsSign(k.f()) != 0 && (dZero || eZero)) {
      eq = nullptr;
    } else if (dZero) {
      ExprNode* g = nullptr;
      ExprNode* h = nullptr;
      // b·x·y + e·y = y·(b·x + e). The quotient e/b is taken before the slots change, then b and e
      // receive the reduced pair: 4xy + 6y gives 3/2, the factors (2x + 3)·y, and b = 2, e = 3.
      SplitRoot(CasDiv(Copy(k.e()), Copy(k.b())), &g, &h);
      SetSlot(k.b(), Copy(h));
      SetSlot(k.e(), Copy(g));
      eq = CasMakeBinaryPlain(kOpEqual, CasMakeBinaryPlain(kOpProduct, LinearFactor(g, h, x), Copy(y)), CasMakeZero());
    } else if (eZero) {
      ExprNode* g = nullptr;
      ExprNode* h = nullptr;
      SplitRoot(CasDiv(Copy(k.d()), Copy(k.b())), &g, &h);
      SetSlot(k.b(), Copy(h));
      SetSlot(k.d(), Copy(g));
      eq = CasMakeBinaryPlain(kOpEqual, CasMakeBinaryPlain(kOpProduct, Copy(x), LinearFactor(g, h, y)), CasMakeZero());
    } else {
      ExprNode *g1 = nullptr, *h1 = nullptr, *g2 = nullptr, *h2 = nullptr;
      // Relies on b·f = d·e, under which f/d equals e/b and f/e equals d/b. For x·y + 2x + 3y + 6
      // they are 3 and 2, giving (x + 3)·(y + 2). The slots then take the products of the expanded
      // factors.
      SplitRoot(CasDiv(Copy(k.f()), Copy(k.d())), &g1, &h1);
      SplitRoot(CasDiv(Copy(k.f()), Copy(k.e())), &g2, &h2);
      SetSlot(k.b(), CasMul(Copy(h1), Copy(h2)));
      SetSlot(k.d(), CasMul(Copy(h1), Copy(g2)));
      SetSlot(k.e(), CasMul(Copy(g1), Copy(h2)));
      SetSlot(k.f(), CasMul(Copy(g1), Copy(g2)));
      eq = CasMakeBinaryPlain(kOpEqual, CasMakeBinaryPlain(kOpProduct, LinearFactor(g1, h1, x), LinearFactor(g2, h2, y)),
                              CasMakeZero());
    }
  }
  CasFreeTree(x);
  CasFreeTree(y);
  if (!eq) return nullptr;
  // FactorLinePair reports failure as a bare 0, which must be caught before the equation is split
  // into its two sides.
  if (CasIsZero(eq) && eq->op != kOpEqual) {
    CasFreeTree(eq);
    return nullptr;
  }
  ExprNode* lhs = nullptr;
  ExprNode* rhs = nullptr;
  CasSplitBinary(eq, &lhs, &rhs);
  // A leading integer factor does not change the solutions of lhs = 0 and is replaced by 1. The
  // evaluated flag is cleared so that CasEval processes the altered product again.
  if (lhs->op == kOpProduct && lhs->argc > 0 && CasIsIntegerValue(CasFirst(lhs))) {
    CasFreeTree(CasFirst(lhs));
    CasSetArgAt(lhs, 0, CasMakeOne());
    lhs->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    lhs = CasEval(lhs);
  }
  return CasMakeBinaryPlain(kOpEqual, ConicsGroupFactors(lhs), rhs);
}

// Parallel lines; null for no form, error node 27 for a demanded double line
// of two distinct lines.
ExprNode* Parallel(ConicCoeffs& k, int n, int* form) {
  // Parallel lines need a square term. x is the variable solved for unless its square is missing.
  const bool aZero = ConicsSign(k.a()) == 0, cZero = ConicsSign(k.c()) == 0;
  if (aZero && cZero) return nullptr;
  ExprNode* v = aZero ? CasNameY() : CasNameX();
  ExprNode* y = CasNameY();
  ExprNode* lead = nullptr;  // 2·(coefficient of v²)
  ExprNode* shift = nullptr;  // the linear part whose roots are taken
  ExprNode* l = nullptr;
  if (aZero) {
    if (ConicsSign(k.b()) != 0 || ConicsSign(k.d()) != 0) {
      CasFreeTree(v);
      CasFreeTree(y);
      return nullptr;
    }
    l = CasEvalAndExpand(CasSub(CasPow(Copy(k.e()), Two()), CasMul(Four(), CasMul(Copy(k.c()), Copy(k.f())))));
    shift = Copy(k.e());
    lead = CasMul(Two(), Copy(k.c()));
  } else {
    ExprNode* byd = CasAdd(CasMul(Copy(k.b()), Copy(y)), Copy(k.d()));
    // The discriminant of a·x² + (b·y + d)·x + (c·y² + e·y + f). For parallel lines the y terms
    // cancel: x² + 2xy + y² − 1 gives 4y² − 4y² + 4 = 4.
    l = CasSub(CasEvalAndExpand(CasPow(Copy(byd), Two())),
               CasEvalAndExpand(CasMul(Four(), CasMul(Copy(k.a()), CasAdd(CasMul(Copy(k.c()), CasPow(Copy(y), Two())),
                                                                          CasAdd(CasMul(Copy(k.e()), Copy(y)), Copy(k.f())))))));
    l = CasEvalAndExpand(l);
    shift = byd;
    lead = CasMul(Two(), Copy(k.a()));
  }
  CasFreeTree(y);
  const int sl = ConicsSign(l);
  ExprNode* yy = CasNameY();
  const bool holdsY = !aZero && CasContainsTree(yy, l);
  CasFreeTree(yy);
  // Releases the working trees and hands back its argument, so it serves both the early exits and
  // the normal cleanup near the end.
  auto fail = [&](ExprNode* result) {
    CasFreeTree(v);
    CasFreeTree(l);
    CasFreeTree(shift);
    CasFreeTree(lead);
    return result;
  };
  if (holdsY || sl == 2 || sl == 3) return fail(nullptr);
  ExprNode* w;
  // A zero discriminant is a double line, form 16, and a positive one two distinct lines, form 17.
  // A request for 17 on a double line answers null, whereas a request for 16 on distinct lines
  // answers an error. *form is written only after these checks.
  if (sl == 0) {
    if (n == 17) return fail(nullptr);
    *form = 16;
    w = CasMakeZero();
  } else {
    if (n == 16) return fail(CasMakeError(kCantSolve));
    *form = 17;
    w = CasPow(Copy(l), CasMakeHalf());
  }
  ExprNode* factors[2];
  for (int i = 0; i < 2; ++i) {
    ExprNode* num = i == 0 ? CasAdd(Copy(shift), Copy(w)) : CasSub(Copy(shift), Copy(w));
    ExprNode* g = nullptr;
    ExprNode* h = nullptr;
    // (shift ± w)/lead is a negated root. In x² + 2xy + y² − 1, shift = 2y, w = 2 and lead = 2, so
    // the quotients are y + 1 and y − 1 and the factors x + y + 1 and x + y − 1.
    SplitRoot(CasDiv(CasEvalAndExpand(num), Copy(lead)), &g, &h);
    factors[i] = CasAdd(CasMul(Copy(v), h), g);
  }
  CasFreeTree(w);
  ExprNode* lhs;
  if (CasTreesEqual(factors[0], factors[1])) {
    CasFreeTree(factors[1]);
    lhs = CasMakeBinaryPlain(kOpPower, factors[0], Two());
  } else {
    lhs = CasMakeBinaryPlain(kOpProduct, factors[0], factors[1]);
  }
  fail(nullptr);
  return CasMakeBinaryPlain(kOpEqual, ConicsGroupFactors(lhs), CasMakeZero());
}

}  // namespace

ExprNode* ConicsLinePair(ConicCoeffs& k, int klass, int n, int* form) {
  if (klass == 9) {
    // n = 0 accepts whichever form fits. Crossing lines can only be form 17, and *form is set
    // before the factorisation, so it is already written even when Crossing answers null.
    if (n != 0 && n != 17) return nullptr;
    *form = 17;
    return Crossing(k);
  }
  return Parallel(k, n, form);
}

ExprNode* ConicsGroupLinear(ExprNode* sum) {
  if (sum->op != kOpSum) return sum;
  ExprNode* x = CasNameX();
  ExprNode* y = CasNameY();
  std::vector<ExprNode*> xs, ys, rest;
  while (sum->argc > 0) {
    ExprNode* t = CasPopFirstArg(sum);
    // x is tested first, so a term holding both names goes to the x group with y left in its
    // coefficient. The terms move out of the sum, which is then freed empty.
    if (CasContainsTree(x, t)) xs.push_back(CasDiv(t, Copy(x)));
    else if (CasContainsTree(y, t)) ys.push_back(CasDiv(t, Copy(y)));
    else rest.push_back(t);
  }
  CasFreeTree(sum);
  auto sumOf = [](std::vector<ExprNode*>& terms) -> ExprNode* {
    if (terms.empty()) return nullptr;
    // A single term is returned as it is, which avoids a sum node with one argument.
    if (terms.size() == 1) return terms[0];
    ExprNode* s = CasNewNode(kOpSum, 0);
    for (ExprNode* t : terms) CasAppendArg(s, t);
    return CasSimplifySum(s);
  };
  ExprNode* parts[3] = {nullptr, nullptr, nullptr};
  if (ExprNode* kx = sumOf(xs)) parts[0] = ConicsScaledTerm(kx, Copy(x));
  if (ExprNode* ky = sumOf(ys)) parts[1] = ConicsScaledTerm(ky, Copy(y));
  parts[2] = sumOf(rest);
  CasFreeTree(x);
  CasFreeTree(y);
  ExprNode* out = nullptr;
  // Joins the groups in the order x, y, rest; a zero group is dropped once something precedes it.
  // x·√2 + x + 3y + 1 becomes (√2 + 1)·x + 3y + 1.
  for (ExprNode* p : parts) {
    if (!p) continue;
    if (CasIsZero(p) && out) {
      CasFreeTree(p);
      continue;
    }
    out = out ? ConicsSumTerms(out, p) : p;
  }
  return out ? out : CasMakeZero();
}

ExprNode* ConicsGroupFactors(ExprNode* t) {
  // Just a product of exactly two factors is regrouped; one with more arguments is returned
  // unchanged by the last line.
  if (t->op == kOpProduct && t->argc == 2) {
    ExprNode* a = nullptr;
    ExprNode* b = nullptr;
    CasSplitBinary(t, &a, &b);
    ExprNode* p = CasMakeBinaryPlain(kOpProduct, ConicsGroupLinear(a), ConicsGroupLinear(b));
    return p;
  }
  if (t->op == kOpPower && t->argc == 2) {
    ExprNode* base = nullptr;
    ExprNode* exponent = nullptr;
    CasSplitBinary(t, &base, &exponent);
    return CasMakeBinaryPlain(kOpPower, ConicsGroupLinear(base), exponent);
  }
  return t;
}
