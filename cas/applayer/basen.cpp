// Base-N integer calculation.
#include "cas/applayer/basen.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cas/core/app_entry.h"
#include "cas/core/bigint.h"
#include "cas/core/cas_error.h"
#include "cas/core/cas_settings.h"
#include "cas/core/variables.h"

namespace {

// Evaluates a line of integer arithmetic with number bases in two passes over text. The first, a
// shift-reduce parser with an operator stack and an operand stack, writes the line back with
// parentheses that spell out precedence. The second reads that text strictly from left to right,
// recursing into parentheses and into the stored answer, so it relies on the first having run.
// Values are big integers on the way; the 32-bit limit is applied by the radix readers, the
// bitwise operators and the final formatting. Failures travel as a null value or an error code up
// to the entry point, which prepares the text to show.
constexpr int kErrSyntax = 2;
constexpr int kErrMemory = 4;
constexpr int kErrDivide = 14;
constexpr int kErrRange = 28;
constexpr size_t kStackSlots = 255;
constexpr size_t kRewrittenLimit = 15359;
// Operand nesting in the evaluation follows the parentheses of a line shorter
// than kCasBaseNLineLimit; "ans" adds one level (it may not nest).
constexpr int kMaxDepth = kCasBaseNLineLimit;
constexpr int64_t kTwo32 = int64_t{1} << 32;

int Lower(char c) { return std::tolower(static_cast<unsigned char>(c)); }

// The word must be given in lower case, because only the text is lowered. A text shorter than the
// word fails at its terminator, so nothing behind it is read.
bool StartsWithNoCase(const char* text, const char* word) {
  for (; *word; ++text, ++word)
    if (!*text || Lower(*text) != *word) return false;
  return true;
}

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// 99 is above every base in use, so the single test "digit >= base" in ParseRadix refuses both
// foreign characters and digits too large for the base.
int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const int l = Lower(c);
  return l >= 'a' && l <= 'f' ? l - 'a' + 10 : 99;
}

// The magnitude of an ordinary BigInt of at most 8 bytes.
bool Magnitude(const BigInt* v, uint64_t* m) {
  if (BigIntIsSpecial(v) || v->length > 8) return false;
  uint64_t r = 0;
  // Magnitude bytes are stored lowest first, so the loop starts at the top byte. With at most 8
  // bytes the shifts cannot lose anything.
  for (int i = v->length - 1; i >= 0; --i) r = r << 8 | v->Mag()[i];
  *m = r;
  return true;
}

// A value in -2^31 .. 2^31 - 1 as an integer.
bool ToInt32(const BigInt* v, int64_t* out) {
  uint64_t m = 0;
  if (!Magnitude(v, &m)) return false;
  // The range is checked on the magnitude: a magnitude of 2^63 or more has no
  // signed 64-bit negation.
  const bool negative = BigIntIsNegative(v);
  // The negative side reaches one further: magnitude 2147483648 is accepted for a negative value
  // and refused for a positive one.
  if (m > static_cast<uint64_t>(negative ? kTwo32 / 2 : kTwo32 / 2 - 1)) return false;
  *out = negative ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
  return true;
}

// The narrowing cast means callers must pass a value already inside the signed 32-bit range.
BigInt* FromInt64(int64_t v) { return BigIntFromInt(static_cast<int32_t>(v)); }

// Digits (with an optional final letter) of base read into a 32-bit pattern.
BigInt* ParseRadix(const char* text, int base, char letter, int* code) {
  size_t n = std::strlen(text);
  // A letter of 0 turns the stripping off. Base conversion needs that, since a final b may be the
  // digit 11 there.
  if (n > 0 && letter && Lower(text[n - 1]) == letter) --n;
  uint64_t value = 0;
  bool tooLarge = false;
  for (size_t i = 0; i < n; ++i) {
    const int d = DigitValue(text[i]);
    if (d >= base) {
      *code = kErrSyntax;
      return nullptr;
    }
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Once past 32 bits the value is pinned at 2^32, so the next multiplication by at most 16
    // cannot overflow 64 bits however long the text is. The flag stays set, and a bad digit later
    // on is still reported as a syntax error in preference to the range error.
    if (value >= static_cast<uint64_t>(kTwo32)) tooLarge = true, value = static_cast<uint64_t>(kTwo32);
  }
  if (tooLarge) {
    *code = kErrRange;
    return nullptr;
  }
  // Patterns with the top bit set are read as two's complement: FFFFFFFF is 4294967295 -
  // 4294967296 = -1, and 7FFFFFFF stays 2147483647.
  return FromInt64(value >= static_cast<uint64_t>(kTwo32 / 2) ? static_cast<int64_t>(value) - kTwo32
                                                             : static_cast<int64_t>(value));
}

// On true the value has been freed and the code set, so the caller must drop its pointer.
bool Special(BigInt* v, int* code) {
  if (!BigIntIsSpecial(v)) return false;
  BigIntFree(v);
  *code = kErrRange;
  return true;
}

// --- The rewrite into parenthesised form ---

