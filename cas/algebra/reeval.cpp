// Re-evaluation of built trees. In Assist mode a tree that a command built
// must not go through the full evaluator, which would simplify it: arithmetic
// nodes are rebuilt by the assist-mode builders (numbers combined, nothing
// reordered or merged), commands go to their handlers, and the nodes the
// evaluator already finished are left as they are.
#include "cas/algebra/reeval.h"

#include <vector>

#include "cas/algebra/expand.h"
#include "cas/algebra/simplify.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/assist.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"

namespace {

// Decides node by node how much evaluation a built tree gets. CasReevaluateTree goes from the
// leaves up: it prepares the arguments, by full evaluation or by recursion depending on the
// command, and CasReevaluateNode then picks a builder or handler by op, with the full evaluator as
// the fallback. Substitution and expansion are worked out here; in Assist mode a substituted tree
// goes back through CasReevaluateTree, and expansion puts its products and powers together with
// the assist builders. Assist mode, compare mode and the approx tree switch are global settings
// that steer the work.
constexpr int kOpAbs = 16;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpTan = 23;
constexpr int kOpCosh = 28;
constexpr int kOpNumerator = 44;
constexpr int kOpDenominator = 45;
constexpr int kOpExchange = 46;
constexpr int kOpGetLeft = 47;
constexpr int kOpGetRight = 48;
constexpr int kOpAbsExpand = 49;
constexpr int kOpAndConnect = 50;
constexpr int kOpArrange = 51;
constexpr int kOpReplace = 52;
constexpr int kOpRewrite = 53;
constexpr int kOpEliminate = 54;
constexpr int kOpApprox = 56;
constexpr int kOpCollectB = 58;
constexpr int kOpGcd = 59;
constexpr int kOpCombine = 60;
constexpr int kOpFactor = 62;
constexpr int kOpTCollect = 63;
constexpr int kOpTExpand = 64;
constexpr int kOpSimplify = 65;
constexpr int kOpSolve = 66;
constexpr int kOpExpToTrig = 68;
constexpr int kOpTrigToExp = 69;
constexpr int kOpRFactor = 80;
constexpr int kOpInvert = 114;
constexpr int kOp123 = 123;
constexpr int kOpTrn = 131;
constexpr int kOpAugment = 133;
constexpr int kOpFill = 135;
constexpr int kOpMatToList = 136;
constexpr int kOpListToMat = 137;
constexpr int kOpSwap = 143;
constexpr int kOpRotate = 144;
constexpr int kOpShift = 145;
constexpr int kOpDiag = 147;
constexpr int kOpSubMat = 155;
constexpr int kOpSubList = 164;
constexpr int kOpLcm = 167;
constexpr int kOpPercentSign = 198;
constexpr int kOpPiecewise = 206;
constexpr int kOpInsert = 217;

// Compare mode 1 applies to this sort only; the scope puts the former mode back on return.
ExprNode* SortedMode1(ExprNode* t) {
  CasSwitchScope<CasGetCompareMode, CasSetCompareMode> mode(1);
  return CasSortTerms(t);
}

// Commands whose arguments are evaluated in full before their handler runs.
bool EvaluatesArgumentsFully(int op) {
  switch (op) {
    case kOpNumerator: case kOpDenominator: case kOpRewrite: case kOpEliminate: case kOpApprox: case kOpCollect:
    case kOpCollectB: case kOpGcd: case kOpCombine: case kOpFactor: case kOpSimplify: case kOpRFactor: case kOpLcm:
      return true;
    default:
      return false;
  }
}

bool IsNotEqual(const ExprNode* t) { return t && t->op == kOpNotEqual; }
bool IsInequality(const ExprNode* t) { return t && CasIsInequalityOp(t->op); }

// The function rule of ln, log, the trigonometric, hyperbolic and inverse
// functions and the factorial.
ExprNode* FunctionRule(ExprNode* n) {
  if (CasContainsOp(n, kOpMatrix)) {
    CasCheckMatrixExpr(n);
    return CasEvalDispatch(n);
  }
  const ExprNode* a = n->argc > 0 ? CasFirst(n) : nullptr;
  if (IsInequality(a)) return CasFailWithError(n, kCasWrongType);
  if (IsNotEqual(a) && (n->op == kOpSin || n->op == kOpCos || n->op == kOpTan || n->op == kOpCosh ||
                        n->op == kOpFactorial))
    return CasFailWithError(n, kCasWrongType);
  if (n->argc == 1) return CasAssistUnaryPrepare(n);
  if (n->argc != 2) return n;
  const ExprNode* b = CasGetArg(n, 1);
  if (IsInequality(b) || (IsNotEqual(a) && IsNotEqual(b))) return CasFailWithError(n, kCasWrongType);
  if (CasPropagateArgError(&n)) return n;
  if (CasIsLogicOp(a) || CasIsLogicOp(b)) return CasFailWithError(n, kCasSyntax);
  // The second argument is the base. Bases 10 and e are dropped in favour of log and ln with one
  // argument, and the rule runs again so that the one-argument checks apply: log(x, 10) becomes
  // log(x).
  if (CasIsIntegerK(b, 10) || b->op == kOpE) {
    const int op = b->op == kOpE ? kOpLn : kOpLog;
    ExprNode* u = CasTakeFirstArg(n);
    return FunctionRule(CasMakeUnary(op, u));
  }
  // The first match wins, so an equation is threaded before a not-equal relation, and both before
  // a list.
  if (a->op == kOpEqual || b->op == kOpEqual) return CasThreadBinary(n, kOpEqual);
  if (IsNotEqual(a) || IsNotEqual(b)) return CasThreadBinary(n, kOpNotEqual);
  if (a->op == kOpList || b->op == kOpList) return CasThreadBinary(n, kOpList);
  return n;
}

// a - b as the assist sum of a and the assist negation of b.
ExprNode* AssistSubtract(ExprNode* n) {
  if (n->argc != 2) return CasEvalDispatch(n);
  ExprNode *a = nullptr, *b = nullptr;
  CasSplitBinary(n, &a, &b);
  ExprNode* negated = CasAssistNegate(CasMakeUnary(kOpNegate, b));
  return CasAssistSum(CasMakeBinary(kOpSum, a, negated));
}

// Commands whose argument is evaluated once on a copy first: an error there is the answer.
ExprNode* AfterCheckedArgument(ExprNode* n) {
  if (n->argc > 0) {
    // Only an error matters here: the evaluated copy is thrown away otherwise, and the handler
    // gets the argument as it was.
    ExprNode* check = CasEval(CasCopyTree(CasFirst(n)));
    if (check && check->op == kOpError) {
      CasFreeTree(n);
      return check;
    }
    CasFreeTree(check);
  }
  CasSetApproxTreeSwitch(0);
  return SortedMode1(CasEvalDispatch(n));
}

// Simplify in full, with Assist mode off for the duration.
ExprNode* SimplifyInAssist(ExprNode* n) {
  ExprNode* result = nullptr;
  {
    // The scope has to close before the sort below, which then runs under the caller's Assist mode
    // again.
    CasSwitchScope<CasGetAssistMode, CasSetAssistMode> alg(0);
    if (n->argc > 0) CasSetArgAt(n, 0, CasEval(CasFirst(n)));
    result = CasSimplify(n);
  }
  CasSetApproxTreeSwitch(0);
  return SortedMode1(result);
}

// --- Assist-mode expansion ---

ExprNode* AssistProductOf(ExprNode* a, ExprNode* b) {
  return CasAssistProduct(CasMakeBinary(kOpProduct, a, b));
}

ExprNode* AssistSumOf(std::vector<ExprNode*>& terms) {
  if (terms.empty()) return CasMakeZero();
  if (terms.size() == 1) return terms[0];
  ExprNode* s = CasNewNode(kOpSum, 0);
  for (ExprNode* t : terms) CasAppendArg(s, t);
  terms.clear();
  return CasAssistSum(s);
}

// a·b multiplied out over the terms of sums on either side (both consumed).
ExprNode* MultiplyOut(ExprNode* a, ExprNode* b) {
  CasDepthGuard guard;
  // The left sum is opened first, then the right one for each of its terms: (a + b)·(c + d) gives
  // a·c + a·d from a and b·c + b·d from b, and the outer call adds the two. The other operand is
  // copied for each term, so the original is freed after the loop.
  if (a->op == kOpSum) {
    std::vector<ExprNode*> terms;
    for (ExprNode* t : CasTakeArgVector(a)) terms.push_back(MultiplyOut(t, CasCopyTree(b)));
    CasFreeTree(a);
    CasFreeTree(b);
    return AssistSumOf(terms);
  }
  if (b->op == kOpSum) {
    std::vector<ExprNode*> terms;
    for (ExprNode* t : CasTakeArgVector(b)) terms.push_back(MultiplyOut(CasCopyTree(a), t));
    CasFreeTree(a);
    CasFreeTree(b);
    return AssistSumOf(terms);
  }
  return AssistProductOf(a, b);
}

// The value of a small non-negative integer exponent, or -1.
int SmallExponent(const ExprNode* e) {
  // The limit itself is still allowed: the comparison gives 1 only for a larger magnitude.
  if (!e || e->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(e)) ||
      BigIntCompareMagnitudeInt(CasLeafBigInt(e), kCasMaxExpandExponent) == 1)
    return -1;
  return BigIntToInt(CasLeafBigInt(e));
}

