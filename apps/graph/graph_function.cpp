// GraphFunction: construction from each source and evaluation through the engine's
// application entries.
#include "apps/graph/graph_function.h"

#include <cstring>
#include <memory>
#include <string>

#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/sequence_store.h"
#include "apps/graph/stat_graph_plot.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/app_entry.h"
#include "numtext/mbtext.h"
#include "numtext/prgtext.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

constexpr char kSystem[] = "system";
constexpr char kXc[] = "\xE4\x30";
constexpr char kYc[] = "\xE4\x31";
constexpr char kRc[] = "\xE4\x33";
constexpr char kThetaC[] = "\xE4\x34";
constexpr char kTc[] = "\xE4\x35";
constexpr uint16_t kPiecewiseToken = 0xE0A7;
constexpr uint16_t kTrigToExpToken = 0xE08A;
constexpr uint16_t kTimesDot = 0xEE92;
constexpr int kNoCompile = 2;
constexpr int kUnequalLists = 9;

struct TypeFlags {
  int type;
  uint32_t flags;
};
// The flags are ready-made combinations of the kFn bits. 0x198, for example, is kFnOfX,
// kFnInequality, kFnGreater and kFnOwnsTexts, and adding kFnOrEqual gives the 0x1B8 of 3131. Each
// row has kFnOwnsTexts, so a graph built from these flags copies its texts.
const TypeFlags kSheetTypes[] = {
    {3123, 0x108}, {3124, 0x409}, {3125, 0x40A}, {3126, 0x208}, {3127, 0x198}, {3128, 0x298}, {3129, 0x188},
    {3130, 0x288}, {3131, 0x1B8}, {3132, 0x2B8}, {3133, 0x1A8}, {3134, 0x2A8}, {3199, 0xA008},
};

// The compiled image of a function text (freed by the holder), or null with the code.
class Compiled {
 public:
  Compiled(const char* text, int* code) {
    *code = 0;
    image_ = CasCompileGraphText(text ? text : "", CasHeapAllocate, code);
    // Callers test Get() and then return the code, so a null image must not leave 0 there, or a
    // failed compilation would read as success.
    if (!image_ && *code == 0) *code = kNoCompile;
  }
  ~Compiled() { CasHeapRelease(image_); }
  // Two holders of one image would both release it.
  Compiled(const Compiled&) = delete;
  Compiled& operator=(const Compiled&) = delete;
  const uint8_t* Get() const { return image_; }

 private:
  uint8_t* image_;
};

// The element count of the text's value for variable: 0 with *count (0 for no list), or the
// compilation's code.
int ListCount(const char* text, const char* variable, int* count) {
  *count = 0;
  int code = 0;
  Compiled compiled(text, &code);
  if (!compiled.Get()) return code;
  int n = 0;
  // A value that does not depend on the variable simply is no list.
  if (CasApiEvalForVar(compiled.Get(), variable, &n) == 0 && n > 0) *count = n;
  // Only a failed compilation gives a nonzero result. A failed evaluation ends here with *count
  // still 0, so callers must look at both the result and the count.
  return 0;
}

// The first character code at p and its byte length (0 at the terminator).
int CharAt(const char* p, uint16_t* code) {
  const char* q = p;
  MbNextChar(&q);
  const int length = static_cast<int>(q - p);
  // Plain char may be signed, so the lead byte goes through uint8_t before it is shifted. The
  // bytes E0 A7 then give 0xE0A7, which compares equal to kPiecewiseToken.
  const auto b = static_cast<uint8_t>(p[0]);
  *code = length == 2 ? static_cast<uint16_t>(b << 8 | static_cast<uint8_t>(p[1])) : b;
  return length;
}

