// Power rewritings for limits: exponentials of one growth gathered, powers
// with equal or opposite exponents merged, powers of products and powers
// with sum exponents split, the branch-point test, and the simplification
// after expansion.
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rewrite_passes.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/limits/expr_cost.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

namespace {

bool IsLeaf(const ExprNode* t) { return !t || t->op <= kOpString || t->argc <= 0; }

// Nodes whose arguments hold text, verdicts or held values: never entered.
bool IsOpaque(const ExprNode* t) {
  return IsLeaf(t) || t->op == kOpError || t->op == kOpHeldValue || t->op == kOpHold || t->op == kOpCall;
}

bool HoldsName(const ExprNode* t) { return t->op == kOpName || CasContainsOp(t, kOpName); }

// A constant that is known positive: no name, no infinity, no error.
bool PositiveConstant(const ExprNode* c) {
  if (HoldsName(c) || c->op == kOpInfinity || CasContainsOp(c, kOpInfinity) || c->op == kOpError ||
      CasContainsOp(c, kOpError))
    return false;
  return CasSignOf(c) == 1;
}

// Known not to vanish: a number other than 0, π, e, or a tree of known sign.
bool KnownNonzero(const ExprNode* c) {
  if (c->op == kOpPi || c->op == kOpE) return true;
  if (CasIsNumber(c)) return !CasIsZero(c) && !CasIsDecimalZero(c);
  if (c->op == kOpInfinity || CasContainsOp(c, kOpInfinity) || CasContainsOp(c, kOpError)) return false;
  const int sign = CasSignOf(c);
  return sign == 1 || sign == 2;
}

// A product node of copies of args (1 for none, the one factor alone).
ExprNode* ProductOf(std::vector<ExprNode*>& args) {
  if (args.empty()) return CasMakeOne();
  if (args.size() == 1) {
    ExprNode* only = args[0];
    args.clear();
    return only;
  }
  ExprNode* p = CasNewNode(kOpProduct, 0);
  for (ExprNode* a : args) CasAppendArg(p, a);
  args.clear();
  CasFlattenProducts(p);
  return p;
}

// The sum of the terms of a sum node (consumed), evaluated; one term alone.
ExprNode* SumOf(ExprNode* sum) {
  if (sum->argc == 1) {
    ExprNode* only = CasCopyTree(CasFirst(sum));
    CasFreeTree(sum);
    return only;
  }
  return CasEval(sum);
}

// The arguments of t rewritten by pass (bottom up); answers whether any
// changed. The node itself is left to the caller.
template <class Pass>
bool MapArgs(ExprNode* t, Pass&& pass) {
  bool changed = false;
  CasMapArgSlots(t, [&](ExprNode* a) {
    ExprNode* r = pass(a);
    changed = changed || r != a;
    return r;
  });
  return changed;
}

// A node whose arguments changed, evaluated again.
ExprNode* Redispatch(ExprNode* n) {
  n->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  CasUpdateNumericFlag(n);
  return CasEvalDispatch(n);
}

// exponent = k·w with k the rational leading factor (1 when there is none).
void SplitCoefficient(const ExprNode* exponent, ExprNode** k, ExprNode** w) {
  if (exponent->op == kOpProduct && exponent->argc >= 2 && CasIsRationalNumber(CasFirst(exponent))) {
    *k = CasCopyTree(CasFirst(exponent));
    // A tree of its own: w outlives the exponent it is read from (a view of its
    // chain would be freed with it).
    *w = CasDropFirstArg(CasCopyTree(exponent));
    return;
  }
  *k = CasMakeOne();
  *w = CasCopyTree(exponent);
}

// base^w written with the sign of a negative leading factor of w moved into
// the base: ((x+1)/x)^(-x) is shown as (x/(x+1))^x (base consumed).
ExprNode* MergedPower(ExprNode* base, const ExprNode* w) {
  const ExprNode* lead = w->op == kOpProduct && w->argc >= 2 ? CasFirst(w) : w;
  if (CasIsRealNumber(lead) && CasSignOf(lead) == 2)
    return CasPow(CasDiv(CasMakeOne(), base), CasMul(CasMakeMinusOne(), CasCopyTree(w)));
  return CasPow(base, CasCopyTree(w));
}

struct PowerGroup {
  ExprNode* w = nullptr;     // the common exponent
  ExprNode* base = nullptr;  // the merged base so far
  int members = 0;
  int firstIndex = -1;  // the factor a lone member stands for
};

void FreeGroups(std::vector<PowerGroup>& groups) {
  for (PowerGroup& g : groups) {
    CasFreeTree(g.w);
    CasFreeTree(g.base);
  }
  groups.clear();
}

// The power u^(a + w) with numeric terms a beside the others w: u^a is
// returned and w written to *rest; otherwise null and the whole exponent.
ExprNode* SplitNumericExponent(const ExprNode* f, ExprNode** rest) {
  const ExprNode* exponent = CasGetArg(f, 1);
  if (exponent->op == kOpSum) {
    ExprNode* numeric = CasNewNode(kOpSum, 0);
    ExprNode* others = CasNewNode(kOpSum, 0);
    CasForEachArg(exponent, [&](const ExprNode* term) {
      CasAppendArg(CasIsNumber(term) ? numeric : others, CasCopyTree(term));
    });
    if (numeric->argc > 0 && others->argc > 0) {
      *rest = SumOf(others);
      return CasPow(CasCopyTree(CasFirst(f)), SumOf(numeric));
    }
    CasFreeTree(numeric);
    CasFreeTree(others);
  }
  *rest = CasCopyTree(exponent);
  return nullptr;
}

// An exponential factor c^(a + k·w) of a product: its constant part c^a and
// its group entry; false for any other factor.
bool ExponentialFactor(const ExprNode* f, ExprNode** constant, ExprNode** k, ExprNode** w) {
  if (f->op != kOpPower || !PositiveConstant(CasFirst(f)) || !HoldsName(CasGetArg(f, 1))) return false;
  ExprNode* rest = nullptr;
  *constant = SplitNumericExponent(f, &rest);
  SplitCoefficient(rest, k, w);
  CasFreeTree(rest);
  return true;
}

// The product t (consumed) again with each group of two or more members as
// one power, in the place of its first member; t itself when nothing merges.
ExprNode* MergeGroups(ExprNode* t, std::vector<PowerGroup>& groups, const std::vector<int>& groupOf,
                      std::vector<ExprNode*>& constants) {
  bool merges = false;
  for (const PowerGroup& g : groups) merges = merges || g.members >= 2;
  if (!merges) {
    FreeGroups(groups);
    for (ExprNode* c : constants) CasFreeTree(c);
    return t;
  }
  std::vector<ExprNode*> factors;
  int index = 0;
  CasForEachArg(t, [&](const ExprNode* f) {
    const int at = index++;
    const int g = groupOf[at];
    if (g < 0 || groups[g].members < 2) {
      CasFreeTree(constants[at]);
      factors.push_back(CasCopyTree(f));
      return;
    }
    if (constants[at]) factors.push_back(constants[at]);
    if (groups[g].firstIndex != at) return;
    ExprNode* base = groups[g].base;
    groups[g].base = nullptr;
    if (CasIsOne(base)) {
      CasFreeTree(base);
      return;
    }
    factors.push_back(MergedPower(base, groups[g].w));
  });
  FreeGroups(groups);
  CasFreeTree(t);
  return CasEval(ProductOf(factors));
}

ExprNode* NormalizeProduct(ExprNode* t) {
  std::vector<PowerGroup> groups;
  std::vector<int> groupOf(t->argc, -1);
  std::vector<ExprNode*> constants(t->argc, nullptr);
  int index = 0;
  CasForEachArg(t, [&](const ExprNode* f) {
    const int at = index++;
    ExprNode* constant = nullptr;
    ExprNode* k = nullptr;
    ExprNode* w = nullptr;
    if (!ExponentialFactor(f, &constant, &k, &w)) return;
    ExprNode* part = CasPow(CasCopyTree(CasFirst(f)), k);
    constants[at] = constant;
    for (size_t g = 0; g < groups.size(); ++g) {
      if (!CasTreesEqual(groups[g].w, w)) continue;
      groups[g].base = CasMul(groups[g].base, part);
      ++groups[g].members;
      groupOf[at] = static_cast<int>(g);
      CasFreeTree(w);
      return;
    }
    groups.push_back(PowerGroup{w, part, 1, at});
    groupOf[at] = static_cast<int>(groups.size() - 1);
  });
  return MergeGroups(t, groups, groupOf, constants);
}

// Bottom up: every product of t, its arguments done first, goes through Product.
template <ExprNode* (*Product)(ExprNode*)>
ExprNode* EachProduct(ExprNode* t) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  if (MapArgs(t, EachProduct<Product>)) t = Redispatch(t);
  return t->op == kOpProduct ? Product(t) : t;
}

