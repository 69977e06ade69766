// The view-window services of the graph window: quick presets, the default parameter range,
// the initial view window, the two saved view windows, the exponent check, the working
// view window set from outside, the y range re-centred for the other layout and fitted to a
// function's values, and the evaluation of a function or a text at a value of x.
#include <cstring>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/graph_services.h"
#include "cas/applayer/graph_compile.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/app_entry.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/app_frame.h"

namespace {

constexpr int kAngleUnitFlag = 2;

// The eight values xmin, xmax, xscl, xdot, ymin, ymax, yscl, ydot of a preset as written.
struct PresetRow {
  int command;
  int angleUnit;  // -1: any
  const char* values[8];
};

// In every row but 3203 the dots are the spans over 154 columns and 76 rows: 15.4 / 154 = 0.1 and
// 7.6 / 76 = 0.1. Changing an end therefore means recomputing its dot.
const PresetRow kPresets[] = {
    {3045, -1, {"-7.7", "7.7", "1", "0.1", "-3.8", "3.8", "1", "0.1"}},
    {3046, 0, {"-462", "462", "90", "6", "-2.1", "2.1", "1", "0.0552631578947368"}},
    {3046, 1,
     {"-8.0634211442138", "8.0634211442138", "1.5707963267949", "0.10471975511966", "-2.1", "2.1", "1",
      "0.0552631578947368"}},
    {3046, 2,
     {"-513.333333333333", "513.333333333333", "100", "6.66666666666669", "-2.1", "2.1", "1",
      "0.0552631578947368"}},
    {3047, -1, {"-2", "13.4", "2", "0.1", "-3.8", "3.8", "1", "0.1"}},
    {3048, -1, {"-2.2", "2.2", "1", "0.0285714285714285", "-1.4", "9", "1", "0.136842105263157"}},
    {3049, -1, {"-7.7", "7.7", "2", "0.1", "-10", "66", "5", "1"}},
    {3050, -1, {"-7.7", "7.7", "2", "0.1", "-66", "10", "5", "1"}},
    {3051, -1, {"-10", "10", "1", "0.129870129870129", "-10", "10", "1", "0.263157894736842"}},
    {3203, -1, {"-4", "4", "1", "1", "-0.15", "0.5", "0.1", "0.1"}},
};

// Indexed by the angle unit flag, 0 to 2. Each row is start, end and step, the step being a 120th
// of the range: 360 / 120 = 3.
const char* const kParameterRanges[3][3] = {
    {"0", "360", "3"},
    {"0", "6.28318530717960", "0.05235987755983"},
    {"0", "400", "3.33333333333333"},
};

// The log flags come from the current settings, not from the record, so the settings must still be
// the ones that belong to the record when this is called.
void Save(SavedViewWindow* slot, const ViewWindowRecord& record) {
  slot->record = record;
  slot->logX = ViewWindowGetItem1() != 0 ? 1 : 0;
  slot->logY = ViewWindowGetItem2() != 0 ? 1 : 0;
  slot->hasValue = 1;
}

// An empty slot answers 1 and changes neither the record nor the log settings; otherwise both are
// restored together.
int Recall(const SavedViewWindow& slot, ViewWindowRecord* record) {
  if (!slot.hasValue) return 1;
  *record = slot.record;
  ViewWindowSetItem1(slot.logX);
  ViewWindowSetItem2(slot.logY);
  return 0;
}

}  // namespace

// Fills only the first eight values, so the parameter range keeps what it held. A command without
// a row leaves the whole record as it was.
void ViewWindowPreset(ViewWindowRecord* record, int command) {
  const int unit = StupGetFlag(kAngleUnitFlag);
  for (const PresetRow& row : kPresets) {
    if (row.command != command) continue;
    // The trigonometric preset follows the angle unit; an unknown unit takes degrees.
    if (row.angleUnit >= 0 && row.angleUnit != (unit == 1 || unit == 2 ? unit : 0)) continue;
    for (int k = 0; k < 8; ++k) BcdFromText(row.values[k], &record->values[k]);
    return;
  }
}

void ViewWindowDefaultParameterRange(ViewWindowRecord* record) {
  const int unit = StupGetFlag(kAngleUnitFlag);
  const char* const* texts = kParameterRanges[unit == 1 || unit == 2 ? unit : 0];
  for (int k = 0; k < 3; ++k) BcdFromText(texts[k], &record->values[kVwTMin + k]);
}

