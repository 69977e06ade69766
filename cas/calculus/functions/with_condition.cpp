// The condition operator "|".
#include "cas/calculus/functions/with_condition.h"

#include <vector>

#include "cas/algebra/logic.h"
#include "cas/calculus/functions/with_assume.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"

namespace {

constexpr int kOpPiecewise = 206;

// Shared flag in the global settings: CasWith clears it, substitutions and rewrites set it, and
// CasWith reads it at the end to decide whether the result needs another evaluation.
uint8_t& Changed() { return g_cas.settings.withChanged; }

// Relies on the op codes from kOpEqual to kOpGreaterEqual being consecutive; kOpNotEqual is tested
// by itself.
bool IsRelationOp(int op) { return (op >= kOpEqual && op <= kOpGreaterEqual) || op == kOpNotEqual; }
bool IsRelationNode(const ExprNode* t) { return t && IsRelationOp(t->op) && t->argc == 2; }
bool IsNameLike(const ExprNode* t) {
  return t && (t->op == kOpName || t->op == kOpConst || t->op == kOpConstN);
}

// While solve, fMin or fMax evaluate their arguments, with-nodes are kept for them.
bool KeepForCommand() { return CasInSecondSolveContext(); }

bool Holds(const ExprNode* t, const ExprNode* s) { return CasContainsTree(s, t); }

bool IsFalseOutcome(const ExprNode* t) {
  return CasIsErrorCode(t, kCasFalse) || CasIsErrorCode(t, kCasNoSolution) || (t && t->op == kOpFalse);
}

// A name bound by an equation: substituted throughout e when no enclosing command uses it.
void SubstituteFreeName(ExprNode** e, const ExprNode* eq) {
  const ExprNode* name = CasGetArg(eq, 0);
  if (!name || name->op != kOpName || !CasVarNameFree(name)) return;
  if (CasSubstitute(e, name, CasGetArg(eq, 1), false)) {
    Changed() = 1;
    // The tree has new parts, so its evaluated marks no longer hold.
    CasClearEvaluated(*e);
  }
}

// x > c (c ≥ 0) and x ≥ c (c > 0) flag x positive; x < c (c ≤ 0) and x ≤ c (c < 0) negative.
void FlagSign(ExprNode* e, const ExprNode* c) {
  // With the sign codes 1 positive, 2 negative and 0 zero, x > 0 flags x positive, while x ≥ 0
  // flags nothing because x may be 0, and x > −1 leaves both signs open.
  const ExprNode* name = CasGetArg(c, 0);
  ExprNode* bound = CasCopyTree(CasGetArg(c, 1));
  const int sign = CasSignOf(bound);
  CasFreeTree(bound);
  const bool nonNegative = sign == 1 || sign == 0;
  const bool nonPositive = sign == 2 || sign == 0;
  if ((c->op == kOpGreater && nonNegative) || (c->op == kOpGreaterEqual && sign == 1))
    CasMarkNamePositive(e, name, true);
  else if ((c->op == kOpLess && nonPositive) || (c->op == kOpLessEqual && sign == 2))
    CasMarkNameNegative(e, name, true);
}

// Passes copies of c, because both targets consume their condition and CasWith applies the same
// list again in later rounds.
ExprNode* ApplyOne(ExprNode* e, const ExprNode* c) {
  if (c->op == kOpEqual) return CasWithSubstitute(e, CasCopyTree(c));
  return CasWithAssume(e, CasCopyTree(c));
}

}  // namespace

void CasCollectConditions(ExprNode* c, ExprNode* list) {
  if (!c) return;
  if (c->op == kOpList || c->op == kOpAnd) {
    for (ExprNode* part : CasTakeArgVector(c)) CasCollectConditions(part, list);
    CasFreeTree(c);
    return;
  }
  if (CasIsInequalityOp(c->op) && c->argc == 2) {
    const ExprNode* l = CasGetArg(c, 0);
    const ExprNode* r = CasGetArg(c, 1);
    const bool nameRight = r->op == kOpName || r->op == kOpCall;
    const bool nameLeft = l->op == kOpName || l->op == kOpCall;
    // 3 < x becomes x > 3, while a < b between two names stays as it is. FlagSign and
    // CasWithAssume look for the name on the left.
    if (nameRight && !nameLeft) c = CasMirrorRelation(c);
  }
  CasAppendArg(list, c);
}

