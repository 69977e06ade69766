// The trace of each graph family: y= graphs by plot column, x= graphs by plot row, parametric
// and polar graphs by parameter step, graphs drawn from data by data point and sequence graphs
// by the steps of a web diagram; the value entries, the choice of the integral bounds and the
// link from the table windows.
#include <algorithm>
#include <cstring>
#include <string>

#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/stat_graph_plot.h"
#include "apps/graph/value_dialogs.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeyRefresh = 602;
constexpr int kKeyUp = 606;
constexpr int kKeyDown = 607;
constexpr int kKeyLeft = 608;
constexpr int kKeyRight = 609;
constexpr uint16_t kLinkCommand = 3120;
// Result codes of the trace starts and key handlers. 0 keeps the trace running and 2 ends it; 3
// also ends it, after a failed sketch step or a failed scroll. 7 stays inside this unit:
// TraceHandleKey turns it into a start of the family that now owns the trace.
constexpr int kStay = 0;
constexpr int kLeave = 2;
constexpr int kLeaveDropped = 3;
constexpr int kOtherFamily = 7;
constexpr int kDomain = 16;
constexpr int kRangeError = 28;
constexpr int kStepLimit = 32766;
constexpr int kMsgEnterValue = 86;
constexpr int kMsgXValue = 157;
constexpr int kMsgYValue = 158;
constexpr int kMsgThetaValue = 776;
constexpr int kMsgTValue = 777;
constexpr int kMsgLower = 747;
constexpr int kMsgUpper = 748;
constexpr int kBoxPlot = 5;
constexpr int kBoxPlotOutliers = 6;
constexpr int kTableGraph = 20;
constexpr int kTableGraphAlt = 21;
constexpr uint32_t kDerivativeBit = 0x4;
constexpr char kTable[] = "FResult";

GraphLinkValueSource linkValueSource = nullptr;

// A link message must match in both type and data. The type is 3120 * 16 + 136 = 50056.
bool IsLink(const UiMessage& m) { return m.type == kLinkCommand * 16 + 136 && m.data == kLinkCommand; }
// A link message gives -1, which equals no key code, so the handlers can tell it from a key press
// by testing for a negative key.
int KeyOf(const UiMessage& m) { return IsLink(m) ? -1 : m.data; }

// Each lower bound command is directly followed by its upper bound command (3070 and 3071, 3075
// and 3076). The handlers rely on this when they go from the first bound to the second with
// command += 1.
bool LowerBoundCommand(int c) { return c == 3070 || c == 3075; }
bool UpperBoundCommand(int c) { return c == 3071 || c == 3076; }
bool BoundCommand(int c) { return LowerBoundCommand(c) || UpperBoundCommand(c); }
bool SketchCommand(int c) { return c == 3022 || c == 3023; }

bool FunctionFamily(uint32_t flags) { return (flags & (kFnOfX | kFnShadePair)) && !(flags & kFnPoints); }

DecimalNumber Cell(int row, int column) {
  DecimalNumber d;
  // A cell that can't be read becomes an undefined number instead of an error, so one bad cell
  // does not stop the trace.
  if (MatrixElementToNumber("system", kTable, row, column, &d) != 0) BcdSetUndefined(&d);
  return d;
}

// Asks one value until check accepts it (error box 16 between tries): false on Cancel.
template <typename Check>
bool AskValue(int prompt, uint16_t initial, DecimalNumber* value, Check check) {
  // The dialog works on a copy, so *value changes only when check accepts the entry. A refused
  // entry is dropped and the next try starts from the old *value again. The key that opened the
  // dialog goes to the first try only, and after 1000 refusals the result is the same as Cancel.
  for (int tries = 0; tries < 1000; ++tries) {
    DecimalNumber v = *value;
    if (GraphRunDialog(new ValueDialog(MsgGetText(kMsgEnterValue), MsgGetText(prompt), &v, initial)) !=
        ValueDialog::kOkId)
      return false;
    if (check(v)) {
      *value = v;
      return true;
    }
    SysShowError(kDomain, 0);
    initial = 0;
  }
  return false;
}

}  // namespace

// Returns the source that was set before, so a caller can put it back. While the source is null, a
// table link message ends a function trace.
GraphLinkValueSource GraphSetLinkValueSource(GraphLinkValueSource source) {
  const GraphLinkValueSource previous = linkValueSource;
  linkValueSource = source;
  return previous;
}

GraphTableLink GraphReadTableLink(const UiMessage& m) {
  GraphTableLink link;
  // Payload layout: item in bytes 0-1, row in bytes 2-5, end flag in bytes 6-7. The row starts at
  // offset 2, which need not be aligned for a 4-byte integer, so the fields are copied bytewise
  // rather than read through a cast pointer.
  std::memcpy(&link.item, m.payload, 2);
  std::memcpy(&link.row, m.payload + 2, 4);
  std::memcpy(&link.end, m.payload + 6, 2);
  return link;
}

// Mirror of GraphReadTableLink: offsets and sizes must change in both together, or the two windows
// would misread each other.
void GraphWriteTableLink(UiMessage* m, const GraphTableLink& link) {
  std::memcpy(m->payload, &link.item, 2);
  std::memcpy(m->payload + 2, &link.row, 4);
  std::memcpy(m->payload + 6, &link.end, 2);
}

// ---------------------------------------------------------------------------
// Common steps

