// Equation-manipulation commands.
#include "cas/algebra/equation_commands.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/kernels.h"
#include "cas/algebra/logic.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/reeval.h"
#include "cas/algebra/relations.h"
#include "cas/algebra/solve_variable.h"
#include "cas/algebra/systems.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/approximation.h"
#include "cas/core/assist.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/graph_tests.h"
#include "cas/core/input_normalize.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "cas/core/result_finish.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"

namespace {

constexpr int kOpAbs = 16;
constexpr int kOpJudge = 202;
constexpr int kOpStrToExp = 210;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kOpApply = 179;
constexpr int kOpApproxCmd = 56;
constexpr int kOpEigVl = 160;
constexpr int kOpEigVc = 161;
constexpr int kCasNotFound = 21;
constexpr int kCasNestedStrToExp = 75;

// The ops from kOpEqual to kOpGreaterEqual must stay one unbroken run, because IsInequality and
// AbsRow count on it too. kOpNotEqual lies outside that run and needs its own test here and in
// AbsRow.
bool IsRelation(int op) { return (op >= kOpEqual && op <= kOpGreaterEqual) || op == kOpNotEqual; }
bool IsInequality(int op) { return op >= kOpLess && op <= kOpGreaterEqual; }
int Direction(int op) { return (op == kOpLess || op == kOpLessEqual) ? -1 : (op == kOpGreater || op == kOpGreaterEqual) ? 1 : 0; }
// Gives the op that keeps a relation true when its sides trade places: 2 < x must become x > 2.
// Equal and not-equal are symmetric and come back unchanged.
int Mirrored(int op) {
  switch (op) {
    case kOpLess: return kOpGreater;
    case kOpGreater: return kOpLess;
    case kOpLessEqual: return kOpGreaterEqual;
    case kOpGreaterEqual: return kOpLessEqual;
    default: return op;
  }
}

// Marks a finished tree so that a later CasEval takes it as done. CasReplace and CasPiecewise
// clear the same flag when they need the work repeated. The node is changed in place, not copied.
ExprNode* Evaluated(ExprNode* n) {
  n->flags |= kNodeEvaluated;
  return n;
}

ExprNode* Relation(int op, ExprNode* l, ExprNode* r) { return Evaluated(CasMakeBinary(op, l, r)); }

bool HoldsNames(const ExprNode* e) {
  return e->op == kOpName || e->op == kOpConst || e->op == kOpConstN || CasContainsOp(e, kOpName) ||
         CasContainsOp(e, kOpConst) || CasContainsOp(e, kOpConstN);
}

ExprNode* Negated(const ExprNode* e) { return CasEval(CasMul(CasIntegerFromInt(-1), CasCopyTree(e))); }

// 0 zero, 1 positive, 2 negative, 3 undetermined.
int SignClass(const ExprNode* e) {
  ExprNode* zero = CasMakeZero();
  const int c = CasCompareSides(e, zero);
  CasFreeTree(zero);
  return c;
}

}  // namespace

// --- Taking relations apart ---

ExprNode* CasExchange(ExprNode* node) {
  // The check may replace node, and a true result means node already holds the answer to return.
  // It has to run before anything is borrowed from node, since r would otherwise point into a tree
  // that may be gone.
  if (CasCheckUnaryArg(&node)) return node;
  const ExprNode* r = CasFirst(node);
  if (!IsRelation(r->op)) return CasFailWithError(node, kCasWrongType);
  ExprNode* out = Relation(Mirrored(r->op), CasCopyTree(CasGetArg(r, 1)), CasCopyTree(CasGetArg(r, 0)));
  CasFreeTree(node);
  return out;
}

namespace {

ExprNode* Side(ExprNode* node, int k) {
  if (CasCheckUnaryArgSide(&node)) return node;
  const ExprNode* r = CasFirst(node);
  if (!IsRelation(r->op) && r->op != kOpAnd && r->op != kOpOr && r->op != kOpXor) return CasFailWithError(node, kCasWrongType);
  ExprNode* out = CasCopyTree(CasGetArg(r, k));
  CasFreeTree(node);
  return out;
}

}  // namespace

ExprNode* CasGetLeft(ExprNode* node) { return Side(node, 0); }
ExprNode* CasGetRight(ExprNode* node) { return Side(node, 1); }

