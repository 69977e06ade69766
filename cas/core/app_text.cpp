// Text entries: copy, normalise, parse, evaluate, finish and convert.
#include "cas/core/app_text.h"

#include <cstdlib>
#include <cstring>

#include "cas/algebra/kernels.h"
#include "cas/algebra/reeval.h"
#include "cas/core/app_entry.h"
#include "cas/core/approximation.h"
#include "cas/core/cas_ops.h"
#include "cas/core/decimal_results.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/input_normalize.h"
#include "cas/core/depth_guard.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "cas/core/printer.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_order.h"
#include "cas/core/tree_search.h"
#include "cas/core/tree_walk.h"
#include "cas/core/variables.h"
#include "numtext/decimal_round.h"
#include "numtext/prgtext.h"
#include "numtext/tokens.h"
#include "storage/mcs_element.h"
#include "storage/setup_flags.h"

namespace {

// Each text entry copies its text into the one static buffer, has it rewritten there in place,
// parses it and runs the tree through evaluation inside CasApiCore, then hands back a decimal
// pair, a stored image, a truth value or a code. The buffer and the engine's switches are shared
// state, so a second entry overwrites the text of the first and entries must not overlap.
// Trigonometric arguments are converted before evaluation and results after it. The lambdas given
// to CasApiCore return 0 or an error code and pass their real results out through captured
// variables.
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
constexpr int kOpFactorOut = 201;
constexpr int kOpToFrac = 203;
constexpr int kOpArcLen = 38;
constexpr int kOpStrToExp = 210;
constexpr int kProgramBufferMax = 35840;

// The engine's input buffer: every text entry copies its text here first.
char g_input[kCasTextBufferSize];

// Copies text (at most n bytes when n >= 0) into the input buffer; false when it does not fit.
bool CopyInput(const char* text, int n = -1) {
  const size_t length = n >= 0 ? static_cast<size_t>(n) : std::strlen(text);
  // A length equal to the buffer size is refused too, because the terminating null needs the last
  // byte.
  if (length >= sizeof g_input) return false;
  std::memcpy(g_input, text, length);
  g_input[length] = 0;
  return true;
}

// Reads g_input, so CopyInput must have succeeded first. The parser's own code wins and a null
// tree without a code becomes kCasSyntax, so a zero code guarantees callers a tree they can
// dereference.
ExprNode* Parse(bool assist, int* code) {
  int32_t position = 0;
  int16_t parseCode = 0;
  ExprNode* t = assist ? CasParseTextAssist(g_input, &position, &parseCode) : CasParseText(g_input, &position, &parseCode);
  *code = parseCode ? parseCode : (t ? 0 : kCasSyntax);
  if (t) CasSetComplexAllowed(CasComplexInput());
  return t;
}

// LU and QR, and solve below the top while the symbolic block is set, are refused.
bool Refused(const ExprNode* t, bool luAtTopAllowed) {
  // With luAtTopAllowed, an LU or QR at the root ends this test at once and nothing beneath it is
  // searched; under any other root, one at any depth refuses the tree.
  const bool lu = luAtTopAllowed ? (t->op != kOpLU && t->op != kOpQR && CasContainsOp2(t, kOpLU, kOpQR))
                                 : CasContainsOp2(t, kOpLU, kOpQR);
  const bool blockedSolve = CasGetSymbolicBlock() && t->op != kOpSolve && CasContainsOp(t, kOpSolve);
  return lu || blockedSolve;
}

// The refusal comes back as a tree and not as a code, so callers have to go on with the returned
// pointer.
ExprNode* NonRealCheck(ExprNode* t) {
  if (!CasGetComplexAllowed() && CasHasNonRealPart(t)) return CasFailWithError(t, kCasNonReal);
  return t;
}

// Angle unit 1 needs no conversion. For other units this must run before evaluation and
// AngleResults after it, so the two belong together.
ExprNode* AngleArgs(ExprNode* t) { return CasGetAngleUnit() != 1 ? CasConvertTrigArgs(t) : t; }
ExprNode* AngleResults(ExprNode* t) { return CasGetAngleUnit() != 1 ? CasConvertTrigAndApprox(t) : t; }

// Writes t (consumed) as an image into buffer of capacity bytes; 4 when it does not fit.
int StoreInto(ExprNode* t, uint8_t* buffer, int capacity) {
  // The size is measured before anything is written, so a refused result leaves the buffer
  // untouched. A size of zero or less counts as a memory failure as well.
  const int size = CasStoredExprSize(t);
  if (size <= 0 || size > capacity) return kCasMemory;
  CasStoreExpr(&t, buffer, size);
  return 0;
}

// Main's command line shows its result as text: a result whose text would
// not fit the text buffer cannot be shown (the printer would refuse it), so
// it does not fit either. The length is counted on the raw tree first; only a
// long one is measured again in the form the printer writes.
bool TextFits(const ExprNode* t) {
  // Half the buffer is the margin for growth: a raw length below it is accepted without the cost
  // of building the printed form.
  if (CasTextLength(t) < kCasTextBufferSize / 2) return true;
  // Works on a copy because the caller still has to store t in its raw form.
  ExprNode* shown = CasPrepareOutput(CasCopyTree(t), true);
  const bool fits = CasTextLength(shown) < kCasTextBufferSize;
  CasFreeTree(shown);
  return fits;
}

// Not a pure test: a kOpCollect root is rewritten to kOpCollectAlg, so this must run before
// evaluation and once per tree. A second call would no longer see kOpCollect and would look only
// for the factoring operators.
bool HasKeepForm(ExprNode* t) {
  if (t->op == kOpCollect) {
    t->op = kOpCollectAlg;
    return true;
  }
  return CasContainsOp3(t, kOpFactor, kOpRFactor, kOpFactorOut);
}

// The approximation switch as Main's command line decides it.
void DecideApproximation(const ExprNode* t, int numeric) {
  // Outside the plain case the numeric switch is forced to 1; inside it, only a kOpApprox in the
  // tree turns it on. With numeric 0 and setup flag 4 at 1, a kOpToFrac root without kOpApprox
  // gives 0, while another root gives 1.
  const bool plain = numeric == 0 && (t->op == kOpToFrac || StupGetFlag(4) != 1) &&
                     !CasContainsOp2(t, kOpEigVl, kOpEigVc);
  CasSetNumericResult(plain ? CasContainsOp(t, kOpApprox) : 1);
}

}  // namespace

