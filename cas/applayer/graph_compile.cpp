/*
 * Turns the text of a graph function into a stored expression image that can be evaluated point by
 * point without parsing again. One shared routine parses the text, re-evaluates it with the graph
 * names held, and stores the tree in a block from the caller's allocator. In element mode it also
 * evaluates the function, either to pick one entry of a list or to check that it can be plotted.
 * The engine work runs under a guard, and the Assist mode, variable locks and names switch are
 * reset before the outcome is reported.
 */
#include "cas/applayer/graph_compile.h"

#include "cas/applayer/graph_support.h"
#include "cas/applayer/num_eval.h"
#include "numtext/mbtext.h"
#include "cas/algebra/reeval.h"
#include "cas/commands/matrix/matrix_helpers.h"
#include "cas/core/assist.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_text.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"

namespace {

constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kCasUndefinedVariable = 65;
// Passed in place of an element number; it cannot clash with one, since elements count from 1.
constexpr int kPlotCheck = -1;

bool IsLuQr(const ExprNode* n) { return n->op == kOpLU || n->op == kOpQR; }
bool IsName(const ExprNode* n) { return n->op == kOpName; }
// An error, or a value such as Undefined or No Solution: nothing to plot.
bool IsError(const ExprNode* n) {
  return n->op == kOpError || n->op == kOpUndefinedName || n->op == kOpNoSolutionName;
}
bool Radian() { return CasGetAngleUnit() == 1; }

// The Alg/Assist setting as the caller had it, written back on every exit.
class AssistRestore {
 public:
  // Until this has run, Restore does nothing, so a raise that comes earlier cannot write the
  // initial 0 over the user's mode.
  void Remember() {
    mode_ = CasGetAssistMode();
    remembered_ = true;
  }
  void Restore() {
    if (remembered_) CasSetAssistMode(mode_);
    remembered_ = false;
  }
  ~AssistRestore() { Restore(); }