void ViewWindowInitialize() {
  ViewWindowRecord record;
  ViewWindowPreset(&record, 3045);
  ViewWindowDefaultParameterRange(&record);
  ViewWindowWrite(record);
  ViewWindowSetItem1(0);
  ViewWindowSetItem2(0);
}

// With logEnds the x or y ends of the saved copy are turned into logarithms for each axis that is
// logarithmic; the caller's record is not touched. Save must run first, because it sets the flags
// tested here.
void ViewWindowSaveOriginal(const ViewWindowRecord& record, int logEnds) {
  GraphAppGlobals& g = GraphAppState();
  Save(&g.original, record);
  if (logEnds) {
    DecimalNumber* v = g.original.record.values;
    if (g.original.logX) {
      v[kVwXMin] = PlotLog10(v[kVwXMin]);
      v[kVwXMax] = PlotLog10(v[kVwXMax]);
    }
    if (g.original.logY) {
      v[kVwYMin] = PlotLog10(v[kVwYMin]);
      v[kVwYMax] = PlotLog10(v[kVwYMax]);
    }
  }
  // A new original makes the previous window obsolete: recalling it answers 1 until
  // ViewWindowSavePrevious is called again.
  g.previous.hasValue = 0;
}

void ViewWindowSavePrevious(const ViewWindowRecord& record) { Save(&GraphAppState().previous, record); }

int ViewWindowRecallOriginal(ViewWindowRecord* record) { return Recall(GraphAppState().original, record); }

int ViewWindowRecallPrevious(ViewWindowRecord* record) { return Recall(GraphAppState().previous, record); }

int ViewWindowCheckExponent(const DecimalNumber& value) {
  return PlotExponent(value) >= 998 ? kGraphErrorOutOfRange : 0;
}

// Changes only the view the plotter works with; the stored window is not written. Without an open
// graph window or its plotter the call does nothing. With logEnds the ends of logarithmic axes are
// handed on as logarithms, which is why a copy is converted.
void ViewWindowSetCurrent(const ViewWindowRecord& record, int logEnds) {
  AppFrame* frame = CurrentAppFrame();
  auto* window = frame ? dynamic_cast<GraphWindow*>(frame->FindWindowByNumber(GraphWindow::kNumber)) : nullptr;
  if (!window || !window->Plotter()) return;
  ViewWindowRecord r = record;
  if (logEnds) {
    DecimalNumber* v = r.values;
    if (ViewWindowGetItem1() != 0) {
      v[kVwXMin] = PlotLog10(v[kVwXMin]);
      v[kVwXMax] = PlotLog10(v[kVwXMax]);
    }
    if (ViewWindowGetItem2() != 0) {
      v[kVwYMin] = PlotLog10(v[kVwYMin]);
      v[kVwYMax] = PlotLog10(v[kVwYMax]);
    }
  }
  window->Plotter()->view = r;
}

int ViewWindowHalfRows() {
  return GraphHalfBottom() + GraphFullRows() - GraphScreenHeight() + 64;
}

// Keeps the centre and the size of a row and changes the span to the new number of rows. With y
// from -3.8 to 3.8, ydot 0.1 and 150 rows to cover, the centre is 0 and the half span 7.5, giving
// -7.5 to 7.5. With logY the same is done on the logarithms of the ends, and an end that is not
// positive leaves the record unchanged.
void ViewWindowHeightAdjust(ViewWindowRecord* record, int logY, int toHalf) {
  DecimalNumber* v = record->values;
  const int rowsTo = toHalf ? ViewWindowHalfRows() : GraphFullRows();
  const int rowsFrom = toHalf ? GraphFullRows() : ViewWindowHalfRows();
  if (logY) {
    if (!PlotPositive(v[kVwYMin]) || !PlotPositive(v[kVwYMax])) return;
    v[kVwYMin] = PlotLog10(v[kVwYMin]);
    v[kVwYMax] = PlotLog10(v[kVwYMax]);
    // The row size has to be in logarithmic units before the span is computed from it below, so it
    // is taken from the rows the range covered so far.
    v[kVwYDot] = PlotDiv(PlotSub(v[kVwYMax], v[kVwYMin]), PlotInt(rowsFrom));
  }
  const DecimalNumber centre = PlotDiv(PlotAdd(v[kVwYMin], v[kVwYMax]), PlotInt(2));
  const DecimalNumber half = PlotDiv(PlotMul(PlotInt(rowsTo), v[kVwYDot]), PlotInt(2));
  v[kVwYMin] = PlotSub(centre, half);
  v[kVwYMax] = PlotAdd(centre, half);
  if (toHalf) {
    // An end pushed out of the exponent range is replaced by a large finite one. The literal is
    // split because a hex escape would otherwise take in the digits that follow it.
    if (PlotExponent(v[kVwYMin]) >= 998) BcdFromText("-9.99999999999992\xE4\x04" "996", &v[kVwYMin]);
    if (PlotExponent(v[kVwYMax]) >= 998) BcdFromText("9.99999999999992\xE4\x04" "996", &v[kVwYMax]);
  }
  if (logY) {
    // The plotter keeps a log axis's ydot per row in logarithmic units: the span of the
    // logarithms over the rows it now covers.
    v[kVwYDot] = PlotDiv(PlotSub(v[kVwYMax], v[kVwYMin]), PlotInt(rowsTo));
    v[kVwYMin] = PlotPow10(v[kVwYMin]);
    v[kVwYMax] = PlotPow10(v[kVwYMax]);
  }
}

