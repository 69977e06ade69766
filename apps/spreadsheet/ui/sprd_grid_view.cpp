// The grid view: geometry, scrolling, the highlights with their inverting draw sequence,
// drawing with the text overflow rule, the auto-scroll, the grid-tool base and the select
// tool, and a cell's text for the cell control.
#include "apps/spreadsheet/ui/sprd_grid_view.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/spreadsheet/cells/bcd_format_display.h"
#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_visitor.h"
#include "apps/spreadsheet/ui/sprd_clip_undo.h"
#include "apps/spreadsheet/ui/sprd_edit_line.h"
#include "math2d/edit/clip_item.h"
#include "numtext/mbtext.h"
#include "ui/app_window.h"
#include "ui/object_manager.h"
#include "ui/spreadsheet_options.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_scroll_bar.h"

namespace {

constexpr Brush kPaper{0, 0, Brush::kFill};
constexpr Brush kInk{1, 1, Brush::kFill};

// Works with or without a screen: when there is none, the width comes from UiMeasureText(), so
// callers need no check of their own.
int TextWidthIn(UiScreen* s, const char* text, const UiFont* font) {
  return s ? s->TextWidth(text, font, -1) : UiMeasureText(text, font, -1);
}

// Whether the application window that holds o is not the frame's active one.
bool InInactiveWindow(const UiObject* o) {
  for (const UiObject* p = o->parent; p; p = p->parent)
    if (const auto* window = dynamic_cast<const AppWindow*>(p)) return !window->IsActive();
  // An object with no AppWindow above it counts as being in an active window, so the pen-down
  // handler leaves the focus alone for it.
  return false;
}

}  // namespace

// Columns count from 1. One letter serves 1 to 26, two serve the rest, and a column outside the
// sheet gives an empty string rather than a wrong name.
MbString SprdColumnLetters(int column) {
  if (column < 1 || column > kSprdColumns) return MbString();
  char letters[3] = {0, 0, 0};
  if (column <= 26) {
    letters[0] = static_cast<char>('A' + column - 1);
  } else {
    // Both letters work on column - 1, so that multiples of 26 stay with the letter before. Column
    // 52 gives 51 / 26 - 1 = 0 and 51 % 26 = 25, which is "AZ"; column 53 gives 1 and 0, which is
    // "BA".
    letters[0] = static_cast<char>('A' + (column - 1) / 26 - 1);
    letters[1] = static_cast<char>('A' + (column - 1) % 26);
  }
  return MbString(letters);
}

// Fills the control with the font, text and alignment that DrawCell() then draws. A valid number
// is first formatted to the characters its column can hold; everything else, and a number whose
// formatting came out empty, takes the cell's own display text.
void SprdCellDrawText(const SprdCell& cell, int columnWidth, SprdCellControl* control) {
  control->fontId = cell.CellFontId();
  bool numberShown = false;
  if (cell.HasValidValue() && cell.HasNumberValue()) {
    // The width of a zero is the measure for a digit, held to at least 1 because the next line
    // divides by it. With a column of 50 and a zero of 6, (50 - 2) / 6 gives 8 characters; a very
    // narrow column still gets 1.
    const int zero = std::max(1, UiMeasureText("0", cell.CellFont(), -1));
    const int chars = std::max(1, (columnWidth - 2) / zero);
    int mode;
    switch (cell.EffectiveNumFormat()) {
      case kSprdFormatFix: mode = 0; break;
      case kSprdFormatSci: mode = 1; break;
      default: mode = cell.EffectiveDigits() == 1 ? 2 : 3; break;
    }
    const DecimalNumber number = cell.ValueAsNumber();
    char out[kBcdDisplayTextSize] = {};
    BcdFormatDisplay(&number, out, static_cast<int16_t>(chars), static_cast<int16_t>(mode),
                     static_cast<int16_t>(cell.EffectiveDigits()));
    if (out[0]) {
      control->text = out;
      numberShown = true;
    }
  }
  if (!numberShown) cell.DisplayText(&control->text);
  switch (cell.Align()) {
    case 1: control->style = SprdCellControl::kLeft; break;
    case 2: control->style = SprdCellControl::kRight; break;
    case 3: control->style = SprdCellControl::kCentre; break;
    // Without an explicit alignment the content decides: numeric cells go right and the others
    // left.
    default: control->style = cell.IsNumeric() ? SprdCellControl::kRight : SprdCellControl::kLeft; break;
  }
}

// ---------------------------------------------------------------------------
// Tools

SprdGridTool::~SprdGridTool() {
  // The timer belongs to the grid and not to the tool, so it has to be stopped here; otherwise it
  // would go on scrolling the sheet after the drag that wanted it is gone.
  if (grid_) grid_->StopAutoScroll();
}

void SprdGridTool::PenEnter(uint32_t) {
  // Coming back in the middle of a drag resumes the scrolling that PenLeave() stopped. Without a
  // drag, merely passing over the sheet must not start it.
  if (autoScroll_ && tracking_ && grid_) grid_->StartAutoScroll();
}

void SprdGridTool::PenLeave(uint32_t) {
  if (autoScroll_ && grid_) grid_->StopAutoScroll();
}

// Event points are relative to the pane, while the grid's geometry is in screen coordinates, hence
// ToScreen() at each call. The packed pane point is kept in point_ so that Timer() can use it
// again while the pen rests.
void SprdSelectTool::PenDown(const PaneEvent& event) {
  UiSetPenTarget(grid_);
  point_ = event.detail;
  grid_->BeginSelect(grid_->ToScreen(event.Point()));
  tracking_ = true;
}

void SprdSelectTool::PenMove(const PaneEvent& event) {
  point_ = event.detail;
  if (!tracking_) return;
  grid_->SetAutoScrollDirection(grid_->ToScreen(event.Point()));
  grid_->ExtendSelect(grid_->ToScreen(event.Point()));
}

// The grid has just scrolled when this runs, so the same pen position now lies over another cell.
// Extending to it again makes the selection grow although the pen has not moved.
void SprdSelectTool::Timer() {
  if (tracking_) grid_->ExtendSelect(grid_->ToScreen(UiPoint::FromPacked(point_)));
}

void SprdSelectTool::PenUp(const PaneEvent& event) {
  if (tracking_) {
    grid_->EndSelect(grid_->ToScreen(event.Point()));
    tracking_ = false;
  }
  grid_->StopAutoScroll();
  // The new tool is only set as pending, because this one is still running its own method. The
  // grid's pen-down handling commits it before the next press is passed on.
  grid_->ReturnToSelectTool();
}

SprdDragTool::~SprdDragTool() {
  if (grid_) grid_->HideDropOutline();
  delete item_;
}

