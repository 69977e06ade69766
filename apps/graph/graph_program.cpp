// The graph window's entry points for the program interpreter and other applications.
#include "apps/graph/graph_program.h"

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "apps/graph/app_open_window.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_memory.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_sketch.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/main/picture.h"
#include "program/prg_graph_services.h"
#include "storage/app_registry.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/drag_edit_field.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// Carries out graph commands for programs and other applications. Most drawing commands first get
// a current window from OpenChecked, then either build a GraphFunction for DrawPushed to push,
// draw and remove on error, or call a sketch routine directly. Picture commands work on the canvas
// already shown in a pane, and view-window commands on the stored settings, so neither opens a
// window. GraphProgramDraw and GraphProgramMemory map interpreter tokens to these entries. The
// state that steps share is in the window's plotter: the function list, whose last entry is the
// graph being worked on, the trace and the view.
constexpr int kMemory = 4;
constexpr int kOutsideArea = 8;
constexpr int kDomain = 16;
constexpr int kNoWindow = 21;
constexpr int kWrongType = 32;
constexpr int kTextFont = 18;
constexpr int kSheetFunctions = 30;
constexpr int kDrawAllCommand = 3097;
constexpr int kProgramPlotState = 36;
constexpr uint8_t kPictureType = kPictureVarType;
constexpr int kGraph3DNumber = 207;

// The window that a program entry draws into, brought up to date with the settings
// (forced: redrawn whatever it shows): null and *code 135 when refused.
GraphWindow* OpenChecked(int force, int* code) {
  *code = 0;
  GraphWindow* w = GraphWindowOpen();
  // The check's own result is dropped: a missing window and a failed check both give 135, unlike
  // OpenForReadouts, which passes the result on.
  if (!w || w->CheckUpToDate(force) != 0) {
    *code = kGraphWindowRefused;
    return nullptr;
  }
  return w;
}

// Converts readable text to token form. *error is read after the conversion, so callers set it to
// 0 beforehand. Non-empty text that yields no tokens without a reported error becomes error 2,
// while empty text gives an empty result and no error.
std::string Tokens(const std::string& readable, int* error) {
  MbString tokens;
  TokenTextString(&tokens, MbString(readable.c_str()), error);
  if (*error == 0 && tokens.IsEmpty() && !readable.empty()) *error = 2;
  return tokens.Text();
}

// The error of a drawing: the graph removed, the window's command forgotten and the view
// refreshed.
int DrawFailed(GraphWindow* w, int code) {
  GraphPlotter* p = w->Plotter();
  // Pops the end of the list, so this may run only while the failed graph is still the last one.
  p->PopFunction();
  w->currentCommand = 0;
  p->RefreshView();
  return code;
}

// Draws the last graph of the list by its family, strand by strand.
int DrawLast(GraphPlotter* p) {
  const int index = p->functionCount - 1;
  GraphFunction* f = p->Function(index);
  if (!f) return kMemory;
  int code = 0;
  // Paired with SysEndBusy below. Errors are carried in code instead of returned from the loop, so
  // that the pair stays balanced.
  SysBeginBusy();
  if (f->flags & kFnShadePair) {
    code = p->DrawShadePair(index);
  } else {
    // A list graph is drawn once per strand, counted from 1: three strands give passes 1, 2 and 3.
    // Any other graph gets one pass with strand 0. The first nonzero code ends the loop.
    const int strands = (f->flags & kFnList) ? f->Strands() : 1;
    for (int k = 1; k <= strands && code == 0; ++k) {
      const int strand = (f->flags & kFnList) ? k : 0;
      if (f->flags & kFnOfY) code = p->DrawFunctionOfY(index, strand);
      else if (f->flags & kFnOfX) code = p->DrawFunctionOfX(index, strand);
      else if (f->flags & kFnCurve) code = p->DrawParametric(index, strand);
    }
  }
  SysEndBusy();
  return code;
}