// Returns a kind: kCasTextNumber with z filled, kCasTextTree with *tree set, or kCasTextError.
// *code can be nonzero beside a number or a tree, so it has to be read in those cases too.
int CasApiEvalTextCore(const char* text, ComplexDecimal* z, uint8_t** tree, int16_t* code, bool decimal) {
  if (!text) {
    *code = kCasSyntax;
    return kCasTextError;
  }
  *tree = nullptr;
  *code = 0;
  if (!CopyInput(text)) {
    *code = kCasMemory;
    return kCasTextError;
  }
  bool exponent = false;
  // The bytes are looked for in the caller's text because g_input has just been rewritten. Both
  // conditions must hold; if either fails, the exponents are normalised below. Decimal requests
  // skip CasNormalizeInput and leave exponent false.
  if (!decimal) exponent = CasNormalizeInput(g_input) && std::strstr(text, "\xE4\x04") != nullptr;
  if (decimal || !exponent) CasNormalizeExponents(g_input);
  int kind = kCasTextError;
  const int failure = CasApiCore(
      [&]() -> int {
        int parseCode = 0;
        ExprNode* t = Parse(false, &parseCode);
        if (parseCode) return parseCode;
        CasCheckBreak();
        CasResetSession();
        t = AngleArgs(t);
        if (Refused(t, false)) return kCasSyntax;
        t = CasEval(t);
        if (CasMatrixHasListElement(t)) return kCasWrongType;
        t = NonRealCheck(t);
        if (decimal && t->op != kOpDecimal) t = CasApprox(t);
        t = AngleResults(t);
        CasCheckBreak();
        int16_t finished = 0;
        t = CasFinishResult(t, &finished);
        if (finished) return finished;
        // kind is set only after the image exists, so a failed store leaves it at kCasTextError.
        auto asTree = [&]() -> int {
          *tree = CasApiStoreToEngine(t);
          if (!*tree) return kCasMemory;
          kind = kCasTextTree;
          return 0;
        };
        const bool number = t->op == kOpInteger || t->op == kOpDecimal || t->op == kOpComplex;
        // A result that is no number, such as a name, is first tried as a special decimal and
        // otherwise returned as a tree. With exponent set it is sent on to the decimal conversion
        // instead, and becomes a tree only if that fails.
        if (!number && !exponent) {
          DecimalNumber value;
          if (CasSpecialResultToDecimal(t, &value) != 0) {
            z->re = value;
            BcdSetZero(&z->im);
            kind = kCasTextNumber;
            return 0;
          }
          return asTree();
        }
        // A decimal request was approximated before the first finishing pass. Otherwise the
        // approximation makes a new tree, which has to be finished again before it is converted.
        if (!decimal) t = CasApprox(t);
        t = CasFinishResult(t, &finished);
        if (finished) return finished;
        const int converted = CasNodeToComplexDecimal(t, z);
        *code = static_cast<int16_t>(converted);
        if (converted == 0) {
          BcdNormalize(&z->re);
          BcdNormalize(&z->im);
        }
        // From here a failed conversion is not a failed call: *code keeps the conversion code and
        // 0 is returned. For example, 65 without exponent gives kCasTextError with *code 65, and
        // the memory reset below does not run.
        if (converted && exponent) return asTree();
        kind = converted == 65 ? kCasTextError : kCasTextNumber;
        return 0;
      },
      true);
  // The reset discards engine memory, so *tree is cleared with it and no image pointer outlives
  // its storage.
  if (failure) {
    *code = static_cast<int16_t>(failure);
    CasMemoryReset();
    CasResetAfterError();
    *tree = nullptr;
    return kCasTextError;
  }
  return kind;
}