ExprNode* CasRewrite(ExprNode* node) {
  if (CasCheckUnaryArg(&node)) return node;
  const ExprNode* r = CasFirst(node);
  if (!IsRelation(r->op)) return CasFailWithError(node, kCasWrongType);
  // Subtracting the right side is valid for inequalities as well, so the op is kept: x^2 > 3x
  // becomes x^2 − 3x > 0. In assist mode the difference stays a plain unevaluated subtract node;
  // otherwise it is simplified at once.
  ExprNode* difference = CasGetAssistMode()
                             ? CasMakeBinary(kOpSubtract, CasCopyTree(CasGetArg(r, 0)), CasCopyTree(CasGetArg(r, 1)))
                             : CasEval(CasSub(CasCopyTree(CasGetArg(r, 0)), CasCopyTree(CasGetArg(r, 1))));
  ExprNode* out = Relation(r->op, difference, CasMakeZero());
  CasFreeTree(node);
  return out;
}

ExprNode* CasArrange(ExprNode* node) {
  if (CasCheckUnaryArg(&node)) return node;
  ExprNode* e = CasTakeFirstArg(node);
  if (!CasGetAssistMode()) return e;
  // Assist mode leaves terms where the user put them; arrange is the step
  // that asks for the canonical order.
  CasSwitchScope<CasGetCompareMode, CasSetCompareMode> mode(1);
  return CasSortTerms(e);
}

ExprNode* CasReplace(ExprNode* node) {
  if (CasCheckUnaryArg(&node)) return node;
  if (CasGetAssistMode()) {
    // A matrix expression that can be carried out is, before its names are
    // recalled: [[1,2]]+[[a,b]] becomes one matrix.
    ExprNode* e = CasTakeFirstArg(node);
    int rows = 0, columns = 0;
    // Matrices whose dimensions do not work out are not evaluated early but go on to the recall as
    // they are. rows and columns just receive the check's output and are not read.
    if (CasContainsOp(e, kOpMatrix) && CasCheckDimensions(e, &rows, &columns)) e = CasEval(e);
    if (CasIsErrorNode(e)) return e;
    return CasReevaluateTree(CasRecallAllVariables(e));
  }
  // Outside the assist mode the argument arrives with its names recalled;
  // evaluating it again recalls what the first pass introduced.
  ExprNode* e = CasTakeFirstArg(node);
  e->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return CasEval(e);
}

// --- absExpand ---

namespace {

enum class AbsCase : uint8_t { kZero, kNoSolution, kEqOr, kLtAnd, kNotZero, kIdentity, kGtOr, kLeAnd, kGeOr, kNeAnd };

// Rows "=", "<", ">", "<=", ">=", "not equal"; columns R = 0, R < 0, R > 0.
constexpr AbsCase kAbsCases[6][3] = {
    {AbsCase::kZero, AbsCase::kNoSolution, AbsCase::kEqOr},
    {AbsCase::kNoSolution, AbsCase::kNoSolution, AbsCase::kLtAnd},
    {AbsCase::kNotZero, AbsCase::kIdentity, AbsCase::kGtOr},
    {AbsCase::kZero, AbsCase::kNoSolution, AbsCase::kLeAnd},
    {AbsCase::kIdentity, AbsCase::kIdentity, AbsCase::kGeOr},
    {AbsCase::kNotZero, AbsCase::kIdentity, AbsCase::kNeAnd},
};

// The row is the distance from kOpEqual, so the rows of kAbsCases must keep the order of the op
// numbers; not-equal is sent to the last row by hand.
int AbsRow(int op) { return op == kOpNotEqual ? 5 : op - kOpEqual; }

// The argument inside abs(u) or (u^2)^(1/2); null for another side.
const ExprNode* AbsArgument(const ExprNode* side) {
  if (side->op == kOpAbs) return CasFirst(side);
  // The square root of a square is |u| for real u, so the root of (x − 1)^2 yields x − 1. A root
  // of something else gives null here although IsRoot accepts it, and CasAbsExpand then returns
  // the relation unchanged.
  if (side->op == kOpPower && CasIsHalf(CasGetArg(side, 1))) {
    const ExprNode* base = CasGetArg(side, 0);
    if (base->op == kOpPower && CasIsIntegerK(CasGetArg(base, 1), 2)) return CasGetArg(base, 0);
  }
  return nullptr;
}

bool IsRoot(const ExprNode* side) {
  return side->op == kOpPower && CasIsHalf(CasGetArg(side, 1)) && !(side->flags & kNodeNumeric);
}

ExprNode* Pair(int join, int op1, const ExprNode* u, ExprNode* r1, int op2, ExprNode* r2) {
  // u is copied into both relations, but r1 and r2 are taken over, so the caller must pass trees
  // it owns.
  return Evaluated(CasMakeBinary(join, Relation(op1, CasCopyTree(u), r1), Relation(op2, CasCopyTree(u), r2)));
}

}  // namespace

