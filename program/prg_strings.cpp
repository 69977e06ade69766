// The string commands and RandSeed. Each reads its arguments in order, keeps a
// copy of every value it evaluated until it returns, and stores its result
// into the variable named among them only when nothing failed.
#include <cstring>
#include <string>
#include <vector>

#include "cas/core/app_store.h"
#include "numtext/decimal_random.h"
#include "numtext/decimal_round.h"
#include "numtext/mbtext.h"
#include "numtext/number_text.h"
#include "numtext/prgtext.h"
#include "program/prg_arguments.h"
#include "program/prg_command_table.h"
#include "program/prg_commands.h"
#include "program/prg_run.h"
#include "program/prg_scan.h"

namespace {

constexpr int kErrSyntax = 2;
constexpr int kErrMemory = 4;
constexpr int kErrArgument = 8;
constexpr int kErrDomain = 16;
constexpr int kErrDataType = 32;
constexpr int kErrInvalidString = 112;
constexpr int kErrTooLong = 128;
// A handheld string holds at most this many bytes; a join may fill it up to
// the join limit.
constexpr size_t kTextLimit = 15360;
constexpr size_t kJoinLimit = 15351;
// Counts that may take any sign; values beyond 32 bits saturate at these two.
constexpr long kAnyInteger = -2147483647L;
constexpr long kSaturatedHigh = 2147483647L;

// One character of a text: its first byte and its width (1, or 2 for a lead
// byte with its second byte; a lead byte at the very end stands alone).
struct Char {
  size_t at;
  size_t width;
};

std::vector<Char> Chars(const std::string& text) {
  std::vector<Char> chars;
  const char* start = text.c_str();
  for (const char* p = start; *p;) {
    const char* from = p;
    MbNextChar(&p);
    chars.push_back({static_cast<size_t>(from - start), static_cast<size_t>(p - from)});
  }
  return chars;
}

// The characters first to first + count - 1 (clipped to the text).
std::string Slice(const std::string& text, const std::vector<Char>& chars, size_t first, size_t count) {
  if (first >= chars.size() || count == 0) return "";
  const size_t last = first + count < chars.size() ? first + count : chars.size();
  const size_t from = chars[first].at;
  const size_t to = chars[last - 1].at + chars[last - 1].width;
  return text.substr(from, to - from);
}

// Reads a handler's arguments in order and stores its result. Every value
// evaluated is copied and the copies are freed with the reader.
class ArgumentReader {
 public:
  explicit ArgumentReader(const char** position) : position_(position), buffer_(kPrgResultBufferSize) {}
  ~ArgumentReader() {
    for (auto& [copy, kind] : copies_) PrgFreeValue(copy, kind);
  }
  ArgumentReader(const ArgumentReader&) = delete;
  ArgumentReader& operator=(const ArgumentReader&) = delete;

  // A value of any kind; present false when the argument is left out.
  int Value(ComplexDecimal* z, const uint8_t** stored, int* kind, bool* present, int mode) {
    *present = false;
    if (!Step()) return 0;
    uint8_t flags = 0;
    if (int c = PrgEvalArgument(position_, z, buffer_.data(), kind, &flags, mode)) return c;
    ended_ = (flags & kPrgArgLast) != 0;
    if (!(flags & kPrgArgPresent)) return 0;
    *present = true;
    uint8_t* copy = PrgDupValue(buffer_.data(), *kind);
    if (copy) copies_.emplace_back(copy, *kind);
    *stored = copy;
    return 0;
  }

  // A string argument's text.
  int String(std::string* text) {
    ComplexDecimal z{};
    const uint8_t* stored = nullptr;
    int kind = 0;
    bool present = false;
    if (int c = Value(&z, &stored, &kind, &present, 1)) return c;
    if (!present) return kErrSyntax;
    if (kind != kPrgValueString || !stored) return kErrDataType;
    const char* bare = CasApiStringToText(stored, true);
    if (!bare) return kErrMemory;
    text->assign(bare);
    // A lead byte just before the terminator (a text cut short in a file) is
    // no character: kept, it would join whatever a command puts after it.
    const std::vector<Char> chars = Chars(*text);
    if (!chars.empty() && chars.back().width == 1) {
      const auto last = static_cast<uint8_t>((*text)[chars.back().at]);
      if (last >= 0x80 && last != 0xFF) text->pop_back();
    }
    return 0;
  }