void SprdDragTool::PenDown(const PaneEvent& event) {
  if (tracking_) {
    PenMove(event);
    tracking_ = !tracking_;
    return;
  }
  tracking_ = true;
  UiSetPenTarget(grid_);
  // The tool owns the dragged item from here until the next press or its destructor, so one left
  // over from an earlier drag is released before the new one is made.
  delete item_;
  item_ = grid_->MakeClipItem();
  point_ = event.detail;
  SprdCellRef cell = grid_->CellAtPoint(grid_->ToScreen(event.Point()));
  cell.Clamp();
  start_ = cell;
  PenMove(event);
  // With nothing to drag the press ends at once as a pen-up. The cell is still start_, so PenUp()
  // takes it for a click and the pressed cell becomes the cursor.
  if (!item_ || item_->CellCount() == 0) {
    PenUp(event);
    return;
  }
  grid_->StartAutoScroll();
}

void SprdDragTool::PenMove(const PaneEvent& event) {
  point_ = event.detail;
  if (!tracking_ || !item_) return;
  const UiPoint p = grid_->ToScreen(event.Point());
  grid_->SetAutoScrollDirection(p);
  SprdCellRef cell = grid_->CellAtPoint(p);
  cell.Clamp();
  grid_->ShowDropOutline(item_, start_, cell);
}

// Replays the last pen position as a move, so that after a scrolling step the outline is placed on
// the cell now under the resting pen.
void SprdDragTool::Timer() {
  PaneEvent event{kPanePenMove, 0, point_};
  PenMove(event);
}

void SprdDragTool::PenEnter(uint32_t point) {
  SprdGridTool::PenEnter(point);
}

void SprdDragTool::PenLeave(uint32_t point) {
  SprdGridTool::PenLeave(point);
  // Hiding the outline does not end the drag: tracking_ stays set, so the next move or timer tick
  // inside the sheet shows it again.
  if (tracking_) grid_->HideDropOutline();
}

void SprdDragTool::PenUp(const PaneEvent& event) {
  grid_->StopAutoScroll();
  // The state is remembered before it is cleared, since the choice between click and drop below
  // depends on it. A pen lifted over the starting cell counts as a click, whatever path it took in
  // between.
  const bool wasTracking = tracking_;
  tracking_ = false;
  grid_->HideDropOutline();
  SprdCellRef cell = grid_->CellAtPoint(grid_->ToScreen(event.Point()));
  cell.Clamp();
  const bool click = !wasTracking || (cell.row == start_.row && cell.column == start_.column);
  if (click) {
    // A click on a selected cell selects it alone.
    grid_->ClearSelection();
    grid_->SetCursor(cell, true);
    grid_->NotifySelection();
  } else if (item_) {
    grid_->DropDraggedCells(*item_, start_, cell);
  }
  grid_->ReturnToSelectTool();
}

// Hands out a copy: whatever the caller's slot held is deleted and replaced by a new item that the
// caller then owns, while the tool keeps its own for the drop. The slot must therefore hold null
// or a heap-allocated ClipItem.
void SprdDragTool::GetClipItem(void** item) {
  if (!item || !item_ || !UiIsPenTarget(grid_)) return;
  delete static_cast<ClipItem*>(*item);
  *item = new SprdClipItem(*item_);
}

// A range still being pointed at would leave its frame on the sheet once the tool is gone, so it
// is hidden first; the grid keeps the range itself.
SprdRangePickTool::~SprdRangePickTool() {
  if (grid_ && tracking_) grid_->SetPointRange(grid_->PointRange(), false);
}

// The pick begins when the pen enters the sheet, without a press, and only if another object has
// the input and accepts a range. The sheet itself and its own entry field do not count as such. A
// refusal leaves tracking_ unset, and the later pen events then do no picking.
void SprdRangePickTool::PenEnter(uint32_t point) {
  ObjectManager* manager = UiGetObjectManager();
  UiObject* owner = manager ? manager->GetInputTarget() : nullptr;
  SprdEntryField* ownField = grid_->Owner() ? grid_->Owner()->EntryField() : nullptr;
  if (!owner || owner == grid_ || owner == static_cast<UiObject*>(ownField)) return;
  // The owner answers a data request with an object when it takes a range.
  void* reply = nullptr;
  UiMessage ask;
  ask.type = 3854;
  ask.target = owner;
  ask.source = grid_;
  // The message carries the address of the local reply, which is why it is passed straight to
  // Message() and not queued: the answer must be there before this function goes on.
  ask.SetPointer(&reply);
  owner->Message(ask);
  if (!reply) return;
  // Only the fact that an object came back matters. It is now ours, so it is deleted right away.
  delete static_cast<ClipItem*>(reply);
  target_ = owner;
  tracking_ = true;
  const UiPoint p = grid_->ToScreen(UiPoint::FromPacked(point));
  start_ = grid_->CellAtPoint(p);
  start_.Clamp();
  point_ = point;
  MoveEnd(p);
  grid_->StartAutoScroll();
}

// The range always runs from the entry cell to the cell under the pen, so moving back shrinks it
// again. Both ends are clamped, which keeps a pen over the headings from pointing outside the
// sheet.
void SprdRangePickTool::MoveEnd(UiPoint p) {
  SprdCellRef cell = grid_->CellAtPoint(p);
  cell.Clamp();
  SprdCellRange range;
  range.SetFromRefs(start_, cell);
  grid_->SetPointRange(range, true);
}

void SprdRangePickTool::PenMove(const PaneEvent& event) {
  point_ = event.detail;
  if (!tracking_) return;
  const UiPoint p = grid_->ToScreen(event.Point());
  grid_->SetAutoScrollDirection(p);
  MoveEnd(p);
}

void SprdRangePickTool::Timer() {
  if (tracking_) MoveEnd(grid_->ToScreen(UiPoint::FromPacked(point_)));
}

void SprdRangePickTool::PenUp(const PaneEvent& event) {
  grid_->StopAutoScroll();
  if (!tracking_) return;
  MoveEnd(grid_->ToScreen(event.Point()));
  tracking_ = false;
  // The range is copied out before its frame is hidden, as the same copy is needed afterwards for
  // the text.
  const SprdCellRange range = grid_->PointRange();
  grid_->SetPointRange(range, false);
  ObjectManager* manager = UiGetObjectManager();
  // The input may have moved elsewhere during the pick. The stored pointer is only compared with
  // the current input target and used if they match, so an object that lost the input gets no
  // text.
  if (target_ && manager && manager->GetInputTarget() == target_) {
    const MbString text = range.ToText();
    grid_->DeliverText(target_, text.Text());
  }
  target_ = nullptr;
}

// Leaving the sheet gives the pick up without delivering anything. A new entry asks the input
// target again and starts from a new cell.
void SprdRangePickTool::PenLeave(uint32_t point) {
  SprdGridTool::PenLeave(point);
  if (tracking_) grid_->SetPointRange(grid_->PointRange(), false);
  tracking_ = false;
  target_ = nullptr;
}

// Undoes whatever an interrupted drag left behind: a second inversion removes the line, and the
// input ownership taken in PenDown() is given back.
SprdColumnWidthTool::~SprdColumnWidthTool() {
  if (lineShown_) InvertLine();
  if (tracking_) ReleasePen();
}

