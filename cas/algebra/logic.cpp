// Logic operations. Each operand is first judged and brought to the form the
// normalisers work on; then the truth-value identities decide what they can,
// and the rest goes to the normalisers of condition_normal.cpp.
#include "cas/algebra/logic.h"

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/logic_internal.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/simplify.h"
#include "cas/algebra/solve.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"

using namespace cas_logic;

namespace cas_logic {

// The flag marks the node as evaluated already. CasJudgeValue clears that flag on the node it is
// given, so there a built condition does go through CasEval again.
ExprNode* Built(int op, ExprNode* a, ExprNode* b) {
  ExprNode* n = CasMakeBinary(op, a, b);
  n->flags |= kNodeEvaluated;
  return n;
}

ExprNode* BuiltNot(ExprNode* a) {
  ExprNode* n = CasMakeUnary(kOpNot, a);
  n->flags |= kNodeEvaluated;
  return n;
}

// A chain such as 1 < x < 5 is an inequality with another inequality as an operand, on either
// side.
bool IsChain(const ExprNode* t) {
  return t && CasIsInequalityOp(t->op) && t->argc == 2 &&
         (CasIsInequalityOp(CasGetArg(t, 0)->op) || CasIsInequalityOp(CasGetArg(t, 1)->op));
}

void FreeAll(std::vector<ExprNode*>& v) {
  for (ExprNode* t : v) CasFreeTree(t);
  v.clear();
}

}  // namespace cas_logic

// Truth values exist in two forms, as a node of their own and as an error node with a verdict
// code. Code that tests for kOpError must therefore ask for true and false first.
bool CasIsTrueValue(const ExprNode* t) { return t && (t->op == kOpTrue || CasIsErrorCode(t, kCasTrue)); }
bool CasIsFalseValue(const ExprNode* t) { return t && (t->op == kOpFalse || CasIsErrorCode(t, kCasFalse)); }
ExprNode* CasTrueVerdict() { return CasMakeError(kCasTrue); }
ExprNode* CasFalseVerdictNode() { return CasMakeError(kCasFalse); }

// --- Chains and normal forms inside a condition ---

ExprNode* CasSplitChainedInequality(ExprNode* c) {
  CasDepthGuard guard;
  if (!c || c->op <= kOpString || c->argc <= 0) return c;
  if (IsChain(c)) {
    const int op = c->op;
    ExprNode* left = CasPopFirstArg(c);
    ExprNode* right = CasPopFirstArg(c);
    CasFreeTree(c);
    if (CasIsInequalityOp(left->op) && left->argc == 2) {
      // For (1 < x) < 5, the middle operand x is copied to form x < 5, and the result is 1 < x and
      // x < 5. Both halves are split again, since either may still be a chain.
      ExprNode* outer = CasMakeBinary(op, CasCopyTree(CasGetArg(left, 1)), right);
      outer->flags |= kNodeEvaluated;
      return Built(kOpAnd, CasSplitChainedInequality(left), CasSplitChainedInequality(outer));
    }
    // The mirrored shape 1 < (x < 5) takes the middle operand from the left end of the right-hand
    // inequality.
    ExprNode* outer = CasMakeBinary(op, left, CasCopyTree(CasGetArg(right, 0)));
    outer->flags |= kNodeEvaluated;
    return Built(kOpAnd, CasSplitChainedInequality(outer), CasSplitChainedInequality(right));
  }
  if (c->op == kOpAnd || c->op == kOpOr || c->op == kOpXor || c->op == kOpNot) {
    CasForEachArgSlot(c, [](CasRef& slot) {
      ExprNode* arg = CasPtr<ExprNode>(slot);
      // The call takes over the argument and may free it, so the slot is emptied first and the
      // parent does not point at a dead tree meanwhile.
      slot = 0;
      slot = CasRefOf(CasSplitChainedInequality(arg));
    });
  }
  return c;
}

ExprNode* CasNormalizeRelations(ExprNode* c) {
  CasDepthGuard guard;
  if (!c || c->op <= kOpString || c->argc <= 0) return c;
  // Chains are left out because their operands are conditions, not values; CasPrepareCondition
  // splits them before calling this.
  if (IsRelationNode(c) && !IsChain(c)) return CasRelationNormalForm(c);
  if (c->op == kOpAnd || c->op == kOpOr || c->op == kOpXor || c->op == kOpNot) {
    CasForEachArgSlot(c, [](CasRef& slot) {
      ExprNode* arg = CasPtr<ExprNode>(slot);
      slot = 0;
      slot = CasRefOf(CasNormalizeRelations(arg));
    });
  }
  return c;
}

