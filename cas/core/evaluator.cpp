// The evaluator. CasEval and the re-evaluation recurse over the tree through
// the engine's depth guard.
#include "cas/core/evaluator.h"

#include <vector>

#include "cas/algebra/equation_commands.h"
#include "cas/algebra/reeval.h"
#include "cas/calculus/functions/with_condition.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_builders.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"

namespace {

constexpr int kOpLn = 19;
constexpr int kOpLog = 20;
constexpr int kOpReplace = 52;
constexpr int kOpApprox = 56;
constexpr int kOpCollectAlg = 58;
constexpr int kOpSolve = 66;
constexpr int kOpSeq = 113;
constexpr int kOpWithOp = 79;
constexpr int kOpTakeFirst = 119;
constexpr int kOpEigVl = 160;
constexpr int kOpEigVc = 161;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kOpApply = 179;
constexpr int kOpFMin = 199;
constexpr int kOpFMax = 200;
constexpr int kOpToFrac = 203;
constexpr int kOpPiecewise = 206;
// Ops 93 to 95 are tested as one range in Inline, with these two as its ends.
constexpr int kOpHeldName93 = 93;
constexpr int kOpHeldName95 = 95;

CasHooks& Hooks() { return g_cas.hooks; }

// Sets an argument-context flag for a step and clears it when the step ends,
// an error leaving through it included.
class ContextScope {
 public:
  ContextScope() = default;
  // flags_ has room for two entries and the count is not checked, so a scope may take at most two
  // flags before it is cleared. SetContextFor sets one at most.
  void Set(CasArgContext which) {
    flags_[count_++] = which;
    CasSetArgContext(which, true);
  }
  // Switches the flags off instead of putting back earlier values. Setting count_ to 0 makes a
  // second call, such as the destructor's, do nothing.
  void ClearNow() {
    for (int i = 0; i < count_; ++i) CasSetArgContext(flags_[i], false);
    count_ = 0;
  }
  ~ContextScope() { ClearNow(); }

 private:
  CasArgContext flags_[2] = {};
  int count_ = 0;
};

// Picks the flag that the arguments of this op are evaluated under. Ops not listed raise none, and
// flags already raised by an outer node stay as they are.
void SetContextFor(int op, ContextScope& scope) {
  switch (op) {
    case kOpLn: case kOpLog:
      scope.Set(kCasLogContext);
      break;
    case kOpSolve:
      scope.Set(kCasSecondSolveContext);
      // Goes around the scope on purpose of lifetime: the scope ends with the arguments, but this
      // flag has to last through the handler, so SolveContextEnd clears it.
      CasSetArgContext(kCasSolveContext, true);  // cleared after the dispatch
      break;
    case kOpFMin: case kOpFMax:
      scope.Set(kCasSecondSolveContext);
      break;
    case kOpProductSign: case kOpSummationSign: case kOpSeq:
      scope.Set(kCasSumContext);
      break;
    case kOpWithOp:
      scope.Set(kCasConditionContext);
      break;
    default:
      break;
  }
}

// Sets the expand context for the arguments of one node and puts back what it was, so that a
// nested expand leaves its outer one's context standing.
class ExpandArgScope {
 public:
  // The old value is saved before the flag is raised. With on false nothing is raised, yet the
  // destructor still puts the saved value back.
  explicit ExpandArgScope(bool on) : saved_(CasInArgContext(kCasExpandContext)) {
    if (on) CasSetArgContext(kCasExpandContext, true);
  }
  ~ExpandArgScope() { CasSetArgContext(kCasExpandContext, saved_); }
  ExpandArgScope(const ExpandArgScope&) = delete;
  ExpandArgScope& operator=(const ExpandArgScope&) = delete;