namespace {

// The point's pixels, its read-outs and the cursor.
// The x whose column the cursor takes: a histogram's or broken line's point stands half a class
// right of its x, in the middle of its class, while the read-out keeps the class's start.
DecimalNumber CursorX(const GraphPlotter* p, const GraphTraceState& t) {
  const GraphFunction* f = p->Function(t.functionIndex);
  DecimalNumber offset;
  if (f && f->statPlot && (f->flags & kFnPoints) && f->statPlot->ColumnOffset(&offset)) return PlotAdd(t.x, offset);
  return t.x;
}

void ShowPoint(GraphPlotter* p, bool slope) {
  GraphTraceState* t = p->trace;
  // The single | is deliberate: both conversions must run even when the first one reports a
  // status, because each one fills its own half of the cursor position. With || a point off to the
  // side would keep an old row.
  const PixelStatus status = p->XToColumn(&t->cursorColumn, CursorX(p, *t)) | p->YToRow(&t->cursorRow, t->y);
  t->cursorHidden = status != 0 ? 1 : 0;
  if (p->format & kFormatCoordinates) {
    // The slope is worked out before the read-outs are created, since they show values from the
    // trace state. Its result code is ignored here, so a point without a slope still gets its
    // other read-outs.
    if (slope && t->derivativesOn)
      if (const GraphFunction* f = p->Function(t->functionIndex)) f->SlopeForSketch(t, t->strand, 0);
    p->CreateReadoutFields(*t);
    p->ShowReadouts(*t);
  }
  p->PlaceTraceCursor(0);
}

// Copies into the trace state what depends on the traced graph. It has to run after each change of
// functionIndex, or the read-outs would still follow the kind and flags of the previous graph.
// Derivatives are switched off while an integral bound is being chosen.
void TakeGraph(GraphPlotter* p) {
  GraphTraceState* t = p->trace;
  const GraphFunction* f = p->Function(t->functionIndex);
  if (!f) return;
  t->derivativesOn = BoundCommand(t->command) ? 0 : ((p->format & kFormatDerivative) != 0);
  t->functionFlags = f->flags;
  t->readoutKind = f->readoutKind;
  if (p->format & kFormatFunction) p->ShowFormula(t->functionIndex);
}

int StartFamily(GraphPlotter* p) {
  const GraphFunction* f = p->Function(p->trace->functionIndex);
  if (!f) return kLeave;
  // The order of the tests matters because flags combine: a graph drawn from data can also carry
  // the y= or x= flag, as ReadTablePointValues shows, so kFnPoints is tested first. TraceHandleKey
  // tests in the same order; keep the two alike, or a trace would be started by one family and get
  // its keys handled by another.
  if (f->flags & kFnPoints) return p->StartTableTrace();
  if (f->flags & kFnSequenceOfX) return p->StartWebTrace();
  if (f->flags & (kFnOfX | kFnShadePair)) return p->StartFunctionTrace();
  if (f->flags & kFnCurve) return p->StartParamTrace();
  if (f->flags & kFnOfY) return p->StartXFunctionTrace();
  return kLeave;
}

// The position of the web function at index among the sequence formulas drawn as functions.
int SequencePosition(const GraphPlotter* p, int index) {
  // The count includes index itself, so positions start at 1. With sequence functions at indexes 1
  // and 3, index 3 gives 2. The result is 0 when there is none up to index.
  int position = 0;
  for (int i = 0; i <= index; ++i)
    if (const GraphFunction* f = p->Function(i); f && (f->flags & kFnSequenceOfX)) ++position;
  return position;
}

// f at the trace point's variable, or the web's next term.
int ValueAt(const GraphPlotter* p, DecimalNumber* out, const DecimalNumber& v) {
  // For x= graphs v is the y and out receives the x. A result other than 0 is an error code that
  // callers can hand to SysShowError; a missing function gives 2.
  const GraphTraceState* t = p->trace;
  const GraphFunction* f = p->Function(t->functionIndex);
  if (!f) return 2;
  if (f->flags & kFnSequenceOfX) return f->EvalAt(out, v, t->strand, SequencePosition(p, t->functionIndex));
  return f->EvalAt(out, v, t->strand, 0);
}

}  // namespace

int GraphPlotter::StartTrace(int command, int graph) {
  // A new trace replaces the old state completely, so pointers to the earlier state and any bound
  // stored in it are gone. The cursor counts as hidden until the family's start has placed a
  // point.
  delete trace;
  trace = new GraphTraceState;
  trace->cursorHidden = 1;
  trace->command = command;
  int index = graph, found = 0;
  // A negative or unknown graph number means the first graph that can be traced; when there is
  // none, the trace ends before it starts.
  if (graph < 0 || !Function(graph)) {
    if (FirstEligibleFunction(&index, &found) != 0) return kLeave;
  }
  trace->functionIndex = index;
  trace->strand = 1;
  format = GraphReadFormat();
  return StartFamily(this);
}

int GraphPlotter::TraceHandleKey(const UiMessage& m) {
  if (!trace) return kLeave;
  const GraphFunction* f = Function(trace->functionIndex);
  if (!f) return kLeave;
  int result;
  if (f->flags & kFnPoints) result = TableTraceHandleKey(m);
  else if (f->flags & kFnSequenceOfX) result = WebHandleKey(m);
  else if (f->flags & (kFnOfX | kFnShadePair)) result = FunctionTraceHandleKey(m);
  else if (f->flags & kFnCurve) result = ParamTraceHandleKey(m);
  else if (f->flags & kFnOfY) result = XFunctionTraceHandleKey(m);
  else result = kLeave;
  // The step to another family has already moved functionIndex, so StartFamily begins on the new
  // graph. It begins at that family's own start point; the old position is not carried over.
  if (result == kOtherFamily) return StartFamily(this);
  return result;
}

