// Tree search, rewrites, substitution and sign tests. The recursive walkers
// enter each level through the engine's depth guard.
#include "cas/core/tree_search.h"

#include <vector>

#include "cas/algebra/arith.h"
#include "cas/algebra/expand.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/kernels.h"
#include "cas/calculus/functions/arg_prep.h"
#include "cas/core/evaluator.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/tree_order.h"
#include "cas/core/walk_stack.h"

namespace {

// The ops 24 to 26 and 93 to 95 are tested below as ranges, so their numbers must stay next to
// each other.
constexpr int kOpAbs = 16;
constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
constexpr int kOpSin = 21;
constexpr int kOpCos = 22;
constexpr int kOpAsin = 24;
constexpr int kOpAcos = 25;
constexpr int kOpAtan = 26;
constexpr int kOpAcosh = 31;
constexpr int kOpAtanh = 32;
constexpr int kOpTaylor = 37;
constexpr int kOpSolve = 66;
constexpr int kOpSeq = 113;
constexpr int kOpRectPair = 118;
constexpr int kOpFMin = 199;
constexpr int kOpFMax = 200;
constexpr int kOpPiecewise = 206;
constexpr int kOpIFunc = 235;
constexpr int kOpHidden239 = 239;
constexpr int kOpHeld93 = 93;
constexpr int kOpHeld95 = 95;

// Null, ops up to kOpString and nodes without arguments are all refused, so a caller may read the
// argument fields after this one test.
bool Enterable(const ExprNode* n) { return n && n->op > kOpString && n->argc > 0; }

// Calls fn on the slot of every argument (the first and each cell), so that
// an argument can be replaced in place.
template <class Fn>
void ForEachSlot(ExprNode* n, Fn&& fn) {
  if (!Enterable(n)) return;
  fn(n->first);
  // The step to the next cell is taken after fn returns, so fn may replace the argument held in
  // the cell but must not free the cell itself.
  for (ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c)) fn(c->arg);
}

template <class Fn>
void ForEachArg(const ExprNode* n, Fn&& fn) {
  if (!Enterable(n)) return;
  fn(static_cast<const ExprNode*>(CasFirst(n)));
  for (const ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c; c = CasCellNext(c))
    fn(static_cast<const ExprNode*>(CasCellArg(c)));
}

// The walk does not stop at a match: found only keeps pred from being called again. A leaf, null
// or a node without arguments answers false.
template <class Pred>
bool Exists(const ExprNode* n, Pred&& pred) {
  bool found = false;
  ForEachArg(n, [&](const ExprNode* a) { found = found || pred(a); });
  return found;
}

// True for null, a leaf or a node without arguments, since nothing there can fail pred. A caller
// that needs at least one argument has to test for it separately.
template <class Pred>
bool ForAll(const ExprNode* n, Pred&& pred) {
  bool all = true;
  ForEachArg(n, [&](const ExprNode* a) { all = all && pred(a); });
  return all;
}

bool IsTermsOp(int op) { return op == kOpSum || op == kOpProduct || op == kOpPower; }

// The node itself counts as an occurrence. With termsOnly a match is accepted on any node that is
// reached, but only sums, products and powers are opened: in x + sin(y) the tree sin(y) is found
// and y is not.
bool ContainsWith(const ExprNode* s, const ExprNode* t, bool termsOnly) {
  if (!t) return false;
  if (CasTreesEqual(s, t)) return true;
  if (!Enterable(t) || (termsOnly && !IsTermsOp(t->op))) return false;
  CasDepthGuard guard;
  return Exists(t, [&](const ExprNode* a) { return ContainsWith(s, a, termsOnly); });
}

bool ContainsAnyOp(const ExprNode* t, const int* ops, int count) {
  if (!t) return false;
  for (int i = 0; i < count; ++i)
    if (t->op == ops[i]) return true;
  // The node's own op was compared above, so pi and e can be found themselves, but nothing below
  // them is searched.
  if (!Enterable(t) || t->op == kOpPi || t->op == kOpE) return false;
  CasDepthGuard guard;
  return Exists(t, [&](const ExprNode* a) { return ContainsAnyOp(a, ops, count); });
}

// Name flag bits.
void SetNameFlags(ExprNode* t, const ExprNode* name, uint8_t set, uint8_t clear) {
  if (!t || !name || name->op != kOpName) return;
  if (t->op == kOpName) {
    // The flags are stored in each leaf and not once per name, so every leaf of that name in the
    // tree has to be visited. Clearing comes after setting and wins for a bit given in both masks.
    if (CasCompareNames(CasLeafName(t), CasLeafName(name)) == 0)
      CasLeafNameFlags(t) = static_cast<uint8_t>((CasLeafNameFlags(t) | set) & ~clear);
    return;
  }
  CasDepthGuard guard;
  ForEachSlot(t, [&](CasRef& slot) { SetNameFlags(CasPtr<ExprNode>(slot), name, set, clear); });
}

// kAll goes everywhere except below ops 93 to 95. kTerms opens sums, products and the bases of
// powers. kUnmarked also enters ops 93 to 95 and leaves its copies without kNodeChanged.
// kOpHeldValue is closed to all three.
enum class ReplaceMode { kAll, kTerms, kUnmarked };

bool Replace(ExprNode** t, const ExprNode* s, const ExprNode* r, ReplaceMode mode) {
  ExprNode* n = *t;
  if (!n) return false;
  // The match is tested before the descent and the inserted copy is not searched again, so r may
  // contain s: replacing x by x + 1 in 2·x gives 2·(x + 1) and stops. The copy is made before n is
  // freed, which keeps r readable even if it lies inside n.
  if (CasTreesEqual(n, s)) {
    ExprNode* copy = CasCopyTree(r);
    if (mode != ReplaceMode::kUnmarked) copy->flags |= kNodeChanged;
    CasFreeTree(n);
    *t = copy;
    return true;
  }
  if (!Enterable(n) || n->op == kOpHeldValue) return false;
  if (mode == ReplaceMode::kAll && n->op >= kOpHeld93 && n->op <= kOpHeld95) return false;
  if (mode == ReplaceMode::kTerms && !IsTermsOp(n->op)) return false;
  CasDepthGuard guard;
  bool any = false;
  int index = 0;
  ForEachSlot(n, [&](CasRef& slot) {
    // Only the bases of powers are entered through terms.
    const bool enter = mode != ReplaceMode::kTerms || n->op != kOpPower || index == 0;
    ++index;
    if (!enter) return;
    ExprNode* arg = CasPtr<ExprNode>(slot);
    if (Replace(&arg, s, r, mode)) {
      slot = CasRefOf(arg);
      any = true;
    }
  });
  return any;
}