// Reduce table: rows are the incoming kinds 1 to 7, columns the classes of
// the operator on top of the stack.
int Column(int cls) {
  // The word operators and, or and xor have no column. An arriving operator therefore never
  // reduces them, and they wait on the stack until a closing parenthesis or the end of the text.
  switch (cls) {
    case kBaseNOpen: return 0;
    case kBaseNPower: return 1;
    case kBaseNUnary: return 2;
    case kBaseNProduct: return 3;
    case kBaseNSum: return 4;
    case kBaseNComma: return 5;
    case kBaseNConvert: return 6;
    default: return -1;
  }
}

// A 1 means the operator on the stack is applied before the arriving one is pushed. Equal rank
// reduces, so 2^3^2 groups as (2^3)^2. The implied multiplications (rows 2 and 4) do not reduce a
// product and so bind tighter than a written one: 6/2(1+2) becomes 6/(2*(1+2)), which is 1. Row 0
// is empty because RowOf uses 0 for "no row".
constexpr bool kReduce[8][7] = {
    {},
    {0, 1, 0, 0, 0, 0, 0},  // ^
    {0, 1, 0, 0, 0, 0, 0},  // multiplication before ans
    {0, 0, 0, 0, 0, 0, 0},  // not( or the negative sign after an operator
    {0, 1, 1, 0, 0, 0, 0},  // multiplication before ( baseConvert( not( or the sign
    {0, 1, 1, 1, 0, 0, 0},  // * /
    {0, 1, 1, 1, 1, 0, 0},  // + - and or xor
    {0, 1, 1, 1, 1, 0, 0},  // ,
};

bool MustReduce(int row, int topClass) {
  const int column = Column(topClass);
  return column >= 0 && kReduce[row][column];
}

int ClassOf(const std::string& text) {
  int length = 0;
  return CasBaseNTokenClass(text.c_str(), &length);
}

// The row a stacked operator's class reads in the reduce table (0: none).
int RowOf(int cls) {
  switch (cls) {
    case kBaseNPower: return 1;
    case kBaseNUnary: return 3;
    case kBaseNProduct: return 5;
    case kBaseNSum: return 6;
    case kBaseNComma: return 7;
    default: return 0;
  }
}

// Holds the two stacks for one rewrite. Operands are finished pieces of text, and a reduction
// replaces the top ones by one longer piece. Run expects empty stacks, so an object serves for a
// single line.
class Rewriter {
 public:
  int Run(char* text, int capacity);

 private:
  int PushOperator(const std::string& s) {
    if (operators_.size() >= kStackSlots) return kErrMemory;
    operators_.push_back(s);
    return 0;
  }
  int PushOperand(const std::string& s) {
    if (operands_.size() >= kStackSlots) return kErrMemory;
    operands_.push_back(s);
    return 0;
  }
  int TopClass() const { return operators_.empty() ? -1 : ClassOf(operators_.back()); }
  int Binary();
  int Unary(bool closing);
  // Reduces the top by its class: binary for the operators, unary for the
  // unary ones; anything else is 2.
  int ReduceTop(bool closing);
  int Multiplication(int row);
  int OnOperator(int row, const std::string& op);

  std::vector<std::string> operators_;
  std::vector<std::string> operands_;
};

int Rewriter::Binary() {
  if (operands_.size() < 2 || operators_.empty()) return kErrSyntax;
  std::string right = operands_.back();
  operands_.pop_back();
  std::string left = operands_.back();
  operands_.pop_back();
  const std::string op = operators_.back();
  operators_.pop_back();
  // A piece starting with a minus is enclosed: 3*-5 becomes 3*(-(5)). Without the parentheses the
  // evaluator would meet the minus while * still has no operand, and fail.
  if (!left.empty() && left[0] == '-') left = "(" + left + ")";
  if (!right.empty() && right[0] == '-') right = "(" + right + ")";
  const int top = ClassOf(op);
  // Parentheses are added when the operator below would otherwise be applied first by the
  // left-to-right evaluator. In 2+3*4 the + lies below the product, giving 2+(3*4). In 2*3+4 the
  // product is reduced with nothing below it and stays bare, since reading from the left already
  // gives 10.
  bool wrap = false;
  if (!operators_.empty()) {
    const int below = ClassOf(operators_.back());
    // An and, or or xor below binds more loosely than every other operator.
    wrap = below == kBaseNOpen || below == kBaseNWord || (RowOf(below) && MustReduce(RowOf(below), top));
  }
  const bool word = top == kBaseNWord;
  std::string text;
  if (wrap) text += '(';
  text += left;
  if (word) text += ' ';
  text += op;
  if (word) text += ' ';
  text += right;
  if (wrap) text += ')';
  if (text.size() > kRewrittenLimit) return kErrMemory;
  return PushOperand(text);
}

