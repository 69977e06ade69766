// The top of the graph window's drawing: the commands that fill the graph list (the sheet's
// checked functions, table, sequence and statistics graphs), the drawing of every graph in
// order, the complete redraw, the graphs drawn from data points, and the commands that change
// the view window (zooms, presets, pan and the scroll while tracing).
#include <algorithm>
#include <cstring>
#include <utility>
#include <string>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/summary_points.h"
#include "apps/graph/sequence_store.h"
#include "apps/graph/stat_graph_plot.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/ui_message.h"

namespace {

// Fills the graph list, draws it and changes the view window. Each draw command clears the list,
// pushes its graphs and ends in Redraw, which loads the window, draws the background and calls
// PlotAll. PlotAll sends each graph to the curve, sequence, shading or data-point code. The zooms
// edit a copy of the window and pass it to StoreZoom, which checks, stores and redraws. Drawing
// steps return 0 to go on, 1 for a break, or an error number; the commands show the error
// themselves, so their callers must not show it again.
constexpr int kBreak = 1;
constexpr int kSheetSlots = 20;
constexpr int kDomain = 16;
constexpr int kNotInVariable = 65;
constexpr int kNoItemsChecked = 49;
constexpr int kNoStatGraphs = 50;
constexpr int kNoSequences = 52;
constexpr int kHistogram = 4;
constexpr int kBoxPlot = 5;
constexpr int kBrokenLine = 8;
constexpr int kBoxPlotOutliers = 6;
constexpr int kTableGraph = 20;
constexpr int kSequenceTable = 22;
constexpr uint32_t kConnectBit = 0x2;
constexpr uint32_t kSumBit = 0x1;
constexpr uint32_t kSmallBoxBit = 0x8;
constexpr uint32_t kDerivativeBit = 0x4;
constexpr char kSystem[] = "system";
constexpr char kTable[] = "FResult";
constexpr char kSequenceResults[] = "SqResult";  // as the sequence graphs count their rows
constexpr char kTableStart[] = "\xE4\x2C";
constexpr char kTableEnd[] = "\xE4\x2D";

bool BreakRequested() { return SysPendingInterrupt() == 1; }

DecimalNumber ErrorValue() {
  DecimalNumber d;
  BcdSetError(3, &d);
  return d;
}

DecimalNumber Half(const DecimalNumber& a, const DecimalNumber& b) { return PlotDiv(PlotAdd(a, b), PlotInt(2)); }

// Column k (from 1) of row n of a system matrix; undefined when the element is no number.
DecimalNumber MatrixValue(const char* name, int row, int column) {
  DecimalNumber v;
  if (MatrixElementToNumber(kSystem, name, row, column, &v) != 0) BcdSetUndefined(&v);
  return v;
}

}  // namespace

// Reads point n, counted from 1, of a data graph. Both results start undefined, so a value that
// cannot be read stays out of the drawing. word1 is the graph's place, from 0, among those of its
// command, and chooses the matrix columns.
int GraphPlotter::DataPointAt(const GraphFunction& f, int n, DecimalNumber* x, DecimalNumber* y) const {
  BcdSetUndefined(x);
  BcdSetUndefined(y);
  if (f.statPlot) {
    f.statPlot->XAt(n, x);
    f.statPlot->YAt(n, y);
    return 0;
  }
  const int b = f.word1;
  const bool derivative = (f.extraFlags & kDerivativeBit) != 0;
  if (f.sourceType == kSequenceTable) {
    // With setup flag 7 at 1 each sequence takes two columns after the first: place 1 reads column
    // 1 * 2 + 2 = 4, or 5 with the sum bit.
    const int k = StupGetFlag(7) == 1 ? 2 : 1;
    *x = MatrixValue(kSequenceResults, n, 1);
    *y = MatrixValue(kSequenceResults, n, b * k + ((f.extraFlags & kSumBit) ? 3 : 2));
    return 0;
  }
  // A parametric graph has two columns, or five with the derivative bit: place 1 starts at column
  // 4 without it and at 7 with it.
  if (f.flags & kFnParametric) {
    *x = MatrixValue(kTable, n, (derivative ? 5 * b : 2 * b) + 2);
    *y = MatrixValue(kTable, n, (derivative ? 5 * b : 2 * b) + 3);
  } else if (f.flags & kFnPolar) {
    // The table holds angle and radius, so the point is turned into x and y here; the callers then
    // treat it like the other kinds.
    const DecimalNumber theta = MatrixValue(kTable, n, 1);
    const DecimalNumber r = MatrixValue(kTable, n, (derivative ? 3 * b : b) + 2);
    PolarToRect(r, theta, x, y);
  } else {
    // Column 1 is the table's variable. A function of y has its variable on the y axis, hence the
    // exchange below.
    const DecimalNumber first = MatrixValue(kTable, n, 1);
    const DecimalNumber value = MatrixValue(kTable, n, (derivative ? 2 * b : b) + 2);
    *x = (f.flags & kFnOfY) ? value : first;
    *y = (f.flags & kFnOfY) ? first : value;
  }
  return 0;
}

