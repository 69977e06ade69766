// The list editor's list commands: deleting, inserting, clearing, opening and closing, jumping,
// converting to numbers, the two-step sort dialog and the import of a matrix into list1 to list6.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "apps/stat/app/editor/stat_editor_pane.h"
#include "apps/stat/app/editor/stat_editor_window.h"
#include "apps/stat/app/editor/stat_list_grid.h"
#include "apps/stat/app/stat_calc.h"
#include "apps/stat/app/stat_list_selector.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "apps/stat/app/stat_system_vars.h"
#include "apps/stat/engine/sta_sort.h"
#include "cas/core/app_store.h"
#include "cas/core/app_text.h"
#include "cas/core/cas_memory.h"
#include "math2d/edit/clip_item.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "program/prg_engine_services.h"
#include "storage/app_registry.h"
#include "storage/mcs_element.h"
#include "storage/mcs_variable.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "storage/sys_services.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_message_window.h"
#include "ui/ui_screen.h"

namespace {

// Scratch variable of the matrix import: ImportMatrix stores the evaluated matrix under this
// folder and name, DistributeMatrix and StaMatrixElementToList read it back by the same pair, and
// ImportMatrix deletes it once the lists are filled.
constexpr char kWorkFolder[] = "@APLWORK";
constexpr char kWorkMatrix[] = "_STATMAT";
constexpr char kSystem[] = "system";
constexpr int kErrBreak = 1;
constexpr int kErrMemory = 4;
constexpr int kErrDimension = 9;
constexpr int kErrLocked = 47;
// The same number is the answer of a confirmed message box, the answer of a dialog left with OK,
// and the command of the OK button built by Button. These must stay equal.
constexpr int kOk = 1002;

// Both buffers need room for nine bytes, as every caller here provides. False makes the commands
// treat the column as holding no list.
bool ColumnList(int column, char* folder, char* name) { return ListSysGetColumn(column, folder, name); }

// list1 to list6 of "system".
bool IsSystemList(const char* folder, const char* name) {
  if (std::strcmp(folder, kSystem) != 0) return false;
  for (int n = 1; n <= 6; ++n)
    if (std::strcmp(name, StatSystemListName(n)) == 0) return true;
  return false;
}

// A confirmation message window through the store's box (the toolkit shows it): its answer.
int Confirm(int title, int text) {
  SysMessageBox box;
  box.title = MsgGetText(title);
  box.text = MsgGetText(text);
  box.style = kSysBoxStyleConfirm;
  return SysShowMessageBox(box);
}

}  // namespace

// ---------------------------------------------------------------------------
// Deleting, inserting, closing and opening

void StatEditorWindow::DeleteListVariable() {
  StatListGrid* grid = Grid();
  char folder[9] = {}, name[9] = {};
  if (!ColumnList(grid->CurrentColumn(), folder, name)) return;
  if (Confirm(584, 585) != kOk) return;
  // The edit is given up only after the confirmation, so declining leaves an entry in progress as
  // it was.
  CancelEdit();
  const int column = grid->CurrentColumn();
  // list1 to list6 of "system" are created anew instead of deleted; any other list variable is
  // deleted. Either way CloseList then takes the list out of the column.
  const int code =
      IsSystemList(folder, name) ? ListSysCreateColumnList(column) : ListSysDeleteColumnList(column);
  if (code != 0) {
    SysShowError(code, 0);
    return;
  }
  CloseList();
  grid->Layout();
  grid->Redraw();
}

void StatEditorWindow::DeleteColumn() {
  StatListGrid* grid = Grid();
  const int column = grid->CurrentColumn();
  char folder[9] = {}, name[9] = {};
  if (!ColumnList(column, folder, name)) return;
  if (Confirm(582, 583) != kOk) return;
  if (ListSysColumnIsProtected(column)) {
    SysShowError(kErrLocked, 0);
    return;
  }
  // Creates the column's list anew and, unlike DeleteListVariable, does not call CloseList, so the
  // column keeps its place in the grid. A failure returns before the edit or the scroll position
  // is touched.
  if (const int code = ListSysCreateColumnList(column)) {
    SysShowError(code, 0);
    return;
  }
  CancelEdit();
  grid->SetCurrent(column, 1);
  grid->SetRowScroll(1, grid->RowRangeMax());
  grid->EnsureVisible(false);
  AfterEdit();
}

