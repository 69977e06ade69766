// The display builders of the conic equations: sums, scaled terms and
// completed squares built as written, never evaluated as a whole.
#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/commands/conics/conics_internal.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_search.h"

#include <vector>

namespace {

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

// Moves the arguments out in order and frees the emptied node, so the caller owns each returned
// tree and must not touch n again.
std::vector<ExprNode*> TakeArgs(ExprNode* n) {
  std::vector<ExprNode*> out;
  while (n->argc > 0) out.push_back(CasPopFirstArg(n));
  CasFreeTree(n);
  return out;
}

// Takes over the trees in args and appends them without evaluation, so the order of the vector is
// the order of the node.
ExprNode* PlainNode(int op, const std::vector<ExprNode*>& args) {
  ExprNode* n = CasNewNode(op, 0);
  for (ExprNode* t : args) CasAppendArg(n, t);
  return n;
}

}  // namespace

// Callers read the result as 0 for zero, 1 for positive, 2 for negative and 3 for undetermined, so
// a test such as "less than 0" would find nothing.
int ConicsSign(const ExprNode* t) {
  if (CasIsZero(t)) return 0;
  return CasSignOf(t);
}

// Consumes both trees and joins them into one flat sum, s before t, without evaluating. A zero
// operand is dropped; when both are zero, s itself comes back as the zero.
ExprNode* ConicsSumTerms(ExprNode* s, ExprNode* t) {
  if (CasIsZero(t)) {
    CasFreeTree(t);
    return s;
  }
  if (CasIsZero(s)) {
    CasFreeTree(s);
    return t;
  }
  if (s->op == kOpSum) {
    if (t->op == kOpSum) {
      // The terms move over one by one so that no sum is nested in a sum: (a+b) and (c+d) become
      // a+b+c+d.
      for (ExprNode* u : TakeArgs(t)) CasAppendArg(s, u);
    } else {
      CasAppendArg(s, t);
    }
    return s;
  }
  if (t->op == kOpSum) {
    // s goes in front of the terms of t, which keeps the order of the two operands.
    CasPrependArg(t, s);
    return t;
  }
  return CasMakeBinaryPlain(kOpSum, s, t);
}

// Consumes k and u and writes their product with the denominator under the whole term: k = 3/4 and
// u = (y+1)^2 give 3·(y+1)^2/4, while k = 1/4 gives (y+1)^2/4 because a numerator of 1 is left
// out.
ExprNode* ConicsScaledTerm(ExprNode* k, ExprNode* u) {
  // A compound scale is combined first, so that the split below sees one quotient instead of, say,
  // a sum of fractions.
  if (k->op > kOpString) k = CasEval(CasCombineTree(k));
  ExprNode* n = nullptr;
  ExprNode* m = nullptr;
  CasSplitFraction(k, &n, &m);
  if (CasIsZero(n)) {
    CasFreeTree(n);
    CasFreeTree(m);
    CasFreeTree(u);
    return CasMakeZero();
  }
  ExprNode* body;
  if (CasIsOne(n)) {
    CasFreeTree(n);
    body = u;
  } else if (CasIsMinusOne(n)) {
    CasFreeTree(n);
    body = CasDistributeProduct(CasMakeMinusOne(), u);
  } else if (n->op == kOpProduct) {
    // The factors of u join the existing product one by one, which keeps it flat.
    if (u->op == kOpProduct) {
      for (ExprNode* f : TakeArgs(u)) CasAppendArg(n, f);
    } else {
      CasAppendArg(n, u);
    }
    body = n;
  } else if (u->op == kOpProduct) {
    CasPrependArg(u, n);
    body = u;
  } else {
    body = CasMakeBinaryPlain(kOpProduct, n, u);
  }
  if (CasIsOne(m)) {
    CasFreeTree(m);
    return body;
  }
  return CasMakeBinaryPlain(kOpDivide, body, m);
}

// Builds (v + q/(2p))^2 from borrowed trees, so p must not be zero: p = 2 and q = 8 give the shift
// 8/4 = 2. The constant that completing the square introduces is not part of the result; the
// equation has to carry it elsewhere, as ConicsVertexOffset does for parabolas.
ExprNode* ConicsCompletedSquare(const ExprNode* v, const ExprNode* p, const ExprNode* q) {
  ExprNode* s = CasEval(CasDiv(Copy(q), CasMul(CasMakeTwo(), Copy(p))));
  if (ConicsSign(s) != 0) return CasMakeBinaryPlain(kOpPower, CasMakeBinaryPlain(kOpSum, Copy(v), s), CasMakeTwo());
  // Without a shift the square is plain v^2 rather than (v+0)^2.
  CasFreeTree(s);
  return CasMakeBinaryPlain(kOpPower, Copy(v), CasMakeTwo());
}