// An opening parenthesis on top is simply discarded and leaves the operand as it is. Otherwise the
// operator is folded into the text of the top operand, so no operand is popped.
int Rewriter::Unary(bool closing) {
  if (operators_.empty()) return kErrSyntax;
  const std::string op = operators_.back();
  operators_.pop_back();
  if (ClassOf(op) == kBaseNOpen) return 0;
  if (operands_.empty()) return kErrSyntax;
  std::string& operand = operands_.back();
  // The sign is stacked as a two-byte token starting with EE, which keeps it apart from the binary
  // minus. The other unary operator is "not(".
  const bool isNot = op[0] != '\xEE';
  if (closing)
    operand = isNot ? "(not(" + operand + "))" : "(-" + operand + ")";
  else
    operand = isNot ? "(not(" + operand + "))" : "-(" + operand + ")";
  return operand.size() > kRewrittenLimit ? kErrMemory : 0;
}

int Rewriter::ReduceTop(bool closing) {
  switch (TopClass()) {
    case kBaseNPower:
    case kBaseNProduct:
    case kBaseNSum:
    case kBaseNComma:
    case kBaseNWord:
      return Binary();
    case kBaseNUnary:
      return Unary(closing);
    default:
      return kErrSyntax;
  }
}

int Rewriter::Multiplication(int row) {
  // Only operators binding tighter than the implied product are applied first: 2^3ans turns into
  // 2^3*ans, with the power already complete.
  while (!operators_.empty() && MustReduce(row, TopClass()))
    if (int c = ReduceTop(false)) return c;
  return PushOperator("*");
}

int Rewriter::OnOperator(int row, const std::string& op) {
  while (!operators_.empty() && MustReduce(row, TopClass()))
    if (int c = ReduceTop(false)) return c;
  return PushOperator(op);
}

// Reads tokens from left to right, pushing operands and reducing operators as the table demands,
// then empties the stacks. The text is overwritten only on success, so on an error it still holds
// the input.
int Rewriter::Run(char* text, int capacity) {
  std::string work(text);
  // Missing closing parentheses are supplied at the end.
  long open = 0;
  // The count starts at the second character. An opening parenthesis in first place that is never
  // closed gets no partner here and is dropped from the stack by the final loop instead.
  for (size_t i = 1; i < work.size(); ++i) open += work[i] == '(' ? 1 : work[i] == ')' ? -1 : 0;
  if (open > 0) work.append(static_cast<size_t>(open), ')');
  // What was read last: 0 nothing, 1 digits, 2 ans, 3 an operator or sign, 4 an opening
  // parenthesis or function, 5 a closing parenthesis. States 1, 2 and 5 end a value, so a value
  // starting after them either implies a multiplication or is an error.
  int state = 0;
  size_t i = 0;
  for (int steps = 0; i < work.size(); ++steps) {
    if (steps > kCasBaseNLineLimit * 8) return kErrSyntax;
    const char* p = work.c_str() + i;
    if (*p == ' ') {
      ++i;
      continue;
    }
    int length = 1;
    const int cls = CasBaseNTokenClass(p, &length);
    const bool afterValue = state == 1 || state == 2 || state == 5;
    int c = 0;
    switch (cls) {
      case kBaseNOpen:
        if (afterValue) {
          // The product is pushed without moving on. The same parenthesis is read again in state
          // 3, where it no longer follows a value and is pushed itself.
          if ((c = Multiplication(4))) return c;
          state = 3;
          continue;
        }
        if ((c = PushOperator("("))) return c;
        state = 4;
        break;
      case kBaseNPower:
        if (!afterValue) return kErrSyntax;
        if ((c = OnOperator(1, "^"))) return c;
        state = 3;
        break;
      case kBaseNUnary: {
        const bool isNot = p[0] != '\xEE';
        if (afterValue && (c = Multiplication(4))) return c;
        if ((c = PushOperator(isNot ? "not(" : "\xEE\x32"))) return c;
        // "not" leaves its parenthesis to be read next.
        length = isNot ? 3 : 2;
        state = isNot ? 4 : 3;
        break;
      }
      case kBaseNProduct: {
        if (!afterValue) return kErrSyntax;
        const bool times = p[0] == '*' || (p[0] == '\xEE' && p[1] == '\x10');
        if ((c = OnOperator(5, times ? "*" : "/"))) return c;
        state = 3;
        break;
      }
      case kBaseNSum:
      case kBaseNWord:
        if (afterValue) {
          if ((c = OnOperator(6, std::string(p, static_cast<size_t>(length))))) return c;
          state = 3;
          break;
        }
        {
          // A sign: a run of signs folds into one.
          bool negative = cls == kBaseNWord || p[0] == '-';
          size_t j = i + static_cast<size_t>(length);
          for (;; ++j) {
            while (j < work.size() && work[j] == ' ') ++j;
            if (j >= work.size() || (work[j] != '+' && work[j] != '-')) break;
            if (work[j] == '-') negative = !negative;
          }
          if (negative && (c = PushOperator("\xEE\x32"))) return c;
          state = 3;
          i = j;
          continue;
        }
      case kBaseNComma:
        if (!afterValue) return kErrSyntax;
        if ((c = OnOperator(7, ","))) return c;
        state = 3;
        break;
      case kBaseNConvert:
        if (afterValue && (c = Multiplication(4))) return c;
        if ((c = PushOperator("baseConvert("))) return c;
        state = 4;
        break;
      case kBaseNClose:
        state = 5;
        for (;;) {
          // Reduces back to the matching opener. A plain parenthesis vanishes, because Binary and
          // Unary have already enclosed what needs it. An empty stack means a closing parenthesis
          // without an opener.
          const int top = TopClass();
          if (top == kBaseNOpen) {
            operators_.pop_back();
            break;
          }
          if (top == kBaseNConvert) {
            if (operands_.empty()) return kErrSyntax;
            std::string& operand = operands_.back();
            // The conversion gets parentheses of its own so that the evaluator meets it as a
            // complete group, the only form in which it recognises the name.
            operand = "(baseConvert(" + operand + "))";
            if (operand.size() > kRewrittenLimit) return kErrMemory;
            operators_.pop_back();
            break;
          }
          if (top < 0) return kErrSyntax;
          if ((c = ReduceTop(true))) return c;
        }
        break;
      case kBaseNOperand: {
        // Digits directly after ans or a closing parenthesis are refused, whereas a parenthesis or
        // ans in the same place multiplies.
        if (state == 2 || state == 5) return kErrSyntax;
        size_t j = i;
        int k = 0;
        while (j < work.size() && CasBaseNTokenClass(work.c_str() + j, &k) == kBaseNOperand) j += static_cast<size_t>(k);
        const std::string digits = work.substr(i, j - i);
        if (state == 1) {
          // Digits separated only by spaces are joined, so 12 34 is the one operand 1234.
          operands_.back() += digits;
        } else if ((c = PushOperand(digits))) {
          return c;
        }
        state = 1;
        i = j;
        continue;
      }
      case kBaseNAns:
        if (afterValue) {
          if ((c = Multiplication(2))) return c;
          state = 3;
          continue;
        }
        if ((c = PushOperand("ans"))) return c;
        state = 2;
        break;
      default:
        return kErrSyntax;
    }
    i += static_cast<size_t>(length);
  }
  while (!operators_.empty()) {
    const int top = TopClass();
    const int c = top == kBaseNOpen || top == kBaseNUnary ? Unary(false) : ReduceTop(false);
    if (c) return c;
  }
  // An empty line or empty parentheses leave no operand, and values never joined by an operator
  // leave several. Both are syntax errors.
  if (operands_.size() != 1) return kErrSyntax;
  std::string result = operands_.back();
  if (!result.empty() && result[0] == '-') result = "(" + result + ")";
  if (result.size() + 1 > static_cast<size_t>(capacity) || result.size() > kRewrittenLimit) return kErrMemory;
  std::memcpy(text, result.c_str(), result.size() + 1);
  return 0;
}