// --- Judge ---

namespace {

bool HoldsArbitraryConstant(const ExprNode* t) { return CasContainsOp2(t, kOpConst, kOpConstN); }

// A decimal difference that is merely near zero counts as zero, so rounding noise does not turn an
// equality into a false one.
bool IsNegligible(const ExprNode* d) {
  return CasIsZero(d) || (d->op == kOpDecimal && CasBcdNearZero(CasLeafDecimal(d)));
}

ExprNode* TruthOf(bool value) { return value ? CasTrueVerdict() : CasFalseVerdictNode(); }

// The names of t in order, each once; "x" when there is none.
std::vector<ExprNode*> NamesOf(const ExprNode* t, bool kernels) {
  std::vector<ExprNode*> names;
  ExprNode* list = kernels ? CasKernelsInOrder(t) : nullptr;
  if (list) {
    for (ExprNode* k : CasArgVector(list))
      if (k->op == kOpName) names.push_back(CasCopyTree(k));
    CasFreeTree(list);
  } else {
    // The search serves as a plain walk: the callback returns false throughout, so the whole tree
    // is visited. The copies belong to the caller, which releases them with FreeAll.
    CasFindNode(t, [&](const ExprNode* n) {
      if (n->op == kOpName) {
        bool seen = false;
        for (ExprNode* m : names) seen = seen || CasTreesEqual(m, n);
        if (!seen) names.push_back(CasCopyTree(n));
      }
      return false;
    });
  }
  // The fallback name gives the solver a variable even for a relation without names.
  if (names.empty()) names.push_back(CasNameX());
  return names;
}

// Step 5 of judge: the condition under which the relation holds, by solving.
ExprNode* JudgeBySolving(ExprNode* relation) {
  std::vector<ExprNode*> names;
  if (IsRelationNode(relation)) {
    ExprNode* d = CasSub(CasCopyTree(CasGetArg(relation, 0)), CasCopyTree(CasGetArg(relation, 1)));
    names = NamesOf(d, false);
    CasFreeTree(d);
  } else {
    names = NamesOf(relation, true);
  }
  const bool notEqual = relation->op == kOpNotEqual;
  ExprNode* result = nullptr;
  // Names are tried in turn until one gives a result. An answer that holds for every value of the
  // name says nothing, so the next name is tried, and if none restricts the relation it is true.
  for (ExprNode* v : names) {
    if (result) break;
    ExprNode* answer = nullptr;
    const int code = CasGuarded([&] {
      // No numeric retries: judge wants what solving decides, not a search.
      ExprNode* node = CasNewNode(66, 0);  // solve
      CasAppendArg(node, CasCopyTree(relation));
      CasAppendArg(node, CasCopyTree(v));
      int unsolved = 0;
      // Deciding spends no arbitrary constants of the answer around it.
      const int counter = CasGetConstantCounter();
      answer = CasSolveCommand(node, &unsolved);
      CasSetConstantCounter(counter);
    });
    // Break and stop must reach the outer catch level, so the trees held here are freed first and
    // the code is thrown again. Other codes become an error answer.
    if (code == kCasBreak || code == kCasStop) {
      FreeAll(names);
      CasFreeTree(relation);
      CasThrow(code);
      return CasMakeError(code);  // only with no catch level open
    }
    if (code) answer = CasMakeError(code);
    if (!answer) continue;
    if (answer->op == kOpList && CasContainsOp(answer, kOpConstN)) {
      // Intervals repeated over an integer constant say no more than the
      // relation itself: sin(x) > 0 stays as written.
      CasFreeTree(answer);
      answer = CasNewNode(kOpList, 0);
      CasAppendArg(answer, CasCopyTree(relation));
    }
    auto single = [&]() -> const ExprNode* { return answer->op == kOpList && answer->argc == 1 ? CasFirst(answer) : nullptr; };
    const ExprNode* only = single();
    // An answer v = v means that each value of v is a solution.
    if ((only && only->op == kOpEqual && CasTreesEqual(CasGetArg(only, 0), v) && CasTreesEqual(CasGetArg(only, 1), v)) ||
        CasIsErrorCode(answer, kCasIdentity) || CasIsErrorCode(answer, kCasTrue) || answer->op == kOpTrue) {
      CasFreeTree(answer);
      continue;
    }
    // A member unequal to itself can hold for no value, so the relation is false.
    if (only && only->op == kOpNotEqual && CasTreesEqual(CasGetArg(only, 0), CasGetArg(only, 1))) {
      CasFreeTree(answer);
      result = CasFalseVerdictNode();
    } else if (CasIsFalseValue(answer) || CasIsErrorCode(answer, kCasNoSolution)) {
      CasFreeTree(answer);
      result = CasFalseVerdictNode();
    } else if (CasIsErrorCode(answer, kCasBreak)) {
      // Break as an answer is kept as it is; the errors left for the next branch are reported as
      // undefined.
      result = answer;
    } else if (answer->op == kOpError) {
      CasFreeTree(answer);
      result = CasMakeError(kCasUndefined);
    } else if (answer->op == kOpList && answer->argc >= 2) {
      std::vector<ExprNode*> parts = CasTakeArgVector(answer);
      CasFreeTree(answer);
      ExprNode* joined = parts[0];
      // Solutions of an equation are alternatives and are joined with or, but x ≠ 1 and x ≠ 2 have
      // to hold together, so a ≠ relation joins with and. Three parts nest to the left.
      for (size_t i = 1; i < parts.size(); ++i) joined = Built(notEqual ? kOpAnd : kOpOr, joined, parts[i]);
      result = joined;
    } else {
      // A list with one member stays a list here; CasPrepareCondition unwraps it.
      result = answer;
    }
  }
  FreeAll(names);
  CasFreeTree(relation);
  return result ? result : CasTrueVerdict();
}

ExprNode* JudgeRelation(ExprNode* r) {
  const ExprNode* l = CasGetArg(r, 0);
  const ExprNode* rt = CasGetArg(r, 1);
  const int op = r->op;
  // Equal sides that hold an arbitrary constant are decided by the operator alone, without forming
  // the difference.
  if (HoldsArbitraryConstant(r) && CasTreesEqual(l, rt)) {
    const bool truth = op == kOpEqual || op == kOpLessEqual || op == kOpGreaterEqual;
    CasFreeTree(r);
    return TruthOf(truth);
  }
  // Everything below is read from the difference l − rt. Both sides are borrowed from r, so r may
  // be freed only after their last use.
  ExprNode* d = CasEvalAndExpand(CasSub(CasCopyTree(l), CasCopyTree(rt)));
  if (!(CasIsExactValue(l) && CasIsExactValue(rt)) && !CasIsExactValue(d)) {
    CasFreeTree(d);
    d = CasApprox(CasSimplifyCore(CasSub(CasCopyTree(l), CasCopyTree(rt))));
  }
  // A difference with an error or an unsigned infinity in it has no usable sign, so the relation
  // is undefined, even if both sides look the same.
  if (!d || CasContainsOp(d, kOpError) || CasFindNode(d, [](const ExprNode* n) { return CasIsUnsignedInfinity(n); })) {
    CasFreeTree(d);
    CasFreeTree(r);
    return CasMakeError(kCasUndefined);
  }
  const bool numeric = (d->flags & kNodeNumeric) != 0;
  const bool zero = CasTreesEqual(l, rt) || IsNegligible(d);
  ExprNode* decided = nullptr;
  // Equality is settled before the test for non-real parts, because complex numbers can be
  // compared for equality but have no order.
  if (op == kOpEqual || op == kOpNotEqual) {
    const bool holds = op == kOpEqual;
    if (zero) decided = TruthOf(holds);
    else if (numeric) decided = TruthOf(!holds);
  } else if (CasHasNonRealPart(r)) {
    decided = CasMakeError(kCasUndefined);
  } else if (zero) {
    decided = TruthOf(op == kOpLessEqual || op == kOpGreaterEqual);
  } else {
    // Sign 1 means l is greater and 2 means it is smaller: for 3 > 5 the difference is −2, the
    // sign is 2, and the verdict is false. Any other answer leaves the relation to the solver.
    const int s = CasSignOf(d);
    if (s == 1) decided = TruthOf(op == kOpGreater || op == kOpGreaterEqual);
    else if (s == 2) decided = TruthOf(op == kOpLess || op == kOpLessEqual);
  }
  CasFreeTree(d);
  if (decided) {
    CasFreeTree(r);
    return decided;
  }
  return JudgeBySolving(r);
}

ExprNode* JudgeValue(ExprNode* v) {
  if (CasIsLogicOp(v)) return v;
  // Verdicts are error nodes too, so they and the solver's identity and no-solution codes are
  // translated before other errors are passed through.
  if (CasIsTrueValue(v) || CasIsErrorCode(v, kCasIdentity)) return CasFreeTree(v), CasTrueVerdict();
  if (CasIsFalseValue(v) || CasIsErrorCode(v, kCasNoSolution)) return CasFreeTree(v), CasFalseVerdictNode();
  if (v->op == kOpError) return v;
  if (CasHasNonRealPart(v)) return CasErrorFree1(v, kCasDomain);
  // An expression that is not numeric has no truth value yet and stays as it is.
  if (!(v->flags & kNodeNumeric)) return v;
  ExprNode* value = CasIsExactValue(v) ? CasEvalAndExpand(v) : CasApprox(v);
  ExprNode* result;
  // Numbers are read as truth values: zero is false, a number of known sign is true, and one whose
  // sign cannot be told is undefined.
  if (IsNegligible(value)) result = CasFalseVerdictNode();
  else if (const int s = CasSignOf(value); s == 1 || s == 2) result = CasTrueVerdict();
  else result = CasMakeError(kCasUndefined);
  CasFreeTree(value);
  return result;
}

}  // namespace

