// The grid's commands: the format commands on the selection, clearing, column widths, the
// undo step taken before a change, recalculation, and pasting clipboard and drop objects.
#include <algorithm>
#include <vector>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_tree_util.h"
#include "apps/spreadsheet/cells/sprd_visitor.h"
#include "apps/spreadsheet/ui/sprd_clip_undo.h"
#include "apps/spreadsheet/ui/sprd_grid_view.h"
#include "cas/applayer/heap_tree.h"
#include "cas/core/cas_ops.h"
#include "cas/core/expr_handle.h"
#include "math2d/edit/clip_item.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/math_node.h"
#include "storage/messages.h"
#include "storage/sys_services.h"
#include "ui/ui_screen.h"
#include "ui/app_frame.h"
#include "ui/object_manager.h"
#include "ui/ui_message.h"

namespace {

// Carries out the grid's changes to its sheet and then brings the view in line with them. The
// commands that change cell contents or formats first call SaveUndo and give up when it fails;
// after the change they mark the sheet, notify it and redraw. Format commands share
// ApplyToSelection and differ only in their visitor. Pasting tries cells, then a matrix, then
// text, and leaves the pasted area selected; dropping builds on it but sends a plain text to the
// owner's edit line.
constexpr int kMaxFillCells = 500;

// In pasted text a tab parts columns and a return parts rows; a line feed is not looked for.
bool HoldsTabOrReturn(const MbString& text) { return text.ContainsChar('\t') || text.ContainsChar('\r'); }

// The rows and columns that a list (n x 1) or a matrix (rows x the widest row) without
// references fills; 0 x 0 for anything else.
void ValueBlockSize(const CasHeapTree* tree, int* rows, int* columns) {
  *rows = 0;
  *columns = 0;
  const ExprNode* root = CasHeapRoot(tree);
  const int op = CasHeapOp(root);
  // A list or matrix with references yields 0 x 0, so the caller treats it as an ordinary entry
  // and not as fixed values.
  if ((op != kOpList && op != kOpMatrix) || SprdContainsRef(tree)) return;
  std::vector<CasHeapTree*> lines;
  SprdHeapArgCopies(tree, &lines);
  *rows = static_cast<int>(lines.size());
  *columns = lines.empty() ? 0 : 1;
  for (const CasHeapTree* line : lines) {
    // The widest line decides: a list of the lists {1,2} and {3,4,5} gives 2 x 3, and a flat list
    // of three numbers 3 x 1.
    const int lineOp = CasHeapRootOp(line);
    if (lineOp == kOpList || (op == kOpMatrix && lineOp == kOpMatrix))
      *columns = std::max(*columns, CasHeapArgCount(CasHeapRoot(line)));
  }
  // The lines are copies owned by this function, so every way out after they are made has to pass
  // here.
  SprdFreeHeapTrees(&lines);
}

}  // namespace

void SprdCheckRangeSize() {
  // No size is checked here: this only shows the error box, and the caller has already compared
  // the cell count with its limit.
  SysMessageBox box;
  box.title = MsgGetText(340);
  box.firstLine = MsgGetText(1452);
  box.text = MsgGetText(1453);
  box.style = kSysBoxStyleError;
  SysShowMessageBox(box);
}

void SprdGridView::NotifyEditLine() {
  // The owner is updated at once, while the parent hears through the queue, after the current
  // message.
  if (owner_) owner_->UpdateEditLine();
  if (!parent) return;
  UiMessage m;
  m.type = 3851;
  m.target = parent;
  m.source = this;
  if (MessageQueue* q = UiGetMessageQueue()) q->PushUnique(m);
}

bool SprdGridView::HandlePenDown(UiPoint point) {
  // While a formula is edited in place the press picks a range for it.
  if (InCellEditTool()) return !(owner_ && owner_->IsModalBusy());
  if (owner_ && owner_->IsModalBusy()) return false;
  PenTool* tool = GetTool();
  const int kind = tool ? tool->Kind() : 0;
  // Tools of kinds 3 and 4 do not outlast the next press: the select tool is put back first, and
  // the tests below may replace it again.
  if (kind == 3 || kind == 4) {
    SetTool(new SprdSelectTool(this));
  }
  // The column edge is tested before the selection, so a press on an edge changes the width and
  // never starts a drag.
  const int edge = ColumnEdgeAt(point);
  if (edge > 0) {
    SetTool(new SprdColumnWidthTool(this));
  } else if (selectionShown_ && RangeRect(selection_).ContainsPoint(point.x, point.y) &&
             cellsArea_.ContainsPoint(point.x, point.y)) {
    SetTool(new SprdDragTool(this));
  }
  return true;
}

