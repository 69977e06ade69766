// The evaluator's handlers of names, calls of user functions and programs,
// scopes and "ans". Everything a call sets for its duration (the local
// folder level, the names in use, the heavy-command flag, the local-level
// marker, the work area's variable word) is put back by guards, so a raise
// from inside a body leaves nothing open.
#include "cas/core/variables.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "cas/algebra/reeval.h"
#include "cas/commands/matrix/matrix_literal.h"
#include "cas/core/approximation.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_globals.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/evaluator.h"
#include "cas/core/expr_node.h"
#include "cas/core/input_normalize.h"
#include "cas/core/interpreter_hooks.h"
#include "cas/core/number_arith.h"
#include "cas/core/number_leaves.h"
#include "cas/core/parse_text.h"
#include "cas/core/stored_expr.h"
#include "cas/core/text_out.h"
#include "cas/core/tree_order.h"
#include "cas/core/evaluator.h"
#include "cas/core/tree_search.h"
#include "numtext/prgtext.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "ui/program_window_start.h"

namespace {

constexpr int kNameMax = 8;
constexpr int kKeyMax = 2 * kNameMax + 1;
constexpr uint8_t kTypeText = 5;
constexpr uint8_t kTypeExpression = 18;
constexpr int kCodeAnswerHoldsAns = 33;
constexpr int kCodeNoResult = 16;
constexpr int kCodeNotFunction = 68;
constexpr int kCodeSelfReference = 75;
constexpr int kCodeStoreRefused = 47;
constexpr int kOpPiecewise = 206;
constexpr int kOpLU = 162;
constexpr int kOpQR = 163;
constexpr int kOpSolve = 66;
constexpr int kOpDerivMark1 = 93;
constexpr int kOpDerivMark3 = 95;
constexpr int kOpLogicLast = kOpXor;
const char kAnswerFolder[] = "@APLWORK";
const char kAnswerName[] = "Answer";

void LeafText(const ExprNode* leaf, char* out) {
  std::memcpy(out, CasLeafName(leaf), kNameMax);
  out[kNameMax] = 0;
}

bool InAssist() { return CasGetAssistMode() != 0; }

ExprNode* Evaluate(ExprNode* t) { return InAssist() ? CasReevaluateTree(t) : CasEval(t); }

int CurrentLocalLevel() {
  if (!McsCurrentImage()) return 0;
  int level = 0;
  char name[kMcsNameBufferSize];
  return McsGetLocalFolderName(&level, name) == kMcsOk ? level : 0;
}

// --- Guards: each restores one thing on every exit ---

class NameLock {
 public:
  explicit NameLock(const char* text) {
    std::strncpy(text_, text, kKeyMax);
    CasVarLockAdd(text_);
  }
  ~NameLock() { CasVarLockRemove(text_); }
  NameLock(const NameLock&) = delete;
  NameLock& operator=(const NameLock&) = delete;

 private:
  char text_[kKeyMax + 1] = {};
};

class LocalLevel {
 public:
  // Opens a local folder level; *code is the store's code when it could not.
  explicit LocalLevel(int* code) {
    *code = McsPushLocalFolder(folder_, &previous_);
    open_ = *code == kMcsOk;
  }
  ~LocalLevel() { Close(); }
  LocalLevel(const LocalLevel&) = delete;
  LocalLevel& operator=(const LocalLevel&) = delete;
  void Close() {
    if (open_) McsPopLocalFolder(0);
    open_ = false;
  }
  const char* Folder() const { return folder_; }
  int Previous() const { return previous_; }

 private:
  char folder_[kMcsNameBufferSize] = {};
  int previous_ = 0;
  bool open_ = false;
};

template <class T>
class Restore {
 public:
  explicit Restore(T& place) : place_(place), saved_(place) {}
  ~Restore() { place_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& place_;
  T saved_;
};

class LockTableSwap {
 public:
  LockTableSwap() {
    CasVarLockSave(&saved_);
    CasVarLockSnapshot empty{};
    CasVarLockRestore(empty);
  }
  ~LockTableSwap() { CasVarLockRestore(saved_); }
  LockTableSwap(const LockTableSwap&) = delete;
  LockTableSwap& operator=(const LockTableSwap&) = delete;

