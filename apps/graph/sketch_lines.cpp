// The lines the Sketch menu derives from a graph: the slope at a point, the tangent and the
// normal there, and the inverse of a whole graph with x and y exchanged.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "cas/applayer/graph_support.h"
#include "cas/core/expr_handle.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_func.h"
#include "numtext/mbtext.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"

namespace {

constexpr int kCantSolve = 27;
constexpr int kNoSolution = 18;
constexpr uint32_t kLineOfX = 256;
constexpr uint32_t kLineOfY = 512;
constexpr int kMsgInverse = 697;
constexpr int kMsgTangent = 702;
constexpr int kMsgNormal = 699;

bool SoftCode(int code) { return code == 3 || code == 17 || code == 29; }

std::string NumberText(const DecimalNumber& d) {
  char out[kNumTextSize] = {};
  BcdToTextStandard(&d, out);
  return out;
}

// The engine's text of an expression handle, evaluated with x and y kept as names.
std::string EngineText(ExprHandle expression, int* code) {
  expression.Evaluate();
  const MbString text = expression.ToText(code);
  if (*code == 0 && !expression.IsValid()) *code = kNoSolution;
  return text.Text();
}

// Draws a temporary line or graph of the sketch from its readable text: with hideFormula the "Graph Function" item
// stays quiet during the drawing. The drawing's result.
int DrawSketchGraph(GraphPlotter* p, const std::string& text, uint32_t flags, bool hideFormula) {
  // The graph is drawn from the token form of the readable text.
  MbString tokens;
  int tokenError = 0;
  TokenTextString(&tokens, MbString(text.c_str()), &tokenError);
  if (tokenError != 0 || tokens.IsEmpty()) {
    SysShowError(tokenError ? tokenError : 2, 0);
    return 1;
  }
  const uint16_t saved = p->format;
  if (hideFormula) p->format = static_cast<uint16_t>(p->format & ~kFormatFunction);
  const int code = p->DrawFunctionCommand(tokens.Text(), flags, 1);
  p->format = static_cast<uint16_t>((p->format & ~kFormatFunction) | (saved & kFormatFunction));
  return code;
}

// Ridders' extrapolation of central differences: steps from a hundredth of the point's size
// down by halves, each new difference extrapolated against the earlier ones, and the value
// whose error estimate is least kept; it stops once the estimates grow, where rounding starts
// to rule. False when an evaluation fails or no estimate is finite.
bool ExtrapolatedSlope(const DecimalNumber& at, const std::function<int(const DecimalNumber&, DecimalNumber*)>& f,
                       DecimalNumber* slope) {
  constexpr int kLevels = 8;
  const int e = PlotIsZero(at) ? 0 : PlotExponent(at);
  DecimalNumber h = PlotInt(e - 2);
  BcdPow10(&h);
  const DecimalNumber half = PlotDiv(PlotInt(1), PlotInt(2));
  auto difference = [&](const DecimalNumber& step, double* out) {
    DecimalNumber above, below;
    DecimalNumber right = PlotAdd(at, step), left = PlotSub(at, step);
    if (f(right, &above) != 0 || f(left, &below) != 0) return false;
    if (!PlotFinite(above) || !PlotFinite(below)) return false;
    // The step the points truly lie apart, formed without rounding.
    DecimalNumber width = right;
    BcdSubtractExact(&width, &left);
    DecimalNumber rise = above;
    BcdSubtractExact(&rise, &below);
    const double w = BcdToDouble(&width);
    if (w == 0) return false;
    *out = BcdToDouble(&rise) / w;
    return true;
  };
  double table[kLevels][kLevels];
  double best = 0, bestError = 1e300;
  bool found = false;
  if (!difference(h, &table[0][0])) return false;
  for (int i = 1; i < kLevels; ++i) {
    h = PlotMul(h, half);
    if (!difference(h, &table[0][i])) break;
    double factor = 4;
    for (int j = 1; j <= i; ++j) {
      table[j][i] = (table[j - 1][i] * factor - table[j - 1][i - 1]) / (factor - 1);
      factor *= 4;
      const double error = std::max(std::fabs(table[j][i] - table[j - 1][i]), std::fabs(table[j][i] - table[j - 1][i - 1]));
      if (error <= bestError) {
        bestError = error;
        best = table[j][i];
        found = true;
      }
    }
    if (std::fabs(table[i][i] - table[i - 1][i - 1]) >= 2 * bestError) break;
  }
  if (!found || !std::isfinite(best)) return false;
  BcdFromDouble(best, slope);
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Slopes

int GraphFunction::SlopeAtPoint(GraphTraceState* record, int strand, int) const {
  for (const DecimalNumber* v : {&record->x, &record->y}) {
    if (BcdClassify(v) == kDecimalError) {
      const int code = BcdGetError(v);
      BcdSetError(static_cast<uint16_t>(code), &record->dydx);
      BcdSetError(static_cast<uint16_t>(code), &record->dxdy);
      return SoftCode(code) ? 0 : code;
    }
  }
  if (!PlotFinite(record->x) || !PlotFinite(record->y)) {
    BcdSetUndefined(&record->dydx);
    BcdSetUndefined(&record->dxdy);
    return 0;
  }
  const bool ofY = (flags & kFnOfY) != 0;
  if (record->command == 3022 || record->command == 3023) {
    const std::string command = "diff(" + GraphReadableFormula(text) + (ofY ? ",y,1," : ",x,1,") +
                                NumberText(ofY ? record->y : record->x) + ")";
    CasHoldXY();
    ExprHandle derivative;
    int p3 = 0;
    const int code = derivative.AssignText(command.c_str(), 1, &p3, 0);
    int printed = 0;
    const MbString shown = derivative.ToText(&printed);
    DecimalNumber exact;
    BcdSetUndefined(&exact);
    if (code == 0 && printed == 0) exact = derivative.GetNumber();
    CasReleaseNames();
    // No tangent where the engine finds the derivative undefined.
    if (record->command == 3022 && code == 0 && printed == 0 && std::strcmp(shown.Text(), "Undefined") == 0)
      return kCantSolve;
    // The engine's own derivative at the point, where it gives a number, is right to every
    // digit: y = x^2/4 at 1 has the tangent y = 0.5x - 0.25, not a difference quotient's
    // 0.5000000011245x - 0.2500000011245.
    if (PlotFinite(exact)) {
      const DecimalNumber across = PlotDiv(PlotInt(1), exact);
      record->dydx = ofY ? across : exact;
      record->dxdy = ofY ? exact : across;
      GraphWriteTraceVariable(kTraceVarX, record->x);
      GraphWriteTraceVariable(kTraceVarY, record->y);
      return 0;
    }
  }
  const int code = DerivativeAt(record, strand);
  if (code != 0 || (record->command != 3022 && record->command != 3023)) return code;
  // Where the engine gives no derivative, differences extrapolated from steps that suit the
  // arithmetic's 13 digits replace the single quotient at a step of 1E-8, whose rounding shows
  // from the eighth digit on.
  DecimalNumber slope;
  const auto at = [this, strand](const DecimalNumber& v, DecimalNumber* out) { return EvalAt(out, v, strand, 0); };
  const bool extrapolated = ExtrapolatedSlope(ofY ? record->y : record->x, at, &slope);
  GraphWriteTraceVariable(kTraceVarX, record->x);
  GraphWriteTraceVariable(kTraceVarY, record->y);
  if (!extrapolated) return 0;
  const DecimalNumber across = PlotDiv(PlotInt(1), slope);
  record->dydx = ofY ? across : slope;
  record->dxdy = ofY ? slope : across;
  return 0;
}



int GraphFunction::SlopeForSketch(GraphTraceState* record, int strand, int b) const {
  if (flags & kFnPoints) return b;
  if (flags & (kFnOfX | kFnOfY | kFnShadePair)) return SlopeAtPoint(record, strand, b);
  if (flags & kFnParametric) return ParametricDerivativesAt(record, strand);
  if (flags & kFnPolar) return PolarDerivativesAt(record, strand);
  return b;
}

// ---------------------------------------------------------------------------
// Tangent, normal and inverse

int GraphPlotter::StartSketch(int command) {
  if (command == 3022 || command == 3023) return StartTrace(command, -1);
  delete trace;
  trace = new GraphTraceState;
  trace->command = command;
  trace->cursorHidden = 1;
  format = GraphReadFormat();
  return SelectAnalysisGraphs();
}

int GraphPlotter::DrawTangentOrNormal(GraphTraceState* record) {
  if (!record) return 0;
  const bool normal = record->command == 3023;
  const int flag26 = StupGetFlag(26);
  std::string equation;
  uint32_t kind = kLineOfX;
  const DecimalNumber m = record->dydx, mInverse = record->dxdy;
  if (!PlotFinite(record->x) || !PlotFinite(record->y) || (!PlotFinite(m) && !PlotFinite(mInverse))) {
    SysShowError(kNoSolution, 0);
    return 0;
  }
  if ((normal && PlotIsZero(m)) || (!normal && PlotIsZero(mInverse))) {
    kind = kLineOfY;
    equation = NumberText(record->x);
  } else if ((normal && PlotIsZero(mInverse)) || (!normal && PlotIsZero(m))) {
    equation = NumberText(record->y);
  } else {
    CasHoldXY();
    ExprHandle slope(m);
    if (normal) slope = ExprHandleQuotient(ExprHandle("-1", 1), slope);
    const ExprHandle constant = ExprHandle(record->y).Difference(ExprHandleProduct(slope, ExprHandle(record->x)));
    int code = 0;
    equation = EngineText(ExprHandleProduct(slope, ExprHandle("x", 0)).Sum(constant), &code);
    CasReleaseNames();
    if (code != 0) {
      SysShowError(code, 0);
      return 0;
    }
  }
  const std::string shown = (kind == kLineOfY ? "x=" : "y=") + equation;
  if (flag26 == 2 && record->pointerAtCorner) {
    record->pointerAtCorner = 0;
    if (owner) owner->SetEditText(shown.c_str());
    return 0;
  }
  if (flag26 == 2 || flag26 == 0) {
    const int code = DrawSketchGraph(this, equation, kind, true);
    if ((format & kFormatFunction) && code == 0) ShowFormula(record->functionIndex);
    if (flag26 == 2 && code == 0) {
      record->pointerAtCorner = 1;
      if (owner) owner->ShowTitle(MsgGetText(normal ? kMsgNormal : kMsgTangent));
    }
    return code;
  }
  if (const int code = DrawSketchGraph(this, equation, kind, false)) return code;
  if (owner) owner->SetEditText(shown.c_str());
  return 0;
}

int GraphPlotter::SketchInverse() {
  if (!trace) return 0;
  const GraphFunction* f = Function(trace->analysisFunction);
  if (!f) return 0;
  const std::string formula = GraphReadableFormula(f->text);
  // A standalone x becomes y and a standalone y x; names that hold the letters keep them.
  std::string swapped;
  const char* p = formula.c_str();
  const char* previous = nullptr;
  while (*p) {
    const char* next = p;
    MbNextChar(&next);
    if (next == p) break;
    char c = *p;
    if (next - p == 1 && (c == 'x' || c == 'y') && MbIsDelimiter(next) && (!previous || MbIsDelimiter(previous)))
      c = c == 'x' ? 'y' : 'x';
    if (next - p == 1) swapped += c;
    else swapped.append(p, static_cast<size_t>(next - p));
    previous = p;
    p = next;
  }
  const bool ofX = (f->flags & kFnOfX) != 0;
  uint32_t flags = f->flags & 0xFFFF & ~(kFnOfX | kFnOfY);
  if (f->flags & kFnOfX) flags |= kFnOfY;
  if (f->flags & kFnOfY) flags |= kFnOfX;
  const std::string equation = (ofX ? "x=" : "y=") + swapped;
  const int flag26 = StupGetFlag(26);
  if (flag26 == 2 && trace->pointerAtCorner) {
    trace->pointerAtCorner = 0;
    if (owner) owner->SetEditText(equation.c_str());
    return 0;
  }
  if (flag26 == 2 || flag26 == 0) {
    const int code = DrawSketchGraph(this, swapped, flags, true);
    if (owner) owner->SetEditText("");
    if (flag26 == 2) {
      trace->pointerAtCorner = 1;
      if (owner) owner->ShowTitle(MsgGetText(kMsgInverse));
    }
    return code;
  }
  if (const int code = DrawSketchGraph(this, swapped, flags, false)) return code;
  if (owner) owner->SetEditText(equation.c_str());
  return 0;
}