void SprdColumnWidthTool::ReleasePen() {
  if (ObjectManager* m = UiGetObjectManager()) m->PopInputOwner(grid_);
}

// The same call draws and removes the line, since inverting twice restores the pixels. That holds
// only while currentX_ is unchanged between the two calls, so the line must be taken away before
// currentX_ moves. lineShown_ flips even without a screen and so stays in step with the calls.
void SprdColumnWidthTool::InvertLine() {
  UiScreen* s = UiGetScreen();
  lineShown_ = !lineShown_;
  if (!s) return;
  const UiRect r = grid_->clientRect;
  s->BeginDraw(grid_);
  s->Invalidate(UiRect::Of(currentX_, r.top, currentX_, r.bottom));
  s->Line(grid_, currentX_, r.top, currentX_, r.bottom, Brush{1, 1, 0}, 1, kUiInvert);
  s->EndDraw();
}

void SprdColumnWidthTool::PenDown(const PaneEvent& event) {
  UiSetPenTarget(grid_);
  const UiPoint p = grid_->ToScreen(event.Point());
  startX_ = currentX_ = p.x;
  column_ = grid_->ColumnEdgeAt(p);
  // A press away from a column edge takes no input ownership and draws no line; the pen-up then
  // just goes back to the select tool.
  if (column_ < 1) return;
  tracking_ = true;
  // The edge follows the pen wherever it goes until it is lifted, off the sheet too: the
  // window system would otherwise hand the rest of the drag to nobody once the pen left the
  // sheet, leaving the line drawn and the width as it was.
  if (ObjectManager* m = UiGetObjectManager()) m->PushInputOwner(grid_);
  InvertLine();
}

void SprdColumnWidthTool::PenMove(const PaneEvent& event) {
  if (!tracking_) return;
  // Removes the line at its old place first. Were currentX_ changed before this, the old line
  // would stay and a second one would appear.
  if (lineShown_) InvertLine();
  currentX_ = grid_->ToScreen(event.Point()).x;
  InvertLine();
}

void SprdColumnWidthTool::PenUp(const PaneEvent& event) {
  if (tracking_) {
    if (lineShown_) InvertLine();
    // tracking_ is cleared before the ownership is released, so the destructor does not pop the
    // input owner a second time.
    tracking_ = false;
    ReleasePen();
    if (column_ >= 1) {
      const int x = grid_->ToScreen(event.Point()).x;
      // The width changes by the distance the pen travelled, not by where it stands in the column.
      // A column 60 wide, pressed at x = 100 and released at 115, becomes 60 + 115 - 100 = 75.
      grid_->SetColumnWidth(column_, grid_->CellRect(1, column_).Width() + x - startX_);
    }
  }
  grid_->ReturnToSelectTool();
}

// ---------------------------------------------------------------------------
// Construction and geometry

SprdGridView::SprdGridView(const UiRect& rect, SprdSheet* sheet, SprdGridOwner* owner)
    : ToolPane(rect), sheet_(sheet), owner_(owner) {
  SetTool(new SprdSelectTool(this));
  Layout();
  LoadOptions();
  selection_.Set(1, 1, 1, 1);
  if (sheet_) {
    sheet_->recalcPending = 1;
    // Recalculating and compacting for display are not edits by the user. The state before them is
    // noted, and a sheet that had no unsaved changes gets its modified flag back afterwards.
    const bool unsaved = sheet_->HasUnsavedChanges();
    const uint8_t modified = sheet_->modified;
    const uint8_t changed = sheet_->changedSinceShow;
    sheet_->Recalculate();
    SprdCompactVisitor compact(sheet_);
    compact.Compact();
    if (!unsaved) sheet_->modified = modified;
    sheet_->changedSinceShow = changed;
  }
}

// Starts over on another sheet: marks off, cursor and view at the first cell, and the layout
// measured with the new sheet's heading sizes. The sheet may be null, in which case only the view
// is reset.
void SprdGridView::SetSheet(SprdSheet* sheet) {
  StopAutoScroll();
  // The old tool goes while sheet_ is still the old sheet, because a tool's destructor may erase
  // an outline or a range, and that is measured with the sheet's row and column sizes.
  SetTool(new SprdSelectTool(this));
  sheet_ = sheet;
  selectionShown_ = false;
  anchorShown_ = false;
  pointShown_ = false;
  // Tells ChangeHighlight() that no frames stand on the screen for the new state. Otherwise it
  // would try to erase by inverting and would draw frames instead; the next Draw() sets the flag
  // again.
  highlightsDrawn_ = false;
  selection_.Set(1, 1, 1, 1);
  cursorRow_ = cursorColumn_ = 1;
  anchorRow_ = anchorColumn_ = 1;
  topRow_ = leftColumn_ = 1;
  Layout();
  if (sheet_) {
    const uint8_t modified = sheet_->modified;
    const uint8_t changed = sheet_->changedSinceShow;
    sheet_->recalcPending = 1;
    sheet_->Recalculate();
    SprdCompactVisitor compact(sheet_);
    compact.Compact();
    sheet_->modified = modified;
    sheet_->changedSinceShow = changed;
  }
}

SprdGridView::~SprdGridView() {
  StopAutoScroll();
  // The tools point at the grid: they go before the grid's own parts.
  SetTool(nullptr);
}

void SprdGridView::Resize(const UiRect& rect) {
  ToolPane::Resize(rect);
  Layout();
}

// Turns a point relative to the pane into screen coordinates by adding the client area's corner;
// SetClamped() keeps the sum within what a point can hold.
UiPoint SprdGridView::ToScreen(UiPoint p) const {
  UiPoint out;
  out.SetClamped(p.x + clientRect.left, p.y + clientRect.top);
  return out;
}

// The headings take their sizes from entry 0 of the column and row formats. cellsArea_ has an
// inclusive right edge, but its bottom is one past the last pixel line, so code that needs the
// last line uses cellsArea_.bottom - 1. The visible range must be updated before the scroll bars,
// which show it.
void SprdGridView::Layout() {
  const int headingWidth = sheet_ ? sheet_->columnFormats.SizeAt(0) : SprdSheet::kHeadingWidth;
  const int headingHeight = sheet_ ? sheet_->rowFormats.SizeAt(0) : SprdSheet::kRowHeight;
  cellsArea_ = UiRect::Of(clientRect.left + headingWidth, clientRect.top + headingHeight, clientRect.right,
                          clientRect.bottom + 1);
  if (scrollBarsShown_) {
    cellsArea_.right = static_cast<int16_t>(cellsArea_.right - kScrollBarSize);
    cellsArea_.bottom = static_cast<int16_t>(cellsArea_.bottom - kScrollBarSize);
  }
  PlaceScrollBars();
  UpdateVisible();
  UpdateScrollBars();
}