// ---------------------------------------------------------------------------
// y= and x= graphs

namespace {

// Enter during Tangent or Normal: the slope, then the line (the second Enter of a flag-2
// sketch only shows the equation): 0, or 3 after an error box.
int SketchEnter(GraphPlotter* p) {
  GraphTraceState* t = p->trace;
  // The slope is computed only for the first Enter, while the sketch line is not yet drawn. A
  // point without a slope shows its error and drops the trace before any line is drawn.
  if (!t->pointerAtCorner) {
    const GraphFunction* f = p->Function(t->functionIndex);
    const int code = f ? f->SlopeForSketch(t, t->strand, 0) : 2;
    if (code != 0) {
      SysShowError(code, 0);
      return kLeaveDropped;
    }
  }
  return p->DrawTangentOrNormal(t) != 0 ? kLeaveDropped : kStay;
}

// The Enter of a y= or x= trace: the sketch line, a bound of the integral, or the value handed
// to the table.
int FunctionEnter(GraphPlotter* p, const DecimalNumber& value) {
  GraphTraceState* t = p->trace;
  if (SketchCommand(t->command)) return SketchEnter(p);
  if (LowerBoundCommand(t->command)) {
    // Enter on a point whose y is undefined is ignored, so the user can move on and choose another
    // bound. The same holds for the upper bound below.
    if (!PlotFinite(t->y)) return kStay;
    t->lowerBound = t->x;
    // Goes from the lower to the upper bound command, for example from 3070 to 3071; the next
    // Enter then takes the branch below and computes the integral.
    t->command += 1;
    if (p->owner) p->owner->ShowTitle(MsgGetText(kMsgUpper));
    return kStay;
  }
  if (UpperBoundCommand(t->command)) {
    if (!PlotFinite(t->y)) return kStay;
    t->upperBound = t->x;
    p->RemoveReadouts();
    return p->ShadeAndIntegrate(t->functionIndex, t->strand);
  }
  p->PostTraceValue(value, 0);
  return kStay;
}

// The next or previous plot column from the point: onto the nearest one in the direction when
// the point lies between two.
int NextColumn(const GraphPlotter* p, int column, const DecimalNumber& x, bool forward) {
  DecimalNumber at;
  // After a typed value x may lie between two columns. If the cursor's column stands for 2.5 and x
  // is 2.3, moving forward lands on that same column, and moving back on the one before it.
  // Without this check a forward step would skip the column at 2.5.
  p->ColumnToX(&at, column);
  if (PlotEqual(at, x)) return column + (forward ? 1 : -1);
  const bool columnAhead = forward ? PlotLess(x, at) : PlotLess(at, x);
  return columnAhead ? column : column + (forward ? 1 : -1);
}

// Up or down onto the next graph of the y= (x=) family: 0, or 7 for another family.
int StepGraph(GraphPlotter* p, int key, bool ofX) {
  GraphTraceState* t = p->trace;
  // Once the tangent or normal is drawn it belongs to this graph, and the bounds of an integral
  // must lie on one graph, so neither case lets the trace change graphs.
  if (SketchCommand(t->command) && t->pointerAtCorner) return kStay;
  if (BoundCommand(t->command)) return kStay;
  // StepEligibleFunction moves functionIndex in the trace state. When 7 is returned the index
  // already names the new graph, and TakeGraph is left to that family's start.
  p->StepEligibleFunction(key);
  const GraphFunction* f = p->Function(t->functionIndex);
  if (!f) return kLeave;
  if (ofX ? !FunctionFamily(f->flags) : (!(f->flags & kFnOfY) || (f->flags & (kFnPoints | kFnCurve))))
    return kOtherFamily;
  TakeGraph(p);
  return kStay;
}

}  // namespace

int GraphPlotter::StartFunctionTrace() {
  TakeGraph(this);
  // The trace starts in the middle column, and x is read back from that column so that point and
  // pixel agree. With left 0 and right 126 this is column 63.
  trace->cursorColumn = area.left + (area.right - area.left) / 2;
  ColumnToX(&trace->x, trace->cursorColumn);
  if (const int code = ValueAt(this, &trace->y, trace->x)) {
    SysShowError(code, 0);
    return kLeave;
  }
  if (LowerBoundCommand(trace->command) && owner) owner->ShowTitle(MsgGetText(kMsgLower));
  ShowPoint(this, true);
  return kStay;
}