// Writes out (a + b)^n term by term, with c holding C(n, k). For n = 3 the coefficients are 1, 3,
// 3, 1, and the 1 at either end isn't written as a factor. For n = 0 the single term has no
// factors and becomes 1.
ExprNode* Binomial(const ExprNode* a, const ExprNode* b, int n) {
  std::vector<ExprNode*> terms;
  BigInt* c = BigIntFromInt(1);
  for (int k = 0; k <= n; ++k) {
    ExprNode* term = nullptr;
    auto times = [&](ExprNode* f) { term = term ? AssistProductOf(term, f) : f; };
    if (k > 0 && k < n) times(CasIntegerFromBigIntCopy(c));
    if (n - k > 0) times(CasAssistPowerOf(CasCopyTree(a), CasIntegerFromInt(n - k)));
    if (k > 0) times(CasAssistPowerOf(CasCopyTree(b), CasIntegerFromInt(k)));
    terms.push_back(term ? term : CasMakeOne());
    // C(n, k + 1) = C(n, k)·(n - k)/(k + 1).
    BigInt* rem = nullptr;
    // Multiplying before dividing keeps the division exact: for n = 4, C(4, 1) = 4 gives 4·3/2 = 6
    // with remainder 0.
    c = BigIntDivMod(BigIntMul(c, BigIntFromInt(n - k)), BigIntFromInt(k + 1), &rem);
    BigIntFree(rem);
  }
  BigIntFree(c);
  return AssistSumOf(terms);
}