void StatEditorWindow::DeleteCell() {
  StatListGrid* grid = Grid();
  const int column = grid->CurrentColumn(), row = grid->CurrentRow();
  char folder[9] = {}, name[9] = {};
  if (!ColumnList(column, folder, name)) return;
  // Tested before the row, so a protected list reports the error even when the current cell is the
  // heading in row 0.
  if (ListSysColumnIsProtected(column)) {
    SysShowError(kErrLocked, 0);
    return;
  }
  if (row == 0) return;
  CancelEdit();
  // The current cell can stand one row below the last data row, where there is no element to
  // delete; the edit is still cancelled and the display refreshed.
  if (row <= StatListGrid::kLastDataRow) StaListDeleteElement(folder, name, row);
  grid->EnsureVisible(false);
  AfterEdit();
}

void StatEditorWindow::InsertCell() {
  StatListGrid* grid = Grid();
  const int column = grid->CurrentColumn(), row = grid->CurrentRow();
  char folder[9] = {}, name[9] = {};
  if (!ColumnList(column, folder, name)) return;
  if (ListSysColumnIsProtected(column)) {
    SysShowError(kErrLocked, 0);
    return;
  }
  const int length = StaListLength(folder, name);
  // A list of 9998 elements can still grow by one, to 9999; a longer one is left alone, without a
  // message and before the edit is cancelled.
  if (length > 9998) return;
  CancelEdit();
  // Row length + 1 is allowed and appends. With 5 elements, rows 1 to 6 are accepted, and row 6
  // becomes index 5, just past the last element. Row 0 is the heading.
  if (row == 0 || row > length + 1 || row > StatListGrid::kLastDataRow) return;
  // The store counts elements from 0 and the grid's rows from 1, hence row - 1 in each of the
  // three store calls.
  McsError code = McsInsertListElement(folder, name, sizeof(DecimalNumber), static_cast<uint32_t>(row - 1), 1);
  if (code == kMcsOk) {
    DecimalNumber undefined;
    BcdSetUndefined(&undefined);
    code = McsSetListElement(folder, name, sizeof undefined, static_cast<uint32_t>(row - 1), 1, &undefined);
    // An element that cannot be made undefined must not stay behind as a zero.
    if (code != kMcsOk) McsDeleteListElement(folder, name, static_cast<uint32_t>(row - 1));
  }
  if (code != kMcsOk) {
    SysShowError(PrgMapMcsError(code), 0);
    return;
  }
  // The position stays where it was; only the range is taken anew, because the list is one element
  // longer.
  grid->SetRowScroll(grid->RowBar()->Info().position, grid->RowRangeMax());
  grid->EnsureVisible(true);
  AfterEdit();
}

void StatEditorWindow::CloseList() {
  StatListGrid* grid = Grid();
  const int column = grid->CurrentColumn();
  CancelEdit();
  grid->SetCurrent(column, 0);
  // The old maximum serves while the column still has its list. The range is computed again below,
  // once the column is cleared and missing lists are dropped, since either can change it.
  grid->SetRowScroll(1, grid->RowBar()->Info().maximum);
  grid->EnsureVisible(true);
  ListSysClearColumn(column);
  grid->SetFormula(column, nullptr);
  grid->DropMissingLists();
  grid->SetRowScroll(grid->RowBar()->Info().position, grid->RowRangeMax());
  AfterEdit();
}

void StatEditorWindow::OpenList() {
  StatListGrid* grid = Grid();
  CancelEdit();
  // No list is loaded here. The command moves to the heading cell, row 0, and ends by giving the
  // entry line the focus.
  grid->SetCurrent(grid->CurrentColumn(), 0);
  grid->SetRowScroll(1, grid->RowBar()->Info().maximum);
  grid->EnsureVisible(false);
  grid->RedrawListColumns(grid->CurrentColumn(), true);
  pane_->RefreshEntryLine();
  grid->Layout();
  grid->Redraw();
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  PostRedraw();
  UiSetFocus(pane_->Entry());
}