  // A whole number of at least least (a count or position), or a real
  // number of any value (real); optional ones may be left out.
  int Number(DecimalNumber* value, bool optional, bool* present) {
    ComplexDecimal z{};
    const uint8_t* stored = nullptr;
    int kind = 0;
    if (int c = Value(&z, &stored, &kind, present, 1)) return c;
    if (!*present) return optional ? 0 : kErrSyntax;
    if (kind != kPrgValueReal) return kErrDataType;
    *value = z.re;
    return 0;
  }
  int Integer(long* value, long least, bool optional = false, bool* present = nullptr) {
    bool given = false;
    DecimalNumber number;
    if (int c = Number(&number, optional, &given)) return c;
    if (present) *present = given;
    if (!given) return 0;
    if (const uint16_t error = number.ErrorCode()) return error;
    DecimalNumber whole = number;
    if (number.IsSpecial() || BcdIntPart(&whole) || whole != number) return kErrDomain;
    // Counts beyond any text's length act alike, so the value may saturate.
    *value = number.ToIntSaturated();
    if (*value < least) return kErrDomain;
    return 0;
  }

  // The variable that receives the result (name mode 0); its text is kept.
  int Target() {
    if (!Step()) return kErrSyntax;
    while (**position_ == ' ') ++*position_;
    const char* start = *position_;
    PrgVarName name{};
    uint8_t flags = 0;
    if (int c = PrgGetArgumentName(position_, &name, &flags, 0)) return c;
    ended_ = (flags & kPrgArgLast) != 0;
    if (!(flags & kPrgArgPresent)) return kErrSyntax;
    size_t length = static_cast<size_t>(*position_ - start);
    while (length > 0 && start[length - 1] == ' ') --length;
    target_.assign(start, length);
    return 0;
  }

  // 8 when an argument follows the last one the command takes.
  int Finish() const { return ended_ ? 0 : kErrArgument; }

  int StoreText(const std::string& text) {
    uint8_t* image = CasApiTextToString(text.c_str());
    if (!image) return kErrMemory;
    uint8_t* copy = PrgDupValue(image, kPrgValueString);
    if (!copy) return kErrMemory;
    copies_.emplace_back(copy, kPrgValueString);
    ComplexDecimal z{};
    return PrgStoreToName(target_.data(), static_cast<int>(target_.size()), &z, copy, kPrgValueString, false);
  }
  int StoreNumber(long value) {
    ComplexDecimal z{};
    z.re = DecimalNumber(static_cast<int>(value));
    return PrgStoreToName(target_.data(), static_cast<int>(target_.size()), &z, nullptr, kPrgValueReal, false);
  }

 private:
  // Before every argument but the first: false when the statement has ended,
  // else the "," is stepped over.
  bool Step() {
    if (first_) {
      first_ = false;
      return true;
    }
    if (ended_) return false;
    PrgNextArgument(position_);
    return true;
  }

  const char** position_;
  std::vector<uint8_t> buffer_;
  std::vector<std::pair<uint8_t*, int>> copies_;
  std::string target_;
  bool first_ = true;
  bool ended_ = false;
};

// Every handler leaves the position at the statement end, also when it fails.
int Finished(const char** position, int code) {
  if (code) PrgSkipStatement(position);
  return code;
}

// A handler that reads a string and a target and stores a text made from it.
template <typename Transform>
int StringToString(const char** position, Transform transform) {
  ArgumentReader in(position);
  std::string text;
  int c = in.String(&text);
  if (!c) c = in.Target();
  if (!c) c = in.Finish();
  if (!c) c = in.StoreText(transform(text));
  return Finished(position, c);
}

bool EqualNoCase(const std::string& a, const char* b) {
  if (a.size() != std::strlen(b)) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != b[i]) return false;
  return true;
}

}  // namespace

int PrgStrJoin(const char** position) {
  ArgumentReader in(position);
  std::string a, b;
  int c = in.String(&a);
  if (!c) c = in.String(&b);
  if (!c) c = in.Target();
  if (!c) c = in.Finish();
  if (!c && a.size() + b.size() > kJoinLimit) c = kErrTooLong;
  if (!c) c = in.StoreText(a + b);
  return Finished(position, c);
}

int PrgStrLen(const char** position) {
  ArgumentReader in(position);
  std::string text;
  int c = in.String(&text);
  if (!c) c = in.Target();
  if (!c) c = in.Finish();
  if (!c) c = in.StoreNumber(static_cast<long>(Chars(text).size()));
  return Finished(position, c);
}

int PrgStrCmp(const char** position) {
  ArgumentReader in(position);
  std::string a, b;
  int c = in.String(&a);
  if (!c) c = in.String(&b);
  if (!c) c = in.Target();
  if (!c) c = in.Finish();
  if (!c) {
    const int order = MbStrCompare(a.c_str(), b.c_str());
    c = in.StoreNumber(order < 0 ? -1 : order > 0 ? 1 : 0);
  }
  return Finished(position, c);
}