 private:
  CasVarLockSnapshot saved_;
};

// --- Preparation of recalled trees ---

bool IsHeld(const ExprNode* t) { return t->op >= kOpHeldValue && t->op <= kOpHeldProduct; }

// Held values give their contents back (marked changed); a held product
// becomes a product again.
void ReleaseHeld(CasRef* slot) {
  CasDepthGuard guard;
  ExprNode* t = CasPtr<ExprNode>(*slot);
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return;
  if (IsHeld(t)) {
    if (t->op == kOpHeldProduct) {
      t->op = kOpProduct;
    } else {
      ExprNode* inner = CasTakeFirstArg(t);
      inner->flags |= kNodeChanged;
      *slot = CasRefOf(inner);
      t = inner;
      if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return;
    }
  }
  ReleaseHeld(&t->first);
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c)) ReleaseHeld(&c->arg);
}

bool IsImaginaryName(const ExprNode* t) {
  return t->op == kOpName && CasLeafName(t)[0] == 0xEE && CasLeafName(t)[1] == 0x01 && CasLeafName(t)[2] == 0;
}

void ReplaceSpecialNames(CasRef* slot) {
  CasDepthGuard guard;
  ExprNode* t = CasPtr<ExprNode>(*slot);
  if (IsImaginaryName(t)) {
    CasFreeTree(t);
    *slot = CasRefOf(CasMakeI());
    return;
  }
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return;
  ReplaceSpecialNames(&t->first);
  for (ExprCell* c = CasRest(t); c; c = CasCellNext(c)) ReplaceSpecialNames(&c->arg);
  // -1 times infinity is minus infinity.
  if (t->op == kOpProduct && t->argc == 2 && CasGetArg(t, 1)->op == kOpInfinity && CasFirst(t)->op == kOpInteger) {
    ExprNode* minusOne = CasMakeMinusOne();
    const bool negative = CasTreesEqual(CasFirst(t), minusOne);
    CasFreeTree(minusOne);
    if (negative) {
      CasFreeTree(t);
      *slot = CasRefOf(CasMakeMinusInfinity());
    }
  }
}

// --- Answer ---

// The answer's text (null when missing) in a fresh buffer; *tooLong past 15360 bytes.
char* ReadAnswerText(bool* tooLong) {
  *tooLong = false;
  if (!McsCurrentImage()) return nullptr;
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(kAnswerFolder, kAnswerName, &type, nullptr, &data, &size) != kMcsOk || type != kTypeText)
    return nullptr;
  uint32_t length = 0;
  while (length < size && data[length]) ++length;
  if (length > static_cast<uint32_t>(kCasTextBufferSize)) {
    *tooLong = true;
    return nullptr;
  }
  auto* text = static_cast<char*>(CasAlloc(kCasTextBufferSize + 1));
  std::memcpy(text, data, length);
  text[length] = 0;
  return text;
}

ExprNode* LoadAnswer(bool normalise) {
  bool tooLong = false;
  char* text = ReadAnswerText(&tooLong);
  if (tooLong) return CasMakeError(kCasMemory);
  if (!text) return CasIntegerFromByte(0);
  if (normalise) CasNormalizeInput(text);
  std::vector<char> tokens(kCasTextBufferSize + 1, 0);
  int length = 0;
  const int tokenError = TextToTokens(text, tokens.data(), &length);
  CasFree(text);
  if (tokenError != 0) return CasMakeError(tokenError);
  int32_t position = 0;
  int16_t code = 0;
  ExprNode* tree = InAssist() ? CasParseTextAssist(tokens.data(), &position, &code)
                              : CasParseText(tokens.data(), &position, &code);
  if (!tree) return CasMakeError(code);
  if (CasContainsOp(tree, kOpAns)) return CasErrorFree1(tree, kCodeAnswerHoldsAns);
  tree = CasPrepareRecalled(tree);
  if (CasContainsHeavyCommand(tree)) CasSetHeavyCommand(1);
  if (!CasContainsOp(tree, kOpCall)) tree = Evaluate(tree);
  return tree ? tree : CasMakeError(kCodeNoResult);
}

// --- User functions ---