namespace {

// The stored function's value at x = value without any filter: the engine's code.
int EvalCompiledAtX(const uint8_t* compiled, const DecimalNumber& value, DecimalNumber* out) {
  *out = value;
  return CasApiEvalAtReal(compiled, "x", out, false, 0);
}

GraphWindow* OpenGraphWindow() {
  AppFrame* frame = CurrentAppFrame();
  return frame ? dynamic_cast<GraphWindow*>(frame->FindWindowByNumber(GraphWindow::kNumber)) : nullptr;
}

}  // namespace

DecimalNumber ViewWindowPixelToX(const ViewWindowRecord& record, int k) {
  const DecimalNumber& dot = record.values[kVwXDot];
  DecimalNumber x = PlotAdd(record.values[kVwXMin], PlotMul(PlotInt(k), dot));
  // Sums of decimal steps can miss zero by a rounding residue; snapping, measured against the
  // column width, makes the column at the axis exactly 0.
  SnapToZero(&x, dot);
  return x;
}

// Rows count downwards from ymax. With 76 rows, ymin -3.8 and ydot 0.1, y = 3.8 gives n = 76 and
// row 0, and y = -3.8 gives n = 0 and row 76. *row is set only when the answer is 0.
uint32_t ViewWindowValueToRow(const ViewWindowRecord& record, const DecimalNumber& y, int full, int32_t* row) {
  const int rows = full ? GraphFullRows() : ViewWindowHalfRows();
  DecimalNumber v = PlotDiv(PlotSub(y, record.values[kVwYMin]), record.values[kVwYDot]);
  if (!PlotFinite(v)) return kPixelYNotFinite;
  BcdRound(&v);
  v = PlotNormalized(v);
  int32_t n = 0;
  // A quotient that does not convert to an integer is still placed above or below the view by its
  // sign.
  if (BcdToInt(&v, &n) != 0) return PlotPositive(v) ? kPixelAbove : kPixelBelow;
  if (n > rows) return kPixelAbove;
  if (n < 0) return kPixelBelow;
  *row = rows - n;
  return 0;
}

// An engine error for which the filter answers 0 counts as success, so the caller has to look at
// *y itself before using it as a number.
int EvalFunctionAtX(const uint8_t* compiled, const DecimalNumber& x, DecimalNumber* y) {
  const int code = EvalCompiledAtX(compiled, x, y);
  if (code != 0 && GraphEvalErrorFilter(code, y) != 0) return code;
  BcdFromLogical(y);
  return 0;
}

// A low or high that is not finite means that nothing has been tracked yet, and the first value
// replaces it. Callers therefore start both with an error value.
void TrackMinMax(const DecimalNumber& value, uint32_t status, DecimalNumber* low, DecimalNumber* high) {
  if (status & kPixelYNotFinite) return;
  if (!PlotFinite(*low) || PlotLess(value, *low)) *low = value;
  if (!PlotFinite(*high) || PlotLess(*high, value)) *high = value;
}