int CasApiEvalText(const char* text, ComplexDecimal* z, uint8_t** tree, int16_t* code, bool decimal) {
  return CasApiWrap(
      CasApiKind::B, [&] { return CasApiEvalTextCore(text, z, tree, code, decimal); },
      [](int result) { return result == kCasTextError; });
}

namespace {

// The shared body of the program text and Main's command line.
struct ProgramRun {
  bool main;        // Main's command line: the differences of CasApiEvalTextMain
  // Nonzero forces the numeric switch on and asks for a decimal result; 0 leaves the choice to the
  // setup flags and the tree.
  int numeric;
  // Set only when RunProgramText returns 0. It may then be an error node, which the caller's
  // CasFinishResult has to judge.
  ExprNode* result = nullptr;
};

int RunProgramText(ProgramRun& run) {
  // Read before the mode is set below, and needed before parsing, because it also selects the
  // parser.
  const bool assist = StupGetFlag(5) != 0 && CasGetAssistMode();
  int code = 0;
  if (assist) {
    CasSetEntryMode(1);
    CasSetPlainOutput(1);
    CasSetAssistMode(1);
  }
  ExprNode* t = Parse(assist, &code);
  if (code) return code;
  CasResetSolveCounters();
  // Kept because the root changes later: the decimal flag wraps the tree in kOpApprox and
  // evaluation replaces it, while the tests below ask about the operator that was entered.
  const int topOp = t->op;
  // An apply is resolved by CasResolveApply and not by the evaluator, and it leaves here before
  // the refusal checks and the switch decisions below.
  if (!run.main && CasContainsOp(t, kOpApply)) {
    if (!CasGetDecimalFlag()) t = CasPrepareDecimalInput(t);
    t = AngleArgs(t);
    bool relation = false;
    t = CasResolveApply(t, &relation);
    CasSetRecallSwitch(true);
    if (run.numeric) t = CasApproxHandheld(t);
    t = AngleResults(NonRealCheck(t));
    run.result = t;
    return 0;
  }
  if (Refused(t, !run.main)) return kCasSyntax;
  if (!run.main) {
    // The wrapper makes DecideApproximation find a kOpApprox, so the numeric switch goes on even
    // when run.numeric is 0 and setup flag 4 is off.
    if (CasGetDecimalFlag()) t = CasMakeUnary(kOpApprox, t);
    CasSetApproxTreeSwitch(topOp == kOpToFrac);
  }
  DecideApproximation(t, run.numeric);
  // Must follow DecideApproximation, which would otherwise overwrite the 0.
  if (!run.main && (topOp == kOpLU || topOp == kOpQR)) CasSetNumericResult(0);
  const bool keepForm = HasKeepForm(t);
  if (run.main || !CasGetDecimalFlag()) t = CasPrepareDecimalInput(t);
  t = AngleArgs(t);
  if (!run.main && CasContainsHeavyCommand(t)) CasSetHeavyCommand(1);
  t = assist ? CasReevaluateTree(t) : CasEval(t);
  // An error node skips the output form, approximation and angle conversion, and goes out as the
  // result with code 0.
  if (CasIsErrorNode(t)) {
    run.result = t;
    return 0;
  }
  if (!run.main && CasMatrixHasListElement(t)) return kCasWrongType;
  // The moment differs by caller. Program text clears the switch before the output form and the
  // approximation; Main clears it afterwards, so its output form is still made under the switch as
  // decided.
  auto clearForStandard = [&] {
    if (topOp != kOpApprox && StupGetFlag(4) == 0) CasSetNumericResult(0);
  };
  if (!run.main) clearForStandard();
  // A kOpToFrac root has set the approximate-tree switch, so even with numeric 1 its result is not
  // turned into a decimal here. Main passes numeric 0 and never approximates at this step.
  const bool approximate = run.numeric && !CasGetApproxTreeSwitch();
  if (keepForm || (t->flags & kNodeKeep)) {
    CasSetRecallSwitch(true);
    if (approximate) t = CasApproxHandheld(t);
    t = CasPrepareOutput(t, true);
    // Set after CasPrepareOutput, since the node it returns is the one that travels on.
    t->flags |= kNodeKeep;
  } else if (approximate) {
    t = CasApproxHandheld(t);
  }
  if (run.main) clearForStandard();
  run.result = AngleResults(NonRealCheck(t));
  return 0;
}

}  // namespace

