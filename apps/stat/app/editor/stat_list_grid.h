// StatListGrid: the table of the statistics list editor. Its columns are the editor's 99
// columns, each showing the list "LISTSYS" assigns to it; row 0 holds the list names, rows 1 to
// 9999 the elements and row 10000 (drawn at the bottom as "Cal") the column's formula. A fixed
// set of 20 column slots by 40 row slots of cells is re-labelled as the two scroll bars move.
#pragma once

#include <cstdint>
#include <memory>

#include "apps/stat/app/stat_cell_value.h"
#include "ui/ui_window.h"

class UiHScrollBar;
class UiTextButton;
class UiVScrollBar;
struct UiScrollInfo;

class StatListGrid : public UiWindow {
 public:
  static constexpr int kSlots = 20;
  static constexpr int kRowSlots = 40;
  static constexpr int kColumns = 99;
  static constexpr int kLastDataRow = 9999;
  static constexpr int kFormulaRow = 10000;
  static constexpr uint16_t kColumnBarId = 2001;
  static constexpr uint16_t kRowBarId = 2002;
  static constexpr uint16_t kFirstFormulaId = 240;
  static constexpr uint16_t kFirstHeaderId = 260;
  // Notifications the parent receives: before a move, after it, after a scroll.
  static constexpr uint16_t kMsgBeforeMove = 1784;
  static constexpr uint16_t kMsgAfterMove = 1800;
  static constexpr uint16_t kMsgScrolled = 1816;
  static constexpr uint16_t kMsgDeleteKey = 47;
  static constexpr uint16_t kMsgPenUp = 11;
  // Styles of the cells.
  static constexpr uint16_t kNumberStyle = 0x8021;
  static constexpr uint16_t kTextStyle = 0x8041;
  static constexpr uint16_t kLockedFormulaStyle = 0x8081;
  // ScrollFlags bits.
  static constexpr int kRightOfView = 1;
  static constexpr int kLeftOfView = 2;
  static constexpr int kAboveView = 4;
  static constexpr int kBelowView = 8;

  // widthMode 2, 3 or 4; the current cell (column 1 to 99, row 0 to 10000).
  StatListGrid(const UiRect& rect, int widthMode, int column, int row);
  ~StatListGrid() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  // Lays the cells out for the new rectangle (no focus step) and widens the row range to what
  // the lists need.
  void Resize(const UiRect& rect) override;

  // Column width of the width mode (55, 37, or 25).
  int ColumnWidth() const;
  void UpdateVisibleColumns();
  int VisibleRows() const;
  int VisibleColumns() const { return visibleColumns_; }
  int ColumnRangeMax() const;
  int RowRangeMax() const;

  // Formats the object of cell (column, row) from main memory; -1 means the current one. True
  // when the column has a list.
  bool FormatCell(int column, int row, bool redraw);
  void Layout();
  void FormatAll();
  void RenumberRows(bool redraw);
  void RedrawColumn(int slot);
  void RedrawListColumns(int column, bool renumber);
  void ClearCellFocus();
  bool IsCellMarked(int column, int row) const;
  // Shows ">" in the current cell (the cell being edited in the entry line).
  void MarkEditedCell();
  int ScrollFlags() const;
  void EnsureVisible(bool layout);
  void Arrange(bool noFocusStep);
  bool GrowRowRange();
  // A tap on a cell: false when the move was refused.
  bool MoveTo(int column, int row);
  // Up (606) or Down (607): true when the row changed.
  bool MoveRow(uint16_t key, bool redraw);
  void FocusCurrentCell(bool force);
  // Whether the list editor is the frame's active window (or there is none).
  static bool EditorIsActive();
  bool CheckCurrentList(bool force);
  bool ValidateCurrentList();
  void DropMissingLists();

  // The formula cache of columns 1 to 99 (loaded from "LISTCAL").
  const char* Formula(int n) const;
  void LoadFormula(int n);
  void SetFormula(int n, const char* text);
  void ClearFormulas(bool deleteStored);

  // The matrix import of a drop (message 11), and the copy of "_STATMAT" into list1 to list6.
  void ImportMatrix();
  int DistributeMatrix();

  // Current cell, first visible column and row, the width mode.
  int CurrentColumn() const { return column_; }
  int CurrentRow() const { return row_; }
  void SetCurrent(int column, int row) {
    column_ = column;
    row_ = row;
  }
  int FirstColumn() const;
  int FirstRow() const;
  int WidthMode() const { return widthMode_; }
  void SetWidthMode(int mode) { widthMode_ = mode; }
  bool MovesEnabled() const { return movesEnabled_; }
  void SetMovesEnabled(bool on) { movesEnabled_ = on; }
  bool CommitFailed() const { return commitFailed_; }
  void SetCommitFailed(bool on) { commitFailed_ = on; }
  StatCellValue& Scratch() { return scratch_; }
  UiHScrollBar* ColumnBar() const { return columnBar_; }
  UiVScrollBar* RowBar() const { return rowBar_; }
  // Scroll bar records: position and maximum set and the bar updated.
  void SetRowScroll(int position, int maximum);
  void SetColumnScroll(int position, int maximum);
  // The objects of a slot (null outside 0 to 19, or 0 to 39 for rows).
  UiTextButton* Header(int slot) const;
  UiTextButton* FormulaCell(int slot) const;
  UiTextButton* Cell(int slot, int rowSlot) const;
  UiTextButton* RowLabel(int rowSlot) const;
  // The object showing cell (column, row), null when it is not in view.
  UiTextButton* CellObject(int column, int row) const;
  // Whether the current cell is in view (a column in the visible slots; a data row among
  // the visible rows).
  bool CurrentInView() const;
  void Redraw();

 private:
  void Notify(uint16_t type, uint16_t data);
  void PlaceChildren();
  void UpdateBars();
  UiScrollInfo ColumnInfo() const;
  UiScrollInfo RowInfo() const;
  void SetColumnInfo(const UiScrollInfo& info);
  void SetRowInfo(const UiScrollInfo& info);
  bool ColumnIsListVariable(int column) const;
  void AfterHorizontalKey();

  int16_t visibleColumns_ = 0;
  int16_t widthMode_ = 3;
  UiHScrollBar* columnBar_ = nullptr;
  UiVScrollBar* rowBar_ = nullptr;
  StatCellValue scratch_;
  int16_t column_ = 1;
  int16_t row_ = 1;
  bool movesEnabled_ = true;
  bool commitFailed_ = false;
  std::unique_ptr<char[]> formulas_[kColumns];
  UiTextButton* cells_[kSlots][kRowSlots] = {};
  char headerText_[kSlots][11] = {};
  char rowText_[kRowSlots][5] = {};
  char cellText_[kSlots][kRowSlots][23] = {};
  char calText_[8] = {};
  char formulaText_[kSlots][23] = {};
  UiTextButton* headers_[kSlots] = {};
  UiTextButton* rowLabels_[kRowSlots] = {};
  UiTextButton* calLabel_ = nullptr;
  UiTextButton* formulaCells_[kSlots] = {};
};

// Writes element (row, column) of "_STATMAT" in "@APLWORK" as element index + 1 of the list
// name of "system" (padding with undefined values): true when it was written.
bool StaMatrixElementToList(int row, int column, const char* name, int index);
