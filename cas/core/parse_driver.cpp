// The driver is an operator-precedence parser over two explicit stacks, one of
// operands and one of pending operators and open brackets, so that nesting
// depth costs heap entries, never machine stack. Levels, loosest first:
// "," < store < with < or, xor < and < "=" (right) < relations < infix + - ±
// < * / < prefix - + ± < "^" (right) < postfix operators and primes.
#include "cas/core/parse_driver.h"

#include <cstring>

#include "cas/calculus/integration/parse_hooks.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_text.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/input_normalize.h"
#include "cas/core/parse_builders.h"
#include "cas/core/parse_reader.h"

namespace {

constexpr int kStartCapacity = 150;

int stackCapacity = kStartCapacity;
bool rSolveParsed = false;
ExprNode* parseResult = nullptr;

// What an entry of the operator stack is.
enum class Entry : uint8_t {
  kInfix,
  kPrefix,
  kParen,          // "(" E ")"
  kList,           // "{" A "}"
  kMatrix,         // "[" A "]"
  kNameCall,       // name "(" A ")"
  kTokenCall,      // function token "(" A ")"
  kFolderCall,     // folder "\" name "(" A ")"
  kDerivCall,      // E "'" "(" A ")"
  kElement,        // name "[" A "]"
  kFolderElement,  // folder "\" name "[" A "]"
};

struct OpEntry {
  Entry kind;
  uint8_t level;
  uint16_t token;     // the operator's token
  int operands;       // operand stack height when a bracket opened
  // Engine references, not pointers: the heap gives 4-byte alignment.
  CasRef args;      // arguments collected by a bracket (op 86), or 0
  CasRef lastCell;  // the list's last cell, so appending stays linear
  CasRef extra;     // a derivative call's derivative node
  CasRef name;      // a call's or element's name text, 0 when none
  CasRef folder;    // its folder text, 0 when none
};

const char* TextOf(CasRef text) { return text ? CasPtr<char>(text) : ""; }

bool IsBracket(Entry kind) { return kind != Entry::kInfix && kind != Entry::kPrefix; }

int CloserOf(Entry kind) {
  switch (kind) {
    case Entry::kList:
      return '}';
    case Entry::kMatrix:
    case Entry::kElement:
    case Entry::kFolderElement:
      return ']';
    default:
      return ')';
  }
}

// Brackets that may close with nothing inside.
bool AllowsEmpty(Entry kind) {
  return kind == Entry::kList || kind == Entry::kNameCall || kind == Entry::kTokenCall ||
         kind == Entry::kFolderCall;
}

// Binding level of an infix token, 0 when the token is none.
int InfixLevel(int token) {
  switch (token) {
    case kTokStore:
      return 2;
    case kTokWith:
      return 3;
    case kTokOr:
    case kTokXor:
      return 4;
    case kTokAnd:
      return 5;
    case '=':
      return 6;
    case '<':
    case '>':
    case kTokLe:
    case kTokGe:
    case kTokNe:
      return 7;
    case '+':
    case '-':
    case kTokPm:
      return 8;
    case '*':
    case '/':
      return 9;
    case '^':
      return 11;
    default:
      return 0;
  }
}
constexpr int kPrefixLevel = 10;

bool IsRightAssociative(int token) { return token == '=' || token == '^'; }

int PostfixOp(int token) {
  switch (token) {
    case kTokFact:
      return kOpFactorial;
    case kTokPct:
      return 198;
    case kTokDeg:
      return 184;
    case kTokRad:
      return 185;
    case kTokPost:
      return 246;
    default:
      return 0;
  }
}

constexpr int kOpPlusMinus = 247;

ExprNode* BuildInfix(int token, ExprNode* a, ExprNode* b) {
  switch (token) {
    case '+':
      return CasMakeFlat(a, b, kOpSum);
    case '*':
      return CasMakeFlat(a, b, kOpProduct);
    case '-':
      return CasParseSubtract(a, b);
    case '/':
      return CasParseDivide(a, b);
    case '^':
      return CasMakeBinary(kOpPower, a, b);
    case kTokPm:
      return CasMakeBinary(kOpPlusMinus, a, b);
    case '=':
      return CasParseEquation(a, b);
    case '<':
      return CasParseRelation(a, b, kOpLess);
    case '>':
      return CasParseRelation(a, b, kOpGreater);
    case kTokLe:
      return CasParseRelation(a, b, kOpLessEqual);
    case kTokGe:
      return CasParseRelation(a, b, kOpGreaterEqual);
    case kTokNe:
      return CasParseRelation(a, b, kOpNotEqual);
    case kTokAnd:
      return CasMakeBinary(kOpAnd, a, b);
    case kTokOr:
      return CasMakeBinary(kOpOr, a, b);
    case kTokXor:
      return CasMakeBinary(kOpXor, a, b);
    case kTokWith:
      return CasParseWith(a, b);
    default:  // kTokStore
      return CasParseStore(a, b);
  }
}

ExprNode* BuildPrefix(int token, ExprNode* x) {
  if (token == '-') return CasParseNegate(x);
  if (token == kTokPm) return CasMakeUnary(kOpPlusMinus, x);
  return x;  // prefix "+"
}

// A stack on the engine heap whose capacity is the shared, persistent one.
template <class T>
class ParseStack {
 public:
  ParseStack() : items_(static_cast<T*>(CasHeapAlloc(sizeof(T) * static_cast<size_t>(stackCapacity)))) {
    if (!items_) CasThrow(kCasMemory);
    capacity_ = stackCapacity;
  }
  ~ParseStack() { CasHeapFree(items_); }
  ParseStack(const ParseStack&) = delete;
  ParseStack& operator=(const ParseStack&) = delete;

