// The spreadsheet's grid view: the headings, the cells with their formats, the cursor, the
// selection, the anchor and the pointed range, the scroll bars and the auto-scroll; the
// grid-tool base and the default selecting tool; how one cell's text is put into the
// grid's cell control.
#pragma once

#include <cstdint>

#include "apps/spreadsheet/cells/sprd_ref.h"
#include "ui/event_pane.h"
#include "ui/mb_string.h"

class ClipItem;
class SprdCell;
class SprdCellVisitor;
class SprdClipItem;
class SprdEntryField;
class SprdSheet;
class SprdGridView;
class UiVScrollBar;
class UiHScrollBar;
class UiScreen;

// What the grid asks of the window it lives in; the spreadsheet window implements it.
class SprdGridOwner {
 public:
  virtual ~SprdGridOwner() = default;
  // True while the window is in a modal state that refuses pen presses.
  virtual bool IsModalBusy() const { return false; }
  // The edit line takes over the current cell's text.
  virtual void UpdateEditLine() {}
  // Text dropped on the grid that is no cell data goes into the edit line.
  virtual void InsertEditText(const char* /*text*/) {}
  // The edit line's entry field, in which a cell is edited.
  virtual SprdEntryField* EntryField() { return nullptr; }
  // Commits the edited entry; false when it cannot be committed (the edit goes on).
  virtual bool FinishEdit() { return true; }
  // A character typed on the grid while no cell is edited; true when the window started
  // editing with it.
  virtual bool StartTyping(int /*code*/) { return false; }
};

// The control through which one cell's or one heading's text is drawn: its text, font
// and alignment style (left 64, right 32, centred 128, each with 1 added).
struct SprdCellControl {
  static constexpr uint16_t kLeft = 64 + 1;
  static constexpr uint16_t kRight = 32 + 1;
  static constexpr uint16_t kCentre = 128 + 1;

  MbString text;
  uint16_t style = kLeft;
  int fontId = 27;
};

// A cell's text and alignment for the cell control: a valid decimal value fitted with
// BcdFormatDisplay to (column width - 2) / (width of "0") characters, else the display text.
void SprdCellDrawText(const SprdCell& cell, int columnWidth, SprdCellControl* control);

// The base of the grid's tools. PenDown, PenUp and PenMove are the pen press, release
// and drag; PenEnter and PenLeave the pen entering and leaving the grid while pressed,
// which the grid hands to its current tool itself.
class SprdGridTool : public PenTool {
 public:
  explicit SprdGridTool(SprdGridView* grid, bool autoScroll) : grid_(grid), autoScroll_(autoScroll) {}
  ~SprdGridTool() override;

  // Starts the grid's auto-scroll timer while a stroke is tracked.
  void PenEnter(uint32_t point) override;
  // Stops it.
  void PenLeave(uint32_t point) override;
  // The auto-scroll tick.
  virtual void Timer() {}
  // A tool that carries cells hands out a clipboard item (replacing *item); none here.
  virtual void GetClipItem(void** /*item*/) {}

  SprdGridView* Grid() const { return grid_; }
  bool Tracking() const { return tracking_; }

 protected:
  SprdGridView* grid_;
  uint32_t point_ = 0;  // packed, in grid client coordinates
  bool tracking_ = false;
  bool autoScroll_;
};