// --- Evaluation ---

int OperatorAt(const char* p, int* length) {
  *length = 1;
  // These numbers are the operator codes of CasBaseNApply: 1 +, 2 -, 3 *, 4 /, 5 ^, 6 and, 7 or, 8
  // xor, 9 not; 0 means no operator. They are unrelated to the token classes of the rewrite.
  switch (p[0]) {
    case '+': return 1;
    case '-': return 2;
    case '*': return 3;
    case '/': return 4;
    case '^': return 5;
    default: break;
  }
  if (p[0] == '\xEE' && (p[1] == '\x10' || p[1] == '\x15')) {
    *length = 2;
    return p[1] == '\x10' ? 3 : 4;
  }
  if (StartsWithNoCase(p, "and")) return *length = 3, 6;
  if (StartsWithNoCase(p, "or")) return *length = 2, 7;
  if (StartsWithNoCase(p, "xor")) return *length = 3, 8;
  if (StartsWithNoCase(p, "not")) return *length = 3, 9;
  return 0;
}

BigInt* ReadInBase(const std::string& text, int base, int* code) {
  switch (base) {
    case 2: return CasBaseNParseBinary(text.c_str(), code);
    case 8: return CasBaseNParseOctal(text.c_str(), code);
    case 16: return CasBaseNParseHex(text.c_str(), code);
    default: return CasBaseNParseDecimal(text.c_str(), code);
  }
}

int LetterBase(char c) {
  switch (Lower(c)) {
    case 'b': return 2;
    case 'o': return 8;
    case 'd': return 10;
    case 'h': return 16;
    default: return 0;
  }
}

// State shared by all recursion levels of one calculation: the base for numbers without a letter,
// the error code, and the output base a conversion asked for.
struct Evaluation {
  int base;
  int* code;
  int* target;
  bool inAnswer = false;
};

BigInt* Evaluate(const char* text, size_t n, Evaluation& e, int depth);

