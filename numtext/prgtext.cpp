// Program text conversion: the assignment rewrite, the statement driver of the
// item reader with the compilation of control words, and the expansion of
// token text back into readable text.
#include "numtext/prgtext.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "numtext/mbtext.h"
#include "numtext/tokens.h"

namespace {

constexpr char kFree[] = "_FREE";

inline uint8_t At(const char* p, size_t i) { return static_cast<uint8_t>(p[i]); }

// Bytes of the character at p: two for a lead byte followed by a byte, else one.
inline size_t CharBytes(const char* p) {
  const uint8_t b = At(p, 0);
  return b >= 0x80 && b != 0xFF && At(p, 1) != 0 ? 2 : 1;
}

// Index just past the double-quoted string that opens at i (a backslash
// escapes a quote or a backslash); past the opening quote when it is not
// closed.
size_t SkipString(const std::string& s, size_t i) {
  for (size_t j = i + 1; j < s.size();) {
    if (s[j] == '"') return j + 1;
    if (s[j] == '\\' && j + 1 < s.size() && (s[j + 1] == '"' || s[j + 1] == '\\')) {
      j += 2;
    } else {
      j += CharBytes(s.c_str() + j);
    }
  }
  return i + 1;
}

}  // namespace

namespace {

// The rewrite as the algorithm states it: each assignment is copied back over its statement and
// the search starts again at the statement's start. Time grows with the square of a chain of
// assignments, so it only finishes what the single pass below cannot decide (see there).
void RewriteByRescanning(std::string& s, size_t statement) {
  size_t i = statement;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '"') {
      i = SkipString(s, i);
      continue;
    }
    if (c == '\r' || (c == ':' && (i + 1 >= s.size() || s[i + 1] != '='))) {
      statement = ++i;
      continue;
    }
    if (c != ':') {
      i += CharBytes(s.c_str() + i);
      continue;
    }
    // name := expression, the expression running to the statement's end.
    const std::string name = s.substr(statement, i - statement);
    size_t end = i + 2;
    int open = 0;
    while (end < s.size() && s[end] != '\r' && s[end] != ':') {
      if (s[end] == '"') {
        end = SkipString(s, end);
        continue;
      }
      if (s[end] == '(') ++open;
      if (s[end] == ')') --open;
      end += CharBytes(s.c_str() + end);
    }
    std::string rewritten = s.substr(i + 2, end - i - 2);
    if (open > 0) rewritten.append(static_cast<size_t>(open), ')');
    rewritten += static_cast<char>(kPrgStoreArrow >> 8);
    rewritten += static_cast<char>(kPrgStoreArrow & 0xFF);
    rewritten += name;
    s.replace(statement, end - statement, rewritten);
    i = statement;  // search again from the statement's start
  }
}

}  // namespace