// Runs draw with the table's start and end as parameter range. An end that cannot be read keeps
// the window's own value. The whole view is put back afterwards, so a change draw makes to it is
// lost.
int GraphPlotter::WithTableParameterRange(const std::function<int()> draw) {
  const ViewWindowRecord saved = view;
  DecimalNumber start, end;
  if (McsGetSystemNumber(kTableStart, &start) == kMcsOk) view.values[kVwTMin] = start;
  if (McsGetSystemNumber(kTableEnd, &end) == kMcsOk) view.values[kVwTMax] = end;
  const int code = draw();
  view = saved;
  return code;
}

// Draws the curve of a table graph, if it has one, and then its data points over it. While a range
// is being found, curves are left out and points are tracked instead of drawn.
int GraphPlotter::PlotTableGraph(int functionIndex) {
  GraphFunction* f = Function(functionIndex);
  if (!f) return 0;
  const bool ranging = (plotFlags & kPlotRangeFinding) != 0;
  if (f->sourceType == kTableGraph && !ranging) {
    int code = 0;
    if (f->flags & kFnCurve) code = WithTableParameterRange([&] { return DrawParametric(functionIndex, 0); });
    else if (f->flags & kFnOfY) code = DrawFunctionOfY(functionIndex, 0);
    else code = DrawFunctionOfX(functionIndex, 0);
    if (code) return code;
  }
  if (f->statPlot && (f->sourceType == kBoxPlot || f->sourceType == kBoxPlotOutliers)) return DrawBoxPlot(functionIndex);
  const bool connect = (f->extraFlags & kConnectBit) != 0;
  PlotPoint previous;
  // No point comes before the first, so a status other than 0 keeps it from being joined to
  // anything.
  previous.status = kPixelXNotFinite;
  for (int n = 1; n <= f->count; ++n) {
    if (BreakRequested()) return kBreak;
    DecimalNumber x, y;
    DataPointAt(*f, n, &x, &y);
    PlotPoint p;
    // A broken line joins the middles of its classes, half a class right of each class's start.
    DecimalNumber offset;
    const bool shifted = f->statPlot && f->sourceType == kBrokenLine && f->statPlot->ColumnOffset(&offset);
    // The horizontal and vertical status bits are combined, so 0 means the point is inside in both
    // directions.
    p.status = XToColumn(&p.column, shifted ? PlotAdd(x, offset) : x) | YToRow(&p.row, y);
    if (ranging) {
      if (PlotFinite(y) && PlotExponent(x) <= 997) TrackRange(x, y, p.status);
      continue;
    }
    if (f->sourceType == kHistogram) {
      // A bar reaches the next class's left end (the last one as wide as the one before).
      DecimalNumber right, ignored;
      if (n < f->count) {
        DataPointAt(*f, n + 1, &right, &ignored);
      } else {
        // The last class has no successor, so its right end is 2x minus the start before it:
        // starts 10, 20, 30 give 2 * 30 - 20 = 40.
        DecimalNumber before;
        DataPointAt(*f, n > 1 ? n - 1 : n, &before, &ignored);
        right = PlotSub(PlotMul(PlotInt(2), x), before);
      }
      int32_t rightColumn = 0;
      const PixelStatus rs = XToColumn(&rightColumn, right);
      // p.status mixes both directions, while the bar wants them apart: the left edge gets the
      // horizontal bits and the top the vertical ones.
      DrawHistogramBar(p.column, p.status & (kPixelLeft | kPixelRight | kPixelXNotFinite), p.row,
                       p.status & (kPixelAbove | kPixelBelow | kPixelYNotFinite), rightColumn, rs);
      continue;
    }
    if (p.status == 0) {
      DrawMark(p.column, p.row, f->markType);
      if (connect && previous.status == 0) DrawLine(previous.column, previous.row, p.column, p.row, 0);
      else PlotPixel(p.column, p.row);
    }
    // Set for points off the area too, so the line breaks there instead of leaping from the last
    // visible point to the next one.
    previous = p;
  }
  return 0;
}