// The parameter names of a parameter text ("x,y"), as name leaves.
std::vector<ExprNode*> SplitParameters(const char* text) {
  std::vector<ExprNode*> names;
  char name[kNameMax + 1] = {};
  int used = 0;
  for (const char* p = text;; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == 0 || c == ',') {
      if (used > 0) names.push_back(CasNameNode(name));
      std::memset(name, 0, sizeof name);
      used = 0;
      if (c == 0) break;
      continue;
    }
    const int width = (c >= 0xE0 && p[1]) ? 2 : 1;
    if (used + width <= kNameMax) {
      std::memcpy(name + used, p, static_cast<size_t>(width));
      used += width;
    }
    p += width - 1;
  }
  return names;
}

// t is or holds the name leaf anywhere, call targets included.
bool ContainsName(const ExprNode* t, const ExprNode* name) {
  CasDepthGuard guard;
  if (t->op == kOpName) return CasTreesEqual(t, name);
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return false;
  if (ContainsName(CasFirst(t), name)) return true;
  for (const ExprCell* c = CasRest(t); c; c = CasCellNext(c))
    if (ContainsName(CasCellArg(c), name)) return true;
  return false;
}

bool HasOpBelowTop(const ExprNode* t, int op) {
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return false;
  if (CasContainsOp(CasFirst(t), op)) return true;
  for (const ExprCell* c = CasRest(t); c; c = CasCellNext(c))
    if (CasContainsOp(CasCellArg(c), op)) return true;
  return false;
}

ExprNode* MarkEvaluated(ExprNode* t) {
  t->flags |= kNodeEvaluated;
  return t;
}

// A program run by the interpreter with the evaluated arguments.
ExprNode* CallProgram(const char* folder, const char* name, ExprNode* args) {
  args = CasEval(args);
  if (CasIsErrorNode(args)) return args;
  const int size = CasStoredExprSize(args);
  if (size == 0) return CasErrorFree1(args, kCasMemory);
  auto* buffer = static_cast<uint8_t*>(CasAlloc(kCasTextBufferSize + 1));
  CasStoreExpr(&args, buffer, size);
  CasFreeTree(args);
  CasSetBusy();
  int outcome = kCasWrongType;
  {
    LockTableSwap emptied;
    if (CasGetInterpreterCall()) {
      Restore<int> workVar(g_cas.settings.workVar);
      g_cas.settings.workVar = 0;
      outcome = CasInterpreterCallFunction(folder, name, buffer);
    }
  }
  if (outcome != 0) CasThrow(outcome);
  ExprNode* result = CasLoadStoredExpr(buffer);
  CasFree(buffer);
  return MarkEvaluated(result);
}

