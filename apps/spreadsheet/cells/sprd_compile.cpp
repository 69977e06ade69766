// Formula compilation, reference resolution, the compiled tree's flags and exponent notation.
#include "apps/spreadsheet/cells/sprd_compile.h"

#include <algorithm>
#include <cstring>

#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "cas/applayer/heap_services.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_ops.h"
#include "cas/core/cas_settings.h"
#include "cas/core/depth_guard.h"
#include "cas/core/expr_node.h"
#include "cas/core/parse_text.h"
#include "cas/core/text_out.h"
#include "numtext/decimal.h"
#include "ui/field_services.h"

namespace {

// These numbers serve twice: they index kCasOpTable to get the command names that
// CallsRefusedCommand looks for in text, and IsRefusedCommand compares them with the ops of a
// compiled tree. They must therefore stay equal to the engine's op numbers.
constexpr int kOpLu = 162;
constexpr int kOpQr = 163;
constexpr int kOpStrToExp = 210;
constexpr int kMaxPastedNumber = 100;
// Bounds the recursion of NumericRule and NumericTree. A tree nested deeper than this counts as
// not numeric, so SprdSetCellFlags gives it the formula flag.
constexpr int kNumericDepth = 4096;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The parser's own rule for the characters of command text: a byte from 0xE0 up starts a
// two-byte character; inside a string a backslash also takes the byte after it. The
// rewriting follows it, so that it sees strings exactly where the parser will.
bool IsLead(unsigned char c) { return c >= 0xE0; }

// Blanks count as reference characters, so a run may hold them before or inside a corner. The one
// two-byte character allowed is the absolute-reference character.
bool IsRefChar(const char* p, size_t len) {
  const auto c = static_cast<unsigned char>(*p);
  if (len == 2) return c == 0xED && static_cast<unsigned char>(p[1]) == 0xEB;
  return c == ' ' || c == '$' || IsDigit(c) || IsLetter(c);
}

// --- Range rewriting ---

class Rewriter {
 public:
  // Keeps the caller's pointer without copying the text, so the text must outlive Run.
  Rewriter(const char* in, std::vector<int>* origin) : in_(in), n_(std::strlen(in)), origin_(origin) {}

  // Copies the text in one pass and looks back when it meets a ":". In SUM(A1:B2) the "(" moves
  // runStart to 4, so the ":" at 6 finds the run "A1" before it and TryRange can replace those two
  // bytes, already copied, with the call.
  std::string Run() {
    size_t i = 0;
    size_t runStart = 0;  // where the current run of reference characters starts
    bool inString = false;
    while (i < n_) {
      const auto c = static_cast<unsigned char>(in_[i]);
      if (inString) {
        size_t len = 1;
        // An escaped quote is taken together with its backslash, so it does not end the string. A
        // backslash or lead byte that is the last byte of the text is taken alone.
        if ((c == '\\' || IsLead(c)) && i + 1 < n_) len = 2;
        if (c == '"') inString = false;
        Emit(i, len, true);
        i += len;
        runStart = i;
        continue;
      }
      if (c == '"') {
        inString = true;
        Emit(i, 1, true);
        runStart = ++i;
        continue;
      }
      if (c == ':') {
        // After a range the run restarts behind the second corner, so in A1:B2:C3 the B2 is not
        // offered again as the first corner of another range. A ":" that belongs to no range is
        // copied as typed.
        if (size_t next = 0; TryRange(runStart, i, &next)) {
          i = runStart = next;
          continue;
        }
        Emit(i, 1, true);
        runStart = ++i;
        continue;
      }
      const size_t len = IsLead(c) && i + 1 < n_ ? 2 : 1;
      // The second byte of a two-byte character can have the value of an ASCII letter or digit.
      // Marking it as not single keeps TryRange from putting a "*" after it.
      Emit(i, len, len == 1);
      const bool refChar = IsRefChar(in_ + i, len);
      i += len;
      if (!refChar) runStart = i;
    }
    // This extra entry lets a parser position just past the last byte be mapped to the end of the
    // typed text.
    if (origin_) origin_->push_back(static_cast<int>(n_));
    return out_;
  }