// Draws table curves in simultaneous mode and then the data points of the list. The first function
// decides whether there are table curves; in range finding they are skipped.
int GraphPlotter::PlotTableGraphs() {
  const GraphFunction* first = Function(0);
  const bool curvesTogether = first && first->sourceType == kTableGraph && !(plotFlags & kPlotRangeFinding);
  if (curvesTogether) {
    const int code = WithTableParameterRange([&] {
      if (const int c = DrawSimulFunctionsOfX(0)) return c;
      if (const int c = DrawSimulParametric(0)) return c;
      if (const int c = DrawSimulFunctionsOfY(0)) return c;
      return PlotShadePairs();
    });
    if (code) return code;
  }
  for (int i = 0; i < functionCount; ++i) {
    GraphFunction* f = functions[i];
    if (!(f->flags & kFnPoints)) continue;
    // A table graph whose curve is drawn already adds its points only.
    const int keptType = f->sourceType;
    // The type is changed for one call so that PlotTableGraph passes over the curve. It must not
    // equal another tested type: 21 is neither a statistics type nor the sequence table's 22, so
    // DataPointAt still reads the function table.
    if (curvesTogether && keptType == kTableGraph) f->sourceType = kTableGraph + 1;
    const int code = PlotTableGraph(i);
    // Restored before the code is looked at, so a break does not leave the altered type in the
    // list.
    f->sourceType = keptType;
    if (code) return code;
  }
  return 0;
}

int GraphPlotter::PlotShadePairs() {
  for (int i = 0; i < functionCount; ++i)
    if (functions[i]->flags & kFnShadePair)
      if (const int code = DrawShadePair(i)) return code;
  return 0;
}

// Draws a sequence by rewriting its text as a function of x and lending that text to the function
// for one call. Returns 2, with the function untouched, when the text cannot be rewritten.
int GraphPlotter::DrawSequenceAsFunction(int functionIndex, int position) {
  GraphFunction* f = Function(functionIndex);
  char* kept = f->text;
  const int keptCount = f->count;
  const uint32_t keptFlags = f->flags;
  // Room for twice the text plus 2 bytes: a text of 5 characters gets 12.
  std::string rewritten(std::strlen(kept ? kept : "") * 2 + 2, '\0');
  if (!SequenceTextAsFunctionOfX(kept, position, rewritten.data(), static_cast<int>(rewritten.size()))) return 2;
  f->text = rewritten.data();
  f->count = 1;
  // The list flag goes and the count becomes 1 because the rewritten text is drawn as a single
  // strand.
  f->flags &= ~kFnList;
  const int code = DrawFunctionOfX(functionIndex, 0);
  // The borrowed text ends with this call, so the function must get its own pointer back before
  // the return.
  f->text = kept;
  f->count = keptCount;
  f->flags = keptFlags;
  return code;
}

// Draws each strand of a list, numbered from 1, or strand 0 for a function that is not a list. The
// first code other than 0 ends the loop.
int GraphPlotter::DrawStrands(int functionIndex) {
  GraphFunction* f = Function(functionIndex);
  const bool list = (f->flags & kFnList) != 0;
  const int n = list ? std::max<int>(f->count, 1) : 1;
  for (int j = 1; j <= n; ++j) {
    if (BreakRequested()) return kBreak;
    const int strand = list ? j : 0;
    int code = 0;
    if (f->flags & kFnOfX) {
      code = DrawFunctionOfX(functionIndex, strand);
      // Error 65 means the text is not in the variable tried. If the last attempt gives it too, it
      // is returned as the error.
      if (code == kNotInVariable && list) {
        // A list that is not in x: a parametric strand, else a function of y.
        f->flags = 0x2408;
        code = DrawParametric(functionIndex, strand);
        if (code == kNotInVariable) {
          f->flags = 0x2208;
          code = DrawFunctionOfY(functionIndex, strand);
        }
        // The flags are read anew for each strand, so they must say function of x again or the
        // next strand would skip its first attempt.
        f->flags = 0x2108;
      }
    } else if (f->flags & kFnCurve) {
      code = DrawParametric(functionIndex, strand);
    } else if (f->flags & kFnOfY) {
      code = DrawFunctionOfY(functionIndex, strand);
    }
    if (code) return code;
  }
  if ((plotFlags & kPlotRangeFinding) && (f->flags & kFnCurve)) {
    // The curve's whole view belongs to the range it is seen in.
    const DecimalNumber* v = view.values;
    // On a logarithmic axis the window holds exponents while tracked values are the user's, so an
    // end of 2 is tracked as 100.
    const auto user = [](const DecimalNumber& d, bool log) { return log ? PlotPow10(d) : d; };
    TrackRange(user(v[kVwXMin], LogX()), user(v[kVwYMin], LogY()), 0);
    TrackRange(user(v[kVwXMax], LogX()), user(v[kVwYMax], LogY()), 0);
  }
  return 0;
}