// Pushes f, draws it over the view, and ends as every program drawing ends.
int DrawPushed(GraphWindow* w, GraphFunction* f, int temporary) {
  GraphPlotter* p = w->Plotter();
  f->temporary = temporary != 0;
  if (!p->PushFunction(f)) return kMemory;
  if (GraphCanvas* c = p->Canvas()) c->Repaint();
  if (p->format & kFormatFunction) p->ShowGraphFunctionText(p->functionCount - 1, 1);
  // The view is loaded with 1 for the drawing and with 0 afterwards. The second call is made
  // whatever code holds, so a failed drawing does not leave the first setting in force.
  int code = p->LoadViewWindow(nullptr, 1);
  if (code == 0) code = DrawLast(p);
  p->LoadViewWindow(nullptr, 0);
  w->SetEditText("");
  if (GraphCanvas* c = p->Canvas()) c->Repaint();
  if (code != 0) return DrawFailed(w, code);
  // The limit counts the new graph: with 30 in the list, the push makes 31 and the temporary graph
  // is popped after drawing; with 12 it stays as the 13th. A graph that is not temporary stays in
  // either case.
  if (temporary && p->functionCount > kSheetFunctions) p->PopFunction();
  return 0;
}

// The graph window of the active pane, else of the other pane (the 3D graph window's canvas
// counts too): its canvas, or null.
GraphCanvas* PaneCanvas(GraphWindow* given) {
  if (given) return given->Canvas();
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return nullptr;
  // The active pane wins when both panes qualify. Either entry may be null: dynamic_cast then
  // gives null, and the type test below checks w first.
  for (AppWindow* w : {frame->Active(), frame->OtherPane(frame->Active())}) {
    if (auto* g = dynamic_cast<GraphWindow*>(w)) return g->Canvas();
    // The 3D window is recognised by its number, not its class, so its canvas has to be searched
    // for among its direct children.
    if (w && w->type == kGraph3DNumber)
      for (UiObject* c = w->firstChild; c; c = c->next)
        if (auto* canvas = dynamic_cast<GraphCanvas*>(c)) return canvas;
  }
  return nullptr;
}

// Searches like PaneCanvas but accepts only GraphWindow objects. A 3D graph window therefore gives
// null here, which is why GraphRecallPicture still needs PaneCanvas as a fallback.
GraphWindow* PaneGraphWindow(GraphWindow* given) {
  if (given) return given;
  AppFrame* frame = CurrentAppFrame();
  if (!frame) return nullptr;
  for (AppWindow* w : {frame->Active(), frame->OtherPane(frame->Active())})
    if (auto* g = dynamic_cast<GraphWindow*>(w)) return g;
  return nullptr;
}

// Graph slot n of the sheet (1 to 100): its token body, type and flags; 16 when it has none.
int ReadSlot(int slot, std::string* body, std::string* yt, int* type) {
  const char* main = nullptr;
  const char* second = nullptr;
  GraphFuncAttr attr{};
  // The range test comes first, so slot 0 returns 16 without reaching the lookup. The outputs are
  // left untouched on this path.
  if (slot < 1 || slot > kGraphSlotCount || !GraphFuncLookup(slot, &main, &second, &attr) || !main) return kDomain;
  *body = main;
  *yt = second ? second : "";
  uint16_t t = 0;
  // The type is the first two bytes of the attributes in the machine's own byte order; memcpy
  // reads them without any alignment requirement.
  std::memcpy(&t, attr.bytes, sizeof t);
  *type = t;
  return 0;
}

}  // namespace

int GraphWindowShowAndDraw(const char* text) {
  int code = 0;
  GraphWindow* w = OpenChecked(1, &code);
  if (!w) return code;
  if (text) {
    int error = 0;
    const std::string tokens = Tokens(text, &error);
    if (error) return error;
    return GraphDrawFunctionText(tokens.c_str(), nullptr, 0x108, 0, w, 1);
  }
  // The drawing's own code is not passed on: success records the draw-all command in the window,
  // and any failure clears it, refreshes the view and returns 135.
  if (w->Plotter()->DrawGraphs() == 0) {
    w->currentCommand = kDrawAllCommand;
    return 0;
  }
  w->currentCommand = 0;
  w->Plotter()->RefreshView();
  return kGraphWindowRefused;
}

int GraphDrawFunctionText(const char* text, const char* text2, uint32_t flags, int functionNumber, GraphWindow* w,
                          int temporary) {
  if (!w || !w->Plotter()) return kGraphWindowRefused;
  GraphFunction* f = nullptr;
  // Both bits are needed for a pair; with only one of them text2 is ignored. Callers pass c_str()
  // of local strings while the graph can stay in the list after they return, so both forms add
  // kFnOwnsTexts.
  if ((flags & kFnCurve) && (flags & kFnParametric))
    f = new GraphFunction(GraphFunction::Parametric{}, flags | kFnOwnsTexts, text ? text : "", text2 ? text2 : "",
                          functionNumber, 0);
  else
    f = new GraphFunction(flags | kFnOwnsTexts, text ? text : "", functionNumber, 0);
  return DrawPushed(w, f, temporary);
}