// The text of "Answer" in its place; an "ans" inside it would recurse without end.
BigInt* EvaluateAnswer(Evaluation& e, int depth) {
  if (e.inAnswer) {
    *e.code = kErrSyntax;
    return nullptr;
  }
  std::string answer(kCasBaseNLineLimit + 1, '\0');
  CasAnswerText(answer.data(), static_cast<int>(answer.size()));
  answer.resize(std::strlen(answer.c_str()));
  if (answer.size() >= static_cast<size_t>(kCasBaseNLineLimit)) {
    *e.code = kErrSyntax;
    return nullptr;
  }
  // The answer is rewritten in a buffer of its own, as its text needs the same explicit
  // parentheses as the line. It is then evaluated with the same state, so its numbers without a
  // letter are read in the current base.
  std::vector<char> work(answer.begin(), answer.end());
  work.resize(kRewrittenLimit + 2, '\0');
  if ((*e.code = CasBaseNParenthesize(work.data(), static_cast<int>(work.size())))) return nullptr;
  e.inAnswer = true;
  BigInt* v = Evaluate(work.data(), std::strlen(work.data()), e, depth + 1);
  // The mark is cleared again so that a line may use ans several times, as in ans+ans; only ans
  // within the answer itself is refused.
  e.inAnswer = false;
  return v;
}

// Folds the text into acc: each operand is combined by the operator that stood before it. For
// 2+(3*4), acc becomes 2 at the +, the group returns 12, and the pending + gives 14. Text behind n
// still belongs to the enclosing group or is the terminator, so n and not the terminator bounds
// the loop.
BigInt* Evaluate(const char* text, size_t n, Evaluation& e, int depth) {
  int* code = e.code;
  // The rewritten form of a line that fits may be longer than the line: the
  // rewrite's own limit holds here.
  if (n > kRewrittenLimit || depth > kMaxDepth) {
    *code = kErrSyntax;
    return nullptr;
  }
  if (n >= 12 && StartsWithNoCase(text, "baseconvert(")) {
    const std::string args(text + 12, n - 12);
    return CasBaseNConvertArgs(args.c_str(), code, e.target);
  }
  BigInt* acc = nullptr;
  BigInt* ready = nullptr;  // an operand already read (base letter, group of "ans")
  // -1 stands for "no operator yet"; CasBaseNApply then takes the first operand as it is.
  int pending = -1;
  std::string operand;      // the digits of the current operand
  std::string operandText;  // what the current operand was, for the empty test
  bool spaced = false;
  bool closedByGroup = false;
  // Frees what this level still holds. Callers pass *code through to keep the code set by a deeper
  // call.
  auto fail = [&](int c) -> BigInt* {
    if (acc) BigIntFree(acc);
    if (ready) BigIntFree(ready);
    *code = c;
    return nullptr;
  };
  auto take = [&]() -> BigInt* {
    if (ready) {
      BigInt* r = ready;
      ready = nullptr;
      return r;
    }
    return ReadInBase(operand, e.base, code);
  };
  // Hands both acc and the value over to CasBaseNApply, so neither may be used afterwards. On
  // failure acc is null and the code is set, which keeps fail from freeing it twice.
  auto apply = [&](BigInt* value, int op) -> bool {
    acc = CasBaseNApply(acc, value, op, code, operandText.c_str());
    if (!acc) return false;
    if (Special(acc, code)) return acc = nullptr, false;
    operand.clear();
    operandText.clear();
    spaced = false;
    return true;
  };
  for (size_t i = 0; i < n;) {
    const char* p = text + i;
    const char c = *p;
    closedByGroup = false;
    if (c == ' ') {
      if (!operandText.empty()) spaced = true;
      ++i;
      continue;
    }
    int opLength = 0;
    const int op = OperatorAt(p, &opLength);
    const int letter = LetterBase(c);
    // Because b and d are also hex digits, a letter counts as a base mark only when an operator, a
    // closing parenthesis or the end follows. In 1Dh the D is followed by h and stays a digit; the
    // h then ends the operand, which is 29.
    if (letter && !operand.empty() && !ready && CasBaseNOperatorAfter(p) >= 0) {
      // A base letter ends the operand.
      operand += c;
      operandText += c;
      if (!(ready = ReadInBase(operand, letter, code))) return fail(*code);
      operand.clear();
      ++i;
      continue;
    }
    if (op == 0 && (c == 'a' || c == 'A') && StartsWithNoCase(p, "ans")) {
      if (!operandText.empty()) return fail(kErrSyntax);
      if (!(ready = EvaluateAnswer(e, depth))) return fail(*code);
      operandText = "ans";
      i += 3;
      continue;
    }
    if (op == 0 && (std::isdigit(static_cast<unsigned char>(c)) || IsHexDigit(c) || Lower(c) == 'h' ||
                    Lower(c) == 'o')) {
      if (spaced || ready) return fail(kErrSyntax);
      operand += c;
      operandText += c;
      ++i;
      continue;
    }
    if (c == '(') {
      if (!operandText.empty()) return fail(kErrSyntax);
      size_t j = i + 1;
      // Finds the matching parenthesis by depth. If there is none, j stops at n and the group is
      // the rest of the text.
      for (int level = 1; j < n; ++j) {
        if (text[j] == '(') ++level;
        if (text[j] == ')' && --level == 0) break;
      }
      BigInt* group = Evaluate(text + i + 1, j - i - 1, e, depth + 1);
      if (!group) return fail(*code);
      // A placeholder: the digits are empty after a group, and CasBaseNApply refuses an empty
      // operand text for every operator from * on.
      operandText = "()";
      if (!apply(group, pending)) return fail(*code);
      i = j < n ? j + 1 : n;
      while (i < n && text[i] == ' ') ++i;
      if (i >= n) {
        // The group has already been applied. Without this mark the code after the loop would read
        // one more, empty operand.
        pending = 0;
        closedByGroup = true;
        break;
      }
      int k = 0;
      if (const int next = OperatorAt(text + i, &k); next && next != 9) {
        pending = next;
        i += static_cast<size_t>(k);
      } else if (text[i] == '(' || IsHexDigit(text[i])) {
        // A group followed directly by another group or by a digit multiplies. No character is
        // consumed, so the next round reads the operand itself.
        pending = 3;
      } else {
        return fail(kErrSyntax);
      }
      continue;
    }
    if (op) {
      // The same operator twice in a row has no operand in between and is refused.
      if (op == pending && operandText.empty() && acc) return fail(kErrSyntax);
      BigInt* value = take();
      if (!value) return fail(*code);
      if (!apply(value, pending)) return fail(*code);
      pending = op;
      i += static_cast<size_t>(opLength);
      continue;
    }
    return fail(kErrSyntax);
  }
  if (closedByGroup && pending == 0) return acc;
  BigInt* value = take();
  if (!value) return fail(*code);
  if (!apply(value, pending)) return fail(*code);
  return acc;
}

}  // namespace