int CasApiEvalProgramText(const char* text, int n, ComplexDecimal* z, uint8_t* buffer, int16_t* code, int numeric,
                          int size) {
  *code = 0;
  if (!text || n <= 0) {
    *code = kCasMemory;
    return kCasTextError;
  }
  // n is positive here, so CopyInput never falls back to strlen and text needs no terminator.
  if (!CopyInput(text, n)) {
    *code = kCasMemory;
    return kCasTextError;
  }
  CasNormalizeInput(g_input);
  // size is only a hint within limits: 0 is raised to kCasTextBufferSize and 50000 is cut to
  // 35840. The caller's buffer must therefore hold at least kCasTextBufferSize bytes, whatever
  // size says.
  const int capacity = size < kCasTextBufferSize ? kCasTextBufferSize : size > kProgramBufferMax ? kProgramBufferMax : size;
  int kind = kCasTextError;
  const int failure = CasApiCore(
      [&]() -> int {
        ProgramRun run{false, numeric};
        if (int c = RunProgramText(run)) return c;
        int16_t finished = 0;
        ExprNode* t = CasFinishResult(run.result, &finished);
        // These three codes do not end the call; the tree that comes with them is returned like an
        // ordinary result.
        if (finished && finished != kCasNoSolution && finished != kCasDone && finished != kCasIdentity) return finished;
        if (t->op == kOpDecimal) {
          z->re = CasLeafDecimal(t);
          BcdSetZero(&z->im);
          kind = kCasTextNumber;
        } else if (t->op == kOpComplex && t->argc == 2 && CasFirst(t)->op == kOpDecimal) {
          CasNodeToComplexDecimal(t, z);
          kind = kCasTextNumber;
        } else {
          DecimalNumber value;
          // Special results become numbers only for numeric callers. An integer, for instance, is
          // no decimal leaf, so with numeric 0 it goes into the buffer as an image and the kind is
          // kCasTextTree.
          if (numeric && CasSpecialResultToDecimal(t, &value) != 0) {
            z->re = value;
            BcdSetZero(&z->im);
            kind = kCasTextNumber;
          } else {
            if (int c = StoreInto(t, buffer, capacity)) return c;
            kind = kCasTextTree;
            return 0;
          }
        }
        // Reached only by the number cases; StoreInto has already consumed the tree in the image
        // case.
        CasFreeTree(t);
        return 0;
      },
      true);
  if (failure) {
    CasApiEndCalc();
    *code = static_cast<int16_t>(failure);
    return kCasTextError;
  }
  return kind;
}