 private:
  void Emit(size_t at, size_t len, bool single) {
    for (size_t k = 0; k < len; ++k) {
      out_.push_back(in_[at + k]);
      single_.push_back(single);
      if (origin_) origin_->push_back(static_cast<int>(at + k));
    }
  }

  // Every inserted byte maps to the same typed offset, so an error anywhere inside a generated
  // call is reported at the start of the reference that was typed.
  void EmitText(const std::string& text, size_t at) {
    for (char ch : text) {
      out_.push_back(ch);
      single_.push_back(true);
      if (origin_) origin_->push_back(static_cast<int>(at));
    }
  }

  // A range whose ":" is at colon: replaces what was written of its first corner and
  // returns in *next where the text goes on after its second corner.
  bool TryRange(size_t runStart, size_t colon, size_t* next) {
    // The run may begin with characters that are not part of the corner, so the reference is
    // searched for inside it. Output is changed only after both corners have been read, which lets
    // each early return leave the copied text intact.
    const size_t s = static_cast<size_t>(FindRefStart(in_ + runStart, in_ + colon) - in_);
    if (s >= colon) return false;
    SprdCellRef a;
    SprdCellRef b;
    const char* stop = nullptr;
    // The first corner has to end exactly at the colon under examination. The second may be
    // followed by other text, and *next tells Run where that text begins.
    if (ParseRefText(in_ + s, &stop, &a) != kSprdParseRange || stop != in_ + colon) return false;
    if (ParseRefText(in_ + colon + 1, &stop, &b) == kSprdParseNone) return false;
    // The first corner was copied byte for byte since s: take it back.
    const size_t keep = out_.size() - (colon - s);
    // Counting typed bytes is enough here because nothing is inserted after runStart: an inserted
    // range moves runStart behind itself. The flags and origins are cut to the same length so that
    // the three sequences stay parallel.
    out_.resize(keep);
    single_.resize(keep);
    if (origin_) origin_->resize(keep);
    // Without the "*", a letter right before the generated "(" would turn the text into a call of
    // that name instead of a product.
    if (!out_.empty() && single_.back() &&
        (IsLetter(static_cast<unsigned char>(out_.back())) || IsDigit(static_cast<unsigned char>(out_.back()))))
      EmitText("*", s);
    // The column comes before the row, the order in which ValidCellCall reads the arguments.
    EmitText("(range(cell(" + std::to_string(a.column) + "," + std::to_string(a.row) + "),cell(" +
                 std::to_string(b.column) + "," + std::to_string(b.row) + ")))",
             s);
    *next = static_cast<size_t>(stop - in_);
    return true;
  }

