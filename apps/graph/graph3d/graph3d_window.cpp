// The 3D graph window: its layout, the build of the graph from the slots or a given text, the
// commands and keys, the pen (rotation and sketch text), the pictures, notices and activation.
#include "apps/graph/graph3d/graph3d_window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/editor_sheet.h"
#include "apps/graph/entry_text.h"
#include "apps/graph/graph3d/graph3d_editor.h"
#include "apps/graph/graph3d/graph3d_store.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_functions.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_services.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/number_readout.h"
#include "apps/graph/plot_decimal.h"
#include "apps/graph/store_data_dialog.h"
#include "apps/graph/value_dialogs.h"
#include "apps/main/picture.h"
#include "cas/applayer/graph_compile.h"
#include "cas/core/cas_settings.h"
#include "numtext/decimal_backend.h"
#include "numtext/decimal_round.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "storage/system_vars.h"
#include "ui/app_frame.h"
#include "ui/drag_edit_field.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// Turns a stored slot or a dropped text into a drawn surface and handles what the user does with
// it. RebuildFromSlots and BuildFromText fill the function texts and the caption; Build then
// checks the view values, computes the mesh and draws, and its callers clear the graph when it
// fails. Message sorts keys, pen and commands, and mode decides how they are taken while a trace,
// a z-Cal or a sketch text is running. EndModes leads back to the plain mode.
constexpr uint16_t kMsgNotice = 3841;
constexpr uint16_t kFormulaStyle = 0x2102;
constexpr int16_t kFormulaMaximum = 0xC00;
constexpr int kAxesFlag = 28;
constexpr int kLabelsFlag = 29;
constexpr int kSketchFont = 6;
constexpr uint32_t kRotationMs = 30000;
constexpr uint32_t kTurnPauseMs = 50;
constexpr char kThetaName[] = "\xE4\x18";
constexpr char kPhiName[] = "\xE4\x19";
constexpr int kErrBadViewValue = 48;
constexpr int kErrOutOfRange = 84;
constexpr int kErrMaxBelowMin = 81;
constexpr int kErrNoItemChecked = 49;
constexpr int kErrMemory = 4;
constexpr int kErrBadData = 32;  // "Invalid Data Type": a picture record that does not read
constexpr size_t kTypedBytes = 15360;

// Shared by all windows of this kind. Rotating changes a window's own angles but not this pair,
// which is why command 3045 can return to the earlier view.
int32_t g_savedTheta = 0;
int32_t g_savedPhi = 0;

// Takes the command out of a message type built as 128 + 16 * command + 8: type 48264 leaves
// 48136, whose remainder by 16 is 8 and whose quotient is 3008. Types of another form give -1.
int CommandOf(const UiMessage& m) {
  if (m.type < 136) return -1;
  const int rest = m.type - 128;
  return rest % 16 == 8 ? rest / 16 : -1;
}

// A null or hidden object, or a missing screen, is passed over, so callers need no test of their
// own.
void RedrawObject(UiObject* object) {
  UiScreen* s = UiGetScreen();
  if (!s || !object || !(object->status & kUiVisible)) return;
  s->Invalidate(object->realRect);
  object->Draw();
}

// Menu records, the last entry first.
const EditorMenuRecord kRotating[] = {
    {nullptr, 825, 3058, 0, nullptr},
    {nullptr, 824, 3057, 0, nullptr},
    {nullptr, 823, 3056, 0, nullptr},
    {nullptr, 822, 3055, 0, nullptr},
    {},
};
// An entry that opens a submenu has command 0 and points to the submenu's table, so inner tables
// are defined before outer ones. An empty record closes each table.
const EditorMenuRecord kGraphMenu[] = {
    {nullptr, 670, 3014, 0, nullptr},
    {nullptr, 669, 3088, 0, nullptr},
    {nullptr, 673, 3087, 0, nullptr},
    {nullptr, 821, 0, 0, kRotating},
    {},
};
const EditorMenuRecord kSketch[] = {
    {nullptr, 150, 3021, 0, nullptr},
    {nullptr, 694, 3101, 0, nullptr},
    {},
};
const EditorMenuRecord kAnalysis[] = {
    {nullptr, 816, 3068, 0, nullptr},
    {nullptr, 701, 0, 0, kSketch},
    {nullptr, 674, 3008, 0, nullptr},
    {},
};
const EditorMenuRecord kZoom[] = {
    {nullptr, 815, 3045, 0, nullptr}, {nullptr, 814, 3054, 0, nullptr}, {nullptr, 813, 3053, 0, nullptr},
    {nullptr, 812, 3052, 0, nullptr}, {nullptr, 684, 3038, 0, nullptr}, {nullptr, 683, 3037, 0, nullptr},
    {},
};
const EditorMenuRecord kEdit[] = {
    {nullptr, 48, 1914, 0, nullptr},
    {},
};
const EditorMenuRecord kMenus[] = {
    {nullptr, 110, 0, 0, kGraphMenu},
    {nullptr, 759, 0, 0, kAnalysis},
    {nullptr, 682, 0, 0, kZoom},
    {nullptr, 41, 0, 0, kEdit},
    {},
};


}  // namespace