bool IsRealConstantOp(const ExprNode* n) {
  return n && (n->op == kOpInteger || n->op == kOpDecimal || n->op == kOpFraction || n->op == kOpPi || n->op == kOpE);
}

bool IsRealNumberLeaf(const ExprNode* n) {
  return n && (n->op == kOpInteger || n->op == kOpDecimal || n->op == kOpFraction);
}

// The even-power relaxation: 1 on start, 0 off, 2 while a sum's terms are tested for negative.
int& Relaxation() { return g_cas.settings.evenPowerRelaxation; }

bool EvenInteger(const ExprNode* e) { return e && e->op == kOpInteger && !BigIntTestBit(CasLeafBigInt(e), 0); }
bool OddInteger(const ExprNode* e) { return e && e->op == kOpInteger && BigIntTestBit(CasLeafBigInt(e), 0); }

// An infinity without an argument has no sign and answers 0, so it is neither known positive nor
// known negative.
int InfinitySign(const ExprNode* n) { return n->argc > 0 ? CasNumberSign(CasFirst(n)) : 0; }

}  // namespace

bool CasContainsTree(const ExprNode* s, const ExprNode* t) { return ContainsWith(s, t, false); }
bool CasContainsTreeRef(const ExprNode* s, const ExprNode* t) { return ContainsWith(s, t, false); }
bool CasContainsInTerms(const ExprNode* s, const ExprNode* t) { return ContainsWith(s, t, true); }

bool CasContainsOp(const ExprNode* t, int op) { return ContainsAnyOp(t, &op, 1); }
bool CasContainsOp2(const ExprNode* t, int op1, int op2) {
  const int ops[] = {op1, op2};
  return ContainsAnyOp(t, ops, 2);
}
bool CasContainsOp3(const ExprNode* t, int op1, int op2, int op3) {
  const int ops[] = {op1, op2, op3};
  return ContainsAnyOp(t, ops, 3);
}

bool CasContainsOpInTerms(const ExprNode* t, int op) {
  if (!t) return false;
  if (t->op == op) return true;
  if (!Enterable(t) || !IsTermsOp(t->op)) return false;
  CasDepthGuard guard;
  // The exponent is left out here, unlike in CasContainsInTerms, which searches both sides of a
  // power. Asked for a sum, (a + b)^2 answers true and 2^(a + b) answers false.
  if (t->op == kOpPower) return CasContainsOpInTerms(CasFirst(t), op);
  return Exists(t, [&](const ExprNode* a) { return CasContainsOpInTerms(a, op); });
}

bool CasContainsHeavyCommand(const ExprNode* t) {
  if (!t) return false;
  switch (t->op) {
    case kOpIntegral: case kOpLim: case kOpProductSign: case kOpSummationSign:
    case kOpSolve: case kOpSeq: case kOpFMin: case kOpFMax:
      return true;
    // A piecewise is not opened, so an integral or a solve inside one of its branches does not
    // make the whole tree heavy.
    case kOpPi: case kOpE: case kOpPiecewise:
      return false;
    default:
      break;
  }
  if (!Enterable(t)) return false;
  CasDepthGuard guard;
  return Exists(t, [](const ExprNode* a) { return CasContainsHeavyCommand(a); });
}

bool CasAnyNode(const ExprNode* t, CasNodePredicate pred) {
  if (!t) return false;
  if (pred(t)) return true;
  // pred has already seen the node, so these ops can match themselves; only their arguments are
  // kept from it.
  if (!Enterable(t) || t->op == kOpPiecewise || t->op == kOpIFunc || t->op == kOpHidden239 || t->op == kOpCall)
    return false;
  CasDepthGuard guard;
  return Exists(t, [&](const ExprNode* a) { return CasAnyNode(a, pred); });
}

// A leaf stands in for its own argument and is tested directly. For other nodes only the direct
// arguments are tested, not the node and not anything deeper.
bool CasAnyArg(const ExprNode* t, CasNodePredicate pred) {
  if (!t) return false;
  if (t->op <= kOpString) return pred(t);
  return Exists(t, [&](const ExprNode* a) { return a && pred(a); });
}

// Null and a node without arguments answer true, while a null argument makes the answer false.
bool CasAllArgs(const ExprNode* t, CasNodePredicate pred) {
  if (!t) return true;
  if (t->op <= kOpString) return pred(t);
  return ForAll(t, [&](const ExprNode* a) { return a && pred(a); });
}

bool CasHasArgEqual(const ExprNode* s, const ExprNode* t) {
  return Exists(t, [&](const ExprNode* a) { return CasTreesEqual(a, s); });
}

bool CasHasArgWithOp(const ExprNode* t, int op) {
  return Exists(t, [&](const ExprNode* a) { return a && a->op == op; });
}

bool CasAllArgsHaveOp(const ExprNode* t, int op) {
  return ForAll(t, [&](const ExprNode* a) { return a && a->op == op; });
}

// The arguments come from t and the tree searched is s, the reverse of the parameter order in
// CasContainsTree.
bool CasSomeArgOccursIn(const ExprNode* t, const ExprNode* s) {
  return Exists(t, [&](const ExprNode* a) { return CasTreesEqual(a, s) || CasContainsTree(a, s); });
}

bool CasEveryArgOccursIn(const ExprNode* t, const ExprNode* s) {
  return ForAll(t, [&](const ExprNode* a) { return CasContainsTree(a, s); });
}

// vars is either one tree or a list of trees, and a variable need not be a name: any subtree can
// play that part, since both helpers compare whole trees.
bool CasIsPolynomialIn(const ExprNode* t, const ExprNode* vars) {
  if (!t) return true;
  auto isVar = [&](const ExprNode* x) {
    if (vars && vars->op == kOpList) return CasHasArgEqual(x, vars);
    return CasTreesEqual(x, vars);
  };
  auto mentions = [&](const ExprNode* x) {
    if (vars && vars->op == kOpList) {
      return Exists(vars, [&](const ExprNode* v) { return CasContainsTree(v, x); });
    }
    return CasContainsTree(vars, x);
  };
  CasDepthGuard guard;
  if (t->op == kOpSum || t->op == kOpProduct)
    return ForAll(t, [&](const ExprNode* a) { return CasIsPolynomialIn(a, vars); });
  if (t->op == kOpPower && t->argc == 2) {
    if (CasGetArg(t, 1)->op == kOpInteger) return CasIsPolynomialIn(CasGetArg(t, 0), vars);
    // With an exponent that is not an integer, the whole power has to be free of the variables:
    // for x, both x^(1/2) and 2^x fail while y^(1/2) passes.
    return !isVar(t) && !mentions(t);
  }
  // Any other node is accepted as a variable itself or as a constant part. For x, sin(y) passes
  // and sin(x) fails, but sin(x) passes when sin(x) is the variable.
  return isVar(t) || !mentions(t);
}