bool SprdGridView::SaveUndo() {
  if (!sheet_) return false;
  auto* step = new SprdSheetUndo(sheet_);
  // True means that the caller may go ahead. Without a copy the answer is false, and the change
  // must not be made.
  if (!step->HasCopy()) {
    delete step;
    return false;
  }
  if (CurrentAppFrame()) {
    // A registered step is no longer deleted here. Without a frame the step is dropped, yet the
    // result stays true, so the change itself still goes through.
    step->Register();
  } else {
    delete step;  // nobody to undo it
  }
  return true;
}

bool SprdGridView::ApplyToSelection(SprdCellVisitor* visitor) {
  // The undo copy must be taken before the visitor walks, or it would hold the changed cells.
  // False means that nothing was touched.
  if (!sheet_ || !SaveUndo()) return false;
  visitor->Walk(SelectionRange());
  visitor->Finish();
  sheet_->modified = 1;
  sheet_->NotifyChanged();
  Redraw();
  return true;
}

void SprdGridView::SetSelectionBold(bool on) {
  SprdSetBoldVisitor v(sheet_, on);
  ApplyToSelection(&v);
}

void SprdGridView::SetSelectionAlign(int align) {
  SprdSetAlignVisitor v(sheet_, align);
  ApplyToSelection(&v);
}

void SprdGridView::SetSelectionNumFormat(int format, int digits) {
  SprdSetNumFormatVisitor v(sheet_, format, digits);
  ApplyToSelection(&v);
}

void SprdGridView::SetSelectionDecimalMode(bool on) {
  SprdSetDecimalModeVisitor v(sheet_, on);
  // Unlike bold or alignment, this setting is followed by a recalculation, and only if it was
  // really applied.
  if (ApplyToSelection(&v)) Recalculate();
}

void SprdGridView::SetSelectionExprInput(bool on) {
  SprdSetExprInputVisitor v(sheet_, on);
  if (ApplyToSelection(&v)) Recalculate();
}

void SprdGridView::ClearSelectedCells() {
  // During in-cell editing only the typed text is emptied; the sheet stays as it is and no undo
  // step is taken.
  if (SprdInCellEditTool* editing = InCellEditTool()) {
    editing->Clear();
    return;
  }
  if (!sheet_ || !SaveUndo()) return;
  SprdClearVisitor v(sheet_);
  v.Walk(SelectionRange());
  v.Finish();
  // If the visitor found nothing to clear, the sheet is not marked as modified and no
  // recalculation is asked for.
  if (v.cleared) {
    sheet_->modified = 1;
    sheet_->recalcPending = 1;
    sheet_->NotifyChanged();
  }
  Redraw();
  NotifyEditLine();
}

void SprdGridView::SetColumnWidth(int column, int width) {
  // Columns count from 1, and others are ignored. Widths below 10 are raised, so a width of 4
  // becomes 10.
  if (!sheet_ || column < 1 || column > kSprdColumns) return;
  SprdSetWidthVisitor v(sheet_, std::max(width, 10));
  v.SetWidth(column, column);
  Layout();
  Redraw();
}

void SprdGridView::Recalculate() {
  if (!sheet_) return;
  sheet_->Recalculate();
  SprdCompactVisitor compact(sheet_);
  compact.Compact();
  Redraw();
}

SprdClipItem* SprdGridView::MakeClipItem() const {
  // The grid keeps no pointer to the new item, so the caller takes it over; without a sheet the
  // result is null.
  return sheet_ ? new SprdClipItem(*sheet_, SelectionRange()) : nullptr;
}