// Edits a copy of the expression and puts it back as the first operand. The condition stays in the
// node, so CasWith still applies it afterwards.
ExprNode* CasWithPrepare(ExprNode* node) {
  if (!node || node->op != kOpWith || node->argc != 2) return node;
  ExprNode* e = CasCopyTree(CasGetArg(node, 0));
  const ExprNode* c = CasGetArg(node, 1);
  if (!CasIsInequalityOp(c->op) && c->op != kOpList && c->op != kOpAnd) {
    if (c->op == kOpEqual && c->argc == 2) {
      if (CasGetArg(c, 0)->op == kOpName && CasVarNameFree(CasGetArg(c, 0))) {
        SubstituteFreeName(&e, c);
      } else if (CasIsAppCall() && CasContainsOp(e, kOpPiecewise)) {
        CasReplaceTree(&e, CasGetArg(c, 0), CasGetArg(c, 1));
      }
    }
    CasSetArgAt(node, 0, e);
    return node;
  }
  // A lone inequality takes this path too, as a list of one.
  ExprNode* simple = CasNewNode(kOpList, 0);
  CasCollectConditions(CasCopyTree(c), simple);
  std::vector<const ExprNode*> flagged;
  CasForEachArg(simple, [&](const ExprNode* s) {
    if (s->op == kOpEqual && s->argc == 2) {
      SubstituteFreeName(&e, s);
      return;
    }
    if (!CasIsInequalityOp(s->op) || s->argc != 2 || CasGetArg(s, 0)->op != kOpName) return;
    // The first inequality on a name settles its flag, even when it flags nothing: after x > −1, a
    // following x > 2 is skipped. The pointers in flagged borrow from simple, so simple is freed
    // after the loop.
    for (const ExprNode* f : flagged)
      if (CasTreesEqual(CasGetArg(f, 0), CasGetArg(s, 0))) return;
    flagged.push_back(s);
    FlagSign(e, s);
  });
  CasFreeTree(simple);
  CasSetArgAt(node, 0, e);
  return node;
}

ExprNode* CasWithSubstitute(ExprNode* e, ExprNode* eq) {
  if (!eq || eq->op != kOpEqual || eq->argc != 2) {
    CasFreeTree(eq);
    return CasErrorFree1(e, kCasWrongType);
  }
  if (IsRelationNode(CasGetArg(eq, 1))) {
    CasFreeTree(eq);
    return CasErrorFree1(e, kCasWrongType);
  }
  // A call with a decimal argument, such as f(0.5), can match only if the calls in e carry
  // decimals too, so e is approximated first.
  if (CasGetArg(eq, 0)->op == kOpCall && CasContainsOp(CasGetArg(eq, 0), kOpDecimal)) e = CasApprox(e);
  if (CasSubstitute(&e, CasGetArg(eq, 0), CasGetArg(eq, 1), false)) {
    Changed() = 1;
    CasClearEvaluated(e);
  }
  CasFreeTree(eq);
  if (!KeepForCommand() && e->op == kOpWith && e->argc == 2) e = CasTakeFirstArg(e);
  return e;
}

// Narrows e by one condition. Lists and and-combinations recurse into their parts; a single
// expression is first rewritten with the signs that c implies, and a relation is then joined with
// c.
ExprNode* CasWithAssume(ExprNode* e, ExprNode* c) {
  if (KeepForCommand()) {
    // Only the condition of the topmost with-node is searched, which keeps a repeated round from
    // wrapping the same condition twice in a row.
    if (e->op == kOpWith && e->argc == 2 && Holds(CasGetArg(e, 1), c)) {
      CasFreeTree(c);
      return e;
    }
    return CasMakeBinary(kOpWith, e, c);
  }
  // The bound must be free of names, calls and complex parts, and the name must occur in e.
  // Otherwise e comes back unchanged: x > y is ignored, and so is x > 2 for an e without x.
  const bool usable = IsRelationNode(c) && IsNameLike(CasGetArg(c, 0)) && !IsRelationNode(CasGetArg(c, 0)) &&
                      !IsRelationNode(CasGetArg(c, 1)) && Holds(e, CasGetArg(c, 0)) &&
                      !CasContainsOp3(CasGetArg(c, 1), kOpName, kOpComplex, kOpCall);
  if (!usable) {
    CasFreeTree(c);
    return e;
  }
  if (e->op == kOpList) {
    ExprNode* kept = CasNewNode(kOpList, 0);
    for (ExprNode* item : CasTakeArgVector(e)) {
      ExprNode* r = CasWithAssume(item, CasCopyTree(c));
      // For {x = −2, x = 3} under x > 0 the first element contradicts the condition and is
      // dropped, the second stays. Elements without the name are kept.
      if (IsFalseOutcome(r)) CasFreeTree(r);
      else CasAppendArg(kept, r);
    }
    CasFreeTree(e);
    CasFreeTree(c);
    if (kept->argc == 0) return CasErrorFree1(kept, kCasNoSolution);
    return kept;
  }
  if (e->op == kOpAnd) {
    ExprNode* parts = CasNewNode(kOpList, 0);
    CasCollectConditions(e, parts);
    ExprNode* joined = nullptr;
    for (ExprNode* p : CasTakeArgVector(parts)) {
      ExprNode* r = CasWithAssume(p, CasCopyTree(c));
      joined = joined ? CasLogicAnd(joined, r) : r;
    }
    CasFreeTree(parts);
    CasFreeTree(c);
    if (!joined || IsFalseOutcome(joined)) {
      CasFreeTree(joined);
      return CasMakeError(kCasNoSolution);
    }
    return joined;
  }
  // An ordering presumes a real name, so inequalities allow the rewrites in Complex mode too; ≠
  // gets them only in Real mode.
  if (CasIsInequalityOp(c->op) || !CasGetComplexAllowed()) {
    bool changed = false;
    e = CasWithRewrite(e, c, &changed);
    if (changed) Changed() = 1;
    if (CasIsErrorNode(e)) {
      CasFreeTree(c);
      return e;
    }
  }
  if (IsRelationNode(e)) {
    ExprNode* r = CasLogicAnd(e, c);
    if (IsFalseOutcome(r)) {
      CasFreeTree(r);
      return CasMakeError(kCasNoSolution);
    }
    return r;
  }
  CasFreeTree(c);
  return e;
}