int GraphPlotter::FunctionTraceHandleKey(const UiMessage& m) {
  GraphTraceState* t = trace;
  const int key = KeyOf(m);
  const bool drawn = SketchCommand(t->command) && t->pointerAtCorner;
  int code = 0;
  if (key < 0) {
    // Only command 3011 follows the table here; other traces ignore link messages. The end flag, a
    // missing value source or a source that gives no value ends the trace.
    if (t->command != 3011) return kStay;
    const GraphTableLink link = GraphReadTableLink(m);
    DecimalNumber x;
    if (link.end || !linkValueSource || !linkValueSource(m.source, &x)) return kLeave;
    t->x = x;
    const PixelStatus s = XToColumn(&t->cursorColumn, x);
    // An x outside the view puts the column at the nearer edge, and one that is no number at the
    // left edge. ShowPoint converts x again and hides the cursor when it has no place on the
    // screen.
    if (s & kPixelRight) t->cursorColumn = area.right;
    else if (s & (kPixelLeft | kPixelXNotFinite)) t->cursorColumn = area.left;
    if ((code = ValueAt(this, &t->y, t->x))) return GraphRefuseUnlessKey(code, key);
    if (format & kFormatFunction) ShowFormula(t->functionIndex);
    ShowPoint(this, true);
    return kStay;
  }
  switch (key) {
    case kKeyLeft:
    case kKeyRight: {
      if (drawn) return kStay;
      const bool right = key == kKeyRight;
      int column = NextColumn(this, t->cursorColumn, t->x, right);
      if (column > area.right || column < area.left) {
        // The view scrolls only when each graph is a plain function of x, and not during the
        // choice of the upper bound, where the lower one is already fixed.
        const bool mayScroll = OnlyPlainFunctionsOfX() && !UpperBoundCommand(t->command);
        column = right ? area.right : area.left;
        // A step past the edge first stops on the edge column; only a cursor already standing
        // there scrolls. With right = 126, a step from 126 asks for 127, is cut back to 126,
        // equals cursorColumn and scrolls.
        if (mayScroll && t->cursorColumn == column) {
          if (ScrollWithCursor(&column, key) != 0) return kLeaveDropped;
          if (format & kFormatFunction) ShowFormula(t->functionIndex);
        }
      }
      t->cursorColumn = column;
      // x is taken from the column again, so a typed value between two columns is left behind by
      // the first arrow key.
      ColumnToX(&t->x, column);
      if ((code = ValueAt(this, &t->y, t->x))) return GraphRefuseUnlessKey(code, key);
      break;
    }
    case kKeyUp:
    case kKeyDown: {
      if (drawn) return kStay;
      const int r = StepGraph(this, key, true);
      // Passes on 7 for another family as well as the end of the trace; y is computed only when
      // the new graph is of the same family, and at the same x.
      if (r != kStay) return r;
      if ((code = ValueAt(this, &t->y, t->x))) return GraphRefuseUnlessKey(code, key);
      break;
    }
    case kKeyEnter:
      if (const int r = FunctionEnter(this, t->x); r != kStay) return r;
      break;
    case kKeyEsc:
      if (owner) owner->SetEditText("");
      return kLeave;
    case kKeyRefresh:
      // A refresh shows no error box: the value just becomes undefined.
      if (ValueAt(this, &t->y, t->x) != 0) BcdSetUndefined(&t->y);
      break;
    default: {
      // Other keys open a value entry with the key as its first input. That is refused once a
      // sketch line is drawn, because the point must no longer move.
      if (!IsTraceNeutralKey(key) || drawn) return kStay;
      if (LoadViewWindow(nullptr, 0) != 0) return kStay;
      const auto inRange = [&](const DecimalNumber& v) { return CheckTraceRange(v) == 0; };
      const uint16_t initial = static_cast<uint16_t>(key);
      if (LowerBoundCommand(t->command)) {
        // Typing during the choice of the lower bound asks for both bounds in one dialog and skips
        // the separate step for the upper one.
        DecimalNumber lower = t->x, upper = t->x;
        for (int tries = 0; tries < 1000; ++tries) {
          DecimalNumber a = lower, b = upper;
          auto* d = new ValueDialog(MsgGetText(kMsgEnterValue), MsgGetText(kMsgLower), &a, MsgGetText(kMsgUpper), &b,
                                    false, false, tries == 0 ? initial : 0);
          if (GraphRunDialog(d) != ValueDialog::kOkId) return kStay;
          DecimalNumber fa, fb;
          // Both bounds must lie in range and the function must have a finite value at each. The
          // range is checked first, so the function isn't evaluated outside it.
          if (inRange(a) && inRange(b) && ValueAt(this, &fa, a) == 0 && ValueAt(this, &fb, b) == 0 &&
              PlotFinite(fa) && PlotFinite(fb)) {
            t->lowerBound = a;
            t->upperBound = b;
            t->command += 1;
            RemoveReadouts();
            return ShadeAndIntegrate(t->functionIndex, t->strand);
          }
          SysShowError(kDomain, 0);
          // Unlike AskValue, a refused pair is offered again, so the user can correct one bound
          // without retyping the other.
          lower = a, upper = b;
        }
        return kStay;
      }
      DecimalNumber v = t->x;
      if (UpperBoundCommand(t->command)) {
        // The string lives outside the loop because the dialogs receive only its character
        // pointer, which must stay valid while each of them runs.
        const std::string prompt = std::string(MsgGetText(kMsgUpper)) + ":";
        for (int tries = 0; tries < 1000; ++tries) {
          DecimalNumber b = v;
          auto* d = new ValueDialog(MsgGetText(kMsgEnterValue), prompt.c_str(), &b, tries == 0 ? initial : 0);
          if (GraphRunDialog(d) != ValueDialog::kOkId) return kStay;
          if (inRange(b)) {
            v = b;
            break;
          }
          SysShowError(kDomain, 0);
          // Leaves after the last refusal; otherwise the loop would end normally and the code
          // below would act as if a bound had been entered.
          if (tries == 999) return kStay;
        }
      } else if (!AskValue(kMsgXValue, initial, &v, inRange)) {
        return kStay;
      }
      t->x = v;
      XToColumn(&t->cursorColumn, v);
      if ((code = ValueAt(this, &t->y, t->x))) return GraphRefuseUnlessKey(code, key);
      // The typed point is shown first and then treated as if Enter had been pressed on it: it
      // draws the sketch line, sets the upper bound or hands x to the table.
      ShowPoint(this, true);
      return FunctionEnter(this, t->x);
    }
  }
  ShowPoint(this, true);
  return kStay;
}