// The order of the tests matters: and, ans and baseconvert( begin with hex digits and "or" with a
// base letter, so the words are tried before the single-character operand at the end. "not" counts
// only with its parenthesis.
int CasBaseNTokenClass(const char* p, int* length) {
  *length = 1;
  const char c = p[0];
  switch (c) {
    case '(': return kBaseNOpen;
    case '^': return kBaseNPower;
    case '*':
    case '/': return kBaseNProduct;
    case '+':
    case '-': return kBaseNSum;
    case ',': return kBaseNComma;
    case ')': return kBaseNClose;
    default: break;
  }
  if (c == '\xEE') {
    *length = p[1] ? 2 : 1;
    if (p[1] == '\x32') return kBaseNUnary;
    if (p[1] == '\x10' || p[1] == '\x15') return kBaseNProduct;
    return kBaseNOther;
  }
  if (StartsWithNoCase(p, "not(")) return *length = 4, kBaseNUnary;
  if (StartsWithNoCase(p, "baseconvert(")) return *length = 12, kBaseNConvert;
  if (StartsWithNoCase(p, "and")) return *length = 3, kBaseNWord;
  if (StartsWithNoCase(p, "xor")) return *length = 3, kBaseNWord;
  if (StartsWithNoCase(p, "or")) return *length = 2, kBaseNWord;
  if (StartsWithNoCase(p, "ans")) return *length = 3, kBaseNAns;
  if (std::isdigit(static_cast<unsigned char>(c)) || (Lower(c) >= 'a' && Lower(c) <= 'f') || Lower(c) == 'h' ||
      Lower(c) == 'o')
    return kBaseNOperand;
  return kBaseNOther;
}

// Looks past the character text points at, skipping spaces. Gives 0 at the end or a closing
// parenthesis, the code 1 to 8 of a binary operator, and -1 for anything else, including "not".
int CasBaseNOperatorAfter(const char* text) {
  const char* p = text + 1;
  while (*p == ' ') ++p;
  if (*p == 0 || *p == ')') return 0;
  if (static_cast<uint8_t>(*p) >= 0x79 && *p != '\xEE') return -1;
  int length = 0;
  const int op = OperatorAt(p, &length);
  return op >= 1 && op <= 8 ? op : -1;
}

// Consumes v. Values from 2^31 to 2^32 - 1 are taken as bit patterns, so 4294967295 becomes -1;
// larger ones, and negative ones below -2^31, are range errors.
BigInt* CasBaseNToSigned32(BigInt* v, int* code) {
  uint64_t m = 0;
  if (BigIntIsNegative(v) && !BigIntIsSpecial(v)) {
    int64_t value = 0;
    if (ToInt32(v, &value)) return v;
    BigIntFree(v);
    *code = kErrRange;
    return nullptr;
  }
  if (!Magnitude(v, &m) || m >= static_cast<uint64_t>(kTwo32)) {
    BigIntFree(v);
    *code = kErrRange;
    return nullptr;
  }
  if (m < static_cast<uint64_t>(kTwo32 / 2)) return v;
  BigIntFree(v);
  return FromInt64(static_cast<int64_t>(m) - kTwo32);
}

// Only reports: v comes back unchanged even when it is out of range, and stays with the caller.
BigInt* CasBaseNCheckInt32(BigInt* v, bool* inRange) {
  int64_t value = 0;
  *inRange = ToInt32(v, &value);
  return v;
}

BigInt* CasBaseNParseBinary(const char* text, int* code) { return ParseRadix(text, 2, 'b', code); }
BigInt* CasBaseNParseOctal(const char* text, int* code) { return ParseRadix(text, 8, 'o', code); }
BigInt* CasBaseNParseHex(const char* text, int* code) { return ParseRadix(text, 16, 'h', code); }

