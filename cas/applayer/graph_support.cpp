/*
 * Answers what a plotter has to know about a function: its value, where it is undefined, whether a
 * step function jumps between two points, and its form solved for y or z. Texts pass through one
 * static work area and are parsed from there, while stored functions and heap lists are loaded as
 * engine trees. The engine work runs inside a guarded call, and the answer leaves it as a heap
 * copy, a number or static text. The list from CasUndefinedPoints has the form CasSolutionInRange
 * reads, and the one from CasStepFunctionsOf suits CasStepChangesBetween. Names held for an
 * evaluation stay in a shared table until it is cleared.
 */
#include "cas/applayer/graph_support.h"

#include <cstring>

#include "cas/algebra/collect.h"
#include "cas/algebra/arith.h"
#include "cas/algebra/degree.h"
#include "cas/algebra/numeric_compare.h"
#include "cas/algebra/rational.h"
#include "cas/algebra/solve_variable.h"
#include "cas/applayer/heap_services.h"
#include "cas/applayer/heap_text.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/calculus/derivatives/num_den.h"
#include "cas/calculus/integration/pole_collection.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/engine_services.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/input_normalize.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"

namespace {

constexpr int kOpInt = 181;
constexpr int kOpIntg = 182;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kCasNameTooLong = 39;
constexpr char kTheta[] = "\xED\x6E";

// Shared by the callers of CasGraphTextToWork, so a text has to be parsed before the next one is
// copied in.
char g_graphWork[kCasEvalTextLimit];
// Kept apart from g_graphWork, so the printed answer outlives a later parse and changes only when
// another solved form is printed.
char g_dependentText[kCasEvalTextLimit];

bool IsStepOp(int op) { return op == kOpInt || op == kOpIntg; }
bool IsLuQr(const ExprNode* n) { return n->op == kOpLU || n->op == kOpQR; }
bool IsStepNode(const ExprNode* n) { return IsStepOp(n->op); }
bool IsRelationOp(const ExprNode* n) { return CasIsRelation(n); }

bool Radian() { return CasGetAngleUnit() == 1; }

// The failure exit of the services that hold names.
template <class T>
T Fail(int code, T failure) {
  // The table is cleared before the throw, because CasThrow hands control to the outer guard and
  // nothing below it runs. With no outer guard the engine is reset here and the caller gets the
  // failure value.
  CasVarLockClear();
  if (CasTryDepth() > 0) CasThrow(code);
  CasResetAfterError();
  return failure;
}

// Reads whatever CasGraphTextToWork left in the buffer. It reports failure by throwing, so it has
// to be called inside a guarded body; a null tree without a code counts as a syntax error.
ExprNode* ParseGraphWork() {
  int32_t position = 0;
  int16_t code = 0;
  ExprNode* t = CasParseText(g_graphWork, &position, &code);
  if (code || !t) CasThrow(code ? static_cast<int>(code) : static_cast<int>(kCasSyntax));
  return t;
}

ExprNode* FinishOrThrow(ExprNode* t) {
  int16_t code = 0;
  t = CasFinishResult(t, &code);
  if (code) CasThrow(code);
  return t;
}

// The list's solutions as the solver leaves them: none, or one whose left side
// is not the variable, counts as no answer.
bool NoAnswer(const ExprNode* list, const ExprNode* variable) {
  // An error node is not a list and so counts as no answer too, which is why callers test for
  // errors first. For the variable x, a lone x=2 is an answer and an empty list is not. Two or
  // more entries are accepted without a look at their left sides.
  if (!list || list->op != kOpList || list->argc == 0) return true;
  if (list->argc != 1) return false;
  const ExprNode* e = CasFirst(list);
  return e->op != kOpEqual || !CasTreesEqual(CasGetArg(e, 0), variable);
}

// The flag is cleared after the solver has returned its result. It goes to 0 and not back to its
// former value, so a caller that wants it on afterwards has to set it again.
ExprNode* SolveApp(ExprNode* e, const ExprNode* variable) {
  CasSetAppCall(1);
  struct Clear {
    ~Clear() { CasSetAppCall(0); }
  } clear;
  return CasSolveForVariable(e, variable);
}

bool InRange(const ExprNode* v, const ExprNode* lo, const ExprNode* hi) {
  // CasCompareNumbers gives 1 when the first number is larger and 2 when it is smaller, so both
  // ends belong to the range: with bounds 1 and 3, the decimal 3 compares as 0 with the upper
  // bound and passes.
  if (v->op == kOpDecimal && CasCompareNumbers(v, lo) != 2 && CasCompareNumbers(v, hi) != 1) return true;
  // A zero need not be a decimal leaf to pass, provided one of the bounds is zero as well.
  return CasIsZero(v) && (CasIsZero(lo) || CasIsZero(hi));
}

// Equal trees, or numbers of equal value (int of a decimal may give an
// integer at one point and a decimal at the other).
bool Same(const ExprNode* a, const ExprNode* b) {
  // Names are excluded one by one because the test op <= kOpFraction alone does not keep them out
  // of the numeric comparison.
  return CasTreesEqual(a, b) || (a->op <= kOpFraction && b->op <= kOpFraction && a->op != kOpName &&
                                 b->op != kOpName && CasCompareNumbers(a, b) == 0);
}

}  // namespace