// The buffer must hold kCasTextBufferSize bytes, as no size is passed. Returns 0 or an error code,
// and numbers are stored as images like everything else.
int CasApiEvalTextMain(const char* text, uint8_t* buffer) {
  if (!text || !buffer) return kCasSyntax;
  if (!CopyInput(text)) return kCasMemory;
  CasNormalizeInput(g_input);
  // A user program or function named on Main's command line is run by the
  // interpreter, and a name that holds a program runs as a program.
  CasSwitchScope<CasGetInterpreterCall, CasSetInterpreterCall> calls(1);
  // Both scopes sit outside CasApiCore, so they cover parsing and evaluation and last through the
  // cleanup below.
  CasSwitchScope<CasGetMainEntryFlag, CasSetMainEntryFlag> mainEntry(true);
  const int code = CasApiCore(
      [&]() -> int {
        ProgramRun run{true, 0};
        if (int c = RunProgramText(run)) return c;
        int16_t finished = 0;
        ExprNode* t = CasFinishResult(run.result, &finished);
        // Stricter than the program text: any finishing code fails here, including no solution and
        // done.
        if (finished) return finished;
        // Has to come before StoreInto, which consumes t. An image may fit the buffer although its
        // text does not.
        if (!TextFits(t)) return kCasMemory;
        return StoreInto(t, buffer, kCasTextBufferSize);
      },
      true);
  CasApiEndCalc();
  if (code) CasMemoryReset();
  return code;
}

namespace {

// Truth arrives either as an error node with a true or false code or as a plain operator node.
// Anything else, such as the integer 1 or an undecided relation, gives kCasNoTruth and 69.
int Truth(ExprNode* t, int* truth) {
  if (CasIsErrorCode(t, kCasTrue) || t->op == kOpTrue) return *truth = kCasTrueTruth, 0;
  if (CasIsErrorCode(t, kCasFalse) || t->op == kOpFalse) return *truth = kCasFalseTruth, 0;
  *truth = kCasNoTruth;
  return 69;
}

// Shared by the text and stored forms once they have a tree. The result is only tested for truth,
// so the angle conversion of results is left out.
int DecideCondition(ExprNode* t, int* truth) {
  CasResetSession();
  t = AngleArgs(t);
  if (Refused(t, false)) return kCasSyntax;
  t = CasEval(t);
  if (CasMatrixHasListElement(t)) return kCasWrongType;
  t = NonRealCheck(t);
  return Truth(t, truth);
}

}  // namespace

int CasApiEvalConditionCore(const char* text, int* truth) {
  if (!text) return kCasMemory;
  if (!CopyInput(text)) return *truth = kCasNoTruth, kCasMemory;
  CasNormalizeInput(g_input);
  const int code = CasApiCore(
      [&]() -> int {
        int parseCode = 0;
        ExprNode* t = Parse(false, &parseCode);
        if (parseCode) return parseCode;
        return DecideCondition(t, truth);
      },
      false);
  if (code) *truth = kCasNoTruth;
  return code;
}

// The image is already a tree, so g_input, normalising and parsing are bypassed. A null image
// gives kCasMemory, one that cannot be loaded kCasSyntax.
int CasApiEvalStoredConditionCore(const uint8_t* stored, int* truth) {
  if (!stored) return kCasMemory;
  const int code = CasApiCore(
      [&]() -> int {
        ExprNode* t = CasApiLoad(stored, 0);
        if (!t) return kCasSyntax;
        return DecideCondition(t, truth);
      },
      false);
  // Covers failures raised before Truth was reached, so a failed evaluation never leaves an old
  // truth value behind.
  if (code) *truth = kCasNoTruth;
  return code;
}