ExprNode* CasAbsExpand(ExprNode* node) {
  if (CasCheckUnaryArg(&node)) return node;
  const ExprNode* r = CasFirst(node);
  if (!IsRelation(r->op)) return CasTakeFirstArg(node);
  if (CasContainsOp(r, kOpComplex)) return CasFailWithError(node, kCasWrongType);
  const ExprNode* left = CasGetArg(r, 0);
  const ExprNode* right = CasGetArg(r, 1);
  const bool leftCase = left->op == kOpAbs || IsRoot(left);
  const bool rightCase = right->op == kOpAbs || IsRoot(right);
  int op = r->op;
  if (!leftCase && !rightCase) return CasTakeFirstArg(node);
  if (leftCase && rightCase) return CasTakeFirstArg(node);
  if (rightCase) {
    // From here on the absolute value is on the left. 3 > |x| turns into |x| < 3, so the swap and
    // the mirrored op must go together.
    std::swap(left, right);
    op = Mirrored(op);
  }
  const ExprNode* u = AbsArgument(left);
  ExprNode* R = CasEval(CasCopyTree(right));
  // The sign of R chooses the table column, so an R of undetermined sign, such as a free name,
  // leaves the relation as it was. R is a separate evaluated copy and must be freed on that path
  // too.
  const int sign = SignClass(R);
  if (!u || sign == 3) {
    CasFreeTree(R);
    return CasTakeFirstArg(node);
  }
  // SignClass codes positive as 1 and negative as 2, while the table keeps R < 0 in column 1 and R
  // > 0 in column 2. For |x| < 3 this gives row 1, column 2, kLtAnd, hence x < 3 and x > −3. For
  // |x| ≥ −1 it gives row 4, column 1, an identity, written x = x.
  const int column = sign == 0 ? 0 : sign == 2 ? 1 : 2;
  ExprNode* out = nullptr;
  switch (kAbsCases[AbsRow(op)][column]) {
    case AbsCase::kZero: out = Relation(kOpEqual, CasCopyTree(u), CasMakeZero()); break;
    case AbsCase::kNoSolution: out = CasMakeError(kCasNoSolution); break;
    case AbsCase::kNotZero: out = Relation(kOpNotEqual, CasCopyTree(u), CasMakeZero()); break;
    case AbsCase::kIdentity: out = Relation(kOpEqual, CasCopyTree(u), CasCopyTree(u)); break;
    case AbsCase::kEqOr: out = Pair(kOpOr, kOpEqual, u, CasCopyTree(R), kOpEqual, Negated(R)); break;
    case AbsCase::kLtAnd: out = Pair(kOpAnd, kOpLess, u, CasCopyTree(R), kOpGreater, Negated(R)); break;
    case AbsCase::kGtOr: out = Pair(kOpOr, kOpGreater, u, CasCopyTree(R), kOpLess, Negated(R)); break;
    case AbsCase::kLeAnd: out = Pair(kOpAnd, kOpLessEqual, u, CasCopyTree(R), kOpGreaterEqual, Negated(R)); break;
    case AbsCase::kGeOr: out = Pair(kOpOr, kOpGreaterEqual, u, CasCopyTree(R), kOpLessEqual, Negated(R)); break;
    case AbsCase::kNeAnd: out = Pair(kOpAnd, kOpNotEqual, u, CasCopyTree(R), kOpNotEqual, Negated(R)); break;
  }
  CasFreeTree(R);
  // u points into node, so node may be freed only after the switch has made its copies.
  CasFreeTree(node);
  return out;
}

// --- andConnect ---

