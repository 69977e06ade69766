// The graph window: layout, activation, resizing, the end of an operation, the title line and
// the up-to-date check; the maker of window 204 and its modes.
#include "apps/graph/graph_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/graph_canvas.h"
#include "apps/graph/graph_function.h"
#include "apps/graph/graph_globals.h"
#include "apps/graph/graph_mode_windows.h"
#include "apps/graph/graph_plotter.h"
#include "apps/graph/graph_trace.h"
#include "apps/graph/number_readout.h"
#include "storage/mcs_image.h"
#include "storage/mcs_variable.h"
#include "storage/setup_flags.h"
#include "ui/drag_edit_field.h"
#include "ui/object_manager.h"
#include "ui/ui_screen.h"

namespace {

constexpr int kProgramReadoutState = 36;
constexpr uint16_t kRefreshKey = 602;

// States of a sketch that waits for its second point: leaving the window ends them.
bool WaitsForSecondPoint(int state) {
  return (state >= 10 && state <= 12) || (state >= 19 && state <= 21) || (state >= 33 && state <= 35);
}

void PostCommand(UiObject* target, uint16_t command) {
  MessageQueue* q = UiGetMessageQueue();
  if (!q) return;
  UiMessage m;
  m.type = static_cast<uint16_t>(command * 16 + 136);
  m.data = command;
  m.target = target;
  q->Push(m);
}

}  // namespace

void GraphRedrawObject(UiObject* object) {
  UiScreen* s = UiGetScreen();
  if (!s || !object || !(object->status & kUiVisible)) return;
  s->Invalidate(object->realRect);
  object->Draw();
}

GraphWindow::GraphWindow(const UiRect& rect, AppFrame* frame, int32_t mode)
    : AppModeWindow(rect, nullptr, nullptr, frame, kNumber, mode) {
  UpdateFullHeight();
  canvas = new GraphCanvas(CanvasRect(), this, true);
  editLine = new UiDragEditField(EditLineRect(), "", kEditLineId, kEditLineStyle, kEditLineMaximum, true);
  Add(editLine, false);
  Add(canvas, false);
  plotter = new GraphPlotter(this);
}

GraphWindow::~GraphWindow() {
  // The window goes with its pane: nothing is drawn, but the Modify picture is not left
  // behind in main memory.
  if (operationState == kModifyState) RestoreModifyPicture();
  delete[] textPointer;
  textPointer = nullptr;
  // The saved area owns the pixels under the pen marker.
  if (savedMarkerArea) savedMarkerArea->Free();
  delete savedMarkerArea;
  savedMarkerArea = nullptr;
  delete plotter;
  plotter = nullptr;
}

UiRect GraphWindow::CanvasRect() const {
  return UiRect::Of(clientRect.left, clientRect.top, clientRect.right, clientRect.bottom - kEditLineHeight);
}

UiRect GraphWindow::EditLineRect() const {
  return UiRect::Of(realRect.left, realRect.bottom - kEditLineHeight + 1, realRect.right, realRect.bottom);
}

void GraphWindow::UpdateFullHeight() { fullHeight = realRect.Height() >= GraphFullHeightThreshold() ? 1 : 0; }

AppStatusBar* GraphWindow::StatusBar() const { return dynamic_cast<AppStatusBar*>(StatusLine()); }

void GraphWindow::SetEditText(const char* text) {
  if (!editLine) return;
  editLine->SetText(text ? text : "");
  GraphRedrawObject(editLine);
}

UiRect GraphWindow::ReadoutRect(int index) const {
  if (!canvas) return UiRect{};
  const PlotArea a = canvas->VisibleArea();
  const UiPoint o = canvas->Origin();
  // The title takes the whole row unless field 3 holds its left half (the parameter's
  // read-out); then it keeps to field 4's own half.
  const int part = index == 3 && titleLine && !readouts[2] ? 2 : index % 2;
  return NumberReadout::RowRect(o.x + a.left, o.x + a.right, o.y + a.bottom, index / 2, part);
}

