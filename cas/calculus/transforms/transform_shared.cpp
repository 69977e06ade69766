/*
 * Shared steps of the Laplace transform commands: checking arguments, turning equations into
 * differences, choosing a temporary variable, marking names with assumptions and restoring the
 * user's variable at the end. CasTransformFinish closes a run begun with CasTransformTempName, so
 * the temporary passed to both must be the same. The remaining helpers split off factors free of a
 * variable, collect names, decide the sign of a constant and choose the shortest of several
 * equivalent forms. Walks over whole trees carry a depth guard.
 */
#include "cas/calculus/transforms/transform_shared.h"

#include <algorithm>
#include <cstring>

#include "cas/algebra/arith.h"
#include "cas/algebra/rational.h"
#include "cas/calculus/functions/trig_exp.h"
#include "cas/calculus/integration/integration_util.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/approximation.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_arith.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "cas/algebra/relations.h"
#include "cas/core/number_leaves.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kOpLaplace = 219, kOpRewrite = 53;
constexpr int kOpPrime1 = 93, kOpPrime3 = 95;
constexpr int kOpTrigToExp = 69, kOpExpToTrig = 68, kOpCExpand = 81, kOpPair = 118;

ExprNode* Copy(const ExprNode* t) { return CasCopyTree(t); }

bool IsPrimeNode(const ExprNode* n) { return n->op >= kOpPrime1 && n->op <= kOpPrime3; }
bool IsInequality(const ExprNode* n) { return n->op >= kOpLess && n->op <= kOpGreaterEqual; }

bool IsFreeFactor(const ExprNode* f, const ExprNode* v) {
  if (!integ::Holds(f, v)) return true;
  // A four-argument derivative node whose last argument is a number counts as free of v even when
  // v occurs inside it.
  return f->op == kOpDiff && f->argc == 4 && (CasGetArg(f, 3)->flags & kNodeNumeric);
}

void MarkNames(ExprNode* t, const ExprNode* name1, const ExprNode* name2, uint8_t marks) {
  CasDepthGuard guard;  // a stored expression may nest deeper than the stack holds
  if (t->op == kOpName) {
    // The two exempt names keep the flags they have, and either may be null. Marks are only added,
    // so existing ones survive.
    if (!(name1 && CasTreesEqual(t, name1)) && !(name2 && CasTreesEqual(t, name2))) CasLeafNameFlags(t) |= marks;
    return;
  }
  if (t->op <= kOpString) return;
  for (int k = 0; k < t->argc; ++k) MarkNames(CasGetArg(t, k), name1, name2, marks);
}

}  // namespace

bool CasHoldsNameText(const ExprNode* t, const char* text) {
  CasDepthGuard guard;
  if (t->op == kOpName) {
    // Names are compared as eight zero-padded bytes, so "Lp" does not match a longer name
    // beginning with it. Text beyond eight characters is ignored.
    char bytes[8] = {};
    std::memcpy(bytes, text, std::min<size_t>(8, std::strlen(text)));
    return std::memcmp(CasLeafName(t), bytes, 8) == 0;
  }
  if (t->op <= kOpFraction) return false;
  for (int k = 0; k < t->argc; ++k)
    if (CasHoldsNameText(CasGetArg(t, k), text)) return true;
  return false;
}

ExprNode* CasCheckLaplaceArgs(ExprNode* node) {
  const int argc = node->argc;
  if (node->op == kOpLaplace) {
    if (argc == 3) {
      if (CasGetArg(node, 1)->op != kOpName) return CasFailWithError(node, 43);
    } else if (argc == 4) {
      if (CasGetArg(node, 1)->op != kOpName || CasGetArg(node, 2)->op != kOpName) return CasFailWithError(node, 43);
    } else {
      return CasFailWithError(node, 45);
    }
  } else {
    if (argc != 3) return CasFailWithError(node, 45);
    if (CasGetArg(node, 1)->op != kOpName) return CasFailWithError(node, 43);
  }
  // The argument count is settled by now, so the first and last arguments exist.
  if (CasGetArg(node, 0)->op == kOpMatrix || CasGetArg(node, argc - 1)->op == kOpMatrix ||
      CasAnyNode(node, IsInequality))
    return CasFailWithError(node, 43);
  // Primes are accepted only in the four-argument form, where they denote derivatives of the
  // unknown function.
  if (argc == 3 && CasAnyNode(node, IsPrimeNode)) return CasFailWithError(node, node->op == kOpLaplace ? 45 : 43);
  return node;
}