ExprNode* CallFunction(const char* name, ExprNode* node, ExprNode* args, const char* parameterText,
                       const char* bodyText, const char* key, bool direct) {
  if (CasVarInUse(key)) {
    CasFreeTree(args);
    return MarkEvaluated(node);
  }
  if (InAssist()) {
    CasFreeTree(args);
    return node;
  }
  CasFreeTree(node);
  std::vector<ExprNode*> params = SplitParameters(parameterText);
  if (static_cast<int>(params.size()) != args->argc) {
    for (ExprNode* p : params) CasFreeTree(p);
    return CasErrorFree1(args, kCasArgCount);
  }
  if (!CasContainsOp(args, kOpPiecewise)) {
    args = CasEval(args);
    if (CasIsErrorNode(args)) {
      for (ExprNode* p : params) CasFreeTree(p);
      return args;
    }
  }
  direct = direct && args->argc == 1 && CasIsConstantExpr(CasFirst(args));
  NameLock keyLock(key);
  Restore<int> marker(g_cas.settings.localLevelMarker);
  const bool outermostMarker = g_cas.settings.localLevelMarker == -1;

  // The body is parsed with the arguments stored under the parameter names
  // in a local folder level of its own.
  ExprNode* body = nullptr;
  int32_t position = 0;
  int16_t parseCode = 0;
  int level = 0;
  bool differs = false;
  {
    int code = 0;
    LocalLevel local(&code);
    if (code != kMcsOk) {
      for (ExprNode* p : params) CasFreeTree(p);
      CasFreeTree(args);
      return CasMakeError(CasInterpreterMapMcsError(code));
    }
    level = local.Previous();
    if (outermostMarker) g_cas.settings.localLevelMarker = level;
    for (size_t k = 0; k < params.size(); ++k) {
      const ExprNode* arg = CasGetArg(args, static_cast<int>(k));
      if (!CasTreesEqual(arg, params[k])) differs = true;
      if (ContainsName(arg, params[k])) continue;
      char paramName[kNameMax + 1];
      LeafText(params[k], paramName);
      CasStoreValueInFolder(arg, paramName, local.Folder());
    }
    std::vector<char> text(kCasTextBufferSize + 1, 0);
    std::strncpy(text.data(), bodyText, kCasTextBufferSize);
    body = CasParseText(text.data(), &position, &parseCode);
  }
  if (!body) {
    for (ExprNode* p : params) CasFreeTree(p);
    CasFreeTree(args);
    return CasMakeError(parseCode);
  }
  if (direct) {
    for (ExprNode* p : params) CasFreeTree(p);
    CasFreeTree(args);
    g_cas.settings.localLevelMarker = -1;
    return MarkEvaluated(body);
  }
  if (!CasInAppEval()) {
    body = CasConvertTrigArgs(body);
    if (!CasGetNumericResult() && CasContainsOp(body, kOpDecimal)) body = CasDecimalsToFractions(body);
  }
  bool nestedEvaluated = false;
  {
    // Nested calls in the body are evaluated first, one level deeper.
    std::vector<ExprNode*> locked;
    struct Unlock {
      std::vector<ExprNode*>& names;
      ~Unlock() {
        for (ExprNode* n : names) CasUnlockVarName(n);
      }
    } unlock{locked};
    for (ExprNode* p : params) {
      char paramName[kNameMax + 1];
      LeafText(p, paramName);
      if (CasIsReservedName(paramName)) continue;
      CasVarLockAdd(paramName);
      locked.push_back(p);
    }
    if (CasContainsOp(body, kOpCall)) {
      Restore<int> heavy(g_cas.settings.heavyCommand);
      g_cas.settings.heavyCommand = 1;
      Restore<int> deeper(g_cas.settings.localLevelMarker);
      g_cas.settings.localLevelMarker += 1;
      ExprNode* evaluated = CasEval(CasCopyTree(body));
      if (!CasIsErrorNode(evaluated)) {
        CasFreeTree(body);
        body = evaluated;
        nestedEvaluated = true;
      } else {
        CasFreeTree(evaluated);
      }
    }
  }
  for (size_t k = 0; k < params.size(); ++k) {
    ExprNode* held = CasMakeUnaryPlain(kOpHeldValue, CasCopyTree(CasGetArg(args, static_cast<int>(k))));
    CasReplaceTree(&body, params[k], held);
    CasFreeTree(held);
  }
  for (ExprNode* p : params) CasFreeTree(p);
  CasFreeTree(args);
  CasRef root = CasRefOf(body);
  ReleaseHeld(&root);
  body = CasRebuildTree(CasPtr<ExprNode>(root));
  if (HasOpBelowTop(body, kOpLU) || HasOpBelowTop(body, kOpQR) ||
      (CasIsSymbolicBlocked() && HasOpBelowTop(body, kOpSolve)))
    return CasErrorFree1(body, kCasSyntax);
  if (CasIsErrorNode(body)) return body;
  ExprNode* self = CasNameNode(name);
  const bool selfReference = ContainsName(body, self);
  CasFreeTree(self);
  if (selfReference) return CasErrorFree1(body, kCodeSelfReference);
  if (CasContainsHeavyCommand(body)) CasSetHeavyCommand(1);
  const int marked = g_cas.settings.localLevelMarker;
  if (marked == -1 || CurrentLocalLevel() == marked) {
    if (differs || nestedEvaluated) CasClearEvaluated(body);
    body = CasEval(body);
    g_cas.settings.localLevelMarker = -1;
    return body;
  }
  return MarkEvaluated(CasCanonicalizeMinus(body));
}

}  // namespace

// --- Recall and the handlers ---