// Draws the whole list once, after counting the strands. The format is changed for the time of the
// call and put back on the way out.
int GraphPlotter::PlotAll() {
  if (const int code = CountStrands(nullptr)) return code;
  const uint16_t savedFormat = format;
  if (plotFlags & kPlotRangeFinding) {
    // In range finding the four trace fields carry the range: dydx and drdtheta the least and
    // greatest x, dydt and r those of y. Error values stand for no point seen yet.
    if (trace) trace->dydx = trace->drdtheta = trace->dydt = trace->r = ErrorValue();
    // Without these two bits no formula is shown and the graphs are taken one after another, the
    // path on which points are tracked.
    format = static_cast<uint16_t>(format & ~(kFormatFunction | kFormatSimul));
  }
  int code = 0;
  // Simultaneous drawing goes by kind: functions of x, data graphs, parametric curves, functions
  // of y, and shading last, over curves that are already there. The other branch keeps the order
  // of the list.
  if (format & kFormatSimul) {
    code = DrawSimulFunctionsOfX(kFnPoints);
    if (!code) code = PlotTableGraphs();
    if (!code) code = DrawSimulParametric(kFnPoints);
    if (!code) code = DrawSimulFunctionsOfY(kFnPoints);
    if (!code) code = PlotShadePairs();
  } else {
    // Counts just the sequences drawn as functions, from 1, as their rewriting needs the position
    // among them.
    int sequencePosition = 0;
    for (int i = 0; i < functionCount && code == 0; ++i) {
      GraphFunction* f = functions[i];
      if ((format & kFormatFunction) && !(plotFlags & kPlotNoShow)) ShowFormula(i);
      if (f->flags & kFnPoints) code = PlotTableGraph(i);
      else if (f->flags & kFnSequenceOfX) code = DrawSequenceAsFunction(i, ++sequencePosition);
      else if (f->flags & kFnShadePair) code = DrawShadePair(i);
      else code = DrawStrands(i);
    }
  }
  format = savedFormat;
  return code;
}

// Draws everything anew; a background of 0 leaves the axes as they are. Returns 0, or 1 after a
// failure or break, and then the graph list is empty. An error has been shown by that time.
int GraphPlotter::Redraw(int background) {
  // An undefined view window is computed from the summary points first.
  if (ViewWindowGetItem0() != 0 && ViewWindowFitUndefined(owner) != 0) {
    ClearFunctions();
    ViewWindowInitialize();
    ViewWindowSetItem0(0);
    return 1;
  }
  angleUnit = StupGetFlag(2);
  format = GraphReadFormat();
  shadePhase = 0;
  // The load with 1 prepares the window for drawing and is matched by one with 0 below, on failure
  // as well.
  int code = LoadViewWindow(nullptr, 1);
  if (code == 0 && background) code = DrawBackground();
  if (code == 0 && functionCount > 0) {
    // Puts the finished background on the screen before the graphs, which may take long.
    if (GraphCanvas* c = Canvas(); c && !(plotFlags & kPlotNoShow)) c->Repaint();
    code = PlotAll();
  }
  if (owner) owner->SetEditText("");
  if (GraphCanvas* c = Canvas(); c && !(plotFlags & kPlotNoShow)) c->Repaint();
  LoadViewWindow(nullptr, 0);
  if (code == 0) return 0;
  // Messages still queued for the window are dropped, as they were meant for a drawing that no
  // longer exists.
  if (MessageQueue* q = UiGetMessageQueue(); q && owner) q->PurgeTarget(owner);
  // A break is the user's own wish and gets no message.
  if (code != kBreak) SysShowError(code, 0);
  ClearFunctions();
  return 1;
}

// The common end of the draw commands: noneError is shown for an empty list. The original window,
// which zoom 3040 recalls, is saved after a successful drawing, so a failed one does not replace
// it.
int GraphPlotter::FinishDrawCommand(int noneError) {
  if (functionCount == 0) {
    SysShowError(noneError, 0);
    return 1;
  }
  const int code = Redraw(1);
  if (code == 0) ViewWindowSaveOriginal(view, 0);
  return code;
}

int GraphPlotter::DrawGraphs() {
  ClearFunctions();
  LoadSheetFunctions();
  return FinishDrawCommand(kNoItemsChecked);
}