int CasGraphTextToWork(const char* text, char** work) {
  if (!text) return kCasSyntax;
  // Using >= keeps one byte for the terminator. On this and the null exit *work is left unset, so
  // the code has to be checked before the pointer is used.
  if (std::strlen(text) >= sizeof g_graphWork) return kCasMemory;
  std::strcpy(g_graphWork, text);
  CasNormalizeInput(g_graphWork);
  *work = g_graphWork;
  return 0;
}

int CasHoldNames(const char* name1, const char* name2) {
  if (!name1) return 0;
  // Both lengths are checked before either name is locked, so a name that is too long leaves the
  // table as it was.
  if (std::strlen(name1) > 8 || (name2 && std::strlen(name2) > 8)) return kCasNameTooLong;
  for (const char* name : {name2, name1}) {
    if (!name) continue;
    ExprNode* leaf = CasNameNode(name);
    // The same name can be asked for twice, as when CasUndefinedPoints holds its variable x and
    // then calls CasHoldXY; only a name reported as free is locked.
    if (CasVarNameFree(leaf)) CasFreeTree(CasLockVarName(leaf));
    CasFreeTree(leaf);
  }
  return 0;
}

int CasHoldXY() { return CasHoldNames("x", "y"); }

int CasReleaseNames() {
  CasVarLockClear();
  return 0;
}

int CasReleaseNames2() { return CasReleaseNames(); }

// Nothing is released here: the names stay held until CasReleaseNames or another clearing of the
// table.
void CasHoldGraphNames() {
  CasHoldXY();
  CasHoldNames("t", "s");
  CasHoldNames(kTheta, nullptr);
}

CasHeapTree* CasEvaluateTextToHeap(const char* text, CasAllocFn allocate, int* code) {
  int scratch = 0;
  // A caller may pass no code pointer; the local then takes its place, so the lines below can
  // write through it unconditionally.
  if (!code) code = &scratch;
  char* work = nullptr;
  if ((*code = CasGraphTextToWork(text, &work)) != 0) return nullptr;
  if (const int pending = CasPollPendingBreak()) return *code = pending, nullptr;
  return CasGuardedHeapFrame(
      [&] {
        ExprNode* t = ParseGraphWork();
        CasResetSession();
        // A matrix factorisation anywhere in the text is refused before evaluation starts, and the
        // caller sees a syntax error.
        if (CasAnyNode(t, IsLuQr)) CasThrow(kCasSyntax);
        CasClearBusy();
        // Outside radians the conversion comes in two halves, trigonometric arguments before
        // evaluation and the result after it. Both are needed for the answer to be in the user's
        // unit.
        if (!Radian()) t = CasConvertTrigArgs(t);
        t = CasEval(t);
        if (!Radian()) t = CasConvertTrigAndApprox(t);
        return FinishOrThrow(t);
      },
      allocate, code);
}