 private:
  int mode_ = 0;
  bool remembered_ = false;
};

// What every compilation leaves behind it, also when it raises.
void EndCompilation() {
  CasEndAppEval();
  CasVarLockClear();
  CasSetReevalNamesSwitch(0);
}

struct NamesSwitchScope {
  NamesSwitchScope() { CasSetReevalNamesSwitch(1); }
  ~NamesSwitchScope() { CasSetReevalNamesSwitch(0); }
};

// Never returns null: a parser code is raised, and a missing tree without a code is raised as a
// syntax error.
ExprNode* Parse(char* work) {
  int32_t position = 0;
  int16_t code = 0;
  ExprNode* t = CasParseText(work, &position, &code);
  if (code || !t) CasThrow(code ? static_cast<int>(code) : static_cast<int>(kCasSyntax));
  return t;
}

// Outside radian mode the trig arguments are converted before work runs and the result is
// converted back after it, so each call starts and ends in the user's unit.
ExprNode* WithAngles(ExprNode* t, ExprNode* (*work)(ExprNode*)) {
  if (!Radian()) t = CasConvertTrigArgs(t);
  t = work(t);
  if (!Radian()) t = CasConvertTrigAndApprox(t);
  return t;
}

// The image of kept (consumed) in a block from allocate; null with *code 4
// when the image would pass 0xFFFF bytes or no block comes.
uint8_t* Image(ExprNode* kept, CasAllocFn allocate, int* code) {
  const int size = CasStoredExprSize(kept);
  uint8_t* block = size > 0 ? static_cast<uint8_t*>(allocate(static_cast<size_t>(size))) : nullptr;
  if (!block) {
    CasFreeTree(kept);
    *code = kCasMemory;
    return nullptr;
  }
  CasStoreExpr(&kept, block, size);
  CasFreeTree(kept);
  return block;
}

// The variable must be a whole side of a two-sided relation: x>0 passes, x+1>0 does not.
bool HasXAsSide(const ExprNode* relation, const ExprNode* x) {
  return relation && CasIsRelation(relation) && relation->argc == 2 &&
         (CasTreesEqual(CasGetArg(relation, 0), x) || CasTreesEqual(CasGetArg(relation, 1), x));
}

// The plotting check on the evaluated function (borrowed): 0 or its code.
int PlotCheck(const ExprNode* value) {
  if (CasAnyNode(value, IsError)) return kCasDomain;
  ExprNode* x = CasNameX();
  ExprNode* zero = CasIntegerFromInt(0);
  ExprNode* copy = CasCopyTree(value);
  // With 0 put in for x, a name still in the copy is one the plot could not supply: x+a becomes
  // 0+a and gives 65. The copy is needed because value is borrowed.
  CasReplaceTree(&copy, x, zero);
  const bool named = CasAnyNode(copy, IsName);
  CasFreeTree(copy);
  CasFreeTree(zero);
  int code = named ? kCasUndefinedVariable : 0;
  if (!code && value->op == kOpWith && value->argc == 2) {
    const ExprNode* condition = CasGetArg(value, 1);
    // Under a two-part "and" both halves must have x as a side: x>0 and x<5 passes, x>0 and a<5
    // gives 16.
    const bool bounded = condition->op == kOpAnd && condition->argc == 2
                             ? HasXAsSide(CasGetArg(condition, 0), x) && HasXAsSide(CasGetArg(condition, 1), x)
                             : HasXAsSide(condition, x);
    if (!bounded) code = kCasDomain;
  }
  CasFreeTree(x);
  return code;
}

// The common body of the public compile entries. element selects the evaluating mode, and n
// matters only there.
uint8_t* Compile(const char* text, CasAllocFn allocate, int* code, bool element, int n) {
  int scratch = 0;
  if (!code) code = &scratch;
  char* work = nullptr;
  if ((*code = CasGraphTextToWork(text, &work)) != 0) return nullptr;
  // Polled before the guard but raised inside it, so that a pending break goes through the same
  // clean-up as an engine error.
  const int pending = CasPollPendingBreak();
  AssistRestore assist;
  uint8_t* block = nullptr;
  // Carries the code from Image out of the guard without a raise. An image that is too large
  // therefore gives null and code 4 even to a caller that holds catch levels.
  int soft = 0;
  const int raised = CasGuarded([&] {
    if (pending) CasThrow(pending);
    assist.Remember();
    ExprNode* t = Parse(work);
    CasResetSessionApprox();
    CasBeginAppEval();
    CasHoldGraphNames();
    if (CasAnyNode(t, IsLuQr)) CasThrow(kCasSyntax);
    CasClearBusy();
    // The whole function is only re-evaluated, with the names switch on for just that step, and
    // then stored.
    if (!element) {
      {
        NamesSwitchScope recall;
        t = CasReevaluateTree(t);
      }
      CasVarLockClear();
      block = Image(t, allocate, &soft);
      return;
    }
    t = WithAngles(t, CasReevaluateTree);
    // Only the plotting check refuses an error result here.
    if (n == kPlotCheck && CasIsErrorNode(t)) {
      int16_t finished = 0;
      t = CasFinishResult(t, &finished);
      CasFreeTree(t);
      // A result without a code (No Solution) cannot be plotted either.
      CasThrow(finished ? static_cast<int>(finished) : static_cast<int>(kCasDomain));
    }
    // This copy is what gets stored. The evaluation below serves to find a list or to run the
    // check, so a function that is no list is stored in its re-evaluated form.
    ExprNode* kept = CasCopyTree(t);
    if (n != kPlotCheck) {
      if (t->op != kOpList) {
        // A tree with a "with" condition is evaluated without recalling its variables first.
        if (!CasAnyNode(t, [](const ExprNode* m) { return m->op == kOpWith; })) t = CasRecallAllVariables(t);
        t = WithAngles(t, CasEval);
      }
      if (t->op == kOpList) {
        CasFreeTree(kept);
        // Arguments count from 0 and list elements from 1, so n = 3 copies argument 2.
        kept = CasCopyArg(t, n - 1);
      }
    } else {
      t = WithAngles(t, CasRecallAllVariables);
      t = WithAngles(t, CasEval);
      if (const int check = PlotCheck(t)) {
        // Both trees are still owned here and are freed before the raise leaves the guarded part.
        CasFreeTree(t);
        CasFreeTree(kept);
        CasThrow(check);
      }
    }
    CasFreeTree(t);
    CasVarLockClear();
    block = Image(kept, allocate, &soft);
  });
  // The settings go back before the error is raised again below, because that raise leaves this
  // function at once.
  assist.Restore();
  EndCompilation();
  if (raised) {
    // A caller with catch levels of its own gets the error raised there; any other caller gets
    // null and the code.
    if (CasTryDepth() > 0) CasThrow(raised);
    *code = pending ? pending : raised;
    if (raised == kCasMemory && !element) CasResetAfterError();
    return nullptr;
  }
  *code = soft;
  return block;
}

}  // namespace

uint8_t* CasCompileGraphText(const char* text, CasAllocFn allocate, int* code) {
  return Compile(text, allocate, code, false, 0);
}

uint8_t* CasCompileGraphElement(const char* text, CasAllocFn allocate, int* code, int n) {
  return Compile(text, allocate, code, true, n);
}

// Takes the same path as CasCompileGraphText, re-evaluation included, so stored names are replaced
// here too.
uint8_t* CasParseTextToStored(const char* text, CasAllocFn allocate, int* code) {
  return Compile(text, allocate, code, false, 0);
}

void CasQuickValuesReset() { CasNumVarsClear(); }

// In "f(a=1)=x" the first "=" stands at depth 1 and is passed over, so side 0 is "f(a=1)" and side
// 1 is "x". Each side is built as a new string before it is assigned, which is why text may point
// into out.
void CasEquationSide(const char* text, int side, std::string* out) {
  const char* p = text ? text : "";
  const char* equals = nullptr;
  int depth = 0;
  bool quoted = false;
  for (const char* c = p; *c && !equals;) {
    const char ch = *c;
    if (ch == '"') quoted = !quoted;
    else if (!quoted && (ch == '(' || ch == '[' || ch == '{')) ++depth;
    else if (!quoted && (ch == ')' || ch == ']' || ch == '}')) --depth;
    else if (!quoted && depth == 0 && ch == '=') equals = c;
    // Steps by whole characters, so that the second byte of a multibyte character is not taken for
    // a bracket, a quote or "=".
    if (!equals) MbNextChar(&c);
  }
  if (!equals) {
    *out = p;
    return;
  }
  *out = side == 0 ? std::string(p, static_cast<size_t>(equals - p)) : std::string(equals + 1);
}