int GraphPlotter::StartXFunctionTrace() {
  TakeGraph(this);
  // The x= trace mirrors the y= trace: it starts in the middle row, takes y from that row and
  // computes x.
  trace->cursorRow = area.top + (area.bottom - area.top) / 2;
  RowToY(&trace->y, trace->cursorRow);
  if (const int code = ValueAt(this, &trace->x, trace->y)) {
    SysShowError(code, 0);
    return kLeave;
  }
  ShowPoint(this, true);
  return kStay;
}

int GraphPlotter::XFunctionTraceHandleKey(const UiMessage& m) {
  GraphTraceState* t = trace;
  const int key = KeyOf(m);
  const bool drawn = SketchCommand(t->command) && t->pointerAtCorner;
  int code = 0;
  switch (key) {
    case kKeyLeft:
    case kKeyRight: {
      if (drawn) return kStay;
      // Left walks down the rows (y decreasing), right up.
      const bool up = key == kKeyRight;
      // Row numbers grow downwards, so a larger y means a smaller row.
      int next = up ? t->cursorRow - 1 : t->cursorRow + 1;
      DecimalNumber at;
      RowToY(&at, t->cursorRow);
      if (!PlotEqual(at, t->y)) {
        // An entered y between rows: onto the nearest row in the direction.
        next = t->cursorRow;
        // If the cursor's row stands for 2.0 and y is 2.3, going up moves to the row above, while
        // going down stays on the row at 2.0, which is the nearest one below.
        if (up ? !PlotLess(t->y, at) : !PlotLess(at, t->y)) next += up ? -1 : 1;
      }
      // The x= trace does not scroll: at the top or bottom row the point stays and is only shown
      // again.
      if (next < area.top || next > area.bottom) break;
      t->cursorRow = next;
      RowToY(&t->y, next);
      if ((code = ValueAt(this, &t->x, t->y))) return GraphRefuseUnlessKey(code, key);
      break;
    }
    case kKeyUp:
    case kKeyDown: {
      if (drawn) return kStay;
      const int r = StepGraph(this, key, false);
      if (r != kStay) return r;
      if ((code = ValueAt(this, &t->x, t->y))) return GraphRefuseUnlessKey(code, key);
      break;
    }
    case kKeyEnter:
      if (const int r = FunctionEnter(this, t->y); r != kStay) return r;
      break;
    case kKeyEsc:
      if (owner) owner->SetEditText("");
      return kLeave;
    case kKeyRefresh:
      if (ValueAt(this, &t->x, t->y) != 0) BcdSetUndefined(&t->x);
      break;
    default: {
      if (key < 0 || !IsTraceNeutralKey(key) || drawn) return kStay;
      // The view for the window's own height: on a full-height window its y range is the
      // full one the value is checked against.
      if (LoadViewWindow(nullptr, 0) != 0) return kStay;
      const auto inRange = [&](const DecimalNumber& v) { return CheckTraceRange(v) == 0; };
      DecimalNumber v = t->y;
      if (!AskValue(kMsgYValue, static_cast<uint16_t>(key), &v, inRange)) return kStay;
      t->y = v;
      YToRow(&t->cursorRow, v);
      if ((code = ValueAt(this, &t->x, t->y))) return GraphRefuseUnlessKey(code, key);
      ShowPoint(this, true);
      return FunctionEnter(this, t->y);
    }
  }
  ShowPoint(this, true);
  return kStay;
}

// ---------------------------------------------------------------------------
// Parametric and polar graphs

namespace {

// The parameter of step index k, snapped to zero and kept in the range.
DecimalNumber ParameterOf(const GraphPlotter* p, int k) {
  const DecimalNumber* v = p->view.values;
  // The value is computed from the index rather than by adding steps one after another, so
  // rounding errors don't pile up. With a minimum of 0 and a step of 0.1, k = 3 gives 0.3.
  DecimalNumber t = PlotAdd(v[kVwTMin], PlotMul(PlotInt(k), v[kVwTStep]));
  SnapToZero(&t, v[kVwTStep]);
  DecimalNumber low, high;
  p->ParameterRange(&low, &high, &t);
  return t;
}

// The step count of the parameter range: 0, or 28 when it is not below 32766 steps.
int ParameterStepCount(const GraphPlotter* p, int* steps) {
  const DecimalNumber* v = p->view.values;
  DecimalNumber n = PlotDiv(PlotSub(v[kVwTMax], v[kVwTMin]), v[kVwTStep]);
  // Refuses a quotient that is not finite, and a negative one, where the step leads away from the
  // maximum. Equal ends give 0 steps and are accepted.
  if (!PlotFinite(n) || PlotLess(n, PlotInt(0)) || !PlotLess(n, PlotInt(kStepLimit))) return kRangeError;
  // The fraction is dropped: 0 to 1 with step 0.3 gives 3.33 and so 3 steps, which makes 0.9 the
  // last parameter the arrow keys reach.
  BcdIntPart(&n);
  int32_t count = 0;
  if (BcdToInt(&n, &count) != 0) return kRangeError;
  *steps = count;
  return 0;
}

int TracedCurvePoint(GraphPlotter* p) {
  GraphTraceState* t = p->trace;
  const GraphFunction* f = p->Function(t->functionIndex);
  if (!f) return 2;
  return f->EvalAtParameter(&t->x, &t->y, &t->r, t->t, t->strand);
}

}  // namespace