  const char* in_;
  size_t n_;
  std::vector<int>* origin_;
  std::string out_;
  // One entry for each byte of out_, true when that byte is a character of its own.
  std::vector<bool> single_;
};

bool IsNameByte(unsigned char c) { return IsLetter(c) || IsDigit(c) || c == '_' || c == '.'; }
bool IsNameLeadByte(unsigned char c) { return c == 0xE4 || c == 0xEC || c == 0xED || c == 0xEE; }

// Names keep at most eight bytes, and the absolute-reference character takes two: a whole
// reference with both signs, two letters and three digits ($AA$100) would not fit and be
// refused as a syntax error. Such a reference, standing alone as a token, is written as
// the call of cell that compiles to the same leaf. Returns the length taken at i, or 0.
size_t WideReference(const std::string& text, size_t i, std::string* call) {
  // A reference that continues an earlier name or number is not a token of its own. This also lets
  // ExchangeDollars try at every letter, since an attempt in the middle of a name is turned down
  // here.
  if (i > 0) {
    const auto before = static_cast<unsigned char>(text[i - 1]);
    if (IsNameByte(before) || IsNameLeadByte(before) || before >= 0x80) return 0;
  }
  SprdCellRef ref;
  const char* start = text.c_str() + i;
  const char* stop = nullptr;
  if (*start == ' ' || ParseRefText(start, &stop, &ref) == kSprdParseNone) return 0;
  // The reference ends at its last digit; blanks after it stay where they are.
  size_t end = i;
  while (end < text.size() && (text[end] == '$' || IsLetter(text[end]) || IsDigit(text[end]))) ++end;
  const auto after = end < text.size() ? static_cast<unsigned char>(text[end]) : 0;
  // A "(" right behind makes it a function that is merely named like a cell, so it must stay a
  // name.
  if (IsNameByte(after) || after >= 0x80 || after == '(') return 0;
  size_t dollars = 0;
  for (size_t k = i; k < end; ++k) dollars += text[k] == '$';
  // Each "$" will grow from one byte to two, so the stored size is the length plus the number of
  // signs. $AA$100 needs 7 + 2 = 9 bytes and becomes a call; $A$100 needs 6 + 2 = 8, still fits
  // and stays a name.
  if (end - i + dollars <= 8) return 0;
  // Only what ParseRefText took: letters, digits and two signs.
  if (static_cast<size_t>(stop - start) < end - i) return 0;
  *call = "cell(" + std::to_string(ref.column) + "," + std::to_string(ref.row) + ")";
  return end - i;
}

// Every "$" outside strings becomes the absolute-reference character, which the parser
// keeps inside names.
void ExchangeDollars(std::string* text, std::vector<int>* origin) {
  std::string out;
  std::vector<int> org;
  bool inString = false;
  for (size_t i = 0; i < text->size();) {
    const auto c = static_cast<unsigned char>((*text)[i]);
    size_t len = (IsLead(c) || (inString && c == '\\')) && i + 1 < text->size() ? 2 : 1;
    if (c == '"') inString = !inString;
    std::string call;
    if (!inString && (c == '$' || IsLetter(c))) {
      if (const size_t taken = WideReference(*text, i, &call)) {
        out.append(call);
        org.insert(org.end(), call.size(), (*origin)[i]);
        i += taken;
        continue;
      }
    }
    if (!inString && c == '$') {
      // One typed byte becomes two, so its origin is recorded twice.
      out.append(kSprdAbsChar);
      org.push_back((*origin)[i]);
      org.push_back((*origin)[i]);
    } else {
      out.append(*text, i, len);
      for (size_t k = 0; k < len; ++k) org.push_back((*origin)[i + k]);
    }
    i += len;
  }
  org.push_back(origin->back());
  *text = std::move(out);
  *origin = std::move(org);
}

// The bracket rule of the command line's token form: inside any bracket, a "[" that follows a
// "]" (blanks between them ignored) starts another row, so [[1,2][3,4]] reads as
// [[1,2],[3,4]]. At the top level the pair stays as it is.
void SeparateMatrixRows(std::string* text, std::vector<int>* origin) {
  std::string out;
  std::vector<int> org;
  bool inString = false;
  int depth = 0;
  char previous = 0;  // the last byte outside strings that is no blank
  for (size_t i = 0; i < text->size();) {
    const auto c = static_cast<unsigned char>((*text)[i]);
    const size_t len = (IsLead(c) || (inString && c == '\\')) && i + 1 < text->size() ? 2 : 1;
    if (c == '"') inString = !inString;
    if (!inString && len == 1 && c != '"') {
      // The test comes before the depth is raised for this bracket. In [[1,2][3,4]] the first "]"
      // brings the depth from 2 to 1, so the next "[" gets a comma; in [1,2][3,4] the depth is
      // already 0 and nothing is inserted.
      if (c == '[' && previous == ']' && depth > 0) {
        out.push_back(',');
        org.push_back((*origin)[i]);
      }
      if (c == '(' || c == '[' || c == '{') ++depth;
      // The depth stops at 0, so surplus closing brackets cannot cancel the brackets opened after
      // them.
      if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
      if (c != ' ') previous = static_cast<char>(c);
    } else {
      // A string or a two-byte character between "]" and "[" breaks the pair, so no comma is
      // added.
      previous = 0;
    }
    out.append(*text, i, len);
    for (size_t k = 0; k < len; ++k) org.push_back((*origin)[i + k]);
    i += len;
  }
  org.push_back(origin->back());
  *text = std::move(out);
  *origin = std::move(org);
}

// --- Reference resolution ---

// A name's bytes as a terminated text.
void NameText(const ExprNode* leaf, char out[9]) {
  // A name that fills all eight bytes has no terminator of its own, hence the ninth byte.
  std::memcpy(out, CasLeafName(leaf), 8);
  out[8] = 0;
}

// Steps by whole characters, so the second byte of another two-byte character is not taken for the
// start of the absolute-reference character.
bool HasAbsChar(const char* text) {
  for (const char* p = text; *p;) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == 0xED && static_cast<unsigned char>(p[1]) == 0xEB) return true;
    p += IsLead(c) && p[1] ? 2 : 1;
  }
  return false;
}