// Null gives an allocated empty string, so the result can be read without a null test and must be
// released with delete[].
char* CopyText(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  char* copy = new char[n + 1];
  if (n) std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

// A statistics graph's formula is readable text (names such as ln, the constants and the root
// as handheld characters, a coefficient joined to its factor); the curve compiles token form.
// A text that does not convert is kept as it is.
char* FormulaTokens(const char* text) {
  // Each path returns a fresh CopyText, so the graph can own the result whether or not the
  // conversion worked.
  if (!text || !*text) return CopyText(text);
  std::unique_ptr<char[]> tokens(new char[kTokBufferSize]());
  int length = 0;
  if (TextToTokens(text, tokens.get(), &length) != 0) return CopyText(text);
  return CopyText(tokens.get());
}

void WriteTraceVariable(const char* name, const DecimalNumber& value) {
  McsWriteBytes(kSystem, name, 0, sizeof(DecimalNumber), &value);
}

// An evaluation's code through the graph filter; TRUE and FALSE become 1 and 0.
int Filtered(int code, DecimalNumber* value) {
  // The filter decides whether an error ends the evaluation. If it refuses, the engine's own code
  // goes back, not the filter's; if it accepts, the caller sees 0 and the value the filter left.
  if (code != 0 && GraphEvalErrorFilter(code, value) != 0) return code;
  BcdFromLogical(value);
  return 0;
}

// Type 7, the types above 8 and the 0 used for a null plot take the formula path of the
// constructor.
bool IsStatDataGraph(int type) { return (type >= 1 && type <= 6) || type == 8; }

}  // namespace

uint32_t GraphSheetTypeToFlags(int type) {
  for (const TypeFlags& row : kSheetTypes)
    if (row.type == type) return row.flags;
  return static_cast<uint32_t>(type);
}

uint32_t GraphTypeToFlags(int type) {
  return type == kGraphTypeShade ? static_cast<uint32_t>(type) : GraphSheetTypeToFlags(type);
}

// Undefined sequences are skipped without being counted. With a and c defined, n = 1 passes a
// (defined becomes 1), skips b and returns 2 for c. A result of 0 can mean either a or that
// nothing was found.
int SequenceSelectedIndex(int n) {
  const int form = SequenceGetItem0() != 0 ? kSeqExplicit : StupGetFlag(30) + kSeqNextFromZero;
  int defined = 0;
  for (int k = 1; k <= 3; ++k) {
    const char* data = nullptr;
    uint8_t selected = 0;
    if (SeqVarLookup(k, &data, &selected, form) != 1) continue;
    if (defined == n) return k - 1;
    ++defined;
  }
  return 0;
}

bool SequenceTextAsFunctionOfX(const char* text, int n, char* out, int capacity) {
  const int index = SequenceSelectedIndex(n - 1);
  // The three term tokens lie 5 apart: index 0 gives 0xE436 and index 2 gives 0xE440.
  const uint16_t term = static_cast<uint16_t>(0xE436 + 5 * index);
  // The editor writes the term as its letter and the subscript n; a stored token stands for
  // the same term.
  const uint16_t letter = static_cast<uint16_t>('a' + index);
  constexpr uint16_t kSubscriptN = 0xECFE;
  std::string result;
  for (const char* p = text ? text : ""; *p != '\0';) {
    uint16_t code = 0;
    int length = CharAt(p, &code);
    uint16_t next = 0;
    const int nextLength = p[length] != '\0' ? CharAt(p + length, &next) : 0;
    // The letter counts as the term only with the subscript right after it, so a plain variable a
    // stays as it is. Both characters are consumed together: the bytes 61 EC FE 2B 31 become "x+1"
    // for index 0.
    if (code == letter && next == kSubscriptN) {
      length += nextLength;
      result += 'x';
    } else if (code == term) {
      result += 'x';
    } else if (code == kTimesDot) {
      result += '*';
    } else {
      result.append(p, static_cast<size_t>(length));
    }
    p += length;
  }
  // The capacity includes the terminator. When the result does not fit, out is left untouched.
  if (static_cast<int>(result.size()) + 1 > capacity) return false;
  std::memcpy(out, result.c_str(), result.size() + 1);
  return true;
}

