// The view-window services of the graph window: quick presets, the default parameter range,
// the initial view window, the two saved view windows, the exponent check, the working
// view window set from outside and the y range re-centred for the other layout.
#include <cstring>

#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "storage/setup_flags.h"
#include "ui/app_frame.h"

namespace {

constexpr int kAngleUnitFlag = 2;

// The eight values xmin, xmax, xscl, xdot, ymin, ymax, yscl, ydot of a preset as written.
struct PresetRow {
  int command;
  int angleUnit;  // -1: any
  const char* values[8];
};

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

const char* const kParameterRanges[3][3] = {
    {"0", "360", "3"},
    {"0", "6.28318530717960", "0.05235987755983"},
    {"0", "400", "3.33333333333333"},
};

void Save(SavedViewWindow* slot, const ViewWindowRecord& record) {
  slot->record = record;
  slot->logX = ViewWindowGetItem1() != 0 ? 1 : 0;
  slot->logY = ViewWindowGetItem2() != 0 ? 1 : 0;
  slot->hasValue = 1;
}

int Recall(const SavedViewWindow& slot, ViewWindowRecord* record) {
  if (!slot.hasValue) return 1;
  *record = slot.record;
  ViewWindowSetItem1(slot.logX);
  ViewWindowSetItem2(slot.logY);
  return 0;
}

}  // namespace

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
  g.previous.hasValue = 0;
}

void ViewWindowSavePrevious(const ViewWindowRecord& record) { Save(&GraphAppState().previous, record); }

int ViewWindowRecallOriginal(ViewWindowRecord* record) { return Recall(GraphAppState().original, record); }

int ViewWindowRecallPrevious(ViewWindowRecord* record) { return Recall(GraphAppState().previous, record); }

int ViewWindowCheckExponent(const DecimalNumber& value) {
  return PlotExponent(value) >= 998 ? kGraphErrorOutOfRange : 0;
}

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

void ViewWindowHeightAdjust(ViewWindowRecord* record, int logY, int toHalf) {
  DecimalNumber* v = record->values;
  const int rowsTo = toHalf ? ViewWindowHalfRows() : GraphFullRows();
  const int rowsFrom = toHalf ? GraphFullRows() : ViewWindowHalfRows();
  if (logY) {
    if (!PlotPositive(v[kVwYMin]) || !PlotPositive(v[kVwYMax])) return;
    v[kVwYMin] = PlotLog10(v[kVwYMin]);
    v[kVwYMax] = PlotLog10(v[kVwYMax]);
    v[kVwYDot] = PlotDiv(PlotSub(v[kVwYMax], v[kVwYMin]), PlotInt(rowsFrom));
  }
  const DecimalNumber centre = PlotDiv(PlotAdd(v[kVwYMin], v[kVwYMax]), PlotInt(2));
  const DecimalNumber half = PlotDiv(PlotMul(PlotInt(rowsTo), v[kVwYDot]), PlotInt(2));
  v[kVwYMin] = PlotSub(centre, half);
  v[kVwYMax] = PlotAdd(centre, half);
  if (toHalf) {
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
