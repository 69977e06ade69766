// rand and randList on the decimal random generator.
#include "cas/commands/numeric/random_commands.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"

#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_walk.h"
#include "numtext/decimal_random.h"

namespace {

constexpr int kOpIntg = 182, kOpRand = 209;

bool IsInt(const ExprNode* t) { return t && t->op == kOpInteger; }

// Why bounds that are not both integers are refused.
int RefusedBoundsCode(const ExprNode* a, const ExprNode* b) {
  // This test comes before the kind test, so a list that holds an error node gives the syntax
  // code, not the wrong-type one.
  if (CasContainsBoolOrError(a) || CasContainsBoolOrError(b) || a->op == kOpError || b->op == kOpError)
    return kCasSyntax;
  auto wrongKind = [](const ExprNode* t) {
    return CasIsRelationResult(t) || t->op == kOpString || t->op == kOpList || t->op == kOpMatrix ||
           CasFindNode(t, [](const ExprNode* n) { return CasIsLogicOp(n); });
  };
  if (wrongKind(a) || wrongKind(b)) return kCasWrongType;
  return kCasDomain;
}

// 10^10 - |t| > 0 for an integer leaf t (nothing consumed).
bool BelowLimit(const ExprNode* t) {
  // The copy of t is added when negative and subtracted otherwise, so -9999999999 leaves room 1
  // and passes, while 10^10 in either sign leaves 0 and fails.
  ExprNode* limit = CasPow(CasMakeTen(), CasIntegerFromShort(10));
  ExprNode* room = CasNumberSign(t) < 0 ? CasAdd(limit, CasCopyTree(t)) : CasSub(limit, CasCopyTree(t));
  const bool below = CasSignOf(room) == 1;
  CasFreeTree(room);
  return below;
}

}  // namespace

// Takes node over on every path. With bounds, a draw r becomes intg(r·(b - a + 1) + a): for a = 3,
// b = 7 and r = 0.5 that is intg(5.5) = 5.
ExprNode* CasRand(ExprNode* node) {
  // One argument has no meaning: the bounds come in pairs.
  if (node->argc != 0 && node->argc != 2) return CasFailWithError(node, kCasArgCount);
  // Stays null when there are no bounds, which is how the code after the draw tells the two forms
  // apart.
  ExprNode* span = nullptr;
  if (node->argc == 2) {
    CasArgIsInteger(node, 0);
    CasArgIsInteger(node, 1);
    const ExprNode* a = CasGetArg(node, 0);
    const ExprNode* b = CasGetArg(node, 1);
    if (!IsInt(a) || !IsInt(b)) return CasFailWithError(node, RefusedBoundsCode(a, b));
    span = CasSub(CasCopyTree(b), CasCopyTree(a));
    // A sign other than 1 refuses a = b as well as a > b. The span needs its own limit test:
    // -9·10^9 and 9·10^9 each pass, but lie 1.8·10^10 apart.
    if (CasSignOf(span) != 1 || !BelowLimit(span) || !BelowLimit(a) || !BelowLimit(b)) {
      CasFreeTree(span);
      CasFreeTree(node);
      return CasMakeError(kCasDomain);
    }
  }
  DecimalNumber low = CasBcdFromShortChecked(0), high = CasBcdFromShortChecked(1), r;
  if (const uint16_t code = BcdRandomBetween(0, &low, &high, &r)) {
    CasFreeTree(span);
    CasFreeTree(node);
    return CasMakeError(code == 1 ? kCasBreak : kCasMemory);
  }
  if (!span) {
    CasFreeTree(node);
    ExprNode* leaf = CasDecimalNode(r);
    return CasGetDecimalMode() == 0 ? CasDecimalsToFractions(leaf) : leaf;
  }
  // Popping a takes it out of node, so it outlives the free; b goes with node, since span already
  // carries it.
  ExprNode* a = CasPopFirstArg(node);
  CasFreeTree(node);
  ExprNode* scaled = CasMul(CasDecimalLeaf(r), CasAdd(span, CasMakeOne()));
  return CasMakeUnaryEval(kOpIntg, CasAdd(scaled, a));
}

ExprNode* CasRandList(ExprNode* node) {
  if (node->argc < 1 || node->argc > 3) return CasFailWithError(node, kCasArgCount);
  CasArgIsInteger(node, 0);
  const ExprNode* count = CasFirst(node);
  if (CasIsRelationResult(count)) return CasFailWithError(node, kCasWrongType);
  if (count->op == kOpList || count->op == kOpMatrix) return CasFailWithError(node, kCasWrongType);
  if (!IsInt(count) || CasNumberSign(count) <= 0) return CasFailWithError(node, kCasDomain);
  // count points into node, so n must be read before node is freed.
  const int n = CasNodeToShortMemory(count);
  // A template call: CasRand consumes its node, so each draw gets a fresh copy, and CasRand checks
  // the bounds each time.
  ExprNode* draw = CasNewNode(kOpRand, 0);
  if (node->argc == 3) {
    CasAppendArg(draw, CasCopyTree(CasGetArg(node, 1)));
    CasAppendArg(draw, CasCopyTree(CasGetArg(node, 2)));
  }
  CasFreeTree(node);
  std::vector<ExprNode*> drawn;
  drawn.reserve(static_cast<size_t>(n));
  for (int k = 0; k < n; ++k) {
    CasCheckBreak();
    drawn.push_back(CasRand(CasCopyTree(draw)));
  }
  CasFreeTree(draw);
  ExprNode* list = CasNewNode(kOpList, 0);
  // Prepending from the last draw to the first leaves the list in the order drawn.
  for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) CasPrependArg(list, *it);
  CasUpdateNumericFlag(list);
  return list;
}