void PolarToRect(const DecimalNumber& r, const DecimalNumber& theta, DecimalNumber* x, DecimalNumber* y) {
  // Flag values 1 and 2 are used directly as AngleUnit values, so the enumeration must keep
  // matching them; any other setting means degrees.
  const int flag = StupGetFlag(2);
  const AngleUnit unit = flag == 1 || flag == 2 ? static_cast<AngleUnit>(flag) : kAngleDegrees;
  // Cosine and sine replace their argument, so each needs its own copy of theta. The caller's x
  // must not be the same object as r, because r is read again after *x is written.
  DecimalNumber c = theta, s = theta;
  BcdCos(&c, unit);
  BcdSin(&s, unit);
  *x = PlotMul(r, PlotNormalized(c));
  *y = PlotMul(r, PlotNormalized(s));
}

// r serves as input and output: it carries theta into the engine call and the radius out of it.
int GraphEvalPolar(DecimalNumber* r, const DecimalNumber& theta, int strand, const uint8_t* compiled) {
  *r = theta;
  return Filtered(CasApiEvalAtReal(compiled, kGraphVarTheta, r, false, strand), r);
}

int32_t GraphMatrixRows(const char* name) {
  uint32_t rows = 0, columns = 0;
  if (McsGetMatrixDims(kSystem, name, &rows, &columns) != kMcsOk) return 0;
  return static_cast<int32_t>(rows);
}

// ---------------------------------------------------------------------------
// Construction

GraphFunction::GraphFunction(uint32_t flagBits, const char* expression, int number, int style)
    : functionNumber(number), lineStyle(style), flags(flagBits) {
  // The texts must be in place first, since both the list count and the content marks read them.
  // An expression that does not compile is not reported here: the graph simply stays without
  // kFnList and draws one strand.
  TakeTexts(expression, nullptr);
  SysBeginBusy();
  int n = 0;
  if (ListCount(text, VariableName(), &n) == 0 && n != 0) {
    count = n;
    flags |= kFnList;
  }
  SysEndBusy();
  MarkTextContents();
  SetKindsFromFlags();
}

GraphFunction::GraphFunction(ShadePair, uint32_t flagBits, const char* expression, int style,
                             const DecimalNumber& lower, const DecimalNumber& upper)
    : lineStyle(style), flags(flagBits | kFnOwnsTexts), lowerBound(lower), upperBound(upper) {
  // No list is counted for a pair, because Strands() gives 2 from the flag alone.
  TakeTexts(expression, nullptr);
  MarkTextContents();
  kind = 5;
  readoutKind = 1;
}

GraphFunction::GraphFunction(Parametric, uint32_t flagBits, const char* xt, const char* yt, int number, int style)
    : functionNumber(number), lineStyle(style), flags(flagBits) {
  TakeTexts(xt, yt);
  SysBeginBusy();
  int n1 = 0, n2 = 0;
  // The pair becomes a list only when both halves have the same nonzero length. Lengths 3 and 2
  // leave a single strand without an error, whereas RecountStrands returns 9 for them.
  if (ListCount(text, kGraphVarT, &n1) == 0 && ListCount(text2, kGraphVarT, &n2) == 0 && n1 != 0 && n1 == n2) {
    count = n1;
    flags |= kFnList;
  }
  SysEndBusy();
  MarkTextContents();
  SetKindsFromFlags();
}

GraphFunction::GraphFunction(TableGraph, int graphFlag, uint32_t flagBits, const char* first, const char* second,
                             int number, int style)
    : count(GraphMatrixRows("FResult")),
      functionNumber(number),
      sourceType(graphFlag ? 20 : 21),
      markType(5),
      lineStyle(style),
      flags(flagBits | kFnPoints) {
  TakeTexts(first, second);
  if (StupGetFlag(22) == 1) extraFlags |= 0x4;
  MarkTextContents();
  SetKindsFromFlags();
}

