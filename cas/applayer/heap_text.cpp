// Command text to heap trees, and the string-leaf rewrites that go with it.
#include "cas/applayer/heap_text.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cas/applayer/heap_services.h"
#include "cas/commands/convert/angle_operators.h"
#include "cas/core/app_entry.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_text.h"
#include "cas/core/depth_guard.h"
#include "cas/core/engine_services.h"
#include "cas/core/input_normalize.h"
#include "cas/core/parse_text.h"
#include "cas/core/result_finish.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/variables.h"
#include "numtext/mbtext.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "cas/applayer/basen.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_settings.h"
#include "cas/core/evaluator.h"
#include "cas/core/interpreter_hooks.h"
#include "cas/core/tree_search.h"
#include "numtext/decimal_arith.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"

namespace {

// Set when a statement-path evaluation reached its result; the next parse
// treats its text as that evaluation's follow-up.
bool g_followUp = false;

constexpr int kOpIdentityToken = 82;

bool IsLead(uint8_t b) { return b >= 0xE0; }

void RequoteLeaf(ExprNode* leaf, int mode) {
  const char* text = CasLeafText(leaf);
  if (!text) return;
  std::string out;
  const size_t n = std::strlen(text);
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = static_cast<uint8_t>(text[i]);
    if (IsLead(b)) {
      out += static_cast<char>(b);
      if (i + 1 < n) out += text[++i];
      continue;
    }
    if (b == '"' || b == 0x05) {
      if (mode != 0) out += '\\';
      out += mode == 0 ? '"' : static_cast<char>(b);
    } else if (b == '\\') {
      if (mode == 1) {
        out += "\\\\";
      } else if (mode == 0) {
        // The escaped character stays as it is.
        if (i + 1 < n) {
          const uint8_t next = static_cast<uint8_t>(text[++i]);
          out += static_cast<char>(next);
          if (IsLead(next) && i + 1 < n) out += text[++i];
        }
      } else {
        out += '\\';
      }
    } else {
      out += static_cast<char>(b);
    }
  }
  if (out == text) return;
  auto* fresh = static_cast<char*>(CasAlloc(out.size() + 1));
  std::memcpy(fresh, out.c_str(), out.size() + 1);
  CasFree(CasLeafText(leaf));
  leaf->first = CasRefOf(fresh);
}

template <class Leaf>
void ForStringLeaves(ExprNode* t, Leaf&& leaf) {
  if (!t || (t->op >= kOpInteger && t->op <= kOpName) || t->op == kOpText) return;
  CasDepthGuard guard;
  if (t->op == kOpString) return leaf(t);
  ExprNode* arg;
  for (ExprCell* c = CasFirstArgAndRest(t, &arg);; c = CasNextArg(c, &arg)) {
    ForStringLeaves(arg, leaf);
    if (!c) break;
  }
}

// The token text's stray 0x02 before the store arrow goes.
void DropMarksBeforeArrow(char* text) { CasStrReplaceAll(text, "\x02\xE0\x09", "\xE0\x09", kCasEvalTextLimit); }

ExprNode* ConstantText(const char* text) {
  if (CasTextEqualNoCase(text, "No Solution")) return CasNewNode(kOpNoSolutionName, 0);
  if (std::strcmp(text, "\xE8\x55") == 0) return CasNewNode(kOpDone, 0);
  if (std::strcmp(text, "\xE4\x0A") == 0) return CasNewNode(kOpIdentityToken, 0);
  return nullptr;
}

char g_work[kCasEvalTextLimit];

// A parse error leaves its position and code; the tree otherwise.
ExprNode* ParseWork(int* position) {
  int32_t pos = 0;
  int16_t code = 0;
  CasNormalizeInput(g_work);
  ExprNode* t = CasParseText(g_work, &pos, &code);
  if (position) *position = pos;
  if (code || !t) CasThrow(code ? static_cast<int>(code) : static_cast<int>(kCasSyntax));
  return t;
}

