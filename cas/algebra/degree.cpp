// Degree measures of expressions: degree, total degree, structural multiplicity, variable choice.
#include "cas/algebra/degree.h"

#include <algorithm>
#include <cstdint>

#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/number_arith.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"

namespace {

// Degrees saturate here so that no product of exponents overflows.
constexpr int64_t kDegreeCap = int64_t{1} << 30;

int64_t Cap(int64_t d) { return std::min(d, kDegreeCap); }

// A list v acts as a set of alternatives: e matches if it equals one of its items, so an empty
// list matches nothing.
bool MatchesVariable(const ExprNode* e, const ExprNode* v) {
  if (v->op == kOpList) {
    bool found = false;
    CasForEachArg(v, [&](const ExprNode* item) { found = found || CasTreesEqual(e, item); });
    return found;
  }
  return CasTreesEqual(e, v);
}

// Purely structural and without expansion: terms that would cancel still count, so x^2 - x^2 has
// degree 2 in x. Factors add, terms take the maximum, and a null e gives 0.
int64_t Degree(const ExprNode* e, const ExprNode* v) {
  if (!e) return 0;
  switch (e->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction: case kOpComplex:
      return 0;
    case kOpProduct: {
      CasDepthGuard guard;
      int64_t d = 0;
      CasForEachArg(e, [&](const ExprNode* f) { d = Cap(d + Degree(f, v)); });
      return d;
    }
    case kOpSum: {
      CasDepthGuard guard;
      int64_t d = 0;
      CasForEachArg(e, [&](const ExprNode* t) { d = std::max(d, Degree(t, v)); });
      return d;
    }
    case kOpPower: {
      if (e->argc != 2) return 0;
      const ExprNode* k = CasGetArg(e, 1);
      // With a negative or non-integer exponent the power is opaque: x^(-2) has degree 0 in x,
      // while x^(1/2) has degree 1 when v is x^(1/2) itself.
      if (k->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(k))) return MatchesVariable(e, v) ? 1 : 0;
      CasDepthGuard guard;
      const int64_t base = Degree(CasFirst(e), v);
      if (base == 0) return 0;
      // The exponent is compared with the cap while still a big integer, so only values up to 2^30
      // are converted. Both factors are then at most 2^30, and their product fits in 64 bits. For
      // (x^3)^4 this gives 3 * 4 = 12.
      const int64_t n = BigIntCompareInt(CasLeafBigInt(k), static_cast<int32_t>(kDegreeCap)) == 1
                            ? kDegreeCap
                            : BigIntToInt(CasLeafBigInt(k));
      return Cap(base * n);
    }
    // Other nodes are not searched inside: sin(x) has degree 0 in x, but 1 in sin(x).
    default:
      return MatchesVariable(e, v) ? 1 : 0;
  }
}

// Unlike Degree, this tests the whole tree first, so s may itself be a sum or power, and negative
// exponents count: s^(-2) gives -2.
int Multiplicity(const ExprNode* e, const ExprNode* s) {
  if (CasTreesEqual(e, s)) return 1;
  switch (e->op) {
    case kOpSum: {
      CasDepthGuard guard;
      // Starting below every possible result lets an all-negative sum stay negative: s^(-1) +
      // s^(-3) gives -1. Starting at 0 would hide that.
      int best = INT32_MIN;
      CasForEachArg(e, [&](const ExprNode* t) { best = std::max(best, Multiplicity(t, s)); });
      return best == INT32_MIN ? 0 : best;
    }
    case kOpProduct: {
      CasDepthGuard guard;
      int64_t total = 0;
      CasForEachArg(e, [&](const ExprNode* f) { total += Multiplicity(f, s); });
      return static_cast<int>(std::clamp<int64_t>(total, -32767, 32767));
    }
    case kOpPower:
      if (e->argc == 2) {
        const ExprNode* k = CasGetArg(e, 1);
        if (k->op == kOpInteger && k->argc == 1) {
          CasDepthGuard guard;
          const BigInt* b = CasLeafBigInt(k);
          const int64_t n = BigIntIsNegative(b) ? -int64_t{b->Mag()[0]} : int64_t{b->Mag()[0]};
          const int64_t product = Multiplicity(CasFirst(e), s) * n;
          if (product >= -32766 && product <= 32766) return static_cast<int>(product);
          return 0;
        }
      }
      break;
    default:
      break;
  }
  // In this mode e may hold decimals where s is exact, so e is also compared with an approximated
  // copy of s. Checking the op first avoids approximating s for nodes of another kind.
  if (CasGetApproxTreeSwitch() && !(e->flags & kNodeNumeric) && e->op == s->op) {
    ExprNode* approx = CasApprox(CasCopyTree(s));
    const bool equal = CasTreesEqual(e, approx);
    CasFreeTree(approx);
    if (equal) return 1;
  }
  return 0;
}

// Removes the chosen variable from vars and hands it to the caller, or returns null if there is
// none. The first variable of degree 1 wins in either mode; otherwise ties keep the earliest.
// Degrees 3, 2, 4 pick index 1 for least, index 2 for greatest.
ExprNode* Pick(const ExprNode* e, ExprNode* vars, bool least) {
  if (!vars || vars->argc <= 0) return nullptr;
  int bestIndex = 0;
  int64_t best = 0;
  for (int i = 0; i < vars->argc; ++i) {
    const int64_t d = Degree(e, CasGetArg(vars, i));
    if (d == 1) {
      bestIndex = i;
      break;
    }
    if (i == 0 || (least ? d < best : d > best)) {
      best = d;
      bestIndex = i;
    }
  }
  if (bestIndex == 0) return CasPopFirstArg(vars);
  ExprNode* picked = CasCopyTree(CasGetArg(vars, bestIndex));
  ExprCell* cell = CasRest(vars);
  for (int i = 1; i < bestIndex; ++i) cell = CasCellNext(cell);
  CasRemoveCell(vars, cell);
  return picked;
}

}  // namespace

// The narrowing loses nothing, since Degree never exceeds 2^30.
int CasDegreeIn(const ExprNode* e, const ExprNode* v) { return static_cast<int>(Degree(e, v)); }

// An item may be a bare variable or a non-empty list led by its variable; the result is never
// below 0.
int CasMaxDegreeIn(const ExprNode* e, const ExprNode* pairs) {
  int best = 0;
  CasForEachArg(pairs, [&](const ExprNode* pair) {
    const ExprNode* v = pair->op == kOpList && pair->argc > 0 ? CasFirst(pair) : pair;
    best = std::max(best, CasDegreeIn(e, v));
  });
  return best;
}

int CasMultiplicity(const ExprNode* e, const ExprNode* s) {
  if (!e || CasIsZero(e)) return -32767;
  return Multiplicity(e, s);
}

ExprNode* CasPickLeastDegreeVar(const ExprNode* e, ExprNode* vars) { return Pick(e, vars, true); }

ExprNode* CasPickMainVar(const ExprNode* e, ExprNode* vars) { return Pick(e, vars, false); }