GraphFunction::GraphFunction(StatGraphPlot* plot) {
  const int type = plot ? plot->GraphType() : 0;
  sourceType = type;
  // A data graph keeps the plot and takes its name without copying, so kFnOwnsStatPlot makes the
  // destructor delete the plot but not the name.
  if (plot && IsStatDataGraph(type)) {
    statPlot = plot;
    kind = 12;
    flags = kFnOwnsStatPlot | kFnPoints | kFnOfX;
    name = plot->NameText();
    markType = static_cast<uint16_t>(plot->MarkType());
    // Type 5 has a fixed 5 points. Type 6 adds the low and high points to those 5, so 2 low and 1
    // high give 8.
    count = type == 5 ? 5 : type == 6 ? 5 + plot->LowPointCount() + plot->HighPointCount() : plot->PointCount();
    readoutKind = type == 4 || type == 8 ? 17 : type == 5 ? 18 : type == 6 ? 19 : 1;
    if (type == 2 || type == 8) extraFlags |= 0x2;
    return;
  }
  // A formula graph: the curve is an ordinary function of x; the object is not needed.
  flags = kFnOwnsTexts | kFnOfX;
  // The formula and the name are copied before the plot is deleted below. A null plot gives empty
  // texts.
  text = FormulaTokens(plot ? plot->FormulaText() : nullptr);
  name = CopyText(plot ? plot->NameText() : nullptr);
  // Kind 13 also tells the destructor to release name, so a name under this kind must come from
  // new[].
  kind = 13;
  readoutKind = 1;
  delete plot;
  MarkTextContents();
}

// An explicit graph gets kFnSequenceOfX, kFnOfX and kFnOwnsTexts; the others get kFnPoints in
// place of kFnSequenceOfX. The kind follows sequenceType instead, so the caller has to pass a type
// and an explicitFlag that agree.
GraphFunction::GraphFunction(SequenceGraph, const char* expression, int sequenceIndex, int sequenceType,
                             int sumFlag, int connectFlag, int explicitFlag, int start)
    : count(GraphMatrixRows("SqResult")),
      word1(start),
      functionNumber(sequenceIndex),
      sourceType(22),
      flags(explicitFlag ? 0x80108u : 0x908u) {
  TakeTexts(expression, nullptr);
  const bool after = sequenceType == kSeqAfterFromZero || sequenceType == kSeqAfterFromOne;
  kind = sequenceType == kSeqExplicit ? 11 : after ? 10 : 9;
  // Indexes 1 to 3 map to separate ranges: 5 to 7, or 8 to 10 with the sum, and 11 to 13, or 14 to
  // 16 with the sum, for explicit graphs. Index 2 with the sum and no explicit flag gives 2 + 4 +
  // 3 = 9.
  readoutKind = static_cast<uint8_t>(sequenceIndex + (explicitFlag ? 10 : 4) + (sumFlag ? 3 : 0));
  if (sumFlag) extraFlags |= 0x1;
  if (connectFlag) extraFlags |= 0x2;
  MarkTextContents();
}

// Ownership is read from the flags and kind at this moment. Setting kFnOwnsTexts later on a graph
// with borrowed texts would free the caller's memory, and clearing it would leak the copies.
GraphFunction::~GraphFunction() {
  if (flags & kFnOwnsTexts) {
    delete[] text;
    delete[] text2;
  }
  if (flags & kFnOwnsStatPlot) delete statPlot;
  if (kind == 13) delete[] name;
}

void GraphFunction::TakeTexts(const char* first, const char* second) {
  // This shared empty text stands in for a missing borrowed one. It is used only without
  // kFnOwnsTexts, so it is not freed, and nothing may write to it.
  static char empty[1] = "";
  if (flags & kFnOwnsTexts) {
    text = CopyText(first);
    text2 = (flags & kFnParametric) || second ? CopyText(second) : nullptr;
  } else {
    text = first ? const_cast<char*>(first) : empty;
    text2 = second ? const_cast<char*>(second) : ((flags & kFnParametric) ? empty : nullptr);
  }
}

