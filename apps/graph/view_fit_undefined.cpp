// The undefined view window: its x range from the summary points of the first checked
// function, its y range fitted to the function.
#include <cstring>

#include "apps/graph/entry_text.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/summary_points.h"
#include "numtext/number_text.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/ui_message.h"

namespace {

constexpr int kSheetLines = 20;
constexpr int kUndefinedWindowFailed = 85;
constexpr int kOutOfRange = 84;

bool Finite(const DecimalNumber& d) { return PlotFinite(d) && PlotExponent(d) < 998; }

void Purge(UiObject* target) {
  if (MessageQueue* q = UiGetMessageQueue(); q && target) q->PurgeTarget(target);
}

// The first checked function of the current sheet when it is a function of x (y=, y>, y<,
// y≥, y≤): its readable formula.
bool FirstCheckedFunctionOfX(MbString* f) {
  const int sheet = Graph2DGetItem0();
  for (int i = 1; i <= kSheetLines; ++i) {
    const char* body = nullptr;
    const char* yt = nullptr;
    GraphFuncAttr attr{};
    // A line that the lookup does not answer with 1, or whose fourth attribute byte is 0, is
    // passed over and the search goes on.
    if (GraphFuncLookup(sheet * kSheetLines + i, &body, &yt, &attr) != 1 || attr.bytes[3] == 0) continue;
    uint16_t type = 0;
    std::memcpy(&type, attr.bytes, sizeof type);
    // The first line that passes the check above decides alone. If it is of another type the
    // answer is false, even when a later line holds a function of x.
    if (type != kGraphTypeY && type != kGraphTypeYGreater && type != kGraphTypeYLess &&
        type != kGraphTypeYGreaterEqual && type != kGraphTypeYLessEqual)
      return false;
    DetokenTextString(f, body);
    return true;
  }
  return false;
}

}  // namespace

// Works on a local copy of the stored window and writes it back only at the very end, so an early
// return with an error leaves the stored window as it was. f is the readable formula; it is turned
// into tokens again here because ViewWindowFitY compiles token text.
int ViewWindowFitToRange(const DecimalNumber& xmin, const DecimalNumber& xmax, const MbString& f) {
  if (!Finite(xmin) || !Finite(xmax)) return kOutOfRange;
  ViewWindowRecord view{};
  ViewWindowRead(&view);
  view.values[kVwXMin] = xmin;
  view.values[kVwXMax] = xmax;
  // The divisor is the same column count that ViewWindowFitY steps through, so its last sample
  // falls on xmax.
  view.values[kVwXDot] = PlotDiv(PlotSub(xmax, xmin), PlotInt(GraphEvenDown(GraphScreenWidth() - 5)));
  char digits[kNumTextSize] = {};
  DecimalNumber dot = PlotAbs(view.values[kVwXDot]);
  BcdToTextStandard(&dot, digits);
  // With e the exponent of xdot, a text starting with 1 gives a scale of 10^(e+1) and any other
  // gives 10^(e+2): for e = 0 that is 10 or 100.
  view.values[kVwXScl] = PlotPow10(PlotInt(PlotExponent(view.values[kVwXDot]) + (digits[0] == '1' ? 1 : 2)));
  MbString tokens;
  int error = 0;
  TokenTextString(&tokens, f, &error);
  if (error) return error;
  AppFrame* frame = CurrentAppFrame();
  const auto* graph =
      frame ? dynamic_cast<const GraphWindow*>(frame->FindWindowByNumber(GraphWindow::kNumber)) : nullptr;
  const bool full = graph && graph->FullHeight();
  // The record is kept for the half layout. With the graph at full height it is widened first, so
  // that the fit works on the rows really shown, and brought back to half before it is written.
  if (full) ViewWindowHeightAdjust(&view, 0, 0);
  if (const int code = ViewWindowFitY(tokens.Text(), &view)) return code;
  if (full) ViewWindowHeightAdjust(&view, 0, 1);
  return ViewWindowWrite(view) == 0 ? 0 : 4;
}

// Answers 0 once the fitted window is written and 1 otherwise. A failure code from the summary
// points is shown here, except code 1, which ends the run without a box; kSummaryCantSolve is
// shown as error 85.
int ViewWindowFitUndefined(UiObject* purgeTarget) {
  MbString f;
  if (!FirstCheckedFunctionOfX(&f)) {
    Purge(purgeTarget);
    return 1;
  }
  SummaryPointsResult points;
  if (const int code = SummaryPoints(&f, true, &points)) {
    if (code != 1) SysShowError(code == kSummaryCantSolve ? kUndefinedWindowFailed : code, 0);
    Purge(purgeTarget);
    return 1;
  }
  ViewWindowSetItem0(0);
  if (!Finite(points.start) || !Finite(points.end)) return 1;
  if (const int code = ViewWindowFitToRange(points.start, points.end, f)) {
    SysShowError(code == kSummaryCantSolve ? kUndefinedWindowFailed : code, 0);
    Purge(purgeTarget);
    return 1;
  }
  return 0;
}