ExprNode* ExpandPower(ExprNode* p) {
  const int n = SmallExponent(CasGetArg(p, 1));
  const ExprNode* base = CasFirst(p);
  // Symbolic, negative, fractional and too large exponents leave the power as it is.
  if (n < 0) return p;
  if (base->op == kOpSum && base->argc == 2) {
    ExprNode* r = Binomial(CasFirst(base), CasGetArg(base, 1), n);
    CasFreeTree(p);
    return r;
  }
  if (base->op == kOpSum) {
    ExprNode* r = CasMakeOne();
    for (int i = 0; i < n; ++i) r = i == 0 ? CasCopyTree(base) : MultiplyOut(r, CasCopyTree(base));
    CasFreeTree(p);
    return r;
  }
  // A product takes the exponent on each factor: (2·x)^3 is built from 2^3 and x^3.
  if (base->op == kOpProduct) {
    ExprNode* r = CasNewNode(kOpProduct, 0);
    CasForEachArg(base, [&](const ExprNode* f) {
      CasAppendArg(r, CasAssistPowerOf(CasCopyTree(f), CasIntegerFromInt(n)));
    });
    CasFreeTree(p);
    return CasAssistProduct(r);
  }
  return p;
}

ExprNode* ExpandAssistTree(ExprNode* t) {
  if (!t || t->op <= kOpString || t->argc <= 0 || t->op == kOpError) return t;
  CasDepthGuard guard;
  // Logic trees go to their own expansion whole, before the arguments are touched.
  if (CasIsLogicOp(t)) return CasExpandLogic(t);
  // Arguments come first, so a power inside a product is already a sum when MultiplyOut meets it,
  // and x·(y + 1)^2 is multiplied out fully.
  CasMapArgSlots(t, ExpandAssistTree);
  switch (t->op) {
    case kOpProduct: {
      std::vector<ExprNode*> factors = CasTakeArgVector(t);
      CasFreeTree(t);
      ExprNode* r = factors[0];
      for (size_t i = 1; i < factors.size(); ++i) r = MultiplyOut(r, factors[i]);
      return r;
    }
    case kOpPower:
      return ExpandPower(t);
    default:
      return t;
  }
}

}  // namespace