// ---------------------------------------------------------------------------
// Saved angles and the view values

void Graph3DSavedAngles(int32_t* theta, int32_t* phi) {
  *theta = g_savedTheta;
  *phi = g_savedPhi;
}

void Graph3DSetSavedAngles(int32_t theta, int32_t phi) {
  g_savedTheta = theta;
  g_savedPhi = phi;
}

void Graph3DResetSavedAngles() { Graph3DSetSavedAngles(0, 0); }

void Graph3DViewWindowLoad(ViewWindow3DRecord* record) {
  CasConvertAngleVariables();
  for (int k = 0; k < ViewWindow3DRecord::kCount; ++k)
    McsGetSystemNumber(ViewWindow3DRecord::kNames[k], &record->values[k]);
}

void Graph3DViewWindowStore(const ViewWindow3DRecord& record) {
  for (int k = 0; k < ViewWindow3DRecord::kCount; ++k)
    McsStoreSystemNumber(ViewWindow3DRecord::kNames[k], &record.values[k]);
  // The default s and t limits depend on the angle unit, so the unit in force is stored along with
  // the values.
  const DecimalNumber unit = PlotInt(StupGetFlag(2));
  McsStoreSystemNumber(kSysNameAngleUnit, &unit);
}

void Graph3DViewWindowDefaults() {
  // In record order: minimum, maximum and grid count for x, the same for y, the two z limits, then
  // theta 20 and phi 70.
  static const char* const kTexts[10] = {"-3", "3", "25", "-3", "3", "25", "-3", "3", "20", "70"};
  ViewWindow3DRecord record{};
  for (int k = 0; k < 10; ++k) BcdFromText(kTexts[k], &record.values[k]);
  const int unit = StupGetFlag(2);
  // The s and t limits reach half a turn each way in the current unit: pi for unit 1, 200 for unit
  // 2, otherwise 180.
  const char* low = unit == 1 ? "-3.14159265358979" : unit == 2 ? "-200" : "-180";
  const char* high = unit == 1 ? "3.14159265358979" : unit == 2 ? "200" : "180";
  for (int k : {10, 12}) BcdFromText(low, &record.values[k]);
  for (int k : {11, 13}) BcdFromText(high, &record.values[k]);
  Graph3DViewWindowStore(record);
}

// ---------------------------------------------------------------------------
// Construction and layout

Graph3DWindow::Graph3DWindow(const UiRect& rect, AppFrame* frame) : AppWindow(rect, nullptr, nullptr, frame) {
  type = kNumber;
  // Called for the clearing alone: a change noted before this window existed should not make
  // SetActive post a rebuild.
  McsTestAndClearAppChangeBit(kNumber);
  InitPlotArea();
  canvas = new GraphCanvas(CanvasRect(), this);
  formulaLine = new UiDragEditField(FormulaRect(), "", kFormulaId, kFormulaStyle, kFormulaMaximum, true);
  Add(formulaLine, false);
  Add(canvas, false);
  Graph3DSavedAngles(&angleTheta, &anglePhi);
  // Comes after the canvas is made, because the layout is passed on to it.
  UpdateTallLayout();
}

Graph3DWindow::~Graph3DWindow() {
  // The children go with the window; only the state that refers to them is dropped here.
  readouts[0] = readouts[1] = readouts[2] = readouts[3] = readouts[4] = readouts[5] = nullptr;
  traceCursor = nullptr;
  traceRecord.reset();
  sketchText.reset();
  FreeMesh();
}

UiRect Graph3DWindow::CanvasRect() const {
  return UiRect::Of(clientRect.left, clientRect.top, clientRect.right, clientRect.bottom - kFormulaHeight);
}

UiRect Graph3DWindow::FormulaRect() const {
  // The line starts one row below bottom - kFormulaHeight, the offset at which CanvasRect ends the
  // canvas.
  return UiRect::Of(realRect.left, realRect.bottom - kFormulaHeight + 1, realRect.right, realRect.bottom);
}

void Graph3DWindow::UpdateTallLayout() {
  tallLayout = realRect.Height() >= GraphFullHeightThreshold() ? 1 : 0;
  if (canvas) canvas->SetHalfLayout(tallLayout == 0);
}

void Graph3DWindow::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  InitPlotArea();
  UpdateTallLayout();
  // The canvas is resized before the read-outs and the cursor, since ReadoutRect and PlaceCursor
  // work from its rectangles.
  if (canvas) canvas->Resize(CanvasRect());
  if (formulaLine) formulaLine->Resize(FormulaRect());
  for (int k = 0; k < 6; ++k)
    if (readouts[k]) readouts[k]->Resize(ReadoutRect(k));
  if (traceCursor) PlaceCursor();
}