int CasApiEvalCondition(const char* text, int* truth) {
  return CasApiWrap(CasApiKind::F, [&] { return CasApiEvalConditionCore(text, truth); },
                    [](int code) { return code != 0; });
}

int CasApiEvalStoredCondition(const uint8_t* stored, int* truth) {
  return CasApiWrap(CasApiKind::F, [&] { return CasApiEvalStoredConditionCore(stored, truth); },
                    [](int code) { return code != 0; });
}

namespace {

// An image of t (consumed) in a new heap block; null when it cannot be made.
uint8_t* HeapImage(ExprNode* t) {
  const int size = CasStoredExprSize(t);
  if (size <= 0) return nullptr;
  auto* block = static_cast<uint8_t*>(std::calloc(1, static_cast<size_t>(size)));
  if (!block) return nullptr;
  CasStoreExpr(&t, block, size);
  return block;
}

bool KnownToken(const char* name) {
  char token[16];
  return NameToTokenText(name, token);
}

}  // namespace

// Returns 1 with three heap images that the caller must free, or kCasTextError with all three
// null. An expression without an equals sign is treated as equal to zero.
int CasApiPrepareEquationCore(const char* text, const char* variable, uint8_t** left, uint8_t** right, uint8_t** var,
                              int16_t* code) {
  *left = *right = *var = nullptr;
  *code = 0;
  if (!text || !variable) {
    *code = kCasMemory;
    return kCasTextError;
  }
  if (!CopyInput(text)) {
    *code = kCasMemory;
    return kCasTextError;
  }
  CasNormalizeInput(g_input);
  const int failure = CasApiCore(
      [&]() -> int {
        // The name is checked before the text is parsed, so a nine-character name gives 39 even
        // when the text is malformed.
        if (std::strlen(variable) > 8) return 39;
        if (KnownToken(variable)) return 35;
        int parseCode = 0;
        ExprNode* t = Parse(false, &parseCode);
        if (parseCode) return parseCode;
        CasResetSession();
        // Locked before evaluation and kept afterwards, as it is also the pattern for the probe
        // and the source of *var.
        ExprNode* name = CasNameNode(variable);
        CasLockVarName(name);
        t = AngleArgs(t);
        if (Refused(t, false)) return kCasSyntax;
        CasSetHeavyCommand(1);
        t = CasEval(t);
        if (CasMatrixHasListElement(t)) return kCasWrongType;
        t = NonRealCheck(t);
        int16_t finished = 0;
        t = CasFinishResult(t, &finished);
        if (finished) return finished;
        t = AngleResults(t);
        // The variable is replaced by 1 in a copy, and any name left over means a second unknown.
        // For x, x+a=2 becomes 1+a=2 and fails with 65, while x+2=5 passes.
        ExprNode* probe = CasCopyTree(t);
        ExprNode* one = CasMakeOne();
        CasReplaceTree(&probe, name, one);
        const bool open = CasFindNode(probe, [](const ExprNode* n) { return n->op == kOpName; });
        if (open) return 65;
        ExprNode *a = nullptr, *b = nullptr;
        if (t->op == kOpEqual && t->argc == 2) {
          CasSplitBinary(t, &a, &b);
        } else if (CasIsInequalityOp(t->op) || t->op == kOpList || t->op == kOpMatrix) {
          return kCasSyntax;
        } else {
          // x^2-4 is handed back as left x^2-4 and right 0.
          a = t;
          b = CasMakeZero();
        }
        *left = HeapImage(a);
        *right = *left ? HeapImage(b) : nullptr;
        *var = *right ? HeapImage(CasCopyTree(name)) : nullptr;
        // Each image is attempted only if the one before it succeeded, so a null *var stands for
        // any of the three failing. Freeing a null pointer does nothing.
        if (!*var) {
          std::free(*left);
          std::free(*right);
          *left = *right = nullptr;
          return kCasMemory;
        }
        return 0;
      },
      true);
  if (failure) {
    *code = static_cast<int16_t>(failure);
    return kCasTextError;
  }
  return 1;
}

