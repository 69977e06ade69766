/*
 * Evaluates an expression tree under the user's settings and turns the outcome into a tree ready
 * for output, with failures as error nodes. The main routine sets the engine's switches from the
 * settings and the root command, rejects trees the settings do not permit, evaluates, checks the
 * result and passes it to a finishing step. The heap entry wraps this in the engine's guard and
 * forces the Decimal mode for the duration. A file-wide switch records whether the result should
 * keep its form; it is cleared at the start of an evaluation and read when finishing.
 */
#include "cas/applayer/eval_with_settings.h"

#include "cas/algebra/reeval.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "storage/setup_flags.h"

namespace {

constexpr int kOpApprox = 56;
constexpr int kOpCollectAlg = 58;
constexpr int kOpFactor = 62;
constexpr int kOpSolve = 66;
constexpr int kOpRFactor = 80;
constexpr int kOpEigVl = 160;
constexpr int kOpEigVc = 161;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kOpApply = 179;
constexpr int kOpRSolve = 197;
constexpr int kOpFMin = 199;
constexpr int kOpFMax = 200;
constexpr int kOpFactorOut = 201;
constexpr int kOpToFrac = 203;
// Result codes that Finish does not count as failures: the tree is kept as it stands.
constexpr int kBusyCodes[] = {18, 106, 241};

// Set by the apply path and by results that keep their form. Finish reads it, and
// CasKeepAsIsSwitch reports it until the next evaluation clears it.
int g_keepAsIs = 0;

// An integral, fMin, fMax, solve, a product or a sum sign anywhere.
bool HoldsBoundSearch(const ExprNode* t) {
  return CasContainsOp3(t, kOpIntegral, kOpFMin, kOpFMax) || CasContainsOp3(t, kOpSolve, kOpProductSign, kOpSummationSign);
}

// True when a node of op stands anywhere below the root.
bool NestedOp(const ExprNode* t, int op) {
  bool found = false;
  CasForEachArg(t, [&](const ExprNode* a) { found = found || CasContainsOp(a, op); });
  return found;
}

// A node of op anywhere but as the command itself.
bool Elsewhere(const ExprNode* tree, const ExprNode* command, int op) {
  // LU(A) as the command gives false; LU(A)+1 and LU(LU(A)) give true, the first because the
  // command is then the sum, the second because an LU stands below the command.
  return CasContainsOp(tree, op) && !(command->op == op && !NestedOp(command, op));
}

// Consumes t. A code that counts as a failure replaces the whole result by the node for that code,
// or by a plain error node when it has none. The keep mark is set last, because the finished tree
// may have a new root.
ExprNode* Finish(ExprNode* t) {
  int16_t finished = 0;
  t = CasFinishResult(t, &finished);
  int code = finished;
  for (int kept : kBusyCodes)
    if (code == kept) code = 0;
  if (code) {
    CasFreeTree(t);
    t = CasResultCodeToNode(&code);
    if (!t) t = CasMakeError(code);
  }
  CasCheckBreak();
  if (g_keepAsIs && t) t->flags |= kNodeKeep;
  return t;
}

}  // namespace

int CasKeepAsIsSwitch() { return g_keepAsIs; }