ExprNode* CasPrepareRecalled(ExprNode* tree) {
  tree = CasConvertTrigArgs(tree);
  if (CasContainsOp(tree, kOpDecimal)) tree = CasDecimalsToFractions(tree);
  CasRef root = CasRefOf(tree);
  ReleaseHeld(&root);
  ReplaceSpecialNames(&root);
  return CasPtr<ExprNode>(root);
}

ExprNode* CasEvalRecalledValue(ExprNode* value, const ExprNode* name) {
  value = CasPrepareRecalled(value);
  if (ContainsName(value, name) || CasContainsOp(value, kOpCall)) return value;
  char text[kNameMax + 1];
  LeafText(name, text);
  if (CasIsReservedName(text)) return Evaluate(value);
  NameLock lock(text);
  return Evaluate(value);
}

bool CasRecallVariableValue(ExprNode** node) {
  if (CasGetRawResult()) return false;
  ExprNode* leaf = *node;
  char text[kNameMax + 1];
  LeafText(leaf, text);
  if (CasVarInUse(text)) return false;
  if (std::strcmp(text, "ans") == 0) {
    CasFreeTree(leaf);
    *node = LoadAnswer(false);
    return true;
  }
  const bool oneLetter = text[1] == 0;
  if (oneLetter && CasMissingLetter(text[0])) return false;
  int code = 0;
  bool local = false;
  ExprNode* value = CasRecallVariableTree(text, nullptr, &code, &local);
  if (code == 1) {
    if (oneLetter) CasSetMissingLetter(text[0]);
    return false;
  }
  if (code != 0) {
    CasFreeTree(leaf);
    *node = CasMakeError(code);
    return true;
  }
  *node = CasEvalRecalledValue(value, leaf);
  CasFreeTree(leaf);
  return true;
}

ExprNode* CasEvalVariable(ExprNode* name) {
  if (!CasRecallVariableValue(&name)) name->flags |= kNodeEvaluated;
  return name;
}

int CasStoreValueInFolder(const ExprNode* value, const char* name, const char* folder) {
  ExprNode* copy = CasCopyTree(value);
  const int size = CasStoredExprSize(copy);
  if (size == 0) {
    CasFreeTree(copy);
    return kCasMemory;
  }
  auto* image = static_cast<uint8_t*>(CasAlloc(static_cast<size_t>(size)));
  CasStoreExpr(&copy, image, size);
  CasFreeTree(copy);
  const McsError e = McsWriteVariable(folder, name, kTypeExpression, static_cast<uint32_t>(size), image);
  CasFree(image);
  if (e == kMcsOk) return 0;
  if (e == kMcsErrVarLocked || e == kMcsErrVarProtected || e == kMcsErrVarNotReplaceable) return kCodeStoreRefused;
  return kCasMemory;
}

int CasStoreValueAs(ExprNode* value, const char* name) {
  char folder[kMcsNameBufferSize] = {};
  char stored[kMcsNameBufferSize] = {};
  std::strncpy(stored, name, kNameMax);
  if (McsResolveStoreFolder(folder, stored) != kMcsOk) McsGetCurrentFolder(folder);
  const int code = CasStoreValueInFolder(value, stored, folder);
  CasFreeTree(value);
  return code;
}

// --- Scopes ---

namespace {

// A scope holds its expression and its names; only a damaged stored
// expression holds less, and it is refused before either is read.
bool DamagedScope(const ExprNode* scope) {
  return scope->argc != 2 || !CasGetArg(scope, 0) || !CasGetArg(scope, 1);
}

}  // namespace

ExprNode* CasEvalOp116(ExprNode* scope) {
  if (DamagedScope(scope)) return CasFailWithError(scope, kCasInternal);
  ExprNode* expression = nullptr;
  ExprNode* names = nullptr;
  CasSplitBinary(scope, &expression, &names);
  auto lock = [&](const ExprNode* name) -> ExprNode* { return name && name->op == kOpName ? CasLockVarName(name) : nullptr; };
  ExprNode* refused = nullptr;
  if (names->op == kOpList) {
    for (int k = 0; k < names->argc && !refused; ++k) refused = lock(CasGetArg(names, k));
  } else {
    refused = lock(names);
  }
  CasFreeTree(names);
  if (refused) {
    CasFreeTree(expression);
    return refused;
  }
  return expression;
}