namespace {

// The side of a relation that holds names, when exactly one does: 0 or 1, else −1.
int VariableSide(const ExprNode* r) {
  // Equal results mean names on both sides or on neither, and then no single side can be the
  // shared one. x + 1 < 4 gives 0, 4 > x gives 1 and x < y gives −1.
  const bool l = HoldsNames(CasGetArg(r, 0));
  const bool rr = HoldsNames(CasGetArg(r, 1));
  if (l == rr) return -1;
  return l ? 0 : 1;
}

// The name that stands for the common side: one byte no name typed or stored
// can hold.
ExprNode* ConnectName() { return CasNameNode("\x1f"); }

ExprNode* ConnectOverCommonSide(const ExprNode* r1, const ExprNode* r2, const ExprNode* w) {
  ExprNode* temp = ConnectName();
  // A tree returned by the lock is the refusal and becomes the answer, without an unlock. Once the
  // lock has succeeded, both ways out, the normal end and the catch, must unlock the name and free
  // temp.
  if (ExprNode* refused = CasLockVarName(temp)) {
    CasFreeTree(temp);
    return refused;
  }
  ExprNode* a = CasCopyTree(r1);
  ExprNode* b = CasCopyTree(r2);
  CasReplaceTree(&a, w, temp);
  CasReplaceTree(&b, w, temp);
  ExprNode* out = nullptr;
  try {
    ExprNode* both = CasLogicAnd(CasEval(a), CasEval(b));
    // True can arrive as an error node or as a kOpTrue node. It must be caught before the general
    // error test below, which would turn it into no solution. It is written as w = w, while false
    // and the remaining error nodes become kCasNoSolution.
    if (CasIsErrorCode(both, kCasTrue) || both->op == kOpTrue) {
      CasFreeTree(both);
      out = Relation(kOpEqual, CasCopyTree(w), CasCopyTree(w));
    } else if (CasIsErrorNode(both) || both->op == kOpFalse) {
      CasFreeTree(both);
      out = CasMakeError(kCasNoSolution);
    } else {
      CasReplaceTree(&both, temp, w);
      if (both->op == kOpAnd) both->flags |= kNodeEvaluated;
      out = both;
    }
  } catch (...) {
    CasUnlockVarName(temp);
    CasFreeTree(temp);
    throw;
  }
  CasUnlockVarName(temp);
  CasFreeTree(temp);
  return out;
}

// The bounds of a chain of two inequalities, upper minus lower must be
// positive (or zero when both are non-strict); null when they bound nothing.
bool EmptyInterval(const ExprNode* r1, const ExprNode* r2) {
  const int d1 = Direction(r1->op);
  const int d2 = Direction(r2->op);
  const ExprNode* L1 = CasGetArg(r1, 0);
  const ExprNode* R1 = CasGetArg(r1, 1);
  const ExprNode* L2 = CasGetArg(r2, 0);
  const ExprNode* R2 = CasGetArg(r2, 1);
  const ExprNode* upper = nullptr;
  const ExprNode* lower = nullptr;
  // Relations of the same direction form a chain if they share a middle term. first and last are
  // its ends in reading order, and the direction tells which one is upper. For 3 < x and x < 2,
  // first is 3 and last is 2, so upper minus lower is −1 and the interval is empty.
  if (d1 == d2) {
    // L1 < R1 = L2 < R2 (or the chain the other way round).
    const ExprNode *first = nullptr, *last = nullptr;
    if (CasTreesEqual(R1, L2)) {
      first = L1;
      last = R2;
    } else if (CasTreesEqual(L1, R2)) {
      first = L2;
      last = R1;
    } else {
      return false;
    }
    upper = d1 < 0 ? last : first;
    lower = d1 < 0 ? first : last;
  } else if (CasTreesEqual(L1, L2)) {
    // With opposite directions and a shared left side, the less relation holds the upper bound: x
    // < 5 and x > 7 gives upper 5, lower 7. With a shared right side, handled next, the less
    // relation holds the lower bound instead.
    upper = d1 < 0 ? R1 : R2;
    lower = d1 < 0 ? R2 : R1;
  } else if (CasTreesEqual(R1, R2)) {
    upper = d1 < 0 ? L2 : L1;
    lower = d1 < 0 ? L1 : L2;
  } else {
    return false;
  }
  ExprNode* diff = CasEval(CasSub(CasCopyTree(upper), CasCopyTree(lower)));
  const int sign = SignClass(diff);
  CasFreeTree(diff);
  // A difference of 0 leaves one point, which survives if both relations admit equality: x ≤ 5 and
  // x ≥ 5 is kept, x < 5 and x ≥ 5 is empty. An undetermined sign returns false, so doubtful pairs
  // stay joined.
  const bool nonStrict = (r1->op == kOpLessEqual || r1->op == kOpGreaterEqual) && (r2->op == kOpLessEqual || r2->op == kOpGreaterEqual);
  if (nonStrict) return sign == 2;
  return sign == 2 || sign == 0;
}

}  // namespace