int CasApiPrepareEquation(const char* text, const char* variable, uint8_t** left, uint8_t** right, uint8_t** var,
                          int16_t* code) {
  return CasApiWrap(
      CasApiKind::E, [&] { return CasApiPrepareEquationCore(text, variable, left, right, var, code); },
      [](int result) { return result == kCasTextError; });
}

// Turns a=b into a+b in place, which keeps the same names but is no longer a relation. The search
// stops at the first equation, so another one nested inside it stays and can be refused by the
// caller.
ExprNode* CasFirstEquationToSum(ExprNode* tree, bool* found) {
  if (*found || !tree) return tree;
  if (tree->op == kOpEqual) {
    tree->op = kOpSum;
    *found = true;
    return tree;
  }
  CasDepthGuard guard;
  CasMapArgSlots(tree, [&](ExprNode* a) { return *found ? a : CasFirstEquationToSum(a, found); });
  return tree;
}

namespace {

bool InList(const ExprNode* list, const ExprNode* name) {
  bool seen = false;
  CasForEachArg(list, [&](const ExprNode* e) { seen = seen || CasTreesEqual(e, name); });
  return seen;
}

void AddName(const ExprNode* name, ExprNode* list, const ExprNode* excluded) {
  if (excluded && CasTreesEqual(name, excluded)) return;
  if (InList(list, name)) return;
  // A leaf name fills up to eight bytes without a terminator; the ninth byte supplies it.
  char text[9] = {};
  std::memcpy(text, CasLeafName(name), 8);
  if (KnownToken(text)) return;
  CasAppendArg(list, CasCopyTree(name));
}

void SearchArgs(const ExprNode* t, ExprNode* list, const ExprNode* excluded, int from, int skip) {
  int k = 0;
  CasForEachArg(t, [&](const ExprNode* a) {
    // CasCollectFreeVars frees the tree it is given, so each argument is passed as a copy.
    // Positions count from 0, and a skip of -1 leaves none out.
    if (k >= from && k != skip) CasCollectFreeVars(CasCopyTree(a), list, excluded);
    ++k;
  });
}

void CollectKernel(const ExprNode* kernel, ExprNode* list, const ExprNode* excluded) {
  CasDepthGuard guard;
  const int op = kernel->op;
  const ExprNode* bound = kernel->argc >= 2 ? CasGetArg(kernel, 1) : nullptr;
  if (op == kOpName) return AddName(kernel, list, excluded);
  // Argument 1 is the bound variable and is free only in the short forms. An integral with
  // arguments x*a, x, 0, b yields a and b; with just x*a and x it falls to the general case below
  // and yields x as well.
  if ((op == kOpDiff || op == kOpIntegral || op == kOpArcLen) && kernel->argc >= 4)
    return SearchArgs(kernel, list, bound, 0, 1);
  if ((op == kOpLim || op == 219 || op == 222 || op == 228 || op == 229) && bound)
    return SearchArgs(kernel, list, bound, 0, 1);
  if ((op == kOpProductSign || op == kOpSummationSign) && bound) return SearchArgs(kernel, list, bound, 0, 1);
  if ((op == kOpScopeEnter || op == kOpScopeExit) && kernel->argc >= 1) {
    CasCollectFreeVars(CasCopyTree(CasFirst(kernel)), list, excluded);
    return;
  }
  // The names are inside the string, so the kernel is evaluated first and its result is searched.
  if (op == kOpStrToExp) {
    CasCollectFreeVars(CasEvalDispatch(CasCopyTree(kernel)), list, excluded);
    return;
  }
  // Only the argument list in position 1 is searched; position 0 contributes no name.
  if (op == kOpCall) {
    if (kernel->argc >= 2)
      CasForEachArg(CasGetArg(kernel, 1), [&](const ExprNode* e) {
        if (e->op == kOpName)
          AddName(e, list, excluded);
        else
          CasCollectFreeVars(CasCopyTree(e), list, excluded);
      });
    return;
  }
  // The quick search avoids copying and splitting the arguments of kernels that hold no name at
  // all.
  if (CasFindNode(kernel, [](const ExprNode* n) { return n->op == kOpName; }))
    SearchArgs(kernel, list, excluded, 0, -1);
}

}  // namespace