 private:
  bool saved_;
};

// Clears the solve context when op 66's dispatch ends, however it ends.
struct SolveContextEnd {
  // False for other ops, so an ordinary node evaluated inside a solve does not end the solve's
  // context.
  bool active;
  ~SolveContextEnd() {
    if (active) CasSetArgContext(kCasSolveContext, false);
  }
};

// Drops the changed mark, since CasReevalMarked would otherwise take the finished node for one
// that needs another evaluation.
ExprNode* ReturnEvaluated(ExprNode* n) {
  if (n) n->flags &= static_cast<uint8_t>(~kNodeChanged);
  return n;
}

bool HardError(const ExprNode* n) { return CasFindErrorCode(n) != 0; }

// The two marks ask different questions: the first looks at the symbolic block setting, the second
// at CasIsSymbolicBlocked. A restricted node is handed back as it stands, not turned into an
// error.
bool Restricted(const CasOpInfo& info) {
  if ((info.marks & kMarkRestricted) && CasGetSymbolicBlock()) return true;
  if ((info.marks & kMarkRestrictedUnlessApp) && CasIsSymbolicBlocked()) return true;
  return false;
}

// Finishes the ops whose table place is kEvalInline. They need no handler, just their numeric flag
// put right, and for ops 93 to 95 a check that the first argument is a name. A failed check
// replaces the node by a syntax error.
ExprNode* Inline(ExprNode* node) {
  switch (node->op) {
    case kOpList:
      node->flags &= static_cast<uint8_t>(~kNodeNumeric);
      return node;
    case kOpHeldValue: case kOpHold: case kOpHeldProduct:
      CasUpdateNumericFlag(node);
      return node;
    default:
      if (node->op >= kOpHeldName93 && node->op <= kOpHeldName95) {
        if (node->argc < 1 || !CasFirst(node) || CasFirst(node)->op != kOpName) return CasErrorFree1(node, kCasSyntax);
        node->flags &= static_cast<uint8_t>(~kNodeNumeric);
      }
      return node;
  }
}

}  // namespace

// This hook is asked in CasEval, before the arguments are evaluated; the dispatch hook is asked in
// CasEvalDispatch, when they normally have been. A null answer from either lets the normal
// evaluation go on.
void CasSetEvalHook(CasEvalHook hook) { Hooks().evalHook = hook; }
CasEvalHook CasGetEvalHook() { return Hooks().evalHook; }
void CasSetDispatchHook(CasEvalHook hook) { Hooks().dispatchHook = hook; }
CasEvalHook CasGetDispatchHook() { return Hooks().dispatchHook; }
void CasClearEvalHooks() {
  Hooks().evalHook = nullptr;
  Hooks().dispatchHook = nullptr;
}

bool CasInLogContext() { return CasInArgContext(kCasLogContext); }
void CasClearLogContext() { CasSetArgContext(kCasLogContext, false); }
bool CasInSolveContext() { return CasInArgContext(kCasSolveContext); }
void CasSetSolveContext() { CasSetArgContext(kCasSolveContext, true); }
void CasClearSolveContext() { CasSetArgContext(kCasSolveContext, false); }
bool CasInSecondSolveContext() { return CasInArgContext(kCasSecondSolveContext); }
void CasClearSecondSolveContext() { CasSetArgContext(kCasSecondSolveContext, false); }
bool CasInSumContext() { return CasInArgContext(kCasSumContext); }
void CasClearSumContext() { CasSetArgContext(kCasSumContext, false); }
bool CasInConditionContext() { return CasInArgContext(kCasConditionContext); }
void CasClearConditionContext() { CasSetArgContext(kCasConditionContext, false); }