ExprNode* CasReleaseScopedName(ExprNode* t, ExprNode* name) {
  char text[kNameMax + 1];
  LeafText(name, text);
  const bool removed = CasVarLockRemove(text);
  if (removed && ContainsName(t, name) && !CasInAppEval() && !CasIsErrorNode(t)) {
    ExprNode* value = CasCopyTree(name);
    CasRecallVariableValue(&value);
    if (!CasTreesEqual(value, name) && !CasIsErrorNode(value)) {
      if (CasSubstitute(&t, name, value, true)) t = CasReevaluateTree(t);
    }
    CasFreeTree(value);
  }
  CasFreeTree(name);
  return t;
}

ExprNode* CasEvalOp117(ExprNode* scope) {
  if (CasPropagateArgError(&scope)) return scope;
  if (DamagedScope(scope)) return CasFailWithError(scope, kCasInternal);
  ExprNode* expression = nullptr;
  ExprNode* names = nullptr;
  CasSplitBinary(scope, &expression, &names);
  if (names->op == kOpList) {
    for (int k = names->argc - 1; k >= 0; --k) {
      const ExprNode* name = CasGetArg(names, k);
      if (name && name->op == kOpName) expression = CasReleaseScopedName(expression, CasCopyTree(name));
    }
  } else if (names->op == kOpName) {
    expression = CasReleaseScopedName(expression, CasCopyTree(names));
  }
  CasFreeTree(names);
  return expression;
}

// --- Answer ---

ExprNode* CasLoadAnswer() { return LoadAnswer(true); }

ExprNode* CasEvalAns(ExprNode* ans) {
  CasFreeTree(ans);
  return CasLoadAnswer();
}

int CasStoreAnswerText(const char* text) {
  McsDeleteVariable(kAnswerFolder, kAnswerName);
  const uint32_t length = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
  const uint32_t size = length / 4 * 4 + 4;
  std::vector<uint8_t> data(size, 0);
  if (length) std::memcpy(data.data(), text, length);
  return McsWriteVariable(kAnswerFolder, kAnswerName, kTypeText, size, data.data());
}

void CasAnswerText(char* out, int capacity) {
  if (capacity <= 0) return;
  out[0] = 0;
  if (!McsCurrentImage()) return;  // no main memory: no answer
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(kAnswerFolder, kAnswerName, nullptr, nullptr, &data, &size) != kMcsOk || !data) return;
  const uint32_t n = std::min<uint32_t>(size, static_cast<uint32_t>(capacity - 1));
  uint32_t k = 0;
  while (k < n && data[k]) ++k;
  std::memcpy(out, data, k);
  out[k] = 0;
}

// --- User functions and programs ---

int CasSplitCallName(const ExprNode* target, char* key, char* folder, char* name) {
  folder[0] = 0;
  name[0] = 0;
  key[0] = 0;
  if (target->op == kOpText) {
    const ExprNode* leaf = target->argc > 0 ? CasFirst(target) : nullptr;
    const char* text = leaf && leaf->first ? CasLeafText(leaf) : "";
    const char* slash = std::strchr(text, '\\');
    const char* member = slash ? slash + 1 : text;
    const size_t folderLength = slash ? static_cast<size_t>(slash - text) : 0;
    if (folderLength > kNameMax || std::strlen(member) > kNameMax) return kCasSyntax;
    std::memcpy(folder, text, folderLength);
    folder[folderLength] = 0;
    std::strcpy(name, member);
  } else if (target->op == kOpName) {
    LeafText(target, name);
  } else if (target->op >= kOpDerivMark1 && target->op <= kOpDerivMark3 && target->argc > 0 &&
             CasFirst(target)->op == kOpName) {
    LeafText(CasFirst(target), name);
  } else {
    return kCasWrongType;
  }
  if (folder[0]) {
    std::strcpy(key, folder);
    std::strcat(key, "$");
  }
  std::strcat(key, name);
  return 0;
}