ExprNode* CasReevaluateTree(ExprNode* t) {
  if (!t) return t;
  // Outside Assist mode a built tree is evaluated as any other: its callers
  // in Alg mode expect the simplifying constructors.
  if (!CasGetAssistMode()) return CasEval(t);
  if (t->flags & kNodeEvaluated) {
    t->flags &= static_cast<uint8_t>(~kNodeChanged);
    return t;
  }
  if (t->op <= kOpString || t->argc <= 0) return CasReevaluateNode(t);
  CasDepthGuard guard;
  if (EvaluatesArgumentsFully(t->op)) {
    CasMapArgs(&t, CasEval);
  } else if (t->op == kOpSolve) {
    // Solve's arguments are evaluated in full too, with the reevaluating switch on just for that
    // step; it is back to its former state when the handler runs.
    CasSwitchScope<CasGetReevaluating, CasSetReevaluating> reevaluating(true);
    CasMapArgs(&t, CasEval);
  } else {
    CasMapArgs(&t, CasReevaluateTree);
  }
  // Mapping the arguments may replace t itself by an error node, which is why it is passed by
  // address.
  if (t->op == kOpError) return t;
  return CasReevaluateNode(t);
}

// Works on this node alone and expects its arguments to be finished, as CasReevaluateTree leaves
// them.
ExprNode* CasReevaluateNode(ExprNode* n) {
  if (!n) return n;
  n->flags &= static_cast<uint8_t>(~kNodeChanged);
  if (n->flags & kNodeEvaluated) return n;
  if (n->op == kOpName && CasReevalNamesSwitch() && CasRecallVariableValue(&n)) return n;
  switch (n->op) {
    case kOpName:
    case kOpList:
      n->flags &= static_cast<uint8_t>(~kNodeNumeric);
      return n;
    case kOpFraction:
    case kOpComplex:
      n->flags |= kNodeNumeric;
      return n;
    case kOpInteger:
    case kOpDecimal:
    case kOpString:
    case kOpPi:
    case kOpE:
    case kOpError:
    case kOpCall:
      return n;
    case kOpProduct:
      return CasAssistProduct(n);
    case kOpSum:
      return CasAssistSum(n);
    case kOpPower:
      return CasAssistPower(n, false);
    case kOpAbs:
    case kOp123:
    case kOpPercentSign:
      return CasAssistUnaryPrepare(n);
    case 18:  // exp
      return CasAssistExp(n);
    case kOpNegate:
      return CasAssistNegate(n);
    case kOpSubtract:
      return AssistSubtract(n);
    case kOpDivide:
      return CasAssistDivide(n);
    case kOpSqrt:
      return CasAssistSqrt(n);
    case kOpSubstitution:
      return CasSubstituteNode(n);
    case kOpApprox: {
      // Approximation is the one case here that turns the approx tree switch on; the other
      // commands that touch it set it to 0.
      CasSetApproxTreeSwitch(1);
      return SortedMode1(CasApprox(CasEvalDispatch(n)));
    }
    case kOpExpand:
      return CasExpandAssist(n);
    case kOpTCollect:
    case kOpTExpand:
    case kOpExpToTrig:
    case kOpTrigToExp:
      return AfterCheckedArgument(n);
    case kOpArrange:
    case kOpTrn:
    case kOpAugment:
    case kOpListToMat:
    case kOpDiag:
      CasSetApproxTreeSwitch(0);
      return SortedMode1(CasEvalDispatch(n));
    case kOpSimplify:
      return SimplifyInAssist(n);
    case kOpAnd:
    case kOpOr:
    case kOpNot:
    case kOpXor:
      n->flags &= static_cast<uint8_t>(~kNodeNumeric);
      return CasAssistLogic(n);
    case kOpMatrix:
    case kOpAns:
    case kOpExchange:
    case kOpGetLeft:
    case kOpGetRight:
    case kOpEqual:
    case kOpLess:
    case kOpGreater:
    case kOpLessEqual:
    case kOpGreaterEqual:
    case kOpNotEqual:
    case kOpWith:
    case kOpHeldValue:
    case kOpHold:
    case kOpHeldProduct:
    case kOpInvert:
    case kOpScopeEnter:
    case kOpScopeExit:
    case kOpAbsExpand:
    case kOpAndConnect:
    case kOpReplace:
      return CasEvalDispatch(n);
    case kOpFill:
    case kOpMatToList:
    case kOpSwap:
    case kOpRotate:
    case kOpShift:
    case kOpSubMat:
    case kOpSubList:
      // The first argument keeps its re-evaluated form, while the later ones get a full evaluation
      // before the handler sees them.
      return CasEvalDispatch(CasEvalArgsAfterFirst(n));
    case kOpPiecewise:
    case kOpInsert:
      // Here the split is reversed: the first argument is evaluated in full and the later ones
      // stay as re-evaluated.
      return CasEvalDispatch(CasEvalFirstArg(n));
    default:
      break;
  }
  // The functions from ln to the factorial are taken by their op range, once the switch has dealt
  // with the ops that have a case of their own.
  if (n->op >= kOpLn && n->op <= kOpFactorial) return FunctionRule(n);
  CasSetApproxTreeSwitch(0);
  return SortedMode1(CasEval(n));
}