// One pass over the text, with the result of the search-again rule worked out instead of
// searched for. Rewriting "name:=e1:=e2:=...:=ek" step by step puts each expression in front
// of what the steps before made, and the search from the statement's start runs over that
// front part without stopping: it holds no statement end outside a string, and its strings
// close where they closed before, so the search arrives at the next ":" as it did. The chain
// therefore becomes ek, e(k-1), ..., e1, name, each expression with its ")" and the store
// arrow, written once: backwards as the expressions come, then turned round. The one
// exception is an expression holding a string that nothing closes while an earlier part of
// the statement holds a quote: moved in front, that string may close on the earlier quote and
// the search may stop elsewhere. Such a text (it converts to "missing quote" anyway) is
// finished by the search-again rule itself.
int TextRewriteAssignments(char* text, size_t capacity) {
  if (!text) return kTokOk;
  const std::string s(text);
  std::string out;
  out.reserve(s.size() + 16);
  size_t i = 0;
  while (i < s.size()) {
    const size_t statement = i;
    bool quoted = false;  // a quote in the statement so far
    while (i < s.size() && s[i] != '\r' && s[i] != ':') {
      if (s[i] == '"') {
        quoted = true;
        i = SkipString(s, i);
      } else {
        i += CharBytes(s.c_str() + i);
      }
    }
    if (i >= s.size() || s[i] == '\r' || i + 1 >= s.size() || s[i + 1] != '=') {
      // No assignment: the statement and its separator as they stand.
      i = std::min(i + 1, s.size());
      out.append(s, statement, i - statement);
      continue;
    }
    const size_t statementOut = out.size();
    out.append(s.rbegin() + static_cast<std::ptrdiff_t>(s.size() - i),
               s.rbegin() + static_cast<std::ptrdiff_t>(s.size() - statement));  // the name
    bool rescan = false;
    for (;;) {  // i is at a ":="
      size_t end = i + 2;
      int open = 0;
      bool unclosed = false;
      while (end < s.size() && s[end] != '\r' && s[end] != ':') {
        if (s[end] == '"') {
          const size_t next = SkipString(s, end);
          unclosed = unclosed || next == end + 1;
          if (unclosed && quoted) rescan = true;
          quoted = true;
          end = next;
          continue;
        }
        if (s[end] == '(') ++open;
        if (s[end] == ')') --open;
        end += CharBytes(s.c_str() + end);
      }
      out += static_cast<char>(kPrgStoreArrow & 0xFF);
      out += static_cast<char>(kPrgStoreArrow >> 8);
      if (open > 0) out.append(static_cast<size_t>(open), ')');
      out.append(s.rbegin() + static_cast<std::ptrdiff_t>(s.size() - end),
                 s.rbegin() + static_cast<std::ptrdiff_t>(s.size() - (i + 2)));  // the expression
      i = end;
      if (rescan || i + 1 >= s.size() || s[i] != ':' || s[i + 1] != '=') break;
    }
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(statementOut), out.end());
    if (rescan) {
      out.append(s, i, std::string::npos);
      RewriteByRescanning(out, statementOut);
      break;
    }
    if (i < s.size()) out += s[i++];  // the statement's end
  }
  if (out.size() + 1 > capacity) return kTokErrLineTooLong;
  std::memcpy(text, out.c_str(), out.size() + 1);
  return kTokOk;
}

void TokContextInit(TokContext* c) {
  std::memset(c, 0, sizeof *c);
  for (auto& e : c->references) std::strcpy(e.name, kFree);
  for (auto& e : c->definitions) std::strcpy(e.name, kFree);
  for (auto& l : c->savedExit) std::strcpy(l, kFree);
  for (auto& l : c->savedContinue) std::strcpy(l, kFree);
  std::strcpy(c->exitLabel, kFree);
  std::strcpy(c->continueLabel, kFree);
  std::strcpy(c->scratch, kFree);
}

namespace {

enum ControlWord : uint16_t {
  kBreak = 0xE810, kDo = 0xE811, kElse = 0xE812, kElseIf = 0xE813, kFor = 0xE814, kGoto = 0xE815,
  kIf = 0xE816, kIfEnd = 0xE817, kLbl = 0xE818, kLpWhile = 0xE819, kNext = 0xE81A, kStep = 0xE81B,
  kThen = 0xE81C, kTo = 0xE81D, kWhile = 0xE81E, kWhileEnd = 0xE81F, kSwitch = 0xE820, kCase = 0xE821,
  kDefault = 0xE822, kSwitchEnd = 0xE823, kSkip = 0xE824,
};

bool IsControlWord(uint16_t token) { return token >= kBreak && token <= kSkip; }

// The store arrow, which the reader reads as its one-character token.
bool IsStoreArrow(const TokItem& item) { return item.token == kPrgTokStoreArrow; }
bool IsChar(const TokItem& item, char c) {
  return item.kind == kTokSymbol && item.sourceLength == 1 && item.text[0] == c;
}

// One statement's conversion: the output, the offsets that place labels, and
// the context's structure state.
class StatementWriter {
 public:
  StatementWriter(char* out, int total, TokContext* c) : out_(out), total_(total), c_(c) {}

  int length() const { return length_; }
  char* cursor() { return out_ + length_; }
  void Advance(int n) { length_ = n; }

  // Offsets in the variable of the next byte written plus delta.
  uint32_t ReferenceOffset(int delta) const { return c_->referenceBase + total_ + length_ + delta; }
  uint32_t DefinitionOffset(int delta) const { return c_->definitionBase + total_ + length_ + delta; }