ExprNode* CasCallUserFunction(const char* folder, const char* name, ExprNode* node, ExprNode* args, const char* key,
                              bool direct) {
  if (!McsCurrentImage()) {
    CasFreeTree(args);
    return MarkEvaluated(node);
  }
  char fetchFolder[kMcsNameBufferSize] = {};
  char fetchName[kMcsNameBufferSize] = {};
  std::strncpy(fetchFolder, folder, kNameMax);
  std::strncpy(fetchName, name, kNameMax);
  if (!fetchFolder[0]) McsResolveFetchFolder(fetchFolder, fetchName);
  uint8_t type = 0;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (McsFindVariable(fetchFolder, fetchName, &type, nullptr, &data, &size) != kMcsOk) {
    CasFreeTree(args);
    return MarkEvaluated(node);
  }
  const char* text = nullptr;
  const char* end = nullptr;
  int kind = 0;
  if (PrgGetText(data, size, type, &text, &end, &kind) != 0) {
    CasFreeTree(args);
    return CasErrorFree1(node, kCodeNotFunction);
  }
  if (kind == kPrgTextEditorOnly) {
    UiStartProgramWindow(fetchFolder, fetchName);
    CasFreeTree(args);
    return CasErrorFree1(node, kCasDone);
  }
  if (kind != kPrgTextFunction) {
    CasFreeTree(node);
    return CallProgram(fetchFolder, fetchName, args);
  }
  // The texts live in the store, which the call writes to: copy them first.
  // The parameter text ends at end; the body runs to its terminator or the
  // end of the variable's data.
  const char* dataEnd = reinterpret_cast<const char*>(data) + size;
  std::vector<char> parameters(text, end);
  std::vector<char> body(end, end + strnlen(end, static_cast<size_t>(dataEnd - end)));
  body.push_back(0);
  return CallFunction(name, node, args, parameters.data(), body.data(), key, direct);
}

ExprNode* CasEvalUserCall(ExprNode* call) {
  const bool appEval = CasInAppEval();
  CasCheckBreak();
  if (call->argc != 2) return CasFailWithError(call, kCasWrongType);
  const ExprNode* target = CasFirst(call);
  if (target->op != kOpName && target->op != kOpText && !(target->op >= kOpDerivMark1 && target->op <= kOpDerivMark3))
    return CasFailWithError(call, kCasWrongType);
  char key[kKeyMax + 2];
  char folder[kNameMax + 1];
  char name[kNameMax + 1];
  if (const int code = CasSplitCallName(target, key, folder, name)) return CasFailWithError(call, code);
  ExprNode* args = CasEval(CasCopyTree(CasGetArg(call, 1)));
  if (CasIsErrorNode(args)) {
    CasFreeTree(call);
    return args;
  }
  if (!appEval || !CasAnyNode(args, [](const ExprNode* n) { return n->op == kOpName; }))
    return CasCallUserFunction(folder, name, call, args, key, false);
  ExprNode* result = CasCallUserFunction(folder, name, CasCopyTree(call), args, key, true);
  if (CasContainsOp(result, kOpWith)) {
    CasFreeTree(result);
    return MarkEvaluated(call);
  }
  CasFreeTree(call);
  return result;
}

// --- Element ---

namespace {

// The operand of a binary and/or/xor chain at a 1-based index, counted
// through the nested nodes of the same kind; null past the end.
const ExprNode* LogicOperand(const ExprNode* t, int index, int* count) {
  std::vector<const ExprNode*> pending{t};
  while (!pending.empty()) {
    const ExprNode* n = pending.back();
    pending.pop_back();
    if (n->op >= kOpAnd && n->op <= kOpLogicLast && n->op != kOpNot && n->argc == 2) {
      if (pending.size() > 32766) CasThrow(kCasMemory);
      pending.push_back(CasGetArg(n, 1));
      pending.push_back(CasFirst(n));
      continue;
    }
    if (++*count == index) return n;
  }
  return nullptr;
}

bool IsLogic(const ExprNode* t) { return t->op == kOpAnd || t->op == kOpOr || t->op == kOpXor; }

// An index leaf's value; past three bytes it is out of every range.
int32_t IndexValue(const ExprNode* leaf) {
  if (leaf->argc > 3) return CasIsNegativeNumber(leaf) ? -1 : INT32_MAX;
  return BigIntToInt(CasLeafBigInt(leaf));
}

}  // namespace