void GraphFunction::SetKindsFromFlags() {
  const bool unnamed = functionNumber == 0;
  if (flags & kFnShadePair) {
    kind = 5;
    readoutKind = 1;
  } else if (flags & kFnParametric) {
    // Parametric flags include kFnCurve as well, so this test must come before the curve test,
    // which is left for polar graphs. An unnamed graph's kind is the named one plus 4, here 7
    // instead of 3.
    kind = unnamed ? 7 : 3;
    readoutKind = 3;
  } else if (flags & kFnOfX) {
    kind = unnamed ? 5 : 1;
    readoutKind = 1;
  } else if (flags & kFnOfY) {
    kind = unnamed ? 6 : 2;
    readoutKind = 1;
  } else if (flags & kFnCurve) {
    kind = unnamed ? 8 : 4;
    readoutKind = 2;
  }
}

// Stepping by whole characters keeps the second byte of a two-byte character from being taken for
// "|". Marks are only added, so replacing a text later would not remove its old ones.
void GraphFunction::MarkTextContents() {
  for (const char* t : {static_cast<const char*>(text), static_cast<const char*>(text2)}) {
    for (const char* p = t ? t : ""; *p != '\0';) {
      uint16_t code = 0;
      p += CharAt(p, &code);
      if (code == '|') flags |= kFnHasBar;
      if (code == kPiecewiseToken) flags |= kFnPiecewise;
      if (code == kTrigToExpToken) flags |= kFnTrigToExp;
    }
  }
}

// ---------------------------------------------------------------------------
// Evaluation

const char* GraphFunction::VariableName() const {
  if (flags & kFnOfY) return kGraphVarY;
  if (flags & (kFnOfX | kFnShadePair)) return kGraphVarX;
  if (flags & kFnParametric) return kGraphVarT;
  return kGraphVarTheta;
}

int GraphFunction::Strands() const {
  // The sheet's shade pair flags 0xA008 contain kFnList too, so the pair is tested before the
  // list.
  if (flags & kFnShadePair) return 2;
  return (flags & kFnList) && count > 0 ? count : 1;
}

int GraphFunction::RecountStrands() {
  int n = 0;
  if (flags & kFnParametric) {
    int n2 = 0;
    if (const int code = ListCount(text, kGraphVarT, &n)) return code;
    if (const int code = ListCount(text2, kGraphVarT, &n2)) return code;
    if (n != n2) return kUnequalLists;
  } else if (const int code = ListCount(text, VariableName(), &n)) {
    return code;
  }
  // Reached only when everything compiled and the lengths agree; on an error the old count and
  // flag stay in force.
  count = n;
  flags = n != 0 ? (flags | kFnList) : (flags & ~kFnList);
  return 0;
}

int GraphFunction::EvalAtVariable(DecimalNumber* out, const DecimalNumber& value, int strand,
                                  const uint8_t* compiled) const {
  *out = value;
  // The strand matters only for a list; other graphs pass 0 whatever the caller gave.
  return Filtered(CasApiEvalAtReal(compiled, VariableName(), out, false, (flags & kFnList) ? strand : 0), out);
}

int GraphFunction::EvalPairAtVariable(DecimalNumber* first, DecimalNumber* second, const DecimalNumber& value,
                                      int, const uint8_t* compiled) const {
  *first = value;
  BcdSetUndefined(second);
  const int code = CasApiEvalAtToPair(compiled, kGraphVarX, first, second, false);
  if (code != 0) {
    if (GraphEvalErrorFilter(code, first) != 0) return code;
    // After an accepted error the call counts as success, so second is made undefined again in
    // case the engine wrote to it.
    BcdSetUndefined(second);
    return 0;
  }
  BcdFromLogical(first);
  BcdFromLogical(second);
  return 0;
}