void SprdGridView::UpdateVisible() {
  if (!sheet_) return;
  // The last row and column that show at least one pixel.
  bottomRow_ = static_cast<uint16_t>(sheet_->rowFormats.IndexAt(topRow_, std::max(0, cellsArea_.Height() - 1)));
  rightColumn_ =
      static_cast<uint16_t>(sheet_->columnFormats.IndexAt(leftColumn_, std::max(0, cellsArea_.Width() - 1)));
}

// Needs a sheet. The rectangle is in screen coordinates with inclusive edges, and it is not cut to
// the view. With column 3 first in view and columns 50 wide, column 5 starts 100 pixels into the
// cells area and ends at 149, while column 2 starts at -50.
UiRect SprdGridView::CellRect(int row, int column) const {
  // The sizes from the first visible row or column up to the one before: negative for
  // one scrolled out above or on the left.
  const int left = cellsArea_.left + sheet_->columnFormats.Distance(leftColumn_ - 1, column - 1);
  const int top = cellsArea_.top + sheet_->rowFormats.Distance(topRow_ - 1, row - 1);
  return UiRect::Of(left, top, left + sheet_->columnFormats.SizeAt(column) - 1,
                    top + sheet_->rowFormats.SizeAt(row) - 1);
}

UiRect SprdGridView::CellRectClipped(int row, int column) const {
  return UiRect::Intersection(CellRect(row, column), cellsArea_);
}

// Only the upper end is limited here. A point over the headings or before the view can give a row
// or column ahead of the first visible one, so callers either clamp the result or test for that.
SprdCellRef SprdGridView::CellAtPoint(UiPoint p) const {
  const int row = std::min(sheet_->rowFormats.IndexAt(topRow_, p.y - cellsArea_.top), kSprdRows);
  const int column = std::min(sheet_->columnFormats.IndexAt(leftColumn_, p.x - cellsArea_.left), kSprdColumns);
  return SprdCellRef(row, column);
}

// Here 0 stands for a heading: a point above the first visible row gives row 0, one left of the
// first visible column gives column 0, and the corner gives both.
SprdCellRef SprdGridView::CellAtPointOrHeading(UiPoint p) const {
  SprdCellRef cell = CellAtPoint(p);
  if (cell.row < topRow_) cell.row = 0;
  if (cell.column < leftColumn_) cell.column = 0;
  return cell;
}

// Finds the column whose right edge is near the point, or -1, and only within the heading strip.
// If column 3 spans 100 to 149, x = 146 is 3 short of its edge and gives 3; x = 152 lies in column
// 4 but only 2 past its start, so it gives 3 as well.
int SprdGridView::ColumnEdgeAt(UiPoint p) const {
  if (p.y < clientRect.top || p.y >= cellsArea_.top) return -1;
  const SprdCellRef cell = CellAtPoint(p);
  if (cell.column < leftColumn_ || p.x < cellsArea_.left - 4) return -1;
  const UiRect rect = CellRect(1, cell.column);
  if (rect.right - p.x <= 4 && rect.right - p.x >= -4) return cell.column;
  if (p.x - rect.left <= 4 && cell.column - 1 >= leftColumn_) return cell.column - 1;
  return -1;
}

// Row and column are judged separately, and a value outside the sheet is ignored rather than
// clamped. ScrollBy() and the timer can thus ask for one step too many at an edge and nothing
// happens, not even a redraw.
void SprdGridView::SetTopLeft(int row, int column) {
  bool changed = false;
  // Down only while row 999 is not yet shown whole.
  const bool lastRowShown = CellRect(kSprdRows, 1).bottom <= cellsArea_.bottom - 1;
  if (row >= 1 && row <= kSprdRows && row != topRow_ && (!lastRowShown || row < topRow_)) {
    topRow_ = static_cast<uint16_t>(row);
    changed = true;
  }
  // Moving right is allowed only while the last visible column still lies within the sheet; moving
  // left is possible at any time.
  if (column >= 1 && column <= kSprdColumns && column != leftColumn_ &&
      (rightColumn_ <= kSprdColumns || column < leftColumn_)) {
    leftColumn_ = static_cast<uint16_t>(column);
    changed = true;
  }
  if (!changed) return;
  UpdateVisible();
  UpdateScrollBars();
  Redraw();
}

void SprdGridView::ScrollBy(int rowDelta, int columnDelta) { SetTopLeft(topRow_ + rowDelta, leftColumn_ + columnDelta); }

// Moves the view only as needed and tells whether it moved. The trial position is stored in
// topRow_ and leftColumn_ first, because CellRect() and CellAtPoint() both measure from them; the
// saved values then show whether a redraw is due.
bool SprdGridView::ScrollToShow(int row, int column) {
  int top = topRow_, left = leftColumn_;
  if (column >= 1 && column < left) left = column;
  if (row >= 1 && row < top) top = row;
  const uint16_t savedTop = topRow_, savedLeft = leftColumn_;
  topRow_ = static_cast<uint16_t>(top);
  leftColumn_ = static_cast<uint16_t>(left);
  const UiRect rect = CellRect(row, column);
  if (rect.right > cellsArea_.right) {
    UiPoint p;
    p.SetClamped(cellsArea_.left + rect.right - cellsArea_.right, cellsArea_.top);
    // The overhang is turned into columns to drop. With the area from 30 to 229, columns 50 wide
    // and column 1 first, column 6 ends at 329, 100 too far. The point at 130 lies in column 3, so
    // column 4 becomes the first and column 6 ends at 179.
    left = CellAtPoint(p).column + 1;
  }
  if (rect.bottom > cellsArea_.bottom - 1) {
    UiPoint p;
    p.SetClamped(cellsArea_.left, cellsArea_.top + rect.bottom - (cellsArea_.bottom - 1));
    // Works as for the columns, but against cellsArea_.bottom - 1, since the bottom of the area is
    // one past its last line.
    top = CellAtPoint(p).row + 1;
  }
  topRow_ = static_cast<uint16_t>(std::clamp(top, 1, kSprdRows));
  leftColumn_ = static_cast<uint16_t>(std::clamp(left, 1, kSprdColumns));
  const bool scrolled = topRow_ != savedTop || leftColumn_ != savedLeft;
  if (scrolled) {
    UpdateVisible();
    UpdateScrollBars();
    Redraw();
  }
  return scrolled;
}

// ---------------------------------------------------------------------------
// Scroll bars and options

void SprdGridView::ShowScrollBars(bool on) {
  if (on && !vScroll_) {
    UiScrollInfo info;
    info.minimum = 0;
    info.maximum = 10;
    info.position = 1;
    info.step = 1;
    info.page = 10;
    vScroll_ = new UiVScrollBar(UiRect::Of(0, 0, 9, 30), info, kVScrollId);
    hScroll_ = new UiHScrollBar(UiRect::Of(0, 0, 30, 9), info, kHScrollId);
    // The flag must be set before Layout(), which takes the strips off the cells area, places the
    // bars and gives them their true ranges. The rectangles and values they were created with last
    // only until then.
    scrollBarsShown_ = true;
    Layout();
    Add(vScroll_, false);
    Add(hScroll_, false);
  } else if (!on && vScroll_) {
    DestroyChild(vScroll_, false);
    DestroyChild(hScroll_, false);
    // Both pointers are cleared before Layout(), as PlaceScrollBars() would otherwise resize the
    // destroyed bars.
    vScroll_ = nullptr;
    hScroll_ = nullptr;
    scrollBarsShown_ = false;
    Layout();
  } else {
    return;
  }
  Redraw();
}

