#include "cas/calculus/integration/pole_collection.h"

#include <cmath>

#include "cas/algebra/arith.h"
#include "cas/algebra/solve_relation.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/tree_search.h"
#include "numtext/decimal_builtin.h"

namespace {

constexpr int kOpCos = 22;
constexpr int kOpTan = 23;
constexpr int kOpPiecewise = 206;
constexpr int kMostInstances = 101;
constexpr int kDefaultFurther = 100;

template <class Visit>
void EachNode(const ExprNode* t, Visit&& visit) {
  if (!t) return;
  CasDepthGuard guard;
  visit(t);
  if (t->op <= kOpString) return;
  for (int k = 0; k < t->argc; ++k) EachNode(CasGetArg(t, k), visit);
}

// The value with the parameter set to n: evaluated exactly, or approximated.
ExprNode* Instance(const ExprNode* value, const ExprNode* constn, int n, bool approximate) {
  ExprNode* t = CasCopyTree(value);
  ExprNode* k = CasIntegerFromInt(n);
  CasReplaceTree(&t, constn, k);
  CasFreeTree(k);
  t = CasEval(t);
  return approximate ? CasApprox(t) : t;
}

bool DecimalOf(const ExprNode* t, double* out) {
  if (!t || t->op != kOpDecimal) return false;
  const DecimalNumber d = CasLeafDecimal(t);
  *out = BcdToDouble(&d);
  return std::isfinite(*out);
}

}  // namespace

ExprNode* CasCollectTanPoles(const ExprNode* e, ExprNode* accumulator) {
  EachNode(e, [&](const ExprNode* n) {
    if (n->op == kOpTan && n->argc == 1)
      accumulator = CasMul(accumulator, CasEval(CasMakeUnary(kOpCos, CasCopyTree(CasFirst(n)))));
  });
  return accumulator;
}

ExprNode* CasCollectPiecewiseBounds(const ExprNode* e, ExprNode* accumulator) {
  EachNode(e, [&](const ExprNode* n) {
    if (n->op != kOpPiecewise) return;
    for (int k = 1; k < n->argc; k += 2) {
      const ExprNode* c = CasGetArg(n, k);
      if (CasIsRelation(c) && c->argc == 2)
        accumulator = CasMul(accumulator, CasSub(CasCopyTree(CasGetArg(c, 0)), CasCopyTree(CasGetArg(c, 1))));
    }
  });
  return accumulator;
}

ExprNode* CasEnumeratePeriodicRoots(const ExprNode* value, const ExprNode* lo, const ExprNode* hi,
                                    ExprNode** exact, int count) {
  CasFreeTree(*exact);
  *exact = nullptr;
  const ExprNode* constn = CasFindIntegerConstant(value);
  double low = 0, high = 0;
  if (!constn || !DecimalOf(lo, &low) || !DecimalOf(hi, &high)) return CasMakeError(1);
  {
    // A value of two integer constants is a family of two parameters: its
    // instances between the bounds cannot be listed.
    ExprNode* zero = Instance(value, constn, 0, false);
    const bool more = CasFindIntegerConstant(zero) != nullptr;
    CasFreeTree(zero);
    if (more) return CasMakeError(1);
  }
  const ExprNode* lower = lo;
  const ExprNode* upper = hi;
  if (low > high) {
    std::swap(low, high);
    std::swap(lower, upper);
  }
  // The value must be a + b*n: read a and b from n = 0 and 1, check n = 2.
  double v[3];
  for (int n = 0; n < 3; ++n) {
    ExprNode* at = Instance(value, constn, n, true);
    const bool ok = DecimalOf(at, &v[n]);
    CasFreeTree(at);
    if (!ok) return CasMakeError(1);
  }
  const double step = v[1] - v[0];
  if (step == 0 || std::fabs(v[2] - v[0] - 2 * step) > 1e-9 * (std::fabs(v[0]) + std::fabs(step) + 1))
    return CasMakeError(1);
  double first = std::ceil((step > 0 ? low - v[0] : high - v[0]) / step) - 1;
  double last = std::floor((step > 0 ? high - v[0] : low - v[0]) / step) + 1;
  ExprNode* values = CasNewNode(kOpList, 0);
  ExprNode* exacts = CasNewNode(kOpList, 0);
  if (first <= last && (last - first >= 4 * kMostInstances || std::fabs(first) >= 1e9 || std::fabs(last) >= 1e9)) {
    // More instances than any caller lists: none can be trusted to be all.
    CasFreeTree(values);
    CasFreeTree(exacts);
    return CasMakeError(1);
  }
  if (first <= last) {
    for (int n = static_cast<int>(first); n <= static_cast<int>(last); ++n) {
      ExprNode* at = Instance(value, constn, n, true);
      if (at->op == kOpDecimal && CasCompareNumbers(at, lower) != 2 && CasCompareNumbers(at, upper) != 1) {
        CasAppendArg(values, at);
        CasAppendArg(exacts, Instance(value, constn, n, false));
      } else {
        CasFreeTree(at);
      }
    }
  }
  // The first instance, at most count further ones (100 for 0), and the last.
  const int further = count > 0 ? count : kDefaultFurther;
  if (values->argc > further + 2 && count == 0) {
    // Every instance was asked for (the points where an integrand jumps):
    // a list with some left out would be wrong, not short.
    CasFreeTree(values);
    CasFreeTree(exacts);
    return CasMakeError(1);
  }
  if (values->argc > further + 2) {
    ExprNode* keptValues = CasNewNode(kOpList, 0);
    ExprNode* keptExacts = CasNewNode(kOpList, 0);
    for (int i = 0; i < values->argc; ++i) {
      if (i > further && i != values->argc - 1) continue;
      CasAppendArg(keptValues, CasCopyTree(CasGetArg(values, i)));
      CasAppendArg(keptExacts, CasCopyTree(CasGetArg(exacts, i)));
    }
    CasFreeTree(values);
    CasFreeTree(exacts);
    values = keptValues;
    exacts = keptExacts;
  }
  *exact = exacts;
  return values;
}