void StatEditorWindow::ClearAll() {
  if (SysConfirmClearAll() != kOk) return;
  StatListGrid* grid = Grid();
  CancelEdit();
  AppLinkList::ClearItems("Stat List");
  StatCalc calc;
  calc.ClearResults();
  grid->SetWidthMode(3);
  grid->UpdateVisibleColumns();
  // A window built with widthMode 0 takes its width from set-up flag 6, so the flag is written
  // along with the grid's own mode.
  StupSetFlag(6, 1);
  grid->SetCurrent(1, 1);
  StupSetFlag(24, 0);
  StatSysReset(kStatSysRecords);
  ListSysReset();
  StatCalcReset();
  // Must follow the resets of the records, the list columns and the calculation, so that the
  // window picks up the new state. The scroll ranges below are likewise computed from the emptied
  // columns.
  RefreshFromSettings();
  grid->ClearFormulas(true);
  grid->SetRowScroll(1, grid->RowRangeMax());
  grid->SetColumnScroll(1, grid->ColumnRangeMax());
  grid->FocusCurrentCell(false);
  pane_->RefreshEntryLine();
  grid->Arrange(false);
  grid->Redraw();
}

void StatEditorWindow::JumpToBottom() {
  StatListGrid* grid = Grid();
  CancelEdit();
  const int column = grid->CurrentColumn();
  char folder[9] = {}, name[9] = {};
  const bool hasList = ColumnList(column, folder, name);
  const int length = std::max(ListSysColumnLength(column), 0);
  // With a list, the target is the free cell after the last element: 5 elements give row 6. From
  // 9999 elements on it stays at row 9999. Without a list there is no free cell to offer, so the
  // length itself is used, 0 being the heading.
  const int target = length > 9998 ? 9999 : hasList ? length + 1 : length;
  const int visible = grid->VisibleRows();
  // Puts the target on the last visible row. With target 20 and 8 visible rows the position is 13,
  // showing rows 13 to 20; with target 6 it is held at 1.
  const int position = target - visible < 1 ? 1 : target - visible + 1;
  // The free cell can lie beyond the present range, so the maximum is raised when needed: position
  // 13 with 8 visible rows asks for at least 21.
  grid->SetRowScroll(position, std::max<int>(grid->RowBar()->Info().maximum, position + visible));
  grid->SetCurrent(column, target);
  grid->EnsureVisible(false);
  AfterEdit();
}

void StatEditorWindow::JumpToTop() {
  StatListGrid* grid = Grid();
  CancelEdit();
  const int column = grid->CurrentColumn();
  char folder[9] = {}, name[9] = {};
  grid->SetRowScroll(1, grid->RowBar()->Info().maximum);
  // Row 1 when the column has a list, otherwise the heading, the only cell that makes sense in an
  // empty column.
  grid->SetCurrent(column, ColumnList(column, folder, name) ? 1 : 0);
  grid->EnsureVisible(false);
  AfterEdit();
}

void StatEditorWindow::ConvertToNumbers() {
  // Unlike the other commands, this one does nothing during an edit instead of cancelling it.
  if (pane_->Editing()) return;
  StatListGrid* grid = Grid();
  const int column = grid->CurrentColumn(), row = grid->CurrentRow();
  if (ListSysColumnIsProtected(column)) {
    SysShowError(kErrLocked, 0);
    return;
  }
  // On a data row only that cell is evaluated. On the heading, or below the last data row, the
  // whole column is.
  if (row >= 1 && row <= StatListGrid::kLastDataRow) {
    ListSysEvaluateCell(column, row);
  } else {
    SysBeginBusy();
    for (int m = 1; m <= ListSysColumnLength(column); ++m) {
      ListSysEvaluateCell(column, m);
      // An interrupt stops after the current element; those already evaluated keep their new
      // values. The busy state is ended below on this path too.
      if (SysPendingInterrupt() != 0) {
        SysShowError(kErrBreak, 0);
        break;
      }
    }
    SysEndBusy();
  }
  pane_->RefreshEntryLine();
  grid->Layout();
  grid->Redraw();
}

