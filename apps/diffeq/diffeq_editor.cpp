// The differential-equation editor: the page windows, their bars, the
// pane's rows, the commands and the opening of the editor beside the graph.
#include "apps/diffeq/diffeq_editor.h"

#include "apps/diffeq/diffeq_canvas.h"
#include "apps/diffeq/diffeq_document.h"
#include "apps/diffeq/diffeq_graph_object.h"
#include "apps/diffeq/diffeq_graph_window.h"
#include "apps/diffeq/diffeq_pages.h"
#include "apps/diffeq/diffeq_sheet.h"
#include "apps/geometry/plots/geo_view_transform.h"
#include "apps/graph/app_open_window.h"
#include "apps/graph/app_status_bar.h"
#include "apps/graph/editor_sheet.h"
#include "apps/main/history_window.h"
#include "apps/main/small_controls.h"
#include "cas/core/expr_handle.h"
#include "math2d/edit/math_edit_control.h"
#include "storage/messages.h"
#include "storage/store_error_messages.h"
#include "storage/sys_services.h"
#include "ui/object_manager.h"
#include "ui/tool_bar.h"
#include "ui/tool_icons.h"
#include "ui/ui_icon_selector.h"
#include "ui/ui_menu.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"

using namespace diffeq_sheet;

namespace {

// Runs the editor for equations, initial conditions and graphs as three window classes over one
// base. The base fills a single pane with rows made by the page model, and edited cells are
// written back to that model by CommitAll or when a cell reports its commit. Messages enter
// through Message, which holds the window while Handle and Command work. Changing the page or a
// row's kind does not alter the window but has DiffEqOpenEditor put a new one over the same
// document, so edits must be committed before that. The document is stored when the window closes.
constexpr char kSaveName[] = "VFSave";
constexpr char kSaveFolder[] = "system";
// The size of the row arrays on the stack; it is passed to the pane with them as the limit.
constexpr int kMaxRows = 64;
constexpr uint16_t kNotice = 3841;
// Derived from the notebook's id, so the constructor must go on setting id to kId or Handle will
// not recognise a change of tab.
constexpr uint16_t kPageSelected = kUiMsgSignalBase + DiffEqEditorNotebook::kId * 16 + 8;
constexpr uint16_t kCommitPending = 7;
constexpr uint16_t kSaveQuietly = 45;
// The frame's question before it closes the active window.
constexpr uint16_t kPassCommand = 1914;
constexpr uint16_t kPassOther = 3154;

constexpr uint16_t kItem = kUiMenuEnabled;

// The menus in screen order: the bar left to right, each menu top to bottom.
const UiMenuLongItem kEditMenu[] = {
    {nullptr, 48, DiffEqEditorBase::kClearAll, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kKindMenu[] = {
    {nullptr, 1704, DiffEqEditorBase::kKindFirst, kItem, nullptr},
    {nullptr, 1705, DiffEqEditorBase::kKindPlane, kItem, nullptr},
    {nullptr, 1706, DiffEqEditorBase::kKindGeneral, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
// Uses the commands of the equation kinds again; DiffEqGraphsEditorWindow::Message turns them into
// curve types before the base class can read them as kinds.
const UiMenuLongItem kTypeMenu[] = {
    {nullptr, 1647, DiffEqEditorBase::kKindFirst, kItem, nullptr},
    {nullptr, 1649, DiffEqEditorBase::kKindGeneral, kItem, nullptr},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kEquationsMenuBar[] = {
    {nullptr, 41, 0, kItem, kEditMenu},
    {nullptr, 719, 0, kItem, kKindMenu},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kIcMenuBar[] = {
    {nullptr, 41, 0, kItem, kEditMenu},
    {nullptr, -1, 0, 0, nullptr},
};
const UiMenuLongItem kGraphsMenuBar[] = {
    {nullptr, 41, 0, kItem, kEditMenu},
    {nullptr, 719, 0, kItem, kTypeMenu},
    {nullptr, -1, 0, 0, nullptr},
};

// The table is static, so the pointer stays good after the call. The entry without an icon ends it
// and names the command; the numbers beside the icons are the kinds KindCommand takes.
const UiIconChoice* KindChoices() {
  static const UiIconChoice table[] = {{UiChoiceIcon(UiChooser::kDiffEqKind, 1), 1},
                                       {UiChoiceIcon(UiChooser::kDiffEqKind, 2), 2},
                                       {UiChoiceIcon(UiChooser::kDiffEqKind, 0), 0},
                                       {nullptr, DiffEqEditorBase::kKindValue}};
  return table;
}
// Ends with the same command as the kind table, so a chosen curve type also reaches the model
// through KindCommand.
const UiIconChoice* TypeChoices() {
  static const UiIconChoice table[] = {{UiChoiceIcon(UiChooser::kDiffEqCurve, kFunctionCurveY), kFunctionCurveY},
                                       {UiChoiceIcon(UiChooser::kDiffEqCurve, kFunctionCurveParametric),
                                        kFunctionCurveParametric},
                                       {nullptr, DiffEqEditorBase::kKindValue}};
  return table;
}
const UiIconChoice* StyleChoices() {
  static const UiIconChoice table[] = {{UiChoiceIcon(UiChooser::kDiffEqStyle, 1), 1},
                                       {UiChoiceIcon(UiChooser::kDiffEqStyle, 2), 2},
                                       {nullptr, DiffEqEditorBase::kStyleValue}};
  return table;
}

// A button showing its command's picture, as the same command looks on the other bars.
UiObject* Button(uint16_t command) { return new UiIconButton(ToolButtonRect(), UiToolIcon(command), command); }

// The cell's text as an expression: evaluated, or parsed when evaluation
// gives an error (evaluate false: parsed at once).
ExprHandle CellExpression(const MbString& text, bool evaluate) {
  // Text that cannot be evaluated is still worth keeping, so an error here falls through to the
  // plain parse below.
  if (evaluate) {
    ExprHandle evaluated(text, 1);
    if (evaluated.IsValid()) return evaluated;
  }
  return ExprHandle(text, 0);
}

// Begins with the object itself and climbs its parents, so a message sent by a control inside a
// cell finds the cell. Without one, or for null, the result is null.
DiffEqSheetCell* CellOf(UiObject* object) {
  for (UiObject* o = object; o; o = o->parent)
    if (auto* cell = dynamic_cast<DiffEqSheetCell*>(o)) return cell;
  return nullptr;
}

}  // namespace

// ---- the notebook ---------------------------------------------------------------------

DiffEqEditorNotebook::DiffEqEditorNotebook(const UiRect& rect, int pages) : UiNotebook(rect, kTextLabels, pages, 8) {
  id = kId;
}

void DiffEqEditorNotebook::Fit(const UiRect& rect) { TabBookResize(this, rect); }

void DiffEqEditorNotebook::Shift(int dx, int dy) { TabBookMoveBy(this, dx, dy); }

// ---- DiffEqEditorBase -----------------------------------------------------------------

DiffEqEditorBase::DiffEqEditorBase(const UiRect& rect, AppFrame* frame, DiffEqPageModel* model, bool fixedRows)
    : AppWindow(rect, nullptr, model, frame), fixedRows_(fixedRows ? 1 : 0) {
  // DiffEqOpenEditor recognises an editor in the other pane by this number.
  type = kNumber;
}

DiffEqEditorBase::~DiffEqEditorBase() {
  // Covers a window that goes without a close message. Passing false keeps a message box from
  // opening during destruction.
  if (!saved_) SaveDocument(false);
  saved_ = 1;
}

DiffEqPageModel* DiffEqEditorBase::PageModel() const { return dynamic_cast<DiffEqPageModel*>(Model()); }

DiffEqDocument* DiffEqEditorBase::Document() const {
  DiffEqPageModel* model = PageModel();
  return model ? dynamic_cast<DiffEqDocument*>(model->Document()) : nullptr;
}

void DiffEqEditorBase::SaveDocument(bool close) {
  // Text still being edited is moved into the document first; otherwise the stored variable would
  // lack it.
  CommitAll();
  DiffEqDocument* document = Document();
  // Having no document counts as success, because there is nothing to store.
  const int32_t code = document ? document->SaveToVariable() : 0;
  if (code == 0) {
    saved_ = 1;
    return;
  }
  // A full memory must not lose the user's equations silently: the box once.
  if (close && !saveErrorShown_) {
    saveErrorShown_ = 1;
    SysMessageBox box;
    box.title = MsgGetText(340);
    box.text = StoreErrorText(code);
    SysShowMessageBox(box);
  }
  // After a failed save on closing, saved_ stays 0, so the next close message or the destructor
  // tries again. Otherwise the save counts as done whatever the code was.
  if (!close) saved_ = 1;
}

// Called from the constructors of the page windows once the model is set, because FillPane asks
// the model for its rows. The selectors are null at this point, so the first rows take their kinds
// from the model.
void DiffEqEditorBase::BuildPages() {
  saved_ = 0;
  kindSelector_ = styleSelector_ = nullptr;
  rowCount_ = 0;
  type = kNumber;
  UiRect area = clientRect;
  area.top = static_cast<int16_t>(area.top - 1);
  notebook_ = new DiffEqEditorNotebook(area, 3);
  // The notebook itself does not take the focus; FillPane names the first row as the focus target.
  notebook_->status &= static_cast<uint16_t>(~kUiCanFocus);
  notebook_->SetPageText(0, MsgGetText(1700));
  notebook_->SetPageText(1, MsgGetText(1701));
  notebook_->SetPageText(2, MsgGetText(1702));
  if (DiffEqPageModel* model = PageModel()) notebook_->SelectPage(model->CurrentPage());
  // The pane takes its rectangle from the notebook's page area, so the layout comes first.
  notebook_->Layout();
  pane_ = new DiffEqSheetPane(notebook_->PageArea(), 1);
  FillPane();
  // The three tabs share one pane, because choosing another tab opens a new window instead of
  // showing a second pane.
  for (int page = 0; page < 3; ++page) notebook_->SetPageClient(page, pane_);
  Add(notebook_, false);
}

void DiffEqEditorBase::FillPane() {
  DiffEqPageModel* model = PageModel();
  if (!model || !pane_) return;
  const int32_t n = model->RowCount();
  // A spare row is offered when the model can take one; a window with fixed rows gets it just when
  // it has no rows yet. With n = 3 and a spare row, last is 4 and the loop makes rows 0 to 4.
  const bool extra = model->CanAddRow() && (!fixedRows_ || n == 0);
  const int32_t last = extra ? n + 1 : n;
  UiRect r = pane_->clientRect;
  r.right = static_cast<int16_t>(r.right - 2);
  UiObject* first = nullptr;
  for (int32_t i = 0; i <= last; ++i) {
    const bool isExtra = extra && i == last;
    // No spare row follows an empty one, which can itself take the new entry.
    if (isExtra && i > 0 && model->IsRowEmpty(i - 1)) break;
    if (isExtra && kindSelector_ && kindSelector_->Value() > 0) model->SetRowKind(i, kindSelector_->Value());
    auto* row = static_cast<DiffEqSheetRow*>(model->CreateRow(r, i));
    if (!row) continue;
    row->SetNumber(i);
    // Row 0 is not counted, so rowCount_ is also the number of the last numbered row and AddRow
    // can continue from it.
    if (i > 0) ++rowCount_;
    pane_->Add(row, false);
    row->Remeasure();
    if (!first) first = row;
    // Remeasure has settled the row's real height by now, so the next one starts at its bottom
    // edge. The 20 is a starting height.
    r.top = row->realRect.bottom;
    r.bottom = static_cast<int16_t>(r.top + 20);
  }
  pane_->UpdateScrollBars();
  if (first) SetFocusTarget(first);
}

// Writes the cells marked as edited into the model. It runs before the steps that rebuild rows,
// replace the window or save, because text not yet in the model would be lost there.
void DiffEqEditorBase::CommitAll() {
  DiffEqPageModel* model = PageModel();
  if (!model || !pane_) return;
  DiffEqSheetRow* rows[kMaxRows];
  const int32_t n = pane_->Rows(rows, kMaxRows);
  for (int32_t i = 0; i < n; ++i) {
    for (int32_t c = 0; c < rows[i]->CellCount(); ++c) {
      DiffEqSheetCell* cell = rows[i]->Cell(c);
      if (!cell || !(cell->flags & DiffEqSheetCell::kEdited)) continue;
      // Cleared before storing, so a later call does not store the same text again.
      cell->flags &= static_cast<uint8_t>(~DiffEqSheetCell::kEdited);
      const MbString text = cell->Text();
      const int32_t number = rows[i]->ModelNumber();
      // Emptied cells are cleared in the model; an empty text is not passed on as an expression.
      if (text.ByteLength() > 0)
        model->SetCell(CellExpression(text, true), number, c, false);
      else
        model->ClearCell(number, c);
    }
  }
}

DiffEqSheetRow* DiffEqEditorBase::FocusedRow() const {
  ObjectManager* m = UiGetObjectManager();
  // Climbs from the control with the input focus to a row lying directly in this pane. Focus in
  // another window therefore gives null, and the callers must allow for that.
  for (UiObject* o = m ? m->GetInputTarget() : nullptr; o; o = o->parent)
    if (auto* row = dynamic_cast<DiffEqSheetRow*>(o); row && row->parent == pane_) return row;
  return nullptr;
}

DiffEqSheetRow* DiffEqEditorBase::LastRow() const {
  if (!pane_) return nullptr;
  DiffEqSheetRow* rows[kMaxRows];
  const int32_t n = pane_->Rows(rows, kMaxRows);
  DiffEqSheetRow* last = nullptr;
  // The last row is the one with the lowest bottom edge, whatever order the pane lists them in.
  for (int32_t i = 0; i < n; ++i)
    if (!last || rows[i]->realRect.bottom >= last->realRect.bottom) last = rows[i];
  return last;
}

// Searches by the model's row number, which is asked for separately from the number a row is given
// with SetNumber.
DiffEqSheetRow* DiffEqEditorBase::RowNumbered(int32_t row) const {
  if (!pane_) return nullptr;
  DiffEqSheetRow* rows[kMaxRows];
  const int32_t n = pane_->Rows(rows, kMaxRows);
  for (int32_t i = 0; i < n; ++i)
    if (rows[i]->ModelNumber() == row) return rows[i];
  return nullptr;
}

void DiffEqEditorBase::FocusRow(int32_t row) {
  if (!(status & kUiVisible)) return;
  // A row without cells takes the focus itself.
  if (DiffEqSheetRow* r = RowNumbered(row)) SheetFocus(r->FirstCell() ? static_cast<UiObject*>(r->FirstCell()) : r);
}

void DiffEqEditorBase::SetSelectors(UiIconSelector* kind, UiIconSelector* style, const UiIconChoice* table) {
  kindSelector_ = kind;
  styleSelector_ = style;
  selectorTable_ = table;
}

void DiffEqEditorBase::UpdateSelectors() {
  DiffEqPageModel* model = PageModel();
  if (!model) return;
  DiffEqSheetRow* row = FocusedRow();
  // With no row in focus the selectors show the values of row 1.
  const int32_t n = row ? row->Number() : 1;
  if (kindSelector_) kindSelector_->SetValue(model->RowKind(n));
  if (styleSelector_) styleSelector_->SetValue(model->RowStyle(n));
}

void DiffEqEditorBase::RebuildRow(DiffEqSheetRow* row) {
  DiffEqPageModel* model = PageModel();
  if (!row || !model || !pane_) return;
  const int32_t number = row->Number();
  const UiRect r = row->realRect;
  // The new row is made before the old one is removed, so if the model makes none the old row
  // stays. Number and rectangle are copied because row is gone after Destroy.
  auto* made = static_cast<DiffEqSheetRow*>(model->CreateRow(r, number));
  if (!made) return;
  made->SetNumber(number);
  pane_->Remove(row, false);
  pane_->Destroy(row);
  pane_->Add(made, false);
  made->Remeasure();
  // Tells the pane about the new row's size, which may differ from the old one's.
  UiMessage m;
  m.type = kResized;
  m.source = made;
  m.target = pane_;
  pane_->Message(m);
}

void DiffEqEditorBase::KindCommand(int32_t value) {
  DiffEqLetPendingRun();
  // The typed text must reach the model before RebuildRow throws the row's cells away.
  CommitAll();
  DiffEqPageModel* model = PageModel();
  if (!model) return;
  DiffEqSheetRow* row = FocusedRow();
  // Row 0 stands for no focused row: the kind is still set, but there is no row to rebuild, and
  // the message below focuses none.
  const int32_t n = row ? row->Number() : 0;
  if (model->SetRowKind(n, value) && row) RebuildRow(row);
  PostRedraw();
  // Opens the current page again with row n in focus. The message is queued and not handled here,
  // because it replaces this window and should run after the present call has returned.
  UiMessage m;
  m.type = AppCommandSignal(kFocusRowCommand);
  m.data = static_cast<uint16_t>(n);
  m.target = this;
  if (MessageQueue* q = UiGetMessageQueue()) q->Push(m);
}

void DiffEqEditorBase::AddRow(bool keepFocus) {
  DiffEqPageModel* model = PageModel();
  if (fixedRows_ || !model || !pane_) return;
  ObjectManager* m = UiGetObjectManager();
  // Adding a row can move the focus, so the control that had it is remembered and given it back
  // afterwards.
  UiObject* focus = keepFocus && m ? m->GetInputTarget() : nullptr;
  UiRect r = pane_->clientRect;
  r.right = static_cast<int16_t>(r.right - 2);
  // The new row goes directly under the lowest one. In an empty pane it keeps the pane's own top.
  if (DiffEqSheetRow* last = LastRow()) {
    r.top = last->realRect.bottom;
    r.bottom = static_cast<int16_t>(r.top + 20);
  }
  // Rows 1 to 3 give rowCount_ 3, so the new one is number 4.
  const int32_t number = rowCount_ + 1;
  if (kindSelector_ && kindSelector_->Value() > 0) model->SetRowKind(number, kindSelector_->Value());
  auto* row = static_cast<DiffEqSheetRow*>(model->CreateRow(r, number));
  if (row) {
    row->SetNumber(number);
    ++rowCount_;
    pane_->Add(row, false);
    row->Remeasure();
    if (focus) UiSetFocus(focus);
  }
  // Laying out the window in its own rectangle fits the notebook and its pane again after the row
  // was added.
  Resize(realRect);
  pane_->UpdateScrollBars();
  PostRedraw();
}

void DiffEqEditorBase::DeleteRow() {
  DiffEqPageModel* model = PageModel();
  DiffEqSheetRow* row = FocusedRow();
  if (!model || !row || !pane_) return;
  const int32_t n = row->ModelNumber();
  // A row is removed when rows are not fixed, it is not row 0 and another numbered row remains. In
  // the other cases it stays and is just emptied.
  if (!fixedRows_ && rowCount_ > 1 && n > 0) {
    // Looked up while the row is still in the pane: the one below is preferred, then the one
    // above.
    UiObject* neighbour = SheetFocusBelow(pane_, row);
    if (!neighbour) neighbour = SheetFocusAbove(pane_, row);
    // A cell index of -1 addresses the whole row. The window drops the row after the model has
    // agreed to the removal.
    if (model->ClearCell(n, -1)) {
      --rowCount_;
      DiffEqSheetRow* rows[kMaxRows];
      const int32_t count = pane_->Rows(rows, kMaxRows);
      // The rows below move up to where the removed one began: rows share their border
      // lines, so that is less than its height.
      int dy = 0;
      // If the removed row begins at 40 and the next at 59, dy is -19. It stays 0 when no row lies
      // below, and then nothing has to move.
      for (int32_t i = 0; i < count && dy == 0; ++i)
        if (rows[i] != row && rows[i]->realRect.top > row->realRect.top) dy = row->realRect.top - rows[i]->realRect.top;
      const int32_t top = row->realRect.top;
      pane_->Remove(row, false);
      pane_->Destroy(row);
      for (int32_t i = 0; i < count; ++i) {
        // The removed row is compared by address first, so its freed memory is not read. After
        // deleting row 2, rows 3 and 4 become 2 and 3.
        if (rows[i] == row || rows[i]->Number() <= n) continue;
        rows[i]->SetNumber(rows[i]->Number() - 1);
        rows[i]->RefreshLabels();
      }
      pane_->ShiftRowsBelow(top, dy);
      pane_->UpdateScrollBars();
      PostRedraw();
      if (neighbour) SheetFocusInto(neighbour, kKeyDown);
    }
    return;
  }
  // The row keeps its place, so both the model and the cells on screen have to be emptied.
  model->ClearCell(n, -1);
  row->ClearCells();
}

void DiffEqEditorBase::ClearAll() {
  DiffEqPageModel* model = PageModel();
  if (!model || !pane_) return;
  DiffEqSheetRow* rows[kMaxRows];
  const int32_t n = pane_->Rows(rows, kMaxRows);
  // From the last row: removing a row moves the ones after it up.
  for (int32_t i = n - 1; i >= 0; --i) {
    model->ClearCell(rows[i]->ModelNumber(), -1);
    pane_->Remove(rows[i], false);
    pane_->Destroy(rows[i]);
  }
  // FillPane counts upward from the present value, so the count must start again at 0 before the
  // starting rows are made.
  rowCount_ = 0;
  FillPane();
  DiffEqSheetRow* first = nullptr;
  pane_->Rows(&first, 1);
  if (first && (first->status & kUiVisible)) SheetFocus(first->FirstCell() ? first->FirstCell() : nullptr);
  pane_->UpdateScrollBars();
  PostRedraw();
}

void DiffEqEditorBase::StoreCommitted(DiffEqSheetCell* cell, bool evaluated) {
  DiffEqPageModel* model = PageModel();
  auto* row = cell ? dynamic_cast<DiffEqSheetRow*>(cell->parent) : nullptr;
  if (!model || !row) return;
  // Found before the model is changed and before AddRow can put another row below.
  DiffEqSheetRow* last = LastRow();
  const MbString text = cell->Text();
  const int32_t number = row->ModelNumber();
  const bool answer = model->SetCell(CellExpression(text, evaluated), number, row->IndexOfCell(cell), true);
  // Typing in the last row opens the next one, provided the text was to be evaluated, the model
  // accepted it, it is not empty and there is room for more.
  if (evaluated && answer && model->CanAddRow() && row == last && text.ByteLength() > 0) AddRow(true);
}

void DiffEqEditorBase::OpenMain() {
  AppFrame* frame = Frame();
  AppWindow* other = frame ? frame->OtherPane(this) : nullptr;
  if (frame && !frame->IsWindowOpen(kMain) && other && other->type == kGraphWindow) {
    auto* history = new HistoryWindow(other->realRect, frame);
    // The history window takes the graph's place and holds the graph as its owner; OpenGraph
    // fetches it back from there.
    history->SetOwner(other);
    frame->ReplaceWindow(other, history, true, true);
    return;
  }
  AppOpenWindow(kMain, 0, 1);
}

void DiffEqEditorBase::OpenGraph(UiMessage& message, bool post) {
  // Pending work and edited cells go in first, so the graph window receives a document that
  // matches the screen.
  DiffEqLetPendingRun();
  CommitAll();
  AppFrame* frame = Frame();
  DiffEqDocument* document = Document();
  if (!frame || !document) return;
  AppWindow* other = frame->OtherPane(this);
  AppWindow* graph = nullptr;
  // Looks for an existing graph window in the other pane, then behind the history window, then as
  // the frame's base window. A new one is made when none of these is found.
  if (other && other->type == kGraphWindow) {
    graph = other;
  } else if (other && other->type == kMain && other->Owner() && other->Owner()->type == kGraphWindow) {
    // Main's history window lets the graph window it holds go.
    graph = other->Owner();
    // Holds the graph while it has no owner and is not yet in the frame; without this, clearing
    // the owner could drop its last use.
    graph->UseCount()++;
    other->SetOwner(nullptr);
    frame->ReplaceWindow(other, graph, false, false);
    graph->UseCount()--;
  } else if (AppWindow* base = frame->BaseWindow(); base && base != other && base != this && base->type == kGraphWindow) {
    graph = base;
  }
  bool made = false;
  if (!graph) {
    graph = new DiffEqGraphWindow(frame->OtherPaneRect(this), frame, document, document->Standalone());
    frame->SetPaneWindow(this, graph, false);
    made = true;
  }
  UiMessage m = message;
  // A copy is readdressed, so the message the caller passed in stays as it was.
  m.target = graph;
  m.source = this;
  if (post) {
    const bool graphCommand = m.type == AppCommandSignal(kGraph);
    // A window made just now is not sent the graph command as well.
    if (made && graphCommand) return;
    frame->SetActiveWindow(graph);
    if (MessageQueue* q = UiGetMessageQueue()) q->Push(m);
  } else {
    graph->Message(m);
  }
}

void DiffEqEditorBase::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  // There is no notebook until BuildPages has run.
  if (!notebook_) return;
  UiRect area = clientRect;
  area.top = static_cast<int16_t>(area.top - 1);
  notebook_->Fit(area);
}

UiObject* DiffEqEditorBase::CreateStatusLine() { return new AppStatusBar(0); }

void DiffEqEditorBase::BuildBars() {
  AppWindow::BuildBars();
  // The selectors are handed over in CreateToolBar, so their values can be set once the bars are
  // built.
  UpdateSelectors();
}

int16_t DiffEqEditorBase::Message(UiMessage& m) {
  // A page switch, or the graph window beside answering a message handed to it at once, may
  // take this window out of the frame while it is handling: it then goes once it has returned.
  const uint16_t before = UseCount();
  ++UseCount();
  const int16_t result = Handle(m);
  ShowChangesBeside();
  // If the frame held the window once, the count goes from 1 to 2; being taken out leaves 1, and
  // this step reaches 0, so the window is destroyed here. A count that was 0 at the start means
  // nobody held it, and returning to 0 is then no removal. Nothing may touch the members after
  // this line.
  if (--UseCount() == 0 && before > 0) Destroy(this);
  return result;
}

// Whatever a page stored into the graph object (an equation entered or cleared, a row
// checked, a start value, a kind, a graph) shows on the graph beside at once: its canvas keeps
// the old picture until it is drawn again, and while the content is marked changed a whole
// redraw leaves the start points out.
void DiffEqEditorBase::ShowChangesBeside() {
  DiffEqDocument* document = Document();
  DiffEqGraphObject* graph = document ? document->GraphObject() : nullptr;
  if (!graph || !graph->RedrawPending()) return;
  // A canvas that is not visible is left alone.
  if (GeoViewTransform* view = graph->View())
    if (auto* canvas = dynamic_cast<DiffEqCanvas*>(view->Target()); canvas && (canvas->status & kUiVisible))
      canvas->RedrawLater();
}

int16_t DiffEqEditorBase::Handle(UiMessage& m) {
  DiffEqPageModel* model = PageModel();
  switch (m.type) {
    case kUiMsgClose:
    case kUiMsgQuitRequest:
    case kUiMsgAskLeave:
      // Saved before the base class sees the message, since its handling may take the window away.
      if (!saved_) SaveDocument(true);
      return AppWindow::Message(m);
    case kSaveQuietly:
      // Leaves saved_ at 0, so the closing message still stores the document with the chance to
      // report an error.
      if (!saved_) {
        CommitAll();
        if (DiffEqDocument* document = Document()) document->SaveToVariable();
      }
      return AppWindow::Message(m);
    case kCommitPending:
      DiffEqLetPendingRun();
      CommitAll();
      return AppWindow::Message(m);
    case kUiMsgShow: {
      const int16_t used = AppWindow::Message(m);
      UpdateSelectors();
      AppStatusBar::RefreshIfBar(StatusLine());
      return used;
    }
    case kNotice:
      if (m.data == 1907 || m.data == 1911) AppStatusBar::RefreshIfBar(StatusLine());
      return 0;
    case kSetCheck:
    case kClearCheck:
      if (DiffEqSheetRow* row = FocusedRow(); row && model) model->SetRowChecked(m.type == kSetCheck, row->Number());
      UpdateSelectors();
      return 0;
    case kRowFocused: UpdateSelectors(); return 0;
    // The message's data tells whether the text is to be evaluated or just parsed.
    case kCommitted: StoreCommitted(CellOf(m.source), m.data != 0); return 0;
    case kCommittedEmpty:
      if (DiffEqSheetCell* cell = CellOf(m.source); cell && model) {
        auto* row = dynamic_cast<DiffEqSheetRow*>(cell->parent);
        if (row) model->ClearCell(row->ModelNumber(), row->IndexOfCell(cell));
        cell->Clear();
      }
      return 0;
    case kPageSelected: {
      DiffEqDocument* document = Document();
      const int page = notebook_ ? notebook_->SelectedPage() : 0;
      // A selection that matches the document's page, such as one set while the pages are built,
      // opens nothing.
      if (document && page != document->CurrentPage()) {
        document->SetCurrentPage(page);
        UiMessage reopen;
        reopen.type = AppCommandSignal(kSamePage);
        reopen.data = kSamePage;
        reopen.target = this;
        // The page is already set, so the same-page command opens the newly chosen one. Handle is
        // called directly because the running Message call already holds the window.
        Handle(reopen);
      }
      return 0;
    }
    case kCommittedUnchanged:
      if (DiffEqSheetCell* cell = CellOf(m.source); cell && model) {
        auto* row = dynamic_cast<DiffEqSheetRow*>(cell->parent);
        // Leaving the last row with its text unchanged still offers a new row; there is nothing to
        // store.
        if (row && row == LastRow() && model->CanAddRow() && cell->Text().ByteLength() > 0) AddRow(true);
      }
      return 0;
    case kRowChecked:
    case kRowUnchecked: {
      if (!model) return 0;
      DiffEqSheetRow* row = RowNumbered(m.data);
      // When no row has the number sent, the focused row is used instead.
      if (!row) row = FocusedRow();
      if (row) model->SetRowChecked(m.type == kRowChecked ? 1 : 0, row->Number());
      UpdateSelectors();
      return 0;
    }
    default: break;
  }
  const int command = DiffEqCommandOf(m.type);
  if (command > 0) {
    const int16_t result = Command(static_cast<uint16_t>(command), m);
    // Command returns -1 for what it does not know, and such messages go on to the base class.
    if (result != -1) return result;
  }
  return AppWindow::Message(m);
}

int16_t DiffEqEditorBase::Command(uint16_t command, UiMessage& m) {
  DiffEqDocument* document = Document();
  switch (command) {
    case kMain: OpenMain(); return 0;
    case kFocusRowCommand:
    case kGraphsPage:
    case kIcPage:
    case kSamePage:
    case kEquationsPage: {
      // The new window reads its rows from the document, so edits must be there before it is
      // built.
      CommitAll();
      if (!document) return 0;
      const int32_t page = command == kGraphsPage   ? 2
                           : command == kIcPage     ? 1
                           : command == kEquationsPage ? 0
                                                    : document->CurrentPage();
      // Opened in place of this window, which may be out of the frame when the call returns. A row
      // is passed on for the focus command alone; 0 asks for none.
      DiffEqOpenEditor(this, document, page, true, true, command == kFocusRowCommand ? m.data : 0);
      return 0;
    }
    case kDelete: DeleteRow(); return 0;
    case kClearAll: {
      SysMessageBox box;
      box.title = MsgGetText(758);
      box.text = MsgGetText(161);
      box.style = kSysBoxStyleConfirm;
      // Nothing is cleared unless the user confirms.
      if (SysShowMessageBox(box) == kSysBoxOk) ClearAll();
      return 0;
    }
    case kViewWindow: OpenGraph(m, false); return 0;
    case kPassCommand:
    case kPassOther:
      // Not passed back to the window it came from; two panes that forward to each other would
      // otherwise send the question round without end.
      if (AppWindow* other = Frame() ? Frame()->OtherPane(this) : nullptr; other && m.source != other) {
        UiMessage pass = m;
        pass.target = other;
        pass.source = this;
        other->Message(pass);
      }
      return 0;
    case kKindValue: KindCommand(static_cast<int16_t>(m.data)); return 0;
    case kKindFirst: KindCommand(1); return 0;
    case kKindPlane: KindCommand(2); return 0;
    case kKindGeneral: KindCommand(0); return 0;
    case kStyleValue:
      if (DiffEqSheetRow* row = FocusedRow(); row && PageModel()) PageModel()->SetRowStyle(row->Number(), m.data);
      return 0;
    case kGraph: OpenGraph(m, true); return 0;
    default: return -1;
  }
}

// ---- the page windows -----------------------------------------------------------------

DiffEqEditorWindow::DiffEqEditorWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name,
                                       bool standalone)
    : DiffEqEditorBase(rect, frame, nullptr, true) {
  // The document already open is stored before the variable is read below, so its latest edits are
  // part of what is loaded.
  DiffEqSaveOpenDocument(frame);
  auto* document = new DiffEqDocument;
  document->SetStandalone(standalone);
  // Folder and name count together: if either is missing, both fall back to the defaults.
  const bool named = folder && *folder && name && *name;
  document->SetFolder(named ? folder : kSaveFolder);
  document->SetVariableName(named ? name : kSaveName);
  AppWindow::SetModel(document);
  // When loading gives nothing, the empty document set above remains the model.
  if (DiffEqDocument* loaded = document->LoadFromVariable()) AppWindow::SetModel(loaded);
  BuildPages();
}

DiffEqEditorWindow::DiffEqEditorWindow(const UiRect& rect, AppFrame* frame, DiffEqDocument* document, bool fixedRows)
    : DiffEqEditorBase(rect, frame, document, fixedRows) {
  BuildPages();
}

ToolBar* DiffEqEditorWindow::CreateToolBar() {
  // The bar's rectangle comes from the frame, so without a frame there is no bar.
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  auto* kind = new UiIconSelector(KindChoices(), kUiCtlEnabled);
  bar->AddToolButton(Button(kGraph), false);
  bar->AddToolButton(kind, false);
  bar->AddToolButton(Button(kViewWindow), false);
  bar->AddToolButton(Button(kMain), false);
  bar->AddToolButton(Button(kDelete), false);
  // The base class keeps the selector so that it can show the focused row's kind and give that
  // kind to new rows.
  SetSelectors(kind, nullptr, KindChoices());
  return bar;
}

const UiMenuLongItem* DiffEqEditorWindow::MenuItems() const { return kEquationsMenuBar; }

// Rows are not fixed on this page, so entering a value in the last row can add another.
DiffEqIcEditorWindow::DiffEqIcEditorWindow(const UiRect& rect, AppFrame* frame, DiffEqIcPage* page)
    : DiffEqEditorBase(rect, frame, page, false) {
  BuildPages();
}

ToolBar* DiffEqIcEditorWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  auto* style = new UiIconSelector(StyleChoices(), kUiCtlEnabled);
  bar->AddToolButton(Button(kGraph), false);
  bar->AddToolButton(style, false);
  bar->AddToolButton(Button(kViewWindow), false);
  bar->AddToolButton(Button(kMain), false);
  bar->AddToolButton(Button(kDelete), false);
  // This page has no kinds, so the kind selector stays null and new rows are made without one.
  SetSelectors(nullptr, style, nullptr);
  return bar;
}

const UiMenuLongItem* DiffEqIcEditorWindow::MenuItems() const { return kIcMenuBar; }

DiffEqGraphsEditorWindow::DiffEqGraphsEditorWindow(const UiRect& rect, AppFrame* frame, DiffEqGraphsPage* page)
    : DiffEqEditorBase(rect, frame, page, false) {
  BuildPages();
}

ToolBar* DiffEqGraphsEditorWindow::CreateToolBar() {
  if (!Frame()) return nullptr;
  auto* bar = new AppToolBar(Frame()->ToolAreaRect());
  auto* kind = new UiIconSelector(TypeChoices(), kUiCtlEnabled);
  auto* style = new UiIconSelector(StyleChoices(), kUiCtlEnabled);
  bar->AddToolButton(Button(kGraph), false);
  bar->AddToolButton(kind, false);
  bar->AddToolButton(Button(kViewWindow), false);
  bar->AddToolButton(Button(kMain), false);
  bar->AddToolButton(style, false);
  bar->AddToolButton(Button(kDelete), false);
  SetSelectors(kind, style, TypeChoices());
  return bar;
}

const UiMenuLongItem* DiffEqGraphsEditorWindow::MenuItems() const { return kGraphsMenuBar; }

int16_t DiffEqGraphsEditorWindow::Message(UiMessage& m) {
  // The base class would read these two commands as equation kinds 1 and 0. KindCommand queues the
  // reopening, so this window is not replaced during the call.
  if (m.type == AppCommandSignal(kKindFirst)) {
    KindCommand(kFunctionCurveY);
    return 0;
  }
  if (m.type == AppCommandSignal(kKindGeneral)) {
    KindCommand(kFunctionCurveParametric);
    return 0;
  }
  return DiffEqEditorBase::Message(m);
}

// ---- opening the editor ---------------------------------------------------------------------

AppWindow* DiffEqOpenEditor(AppWindow* window, DiffEqDocument* document, int32_t pageKind, bool focus, bool inPlace,
                            int32_t item) {
  DiffEqLetPendingRun();
  AppFrame* frame = CurrentAppFrame();
  // Falls back to the window's parent, which may be cast to a frame after its type number has been
  // checked.
  if (!frame && window && window->parent && window->parent->type == 200) frame = static_cast<AppFrame*>(window->parent);
  // Replacing a window takes a frame; without one the editor is just made and returned.
  if (!frame) inPlace = false;
  if (!window || !document) return nullptr;
  AppWindow* other = frame ? frame->OtherPane(window) : nullptr;
  // An editor hidden in the other pane is replaced, not kept beside the new one.
  const bool replaceOther = other && other->type == DiffEqEditorBase::kNumber && !(other->status & kUiVisible);
  UiRect rect;
  if (inPlace)
    rect = window->realRect;
  else if (!(window->status & kUiVisible) && other && (other->status & kUiVisible))
    rect = other->realRect;
  else
    rect = frame ? frame->OtherPaneRect(window) : window->realRect;
  // Checked before the document's page is set, so a bad number changes nothing there.
  if (pageKind < 0 || pageKind > 2) return nullptr;
  document->SetCurrentPage(pageKind);
  DiffEqEditorBase* editor = nullptr;
  // The equations page has a fixed number of rows except for kind 0, the system of order n, whose
  // rows can be added and deleted. A document without a graph object counts as fixed.
  if (pageKind == 0)
    editor = new DiffEqEditorWindow(rect, frame, document, document->GraphObject() == nullptr ||
                                                              document->GraphObject()->Kind() != 0);
  else if (pageKind == 1)
    editor = new DiffEqIcEditorWindow(rect, frame, new DiffEqIcPage(document));
  else
    editor = new DiffEqGraphsEditorWindow(rect, frame, new DiffEqGraphsPage(document));
  if (!frame) return editor;
  if (inPlace) {
    DiffEqLetPendingRun();
    frame->ReplaceWindow(window, editor, focus, focus);
  } else {
    // The screen is brought up to date before the second pane appears beside a visible window.
    if (window->status & kUiVisible) {
      frame->InvalidateScreenRect(frame->clientRect);
      frame->RepaintNow();
    }
    if (replaceOther)
      frame->ReplaceWindow(other, editor, focus, focus);
    else
      frame->SetPaneWindow(window, editor, focus);
  }
  // Row 0 means no particular row; the editor must also be in the focus chain by now.
  if (item != 0 && (editor->status & kUiFocusChain)) editor->FocusRow(item);
  return editor;
}

AppWindow* DiffEqEditorWindowMaker(const UiRect& rect, AppFrame* frame, int32_t, AppWindow*) {
  // With no folder or name given, the window opens the default variable as a standalone document.
  return new DiffEqEditorWindow(rect, frame, nullptr, nullptr, true);
}
