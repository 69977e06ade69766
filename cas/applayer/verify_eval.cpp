// Verify's engine entry: the guarded parse and evaluation of a line with the names it
// judges held symbolic, and the tests of the result by op.
#include "cas/applayer/verify_eval.h"

#include <cstring>
#include <vector>

#include "cas/applayer/answer_check.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/engine_services.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/input_normalize.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/tree_search.h"
#include "cas/core/variables.h"
#include "numtext/prgtext.h"
#include "storage/sys_services.h"

namespace {

constexpr int kOpSolve = 66;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kOpPiecewise = 206;
constexpr int kCodeNoSolution = 18;
constexpr int kCodeRefused = 32;
constexpr int kCodeWrongArgument = 43;

bool Radian() { return CasGetAngleUnit() == 1; }

bool RefusedOp(const ExprNode* n) { return n->op == kOpLU || n->op == kOpQR || n->op == kOpPiecewise; }
bool IsSolve(const ExprNode* n) { return n->op == kOpSolve; }
bool IsWith(const ExprNode* n) { return n->op == kOpWith; }
bool IsRelation(const ExprNode* n) { return CasIsRelation(n); }
// Infinity and the three inline ops of held values cannot be compared line by line.
bool Unjudgeable(const ExprNode* n) { return n->op == kOpInfinity || (n->op >= 93 && n->op <= 95); }

// A list or matrix whose every entry is zero, or a zero.
bool AllZero(const ExprNode* t, int depth) {
  if (!t || depth > 64) return false;
  if (t->op == kOpList || t->op == kOpMatrix) {
    for (int k = 0; k < t->argc; ++k)
      if (!AllZero(CasGetArg(t, k), depth + 1)) return false;
    return true;
  }
  return CasIsZero(t);
}

// The engine's two suitability tests of a tested line: a line must be an algebraic
// expression, not a logical statement, and must have a value (no "Done" or text result).
bool Unsuitable(const ExprNode* t) {
  if (CasIsLogicOp(t)) return true;
  return t->op == kOpDone || t->op == kOpText;
}

// The tests of judge mode 0 (nothing printed): a code, or 0.
int TestOneLine(const ExprNode* t, CasVerifyAnswer* answer) {
  if (t->op == kOpList) {
    answer->skipJudge = true;
    if (CasAnyNode(t, IsRelation)) return kCodeRefused;
  } else if (t->op == kOpMatrix) {
    answer->skipJudge = true;
  }
  switch (t->op) {
    case kOpString:
    case kOpEqual: case kOpLess: case kOpGreater: case kOpLessEqual: case kOpGreaterEqual:
    case kOpUndefinedName:
    case kOpNotEqual:
    case kOpFalse:
    case kOpTrue:
      return kCodeRefused;
    default: break;
  }
  if (Unsuitable(t)) return kCodeWrongArgument;
  if (CasAnyNode(t, Unjudgeable)) return kCodeRefused;
  return 0;
}

std::string Printed(const ExprNode* t) {
  const long length = CasTextLength(t);
  std::vector<char> buffer(static_cast<size_t>(length > 0 ? length : 0) + 16, '\0');
  CasPrintTreeFresh(t, buffer.data());
  buffer.back() = '\0';
  return std::string(buffer.data());
}

// The names Verify keeps symbolic: x, y and a to z.
void HoldJudgedNames() {
  CasHoldXY();
  char pair[2][2] = {{0, 0}, {0, 0}};
  for (char c = 'a'; c <= 'z'; c = static_cast<char>(c + 2)) {
    pair[0][0] = c;
    pair[1][0] = static_cast<char>(c + 1);
    CasHoldNames(pair[0], pair[1]);
  }
}

struct AppCallScope {
  explicit AppCallScope(int value) { CasSetAppCall(value); }
  ~AppCallScope() { CasSetAppCall(0); }
  AppCallScope(const AppCallScope&) = delete;
  AppCallScope& operator=(const AppCallScope&) = delete;
};

}  // namespace

int CasVerifyEvaluate(const char* text, int judgeMode, int verifyMode, int flag, CasVerifyAnswer* answer) {
  CasVerifyAnswer scratch;
  if (!answer) answer = &scratch;
  answer->text.clear();
  answer->skipJudge = false;
  if (!text) return kCasSyntax;
  std::vector<char> tokens(kTokBufferSize + 1, '\0');
  int length = 0;
  if (const int code = TextToTokens(text, tokens.data(), &length)) return code;
  tokens.back() = '\0';
  CasNormalizeInput(tokens.data());
  if (const int pending = CasPollPendingBreak()) return pending;

  SysBeginBusy();
  int code = 0;
  {
    const int raised = CasGuarded([&] {
      // Parsed first: the per-calculation reset and the names in use belong to the
      // evaluation, and a line that does not parse holds nothing.
      int32_t position = 0;
      int16_t parseCode = 0;
      ExprNode* t = CasParseText(tokens.data(), &position, &parseCode);
      if (parseCode || !t) CasThrow(parseCode ? parseCode : static_cast<int>(kCasSyntax));
      CasResetSession();
      HoldJudgedNames();
      AppCallScope appCall(verifyMode == 2 ? 2 : 1);
      if (!Radian()) t = CasConvertTrigArgs(t);
      if (CasAnyNode(t, RefusedOp) || (CasGetSymbolicBlock() && CasAnyNode(t, IsSolve))) CasThrow(kCodeRefused);
      CasClearBusy();
      t = CasDecimalsToFractions(t);
      if (verifyMode == 2) {
        if (flag == 1) t = CasFlagNamesPositive(t);
        else if (flag == 2) t = CasWrapNamesAbs(t);
      }
      if (flag == 0 && CasAnyNode(t, IsWith)) answer->skipJudge = true;
      t = CasEval(t);
      if (!Radian()) t = CasConvertTrigAndApprox(t);
      int16_t finishCode = 0;
      t = CasFinishResult(t, &finishCode);
      if (finishCode) CasThrow(finishCode);
      if (!t) CasThrow(kCasMemory);
      if (CasIsErrorNode(t)) CasThrow(CasFirstErrorCode(t));
      if (judgeMode == 0) {
        if (const int refused = TestOneLine(t, answer)) CasThrow(refused);
      } else if (t->op == kOpTrue || (judgeMode == 1 && (t->op == kOpList || t->op == kOpMatrix) && AllZero(t, 0))) {
        answer->text.assign(1, '0');  // not = "0": GCC 12 warns falsely of an overlap there
      } else {
        answer->text = Printed(t);
      }
      CasFreeTree(t);
    });
    code = raised;
  }
  CasEndCalc();
  if (CasTryDepth() == 0) code ? CasResetAfterError() : CasResetAfterErrorAll();
  SysEndBusy();
  if (code == kCodeNoSolution) code = kCodeRefused;
  if (code) answer->text.clear();
  return code;
}