ExprNode* CasAndConnect(ExprNode* node) {
  if (node->argc != 2) return CasFailWithError(node, kCasWrongType);
  const ExprNode* r1 = CasGetArg(node, 0);
  const ExprNode* r2 = CasGetArg(node, 1);
  for (const ExprNode* a : {r1, r2}) {
    if (CasIsErrorNode(a) && !CasIsErrorCode(a, kCasTrue) && !CasIsErrorCode(a, kCasFalse) &&
        !CasIsErrorCode(a, kCasNoSolution) && !CasIsErrorCode(a, kCasIdentity)) {
      ExprNode* out = CasCopyTree(a);
      CasFreeTree(node);
      return out;
    }
  }
  auto plainRelation = [](const ExprNode* r) {
    return IsRelation(r->op) && !IsRelation(CasGetArg(r, 0)->op) && !IsRelation(CasGetArg(r, 1)->op);
  };
  if (!plainRelation(r1) || !plainRelation(r2)) return CasFailWithError(node, kCasWrongType);
  // Complex numbers have no order, so an inequality holding one is a domain error, whereas = and ≠
  // may hold them.
  if ((IsInequality(r1->op) && CasContainsOp(r1, kOpComplex)) || (IsInequality(r2->op) && CasContainsOp(r2, kOpComplex))) {
    return CasFailWithError(node, kCasDomain);
  }
  const int s1 = VariableSide(r1);
  const int s2 = VariableSide(r2);
  // When the one side holding names is the same in both relations, their bounds can be merged. The
  // emptiness test below covers pairs with names on both sides, such as a + 1 < x and x < a, where
  // just the difference of the outer ends has a known sign.
  if (s1 >= 0 && s2 >= 0 && CasTreesEqual(CasGetArg(r1, s1), CasGetArg(r2, s2))) {
    ExprNode* out = ConnectOverCommonSide(r1, r2, CasGetArg(r1, s1));
    CasFreeTree(node);
    return out;
  }
  if (IsInequality(r1->op) && IsInequality(r2->op) && EmptyInterval(r1, r2)) {
    CasFreeTree(node);
    return CasMakeError(kCasNoSolution);
  }
  ExprNode *a, *b;
  CasSplitBinary(node, &a, &b);
  return Evaluated(CasMakeBinary(kOpAnd, a, b));
}

// --- eliminate and invert ---

namespace {

ExprNode* EliminateOne(ExprNode* r, const ExprNode* v, const ExprNode* eq) {
  if (!IsRelation(r->op) || v->op != kOpName) {
    CasFreeTree(r);
    return CasMakeError(kCasWrongType);
  }
  ExprNode* kernels = CasKernels(r);
  bool holds = false;
  // A kernel can be v itself or contain it, as sin(x) contains x. A relation without v goes back
  // unchanged before the equation is solved, so an unsolvable equation is no error for it.
  CasForEachArg(kernels, [&](const ExprNode* k) { holds = holds || CasTreesEqual(k, v) || CasContainsTree(v, k); });
  CasFreeTree(kernels);
  if (!holds) return r;
  ExprNode* answer = CasSolveForVariable(CasEquationToExpr(CasCopyTree(eq)), v);
  if (CasIsErrorNode(answer)) {
    CasFreeTree(r);
    return answer;
  }
  // Accepts one solution of the form v = something free of v. An equation such as x^2 = 4, with
  // two solutions for x, ends in a domain error instead of a silent choice between them.
  const bool one = answer->op == kOpList && answer->argc == 1 && CasFirst(answer)->op == kOpEqual &&
                   CasTreesEqual(CasGetArg(CasFirst(answer), 0), v) && !CasContainsTree(v, CasGetArg(CasFirst(answer), 1));
  if (!one) {
    CasFreeTree(answer);
    CasFreeTree(r);
    return CasMakeError(kCasDomain);
  }
  ExprNode* out = CasEval(CasSubstituteTuple(r, answer));
  CasFreeTree(answer);
  // CasExpandProducts does not descend into a relation, so the sides are taken out, multiplied out
  // one by one and put back under the same op.
  if (!CasGetAssistMode() && IsRelation(out->op)) {
    ExprNode *l, *r2;
    const int op = out->op;
    CasSplitBinary(out, &l, &r2);
    out = CasEval(CasMakeBinary(op, CasEvalAndExpand(l), CasEvalAndExpand(r2)));
  }
  return out;
}

}  // namespace

