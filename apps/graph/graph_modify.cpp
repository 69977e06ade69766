// Modify and the graph controller: a number of one graph's formula stepped in the edit line
// with the graph redrawn over a saved picture of the others, and two user variables stepped
// through their ranges with every graph redrawn (bouncing by itself in the automatic mode).
#include <algorithm>
#include <cstring>
#include <string>

#include "apps/graph/entry_text.h"
#include "apps/graph/function_dialogs.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_settings.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/graph_window.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/summary_points.h"
#include "apps/main/picture.h"
#include "storage/mcs_folder.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/drag_edit_field.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_message.h"

namespace {

// The error numbers here go to SysShowError, except that kLeave and kLeaveDropped are results of
// the start and key methods below: 0 keeps the mode running, the other two end it. kLeave and
// kSyntax share the value 2 but belong to these two different sets.
constexpr int kBreak = 1;
constexpr int kSyntax = 2;
constexpr int kLeave = 2;
constexpr int kLeaveDropped = 3;
constexpr int kMemory = 4;
constexpr int kRange = 28;
constexpr int kLocked = 47;
constexpr int kNothingChecked = 49;
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeyUp = 606;
constexpr int kKeyDown = 607;
constexpr int kKeyLeft = 608;
constexpr int kKeyRight = 609;
constexpr int kModifyCommand = 3007;
constexpr int kControllerCommand = 3089;
constexpr int kModifyKind = 13;
constexpr int kStepLimit = 32766;
constexpr int kBounces = 3;
constexpr int kMsgWarning = 450;
constexpr int kMsgOverwrite = 515;
// GconWStart, GconWEnd, GconWStep, GconHStart, GconHEnd, GconHStep.
constexpr const char* kGcon[6] = {"\xE4\x26", "\xE4\x27", "\xE4\x28", "\xE4\x29", "\xE4\x2A", "\xE4\x2B"};

GraphWindow* Owner(const GraphPlotter* p) { return p->owner; }

// Gives an empty string when there is no owner or no edit line, so callers handle a missing line
// like an empty one.
std::string EditText(const GraphPlotter* p) {
  const GraphWindow* w = Owner(p);
  return w && w->EditLine() ? w->EditLine()->TextString() : std::string();
}

void SelectInEditLine(GraphPlotter* p, int start, int end) {
  GraphWindow* w = Owner(p);
  if (!w || !w->EditLine()) return;
  w->EditLine()->SetSelection(start, end);
  GraphRedrawObject(w->EditLine());
}

// The six Gcon numbers: false when one is missing or not a finite number.
bool ReadGcon(DecimalNumber out[6]) {
  // Stops at the first number that fails, so on false the rest of out is not filled and must not
  // be used.
  for (int k = 0; k < 6; ++k)
    if (McsGetSystemNumber(kGcon[k], &out[k]) != kMcsOk || !PlotFinite(out[k])) return false;
  return true;
}

// Stores value under name in the current folder, replacing what stands there.
int StoreControlled(const std::string& name, const DecimalNumber& value) {
  // string::copy writes no terminator; the zeroed buffer supplies it. The result of the delete is
  // not looked at, so a name that does not exist yet is no failure.
  char folder[kMcsNameBufferSize] = {};
  if (McsGetCurrentFolder(folder) != kMcsOk) return kMemory;
  char buffer[kMcsNameBufferSize] = {};
  name.copy(buffer, kMcsNameSize);
  McsDeleteVariable(folder, buffer);
  return McsStoreNumber(folder, buffer, &value) == kMcsOk ? 0 : kMemory;
}

}  // namespace

// False for a null canvas, a layer without data or a picture that cannot be loaded; RedrawModify
// then refreshes the whole view instead.
bool GraphRestoreModifyPicture(GraphCanvas* canvas) {
  return canvas && GraphPictureOntoLayer(kGraphWorkFolder, kGraphModifyPicture, canvas->CurveLayer(), kPictureCopy);
}

bool GraphPictureOntoLayer(const char* folder, const char* name, UiBitmap* layer, int mode) {
  if (!layer || !layer->data) return false;
  // A record whose header claims more rows than the variable holds gives the rows present.
  Picture picture;
  if (!picture.LoadVariable(folder, name, Picture::Rows::kPresent)) return false;
  DrawPictureOnLayer(layer, picture.Bitmap(), mode);
  return true;
}

// ---------------------------------------------------------------------------
// Modify