// Uses an explicit stack in place of recursion, so it needs no depth guard. The order of visits
// does not matter for a count: x + sin(y) gives 4, for the sum, x, the sine and y.
int CasCountNodes(const ExprNode* t) {
  if (!t) return 0;
  int count = 0;
  CasWalkStack<const ExprNode*> pending(t);
  while (!pending.empty()) {
    const ExprNode* n = pending.back();
    pending.pop_back();
    ++count;
    ForEachArg(n, [&](const ExprNode* a) {
      if (a) pending.push_back(a);
    });
  }
  return count;
}

bool CasHasInverseTrigArg(const ExprNode* t) {
  return Exists(t, [](const ExprNode* a) { return a && a->op >= kOpAsin && a->op <= kOpAtan; });
}

// The base is judged by its argument count alone. The limits keep the expansion of a sum to at
// most 15 terms: (a + b)^14 has 15, (a + b + c)^4 has 15, and a sum of five terms squared has 15.
bool CasIsSmallPowerOfSum(const ExprNode* t) {
  if (!t || t->op != kOpPower || t->argc != 2) return false;
  const ExprNode* base = CasGetArg(t, 0);
  const ExprNode* e = CasGetArg(t, 1);
  if (e->op != kOpInteger || BigIntIsNegative(CasLeafBigInt(e)) || !Enterable(base)) return false;
  const int k = BigIntToInt(CasLeafBigInt(e));
  // Longer exponents are turned away before k is compared, so the limits below only ever see a k
  // taken from a number of length 1 or less.
  if (CasLeafBigInt(e)->length > 1) return false;
  switch (base->argc) {
    case 2: return k < 15;
    case 3: return k < 5;
    case 4: case 5: return k < 3;
    default: return false;
  }
}

bool CasHasSmallPowerOfSum(const ExprNode* t) {
  if (CasIsSmallPowerOfSum(t)) return true;
  if (!Enterable(t)) return false;
  CasDepthGuard guard;
  return Exists(t, [](const ExprNode* a) { return CasHasSmallPowerOfSum(a); });
}

namespace {

// The op of t itself does not count, only what lies below it at any depth.
bool HoldsOpBelow(const ExprNode* t, int op) {
  return Exists(t, [&](const ExprNode* a) { return a && (a->op == op || HoldsOpBelow(a, op)); });
}

bool IsListOrMatrix(const ExprNode* n) { return n && (n->op == kOpList || n->op == kOpMatrix); }

}  // namespace

// A list and a matrix clash when one lies anywhere below the other, even with functions between
// them. Side by side under a sum, say, they do not count as a mix.
bool CasHasListOrMatrixMix(const ExprNode* t) {
  if (!t) return false;
  CasDepthGuard guard;
  if (t->op == kOpList && HoldsOpBelow(t, kOpMatrix)) return true;
  if (t->op == kOpMatrix && HoldsOpBelow(t, kOpList)) return true;
  return Exists(t, [](const ExprNode* a) { return CasHasListOrMatrixMix(a); });
}

// A matrix is two levels deep: its arguments are the rows, and the arguments of a row are the
// elements. Only the elements are tested, so the op of a row never counts as nesting.
bool CasMatrixHasListElement(const ExprNode* t) {
  if (!t || t->op != kOpMatrix) return false;
  return Exists(t, [](const ExprNode* row) {
    return Exists(row, [](const ExprNode* e) { return IsListOrMatrix(e); });
  });
}

bool CasHasInvalidElement(const ExprNode* t) {
  if (CasMatrixHasListElement(t)) return true;
  // A string counts at any depth of a list, not only as a direct element.
  return t && t->op == kOpList && CasContainsOp(t, kOpString);
}

bool CasHasNestedElement(const ExprNode* t) {
  if (!t) return false;
  if (t->op == kOpList) return Exists(t, [](const ExprNode* e) { return IsListOrMatrix(e); });
  if (t->op == kOpMatrix)
    return Exists(t, [](const ExprNode* row) {
      return Exists(row, [](const ExprNode* e) { return IsListOrMatrix(e); });
    });
  return false;
}

// --- Rewrites ---

namespace {

// Lifts one level only: a + (b + (c + d)) becomes a + b + (c + d). A tree is fully flat only when
// this runs bottom-up, so that each child was flattened before its parent. Powers are left out
// because they do not associate: a^(b^c) is not (a^b)^c.
void FlattenOp(ExprNode* n, int op) {
  if (!Enterable(n) || n->op != op || op == kOpPower) return;
  // Nearly every sum and product built holds none of its own kind: nothing to move.
  bool nested = false;
  ForEachArg(n, [&](const ExprNode* arg) { nested = nested || (arg && arg->op == op); });
  if (!nested) return;
  ExprNode* out = CasNewNode(n->op, 0);
  ExprCell* tail = nullptr;  // the last cell of out, so that appending stays constant time
  auto append = [&](ExprNode* t) {
    if (out->argc == 0) {
      CasAppendArg(out, t);
    } else {
      // tail is null while out holds just its first argument, which sits in the node and not in a
      // cell. The second argument then becomes the head of the rest chain, and tail follows the
      // end from there.
      CasInsertArgAfter(out, tail, t);
      tail = tail ? CasCellNext(tail) : CasRest(out);
    }
  };
  while (n->argc > 0) {
    ExprNode* arg = CasPopFirstArg(n);
    if (arg && arg->op == op && arg->op > kOpString) {
      while (arg->argc > 0) append(CasPopFirstArg(arg));
      CasFreeTree(arg);
    } else {
      append(arg);
    }
  }
  // The node keeps its identity: its new arguments move over from out.
  n->first = out->first;
  n->rest = out->rest;
  n->argc = out->argc;
  // out is emptied before it is freed, because n now owns the arguments and freeing them here
  // would leave n pointing at released nodes.
  out->argc = 0;
  out->first = out->rest = 0;
  CasFreeTree(out);
}

}  // namespace

