// The differential-equation graph window: construction with its document,
// the bars, the commands and notices, the tool state and the save on close.
#include "apps/diffeq/diffeq_graph_window.h"

#include <memory>

#include "apps/diffeq/diffeq_canvas.h"
#include "apps/diffeq/diffeq_document.h"
#include "apps/diffeq/diffeq_editor.h"
#include "apps/diffeq/diffeq_function_dialog.h"
#include "apps/diffeq/diffeq_tools.h"
#include "apps/diffeq/diffeq_view_window.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/geometry/window/geo_window_hooks.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/editor_sheet.h"
#include "apps/graph/graph_services.h"
#include "apps/main/window_classes.h"
#include "apps/main/window_notices.h"
#include "numtext/decimal_value.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_bitmap.h"
#include "ui/ui_controls.h"
#include "ui/ui_icon_selector.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

namespace {

// Runs the window that shows one differential-equation document: it ties the document's graph
// object to the canvas's view and turns menu, tool bar and broadcast messages into tools, view
// changes and editor pages. Message deals with closing, notices and the two check entries itself
// and hands plain command signals to Command; what neither takes goes on to AppWindow. The graph
// object and the canvas share one view transform, so a change of document must pass through
// SetDocument, which unbinds the old graph object before binding the new one. Refresh brings
// canvas, neighbouring editor and tool marks up to date together.
constexpr char kSaveName[] = "VFSave";
constexpr char kSaveFolder[] = "system";
constexpr uint16_t kDeleteKey = 8;
constexpr uint16_t kDropMessage = 35;
constexpr uint16_t kPasteButton = 16584;
constexpr uint16_t kDrawLater = 60;
constexpr uint16_t kRedrawBroadcast = 1911;
constexpr uint16_t kResetBroadcast = 1907;

constexpr uint16_t kItem = kUiMenuEnabled;
constexpr uint16_t kCheck = kUiMenuEnabled | kUiMenuCheck;
constexpr uint16_t kSeparator = kUiMenuGroupBreak | kUiMenuSeparator;

// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kEditorMenu[] = {
    {nullptr, 1697, 211, kItem, nullptr},
    {nullptr, 1698, 209, kItem, nullptr},
    {nullptr, 1699, 208, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kAnalysisMenu[] = {
    {nullptr, 1710, DiffEqGraphWindow::kPan, kItem, nullptr},
    {nullptr, 1709, DiffEqGraphWindow::kSelect, kItem, nullptr},
    {nullptr, 674, DiffEqGraphWindow::kTrace, kItem, nullptr},
    {nullptr, 751, DiffEqGraphWindow::kModify, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kZoomMenu[] = {
    {nullptr, 115, DiffEqGraphWindow::kBox, kItem, nullptr},
    {nullptr, 683, DiffEqGraphWindow::kZoomIn, kItem, nullptr},
    {nullptr, 684, DiffEqGraphWindow::kZoomOut, kItem, nullptr},
    {nullptr, 678, DiffEqGraphWindow::kOriginal, kItem, nullptr},
    {nullptr, 681, DiffEqGraphWindow::kSquare, kItem, nullptr},
    {nullptr, 679, DiffEqGraphWindow::kPrevious, kItem, nullptr},
    {nullptr, 685, DiffEqGraphWindow::kQuickInitialize, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
// The two check entries report on and off as separate signals, which Message handles before it
// looks for plain commands. Separator rows carry -1 like the closing row, but with the kSeparator
// flags where the closing row has 0.
const UiMenuLongItem kEditMenu[] = {
    {nullptr, 1708, DiffEqGraphWindow::kArrows, kCheck, nullptr},
    {nullptr, 1707, DiffEqGraphWindow::kUnitVectors, kCheck, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 1696, 1, kItem, kEditorMenu},
    {nullptr, 48, DiffEqGraphWindow::kClearAll, kItem, nullptr},
    {"", -1, 0, kSeparator, nullptr},
    {nullptr, 670, DiffEqGraphWindow::kRedraw, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kMenuBar[] = {
    {nullptr, 41, 0, kItem, kEditMenu},
    {nullptr, 682, 0, kItem, kZoomMenu},
    {nullptr, 759, 0, kItem, kAnalysisMenu},
    {nullptr, -1, 0, 0, nullptr},
};

// The tools' pictures are the one table's small ones, as geometry's: select, the zooms
// and the axes look the same in both figure views.
const UiBitmap* ToolPicture(uint16_t command) { return UiFigureToolIcon(command); }

// The static table is filled on the first call, so the pictures are not fetched during program
// start, and the returned pointer stays valid afterwards. The row without an icon ends the table.
const UiIconChoice* ViewChoices() {
  static const UiIconChoice table[] = {
      {ToolPicture(DiffEqGraphWindow::kSelect), DiffEqGraphWindow::kSelect},
      {ToolPicture(DiffEqGraphWindow::kPan), DiffEqGraphWindow::kPan},
      {ToolPicture(DiffEqGraphWindow::kZoomIn), DiffEqGraphWindow::kZoomIn},
      {ToolPicture(DiffEqGraphWindow::kZoomOut), DiffEqGraphWindow::kZoomOut},
      {ToolPicture(DiffEqGraphWindow::kBox), DiffEqGraphWindow::kBox},
      {nullptr, DiffEqGraphWindow::kSelect},
  };
  return table;
}

const UiIconChoice* CursorChoices() {
  static const UiIconChoice table[] = {
      {ToolPicture(DiffEqGraphWindow::kFreeCursor), DiffEqGraphWindow::kFreeCursor},
      {ToolPicture(DiffEqGraphWindow::kFieldCursor), DiffEqGraphWindow::kFieldCursor},
      {ToolPicture(DiffEqGraphWindow::kTrace), DiffEqGraphWindow::kTrace},
      {nullptr, DiffEqGraphWindow::kFreeCursor},
  };
  return table;
}

// A selector sends its table's command with the chosen entry's command as data.
uint16_t ChosenCommand(uint16_t command, uint16_t data, const UiIconChoice* table) {
  // Data that is not in the table leaves the command as it came: kSelect with data kPan becomes
  // kPan, while kSelect with an unknown value stays kSelect. The search stops at the first entry
  // without an icon, so every real entry needs a picture to be found.
  for (const UiIconChoice* c = table; c->icon; ++c)
    if (c->value == data) return data;
  return command;
}

// The scales tested here become divisors in BindGraphObject, so special, near-zero and negative
// values are refused.
bool Usable(const DecimalNumber& scale) {
  return !scale.IsSpecial() && !DecIsNearZero(scale) && scale > DecimalNumber(0);
}

}  // namespace

// Signals lie 16 apart per command, and remainder 8 marks the plain command. An offset of 56 gives
// 56 % 16 = 8 and command 3; an offset of 57 leaves 9 and gives -1. Types below the first command
// signal are turned away before the subtraction.
int DiffEqCommandOf(uint16_t type) {
  if (type < AppCommandSignal(0)) return -1;
  const int rest = type - kUiMsgSignalBase;
  return rest % 16 == 8 ? rest / 16 : -1;
}

// ---- construction -------------------------------------------------------------

DiffEqGraphWindow::DiffEqGraphWindow(const UiRect& rect, AppFrame* frame, DiffEqDocument* document, bool standalone)
    : AppWindow(rect, nullptr, document, frame) {
  // With named false, a document passed in is shown as it is, while a null one makes Construct
  // create a document and read its variable.
  Construct(document, standalone, false);
}

DiffEqGraphWindow::DiffEqGraphWindow(const UiRect& rect, AppFrame* frame, const char* variable, const char* folder,
                                     bool standalone)
    : AppWindow(rect, nullptr, nullptr, frame) {
  auto* document = new DiffEqDocument;
  // Both names must be non-empty; if either is missing, the pair falls back to the default
  // variable and folder together.
  const bool named = variable && *variable && folder && *folder;
  document->SetVariableName(named ? variable : kSaveName);
  document->SetFolder(named ? folder : kSaveFolder);
  // The base call merely hands the document to the window. Its graph object is bound later by
  // Construct, once there is a canvas to bind it to.
  AppWindow::SetModel(document);
  Construct(document, standalone, true);
}

void DiffEqGraphWindow::Construct(DiffEqDocument* given, bool standalone, bool named) {
  type = kNumber;
  // A graph or editor window that is already open saves first, so that LoadFromVariable below
  // finds its latest content when both use the same variable.
  DiffEqSaveOpenDocument(Frame());
  canvas_ = new DiffEqCanvas(clientRect);
  Add(canvas_, false);
  DiffEqDocument* document = given ? given : new DiffEqDocument;
  document->SetStandalone(standalone);
  // This also renames a document given by the caller when the window is standalone, so its later
  // saves go to the default variable.
  if (standalone && !named) {
    document->SetVariableName(kSaveName);
    document->SetFolder(kSaveFolder);
  }
  SetDocument(document);
  // A document given by the caller is shown as it is; a new one reads what its variable holds.
  if (given && !named) return;
  int32_t error = 0;
  // A loaded document replaces the one just bound. Without one, a nonzero error is posted as a
  // notice; with error 0 the new document simply stays.
  if (DiffEqDocument* loaded = document->LoadFromVariable(&error)) {
    SetDocument(loaded);
  } else if (error != 0) {
    PostNotice3888(static_cast<uint16_t>(error));
  }
}

DiffEqGraphWindow::~DiffEqGraphWindow() {
  DiffEqGraphObject* graph = Graph();
  if (graph) graph->Invalidate(false);
  // Saving must come before the view is detached, because the graph object's Save takes its scales
  // and origin from the attached view. It is skipped when the close message has already saved
  // successfully.
  if (!savedAtClose_) SaveDocument();
  if (graph) graph->SetView(nullptr);
  if (canvas_) canvas_->Bind(nullptr);
  savedAtClose_ = 1;
}

DiffEqDocument* DiffEqGraphWindow::Document() const { return dynamic_cast<DiffEqDocument*>(Model()); }

DiffEqGraphObject* DiffEqGraphWindow::Graph() const {
  DiffEqDocument* document = Document();
  return document ? document->GraphObject() : nullptr;
}

// Models of another type are ignored; a document takes the route through SetDocument so that the
// canvas is rebound with it.
void DiffEqGraphWindow::SetModel(DepNode* model) {
  if (auto* document = dynamic_cast<DiffEqDocument*>(model)) SetDocument(document);
}

void DiffEqGraphWindow::SetDocument(DiffEqDocument* document) {
  if (!document) return;
  // The canvas lets go of the old graph object before its document may go.
  if (canvas_) canvas_->Bind(nullptr);
  AppWindow::SetModel(document);
  BindGraphObject(document->GraphObject());
}

// The view must be attached and the axes mode applied before the ranges are fitted, and
// ApplyToCanvas comes after the fitting so that the view receives the final ranges.
void DiffEqGraphWindow::BindGraphObject(DiffEqGraphObject* graph) {
  if (!graph || !canvas_) return;
  GeoViewTransform* view = canvas_->Transform();
  graph->SetView(view);
  canvas_->Bind(graph);
  canvas_->SaveStartView();
  canvas_->SetAxesMode(graph->AxesMode());
  canvas_->ApplyAxesMode();
  const DecimalNumber sx = graph->CachedScaleX(), sy = graph->CachedScaleY();
  if (Usable(sx) && Usable(sy)) {
    // The stored scales kept over this canvas's size, from the view's upper left corner.
    const GeoRange x = graph->XRange(), y = graph->YRange();
    // A width of n pixels spans n - 1 steps. With width 301 and scale 15 the range is 300 / 15 =
    // 20 units, so x.min = -10 gives -10 to 10. Vertically y.max stays and y.min moves, which lets
    // a canvas of another size show more or less of the plane at the same scale.
    const DecimalNumber w = DecDivideSafe(DecimalNumber(canvas_->clientRect.Width() - 1), sx);
    const DecimalNumber h = DecDivideSafe(DecimalNumber(canvas_->clientRect.Height() - 1), sy);
    graph->SetXRange(x.min, x.min + w);
    graph->SetYRange(y.max - h, y.max);
  }
  graph->ApplyToCanvas(*view);
  // The scales are read back from the view after the ranges are applied, so the cache matches what
  // is shown.
  graph->SetCachedView(view->ScaleX(), view->ScaleY(), view->Origin());
  canvas_->RequestRedraw();
}

// ---- the bars -------------------------------------------------------------------

ToolBar* DiffEqGraphWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  firstSelector_ = new UiIconSelector(ViewChoices(), kUiCtlEnabled);
  bar->AddToolButton(firstSelector_, false);
  // Edit opens the editor on its last page (210): it shows the editor's own picture.
  bar->AddToolButton(new UiIcon(ToolButtonRect(), UiToolIcon(kEditorNumber), kEditorLast, kUiCtlEnabled, 12, true),
                     false);
  bar->AddToolButton(EditorTableToolButton(kViewWindow), false);
  modifyButton_ = new UiIcon(ToolButtonRect(), ToolPicture(kModify), kModify, kUiCtlEnabled, 12, true);
  bar->AddToolButton(modifyButton_, false);
  secondSelector_ = new UiIconSelector(CursorChoices(), kUiCtlEnabled);
  bar->AddToolButton(secondSelector_, false);
  bar->AddToolButton(new UiIconButton(ToolButtonRect(), ToolPicture(kAxes), kAxes), false);
  return bar;
}

const UiMenuLongItem* DiffEqGraphWindow::MenuItems() const { return kMenuBar; }

// The base class must build the bars first, since UpdateToolState needs the buttons and menu items
// to exist.
void DiffEqGraphWindow::BuildBars() {
  AppWindow::BuildBars();
  UpdateToolState();
}

// ---- documents ------------------------------------------------------------------

int32_t DiffEqGraphWindow::SaveDocument() {
  if (savedAtClose_) return 0;
  DiffEqDocument* document = Document();
  return document ? document->SaveToVariable() : 0;
}

// Nothing is read from the variable here. The new document takes over the name, folder and
// standalone flag, copied before SetDocument because the old document may be gone afterwards.
void DiffEqGraphWindow::ReloadDocument() {
  DiffEqDocument* old = Document();
  if (!old) return;
  auto* document = new DiffEqDocument;
  document->SetVariableName(old->VariableName().Text());
  document->SetFolder(old->Folder().Text());
  document->SetStandalone(old->Standalone());
  SetDocument(document);
}

void DiffEqGraphWindow::OpenViewWindow() {
  // The new view shows at once: the notice the dialog posts is a broadcast that the window
  // in front when it closes (the editor that opened it) does not always pass on.
  if (DiffEqDocument* document = Document(); document && DiffEqRunViewWindow(document, &viewWindowPage_))
    RefreshFromGraph();
}

// The graph window is asked first and the editor only when there is none, so one document is saved
// at most. The result of the save is not passed on.
void DiffEqSaveOpenDocument(AppFrame* frame) {
  if (!frame) return;
  AppWindow* window = frame->FindWindowByNumber(DiffEqGraphWindow::kNumber);
  if (!window) window = frame->FindWindowByNumber(DiffEqGraphWindow::kEditorNumber);
  if (!window) return;
  auto* model = dynamic_cast<DiffEqPageModel*>(window->Model());
  if (auto* document = model ? dynamic_cast<DiffEqDocument*>(model->Document()) : nullptr) document->SaveToVariable();
}

// ---- refreshes and the tool state ------------------------------------------------

bool DiffEqGraphWindow::Visible() const { return (status & kUiVisible) != 0; }

UiObject* DiffEqGraphWindow::CreateStatusLine() { return new AppStatusBar(0); }

void DiffEqGraphWindow::SetupStatusLine(UiObject* statusLine) {
  if (!AppStatusBar::RefreshIfBar(statusLine)) AppWindow::SetupStatusLine(statusLine);
}

// BeginDraw and EndDraw enclose the canvas and the editor, so both are painted within one drawing
// pass. The tool state follows outside it, as it may change menu checks and buttons.
void DiffEqGraphWindow::Refresh() {
  UiScreen* screen = UiGetScreen();
  if (screen) screen->BeginDraw(this);
  if (screen && Visible()) screen->Invalidate(clientRect);
  if (canvas_) canvas_->Redraw();
  if (EditorBeside()) RefreshEditor();
  if (screen) screen->EndDraw();
  UpdateToolState();
}

bool DiffEqGraphWindow::EditorBeside() const {
  AppWindow* other = Frame() ? Frame()->OtherPane(this) : nullptr;
  return other && other->type == kEditorNumber;
}

// Opening an editor can lead back here, for instance through a refresh that calls RefreshEditor;
// the flag makes such an inner call return at once.
void DiffEqGraphWindow::OpenEditor(int32_t pageKind, bool focus, int32_t item) {
  if (openingEditor_) return;
  openingEditor_ = 1;
  DiffEqOpenEditor(this, Document(), pageKind, focus, false, item);
  openingEditor_ = 0;
}

void DiffEqGraphWindow::RefreshEditor() {
  if (!EditorBeside() || !Document()) return;
  // The editor is reopened on the page it shows. It is given the focus only when this window is
  // outside the focus chain, so a refresh does not pull the focus away from the graph.
  OpenEditor(Document()->CurrentPage(), (status & kUiFocusChain) == 0, 0);
}

void DiffEqGraphWindow::Reset() {
  ReloadDocument();
  AppFrame* frame = Frame();
  if (frame) {
    if (frame->Active() != this) frame->SetActiveWindow(this);
    if (AppWindow* other = frame->OtherPane(this)) frame->CloseWindow(other);
    // Pending messages are worked off between closing the old pane and opening the editor, so that
    // a close still in the queue is done before the pane is filled again.
    if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
    OpenEditor(0, true, 0);
    frame->SwapPanes();
  }
  RefreshFromGraph();
}

// Attaches the view and the canvas again and drops the cached field and curves, so the following
// Refresh computes them from the current settings instead of painting the old ones.
void DiffEqGraphWindow::RefreshFromGraph() {
  DiffEqGraphObject* graph = Graph();
  if (graph && canvas_) {
    graph->SetView(canvas_->Transform());
    canvas_->Bind(graph);
    graph->Invalidate(true);
  }
  Refresh();
}

void DiffEqGraphWindow::SetCheck(uint16_t command, bool on) {
  // Only a change: a check set posts its signal, which would come back here.
  auto* item = MenuBar() ? dynamic_cast<UiMenuItem*>(MenuBar()->Find(command, true)) : nullptr;
  if (item && item->IsChecked() != on) SetMenuItemChecked(command, on);
}

void DiffEqGraphWindow::UpdateToolState() {
  if (!Visible() || !canvas_) return;
  // The canvas may change its tool in this call, so the kind is read afterwards. With no tool the
  // kind is 0.
  canvas_->FallbackTool(false);
  PenTool* tool = canvas_->CurrentTool();
  const uint16_t kind = tool ? tool->Kind() : 0;
  if (modifyButton_) modifyButton_->SetPressed(kind == DiffEqModifyTool::kKind);
  if (firstSelector_) firstSelector_->SetValue(kind);
  if (secondSelector_) secondSelector_->SetValue(kind);
  DiffEqGraphObject* graph = Graph();
  if (!graph || !Frame() || !MenuBar()) return;
  SetCheck(kUnitVectors, graph->UnitVectors() == 1);
  SetCheck(kArrows, graph->Arrows() == 1 || graph->Arrows() == 2);
}

// The tool comes straight from new and no pointer is kept here; from this call on the canvas holds
// it.
void DiffEqGraphWindow::MakeTool(DiffEqTool* tool) {
  canvas_->SetTool(tool);
  UpdateToolState();
}

// ---- messages ----------------------------------------------------------------------

int16_t DiffEqGraphWindow::Message(UiMessage& m) {
  DiffEqGraphObject* graph = Graph();
  switch (m.type) {
    case kUiMsgClose:
    case kUiMsgQuitRequest:
      closeResult_ = SaveDocument();
      // Only a successful save sets the flag; after a failure the destructor tries once more.
      if (closeResult_ == 0) savedAtClose_ = 1;
      // One destroy request is enough: a second would reach a deleted window.
      if (m.type == kUiMsgClose && closing_) return 0;
      if (m.type == kUiMsgClose) closing_ = 1;
      return AppWindow::Message(m);
    case kUiMsgSaveRequest:
      SaveDocument();
      return AppWindow::Message(m);
    case kUiMsgShow: {
      // The base class handles the message first, because UpdateToolState does nothing while the
      // window is not visible.
      const int16_t result = AppWindow::Message(m);
      UpdateToolState();
      return result;
    }
    case kUiMsgFocusGained: {
      const int16_t result = AppWindow::Message(m);
      // The graph object holds one view at a time, so this window attaches its own again on
      // gaining the focus, in case another view was set meanwhile.
      if (graph && canvas_) graph->SetView(canvas_->Transform());
      UpdateToolState();
      return result;
    }
    case kUiMsgCommand:
      // The window is refreshed only when an invalid condition was really removed, and the key
      // goes on to the base class either way.
      if (m.data == kDeleteKey && graph && graph->InitialList().RemoveInvalid()) Refresh();
      return AppWindow::Message(m);
    case kDropMessage:
    case kPasteButton: {
      MbString text;
      if (canvas_ && GraphTakeDroppedText(this, &text)) canvas_->DropText(text);
      return 0;
    }
    case kDrawLater:
      if (canvas_) canvas_->Draw();
      return 0;
    case kNotice:
      if (m.data == kResetBroadcast) {
        Reset();
        return 0;
      }
      if (m.data == DiffEqCanvas::kViewNotice || m.data == kRedrawBroadcast) {
        // Queued messages are handled first, so that changes still waiting are in the graph object
        // before it is recomputed.
        if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
        RefreshFromGraph();
      }
      return 0;
    default: break;
  }
  // Offset 1 reports the check as set and offset 2 as cleared. UpdateToolState causes the same
  // signals when it sets a check, so comparing with the graph's value avoids a needless redraw.
  if (m.type == AppCommandSignal(kArrows) + 1 || m.type == AppCommandSignal(kArrows) + 2) {
    const bool on = m.type == AppCommandSignal(kArrows) + 1;
    if (graph && (graph->Arrows() != 0) != on) {
      graph->SetArrows(on ? 1 : 0);
      if (canvas_) canvas_->Redraw();
    }
    return 0;
  }
  if (m.type == AppCommandSignal(kUnitVectors) + 1 || m.type == AppCommandSignal(kUnitVectors) + 2) {
    const bool on = m.type == AppCommandSignal(kUnitVectors) + 1;
    if (graph && (graph->UnitVectors() == 1) != on) {
      graph->SetUnitVectors(on ? 1 : 0);
      // The cached segments hold finished screen ends, and a redraw only paints them. They must be
      // freed before the redraw for the new vector form to show.
      graph->FreeField();
      if (canvas_) canvas_->Redraw();
    }
    return 0;
  }
  const int command = DiffEqCommandOf(m.type);
  if (command > 0) {
    const int16_t result = Command(static_cast<uint16_t>(command), m);
    // A result of -1 means that Command did not take the command, and the base class then gets its
    // turn.
    if (result != -1) return result;
  }
  return AppWindow::Message(m);
}

int16_t DiffEqGraphWindow::Command(uint16_t command, UiMessage& m) {
  if (!canvas_) return -1;
  if (command == kSelect) command = ChosenCommand(command, m.data, ViewChoices());
  if (command == kFreeCursor) command = ChosenCommand(command, m.data, CursorChoices());
  DiffEqGraphObject* graph = Graph();
  switch (command) {
    case kZoomIn:
    case kZoomOut:
      canvas_->StopTool();
      canvas_->ZoomBy(command == kZoomIn ? -1 : 1);
      UpdateToolState();
      return 0;
    case kBox:
      // The view is saved before the box tool can change it, so that kPrevious has something to
      // return to; kPan saves it for the same reason.
      canvas_->SavePrevious();
      canvas_->StopTool();
      canvas_->SetDefaultTool();
      UpdateToolState();
      return 0;
    case kFreeCursor: MakeTool(new DiffEqCursorTool(canvas_, nullptr)); return 0;
    case kPan:
      canvas_->StopTool();
      canvas_->SavePrevious();
      MakeTool(new DiffEqPanTool(canvas_));
      return 0;
    case kTrace: MakeTool(new DiffEqTraceTool(canvas_, nullptr)); return 0;
    case kSelect: MakeTool(new DiffEqSelectTool(canvas_)); return 0;
    case kFieldCursor: MakeTool(new DiffEqFieldCursorTool(canvas_, nullptr)); return 0;
    case kModify: MakeTool(new DiffEqModifyTool(canvas_)); return 0;
    case kAxes:
      if (graph) {
        // The mode runs 0, 1, 2 and back to 0. It is stored in the graph object first, which puts
        // it into the saved record, and then passed to the canvas.
        graph->SetAxesMode((graph->AxesMode() + 1) % 3);
        canvas_->SetAxesMode(graph->AxesMode());
        canvas_->ApplyAxesMode();
        canvas_->Redraw();
      }
      return 0;
    case kClearAll:
      if (SysConfirmClearAll() != kSysBoxOk) return 0;
      // After the confirmation the view is reset and the initial conditions are removed; the
      // equations are not touched here.
      canvas_->QuickInitialize();
      if (graph) graph->RemoveAll();
      // The message still carries the data of the clear command. ChosenCommand looks at that data
      // too, and keeps kSelect unless it names an entry of the view table.
      Command(kSelect, m);
      Refresh();
      return 0;
    case kRefresh: Refresh(); return 0;
    case kViewWindow: OpenViewWindow(); return 0;
    case kPrevious: canvas_->RestorePrevious(); return 0;
    case kOriginal: canvas_->RestoreStartView(); return 0;
    case kSquare: canvas_->Square(); return 0;
    case kQuickInitialize: canvas_->QuickInitialize(); return 0;
    case kRedraw:
      // Dropping the cached field and curves makes this a full recomputation. Unlike kRefresh, it
      // leaves the editor and the tool marks alone.
      if (graph) graph->Invalidate(false);
      canvas_->Redraw();
      return 0;
    // This command passes the message's data on as the item to open, where the other editor
    // commands pass 0. Commands 211, 209 and 208 open pages 0, 1 and 2.
    case 207: OpenEditor(Document() ? Document()->CurrentPage() : 0, true, m.data); return 0;
    case 208: OpenEditor(2, true, 0); return 0;
    case 209: OpenEditor(1, true, 0); return 0;
    case kEditorLast: OpenEditor(Document() ? Document()->CurrentPage() : 0, true, 0); return 0;
    case 211: OpenEditor(0, true, 0); return 0;
    case kRefreshEditor: RefreshEditor(); return 0;
    default: return -1;
  }
}

// ---- the maker and the installer ---------------------------------------------------

AppWindow* DiffEqGraphWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  // Four arguments select the constructor that takes a document. The null document makes it create
  // a standalone one under the default name and read what is stored there.
  return new DiffEqGraphWindow(rect, frame, nullptr, true);
}

// Must run before a window of either number is made through its class. The hooks let geometry
// create and edit function figures by way of this application's dialogs.
void DiffEqInstall() {
  AppRegisterWindowClass(DiffEqGraphWindow::kNumber, DiffEqGraphWindowMaker);
  AppRegisterWindowClass(DiffEqGraphWindow::kEditorNumber, DiffEqEditorWindowMaker);
  GeoDiffEqFunctionHooks hooks;
  hooks.functionNew = [](int32_t type, bool show) { return DiffEqFunctionNewFigure(type, show); };
  hooks.functionEdit = [](GeoFigure* figure, bool show) { return DiffEqFunctionEditFigure(figure, show); };
  GeoSetDiffEqFunctionHooks(hooks);
}