int GraphDrawShadeText(const char* text, const DecimalNumber* lower, const DecimalNumber* upper, int kind,
                       GraphWindow* w) {
  if (!w || !w->Plotter()) return kGraphWindowRefused;
  // Done before the graph is built, so a failure here can return directly with nothing to pop.
  if (int code = w->Plotter()->LoadViewWindow(nullptr, 0)) return code;
  DecimalNumber low, high;
  // Each missing bound is replaced on its own: lower 2 without an upper gives a region from 2 to
  // plus infinity.
  if (lower) low = *lower;
  else BcdSetMinusInfinity(&low);
  if (upper) high = *upper;
  else BcdSetPlusInfinity(&high);
  const int style = kind >= 1 && kind <= 5 ? kind : 0;
  auto* f = new GraphFunction(GraphFunction::ShadePair{}, 0xA008 | kFnOwnsTexts, text ? text : "", style, low, high);
  return DrawPushed(w, f, 1);
}

int GraphShadeCommand(const char* text, const DecimalNumber* lower, const DecimalNumber* upper, int kind) {
  int code = 0;
  GraphWindow* w = OpenChecked(1, &code);
  if (!w) return code;
  // Without text the window has still been opened and brought up to date, and that counts as
  // success.
  if (!text) return 0;
  return GraphDrawShadeText(text, lower, upper, kind, w);
}

int GraphInverseCommand(int slot) {
  int code = 0;
  GraphWindow* w = OpenChecked(1, &code);
  if (!w) return code;
  std::string body, yt;
  int type = 0;
  if ((code = ReadSlot(slot, &body, &yt, &type))) return code;
  // Tested before anything is pushed, so a refused type leaves the function list as it was.
  if (type != kGraphTypeY && type != kGraphTypeX) return kWrongType;
  if ((code = GraphDrawFunctionText(body.c_str(), nullptr, GraphTypeToFlags(type), 0, w, 0))) return code;
  GraphPlotter* p = w->Plotter();
  // The plotter holds a single trace through a raw pointer, so the old one is deleted before it is
  // replaced.
  delete p->trace;
  p->trace = new GraphTraceState;
  p->trace->command = 3024;
  // The graph was drawn with temporary 0 and is still last in the list, so this index refers to
  // it. SketchInverse takes no arguments; the trace and operationState are set up before it is
  // called.
  p->trace->analysisFunction = p->functionCount - 1;
  p->trace->analysisStrand = 1;
  p->trace->cursorHidden = 1;
  w->operationState = GraphWindow::kAnalysisChoosing;
  return p->SketchInverse();
}