// Merges on whatever op the node has, powers excepted, so the caller must pass only an op for
// which nesting means the same as one long argument list. A function nested in itself would lose a
// level: sin(sin(x)) would become sin(x).
void CasFlattenSameOp(ExprNode* n) {
  if (n) FlattenOp(n, n->op);
}
void CasFlattenSums(ExprNode* n) { FlattenOp(n, kOpSum); }
void CasFlattenProducts(ExprNode* n) {
  // Flattening comes first, so that sums which sat in a nested product are also looked at as
  // factors below.
  FlattenOp(n, kOpProduct);
  if (!Enterable(n) || n->op != kOpProduct) return;
  // A sum factor that reads as negative is negated, its sign gathered in a
  // leading -1: (-a - b)·c becomes -1·(a + b)·c. After the first factor a
  // sum flagged keep-as-is stays as it is.
  int negated = 0;
  bool first = true;
  ForEachSlot(n, [&](CasRef& slot) {
    ExprNode* f = CasPtr<ExprNode>(slot);
    const bool kept = !first && f && (f->flags & kNodeKeep);
    first = false;
    if (!f || f->op != kOpSum || kept || !CasHasNegativeSign(f)) return;
    slot = 0;  // the sum belongs to the distribution from here
    slot = CasRefOf(CasDistributeProduct(CasMakeMinusOne(), f));
    ++negated;
  });
  // Two negations cancel, so only an odd number leaves a sign: (-a - b)·(-c - d) becomes (a +
  // b)·(c + d) without a leading -1.
  if (negated % 2 == 1) CasPrependArg(n, CasMakeMinusOne());
}

void CasClearEvaluated(ExprNode* t) {
  if (!t) return;
  CasDepthGuard guard;
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  ForEachSlot(t, [](CasRef& slot) { CasClearEvaluated(CasPtr<ExprNode>(slot)); });
  // Runs after the arguments, so the flag of a node is recomputed from argument flags that are
  // already up to date.
  CasUpdateNumericFlag(t);
}

void CasMarkNameReal(ExprNode* t, const ExprNode* name, bool on) {
  SetNameFlags(t, name, on ? kNameReal : 0, on ? 0 : kNameReal);
}
// Positive implies real and excludes negative, so switching it on sets two bits and clears the
// third. Switching it off drops the real mark as well, even if CasMarkNameReal had set it before.
void CasMarkNamePositive(ExprNode* t, const ExprNode* name, bool on) {
  if (on)
    SetNameFlags(t, name, kNameReal | kNamePositive, kNameNegative);
  else
    SetNameFlags(t, name, 0, kNameReal | kNamePositive);
}
void CasMarkNameNegative(ExprNode* t, const ExprNode* name, bool on) {
  if (on)
    SetNameFlags(t, name, kNameReal | kNameNegative, kNamePositive);
  else
    SetNameFlags(t, name, 0, kNameReal | kNameNegative);
}

bool CasReplaceTree(ExprNode** t, const ExprNode* s, const ExprNode* r) { return Replace(t, s, r, ReplaceMode::kAll); }
bool CasReplaceInTerms(ExprNode** t, const ExprNode* s, const ExprNode* r) {
  return Replace(t, s, r, ReplaceMode::kTerms);
}
bool CasReplaceUnmarked(ExprNode** t, const ExprNode* s, const ExprNode* r) {
  return Replace(t, s, r, ReplaceMode::kUnmarked);
}

namespace {

// Covers both ways a bound variable gets in the way: s mentions it, so the variable itself would
// be replaced, or r mentions it, so a free name would be captured, as when y becomes x inside an
// integral over x.
bool BoundVariableClash(const ExprNode* variable, const ExprNode* s, const ExprNode* r) {
  return CasContainsTree(variable, s) || CasContainsTree(variable, r);
}

// onlyIndex limits the work to one argument, counted from 0; a negative value means all of them.
bool SubstituteArgs(ExprNode* n, const ExprNode* s, const ExprNode* r, bool full, int onlyIndex) {
  bool any = false;
  int index = 0;
  ForEachSlot(n, [&](CasRef& slot) {
    const int at = index++;
    if (onlyIndex >= 0 && at != onlyIndex) return;
    ExprNode* arg = CasPtr<ExprNode>(slot);
    if (CasSubstitute(&arg, s, r, full)) any = true;
    // Written back even when the call answered false: CasSubstitute can wrap or replace the
    // argument without reporting a change, as it does for an integral over the variable.
    slot = CasRefOf(arg);
  });
  return any;
}

constexpr int kOpJudge = 202;

// A verdict can arrive as a truth node or as an error node whose code carries the answer, so both
// shapes are accepted.
bool JudgedTrue(const ExprNode* v) {
  return v->op == kOpTrue || CasIsErrorCode(v, kCasIdentity) || CasIsErrorCode(v, kCasTrue);
}
bool JudgedFalse(const ExprNode* v) {
  return v->op == kOpFalse || CasIsErrorCode(v, kCasNoSolution) || CasIsErrorCode(v, kCasFalse);
}

// The piecewise condition judged at the substituted value: a decided
// condition sets the selector of the branch it rules out to 1.
void JudgePiecewiseCondition(ExprNode* n, const ExprNode* s, const ExprNode* r, bool full) {
  if (n->argc < 3 || !CasFirst(n)) return;
  // The judgement works on a copy, so the condition in the tree stays as it was for the normal
  // substitution that follows.
  ExprNode* condition = CasCopyTree(CasFirst(n));
  CasSubstitute(&condition, s, r, full);
  ExprNode* verdict = CasMakeUnaryEval(kOpJudge, condition);
  const bool isTrue = JudgedTrue(verdict);
  const bool isFalse = !isTrue && JudgedFalse(verdict);
  // An error other than kCasUndefined overwrites both branches. With kCasUndefined, or a verdict
  // that decides nothing, both stay as they are.
  const bool otherError = !isTrue && !isFalse && CasIsErrorNode(verdict) && !CasIsErrorCode(verdict, kCasUndefined);
  CasFreeTree(verdict);
  auto select = [&](int index) {
    CasFreeTree(CasGetArg(n, index));
    CasSetArgAt(n, index, CasMakeOne());
  };
  // For a condition x > 0 with x replaced by 3 the verdict is true, so argument 2 becomes 1 and
  // argument 1 is kept. With x replaced by -3 it is the other way round.
  if (isTrue || otherError) select(2);
  if (isFalse || otherError) select(1);
}

}  // namespace