void StatEditorWindow::Sort(bool ascending) {
  CancelEdit();
  {
    // The inner block ends the holder's life before the grid takes the focus back and is redrawn.
    ModalHolder holder(new StatSortDialog(ascending, ascending ? 541 : 542));
    holder.Run();
  }
  Grid()->FocusCurrentCell(false);
  Grid()->Layout();
  // The sorted lists show their new order at once, not only where a later redraw reaches.
  Grid()->Redraw();
  pane_->RefreshEntryLine();
}

// ---------------------------------------------------------------------------
// StatSortDialog and StatListSelectDialog

namespace {

UiPrompt* Button(const UiRect& c, bool ok) {
  const int left = ok ? 30 : 76;
  return new UiPrompt(UiRect::Of(c.left + left, c.bottom - 15, c.left + left + 39, c.bottom - 3),
                      MsgGetText(ok ? 93 : 94), ok ? 1002 : 1003, 0x8080);
}

// Message type by which both dialogs recognise their OK button. It is built from the button's
// command, so a change of 1002 in Button has to be made here as well.
constexpr uint16_t kOkSignal = 128 + 1002 * 16 + 8;  // 16168

}  // namespace

StatSortDialog::StatSortDialog(bool ascending, int titleMessage)
    : Dialog(1, 1, MsgGetText(titleMessage), nullptr, 2, 0), titleMessage_(titleMessage), ascending_(ascending) {
  const UiRect c = clientRect;
  auto* text = new UiTextButton(UiRect::Of(c.left + 7, c.top + 3, c.left + 115, c.top + 16), MsgGetText(574), 0, 0x4041);
  text->RemoveStatus(kUiCanFocus);
  Add(text, false);
  count_ = new UiDropDownList(UiRect::Of(c.left + 5, c.top + 27, c.right - 5, c.bottom - 20), 1, 2);
  static const char* const kCounts[] = {"1", "2", "3", "4", "5", "6"};
  // The items carry the numbers 1 to 6, but Message works from the index in the list and adds 1,
  // so the order of the items matters.
  for (int i = 0; i < 6; ++i) count_->AddToEnd(new UiTextButton(0, 0, kCounts[i], static_cast<uint16_t>(i + 1), 0xA041), false);
  count_->SelectIndex(0);
  StatFoldList(count_, c.bottom - 20 - (c.top + 27) + 1);
  Add(count_, false);
  Add(Button(c, true), false);
  Add(Button(c, false), false);
}

// Asks for count lists (1 to 6) one after another and sorts only when all have passed the checks,
// so a refusal or a cancel leaves every list unsorted. Cancelling returns 0 just like success, and
// no error is shown.
int StatSortDialog::Run(int count) {
  char folders[6][9] = {}, names[6][9] = {};
  uint16_t chosen[8] = {};
  int baseLength = 0;
  for (int i = 0; i < count; ++i) {
    uint16_t item = 0;
    int answer = 0;
    {
      // The dialog keeps pointers to this list's buffers and to item, and fills them on OK. They
      // are locals of this method and outlive the dialog.
      auto* dialog = new StatListSelectDialog(titleMessage_, count, i, chosen, folders[i], names[i], &item);
      ModalHolder holder(dialog);
      answer = holder.Run();
    }
    if (answer != kOk) return 0;
    if (StaListIsProtected(folders[i], names[i])) return kErrLocked;
    const int length = StaListLength(folders[i], names[i]);
    if (length <= 0) return kErrDimension;
    chosen[i] = item;
    // The first list sets the length the others must match. After a first list of 10 elements, a
    // second of 8 ends with kErrDimension.
    if (i == 0) baseLength = length;
    if (length != baseLength) return kErrDimension;
  }
  // The first list chosen is the base, and the rest go in as others in the order chosen. For three
  // lists count - 1 is 2, so only others[0] and others[1] are meant; the remaining entries point
  // to empty names.
  StatListRef base{folders[0], names[0]};
  StatListRef others[5];
  for (int i = 0; i < 5; ++i) others[i] = {folders[i + 1], names[i + 1]};
  SysBeginBusy();
  const int code = ascending_ ? StaMultiSortA(count - 1, base, others) : StaMultiSortD(count - 1, base, others);
  SysEndBusy();
  return code;
}