// Evaluates from the bottom up: the arguments first, then the node itself through CasEvalDispatch.
// The node is used up, so a caller must store the returned tree in its place. Scopes, user calls,
// conditions and piecewise nodes get a step of their own before their arguments.
ExprNode* CasEval(ExprNode* node) {
  CasCheckBreak();
  if (!node) return nullptr;
  // A finished subtree is returned without walking it again.
  if (node->flags & kNodeEvaluated) return ReturnEvaluated(node);
  CasDepthGuard guard;
  // The scope node is replaced before anything else looks at it; the result may be null, already
  // evaluated, or a tree that still has to go through the steps below.
  if (node->op == kOpScopeEnter) {
    node = CasEvalOp116(node);
    if (!node) return nullptr;
    if (node->flags & kNodeEvaluated) return ReturnEvaluated(node);
  }
  if (CasEvalHook hook = Hooks().evalHook) {
    if (ExprNode* answer = hook(node)) return answer;
  }
  // Ops up to kOpString are leaves here, without arguments to map.
  if (node->op <= kOpString) return CasEvalDispatch(node);
  if (node->op == kOpCall) {
    node = CasEvalUserCall(node);
    if (!node || CasIsErrorNode(node)) return node;
    if (node->flags & kNodeEvaluated) {
      // A call can come back evaluated and still be a call; its second argument is then evaluated
      // here, because the return below skips the general argument step.
      if (node->op == kOpCall && node->argc >= 2) {
        ExprNode* args = CasGetArg(node, 1);
        CasSetArgAt(node, 1, CasEval(args));
      }
      return ReturnEvaluated(node);
    }
  }
  // Runs while the arguments are still unevaluated; CasMapArgs would otherwise reach them first.
  if (node->op == kOpWithOp) node = CasWithPrepare(node);
  // Handled before the argument step, so CasPiecewise sees its arguments before any of them has
  // been evaluated.
  if (node->op == kOpPiecewise) {
    node = CasPiecewise(node);
    if (CasIsErrorNode(node)) return node;
    if (node->flags & kNodeEvaluated) return ReturnEvaluated(node);
  }
  // Read after the steps above, which may have replaced the node, and before CasMapArgs, which may
  // replace it by an error.
  const int op = node->op;
  // Declared outside the inner block, so it outlives the argument flags and clears the solve
  // context after the dispatch in the return statement.
  SolveContextEnd solveEnd{op == kOpSolve};
  {
    // The block ends before the dispatch, so a handler does not run under the flags meant for its
    // arguments.
    ContextScope context;
    SetContextFor(op, context);
    // expand's argument keeps the logarithm of a whole number whole: the expansion splits it
    // into prime powers itself, which log's division by ten would pre-empt.
    ExpandArgScope expandArg(op == kOpExpand && node->argc == 1);
    // After a hard error in an argument, node points to a copy of that argument's result, and the
    // dispatch below works on that copy.
    CasMapArgs(&node, CasEval);
  }
  return CasEvalDispatch(node);
}

// The dispatch does not descend, so t should already be evaluated.
ExprNode* CasMakeUnaryEval(int op, ExprNode* t) { return CasEvalDispatch(CasMakeUnary(op, t)); }

namespace {

// The stored-expression readers refuse such a node with a part missing; a tree built another
// way is checked here before a handler takes the parts out.
bool FixedPartMissing(const ExprNode* node) {
  const int parts = CasFixedPartCount(node->op);
  for (int k = 0; k < parts; ++k)
    if (k >= node->argc || !CasGetArg(node, k)) return true;
  return false;
}

}  // namespace