bool IsReferenceName(const ExprNode* node, SprdCellRef* ref) {
  // A leaf that is already a reference holds packed bytes, not text, and must not be read as a
  // name again.
  if (!node || node->op != kOpName || SprdRefNameKind(node) != 0) return false;
  char text[9];
  NameText(node, text);
  const char* stop = nullptr;
  return ParseRefText(text, &stop, ref) == kSprdParseEnd;
}

// An integer argument's value; false for anything else (a value past 32 bits included).
bool IntegerArg(const ExprNode* node, int32_t* value) {
  if (!node) return false;
  // A typed -3 is a negate node around 3. The recursion also takes nested signs, so a double
  // negation gives the positive value back.
  if (node->op == kOpNegate && node->argc == 1 && IntegerArg(CasFirst(node), value)) {
    *value = -*value;
    return true;
  }
  if (node->op != kOpInteger) return false;
  const BigInt* big = CasLeafBigInt(node);
  // An integer too long to convert is reported as the largest 32-bit value with a true result,
  // which leaves its refusal to the range test in ValidCellCall instead of the type test.
  if (!big || BigIntIsSpecial(big) || big->length > 3) {
    *value = 0x7FFFFFFF;
    return true;
  }
  *value = BigIntToInt(big);
  return true;
}

// 0 and the reference of a call cell(column, row) that may become a leaf, else its code.
int ValidCellCall(const ExprNode* call, SprdCellRef* ref) {
  if (SprdCallFunctionId(call) != kSprdFnCell) return kSprdNotRefArg;
  const ExprNode* list = CasGetArg(call, 1);
  if (list->argc != 2) return kSprdArgCount;
  int32_t column = 0;
  int32_t row = 0;
  if (!IntegerArg(CasFirst(list), &column) || !IntegerArg(CasGetArg(list, 1), &row)) return kSprdWrongType;
  // Negative numbers are accepted down to the same limits as positive ones; zero is inside these
  // bounds and gets its own code below.
  if (column < -kSprdColumns || column > kSprdColumns || row < -kSprdRows || row > kSprdRows) return kSprdBadValue;
  if (column == 0 || row == 0) return kSprdBadRef;
  *ref = SprdCellRef(row, column);
  return 0;
}

// Takes a single name or a flat list of names; lists inside the list are not searched.
bool ListHoldsReferenceName(const ExprNode* node) {
  SprdCellRef ref;
  if (IsReferenceName(node, &ref)) return true;
  if (!node || node->op != kOpList || node->argc <= 0) return false;
  if (IsReferenceName(CasFirst(node), &ref)) return true;
  for (const ExprCell* c = node->argc >= 2 ? CasRest(node) : nullptr; c; c = CasCellNext(c))
    if (IsReferenceName(CasCellArg(c), &ref)) return true;
  return false;
}