int GraphPlotter::DrawModifyGraph(const char* tokens) {
  // The formula is drawn as a temporary function at the end of the function list and popped again
  // whether or not the drawing worked, so the list is as long afterwards as before.
  auto* f = new GraphFunction(kFnOfX | kFnOwnsTexts, tokens ? tokens : "", 0, 0);
  f->kind = kModifyKind;
  f->temporary = true;
  if (!PushFunction(f)) return kMemory;
  const int strand = trace ? trace->strand : 1;
  int code = LoadViewWindow(nullptr, 1);
  // The pushed function is the last one, hence the index functionCount - 1. Only a list function
  // takes the traced strand; others are drawn with 0.
  if (code == 0) code = DrawFunctionOfX(functionCount - 1, (f->flags & kFnList) ? strand : 0);
  PopFunction();
  // The pass above loaded the full-height view window; this puts back the layout of the owner. An
  // error of the drawing wins over one of the reload.
  const int reload = LoadViewWindow(nullptr, 0);
  if (code == 0) code = reload;
  if (GraphCanvas* c = Canvas()) c->Repaint();
  return code;
}

// The order matters: a traceable function is chosen, the view window loaded, the curve layer
// saved, and only then is the formula drawn. Saving after the drawing would fix the first version
// of the graph in the picture, and each later redraw would show it again.
int GraphPlotter::StartModify() {
  if (functionCount == 0 || !owner) return kLeave;
  delete trace;
  trace = new GraphTraceState;
  trace->command = kModifyCommand;
  trace->cursorHidden = 1;
  int index = 0, found = 0;
  if (FirstEligibleFunction(&index, &found) != 0 || !found) return kLeave;
  trace->functionIndex = index;
  trace->strand = 1;
  GraphCanvas* c = Canvas();
  if (c) c->Repaint();
  if (int code = LoadViewWindow(nullptr, 0)) {
    SysShowError(code, 0);
    return kLeave;
  }
  // The curve layer as it stands is the picture the changed graph is drawn over.
  McsDeleteVariable(kGraphWorkFolder, kGraphModifyPicture);
  const UiBitmap* layer = c ? c->CurveLayer() : nullptr;
  // Without a layer a 1 by 1 picture stands in, so that the test below can report every failure in
  // one place.
  Picture picture(layer ? layer->width : 1, layer ? layer->height : 1);
  if (layer && picture.Bitmap()) DrawPictureOnLayer(picture.Bitmap(), layer, kPictureCopy);
  if (!layer || !picture.Bitmap() || !picture.SaveVariable(kGraphWorkFolder, kGraphModifyPicture)) {
    SysShowError(kMemory, 0);
    return kLeave;
  }
  const GraphFunction* f = Function(index);
  owner->SetEditText(GraphReadableFormula(f->text).c_str());
  // The first drawing uses the stored tokens directly; later ones go through RedrawModify, which
  // makes tokens from the edit line again.
  if (int code = DrawModifyGraph(f->text)) {
    SysShowError(code, 0);
    ClearFunctions();
    return kLeaveDropped;
  }
  GraphRedrawObject(owner);
  SelectInEditLine(this, 0, static_cast<int>(EditText(this).size()));
  return 0;
}

// Puts back the saved picture, which removes the graph of the previous step, then turns the edit
// line into tokens and draws that over it. A token error skips the drawing and is reported in the
// same way as a drawing error.
int GraphPlotter::RedrawModify() {
  GraphCanvas* c = Canvas();
  if (!GraphRestoreModifyPicture(c)) {
    RefreshView();
  } else if (c) {
    c->Repaint();
  }
  MbString tokens;
  int error = 0;
  TokenTextString(&tokens, MbString(EditText(this).c_str()), &error);
  int code = error ? error : DrawModifyGraph(tokens.Text());
  if (code == 0 && owner) GraphRedrawObject(owner);
  if (code != 0) {
    SysShowError(code, 0);
    ClearFunctions();
    return kLeaveDropped;
  }
  return 0;
}