// Evaluates one node without evaluating its arguments first; CasEval or the caller has to have
// done that. The early returns are ordered so that the op table is consulted after leaves,
// finished nodes, errors and incomplete nodes have been dealt with.
ExprNode* CasEvalDispatch(ExprNode* node) {
  if (!node || node->op == kOpNone) return node;
  node->flags &= static_cast<uint8_t>(~kNodeChanged);
  if ((node->flags & kNodeEvaluated) || node->op == kOpError) return node;
  CasCheckBreak();
  // Asked after the break check but before the check for missing parts, so a hook can be given an
  // incomplete node.
  if (CasEvalHook hook = Hooks().dispatchHook) {
    if (ExprNode* answer = hook(node)) return answer;
  }
  if (node->op < kOpName) return node;
  if (FixedPartMissing(node)) return CasErrorFree1(node, kCasArgCount);
  const CasOpInfo& info = kCasOpTable[node->op];
  if (info.place == kEvalInline) return Inline(node);
  if (info.place != kEvalHandler) return node;
  // With any non-zero assist mode the marked commands stay in the tree unevaluated.
  if ((info.marks & kMarkNotInAssist) && CasGetAssistMode() != 0) return node;
  if (Restricted(info)) return node;
  if (node->op == kOpTakeFirst) {
    // Only a damaged stored expression holds one without its argument; the
    // null it would leave in its parent's slot is refused here.
    if (!CasFirst(node)) return CasErrorFree1(node, node->argc < 1 ? kCasArgCount : kCasInternal);
    return CasTakeFirstArg(node);
  }
  CasHandler handler = CasHandlerOf(node->op);
  if (!handler) return node;
  const int op = node->op;  // the handler owns the node from here
  ExprNode* result = handler(node, info.handlerArg);
  // The substituted tree goes through the full evaluation. CasEval returns at once if the handler
  // already marked it evaluated.
  if (op == kOpReplace) result = CasEval(result);
  return result;
}

// Puts each argument through fn and stores the answer in the same slot. The first hard error stops
// the walk and takes the place of the whole node, which is why the node is passed by pointer.
void CasMapArgs(ExprNode** node, CasEvalFn fn) {
  CasCheckBreak();
  ExprNode* n = *node;
  if (!n || n->op <= kOpString || n->argc <= 0) return;
  ExprNode* failed = nullptr;
  auto apply = [&](CasRef& slot) {
    if (failed) return;
    ExprNode* result = fn(CasPtr<ExprNode>(slot));
    // Stored before the error test, so the tree owns the result in either case and freeing n later
    // releases it once.
    slot = CasRefOf(result);
    if (HardError(result)) failed = result;
  };
  apply(n->first);
  // The first argument sits in the node itself and the others in a chain of cells, which is read
  // just when there are at least two.
  for (ExprCell* c = n->argc >= 2 ? CasRest(n) : nullptr; c && !failed; c = CasCellNext(c)) apply(c->arg);
  if (!failed) return;
  // The failed result still hangs in n, so it has to be copied before n is freed.
  ExprNode* copy = CasCopyTree(failed);
  CasFreeTree(n);
  *node = copy;
}

// Held values are passed over, and unlike CasMapArgs an error does not stop the walk or replace
// the node.
void CasMapArgsSkipHeld(ExprNode* node, CasEvalFn fn) {
  if (!node || node->op <= kOpString || node->argc <= 0) return;
  auto apply = [&](CasRef& slot) {
    ExprNode* arg = CasPtr<ExprNode>(slot);
    if (arg && arg->op == kOpHeldValue) return;
    slot = CasRefOf(fn(arg));
  };
  apply(node->first);
  for (ExprCell* c = node->argc >= 2 ? CasRest(node) : nullptr; c; c = CasCellNext(c)) apply(c->arg);
}

// Passes the same extra tree to each call and does not free it, so fn must neither keep nor free
// it.
void CasMapArgsWith(ExprNode* node, ExprNode* extra, CasEvalFn2 fn) {
  CasForEachArgSlot(node, [&](CasRef& slot) { slot = CasRefOf(fn(CasPtr<ExprNode>(slot), extra)); });
}

// Each call gets a copy of its own that fn may use up. The original is freed here, also when the
// node has no arguments.
void CasMapArgsWithCopy(ExprNode* node, ExprNode* extra, CasEvalFn2 fn) {
  CasForEachArgSlot(node, [&](CasRef& slot) { slot = CasRefOf(fn(CasPtr<ExprNode>(slot), CasCopyTree(extra))); });
  CasFreeTree(extra);
}