// Pushes the statistics graphs, places the box plots and draws. Command 3093 adds the sheet's
// functions and is content with either sort; other commands need at least one statistics graph. A
// prepared array is released here, so the caller must not use it afterwards.
int GraphPlotter::DrawStatGraphs(int command, StatGraphPlot** prepared) {
  ClearFunctions();
  StatGraphPlot** plots = prepared;
  int boxes = 0;
  if (plots || (StaPlotArrayCreate(&plots, 0, nullptr, 0) && plots)) {
    for (int k = 0; k < kStatPlotCount; ++k) {
      StatGraphPlot* plot = plots[k];
      // The plot passes to the new GraphFunction, so its slot is emptied first; otherwise the
      // release of the array below would reach a plot still in use.
      plots[k] = nullptr;
      if (!plot) continue;
      const int type = plot->GraphType();
      if (type == kBoxPlot || type == kBoxPlotOutliers) ++boxes;
      if (!PushFunction(new GraphFunction(plot))) break;
    }
  }
  StatPlotArrayRelease(plots);
  // Box plots stack from the top: wide rows for up to five, small boxes on narrower rows beyond.
  int stacked = 0;
  for (int i = 0; i < functionCount; ++i) {
    GraphFunction* f = functions[i];
    if (!f->statPlot || (f->sourceType != kBoxPlot && f->sourceType != kBoxPlotOutliers)) continue;
    ++stacked;
    // Up to five boxes get rows 12, 24, 36, 48 and 60. With more they are 7 rows apart from 10 on,
    // so the sixth is at 10 + 7 * 5 = 45.
    if (boxes <= 5) {
      f->word1 = 12 * stacked;
      f->extraFlags &= ~kSmallBoxBit;
    } else {
      f->word1 = 10 + 7 * (stacked - 1);
      f->extraFlags |= kSmallBoxBit;
    }
  }
  // Counted before the sheet's functions join the list, so that it covers statistics graphs alone.
  const int statGraphs = functionCount;
  if (command == 3093) LoadSheetFunctions();
  if (functionCount == 0 || (command != 3093 && statGraphs == 0)) {
    StatResidualsClear();
    SysShowError(command == 3093 ? kNoItemsChecked : kNoStatGraphs, 0);
    ClearFunctions();
    return 1;
  }
  // FinishDrawCommand is not used here because a failure must also clear the residuals.
  const int code = Redraw(1);
  if (code == 0) ViewWindowSaveOriginal(view, 0);
  else StatResidualsClear();
  return code;
}

// Builds graphs from the checked functions of the table's kind on the current sheet. Needs a
// filled result matrix and shows an error without one.
int GraphPlotter::DrawTableGraphs(int withLines) {
  ClearFunctions();
  if (GraphMatrixRows(kTable) == 0) {
    SysShowError(kDomain, 0);
    return 1;
  }
  static const uint32_t kTableFlags[4] = {0x908, 0xC09, 0xC0A, 0xA08};
  static const int kTypes[4] = {kGraphTypeY, kGraphTypeParametric, kGraphTypePolar, kGraphTypeX};
  // One setup flag picks both the graph flags and the sheet type, so the two arrays must keep the
  // same order.
  const int kind = StupGetFlag(31);
  if (kind < 0 || kind > 3) return 0;
  const int sheet = Graph2DGetItem0();
  int b = 0;
  for (int i = 1; i <= kSheetSlots; ++i) {
    // Each sheet owns 20 slots in a row: sheet 2, entry 3 is slot 43.
    const int slot = sheet * kSheetSlots + i;
    const char* body = nullptr;
    const char* yt = nullptr;
    GraphFuncAttr attr = {};
    if (GraphFuncLookup(slot, &body, &yt, &attr) != 1 || attr.bytes[3] == 0) continue;
    uint16_t type = 0;
    std::memcpy(&type, attr.bytes, sizeof type);
    if (type != kTypes[kind]) continue;
    // A parametric graph needs both its texts; with one missing it is passed over and takes no
    // place.
    if (kind == 1 && (!body || !*body || !yt || !*yt)) continue;
    auto* f = new GraphFunction(GraphFunction::TableGraph{}, 1, kTableFlags[kind], body, kind == 1 ? yt : nullptr, slot,
                                attr.bytes[2]);
    // Counts accepted functions, not slots, because DataPointAt derives the table column from it:
    // the third one has place 2 and, without derivatives, column 4.
    f->word1 = b++;
    if (withLines) f->extraFlags |= kConnectBit;
    if (!PushFunction(f)) break;
  }
  return FinishDrawCommand(kNoItemsChecked);
}