// Tries a match of the whole node first, then the extra forms of full mode, then the ops that bind
// a variable, and last the plain walk over the arguments. The answer says whether the result is to
// be re-evaluated, not whether *t was touched: wrapping a node in kOpWith alone answers false.
bool CasSubstitute(ExprNode** t, const ExprNode* s, const ExprNode* r, bool full) {
  ExprNode* n = *t;
  if (!n) return false;
  if (CasTreesEqual(n, s)) {
    ExprNode* copy = CasCopyTree(r);
    copy->flags |= kNodeChanged;
    CasFreeTree(n);
    *t = copy;
    return true;
  }
  if (!Enterable(n) || n->op == kOpHeldValue) return false;
  CasDepthGuard guard;
  bool changed = false;
  // Every factor of s has to be a factor of n, so that the division takes s out whole: with a·b
  // replaced by r, a·b·c becomes c·r. The arguments of that result are then searched as well.
  if (full && n->op == kOpProduct && s->op == kOpProduct && CasEveryArgOccursIn(s, n) &&
      ForAll(s, [&](const ExprNode* f) { return CasHasArgEqual(f, n); })) {
    n = CasMul(CasDiv(n, CasCopyTree(s)), CasCopyTree(r));
    *t = n;
    if (!Enterable(n)) return true;
    changed = true;
  } else if (full && n->op == kOpPower && s->op == kOpPower && n->argc == 2 && CasIsMinusOne(CasGetArg(n, 1)) &&
             CasTreesEqual(CasGetArg(n, 0), s)) {
    // The power is built anew so that the reciprocal itself carries kNodeChanged, not just its
    // base: with s = x^2, (x^2)^(-1) becomes r^(-1).
    ExprNode* replaced = CasMakeBinary(kOpPower, CasCopyTree(r), CasMakeMinusOne());
    replaced->flags |= kNodeChanged;
    CasFreeTree(n);
    *t = replaced;
    return true;
  }
  switch (n->op) {
    case kOpDiff: {
      const ExprNode* variable = n->argc >= 2 ? CasGetArg(n, 1) : nullptr;
      if (!variable || !BoundVariableClash(variable, s, r)) break;
      // Replacing the variable inside the derivative would destroy what it is taken by, so the
      // value is attached as a fourth argument. The order is filled in first when absent: the
      // arguments f, x with x replaced by 3 become f, x, 1, 3.
      if (full && n->argc < 4 && CasTreesEqual(variable, s)) {
        if (n->argc == 2) CasAppendArg(n, CasMakeOne());
        CasAppendArg(n, CasCopyTree(r));
        if (!(n->flags & kNodeEvaluated)) {
          n->flags |= kNodeChanged;
          return true;
        }
      }
      return changed;
    }
    case kOpIntegral: case kOpLim: case kOpTaylor: case kOpProductSign: case kOpSummationSign: {
      const ExprNode* variable = n->argc >= 2 ? CasGetArg(n, 1) : nullptr;
      if (!variable || !BoundVariableClash(variable, s, r)) break;
      // The bound variable cannot be replaced inside, so the whole node is kept and put under a
      // condition s = r. Without full mode, or when s is not a name, the node stays as it is.
      if (full && s->op == kOpName) {
        ExprNode* equation = CasMakeBinary(kOpEqual, CasCopyTree(s), CasCopyTree(r));
        equation->flags &= static_cast<uint8_t>(~kNodeNumeric);
        *t = CasMakeBinary(kOpWith, n, equation);
      }
      return changed;
    }
    case kOpWith: {
      const ExprNode* condition = n->argc >= 2 ? CasGetArg(n, 1) : nullptr;
      const ExprNode* left = condition && condition->op > kOpString && condition->argc > 0 ? CasFirst(condition) : nullptr;
      if (!left) break;
      if (CasTreesEqual(left, s)) {
        // A condition that is not an inequality, such as x = 2, already fixes s, so a second value
        // for it has nothing left to replace.
        if (!CasIsInequalityOp(condition->op)) return changed;
        // The condition judged at the substituted value: where it cannot
        // hold the expression is undefined there, else the condition goes.
        ExprNode* verdict = CasEval(CasSubstituteAndReeval(CasCopyTree(condition), s, r));
        const bool fails = CasIsErrorCode(verdict, kCasNoSolution) || CasIsErrorCode(verdict, kCasFalse) ||
                           verdict->op == kOpFalse;
        CasFreeTree(verdict);
        // x^2 under x > 0 becomes undefined for x replaced by -1. For 3 the condition is dropped
        // and the substitution runs again on the bare x^2. A verdict that decides nothing is
        // treated like one that holds.
        if (fails) {
          CasFreeTree(n);
          *t = CasNewNode(kOpUndefinedName, 0);
          return changed;
        }
        *t = CasTakeFirstArg(n);
        return CasSubstitute(t, s, r, full) || changed;
      }
      if (!BoundVariableClash(left, s, r)) break;
      if (full && s->op == kOpName) {
        ExprNode* equation = CasMakeBinary(kOpEqual, CasCopyTree(s), CasCopyTree(r));
        equation->flags &= static_cast<uint8_t>(~kNodeNumeric);
        *t = CasMakeBinary(kOpWith, n, equation);
      }
      return changed;
    }
    case kOpScopeEnter:
    case kOpScopeExit:
      // Only the first argument is entered, and without the extra forms of full mode.
      return SubstituteArgs(n, s, r, false, 0) || changed;
    // The condition is judged before the arguments are walked, so a branch that was ruled out is
    // already 1 and no work goes into substituting in it. In an application call it is not judged
    // at all; the heavy-command mark is set and the walk goes on as usual.
    case kOpPiecewise:
      if (CasIsAppCall())
        CasSetHeavyCommand(1);
      else
        JudgePiecewiseCondition(n, s, r, full);
      break;
    case kOpCall:
      // Only argument 1 takes part; the first argument of the call is left untouched.
      return SubstituteArgs(n, s, r, full, 1) || changed;
    default:
      break;
  }
  return SubstituteArgs(n, s, r, full, -1) || changed;
}

namespace {

// Re-evaluates a substituted tree; an engine error on the way (other than a
// break) stands in the result as an error node.
ExprNode* ReevalToErrorNode(ExprNode* t) {
  ExprNode* result = nullptr;
  const int code = CasGuarded([&] { result = CasReevalMarkedChecked(t); });
  if (code == 0) return result;
  // Break and stop have to reach the outer caller, so they are thrown on and never become part of
  // a result.
  if (code == kCasBreak || code == kCasStop) CasThrow(code);
  return CasMakeError(code);
}

ExprNode* SubstituteAndReeval(ExprNode* t, const ExprNode* s, const ExprNode* r, bool full) {
  // Without a reported change the tree comes back as it stands and no evaluation is paid for.
  if (!CasSubstitute(&t, s, r, full)) return t;
  return ReevalToErrorNode(t);
}

}  // namespace

ExprNode* CasSubstituteAndReeval(ExprNode* t, const ExprNode* s, const ExprNode* r) {
  return SubstituteAndReeval(t, s, r, false);
}

ExprNode* CasSubstituteFull(ExprNode* t, const ExprNode* s, const ExprNode* r) {
  return SubstituteAndReeval(t, s, r, true);
}

// Built on CasReplaceTree and not on CasSubstitute, so bound variables and conditions get no
// special treatment: each match that the walk reaches is replaced.
bool CasSubstituteReeval2(ExprNode** t, const ExprNode* s, const ExprNode* r) {
  if (!CasReplaceTree(t, s, r)) return false;
  *t = ReevalToErrorNode(*t);
  return true;
}