void SprdGridView::UpdateScrollBars() {
  if (!scrollBarsShown_ || !vScroll_ || !sheet_) return;
  UiScrollInfo v;
  v.minimum = 1;
  // The range reaches 2 past the last used or last visible row, whichever is greater, so there is
  // room to scroll beyond the data and the range grows on the way. With 20 used rows and row 30 at
  // the bottom, the maximum is 32.
  v.maximum = static_cast<int16_t>(std::max<int>(sheet_->usedRows, bottomRow_) + 2);
  v.position = static_cast<int16_t>(topRow_);
  v.step = 1;
  v.page = static_cast<int16_t>(std::max(1, bottomRow_ - topRow_ + 1));
  vScroll_->SetInfo(v);
  UiScrollInfo h;
  h.minimum = 1;
  h.maximum = static_cast<int16_t>(std::max<int>(sheet_->usedColumns, rightColumn_) + 2);
  h.position = static_cast<int16_t>(leftColumn_);
  h.step = 1;
  h.page = static_cast<int16_t>(std::max(1, rightColumn_ - leftColumn_ + 1));
  hScroll_->SetInfo(h);
}

void SprdGridView::PlaceScrollBars() {
  if (!vScroll_) return;
  const UiRect& r = clientRect;
  vScroll_->Resize(UiRect::Of(r.right - kScrollBarSize + 1, r.top, r.right, r.bottom - kScrollBarSize));
  hScroll_->Resize(UiRect::Of(r.left, r.bottom - kScrollBarSize + 1, r.right - kScrollBarSize, r.bottom));
}

void SprdGridView::LoadOptions() {
  SpreadsheetOptions options;
  options.Load();
  ApplyOptions(options.scrollBars, options.cursorMovement);
}

int SprdGridView::SaveOptions() const {
  SpreadsheetOptions options;
  options.scrollBars = scrollBarsShown_ ? 1 : 0;
  options.cursorMovement = cursorMovement_;
  return options.Save();
}

void SprdGridView::ApplyOptions(int scrollBars, int cursorMovement) {
  cursorMovement_ = cursorMovement;
  ShowScrollBars(scrollBars != 0);
}

// ---------------------------------------------------------------------------
// Cursor, selection, anchor, pointed range

SprdCellRange SprdGridView::SelectionRange() const {
  if (selectionShown_) return selection_;
  SprdCellRange r;
  r.Set(cursorRow_, cursorColumn_, cursorRow_, cursorColumn_);
  return r;
}

// The cell that arrow keys start from: the anchor if shown, else the top left cell of a shown
// selection, else the cursor.
SprdCellRef SprdGridView::ActiveCell() const {
  if (anchorShown_) return AnchorCell();
  if (selectionShown_) {
    SprdCellRef first(selection_.FirstRow(), selection_.FirstColumn());
    first.Clamp();
    return first;
  }
  return CursorCell();
}

// Can return null even with a cursor and a sheet, because an empty position need not have a cell
// object.
SprdCell* SprdGridView::CurrentCell() const {
  if (!cursorShown_ || !sheet_) return nullptr;
  return sheet_->CellObjectAt(cursorRow_, cursorColumn_);
}

// Every change to what DrawHighlights() reads has to go through here. The frames are inverted once
// with the old state, which removes them, and once with the new state, which draws them. If
// nothing has been drawn yet or the pane is hidden, only the state changes and the next Draw()
// shows it.
template <typename Fn>
void SprdGridView::ChangeHighlight(Fn change) {
  UiScreen* s = UiGetScreen();
  const bool drawing = s && (status & kUiVisible) && highlightsDrawn_;
  if (drawing) {
    s->BeginDraw(this);
    s->Invalidate(cellsArea_);
    DrawHighlights(s);
  }
  change();
  if (drawing) {
    DrawHighlights(s);
    s->EndDraw();
  }
}

void SprdGridView::SetCursor(SprdCellRef cell, bool scroll) {
  cell.Clamp();
  if (cell.row == cursorRow_ && cell.column == cursorColumn_ && cursorShown_) {
    if (scroll) ScrollToShow(cell.row, cell.column);
    return;
  }
  ChangeHighlight([&] {
    cursorRow_ = cell.row;
    cursorColumn_ = cell.column;
    cursorShown_ = true;
  });
  if (scroll) ScrollToShow(cell.row, cell.column);
}

// Moves the anchor without making it visible; that is left to ShowAnchor().
void SprdGridView::SetAnchor(SprdCellRef cell, bool scroll) {
  cell.Clamp();
  ChangeHighlight([&] {
    anchorRow_ = cell.row;
    anchorColumn_ = cell.column;
  });
  if (scroll) ScrollToShow(cell.row, cell.column);
}

void SprdGridView::ShowCursor(bool on) {
  if (cursorShown_ == on) return;
  ChangeHighlight([&] { cursorShown_ = on; });
}

void SprdGridView::ShowSelection(bool on) {
  if (selectionShown_ == on) return;
  ChangeHighlight([&] { selectionShown_ = on; });
}

void SprdGridView::ShowAnchor(bool on) {
  if (anchorShown_ == on) return;
  ChangeHighlight([&] { anchorShown_ = on; });
}

// Accepts corners in any order and beyond the sheet: they are sorted, clamped and only then
// stored, so selection_ stays within the sheet.
void SprdGridView::SelectRange(const SprdCellRange& range) {
  SprdCellRange r = range;
  r.Normalize();
  SprdCellRef first(r.row1, r.column1), second(r.row2, r.column2);
  first.Clamp();
  second.Clamp();
  r.SetFromRefs(first, second);
  ChangeHighlight([&] {
    selection_ = r;
    selectionShown_ = true;
  });
}

void SprdGridView::ClearSelection() {
  ChangeHighlight([&] {
    selectionShown_ = false;
    // The stored range shrinks to the cursor's cell, so it does not keep an old area that a later
    // ShowSelection(true) would bring back.
    selection_.Set(cursorRow_, cursorColumn_, cursorRow_, cursorColumn_);
  });
}

void SprdGridView::SetPointRange(const SprdCellRange& range, bool shown) {
  ChangeHighlight([&] {
    pointRange_ = range;
    pointShown_ = shown;
  });
}