ExprNode* CasElement(ExprNode* node, bool allowZero) {
  const int n = node->argc;
  if (n < 2 || n > 4) return CasFailWithError(node, kCasArgCount);
  for (int k = 1; k < n && k < 3; ++k) CasArgIsInteger(node, k);
  // The source: a variable's value, a literal, the answer, or a logic node.
  ExprNode* source = CasFirst(node);
  bool literal = true;
  ExprNode* value = nullptr;
  if (source->op == kOpName) {
    CasUnlockVarName(source);
    value = CasEvalVariable(CasCopyTree(source));
    literal = false;
  } else if (source->op == kOpList || source->op == kOpMatrix || IsLogic(source)) {
    value = CasCopyTree(source);
  } else if (source->op == kOpAns) {
    value = CasLoadAnswer();
  } else {
    return CasFailWithError(node, kCasWrongType);
  }
  auto fail = [&](int code) {
    CasFreeTree(value);
    return CasFailWithError(node, code);
  };
  const ExprNode* rowIndex = CasGetArg(node, 1);
  const ExprNode* columnIndex = n >= 3 ? CasGetArg(node, 2) : nullptr;
  if (n == 2) {
    if (value->op == kOpMatrix) return fail(kCasArgCount);
    if (value->op != kOpList && !IsLogic(value)) return fail(kCasWrongType);
    if (rowIndex->op == kOpList || rowIndex->op == kOpMatrix) return fail(kCasWrongType);
  } else if (n == 3) {
    if (value->op == kOpList || IsLogic(value)) return fail(kCasArgCount);
    if (value->op != kOpMatrix) return fail(kCasWrongType);
  }
  if (columnIndex && (rowIndex->op == kOpList || rowIndex->op == kOpMatrix || columnIndex->op == kOpList ||
                      columnIndex->op == kOpMatrix))
    return fail(kCasWrongType);
  if (rowIndex->op != kOpInteger || (columnIndex && columnIndex->op != kOpInteger)) {
    if (CasInSumContext()) {
      CasFreeTree(value);
      return node;
    }
    return fail(kCasDomain);
  }
  const int32_t row = IndexValue(rowIndex);
  const int32_t column = columnIndex ? IndexValue(columnIndex) : 0;
  if (columnIndex && column == 0 && !allowZero) return fail(kCasDomain);
  if (row < 1 || column < 0) return fail(kCasDomain);
  const bool write = n == 4;
  if (column > 0) {
    if (value->op != kOpMatrix) return fail(kCasWrongType);
    if (row > value->argc || CasFirst(value)->op != kOpMatrix || column > CasFirst(value)->argc)
      return fail(kCasDomain);
    if (!write) {
      ExprNode* element = CasMatrixElement(value, row, column);
      CasFreeTree(value);
      CasFreeTree(node);
      return element;
    }
    if (literal) return fail(kCasWrongType);
    value = CasSetMatrixElement(value, CasCopyTree(CasGetArg(node, 3)), row, column);
    CasFreeTree(node);
    return value;
  }
  if (IsLogic(value) && !write) {
    int count = 0;
    const ExprNode* operand = LogicOperand(value, row, &count);
    if (!operand) return fail(kCasDomain);
    ExprNode* copy = CasCopyTree(operand);
    CasFreeTree(value);
    CasFreeTree(node);
    return copy;
  }
  if (value->op != kOpList) return fail(kCasWrongType);
  if (row > (write ? value->argc + 1 : value->argc)) return fail(kCasDomain);
  if (!write) {
    ExprNode* copy = CasCopyTree(CasGetArg(value, row - 1));
    CasFreeTree(value);
    CasFreeTree(node);
    return copy;
  }
  if (literal) return fail(kCasWrongType);
  ExprNode* newValue = CasCopyTree(CasGetArg(node, 3));
  if (row == value->argc + 1) {
    CasAppendArg(value, newValue);
  } else {
    CasFreeTree(CasGetArg(value, row - 1));
    CasSetArgAt(value, row - 1, newValue);
  }
  CasUpdateNumericFlag(value);
  CasFreeTree(node);
  return value;
}

ExprNode* CasEvalElement(ExprNode* node) { return CasElement(node, false); }