int GraphPlotter::StartParamTrace() {
  TakeGraph(this);
  int steps = 0;
  if (const int code = ParameterStepCount(this, &steps)) {
    SysShowError(code, 0);
    return kLeave;
  }
  trace->t = view.values[kVwTMin];
  // In this family pointerColumn holds the step index of the parameter, with 0 for the minimum.
  trace->pointerColumn = 0;
  if (const int code = TracedCurvePoint(this)) {
    SysShowError(code, 0);
    return kLeave;
  }
  ShowPoint(this, true);
  return kStay;
}

int GraphPlotter::ParamTraceHandleKey(const UiMessage& m) {
  GraphTraceState* t = trace;
  const int key = KeyOf(m);
  const bool drawn = SketchCommand(t->command) && t->pointerAtCorner;
  int code = 0;
  int steps = 0;
  // A range with no valid step count leaves only index 0, so the arrow keys stay at the minimum
  // without an error box on each key.
  if (ParameterStepCount(this, &steps) != 0) steps = 0;
  switch (key) {
    case kKeyLeft:
    case kKeyRight: {
      if (drawn) return kStay;
      const bool forward = key == kKeyRight;
      int k = std::clamp(ParameterToIndex(t->t), 0, steps);
      const DecimalNumber onGrid = ParameterOf(this, k);
      // A negative step runs through the parameters downwards, so the sign decides which side of
      // the point is ahead.
      const bool positive = PlotPositive(view.values[kVwTStep]);
      if (PlotEqual(onGrid, t->t)) {
        k += forward ? 1 : -1;
      } else {
        // Between two steps: onto the nearest one in the direction.
        const bool gridAhead = (PlotLess(t->t, onGrid) == positive) == forward;
        // With step 0.1, t = 0.25 and a nearest index of 3 (0.3), going right stays on 3 and going
        // left moves to 2. Had the index been 2 (0.2), going right would move to 3.
        if (!gridAhead) k += forward ? 1 : -1;
      }
      k = std::clamp(k, 0, steps);
      t->t = ParameterOf(this, k);
      t->pointerColumn = ParameterToIndex(t->t);
      if ((code = TracedCurvePoint(this))) return GraphRefuseUnlessKey(code, key);
      break;
    }
    case kKeyUp:
    case kKeyDown: {
      if (drawn || BoundCommand(t->command)) return kStay;
      StepEligibleFunction(key);
      const GraphFunction* f = Function(t->functionIndex);
      if (!f) return kLeave;
      if (!(f->flags & kFnCurve) || (f->flags & kFnPoints)) return kOtherFamily;
      TakeGraph(this);
      // On the new graph the parameter is put back on a step, so a typed value between two steps
      // is not kept when the graph changes.
      t->t = ParameterOf(this, std::clamp(ParameterToIndex(t->t), 0, steps));
      if ((code = TracedCurvePoint(this))) return GraphRefuseUnlessKey(code, key);
      break;
    }
    case kKeyEnter:
      if (SketchCommand(t->command)) {
        if (SketchEnter(this) != kStay) return kLeaveDropped;
      } else {
        PostTraceValue(t->t, 0);
      }
      break;
    case kKeyEsc:
      if (owner) owner->SetEditText("");
      return kLeave;
    case kKeyRefresh:
      if (TracedCurvePoint(this) != 0) BcdSetUndefined(&t->x), BcdSetUndefined(&t->y);
      break;
    default: {
      if (key < 0 || !IsTraceNeutralKey(key) || drawn) return kStay;
      const GraphFunction* f = Function(t->functionIndex);
      const int prompt = f && (f->flags & kFnPolar) ? kMsgThetaValue : kMsgTValue;
      DecimalNumber v = t->t;
      const auto inRange = [&](const DecimalNumber& value) {
        DecimalNumber low, high, clamped = value;
        // ParameterRange pulls its third argument into the range, so a value that comes back
        // unchanged was inside. With a range of 0 to 6, an entry of 7 comes back as 6 and is
        // refused.
        ParameterRange(&low, &high, &clamped);
        return PlotFinite(value) && PlotEqual(clamped, value);
      };
      if (!AskValue(prompt, static_cast<uint16_t>(key), &v, inRange)) return kStay;
      t->t = v;
      t->pointerColumn = ParameterToIndex(v);
      if ((code = TracedCurvePoint(this))) return GraphRefuseUnlessKey(code, key);
      ShowPoint(this, true);
      if (SketchCommand(t->command)) return SketchEnter(this);
      PostTraceValue(t->t, 0);
      return kStay;
    }
  }
  ShowPoint(this, true);
  return kStay;
}

// ---------------------------------------------------------------------------
// Graphs drawn from data