// Consumes t and returns what must stand in its place, so a caller has to store the result back in
// the slot t came from. The order of the cases matters: calls of range and lists of local names
// are examined before their children are resolved, while their names and cell calls are still
// recognisable.
ExprNode* Resolve(ExprNode* t) {
  CasDepthGuard guard;
  if (!t) return t;
  if (t->op == kOpName) {
    SprdCellRef ref;
    if (IsReferenceName(t, &ref)) {
      CasFreeTree(t);
      return SprdRefNameFromRef(ref.Pack());
    }
    char text[9];
    NameText(t, text);
    // A name that still holds the absolute-reference character did not read as a reference, so its
    // "$" has no meaning and the name becomes a syntax error.
    if (SprdRefNameKind(t) == 0 && HasAbsChar(text)) return CasErrorFree1(t, kSprdSyntax);
    return t;
  }
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return t;
  const int id = SprdCallFunctionId(t);
  if (id == kSprdFnCell) {
    SprdCellRef ref;
    // A cell call with unsuitable arguments, such as a zero row or a computed column, is no error
    // here: it stays an ordinary call with its arguments as they are.
    if (ValidCellCall(t, &ref) != 0) return t;
    CasFreeTree(t);
    return SprdRefNameFromRef(ref.Pack());
  }
  if (id == kSprdFnRange) {
    const ExprNode* list = CasGetArg(t, 1);
    SprdCellRef a;
    SprdCellRef b;
    // Both corners must still be calls of cell, because ValidCellCall refuses anything else. If
    // either fails, the whole range call is kept unchanged.
    if (list->argc != 2 || ValidCellCall(CasFirst(list), &a) != 0 || ValidCellCall(CasGetArg(list, 1), &b) != 0)
      return t;
    CasFreeTree(t);
    SprdCellRange range;
    range.row1 = a.row;
    range.column1 = a.column;
    range.row2 = b.row;
    range.column2 = b.column;
    return SprdRefNameFromRange(range);
  }
  // This has to come before the arguments are resolved: once a local name had become a reference
  // leaf, IsReferenceName would no longer report it.
  if (t->op == kOpScopeEnter && t->argc >= 2 && ListHoldsReferenceName(CasGetArg(t, 1)))
    return CasFailWithError(t, kSprdWrongType);
  if (t->op == kOpCall) {
    // The called name is not an argument: a function may be named like a cell.
    for (ExprCell* c = t->argc >= 2 ? CasRest(t) : nullptr; c; c = CasCellNext(c))
      c->arg = CasRefOf(Resolve(CasCellArg(c)));
    return t;
  }
  SprdForEachArgSlot(t, Resolve);
  return t;
}

// The absolute-reference character left in names becomes "$" again.
void RestoreDollars(ExprNode* t) {
  CasDepthGuard guard;
  if (!t) return;
  if (t->op == kOpName) {
    // The bytes of a reference leaf are packed data, so a pair that looks like the character must
    // not be rewritten.
    if (SprdRefNameKind(t) != 0) return;
    uint8_t* name = CasLeafName(t);
    uint8_t out[8] = {};
    int o = 0;
    for (int i = 0; i < 8 && name[i];) {
      // Two bytes shrink to one, so the result fits the same eight bytes, and the zeros in out
      // clear what is left behind it.
      if (name[i] == 0xED && i + 1 < 8 && name[i + 1] == 0xEB) {
        out[o++] = '$';
        i += 2;
      } else {
        out[o++] = name[i++];
      }
    }
    std::memcpy(name, out, 8);
    return;
  }
  if (t->op <= kOpString || t->op == kOpError || t->argc <= 0) return;
  RestoreDollars(CasFirst(t));
  for (ExprCell* c = t->argc >= 2 ? CasRest(t) : nullptr; c; c = CasCellNext(c)) RestoreDollars(CasCellArg(c));
}

// Whether the text calls one of the commands a cell may not use. The parser checks a
// command's arguments as it reads it, so LU(m) fails there (45) before the compiled tree
// could be searched: a text that does not parse is looked at for the calls themselves.
bool CallsRefusedCommand(const std::string& text) {
  // The names come from the engine's own table and are compared exactly, case included. An entry
  // without a name is skipped.
  const char* names[] = {kCasOpTable[kOpLu].name, kCasOpTable[kOpQr].name, kCasOpTable[kOpStrToExp].name};
  bool inString = false;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (inString) {
      if (c == '"') inString = false;
      i += (c == '\\' || IsLead(c)) && i + 1 < text.size() ? 2 : 1;
      continue;
    }
    if (c == '"') {
      inString = true;
      ++i;
      continue;
    }
    if (!IsLetter(c)) {
      i += IsLead(c) && i + 1 < text.size() ? 2 : 1;
      continue;
    }
    size_t end = i;
    while (end < text.size() && IsNameByte(static_cast<unsigned char>(text[end]))) ++end;
    size_t next = end;
    while (next < text.size() && text[next] == ' ') ++next;
    // A name counts as a call when a "(" follows it, blanks allowed between. LU without a bracket
    // may be a variable and is passed over.
    if (next < text.size() && text[next] == '(') {
      const std::string name = text.substr(i, end - i);
      for (const char* refused : names)
        if (refused && name == refused) return true;
    }
    // Skipping the whole name keeps its tail from being compared: LU is found in 2LU(m) but not in
    // xLU(m).
    i = end;
  }
  return false;
}

