// The plotting loops of the graph window: functions of x column by column and of y row by
// row, polar and parametric curves step by step, the simultaneous versions, shade pairs,
// bounded functions, graphs drawn by program commands, and the refresh of the background.
// Every compiled expression and auxiliary tree lives for one drawing call and is freed on
// every exit; every loop polls for a break once per column, row or step.
#include <algorithm>
#include <memory>
#include <vector>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/main/picture.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/graph_support.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/app_entry.h"
#include "cas/core/cas_ops.h"
#include "storage/mcs_element.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"

namespace {

// Any code other than 0 ends a drawing call early and travels up through the loops. This one marks
// a stop asked for by the user, so DrawFunctionCommand shows no error message for it.
constexpr int kBreak = 1;
constexpr int kSyntax = 2;
// On this code DrawOneCommandCurve tries the next form of curve instead of failing.
constexpr int kNotInVariable = 65;
constexpr int kPerStrandListSize = 6;
// Both step limits are exclusive: ParameterSteps refuses a quotient equal to either.
constexpr int kStepLimitLow = -32767;
constexpr int kStepLimitHigh = 32766;
constexpr int kStripFromRight = 12;
// The strip counts are offsets from an edge column, so an offset of 9 covers ten columns.
constexpr int kSimulStripFromRight = 9;
constexpr int kStripFromLeft = 9;
constexpr int kBackgroundFlagA = 19;
constexpr int kBackgroundFlagB = 20;
constexpr uint32_t kPictureNameSize = 12;

bool BreakRequested() { return SysPendingInterrupt() == 1; }

bool Empty(const char* text) { return !text || !*text; }

int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

// One strand of a function being drawn: its compiled expressions and auxiliary trees (freed
// with the strand), the remembered point and row step, and its own dash and style counters.
struct GraphPlotter::Strand {
  // Borrowed from the plotter; the destructor leaves it alone.
  GraphFunction* f = nullptr;
  int index = 0;
  int element = 0;  // the list element evaluated; 0 when compiled per strand or no list
  int slot = 1;     // the point buffer entry that holds the remembered point
  uint8_t* compiled = nullptr;
  uint8_t* compiled2 = nullptr;  // yt of a parametric pair
  CasHeapTree* breaks = nullptr;
  // Set when the break tree contains kOpConstN. CurveBreaks then searches the tree only where the
  // curve reverses direction.
  bool periodic = false;
  CasHeapTree* steps = nullptr;
  bool remembered = false;
  // The value of the independent variable at the last point, x for columns and y for rows, not the
  // function's result. CurveBreaks uses it as the start of the interval it searches.
  DecimalNumber previousValue{};
  // The change of row since the remembered point, or of column for a function of y. It is 0 when
  // there is no remembered point, when either point is not finite, or after a break.
  int rowStep = 0;
  int previousRowStep = 0;
  int dash = 0;
  int32_t styleCounter = 0;