  int Emit(const void* bytes, int n) {
    if (length_ + n > kTokBufferSize) return kTokErrLineTooLong;
    std::memcpy(out_ + length_, bytes, static_cast<size_t>(n));
    length_ += n;
    return kTokOk;
  }
  int EmitToken(uint16_t token) {
    const char b[2] = {static_cast<char>(token >> 8), static_cast<char>(token & 0xFF)};
    return Emit(b, 2);
  }
  // A jump token and its 4 offset bytes, resolved later through the label.
  int EmitJump(uint16_t token, const char* label) {
    int code = Reference(label, 2);
    if (code == kTokOk) code = EmitToken(token);
    static const char zeros[4] = {};
    if (code == kTokOk) code = Emit(zeros, 4);
    return code;
  }

  int Reference(const char* label, int delta) {
    return Add(c_->references, &c_->referenceCount, label, ReferenceOffset(delta));
  }
  int Define(const char* label, int delta) {
    return Add(c_->definitions, &c_->definitionCount, label, DefinitionOffset(delta));
  }

  // Label name: prefix and the structure number (none for 0).
  const char* Label(const char* prefix, uint16_t n) {
    std::strcpy(name_, prefix);
    if (n != 0) {
      char digits[8];
      int k = 0;
      for (uint16_t v = n; v != 0; v /= 10) digits[k++] = static_cast<char>('0' + v % 10);
      char* p = name_ + std::strlen(prefix);
      while (k > 0) *p++ = digits[--k];
      *p = 0;
    }
    return name_;
  }

  uint16_t NewNumber() { return c_->counter++; }

  int PushFrame() {
    if (c_->frameCount >= kPrgContextDepth) return kTokErrStack;
    c_->frames[c_->frameCount++] = c_->current;
    return kTokOk;
  }
  int PopFrame() {
    if (c_->frameCount == 0) return kTokErrStack;
    c_->current = c_->frames[--c_->frameCount];
    return kTokOk;
  }
  int PushLabels() {
    if (c_->labelCount >= kPrgContextDepth) return kTokErrStack;
    std::memcpy(c_->savedExit[c_->labelCount], c_->exitLabel, 9);
    std::memcpy(c_->savedContinue[c_->labelCount], c_->continueLabel, 9);
    ++c_->labelCount;
    return kTokOk;
  }
  int PopLabels() {
    if (c_->labelCount == 0) return kTokErrStack;
    --c_->labelCount;
    std::memcpy(c_->exitLabel, c_->savedExit[c_->labelCount], 9);
    std::memcpy(c_->continueLabel, c_->savedContinue[c_->labelCount], 9);
    return kTokOk;
  }
  int PushBoth() {
    const int code = PushFrame();
    return code != kTokOk ? code : PushLabels();
  }
  int PopBoth() {
    const int code = PopFrame();
    return code != kTokOk ? code : PopLabels();
  }
  void SetLoopLabels(const char* exitPrefix, const char* continuePrefix, uint16_t n) {
    std::strcpy(c_->exitLabel, Label(exitPrefix, n));
    if (continuePrefix) std::strcpy(c_->continueLabel, Label(continuePrefix, n));
  }

 private:
  static int Add(TokLabel* table, int* count, const char* label, uint32_t offset) {
    if (*count >= kPrgContextDepth) return kTokErrStack;
    TokLabel& e = table[(*count)++];
    std::memset(e.name, 0, sizeof e.name);
    for (int i = 0; i < kPrgLabelBytes - 1 && label[i] != 0; ++i) e.name[i] = label[i];
    e.offset = offset;
    return kTokOk;
  }