int GraphTangentCommand(int slot, const DecimalNumber& x, int tangent) {
  int code = 0;
  GraphWindow* w = OpenChecked(1, &code);
  if (!w) return code;
  std::string body, yt;
  int type = 0;
  if ((code = ReadSlot(slot, &body, &yt, &type))) return code;
  const uint32_t flags = GraphTypeToFlags(type);
  GraphPlotter* p = w->Plotter();
  const DecimalNumber* v = p->view.values;
  const bool curve = (flags & kFnCurve) != 0, ofY = (flags & kFnOfY) != 0;
  // x is checked against the range of the variable it stands for: the parameter for a curve, y for
  // an x= graph, otherwise x. Both limits are references into the plotter's view and are last used
  // before the drawing below loads the view again.
  const DecimalNumber& low = v[curve ? kVwTMin : ofY ? kVwYMin : kVwXMin];
  const DecimalNumber& high = v[curve ? kVwTMax : ofY ? kVwYMax : kVwXMax];
  // The limits may be stored either way round. With low 10 and high -10, x = 3 is compared with
  // -10 and then 10 and passes, while -12 gives 16. A value equal to a limit is accepted.
  if (!PlotFinite(x) || PlotLess(x, PlotLess(high, low) ? high : low) || PlotLess(PlotLess(high, low) ? low : high, x))
    return kDomain;
  if ((code = GraphDrawFunctionText(body.c_str(), yt.c_str(), flags, 0, w, 0))) return code;
  const int index = p->functionCount - 1;
  w->operationState = 5;
  // If the trace does not start, the command ends with 0: the graph stays drawn, without a tangent
  // or normal.
  if (p->StartTrace(tangent ? 3022 : 3023, index) != 0) return 0;
  GraphTraceState* t = p->trace;
  const GraphFunction* f = p->Function(index);
  DecimalNumber a, b, r;
  if (curve) {
    code = f->EvalAtParameter(&a, &b, &r, x, 1);
    t->t = x;
  } else {
    // EvalAt gives the dependent value. For an x= graph the argument is a y, so the pair is
    // swapped: x = y² at 3 gives b = 9 and a = 3, which become a = 9 and b = 3.
    code = f->EvalAt(&b, x, 0, 0);
    a = x;
    if (ofY) std::swap(a, b);
  }
  if (code) return code;
  t->x = a, t->y = b;
  // The single | evaluates both conversions, so column and row are both attempted; || would skip
  // the row whenever the column failed. Any nonzero status hides the cursor.
  const PixelStatus s = p->XToColumn(&t->cursorColumn, a) | p->YToRow(&t->cursorRow, b);
  t->cursorHidden = s != 0;
  if ((code = f->SlopeForSketch(t, t->strand, 0))) return code;
  UiMessage refresh;
  refresh.type = kUiMsgCommand;
  refresh.SetCommand(602);
  // Handed straight to the trace handler instead of being queued, so it is dealt with before the
  // line is drawn.
  p->TraceHandleKey(refresh);
  if (PlotFinite(a) && PlotFinite(b)) p->DrawTangentOrNormal(t);
  return 0;
}

int GraphTextCommand(GraphWindow* w, int column, int row, const char* text) {
  GraphPlotter* p = w ? w->Plotter() : nullptr;
  GraphCanvas* c = w ? w->Canvas() : nullptr;
  if (!p || !c) return kGraphWindowRefused;
  const PlotArea& a = p->area;
  // All four edges belong to the area. The test uses plot rows; SketchLayerRow converts to the
  // bitmap's row only for the drawing itself.
  if (column < a.left || column > a.right || row < a.top || row > a.bottom) return kOutsideArea;
  UiScreen* s = UiGetScreen();
  if (s && c->CurveLayer() && text) {
    s->BeginBitmapDrawing(nullptr, c->CurveLayer());
    s->DrawText(nullptr, UiPoint{static_cast<int16_t>(column), static_cast<int16_t>(SketchLayerRow(w, row))}, text,
                UiTextColours{1, 0, UiTextColours::kPaper}, UiGetFont(kTextFont), -1);
    s->EndBitmapDrawing();
  }
  c->Repaint();
  return 0;
}

int GraphStorePicture(const char* folder, const char* name, GraphWindow* window) {
  GraphCanvas* c = PaneCanvas(window);
  const UiBitmap* curve = c ? c->CurveLayer() : nullptr;
  if (!curve) return kNoWindow;
  Picture picture(curve->width, curve->height);
  if (!picture.Bitmap()) return kMemory;
  // The copy goes first because the shade layer is combined onto it; in the reverse order the copy
  // would replace the shade.
  DrawPictureOnLayer(picture.Bitmap(), curve, kPictureCopy);
  if (const UiBitmap* shade = c->ShadeLayer()) DrawPictureOnLayer(picture.Bitmap(), shade, kPictureCombine);
  // The store's refusals come first; an existing picture is replaced only once the new one
  // is complete.
  uint8_t type = 0;
  McsVarEntry* entry = nullptr;
  if (McsFindVariable(folder, name, &type, &entry) == kMcsOk && entry) {
    if (entry->flags & kMcsProtected) return GraphStoreErrorCode(kMcsErrVarProtected);
    // A variable of another type is refused with the same code as a locked picture. An unlocked,
    // unprotected picture passes and is replaced.
    if ((entry->flags & kMcsLocked) || type != kPictureType) return GraphStoreErrorCode(kMcsErrVarLocked);
  }
  return picture.SaveVariable(folder, name) ? 0 : kMemory;
}