bool SprdGridView::PasteData(const ClipItem* item, bool allowText) {
  if (!item || !sheet_) return false;
  const bool cells = item->HasFormat(kSprdClipCells);
  const bool math = item->HasFormat(kClipMath);
  const bool text = item->HasFormat(kClipText);
  // An item in no usable format is turned away before SaveUndo, so it leaves no undo step behind.
  if (!cells && !math && !text) return false;
  if (!SaveUndo()) return false;
  const SprdCellRef target = ActiveCell();
  bool pasted = false;
  SprdCellRange area;
  if (cells) {
    SprdClipItem received;
    item->GetData(&received, kSprdClipCells);
    const SprdSheet* clip = received.Cells().Sheet();
    const SprdCellRange from = received.Cells().Range();
    if (clip) {
      NotifyEditLine();
      const SprdCellRange selection = SelectionRange();
      const bool oneCell = clip->usedRows == 1 && clip->usedColumns == 1;
      const SprdCellRef origin(from.FirstRow(), from.FirstColumn());
      // One copied cell fills the whole selection, up to kMaxFillCells: 20 x 25 = 500 cells pass,
      // while 26 x 20 = 520 bring up the box and nothing is filled.
      if (oneCell && selectionShown_ && (selection.RowCount() > 1 || selection.ColumnCount() > 1)) {
        if (selection.RowCount() * selection.ColumnCount() > kMaxFillCells) {
          SprdCheckRangeSize();
          return false;
        }
        sheet_->FillFromCell(*clip, origin, selection);
        area = selection;
      } else {
        SprdCellRef at = target;
        // A copy that covers all rows or all columns must start at the first one, or it would run
        // off the sheet: whole columns pasted with the cursor in C5 go to C1.
        if (from.CoversAllRows()) at.row = 1;
        if (from.CoversAllColumns()) at.column = 1;
        sheet_->PasteBlock(*clip, origin, at);
        // An empty copy still counts as one cell. Three used rows pasted at row 5 give the area 5
        // to 5 + 3 - 1 = 7.
        area.Set(at.row, at.column, at.row + std::max(1, clip->usedRows) - 1,
                 at.column + std::max(1, clip->usedColumns) - 1);
      }
      pasted = true;
    }
  }
  if (!pasted && math) {
    NodeRef node;
    item->GetData(&node, kClipMath);
    // Any other kind of math leaves pasted false, so the item's text gets its turn below.
    if (node.IsSet() && node->Kind() == kNodeKindMatrix) {
      // The matrix's element texts, row by row, go through the sheet's text paste.
      auto* grid = static_cast<MatrixGrid*>(node.Get());
      MbString rows;
      for (int r = 0; r < grid->Rows(); ++r) {
        for (int c = 0; c < grid->Cols(); ++c) {
          NodeRef cell = grid->GetCell(r, c);
          if (cell.IsSet()) rows.Append(cell->ToLinearText(nullptr));
          // Separators stand between elements and not after the last, giving "a\tb\rc\td" for a 2
          // x 2 matrix. They are written for empty elements too, so the later ones keep their
          // places.
          if (c + 1 < grid->Cols()) rows.AppendCStr("\t");
        }
        if (r + 1 < grid->Rows()) rows.AppendCStr("\r");
      }
      sheet_->PasteText(rows.Text(), target.row, target.column);
      area.Set(target.row, target.column, target.row + grid->Rows() - 1, target.column + grid->Cols() - 1);
      pasted = true;
    }
  }
  if (!pasted && text) {
    MbString t;
    item->GetData(&t, kClipText);
    if (HoldsTabOrReturn(t)) {
      sheet_->PasteText(t.Text(), target.row, target.column);
      int rows = 1, columns = 1, width = 1;
      for (const char* p = t.Text(); *p; ++p) {
        // width counts the columns of the current row and starts again at 1 after a return:
        // "1\t2\t3\r4" gives 2 rows and 3 columns.
        if (*p == '\t') columns = std::max(columns, ++width);
        if (*p == '\r') ++rows, width = 1;
      }
      area.Set(target.row, target.column, target.row + rows - 1, target.column + columns - 1);
      pasted = true;
    } else {
      SprdNormalizeNumberText(&t);
      // The compiler gets the text without its "=". A text with "=" is never spread over cells,
      // even if it is a list; it stays a formula in one cell.
      const bool formula = t.Text()[0] == '=';
      ExprHandle compiled;
      int stop = 0;
      const int code = SprdCompileFormula(formula ? t.Text() + 1 : t.Text(), &compiled, &stop);
      const CasHeapTree* tree = compiled.GetTree();
      int rows = 0, columns = 0;
      if (code == 0 && tree && !formula) ValueBlockSize(tree, &rows, &columns);
      if (rows > 0 && columns > 0) {
        sheet_->PutValues(target.row, target.column, tree);
        area.Set(target.row, target.column, target.row + rows - 1, target.column + columns - 1);
        pasted = true;
      } else if (allowText) {
        // The text is stored whatever the compilation answered; the result served only to find out
        // whether it is a block of values.
        sheet_->SetCellText(target.row, target.column, t.Text(), 1);
        area.Set(target.row, target.column, target.row, target.column);
        pasted = true;
      }
    }
  }
  if (!pasted) return false;
  sheet_->modified = 1;
  sheet_->recalcPending = 1;
  sheet_->NotifyChanged();
  // A block may reach past the sheet's edge, so both corners are drawn back before the area is
  // selected.
  SprdCellRef first(area.row1, area.column1), last(area.row2, area.column2);
  first.Clamp();
  last.Clamp();
  area.SetFromRefs(first, last);
  if (area.RowCount() > 1 || area.ColumnCount() > 1) {
    SelectRange(area);
  } else {
    ClearSelection();
    SetCursor(first, true);
  }
  Redraw();
  return true;
}

