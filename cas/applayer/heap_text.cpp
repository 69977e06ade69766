// Command text to heap trees, and the string-leaf rewrites that go with it.
#include "cas/applayer/heap_text.h"

#include <cstring>
#include <string>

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

int CasEvaluateText(char* text, CasHeapTree** result, CasAllocFn allocate, int mode, int* errorInfo, int restart) {
  int scratch = 0;
  if (!errorInfo) errorInfo = &scratch;
  *errorInfo = 0;
  auto fail = [&](int code) {
    if (text) text[0] = 0;
    if (CasTryDepth() == 0) CasMemoryReset();
    g_followUp = false;
    return code;
  };
  if (!text || !*text) return fail(kCasSyntax);
  if (std::strlen(text) >= static_cast<size_t>(kCasEvalTextLimit)) return fail(kCasMemory);
  int code = 0;
  CasHeapTree* out = nullptr;
  if (mode & 1) {
    // Statements: until the interpreter takes these texts, Main's command
    // line evaluates them.
    static uint8_t image[kCasTextBufferSize];
    int run = CasApiEvalTextMain(text, image);
    out = CasGuardedHeapFrame(
        [&] {
          ExprNode* t = nullptr;
          if (run) {
            t = CasResultCodeToNode(&run);
            if (!t) CasThrow(run);
          } else {
            t = CasApiLoad(image, sizeof image);
            if (!t) CasThrow(kCasSyntax);
            CasRequoteStrings(&t, 1);
          }
          return Finish(t);
        },
        allocate, &code);
    if (code) return fail(code);
    g_followUp = true;
  } else {
    if (restart) g_followUp = false;
    const bool followUp = g_followUp;
    std::strcpy(g_work, text);
    DropMarksBeforeArrow(g_work);
    out = CasGuardedHeapFrame(
        [&] {
          if (!followUp) CasVarLockClear();
          ExprNode* t = ConstantText(g_work);
          if (!t) {
            t = ParseWork(errorInfo);
            CasRequoteStrings(&t, followUp ? 0 : 2);
          }
          t = Finish(t);
          CasEndCalc();
          return t;
        },
        allocate, &code);
    g_followUp = false;
    if (code) {
      if (!followUp) return fail(code);
      // The follow-up of an evaluation reports its failure as an error tree.
      *result = CasGuardedHeapFrame([&] { return CasMakeError(code); }, allocate, nullptr);
      *errorInfo = code;
      return 0;
    }
  }
  if (!out) return fail(kCasMemory);
  *result = out;
  return 0;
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