// Samples the function at each column of the record's x range and sets the y ends, ydot and yscl
// from the smallest and largest value. xmin and xdot must be set beforehand. The record is
// untouched when compiling or sampling fails, but the y ends may already be replaced when the
// final range check fails.
int ViewWindowFitY(const char* text, ViewWindowRecord* record) {
  const GraphWindow* window = OpenGraphWindow();
  const bool full = window && window->FullHeight();
  DecimalNumber low, high;
  BcdSetError(3, &low);
  BcdSetError(3, &high);
  int code = 0;
  uint8_t* compiled = CasCompileGraphText(text ? text : "", CasHeapAllocate, &code);
  if (!compiled) return code ? code : kGraphErrorSyntax;
  const int width = GraphEvenDown(GraphScreenWidth() - 5);
  for (int k = 0; k <= width && code == 0; ++k) {
    // Asked at every column so that a long plot can be stopped; the stop is reported as code 1.
    if (SysPendingInterrupt() == 1) {
      code = 1;
      break;
    }
    const DecimalNumber x = ViewWindowPixelToX(*record, k);
    DecimalNumber y;
    if ((code = EvalFunctionAtX(compiled, x, &y)) != 0) break;
    // Values with an exponent of 998 or more are left out, so a single one cannot stretch the
    // range.
    if (PlotExponent(x) < 998 && PlotExponent(y) < 998) TrackMinMax(y, 0, &low, &high);
  }
  // Both ways out of the loop, finished or broken off, pass here, so the compiled function is
  // released before any code is returned.
  CasHeapRelease(compiled);
  if (code) return code;
  DecimalNumber* v = record->values;
  // If no column gave a usable value, low is still the error value and the old y ends stay; only
  // ydot and yscl are computed anew.
  if (PlotFinite(low)) {
    // A constant function has no height of its own, so the old span is centred on its value: y = 5
    // in a window from -3.8 to 3.8 gives 1.2 to 8.8.
    if (PlotEqual(low, high)) {
      const DecimalNumber d = PlotDiv(PlotSub(v[kVwYMax], v[kVwYMin]), PlotInt(2));
      v[kVwYMin] = PlotSub(low, d);
      v[kVwYMax] = PlotAdd(low, d);
    } else {
      // An eighth of the height is added at each end, so values from 0 to 8 give a window from -1
      // to 9.
      const DecimalNumber m = PlotDiv(PlotSub(high, low), PlotInt(8));
      v[kVwYMin] = PlotSub(low, m);
      v[kVwYMax] = PlotAdd(high, m);
    }
  }
  if (!PlotFinite(v[kVwYMin]) || !PlotFinite(v[kVwYMax])) return kGraphErrorOutOfRange;
  v[kVwYDot] = PlotDiv(PlotSub(v[kVwYMax], v[kVwYMin]), PlotInt(full ? GraphFullRows() : ViewWindowHalfRows()));
  DecimalDigits digits{};
  const int exponent = PlotExponent(v[kVwYDot]);
  const bool large = BcdUnpackDigits(&v[kVwYDot], &digits) == 0 && digits.digits[0] >= 3;
  // With e the exponent of ydot, a first digit below 3 gives 10^(e+1) and 3 or more gives
  // 10^(e+2): for e = 0, ydot 2 gives 10 and ydot 5 gives 100.
  v[kVwYScl] = PlotPow10(PlotInt(exponent + 1 + (large ? 1 : 0)));
  return 0;
}

// Takes readable text, a null one counting as empty, and compiles it anew on each call; for many
// values of x, compile once and use EvalFunctionAtX. Engine errors are not filtered here: each
// failure is returned as a code and also stored in *out as an error value.
int EvalTextAtXCode(const char* text, const DecimalNumber& x, DecimalNumber* out) {
  MbString tokens;
  int code = 0;
  TokenTextString(&tokens, MbString(text ? text : ""), &code);
  uint8_t* compiled = code == 0 ? CasCompileGraphText(tokens.Text(), CasHeapAllocate, &code) : nullptr;
  if (compiled) code = EvalCompiledAtX(compiled, x, out);
  else if (code == 0) code = kGraphErrorSyntax;
  CasHeapRelease(compiled);
  if (code != 0) BcdSetError(static_cast<uint16_t>(code), out);
  return code;
}

int EvalTextAtZeroCode(const char* text, DecimalNumber* out) { return EvalTextAtXCode(text, PlotInt(0), out); }

// The code is dropped, so a failure shows only as the error value in the result.
DecimalNumber EvalTextAtX(const char* text, const DecimalNumber& x) {
  DecimalNumber out;
  EvalTextAtXCode(text, x, &out);
  return out;
}

DecimalNumber EvalTextAtZero(const char* text) { return EvalTextAtX(text, PlotInt(0)); }