void GraphWindow::PlaceReadouts() {
  for (int k = 0; k < 4; ++k)
    if (readouts[k]) readouts[k]->Resize(ReadoutRect(k));
}

void GraphWindow::Resize(const UiRect& rect) {
  const int oldWidth = realRect.Width(), oldHeight = realRect.Height();
  const int32_t oldFullHeight = fullHeight;
  AppModeWindow::Resize(rect);
  UpdateFullHeight();
  if (plotter) {
    // The record follows the area: after a switch between the half and the full layout the
    // y range of the old one would put every conversion off until the next drawing pass.
    plotter->SetPlotArea(0);
    plotter->LoadViewWindow(nullptr, 0);
  }
  if (editLine) editLine->Resize(EditLineRect());
  if (canvas) {
    canvas->Resize(CanvasRect());
    // The layers always hold the full-height area: switching between the half and the full
    // layout (D rows, give or take one) keeps them.
    const int dw = realRect.Width() - oldWidth;
    const int dh = std::abs(realRect.Height() - oldHeight);
    const int d = GraphFullRows() - GraphHalfBottom();
    if (dw != 0 || (dh != 0 && std::abs(dh - d) > 1)) {
      canvas->RebuildLayers();
    } else if (plotter && fullHeight != oldFullHeight) {
      // The axis numbers stand at the shown area's edges and name its range: kept layers
      // get them written again for the new layout.
      plotter->DrawAxisNumbers();
    }
  }
  PlaceReadouts();
  if (traceCursor && plotter && plotter->trace) {
    if (operationState == kProgramReadoutState) {
      GraphTraceState* t = plotter->trace;
      plotter->XToColumn(&t->cursorColumn, t->x);
      plotter->YToRow(&t->cursorRow, t->y);
      plotter->PlaceTraceCursor(traceCursor->Kind());
      GraphRedrawObject(this);
    } else {
      UiMessage key;
      key.type = kUiMsgCommand;
      key.SetCommand(kRefreshKey);
      key.target = this;
      Message(key);
    }
  }
}

void GraphWindow::SetActive() {
  AppModeWindow::SetActive();
  markerShown = 0;
  RefreshStatusBar();
  UpdateMenus();
  if (canvas) canvas->UpdateControls();
  if (McsTestAndClearAppChangeBit(kNumber)) PostCommand(this, kClsCommand);
}

void GraphWindow::SetInactive() {
  AppModeWindow::SetInactive();
  markerShown = 0;
  McsTestAndClearAppChangeBit(kNumber);
  if (WaitsForSecondPoint(operationState)) EndOperation(1);
}

UiObject* GraphWindow::CreateStatusLine() {
  // The statistics graphs show "Auto" in place of the complex mode.
  return new AppStatusBar(Mode() == kStatMode ? 1 : 0);
}

void GraphWindow::SetupStatusLine(UiObject* statusLine) {
  if (!AppStatusBar::RefreshIfBar(statusLine)) AppModeWindow::SetupStatusLine(statusLine);
}

void GraphWindow::BuildBars() {
  AppModeWindow::BuildBars();
  UpdateMenus();
}

void GraphWindow::RefreshStatusBar() {
  if (AppStatusBar* bar = StatusBar()) bar->Refresh();
}

void GraphWindow::RestoreModifyPicture() {
  GraphRestoreModifyPicture(canvas);
  McsDeleteVariable(kGraphWorkFolder, kGraphModifyPicture);
}