// Applies fn one level further down than CasMapArgs: for {{1,2},{3}} it receives 1, 2 and 3, not
// the two rows. A hard error replaces the outer node.
void CasMapArgsDeep(ExprNode** node, CasEvalFn fn) {
  CasCheckBreak();
  ExprNode* n = *node;
  if (!n || n->op <= kOpString || n->argc <= 0) return;
  ExprNode* failed = nullptr;
  CasForEachArgSlot(n, [&](CasRef& slot) {
    if (failed) return;
    ExprNode* arg = CasPtr<ExprNode>(slot);
    CasMapArgs(&arg, fn);
    slot = CasRefOf(arg);
    if (HardError(arg)) failed = arg;
  });
  if (!failed) return;
  ExprNode* copy = CasCopyTree(failed);
  CasFreeTree(n);
  *node = copy;
}

// Works from the leaves upward. A changed mark anywhere below makes each node on the way up be
// dispatched again: if x is marked in sin(x+1), the sum is done first and then the sine. The
// answer tells the caller whether its own node must follow.
bool CasReevalMarked(ExprNode** node) {
  CasCheckBreak();
  ExprNode* n = *node;
  if (!n) return false;
  bool changed = (n->flags & kNodeChanged) != 0;
  if (n->op > kOpString && n->argc > 0) {
    CasDepthGuard guard;
    // While a heavy command runs, a piecewise node keeps errors among its arguments and is not
    // dispatched again, though it still reports the change upward.
    const bool exempt = n->op == kOpPiecewise && CasGetHeavyCommand();
    ExprNode* failed = nullptr;
    CasForEachArgSlot(n, [&](CasRef& slot) {
      if (failed) return;
      ExprNode* arg = CasPtr<ExprNode>(slot);
      if (CasReevalMarked(&arg)) changed = true;
      slot = CasRefOf(arg);
      if (!exempt && HardError(arg)) failed = arg;
    });
    if (failed) {
      ExprNode* copy = CasCopyTree(failed);
      CasFreeTree(n);
      *node = copy;
      // Nothing is left to evaluate at this level; a caller one level up finds the error by its
      // own test of the slot.
      return false;
    }
    if (exempt) return changed;
  }
  if (changed) {
    // Without this the dispatch would see a finished node and return it untouched.
    n->flags &= static_cast<uint8_t>(~kNodeEvaluated);
    *node = CasEvalDispatch(n);
  }
  return changed;
}

ExprNode* CasReevalMarkedChecked(ExprNode* node) {
  CasCheckBreak();
  CasReevalMarked(&node);
  return node;
}

namespace {

// One node built again by the front end's builder of its op; commands keep
// the checks their call received when it was parsed.
ExprNode* Rebuilt(ExprNode* n) {
  const int op = n->op;
  if ((op == kOpSum || op == kOpProduct) && n->argc >= 2) {
    std::vector<ExprNode*> args = CasTakeArgVector(n);
    CasFreeTree(n);
    // Folded from the left: a+b+c is built as a+b and then joined with c. CasMakeFlat gets the op,
    // so sums and products share the loop.
    ExprNode* acc = args[0];
    for (size_t i = 1; i < args.size(); ++i) acc = CasMakeFlat(acc, args[i], op);
    return acc;
  }
  if (op == kOpNegate && n->argc == 1) return CasParseNegate(CasTakeFirstArg(n));
  // What remains are two-argument forms; a node with another count is kept.
  if (n->argc != 2) return n;
  const bool relation = (op >= kOpEqual && op <= kOpGreaterEqual) || op == kOpNotEqual;
  if (op != kOpSubtract && op != kOpDivide && !relation) return n;
  ExprNode *a, *b;
  CasSplitBinary(n, &a, &b);
  if (op == kOpSubtract) return CasParseSubtract(a, b);
  if (op == kOpDivide) return CasParseDivide(a, b);
  // Equations have a builder of their own; the other relations share one that is told the op.
  if (op == kOpEqual) return CasParseEquation(a, b);
  return CasParseRelation(a, b, op);
}

// Rebuilds the arguments before their parent, so each builder works on parts that are already in
// parsed form.
ExprNode* RebuildBelow(ExprNode* n) {
  if (!n || n->op <= kOpString || n->argc <= 0 || n->op == kOpError) return n;
  CasDepthGuard guard;
  CasForEachArgSlot(n, [](CasRef& slot) {
    ExprNode* a = CasPtr<ExprNode>(slot);
    slot = 0;  // the argument belongs to the rebuilding from here
    slot = CasRefOf(RebuildBelow(a));
  });
  for (const ExprNode* a : CasArgVector(n))
    if (!a) return n;  // a damaged node is left to the checks that refuse it
  // An error among the arguments becomes the node's result at every level, so none stays
  // buried below a node that would otherwise survive the rebuild.
  ExprNode* rebuilt = Rebuilt(n);
  CasPropagateArgError(&rebuilt);
  return rebuilt;
}

}  // namespace

