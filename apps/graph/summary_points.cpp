// The summary table's points: derivatives, zeros, the range and the real domain.
#include "apps/graph/summary_points.h"

#include <cstring>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/plot_decimal.h"
#include "cas/core/cas_memory.h"
#include "cas/core/cas_settings.h"
#include "cas/core/expr_handle.h"
#include "cas/core/numeric_services.h"
#include "numtext/number_text.h"
#include "storage/mcs_element.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

// Computes the data behind a summary table: the simplified derivatives of f, the x values that
// deserve a column, and the x range around them. SummaryPoints drives the work: it takes
// candidates from a list or from solved equations, lets the engine sort and clip them with
// rangeAppoint, and keeps those where f can be evaluated. Symbolic steps go to the engine as
// command text through SummaryEvaluate, and a break during a derivative or a solve ends the
// computation with code 1. Where f stops being real, bisection on its imaginary part supplies a
// point close to the border.
constexpr int kBreak = 1;
constexpr int kMemory = 4;
constexpr int kDimension = 9;
constexpr int kNoSolution = 18;
constexpr int kNoSolutionToo = 29;
constexpr uint16_t kPiecewiseToken = 0xE0A7;
constexpr uint16_t kTrigToExpToken = 0xE08A;
constexpr int kRealProbes = 15;
constexpr char kExponent[] = "\xEE\x03";

// An exponent of 998 or more is turned away here even when PlotFinite accepts the number, so
// near-overflow values do not become points.
bool Finite(const DecimalNumber& d) { return PlotFinite(d) && PlotExponent(d) < 998; }

// Searches the tokenized form of the text, not its spelling. The walk must step over whole
// two-byte tokens, or a second byte could pair with the byte after it and give a false match.
bool HasToken(const MbString& text, uint16_t token) {
  MbString tokens;
  int error = 0;
  TokenTextString(&tokens, text, &error);
  for (const char* p = tokens.Text(); *p != '\0';) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    // The test of the second byte keeps a lone lead byte at the end from carrying the walk past
    // the terminator.
    if (u[0] >= 0x80 && u[1] != 0) {
      if (((u[0] << 8) | u[1]) == token) return true;
      p += 2;
    } else {
      ++p;
    }
  }
  return false;
}

std::string ListText(const std::vector<std::string>& elements) {
  std::string out = "{";
  for (size_t k = 0; k < elements.size(); ++k) out += (k ? "," : "") + elements[k];
  return out + "}";
}

// The values of a solve result "{x=a,x=b}" that are no further equation in x.
void AppendSolutions(const std::string& result, std::vector<std::string>* values) {
  for (const std::string& e : SummaryListElements(result)) {
    if (e.size() < 3 || e.compare(0, 2, "x=") != 0) continue;
    const std::string value = e.substr(2);
    if (!value.empty() && value[0] != 'x') values->push_back(value);
  }
}

// "solve(" what ",x)": 0 with its solutions appended (none for "No Solution"), 1 on a
// break, 27 when the solver failed or had to fall back to the numeric root finders, whose
// decimal roots may leave some out. The solve runs as a plain calculation: an application
// call would make the engine refuse the numeric fallback and return the equation unsolved
// beside the roots it found, and the points would silently lack the others.
int Solve(const std::string& what, std::vector<std::string>* values, bool denominator) {
  std::string result;
  // The flag is cleared before the solve because it is read right after it; a value left from an
  // earlier solve would turn a good result into code 27.
  NumSolveClearUsedFlag();
  const int code = SummaryEvaluate("solve(" + what + ",x)", &result, false);
  if (code == kBreak) return kBreak;
  if (NumSolveUsedFlag()) return kSummaryCantSolve;
  if (code == 0 && result.size() >= 3 && result.compare(0, 3, "{x=") == 0) {
    AppendSolutions(result, values);
    return 0;
  }
  // Code 29 means no solutions for a derivative, but for the denominator it falls through to code
  // 27.
  if (code == kNoSolution || (code == kNoSolutionToo && !denominator)) return 0;
  // A result that is no list of solutions ("No Solution", "false") leaves none.
  if (code == 0 && (result.empty() || result[0] != '{' || result == "{}")) return 0;
  return kSummaryCantSolve;
}