  Strand() = default;
  // The destructor frees raw pointers, so a copied strand would free the same trees twice.
  Strand(const Strand&) = delete;
  Strand& operator=(const Strand&) = delete;
  ~Strand() {
    CasHeapRelease(compiled);
    CasHeapRelease(compiled2);
    if (breaks) CasFreeTreeWith(breaks, CasHeapRelease);
    if (steps) CasFreeTreeWith(steps, CasHeapRelease);
  }
};

// The strands of a family drawn together.
struct GraphPlotter::StrandList {
  // Held by pointer because a Strand can be neither copied nor moved when the vector grows.
  std::vector<std::unique_ptr<Strand>> items;
};

namespace {

// Compiles the whole text, or a single list element when element is above 0. A null image with no
// code is turned into kSyntax, so a caller that returns the code cannot report a failure as
// success.
uint8_t* Compile(const char* text, int element, int* code) {
  *code = 0;
  uint8_t* image = element > 0 ? CasCompileGraphElement(text ? text : "", CasHeapAllocate, code, element)
                               : CasCompileGraphText(text ? text : "", CasHeapAllocate, code);
  if (!image && *code == 0) *code = kSyntax;
  return image;
}

}  // namespace

// Fills a fresh strand and returns 0 or an error code. On an error, whatever was already compiled
// stays in the strand and is freed by its destructor, so callers can simply return.
int GraphPlotter::PrepareStrand(Strand* s, int functionIndex, int strand, int slot, bool withTrees) {
  GraphFunction* f = Function(functionIndex);
  if (!f) return kSyntax;
  s->f = f;
  s->index = functionIndex;
  s->slot = slot;
  const bool list = (f->flags & kFnList) != 0;
  // Long lists are compiled per strand, shorter ones whole with the strand chosen at evaluation.
  const int perStrand = list && f->count >= kPerStrandListSize ? std::max(strand, 1) : 0;
  // The element is chosen either at compile time or at evaluation, not at both. Strand 3 of a list
  // of 6 is compiled as element 3 and evaluated with element 0; strand 3 of a list of 5 is
  // compiled whole and evaluated with element 3.
  s->element = list && !perStrand ? std::max(strand, 1) : 0;
  int code = 0;
  if (!(s->compiled = Compile(f->text, perStrand, &code))) return code;
  if (f->flags & kFnParametric) {
    if (!(s->compiled2 = Compile(f->text2, perStrand, &code))) return code;
  }
  if (withTrees) {
    const char* variable = f->VariableName();
    // Break points and step functions are worked out once here and then tested at each step. A
    // tree whose root is an error is dropped, which CurveBreaks treats as having no known break
    // points.
    s->breaks = CasUndefinedPoints(s->compiled, variable);
    if (s->breaks && CasHeapRootOp(s->breaks) == kOpError) {
      CasFreeTreeWith(s->breaks, CasHeapRelease);
      s->breaks = nullptr;
    }
    s->periodic = s->breaks && CasHeapContainsOp(s->breaks, kOpConstN);
    s->steps = CasStepFunctionsOf(s->compiled, variable);
  }
  s->styleCounter = 0;
  return 0;
}

// Tells whether the curve is interrupted between the previous value and this one, so that no line
// is drawn across the gap. StepAlong must already have updated both row steps and must not yet
// have overwritten previousValue.
bool GraphPlotter::CurveBreaks(Strand* s, const DecimalNumber& value) {
  bool broken = false;
  // For a periodic tree the search waits for a reversal: steps of +40 and then -300 give a sign
  // product of -1 and are searched, while +40 and then +35, or a step of 0, are not.
  if (s->breaks && (!s->periodic || Sign(s->rowStep) * Sign(s->previousRowStep) < 0))
    broken = CasSolutionInRange(s->breaks, s->previousValue, value) == 1;
  if (!broken && s->steps)
    broken = CasStepChangesBetween(s->steps, s->f->VariableName(), s->previousValue, value) == 1;
  // The jump over a break is no real direction. With 0 stored, the next step's sign product is 0,
  // so a periodic strand does not take it for another reversal.
  if (broken) s->rowStep = 0;
  return broken;
}

int GraphPlotter::EvalStrand(const Strand& s, DecimalNumber* out, const DecimalNumber& value) const {
  return s.f->EvalAtVariable(out, value, s.element, s.compiled);
}

// Does one column or row of one strand: evaluates, converts to a pixel, joins to the remembered
// point, shades, marks the bounds and then remembers the new point. An evaluation error returns
// before any of the strand's state has changed.
int GraphPlotter::StepAlong(Strand* s, int at, bool columns) {
  GraphFunction* f = s->f;
  DecimalNumber value, result;
  if (columns) ColumnToX(&value, at);
  else RowToY(&value, at);
  if (const int code = EvalStrand(*s, &result, value)) return code;
  int32_t pixel = 0;
  const PixelStatus status = columns ? YToRow(&pixel, result) : XToColumn(&pixel, result);
  const DecimalNumber& x = columns ? value : result;
  const DecimalNumber& y = columns ? result : value;
  // While the range is being sought nothing is drawn and the point buffer stays untouched. The
  // exponent limit also leaves out values that are not finite, since their exponent reads as 5000.
  if (plotFlags & kPlotRangeFinding) {
    if (PlotExponent(x) <= 997 && PlotExponent(y) <= 997) TrackRange(x, y, status);
    s->previousValue = value;
    s->remembered = true;
    return 0;
  }
  // Entry 0 of the buffer is the current point and the strand's slot holds the previous one. Both
  // must be in place before a join, which is told only the slot.
  PlotPoint& p = points[0];
  p.column = columns ? at : pixel;
  p.row = columns ? pixel : at;
  p.status = status;
  if (status == 0 && (format & kFormatLeadingCursor)) DrawLeadingCursor(p.column, p.row);

  const bool inequality = (f->flags & kFnInequality) != 0;
  const bool strict = inequality && !(f->flags & kFnOrEqual);
  // Breaks the border of a strict inequality into dashes of two: counts 0 and 1 are drawn, 2 and 3
  // skipped, 4 and 5 drawn again. The counter does not advance for other functions.
  const bool skipped = strict && (s->dash++ / 2) % 2 == 1;
  const PlotPoint& q = points[s->slot];
  const bool finitePair = s->remembered && !(status & (kPixelYNotFinite | kPixelXNotFinite)) &&
                          !(q.status & (kPixelYNotFinite | kPixelXNotFinite));
  s->previousRowStep = s->rowStep;
  s->rowStep = finitePair ? (columns ? p.row - q.row : p.column - q.column) : 0;
  // The plotter has one style counter for its drawing routines. It is loaded from the strand here
  // and stored back at the end, so strands drawn in turn keep their own line patterns.
  styleCounter = s->styleCounter;
  const int style = f->lineStyle;
  // Style 9 suppresses the curve of a bounded function but not its shading or bound marks, which
  // are handled further down.
  const bool plots = style != 9 || !(f->flags & kFnBounded);
  if (!skipped && plots) {
    if (!(format & kFormatConnect)) {
      if (status == 0) PlotPixel(p.column, p.row);
    } else if (!s->remembered || CurveBreaks(s, value)) {
      if (status == 0) PlotPixel(p.column, p.row);
    } else if (columns) {
      JoinAcross(s->slot, style);
    } else {
      JoinAlong(s->slot, style);
    }
  }
  if (inequality) {
    if (shadePhase == 1 && style != 0) styleCounter = 0;
    if (columns) ShadeColumn(at, skipped ? p.row - 1 : p.row, status, s->index);
    else ShadeRow(at, skipped ? p.column + 1 : p.column, status, s->index);
  }
  if ((f->flags & kFnBounded) && columns) DrawBoundMarks(s->index, at, p.row, status);
  s->styleCounter = styleCounter;
  p.styleCounter = styleCounter;
  // The old point is replaced only now, because the joins above still needed it.
  points[s->slot] = p;
  s->previousValue = value;
  s->remembered = true;
  return 0;
}

// Gives the columns to sweep, and the direction. A strip at the right edge runs rightwards up to
// the edge, while one at the left starts nine columns in and runs back: with area.left at 1 it
// goes from 10 down to 1. Callers must therefore test the sign of the step.
void GraphPlotter::ColumnRange(int fromRight, int* first, int* last, int* step) const {
  *first = area.left;
  *last = area.right;
  *step = 1;
  if (plotFlags & kPlotStripOnly) {
    if (plotFlags & kPlotStripRight) {
      *first = area.right - fromRight;
    } else {
      *first = area.left + kStripFromLeft;
      *last = area.left;
      *step = -1;
    }
  }
}

int GraphPlotter::DrawFunctionOfX(int functionIndex, int strand) {
  GraphFunction* f = Function(functionIndex);
  if (!f) return 0;
  if (f->flags & kFnInequality) NextShadePhase(functionIndex);
  Strand s;
  if (const int code = PrepareStrand(&s, functionIndex, strand, 1, true)) return code;
  // Has to come before the sweep, since it resets the bound state and range that DrawBoundMarks
  // reads at each column.
  if (f->flags & kFnBounded) ClassifyBounds(functionIndex);
  int first = 0, last = 0, step = 1;
  ColumnRange(kStripFromRight, &first, &last, &step);
  for (int c = first; step > 0 ? c <= last : c >= last; c += step) {
    if (BreakRequested()) return kBreak;
    if (const int code = StepAlong(&s, c, true)) return code;
  }
  return 0;
}

int GraphPlotter::DrawFunctionOfY(int functionIndex, int strand) {
  GraphFunction* f = Function(functionIndex);
  if (!f) return 0;
  if (f->flags & kFnInequality) NextShadePhase(functionIndex);
  Strand s;
  if (const int code = PrepareStrand(&s, functionIndex, strand, 1, true)) return code;
  for (int r = area.bottom; r >= area.top; --r) {
    if (BreakRequested()) return kBreak;
    if (const int code = StepAlong(&s, r, false)) return code;
  }
  return 0;
}

// Counts the whole steps from tθmin to tθmax and writes the result only on success. A range of 0
// to 10 with step 3 gives 3.33 and so 3. The quotient must be finite and lie strictly between
// lowest and kStepLimitHigh, which also keeps the conversion to an integer in range.
int GraphPlotter::ParameterSteps(int* steps, int lowest) const {
  const DecimalNumber* v = view.values;
  DecimalNumber n = PlotDiv(PlotSub(v[kVwTMax], v[kVwTMin]), v[kVwTStep]);
  if (!PlotFinite(n) || !PlotLess(PlotInt(lowest), n) || !PlotLess(n, PlotInt(kStepLimitHigh)))
    return kGraphErrorRange;
  BcdIntPart(&n);
  int32_t count = 0;
  if (BcdToInt(&n, &count) != 0) return kGraphErrorRange;
  *steps = count;
  return 0;
}

// A parametric pair takes x and y from its two compiled expressions. Any other curve yields r,
// which is turned into x and y with t as the angle.
int GraphPlotter::CurvePoint(const Strand& s, const DecimalNumber& t, DecimalNumber* x, DecimalNumber* y) const {
  if (s.f->flags & kFnParametric) {
    if (const int code = s.f->EvalAtVariable(x, t, s.element, s.compiled)) return code;
    return s.f->EvalAtVariable(y, t, s.element, s.compiled2);
  }
  DecimalNumber r;
  if (const int code = s.f->EvalAtVariable(&r, t, s.element, s.compiled)) return code;
  PolarToRect(r, t, x, y);
  return 0;
}

// The counterpart of StepAlong for curves over a parameter, without break tests or shading. While
// the range is being sought it only tracks the point.
int GraphPlotter::StepCurve(Strand* s, const DecimalNumber& t) {
  DecimalNumber x, y;
  if (const int code = CurvePoint(*s, t, &x, &y)) return code;
  PlotPoint p;
  p.status = XToColumn(&p.column, x) | YToRow(&p.row, y);
  if (plotFlags & kPlotRangeFinding) {
    TrackRange(x, y, p.status);
    return 0;
  }
  if (p.status == 0 && (format & kFormatLeadingCursor)) DrawLeadingCursor(p.column, p.row);
  const int style = s->f->lineStyle;
  PlotPoint& q = points[s->slot];
  styleCounter = s->styleCounter;
  if (p.status == 0 && style != 9) {
    // Two points are joined only when both lie inside the area; a point that follows one outside
    // is plotted alone. When both fall on the same pixel there is nothing to add.
    if ((format & kFormatConnect) && s->remembered && q.status == 0) {
      if (q.column != p.column || q.row != p.row) DrawLine(q.column, q.row, p.column, p.row, style);
    } else {
      PlotPixel(p.column, p.row);
    }
  }
  s->styleCounter = styleCounter;
  p.styleCounter = styleCounter;
  q = p;
  s->remembered = true;
  return 0;
}

// Visits steps + 1 values of t and stops at the first code that is not 0, passing it on.
int GraphPlotter::ForEachParameter(int steps, const std::function<int(const DecimalNumber&)>& visit) {
  const DecimalNumber* v = view.values;
  const DecimalNumber& step = v[kVwTStep];
  DecimalNumber t{};
  for (int i = 0; i <= steps; ++i) {
    if (BreakRequested()) return kBreak;
    // Each t is computed from its index rather than by adding to the last one, so rounding errors
    // do not build up along the curve.
    t = PlotAdd(PlotMul(PlotInt(i), step), v[kVwTMin]);
    SnapToZero(&t, step);
    if (const int code = visit(t)) return code;
  }
  // The last step falls short of tθmax: one more point exactly there.
  const bool up = PlotPositive(step);
  // The comparison follows the sign of the step. From 0 to 10 by 3 the loop ends at 9 and 10 is
  // added; from 10 to 0 by -3 it ends at 1 and 0 is added.
  if (up ? PlotLess(t, v[kVwTMax]) : PlotLess(v[kVwTMax], t)) {
    if (BreakRequested()) return kBreak;
    return visit(v[kVwTMax]);
  }
  return 0;
}

int GraphPlotter::DrawParametric(int functionIndex, int strand) {
  GraphFunction* f = Function(functionIndex);
  if (!f) return 0;
  int steps = 0;
  if (const int code = ParameterSteps(&steps, kStepLimitLow)) return code;
  if (Empty(f->text) || ((f->flags & kFnParametric) && Empty(f->text2))) return kSyntax;
  Strand s;
  if (const int code = PrepareStrand(&s, functionIndex, strand, 1, false)) return code;
  return ForEachParameter(steps, [&](const DecimalNumber& t) { return StepCurve(&s, t); });
}

// Collects a strand for each function with a flag in family and none in excluded, and one for each
// element of a list. Slots start at 1 because entry 0 is the current point, and strands that no
// longer fit in the point buffer are left out. After an error the caller's list frees what was
// built.
int GraphPlotter::PrepareFamily(StrandList* strands, uint32_t family, uint32_t excluded,
                                bool withTrees) {
  int slot = 1;
  for (int i = 0; i < functionCount; ++i) {
    GraphFunction* f = functions[i];
    if (!(f->flags & family) || (f->flags & excluded)) continue;
    const int n = (f->flags & kFnList) ? std::max<int>(f->count, 1) : 1;
    for (int k = 1; k <= n && slot < kPointBufferSize; ++k) {
      strands->items.push_back(std::make_unique<Strand>());
      if (const int code = PrepareStrand(strands->items.back().get(), i, (f->flags & kFnList) ? k : 0, slot++, withTrees))
        return code;
    }
  }
  return 0;
}

int GraphPlotter::DrawSimulFunctionsOfX(uint32_t excluded) {
  StrandList family;
  auto& strands = family.items;
  if (const int code = PrepareFamily(&family, kFnOfX, excluded, true)) return code;
  for (const auto& s : strands)
    if (s->f->flags & kFnBounded) ClassifyBounds(s->index);
  int first = 0, last = 0, step = 1;
  ColumnRange(kSimulStripFromRight, &first, &last, &step);
  // Each inequality starts its shading phase as it would alone; the phase of the last one
  // stays for the shading of every column.
  for (const auto& s : strands)
    if ((s->f->flags & kFnInequality) && s->element <= 1) NextShadePhase(s->index);
  // Columns form the outer loop and strands the inner one, so the curves grow side by side. This
  // works because each strand keeps its own slot, dash and style counters.
  for (int c = first; step > 0 ? c <= last : c >= last; c += step) {
    if (BreakRequested()) return kBreak;
    for (const auto& s : strands)
      if (const int code = StepAlong(s.get(), c, true)) return code;
  }
  return 0;
}

int GraphPlotter::DrawSimulFunctionsOfY(uint32_t excluded) {
  StrandList family;
  auto& strands = family.items;
  if (const int code = PrepareFamily(&family, kFnOfY, excluded, true)) return code;
  for (const auto& s : strands)
    if ((s->f->flags & kFnInequality) && s->element <= 1) NextShadePhase(s->index);
  for (int r = area.bottom; r >= area.top; --r) {
    if (BreakRequested()) return kBreak;
    for (const auto& s : strands)
      if (const int code = StepAlong(s.get(), r, false)) return code;
  }
  return 0;
}

int GraphPlotter::DrawSimulParametric(uint32_t excluded) {
  int steps = 0;
  // The lower limit of -1 refuses a step that leads away from tθmax by a whole step or more.
  if (const int code = ParameterSteps(&steps, -1)) return code;
  StrandList family;
  auto& strands = family.items;
  if (const int code = PrepareFamily(&family, kFnCurve, excluded, false)) return code;
  for (const auto& s : strands)
    if (Empty(s->f->text) || ((s->f->flags & kFnParametric) && Empty(s->f->text2))) return kSyntax;
  return ForEachParameter(steps, [&](const DecimalNumber& t) {
    for (const auto& s : strands)
      if (const int code = StepCurve(s.get(), t)) return code;
    return 0;
  });
}

// Draws two curves from one text that evaluates to a lower and an upper value, and fills the
// columns between them. Buffer entries 1 and 2 remember the last lower and upper points.
int GraphPlotter::DrawShadePair(int functionIndex) {
  GraphFunction* f = Function(functionIndex);
  if (!f) return 0;
  int code = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> compiled(Compile(f->text, 0, &code), CasHeapRelease);
  if (!compiled) return code;
  int32_t first = 0, last = 0;
  const PixelStatus low = XToColumn(&first, f->lowerBound);
  const PixelStatus high = XToColumn(&last, f->upperBound);
  // Nothing is drawn when the interval lies wholly to one side of the area or a bound is not
  // finite. A bound beyond its own edge is pulled to that edge below.
  if ((low & (kPixelRight | kPixelXNotFinite)) || (high & (kPixelLeft | kPixelXNotFinite))) return 0;
  if (low & kPixelLeft) first = area.left;
  if (high & kPixelRight) last = area.right;
  if (plotFlags & kPlotStripOnly) {
    if (plotFlags & kPlotStripRight) first = std::max<int32_t>(first, area.right - kSimulStripFromRight);
    else last = std::min<int32_t>(last, area.left + kStripFromLeft);
  }
  const int style = f->lineStyle;
  bool remembered = false;
  for (int c = first; c <= last; ++c) {
    if (BreakRequested()) return kBreak;
    DecimalNumber x, lower, upper;
    ColumnToX(&x, c);
    if ((code = f->EvalPairAtVariable(&lower, &upper, x, 0, compiled.get()))) return code;
    PlotPoint lo, up;
    lo.column = up.column = c;
    lo.status = YToRow(&lo.row, lower);
    up.status = YToRow(&up.row, upper);
    // Restarting the pattern at each column makes it independent of what the column before has
    // drawn.
    styleCounter = 0;
    if (remembered) {
      // The joins read the current point from entry 0, so it is set anew for each of the two
      // curves.
      points[0] = lo;
      JoinAcross(1, style);
      points[0] = up;
      JoinAcross(2, style);
    } else {
      if (lo.status == 0) PlotPixel(c, lo.row);
      if (up.status == 0) PlotPixel(c, up.row);
    }
    const bool lowBelow = (lo.status & kPixelBelow) != 0, upAbove = (up.status & kPixelAbove) != 0;
    // Rows grow downwards, so a fill needs the upper curve's row to be the smaller one: rows 50
    // and 20 are filled, but 20 and 50, where the curves have crossed, are not. A curve outside
    // the area is replaced by the edge it passed.
    const int lowRow = lowBelow ? area.bottom : lo.row;
    const int upRow = upAbove ? area.top : up.row;
    // Between a lower curve below the area and an upper one above it lies the whole column.
    if ((lowBelow && (up.status == 0 || upAbove)) || (lo.status == 0 && upAbove) ||
        (lo.status == 0 && up.status == 0 && up.row < lo.row))
      PlotAndDrawLine(c, lowRow, c, upRow, style);
    points[1] = lo;
    points[2] = up;
    remembered = true;
  }
  return 0;
}

// Turns the bounds of a function into a range of columns and the starting state for
// DrawBoundMarks, which depends on this having run for the same function.
void GraphPlotter::ClassifyBounds(int functionIndex) {
  GraphFunction* f = Function(functionIndex);
  if (!f) return;
  int32_t low = 0, high = 0;
  const PixelStatus ls = XToColumn(&low, f->lowerBound);
  const PixelStatus hs = XToColumn(&high, f->upperBound);
  // A bound off the area becomes the column just outside it, so comparisons with area columns
  // still come out right.
  const auto clamp = [this](int32_t c, PixelStatus s) {
    if (s & kPixelLeft) return static_cast<int32_t>(area.left) - 1;
    if (s & kPixelRight) return static_cast<int32_t>(area.right) + 1;
    return c;
  };
  if ((ls | hs) & kPixelXNotFinite) {
    f->boundState = kBoundDone;
    return;
  }
  low = clamp(low, ls);
  high = clamp(high, hs);
  const bool between = (f->flags & kFnOrEqual) != 0, rightOf = (f->flags & kFnGreater) != 0;
  // Both flags together select the outside: bounds at columns 20 and 40 mark those up to 19 and
  // from 41 on. Bounds at 20 and 21 have no column between them, so every column is marked.
  if (between && rightOf) {
    boundFrom_ = low;
    boundTo_ = high;
    // Outside the two bounds; every column when none lies between them.
    boundOutside_ = high - low > 1;
    f->boundState = kBoundEvery;
    return;
  }
  if (between) {
    boundFrom_ = low;
    boundTo_ = high;
  } else if (rightOf) {
    boundFrom_ = low;
    boundTo_ = area.right;
  } else {
    boundFrom_ = area.left;
    boundTo_ = low;
  }
  boundOutside_ = false;
  // An empty range is finished at once. A region to the right of a bound beyond the right edge,
  // for instance, starts at area.right + 1.
  const bool none = boundTo_ < area.left || boundFrom_ > area.right || boundTo_ < boundFrom_;
  f->boundState = none ? kBoundDone : kBoundWaiting;
}

// Draws the vertical line from the curve to the x axis in the columns chosen by ClassifyBounds.
void GraphPlotter::DrawBoundMarks(int functionIndex, int column, int row, PixelStatus status) {
  GraphFunction* f = Function(functionIndex);
  if (!f || f->boundState == kBoundDone) return;
  bool chosen = false;
  switch (f->boundState) {
    case kBoundEvery: chosen = !boundOutside_ || column < boundFrom_ || column > boundTo_; break;
    case kBoundWaiting:
    case kBoundInside:
      // The state moves from waiting to inside to done, which relies on a sweep in column order,
      // in either direction. With a range of 20 to 40, column 20 enters it and column 41 ends it,
      // after which later calls return at once.
      chosen = column >= boundFrom_ && column <= boundTo_;
      if (chosen) f->boundState = kBoundInside;
      else if (f->boundState == kBoundInside) f->boundState = kBoundDone;
      break;
    default: break;
  }
  if (!chosen || (status & kPixelYNotFinite)) return;
  int32_t axis = 0;
  const PixelStatus axisStatus = YToRow(&axis, PlotInt(0));
  if (axisStatus & kPixelYNotFinite) return;
  // An end outside the area is pulled to the nearer edge, so the visible part of the line is still
  // drawn.
  int from = row, to = axis;
  if (status & kPixelAbove) from = area.top;
  if (status & kPixelBelow) from = area.bottom;
  if (axisStatus & kPixelAbove) to = area.top;
  if (axisStatus & kPixelBelow) to = area.bottom;
  // Layer and mode belong to the whole plotter, so they are put back for the curve steps that
  // follow.
  const int32_t savedLayer = layer;
  const uint8_t savedMode = drawMode;
  layer = 1;
  drawMode = 1;
  PlotAndDrawLine(column, from, column, to, 0);
  layer = savedLayer;
  drawMode = savedMode;
}

// Tries the text as a function of x, then of y, then as a curve, moving on only when the code is
// kNotInVariable. The new flags stay on the function, so the next strand of a list starts with the
// form already found.
int GraphPlotter::DrawOneCommandCurve(int functionIndex, int strand, uint32_t ofY, uint32_t polar) {
  GraphFunction* f = Function(functionIndex);
  int code = 0;
  if (f->flags & kFnOfX) {
    code = DrawFunctionOfX(functionIndex, strand);
    if (code != kNotInVariable) return code;
    f->flags = ofY;
  }
  if (f->flags & kFnOfY) {
    code = DrawFunctionOfY(functionIndex, strand);
    if (code != kNotInVariable) return code;
    f->flags = polar;
  }
  if (f->flags & kFnCurve) return DrawParametric(functionIndex, strand);
  return code;
}

// Adds the function to the plotter's list, draws it and returns 0, or 1 on failure. After the
// push, success and failure alike go through the second LoadViewWindow call and the repaint.
int GraphPlotter::DrawFunctionCommand(const char* text, uint32_t flags, int popAfter) {
  auto* function = new GraphFunction(flags | kFnOwnsTexts, text, 0, 0);
  if (!PushFunction(function)) return 1;
  const int index = functionCount - 1;
  if (format & kFormatFunction) ShowGraphFunctionText(index, 1);
  int code = LoadViewWindow(nullptr, 1);
  if (code == 0) {
    // The strands for the first variable the text is written in.
    int count = 0;
    // This image serves only to count the strands; each strand compiles its own later.
    uint8_t* compiled = Compile(text, 0, &code);
    if (compiled) {
      for (const char* variable : {kGraphVarX, kGraphVarY, kGraphVarTheta}) {
        code = CasApiEvalForVar(compiled, variable, &count);
        if (code != kNotInVariable) break;
      }
      // A text in none of the three variables is no error here and goes on to be drawn.
      if (code == kNotInVariable) code = 0;
      CasHeapRelease(compiled);
    }
    if (code == 0) {
      if (count >= 2) {
        // Flags and count must be set before the first strand, because PrepareStrand reads them to
        // choose how the list is compiled.
        function->flags = (function->flags & kFnCurve) ? 0x240A : (function->flags & kFnOfY) ? 0x2208 : 0x2108;
        function->count = count;
        for (int k = 1; k <= count && code == 0; ++k) code = DrawOneCommandCurve(index, k, 0x2208, 0x240A);
      } else {
        code = DrawOneCommandCurve(index, 0, 0x208, 0x40A);
      }
    }
  }
  LoadViewWindow(nullptr, 0);
  if (owner) owner->SetEditText("");
  if (GraphCanvas* c = Canvas()) c->Repaint();
  if (code != 0) {
    // A break is silent, but like an error it clears the function list.
    if (code != kBreak) SysShowError(code, 0);
    ClearFunctions();
    StatResidualsClear();
    return 1;
  }
  // Dropping the function when the list is nearly full keeps a place free for the next command.
  if (popAfter || functionCount >= kMaxFunctions - 1) PopFunction();
  return 0;
}

void GraphPlotter::RefreshView() {
  // Read afresh first, since the drawing below may depend on it.
  format = GraphReadFormat();
  GraphCanvas* c = Canvas();
  if (LoadViewWindow(nullptr, 1) != 0) {
    if (c) c->ClearLayers();
  } else if (backgroundFlag == 1) {
    DrawBackground();
  }
  LoadViewWindow(nullptr, 0);
  if (owner) owner->SetEditText("");
  if (c) c->Repaint();
}

// Clears the layers, then draws the picture and the axes. If the axes fail, the layers are cleared
// again so that no half-drawn background remains.
int GraphPlotter::DrawBackground() {
  GraphCanvas* c = Canvas();
  if (c) c->ClearLayers();
  DrawBackgroundPicture();
  const int code = DrawAxesAndGrid();
  if (code != 0 && c) c->ClearLayers();
  return code;
}

// Works on the overlap from the top left corner, so a larger picture is cropped and a smaller one
// leaves the rest of the layer alone. Combining only adds pixels; other modes also clear those
// that are off in the picture.
void DrawPictureOnLayer(UiBitmap* layer, const UiBitmap* picture, int mode) {
  if (!layer || !layer->data || !picture) return;
  const int width = std::min<int>(layer->width, picture->width);
  const int height = std::min<int>(layer->height, picture->height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const bool on = GraphLayerPixel(picture, x, y);
      if (on || mode != kPictureCombine) GraphSetLayerPixel(layer, x, y, on);
    }
}

void GraphPlotter::DrawBackgroundPicture() {
  // Both flags must be 1. If they are not, or if a name or the picture cannot be read, the layer
  // is left as it was.
  if (StupGetFlag(kBackgroundFlagA) != 1 || StupGetFlag(kBackgroundFlagB) != 1) return;
  GraphCanvas* c = Canvas();
  if (!c || !c->CurveLayer()) return;
  // Zero-filled with one byte more than is read, so that a name of full length still ends in a
  // null.
  char names[2][kPictureNameSize + 1] = {};
  for (uint32_t k = 0; k < 2; ++k) {
    uint8_t type = 0;
    if (McsReadListElement("system", "StupPict", kPictureNameSize, k, &type, names[k]) != kMcsOk) return;
  }
  Picture picture;
  if (!picture.LoadVariable(names[0], names[1])) return;
  DrawPictureOnLayer(c->CurveLayer(), picture.Bitmap(), kPictureCopy);
}