// u^w·v^(±w) merged into one power per exponent.
ExprNode* RewriteProduct(ExprNode* t) {
  std::vector<PowerGroup> groups;
  std::vector<int> groupOf(t->argc, -1);
  std::vector<ExprNode*> constants(t->argc, nullptr);
  int index = 0;
  CasForEachArg(t, [&](const ExprNode* f) {
    const int at = index++;
    if (f->op != kOpPower || !HoldsName(CasGetArg(f, 1)) || CasSignOf(CasFirst(f)) == 2) return;
    const ExprNode* u = CasFirst(f);
    ExprNode* e = nullptr;
    constants[at] = SplitNumericExponent(f, &e);
    ExprNode* minusE = CasMul(CasMakeMinusOne(), CasCopyTree(e));
    for (size_t g = 0; g < groups.size(); ++g) {
      const bool same = CasTreesEqual(groups[g].w, e);
      if (!same && !CasTreesEqual(groups[g].w, minusE)) continue;
      groups[g].base = same ? CasMul(groups[g].base, CasCopyTree(u)) : CasDiv(groups[g].base, CasCopyTree(u));
      ++groups[g].members;
      groupOf[at] = static_cast<int>(g);
      CasFreeTree(minusE);
      CasFreeTree(e);
      return;
    }
    CasFreeTree(minusE);
    groups.push_back(PowerGroup{e, CasCopyTree(u), 1, at});
    groupOf[at] = static_cast<int>(groups.size() - 1);
  });
  return MergeGroups(t, groups, groupOf, constants);
}