// Consumes tree, appends to list and returns that same list; excluded stays with the caller. It
// recurses with CollectKernel, which sends compound arguments back here. Names are added as
// copies, so the kernel list can be freed at the end.
ExprNode* CasCollectFreeVars(ExprNode* tree, ExprNode* list, const ExprNode* excluded) {
  if (!tree) return list;
  ExprNode* kernels = CasKernelsInOrder(tree);
  CasFreeTree(tree);
  CasForEachArg(kernels, [&](const ExprNode* k) { CollectKernel(k, list, excluded); });
  CasFreeTree(kernels);
  return list;
}

int CasApiEquationVarsCore(const char* text, const char* folder, const char* name) {
  if (!text) return kCasSyntax;
  int length = 0;
  static char tokens[kCasTextBufferSize];
  if (int c = TextToTokens(text, tokens, &length)) return c;
  if (!CopyInput(tokens)) return kCasMemory;
  CasNormalizeInput(g_input);
  return CasApiCore(
      [&]() -> int {
        int parseCode = 0;
        ExprNode* t = Parse(false, &parseCode);
        if (parseCode) return parseCode;
        if (Refused(t, false)) return kCasSyntax;
        bool found = false;
        t = CasFirstEquationToSum(t, &found);
        // Only one equation was turned into a sum, so a relation still present here is an
        // inequality or a further equation, and both are refused.
        if (CasAnyNode(t, CasIsRelation) || CasContainsOp(t, kOpError)) return kCasSyntax;
        ExprNode* names = CasCollectFreeVars(t, CasNewNode(kOpList, 0), nullptr);
        const int count = names->argc;
        // The list is created at its final length because the elements are then written by index.
        if (McsCreateList(folder, name, 8, static_cast<uint32_t>(count), 5) != kMcsOk) return kCasMemory;
        int index = 0;
        int code = 0;
        CasForEachArg(names, [&](const ExprNode* n) {
          // The walk has no early exit, so after a failure the remaining names are passed over and
          // the first code is kept.
          if (code) return;
          ExprNode* copy = CasCopyTree(n);
          char text8[kCasTextBufferSize];
          CasFormatAndFree(&copy, text8, sizeof text8);
          if (std::strlen(text8) > 8) {
            code = 39;
            return;
          }
          // Elements are eight bytes padded with zeros; an eight-character name fills one
          // completely and has no terminator.
          char element[8] = {};
          std::memcpy(element, text8, std::strlen(text8));
          if (McsSetListElement(folder, name, 8, static_cast<uint32_t>(index++), 5, element) != kMcsOk)
            code = kCasMemory;
        });
        return code;
      },
      false);
}

int CasApiEquationVars(const char* text, const char* folder, const char* name) {
  return CasApiWrap(CasApiKind::C, [&] { return CasApiEquationVarsCore(text, folder, name); },
                    [](int code) { return code != 0; });
}

int CasApiLockNamesText(const char* text, int n) {
  // The 3 covers two braces and the null: for "a,b", n is 3 and {a,b} with its null takes six
  // bytes.
  if (!text || n < 0 || n + 3 > kCasTextBufferSize) return kCasMemory;
  g_input[0] = '{';
  std::memcpy(g_input + 1, text, static_cast<size_t>(n));
  g_input[n + 1] = '}';
  g_input[n + 2] = 0;
  const int code = CasApiCore(
      [&]() -> int {
        int parseCode = 0;
        ExprNode* t = Parse(false, &parseCode);
        if (parseCode) return parseCode;
        if (t->op == kOpList)
          CasForEachArg(t, [](const ExprNode* e) {
            // Elements that are not names, or whose name is not free, are passed over without an
            // error.
            if (e->op == kOpName && CasVarNameFree(e)) CasLockVarName(e);
          });
        CasFreeTree(t);
        return 0;
      },
      false);
  if (code) CasMemoryReset();
  return code;
}