ExprNode* CasEliminate(ExprNode* node) {
  if (node->argc != 3) return CasFailWithError(node, kCasWrongType);
  const ExprNode* eq = CasGetArg(node, 2);
  if (eq->op != kOpEqual) return CasFailWithError(node, kCasWrongType);
  for (const ExprNode* a : CasArgVector(node)) {
    if (CasIsErrorNode(a)) {
      ExprNode* out = CasCopyTree(a);
      CasFreeTree(node);
      return out;
    }
    if (a->op == kOpString) return CasFailWithError(node, kCasWrongType);
  }
  const ExprNode* r = CasFirst(node);
  const ExprNode* v = CasGetArg(node, 1);
  ExprNode* out;
  if (r->op == kOpList) {
    if (r->argc == 0) return CasFailWithError(node, kCasWrongType);
    out = CasNewNode(kOpList, 0);
    for (const ExprNode* item : CasArgVector(r)) {
      // The item is copied because node still owns the list, v and eq for the next rounds. One
      // error discards the results gathered so far and becomes the whole answer.
      ExprNode* one = EliminateOne(CasCopyTree(item), v, eq);
      if (CasIsErrorNode(one)) {
        CasFreeTree(out);
        CasFreeTree(node);
        return one;
      }
      CasAppendArg(out, one);
    }
  } else {
    out = EliminateOne(CasCopyTree(r), v, eq);
  }
  CasFreeTree(node);
  return out;
}

ExprNode* CasInvert(ExprNode* node) {
  if (node->argc != 3) return CasFailWithError(node, kCasWrongType);
  const ExprNode* e = CasFirst(node);
  const ExprNode* x = CasGetArg(node, 1);
  const ExprNode* y = CasGetArg(node, 2);
  if (x->op != kOpName || y->op != kOpName || e->op == kOpMatrix || (e->op == kOpList && e->argc == 0) || e->op == kOpString) {
    return CasFailWithError(node, kCasWrongType);
  }
  if (CasIsErrorNode(e)) return CasTakeFirstArg(node);
  ExprNode* out = CasCopyTree(e);
  ExprNode* temp = ConnectName();
  // The swap needs a third name: in x + 2y, replacing x by y directly would give y + 2y and lose
  // track of which y was which. The later steps turn the old y into x, then temp into y.
  CasReplaceTree(&out, x, temp);
  CasReplaceTree(&out, y, x);
  CasReplaceTree(&out, temp, y);
  CasFreeTree(temp);
  CasFreeTree(node);
  return CasEval(out);
}

// --- piecewise ---

ExprNode* CasPiecewise(ExprNode* node) {
  if (node->argc < 3 || node->argc > 4) return node;
  ExprNode* condition = CasCopyTree(CasFirst(node));
  // The condition is evaluated on a copy with its mark cleared, so names that have received a
  // value since an earlier pass are taken into account and the original stays in node.
  condition->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  ExprNode* judge = CasNewNode(kOpJudge, 0);
  CasAppendArg(judge, CasEval(condition));
  ExprNode* verdict = CasJudge(judge);
  int pick = -1;
  // pick is an argument index: 1 for a true condition, 2 for a false one, 3 for the optional value
  // used when nothing decides. An undefined verdict counts as undecided; other errors replace the
  // whole piecewise.
  if (CasIsErrorCode(verdict, kCasTrue) || CasIsErrorCode(verdict, kCasIdentity) || verdict->op == kOpTrue) {
    pick = 1;
  } else if (CasIsErrorCode(verdict, kCasFalse) || CasIsErrorCode(verdict, kCasNoSolution) || verdict->op == kOpFalse) {
    pick = 2;
  } else if (CasIsErrorNode(verdict) && !CasIsErrorCode(verdict, kCasUndefined)) {
    CasFreeTree(node);
    return verdict;
  }
  CasFreeTree(verdict);
  if (pick < 0 && node->argc == 4) pick = 3;
  if (pick < 0) {
    // A condition nothing decides (it holds a name without a value) keeps the
    // node: taking the second value would answer x^2 for x < 1, and an
    // integral or limit would then work on one branch only.
    // Inside a calculation with a bound variable an error in a branch does
    // not replace the node (the branch may never be taken).
    if (CasGetHeavyCommand())
      CasMapArgsSkipHeld(node, CasEval);
    else
      CasMapArgs(&node, CasEval);
    if (CasIsErrorNode(node)) return node;
    return Evaluated(node);
  }
  // The chosen branch is returned as it stands, without an evaluation here, and the branches not
  // taken are freed unevaluated.
  ExprNode* out = CasCopyTree(CasGetArg(node, pick));
  CasFreeTree(node);
  return out;
}