// Unlike the radix readers this sets no 32-bit limit. 3000000000-2999999999 therefore works, as
// only the result 1 has to fit when it is formatted.
BigInt* CasBaseNParseDecimal(const char* text, int* code) {
  size_t n = std::strlen(text);
  if (n > 0 && Lower(text[n - 1]) == 'd') --n;
  for (size_t i = 0; i < n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      *code = kErrSyntax;
      return nullptr;
    }
  const std::string digits(text, n);
  BigInt* v = BigIntFromText(digits.c_str());
  if (Special(v, code)) return nullptr;
  return v;
}

// Empty text must be refused here, since ParseRadix would read it as 0. The target base is only
// checked; the value itself does not depend on it.
BigInt* CasBaseNParseDigits(const char* text, int from, int to, int* code) {
  if (from < 2 || from > 16 || to < 2 || to > 16 || !*text) {
    *code = kErrSyntax;
    return nullptr;
  }
  BigInt* v = ParseRadix(text, from, 0, code);
  return v ? CasBaseNToSigned32(v, code) : nullptr;
}

// Takes the text after "baseConvert(" with its closing parenthesis. For "FF,16,2)" the value is
// 255 and the target 2. The target applies to the formatting of the whole line, and the last
// successful conversion sets it.
BigInt* CasBaseNConvertArgs(const char* text, int* code, int* target) {
  if (std::strlen(text) >= static_cast<size_t>(kCasBaseNLineLimit)) {
    *code = kErrSyntax;
    return nullptr;
  }
  const std::string args(text);
  const size_t first = args.find(',');
  const size_t second = first == std::string::npos ? first : args.find(',', first + 1);
  const size_t close = second == std::string::npos ? second : args.find(')', second + 1);
  // A missing comma carries npos through the searches, so one test covers every missing part. The
  // parenthesis must also be the last character.
  if (close == std::string::npos || close + 1 != args.size()) {
    *code = kErrSyntax;
    return nullptr;
  }
  auto trim = [](std::string s) {
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  // Gives -1 for anything but one or two digits, which the range check in CasBaseNParseDigits then
  // refuses.
  auto base = [&](const std::string& s) {
    const std::string t = trim(s);
    if (t.empty() || t.size() > 2) return -1;
    int b = 0;
    for (char c : t) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
      b = b * 10 + (c - '0');
    }
    return b;
  };
  const int from = base(args.substr(first + 1, second - first - 1));
  const int to = base(args.substr(second + 1, close - second - 1));
  BigInt* v = CasBaseNParseDigits(trim(args.substr(0, first)).c_str(), from, to, code);
  if (v) *target = to;
  return v;
}

int CasBaseNFormat(const BigInt* v, char* out, int base) {
  if (!out) return kErrSyntax;
  int64_t value = 0;
  if (!ToInt32(v, &value)) return kErrRange;
  if (base == 10) {
    std::snprintf(out, kCasBaseNResultSize, "%lld", static_cast<long long>(value));
    return 0;
  }
  if (base < 2 || base > 16) return kErrSyntax;
  // Outside base 10 a negative value is shown as its 32-bit pattern: -1 in base 16 is FFFFFFFF.
  // The longest output is 32 binary digits, and the caller's buffer must hold them, the terminator
  // and a possible base letter.
  uint64_t pattern = static_cast<uint64_t>(value < 0 ? value + kTwo32 : value);
  char digits[kCasBaseNResultSize];
  int n = 0;
  // Digits come out lowest first and are reversed below. Testing at the end makes zero print as
  // "0".
  do {
    digits[n++] = "0123456789ABCDEF"[pattern % static_cast<uint64_t>(base)];
    pattern /= static_cast<uint64_t>(base);
  } while (pattern);
  for (int k = 0; k < n; ++k) out[k] = digits[n - 1 - k];
  out[n] = 0;
  return 0;
}

int CasBaseNFormatSuffixed(const BigInt* v, char* out, int base) {
  if (!out) return kErrSyntax;
  if (CasBaseNFormat(v, out, base)) return kErrRange;
  const size_t n = std::strlen(out);
  // 32 bits: 11 octal digits, the first of them below 4.
  const bool fits = base == 2 ? n <= 32 : base == 8 ? n < 11 || (n == 11 && out[0] < '4') : base == 16 ? n < 9 : true;
  if (!fits) return kErrRange;
  const char letter = base == 2 ? 'b' : base == 8 ? 'o' : base == 16 ? 'h' : 'd';
  out[n] = letter;
  out[n + 1] = 0;
  return 0;
}

// Frees both operands in every case. Negative values act as two's complement patterns: -1 and 255
// gives 255.
BigInt* CasBaseNBitwise(BigInt* a, BigInt* b, int op, int* code) {
  int64_t x = 0, y = 0;
  const bool ok = ToInt32(a, &x) && ToInt32(b, &y);
  BigIntFree(a);
  BigIntFree(b);
  if (!ok) {
    *code = kErrSyntax;
    return nullptr;
  }
  const auto p = static_cast<uint32_t>(x), q = static_cast<uint32_t>(y);
  const uint32_t r = op == 6 ? (p & q) : op == 7 ? (p | q) : (p ^ q);
  return FromInt64(static_cast<int32_t>(r));
}