  char* out_;
  int length_ = 0;
  int total_;
  TokContext* c_;
  char name_[kPrgLabelBytes + 8] = {};
};

// The condition of the pending word, closed at the statement's end or when
// To or Step arrives.
int CloseCondition(uint16_t pending, StatementWriter& w, TokContext* c) {
  const uint16_t n = c->current.number;
  switch (pending) {
    case kIf:
    case kElseIf: return w.EmitJump(kPrgTokJumpIfClear, w.Label("_EF", n));
    case kTo: return w.EmitJump(kPrgTokJumpIfClear, w.Label("_FE", n));
    case kWhile: return w.EmitJump(kPrgTokJumpIfClear, w.Label("_WE", n));
    case kSwitch: return w.EmitJump(kPrgTokJump, w.Label("_C", n));
    case kCase: {
      int code = w.Define(w.Label("_CE", n), 6);
      if (code == kTokOk) code = w.EmitJump(kPrgTokJumpIfClear, w.Label("_C", n));
      return code;
    }
    case kLpWhile: {
      int code = w.Define(w.Label("_DE", n), 6);
      if (code == kTokOk) code = w.EmitJump(kPrgTokJumpIfSet, w.Label("_DL", n));
      if (code == kTokOk) code = w.PopBoth();
      return code;
    }
    default: return kTokOk;
  }
}

bool InHeader(const TokContext* c) {
  const uint16_t w = c->current.word;
  return w == kFor || w == kSwitch || w == kIf || w == kElseIf;
}

// The loop variable of a For header: the text between the store arrow and To
// without its blanks, a single variable letter in its name form.
int EmitLoopVariable(StatementWriter& w, const char* from, const char* to) {
  while (from < to && *from == ' ') ++from;
  while (to > from && to[-1] == ' ') --to;
  if (to - from == 2 && MbIsVariableLetter(from)) {
    char name[4] = {};
    MbVarLetterToName(from, name);
    return w.Emit(name, static_cast<int>(std::strlen(name)) + 1);
  }
  int code = w.Emit(from, static_cast<int>(to - from));
  static const char zero = 0;
  if (code == kTokOk) code = w.Emit(&zero, 1);
  return code;
}

// Compiles a control word: the bytes before it, its labels and the structure
// state; the word's own token is written after. gotoReference/lblDefinition
// receive where a user label's reference or definition goes.
int CompileControlWord(uint16_t word, StatementWriter& w, TokContext* c, const char* arrowEnd,
                       const char* wordText, uint32_t* labelOffset) {
  const uint16_t n = c->current.number;
  const uint16_t cur = c->current.word;
  int code = kTokOk;
  auto ok = [&code](int r) { return (code = r) == kTokOk; };
  switch (word) {
    case kFor: {
      if (InHeader(c)) return kTokErrSyntax;
      if (!ok(w.EmitToken(kPrgTokFor)) || !ok(w.PushBoth())) return code;
      const uint16_t m = w.NewNumber();
      c->current = {kFor, m, m};
      w.SetLoopLabels("_FE", "_FL", m);
      return kTokOk;
    }
    case kTo:
      if (cur != kFor || !arrowEnd) return kTokErrSyntax;
      if (!ok(w.Define(w.Label("_FL", n), 0)) || !ok(w.EmitToken(kPrgTokForTest))) return code;
      if (!ok(EmitLoopVariable(w, arrowEnd, wordText))) return code;
      c->current.word = kTo;
      return kTokOk;
    case kStep:
      if (cur != kTo) return kTokErrSyntax;
      if (!ok(w.EmitToken(kPrgTokStep))) return code;
      c->current.word = kStep;
      return kTokOk;
    case kNext:
      if (cur != kTo && cur != kStep) return kTokErrSyntax;
      if (!ok(w.Define(w.Label("_FE", n), 6)) || !ok(w.EmitJump(kPrgTokJump, w.Label("_FL", n)))) return code;
      return w.PopBoth();
    case kWhile: {
      if (InHeader(c)) return kTokErrSyntax;
      if (!ok(w.PushBoth())) return code;
      const uint16_t m = w.NewNumber();
      if (!ok(w.Define(w.Label("_WL", m), 0)) || !ok(w.EmitToken(kPrgTokCondition))) return code;
      c->current = {kWhile, m, m};
      w.SetLoopLabels("_WE", "_WL", m);
      return kTokOk;
    }
    case kWhileEnd:
      if (cur != kWhile) return kTokErrSyntax;
      if (!ok(w.Define(w.Label("_WE", n), 6)) || !ok(w.EmitJump(kPrgTokJump, w.Label("_WL", n)))) return code;
      return w.PopBoth();
    case kDo: {
      if (InHeader(c)) return kTokErrSyntax;
      if (!ok(w.PushBoth())) return code;
      const uint16_t m = w.NewNumber();
      if (!ok(w.Define(w.Label("_DL", m), 0))) return code;
      c->current = {kDo, m, m};
      w.SetLoopLabels("_DE", "_DL", m);
      return kTokOk;
    }
    case kLpWhile:
      if (cur != kDo) return kTokErrSyntax;
      return w.EmitToken(kPrgTokCondition);
    case kIf: {
      if (InHeader(c)) return kTokErrSyntax;
      if (!ok(w.PushFrame())) return code;
      const uint16_t m = w.NewNumber();
      c->current = {kIf, m, m};
      return w.EmitToken(kPrgTokCondition);
    }
    case kThen:
      if (cur != kIf && cur != kElseIf) return kTokErrSyntax;
      c->current.word = kThen;
      return kTokOk;
    case kElseIf:
    case kElse:
      if (cur != kThen) return kTokErrSyntax;
      if (!ok(w.Define(w.Label("_EF", n), 6)) || !ok(w.EmitJump(kPrgTokJump, w.Label("_IE", c->current.chain))))
        return code;
      if (word == kElseIf && !ok(w.EmitToken(kPrgTokCondition))) return code;
      c->current.word = word;
      c->current.number = w.NewNumber();
      return kTokOk;
    case kIfEnd:
      if (cur != kThen && cur != kElse) return kTokErrSyntax;
      if (!ok(w.Define(w.Label("_EF", n), 0)) || !ok(w.Define(w.Label("_IE", c->current.chain), 0))) return code;
      return w.PopFrame();
    case kSwitch: {
      if (InHeader(c) || c->switchOpen) return kTokErrSyntax;
      if (!ok(w.EmitToken(kPrgTokSwitch)) || !ok(w.PushBoth())) return code;
      c->switchOpen = true;
      const uint16_t m = w.NewNumber();
      c->current = {kSwitch, m, m};
      w.SetLoopLabels("_SE", nullptr, m);
      return kTokOk;
    }
    case kCase: {
      if (cur != kSwitch && cur != kCase) return kTokErrSyntax;
      if (!ok(w.Define(w.Label("_C", n), 6))) return code;
      const uint16_t m = w.NewNumber();
      if (!ok(w.EmitJump(kPrgTokJump, w.Label("_CE", m))) || !ok(w.EmitToken(kPrgTokCase))) return code;
      c->current.word = kCase;
      c->current.number = m;
      return kTokOk;
    }
    case kDefault:
      if (cur != kSwitch && cur != kCase) return kTokErrSyntax;
      if (!ok(w.Define(w.Label("_C", n), 0))) return code;
      c->current.word = kDefault;
      c->current.number = w.NewNumber();
      return kTokOk;
    case kSwitchEnd:
      if (cur != kSwitch && cur != kCase && cur != kDefault) return kTokErrSyntax;
      if (!ok(w.Define(w.Label("_C", n), 0)) || !ok(w.Define(w.Label("_SE", c->current.chain), 0))) return code;
      if (!ok(w.EmitToken(kPrgTokSwitchEnd)) || !ok(w.PopBoth())) return code;
      c->switchOpen = false;
      return kTokOk;
    case kBreak:
    case kSkip: {
      char label[kPrgLabelBytes] = {};
      std::memcpy(label, word == kBreak ? c->exitLabel : c->continueLabel, 9);
      if (std::strcmp(label, kFree) == 0) return kTokErrSyntax;
      return w.EmitJump(kPrgTokJump, label);
    }
    case kGoto: {
      static const char zeros[4] = {};
      *labelOffset = w.ReferenceOffset(2);
      if (!ok(w.EmitToken(kPrgTokJump))) return code;
      return w.Emit(zeros, 4);
    }
    case kLbl: *labelOffset = w.DefinitionOffset(0); return kTokOk;
    default: return kTokOk;
  }
}

int AddUserLabel(TokContext* c, uint16_t word, const TokItem& label, uint32_t offset) {
  if (label.sourceLength > kPrgUserLabelMax) return kTokErrInvalidName;
  TokLabel* table = word == kGoto ? c->references : c->definitions;
  int* count = word == kGoto ? &c->referenceCount : &c->definitionCount;
  if (*count >= kPrgContextDepth) return kTokErrStack;
  TokLabel& e = table[(*count)++];
  std::memset(e.name, 0, sizeof e.name);
  std::memcpy(e.name, label.text, label.sourceLength);
  e.offset = offset;
  return kTokOk;
}

}  // namespace