// Kind 1: selects the cell under the pen and extends the selection while it is dragged.
class SprdSelectTool : public SprdGridTool {
 public:
  explicit SprdSelectTool(SprdGridView* grid) : SprdGridTool(grid, false) {}
  uint16_t Kind() const override { return 1; }
  void PenDown(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void Timer() override;
  PenTool* Clone() const override { return new SprdSelectTool(grid_); }
};

// Kind 3: drags the selection's cells to another place; a press and release on the start
// cell is a click on it.
class SprdDragTool : public SprdGridTool {
 public:
  explicit SprdDragTool(SprdGridView* grid) : SprdGridTool(grid, true) {}
  ~SprdDragTool() override;
  uint16_t Kind() const override { return 3; }
  void PenDown(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void PenEnter(uint32_t point) override;
  void PenLeave(uint32_t point) override;
  void Timer() override;
  // While the grid holds the pen, a new item sharing the dragged cells replaces *item.
  void GetClipItem(void** item) override;
  PenTool* Clone() const override { return new SprdDragTool(grid_); }
  const SprdClipItem* Item() const { return item_; }

 private:
  SprdClipItem* item_ = nullptr;
  SprdCellRef start_;
};

// Kind 4: while another object owns the input, a pen dragged into the grid picks a range
// for it; the range's text goes to that object when the pen is released.
class SprdRangePickTool : public SprdGridTool {
 public:
  explicit SprdRangePickTool(SprdGridView* grid) : SprdGridTool(grid, true) {}
  ~SprdRangePickTool() override;
  uint16_t Kind() const override { return 4; }
  void PenEnter(uint32_t point) override;
  void PenLeave(uint32_t point) override;
  void PenMove(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void Timer() override;
  PenTool* Clone() const override { return new SprdRangePickTool(grid_); }

 private:
  void MoveEnd(UiPoint screenPoint);
  UiObject* target_ = nullptr;
  SprdCellRef start_;
};

// Kind 5: drags a column's right border in the heading row.
class SprdColumnWidthTool : public SprdGridTool {
 public:
  explicit SprdColumnWidthTool(SprdGridView* grid) : SprdGridTool(grid, false) {}
  ~SprdColumnWidthTool() override;
  uint16_t Kind() const override { return 5; }
  void PenDown(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  PenTool* Clone() const override { return new SprdColumnWidthTool(grid_); }

 private:
  void InvertLine();
  void ReleasePen();
  int column_ = -1;
  int startX_ = 0;
  int currentX_ = 0;
  bool lineShown_ = false;
};

// Kind 6: a cell's text edited in the edit line's entry field; the pen picks a range
// whose text goes in at the cursor.
class SprdInCellEditTool : public SprdGridTool {
 public:
  SprdInCellEditTool(SprdGridView* grid, SprdEntryField* field, bool clear);
  ~SprdInCellEditTool() override;
  uint16_t Kind() const override { return 6; }
  int Character(const PaneEvent& event) override;
  int Key(const PaneEvent&) override { return 0; }
  void PenDown(const PaneEvent& event) override;
  void PenMove(const PaneEvent& event) override;
  void PenUp(const PaneEvent& event) override;
  void Timer() override;
  PenTool* Clone() const override { return new SprdInCellEditTool(grid_, field_, false); }

  // Inserts text at the cursor (the "=" rule applied to a text with nothing left of the
  // cursor); with keep the text stays part of the left side.
  void InsertText(const char* text, bool keep);
  // Escape: the starting text back.
  void Restore();
  void Clear();
  SprdEntryField* Field() const { return field_; }
  const MbString& Left() const { return left_; }
  const MbString& Right() const { return right_; }

 private:
  // The field's text split at its cursor.
  void Split();
  void ShowPick(UiPoint screenPoint);

  SprdEntryField* field_;
  MbString start_;
  MbString left_;
  MbString right_;
  SprdCellRef pickStart_;
  uint16_t firstChar_ = 0;
};

class SprdGridView : public ToolPane {
 public:
  static constexpr uint16_t kVScrollId = 1000;
  static constexpr uint16_t kHScrollId = 1001;
  static constexpr uint16_t kAutoScrollTimer = 1001;
  static constexpr int kAutoScrollPeriod = 9;
  static constexpr int kScrollBarSize = 10;

  // Shows sheet (which the caller keeps alive while the grid lives).
  SprdGridView(const UiRect& rect, SprdSheet* sheet, SprdGridOwner* owner = nullptr);
  ~SprdGridView() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  int Key(const PaneEvent& event) override;

