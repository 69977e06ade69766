// The proper-fraction form of an expression with names: the terms over one
// denominator gathered, their numerator collected in powers of that
// denominator (a division in one of its names), and the result expanded, so
// that (x^2+2x+3)/(x+1) becomes x + 1 + 2/(x+1).
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/commands/number/number_parts.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

struct Group {
  ExprNode* denominator;
  ExprNode* numerator;  // a sum being built
};

const ExprNode* FirstName(const ExprNode* t) {
  const ExprNode* found = nullptr;
  CasFindNode(t, [&](const ExprNode* n) {
    if (n->op == kOpName && !found) found = n;
    return found != nullptr;
  });
  return found;
}

bool IsOne(const ExprNode* t) { return t->op == kOpInteger && CasCompareIntegerSmall(t, 1) == 0; }

// numerator / denominator as quotient + remainder / denominator in a name of
// the denominator, when both are polynomials in it and the division is
// exact up to a constant multiplier; else the quotient as it stands (all consumed).
ExprNode* Divided(ExprNode* numerator, ExprNode* denominator) {
  const ExprNode* name = FirstName(denominator);
  if (!name || !CasIsPolynomialIn(numerator, name) || !CasIsPolynomialIn(denominator, name))
    return CasEvalAndExpand(CasDiv(numerator, denominator));
  ExprNode* v = CasCopyTree(name);
  ExprNode* remainder = nullptr;
  ExprNode* multiplier = nullptr;
  ExprNode* quotient =
      CasPseudoDivideExpr(CasCopyTree(numerator), CasCopyTree(denominator), v, &remainder, &multiplier);
  const bool usable = !CasContainsTree(v, multiplier) && !CasIsZero(multiplier) && !CasIsZero(quotient);
  CasFreeTree(v);
  if (!usable) {
    CasFreeTree(quotient), CasFreeTree(remainder), CasFreeTree(multiplier);
    return CasEvalAndExpand(CasDiv(numerator, denominator));
  }
  CasFreeTree(numerator);
  ExprNode* whole = CasEvalAndExpand(CasDiv(quotient, CasCopyTree(multiplier)));
  ExprNode* rest = CasDiv(CasEvalAndExpand(remainder), CasMul(multiplier, denominator));
  return CasAdd(whole, rest);
}

}  // namespace

ExprNode* CasCollectByDenominator(ExprNode* x) {
  std::vector<ExprNode*> terms;
  if (x->op == kOpSum) terms = CasTakeArgVector(x), CasFreeTree(x);
  else terms.push_back(x);
  std::vector<Group> groups;
  ExprNode* plain = nullptr;
  for (ExprNode* term : terms) {
    ExprNode *num = nullptr, *den = nullptr;
    CasSplitNumDen(term, &num, &den);
    if (!num) num = CasMakeZero();
    if (!den || IsOne(den) || !CasContainsOp(den, kOpName)) {
      ExprNode* t = den ? CasDiv(num, den) : num;
      plain = plain ? CasAdd(plain, t) : t;
      continue;
    }
    bool merged = false;
    for (Group& g : groups) {
      if (CasTreesEqual(g.denominator, den)) {
        g.numerator = CasAdd(g.numerator, num);
        CasFreeTree(den);
        merged = true;
        break;
      }
    }
    if (!merged) groups.push_back({den, num});
  }
  ExprNode* out = plain ? CasEvalAndExpand(plain) : CasMakeZero();
  for (Group& g : groups) out = CasAdd(out, Divided(CasEvalAndExpand(g.numerator), g.denominator));
  return out;
}