int16_t StatSortDialog::Message(UiMessage& m) {
  if (m.type == kOkSignal) {
    const int n = count_->CurrentIndex();
    // The dialog is hidden while the list choosers run in its place and shown again afterwards,
    // whatever the result.
    RemoveStatus(kUiVisible);
    if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
    result_ = Run(n >= 0 && n < 6 ? n + 1 : 1);
    if (result_) SysShowError(result_, 0);
    AddStatus(kUiVisible);
  }
  return Dialog::Message(m);
}

StatListSelectDialog::StatListSelectDialog(int titleMessage, int count, int index, const uint16_t* chosen, char* folder,
                                           char* name, uint16_t* item)
    : Dialog(1, 1, MsgGetText(titleMessage), nullptr, 2, 0), folder_(folder), name_(name), item_(item) {
  const UiRect c = clientRect;
  // A single list has its own prompt, 575. Otherwise the prompt follows the position: the third
  // list, index 2, gets 578.
  const int message = count == 1 ? 575 : 576 + std::clamp(index, 0, 5);
  auto* text = new UiTextButton(UiRect::Of(c.left + 5, c.top + 3, c.right - 5, c.top + 25), MsgGetText(message), 0, 0x4041);
  text->RemoveStatus(kUiCanFocus);
  Add(text, false);
  // The first list has no predecessors, so no array of chosen lists is passed; from the second on,
  // the selector leaves out those already taken.
  selector_ = new StatListSelector(UiRect::Of(c.left + 5, c.top + 27, c.right - 5, c.bottom - 20), 100, false,
                                   index != 0 ? chosen : nullptr, 0);
  Add(selector_, false);
  Add(Button(c, true), false);
  Add(Button(c, false), false);
}

int16_t StatListSelectDialog::Message(UiMessage& m) {
  if (m.type == kOkSignal) {
    // The selection is read before the base class handles the OK, while the selector is certain to
    // exist.
    selector_->ParseSelection(folder_, name_);
    *item_ = selector_->CurrentId();
  }
  return Dialog::Message(m);
}

// ---------------------------------------------------------------------------
// Matrix import

bool StaMatrixElementToList(int row, int column, const char* name, int index) {
  // Row, column and index all count from 0, whereas the list is written from row 1: index 0 goes
  // to row 1. False means the element could not be read, has an unusable type or size, or could
  // not be written.
  uint32_t size = 0;
  uint8_t* address = nullptr;
  uint8_t type = 0;
  if (McsGetMatrixElement(kWorkFolder, kWorkMatrix, static_cast<uint32_t>(row), static_cast<uint32_t>(column), &size,
                          &address, &type) != kMcsOk)
    return false;
  // The element's bytes move when the list grows: copied first.
  const std::vector<uint8_t> bytes(address, address + size);
  StatCellValue cell;
  switch (type) {
    case kStatCellReal: {
      if (size < sizeof(DecimalNumber)) return false;
      DecimalNumber value;
      std::memcpy(&value, bytes.data(), sizeof value);
      cell.SetReal(value);
      break;
    }
    case kStatCellComplex: {
      if (size < sizeof(ComplexDecimal)) return false;
      ComplexDecimal value;
      std::memcpy(&value, bytes.data(), sizeof value);
      cell.SetComplex(value);
      break;
    }
    case kStatCellText: {
      // SetText receives no length, so a terminating zero must lie within the element's own bytes.
      if (!std::memchr(bytes.data(), 0, bytes.size())) return false;
      cell.SetText(bytes.data(), false);
      break;
    }
    case kStatCellExpression: {
      // An expression begins with a two-byte number that must not exceed the element's size;
      // otherwise the element is refused before SetText sees it.
      uint16_t stored = 0;
      if (size < sizeof stored) return false;
      std::memcpy(&stored, bytes.data(), sizeof stored);
      if (stored > size) return false;
      cell.SetText(bytes.data(), true);
      break;
    }
    default:
      return false;
  }
  return StaListWriteCell(kSystem, name, index + 1, cell);
}