ExprNode* CasRebuildTree(ExprNode* node) {
  node = RebuildBelow(node);
  // Covers a root that RebuildBelow gave back before reaching its own propagation step.
  CasPropagateArgError(&node);
  return node;
}

// Works from the bottom up and dispatches just negations, subtractions and divisions. In sin(a-b)
// the difference is evaluated and the sine stays as it is.
ExprNode* CasCanonicalizeMinus(ExprNode* node) {
  if (!node || node->op <= kOpString) return node;
  CasDepthGuard guard;
  CasForEachArgSlot(node, [](CasRef& slot) { slot = CasRefOf(CasCanonicalizeMinus(CasPtr<ExprNode>(slot))); });
  if (node->op == kOpNegate || node->op == kOpSubtract || node->op == kOpDivide) return CasEvalDispatch(node);
  return node;
}

// --- "apply" ---

namespace {

// Skipping held values is what lets the loop in CasResolveApply end: each apply node it has dealt
// with is wrapped in one and is not found again.
bool SkippedBySearch(const ExprNode* n) {
  if (n->op <= kOpString || n->argc <= 0) return true;
  if (n->op >= kOpFraction && n->op <= kOpInfinity && n->op != kOpList) return true;
  return n->op == kOpHeldValue || n->op == kOpCall;
}

// The outermost apply node in prefix order.
ExprNode* FindApply(ExprNode* n) {
  if (!n) return nullptr;
  if (n->op == kOpApply) return n;
  if (SkippedBySearch(n)) return nullptr;
  CasDepthGuard guard;
  for (int i = 0; i < n->argc; ++i)
    if (ExprNode* found = FindApply(CasGetArg(n, i))) return found;
  return nullptr;
}

// Replaces every apply node below n by its own argument.
void UnwrapInnerApply(ExprNode* n) {
  if (!n || n->op <= kOpString) return;
  CasDepthGuard guard;
  CasForEachArgSlot(n, [](CasRef& slot) {
    ExprNode* arg = CasPtr<ExprNode>(slot);
    // A loop, because apply nodes can be nested directly: apply(apply(x)) below n becomes x. The
    // node n itself is left alone even if it is an apply.
    while (arg && arg->op == kOpApply) {
      if (arg->argc < 1) CasThrow(kCasArgCount);
      arg = CasTakeFirstArg(arg);
    }
    slot = CasRefOf(arg);
    UnwrapInnerApply(arg);
  });
}

// Held values holding an apply node are unwrapped again.
ExprNode* UnholdApply(ExprNode* n) {
  if (!n) return n;
  if (n->op == kOpHeldValue && n->argc == 1 && CasFirst(n) && CasFirst(n)->op == kOpApply) return CasTakeFirstArg(n);
  // The walk does not go below these ops, so an apply held inside one of them stays held.
  if (n->op <= kOpString || (n->op >= kOpDiff && n->op <= 37) || n->op == kOpProductSign ||
      n->op == kOpSummationSign || n->op == kOpWithOp || (n->op >= kOpHeldValue && n->op <= 92))
    return n;
  CasDepthGuard guard;
  CasForEachArgSlot(n, [](CasRef& slot) { slot = CasRefOf(UnholdApply(CasPtr<ExprNode>(slot))); });
  return n;
}

// Arguments come before their parent, so an apply node is evaluated after the scopes inside its
// argument.
ExprNode* EvaluateScopesAndApply(ExprNode* n) {
  if (!n) return n;
  if (n->op > kOpString) {
    CasDepthGuard guard;
    CasForEachArgSlot(n, [](CasRef& slot) { slot = CasRefOf(EvaluateScopesAndApply(CasPtr<ExprNode>(slot))); });
  }
  if (n->op == kOpScopeEnter) return CasEvalOp116(n);
  if (n->op == kOpScopeExit) return CasEvalOp117(n);
  if (n->op == kOpApply) return CasEvalApplyArg(n);
  return n;
}

bool NegativeDenominator(const ExprNode* fraction) {
  const ExprNode* d = CasGetArg(fraction, 1);
  return d && d->op == kOpInteger && CasIsNegativeNumber(d);
}

// Enters held values and calls too, which FindApply skips.
ExprNode* FindOp(ExprNode* n, int op) {
  if (!n) return nullptr;
  if (n->op == op) return n;
  if (n->op <= kOpString) return nullptr;
  CasDepthGuard guard;
  for (int i = 0; i < n->argc; ++i)
    if (ExprNode* found = FindOp(CasGetArg(n, i), op)) return found;
  return nullptr;
}

bool IsRelationOrConnective(const ExprNode* n) {
  return n && ((n->op >= kOpEqual && n->op <= kOpOr) || n->op == kOpXor || n->op == kOpWithOp ||
               n->op == kOpNotEqual);
}

// Rewrites the tree for output from the bottom up without evaluating it: sqrt(x) becomes x^(1/2),
// and a-b becomes a+(-b).
ExprNode* DisplayForm(ExprNode* n) {
  if (!n || n->op <= kOpString) return n;
  CasDepthGuard guard;
  CasForEachArgSlot(n, [](CasRef& slot) { slot = CasRefOf(DisplayForm(CasPtr<ExprNode>(slot))); });
  if (n->op == kOpSqrt && n->argc == 1) {
    ExprNode* arg = CasTakeFirstArg(n);
    return CasMakeBinary(kOpPower, arg, CasMakeHalf());
  }
  // 1/(-2) stored as a fraction becomes a division. Just the op changes; both arguments stay in
  // place.
  if (n->op == kOpFraction && n->argc == 2 && NegativeDenominator(n)) {
    n->op = kOpDivide;
    return n;
  }
  if (n->op == kOpSubtract && n->argc == 2) {
    ExprNode *a, *b;
    CasSplitBinary(n, &a, &b);
    return CasMakeBinary(kOpSum, a, CasMakeUnary(kOpNegate, b));
  }
  if (n->op == kOpSum) {
    CasForEachArgSlot(n, [](CasRef& slot) {
      // A relation or connective used as a term gets parentheses, as in (x=1)+2, so that it still
      // reads as one term.
      ExprNode* term = CasPtr<ExprNode>(slot);
      if (IsRelationOrConnective(term)) slot = CasRefOf(CasMakeUnary(kOpParens, term));
    });
  }
  return n;
}

}  // namespace