void SprdGridView::MoveCursor(int rowDelta, int columnDelta) {
  if (InCellEditTool()) {
    // An edit in a cell is finished first. If the owner refuses, the cursor stays where it is and
    // the edit remains open.
    if (owner_ && !owner_->FinishEdit()) return;
    SetTool(new SprdSelectTool(this));
  }
  // The step starts from the active cell, not always from the cursor: with A2:C4 selected, moving
  // down goes to A3 and drops the selection. With the anchor shown, only the anchor moves and the
  // selection stays.
  SprdCellRef cell = ActiveCell();
  cell.Add(rowDelta, columnDelta);
  if (anchorShown_) {
    SetAnchor(cell, true);
  } else {
    if (selectionShown_) ClearSelection();
    SetCursor(cell, true);
  }
  NotifySelection();
}

void SprdGridView::BeginSelect(UiPoint p) {
  SprdCellRef cell = CellAtPoint(p);
  cell.Clamp();
  selectStart_ = cell;
  if (selectionShown_) ClearSelection();
  SetCursor(cell, false);
}

// Coming back to the starting cell removes the selection, leaving just the cursor. A range equal
// to the present one is left alone, so pen moves within one cell do not invert the frames again
// and again.
void SprdGridView::ExtendSelect(UiPoint p) {
  SprdCellRef cell = CellAtPoint(p);
  cell.Clamp();
  if (cell.row == selectStart_.row && cell.column == selectStart_.column) {
    if (selectionShown_) ClearSelection();
    return;
  }
  SprdCellRange r;
  r.SetFromRefs(selectStart_, cell);
  if (selectionShown_ && r.Equals(selection_)) return;
  SelectRange(r);
  ScrollToShow(cell.row, cell.column);
}

void SprdGridView::EndSelect(UiPoint p) {
  ExtendSelect(p);
  NotifySelection();
}

// ---------------------------------------------------------------------------
// Auto-scroll, tools, messages

void SprdGridView::StartAutoScroll() {
  // The steps start at 0, so ticks scroll nothing until SetAutoScrollDirection() has seen the pen
  // near an edge.
  scrollRowStep_ = 0;
  scrollColumnStep_ = 0;
  if (MessageQueue* q = UiGetMessageQueue()) q->SetTimer(this, kAutoScrollTimer, kAutoScrollPeriod, kAutoScrollPeriod);
}

void SprdGridView::StopAutoScroll() {
  if (MessageQueue* q = UiGetMessageQueue()) q->KillTimer(this, kAutoScrollTimer);
}

void SprdGridView::SetAutoScrollDirection(UiPoint p) {
  // Scrolling sets in within 5 pixels of an edge as well as beyond it. With an area from 30 to
  // 229, x from 224 upwards steps right, x up to 35 steps left, and anything between stands still.
  scrollColumnStep_ = p.x >= cellsArea_.right - 5 ? 1 : p.x <= cellsArea_.left + 5 ? -1 : 0;
  scrollRowStep_ = p.y >= cellsArea_.bottom - 5 ? 1 : p.y <= cellsArea_.top + 5 ? -1 : 0;
}

void SprdGridView::ReturnToSelectTool() { SetPendingTool(new SprdSelectTool(this)); }

void SprdGridView::StartInCellEdit(bool clear) {
  SprdEntryField* field = owner_ ? owner_->EntryField() : nullptr;
  if (!field) return;
  SetTool(new SprdInCellEditTool(this, field, clear));
}

SprdInCellEditTool* SprdGridView::InCellEditTool() {
  PenTool* tool = GetTool();
  // Kind 6 has to stay reserved for the in-cell edit tool, because the cast rests on that number
  // alone.
  return tool && tool->Kind() == 6 ? static_cast<SprdInCellEditTool*>(tool) : nullptr;
}

// The message is queued and not sent directly, so the parent reacts to it once the current
// handling is over.
void SprdGridView::NotifySelection() {
  if (!parent) return;
  UiMessage m;
  m.type = 3850;
  m.target = parent;
  m.source = this;
  if (MessageQueue* q = UiGetMessageQueue()) q->PushUnique(m);
}

int SprdGridView::Key(const PaneEvent& event) {
  switch (event.code) {
    case 606: MoveCursor(-1, 0); return 1;
    case 607: MoveCursor(1, 0); return 1;
    case 608: MoveCursor(0, -1); return 1;
    case 609: MoveCursor(0, 1); return 1;
    default: return ToolPane::Key(event);
  }
}

int16_t SprdGridView::Message(UiMessage& m) {
  switch (m.type) {
    case kUiMsgPenDown:
      // The frame makes a pane active as the focus moves into it: a press on the sheet while
      // the other pane (its chart, say) is active brings the sheet and its menus to the front,
      // and still acts where it lands.
      if (InInactiveWindow(this)) UiSetFocus(this);
      if (sheet_) sheet_->errorMessage = 0;
      StopAutoScroll();
      // A tool set as pending by the last pen-up takes over here, before HandlePenDown(), so that
      // this press already goes to it.
      CommitPendingTool();
      if (!HandlePenDown(m.Point())) return 0;
      break;
    case kUiMsgFocusGained: {
      if (sheet_) sheet_->errorMessage = 0;
      PenTool* tool = GetTool();
      const int kind = tool ? tool->Kind() : 0;
      if (kind == 1 || kind == 2 || kind == 3 || kind == 5) SetTool(new SprdRangePickTool(this));
      const int16_t result = ToolPane::Message(m);
      NotifyEditLine();
      return result;
    }
    case kUiMsgFocusLost:
      if (InCellEditTool()) SetTool(new SprdRangePickTool(this));
      break;
    case 47:
    case kUiMsgSignalBase + 1029 * 16 + 8:
      if (SprdMemoryOk()) {
        ClearSelectedCells();
        NotifyEditLine();
      }
      return 0;
    case kUiMsgPenEnter:
      // The cast assumes that every tool set on this pane derives from SprdGridTool; a plain pane
      // tool must not be installed here.
      if (auto* tool = static_cast<SprdGridTool*>(GetTool())) tool->PenEnter(m.Point().Packed());
      return 0;
    case kUiMsgPenLeave:
      if (auto* tool = static_cast<SprdGridTool*>(GetTool())) tool->PenLeave(m.Point().Packed());
      return 0;
    case kUiMsgTimer:
      if (m.data != kAutoScrollTimer) break;
      // The view scrolls before the tool's Timer() runs, since the tool then looks up which cell
      // has come under the resting pen. In the other order its range would lag one step behind.
      SetTopLeft(topRow_ + scrollRowStep_, leftColumn_ + scrollColumnStep_);
      if (auto* tool = static_cast<SprdGridTool*>(GetTool())) tool->Timer();
      return 0;
    case kUiMsgCommand: {
      if (sheet_) sheet_->errorMessage = 0;
      const int code = m.CommandCode();
      SprdInCellEditTool* editing = InCellEditTool();
      if (code == 8 && editing) {
        if (pointShown_) SetPointRange(pointRange_, false);
        editing->Character(PaneEvent{kPaneCharacter, 8, 0});
        return 0;
      }
      if (code == 8 || code == 600) {
        ClearSelectedCells();
        return 0;
      }
      if (code == 27 && editing) {
        editing->Restore();
        NotifyEditLine();
        return 0;
      }
      // While a cell is being edited, printable codes go to the edit. Without an edit, the line
      // below offers them to the owner to begin one, except for the space; if the owner declines,
      // the code is treated like any other command.
      if (editing && code >= 32 && code < 256) {
        editing->Character(PaneEvent{kPaneCharacter, code, 0});
        return 0;
      }
      if (!editing && code > 32 && code < 256 && owner_ && owner_->StartTyping(code)) return 0;
      // Enter follows the cursor movement option: 1 goes down, 2 goes right, and any other value
      // leaves the cursor in place.
      if (code == 13) {
        if (cursorMovement_ == 1) MoveCursor(1, 0);
        else if (cursorMovement_ == 2) MoveCursor(0, 1);
        return 0;
      }
      if (code == 9 || code == 604 || code == 605) return 0;
      break;
    }
    case kUiMsgSignalBase + kVScrollId * 16 + 8:
      // Both bars report their new position in the x part of the point, the vertical one too. Each
      // changes one direction and passes the other on unchanged.
      SetTopLeft(m.Point().x, leftColumn_);
      return 0;
    case kUiMsgSignalBase + kHScrollId * 16 + 8:
      SetTopLeft(topRow_, m.Point().x);
      return 0;
    case kUiMsgDraw:
      if (sheet_ && sheet_->recalcPending) {
        // A recalculation alone never makes the sheet modified.
        const bool unsaved = sheet_->HasUnsavedChanges();
        const uint8_t modified = sheet_->modified;
        const uint8_t changed = sheet_->changedSinceShow;
        sheet_->Recalculate();
        NotifySelection();
        if (!unsaved) sheet_->modified = modified;
        sheet_->changedSinceShow = changed;
      }
      Redraw();
      return 0;
    default: break;
  }
  return ToolPane::Message(m);
}