namespace {

void DataPoint(GraphPlotter* p) {
  GraphTraceState* t = p->trace;
  const GraphFunction* f = p->Function(t->functionIndex);
  if (!f) return;
  // For data graphs strand is the number of the point, counted from 1, not a branch of a curve.
  f->DataPointCoordinates(t->strand, &t->x, &t->y, f->word1);
  const int type = f->sourceType;
  if (type == kBoxPlot || type == kBoxPlotOutliers) {
    int row = f->word1;
    // The box row is a row of the layers; a half-height window shows it higher by the shift.
    if (!p->OwnerFullHeight()) row -= GraphHalfShift();
    // A box plot has no y of its own, so y is derived from the pixel row of the box, which puts
    // the cursor on the box.
    p->RowToY(&t->y, row);
  }
  if (f->sourceType == kTableGraph || f->sourceType == kTableGraphAlt)
    p->ReadTablePointValues(t, t->functionIndex, t->strand);
}

}  // namespace

int GraphPlotter::StartTableTrace() {
  TakeGraph(this);
  const GraphFunction* f = Function(trace->functionIndex);
  // Replaces the setting TakeGraph made from the graph format: for data graphs the derivative
  // read-out depends on the graph's own flag. This has to come after TakeGraph, here and in the
  // key handler.
  trace->derivativesOn = f && (f->extraFlags & kDerivativeBit) ? 1 : 0;
  trace->strand = 1;
  DataPoint(this);
  ShowPoint(this, false);
  return kStay;
}

int GraphPlotter::TableTraceHandleKey(const UiMessage& m) {
  GraphTraceState* t = trace;
  const int key = KeyOf(m);
  const GraphFunction* f = Function(t->functionIndex);
  if (!f) return kLeave;
  if (key < 0) {
    if (t->command != 3009 && t->command != 3010) return kStay;
    const GraphTableLink link = GraphReadTableLink(m);
    if (link.end) return kLeave;
    const GraphFunction* g = Function(link.item);
    // A link to an item that is missing or not drawn from data is ignored and the trace stays on
    // its point.
    if (!g || !(g->flags & kFnPoints)) return kStay;
    t->functionIndex = link.item;
    TakeGraph(this);
    t->derivativesOn = (g->extraFlags & kDerivativeBit) ? 1 : 0;
    // The table row is kept within the points of the graph: with 20 points, row 35 selects point
    // 20. An empty graph still gives 1, so strand never drops below the first point.
    t->strand = std::clamp(link.row, 1, std::max(g->count, 1));
  } else {
    switch (key) {
      case kKeyLeft:
        if (t->strand > 1) --t->strand;
        break;
      case kKeyRight:
        if (t->strand < f->count) ++t->strand;
        break;
      case kKeyUp:
      case kKeyDown: {
        if (SketchCommand(t->command) && t->pointerAtCorner) return kStay;
        StepEligibleFunction(key);
        const GraphFunction* g = Function(t->functionIndex);
        if (!g) return kLeave;
        if (!(g->flags & kFnPoints)) return kOtherFamily;
        TakeGraph(this);
        t->derivativesOn = (g->extraFlags & kDerivativeBit) ? 1 : 0;
        t->strand = 1;
        break;
      }
      case kKeyEnter:
        if (SketchCommand(t->command)) return SketchEnter(this);
        return kStay;
      case kKeyEsc:
        if (owner) owner->SetEditText("");
        return kLeave;
      // Other keys, the refresh key among them, only redraw the current point; a data trace has no
      // value entry, since it can stand only on existing points.
      default: break;
    }
  }
  DataPoint(this);
  // The window is drawn again before ShowPoint, so that the cursor and read-outs are placed on top
  // of the new picture and not erased by it.
  if (UiScreen* s = UiGetScreen(); s && owner && (owner->status & kUiVisible)) {
    s->Invalidate(owner->realRect);
    owner->Draw();
  }
  ShowPoint(this, false);
  return kStay;
}

void GraphPlotter::ReadTablePointValues(GraphTraceState* record, int functionIndex, int row) {
  const GraphFunction* f = Function(functionIndex);
  if (!f || !record) return;
  // Here word1 is the item's index in the table, counted from 0, while for box plots DataPoint
  // uses the same field as a pixel row.
  const int i = f->word1;
  const bool derivative = StupGetFlag(22) == 1;
  if (f->flags & kFnOfX) {
    // With derivatives shown, each y= item takes two columns after the variable column, value
    // first: item 0 has its derivative in column 3, item 1 in column 5.
    if (derivative) record->dydx = Cell(row, 2 * i + 3);
    return;
  }
  if (f->flags & kFnOfY) {
    // The slope of an x= graph is computed at the point instead of being read from the table.
    if (derivative) f->SlopeAtPoint(record, record->strand, 0);
    return;
  }
  record->t = Cell(row, 1);
  if (f->flags & kFnParametric) {
    GraphWriteTraceVariable(kTraceVarT, record->t);
    if (derivative) {
      // With derivatives a parametric item takes five columns, of which the last three are read
      // here: columns 4 to 6 for item 0 and 9 to 11 for item 1.
      record->drdtheta = Cell(row, 5 * i + 4);
      record->dydt = Cell(row, 5 * i + 5);
      record->dydx = Cell(row, 5 * i + 6);
    }
    return;
  }
  GraphWriteTraceVariable(kTraceVarTheta, record->t);
  if (derivative) {
    // A polar item takes three columns with derivatives and one without, so r of item 1 is in
    // column 5 or in column 3.
    record->r = Cell(row, 3 * i + 2);
    record->drdtheta = Cell(row, 3 * i + 3);
    record->dydx = Cell(row, 3 * i + 4);
  } else {
    record->r = Cell(row, i + 2);
  }
  GraphWriteTraceVariable(kTraceVarR, record->r);
}