// Builds graphs of up to three selected sequences. The web is drawn from the recursion and so
// needs no result matrix; the other kinds show an error when it is empty.
int GraphPlotter::DrawSequenceGraphs(int connect, int sequenceKind, int plotKind, int web) {
  ClearFunctions();
  if (!web && GraphMatrixRows(kSequenceResults) == 0) {
    SysShowError(kDomain, 0);
    return 1;
  }
  const int form = SequenceGetItem0() != 0 ? kSeqExplicit : StupGetFlag(30) + kSeqNextFromZero;
  static const int kStyles[3] = {5, 1, 2};
  int b = 0;
  for (int k = 1; k <= 3; ++k) {
    const char* data = nullptr;
    uint8_t selected = 0;
    if (SeqVarLookup(k, &data, &selected, form) != 1 || !selected) continue;
    // The web steps the recursion aₙ₊₁ = f(aₙ) as y = f(x) against y = x: its sequences are
    // drawn and traced as functions of x.
    const bool asFunction = web || (form == kSeqExplicit && plotKind == 2);
    auto* f = new GraphFunction(GraphFunction::SequenceGraph{}, data, k, sequenceKind ? sequenceKind : form,
                                plotKind == 1, connect, asFunction, 0);
    // The style belongs to the sequence and the place to the selection: if just the third is
    // selected, it keeps style 2 but reads the columns of place 0.
    f->lineStyle = kStyles[k - 1];
    f->word1 = b++;
    if (!PushFunction(f)) break;
  }
  // The line y = x is added last, and not when no sequence was selected, so that an empty list
  // still leads to the error.
  if (functionCount > 0 && web) PushFunction(new GraphFunction(0x108, "x", 0, 0));
  return FinishDrawCommand(kNoSequences);
}

// Completes a new window with the size of a pixel, then checks, stores and draws it. A range of
// 12.6 over 126 columns gives a dot of 0.1. A refused window shows an error and leaves the stored
// one as it was.
int GraphPlotter::StoreZoom(ViewWindowRecord* r) {
  DecimalNumber* v = r->values;
  v[kVwXDot] = PlotDiv(PlotSub(v[kVwXMax], v[kVwXMin]), PlotInt(area.width));
  v[kVwYDot] = PlotDiv(PlotSub(v[kVwYMax], v[kVwYMin]), PlotInt(area.height));
  if (PlotIsZero(v[kVwXDot]) || ValidateViewWindow(*r) != 0) {
    SysShowError(kGraphErrorRange, 0);
    return 1;
  }
  // Must come before the store, while view still holds the window that is being left.
  ViewWindowSavePrevious(view);
  StoreViewWindow(*r);
  return Redraw(1);
}

