// The spreadsheet window: construction and layout, the status shown for the current cell,
// pick and reference mode, committing the edit line, the clipboard, the graph and cell
// viewer commands, New and Clear All, and the command dispatch.
#include "apps/spreadsheet/ui/sprd_window.h"

#include <algorithm>
#include <cstring>

#include "apps/main/window_classes.h"
#include "apps/main/window_notices.h"
#include "apps/stat/app/stat_calc_params.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_visitor.h"
#include "apps/spreadsheet/ui/sprd_bar_text_button.h"
#include "apps/spreadsheet/ui/sprd_cell_view.h"
#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "cas/core/variables.h"
#include "math2d/edit/clip_item.h"
#include "storage/mcs_image.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/soft_keyboard.h"
#include "ui/spreadsheet_options.h"
#include "ui/tool_bar.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_status_line.h"

namespace {

// Packs a command number into a message type, for example 2634 * 16 + 136 = 42280. The result is
// cut to 16 bits, so numbers above 4087 would wrap round.
constexpr uint16_t Command(uint16_t c) { return static_cast<uint16_t>(c * 16 + 136); }
constexpr int kFreeMemoryNeeded = 56320;
constexpr uint16_t kMsgSaveRequest = 44;
constexpr uint16_t kMsgBroadcast = 3841;
constexpr uint16_t kMsgRelease = 63;
constexpr uint16_t kMsgSelection = 3850;
constexpr uint16_t kMsgEditLine = 3851;
constexpr uint16_t kMsgIgnored = 3854;
// The frame asks the active window before it closes it; any answer but 0 keeps it.
constexpr int kMsgInvalidSelection = 1463;

// The commands refused while reference mode is on. CommandEnabled checks this table and
// SetReferenceMode greys the menu items and buttons from it, so an entry added here takes effect
// in both. The order has no meaning: the lookup is a plain linear search.
constexpr uint16_t kDisabled[] = {2601, 2602, 2603, 2604, 2605, 2606, 2607, 2608, 2609, 2611, 2623,
                                  2624, 2625, 2628, 2629, 2630, 1029, 1030, 2633, 2638, 2636, 2639};

// Queues the message instead of delivering it, so the target acts on it after the current handler
// has returned. With no target or no queue nothing is posted.
void PostTo(UiObject* target, uint16_t type, uint16_t data = 0) {
  if (!target) return;
  UiMessage m;
  m.type = type;
  m.target = target;
  m.data = data;
  if (MessageQueue* q = UiGetMessageQueue()) q->Push(m);
}

// Characters in the first bytes of a handheld text (a byte from 0xE1 up leads a two-byte one).
int CharsBefore(const std::string& text, size_t bytes) {
  // Turns a byte offset into a caret position. With a one-byte character followed by a two-byte
  // one and bytes = 3, i goes 0, 1, 3 and the result is 2. An offset inside a two-byte character
  // counts that character whole, and an offset past the end stops at the end of the text.
  int n = 0;
  for (size_t i = 0; i < bytes && i < text.size(); ++n) i += static_cast<uint8_t>(text[i]) >= 0xE1 ? 2 : 1;
  return n;
}

// Null counts as not focused, so callers can pass the grid or the edit line without testing it
// first.
bool HasFocusChain(const UiObject* object) { return object && (object->status & kUiFocusChain) != 0; }

void ShowBox(int title, int text) {
  SysMessageBox box;
  box.title = MsgGetText(title);
  box.text = MsgGetText(text);
  SysShowMessageBox(box);
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

SprdWindow::SprdWindow(const UiRect& rect, AppFrame* frame, SprdSheet* sheet, bool application)
    : AppWindow(rect, nullptr, nullptr, frame), isApplicationWindow_(application) {
  // The type, folder and name are set before Build, so everything Build calls finds them in place.
  type = kNumber;
  if (application) {
    documentName_ = "SSSave";
    documentFolder_ = "system";
    TidyOldFolder();
  }
  Build(sheet);
}

// Opens a window on a named document. Folder and name count as a pair: if either is null or empty,
// both fall back to the system document.
SprdWindow::SprdWindow(const UiRect& rect, AppFrame* frame, const char* folder, const char* name)
    : AppWindow(rect, nullptr, nullptr, frame) {
  type = kNumber;
  if (folder && *folder && name && *name) {
    documentFolder_ = folder;
    documentName_ = name;
  } else {
    documentFolder_ = "system";
    documentName_ = "SSSave";
  }
  Build(nullptr);
}

// Shared end of both constructors. A null sheet gives a new one of one row and one column. The
// sheet is set as the model before the grid is made on it, and the document is synchronised last,
// when all the children exist.
void SprdWindow::Build(SprdSheet* sheet) {
  if (!sheet) sheet = new SprdSheet(1, 1);
  sheet_ = sheet;
  SetModel(sheet);
  const UiRect c = clientRect;
  // The edit line takes a strip 11 high at the bottom and the grid stops 13 above the bottom,
  // which leaves a gap of 2. With c.bottom = 150 the edit line starts at 139 and the grid ends at
  // 137. Resize repeats these numbers, so change both together.
  editLine_ = new SprdEditLine(UiRect::Of(c.left, c.bottom - 11, c.right, c.bottom));
  grid_ = new SprdGridView(UiRect::Of(c.left, c.top, c.right + 1, c.bottom - 13), sheet_, this);
  Add(editLine_, false);
  Add(grid_, false);
  SetFocusTarget(grid_);
  // The qualified name picks this class's Resize outright; during construction a virtual call
  // could not reach a further derived class in any case.
  SprdWindow::Resize(realRect);
  SyncDocument();
}

SprdWindow::~SprdWindow() {
  // Set first: from here on Message hands everything to the base class and OnModelChanged returns
  // at once, so the sheet changes made below cannot start a redraw or a command on a half-closed
  // window.
  destroying_ = true;
  searchState_.reset();
  // The save has to come before sheet_->Reset() below, or the emptied sheet would be what gets
  // written.
  SaveDocument();
  stateSaved_ = true;
  if (grid_) {
    if (grid_->InCellEditTool()) grid_->ReturnToSelectTool();
    grid_->SaveOptions();
  }
  // Undo steps tied to this sheet and window go while both still exist.
  SprdDropUndoOf(sheet_, this);
  if (sheet_) {
    sheet_->Reset();
    sheet_->TellGraph(nullptr);
  }
  // A statistics window beside the sheet gives back the keypad the sheet put over its bar:
  // without a sheet it has no cells to name.
  if (AppFrame* frame = Frame())
    for (AppWindow* pane : {frame->Upper(), frame->Lower()})
      if (pane && pane != this) SprdSetBarKeypad(pane->GetToolBar(), false);
  // The children point at the sheet: they go before the window's model.
  while (UiObject* child = firstChild) {
    // The child must be unlinked before it is deleted: the loop reads firstChild again on each
    // pass and would otherwise meet the freed object.
    RemoveAndPurge(child);
    delete child;
  }
  grid_ = nullptr;
  editLine_ = nullptr;
  // A tool line that has a parent belongs to its bar and is left to it; one without a parent has
  // no other owner.
  if (toolLine_ && !toolLine_->parent) delete toolLine_;
  toolLine_ = nullptr;
}

// The base takes the new rectangle first and clientRect is read after that, so the children are
// laid out from the current area. Either child may still be null.
void SprdWindow::Resize(const UiRect& rect) {
  AppWindow::Resize(rect);
  const UiRect c = clientRect;
  if (editLine_) editLine_->Resize(UiRect::Of(c.left, c.bottom - 11, c.right, c.bottom));
  if (grid_) grid_->Resize(UiRect::Of(c.left, c.top, c.right + 1, c.bottom - 13));
}

void SprdWindow::Draw() { AppWindow::Draw(); }

void SprdWindow::OnModelChanged() {
  if (destroying_) return;
  // Not every change comes through this window's own commands, which redraw what they change:
  // an undo step puts a whole saved sheet back, the graph beside edits values.
  if (grid_) grid_->Redraw();
  ShowStatus(true);
}

UiObject* SprdWindow::CreateStatusLine() { return new UiStatusLine; }

// Puts the selection text into the status line as a button that starts with the last barText_.
// Forgetting shownSelection_ and forcing the status fills the new button even though the selection
// has not moved.
void SprdWindow::SetupStatusLine(UiObject* statusLine) {
  if (!statusLine) return;
  barButton_ = SprdAddTextButton(statusLine, 100, 1, barText_.c_str());
  // Item 1 is also where the frame writes the status messages.
  if (barButton_) barButton_->id = 1;
  shownSelection_ = SprdCellRange();
  ShowStatus(true);
}

// Builds the bar and its tool line. The bar holds the line as a child, while toolLine_ is a second
// pointer to it that ShowStatus and reference mode use. A fixed rectangle stands in when there is
// no frame to ask.
ToolBar* SprdWindow::CreateToolBar() {
  auto* bar = new SprdToolBar(Frame() ? Frame()->ToolAreaRect() : UiRect::Of(80, 15, 163, 30));
  toolLine_ = new SprdToolLine(bar->clientRect);
  toolLine_->SetTarget(this);
  bar->Add(toolLine_, false);
  bar->SetLine(toolLine_);
  return bar;
}

void SprdWindow::DropBars() {
  // The tool line goes with its bar; the window forgets it first.
  toolLine_ = nullptr;
  AppWindow::DropBars();
}

// Freshly built bars know nothing of a reference mode already under way, so its keypad and
// disabled commands are applied to them again. This relies on SetReferenceMode doing its work even
// when the mode is already on.
void SprdWindow::OnBarsBuilt() {
  for (int i = 0; i < 2; ++i) enabled_[i] = true;
  if (referenceMode_) SetReferenceMode(true);
  ShowStatus(true);
}

// ---------------------------------------------------------------------------
// The document in the window

void SprdWindow::SetDocument(SprdSheet* sheet) {
  // A null sheet or the one already shown changes nothing. Otherwise the modes, the undo steps and
  // the graph are ended first, while sheet_ still names the old sheet that they refer to.
  if (!sheet || sheet == sheet_) return;
  EndModes();
  SprdDropUndoOf(sheet_, this);
  CloseGraphOfSheet();
  if (sheet_) sheet_->TellGraph(nullptr);
  // The old sheet stays alive until the grid no longer shows it.
  DocumentRef old(sheet_);
  sheet_ = sheet;
  SetModel(sheet);
  if (grid_) grid_->SetSheet(sheet);
  // The same cell address in the new sheet would look unchanged to ShowStatus, so the remembered
  // selection is forgotten.
  shownSelection_ = SprdCellRange();
}

void SprdWindow::CloseGraphOfSheet() {
  AppFrame* frame = Frame();
  // The other pane is closed when it is a graph window whose model is this very sheet; a graph of
  // another document stays open.
  AppWindow* other = frame ? frame->OtherPane(this) : nullptr;
  if (!other || other->type != kGraphWindow || other->Model() != sheet_) return;
  // The graph draws this sheet's cells and writes its view back into the sheet's graph record,
  // and undoes into them: it goes before the sheet does. Its closing puts the frame's window
  // in its pane, and the sheet keeps the focus.
  frame->CloseWindow(other);
  if (!HasFocusChain(this)) UiSetFocus(this);
}

void SprdWindow::Notify() {
  if (sheet_) sheet_->NotifyChanged();
}

// Call this after cell contents have changed. The recalculation precedes the notice, so whoever
// listens to the sheet reads new values.
void SprdWindow::GridAfterChange() {
  if (!grid_) return;
  grid_->Recalculate();
  Notify();
}

// Full update after a command has changed the sheet: leaves editing, lays out again, recalculates
// and redraws. Nothing is committed here. Once the focus is on the grid, ShowStatus writes the
// cell's stored text over whatever stood in the edit line.
void SprdWindow::Refresh(bool repeatStatistics) {
  if (!grid_) return;
  if (HasFocusChain(editLine_) || grid_->InCellEditTool()) {
    LeaveReferenceMode();
    UiSetFocus(grid_);
    ShowStatus(true);
  }
  Resize(realRect);
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  // Change notices still waiting would each force another status update, which the calls below
  // already cover.
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeType(kMsgSheetChanged);
  GridAfterChange();
  if (repeatStatistics) RepeatStatistics(false);
  ShowStatus(true);
  UiPostRedraw(this);
}

// ---------------------------------------------------------------------------
// Status

std::string SprdWindow::BarText() const { return barText_; }

// Updates three things on separate conditions: the bar text when the selection changed or force is
// set, the edit line while nobody is typing in it, and the menu and tool buttons while this window
// is the active one.
void SprdWindow::ShowStatus(bool force) {
  if (!grid_ || !sheet_) return;
  SprdCellRange range = grid_->SelectionRange();
  // While cells are being picked for a formula the cursor wanders, but the bar keeps naming the
  // cell that the formula belongs to.
  if (pickMode_) range.SetFromRefs(savedCell_, savedCell_);
  if (force || !range.Equals(shownSelection_)) {
    shownSelection_ = range;
    std::string text = range.ToText().Text();
    // One cell shows its address, a space and its value. A larger range, an absent cell or an
    // empty value shows the address alone.
    if (range.RowCount() == 1 && range.ColumnCount() == 1) {
      if (const SprdCell* cell = sheet_->CellObjectAt(range.FirstRow(), range.FirstColumn())) {
        MbString value;
        cell->ValueText(&value);
        if (!value.IsEmpty()) text += std::string(" ") + value.Text();
      }
    }
    barText_ = text;
    if (barButton_) {
      barButton_->SetText(barText_.c_str());
      if (barButton_->parent && UiGetScreen()) barButton_->RepaintNow();
    }
  }
  // Without these tests a cursor move would overwrite a formula that is being typed or that is
  // waiting for a picked cell. An absent cell leaves edit empty, which clears the field.
  if (editLine_ && !pickMode_ && !HasFocusChain(editLine_)) {
    const SprdCellRef at = grid_->CursorCell();
    MbString edit;
    if (const SprdCell* cell = sheet_->CellObjectAt(at.row, at.column)) cell->EditText(&edit);
    editLine_->Field()->SetText(edit.Text());
    if (UiGetScreen() && editLine_->parent) editLine_->Field()->RepaintNow();
  }
  const AppFrame* frame = Frame();
  if (frame && frame->Active() == this) {
    const SprdCellRef at = grid_->CursorCell();
    const SprdCellFormat* format = sheet_->FormatAt(at.row, at.column);
    // With no format at the cursor the flags keep their earlier values, and the buttons below go
    // on showing those.
    if (format) {
      // Indexed by the alignment value, with 2 and 3 crossed: 2 gives item 2620 and 3 gives 2619.
      // The table under command 2616 is the reverse of this one and has to agree with it. The mask
      // keeps the index inside the four entries.
      static constexpr uint16_t kAlign[4] = {2617, 2618, 2620, 2619};
      alignShown_ = kAlign[format->Align() & 3];
      boldShown_ = format->Bold();
      decimalShown_ = format->DecimalMode();
      exprShown_ = format->ExprInput();
    }
    const bool rows = sheet_->GraphOption() != 0;
    SetMenuItemSelected(2291, rows);
    SetMenuItemSelected(2292, !rows);
    const SprdGraphState* state = sheet_->GraphState();
    // A sheet without a graph record shows kind 5 as the current choice.
    graphShown_ = state ? state->graphKind : 5;
    if (toolLine_) {
      // A two-state button shows the state the cell has and offers the other.
      toolLine_->SetButtonCommand(2614, decimalShown_ ? 2614 : 2615, 0);
      toolLine_->SetButtonLatched(2614, decimalShown_);
      toolLine_->SetButtonLatched(1035, boldShown_);
      toolLine_->SetButtonCommand(2631, exprShown_ ? 2632 : 2631, 0);
      toolLine_->SetButtonLatched(2631, exprShown_);
      toolLine_->SelectChoice(2616, alignShown_);
      toolLine_->SelectChoice(2633, static_cast<uint16_t>(graphShown_));
    }
  }
}

// ---------------------------------------------------------------------------
// Pick and reference mode

const uint16_t* SprdWindow::DisabledCommands(int* count) {
  *count = static_cast<int>(sizeof kDisabled / sizeof kDisabled[0]);
  return kDisabled;
}

// Outside reference mode every command passes; inside it, those not listed in kDisabled still do.
bool SprdWindow::CommandEnabled(uint16_t command) const {
  if (!referenceMode_) return true;
  return std::find(std::begin(kDisabled), std::end(kDisabled), command) == std::end(kDisabled);
}

// Switches the keypad, the menu items and the tool buttons together. There is deliberately no
// early return for an unchanged state, because OnBarsBuilt calls this to bring new bars into line.
void SprdWindow::SetReferenceMode(bool on) {
  if (toolLine_) toolLine_->ShowKeypad(on);
  for (uint16_t command : kDisabled) {
    EnableMenuItem(command, !on);
    if (toolLine_) toolLine_->EnableButton(command, !on);
  }
  referenceMode_ = on;
}

void SprdWindow::LeaveReferenceMode() {
  if (!referenceMode_) return;
  SetReferenceMode(false);
  // The grid goes back to its select tool unless a cell is being edited in place or the present
  // tool is of kind 4. Having no tool at all also leads to the select tool.
  if (grid_ && !grid_->InCellEditTool()) {
    PenTool* tool = grid_->GetTool();
    if (!tool || tool->Kind() != 4) grid_->ReturnToSelectTool();
  }
}

// Clears the pointed-at range and gives the grid a new range pick tool in place of whatever tool
// it had.
void SprdWindow::GridRelease() {
  if (!grid_) return;
  grid_->SetPointRange(SprdCellRange(), false);
  grid_->SetTool(new SprdRangePickTool(grid_));
}

// Ends cell picking and returns to the formula in the edit line: the cursor goes back to the cell
// being edited, and the text and caret come from the values saved when the picking began. Outside
// pick mode it does nothing.
void SprdWindow::EndPick() {
  if (!pickMode_ || !grid_) return;
  GridRelease();
  pickMode_ = false;
  grid_->ShowSelection(false);
  grid_->SetCursor(savedCell_, true);
  // Selection messages queued by the picking describe cursor positions that no longer hold.
  if (MessageQueue* q = UiGetMessageQueue()) q->PurgeType(kMsgSelection);
  SprdEntryField* field = editLine_->Field();
  // The focus goes first, so that a status update sees the edit line in use and leaves its text
  // alone. The caret is set after the text it has to point into.
  UiSetFocus(field);
  field->SetText(savedEditText_.Text());
  field->SetCursor(savedCaret_);
  savedEditText_ = "";
}

// Drops whatever is being typed or picked, without storing it, and puts the cursor on cell (1, 1).
// Waiting messages are handled first, while the state they were sent for still holds.
void SprdWindow::EndModes() {
  if (MessageQueue* q = UiGetMessageQueue()) q->ProcessPending();
  pickMode_ = false;
  savedEditText_ = "";
  shownSelection_ = SprdCellRange();
  if (referenceMode_) SetReferenceMode(false);
  if (editLine_) editLine_->Field()->SetText("");
  if (grid_) {
    grid_->SetCursor(SprdCellRef(1, 1), true);
    if (grid_->InCellEditTool()) grid_->ReturnToSelectTool();
    UiSetFocus(grid_);
  }
}

SprdEntryField* SprdWindow::EntryField() { return editLine_ ? editLine_->Field() : nullptr; }

// Starts in-place editing with a typed character, replacing the old contents instead of adding to
// them. Only the low byte of code is inserted. The result is false just when the grid or the edit
// line is missing.
bool SprdWindow::StartTyping(int code) {
  if (!grid_ || !editLine_) return false;
  editLine_->Field()->SetText("");
  grid_->StartInCellEdit(true);
  if (SprdInCellEditTool* tool = grid_->InCellEditTool()) {
    const char typed[2] = {static_cast<char>(code), 0};
    tool->InsertText(typed, true);
  }
  return true;
}

void SprdWindow::InsertEditText(const char* text) {
  if (editLine_ && text) editLine_->Field()->InsertText(text);
}

// ---------------------------------------------------------------------------
// Committing the edit line

bool SprdWindow::Commit(bool moveFocus, bool advance) {
  // Storing a cell recalculates and moves the focus, which can lead back here. The inner call
  // returns true at once, so its caller carries on and the outer one finishes the work. False is
  // returned in one case: the text could not be turned into a cell, and editing continues.
  if (!grid_ || !sheet_ || committing_) return true;
  const bool editing = HasFocusChain(editLine_) || grid_->InCellEditTool();
  bool stored = false;
  if (editing) {
    committing_ = true;
    const SprdCellRef at = grid_->CursorCell();
    SprdCell* cell = sheet_->CellObjectAt(at.row, at.column);
    MbString edit;
    if (cell) cell->EditText(&edit);
    SprdEntryField* field = editLine_->Field();
    const std::string typed = field->TextString();
    const bool formula = cell && cell->Kind() == kSprdCellFormula;
    // Unchanged text is not stored again, which spares an undo step and a recalculation. A formula
    // is the exception and is set afresh even when its text is the same.
    if (SprdMemoryOk() && (typed != edit.Text() || formula)) {
      // The text is parsed into a copy, or into a new cell where there was none. A failed parse
      // therefore leaves the sheet's own cell untouched, and a successful one keeps the copied
      // format.
      SprdCellFormat* made = cell ? cell->Clone() : sheet_->NewCellAt(at.row, at.column);
      auto* fresh = dynamic_cast<SprdCell*>(made);
      int stop = 0;
      const int code = fresh ? fresh->SetFromText(typed.c_str(), &stop) : kSprdMsgDataError;
      if (code != 0) {
        // Deleted through made, because fresh is null when the object is not an SprdCell.
        delete made;
        // stop is a byte offset into the typed text, while the caret counts characters. Values of
        // 0 and 1 leave the caret where it is.
        if (stop > 1) field->SetCursor(CharsBefore(typed, static_cast<size_t>(stop)));
        field->RepaintNow();
        // Needed on this early exit too: left set, it would turn every later commit into a call
        // that does nothing.
        committing_ = false;
        return false;
      }
      // The undo step must be taken before SetCell, while the sheet still has the old cell. If it
      // cannot be saved the new cell is thrown away and the old contents stay. Once set, the cell
      // belongs to the sheet.
      if (grid_->SaveUndo()) {
        sheet_->SetCell(at.row, at.column, fresh);
        GridAfterChange();
        stored = true;
      } else {
        delete made;
      }
    }
  }
  LeaveReferenceMode();
  grid_->ShowSelection(false);
  if (moveFocus && HasFocusChain(editLine_)) {
    UiSetFocus(grid_);
    // The status follows the focus change, since ShowStatus skips the edit line for as long as it
    // has the focus.
    ShowStatus(true);
  }
  // The cursor steps on just when something was stored, and the user's cursor movement setting
  // picks the direction; values other than 1 and 2 leave it in place.
  if (stored && advance) {
    const int movement = grid_->CursorMovement();
    if (movement == 1) grid_->MoveCursor(1, 0);
    else if (movement == 2) grid_->MoveCursor(0, 1);
    ShowStatus(true);
  }
  if (stored) RepeatStatistics(false);
  committing_ = false;
  return true;
}

// Gives up the edit without storing. With the focus back on the grid, the forced status puts the
// cell's own text over the typed one.
void SprdWindow::Cancel() {
  LeaveReferenceMode();
  if (grid_) {
    if (grid_->InCellEditTool()) grid_->ReturnToSelectTool();
    UiSetFocus(grid_);
  }
  ShowStatus(true);
}

// ---------------------------------------------------------------------------
// The Calc menu's function names

const char* SprdWindow::CalcItemText(uint16_t type) const {
  // Command types 300 to 478 become 4936 to 7784; anything outside that span has no function name.
  // The returned text belongs to the menu tables, so callers must not free it.
  if (type < Command(300) || type > Command(478)) return nullptr;
  const UiMenuLongItem* bar = MenuItems();
  // Depth first through the submenus; the tables end with a null text and no message.
  struct Walker {
    static const char* Find(const UiMenuLongItem* items, uint16_t type, int depth) {
      // Searches levels 0 to 4 and gives up below that, which bounds the recursion.
      if (!items || depth > 4) return nullptr;
      for (const UiMenuLongItem* it = items; it->text || it->message >= 0; ++it) {
        if (it->submenu) {
          if (const char* found = Find(it->submenu, type, depth + 1)) return found;
        } else if (it->id && Command(it->id) == type && it->message < 0) {
          return it->text;
        }
      }
      return nullptr;
    }
  };
  // Only the Calc menu (its title is message 116), wherever it stands on the bar.
  constexpr int32_t kCalcTitle = 116;
  for (const UiMenuLongItem* it = bar; it && (it->text || it->message >= 0); ++it)
    if (it->message == kCalcTitle) return Walker::Find(it->submenu, type, 0);
  return nullptr;
}

// Adds an opening bracket, so "sin" goes in as "sin(", at whichever place is taking input: the
// cell edited in place, then the edit line, and otherwise a new edit of the current cell. The text
// must not be null.
void SprdWindow::InsertFunctionName(const char* text) {
  const std::string name = std::string(text) + "(";
  if (grid_ && HasFocusChain(grid_) && grid_->InCellEditTool()) {
    grid_->InCellEditTool()->InsertText(name.c_str(), false);
    return;
  }
  if (HasFocusChain(editLine_)) {
    editLine_->Field()->InsertText(name.c_str());
    editLine_->Field()->RepaintNow();
    return;
  }
  // The grid starts editing the current cell with the name.
  if (grid_) {
    grid_->StartInCellEdit(true);
    if (SprdInCellEditTool* tool = grid_->InCellEditTool()) tool->InsertText(name.c_str(), false);
  }
}

// ---------------------------------------------------------------------------
// The graph and the cell viewer

void SprdWindow::InstallGraphRecord(const SprdGraphStateRef& record) {
  if (!sheet_) return;
  sheet_->SetGraphState(record.Get());
  ShowStatus(true);
}

// Sets the option without an undo step and without opening the graph; the menu commands 2291 and
// 2292 do both.
void SprdWindow::ApplyGraphFlag(int flag) {
  if (!sheet_) return;
  if (sheet_->GraphOption() != flag) sheet_->SetGraphOption(flag);
  ShowStatus(true);
}

void SprdWindow::MakeGraph(int kind) {
  if (!grid_ || !sheet_ || !EnsureFreeMemory(kFreeMemoryNeeded, false, false)) return;
  SprdCellRange range = grid_->SelectionRange();
  // The range shrinks to the cells that have data. If none remain, an existing graph record is
  // kept and a message is shown; a sheet without a record goes on and gets an empty graph.
  const bool empty = sheet_->TrimRangeToData(&range);
  if (empty && sheet_->GraphState()) {
    ShowBox(340, kMsgInvalidSelection);
    return;
  }
  if (Frame()) {
    // The undo step is made before SetGraphState replaces the record, so that it is created while
    // the earlier graph is still in the sheet. The frame then holds it as its current step.
    auto* step = new SprdGraphUndo(this);
    Frame()->SetFocusObject(step);
    Frame()->SetFocusOwner(this);
  }
  auto* state = new SprdGraphState(SprdGraphSource(sheet_, range, sheet_->GraphOption() != 0 ? 1 : 0));
  state->graphKind = kind;
  sheet_->SetGraphState(state);
  graphShown_ = kind;
  OpenGraph(true);
}

namespace {
// Stays null until an opener is registered. Until then OpenGraph updates the status and opens
// nothing.
SprdGraphOpener g_graphOpener = nullptr;
}  // namespace

void SprdSetGraphOpener(SprdGraphOpener opener) { g_graphOpener = opener; }
SprdGraphOpener SprdGetGraphOpener() { return g_graphOpener; }

// Needs a graph record in the sheet, so callers store one first. isNew is passed straight to the
// opener.
void SprdWindow::OpenGraph(bool isNew) {
  if (!sheet_ || !sheet_->GraphState()) return;
  ShowStatus(true);
  if (g_graphOpener) g_graphOpener(this, isNew);
}

// Closes the cell viewer if the other pane has one, otherwise opens it there. In the keyboard
// layout the soft keyboard is hidden instead of the pane being closed.
void SprdWindow::ToggleCellViewer() {
  AppFrame* frame = Frame();
  if (!frame || !grid_) return;
  AppWindow* other = frame->OtherPane(this);
  if (other && other->type == kCellViewer) {
    if (frame->IsKeyboardLayout()) {
      SoftKeyboardHide();
    } else {
      frame->CloseWindow(other);
      if (!HasFocusChain(this)) UiSetFocus(this);
    }
    frame->InvalidateApplicationArea();
    frame->RedrawApplicationArea();
    return;
  }
  // Memory is checked just for opening, so a viewer can still be closed when memory is short.
  if (!SprdMemoryOk()) return;
  auto* viewer = new SprdCellViewWindow(frame->OtherPaneRect(this), grid_, frame);
  // The viewer shows this window's grid: it closes with the window.
  viewer->SetDependent(true);
  frame->SetPaneWindow(this, viewer, true);
}

// ---------------------------------------------------------------------------
// The clipboard

void SprdWindow::Copy() {
  if (!grid_ || grid_->InCellEditTool() || !SprdMemoryOk()) return;
  SprdClipItem* item = grid_->MakeClipItem();
  if (!item) return;
  MbString text;
  item->RangeText(&text);
  // One owner takes the item: the frame if there is one, else the object manager. With neither it
  // is deleted here.
  if (AppFrame* frame = Frame()) {
    frame->SetClipboard(item);
  } else if (ObjectManager* m = UiGetObjectManager()) {
    m->SetClipboardItem(item, false);
  } else {
    delete item;
  }
}

// The target depends on what is being edited: text goes into the in-place editor or the edit line,
// and otherwise the item is pasted into the grid as cells.
void SprdWindow::Paste() {
  if (!grid_ || !SprdMemoryOk()) return;
  // Looks in the same order as Copy, frame first, so that what was copied is what is found.
  ClipItem* item = Frame() ? Frame()->GetClipboard() : (UiGetObjectManager() ? UiGetObjectManager()->GetClipboardItem() : nullptr);
  if (!item) return;
  if (SprdInCellEditTool* tool = grid_->InCellEditTool()) {
    MbString text;
    item->GetText(&text);
    tool->InsertText(text.Text(), false);
    return;
  }
  if (HasFocusChain(editLine_)) {
    MbString text;
    item->GetText(&text);
    editLine_->Field()->InsertText(text.Text());
    return;
  }
  // When the grid cannot take the item as cells but it has text, the text goes into the edit line,
  // which takes the focus, and waits there for a commit.
  if (!grid_->PasteData(item, false) && item->HasFormat(kClipText)) {
    MbString text;
    item->GetText(&text);
    UiSetFocus(editLine_->Field());
    editLine_->Field()->InsertText(text.Text());
    return;
  }
  Refresh();
}

// ---------------------------------------------------------------------------
// New and Clear All

void SprdWindow::NewDocument() {
  // The question is asked just when there are unsaved changes. After a refusal the grid is
  // redrawn, because the box has been over it.
  if (sheet_ && sheet_->HasUnsavedChanges() && SysConfirmClearAll() != kSysBoxOk) {
    if (grid_) UiPostRedraw(grid_);
    return;
  }
  SetDocument(new SprdSheet(1, 1));
  Refresh();
}

// Empties the sheet in place, where NewDocument replaces it with another. The modes end before the
// reset, while the cells they refer to still exist, and EnsureOneCell gives the grid something to
// stand on.
void SprdWindow::ClearAll() {
  if (sheet_ && sheet_->HasUnsavedChanges() && SysConfirmClearAll() != kSysBoxOk) return;
  EndModes();
  sheet_->Reset();
  sheet_->EnsureOneCell();
  Refresh();
}

// ---------------------------------------------------------------------------
// Messages

int16_t SprdWindow::Message(UiMessage& m) {
  if (destroying_) return AppWindow::Message(m);
  // The Calc menu's functions are taken here and go no further, even when no name is found for
  // one.
  if (m.type >= Command(300) && m.type <= Command(478)) {
    if (const char* name = CalcItemText(m.type)) InsertFunctionName(name);
    return 0;
  }
  switch (m.type) {
    case kMsgPickFocus:
      SetReferenceMode(true);
      pickMode_ = false;
      return 0;
    case kMsgPickFocusOut:
      // A move from the edit line to the grid keeps reference mode on, since the grid may be about
      // to pick cells for the formula.
      if (!HasFocusChain(grid_)) LeaveReferenceMode();
      return 0;
    case kUiMsgMayFocusMove: {
      if (referenceMode_ && m.Object() == grid_ && HasFocusChain(editLine_)) {
        SprdEntryField* field = editLine_->Field();
        // Text that is not a formula is committed before the focus moves. Commit is told not to
        // move the focus itself, because that move is already under way; if the text is rejected,
        // the answer 1 holds the focus on the edit line.
        if (!field->CheckFormulaStart()) return Commit(false, false) ? 0 : 1;
        // A formula is being typed: the grid picks cells for it.
        savedEditText_ = field->Text();
        savedCaret_ = field->Cursor();
        savedCell_ = grid_->CursorCell();
        pickMode_ = true;
        // The picking tool is tied to the edit line's field. The text, caret and cell saved just
        // above are what EndPick restores.
        grid_->SetTool(new SprdInCellEditTool(grid_, field, false));
        return 0;
      }
      return 0;
    }
    case kUiMsgFocusGained: {
      {
        McsChangeBitsGuard keep;
        CasStoreAnswerText("0");
      }
      if (pickMode_) {
        // Posted, not called: EndPick sets the focus, and that has to wait until the present focus
        // change is finished.
        PostTo(this, Command(2634), 2634);
      } else {
        ShowStatus(false);
      }
      if (!EnsureFreeMemory(kFreeMemoryNeeded, false, false)) {
        PopAllInputOwners();
        UiPostRedraw(this);
      }
      break;
    }
    case kMsgCommitAdvance:
      Commit(true, true);
      return 0;
    case kUiMsgCut:
      Copy();
      // Cells are cleared only after an undo step has been saved. While a cell is edited in place,
      // neither the copy nor the clearing happens.
      if (grid_ && !grid_->InCellEditTool() && grid_->SaveUndo()) {
        grid_->ClearSelectedCells();
        Refresh();
      }
      return 0;
    case kUiMsgCopy:
      Copy();
      return 0;
    case kUiMsgPaste:
      Paste();
      return 0;
    case kMsgBroadcast:
      // 1907 reloads the options, drops any edit and marks all cells dirty; 1911 only marks them.
      // The base class receives the broadcast as well.
      if (m.data == 1907) {
        if (grid_) {
          SpreadsheetOptions options;
          options.Load();
          grid_->ApplyOptions(options.scrollBars, options.cursorMovement);
        }
        EndModes();
        if (sheet_) sheet_->SetAllDirty();
      } else if (m.data == 1911) {
        if (sheet_) sheet_->SetAllDirty();
      }
      break;
    case kMsgRelease:
      GridRelease();
      return 0;
    case kMsgSelection:
    case kMsgEditLine:
      ShowStatus(false);
      // The cell viewer beside follows the cursor.
      if (AppFrame* frame = Frame()) {
        AppWindow* other = frame->OtherPane(this);
        if (other && other->type == kCellViewer) static_cast<SprdCellViewWindow*>(other)->Refresh();
      }
      return 0;
    case kMsgIgnored:
      return 0;
    case kMsgSheetChanged:
      ShowStatus(true);
      return 0;
    case kMsgSaveRequest: {
      // This request reports its result through SysSetSaveResult, and the state counts as saved
      // only on code 0. The other save request below reports nothing.
      const int code = SaveDocument();
      SysSetSaveResult(code);
      if (code == 0) stateSaved_ = true;
      break;
    }
    case kUiMsgSaveRequest:
      SaveDocument();
      break;
    case kUiMsgAskLeave:
      // A close queued behind a command of the sheet reaches the window while the command
      // still runs (through the loop of the dialog or box it opened): the window stays, or the
      // dialog (which shows its keypad on the sheet's tool line) and the command would go on
      // over a freed window.
      if (commandsRunning_ > 0) return 1;
      break;
    default:
      // A command signal has 8 in its low four bits and the command number above them: an offset
      // of 16040 is 1002 * 16 + 8, so command 1002. Signals that HandleCommand does not know go on
      // to the base class.
      if (m.type >= kUiMsgSignalBase && ((m.type - kUiMsgSignalBase) & 15) == 8) {
        const uint16_t command = static_cast<uint16_t>((m.type - kUiMsgSignalBase) >> 4);
        if (HandleCommand(command, m)) return 0;
      }
      break;
  }
  return AppWindow::Message(m);
}

void SprdWindow::StatisticsCommand(int kind) {
  if (!grid_) return;
  const int code = RunStatistics(grid_->SelectionRange(), kind);
  if (code != 0) SysShowError(code, 0);
}

bool SprdWindow::HandleCommand(uint16_t command, UiMessage& m) {
  // Counts the commands in progress, nested ones included, and takes the count back on every
  // return path. The question about leaving reads it to keep the window open, and the window must
  // outlive the command because the destructor writes to its member.
  struct Running {
    int& count;
    explicit Running(int& c) : count(c) { ++count; }
    ~Running() { --count; }
  } running(commandsRunning_);
  // A disabled command counts as handled, so it is not passed on to the base class either.
  if (!CommandEnabled(command)) return true;
  if (!grid_ || !sheet_) return false;
  switch (command) {
    case 1002:
      Commit(true, false);
      ShowStatus(true);
      return true;
    case 1003:
      Cancel();
      return true;
    case 1026: {
      // Sent through Message so that the menu command and the cut message share one path, with its
      // order of copy, undo and clear.
      UiMessage cut;
      cut.type = kUiMsgCut;
      cut.target = this;
      Message(cut);
      return true;
    }
    case 1027:
      Copy();
      return true;
    case 1028:
      Paste();
      return true;
    case 1029:
      grid_->Message(m);
      return true;
    case 1030: {
      SprdCellRange all;
      all.WholeSheet();
      grid_->SelectRange(all);
      UiPostRedraw(this);
      return true;
    }
    case 1031:
    case 1914:
      ClearAll();
      return true;
    case 1035:
    case 1036:
      grid_->SetSelectionBold(command == 1036);
      Refresh();
      return true;
    case 1037:
      // Flips the bold state that ShowStatus last read from the cursor cell and gives the result
      // to the whole selection. Refresh then reads the real state back.
      boldShown_ = !boldShown_;
      grid_->SetSelectionBold(boldShown_);
      Refresh();
      return true;
    case 1038:
      FileCommand(2);
      return true;
    case 1039:
      NewDocument();
      return true;
    case 1040:
      FileCommand(0);
      return true;
    case 1041:
      FileCommand(1);
      return true;
    case 1300:
    case 2640:
      // 2640 draws a graph of kind 4 first and then goes on to the results as 1300 does, with
      // another results number. If no stored parameters can be loaded, an error is shown instead.
      if (command == 2640) MakeGraph(4);
      {
        StatCalcParams params;
        if (params.Load() != 0) {
          SysShowError(33, 0);
          return true;
        }
        SprdShowStatResults(command == 1300 ? 3208 : 3210, params, params.kind, 1);
      }
      return true;
    case 1905:
    case 2627:
      OptionsCommand();
      return true;
    case 1913:
      SoftKeyboardHide();
      EndModes();
      ShowStatus(true);
      return true;
    case 2291:
    case 2292: {
      const int option = command == 2291 ? 1 : 0;
      // Choosing the option already set does nothing. A real change gets its undo step before the
      // option is altered, and then the graph is opened again.
      if (sheet_->GraphOption() != option) {
        if (Frame()) {
          Frame()->SetFocusObject(new SprdGraphUndo(this));
          Frame()->SetFocusOwner(this);
        }
        sheet_->SetGraphOption(option);
        ShowStatus(true);
        OpenGraph(true);
      }
      return true;
    }
    case 2601:
    case 2602: {
      const SprdCellRange range = grid_->SelectionRange();
      if (range.IsEmpty()) {
        PostNotice3888(kSprdMsgNoInsert);
        return true;
      }
      // Without an undo step nothing is inserted.
      if (!grid_->SaveUndo()) return true;
      if (command == 2601) sheet_->InsertRows(range);
      else sheet_->InsertColumns(range);
      Refresh();
      return true;
    }
    case 2603:
    case 2604: {
      const SprdCellRange range = grid_->SelectionRange();
      // Unlike an insert, a delete goes ahead when no undo step can be saved. The frame's older
      // step is then released, or it would remain as if it belonged to this delete, and the
      // clipboard is emptied.
      if (!grid_->SaveUndo() && Frame()) {
        if (FrameRunTarget* step = Frame()->FocusAction()) Frame()->ReleaseFocusObject(step);
        Frame()->SetClipboard(nullptr);
      }
      if (command == 2603) sheet_->DeleteRows(range);
      else sheet_->DeleteColumns(range);
      Refresh();
      return true;
    }
    case 2606:
    case 2607:
    case 2608:
    case 2609:
    case 2623:
    case 2624:
    case 2635:
      DialogCommand(command);
      return true;
    case 2614:
    case 2615:
      // The button in ShowStatus offers the opposite of the cell's state: in decimal mode it
      // carries 2614, which turns the mode off here, and otherwise 2615, which turns it on.
      grid_->SetSelectionDecimalMode(command == 2615);
      Refresh();
      return true;
    case 2616: {
      static constexpr struct {
        uint16_t item;
        int align;
      } kAligns[] = {{2617, 0}, {2618, 1}, {2619, 3}, {2620, 2}};
      // m.data names the chosen item, for example 2619 for alignment 3. An item outside the table
      // changes nothing.
      for (const auto& a : kAligns)
        if (a.item == m.data) {
          grid_->SetSelectionAlign(a.align);
          Refresh();
        }
      return true;
    }
    case 2621:
    case 2622:
      Search(command == 2622);
      // The button keeps showing whichever of the two searches was used last.
      if (toolLine_) toolLine_->SelectChoice(2621, command);
      return true;
    case 2625: {
      if (!grid_->SaveUndo()) return true;
      SprdSetWidthVisitor fit(sheet_, 0);
      fit.FitWidth(grid_->SelectionRange());
      Refresh();
      return true;
    }
    case 2628:
    case 2629: {
      const SprdCellRange range = grid_->SelectionRange();
      // The first column of the selection is the sort key.
      Sort(command == 2628, range, range.FirstColumn());
      return true;
    }
    case 2630:
      ToggleCellViewer();
      return true;
    case 2631:
    case 2632:
      // 2631 turns the setting on and 2632 turns it off; ShowStatus puts on the button the one
      // that would change the cell.
      grid_->SetSelectionExprInput(command == 2631);
      Refresh();
      return true;
    case 2633:
      // The selection is remembered before MakeGraph runs, which trims its own copy of the range.
      // m.data is the graph kind.
      statRange_ = grid_->SelectionRange();
      MakeGraph(m.data);
      return true;
    case 2634:
      EndPick();
      return true;
    case 2636:
      ImportCommand();
      return true;
    case 2638:
      ExportCommand();
      return true;
    case 2639:
      // Marking all cells first makes the recalculation cover the whole sheet, not just what
      // changed.
      sheet_->SetAllDirty();
      GridAfterChange();
      return true;
    case 3200:
    case 3201:
    case 3202:
    case 3211:
      AppOpenWindowThroughHook(command, 0, 1);
      return true;
    default:
      break;
  }
  if (command >= 1312 && command <= 1324) {
    // One entry for each of the 13 commands, so the range test and the table must grow together.
    // The first two are crossed: 1312 gives kind 2 and 1313 gives kind 1, while from 1314 on the
    // kind is the command less 1311.
    static constexpr int kKinds[] = {2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    StatisticsCommand(kKinds[command - 1312]);
    return true;
  }
  if (command >= 2255 && command <= 2267) {
    // Maps the 13 graph menu commands to graph kinds in menu order, for example 2255 to 4, 2257 to
    // 1 and 2267 to 14. Kind 12 is not reachable from here.
    static constexpr int kKinds[] = {4, 11, 1, 2, 3, 5, 7, 8, 6, 9, 10, 13, 14};
    MakeGraph(kKinds[command - 2255]);
    return true;
  }
  return false;
}