// ---------------------------------------------------------------------------
// Drawing

void SprdGridView::Redraw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->Invalidate(clipRect);
  Draw();
}

// The rectangle is cut to the cells area before it is framed, so a range that runs out of view
// still gets a closed frame along the edge of the view. Nothing is drawn if no part of it is
// visible. Calling it twice with the same rectangle and view restores the pixels.
void SprdGridView::InvertFrame(UiScreen* s, const UiRect& rect) {
  UiRect r = UiRect::Intersection(rect, UiRect::Of(cellsArea_.left, cellsArea_.top, cellsArea_.right,
                                                   cellsArea_.bottom - 1));
  if (r.right < r.left || r.bottom < r.top) return;
  s->Rectangle(this, r, Brush{1, 0, 0}, 1, kUiInvert);
}

UiRect SprdGridView::RangeRect(const SprdCellRange& range) const {
  const UiRect a = CellRect(range.FirstRow(), range.FirstColumn());
  const UiRect b = CellRect(range.LastRow(), range.LastColumn());
  return UiRect::Of(a.left, a.top, b.right, b.bottom);
}

// Inverts the frames, so it must run exactly once on a fresh picture and in pairs around a change.
// It depends on the current scroll position too, which is why scrolling redraws everything instead
// of moving the frames.
void SprdGridView::DrawHighlights(UiScreen* s) {
  const UiRect savedClip = clipRect;
  clipRect.IntersectWith(cellsArea_);
  if (selectionShown_) {
    InvertFrame(s, RangeRect(selection_));
  } else if (cursorShown_) {
    InvertFrame(s, CellRect(cursorRow_, cursorColumn_));
  }
  if (anchorShown_) {
    UiRect r = CellRect(anchorRow_, anchorColumn_);
    // Pulled in by one pixel so that the anchor's frame lies inside that of the cursor or
    // selection. On the same pixels the two inversions would cancel out and neither would be seen.
    r.Deflate1();
    InvertFrame(s, r);
  }
  if (pointShown_ && !pointRange_.IsEmpty()) {
    UiRect r = RangeRect(pointRange_);
    r.Deflate1();
    InvertFrame(s, r);
  }
  clipRect = savedClip;
}

void SprdGridView::DrawHeadings(UiScreen* s) {
  const UiFont* font = UiGetFont(kSprdFontNormal);
  const UiTextColours colours{1, 0, UiTextColours::kPaper};
  const int headingTop = clientRect.top;
  const int headingBottom = cellsArea_.top - 1;
  const int headingRight = cellsArea_.left - 1;
  const int height = s->TextHeight("A", font);
  const int right = scrollBarsShown_ ? clientRect.right - kScrollBarSize : clientRect.right;
  const int bottom = scrollBarsShown_ ? clientRect.bottom - kScrollBarSize : clientRect.bottom;
  // A heading of a column or row cut by the edge goes without its name: half a letter or
  // number would read as another.
  const int textRight = std::min<int>(right, clipRect.right);
  const int textBottom = std::min<int>(bottom, clipRect.bottom);
  for (int c = leftColumn_; c <= kSprdColumns; ++c) {
    const UiRect r = CellRect(1, c);
    if (r.left > right) break;
    const MbString letters = SprdColumnLetters(c);
    const int w = TextWidthIn(s, letters.Text(), font);
    UiPoint at;
    // Centres the name in the column: a column 50 wide with a name of 12 starts it 19 pixels in.
    // The height is centred in the heading strip in the same way.
    at.SetClamped(r.left + (r.Width() - w) / 2, headingTop + (headingBottom - headingTop + 1 - height) / 2);
    if (at.x + w - 1 <= textRight) s->DrawText(this, at, letters.Text(), colours, font, -1);
    if (r.right <= right) s->Line(this, r.right, headingTop, r.right, headingBottom, kInk, 1, kUiReplace);
  }
  for (int row = topRow_; row <= kSprdRows; ++row) {
    const UiRect r = CellRect(row, 1);
    if (r.top > bottom) break;
    const MbString number = MbString::FromInt(row);
    const int w = TextWidthIn(s, number.Text(), font);
    UiPoint at;
    at.SetClamped(clientRect.left + (headingRight - clientRect.left + 1 - w) / 2, r.top + (r.Height() - height) / 2);
    if (at.y + height - 1 <= textBottom) s->DrawText(this, at, number.Text(), colours, font, -1);
    if (r.bottom <= bottom) s->Line(this, clientRect.left, r.bottom, headingRight, r.bottom, kInk, 1, kUiReplace);
  }
  s->Line(this, clientRect.left, headingBottom, right, headingBottom, kInk, 1, kUiReplace);
  s->Line(this, headingRight, clientRect.top, headingRight, bottom, kInk, 1, kUiReplace);
  // Neither bar covers the square where they meet, so it is filled here.
  if (scrollBarsShown_) {
    s->Rectangle(this,
                 UiRect::Of(clientRect.right - kScrollBarSize + 1, clientRect.bottom - kScrollBarSize + 1,
                            clientRect.right, clientRect.bottom),
                 kInk, 0, kUiReplace);
  }
}