// Resolves ans first, then holds, releases and evaluates the apply nodes, and last brings the tree
// into display form. The tree is used up, and a failing ans returns its error in place of the
// result.
ExprNode* CasResolveApply(ExprNode* tree, bool* isRelation) {
  if (ExprNode* ansNode = FindOp(tree, kOpAns)) {
    // A copy is needed because ansNode lies inside the tree that the replacement changes.
    ExprNode* pattern = CasCopyTree(ansNode);
    ExprNode* answer = CasEvalAns(CasCopyTree(ansNode));
    if (CasIsErrorNode(answer)) {
      CasFreeTree(pattern);
      CasFreeTree(tree);
      return answer;
    }
    // An answer that is still ans is not put in, since it would change nothing.
    if (answer->op != kOpAns) CasReplaceUnmarked(&tree, pattern, answer);
    CasFreeTree(pattern);
    CasFreeTree(answer);
  }
  for (;;) {
    ExprNode* found = FindApply(tree);
    if (!found) break;
    if (found->argc < 1) CasThrow(kCasArgCount);
    // Done before the pattern is copied, so that the pattern equals the node as it now stands in
    // the tree.
    UnwrapInnerApply(found);
    ExprNode* pattern = CasCopyTree(found);
    ExprNode* held = CasMakeUnaryPlain(kOpHeldValue, CasCopyTree(found));
    CasReplaceUnmarked(&tree, pattern, held);
    CasFreeTree(held);
    CasFreeTree(pattern);
  }
  tree = UnholdApply(tree);
  tree = EvaluateScopesAndApply(tree);
  tree = DisplayForm(tree);
  if (isRelation) *isRelation = tree && (CasIsRelation(tree) || CasIsLogicOp(tree));
  return tree;
}