int PrgStrSrc(const char** position) {
  ArgumentReader in(position);
  std::string text, pattern;
  long start = 1;
  int c = in.String(&text);
  if (!c) c = in.String(&pattern);
  if (!c) c = in.Target();
  if (!c) c = in.Integer(&start, 1, true);
  if (!c) c = in.Finish();
  if (!c) {
    const std::vector<Char> chars = Chars(text);
    long found = 0;
    for (size_t k = static_cast<size_t>(start - 1); k < chars.size() && !found; ++k)
      if (text.compare(chars[k].at, pattern.size(), pattern) == 0 && chars[k].at + pattern.size() <= text.size())
        found = static_cast<long>(k) + 1;
    c = in.StoreNumber(found);
  }
  return Finished(position, c);
}

int PrgStrLeft(const char** position) {
  ArgumentReader in(position);
  std::string text;
  long count = 0;
  int c = in.String(&text);
  if (!c) c = in.Integer(&count, 0);
  if (!c) c = in.Target();
  if (!c) c = in.Finish();
  if (!c) c = in.StoreText(Slice(text, Chars(text), 0, static_cast<size_t>(count)));
  return Finished(position, c);
}

int PrgStrRight(const char** position) {
  ArgumentReader in(position);
  std::string text;
  long count = 0;
  int c = in.String(&text);
  if (!c) c = in.Integer(&count, 0);
  if (!c) c = in.Target();
  if (!c) c = in.Finish();
  if (!c) {
    const std::vector<Char> chars = Chars(text);
    const size_t n = static_cast<size_t>(count) < chars.size() ? static_cast<size_t>(count) : chars.size();
    c = in.StoreText(Slice(text, chars, chars.size() - n, n));
  }
  return Finished(position, c);
}

int PrgStrMid(const char** position) {
  ArgumentReader in(position);
  std::string text;
  long start = 1, count = 0;
  bool counted = false;
  int c = in.String(&text);
  if (!c) c = in.Integer(&start, 1);
  if (!c) c = in.Target();
  if (!c) c = in.Integer(&count, 0, true, &counted);
  if (!c) c = in.Finish();
  if (!c) {
    const std::vector<Char> chars = Chars(text);
    const size_t first = static_cast<size_t>(start - 1);
    c = in.StoreText(Slice(text, chars, first, counted ? static_cast<size_t>(count) : chars.size()));
  }
  return Finished(position, c);
}

int PrgExpToStr(const char** position) {
  ArgumentReader in(position);
  ComplexDecimal z{};
  const uint8_t* stored = nullptr;
  int kind = 0;
  bool present = false;
  // Mode 0: numbers arrive as expressions and print as the engine prints them.
  int c = in.Value(&z, &stored, &kind, &present, 0);
  if (!c && !present) c = kErrSyntax;
  if (!c && kind == kPrgValueString) c = kErrDataType;
  if (!c) c = in.Target();
  if (!c) c = in.Finish();
  std::string readable;
  if (!c) {
    const char* printed = stored ? CasApiStoredToText(stored) : nullptr;
    if (!printed) {
      c = kErrMemory;
    } else {
      const std::string tokens(printed);
      std::vector<char> out(kTokBufferSize, 0);
      int length = 0;
      c = PrgDetokenize(tokens.c_str(), out.data(), &length);
      if (!c) readable.assign(out.data(), static_cast<size_t>(length));
    }
  }
  if (!c && readable.size() > kTextLimit) c = kErrTooLong;
  if (!c) c = in.StoreText(readable);
  return Finished(position, c);
}

int PrgChrToNum(const char** position) {
  ArgumentReader in(position);
  std::string text;
  long at = 1;
  int c = in.String(&text);
  if (!c) c = in.Target();
  if (!c) c = in.Integer(&at, 1, true);
  if (!c) c = in.Finish();
  long code = 0;
  if (!c) {
    const std::vector<Char> chars = Chars(text);
    if (static_cast<size_t>(at) <= chars.size()) {
      const Char& ch = chars[static_cast<size_t>(at - 1)];
      const auto lead = static_cast<uint8_t>(text[ch.at]);
      if (lead < 0x80 || lead == 0xFF)
        code = lead;
      else if (ch.width == 2 && MbIsSpecialLead(lead))
        code = (lead - 0xEB) * 256 + static_cast<uint8_t>(text[ch.at + 1]);
      else
        c = kErrArgument;  // another lead byte, or one cut off by the text's end
    }
  }
  if (!c) c = in.StoreNumber(code);
  return Finished(position, c);
}