// A finished tree, a soft code turned into its constant node.
ExprNode* Finish(ExprNode* t) {
  int16_t finished = 0;
  t = CasFinishResult(t, &finished);
  if (finished) {
    int code = finished;
    if (ExprNode* node = CasResultCodeToNode(&code)) return node;
    CasThrow(code);
  }
  return t;
}

}  // namespace

ExprNode* CasResultCodeToNode(int* code) {
  int op = 0;
  switch (*code) {
    case kCasNoSolution: op = kOpNoSolutionName; break;
    case kCasDone: op = kOpDone; break;
    case kCasUndefined: op = kOpUndefinedName; break;
    case kCasTrue: op = kOpTrue; break;
    case kCasFalse: op = kOpFalse; break;
    default: return nullptr;
  }
  *code = 0;
  return CasNewNode(op, 0);
}

void CasRequoteStrings(ExprNode** t, int mode) {
  ForStringLeaves(*t, [mode](ExprNode* leaf) { RequoteLeaf(leaf, mode); });
}

namespace {

// Failure of a call: the caller's text emptied, the follow-up ended, and the
// code raised to the caller's own catch levels when it holds some; otherwise
// the engine's memory is reset and the code returned.
int FailText(char* text, int code) {
  if (text) text[0] = 0;
  g_followUp = false;
  if (CasTryDepth() > 0) CasThrow(code);
  CasMemoryReset();
  return code;
}

// Holds an engine switch at a value for the time of a scope.
struct FreshFlagScope {
  int saved = CasGetFreshFlag();
  FreshFlagScope() { CasSetFreshFlag(0); }
  ~FreshFlagScope() { CasSetFreshFlag(saved); }
};

constexpr int kStatementResultSize = 35840;

class BreakRequestCleared {
 public:
  BreakRequestCleared() : saved_(SysExchangeBreakRequest(0)) {}
  ~BreakRequestCleared() { SysSetBreakRequest(saved_); }
  BreakRequestCleared(const BreakRequestCleared&) = delete;
  BreakRequestCleared& operator=(const BreakRequestCleared&) = delete;