ExprNode* CasEquationToDifference(ExprNode* tree) {
  if (!CasContainsOp(tree, kOpEqual)) return tree;
  ExprNode* rewritten = CasEval(CasMakeUnary(kOpRewrite, tree));
  // Only the left side is kept, which relies on the rewrite having moved everything there: f = g
  // comes back as f − g. Any other outcome of the rewrite is returned whole.
  if (rewritten->op == kOpEqual && rewritten->argc == 2) {
    ExprNode* lhs = CasPopFirstArg(rewritten);
    CasFreeTree(rewritten);
    return lhs;
  }
  return rewritten;
}

ExprNode* CasSplitFreeFactors(ExprNode** x, const ExprNode* v) {
  ExprNode* e = *x;
  if (IsFreeFactor(e, v)) {
    *x = CasMakeOne();
    return e->op == kOpProduct ? CasSimplifyProduct(e) : e;
  }
  // A single factor that depends on v leaves *x untouched, and the free part is 1.
  if (e->op != kOpProduct) return CasMakeOne();
  ExprNode* free = CasNewNode(kOpProduct, 0);
  for (int k = 0; k < e->argc; ++k) {
    ExprNode* f = CasGetArg(e, k);
    if (!IsFreeFactor(f, v)) continue;
    CasAppendArg(free, f);
    // The factor has moved to the free product, so a 1 takes its slot and the product keeps its
    // value.
    CasSetArgAt(e, k, CasMakeOne());
  }
  *x = CasSimplifyProduct(e);
  if (free->argc == 0) {
    CasFreeTree(free);
    return CasMakeOne();
  }
  return CasSimplifyProduct(free);
}

ExprNode* CasTransformTempName(const char* stem, const ExprNode* expression, ExprNode* variable) {
  // A number is not renamed; the transform is then taken at that value.
  if (variable->flags & kNodeNumeric) return variable;
  CasFreeTree(variable);
  char text[9] = {};
  // Exactly seven bytes are copied, so the stem must have at least seven characters. The eighth is
  // the counter: LAPLARG0, then LAPLARG1 if the expression already uses the first.
  std::memcpy(text, stem, 7);
  for (char digit = '0';; ++digit) {
    text[7] = digit;
    if (!CasHoldsNameText(expression, text) || digit == '\x7f') return CasNameNode(text);
  }
}

ExprNode* CasTransformAssume(ExprNode* expression, const ExprNode* name1, const ExprNode* name2) {
  // The setup field decides whether unknown names count as real and positive or only as real.
  const uint8_t marks = StupGetFlag35Field(1) == 1 ? (kNameReal | kNamePositive) : kNameReal;
  MarkNames(expression, name1, name2, marks);
  return expression;
}

ExprNode* CasTransformFinish(ExprNode* result, const ExprNode* temporary, ExprNode* userVar, ExprNode* command) {
  // A derivative taken by the temporary cannot have a number or an expression put in the place of
  // its variable.
  if (userVar->op != kOpName && CasContainsOp(result, kOpDiff)) {
    // Evaluating the command again would run the same rules on the same
    // arguments; it stays as the user wrote it.
    CasFreeTree(result);
    CasFreeTree(userVar);
    command->flags = static_cast<uint8_t>((command->flags | kNodeEvaluated) & ~kNodeChanged);
    return command;
  }
  // A numeric variable was used directly, so nothing needs replacing.
  if (!CasTreesEqual(temporary, userVar)) CasReplaceTree(&result, temporary, userVar);
  CasFreeTree(userVar);
  CasFreeTree(command);
  return CasEval(result);
}

