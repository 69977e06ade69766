// Simplification services of the function handlers.
#include "cas/algebra/function_services.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/complex_forms.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/rational.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_walk.h"

#include <vector>

namespace {

// Gives the function handlers their shared simplification steps. Functions that take a non-const
// tree own it and pass back what takes its place, while CasIsSimpleRealForm only reads. Logarithm
// expansion can re-enter CasLogRewrite through evaluation, so a static stack of arguments under
// expansion decides when a logarithm is left as written. The comparison runs guarded and turns
// ordinary failures into "not comparable".
constexpr int kOpLn = 19, kOpLog = 20, kOpSin = 21, kOpCos = 22, kOpTan = 23, kOpAtan = 26;
constexpr int kOpSinh = 27, kOpCosh = 28, kOpTanh = 29;

bool IsRealFunction(int op) {
  return op == kOpLn || op == kOpLog || op == kOpSin || op == kOpCos || op == kOpTan || op == kOpAtan ||
         op == kOpSinh || op == kOpCosh || op == kOpTanh;
}

// The arguments whose logarithms are being expanded: the expansion evaluates
// the logarithms it builds, and a prime's own logarithm comes back to it.
class ExpandingScope {
 public:
  // Stores the bare pointer, so arg must outlive the scope; nested scopes end in reverse order,
  // which makes pop_back remove the right entry.
  explicit ExpandingScope(const ExprNode* arg) { Stack().push_back(arg); }
  ~ExpandingScope() { Stack().pop_back(); }
  ExpandingScope(const ExpandingScope&) = delete;
  ExpandingScope& operator=(const ExpandingScope&) = delete;
  static bool Holds(const ExprNode* arg) {
    // Compares by structure, because a logarithm built during expansion carries a different node
    // with the same argument.
    for (const ExprNode* t : Stack())
      if (CasTreesEqual(t, arg)) return true;
    return false;
  }

 private:
  static std::vector<const ExprNode*>& Stack() {
    static std::vector<const ExprNode*> stack;
    return stack;
  }
};

}  // namespace

ExprNode* CasLogRewrite(ExprNode* node, int op) {
  if (!node || node->argc != 1) return node;
  const ExprNode* x = CasFirst(node);
  if (CasIsNumber(x) && x->op != kOpComplex && CasIsZero(x)) return CasErrorFree1(node, kCasUndefined);
  if (CasIsOne(x)) {
    CasFreeTree(node);
    return CasMakeZero();
  }
  if (CasGetExpandMode() == 1 && (op == kOpLn || op == kOpLog) && !ExpandingScope::Holds(x)) {
    // The stack needs the argument after CasExpandLog has consumed node, and x with it, hence a
    // copy. The inner block ends the scope before that copy is freed.
    ExprNode* arg = CasCopyTree(x);
    ExprNode* result;
    {
      ExpandingScope expanding(arg);
      result = CasExpandLog(node);
    }
    CasFreeTree(arg);
    return result;
  }
  node->flags |= kNodeEvaluated;
  return node;
}

ExprNode* CasNormaliseQuotient(ExprNode* t) {
  if (!t || t->op != kOpSum) return t;
  return CasCombineTree(t);
}

int CasCompareValues(ExprNode* a, ExprNode* b, bool byMagnitude) {
  int answer = 3;
  const int code = CasGuarded([&] {
    ExprNode* x = CasApprox(a);
    ExprNode* y = CasApprox(b);
    a = b = nullptr;
    // If either side does not approximate to a decimal, answer keeps its initial 3.
    if (x->op == kOpDecimal && y->op == kOpDecimal) {
      DecimalNumber dx = CasLeafDecimal(x), dy = CasLeafDecimal(y);
      // With -5 and 3 the magnitudes 5 and 3 give 1; without byMagnitude the answer would be 2.
      if (byMagnitude) {
        if (CasBcdLess(dx, DecimalNumber{})) dx = CasBcdNegate(dx);
        if (CasBcdLess(dy, DecimalNumber{})) dy = CasBcdNegate(dy);
      }
      answer = CasBcdEqual(dx, dy) ? 0 : CasBcdGreater(dx, dy) ? 1 : CasBcdLess(dx, dy) ? 2 : 3;
    }
    CasFreeTree(x);
    CasFreeTree(y);
  });
  // Break and stop must reach the caller; other error codes become 3.
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  return code ? 3 : answer;
}

bool CasIsSimpleRealForm(const ExprNode* t) {
  CasDepthGuard guard;
  if (!t) return false;
  switch (t->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction: case kOpPi: case kOpE: case kOpInfinity:
      return true;
    case kOpName:
      return (t->payload[8] & kNameReal) != 0;
    case kOpSum: case kOpProduct: case kOpPower:
      break;
    default:
      if (!(IsRealFunction(t->op) && t->argc == 1)) return false;
  }
  bool all = true;
  // Once all is false, the remaining arguments are no longer descended into.
  CasForEachArg(t, [&](const ExprNode* a) { all = all && CasIsSimpleRealForm(a); });
  return all;
}

ExprNode* CasUnwrapInternalOps(ExprNode* t) {
  if (!t) return t;
  return CasReleaseHeldNodes(t);
}

ExprNode* CasRectangularCleanup(ExprNode* t) { return CasPairToValue(t); }