void Graph3DWindow::Invalidate() {
  if (canvas) canvas->Repaint();
}

void Graph3DWindow::ShowCaption() {
  if (!formulaLine) return;
  formulaLine->SetText(caption.Text());
  RedrawObject(formulaLine);
}

// ---------------------------------------------------------------------------
// Building

void Graph3DWindow::FreeMesh() { mesh.reset(); }

// Returns 0 with the graph drawn, or 1 after showing one error. Each stage runs only while code is
// 0, so the first stage that fails decides which error is shown.
int Graph3DWindow::Build() {
  Graph3DViewWindowLoad(&viewValues);
  const DecimalNumber* v = viewValues.values;
  int code = 0;
  // Covers the x, y and z ranges, the grid counts and the two angles. The s and t limits in values
  // 10 to 13 are not looked at here.
  for (int k = 0; k < 10 && code == 0; ++k) {
    if (!PlotFinite(v[k])) code = kErrBadViewValue;
    else if (PlotExponent(v[k]) >= 998) code = kErrOutOfRange;
  }
  // The minimum has to be strictly below the maximum, so equal ends are refused as well.
  if (code == 0 && (!PlotLess(v[0], v[1]) || !PlotLess(v[3], v[4]) || !PlotLess(v[6], v[7]))) code = kErrMaxBelowMin;
  int32_t grid[2] = {};
  for (int k = 0; k < 2 && code == 0; ++k) {
    DecimalNumber g = v[k == 0 ? 2 : 5];
    BcdRound(&g);
    code = BcdToInt(&g, &grid[k]);
  }
  int32_t phi = 0, theta = 0;
  if (code == 0) {
    if (PlotLess(v[9], PlotInt(0)) || PlotLess(PlotInt(360), v[9])) code = kErrBadViewValue;
    DecimalNumber a = v[9];
    // The comma runs the rounding for its effect on a; only the code of the conversion is compared
    // with 0.
    if (code == 0 && (BcdRound(&a), BcdToInt(&a, &phi)) != 0) code = kErrBadViewValue;
  }
  if (code == 0) {
    // The accepted range is open at the bottom: -180 is refused, while 360 is still taken.
    if (!PlotLess(PlotInt(-180), v[8]) || PlotLess(PlotInt(360), v[8])) code = kErrBadViewValue;
    DecimalNumber a = v[8];
    if (code == 0 && (BcdRound(&a), BcdToInt(&a, &theta)) != 0) code = kErrBadViewValue;
  }
  if (code == 0)
    for (int32_t g : grid)
      if (g < 2 || g > 100) code = kErrOutOfRange;
  // The window's angles and mesh are touched only after all view values have passed. The old mesh
  // goes before the new one is allocated, so the two are not held at the same time.
  if (code == 0) {
    anglePhi = phi;
    angleTheta = theta;
    FreeMesh();
    // The grid limits keep this to 100 * 100 = 10000 points at most. With nothrow, a shortage
    // gives a null pointer, which becomes an error code instead of an exception.
    mesh.reset(new (std::nothrow) Graph3DMeshPoint[static_cast<size_t>(grid[0]) * grid[1]]());
    if (!mesh) code = kErrMemory;
  }
  if (code == 0) {
    // The counts describe the layout of the new mesh, so they are set together with it and before
    // ComputeMesh, which gets no arguments.
    gridCount1 = grid[0];
    gridCount2 = grid[1];
    code = ComputeMesh();
    if (code != 0) FreeMesh();
  }
  if (code != 0) {
    SysShowError(code, 0);
    return 1;
  }
  ShowCaption();
  DrawGraph();
  UpdateGraphCommands();
  return 0;
}

void Graph3DWindow::ClearGraph() {
  FreeMesh();
  // An empty first text is the sign that nothing is drawn. HandleCommand, Message and
  // UpdateGraphCommands all test it, so it has to be emptied before the commands are updated
  // below.
  functionText1 = "";
  caption = "";
  if (formulaLine) {
    formulaLine->SetText("");
    RedrawObject(formulaLine);
  }
  ClearCanvas();
  Invalidate();
  UpdateGraphCommands();
}

void Graph3DWindow::UpdateGraphCommands() {
  static constexpr uint16_t kGraphCommands[] = {3008, 3068, 3037, 3038, 3052, 3053, 3054, 3055, 3056, 3057, 3058};
  const bool drawn = functionText1.CharCount() > 0;
  for (uint16_t command : kGraphCommands) EnableMenuItem(command, drawn);
  ToolBar* bar = GetToolBar();
  for (uint16_t command : {3008, 3037, 3038}) {
    // The button stands on any page of the bar, shown or not.
    UiObject* found = bar ? bar->Find(command, true) : nullptr;
    for (int k = 0; bar && !found && k < bar->PageCount(); ++k)
      if (UiObject* page = bar->Page(k)) found = page->Find(command, true);
    // The cast gives null both when nothing was found and when the object is no control, so one
    // test covers the two cases.
    auto* button = dynamic_cast<UiControl*>(found);
    if (!button || button->IsEnabled() == drawn) continue;
    if (drawn) button->Enable();
    else button->Disable();
  }
}