// The list of the list input: its text (name, or folder\name from "StupList").
int InputListText(int flag11, std::string* text) {
  if (flag11 >= 1 && flag11 <= 6) {
    *text = "list" + std::to_string(flag11);
    return 0;
  }
  // Setting 7 names a list in a folder and needs flag 12 to be 1. Elements 2 and 3 of "StupList"
  // give the folder and the list name, each cut to eight bytes.
  if (flag11 == 7 && StupGetFlag(12) == 1) {
    char names[2][13] = {};
    uint8_t type = 0;
    for (int k = 0; k < 2; ++k) {
      if (McsReadListElement("system", "StupList", 12, 2 + k, &type, names[k]) != kMcsOk) return kMemory;
      names[k][8] = '\0';
    }
    *text = std::string(names[0]) + "\\" + names[1];
    return 0;
  }
  return kMemory;
}

// A text that gives no number becomes the undefined value, so callers get a defined operand
// without checking a code.
DecimalNumber Value(const std::string& text) {
  DecimalNumber d;
  if (EvalTextToNumber(text.c_str(), &d, 0) != 0) BcdSetUndefined(&d);
  return d;
}

}  // namespace

// The elements of a list text at its top level: "{a,b(c,d),e}" gives a, b(c,d), e.
std::vector<std::string> SummaryListElements(const std::string& list) {
  std::vector<std::string> out;
  if (list.size() < 2 || list.front() != '{' || list.back() != '}') return out;
  // A comma splits just at depth 0: in "{a,b(c,d),e}" the comma after c is met at depth 1 and
  // stays in the element. An empty last element is dropped, so "{}" gives none.
  int depth = 0;
  std::string current;
  for (size_t i = 1; i + 1 < list.size(); ++i) {
    const char c = list[i];
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(current);
      current.clear();
      continue;
    }
    current += c;
    // A two-byte character is copied whole, so that its second byte is never taken for a comma.
    if (static_cast<unsigned char>(c) >= 0x80 && i + 2 < list.size()) current += list[++i];
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

std::string SummaryNumberText(const DecimalNumber& value) {
  char text[kNumTextSize] = {};
  BcdToTextStandard(&value, text);
  return text;
}

int SummaryEvaluate(const std::string& text, std::string* result, bool appCall) {
  result->clear();
  // The scope is declared before the handle, so the handle is destroyed first, while the scope is
  // still open. The text is copied into *result before either ends.
  const CasMemoryScope scope;
  CasSetAppCall(appCall ? 1 : 0);
  int code = 0;
  const ExprHandle h(MbString(text.c_str()), &code, 1, 0, 0);
  MbString shown;
  if (code == 0) shown = h.ToText(&code);
  // Reset on success and failure alike, after the conversion to text, so that the application-call
  // mode does not leak into later evaluations.
  CasSetAppCall(0);
  if (code == 0) *result = shown.Text();
  return code;
}

int SummaryIsRealAt(const MbString& f, const std::string& x) {
  std::string result;
  const int code = SummaryEvaluate(std::string("approx(im(") + f.Text() + "|x=" + x + "))", &result);
  // A break counts as real and is not reported, so a caller that must stop on a break cannot learn
  // of it from this test.
  if (code == kBreak) return 1;
  return code == 0 && result == "0" ? 1 : 0;
}

int SummaryIsRealAtValue(const MbString& f, const DecimalNumber& x) {
  // The parentheses keep a negative number or one with an exponent together as the value
  // substituted for x.
  return SummaryIsRealAt(f, "(" + SummaryNumberText(x) + ")");
}

int SummaryBisectReal(const MbString& f, DecimalNumber* a, DecimalNumber* b, bool realAtA) {
  // The two pointers let one loop serve both directions; the caller's a and b are overwritten as
  // the interval shrinks to 1/128 of its width. With the real end at 0, the other at 8 and f real
  // up to 5, the midpoints are 4, 6, 5, 5.5, 5.25, 5.125 and 5.0625, and the real end finishes at
  // 5. That the starting end is real is taken on trust from the caller.
  DecimalNumber* real = realAtA ? a : b;
  DecimalNumber* other = realAtA ? b : a;
  int found = 0;
  for (int step = 0; step < kSummaryBisectionSteps; ++step) {
    const DecimalNumber middle = PlotDiv(PlotAdd(*real, *other), PlotInt(2));
    if (SummaryIsRealAtValue(f, middle)) {
      *real = middle;
      found = 1;
    } else {
      *other = middle;
    }
  }
  return found;
}

int SummaryFindRealPoint(const MbString& f, const DecimalNumber& lo, const DecimalNumber& hi, DecimalNumber* x) {
  static const int kEighths[7] = {4, 2, 6, 1, 3, 5, 7};
  const DecimalNumber width = PlotSub(hi, lo);
  for (int probe = 0; probe < kRealProbes; ++probe) {
    // Probes 7 to 14 give 1/16, 3/16 and so on to 15/16. Over [0, 16] the order is 8, 4, 12, 2, 6,
    // 10, 14, then 1, 3, 5 up to 15. The ends themselves are not tried, and *x is untouched on
    // failure.
    const DecimalNumber part = probe < 7 ? PlotDiv(PlotInt(kEighths[probe]), PlotInt(8))
                                         : PlotDiv(PlotInt(2 * (probe - 7) + 1), PlotInt(16));
    const DecimalNumber at = PlotAdd(lo, PlotMul(width, part));
    if (SummaryIsRealAtValue(f, at)) {
      *x = at;
      return 1;
    }
  }
  return 0;
}

int SummaryPoints(MbString* f, bool wantSecond, SummaryPointsResult* out) {
  *out = SummaryPointsResult{};
  if (HasToken(*f, kPiecewiseToken) || HasToken(*f, kTrigToExpToken)) return kSummaryCantSolve;
  // An arc length is evaluated first and its result replaces the caller's f, so the derivatives,
  // the tests and the later cell values work on the same text.
  if (std::strstr(f->Text(), "arcLen")) {
    std::string value;
    if (const int code = SummaryEvaluate(f->Text(), &value)) return code == kBreak ? kBreak : kSummaryCantSolve;
    *f = MbString(value.c_str());
  }
  out->rangeFlag = ViewWindowGetItem0() != 0 ? 1 : 0;
  SysBeginBusy();
  // The destructor ends the busy state on each of the many returns below.
  struct BusyEnd {
    ~BusyEnd() { SysEndBusy(); }
  } busy;
  for (int order = 1; order <= (wantSecond ? 2 : 1); ++order) {
    std::string d;
    const int code =
        SummaryEvaluate(std::string("simplify(diff(") + f->Text() + ",x," + std::to_string(order) + "))", &d);
    if (code == kBreak) return kBreak;
    // A result that still begins with "dif" is a derivative the engine left unevaluated, which is
    // of no use for a solve.
    if (code || d.empty() || d.compare(0, 3, "dif") == 0) return kSummaryCantSolve;
    (order == 1 ? out->firstDerivative : out->secondDerivative) = MbString(d.c_str());
  }
  ViewWindowRecord view{};
  ViewWindowRead(&view);
  const DecimalNumber xmin = view.values[0], xmax = view.values[1];
  // These stay true unless the ends of the view window are tested below, so the border search for
  // a single point runs just for an end known not to be real.
  bool minReal = true, maxReal = true;
  std::string list;
  const int flag11 = StupGetFlag(11);
  std::vector<std::string> values;
  // A list input replaces the solving and forces the range to come from the points, even when the
  // view window is defined.
  if (flag11 != 0) {
    out->rangeFlag = 1;
    if (const int code = InputListText(flag11, &list)) return code;
  } else {
    if (const int code = Solve(out->firstDerivative.Text(), &values, false)) return code;
    if (wantSecond)
      if (const int code = Solve(out->secondDerivative.Text(), &values, false)) return code;
    // Zeros of the denominator are candidates too, since f may break there. The three solves
    // append to one vector; duplicates and order are left to rangeAppoint.
    if (const int code = Solve(std::string("denominator(tCollect(") + f->Text() + "))", &values, true)) return code;
    if (out->rangeFlag == 0) {
      minReal = SummaryIsRealAtValue(*f, xmin) != 0;
      maxReal = SummaryIsRealAtValue(*f, xmax) != 0;
      // A real end of the view window becomes a point itself, so the table reaches to the edge of
      // the window.
      if (minReal) values.push_back(SummaryNumberText(xmin));
      if (maxReal) values.push_back(SummaryNumberText(xmax));
    }
    if (!values.empty()) list = ListText(values);
  }
  std::vector<std::string> kept;
  if (!list.empty()) {
    // The points inside the range, sorted by the engine.
    std::string result;
    int code = 0;
    if (out->rangeFlag == 1) {
      // The bounds are written with the exponent character: the degree sign in its place
      // made them about -1.75 and 1.75 in radians, and cut the list to its middle.
      code = SummaryEvaluate("rangeAppoint(" + list + ",-1" + kExponent + "100,1" + kExponent + "100)", &result);
      if (code == kBreak) return kBreak;
      // A result holding "constn" is refused here and the call is repeated with narrow bounds.
      // Flag 2 picks the pair, and values above 2 use the last one.
      if (code != 0 || result.empty() || result[0] != '{' || result.find("constn") != std::string::npos) {
        static const char* const kBounds[3] = {"-540,540)", "-3\xEE\x04,3\xEE\x04)", "-600,600)"};
        code = SummaryEvaluate("rangeAppoint(" + list + "," + kBounds[std::min<int>(StupGetFlag(2), 2)], &result);
        if (code == kBreak) return kBreak;
        if (code != 0 || result.empty() || result[0] != '{') return kSummaryCantSolve;
      }
    } else {
      code = SummaryEvaluate("rangeAppoint(" + list + "," + SummaryNumberText(xmin) + "," + SummaryNumberText(xmax) +
                                 ")",
                             &result);
      if (code == kBreak) return kBreak;
      if (code != 0 || result.empty() || result[0] != '{' || result.find("constn") != std::string::npos)
        return kSummaryCantSolve;
    }
    // Only points where f has a value (finite, undefined or infinite) stay.
    for (const std::string& e : SummaryListElements(result)) {
      DecimalNumber at{}, fx{};
      if (EvalTextToNumber(e.c_str(), &at, 1) != 0 || !Finite(at)) continue;
      // The exact text is substituted rather than its decimal value, so rounding of x does not
      // disturb the evaluation. The point's text and number are pushed together, which keeps the
      // two vectors in step.
      const int code2 = EvalTextToNumber((std::string(f->Text()) + "|x=(" + e + ")").c_str(), &fx, 0);
      if (code2 == kBreak) return kBreak;
      if (code2 != 0 && code2 != kEntryWrongType) continue;
      kept.push_back(e);
      out->values.push_back(at);
    }
    if (kept.size() > static_cast<size_t>(kSummaryMaxPoints)) return kDimension;
  }
  out->points = kept;
  const size_t count = kept.size();
  if (out->rangeFlag == 1) {
    if (count == 0) return kSummaryCantSolve;
    if (count > 1) {
      // The range extends past the outer points by their mean spacing: for -1, 0 and 3 it is (3 -
      // (-1)) / 2 = 2, giving -3 to 5.
      const DecimalNumber s = PlotDiv(PlotSub(out->values.back(), out->values.front()), PlotInt(static_cast<int>(count) - 1));
      out->start = PlotSub(out->values.front(), s);
      out->end = PlotAdd(out->values.back(), s);
    } else {
      // A single point has no spacing, so 7.7 is taken on both sides: a point at 2 gives -5.7 to
      // 9.7. An end where f is not real is then pulled back to the last real midpoint.
      const DecimalNumber p = out->values.front(), d = Value("7.7");
      out->start = PlotSub(p, d);
      out->end = PlotAdd(p, d);
      for (DecimalNumber* edge : {&out->start, &out->end}) {
        if (SummaryIsRealAtValue(*f, *edge)) continue;
        DecimalNumber a = p, b = *edge;
        if (!SummaryBisectReal(*f, &a, &b, true)) return kSummaryCantSolve;
        *edge = a;
      }
    }
    return 0;
  }
  if (count == 1) {
    // Copied by value, because the insertion at the front below moves the elements and changes
    // which one is first.
    const DecimalNumber p = out->values.front();
    if (!minReal) {
      DecimalNumber a = p, b = xmin;
      if (SummaryBisectReal(*f, &a, &b, true)) {
        out->points.insert(out->points.begin(), SummaryNumberText(a));
        out->values.insert(out->values.begin(), a);
      }
    }
    if (!maxReal) {
      DecimalNumber a = p, b = xmax;
      if (SummaryBisectReal(*f, &a, &b, true)) {
        out->points.push_back(SummaryNumberText(a));
        out->values.push_back(a);
      }
    }
  } else if (count == 0) {
    // With no point at all, any real x inside the window serves as a start for searching both
    // ways. It is not stored itself; the left border goes in before the right one, so the points
    // stay ascending.
    DecimalNumber x{};
    if (!SummaryFindRealPoint(*f, xmin, xmax, &x)) return kSummaryCantSolve;
    DecimalNumber a = x, b = xmin;
    const bool left = SummaryBisectReal(*f, &a, &b, true);
    DecimalNumber c = x, d = xmax;
    const bool right = SummaryBisectReal(*f, &c, &d, true);
    if (left) {
      out->points.push_back(SummaryNumberText(a));
      out->values.push_back(a);
    }
    if (right) {
      out->points.push_back(SummaryNumberText(c));
      out->values.push_back(c);
    }
  }
  return 0;
}