// Each handled key changes the edit line or its selection and then leaves the switch for the
// redraw at the end. Returns inside the switch skip that redraw: Esc, a failure, or a key that
// means nothing here.
int GraphPlotter::ModifyHandleKey(const UiMessage& m) {
  if (!trace || !owner || !owner->EditLine()) return kLeave;
  DecimalNumber step;
  // GconWStep is the step for the number in the formula; when it cannot be read the step is 1.
  if (McsGetSystemNumber(kGcon[2], &step) != kMcsOk) step = PlotInt(1);
  UiDragEditField* line = owner->EditLine();
  const std::string text = EditText(this);
  const int key = m.data;
  switch (key) {
    case kKeyEnter: {
      if (text.empty()) {
        SysShowError(kNothingChecked, 0);
        ClearFunctions();
        return kLeaveDropped;
      }
      const int a = line->GetSelectionStart(), b = line->GetSelectionEnd();
      // A selection that lies within the text is kept, so the next left or right key steps the
      // same number; otherwise the whole text is selected.
      const bool inside = line->HasSelection() && a >= 0 && b <= static_cast<int>(text.size()) && a < b;
      if (!inside) SelectInEditLine(this, 0, static_cast<int>(text.size()));
      break;
    }
    case kKeyEsc:
      owner->SetEditText("");
      return kLeave;
    case kKeyUp:
    case kKeyDown: {
      // The formula of the newly chosen function replaces the edit line, so changes typed or
      // stepped into the previous one are not kept.
      StepEligibleFunction(key);
      const GraphFunction* f = Function(trace->functionIndex);
      owner->SetEditText(f ? GraphReadableFormula(f->text).c_str() : "");
      SelectInEditLine(this, 0, static_cast<int>(EditText(this).size()));
      break;
    }
    case kKeyLeft:
    case kKeyRight: {
      if (text.empty()) {
        SysShowError(kNothingChecked, 0);
        ClearFunctions();
        return kLeaveDropped;
      }
      int a = line->GetSelectionStart(), b = line->GetSelectionEnd();
      // The ends may come in either order, while substr below needs the lower one first. With no
      // usable selection the whole text counts as the number.
      if (a > b) std::swap(a, b);
      if (!line->HasSelection() || a < 0 || b > static_cast<int>(text.size()) || a == b)
        a = 0, b = static_cast<int>(text.size());
      const std::string number = text.substr(a, b - a);
      std::string sum;
      // The brackets keep signs and sums together. With "9" selected in "9X" and a step of 1, the
      // right key evaluates "(9)+(1)"; a selected "1-2" is likewise stepped as one value.
      const int code = SummaryEvaluate("(" + number + ")" + (key == kKeyRight ? "+" : "-") + "(" +
                                           SummaryNumberText(step) + ")",
                                       &sum);
      // A result that begins with E counts as a failure even when the code is 0. Everything but a
      // break is reported as a syntax error.
      if (code != 0 || sum.empty() || sum[0] == 'E') {
        SysShowError(code == kBreak ? kBreak : kSyntax, 0);
        ClearFunctions();
        return kLeaveDropped;
      }
      // The result takes the place of the old number and is selected at its new length, so that
      // the next key steps it again: "9X" with 0 to 1 selected becomes "10X" with 0 to 2 selected.
      owner->SetEditText((text.substr(0, a) + sum + text.substr(b)).c_str());
      SelectInEditLine(this, a, a + static_cast<int>(sum.size()));
      break;
    }
    default:
      return 0;
  }
  return RedrawModify();
}

// ---------------------------------------------------------------------------
// The graph controller

int GraphPlotter::StartGraphController() {
  // Both ranges must run upwards and both steps must be other than zero, even if only one variable
  // is in use.
  DecimalNumber g[6];
  if (!ReadGcon(g) || !PlotLess(g[0], g[1]) || !PlotLess(g[3], g[4]) || PlotIsZero(g[2]) || PlotIsZero(g[5])) {
    SysShowError(kRange, 0);
    return kLeave;
  }
  // A range of more steps than the plotting loops take is refused: the automatic mode would
  // take that many redraws for each bounce.
  for (int k : {0, 3}) {
    // The number of steps from start to end, whatever the sign of the step: 0 to 10 by 0.5 gives
    // 20 and passes, 0 to 40000 by 1 exceeds 32766 and is refused.
    const DecimalNumber n = PlotAbs(PlotDiv(PlotSub(g[k + 1], g[k]), g[k + 2]));
    if (!PlotFinite(n) || PlotLess(PlotInt(kStepLimit), n)) {
      SysShowError(kRange, 0);
      return kLeave;
    }
    // The key decides the direction, so the step is kept positive. It is stored back because the
    // key handler reads the Gcon numbers afresh.
    if (PlotNegative(g[k + 2])) {
      g[k + 2] = PlotNeg(g[k + 2]);
      McsStoreSystemNumber(kGcon[k + 2], &g[k + 2]);
    }
  }
  delete trace;
  trace = new GraphTraceState;
  trace->command = kControllerCommand;
  trace->cursorHidden = 1;
  // In this mode x and y of the trace hold the current values of the first and second controlled
  // variable, each beginning at the start of its range.
  trace->x = g[0];
  trace->y = g[3];
  for (int k = 0; k < 2; ++k) {
    const std::string name = ModifyListName(k);
    char folder[kMcsNameBufferSize] = {};
    McsGetCurrentFolder(folder);
    uint8_t type = 0;
    McsVarEntry* entry = nullptr;
    if (!name.empty() && McsFindVariable(folder, name.c_str(), &type, &entry) == kMcsOk && entry) {
      // A locked or protected variable is refused outright. One of type 1 is replaced without
      // asking, and one of another type only after the user confirms.
      if (entry->flags & (kMcsLocked | kMcsProtected)) {
        SysShowError(kLocked, 0);
        return kLeave;
      }
      if (type != 1) {
        SysMessageBox box;
        box.title = MsgGetText(kMsgWarning);
        box.firstLine = name;
        box.text = MsgGetText(kMsgOverwrite);
        box.style = kSysBoxStyleConfirm;
        if (SysShowMessageBox(box) != kSysBoxOk) return kLeave;
      }
    }
    if (name.empty()) continue;
    if (int code = StoreControlled(name, k == 0 ? g[0] : g[3])) {
      SysShowError(code, 0);
      return kLeave;
    }
  }
  const int drawn = DrawGraphs();
  // The readouts take their values from the trace, so it is tested once more after the drawing.
  if (trace) {
    const std::string first = ModifyListName(0) + "=", second = ModifyListName(1) + "=";
    GraphSetReadout(owner, 0, first.c_str(), trace->x, 15);
    GraphSetReadout(owner, 1, second.c_str(), trace->y, 15);
  }
  return drawn == 0 ? 0 : kLeaveDropped;
}