// Builds the first slot of the current sheet that is switched on. Commands 3014 and 3121 first try
// to keep a dropped text, while 3101 goes straight to the slots.
void Graph3DWindow::RebuildFromSlots(int command) {
  EndModes();
  // BuildFromText writes a caption such as "z=x", with the sign in second place. A slot's caption
  // has its number before the sign, as in "z5=", so this test tells the two apart.
  if ((command == 3014 || command == 3121) && caption.CharAt(1) == '=') {
    // A dropped text: built again from the texts held, the saved angles left alone.
    if (Build() != 0) ClearGraph();
    return;
  }
  const int sheet = std::clamp(Graph3DGetItem0(), 0, 4);
  int found = 0;
  const char* bodies[3] = {};
  bool parametric = false;
  for (int line = 1; line <= 20 && !found; ++line) {
    const int slot = line + sheet * 20;
    GraphFuncAttr attr{};
    // A slot counts only if byte 3 of its attributes is 1; others are passed over even when they
    // hold a function.
    if (!Graph3DReadFunction(slot, &bodies[0], &bodies[1], &bodies[2], &attr) || attr.bytes[3] != 1) continue;
    char name[kGraph3DNameSize];
    const char* zBody = nullptr;
    GraphFuncAttr zAttr{};
    // The reader does not tell which kind it found, so the z name is looked up once more. It
    // prefers z, hence a slot without a z variable is parametric.
    parametric = !GraphFuncFindBody(Graph3DFunctionName(slot, name, kGraph3DTypeZ), &zBody, &zAttr);
    found = slot;
  }
  if (!found) {
    ClearGraph();
    // Only 3101 reports that nothing is switched on; the other commands just leave the graph
    // empty.
    if (command == 3101) SysShowError(kErrNoItemChecked, 0);
    return;
  }
  MbString* texts[3] = {&functionText1, &functionText2, &functionText3};
  // The bodies point into main memory and hold only until it changes, so they become the window's
  // own texts before Build runs. For a z function the second and third texts are emptied, which
  // removes those of an earlier parametric graph.
  for (int k = 0; k < 3; ++k) {
    MbString display;
    if ((k == 0 || parametric) && bodies[k]) DetokenTextString(&display, bodies[k]);
    *texts[k] = display;
  }
  functionType = parametric ? kParametric : 0;
  caption = parametric ? "Xst" : "z";
  caption.AppendCStr(std::to_string(found).c_str());
  caption.AppendCStr("=");
  caption.Append(functionText1);
  if (Build() != 0) {
    ClearGraph();
    return;
  }
  // After 3014 the saved pair stays as it was; the other commands make the angles just built the
  // ones that 3045 returns to.
  if (command != 3014) Graph3DSetSavedAngles(angleTheta, anglePhi);
}

// Builds a z function whatever type was shown before, with null taken as an empty text. The
// caption carries no slot number, and RebuildFromSlots relies on that to recognise it.
int Graph3DWindow::BuildFromText(const char* text) {
  EndModes();
  functionText1 = text ? text : "";
  functionText2 = "";
  functionText3 = "";
  functionType = 0;
  caption = "z=";
  caption.Append(functionText1);
  if (Build() != 0) {
    ClearGraph();
    return 1;
  }
  Graph3DSetSavedAngles(angleTheta, anglePhi);
  return 0;
}

void Graph3DWindow::StoreAngles() {
  const DecimalNumber theta = PlotInt(static_cast<int16_t>(angleTheta));
  const DecimalNumber phi = PlotInt(static_cast<int16_t>(anglePhi));
  McsSetSystemNumber(kThetaName, &theta);
  McsSetSystemNumber(kPhiName, &phi);
}

// Drops the cursor, the read-outs with the mode label, the trace record and a waiting sketch text.
// The mesh and the function texts stay, so the graph can be redrawn or traced again.
void Graph3DWindow::EndModes() {
  DestroyCursorAndReadouts();
  traceRecord.reset();
  sketchText.reset();
  viewFlags &= ~kReadoutsShown;
  mode = kModeNone;
  ShowCaption();
}

void Graph3DWindow::SetModeLabel(const char* text) {
  // The label takes the cell after the values, which fill 0 to 4 for a parametric function and 0
  // to 2 for z.
  const int k = functionType == kParametric ? 5 : 3;
  if (!canvas) return;
  if (!readouts[k]) {
    readouts[k] = new NumberReadout(ReadoutRect(k), "", kReadoutId, kReadoutStyle);
    canvas->Add(readouts[k], false);
  }
  readouts[k]->SetText(text ? text : "");
  RedrawObject(readouts[k]);
}

// ---------------------------------------------------------------------------
// View commands