// Writes each matrix column to one of the system lists, side by side. Lists already written stay
// so if a later column fails, and the layout and the focus are renewed in either case.
int StatListGrid::DistributeMatrix() {
  uint32_t rows = 0, columns = 0;
  int code = 0;
  if (McsGetMatrixDims(kWorkFolder, kWorkMatrix, &rows, &columns) != kMcsOk) {
    code = kErrMemory;
  } else if (columns > 6) {
    code = kErrDimension;
  } else {
    const int c = static_cast<int>(columns);
    // Used when no run of c neighbouring lists is empty: the last c lists are then replaced. Two
    // columns go to list5 and list6.
    int start = 7 - c;
    // Takes the leftmost run that is wholly empty. For two columns, first goes from 1 to 5; if
    // only list1 holds data, the columns land in list2 and list3.
    for (int first = 1; first + c - 1 <= 6; ++first) {
      bool empty = true;
      for (int k = first; k < first + c && empty; ++k) empty = StaListLength(kSystem, StatSystemListName(k)) <= 0;
      if (empty) {
        start = first;
        break;
      }
    }
    for (int j = 0; j < c && code == 0; ++j) {
      const char* name = StatSystemListName(start + j);
      if (McsCreateList(kSystem, name, sizeof(DecimalNumber), 0, 1) != kMcsOk) {
        code = kErrMemory;
        break;
      }
      // The break leaves only this loop; the outer one ends because code is no longer 0.
      for (uint32_t k = 0; k < rows; ++k)
        if (!StaMatrixElementToList(static_cast<int>(k), j, name, static_cast<int>(k))) {
          code = kErrMemory;
          break;
        }
    }
  }
  if (code) SysShowError(code, 0);
  Layout();
  if (headers_[0]) UiSetFocus(headers_[0]);
  return code;
}

void StatListGrid::ImportMatrix() {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* holder = manager ? manager->GetInputTarget() : nullptr;
  if (!holder) return;
  // The object with the input is asked to hand over its clip item through this pointer. It stays
  // null when there is no answer, and the import ends quietly. An item received is deleted here
  // once its text has been fetched.
  ClipItem* item = nullptr;
  UiMessage ask;
  ask.type = 3854;
  ask.target = holder;
  ask.source = this;
  ask.SetPointer(&item);
  holder->Message(ask);
  if (!item) return;
  MbString text;
  item->GetText(&text);
  delete item;
  if (text.ByteLength() == 0) return;
  std::vector<char> tokens(kTokBufferSize, 0);
  int length = 0, position = 0;
  // The length is tested first, so an overlong text never reaches the conversion into the fixed
  // token buffer. Returning here needs no clean-up, as neither the tree nor the scratch matrix
  // exists yet.
  if (static_cast<int>(std::strlen(text.Text())) >= kTokBufferSize ||
      TextToTokens(text.Text(), tokens.data(), &length, &position) != 0)
    return;
  ComplexDecimal z = {};
  uint8_t* tree = nullptr;
  int16_t code = 0;
  const bool approximate = StupGetFlag(4) != 0;
  const int outcome = CasApiEvalText(tokens.data(), &z, &tree, &code, approximate);
  // Only a result tree of the stored kind 12 is put into the scratch matrix and distributed; any
  // other result changes no list.
  if (outcome == kCasTextTree && tree && CasApiStoredKind(tree) == 12) {
    if (CasApiStoreMatrixVar(kWorkFolder, kWorkMatrix, tree, approximate) == 0) DistributeMatrix();
  }
  // Runs whether or not a matrix was stored, so no scratch variable is left after a failed
  // distribution. The tree is freed last, after the store call that reads it.
  McsDeleteVariable(kWorkFolder, kWorkMatrix);
  if (tree) CasFree(tree);
}