// Works out a new window in r for the command and hands it to StoreZoom. An unknown command, or a
// recall with nothing to give, returns 0 and changes nothing.
int GraphPlotter::Zoom(int command) {
  ViewWindowRecord r;
  if (const int code = LoadViewWindow(&r, 0)) {
    SysShowError(code, 0);
    return 1;
  }
  DecimalNumber* v = r.values;
  const int width = area.width, height = area.height;
  // Sets a range from its centre and pixel size: centre 0, dot 0.1 and 126 pixels give -6.3 to
  // 6.3. It relies on each maximum standing right after its minimum in the record.
  const auto rebuild = [&](int low, const DecimalNumber& centre, const DecimalNumber& dot, int pixels) {
    const DecimalNumber half = PlotMul(dot, PlotDiv(PlotInt(pixels), PlotInt(2)));
    v[low] = PlotSub(centre, half);
    v[low + 1] = PlotAdd(centre, half);
  };
  switch (command) {
    case 3039: {
      // Fits the window to the graphs by a PlotAll that tracks instead of drawing. The range
      // gathers in a scratch trace state, so a trace in progress keeps its values.
      GraphTraceState scratch;
      GraphTraceState* kept = trace;
      trace = &scratch;
      plotFlags = static_cast<uint16_t>(plotFlags | kPlotRangeFinding);
      int code = LoadViewWindow(nullptr, 1);
      if (code == 0) code = PlotAll();
      // Flag and trace pointer are put back before the code is tested; scratch ends with this
      // block and must not stay reachable.
      plotFlags = static_cast<uint16_t>(plotFlags & ~kPlotRangeFinding);
      trace = kept;
      LoadViewWindow(nullptr, 0);
      if (code) {
        if (code != kBreak) SysShowError(code, 0);
        return 1;
      }
      const auto take = [&](int low, DecimalNumber lo, DecimalNumber hi, bool log) {
        // An axis with no finite value tracked keeps its range.
        if (!PlotFinite(lo) || !PlotFinite(hi)) return;
        if (log) {
          lo = PlotLog10(lo);
          hi = PlotLog10(hi);
        }
        // With a range of 0 to 10 and the single value 3, half is 5 and the new range is -2 to 8.
        // It is taken from the old ends before they are overwritten.
        if (PlotEqual(lo, hi)) {
          // A single value keeps the range's width about it.
          const DecimalNumber half = PlotDiv(PlotSub(v[low + 1], v[low]), PlotInt(2));
          v[low] = PlotSub(lo, half);
          v[low + 1] = PlotAdd(lo, half);
        } else {
          v[low] = lo;
          v[low + 1] = hi;
        }
      };
      take(kVwXMin, scratch.dydx, scratch.drdtheta, LogX());
      take(kVwYMin, scratch.dydt, scratch.r, LogY());
      break;
    }
    case 3040:
    case 3044:
      // StoreZoom then saves the window being left as the previous one, so repeating 3044 goes
      // back and forth between two windows.
      if ((command == 3040 ? ViewWindowRecallOriginal(&r) : ViewWindowRecallPrevious(&r)) != 0) return 0;
      format = GraphReadFormat();
      break;
    case 3041: {
      // Gives x the pixel size of y and leaves y alone: 6.2 over 62 rows is 0.1, so 126 columns
      // get a width of 12.6 about the old centre.
      const DecimalNumber ydot = PlotDiv(PlotSub(v[kVwYMax], v[kVwYMin]), PlotInt(height));
      rebuild(kVwXMin, Half(v[kVwXMin], v[kVwXMax]), ydot, width);
      break;
    }
    case 3042: {
      DecimalNumber cx = Half(v[kVwXMin], v[kVwXMax]), cy = Half(v[kVwYMin], v[kVwYMax]);
      DecimalNumber xdot = v[kVwXDot], ydot = v[kVwYDot];
      // Rounds centres to 6 digits and pixel sizes to 3, so 0.123456 becomes 0.123; the ends
      // follow from these and are not rounded themselves.
      const bool failed = BcdRoundSignificant(&cx, 6) != 0 || BcdRoundSignificant(&cy, 6) != 0 ||
                          BcdRoundSignificant(&xdot, 3) != 0 || BcdRoundSignificant(&ydot, 3) != 0;
      if (failed || PlotIsZero(xdot) || PlotIsZero(ydot)) {
        SysShowError(kGraphErrorRange, 0);
        return 1;
      }
      rebuild(kVwXMin, PlotNormalized(cx), PlotNormalized(xdot), width);
      rebuild(kVwYMin, PlotNormalized(cy), PlotNormalized(ydot), height);
      break;
    }
    case 3043: {
      // Adding a half and taking the floor rounds to the nearest integer, halves upward: 2.5 gives
      // 3 and -2.5 gives -2. With a pixel size of 1 the columns then step by whole units.
      const auto nearest = [](DecimalNumber c) {
        c = PlotAdd(c, PlotDiv(PlotInt(1), PlotInt(2)));
        BcdFloor(&c);
        return PlotNormalized(c);
      };
      rebuild(kVwXMin, nearest(Half(v[kVwXMin], v[kVwXMax])), PlotInt(1), width);
      rebuild(kVwYMin, nearest(Half(v[kVwYMin], v[kVwYMax])), PlotInt(1), height);
      v[kVwXScl] = PlotInt(10);
      v[kVwYScl] = PlotInt(10);
      break;
    }
    case 3045:
      ViewWindowPreset(&r, command);
      if (OwnerFullHeight()) ViewWindowHeightAdjust(&r, LogY() ? 1 : 0, 0);
      break;
    default:
      if (command < 3046 || command > 3051) return 0;
      ViewWindowPreset(&r, command);
      break;
  }
  return StoreZoom(&r);
}

// Makes the box between two corners, given in any order, the new window. A box without width or
// height changes nothing and returns 0.
int GraphPlotter::ZoomBox(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (x1 == x2 || y1 == y2) return 0;
  ViewWindowRecord r;
  if (const int code = LoadViewWindow(&r, 0)) {
    SysShowError(code, 0);
    return 1;
  }
  DecimalNumber* v = r.values;
  const auto plotter = [](DecimalNumber d, bool log) { return log ? PlotLog10(d) : d; };
  ColumnToX(&v[kVwXMin], x1);
  ColumnToX(&v[kVwXMax], x2);
  // Rows count downward, so the larger row y2 is the lower end of y.
  RowToY(&v[kVwYMin], y2);
  RowToY(&v[kVwYMax], y1);
  // ColumnToX and RowToY give the user's values; a logarithmic axis stores exponents, so 100
  // becomes 2.
  v[kVwXMin] = plotter(v[kVwXMin], LogX());
  v[kVwXMax] = plotter(v[kVwXMax], LogX());
  v[kVwYMin] = plotter(v[kVwYMin], LogY());
  v[kVwYMax] = plotter(v[kVwYMax], LogY());
  return StoreZoom(&r);
}