ExprNode* CasExpandSmallPowers(ExprNode* t) {
  if (!t) return t;
  CasDepthGuard guard;
  if (t->op == kOpList || (t->op == kOpEqual && t->argc == 2)) {
    ForEachSlot(t, [](CasRef& slot) {
      ExprNode* a = CasPtr<ExprNode>(slot);
      // The slot is emptied before the call because the call takes the argument over. If an engine
      // error leaves the call, the tree then holds no pointer to a node it no longer owns.
      slot = 0;
      slot = CasRefOf(CasExpandSmallPowers(a));
    });
    return t;
  }
  if (t->op != kOpSum) return t;
  ForEachSlot(t, [](CasRef& slot) {
    ExprNode* term = CasPtr<ExprNode>(slot);
    if (!term || (term->op != kOpProduct && term->op != kOpPower) || !CasContainsOp(term, kOpSum)) return;
    slot = 0;
    // Terms with a power within the limits of CasIsSmallPowerOfSum are evaluated and expanded.
    // Other products and powers that contain a sum go through CasExpandTree.
    slot = CasRefOf(CasHasSmallPowerOfSum(term) ? CasEvalAndExpand(term) : CasExpandTree(term));
  });
  // The terms may have been replaced above, so the sum no longer counts as evaluated when it is
  // simplified.
  t->flags &= static_cast<uint8_t>(~kNodeEvaluated);
  return CasSimplifySum(t);
}

namespace {

// Judges one factor without changing it. x^2 passes, while x + 1, x^(-1) and (x·y)^2 fail. Other
// exponents are not held against a base, so (x + 1)^(1/2) passes.
bool IsExpandedFactor(const ExprNode* f) {
  if (!f || f->op <= kOpString) return true;
  if (f->op == kOpFraction || f->op == kOpSum) return false;
  if (f->op == kOpPower && f->argc == 2) {
    const ExprNode* base = CasGetArg(f, 0);
    const ExprNode* e = CasGetArg(f, 1);
    if (e->op == kOpInteger && CasNumberSign(e) < 0) return false;
    if (e->op == kOpInteger && (base->op == kOpSum || base->op == kOpProduct)) return false;
  }
  return true;
}

bool IsExpandedTerm(const ExprNode* t) {
  if (!t || t->op <= kOpString) return true;
  if (t->op == kOpProduct) return ForAll(t, IsExpandedFactor);
  return IsExpandedFactor(t);
}

}  // namespace

bool CasIsExpandedForm(const ExprNode* t) {
  if (!t || t->op <= kOpString) return true;
  // Only the top sum is opened. A sum nested in it as a term fails in IsExpandedFactor, so a sum
  // that was not flattened does not count as expanded.
  if (t->op == kOpSum) return ForAll(t, IsExpandedTerm);
  return IsExpandedTerm(t);
}

// Each kernel is popped from the first list and either moved to the second or freed, so none has
// two owners. The caller owns the returned list, which is empty when no kernel contains a name.
ExprNode* CasNamedKernels(const ExprNode* t) {
  ExprNode* kernels = CasKernels(t);
  ExprNode* named = CasNewNode(kOpList, 0);
  while (kernels->argc > 0) {
    ExprNode* k = CasPopFirstArg(kernels);
    if (CasContainsOp(k, kOpName))
      CasAppendArg(named, k);
    else
      CasFreeTree(k);
  }
  CasFreeTree(kernels);
  return named;
}

// --- Sign and value tests ---

bool CasIsBetweenZeroAndOne(const ExprNode* t) {
  if (!t || !(t->flags & kNodeNumeric) || !IsRealNumberLeaf(t)) return false;
  return CasNumberSign(t) > 0 && CasAbsBelowOne(t);
}

bool CasIsGreaterThanOne(const ExprNode* t) {
  if (!t) return false;
  // pi and e are no number leaves and would fail the test below, so they are answered by op.
  if (t->op == kOpPi || t->op == kOpE) return true;
  if (!(t->flags & kNodeNumeric) || !IsRealNumberLeaf(t)) return false;
  return CasNumberSign(t) > 0 && CasAbsAboveOne(t);
}

// False means not known to be positive, not that the value is zero or negative. The test goes by
// form and by the marks on names, and it works together with CasIsKnownNegative, each calling the
// other on factors and bases.
bool CasIsKnownPositive(ExprNode* t) {
  if (!t) return false;
  CasDepthGuard guard;
  CasUpdateNumericFlag(t);
  switch (t->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction:
      return CasNumberSign(t) > 0;
    case kOpName:
      return (CasLeafNameFlags(t) & kNamePositive) != 0;
    case kOpComplex:
      return false;
    case kOpPi: case kOpE:
      return true;
    case kOpInfinity:
      return InfinitySign(t) > 0;
    case kOpAbs:
      // |x| is zero at x = 0, so it counts as positive only while the relaxation is on.
      return Relaxation() != 0;
    case kOpSin: case kOpCos:
      // The sign bits of the flags hold 1 for a positive and 2 for a negative value;
      // CasIsKnownNegative reads the same field.
      if ((t->flags & kNodeSignMask) >> 4 == 1) return true;
      break;
    default:
      break;
  }
  // Numeric products, sums and powers are decided by their parts as well:
  // (−1)·π² is negative because π² is positive, whatever its value is.
  if (t->op == kOpProduct) {
    // Every factor needs a known sign and the negative ones must pair up: (-2)·(-3)·pi has two and
    // is positive. A single undecided factor settles the answer as false.
    int negatives = 0;
    bool all = true;
    ForEachSlot(t, [&](CasRef& slot) {
      ExprNode* f = CasPtr<ExprNode>(slot);
      if (!all) return;
      if (CasIsKnownPositive(f)) return;
      if (CasIsKnownNegative(f)) {
        ++negatives;
        return;
      }
      all = false;
    });
    return all && negatives % 2 == 0;
  }
  if (t->op == kOpSum) {
    // Terms are not weighed against each other, so 5 - pi is not known to be positive here
    // although its value is.
    bool all = true;
    ForEachSlot(t, [&](CasRef& slot) { all = all && CasIsKnownPositive(CasPtr<ExprNode>(slot)); });
    return all;
  }
  if (t->op == kOpPower && t->argc == 2) {
    ExprNode* base = CasGetArg(t, 0);
    ExprNode* e = CasGetArg(t, 1);
    if (IsRealConstantOp(e)) {
      if (CasIsKnownPositive(base)) return true;
      // An even power of a nonzero constant or of a known negative base is positive. For any other
      // base, such as a plain x, the power could be zero, so it passes only under the relaxation
      // and the mode tests below.
      if (EvenInteger(e)) {
        if (IsRealConstantOp(base) && !CasIsZero(base)) return true;
        if (CasIsKnownNegative(base)) return true;
        if (Relaxation() != 0 &&
            (!CasGetComplexAllowed() || (base->op == kOpName && CasGetItem37Mode())))
          return true;
      }
      return false;
    }
    // With an exponent that is not a constant, as in 2^x, a positive base is enough as long as
    // non-real results are not allowed.
    return !CasGetComplexAllowed() && CasIsKnownPositive(base);
  }
  // Functions of numbers are not judged by form.
  return false;
}