// Consumes acc and b, also on failure. acc may be null, which counts as 0 for the operators that
// need a left side.
BigInt* CasBaseNApply(BigInt* acc, BigInt* b, int op, int* code, const char* operandText) {
  auto fail = [&](int c) -> BigInt* {
    if (acc) BigIntFree(acc);
    BigIntFree(b);
    *code = c;
    return nullptr;
  };
  if (op >= 3 && (!operandText || !*operandText)) return fail(kErrSyntax);
  // A first operand replaces acc. "not" uses only b and gives -b-1, the bitwise complement: not(5)
  // is -6.
  if (op <= 0 || op == 9) {
    if (acc) BigIntFree(acc);
    return op == 9 ? BigIntSubSmall(BigIntNegate(b), 1) : b;
  }
  if (!acc) acc = BigIntFromInt(0);
  switch (op) {
    case 1: return BigIntAdd(acc, b);
    case 2: return BigIntSub(acc, b);
    case 3: return BigIntMul(acc, b);
    case 4:
      if (BigIntCompareSmall(b, 0) == 0) return fail(kErrDivide);
      return BigIntDivMod(acc, b, nullptr);
    case 5: {
      const bool zeroBase = BigIntCompareSmall(acc, 0) == 0;
      if (zeroBase && BigIntCompareSmall(b, 0) == 0) return fail(kErrDivide);
      if (BigIntIsNegative(b)) {
        BigIntFree(acc);
        BigIntFree(b);
        return BigIntFromInt(0);
      }
      uint64_t e = 0;
      const bool small = Magnitude(b, &e);
      uint64_t m = 0;
      const bool unit = Magnitude(acc, &m) && m <= 1;
      if (unit) {
        // 0, 1 and -1 keep their size for any exponent.
        const bool odd = BigIntTestBit(b, 0);
        const bool negative = BigIntIsNegative(acc);
        BigIntFree(acc);
        BigIntFree(b);
        return BigIntFromInt(m == 0 ? 0 : negative && odd ? -1 : 1);
      }
      // The base is at least 2 in magnitude here, so the power has at least as many bits as the
      // exponent says. Refusing early avoids a long calculation that could not fit a BigInt
      // anyway.
      if (!small || e > 8 * kBigIntMaxLength) return fail(kErrRange);
      return BigIntPow(acc, b);
    }
    default:
      return CasBaseNBitwise(acc, b, op, code);
  }
}

// The length limit applies to the input line, while capacity bounds the rewritten text, which may
// be longer.
int CasBaseNParenthesize(char* text, int capacity) {
  if (!text || std::strlen(text) >= static_cast<size_t>(kCasBaseNLineLimit)) return kErrSyntax;
  Rewriter rewriter;
  return rewriter.Run(text, capacity);
}

// Expects text already passed through CasBaseNParenthesize. *target stays 0 unless a conversion
// was evaluated.
BigInt* CasBaseNEvaluate(const char* text, int base, int* code, int* target) {
  *code = 0;
  *target = 0;
  Evaluation e{base, code, target};
  return Evaluate(text, std::strlen(text), e, 0);
}

// Runs the whole calculation inside a guard. out is an empty string whenever an error code is
// returned.
int CasBaseNCalculate(const char* line, int base, char* out) {
  if (!out) return kErrSyntax;
  out[0] = 0;
  if (!line || std::strlen(line) >= static_cast<size_t>(kCasBaseNLineLimit)) return kErrSyntax;
  // Read before the guard is entered, as it tells whether a caller already has one. In that case a
  // raised error is passed on to it and the resets are left to it.
  const bool enclosing = CasTryDepth() > 0;
  int code = 0;
  const int raised = CasGuarded([&] {
    CasResetSession();
    std::vector<char> work(kRewrittenLimit + 2, '\0');
    std::memcpy(work.data(), line, std::strlen(line) + 1);
    code = CasBaseNParenthesize(work.data(), static_cast<int>(work.size()));
    int target = 0;
    BigInt* value = code ? nullptr : CasBaseNEvaluate(work.data(), base, &code, &target);
    if (value) {
      // A conversion's result is written without a base letter; any other result carries the
      // letter of the current base.
      code = target ? CasBaseNFormat(value, out, target) : CasBaseNFormatSuffixed(value, out, base);
      BigIntFree(value);
    }
  });
  if (raised) {
    if (enclosing) CasThrow(raised);
    CasResetAfterError();
    out[0] = 0;
    return raised;
  }
  // Division by zero and 0^0 are shown as a result and not reported as an error.
  if (code == kErrDivide) {
    std::strcpy(out, "Undefined");
    code = 0;
  }
  if (code) out[0] = 0;
  if (!enclosing) CasResetAfterErrorAll();
  return code;
}