// --- Graph-screen tests ---

namespace {

// The decimal value of a real number argument; false for anything else.
bool RealDecimal(const ExprNode* a, DecimalNumber* out) {
  // Accepts number leaves alone, so 1/4 passes while a name or an expression such as the root of 2
  // is refused instead of approximated. On false, *out is left unset.
  if (a->op != kOpInteger && a->op != kOpFraction && a->op != kOpDecimal) return false;
  ExprNode* d = CasApprox(CasCopyTree(a));
  const bool ok = d->op == kOpDecimal;
  if (ok) *out = CasLeafDecimal(d);
  CasFreeTree(d);
  return ok;
}

ExprNode* TestAnswer(ExprNode* node, int answer) {
  // The callers have read the coordinates by now, so node can go. A test result of −1 becomes
  // kCasNotFound, and values other than 1, 0 and −1 a domain error.
  CasFreeTree(node);
  if (answer == 1 || answer == 0) return CasIntegerFromInt(answer);
  return CasMakeError(answer == -1 ? kCasNotFound : kCasDomain);
}

bool GraphArgsRefused(ExprNode** node) {
  if ((*node)->argc != 2) {
    *node = CasFailWithError(*node, kCasWrongType);
    return true;
  }
  for (const ExprNode* a : CasArgVector(*node)) {
    if (CasIsErrorNode(a)) {
      ExprNode* out = CasCopyTree(a);
      CasFreeTree(*node);
      *node = out;
      return true;
    }
  }
  return false;
}

}  // namespace

ExprNode* CasPlotTest(ExprNode* node) {
  if (GraphArgsRefused(&node)) return node;
  DecimalNumber x, y;
  if (!RealDecimal(CasGetArg(node, 0), &x) || !RealDecimal(CasGetArg(node, 1), &y)) return CasFailWithError(node, kCasWrongType);
  return TestAnswer(node, CasPlotTestPoint(x, y));
}

ExprNode* CasPxlTest(ExprNode* node) {
  if (GraphArgsRefused(&node)) return node;
  DecimalNumber at[2];
  for (int k = 0; k < 2; ++k) {
    const ExprNode* a = CasGetArg(node, k);
    if (a->op != kOpInteger && !(a->op == kOpDecimal && CasBcdIsInteger(CasLeafDecimal(a)))) return CasFailWithError(node, kCasWrongType);
    if (!RealDecimal(a, &at[k])) return CasFailWithError(node, kCasWrongType);
    const DecimalNumber limit = CasBcdFromShortChecked(32767);
    const DecimalNumber low = CasBcdFromShortChecked(-32767);
    // The range must be checked before the conversion to short in the return below. The bounds are
    // symmetric, so −32767 passes and −32768 is a domain error.
    if (CasBcdGreater(at[k], limit) || CasBcdLess(at[k], low)) return CasFailWithError(node, kCasDomain);
  }
  return TestAnswer(node, CasPxlTestPixel(CasBcdToShortChecked(at[0]), CasBcdToShortChecked(at[1])));
}

// --- strToExp ---