ExprNode* CasJudgeValue(ExprNode* e) {
  CasDepthGuard guard;
  if (!e) return CasMakeError(kCasUndefined);
  // Clearing the flag makes CasEval work on the top node even when an earlier step marked it as
  // finished.
  e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  e = CasEval(e);
  if (CasIsErrorCode(e, kCasSyntax) || CasContainsOp(e, kOpString)) return CasErrorFree1(e, kCasWrongType);
  if (IsRelationNode(e) && !IsChain(e)) return JudgeRelation(e);
  if (CasIsLogicOp(e) || IsChain(e)) return e;
  // The switch covers plain values only; relations were judged above under the caller's own
  // setting.
  CasSwitchScope<CasGetAssistMode, CasSetAssistMode> assistOff(0);
  return JudgeValue(e);
}

ExprNode* CasJudge(ExprNode* node) {
  if (!node || node->argc != 1) return node;
  ExprNode* v = CasJudgeValue(CasTakeFirstArg(node));
  // True and false are error nodes as well, so this line returns verdicts and real errors alike. A
  // condition that stays open, such as x > 2, ends as undefined.
  if (v->op == kOpError) return v;
  CasFreeTree(v);
  return CasMakeError(kCasUndefined);
}

// --- Negation and operand preparation ---

ExprNode* CasNegateCondition(ExprNode* c) {
  CasDepthGuard guard;
  if (!c) return c;
  if (IsRelationNode(c)) {
    c->op = static_cast<uint8_t>(CasNegateOp(c->op));
    c->flags |= kNodeEvaluated;
    return c;
  }
  if ((c->op == kOpAnd || c->op == kOpOr) && c->argc == 2) {
    const int other = c->op == kOpAnd ? kOpOr : kOpAnd;
    ExprNode* a = CasPopFirstArg(c);
    ExprNode* b = CasPopFirstArg(c);
    CasFreeTree(c);
    // De Morgan: not (a and b) becomes (not a) or (not b), and the other way round, so the
    // negation moves inwards until it meets relations it can flip.
    return Built(other, CasNegateCondition(a), CasNegateCondition(b));
  }
  if (IsNot(c)) return CasTakeFirstArg(c);
  if (IsOp(c, kOpXor, 2)) {
    ExprNode* a = CasPopFirstArg(c);
    ExprNode* b = CasPopFirstArg(c);
    CasFreeTree(c);
    // Negating one side of an xor negates the whole. When only b is a negation, dropping its not
    // does that without adding a new one: not (a xor not b) is a xor b.
    if (!IsNot(a) && IsNot(b)) return Built(kOpXor, a, CasTakeFirstArg(b));
    return Built(kOpXor, CasNegateCondition(a), b);
  }
  // The verdicts have to be swapped before the kOpError test below, which would otherwise return
  // them unnegated.
  if (CasIsFalseValue(c)) return CasFreeTree(c), CasTrueVerdict();
  if (CasIsTrueValue(c)) return CasFreeTree(c), CasFalseVerdictNode();
  if (CasIsErrorCode(c, kCasUndefined)) return BuiltNot(c);
  if (c->op == kOpError) return c;
  return BuiltNot(c);
}