void Graph3DWindow::SetView(int phi, int theta) {
  EndModes();
  anglePhi = phi;
  angleTheta = theta;
  DrawGraph();
  // The angles go to the system variables but not to the saved pair, so 3045 still leads back from
  // this view.
  StoreAngles();
}

// Turns the graph by 10 degrees at a time until an interrupt comes or kRotationMs has passed. One
// full turn takes 36 steps.
void Graph3DWindow::Rotate(int command) {
  EndModes();
  // Remembers whether the busy state was off on entry. Only then is it ended below, so a caller
  // that was already busy stays so.
  const bool started = SysBusyFlag() == 0;
  SysBeginBusy();
  const uint32_t start = SysGetTickCount();
  // The break is answered once: seen during a pause it must end the turning, not only the
  // pause, or the break key would never stop it.
  bool stop = SysPendingInterrupt() != 0;
  while (!stop) {
    // The pause lets the host show each turn and hear the break key.
    const uint32_t pause = SysGetTickCount();
    do {
      UiPumpPendingMessages();
      stop = SysPendingInterrupt() != 0;
    } while (!stop && SysGetTickCount() - pause < kTurnPauseMs);
    // Tick counts are unsigned, so the difference stays right even when the counter wraps. Leaving
    // here also avoids one more turn after the interrupt.
    if (stop || SysGetTickCount() - start >= kRotationMs) break;
    switch (command) {
      case 3055:
        angleTheta -= 10;
        // Keeps theta above -180 and up to 180: from -170 a step gives -180, which becomes 180.
        if (angleTheta <= -180) angleTheta += 360;
        break;
      case 3056:
        angleTheta += 10;
        if (angleTheta > 180) angleTheta -= 360;
        break;
      case 3057:
        anglePhi -= 10;
        if (anglePhi < 0) anglePhi += 360;
        break;
      default:
        anglePhi += 10;
        // Keeps phi from 0 to 359: a step from 350 gives 360, which becomes 0.
        if (anglePhi >= 360) anglePhi -= 360;
        break;
    }
    DrawGraph();
    StoreAngles();
  }
  if (started) SysEndBusy();
}

// Steps through the pairs of axes and labels flags (0, 0), (1, 0), (1, 1), (2, 0) and back to the
// first, then redraws.
void Graph3DWindow::AxesCycle() {
  {
    // The inner block limits the guard to the flag changes; it is gone before DrawGraph runs.
    McsChangeBitsGuard guard;
    const int axes = StupGetFlag(kAxesFlag), labels = StupGetFlag(kLabelsFlag);
    if (axes == 0) {
      StupSetFlag(kAxesFlag, 1);
    } else if (axes == 1 && labels != 1) {
      StupSetFlag(kLabelsFlag, 1);
    } else if (axes == 1) {
      StupSetFlag(kAxesFlag, 2);
      StupSetFlag(kLabelsFlag, 0);
    } else {
      StupSetFlag(kAxesFlag, 0);
      StupSetFlag(kLabelsFlag, 0);
    }
  }
  DrawGraph();
}

// ---------------------------------------------------------------------------
// Dialogs, pictures and texts

namespace {

// The dialogs run here are this window's to delete after their run; one that a quitting system
// left on screen leaves it first.
struct DialogDeleter {
  void operator()(UiObject* dialog) const {
    // Without this the parent would keep a pointer to a deleted dialog.
    if (dialog->parent) dialog->parent->Remove(dialog, false);
    delete dialog;
  }
};

}  // namespace

void Graph3DWindow::ZCalDialog(uint16_t initial) {
  const bool parametric = functionType == kParametric;
  // Declared before the dialog, which is given the addresses of both, so the values outlive it.
  DecimalNumber values[2] = {};
  std::unique_ptr<ValueDialog, DialogDeleter> dialog(
      new ValueDialog(MsgGetText(86), MsgGetText(parametric ? 1528 : 157), &values[0],
                      MsgGetText(parametric ? 1529 : 158), &values[1], false, false, initial));
  // Both values start out as errors. One that the dialog leaves unset still reads as an error
  // afterwards, and then nothing is traced.
  BcdSetError(14, &values[0]);
  BcdSetError(14, &values[1]);
  if (EditorRunDialog(dialog.get()) != ValueDialog::kOkId) return;
  if (BcdGetError(&values[0]) != 0 || BcdGetError(&values[1]) != 0) return;
  // Called from a running trace, the mode is left alone so that the arrow keys keep moving the
  // cursor. Otherwise the window enters the z-Cal mode and labels it.
  if (mode != kModeTrace) {
    SetModeLabel(MsgGetText(816));
    mode = kModeZCal;
  }
  TraceTo(values[0], values[1]);
  Invalidate();
}