void SprdGridView::PasteFromClipboard() {
  const ClipItem* item = nullptr;
  if (AppFrame* frame = CurrentAppFrame()) item = frame->GetClipboard();
  else if (ObjectManager* m = UiGetObjectManager()) item = m->GetClipboardItem();
  // A null item is allowed, since PasteData turns it away. The steps below run whether or not
  // something was pasted.
  PasteData(item, true);
  if (PenTool* tool = GetTool(); tool && tool->Kind() == 4) ReturnToSelectTool();
  Redraw();
  ShowAnchor(false);
  NotifySelection();
}

void SprdGridView::DropData(const ClipItem* item) {
  // With allowText false, PasteData leaves a single plain text alone, which brings it to the edit
  // line at the end of this method.
  if (!item || PasteData(item, false) || !item->HasFormat(kClipText)) return;
  MbString t;
  item->GetData(&t, kClipText);
  if (HoldsTabOrReturn(t)) {
    const SprdCellRef at = anchorShown_ ? AnchorCell() : ActiveCell();
    // SaveUndo also fails without a sheet, so sheet_ can be used inside.
    if (SaveUndo()) {
      sheet_->PasteText(t.Text(), at.row, at.column);
      sheet_->modified = 1;
      sheet_->NotifyChanged();
      Redraw();
    }
    return;
  }
  SprdNormalizeNumberText(&t);
  if (owner_) owner_->InsertEditText(t.Text());
}

void SprdGridView::ShowDropOutline(const SprdClipItem* item, SprdCellRef start, SprdCellRef at) {
  if (!item || !item->Cells().Sheet()) return;
  const SprdCellRange from = SelectionRange();
  // The outline moves by the distance from the grabbed cell to the cell under the pen: B2:C3
  // grabbed at B2 and held over D5 shifts by 3 rows and 2 columns, to D5:E6.
  SprdCellRef first(from.FirstRow() + at.row - start.row, from.FirstColumn() + at.column - start.column);
  SprdCellRef last(from.LastRow() + at.row - start.row, from.LastColumn() + at.column - start.column);
  first.Clamp();
  last.Clamp();
  SprdCellRange range;
  range.SetFromRefs(first, last);
  const UiRect rect = RangeRect(range);
  // An unchanged rectangle is left standing; erasing and drawing it at each pen move would serve
  // nothing.
  if (dropShown_ && rect.left == dropRect_.left && rect.top == dropRect_.top && rect.right == dropRect_.right &&
      rect.bottom == dropRect_.bottom)
    return;
  // The old outline has to go before dropRect_ is overwritten, because it is erased by inverting
  // that very rectangle once more.
  HideDropOutline();
  UiScreen* s = UiGetScreen();
  dropRect_ = rect;
  dropShown_ = true;
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Invalidate(cellsArea_);
  InvertFrame(s, dropRect_);
  s->EndDraw();
}

void SprdGridView::HideDropOutline() {
  if (!dropShown_) return;
  dropShown_ = false;
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Invalidate(cellsArea_);
  InvertFrame(s, dropRect_);
  s->EndDraw();
}

void SprdGridView::DropDraggedCells(const SprdClipItem& item, SprdCellRef start, SprdCellRef drop) {
  const SprdSheet* clip = item.Cells().Sheet();
  if (!sheet_ || !clip || !SaveUndo()) return;
  const SprdCellRange from = item.Cells().Range();
  SprdCellRef at(from.FirstRow() + drop.row - start.row, from.FirstColumn() + drop.column - start.column);
  at.Clamp();
  // The source is cleared before the paste. If the old and new places overlap, as when A1:A3 moves
  // down by one row, clearing afterwards would wipe cells just pasted. The contents come from the
  // item's own sheet, not from the cleared cells.
  SprdClearVisitor clear(sheet_);
  clear.Walk(from);
  clear.Finish();
  sheet_->PasteBlock(*clip, SprdCellRef(from.FirstRow(), from.FirstColumn()), at);
  sheet_->modified = 1;
  sheet_->recalcPending = 1;
  sheet_->NotifyChanged();
  SprdCellRef last(at.row + std::max(1, clip->usedRows) - 1, at.column + std::max(1, clip->usedColumns) - 1);
  // Only the selection is cut at the sheet's edge here; PasteBlock was given the top left cell
  // alone.
  last.Clamp();
  SprdCellRange area;
  area.SetFromRefs(at, last);
  ClearSelection();
  SetCursor(at, true);
  if (area.RowCount() > 1 || area.ColumnCount() > 1) SelectRange(area);
  Redraw();
  NotifySelection();
}