ExprNode* CasPrepareCondition(ExprNode* c) {
  CasDepthGuard guard;
  // Judging works on a copy because some branches go back to the original. Each branch frees one
  // of the two trees and keeps the other.
  ExprNode* judged = CasJudgeValue(CasCopyTree(c));
  ExprNode* used;
  // A condition with arbitrary constants keeps its written form, whatever the judgement was.
  if (HoldsArbitraryConstant(c)) {
    CasFreeTree(judged);
    used = c;
  } else if (judged->op == kOpList && judged->argc == 1) {
    CasFreeTree(c);
    used = CasTakeFirstArg(judged);
  } else if (judged->op == kOpList) {
    CasFreeTree(judged);
    used = c;
  } else {
    CasFreeTree(c);
    used = judged;
  }
  // Splitting comes first because CasNormalizeRelations skips chains; in the other order their
  // parts would stay unnormalised.
  return CasNormalizeRelations(CasSplitChainedInequality(used));
}

namespace {

// The range test relies on the inequality codes lying next to each other, from kOpLess to
// kOpGreaterEqual.
bool IsInequalityNode(const ExprNode* n) { return n->op >= kOpLess && n->op <= kOpGreaterEqual && n->argc == 2; }
bool PointsUp(int op) { return op == kOpLess || op == kOpLessEqual; }

// x R1 y and y R2 z with R1 and R2 both pointing up or both down.
bool IsChainedAnd(const ExprNode* n) {
  if (!IsOp(n, kOpAnd, 2)) return false;
  const ExprNode* a = CasGetArg(n, 0);
  const ExprNode* b = CasGetArg(n, 1);
  return IsInequalityNode(a) && IsInequalityNode(b) && PointsUp(a->op) == PointsUp(b->op) &&
         CasTreesEqual(CasGetArg(a, 1), CasGetArg(b, 0));
}

}  // namespace