void Graph3DWindow::SketchDialog() {
  EndModes();
  // The dialog's own limit is in characters; whatever it hands back is cut to the buffer on a
  // character boundary.
  std::string typed(kTypedBytes + 1, '\0');
  if (SysNameDialog(MsgGetText(893), "", typed.data(), kSketchChars, 0, typed.size()) != kSysBoxOk) return;
  const std::string kept = TextCutToBytes(typed.c_str(), kSketchBytes - 1);
  // The buffer starts zeroed and receives at most kSketchBytes - 1 bytes, which leaves a
  // terminator at the end.
  sketchText.reset(new char[kSketchBytes]());
  std::memcpy(sketchText.get(), kept.data(), kept.size());
  // HandlePen carries on from here: pen down starts showing the text, moves drag it along, and pen
  // up fixes it in the bitmap. The mode is set after EndModes, which would have reset it.
  mode = kModeTextWaiting;
  SetModeLabel(MsgGetText(150));
}

void Graph3DWindow::DrawSketchOnScreen(UiPoint at) {
  UiScreen* s = UiGetScreen();
  if (!s || !canvas || !sketchText) return;
  // Redrawing the canvas wipes the text from the previous pen position; the bitmap does not hold
  // it yet.
  RedrawObject(canvas);
  const UiFont* font = UiGetFont(kSketchFont);
  const int h = s->TextHeight(sketchText.get(), font);
  s->BeginDraw(canvas);
  s->DrawText(canvas, UiPoint{at.x, static_cast<int16_t>(at.y - h)}, sketchText.get(), UiTextColours{1, 0, 0}, font,
              -1);
  s->EndDraw();
}

void Graph3DWindow::DrawSketchIntoBitmap(UiPoint at) {
  UiScreen* s = UiGetScreen();
  UiBitmap* b = Bitmap();
  if (!s || !canvas || !sketchText || !b || !b->data) return;
  const UiFont* font = UiGetFont(kSketchFont);
  const int h = s->TextHeight(sketchText.get(), font);
  const int x = at.x - canvas->clientRect.left;
  // The reverse of the shift in PlaceCursor. With the canvas top at 20, a half shift of 30 and the
  // pen at 60, the bitmap row is 60 - (20 - 30) = 70, and the text starts its own height above
  // that.
  const int y = at.y - (canvas->clientRect.top - HalfShift()) - h;
  s->BeginBitmapDrawing(nullptr, b);
  s->DrawText(nullptr, UiPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)}, sketchText.get(),
              UiTextColours{1, 0, 0}, font, -1);
  s->EndBitmapDrawing();
  Invalidate();
}

int Graph3DWindow::StorePictureAs(const char* folder, const char* name) {
  UiBitmap* b = Bitmap();
  if (!b || !b->data) return kErrMemory;
  Picture picture;
  if (!picture.Create(b->width, b->height) || !picture.Bitmap() || !picture.Bitmap()->data) return kErrMemory;
  // Relies on a picture created with the same width and height having the same pixel layout as the
  // graph's bitmap.
  std::memcpy(picture.Bitmap()->data, b->data, static_cast<size_t>(b->PixelBytes()));
  return picture.SaveVariable(folder, name) ? 0 : kErrMemory;
}

int Graph3DWindow::RecallPictureFrom(const char* folder, const char* name) {
  Picture picture;
  if (!picture.LoadVariable(folder, name)) return kErrBadData;
  DrawPictureOnLayer(Bitmap(), picture.Bitmap(), kPictureCombine);
  Invalidate();
  return 0;
}

void Graph3DWindow::StorePicture() {
  char folder[9] = {}, name[9] = {};
  std::unique_ptr<StoreDataDialog, DialogDeleter> dialog(
      new StoreDataDialog(MsgGetText(89), folder, name, kPictureVarType, false));
  // A cancelled dialog or an empty name stores nothing and shows no error.
  if (EditorRunDialog(dialog.get()) != StoreDataDialog::kOkId || !name[0]) return;
  if (const int code = StorePictureAs(folder, name)) SysShowError(code, 0);
}

void Graph3DWindow::RecallPicture() {
  char folder[9] = {}, name[9] = {};
  std::unique_ptr<StoreDataDialog, DialogDeleter> dialog(
      new StoreDataDialog(MsgGetText(87), folder, name, kPictureVarType, true));
  if (EditorRunDialog(dialog.get()) != StoreDataDialog::kOkId || !name[0]) return;
  if (const int code = RecallPictureFrom(folder, name)) SysShowError(code, 0);
}

void Graph3DWindow::ClearAll() {
  // Runs before the question, so a trace or sketch text ends even if the user then declines.
  EndModes();
  if (SysConfirmClearAll() != kSysBoxOk) return;
  Graph3DViewWindowDefaults();
  // Reads the defaults back, so that the window's copy agrees with the stored variables although
  // no graph is built.
  Graph3DViewWindowLoad(&viewValues);
  ClearGraph();
}

void Graph3DWindow::TakeDroppedText() {
  MbString text;
  if (!GraphTakeDroppedText(this, &text)) return;
  EndModes();
  std::string side;
  CasEquationSide(text.Text(), 1, &side);
  BuildFromText(side.c_str());
  // The graph has just been built, so the change mark is cleared to keep a following activation
  // from posting another rebuild.
  McsTestAndClearAppChangeBit(kNumber);
  if (ObjectManager* m = UiGetObjectManager()) m->SetFocus(this);
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(this);
}