CasHeapTree* CasUndefinedPoints(const uint8_t* stored, const char* variable) {
  if (!stored || !variable) return nullptr;
  if (CasPollPendingBreak()) return nullptr;
  int code = 0;
  CasHeapTree* out = nullptr;
  const int raised = CasGuarded([&] {
    CasResetSession();
    ExprNode* f = CasLoadStoredExpr(stored);
    ExprNode* v = CasNameNode(variable);
    if (!Radian()) f = CasConvertTrigArgs(f);
    // The names are held before CasEval so that the function stays symbolic in them, and let go
    // before the poles are solved for.
    CasHoldNames(variable, nullptr);
    CasHoldXY();
    {
      CasSetAppCall(1);
      CasBeginAppEval();
      // Ends the application mode when the block closes, before the core runs; SolveApp sets the
      // call flag again for each equation it solves.
      struct Restore {
        ~Restore() {
          CasEndAppEval();
          CasSetAppCall(0);
        }
      } restore;
      f = CasEval(f);
    }
    CasVarLockClear();
    ExprNode* r = CasUndefinedPointsCore(f, v);
    CasFreeTree(v);
    if (r) r = FinishOrThrow(r);
    // The heap copy is made inside the guard, while the engine tree still exists. A null from the
    // core means no point was found and stays null.
    out = r ? CasCopyTreeWith(r, CasHeapAllocate) : nullptr;
    CasFreeTree(r);
  });
  code = raised;
  if (code) return Fail<CasHeapTree*>(code, nullptr);
  CasVarLockClear();
  // Only the outermost call resets the engine; a nested one would wipe the state its caller is
  // still working with.
  if (CasTryDepth() == 0) CasResetAfterErrorAll();
  return out;
}

// Builds one expression whose roots are the undefined points: the denominator of the combined
// form, times factors gathered for tangent poles and piecewise bounds. For 1/(x-2) the denominator
// x-2 leads to x=2. A lone factor without a root gives null, while a product without roots gives
// an empty list.
ExprNode* CasUndefinedPointsCore(ExprNode* expression, const ExprNode* variable) {
  ExprNode* simplified = CasCombineNode(CasEval(CasCopyTree(expression)));
  ExprNode* num = nullptr;
  ExprNode* den = nullptr;
  CasSplitNumDen(simplified, &num, &den);
  CasFreeTree(num);
  if (!den) den = CasIntegerFromInt(1);
  ExprNode* accumulator = CasIntegerFromInt(1);
  // The poles and bounds are collected from the expression as passed in, not from the simplified
  // copy, so it can be freed only after both calls.
  accumulator = CasCollectTanPoles(expression, accumulator);
  accumulator = CasCollectPiecewiseBounds(expression, accumulator);
  CasFreeTree(expression);
  ExprNode* candidate = CasMul(den, accumulator);
  if (candidate->op != kOpProduct) {
    ExprNode* answer = SolveApp(candidate, variable);
    if (CasIsErrorNode(answer)) return answer;
    if (NoAnswer(answer, variable)) {
      CasFreeTree(answer);
      return nullptr;
    }
    return answer;
  }
  ExprNode* list = nullptr;
  // A product vanishes where one of its factors does, so each factor is solved alone: (x-1)*(x+2)
  // gives x=1 and then x=-2, in factor order.
  for (int k = 0; k < candidate->argc; ++k) {
    ExprNode* answer = SolveApp(CasCopyArg(candidate, k), variable);
    // An error from any factor ends the search and replaces the roots found so far.
    if (CasIsErrorNode(answer)) {
      CasFreeTree(candidate);
      CasFreeTree(list);
      return answer;
    }
    if (!list) {
      // A first factor without roots still starts an empty list, so later factors have something
      // to append to.
      list = NoAnswer(answer, variable) ? (CasFreeTree(answer), CasNewNode(kOpList, 0)) : answer;
      continue;
    }
    if (answer && answer->op == kOpList && !NoAnswer(answer, variable))
      while (answer->argc > 0) CasAppendArg(list, CasPopFirstArg(answer));
    CasFreeTree(answer);
  }
  CasFreeTree(candidate);
  return list;
}