 private:
  uint8_t saved_;
};
// "Invalid Outside Function or Program": Pause alone as a statement.
constexpr int kOutsideProgram = 41;

// baseConvert(number, from, to) as the whole line: its digits in the target
// base between quotes, so that the run yields a string.
int BaseConvertLine(char* tokens) {
  int code = 0, target = 0;
  BigInt* value = CasBaseNConvertArgs(tokens + 3, &code, &target);
  if (!value) return code ? code : kCasSyntax;
  char digits[kCasBaseNResultSize];
  const int written = CasBaseNFormat(value, digits, target);
  BigIntFree(value);
  if (written) return kCasSyntax;
  std::snprintf(tokens, kTokBufferSize, "\"%s\"", digits);
  return 0;
}

// The statement path: the text run as program statements, the last value the result.
int EvaluateStatements(char* text, CasHeapTree** result, CasAllocFn allocate, int mode, int* errorInfo) {
  std::vector<char> tokens(kTokBufferSize + 1, 0);
  int length = 0;
  if (int c = TextToTokens(text, tokens.data(), &length, errorInfo)) return FailText(text, c);
  std::vector<uint8_t> image(kStatementResultSize, 0);
  int code = 0;
  CasHeapTree* out = CasGuardedHeapFrame(
      [&] {
        CasSetEditorRefreshFlag(0);
        if (std::strncmp(tokens.data(), "\xE0\xC7(", 3) == 0) {
          if (int c = BaseConvertLine(tokens.data())) CasThrow(c);
        } else if (std::strcmp(tokens.data(), "\xE8\x27") == 0) {
          CasThrow(kOutsideProgram);
        }
        CasNormalizeInput(tokens.data());
        CasEndCalc();
        const char* position = tokens.data();
        int run = 0;
        {
          // The expression handle holds the break request at 1 while it
          // evaluates; the statements poll it as a request to stop, so they
          // run with it cleared and the caller's value comes back after.
          BreakRequestCleared cleared;
          // A program called in the text that ends without Return raises Done
          // from inside the call: the line's result, not a failure.
          const int raised = CasGuarded([&] { run = CasInterpreterEvaluateStatements(&position, image.data()); });
          if (raised == kCasDone) {
            run = kCasDone;
          } else if (raised) {
            CasThrow(raised);
          }
        }
        ExprNode* t = nullptr;
        if (run) {
          t = CasResultCodeToNode(&run);
          if (!t) CasThrow(run);
        } else {
          t = CasApiLoad(image.data(), image.size());
          if (!t) CasThrow(kCasSyntax);
          CasRequoteStrings(&t, 1);
        }
        if (mode & 2) t = CasPrepareOutputAsEntered(t);
        return Finish(t);
      },
      allocate, &code);
  if (code) return FailText(text, code);
  if (!out) return FailText(text, kCasMemory);
  g_followUp = true;
  *result = out;
  if (CasEditorRefreshFlag()) CasInterpreterNotifyEditors();
  return 0;
}

bool HoldsApproximable(const ExprNode* t) {
  return CasContainsOp(t, kOpInteger) || CasContainsOp(t, kOpName) || CasContainsOp(t, kOpPi) ||
         CasContainsOp(t, kOpE);
}

// The follow-up of an evaluation approximated as the evaluation's switches ask.
ExprNode* FollowUpApproximation(ExprNode* t, bool keepBinding) {
  if (!CasContainsOp(t, kOpInteger) && !CasContainsOp(t, kOpPi) && !CasContainsOp(t, kOpE)) return t;
  const bool degrees = CasGetAngleUnit() != 1;
  if (degrees) t = CasConvertTrigArgs(t);
  CasSetBusy();
  if (keepBinding) CasSetBindingSwitch(1);
  if (!CasIsAlgMode() && !CasGetRawResult()) t = CasEval(t);
  t = CasApproxHandheld(t);
  if (degrees) t = CasConvertTrigAndApprox(t);
  if (t->flags & kNodeKeep) return CasPrepareOutputAsEntered(t);
  return CasPrepareOutput(t, !CasGetRawResult());
}

// The parse path: the text's tree, evaluated only as an evaluation's follow-up.
int ParseOnly(char* text, CasHeapTree** result, CasAllocFn allocate, int mode, int* errorInfo, int restart) {
  if (restart) g_followUp = false;
  // The line in its token form, as on the statement path: command words,
  // the product dot, relation and logic signs as the printer writes them.
  int length = 0;
  if (int c = TextToTokens(text, g_work, &length, errorInfo)) return FailText(text, c);
  DropMarksBeforeArrow(g_work);
  int code = 0;
  const bool followUp = g_followUp;
  CasHeapTree* out = CasGuardedHeapFrame(
      [&] {
        if (!followUp) CasVarLockClear();
        ExprNode* t = ConstantText(g_work);
        if (!t) {
          if (restart) {
            CasEndCalc();
            CasSetComplexAllowed(CasGetComplexFormat() == 2 ? 1 : 0);
          }
          const bool keepBinding = followUp && CasBindingSwitch();
          {
            FreshFlagScope fresh;
            CasSetBindingSwitch(0);
            t = ParseWork(errorInfo);
          }
          CasRequoteStrings(&t, followUp ? 0 : 2);
          if (followUp && !CasGetApproxTreeSwitch() && CasGetNumericResult() && HoldsApproximable(t)) {
            t = FollowUpApproximation(t, keepBinding);
            const int format = StupGetFlag(0);
            if (format == 1 || format == 2) t = CasWrapComplexForDisplay(t);
          }
        }
        if (mode & 2) t = CasPrepareOutputAsEntered(t);
        t = Finish(t);
        CasEndCalc();
        return t;
      },
      allocate, &code);
  g_followUp = false;
  // A failure is the code also in the follow-up of an evaluation: as an
  // error tree with 0 it read as a parsed text, and a syntax check took it.
  if (code) return FailText(text, code);
  if (!out) return FailText(text, kCasMemory);
  *result = out;
  if (CasEditorRefreshFlag()) CasInterpreterNotifyEditors();
  return 0;
}

}  // namespace