// Carries the parser's failure out of the guarded call. A code of 0 means the parser reported
// none, and position counts bytes of the rewritten text, not of the typed one.
struct ParseContext {
  int code = 0;
  int position = 0;
};

ExprNode* ParseAndResolve(char* text, void* argument) {
  auto* ctx = static_cast<ParseContext*>(argument);
  CasSwitchScope<CasGetFreshFlag, CasSetFreshFlag> fresh(0);
  int32_t position = 0;
  int16_t code = 0;
  ExprNode* t = CasParseText(text, &position, &code);
  if (!t) {
    // A failure without a code of its own is given the syntax code, so a nonzero ctx->code marks
    // every parser failure.
    ctx->code = code ? code : kSprdSyntax;
    ctx->position = position;
    return CasMakeError(ctx->code);
  }
  // References are resolved first because Resolve recognises a misplaced "$" by the two-byte
  // character, which RestoreDollars removes.
  t = SprdResolveRefs(t);
  RestoreDollars(t);
  return t;
}

// --- Flags ---

bool IsRefLeaf(const ExprNode* node) { return SprdRefNameKindOfBytes(CasHeapNameBytes(node)) != 0; }

// The test from kOpPi to kOpInfinity depends on those constants having consecutive op numbers in
// the engine.
bool IsConstantOp(int op) {
  return op == kOpFraction || op == kOpComplex || (op >= kOpPi && op <= kOpInfinity) || op == kOpIdentityName ||
         op == kOpNoSolutionName || op == kOpUndefinedName || op == kOpFalse || op == kOpTrue;
}

// Whether fn answers true for every argument of a heap node (false for a damaged cell chain).
template <class Fn>
bool AllArgs(const CasHeapTree* tree, const ExprNode* node, Fn fn) {
  // The first argument is stored apart from the chain of the others. The loop is bounded by the
  // node's argument count, so even a chain that loops back on itself comes to an end.
  const int count = CasHeapArgCount(node);
  const ExprNode* first = CasHeapFirst(tree, node);
  if (!first || !fn(first)) return false;
  uint32_t cell = CasHeapRestCell(node);
  for (int k = 1; k < count; ++k) {
    const ExprNode* arg = nullptr;
    uint32_t next = 0;
    if (!CasHeapCell(tree, cell, &arg, &next) || !fn(arg)) return false;
    cell = next;
  }
  return true;
}

// Looser than NumericTree: a leaf is judged by its stored numeric flag, and a node of nearly any
// op passes when all its arguments do. NumericTree asks for number leaves or constants joined by
// ops from product to factorial.
bool NumericRule(const CasHeapTree* tree, const ExprNode* node, int depth) {
  if (!node || depth > kNumericDepth) return false;
  const int op = CasHeapOp(node);
  if (op <= kOpString) return (CasHeapFlags(node) & kNodeNumeric) != 0;
  if (IsConstantOp(op)) return true;
  if (op == kOpConst || CasHeapArgCount(node) <= 0) return false;
  return AllArgs(tree, node, [&](const ExprNode* arg) { return NumericRule(tree, arg, depth + 1); });
}

bool NumericTree(const CasHeapTree* tree, const ExprNode* node, int depth) {
  if (!node || depth > kNumericDepth) return false;
  const int op = CasHeapOp(node);
  if (op == kOpInteger || op == kOpDecimal || IsConstantOp(op)) return true;
  if (op < kOpProduct || op > kOpFactorial || CasHeapArgCount(node) <= 0) return false;
  return AllArgs(tree, node, [&](const ExprNode* arg) { return NumericTree(tree, arg, depth + 1); });
}

// Includes the store op, which CallsRefusedCommand does not look for in the text.
bool IsRefusedCommand(int op) { return op == kOpLu || op == kOpQr || op == kOpStrToExp || op == kOpStore; }

}  // namespace

std::string SprdRewriteRanges(const char* text, std::vector<int>* origin) {
  if (origin) origin->clear();
  // A null text is treated as empty and gives an empty result with the single origin entry 0.
  return Rewriter(text ? text : "", origin).Run();
}