int PrgNumToChr(const char** position) {
  ArgumentReader in(position);
  long code = 0;
  int c = in.Integer(&code, 0);
  if (!c) c = in.Target();
  if (!c) c = in.Finish();
  if (!c && code >= 1024) c = kErrDomain;
  if (!c) {
    char ch[3] = {};
    if (code >= 1 && code <= 0x7F) {
      ch[0] = static_cast<char>(code);
    } else if (code >= 256) {
      ch[0] = static_cast<char>(0xEB + code / 256);
      ch[1] = static_cast<char>(code % 256);
      // Only a character the set has; a lone lead byte would break the text.
      if (!MbIsDisplayable(ch)) ch[0] = ch[1] = 0;
    }
    c = in.StoreText(ch);
  }
  return Finished(position, c);
}

int PrgNumToStr(const char** position) {
  ArgumentReader in(position);
  DecimalNumber value;
  bool present = false;
  std::string format;
  int c = in.Number(&value, false, &present);
  if (!c) c = in.String(&format);
  if (!c) c = in.Target();
  if (!c) c = in.Finish();
  if (!c) {
    const bool shaped = format.size() == 4 && format[3] >= '0' && format[3] <= '9';
    const std::string word = shaped ? format.substr(0, 3) : "";
    if (!shaped || (!EqualNoCase(word, "fix") && !EqualNoCase(word, "sci"))) c = kErrInvalidString;
  }
  if (!c) {
    char out[kNumTextSize] = {};
    const int digits = format[3] - '0';
    if (EqualNoCase(format.substr(0, 3), "fix"))
      BcdToTextFix(&value, out, digits);
    else
      BcdToTextSci(&value, out, digits);
    c = in.StoreText(out);
  }
  return Finished(position, c);
}

int PrgStrUpr(const char** position) {
  return StringToString(position, [](std::string text) {
    for (const Char& ch : Chars(text)) MbCharToUpper(&text[ch.at]);
    return text;
  });
}

int PrgStrLwr(const char** position) {
  return StringToString(position, [](std::string text) {
    for (const Char& ch : Chars(text)) MbCharToLower(&text[ch.at]);
    return text;
  });
}

int PrgStrInv(const char** position) {
  return StringToString(position, [](const std::string& text) {
    const std::vector<Char> chars = Chars(text);
    std::string out;
    for (size_t k = chars.size(); k-- > 0;) out += text.substr(chars[k].at, chars[k].width);
    return out;
  });
}

int PrgStrShift(const char** position) {
  ArgumentReader in(position);
  std::string text;
  long n = 1;
  int c = in.String(&text);
  if (!c) c = in.Target();
  if (!c) c = in.Integer(&n, kAnyInteger, true);
  if (!c) c = in.Finish();
  if (!c) {
    const std::vector<Char> chars = Chars(text);
    const size_t length = chars.size();
    const size_t shift = static_cast<size_t>(n < 0 ? -n : n) < length ? static_cast<size_t>(n < 0 ? -n : n) : length;
    const std::string blanks(shift, ' ');
    c = in.StoreText(n >= 0 ? Slice(text, chars, shift, length - shift) + blanks
                            : blanks + Slice(text, chars, 0, length - shift));
  }
  return Finished(position, c);
}

int PrgStrRotate(const char** position) {
  ArgumentReader in(position);
  std::string text;
  long n = 1;
  int c = in.String(&text);
  if (!c) c = in.Target();
  if (!c) c = in.Integer(&n, kAnyInteger, true);
  if (!c) c = in.Finish();
  if (!c) {
    const std::vector<Char> chars = Chars(text);
    const long length = static_cast<long>(chars.size());
    // The empty string rotates to itself (no remainder by a length of 0).
    long k = length ? n % length : 0;
    // A saturated count has no true remainder: beyond 32 bits is no count.
    if (n <= kAnyInteger || n >= kSaturatedHigh) c = kErrDomain;
    if (k < 0) k += length;
    const auto first = static_cast<size_t>(k);
    if (!c) c = in.StoreText(Slice(text, chars, first, chars.size() - first) + Slice(text, chars, 0, first));
  }
  return Finished(position, c);
}

int PrgRandSeed(const char** position) {
  ArgumentReader in(position);
  long seed = 0;
  int c = in.Integer(&seed, 0);
  if (!c) c = in.Finish();
  if (!c && seed > 9) c = kErrDomain;
  if (!c) {
    DecimalNumber x(static_cast<int>(seed));
    c = BcdRandSeed(&x);
  }
  return Finished(position, c);
}