int CasLinearCoeffs(const ExprNode* u, const ExprNode* v, ExprNode** a, ExprNode** b) {
  return integ::LinearIn(u, v, a, b) ? 1 : 0;
}

CasTransformNameHold::CasTransformNameHold(const ExprNode* variable) {
  if (variable->op != kOpName) return;
  ExprNode* name = CasCopyTree(variable);
  if (ExprNode* refused = CasLockVarName(name)) {
    CasFreeTree(refused);
    CasFreeTree(name);
    return;
  }
  // Stored only once the lock is granted, so a refused name is never unlocked by the destructor.
  name_ = name;
}

CasTransformNameHold::~CasTransformNameHold() {
  if (name_) CasUnlockAndFree(name_);
}

void CasCollectNameLeaves(const ExprNode* t, ExprNode* list) {
  CasDepthGuard guard;
  if (t->op == kOpName) {
    // Equality is by text alone, ignoring flags, so the list keeps one leaf for each name in order
    // of first appearance.
    for (int k = 0; k < list->argc; ++k)
      if (std::memcmp(CasLeafName(CasGetArg(list, k)), CasLeafName(t), 8) == 0) return;
    CasAppendArg(list, CasCopyTree(t));
    return;
  }
  if (t->op <= kOpFraction) return;
  for (int k = 0; k < t->argc; ++k) CasCollectNameLeaves(CasGetArg(t, k), list);
}

ExprNode* CasShortestOfThreeForms(ExprNode* R, bool tieToTrig) {
  ExprNode* R2 = CasMakeUnaryEval(kOpTrigToExp, Copy(R));
  if (!CasContainsSpecialFunction(R2)) {
    R2 = CasMakeUnaryEval(kOpCExpand, R2);
    // A pair holds the real and imaginary parts, joined again as re + im·i so that the three forms
    // can be compared.
    if (R2->op == kOpPair && R2->argc == 2) {
      ExprNode* re = CasPopFirstArg(R2);
      ExprNode* im = CasPopFirstArg(R2);
      CasFreeTree(R2);
      R2 = CasEval(CasAdd(re, CasMul(im, CasMakeI())));
    }
  }
  ExprNode* R3 = CasCombineTree(CasEval(CasMakeUnaryEval(kOpExpToTrig, Copy(R2))));
  const int n1 = CasCountNodes(R), n2 = CasCountNodes(R2), n3 = CasCountNodes(R3);
  // R must be strictly shorter than both others. Counts of 5, 5 and 7 therefore return R2, and 9,
  // 6 and 6 return R3 only with tieToTrig.
  if (n1 < n2 && n1 < n3) {
    CasFreeTree(R2);
    CasFreeTree(R3);
    return R;
  }
  CasFreeTree(R);
  if (n3 < n2 || (tieToTrig && n3 == n2)) {
    CasFreeTree(R2);
    return R3;
  }
  CasFreeTree(R3);
  return R2;
}

int CasTransformSign(const ExprNode* t) {
  ExprNode* c = Copy(t);
  int sign = CasIsKnownPositive(c) ? 1 : CasIsKnownNegative(c) ? -1 : 0;
  CasFreeTree(c);
  // A sign already found is returned here. With a name or an imaginary part present, approximation
  // cannot settle the sign, so 0 stands for unknown.
  if (sign || CasAnyNode(t, [](const ExprNode* n) { return n->op == kOpName || n->op == kOpImaginary; }) ||
      CasContainsOp(t, kOpComplex))
    return sign;
  // A constant of names-free form: its approximate value decides.
  int code = CasGuarded([&] {
    ExprNode* value = CasApprox(CasEval(Copy(t)));
    if (value->op == kOpDecimal || value->op == kOpInteger || value->op == kOpFraction) sign = CasNumberSign(value);
    CasFreeTree(value);
  });
  return code ? 0 : sign;
}