int SprdCompileFormula(const char* text, ExprHandle* holder, int* stop) {
  if (stop) *stop = 0;
  holder->SetTree(nullptr);
  std::vector<int> origin;
  // Ranges go first because their corners are read as typed. Were the signs exchanged first,
  // WideReference could already have turned a corner such as $AA$100 into a call, and no range
  // would be recognised around the ":". Each pass carries origin along, so it still leads back to
  // the typed text.
  std::string rewritten = SprdRewriteRanges(text, &origin);
  ExchangeDollars(&rewritten, &origin);
  SeparateMatrixRows(&rewritten, &origin);
  // The rewritten length is what counts, since a short range grows into a much longer call.
  // Equality is refused too, which leaves room for the terminating zero.
  if (rewritten.size() >= static_cast<size_t>(kCasTextBufferSize)) {
    // Refused whole: the parser's work area would cut it or run past it.
    holder->SetTree(CasMakeErrorTree(kSprdTextTooLong));
    return kSprdTextTooLong;
  }
  std::vector<char> buffer(rewritten.begin(), rewritten.end());
  buffer.push_back(0);
  ParseContext ctx;
  CasHeapTree* tree = SprdGuardedCall(buffer.data(), ParseAndResolve, &ctx);
  // A formula that failed is searched for refused commands so that the user gets that message
  // instead of the parser's complaint about the arguments. Formulas that parse are checked on the
  // tree below.
  if ((ctx.code || IsCellError(tree)) && CallsRefusedCommand(rewritten)) {
    CasFreeTreeWith(tree, CasHeapRelease);
    holder->SetTree(CasMakeErrorTree(kSprdCommandInCell));
    return kSprdCommandInCell;
  }
  if (ctx.code) {
    // The position is clamped to the entries of origin and then translated. In 3+A1:B2 a stop
    // anywhere inside the generated call gives 2, the offset of A1, and a stop at the end gives 7.
    if (stop) *stop = origin[std::min<size_t>(static_cast<size_t>(std::max(ctx.position, 0)), origin.size() - 1)];
    holder->SetTree(tree);
    return ctx.code;
  }
  if (!tree) {
    holder->SetTree(CasMakeErrorTree(kSprdSyntax));
    return kSprdSyntax;
  }
  int code = IsCellError(tree);
  if (code == 0) code = SprdCheckCommands(tree);
  SprdSetCellFlags(tree);
  // This must follow SprdSetCellFlags, which clears the formula bit and leaves it off for a purely
  // numeric tree. The text was entered as a formula, so the bit is set whatever the tree holds.
  CasHeapSetRootFlags(tree, CasHeapFlags(CasHeapRoot(tree)) | kSprdFlagFormula);
  holder->SetTree(tree);
  return code;
}

int SprdParseRefFormula(const char* text, SprdCellRef* ref) {
  ExprHandle holder;
  if (const int code = SprdCompileFormula(text, &holder, nullptr)) return code;
  const uint8_t* name = CasHeapNameBytes(CasHeapRoot(holder.GetTree()));
  if (SprdRefNameKindOfBytes(name) != kSprdRefCell) return kSprdNotRef;
  // The packed reference starts at byte 2 of the leaf's name. The temporary tree belongs to
  // holder, so it has to be decoded before the function returns.
  return SprdDecodeRefBytes(name + 2, ref);
}

int SprdParseRangeFormula(const char* text, SprdCellRange* range) {
  ExprHandle holder;
  if (const int code = SprdCompileFormula(text, &holder, nullptr)) return code;
  const uint8_t* name = CasHeapNameBytes(CasHeapRoot(holder.GetTree()));
  const int kind = SprdRefNameKindOfBytes(name);
  SprdCellRef a;
  SprdCellRef b;
  int code = kSprdNotRef;
  if (kind == kSprdRefCell) {
    code = SprdDecodeRefBytes(name + 2, &a);
    b = a;
  } else if (kind == kSprdRefRange) {
    code = SprdDecodeRefBytes(name + 2, &a);
    // The second corner follows the first at byte 5, each taking three bytes. When both fail to
    // decode, the code of the first is returned.
    const int second = SprdDecodeRefBytes(name + 5, &b);
    if (code == 0) code = second;
  }
  // On any failure the caller's range is left as it was.
  if (code == 0) {
    range->row1 = a.row;
    range->column1 = a.column;
    range->row2 = b.row;
    range->column2 = b.column;
  }
  return code;
}

ExprNode* SprdResolveRefs(ExprNode* tree) { return Resolve(tree); }