int GraphFunction::EvalAt(DecimalNumber* out, const DecimalNumber& value, int strand, int sequenceNumber) const {
  const char* source = text;
  std::string rewritten;
  if ((flags & kFnSequenceOfX) && sequenceNumber > 0) {
    // The formula's own text stays as it is: the rewrite works on a copy.
    rewritten.resize(std::strlen(text ? text : "") * 2 + 2);
    // Each replacement is one byte long and stands for at least one byte, so the result cannot
    // outgrow the text and the buffer is large enough. The zero bytes left behind it are cut off
    // by c_str().
    if (!SequenceTextAsFunctionOfX(text, sequenceNumber, rewritten.data(), static_cast<int>(rewritten.size())))
      return kNoCompile;
    source = rewritten.c_str();
  }
  int code = 0;
  // The expression is compiled anew on each call. Code that evaluates many points can compile once
  // and use EvalAtVariable.
  Compiled compiled(source, &code);
  if (!compiled.Get()) return code;
  if ((code = EvalAtVariable(out, value, strand, compiled.Get()))) return code;
  // For x = f(y) the result is the horizontal coordinate, so the two are swapped: x = y^2 at y = 3
  // writes 9 to "xc" and 3 to "yc". Any error returns earlier and leaves both variables alone.
  const bool ofY = (flags & kFnOfY) != 0;
  WriteTraceVariable(kXc, ofY ? *out : value);
  WriteTraceVariable(kYc, ofY ? value : *out);
  return 0;
}

int GraphFunction::EvalPairAtParameter(DecimalNumber* x, DecimalNumber* y, const DecimalNumber& parameter,
                                       int strand) const {
  DecimalNumber r;
  const int element = (flags & kFnList) ? strand : 0;
  int code = 0;
  if (flags & kFnParametric) {
    // Both halves are compiled before either is evaluated, so a yt that does not compile leaves x
    // and y untouched. An evaluation error in yt comes after x has been written.
    Compiled first(text, &code);
    if (!first.Get()) return code;
    Compiled second(text2, &code);
    if (!second.Get()) return code;
    *x = parameter;
    if ((code = Filtered(CasApiEvalAtReal(first.Get(), kGraphVarT, x, false, element), x))) return code;
    *y = parameter;
    return Filtered(CasApiEvalAtReal(second.Get(), kGraphVarT, y, false, element), y);
  }
  Compiled compiled(text, &code);
  if (!compiled.Get()) return code;
  if ((code = GraphEvalPolar(&r, parameter, element, compiled.Get()))) return code;
  PolarToRect(r, parameter, x, y);
  return 0;
}

int GraphFunction::EvalAtParameter(DecimalNumber* x, DecimalNumber* y, DecimalNumber* r,
                                   const DecimalNumber& parameter, int strand) const {
  int code = 0;
  if (flags & kFnParametric) {
    // The parametric path does not write r, so a caller must not read a radius from it.
    if ((code = EvalPairAtParameter(x, y, parameter, strand))) return code;
    WriteTraceVariable(kTc, parameter);
  } else {
    // The polar steps are repeated here because EvalPairAtParameter does not hand out the radius,
    // which is needed for r and "rc".
    Compiled compiled(text, &code);
    if (!compiled.Get()) return code;
    DecimalNumber radius;
    if ((code = GraphEvalPolar(&radius, parameter, (flags & kFnList) ? strand : 0, compiled.Get()))) return code;
    PolarToRect(radius, parameter, x, y);
    if (r) *r = radius;
    WriteTraceVariable(kRc, radius);
    WriteTraceVariable(kThetaC, parameter);
  }
  WriteTraceVariable(kXc, *x);
  WriteTraceVariable(kYc, *y);
  return 0;
}