  void Push(const T& item) {
    if (size_ == capacity_) Grow();
    items_[size_++] = item;
  }
  T Pop() { return items_[--size_]; }
  T& Top() { return items_[size_ - 1]; }
  int Size() const { return size_; }
  bool Empty() const { return size_ == 0; }

 private:
  void Grow() {
    if (capacity_ > (1 << 24)) CasThrow(kCasMemory);
    const int grown = capacity_ * 2;
    T* items = static_cast<T*>(CasHeapRealloc(items_, sizeof(T) * static_cast<size_t>(grown)));
    if (!items) CasThrow(kCasMemory);
    items_ = items;
    capacity_ = grown;
    if (grown > stackCapacity) stackCapacity = grown;
  }

  T* items_;
  int capacity_ = 0;
  int size_ = 0;
};

class Driver {
 public:
  int Run();

 private:
  // The lookahead token, read when first needed.
  int Look() {
    if (!haveLook_) {
      look_ = CasLex(&lookValue_);
      if (look_ < 0) look_ = 0;
      haveLook_ = true;
    }
    return look_;
  }
  void Take() {
    haveLook_ = false;
    tokenTaken_ = true;
  }

  // Records the syntax error. A text with no token before its end (empty or
  // spaces only) fails at position 0.
  bool Fail() {
    if (!tokenTaken_ && look_ == ';')
      CasParseErrorAt(0);
    else
      CasParseErrorHook();
    return false;
  }

  bool Operand();
  bool Operator();
  void PushOperand(ExprNode* t);
  bool NameOperand();
  bool IndirectOperand();
  void Open(Entry kind, const char* name = nullptr, const char* folder = nullptr, ExprNode* extra = nullptr);
  // Reduces pending operators that bind at least as tightly as level.
  void ReduceAbove(int level, bool rightAssociative);
  void ReduceOne();
  bool Separator();
  bool Close(int closer);
  ExprNode* Finish(OpEntry& bracket, ExprNode* args);