int CasEvaluateText(char* text, CasHeapTree** result, CasAllocFn allocate, int mode, int* errorInfo, int restart) {
  int scratch = 0;
  if (!errorInfo) errorInfo = &scratch;
  *errorInfo = 0;
  if (!text || !*text) {
    // Nothing runs, so nothing is raised: the engine memory is reset only
    // when no calculation of a caller is using it.
    if (CasTryDepth() == 0) CasMemoryReset();
    g_followUp = false;
    return kCasSyntax;
  }
  // The work buffers hold shorter texts; nothing past them is read.
  if (strnlen(text, kCasEvalTextLimit) >= static_cast<size_t>(kCasEvalTextLimit)) return FailText(text, kCasMemory);
  if (mode & 1) return EvaluateStatements(text, result, allocate, mode, errorInfo);
  return ParseOnly(text, result, allocate, mode, errorInfo, restart);
}

ExprNode* CasWrapComplexForDisplay(ExprNode* t) {
  if (!t) return t;
  if (t->op == kOpComplex && t->argc == 2) {
    // The imaginary unit carries a decimal coefficient that Fix and Sci print.
    ExprNode* imaginary = CasGetArg(t, 1);
    const DecimalNumber one(1);
    if (imaginary->op == kOpDecimal) {
      DecimalNumber value = CasLeafDecimal(imaginary);
      DecimalNumber minusOne(-1);
      if (BcdCompare(&value, &minusOne) == 1) {
        std::memcpy(imaginary->payload, one.bytes, sizeof one.bytes);
        return CasMakeBinaryPlain(kOpProduct, CasDecimalLeaf(minusOne), t);
      }
    }
    return CasMakeBinaryPlain(kOpProduct, CasDecimalLeaf(one), t);
  }
  if (t->op > kOpString) CasMapArgs(&t, CasWrapComplexForDisplay);
  return t;
}

CasHeapTree* CasParseString(const MbString& string, bool standardNumbers) {
  if (standardNumbers) CasSetDisplaySwitch(1);
  struct Clear {
    bool on;
    ~Clear() {
      if (on) CasSetDisplaySwitch(0);
    }
  } clear{standardNumbers};
  if (string.IsEmpty()) return nullptr;
  // A text that begins as an error message does ("ERROR") is no expression.
  char prefix[kCasErrorTextSize];
  CasErrorText(prefix, sizeof prefix, kCasSyntax);
  if (string.CharCount() > 4 && std::strncmp(string.Text(), prefix, 5) == 0) return nullptr;
  std::vector<char> copy(string.Text(), string.Text() + string.ByteLength() + 1);
  CasHeapTree* tree = nullptr;
  int errorInfo = 0;
  if (CasEvaluateText(copy.data(), &tree, CasHeapAllocate, 2, &errorInfo, 1) != 0) return nullptr;
  return tree;
}

int CasReformatStringInPlace(MbString* string) {
  CasHeapTree* tree = CasParseString(*string, false);
  if (!tree) return 0;
  if (CasHeapRootOp(tree) == kOpError) {
    CasFreeTreeWith(tree, CasHeapRelease);
    return 0;
  }
  CasSetDisplaySwitch(1);
  int code = 0;
  char* printed = CasTreeToTextAlloc(tree, CasHeapAllocate, true, &code);
  if (printed) {
    if (code == 0) *string = printed;
    CasHeapRelease(printed);
  }
  CasSetDisplaySwitch(0);
  CasFreeTreeWith(tree, CasHeapRelease);
  return 1;
}

ExprNode* CasCollectNamesInUse(ExprNode* list, const ExprNode* t) {
  if (!t) return list;
  if (t->op == kOpName) {
    if (!CasVarNameFree(t)) CasAppendArg(list, CasCopyTree(t));
    return list;
  }
  if (t->op <= kOpString || t->argc == 0 || t->op == kOpScopeEnter) return list;
  CasDepthGuard guard;
  ExprNode* arg;
  for (ExprCell* c = CasFirstArgAndRest(t, &arg);; c = CasNextArg(c, &arg)) {
    CasCollectNamesInUse(list, arg);
    if (!c) break;
  }
  return list;
}