ExprNode* CasFirstSolutionInRange(ExprNode* solutions, ExprNode* lo, ExprNode* hi) {
  // The bounds may come in either order; InRange relies on lo being the smaller one.
  if (CasCompareNumbers(lo, hi) == 1) std::swap(lo, hi);
  ExprNode* result = CasNewNode(kOpList, 0);
  bool found = false;
  // First means first in list order, not smallest: x=5 followed by x=2 in the range 1 to 6 gives
  // 5. Entries that are not two-sided equations are skipped.
  for (int k = 0; solutions && solutions->op == kOpList && k < solutions->argc && !found; ++k) {
    const ExprNode* e = CasGetArg(solutions, k);
    if (e->op != kOpEqual || e->argc != 2) continue;
    ExprNode* exact = CasCopyTree(CasGetArg(e, 1));
    // Each solution is held twice, since the range test needs a decimal while the caller gets the
    // exact form: for x=pi between 3 and 4, about 3.14 is tested and pi is returned.
    ExprNode* value = CasApprox(CasCopyTree(CasGetArg(e, 1)));
    if (CasAnyNode(value, [](const ExprNode* n) { return n->op == kOpConstN; })) {
      // A general solution with an arbitrary integer constant has no single value, so its
      // instances within the bounds are listed. The exact forms come back through the same call
      // and replace the old tree in exact.
      ExprNode* instances = CasEnumeratePeriodicRoots(value, lo, hi, &exact, 3);
      CasFreeTree(value);
      if (CasIsErrorCode(instances, 1)) {
        CasFreeTree(exact);
        CasFreeTree(result);
        CasFreeTree(solutions);
        CasFreeTree(lo);
        CasFreeTree(hi);
        return instances;
      }
      value = instances;
    }
    if (value && value->op == kOpList) {
      for (int j = 0; j < value->argc && !found; ++j)
        if (InRange(CasGetArg(value, j), lo, hi)) {
          // The two lists run in parallel: entry j of exact belongs to entry j of value.
          CasAppendArg(result, CasCopyArg(exact, j));
          found = true;
        }
    } else if (value && InRange(value, lo, hi)) {
      CasAppendArg(result, CasCopyTree(exact));
      found = true;
    }
    CasFreeTree(value);
    CasFreeTree(exact);
  }
  CasFreeTree(solutions);
  CasFreeTree(lo);
  CasFreeTree(hi);
  if (found) return result;
  CasFreeTree(result);
  return nullptr;
}

int CasSolutionInRange(const CasHeapTree* solutions, DecimalNumber a, DecimalNumber b) {
  if (!solutions) return 0;
  int answer = 0;
  const int code = CasGuarded([&] {
    ExprNode* r = CasFirstSolutionInRange(CasTreeFromHeap(solutions), CasDecimalLeaf(a), CasDecimalLeaf(b));
    // Any non-null result counts as a yes, including the error node an enumeration may hand back.
    answer = r ? 1 : 0;
    CasFreeTree(r);
  });
  if (code) return Fail(code, 0);
  if (CasTryDepth() == 0) CasResetAfterErrorAll();
  return answer;
}

void CasCollectStepNodes(const ExprNode* tree, const ExprNode* name, ExprNode** list) {
  if (!tree || tree->op <= kOpString || !CasAnyNode(tree, IsStepNode)) return;
  CasDepthGuard guard;
  // A matching node is copied whole and not searched further, so int(x+int(x)) yields one entry,
  // the outer node.
  if (IsStepOp(tree->op) && tree->argc >= 1 && CasContainsTree(name, CasFirst(tree))) {
    CasAppendArg(*list, CasCopyTree(tree));
    return;
  }
  for (int k = 0; k < tree->argc; ++k) CasCollectStepNodes(CasGetArg(tree, k), name, list);
}

CasHeapTree* CasStepFunctionsOf(const uint8_t* stored, const char* variable) {
  if (!stored || !variable || CasPollPendingBreak()) return nullptr;
  int code = 0;
  CasHeapTree* out = CasGuardedHeapFrame(
      [&]() -> ExprNode* {
        ExprNode* e = CasLoadStoredExpr(stored);
        // No step node at all gives null. Step nodes that do not depend on the variable, as in
        // int(2.5)+x, lead to an empty list instead.
        if (!CasAnyNode(e, IsStepNode)) {
          CasFreeTree(e);
          return nullptr;
        }
        ExprNode* name = CasNameNode(variable);
        ExprNode* list = CasNewNode(kOpList, 0);
        CasCollectStepNodes(e, name, &list);
        CasFreeTree(name);
        CasFreeTree(e);
        return FinishOrThrow(list);
      },
      CasHeapAllocate, &code);
  if (code) CasVarLockClear();
  return out;
}

// Evaluates each step node at both ends and stops at the first that differs. For int(x), 1.9 and
// 2.1 give 1 and 2, so the answer is 1; 1.2 and 1.8 both give 1, so it is 0. Only the two end
// values are compared.
int CasStepChangesBetween(const CasHeapTree* steps, const char* variable, DecimalNumber a, DecimalNumber b) {
  if (!steps || !variable) return 0;
  int answer = 0;
  const int code = CasGuarded([&] {
    ExprNode* name = CasNameNode(variable);
    ExprNode* at = CasDecimalLeaf(a);
    ExprNode* bt = CasDecimalLeaf(b);
    ExprNode* list = CasTreeFromHeap(steps);
    for (int k = 0; list && list->op == kOpList && k < list->argc && !answer; ++k) {
      ExprNode* x = CasCopyArg(list, k);
      // Substitution rewrites the tree it is given, so each end needs its own copy of the node.
      ExprNode* y = CasCopyTree(x);
      CasSubstituteReeval2(&x, name, at);
      CasSubstituteReeval2(&y, name, bt);
      answer = Same(x, y) ? 0 : 1;
      CasFreeTree(x);
      CasFreeTree(y);
    }
    CasFreeTree(list);
    CasFreeTree(name);
    CasFreeTree(at);
    CasFreeTree(bt);
  });
  if (code) return Fail(code, 0);
  if (CasTryDepth() == 0) CasResetAfterErrorAll();
  return answer;
}