// Moves one variable by *step, stores it and redraws. Past an end, the automatic mode stops on
// that end, reverses *step and counts a bounce; the manual mode wraps to the other end. With 0 to
// 10 by 3, a value of 9 becomes 12, which gives 10 and a step of -3, or 0 in manual mode.
int GraphPlotter::ControllerStep(int key, DecimalNumber* step, int* bounced) {
  DecimalNumber g[6];
  if (!ReadGcon(g)) return kRange;
  const bool first = key == kKeyLeft || key == kKeyRight;
  const bool automatic = GraphSettingGet("Graph2D", 1) != 0;
  DecimalNumber& value = first ? trace->x : trace->y;
  const DecimalNumber& start = g[first ? 0 : 3];
  const DecimalNumber& end = g[first ? 1 : 4];
  value = PlotAdd(value, *step);
  if (PlotLess(end, value)) {
    if (automatic) value = end, *step = PlotNeg(*step), ++*bounced;
    else value = start;
  } else if (PlotLess(value, start)) {
    if (automatic) value = start, *step = PlotNeg(*step), ++*bounced;
    else value = end;
  }
  // The variable must be stored before the redraw, since the graphs are to be calculated with the
  // new value.
  if (int code = StoreControlled(ModifyListName(first ? 0 : 1), value)) return code;
  const int code = Redraw(1);
  const std::string a = ModifyListName(0) + "=", b = ModifyListName(1) + "=";
  GraphSetReadout(owner, 0, a.c_str(), trace->x, 15);
  GraphSetReadout(owner, 1, b.c_str(), trace->y, 15);
  if (owner) GraphRedrawObject(owner);
  return code;
}

int GraphPlotter::GraphControllerHandleKey(const UiMessage& m) {
  if (!trace) return kLeave;
  const int key = m.data;
  if (key == kKeyEsc) {
    if (owner) owner->SetEditText("");
    return kLeave;
  }
  // The four arrow codes are consecutive, 606 to 609; other keys leave the controller running
  // unchanged.
  if (key < kKeyUp || key > kKeyRight) return 0;
  DecimalNumber g[6];
  if (!ReadGcon(g)) {
    SysShowError(kRange, 0);
    return kLeave;
  }
  const bool first = key == kKeyLeft || key == kKeyRight;
  // Left and right move the first variable by GconWStep, up and down the second by GconHStep; left
  // and down subtract.
  DecimalNumber step = g[first ? 2 : 5];
  if (key == kKeyLeft || key == kKeyDown) step = PlotNeg(step);
  int bounced = 0;
  if (GraphSettingGet("Graph2D", 1) == 0) return ControllerStep(key, &step, &bounced) == 0 ? 0 : kLeaveDropped;
  // The automatic mode animates until the value has bounced off an end three times.
  for (int32_t steps = 0; bounced < kBounces; ++steps) {
    // Looked at before every step, so the user can stop the animation between two redraws. The
    // step variable lives outside the loop because ControllerStep reverses it in place at each
    // bounce.
    if (SysPendingInterrupt() != 0) {
      SysShowError(kBreak, 0);
      return kLeaveDropped;
    }
    if (ControllerStep(key, &step, &bounced) != 0) return kLeaveDropped;
  }
  return 0;
}