ExprNode* CasSubstituteEquations(ExprNode* t, ExprNode* equations) {
  std::vector<ExprNode*> list;
  // The entries are borrowed from equations, so that tree must stay alive until the loop ends and
  // be freed on each way out.
  if (equations && equations->op == kOpList) list = CasArgVector(equations);
  else if (equations) list.push_back(equations);
  // Equations apply one after the other, each to the result so far: x with x = y and then y = 2
  // ends as 2.
  for (const ExprNode* eq : list) {
    if (!t || t->op == kOpError) break;
    if (eq->op != kOpEqual || eq->argc != 2) {
      CasFreeTree(equations);
      return CasFailWithError(t, kCasWrongType);
    }
    const ExprNode* lhs = CasFirst(eq);
    const ExprNode* rhs = CasGetArg(eq, 1);
    // A kOpConstN on the left takes just an integer, a kOpConst any value free of names.
    if ((lhs->op == kOpConstN && rhs->op != kOpInteger) ||
        (lhs->op == kOpConst && CasFindNode(rhs, [](const ExprNode* x) { return x->op == kOpName; }))) {
      CasFreeTree(equations);
      return CasFailWithError(t, kCasWrongType);
    }
    if (CasGetAssistMode()) {
      // The tree is worked over again only when CasSubstitute reports true.
      if (CasSubstitute(&t, lhs, rhs, false)) t = CasReevaluateTree(t);
    } else {
      t = CasSubstituteAndReeval(t, lhs, rhs);
    }
  }
  CasFreeTree(equations);
  return t;
}

ExprNode* CasSubstituteNode(ExprNode* n) {
  if (!n || n->op != kOpSubstitution || n->argc < 2) return CasFailWithError(n, kCasArgCount);
  if (CasCheckPropagatedArgs(&n)) return n;
  ExprNode* expression = CasPopFirstArg(n);
  ExprNode* equations = nullptr;
  // Equations come either as one list or as separate arguments. In the second case the node, with
  // its expression popped, is turned into the list itself; its old flags described the
  // substitution and are cleared.
  if (n->argc == 1 && CasFirst(n)->op == kOpList) {
    equations = CasTakeFirstArg(n);
  } else {
    n->op = kOpList;
    n->flags = 0;
    equations = n;
  }
  return CasSubstituteEquations(expression, equations);
}

ExprNode* CasExpandAssist(ExprNode* n) {
  if (!n || n->op != kOpExpand || n->argc != 1 || CasInAppEval()) return CasEvalDispatch(n);
  ExprNode* a = CasFirst(n);
  if (CasPropagateArgError(&n)) return n;
  if (a->op == kOpList || CasIsRelation(a)) {
    ExprNode* x = CasTakeFirstArg(n);
    // Each element gets an expand node of its own, so lists within lists and the sides of
    // relations come back through this function.
    CasMapArgSlots(x, [](ExprNode* e) { return CasExpandAssist(CasMakeUnary(kOpExpand, e)); });
    return x;
  }
  if (CasContainsOp(a, kOpMatrix)) {
    int rows = 0, columns = 0;
    // A matrix expression that passes the dimension check is evaluated in full before it is
    // expanded; otherwise it is expanded as it stands.
    if (CasCheckDimensions(a, &rows, &columns)) CasSetArgAt(n, 0, CasEval(CasFirst(n)));
  }
  return ExpandAssistTree(CasTakeFirstArg(n));
}