ExprNode* Distribute(ExprNode* t) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  MapArgs(t, Distribute);
  if (t->op != kOpPower || CasFirst(t)->op != kOpProduct) return t;
  const ExprNode* exponent = CasGetArg(t, 1);
  const bool integer = exponent->op == kOpInteger;
  std::vector<ExprNode*> factors;
  std::vector<ExprNode*> kept;
  CasForEachArg(CasFirst(t), [&](const ExprNode* f) {
    if (integer || PositiveConstant(f) || (!HoldsName(f) && CasSignOf(f) == 1))
      factors.push_back(CasMakeBinaryPlain(kOpPower, CasCopyTree(f), CasCopyTree(exponent)));
    else
      kept.push_back(CasCopyTree(f));
  });
  if (factors.empty()) {
    for (ExprNode* k : kept) CasFreeTree(k);
    return t;
  }
  if (!kept.empty()) factors.push_back(CasMakeBinaryPlain(kOpPower, ProductOf(kept), CasCopyTree(exponent)));
  CasFreeTree(t);
  return ProductOf(factors);
}

ExprNode* SplitSum(ExprNode* t) {
  if (IsOpaque(t)) return t;
  CasDepthGuard guard;
  MapArgs(t, SplitSum);
  if (t->op != kOpPower || CasGetArg(t, 1)->op != kOpSum || !KnownNonzero(CasFirst(t))) return t;
  std::vector<ExprNode*> factors;
  const ExprNode* base = CasFirst(t);
  CasForEachArg(CasGetArg(t, 1), [&](const ExprNode* term) {
    factors.push_back(CasMakeBinaryPlain(kOpPower, CasCopyTree(base), CasCopyTree(term)));
  });
  CasFreeTree(t);
  return ProductOf(factors);
}

// A failure inside a candidate form only drops the candidate; a break, a
// stop or exhausted memory still ends the calculation.
ExprNode* Attempt(ExprNode* (*form)(ExprNode*), const ExprNode* t) {
  ExprNode* out = nullptr;
  const int code = CasGuarded([&] { out = form(CasCopyTree(t)); });
  if (code == kCasBreak || code == kCasStop || code == kCasMemory) CasThrow(code);
  return code ? nullptr : out;
}

ExprNode* ExpandedTrigForm(ExprNode* t) { return CasTrigSimplify(CasEvalAndExpand(t), 0); }

bool IsZeroValue(const ExprNode* t) { return CasIsZero(t) || CasIsDecimalZero(t); }

}  // namespace

ExprNode* CasNormalizePowers(ExprNode* t) { return EachProduct<NormalizeProduct>(t); }

ExprNode* CasRewritePowers(ExprNode* t) { return EachProduct<RewriteProduct>(t); }

ExprNode* CasDistributePowerProduct(ExprNode* t) { return Distribute(t); }

ExprNode* CasSplitPowerSum(ExprNode* t) { return SplitSum(t); }

ExprNode* CasSimplifyExpanded(ExprNode* t) {
  if (IsOpaque(t)) return t;
  ExprNode* candidate = Attempt(ExpandedTrigForm, t);
  if (!candidate) return t;
  if (candidate->op == kOpError || CasContainsOp(candidate, kOpError) || CasExprCost(candidate) >= CasExprCost(t)) {
    CasFreeTree(candidate);
    return t;
  }
  CasFreeTree(t);
  return candidate;
}

bool CasHasBranchPointAt(const ExprNode* e, const ExprNode* variable, const ExprNode* point) {
  CasDepthGuard guard;
  if (e->op == kOpSum || e->op == kOpProduct) {
    bool branch = false;
    CasForEachArg(e, [&](const ExprNode* a) { branch = branch || CasHasBranchPointAt(a, variable, point); });
    return branch;
  }
  if (e->op != kOpPower) return false;
  const ExprNode* base = CasFirst(e);
  const ExprNode* exponent = CasGetArg(e, 1);
  if (CasHasBranchPointAt(base, variable, point)) return true;
  if (exponent->op == kOpInteger || !CasContainsTree(variable, base)) return false;
  ExprNode* at = CasSubstituteAndReeval(CasCopyTree(base), variable, point);
  ExprNode* probe = CasCopyTree(at);
  const bool negative = CasIsKnownNegative(probe);
  CasFreeTree(probe);
  const bool branch = IsZeroValue(at) || negative || CasIsUnsignedInfinity(at) || CasIsMinusInfinity(at) ||
                      (at->op == kOpError && point->op != kOpInfinity);
  CasFreeTree(at);
  return branch;
}