// Scales each range about its centre: a factor of 0.5 turns 0 to 10 into 2.5 to 7.5, and one above
// 1 widens it. A zero fx leaves no width, which StoreZoom refuses.
int GraphPlotter::ZoomByFactors(const DecimalNumber& fx, const DecimalNumber& fy) {
  ViewWindowRecord r;
  if (const int code = LoadViewWindow(&r, 0)) {
    SysShowError(code, 0);
    return 1;
  }
  DecimalNumber* v = r.values;
  for (const auto& [low, factor] : {std::pair<int, const DecimalNumber*>{kVwXMin, &fx}, {kVwYMin, &fy}}) {
    const DecimalNumber centre = Half(v[low], v[low + 1]);
    const DecimalNumber half = PlotMul(PlotDiv(PlotSub(v[low + 1], v[low]), PlotInt(2)), *factor);
    v[low] = PlotSub(centre, half);
    v[low + 1] = PlotAdd(centre, half);
  }
  return StoreZoom(&r);
}

// Moves the window by whole pixels, positive towards larger x and y: 8 columns at a dot of 0.1 add
// 0.8 to both ends. The width stays, so the pixel sizes need no new computing. With redraw 0 the
// window is just stored, and the caller has to draw.
int GraphPlotter::PanByPixels(int columns, int rows, int redraw) {
  ViewWindowRecord r;
  if (const int code = LoadViewWindow(&r, 0)) {
    SysShowError(code, 0);
    return 1;
  }
  DecimalNumber* v = r.values;
  const DecimalNumber dx = PlotMul(PlotInt(columns), v[kVwXDot]);
  const DecimalNumber dy = PlotMul(PlotInt(rows), v[kVwYDot]);
  v[kVwXMin] = PlotAdd(v[kVwXMin], dx);
  v[kVwXMax] = PlotAdd(v[kVwXMax], dx);
  v[kVwYMin] = PlotAdd(v[kVwYMin], dy);
  v[kVwYMax] = PlotAdd(v[kVwYMax], dy);
  if (const int code = ValidateViewWindow(r)) {
    SysShowError(code, 0);
    return 1;
  }
  ViewWindowSavePrevious(view);
  StoreViewWindow(r);
  return redraw ? Redraw(1) : 0;
}

// Scrolls sideways during a trace and draws just the strip that comes into view. Returns 0, or 3
// on failure or break; once the drawing has begun, a failure also empties the graph list.
int GraphPlotter::ScrollWithCursor(int* column, int key) {
  const bool right = key == GraphCanvas::kFirstArrow + 3;
  *column += right ? -7 : 7;
  // The cursor goes back 7 columns while the window moves on 8, so its x gains one pixel in the
  // direction of the key.
  if (PanByPixels(right ? 8 : -8, 0, 0) != 0) return 3;
  int code = LoadViewWindow(nullptr, 1);
  GraphCanvas* c = Canvas();
  if (code == 0) {
    // The kept picture must move before the strip is drawn, or the new marks would be shifted
    // along with it.
    if (c) c->ShiftLayers(key);
    plotFlags = static_cast<uint16_t>(plotFlags | kPlotStripOnly | (right ? kPlotStripRight : 0));
    code = DrawAxesAndGrid();
    if (code == 0) code = PlotAll();
    // Cleared on failure too, since a later full drawing would otherwise fill the strip alone.
    plotFlags = static_cast<uint16_t>(plotFlags & ~(kPlotStripOnly | kPlotStripRight));
  }
  if (c) c->Repaint();
  if (owner) owner->SetEditText("");
  LoadViewWindow(nullptr, 0);
  if (code == 0) return 0;
  if (code != kBreak) SysShowError(code, 0);
  ClearFunctions();
  return 3;
}

// Writes the window of zoom 3045 with the default parameter range, without saving the previous
// window or drawing.
void GraphPlotter::InitializeView() {
  ViewWindowRecord r;
  ViewWindowPreset(&r, 3045);
  ViewWindowDefaultParameterRange(&r);
  ViewWindowWrite(r);
}

void GraphPlotter::ShowFormula(int functionIndex) { ShowGraphFunctionText(functionIndex, 0); }