// Gives text only for a form linear in the dependent variable whose coefficient is free of x, or
// for a text without a relation. So 2*y=4*x gives the right side of y=2*x, and x^2 is printed as
// an expression, but x*y=1, y^2=x and x=3 give null.
const char* CasSolveForDependentText(const char* text, bool threeD) {
  char* work = nullptr;
  if (CasGraphTextToWork(text, &work) != 0) return nullptr;
  if (CasPollPendingBreak()) return nullptr;
  const char* answer = nullptr;
  const int code = CasGuarded([&] {
    ExprNode* t = ParseGraphWork();
    CasResetSession();
    if (!Radian()) t = CasConvertTrigArgs(t);
    if (CasAnyNode(t, IsLuQr)) CasThrow(kCasSyntax);
    CasClearBusy();
    ExprNode* dependent = CasNameNode(threeD ? "z" : "y");
    if (threeD) {
      CasHoldNames("z", nullptr);
      CasHoldNames("t", "s");
    } else {
      CasHoldNames("t", kTheta);
    }
    CasHoldXY();
    ExprNode* explicitForm = nullptr;
    bool noRelation = false;
    // When one side is already the bare dependent variable and the other does not contain it, that
    // other side is kept as written and the evaluation below is skipped.
    if (t->op == kOpEqual && t->argc == 2) {
      const ExprNode* left = CasGetArg(t, 0);
      const ExprNode* right = CasGetArg(t, 1);
      if (CasTreesEqual(left, dependent) && !CasContainsTree(dependent, right))
        explicitForm = CasCopyTree(right);
      else if (CasTreesEqual(right, dependent) && !CasContainsTree(dependent, left))
        explicitForm = CasCopyTree(left);
    }
    if (!explicitForm) {
      CasBeginAppEval();
      struct End {
        ~End() { CasEndAppEval(); }
      } end;
      t = CasEval(t);
      // Checked before CasEquationToExpr turns the equation into a plain expression, after which
      // the relation could no longer be seen.
      noRelation = !CasAnyNode(t, IsRelationOp);
    }
    ExprNode* expression = CasEquationToExpr(t);
    int degree = CasDegreeIn(expression, dependent);
    if (degree == 1) {
      ExprNode* x = CasNameX();
      const ExprNode* lead = CasLeadCoeffInVariable(expression, dependent);
      // With x in the leading coefficient, solving would mean dividing by something that can be
      // zero, so the equation is treated as not solvable.
      if (lead && CasContainsTree(x, lead)) {
        degree = 0;
      } else {
        ExprNode* solutions = SolveApp(CasCopyTree(expression), dependent);
        if (solutions && solutions->op == kOpList && solutions->argc == 1 && CasFirst(solutions)->op == kOpEqual) {
          CasFreeTree(expression);
          expression = explicitForm ? explicitForm : CasCopyTree(CasGetArg(CasFirst(solutions), 1));
          // The tree now belongs to expression; without this the CasFreeTree below would free it
          // while it is still in use.
          explicitForm = nullptr;
        } else {
          degree = 0;
        }
        CasFreeTree(solutions);
      }
      CasFreeTree(x);
    }
    CasFreeTree(explicitForm);
    if (!Radian()) expression = CasConvertTrigAndApprox(expression);
    expression = FinishOrThrow(expression);
    if (degree == 1 || (degree == 0 && noRelation)) {
      CasPrintTreeFresh(expression, g_dependentText);
      answer = g_dependentText;
    }
    CasFreeTree(expression);
    CasFreeTree(dependent);
  });
  // Stands outside the guard so that application evaluation is ended after a raised code too.
  CasEndAppEval();
  if (code) return Fail<const char*>(code, nullptr);
  CasVarLockClear();
  if (CasTryDepth() == 0) CasResetAfterErrorAll();
  return answer;
}