ExprNode* CasEvaluateWithSettings(ExprNode* tree, int approx) {
  const int binding = CasBindingSwitch();
  if (!tree) return nullptr;
  g_keepAsIs = 0;
  if (CasGetComplexFormat() == 2) {
    CasSetComplexAllowed(1);
  } else {
    CasSetComplexAllowed(0);
    if (CasContainsOp(tree, kOpComplex)) return CasFailWithError(tree, kCasNonReal);
  }
  // An apply node takes its own short road: it is resolved, approximated on request and finished,
  // without the switches and result checks below.
  if (CasContainsOp(tree, kOpApply)) {
    bool relation = false;
    ExprNode* r = CasResolveApply(tree, &relation);
    g_keepAsIs = 1;
    if (approx) r = CasApproxHandheld(r);
    return Finish(r);
  }
  const ExprNode* command = tree->op == kOpScopeEnter && tree->argc > 0 ? CasFirst(tree) : tree;
  if (Elsewhere(tree, command, kOpLU) || Elsewhere(tree, command, kOpQR)) return CasFailWithError(tree, kCasSyntax);
  if (CasGetSymbolicBlock() && NestedOp(command, kOpSolve)) return CasFailWithError(tree, kCasSyntax);
  // The wrapper becomes the root, so rootOp is then the approx command, and a collect command
  // inside it is not switched to the algebraic form below.
  if (CasGetDecimalFlag()) tree = CasMakeUnary(kOpApprox, tree);
  const int rootOp = tree->op;
  CasSetApproxTreeSwitch(rootOp == kOpToFrac);
  // A to-fraction root ignores the Decimal mode: with approx 0 and the mode at 1, numeric results
  // stay off unless the tree holds an eigenvalue, eigenvector or approx node.
  CasSetNumericResult(approx || (rootOp != kOpToFrac && CasGetDecimalMode() == 1) ||
                      CasContainsOp3(tree, kOpEigVl, kOpEigVc, kOpApprox));
  bool keepForm = CasContainsOp3(tree, kOpFactor, kOpRFactor, kOpFactorOut);
  ExprNode* root = tree->op == kOpScopeEnter && tree->argc > 0 ? CasFirst(tree) : tree;
  if (root->op == kOpCollect) {
    root->op = kOpCollectAlg;
    keepForm = true;
  }
  if (CasGetAngleUnit() != 1) tree = CasConvertTrigArgs(tree);
  if (!CasGetDecimalFlag()) tree = approx ? CasApprox(tree) : CasPrepareDecimalInput(tree);
  // A bound variable or a numeric search below: a piecewise node met on the
  // way may fail in one branch at some values without failing as a whole.
  if (HoldsBoundSearch(tree)) CasSetHeavyCommand(1);
  ExprNode* n = nullptr;
  // The recurrence solver's index name n is locked during the evaluation if it is free. The name
  // node is kept until afterwards because the unlocking needs it.
  if (CasContainsOp(tree, kOpRSolve)) {
    n = CasNameNode("n");
    if (CasVarNameFree(n)) CasFreeTree(CasLockVarName(n));
    CasSetBindingSwitch(1);
  }
  ExprNode* r = CasGetAssistMode() ? CasReevaluateTree(tree) : CasEval(tree);
  CasSetBindingSwitch(binding ? 1 : 0);
  if (n) {
    CasUnlockVarName(n);
    CasFreeTree(n);
  }
  // An error result skips the checks below, which expect a value.
  if (CasIsErrorNode(r)) return Finish(r);
  if (CasMatrixHasListElement(r)) return CasFailWithError(r, kCasWrongType);
  if (rootOp != kOpApprox && CasGetDecimalMode() == 0) CasSetNumericResult(0);
  if (approx && rootOp != kOpToFrac && !keepForm) r = CasApproxHandheld(r);
  if (!CasGetComplexAllowed() && CasHasNonRealPart(r)) return CasFailWithError(r, kCasNonReal);
  if (CasGetAngleUnit() != 1) r = CasConvertTrigAndApprox(r);
  // Preparing the output may return another root, so the mark is set on what comes back; the
  // switch makes Finish set it once more.
  if (keepForm || (r->flags & kNodeKeep)) {
    r = CasPrepareOutput(r, true);
    r->flags |= kNodeKeep;
    g_keepAsIs = 1;
  }
  return Finish(r);
}

// A null approx pointer counts as 0, no decimal result asked for.
ExprNode* CasEvaluateWithSettingsStep(ExprNode* tree, void* approx) {
  return CasEvaluateWithSettings(tree, approx ? *static_cast<int*>(approx) : 0);
}

CasHeapTree* CasEvaluateHeapWithSettings(CasHeapTree* tree, int approx) {
  const int mode = CasGetDecimalMode();
  if (!tree) return nullptr;
  CasSetApproxTreeSwitch(0);
  g_keepAsIs = 0;
  CasEndAppEval();
  CasVarLockClear();
  // The caller's approx decides the Decimal mode here, not the user's setting, which the local
  // Restore object writes back on return.
  CasSetDecimalMode(approx ? 1 : 0);
  struct Restore {
    int mode;
    ~Restore() { CasSetDecimalMode(mode); }
  } restore{mode};
  // CasApplyGuarded leaves the tree to its caller when it answers a pending break without
  // running the step; this member takes its tree on every way out.
  struct Step {
    int approx;
    bool ran;
  } step{approx, false};
  // ran is set before the evaluation consumes its tree, so the heap tree is released below only if
  // the step never started.
  CasHeapTree* out = CasApplyGuarded(tree, &step, [](ExprNode* t, void* argument) {
    auto* s = static_cast<Step*>(argument);
    s->ran = true;
    return CasEvaluateWithSettings(t, s->approx);
  });
  if (!step.ran) CasFreeTreeWith(tree, CasHeapRelease);
  return out;
}