int GraphWindow::EndOperation(int redraw) {
  if (!plotter) return 0;
  MessageQueue* q = UiGetMessageQueue();
  if (operationState != 0) {
    if (operationState == kModifyState) RestoreModifyPicture();
    AppFrame* frame = Frame();
    if (frame && frame->Active() == this && (!q || q->PendingCount() == 0))
      if (AppStatusBar* bar = StatusBar()) bar->LeaveTextMode();
    plotter->EndTraceDisplay();
    delete plotter->trace;
    plotter->trace = nullptr;
    if (operationState == 16 || operationState == 17) {
      delete[] textPointer;
      textPointer = nullptr;
    }
    operationState = 0;
    // Temporary graphs of the operation go; a function of the sheet is never taken for one.
    for (int held : {GraphPlotter::kMaxFunctions, GraphPlotter::kMaxFunctions - 1}) {
      const GraphFunction* last = plotter->Function(plotter->functionCount - 1);
      if (plotter->functionCount == held && last && last->temporary) plotter->PopFunction();
    }
    if (q && canvas) q->PurgeTarget(canvas);
    if (redraw) GraphRedrawObject(this);
  } else if (editLine && editLine->Length() > 0) {
    plotter->EndTraceDisplay();
    SetEditText("");
  }
  if (editLine && editLine->HasSelection()) editLine->SetSelection(editLine->Cursor(), editLine->Cursor());
  return plotter->LoadViewWindow(nullptr, 0);
}

void GraphWindow::ShowTitle(const char* text) {
  if (!canvas) return;
  titleLine = 1;
  if (!readouts[3]) {
    readouts[3] = new NumberReadout(ReadoutRect(3), "", kReadoutId, kReadoutStyle);
    canvas->Add(readouts[3], false);
  } else {
    readouts[3]->Resize(ReadoutRect(3));
  }
  readouts[3]->SetText(text ? text : "");
  GraphRedrawObject(readouts[3]);
}

int GraphWindow::CheckUpToDate(int force) {
  if (!plotter) return 0;
  const uint16_t f = plotter->format;
  const bool agree = !force && plotter->angleUnit == StupGetFlag(2) &&
                     ((f & kFormatGrid) != 0) == (StupGetFlag(15) == 1) &&
                     ((f & kFormatAxes) != 0) == (StupGetFlag(16) != 0) &&
                     ((f & kFormatConnect) != 0) == (StupGetFlag(25) == 0) &&
                     plotter->LogX() == (ViewWindowGetItem1() != 0) && plotter->LogY() == (ViewWindowGetItem2() != 0);
  if (agree) {
    McsTestAndClearAppChangeBit(kNumber);
    UiSetFocus(this);
    if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
    return 0;
  }
  plotter->format = GraphReadFormat();
  plotter->angleUnit = StupGetFlag(2);
  UiSetFocus(this);
  UiMessage m;
  m.type = static_cast<uint16_t>(kClsCommand * 16 + 136);
  m.data = kClsCommand;
  m.target = this;
  return Message(m);
}

GraphWindow* GraphWindowOpen() {
  McsTestAndClearAppChangeBit(GraphWindow::kNumber);
  int argument = GraphWindow::kNumber;
  if (AppFrame* frame = CurrentAppFrame())
    if (AppWindow* shown = frame->FindWindowByNumber(GraphWindow::kNumber)) argument = AppWindowMode(shown);
  auto* window = dynamic_cast<GraphWindow*>(AppOpenWindow(argument, 0, 1));
  if (!window) return nullptr;
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeTarget(window);
  window->EndOperation(0);
  if (window->Canvas()) window->Canvas()->UpdateControls();
  return window;
}

AppWindow* GraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active) {
  if (mode == GraphWindow::kGraphMode) return new GraphWindow(rect, frame, mode);
  if (mode >= 3000 && mode <= 3002)
    if (AppWindowMaker maker = GraphAppState().modeMakers[mode - 3000]) return maker(rect, frame, mode, active);
  // The sequence and statistics graphs are this library's own unless a maker was offered.
  if (mode == SequenceGraphWindow::kMode) return SequenceGraphWindowMaker(rect, frame, mode, active);
  if (mode == StatGraphWindow::kMode) return StatGraphWindowMaker(rect, frame, mode, active);
  return nullptr;
}

AppWindowMaker GraphSetModeWindowMaker(int32_t mode, AppWindowMaker maker) {
  if (mode < 3000 || mode > 3002) return nullptr;
  AppWindowMaker& slot = GraphAppState().modeMakers[mode - 3000];
  const AppWindowMaker previous = slot;
  slot = maker;
  return previous;
}