// ---------------------------------------------------------------------------
// Messages

int Graph3DWindow::HandleKey(int key) {
  if (key == 27) {
    EndModes();
    Invalidate();
    return 1;
  }
  if (mode == kModeTrace) {
    // Key 27 was taken above, so a 2 here means that an evaluation failed. Trace mode uses up
    // other keys whether or not they do anything.
    if (TraceKey(key) == 2) {
      EndModes();
      Invalidate();
    }
    return 1;
  }
  if (mode == kModeZCal && IsTraceNeutralKey(key)) {
    ZCalDialog(static_cast<uint16_t>(key));
    return 1;
  }
  return 0;
}

// Returns 1 for the commands listed here even when they have no effect, such as a trace without a
// graph, so that Message does not pass them on. Other commands return 0.
int Graph3DWindow::HandleCommand(int command, UiMessage&) {
  const bool drawn = functionText1.CharCount() > 0;
  switch (command) {
    case 3014:
    case 3121:
      RebuildFromSlots(command);
      return 1;
    case 3101:
      zoomDivisor = 32;
      RebuildFromSlots(3101);
      return 1;
    case 3008:
      if (!drawn) return 1;
      EndModes();
      // Has to follow EndModes, which resets the mode.
      mode = kModeTrace;
      TraceStart();
      Invalidate();
      return 1;
    case 3068:
      if (!drawn) return 1;
      EndModes();
      ZCalDialog(0);
      return 1;
    case 3021:
      SketchDialog();
      return 1;
    case 3037:
    case 3038:
      if (!drawn) return 1;
      EndModes();
      // The divisor moves by 2 and stops at the limits: starting from 32 it goes down to 4 and up
      // to 62.
      if (command == 3037 && zoomDivisor > 5) zoomDivisor -= 2;
      if (command == 3038 && zoomDivisor < 61) zoomDivisor += 2;
      DrawGraph();
      return 1;
    case 3045:
      if (drawn) {
        EndModes();
        Graph3DSavedAngles(&angleTheta, &anglePhi);
        zoomDivisor = 32;
      }
      DrawGraph();
      StoreAngles();
      return 1;
    case 3052:
      // SetView takes phi first and theta second, here and in the two views below.
      if (drawn) SetView(90, 0);
      return 1;
    case 3053:
      if (drawn) SetView(90, 90);
      return 1;
    case 3054:
      if (drawn) SetView(0, -90);
      return 1;
    case 3055:
    case 3056:
    case 3057:
    case 3058:
      if (drawn) Rotate(command);
      return 1;
    case 3087:
      StorePicture();
      return 1;
    case 3088:
      RecallPicture();
      return 1;
    case 1914:
      ClearAll();
      return 1;
    case 3212:
      // While a mode is running the command has no effect but still counts as handled.
      if (mode == kModeNone) AxesCycle();
      return 1;
    case 3004:
    case 203:
    case 209:
      AppOpenWindow(command, 0, 1);
      return 1;
    default: return 0;
  }
}

int Graph3DWindow::HandlePen(UiMessage& m) {
  const UiPoint p = m.Point();
  // focusFlag is 0 while the window has the focus. Only then, and with no mode running, does
  // dragging turn the graph.
  if (focusFlag == 0 && mode == kModeNone) {
    if (m.type == kUiMsgPenDown) {
      penX = p.x;
      penY = p.y;
    } else if (m.type == kUiMsgPenMove && realRect.ContainsPoint(p.x, p.y) && mesh) {
      const int dx = p.x - penX, dy = p.y - penY;
      // Smaller moves leave penX and penY alone and so add up: two moves of 1 in the same
      // direction give a difference of 2 and turn the graph.
      if (std::abs(dx) >= 2 || std::abs(dy) >= 2) {
        // One unit of pen travel is one degree: moving 10 to the right lowers theta by 10, and
        // moving 10 down lowers phi by 10.
        anglePhi -= dy;
        angleTheta -= dx;
        Graph3DWrapAngle360(&anglePhi);
        Graph3DWrapAngle180(&angleTheta);
        penX = static_cast<int16_t>(penX + dx);
        penY = static_cast<int16_t>(penY + dy);
        DrawGraph();
        StoreAngles();
      }
    }
  } else if (mode == kModeTextWaiting && m.type == kUiMsgPenDown) {
    mode = kModeTextFollowing;
    DrawSketchOnScreen(p);
  } else if (mode == kModeTextFollowing) {
    if (m.type == kUiMsgPenUp) {
      // Has to come before EndModes, which frees the text.
      DrawSketchIntoBitmap(p);
      EndModes();
    } else {
      DrawSketchOnScreen(p);
    }
  }
  return AppWindow::Message(m);
}