// The constant (p^2 − 4qr)/(4qs) left beside the completed square when q·v^2 + p·v + s·w + r = 0
// is solved for w. For y^2 + 2y − x + 5 = 0, p = 2, q = 1, r = 5 and s = −1 give (4 − 20)/(−4) =
// 4, hence x = (y+1)^2 + 4.
ExprNode* ConicsVertexOffset(const ExprNode* p, const ExprNode* q, const ExprNode* r, const ExprNode* s) {
  ExprNode* top = CasSub(CasPow(Copy(p), CasMakeTwo()), CasMul(CasIntegerFromInt(4), CasMul(Copy(q), Copy(r))));
  ExprNode* bottom = CasMul(CasIntegerFromInt(4), CasMul(Copy(q), Copy(s)));
  return CasEval(CasCombineTree(CasDiv(top, bottom)));
}

// Computes (a·e^2 + c·d^2 − 4acf) over 4a^2·c for the x axis or over 4a·c^2 for the y axis; a and
// c must be nonzero. For 4x^2 + 9y^2 − 36 = 0 the numerator is 5184, and the denominators 576 and
// 1296 give 9 and 4. The result keeps its sign, which tells the two hyperbola directions apart.
ExprNode* ConicsSquaredSemiAxis(const ExprNode* a, const ExprNode* c, const ExprNode* d, const ExprNode* e,
                                const ExprNode* f, bool first) {
  ExprNode* k = CasSub(CasAdd(CasMul(Copy(a), CasPow(Copy(e), CasMakeTwo())), CasMul(Copy(c), CasPow(Copy(d), CasMakeTwo()))),
                       CasMul(CasIntegerFromInt(4), CasMul(Copy(a), CasMul(Copy(c), Copy(f)))));
  ExprNode* den = first ? CasMul(CasIntegerFromInt(4), CasMul(CasPow(Copy(a), CasMakeTwo()), Copy(c)))
                        : CasMul(CasIntegerFromInt(4), CasMul(Copy(a), CasPow(Copy(c), CasMakeTwo())));
  return CasEvalAndExpand(CasDiv(k, den));
}

ExprNode* ConicsGeneralEquation(const ExprNode* x, const ExprNode* y, ConicCoeffs& k) {
  ExprNode* sum = CasMul(Copy(k.a()), CasPow(Copy(x), CasMakeTwo()));
  if (!CasIsZero(k.b())) {
    ExprNode* xy = CasMakeBinaryPlain(kOpProduct, Copy(x), Copy(y));
    // A coefficient of 1 is left out, so the term reads x·y; any other goes in front as a third
    // factor of the same product.
    if (!CasIsOne(k.b())) CasPrependArg(xy, Copy(k.b()));
    sum = CasAdd(sum, xy);
  }
  sum = CasAdd(sum, CasMul(Copy(k.c()), CasPow(Copy(y), CasMakeTwo())));
  sum = CasAdd(sum, CasMul(Copy(k.d()), Copy(x)));
  sum = CasAdd(sum, CasMul(Copy(k.e()), Copy(y)));
  sum = CasAdd(sum, Copy(k.f()));
  // The mark on the left side also makes ConicsArrangeForm hand the finished equation back
  // untouched.
  sum->flags |= kNodeKeep;
  return ConicsOrderGeneralTerms(CasMakeBinaryPlain(kOpEqual, sum, CasMakeZero()));
}

// Sorts the terms of "sum = 0" into x^2, x·y, y^2, x, y and constant: 3 + y + x·y + x^2 = 0
// becomes x^2 + x·y + y + 3 = 0. Terms of one group keep their relative order. An equation of
// another shape is only marked as kept.
ExprNode* ConicsOrderGeneralTerms(ExprNode* equation) {
  if (equation->op != kOpEqual || !CasIsZero(CasGetArg(equation, 1)) || !CasIsIntegerK(CasGetArg(equation, 1), 0) ||
      CasFirst(equation)->op != kOpSum) {
    equation->flags |= kNodeKeep;
    return equation;
  }
  ExprNode* lhs = nullptr;
  ExprNode* rhs = nullptr;
  CasSplitBinary(equation, &lhs, &rhs);
  ExprNode* x = CasNameX();
  ExprNode* y = CasNameY();
  ExprNode* x2 = CasMakeBinaryPlain(kOpPower, Copy(x), CasMakeTwo());
  ExprNode* y2 = CasMakeBinaryPlain(kOpPower, Copy(y), CasMakeTwo());
  std::vector<ExprNode*> groups[6];
  for (ExprNode* t : TakeArgs(lhs)) {
    const bool hx = CasContainsTree(x, t), hy = CasContainsTree(y, t);
    const bool hx2 = CasContainsTree(x2, t), hy2 = CasContainsTree(y2, t);
    // The order of the tests matters: a term with x^2 also holds x, so the squares and the mixed
    // term have to be tried before the single variables.
    const int g = hx2 ? 0 : (hx && hy) ? 1 : hy2 ? 2 : hx ? 3 : hy ? 4 : 5;
    groups[g].push_back(t);
  }
  CasFreeTree(x);
  CasFreeTree(y);
  CasFreeTree(x2);
  CasFreeTree(y2);
  std::vector<ExprNode*> ordered;
  for (auto& g : groups) ordered.insert(ordered.end(), g.begin(), g.end());
  ExprNode* sum = PlainNode(kOpSum, ordered);
  sum->flags |= kNodeKeep;
  ExprNode* eq = CasMakeBinaryPlain(kOpEqual, sum, rhs);
  eq->flags |= kNodeKeep;
  return eq;
}