namespace {

// diff(∫(g, x), x), of order 1, in the same variable: the integrand g, which
// the Assist mode shows the user instead of leaving both commands standing.
bool IsDiffOfIntegral(const ExprNode* n) {
  // The order may be left out or be the integer 1; a higher order would still leave derivatives of
  // g to take. An integral with bounds has more than two arguments and does not match.
  if (n->op != kOpDiff || n->argc < 2 || n->argc > 3) return false;
  if (n->argc == 3 && !CasIsIntegerK(CasGetArg(n, 2), 1)) return false;
  const ExprNode* inner = CasFirst(n);
  return inner->op == kOpIntegral && inner->argc == 2 && CasTreesEqual(CasGetArg(inner, 1), CasGetArg(n, 1));
}

ExprNode* Integrand(ExprNode* diff) { return CasTakeFirstArg(CasTakeFirstArg(diff)); }

// Walks with its own stack: a parsed text may nest deeper than the call stack allows.
ExprNode* ReplaceDiffsOfIntegrals(ExprNode* t) {
  if (!CasFindNode(t, IsDiffOfIntegral)) return t;
  while (IsDiffOfIntegral(t)) t = Integrand(t);
  std::vector<ExprNode*> pending{t};
  while (!pending.empty()) {
    ExprNode* n = pending.back();
    pending.pop_back();
    // Removing one diff and integral pair may uncover another, so the unwrapping repeats. The node
    // that remains goes both into the slot and onto the stack, which keeps the pending pointers
    // inside the tree.
    CasMapArgSlots(n, [&](ExprNode* a) {
      while (IsDiffOfIntegral(a)) a = Integrand(a);
      pending.push_back(a);
      return a;
    });
  }
  return t;
}

}  // namespace

ExprNode* CasStrToExp(ExprNode* node) {
  if (node->argc != 1 || CasFirst(node)->op != kOpString) return CasFailWithError(node, kCasWrongType);
  const char* text = CasLeafText(CasFirst(node));
  // Scanning one character past the limit is enough to detect a longer text without measuring it
  // all: 15359 characters pass, 15360 give a memory error. A null or empty text is a syntax error.
  const size_t length = text ? strnlen(text, kCasMaxStrToExpText + 1) : 0;
  if (length > static_cast<size_t>(kCasMaxStrToExpText)) return CasFailWithError(node, kCasMemory);
  if (length == 0) return CasFailWithError(node, kCasSyntax);
  // The string holds display text as it was typed: the tokeniser turns its command names and its
  // product dot, times and divide signs into the forms the parser reads. Parsed as it stands, a dot
  // would join the names on its sides into one name ("a·x" a letter of its own, never a times x).
  std::vector<char> source(text, text + length);
  source.push_back('\0');
  CasFreeTree(node);
  std::vector<char> buffer(std::max(kTokBufferSize, kCasTextBufferSize) + 1, '\0');
  int tokenLength = 0;
  if (const int tokenCode = TextToTokens(source.data(), buffer.data(), &tokenLength)) return CasMakeError(tokenCode);
  CasNormalizeInput(buffer.data());
  int32_t position = 0;
  int16_t code = 0;
  ExprNode* e = CasGetAssistMode() ? CasParseTextAssist(buffer.data(), &position, &code)
                                   : CasParseText(buffer.data(), &position, &code);
  if (!e) return CasMakeError(code ? static_cast<int>(code) : static_cast<int>(kCasSyntax));
  if (CasIsErrorNode(e)) return e;
  // Checked after parsing, so the command is found at whatever depth it stands in the text. The
  // tree is rejected before anything in it is evaluated.
  if (e->op == kOpStrToExp || CasContainsOp(e, kOpStrToExp)) {
    CasFreeTree(e);
    return CasMakeError(kCasNestedStrToExp);
  }
  for (int op : {kOpApply, kOpLU, kOpQR}) {
    if (e->op == op || CasContainsOp(e, op)) {
      CasFreeTree(e);
      return CasMakeError(kCasSyntax);
    }
  }
  e = CasDecimalsToFractions(e);
  // The text was typed in the user's angle unit; the engine works in radians.
  if (CasGetAngleUnit() != 1) e = CasConvertTrigArgs(e);
  // The command line approximates such calculations; a text holding them asks the same.
  if (CasContainsOp2(e, kOpEigVl, kOpEigVc) || e->op == kOpApproxCmd || CasContainsOp(e, kOpApproxCmd))
    CasSetNumericResult(1);
  if (CasGetAssistMode()) e = ReplaceDiffsOfIntegrals(e);
  return CasEval(e);
}