bool CasIsKnownNegative(ExprNode* t) {
  if (!t) return false;
  CasDepthGuard guard;
  CasUpdateNumericFlag(t);
  switch (t->op) {
    case kOpInteger: case kOpDecimal: case kOpFraction:
      return CasNumberSign(t) < 0;
    case kOpName:
      return (CasLeafNameFlags(t) & kNameNegative) != 0;
    case kOpComplex: case kOpPi: case kOpE: case kOpAbs:
      return false;
    case kOpInfinity:
      return InfinitySign(t) < 0;
    case kOpSin: case kOpCos:
      if ((t->flags & kNodeSignMask) >> 4 == 2) return true;
      break;
    default:
      break;
  }
  if (t->op == kOpProduct) {
    const int saved = Relaxation();
    // Inside a product |x| and x^2 no longer pass as positive, so -1·x^2 is not called negative,
    // since it is zero at x = 0. The value 2, set while the terms of a sum are tested, is left on.
    if (saved == 1) Relaxation() = 0;
    int negatives = 0;
    bool all = true;
    ForEachSlot(t, [&](CasRef& slot) {
      ExprNode* f = CasPtr<ExprNode>(slot);
      if (!all) return;
      if (CasIsKnownNegative(f)) {
        ++negatives;
        return;
      }
      if (!CasIsKnownPositive(f)) all = false;
    });
    if (saved == 1) Relaxation() = 1;
    return all && negatives % 2 == 1;
  }
  if (t->op == kOpSum) {
    const int saved = Relaxation();
    // In a sum the relaxed reading is wanted: -x^2 - 1 is negative even though its first term can
    // be zero. The value 2 keeps the product case from switching the relaxation off for that term.
    Relaxation() = 2;
    bool all = true;
    ForEachSlot(t, [&](CasRef& slot) { all = all && CasIsKnownNegative(CasPtr<ExprNode>(slot)); });
    Relaxation() = saved == 2 ? 2 : 1;
    return all;
  }
  if (t->op == kOpPower && t->argc == 2 && IsRealConstantOp(CasGetArg(t, 1))) {
    ExprNode* base = CasGetArg(t, 0);
    // An odd exponent keeps the sign of the base, also when it is negative: (-2)^3 and (-2)^(-1)
    // are both negative.
    return OddInteger(CasGetArg(t, 1)) && CasIsKnownNegative(base) && !CasIsKnownPositive(base);
  }
  return false;
}

// With the relaxation off, |x| and x^2 no longer count as positive, because both can be zero.
bool CasIsKnownPositiveStrict(ExprNode* t) {
  Relaxation() = 0;
  const bool r = CasIsKnownPositive(t);
  Relaxation() = 1;
  return r;
}

// Judges only the form of this one node. Arguments are looked at as values and not searched for
// non-real parts of their own, which CasHasNonRealPart does.
bool CasIsNonRealForm(const ExprNode* t) {
  if (!t) return false;
  auto arg = [&](int k) { return CasGetArg(t, k); };
  switch (t->op) {
    case kOpComplex:
    case kOpRectPair:
      return true;
    case kOpLn:
    case kOpLog: {
      if (t->argc < 1) return false;
      if (t->argc >= 2 && CasNumberSign(arg(1)) < 0) return false;
      const ExprNode* x = arg(0);
      if (CasIsMinusInfinity(x)) return true;
      if (CasIsUnsignedInfinity(x) && CasGetAssistMode()) return true;
      return CasIsNegativeNumber(x);
    }
    case kOpAsin: case kOpAcos: case kOpAtanh: {
      if (t->argc < 1) return false;
      const ExprNode* x = arg(0);
      if (x->op == kOpInfinity) return true;
      // These functions leave the real numbers once the argument exceeds 1 in absolute value:
      // asin(2) is non-real, asin(1/2) is not. An argument that is not a real number is left
      // undecided and answers false.
      return CasNumberKind(x) && CasNumberKind(x) != kOpComplex && CasAbsAboveOne(x);
    }
    case kOpAcosh: {
      if (t->argc < 1) return false;
      const ExprNode* x = arg(0);
      if (CasIsMinusInfinity(x) || (CasIsUnsignedInfinity(x) && CasGetAssistMode())) return true;
      ExprNode* one = CasMakeOne();
      // CasCompareNumbers answers 2 when its first number is the smaller one, so acosh(0) is
      // non-real and acosh(1) is not.
      const bool below = CasCompareNumbers(x, one) == 2;
      CasFreeTree(one);
      return below;
    }
    case kOpPower: {
      if (t->argc != 2) return false;
      const ExprNode* base = arg(0);
      const ExprNode* e = arg(1);
      if (!IsRealNumberLeaf(base) || CasNumberSign(base) >= 0 || CasNumberKind(e) != kOpFraction) return false;
      const bool oddRoot = BigIntTestBit(CasLeafBigInt(CasGetArg(e, 1)), 0);
      // (-8)^(1/3) has an odd root and is real while non-real results are not allowed; once they
      // are allowed it counts as non-real. (-4)^(1/2) is non-real in both modes.
      return !(oddRoot && !CasGetComplexAllowed());
    }
    default:
      return false;
  }
}