int TokStatement(const char** text, char* out, int* length, int* total, bool programMode, int* ended,
                 TokContext* context) {
  *length = 0;
  StatementWriter w(out, *total, context);
  TokItem previous, item;
  TokBrackets brackets;
  const int endMode = programMode ? 1 : 0;
  const char* p = *text;
  uint16_t pending = 0;         // the last control word or store arrow
  uint16_t firstControl = 0;    // the statement's first control word
  const char* arrowEnd = nullptr;
  bool emptyBracket = false;    // an open "(" that follows no function name
  uint16_t labelWord = 0;       // Goto or Lbl awaiting its label
  bool labelRead = false;
  uint32_t labelOffset = 0;

  for (;;) {
    int code = TokReadItem(p, &previous, &item);
    if (code != kTokOk) {
      *text = p;
      return code;
    }
    const bool blanks = item.kind == kTokBlanks;
    if (labelWord != 0 && !blanks) {
      if (!labelRead && item.kind != kTokEnd) {
        code = AddUserLabel(context, labelWord, item, labelOffset);
        labelRead = true;
        pending = 0;
      } else if (item.kind != kTokEnd) {
        code = kTokErrInvalidName;
      } else if (!labelRead) {
        code = kTokErrInvalidName;
      } else if (At(item.text, 0) == 0xFF) {
        code = kPrgErrLabelEnd;
      }
    }
    if (code == kTokOk) code = TokCheckAdjacent(&previous, &item);
    if (code == kTokOk) code = TokCheckPath(&previous, &item);
    if (code == kTokOk) TokInsertImplicitOps(&previous, &item);
    if (code == kTokOk) code = TokPushFunction(&item, &brackets);
    if (code == kTokOk) code = TokTrackBrackets(&previous, &item, &brackets, endMode);
    if (code == kTokOk && !blanks) {
      if (IsChar(item, '(')) {
        emptyBracket = previous.kind != kTokFunction;
      } else if (IsChar(item, ')') && emptyBracket) {
        code = kTokErrSyntax;
      } else {
        emptyBracket = false;
      }
    }
    if (code == kTokOk && IsStoreArrow(item)) {
      if (programMode && firstControl != 0 && !(firstControl == kFor && context->current.word == kFor))
        code = kTokErrSyntax;
      pending = kPrgStoreArrow;
      arrowEnd = item.text + item.sourceLength;
    }
    if (code == kTokOk && IsControlWord(item.token)) {
      const uint16_t word = item.token;
      if (!programMode) {
        code = kPrgErrOutsideProgram;
      } else if (arrowEnd && word != kTo && word != kStep) {
        code = kTokErrSyntax;
      } else {
        if ((word == kTo || word == kStep) && IsControlWord(pending)) code = CloseCondition(pending, w, context);
        if (code == kTokOk) code = CompileControlWord(word, w, context, arrowEnd, item.text, &labelOffset);
        if (code == kTokOk) code = w.EmitToken(word);
        if (word == kGoto || word == kLbl) labelWord = word;
        if (firstControl == 0) firstControl = word;
        pending = word;
      }
    }
    const bool end = item.kind == kTokEnd;
    if (code == kTokOk && end && IsControlWord(pending)) code = CloseCondition(pending, w, context);
    if (code == kTokOk) {
      char* cursor = w.cursor();
      int n = w.length();
      code = TokAppendItem(&cursor, &n, &previous, &item);
      w.Advance(n);
    }
    if (code != kTokOk) {
      *text = p;
      *length = w.length();
      return code;
    }
    if (end) {
      const uint8_t b = At(p, 0);
      if (b == 0 || b == 0xFF || !programMode) *ended = 1;
      *text = b == 0 ? p : p + 1;
      break;
    }
    p += item.sourceLength;
  }
  *length = w.length();
  *total += w.length();
  return kTokOk;
}