  SprdSheet* Sheet() const { return sheet_; }
  // Shows another sheet (kept alive by the caller): the cursor on A1, no selection, the
  // sheet recalculated and drawn.
  void SetSheet(SprdSheet* sheet);
  SprdGridOwner* Owner() const { return owner_; }

  // --- geometry (screen coordinates)
  void Layout();
  void UpdateVisible();
  UiRect CellsArea() const { return cellsArea_; }
  UiRect CellRect(int row, int column) const;
  UiRect CellRectClipped(int row, int column) const;
  SprdCellRef CellAtPoint(UiPoint point) const;
  // Row or column 0 for a point on a heading (above topRow, left of leftColumn).
  SprdCellRef CellAtPointOrHeading(UiPoint point) const;
  // The column whose right edge lies within 4 pixels of a point on the heading row; -1.
  int ColumnEdgeAt(UiPoint point) const;
  void SetTopLeft(int row, int column);
  void ScrollBy(int rowDelta, int columnDelta);
  bool ScrollToShow(int row, int column);
  int TopRow() const { return topRow_; }
  int LeftColumn() const { return leftColumn_; }
  int BottomRow() const { return bottomRow_; }
  int RightColumn() const { return rightColumn_; }

  // --- scroll bars and options
  void ShowScrollBars(bool on);
  bool ScrollBarsShown() const { return scrollBarsShown_; }
  void UpdateScrollBars();
  void PlaceScrollBars();
  UiVScrollBar* VScroll() const { return vScroll_; }
  UiHScrollBar* HScroll() const { return hScroll_; }
  void LoadOptions();
  int SaveOptions() const;
  void ApplyOptions(int scrollBars, int cursorMovement);
  int CursorMovement() const { return cursorMovement_; }
  void SetCursorMovement(int movement) { cursorMovement_ = movement; }

  // --- cursor, selection, anchor, pointed range
  SprdCellRef CursorCell() const { return SprdCellRef(cursorRow_, cursorColumn_); }
  SprdCellRef AnchorCell() const { return SprdCellRef(anchorRow_, anchorColumn_); }
  SprdCellRange Selection() const { return selection_; }
  SprdCellRange PointRange() const { return pointRange_; }
  // The selection while shown, else the cursor cell as a one-cell range.
  SprdCellRange SelectionRange() const;
  // The anchor while shown, else the selection's first corner (clamped), else the cursor.
  SprdCellRef ActiveCell() const;
  // The sheet's cell at the cursor while the cursor is shown; null otherwise or when empty.
  SprdCell* CurrentCell() const;
  bool CursorShown() const { return cursorShown_; }
  bool SelectionShown() const { return selectionShown_; }
  bool AnchorShown() const { return anchorShown_; }
  bool PointShown() const { return pointShown_; }

  void SetCursor(SprdCellRef cell, bool scroll);
  void SetAnchor(SprdCellRef cell, bool scroll);
  void ShowCursor(bool on);
  void ShowSelection(bool on);
  void ShowAnchor(bool on);
  void SelectRange(const SprdCellRange& range);
  void ClearSelection();
  void SetPointRange(const SprdCellRange& range, bool shown);
  // Adds the delta to the active cell and puts the cursor (or the anchor while shown) there.
  void MoveCursor(int rowDelta, int columnDelta);

  // --- selecting with the pen (the select tool's calls)
  void BeginSelect(UiPoint point);
  void ExtendSelect(UiPoint point);
  void EndSelect(UiPoint point);

  // --- auto-scroll
  void StartAutoScroll();
  void StopAutoScroll();
  void SetAutoScrollDirection(UiPoint point);
  int ScrollRowStep() const { return scrollRowStep_; }
  int ScrollColumnStep() const { return scrollColumnStep_; }