// ---------------------------------------------------------------------------
// The web of a sequence graph

int GraphPlotter::StartWebTrace() {
  TakeGraph(this);
  trace->derivativesOn = 0;
  webSteps = 0;
  const int position = SequencePosition(this, trace->functionIndex);
  // SequencePosition counts from 1 and the selection from 0, hence the - 1. The clamp keeps the
  // name built below within three sequences.
  const int sequence = std::clamp(SequenceSelectedIndex(position > 0 ? position - 1 : 0), 0, 2);
  const int flag30 = StupGetFlag(30);
  // The second byte selects the variable: 0x49, plus 1 when flag 30 is 1 or 3, plus 3 for each
  // sequence. Sequence 1 with flag 30 at 3 gives 0x49 + 1 + 3 = 0x4D.
  char name[3] = {'\xE4', static_cast<char>(0x49 + ((flag30 == 1 || flag30 == 3) ? 1 : 0) + 3 * sequence), 0};
  DecimalNumber start;
  // A start value that is missing or no number counts as 0.
  if (McsGetSystemNumber(name, &start) != kMcsOk || !PlotFinite(start)) start = PlotInt(0);
  // The web starts on the x axis below or above the curve, so that the first step is the vertical
  // line up or down to it.
  trace->x = start;
  trace->y = PlotInt(0);
  if (format & kFormatCoordinates) ShowXYReadout(trace->x, trace->y);
  const PixelStatus status = XToColumn(&trace->cursorColumn, trace->x) | YToRow(&trace->cursorRow, trace->y);
  trace->cursorHidden = status != 0 ? 1 : 0;
  PlaceTraceCursor(0);
  return kStay;
}

int GraphPlotter::WebStep() {
  GraphTraceState* t = trace;
  ++webSteps;
  const DecimalNumber x0 = t->x, y0 = t->y;
  // Odd steps go vertically to the curve, even steps horizontally to the line y = x. With f(x) =
  // 0.5x + 2 and start 2, the points are (2, 0), (2, 3), (3, 3), (3, 3.5), (3.5, 3.5).
  if (webSteps % 2 == 1) {
    if (const int code = ValueAt(this, &t->y, t->x)) return code;
  } else {
    t->x = t->y;
  }
  int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
  // The segment goes into the layer in the drawing pass's rows (the full height); only one
  // whose ends lie near the area is drawn: far ends would only cost time.
  if (LoadViewWindow(nullptr, 1) == 0 &&
      (XToColumnLoose(&c0, x0) | YToRowLoose(&r0, y0) | XToColumnLoose(&c1, t->x) | YToRowLoose(&r1, t->y)) == 0) {
    // The layer is switched only for this one line and then restored, so later drawing still goes
    // where it went before.
    const int savedLayer = layer;
    layer = 0;
    drawMode = 1;
    PlotAndDrawLine(c0, r0, c1, r1, 0);
    layer = savedLayer;
  }
  // Loads the view for the window's own height again; without it the cursor row below would be
  // computed with the full-height view used for the line.
  LoadViewWindow(nullptr, 0);
  if (GraphCanvas* c = Canvas()) c->Repaint();
  if (format & kFormatCoordinates) ShowXYReadout(t->x, t->y);
  const PixelStatus status = XToColumn(&t->cursorColumn, t->x) | YToRow(&t->cursorRow, t->y);
  t->cursorHidden = status != 0 ? 1 : 0;
  PlaceTraceCursor(0);
  return 0;
}

int GraphPlotter::WebHandleKey(const UiMessage& m) {
  GraphTraceState* t = trace;
  const int key = KeyOf(m);
  switch (key) {
    case kKeyEnter:
      if (const int code = WebStep()) {
        webSteps = 0;
        SysShowError(code, 0);
        return kLeave;
      }
      return kStay;
    case kKeyRefresh: {
      // Only the pixels are computed again; the point and the step count stay, so the web goes on
      // where it was after a refresh.
      const PixelStatus status = XToColumn(&t->cursorColumn, t->x) | YToRow(&t->cursorRow, t->y);
      t->cursorHidden = status != 0 ? 1 : 0;
      if (format & kFormatCoordinates) ShowXYReadout(t->x, t->y);
      PlaceTraceCursor(0);
      return kStay;
    }
    case kKeyUp:
    case kKeyDown: {
      const int from = t->functionIndex;
      for (int k = 1; k <= functionCount; ++k) {
        // The search goes round in a circle, and adding twice the count keeps the dividend from
        // going negative: with 4 functions, going up from index 0 gives (0 - 1 + 8) % 4 = 3.
        // Graphs that are not sequence functions are passed over, so these keys do not lead out of
        // the web trace.
        const int i = key == kKeyUp ? (from - k + functionCount * 2) % functionCount : (from + k) % functionCount;
        if (i == from) break;
        const GraphFunction* f = Function(i);
        if (f && (f->flags & kFnSequenceOfX)) {
          t->functionIndex = i;
          t->strand = 1;
          return StartWebTrace();
        }
      }
      webSteps = 0;
      return kStay;
    }
    case kKeyEsc:
      webSteps = 0;
      if (owner) owner->SetEditText("");
      return kLeave;
    default:
      // Any other key resets the step count, so the next Enter begins with a vertical step from
      // the current point.
      webSteps = 0;
      return kStay;
  }
}