int TextToTokens(const char* text, char* out, int* length, int* errorPosition) {
  *length = 0;
  if (errorPosition) *errorPosition = 0;
  out[0] = 0;
  const size_t n = text ? std::strlen(text) : 0;
  // The rewrite adds at most one ")" per byte.
  std::string buffer(text ? text : "", n);
  buffer.resize(2 * n + 2, '\0');
  int code = TextRewriteAssignments(buffer.data(), buffer.size());
  if (code != kTokOk) return code;
  auto context = std::make_unique<TokContext>();
  TokContextInit(context.get());
  const char* p = buffer.data();
  int converted = 0, total = 0, ended = 0;
  code = TokStatement(&p, out, &converted, &total, false, &ended, context.get());
  if (code != kTokOk) {
    if (errorPosition) *errorPosition = static_cast<int>(p - buffer.data());
    out[converted < kTokBufferSize ? converted : kTokBufferSize - 1] = 0;
    return code;
  }
  *length = converted > 0 ? converted - 1 : 0;
  return kTokOk;
}

int PrgDetokenize(const char* tokens, char* out, int* length) {
  *length = 0;
  out[0] = 0;
  int n = 0;
  for (const char* p = tokens; *p != 0;) {
    const uint8_t b = At(p, 0);
    char produced[kTokenNameMax + 2];
    int count = 0;
    if (b >= 0x80 && b != 0xFF) {
      if (At(p, 1) == 0) break;  // a lead byte cut by the terminator
      const uint16_t code = static_cast<uint16_t>(b << 8 | At(p, 1));
      if (b >= 0xE0 && b <= 0xEB) {
        const CommandTableEntry* e = TokenEntry(code);
        if (e) {
          count = static_cast<int>(std::strlen(e->name));
          std::memcpy(produced, e->name, static_cast<size_t>(count));
        } else {
          produced[0] = static_cast<char>(0xEE);
          produced[1] = static_cast<char>(0x93);
          count = 2;
        }
      } else if (b != 0xF8) {
        produced[0] = p[0];
        produced[1] = p[1];
        count = 2;
      }
      p += 2;
    } else {
      if ((b >= 0x20 && b <= 0x7E) || b == 0xFF) {
        if (!TokConvertMulDiv(p, produced, 1, &count, true)) {
          produced[0] = p[0];
          count = 1;
        }
      }
      ++p;
    }
    if (count == 0) continue;
    if (n + count >= kTokBufferSize) {
      out[n] = 0;
      *length = n;
      return kTokErrLineTooLong;
    }
    std::memcpy(out + n, produced, static_cast<size_t>(count));
    n += count;
  }
  out[n] = 0;
  *length = n;
  return kTokOk;
}

namespace {

uint32_t Word(const uint8_t* data, uint32_t offset) {
  uint32_t v;
  std::memcpy(&v, data + offset, 4);
  return v;
}

}  // namespace

int PrgGetText(const uint8_t* data, uint32_t size, int type, const char** text, const char** end, int* kind) {
  if (type != 71 && type != 72) return kPrgErrDataType;
  if (!data || size < 12) return kPrgErrDataType;
  const uint32_t field = Word(data, 8);
  uint32_t at = 12;
  switch (field) {
    case 0: *kind = kPrgTextEditorOnly; break;
    case 1:
      if (Word(data, 0) == 0) {
        *kind = kPrgTextNone;
        return kTokOk;
      }
      *kind = kPrgTextProgram;
      break;
    case 2: *kind = kPrgTextFunctionProgram; break;
    case 3: *kind = kPrgTextFunction; at = 16; break;
    default: *kind = kPrgTextNone; return kTokOk;
  }
  const void* zero = at < size ? std::memchr(data + at, 0, size - at) : nullptr;
  if (!zero) return kPrgErrDataType;
  *text = reinterpret_cast<const char*>(data + at);
  *end = static_cast<const char*>(zero) + 1;
  return kTokOk;
}