ExprNode* CasBindNamesInUse(ExprNode* t) {
  ExprNode* names = CasCollectNamesInUse(CasNewNode(kOpList, 0), t);
  if (names->argc == 0) {
    CasFreeTree(names);
    return t;
  }
  return CasMakeBinaryPlain(kOpScopeEnter, t, names);
}

int CasParseTextToHeapTree(char* text, CasHeapTree** tree, int* position) {
  *tree = nullptr;
  int scratch = 0;
  if (!position) position = &scratch;
  *position = 0;
  auto reset = [] {
    if (CasTryDepth() == 0) CasMemoryReset();
  };
  if (!text || !*text) return reset(), kCasSyntax;
  const size_t n = std::strlen(text);
  if (2 * n + 1 > static_cast<size_t>(kCasEvalTextLimit)) return reset(), kCasMemory;
  if (int pending = CasPollPendingBreak()) return pending;
  std::strcpy(g_work, text);
  DropMarksBeforeArrow(g_work);
  int code = 0;
  CasHeapTree* out = CasGuardedHeapFrame(
      [&] {
        if (ExprNode* constant = ConstantText(g_work)) return constant;
        CasSetApproxTreeSwitch(0);
        CasEndAppEval();
        ExprNode* t = ParseWork(position);
        t = CasCheckAngleOperators(t);
        t = CasBindNamesInUse(t);
        return Finish(t);
      },
      CasHeapAllocate, &code);
  if (code) {
    text[0] = 0;
    return code;
  }
  *tree = out;
  return 0;
}

const char* MbStrFindText(const char* text, const char* pattern) {
  if (!text || !pattern || !*pattern) return nullptr;
  const int c = MbStrCharCount(pattern);
  const size_t bytes = std::strlen(pattern);
  for (const char* p = text; *p;) {
    if (std::strncmp(p, pattern, bytes) == 0 && MbStrCompareChars(p, pattern, c) == 0) return p;
    p += IsLead(static_cast<uint8_t>(*p)) && p[1] ? 2 : 1;
  }
  return nullptr;
}

int MbStrCountText(const char* text, const char* pattern) {
  int k = 0;
  const size_t bytes = pattern ? std::strlen(pattern) : 0;
  for (const char* p = MbStrFindText(text, pattern); p; p = MbStrFindText(p + bytes, pattern)) ++k;
  return k;
}

void MbStrReplaceInto(char* destination, const char* source, const char* pattern, const char* replacement) {
  const size_t pn = std::strlen(pattern);
  const size_t rn = std::strlen(replacement);
  char* out = destination;
  const char* p = source;
  for (const char* hit = MbStrFindText(p, pattern); hit; hit = MbStrFindText(p, pattern)) {
    std::memmove(out, p, static_cast<size_t>(hit - p));
    out += hit - p;
    std::memmove(out, replacement, rn);
    out += rn;
    p = hit + pn;
  }
  std::memmove(out, p, std::strlen(p) + 1);
}

char* MbStrReplaceAllAlloc(char* text, const char* pattern, const char* replacement, CasAllocFn allocate,
                           CasReleaseFn release) {
  if (!text || !pattern || !replacement) return text;
  const int k = MbStrCountText(text, pattern);
  if (k == 0) return text;
  const long d = static_cast<long>(std::strlen(replacement)) - static_cast<long>(std::strlen(pattern));
  if (d < 1) {
    MbStrReplaceInto(text, text, pattern, replacement);
    return text;
  }
  auto* fresh = static_cast<char*>(allocate(std::strlen(text) + static_cast<size_t>(d) * k + 1));
  if (!fresh) return nullptr;
  MbStrReplaceInto(fresh, text, pattern, replacement);
  release(text);
  return fresh;
}

void CasReplaceInStrings(ExprNode** t, const char* pattern, const char* replacement) {
  ForStringLeaves(*t, [&](ExprNode* leaf) {
    char* text = CasLeafText(leaf);
    if (!text) return;
    char* out = MbStrReplaceAllAlloc(text, pattern, replacement, CasAlloc, CasFree);
    leaf->first = CasRefOf(out);
  });
}