bool CasRecheckChainedAnd(ExprNode* t) {
  CasDepthGuard guard;
  if (!t || t->op < kOpAnd || t->op > kOpXor) return false;
  bool flagged = false;
  // 1 < x and x < 5 matches, since x ends the first relation and starts the second. The mark tells
  // CasPrepareLogicOperands that the operand needs another evaluation.
  if (IsChainedAnd(t)) {
    t->flags |= kNodeChanged;
    flagged = true;
  }
  // The |= evaluates the call for each argument even when flagged is already set, so all chained
  // parts below get their mark.
  CasForEachArgSlot(t, [&](CasRef& slot) { flagged |= CasRecheckChainedAnd(CasPtr<ExprNode>(slot)); });
  return flagged;
}

ExprNode* CasPrepareLogicOperands(ExprNode* operand) {
  if (!CasRecheckChainedAnd(operand)) return operand;
  return CasReevalMarkedChecked(operand);
}

// --- The operations ---

namespace {

// The truth rules' first step: an error that is no verdict is the result.
ExprNode* PassingError(ExprNode*& a, ExprNode*& b) {
  // When both operands are errors, the first one wins and the second is freed.
  if (IsPassingError(a)) return CasFreeTree(b), a;
  if (IsPassingError(b)) return CasFreeTree(a), b;
  return nullptr;
}

bool NegationOf(const ExprNode* n, const ExprNode* x) { return IsNot(n) && CasConditionsEquivalent(CasFirst(n), x); }

ExprNode* AndPrepared(ExprNode* a, ExprNode* b, bool keep) {
  if (ExprNode* e = PassingError(a, b)) return e;
  // Errors were taken out before this line, so an error beside false gives the error, not false.
  if (CasIsFalseValue(a) || CasIsFalseValue(b)) return CasFreeTree(a), CasFreeTree(b), CasFalseVerdictNode();
  if (CasIsTrueValue(a)) return CasFreeTree(a), b;
  if (CasIsTrueValue(b) || CasConditionsEquivalent(a, b)) return CasFreeTree(b), a;
  return NormaliseAndOr(kOpAnd, a, b, keep);
}

ExprNode* OrPrepared(ExprNode* a, ExprNode* b, bool keep) {
  if (ExprNode* e = PassingError(a, b)) return e;
  if (CasIsTrueValue(a) || CasIsTrueValue(b)) return CasFreeTree(a), CasFreeTree(b), CasTrueVerdict();
  if (CasIsFalseValue(a)) return CasFreeTree(a), b;
  if (CasIsFalseValue(b) || CasConditionsEquivalent(a, b)) return CasFreeTree(b), a;
  // A condition or its own negation covers all cases, so the result is true without normalising.
  if (NegationOf(a, b) || NegationOf(b, a)) return CasFreeTree(a), CasFreeTree(b), CasTrueVerdict();
  return NormaliseAndOr(kOpOr, a, b, keep);
}

}  // namespace