  // Operands as engine references (the heap gives 4-byte alignment).
  ParseStack<CasRef> operands_;
  void Push(ExprNode* t) { operands_.Push(CasRefOf(t)); }
  ExprNode* PopOperand() { return CasPtr<ExprNode>(operands_.Pop()); }
  ParseStack<OpEntry> ops_;
  int look_ = 0;
  bool haveLook_ = false;
  CasTokenValue lookValue_;
  bool accepted_ = false;
  bool operandDue_ = true;
  bool tokenTaken_ = false;  // an operand (or an empty bracket's closer) comes next
};

void Driver::Open(Entry kind, const char* name, const char* folder, ExprNode* extra) {
  OpEntry entry{};
  entry.kind = kind;
  entry.operands = operands_.Size();
  entry.extra = CasRefOf(extra);
  if (name) entry.name = CasRefOf(CasStrDup(name));
  if (folder) entry.folder = CasRefOf(CasStrDup(folder));
  ops_.Push(entry);
  operandDue_ = true;
}

void Driver::PushOperand(ExprNode* t) {
  Push(t);
  operandDue_ = false;
}

void Driver::ReduceOne() {
  OpEntry op = ops_.Pop();
  if (op.kind == Entry::kPrefix) {
    ExprNode* x = PopOperand();
    Push(BuildPrefix(op.token, x));
    return;
  }
  ExprNode* b = PopOperand();
  ExprNode* a = PopOperand();
  Push(BuildInfix(op.token, a, b));
}

void Driver::ReduceAbove(int level, bool rightAssociative) {
  while (!ops_.Empty() && !IsBracket(ops_.Top().kind)) {
    const int top = ops_.Top().level;
    if (top > level || (top == level && !rightAssociative)) {
      ReduceOne();
    } else {
      break;
    }
  }
}

// Moves the operand on top into the innermost bracket's argument list.
bool Driver::Separator() {
  ReduceAbove(0, false);
  if (ops_.Empty() || ops_.Top().kind == Entry::kParen) return false;
  OpEntry& bracket = ops_.Top();
  ExprNode* arg = PopOperand();
  if (!bracket.args) {
    bracket.args = CasRefOf(CasMakeUnaryPlain(kOpArgList, arg));
    bracket.lastCell = 0;
    return true;
  }
  ExprNode* args = CasPtr<ExprNode>(bracket.args);
  ExprCell* last = CasPtr<ExprCell>(bracket.lastCell);
  CasInsertArgAfter(args, last, arg);
  bracket.lastCell = CasRefOf(last ? CasCellNext(last) : CasRest(args));
  return true;
}

ExprNode* Driver::Finish(OpEntry& bracket, ExprNode* args) {
  switch (bracket.kind) {
    case Entry::kParen:
      return args;  // the one expression itself
    case Entry::kList:
      if (!args) return CasNewNode(kOpList, 0);
      args->op = kOpList;
      CasUpdateNumericFlag(args);
      return args;
    case Entry::kMatrix:
      return CasParseMatrix(args);
    case Entry::kNameCall:
      return CasParseNameCall(TextOf(bracket.name), args);
    case Entry::kTokenCall:
      return CasParseTokenCall(TextOf(bracket.name), args);
    case Entry::kFolderCall:
      return CasParseFolderCall(TextOf(bracket.folder), TextOf(bracket.name), args);
    case Entry::kDerivCall:
      return CasParseDerivCall(CasPtr<ExprNode>(bracket.extra), args);
    case Entry::kElement:
      return CasParseElement(TextOf(bracket.name), args);
    case Entry::kFolderElement:
      return CasParseFolderElement(TextOf(bracket.folder), TextOf(bracket.name), args);
    default:
      return args;
  }
}

bool Driver::Close(int closer) {
  ReduceAbove(0, false);
  if (ops_.Empty()) return false;
  OpEntry& bracket = ops_.Top();
  if (closer != kTokClose && closer != CloserOf(bracket.kind)) return false;
  const bool empty = operands_.Size() == bracket.operands && !bracket.args;
  if (empty && !AllowsEmpty(bracket.kind)) return false;
  ExprNode* args = nullptr;
  if (!empty) {
    if (bracket.kind == Entry::kParen) {
      args = PopOperand();
    } else {
      Separator();
      args = CasPtr<ExprNode>(bracket.args);
    }
  }
  OpEntry done = ops_.Pop();
  PushOperand(Finish(done, args));
  CasFree(CasPtr<char>(done.name));
  CasFree(CasPtr<char>(done.folder));
  return true;
}

// name, name(…), name[…], folder\name, folder\name(…), folder\name[…].
bool Driver::NameOperand() {
  char name[kCasTokenTextMax + 1];
  std::memcpy(name, lookValue_.text, sizeof name);
  Take();
  if (Look() == '(') {
    Take();
    Open(Entry::kNameCall, name);
    return true;
  }
  if (Look() == '[') {
    Take();
    Open(Entry::kElement, name);
    return true;
  }
  if (Look() != '\\') {
    PushOperand(CasParseName(name));
    return true;
  }
  Take();
  if (Look() != kTokName) return false;
  char member[kCasTokenTextMax + 1];
  std::memcpy(member, lookValue_.text, sizeof member);
  Take();
  if (Look() == '(') {
    Take();
    Open(Entry::kFolderCall, member, name);
  } else if (Look() == '[') {
    Take();
    Open(Entry::kFolderElement, member, name);
  } else {
    PushOperand(CasParseFolderVar(name, member));
  }
  return true;
}

// "#" name or "#" folder "\" name.
bool Driver::IndirectOperand() {
  Take();
  if (Look() != kTokName) return false;
  char first[kCasTokenTextMax + 1];
  std::memcpy(first, lookValue_.text, sizeof first);
  Take();
  if (Look() != '\\') {
    PushOperand(CasParseIndirect(nullptr, first));
    return true;
  }
  Take();
  if (Look() != kTokName) return false;
  char second[kCasTokenTextMax + 1];
  std::memcpy(second, lookValue_.text, sizeof second);
  Take();
  PushOperand(CasParseIndirect(first, second));
  return true;
}

// Where an operand is due. Returns false on a syntax error.
bool Driver::Operand() {
  const int token = Look();
  switch (token) {
    case kTokInteger:
    case kTokDecimal:
    case kTokString:
    case kTokConst:
      PushOperand(lookValue_.node);
      Take();
      return true;
    case kTokName:
      return NameOperand();
    case '#':
      return IndirectOperand();
    case kTokFunc: {
      char text[kCasTokenTextMax + 1];
      std::memcpy(text, lookValue_.text, sizeof text);
      Take();
      if (Look() == '(') {
        Take();
        Open(Entry::kTokenCall, text);
      } else {
        PushOperand(CasParseConstToken(text));
      }
      return true;
    }
    case '(':
      Take();
      Open(Entry::kParen);
      return true;
    case '{':
      Take();
      Open(Entry::kList);
      return true;
    case '[':
      Take();
      Open(Entry::kMatrix);
      return true;
    case '-':
    case '+':
    case kTokPm: {
      Take();
      OpEntry entry{};
      entry.kind = Entry::kPrefix;
      entry.level = kPrefixLevel;
      entry.token = static_cast<uint16_t>(token);
      ops_.Push(entry);
      return true;  // an operand stays due
    }
    case ')':
    case ']':
    case '}':
    case kTokClose:
      // Only an empty bracket closes where an operand is due.
      if (ops_.Empty() || !IsBracket(ops_.Top().kind)) return false;
      if (operands_.Size() != ops_.Top().operands || ops_.Top().args) return false;
      Take();
      return Close(token);
    case 0:
      // The end of input: accepted only between statements.
      if (!ops_.Empty() || !operands_.Empty()) return false;
      accepted_ = true;
      return true;
    default:
      return false;
  }
}

// An infix operator where an operator is due; false when token is none.
bool Driver::Operator() {
  const int token = Look();
  if (const int level = InfixLevel(token)) {
    Take();
    ReduceAbove(level, IsRightAssociative(token));
    OpEntry entry{};
    entry.kind = Entry::kInfix;
    entry.level = static_cast<uint8_t>(level);
    entry.token = static_cast<uint16_t>(token);
    ops_.Push(entry);
    operandDue_ = true;
    return true;
  }
  return false;
}

int Driver::Run() {
  for (;;) {
    if (operandDue_) {
      if (!Operand()) return Fail() ? 0 : 1;
      if (accepted_) return 0;
      continue;
    }
    const int token = Look();
    if (Operator()) continue;
    if (const int op = PostfixOp(token)) {
      Take();
      Push(CasMakeUnary(op, PopOperand()));
    } else if (token == kTokPrime) {
      int primes = 0;
      while (Look() == kTokPrime && primes < 3) {
        Take();
        ++primes;
      }
      ExprNode* derivative = CasParseDerivative(PopOperand(), primes);
      if (Look() == '(') {
        Take();
        Open(Entry::kDerivCall, nullptr, nullptr, derivative);
      } else {
        Push(derivative);
      }
    } else if (token == ',') {
      Take();
      if (!Separator()) return Fail() ? 0 : 1;
      operandDue_ = true;
    } else if (token == ')' || token == ']' || token == '}' || token == kTokClose) {
      Take();
      if (!Close(token)) return Fail() ? 0 : 1;
    } else if (token == ';') {
      Take();
      ReduceAbove(0, false);
      if (!ops_.Empty()) return Fail() ? 0 : 1;
      CasParseSetResult(PopOperand());
      operandDue_ = true;
    } else {
      return Fail() ? 0 : 1;
    }
  }
}

// Wraps the single-row matrix literals of the tree in *slot, its own
// included. A matrix literal holds no matrix below its rows, so the walk stops
// at the first one on each path.
void WrapRows(CasRef* slot) {
  CasDepthGuard guard;
  ExprNode* t = CasPtr<ExprNode>(*slot);
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return;
  if (t->op == kOpMatrix) {
    if (CasFirst(t)->op != kOpMatrix) *slot = CasRefOf(CasMakeUnary(kOpMatrix, t));
    return;
  }
  WrapRows(&t->first);
  for (ExprCell* cell = CasRest(t); cell; cell = CasCellNext(cell)) WrapRows(&cell->arg);
}

}  // namespace