int GraphRecallPicture(const char* folder, const char* name, GraphWindow* window) {
  uint8_t type = 0;
  // The variable is checked before any window is looked for, so a missing name gives 32 even when
  // no graph window is shown.
  if (McsFindVariable(folder, name, &type) != kMcsOk) return kWrongType;
  if (type != kPictureType) return kWrongType;
  GraphWindow* w = PaneGraphWindow(window);
  GraphCanvas* c = w ? w->Canvas() : PaneCanvas(nullptr);
  if (!c || !c->CurveLayer()) return kNoWindow;
  if (!GraphPictureOntoLayer(folder, name, c->CurveLayer(), kPictureCombine)) return kWrongType;
  c->Repaint();
  return 0;
}

int GraphStoreViewWindow(const char* folder, const char* name) {
  ViewWindowRecord record{};
  if (int c = ViewWindowRead(&record)) return c;
  // The items are passed in the order 1, 2, 0, which GraphRecallViewWindow reads back as xlog,
  // ylog and automatic.
  return ViewWindowListStore(folder, name, record, ViewWindowGetItem1(), ViewWindowGetItem2(), ViewWindowGetItem0());
}

int GraphRecallViewWindow(const char* folder, const char* name) {
  // The whole list is read before anything changes.
  ViewWindowRecord record{};
  int xlog = 0, ylog = 0, automatic = 0;
  if (int c = ViewWindowListLoad(folder, name, &record, &xlog, &ylog, &automatic)) return c;
  // The items are set only once the record has been written, so a failed write leaves all three as
  // they were.
  if (int e = ViewWindowWrite(record)) return GraphStoreErrorCode(e);
  ViewWindowSetItem0(automatic);
  ViewWindowSetItem1(xlog);
  ViewWindowSetItem2(ylog);
  return 0;
}

namespace {

// The window of the number, opened, purged and checked: null with *code when it is not a
// graph window or its check failed (0 when it could not be opened).
GraphWindow* OpenForReadouts(int windowNumber, int* code) {
  *code = 0;
  McsTestAndClearAppChangeBit(windowNumber);
  AppWindow* opened = AppOpenWindow(windowNumber, 0, 1);
  auto* w = dynamic_cast<GraphWindow*>(opened);
  // *code is still 0 here, so callers report success although no read-out was shown.
  if (!w) return nullptr;
  // Messages already waiting for the window are dropped first; otherwise they could still reach it
  // after the values are shown.
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(w);
  if ((*code = w->CheckUpToDate(1)) != 0) return nullptr;
  return w;
}

}  // namespace

int GraphProgramShowReadouts(const char* label1, const DecimalNumber& value1, const char* label2,
                             const DecimalNumber& value2, int windowNumber) {
  int code = 0;
  if (GraphWindow* w = OpenForReadouts(windowNumber, &code)) GraphShowReadouts(w, &value1, &value2, label1, label2);
  return code;
}

int GraphProgramShowReadouts(const char* label, const DecimalNumber& value, int windowNumber) {
  int code = 0;
  if (GraphWindow* w = OpenForReadouts(windowNumber, &code)) GraphShowReadouts(w, &value, nullptr, label, nullptr);
  return code;
}

int GraphProgramShowReadoutsUpper(const char* label, const DecimalNumber& value, int windowNumber) {
  int code = 0;
  if (GraphWindow* w = OpenForReadouts(windowNumber, &code))
    GraphShowReadoutsLower(w, &value, nullptr, label, nullptr);
  return code;
}

int GraphProgramMemory(uint16_t token, const char* folder, const char* name) {
  switch (token) {
    case 0xE856: return GraphMemStore(folder, name);
    case 0xE84D: return GraphMemRecall(folder, name);
    // The null window makes the picture entries search the panes, since no window is opened here.
    case 0xE857: return GraphStorePicture(folder, name, nullptr);
    case 0xE84E: return GraphRecallPicture(folder, name, nullptr);
    case 0xE858: return GraphStoreViewWindow(folder, name);
    case 0xE84F: return GraphRecallViewWindow(folder, name);
    default: return kGraphWindowRefused;
  }
}