  // Installs a new select tool as the pending tool, safe while a tool runs.
  void ReturnToSelectTool();
  // Starts editing the cursor cell in the owner's entry field (emptied with clear).
  void StartInCellEdit(bool clear);
  // The in-cell edit tool while it is current, else null.
  SprdInCellEditTool* InCellEditTool();
  // The grid's client point of a pen event as a screen point.
  UiPoint ToScreen(UiPoint clientPoint) const;
  // Sends 3850 (the cursor or selection changed) to the owner window.
  void NotifySelection();

  // Redraws the cells, headings and highlights at once.
  void Redraw();

  // --- commands and paste
  // Chooses the tool for a pen press at a screen point; false when the press is refused.
  bool HandlePenDown(UiPoint point);
  // Sends 3851 (the edit line takes over the current cell's text) to the owner window.
  void NotifyEditLine();
  // Runs the format visitor over the selection after an undo step; false without one.
  bool ApplyToSelection(SprdCellVisitor* visitor);
  void SetSelectionBold(bool on);
  void SetSelectionAlign(int align);
  void SetSelectionNumFormat(int format, int digits);
  void SetSelectionDecimalMode(bool on);
  void SetSelectionExprInput(bool on);
  void ClearSelectedCells();
  // The column at least 10 pixels wide (the format caps it at 80).
  void SetColumnWidth(int column, int width);
  // Registers an undo step holding a copy of the whole sheet; false when none could be made.
  bool SaveUndo();
  void Recalculate();
  // Pastes a clipboard or drop object at the active cell (the anchor while it shows);
  // plain text is stored only with allowText. True when something was pasted.
  bool PasteData(const ClipItem* item, bool allowText);
  void PasteFromClipboard();
  void DropData(const ClipItem* item);
  // A clipboard item of the selection (the caller owns it).
  SprdClipItem* MakeClipItem() const;
  // Moves the dragged cells by (drop - start), their relative references moving as in a
  // paste; the moved area becomes the selection.
  void DropDraggedCells(const SprdClipItem& item, SprdCellRef start, SprdCellRef drop);
  // Shows or hides the outline of the place the dragged cells would go.
  void ShowDropOutline(const SprdClipItem* item, SprdCellRef start, SprdCellRef at);
  void HideDropOutline();

 private:
  void DrawHeadings(UiScreen* s);
  void DrawRow(UiScreen* s, int row, const UiRect& drawClip);
  void DrawCell(UiScreen* s, const SprdCell& cell, const UiRect& rect, int columnWidth);
  void DrawHighlights(UiScreen* s);
  // Inverts the rectangle's frame.
  void InvertFrame(UiScreen* s, const UiRect& rect);
  UiRect RangeRect(const SprdCellRange& range) const;
  // The draw sequence: the highlights inverted off, the change, inverted on again.
  template <typename Fn>
  void ChangeHighlight(Fn change);

  SprdSheet* sheet_;
  SprdGridOwner* owner_;
  SprdCellControl cellControl_;
  SprdCellRange selection_;
  SprdCellRange pointRange_;
  int16_t cursorRow_ = 1, cursorColumn_ = 1;
  int16_t anchorRow_ = 1, anchorColumn_ = 1;
  int16_t scrollRowStep_ = 0, scrollColumnStep_ = 0;
  uint16_t topRow_ = 1, leftColumn_ = 1;
  uint16_t bottomRow_ = 1, rightColumn_ = 1;
  bool cursorShown_ = true;
  bool selectionShown_ = false;
  bool pointShown_ = false;
  bool anchorShown_ = false;
  bool scrollBarsShown_ = false;
  int32_t cursorMovement_ = 1;
  UiRect cellsArea_;
  UiVScrollBar* vScroll_ = nullptr;
  UiHScrollBar* hScroll_ = nullptr;
  bool highlightsDrawn_ = false;
  bool dropShown_ = false;
  UiRect dropRect_;
  SprdCellRef selectStart_;
};

// The box shown when a selection to be filled holds 501 cells or more.
void SprdCheckRangeSize();

// The column's letters: A .. Z, AA .. BL; empty outside 1..64.
MbString SprdColumnLetters(int column);