// Consumes the equation and returns it arranged, or an error node when its shape does not suit the
// form. A left side already marked as kept passes through unchanged.
ExprNode* ConicsArrangeForm(ExprNode* equation, int form) {
  if (equation->op != kOpEqual || (CasFirst(equation)->flags & kNodeKeep) || form < 0 || form > 17) return equation;
  ExprNode* x = CasNameX();
  ExprNode* y = CasNameY();
  // The argument of done is evaluated before its body runs, so the helpers below can still use x
  // and y, which are freed just afterwards.
  auto done = [&](ExprNode* t) {
    CasFreeTree(x);
    CasFreeTree(y);
    return t;
  };
  // For an equation solved for the other variable: the right side must not hold that variable, and
  // its terms are put in the order square of v, v, constant. Thus x = 5 + 2y + y^2 becomes x = y^2
  // + 2y + 5.
  auto byVariable = [&](const ExprNode* v, const ExprNode* other) -> ExprNode* {
    ExprNode* rhs = CasGetArg(equation, 1);
    if (CasContainsTree(other, rhs)) return CasErrorFree1(equation, kCasDomain);
    if (rhs->op != kOpSum) return equation;
    ExprNode* v2 = CasMakeBinaryPlain(kOpPower, Copy(v), CasMakeTwo());
    ExprNode* lhs = nullptr;
    CasSplitBinary(equation, &lhs, &rhs);
    std::vector<ExprNode*> g[3];
    for (ExprNode* t : TakeArgs(rhs)) g[CasContainsTree(v2, t) ? 0 : CasContainsTree(v, t) ? 1 : 2].push_back(t);
    CasFreeTree(v2);
    std::vector<ExprNode*> ordered;
    for (auto& part : g) ordered.insert(ordered.end(), part.begin(), part.end());
    ExprNode* eq = CasMakeBinaryPlain(kOpEqual, lhs, PlainNode(kOpSum, ordered));
    eq->flags |= kNodeKeep;
    return eq;
  };
  // Expects a left side of exactly two summands that together hold x and y, and puts the one with
  // firstVar in front. The right side stays as it is.
  auto twoTerms = [&](const ExprNode* firstVar) -> ExprNode* {
    ExprNode* lhs = CasFirst(equation);
    if (!CasContainsTree(x, lhs) || !CasContainsTree(y, lhs) || lhs->op != kOpSum || lhs->argc != 2)
      return CasErrorFree1(equation, kCasDomain);
    if (CasContainsTree(firstVar, CasFirst(lhs))) {
      lhs->flags |= kNodeKeep;
      return equation;
    }
    ExprNode* rhs = nullptr;
    CasSplitBinary(equation, &lhs, &rhs);
    ExprNode* p = nullptr;
    ExprNode* q = nullptr;
    CasSplitBinary(lhs, &p, &q);
    ExprNode* swapped = CasMakeBinaryPlain(kOpSum, q, p);
    swapped->flags |= kNodeKeep;
    ExprNode* eq = CasMakeBinaryPlain(kOpEqual, swapped, rhs);
    eq->flags |= kNodeKeep;
    return eq;
  };
  switch (form) {
    case 2:
    case 3:
      return done(byVariable(y, x));
    case 4:
    case 5:
    case 14:
      return done(byVariable(x, y));
    case 7:
    case 9:
    case 11:
      return done(twoTerms(x));
    case 12:
      return done(twoTerms(y));
    // The vertical line and the line pairs have no general term order to impose.
    case 15:
    case 16:
    case 17:
      return done(equation);
    default:
      return done(ConicsOrderGeneralTerms(equation));
  }
}