namespace {

constexpr int kOpFracPart = 183;
constexpr int kOpParensNode = 125;
constexpr int kSignNegative = 2;
// Sums and products up to this size are simplified to see whether they vanish.
constexpr int kMaxNodesSimplified = 120;

bool OddDenominator(const ExprNode* fraction) { return BigIntTestBit(CasLeafBigInt(CasGetArg(fraction, 1)), 0); }

// A fraction exponent of a negative base: real exactly for an odd
// denominator while non-real results are not allowed.
bool FractionPowerNonReal(const ExprNode* fraction) { return CasGetComplexAllowed() || !OddDenominator(fraction); }

// 1 non-real, 0 real, -1 not decided by the exponent of a power of a negative base.
int NegativeBasePower(const ExprNode* e) {
  if (e->op == kOpInteger) return 0;
  if (e->op == kOpFraction && CasNumberKind(e) == kOpFraction) return FractionPowerNonReal(e);
  if (e->op == kOpDecimal) {
    if (CasGetComplexAllowed()) return 1;
    // The decimal is turned into a fraction to see its denominator: 0.2 is 1/5 and gives a real
    // power, 0.5 is 1/2 and does not.
    ExprNode* exact = CasDecimalToFraction(CasCopyTree(e));
    const bool real = exact->op == kOpInteger || (exact->op == kOpFraction && OddDenominator(exact));
    CasFreeTree(exact);
    return real ? 0 : 1;
  }
  ExprNode* x = CasEval(CasCopyTree(e));
  if (!x) return -1;
  if (x->op == kOpParensNode && x->argc == 1 && CasFirst(x)) x = CasTakeFirstArg(x);
  // Whole steps in the exponent do not change whether the power is real, so only the fractional
  // part is judged: 7/3 is decided by 1/3. An integer part means a whole exponent, and a numeric
  // value of any other kind counts as non-real.
  ExprNode* part = CasMakeUnaryEval(kOpFracPart, x);
  int answer = -1;
  if (part->op == kOpInteger) {
    answer = 0;
  } else if (part->op == kOpFraction && CasNumberKind(part) == kOpFraction) {
    answer = FractionPowerNonReal(part);
  } else if (part->flags & kNodeNumeric) {
    answer = 1;
  }
  CasFreeTree(part);
  return answer;
}

bool ApproximatesNegative(const ExprNode* t) {
  ExprNode* value = CasApprox(CasCopyTree(t));
  const bool negative = value->op == kOpDecimal && CasNumberSign(value) < 0;
  CasFreeTree(value);
  return negative;
}

// A small sum or product that simplifies to zero is real.
bool SimplifiesToZero(const ExprNode* t) {
  // The size limit comes first because the test evaluates a copy of the whole tree.
  if (CasCountNodes(t) >= kMaxNodesSimplified) return false;
  bool zero = false;
  {
    CasSwitchScope<CasGetComplexAllowed, CasSetComplexAllowed> complex(1);
    ExprNode* copy = CasCopyTree(t);
    // The copy would otherwise still be marked as evaluated, and the point is to have it
    // simplified again.
    copy->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    ExprNode* value = CasEvalDispatch(copy);
    zero = CasNumberKind(value) != 0 && CasIsZero(value);
    CasFreeTree(value);
  }
  // The switch scope has ended, so this reads the caller's mode again. While non-real results are
  // not allowed, a tree that contains a complex or imaginary node keeps its non-real verdict even
  // though it cancels to zero.
  return zero && (CasGetComplexAllowed() || !CasContainsOp2(t, kOpComplex, kOpImaginary));
}

}  // namespace

bool CasHasNonRealPart(ExprNode* t) {
  if (!t) return false;
  if (CasIsErrorCode(t, kCasNonReal)) return true;
  if (t->op <= kOpString) return false;
  if (t->op == kOpComplex || t->op == kOpRectPair) return true;
  if (t->argc <= 0) return false;
  CasDepthGuard guard;
  if (t->op == kOpPower && t->argc == 2 && CasGetArg(t, 1) && CasSignOf(CasGetArg(t, 0)) == kSignNegative) {
    const int answer = NegativeBasePower(CasGetArg(t, 1));
    // A decided exponent settles the whole power at once, without a search of its parts. At -1 the
    // tests below take over.
    if (answer >= 0) return answer == 1;
  }
  if (t->op == kOpSqrt && t->argc == 1 && ApproximatesNegative(CasFirst(t))) return true;
  bool any = false;
  ForEachSlot(t, [&](CasRef& slot) { any = any || CasHasNonRealPart(CasPtr<ExprNode>(slot)); });
  if (!any && !CasIsNonRealForm(t)) return false;
  // A sum or product that simplifies to zero is real whatever its parts. Asked only once a
  // non-real part is found: re-evaluated at every level of a real result (nearly every
  // result), it cost more than the evaluation that made it.
  return !((t->op == kOpSum || t->op == kOpProduct) && SimplifiesToZero(t));
}

// For any angle unit other than 1 the trig arguments are converted first, on a copy, so t itself
// keeps its own unit.
bool CasHasNonRealPartInUnit(ExprNode* t) {
  if (!t || CasGetAngleUnit() == 1) return CasHasNonRealPart(t);
  ExprNode* radians = CasConvertTrigArgs(CasCopyTree(t));
  const bool nonReal = CasHasNonRealPart(radians);
  CasFreeTree(radians);
  return nonReal;
}

bool CasIsKnownNonNegativeForm(ExprNode* t) {
  if (!t) return false;
  if (CasIsKnownPositive(t)) return true;
  CasDepthGuard guard;
  if (t->op == kOpComplex && t->argc == 2) return CasIsKnownPositive(CasGetArg(t, 0));
  if (t->op == kOpPower && t->argc == 2) {
    ExprNode* base = CasGetArg(t, 0);
    ExprNode* e = CasGetArg(t, 1);
    if (!CasIsKnownPositive(e)) return false;
    if (CasIsKnownPositive(base)) return true;
    // A square root is accepted unless its base is known to be negative, tested through the
    // negated base: x^(1/2) passes for an unmarked x, (-3)^(1/2) does not.
    if (CasIsHalf(e)) {
      ExprNode* negated = CasMul(CasMakeMinusOne(), CasCopyTree(base));
      const bool positive = CasIsKnownPositive(negated);
      CasFreeTree(negated);
      return !positive;
    }
    if (CasIsRealNumber(e)) {
      ExprNode* half = CasMakeHalf();
      const bool below = CasCompareNumbers(e, half) == 2;
      CasFreeTree(half);
      return below;
    }
    return false;
  }
  if (t->op == kOpProduct) {
    int notPositive = 0;
    bool ok = true;
    ForEachSlot(t, [&](CasRef& slot) {
      ExprNode* f = CasPtr<ExprNode>(slot);
      if (!ok || CasIsKnownPositive(f)) return;
      // At most one factor may be less than known positive, and that one must be non-negative by
      // form: 2·x^(1/2) passes, x^(1/2)·y^(1/2) does not.
      if (++notPositive > 1 || !CasIsKnownNonNegativeForm(f)) ok = false;
    });
    return ok;
  }
  return false;
}

// Asks the opposite question about -1·t, built from a copy, so t stays unchanged and the rules for
// forms are kept in one place.
bool CasIsKnownNonPositiveForm(const ExprNode* t) {
  if (!t) return false;
  ExprNode* negated = CasMul(CasMakeMinusOne(), CasCopyTree(t));
  const bool answer = CasIsKnownNonNegativeForm(negated);
  CasFreeTree(negated);
  return answer;
}