// Settles truth values and app evaluation first, then prepares the node, tries the rules that need
// the whole condition, and last applies the simple conditions one by one.
ExprNode* CasWith(ExprNode* node) {
  if (!node || node->argc != 2) return CasFailWithError(node, kCasSyntax);
  if (!CasGetComplexAllowed() && CasContainsOp(node, kOpComplex)) return CasFailWithError(node, kCasNonReal);
  const ExprNode* c = CasGetArg(node, 1);
  if (!IsRelationNode(c) && c->op != kOpList && !CasIsLogicOp(c)) {
    if (IsFalseOutcome(c)) return CasFailWithError(node, kCasNoSolution);
    if (CasIsErrorCode(c, kCasTrue) || c->op == kOpTrue || !CasIsErrorNode(c) || !CasInAppEval())
      return CasTakeFirstArg(node);
    // c lives inside node, so the error is copied before node is freed.
    ExprNode* copy = CasCopyTree(c);
    CasFreeTree(node);
    return copy;
  }
  if (CasInAppEval()) {
    if (c->op != kOpEqual || CasContainsOp(CasGetArg(node, 0), kOpCall)) return node;
    if (IsRelationNode(CasGetArg(c, 1))) return CasFailWithError(node, kCasWrongType);
    ExprNode* e = CasCopyTree(CasGetArg(node, 0));
    ExprNode* result = CasSubstituteAndReeval(e, CasGetArg(c, 0), CasGetArg(c, 1));
    CasFreeTree(node);
    return result;
  }
  if (KeepForCommand() && c->op != kOpEqual && c->op != kOpList) return node;
  // Must come before CasWithPrepare, whose substitutions already set the flag.
  Changed() = 0;
  node = CasWithPrepare(node);
  ExprNode *e = nullptr, *cond = nullptr;
  CasSplitBinary(node, &e, &cond);
  if (cond->op == kOpList && cond->argc == 0) {
    CasFreeTree(cond);
    return CasErrorFree1(e, kCasWrongType);
  }
  // Needs the pair of bounds still joined by and, so it runs before the condition is flattened.
  e = CasWithSolutionRange(e, cond);
  if (!CasIsErrorNode(e) && cond->op != kOpList) {
    ExprNode* decided = CasWithSignum(e, cond);
    // int(x) under x ≥ 2.1 and x ≤ 2.9 is 2 at both ends, so 2 is the result and no condition is
    // applied any more.
    if (!decided) decided = CasWithIntegerPart(e, cond);
    if (decided) {
      CasFreeTree(e);
      CasFreeTree(cond);
      return decided;
    }
  }
  ExprNode* conditions = CasNewNode(kOpList, 0);
  if (cond->op == kOpAnd || cond->op == kOpList) CasCollectConditions(cond, conditions);
  else CasAppendArg(conditions, cond);
  const int n = conditions->argc;
  // One substitution can bring in a name that an earlier condition binds, so n conditions get n
  // rounds. With b = 3 and a = b, one pass turns a into b and the next turns b into 3. An error
  // ends the work at once.
  for (int round = 0; round < n && !CasIsErrorNode(e); ++round) {
    CasForEachArg(conditions, [&](const ExprNode* one) {
      if (!CasIsErrorNode(e)) e = ApplyOne(e, one);
    });
  }
  CasFreeTree(conditions);
  // Without a change e needs no second evaluation; in other assist modes the substituted form is
  // returned as it stands.
  if (CasGetAssistMode() == 0 && Changed() && !CasIsErrorNode(e)) e = CasEval(e);
  return e;
}