int CasParserRun() {
  Driver driver;
  return driver.Run();
}

void CasParseSetResult(ExprNode* tree) { parseResult = tree; }

ExprNode* CasWrapRowMatrices(ExprNode* t) {
  if (!t) return t;
  CasRef root = CasRefOf(t);
  WrapRows(&root);
  return CasPtr<ExprNode>(root);
}

int CasParseStackCapacity() { return stackCapacity; }
void CasResetParseStackCapacity() { stackCapacity = kStartCapacity; }

bool CasRSolveParsed() { return rSolveParsed; }
void CasSetRSolveParsed(bool on) { rSolveParsed = on; }

ExprNode* CasParse(char* text, int32_t* errorPos, int16_t* errorCode) {
  if (text) {
    CasEscapeQuotes(text);
    CasReplaceSignChars(text);
  }
  CasParseBeginText(text);
  rSolveParsed = false;
  parseResult = nullptr;
  const int failed = CasParserRun();
  ExprNode* tree = parseResult;
  parseResult = nullptr;
  const int code = CasParseErrorCode();
  if (failed || code != 0 || !tree) {
    if (errorPos) *errorPos = CasParseErrorPosition();
    if (errorCode) *errorCode = static_cast<int16_t>(code != 0 ? code : kCasSyntax);
    return nullptr;
  }
  if (errorPos) *errorPos = 0;
  if (errorCode) *errorCode = 0;
  return CasWrapRowMatrices(tree);
}