int16_t Graph3DWindow::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgShow:
      // The canvas is cleared on the first showing only; later ones leave the drawn graph in
      // place.
      if (firstShow) {
        ClearCanvas();
        firstShow = 0;
      }
      return AppWindow::Message(m);
    case kUiMsgFocusGained:
      focusFlag = 0;
      return AppWindow::Message(m);
    case kUiMsgFocusLost:
      focusFlag = 1;
      return AppWindow::Message(m);
    case kUiMsgPenDown:
    case kUiMsgPenMove:
      return static_cast<int16_t>(HandlePen(m));
    case kUiMsgPenUp:
      // A pen lifted here while the focus lies elsewhere may be the end of a drag, so a dropped
      // text is looked for instead of turning the graph.
      if (focusFlag == 1) {
        TakeDroppedText();
        return AppWindow::Message(m);
      }
      return static_cast<int16_t>(HandlePen(m));
    case kUiMsgCommand: {
      const int key = m.CommandCode();
      const bool drawn = functionText1.CharCount() > 0;
      // Keys that HandleKey does not use leave the switch and reach the base class at the end.
      if (key == 27 || mode == kModeTrace || mode == kModeZCal) {
        if (HandleKey(key)) return 0;
        break;
      }
      // While a sketch text is waiting or following the pen, the shortcuts and the arrow keys do
      // not act on the graph.
      if (mode != kModeNone) break;
      int command = 0;
      switch (key) {
        case '+': command = 3037; break;
        case '-': command = 3038; break;
        case 'x': case 0xEDB8: command = 3052; break;
        case 'y': case 0xEDB9: command = 3053; break;
        case 'z': case 0xEDBA: command = 3054; break;
        case '=': command = 3212; break;
        default: break;
      }
      if (command) {
        HandleCommand(command, m);
        return 0;
      }
      if (key >= 606 && key <= 609) {
        if (!drawn || !mesh) return 0;
        switch (key) {
          // The angles wrap within the same limits as in Rotate.
          case 606: anglePhi += 10; if (anglePhi >= 360) anglePhi -= 360; break;
          case 607: anglePhi -= 10; if (anglePhi < 0) anglePhi += 360; break;
          case 608: angleTheta += 10; if (angleTheta > 180) angleTheta -= 360; break;
          default: angleTheta -= 10; if (angleTheta <= -180) angleTheta += 360; break;
        }
        DrawGraph();
        StoreAngles();
        return 0;
      }
      break;
    }
    case kMsgNotice: {
      const uint16_t code = m.data;
      if (code == 1907 || code == 1909 || code == 1910 || code == 1911) {
        AppStatusBar::RefreshIfBar(StatusLine());
        const bool active = Frame() && Frame()->Active() == this;
        MessageQueue* q = UiGetMessageQueue();
        // Only the active window rebuilds at once. One in the background waits for SetActive,
        // which posts the same command if the change bit is set.
        if (active && q && !q->QuitFlag()) AppPostCommand(3121, this);
      } else if (code == 1904 || code == 1905) {
        const bool active = Frame() && Frame()->Active() == this;
        MessageQueue* q = UiGetMessageQueue();
        if (active && q && !q->QuitFlag()) AppPostCommand(3121, this);
      }
      return AppWindow::Message(m);
    }
    default: break;
  }
  const int command = CommandOf(m);
  // The test for above 0 leaves out both -1, for no command, and a command number of 0.
  if (command > 0 && HandleCommand(command, m)) return 0;
  return AppWindow::Message(m);
}

void Graph3DWindow::SetActive() {
  AppWindow::SetActive();
  AppStatusBar::RefreshIfBar(StatusLine());
  if (McsTestAndClearAppChangeBit(kNumber)) AppPostCommand(3121, this);
}

void Graph3DWindow::SetInactive() {
  AppWindow::SetInactive();
  // Clearing the bit on leaving means that only changes made while the window is in the background
  // cause a rebuild on its return.
  McsTestAndClearAppChangeBit(kNumber);
}

UiObject* Graph3DWindow::CreateStatusLine() { return new AppStatusBar(0); }

void Graph3DWindow::SetupStatusLine(UiObject* statusLine) {
  // A status line that is not an AppStatusBar is left to the base class.
  if (!AppStatusBar::RefreshIfBar(statusLine)) AppWindow::SetupStatusLine(statusLine);
}

ToolBar* Graph3DWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  for (uint16_t command : {209, 3004, 3008, 3037, 3038, 203, 3212})
    bar->AddToolButton(new UiIconButton(UiRect::Of(0, 0, 20, 14), UiToolIcon(command), command), false);
  return bar;
}

// Freshly made buttons and menu items do not yet reflect whether a graph is drawn, so their state
// is set once the bars exist.
void Graph3DWindow::OnBarsBuilt() { UpdateGraphCommands(); }

const UiMenuLongItem* Graph3DWindow::MenuItems() const { return EditorMenuTable(kMenus); }

AppWindow* Graph3DWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  return new Graph3DWindow(rect, frame);
}