// Evaluates the argument of one apply node: it settles whether the result is numeric, evaluates,
// then applies the final conversions and checks. Anything but exactly one argument throws
// kCasArgCount.
ExprNode* CasEvalApplyArg(ExprNode* apply) {
  if (!apply || apply->argc != 1) CasThrow(kCasArgCount);
  ExprNode* arg = CasTakeFirstArg(apply);
  // True when the op occurs somewhere below the top but is not the outermost op itself.
  auto below = [&](int op) { return arg->op != op && CasContainsOp(arg, op); };
  if (below(kOpLU) || below(kOpQR) || (CasGetSymbolicBlock() && below(kOpSolve))) CasThrow(kCasSyntax);
  const int decimalAtStart = CasGetDecimalMode();
  int numeric = CasGetNumericResult();
  bool approximateAtEnd = true;
  // Tested first, so these three commands stay exact even when decimal mode is on.
  if (arg->op == kOpToFrac || arg->op == kOpLU || arg->op == kOpQR) {
    numeric = 0;
  } else if (decimalAtStart || CasContainsOp2(arg, kOpEigVl, kOpEigVc)) {
    numeric = 1;
  } else if (CasContainsOp(arg, kOpApprox)) {
    // The approx inside does its own part; the closing CasApprox is left out so the rest of the
    // expression is not forced to decimals.
    numeric = 1;
    approximateAtEnd = false;
  }
  CasSetNumericResult(numeric);
  // The full display form (term order and signs) unless collect asked for its own order.
  bool outputDisplay = false;
  if (CasGetAssistMode()) {
    arg = CasReevaluateTree(CasPrepareDecimalInput(arg));
  } else {
    if (arg->op == kOpCollect)
      arg->op = kOpCollectAlg;
    else
      outputDisplay = true;
    // Set before the evaluation because CasReevalMarked reads it to exempt piecewise nodes.
    if (CasContainsHeavyCommand(arg)) CasSetHeavyCommand(1);
    arg = CasEval(arg);
  }
  if (numeric && approximateAtEnd) arg = CasApprox(arg);
  if (!CasGetComplexAllowed() && CasHasNonRealPart(arg)) arg = CasErrorFree1(arg, kCasNonReal);
  if (CasGetAngleUnit() != 1) arg = CasConvertTrigAndApprox(arg);
  // Applies when decimal mode was off at the start, so a mode switched on during the evaluation
  // does not last beyond it.
  if (!decimalAtStart && numeric) CasSetDecimalMode(0);
  if (CasMatrixHasListElement(arg) || (CasGetAssistMode() && CasHasListOrMatrixMix(arg))) CasThrow(kCasWrongType);
  return CasPrepareOutput(arg, outputDisplay);
}