int GraphProgramDraw(const PrgGraphRequest& r) {
  const DecimalNumber* v = r.values;
  // These commands open the window themselves with a forced check, so they are handled before the
  // shared opening below.
  switch (r.token) {
    case 0xE83E: return GraphInverseCommand(r.slot);       // Inverse
    case 0xE85A: return GraphTangentCommand(r.slot, v[0], 1);  // TangentLine
    case 0xE840: return GraphTangentCommand(r.slot, v[0], 0);  // NormalLine
    case 0xE921: {                                        // DrawShade
      int error = 0;
      const std::string tokens = Tokens(r.text ? r.text : "", &error);
      if (error) return error;
      // hasStart governs both bounds together: a request supplies the two values or neither.
      return GraphShadeCommand(tokens.c_str(), r.hasStart ? &v[0] : nullptr, r.hasStart ? &v[1] : nullptr, r.style);
    }
    default: break;
  }
  int code = 0;
  // Not forced, unlike the commands above: a forced check redraws the window whatever it shows,
  // and the commands below add to the present picture.
  GraphWindow* w = OpenChecked(0, &code);
  if (!w) return code;
  GraphPlotter* p = w->Plotter();
  const bool logAxis = p->LogX() || p->LogY();
  const auto integer = [](const DecimalNumber& d) {
    int32_t n = 0;
    BcdToInt(&d, &n);
    return n;
  };
  switch (r.token) {
    case 0xE829:  // Circle
      // On a logarithmic axis Circle and Line do nothing and still return 0. The radius is taken
      // as its absolute value, so -3 draws the same circle as 3.
      if (logAxis) return 0;
      return SketchDrawCircle(v[0], v[1], PlotAbs(v[2]), w, 0);
    case 0xE83F:  // Line
      if (logAxis) return 0;
      return SketchDrawLine(v[0], v[1], v[2], v[3], w, 0);
    case 0xE83D: return SketchDrawHorizontal(v[0], w, 0);
    case 0xE85C: return SketchDrawVertical(v[0], w, 0);
    case 0xE831: return SketchDrawDistance(v[0], v[1], v[2], v[3], w, 0);
    case 0xE82C: {  // Plot
      int32_t column = 0, row = 0;
      // A point that cannot be placed ends the command with 0 before anything changes: no pixel,
      // no trace variables, no new trace.
      if (!SketchColumnOf(w, v[0], &column) || !SketchRowOf(w, v[1], &row)) return 0;
      SketchPlotPoint(column, row, w, 0, 0);
      if (p->format & kFormatCoordinates) p->ShowXYReadout(v[0], v[1]);
      GraphWriteTraceVariable(kTraceVarX, v[0]);
      GraphWriteTraceVariable(kTraceVarY, v[1]);
      delete p->trace;
      p->trace = new GraphTraceState;
      // The trace keeps the exact arguments as its point, not values recomputed from the pixel.
      // The pixel position is filled in as well before PlaceTraceCursor runs.
      p->trace->x = v[0], p->trace->y = v[1];
      p->trace->cursorColumn = column, p->trace->cursorRow = row;
      p->PlaceTraceCursor(0);
      GraphRedrawObject(w);
      w->operationState = kProgramPlotState;
      return 0;
    }
    case 0xE843:
    case 0xE842:
    case 0xE841: {  // PlotOn, PlotOff, PlotChg
      int32_t column = 0, row = 0;
      if (!SketchColumnOf(w, v[0], &column) || !SketchRowOf(w, v[1], &row)) return 0;
      // On passes 0 and Off passes 1; Chg passes 1 if the pixel is shown, so that it is cleared,
      // and 0 otherwise. PixelShown needs the layer row, whereas SketchPlotPoint is given the plot
      // row.
      const int clear = r.token == 0xE843 ? 0 : r.token == 0xE842 ? 1 : (p->PixelShown(column, SketchLayerRow(w, row)) ? 1 : 0);
      return SketchPlotPoint(column, row, w, 0, clear);
    }
    case 0xE84C:
    case 0xE84B:
    case 0xE84A: {  // PxlOn, PxlOff, PxlChg: the row argument is one more than the pixel row
      // The arguments are pixel positions, with no conversion through the view window: 5 and 12
      // address column 5, row 11.
      const int column = integer(v[0]), row = integer(v[1]) - 1;
      const int clear = r.token == 0xE84C ? 0 : r.token == 0xE84B ? 1 : (p->PixelShown(column, SketchLayerRow(w, row)) ? 1 : 0);
      return SketchPlotPoint(column, row, w, 0, clear);
    }
    case 0xE85B: {  // Text: row, then column
      // The arguments are swapped for the call, and the row is not reduced by one as it is for the
      // Pxl commands: 10, 40 puts the text at column 40, row 10.
      return GraphTextCommand(w, integer(v[1]), integer(v[0]), r.text);
    }
    default: return kGraphWindowRefused;
  }
}