bool SprdContainsRef(const CasHeapTree* tree) { return SprdHeapAnyNode(tree, IsRefLeaf); }

bool SprdIsNumericTree(const CasHeapTree* tree) { return NumericTree(tree, CasHeapRoot(tree), 0); }

void SprdSetCellFlags(CasHeapTree* tree) {
  const ExprNode* root = CasHeapRoot(tree);
  if (!root) return;
  // The flags are collected in a local and written once at the end, so NumericRule still sees the
  // stored numeric flag of a root that is itself a leaf. Of these three bits, a tree that is just
  // the constant pi gets 0x04 here, and SprdCompileFormula then makes it 0x0C.
  int flags = CasHeapFlags(root) & ~(kSprdFlagHasRef | kSprdFlagNumeric | kSprdFlagFormula);
  if (SprdContainsRef(tree)) flags |= kSprdFlagHasRef;
  if (NumericRule(tree, root, 0)) flags |= kSprdFlagNumeric;
  if (!SprdIsNumericTree(tree)) flags |= kSprdFlagFormula;
  CasHeapSetRootFlags(tree, flags);
}

int SprdCheckCommands(const CasHeapTree* tree) {
  return SprdHeapAnyNode(tree, [](const ExprNode* node) { return IsRefusedCommand(CasHeapOp(node)); })
             ? kSprdCommandInCell
             : 0;
}

CasHeapTree* SprdTextToStringLeaf(const char* text) {
  return SprdGuardedCall(const_cast<char*>(text ? text : ""),
                         [](char* t, void*) { return CasStringNode(t); }, nullptr);
}

// In 1.5e-3 the run 1.5 is copied, the "e" becomes the two-byte character and -3 follows, so six
// bytes become seven.
int SprdConvertExponents(MbString* text) {
  const char* in = text->Text();
  const size_t n = std::strlen(in);
  std::string out;
  int converted = 0;
  auto isRun = [](unsigned char c) { return IsDigit(c) || c == '.'; };
  size_t i = 0;
  while (i < n) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c >= 0x80) {
      // A two-byte character stops any run.
      const size_t len = i + 1 < n ? 2 : 1;
      out.append(in + i, len);
      i += len;
      continue;
    }
    if (!isRun(c)) {
      out.push_back(in[i++]);
      continue;
    }
    size_t j = i;
    while (j < n && isRun(static_cast<unsigned char>(in[j]))) ++j;
    out.append(in + i, j - i);
    i = j;
    if (i < n && (in[i] == 'e' || in[i] == 'E')) {
      size_t k = i + 1;
      if (k < n && (in[k] == '+' || in[k] == '-')) ++k;
      size_t m = k;
      while (m < n && isRun(static_cast<unsigned char>(in[m]))) ++m;
      // Without a digit or point after the sign there is no exponent. In 2e+ nothing is converted,
      // and the "e" is copied as plain text on the next turn.
      if (m > k) {
        out.append(kSprdExpChar);
        out.append(in + i + 1, m - i - 1);
        ++converted;
        // Moving behind the exponent keeps its digits from starting another number, so 1e2e3 is
        // converted once and its second "e" stays.
        i = m;
      }
    }
  }
  // The result is built apart from *text, so giving up here leaves the caller's string untouched.
  if (converted == 0 || out.size() > static_cast<size_t>(MbString::kMaxBytes)) return 0;
  *text = MbString(out.c_str());
  return converted;
}

bool SprdNormalizeNumberText(MbString* text) {
  const char* in = text->Text();
  const size_t end = std::strcspn(in, "\t\r");
  if (end > static_cast<size_t>(kMaxPastedNumber)) return false;
  for (size_t i = 0; i < end; ++i)
    if (static_cast<unsigned char>(in[i]) >= 0x80) return false;
  MbString converted(std::string(in, end).c_str());
  // A number without an exponent ends here with false, since there is nothing to rewrite.
  if (SprdConvertExponents(&converted) == 0) return false;
  DecimalNumber value;
  // The rewritten form must read as a number before it replaces anything. On success the string
  // becomes the converted first part alone, without the TAB or CR and what followed.
  if (FieldEvalTextToNumber(converted.Text(), &value, 0) != 0) return false;
  *text = converted;
  return true;
}