ExprNode* CasLogicNot(ExprNode* c) {
  // A double negation is taken off as written, and the inner condition is returned without being
  // judged.
  if (IsNot(c) && IsNot(CasFirst(c))) return CasTakeFirstArg(CasTakeFirstArg(c));
  return CasNegateCondition(CasPrepareCondition(c));
}

ExprNode* CasLogicAnd(ExprNode* a, ExprNode* b) {
  a = CasPrepareCondition(a);
  b = CasPrepareCondition(b);
  return AndPrepared(a, b, false);
}

ExprNode* CasLogicOr(ExprNode* a, ExprNode* b) {
  a = CasPrepareCondition(a);
  b = CasPrepareCondition(b);
  return OrPrepared(a, b, false);
}

ExprNode* CasLogicNand(ExprNode* a, ExprNode* b) { return CasNegateCondition(CasLogicAnd(a, b)); }

ExprNode* CasLogicXor(ExprNode* a, ExprNode* b) {
  a = CasPrepareCondition(a);
  b = CasPrepareCondition(b);
  if (ExprNode* e = PassingError(a, b)) return e;
  // True xor b is the negation of b, while false leaves the other operand unchanged.
  if (CasIsTrueValue(a)) return CasFreeTree(a), CasNegateCondition(b);
  if (CasIsTrueValue(b)) return CasFreeTree(b), CasNegateCondition(a);
  if (CasIsFalseValue(a)) return CasFreeTree(a), b;
  if (CasIsFalseValue(b)) return CasFreeTree(b), a;
  if (CasConditionsEquivalent(a, b)) return CasFreeTree(a), CasFreeTree(b), CasFalseVerdictNode();
  if (NegationOf(a, b) || NegationOf(b, a)) return CasFreeTree(a), CasFreeTree(b), CasTrueVerdict();
  return NormaliseXor(a, b);
}

ExprNode* CasSolutionAnd(ExprNode* a, ExprNode* b) {
  // Solution conditions are only oriented, not judged again, so joining them does not start
  // another solve.
  return AndPrepared(CasOrientRelation(a), CasOrientRelation(b), false);
}

ExprNode* CasSolutionOr(ExprNode* a, ExprNode* b) {
  // This is the one caller that passes keep as true on to the normaliser.
  return OrPrepared(CasOrientRelation(a), CasOrientRelation(b), true);
}

namespace {

// Only a damaged stored expression leaves an argument slot empty; it is refused before it is read.
bool ArgMissing(const ExprNode* node) {
  // The first argument is stored apart from the others, which hang in a chain of cells, so it
  // needs its own test.
  if (node->argc >= 1 && !CasFirst(node)) return true;
  for (const ExprCell* c = node->argc >= 2 ? CasRest(node) : nullptr; c; c = CasCellNext(c))
    if (!CasCellArg(c)) return true;
  return false;
}

}  // namespace

ExprNode* CasLogic(ExprNode* node) {
  if (!node || node->op < kOpAnd || node->op > kOpXor) return node;
  if (CasFindNode(node, [](const ExprNode* n) { return n->op == kOpString || n->op == kOpMatrix; }))
    return CasFailWithError(node, kCasWrongType);
  if (ArgMissing(node)) return CasFailWithError(node, kCasInternal);
  if (node->argc == 1 && node->op == kOpNot) {
    if (CasFirst(node)->op == kOpList) return CasMapOverList(node);
    return CasLogicNot(CasPrepareLogicOperands(CasTakeFirstArg(node)));
  }
  if (node->argc != 2) return CasFailWithError(node, kCasSyntax);
  // Operands are prepared before the list test, because evaluating one again may change what kind
  // of node it is.
  CasForEachArgSlot(node, [](CasRef& slot) { slot = CasRefOf(CasPrepareLogicOperands(CasPtr<ExprNode>(slot))); });
  // A list on either side is handled member by member, so the cases below see single conditions.
  if (CasGetArg(node, 0)->op == kOpList || CasGetArg(node, 1)->op == kOpList) return CasMapBinary(node, kOpList);
  const int op = node->op;
  ExprNode *a, *b;
  CasSplitBinary(node, &a, &b);
  switch (op) {
    case kOpAnd: return CasLogicAnd(a, b);
    case kOpOr: return CasLogicOr(a, b);
    // A not node with two operands stands for nand; the form with one operand was handled above.
    case kOpNot: return CasLogicNand(a, b);
    default: return CasLogicXor(a, b);
  }
}