// The rectangle may be wider than the column when text spills over, so the column's own width is
// passed separately: numbers are formatted to that and not to the spill.
void SprdGridView::DrawCell(UiScreen* s, const SprdCell& cell, const UiRect& rect, int columnWidth) {
  if (!cell.HasContent()) return;
  s->Rectangle(this, rect, kPaper, 0, kUiReplace);
  SprdCellDrawText(cell, columnWidth, &cellControl_);
  const UiFont* font = UiGetFont(cellControl_.fontId);
  const char* text = cellControl_.text.Text();
  int w = TextWidthIn(s, text, font);
  const int h = s->TextHeight("A", font);
  int x;
  if (cellControl_.style == SprdCellControl::kRight) {
    // Both edges count as part of the rectangle, so the + 1 puts the last pixel of the text on
    // rect.right.
    x = rect.right - w + 1;
  } else if (cellControl_.style == SprdCellControl::kCentre) {
    x = rect.left + (rect.Width() - w) / 2;
  } else {
    x = rect.left + 1;
  }
  const int y = rect.top + (rect.Height() - h) / 2;
  const UiRect savedClip = clipRect;
  // The clip is narrowed to this cell for the drawing and put back at the end, as the cells that
  // follow rely on the full one.
  clipRect.IntersectWith(rect);
  const UiRect shown = clipRect;
  // Whole letters only: a row the view cuts through shows no text, and a text wider than the
  // part of its cell in view starts at that part's left edge and ends in the ellipsis there.
  if (!shown.IsEmpty() && y >= shown.top && y + h - 1 <= shown.bottom) {
    const UiTextColours colours{1, 0, UiTextColours::kPaper};
    if (x < shown.left && rect.left < cellsArea_.left && cellControl_.style == SprdCellControl::kLeft) {
      // The spill of a cell scrolled out on the left: the letters stay where they fall, those
      // the view's edge cuts are left out; begun again at the edge, the text read as the
      // cell's own there.
      const char* rest = text;
      // Steps by whole characters, which may be several bytes long. With the text at 20, the view
      // starting at 30 and letters 6 wide, the letters at 20 and 26 are dropped and the rest
      // begins at 32.
      while (*rest && x < shown.left) {
        const char* next = rest;
        MbNextChar(&next);
        x += TextWidthIn(s, std::string(rest, next).c_str(), font);
        rest = next;
      }
      text = rest;
      w = TextWidthIn(s, text, font);
    }
    if (!*text) {
      // Nothing of it reaches a whole letter into view.
    } else if (x < shown.left || x + w - 1 > shown.right) {
      x = std::max<int>(x, shown.left);
      bool cut = false;
      // Gives the number of bytes whose letters fit into the remaining width and reports whether
      // anything was cut off, which decides on the ellipsis.
      const int kept = UiFitTextBytes(text, font, shown.right - x + 1, &cut);
      UiPoint at;
      at.SetClamped(x, y);
      if (kept > 0) s->DrawText(this, at, text, colours, font, kept);
      static const char kEllipsis[] = {static_cast<char>(kUiEllipsisCode >> 8),
                                       static_cast<char>(kUiEllipsisCode & 0xFF), '\0'};
      const int e = TextWidthIn(s, kEllipsis, font);
      if (cut && shown.right - x + 1 >= e) {
        // The ellipsis is set against the right end after the text, over whatever letters already
        // stand there, and only if it fits in whole.
        at.SetClamped(shown.right - e + 1, y);
        s->DrawText(this, at, kEllipsis, colours, font, -1);
      }
    } else {
      UiPoint at;
      at.SetClamped(x, y);
      s->DrawText(this, at, text, colours, font, -1);
    }
  }
  clipRect = savedClip;
}

void SprdGridView::DrawRow(UiScreen* s, int row, const UiRect& drawClip) {
  // Text spills over empty cells to its right: the limit is the left edge of the
  // nearest non-empty cell met so far, walking leftwards.
  int limit = clientRect.right + 20;
  // Runs down to column 1 and not just to the first visible one, because text of a cell scrolled
  // out on the left can spill into view.
  for (int c = rightColumn_; c >= 1; --c) {
    const SprdCell* cell = sheet_->CellObjectAt(row, c);
    if (!cell || !cell->HasContent()) continue;
    const UiRect rect = CellRect(row, c);
    UiRect drawRect = rect;
    if (!cell->IsNumeric()) {
      const int width = cell->TextWidth();
      // The spill ends where the text does or just before the next filled cell. For a cell at 100
      // with text 120 wide and the next content at 200, the right edge is min(220, 199) = 199.
      if (width > rect.Width()) drawRect.right = static_cast<int16_t>(std::min(rect.left + width, limit - 1));
    }
    if (drawRect.right > limit - 1) drawRect.right = static_cast<int16_t>(std::max<int>(rect.left, limit - 1));
    if (drawRect.Overlaps(drawClip)) DrawCell(s, *cell, drawRect, rect.Width());
    limit = rect.left;
    // Cells further left could only show to the left of screen position 0, so the walk can stop.
    if (limit <= 0) break;
  }
}

void SprdGridView::Draw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->BeginDraw(this);
  s->Rectangle(this, clientRect, kPaper, 0, kUiReplace);
  DrawHeadings(s);
  // Stale values are not drawn: with a recalculation pending only the headings appear, and a draw
  // message is queued whose handling recalculates and then redraws everything.
  if (sheet_ && sheet_->recalcPending) {
    UiMessage m;
    m.type = kUiMsgDraw;
    m.target = this;
    if (MessageQueue* q = UiGetMessageQueue()) q->PushUnique(m);
  } else if (sheet_) {
    const UiRect savedClip = clipRect;
    const UiRect cellsClip = UiRect::Of(cellsArea_.left, cellsArea_.top, cellsArea_.right, cellsArea_.bottom - 1);
    clipRect.IntersectWith(cellsClip);
    const UiRect drawClip = clipRect;
    // Rows after the last used one hold no cells and are already blank from the paper fill, so the
    // loop ends there even if more rows are in view.
    for (int row = topRow_; row <= kSprdRows && row <= sheet_->usedRows; ++row) {
      const UiRect r = CellRect(row, 1);
      if (r.top > cellsClip.bottom) break;
      if (r.bottom < drawClip.top || r.top > drawClip.bottom) continue;
      DrawRow(s, row, drawClip);
    }
    clipRect = savedClip;
  }
  // The paper fill has wiped all earlier frames, so a single inversion draws them. Only now may
  // highlightsDrawn_ be set, which lets ChangeHighlight() erase them by inverting again.
  DrawHighlights(s);
  highlightsDrawn_ = true;
  // The drop outline is an inverted frame as well and was wiped with the rest, so it is put back
  // for a drag that is still going on.
  if (dropShown_) InvertFrame(s, dropRect_);
  DrawChildren();
  s->EndDraw();
}
