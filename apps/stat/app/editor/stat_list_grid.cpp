// The list grid of the statistics list editor: its cells, geometry, formatting, scrolling and
// the moves of the current cell.
#include "apps/stat/app/editor/stat_list_grid.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/stat/app/editor/stat_editor_window.h"
#include "apps/stat/app/stat_app_globals.h"
#include "apps/stat/app/stat_list_sys.h"
#include "apps/stat/app/stat_lists.h"
#include "numtext/mbtext.h"
#include "numtext/prgtext.h"
#include "numtext/tokreader.h"
#include "ui/app_window.h"
#include "ui/mb_string.h"
#include "ui/object_manager.h"
#include "ui/ui_controls.h"
#include "ui/ui_font.h"
#include "ui/ui_message.h"
#include "ui/ui_screen.h"
#include "ui/ui_scroll_bar.h"

namespace {

constexpr int kCellFont = 21;
// Nine pixels per data row. PlaceChildren spells the same pitch out as 9 * j and Arrange divides
// the free height by it, so a change here has to be made in both places.
constexpr int kRowPitch = 9;
constexpr int kEditorWindow = 212;
constexpr uint16_t kKeyExe = 13;
constexpr uint16_t kKeyDelete = 600;
constexpr uint16_t kKeyUp = 606;
constexpr uint16_t kKeyDown = 607;
constexpr uint16_t kKeyLeft = 608;
constexpr uint16_t kKeyRight = 609;
constexpr uint16_t kLabelStyle = 0x20;
constexpr uint16_t kMarkedStyle = 0x8041;

// Hands out a reference into the application state, so an assignment through it changes the count
// that every other reader of that state sees. The value may exceed kRowSlots; VisibleRows clamps
// it where rows are indexed.
int& RowsThatFit() { return StatAppState().editorRowsThatFit; }

// The list name of a column as readable text.
std::string NameText(const char* tokens) {
  // The string is sized up front because PrgDetokenize writes straight into its storage;
  // afterwards it is cut to the reported length. A nonzero result falls back to the raw tokens, so
  // a column still gets some heading.
  std::string out(kTokBufferSize, '\0');
  int length = 0;
  if (PrgDetokenize(tokens, out.data(), &length) != 0) return tokens;
  out.resize(static_cast<size_t>(length));
  return out;
}

// The object starts with an empty rectangle and therefore counts as not placed: DrawObject skips
// it until PlaceChildren gives it a real position.
UiTextButton* MakeText(uint16_t id, uint16_t style, const char* text) {
  auto* button = new UiTextButton(UiRect{}, text, id, style);
  button->SetFont(UiGetFont(kCellFont));
  return button;
}

// Objects out of the layout have the rectangle (0, 0, 0, 0).
bool Placed(const UiObject* object) { return !(object->realRect == UiRect{}) && !object->realRect.IsEmpty(); }

// Draws one object without repainting the whole grid. Hidden objects and those without a place are
// skipped, so callers can loop over all the slots without checking which are in use.
void DrawObject(UiObject* object) {
  UiScreen* s = UiGetScreen();
  if (!s || !object || !(object->status & kUiVisible) || !Placed(object)) return;
  s->Invalidate(object->realRect);
  s->BeginDraw(object);
  object->Draw();
  s->EndDraw();
}

// The loop stops at the shorter text, and the final comparison is true only if both ended
// together: "List1" and "List10" agree for five characters, then 0 is compared with '0' and they
// differ. The casts keep bytes above 127 within the range std::tolower accepts.
bool SameNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction

StatListGrid::StatListGrid(const UiRect& rect, int widthMode, int column, int row) : UiWindow(rect, 0) {
  for (int n = 1; n <= kColumns; ++n) LoadFormula(n);
  RemoveStatus(kUiCanFocus);
  column_ = static_cast<int16_t>(column);
  widthMode_ = static_cast<int16_t>(widthMode);
  row_ = static_cast<int16_t>(row);
  // Needs widthMode_, which sets the column width, and must come before the scroll ranges below,
  // because the page of the column bar is the number of visible columns.
  UpdateVisibleColumns();
  scratch_.SetText("", false);

  // Provisional until Arrange measures the grid: the full-height or half-height guess.
  const int height = rect.bottom - rect.top + 1;
  UiScreen* screen = UiGetScreen();
  const int screenHeight = screen ? screen->Height() : 240;
  // On a screen 240 high the limit is 120. A grid 200 high gives 200 / 9 = 22 rows; one 100 high
  // gives 11 / 2 - 3 = 2. RowRangeMax reads this value, so it must be set before the row range is
  // built.
  RowsThatFit() = height > (screenHeight + 1) / 2 ? height / kRowPitch : (height / kRowPitch) / 2 - 3;

  UiScrollInfo columns;
  columns.minimum = 1;
  // One column past the last list, with at least six columns counted and never above 100: no lists
  // give 7, twenty lists give 21.
  columns.maximum = static_cast<int16_t>(std::min(std::max(ListSysGetCount(), 6) + 1, 100));
  columns.position = 1;
  columns.step = 1;
  columns.page = visibleColumns_;
  UiScrollInfo rows;
  rows.minimum = 1;
  rows.maximum = static_cast<int16_t>(RowRangeMax());
  rows.position = 1;
  rows.step = 1;
  rows.page = static_cast<int16_t>(std::max(RowsThatFit(), 1));

  // Six bytes are the three letters, the two bytes of the last character and the closing zero.
  std::memcpy(calText_, "Cal\xEE\x86", 6);
  calLabel_ = MakeText(0, kLabelStyle, calText_);
  calLabel_->RemoveStatus(kUiCanFocus);
  Add(calLabel_, false);
  for (int i = 0; i < kSlots; ++i) {
    // Each slot owns a block of 41 ids: the header takes the first and the data cells the
    // following ones. Message divides by 41 to get back from an id to slot and row, so both places
    // must agree.
    headers_[i] = MakeText(static_cast<uint16_t>(kFirstHeaderId + 41 * i), kTextStyle, headerText_[i]);
    formulaCells_[i] = MakeText(static_cast<uint16_t>(kFirstFormulaId + i), 0x8081, formulaText_[i]);
    for (UiTextButton* b : {headers_[i], formulaCells_[i]}) {
      b->signalMask |= 0x100;
      Add(b, false);
    }
    for (int j = 0; j < kRowSlots; ++j) {
      cells_[i][j] = MakeText(static_cast<uint16_t>(kFirstHeaderId + 1 + 41 * i + j), kNumberStyle, cellText_[i][j]);
      cells_[i][j]->signalMask |= 0x100;
      Add(cells_[i][j], false);
    }
  }
  for (int j = 0; j < kRowSlots; ++j) {
    rowLabels_[j] = MakeText(0, kLabelStyle, rowText_[j]);
    rowLabels_[j]->RemoveStatus(kUiCanFocus);
    Add(rowLabels_[j], false);
  }
  // The bars come after the cells they scroll. While their pointers are null, FirstColumn and
  // FirstRow answer 1.
  columnBar_ = new UiHScrollBar(UiRect{}, columns, kColumnBarId);
  rowBar_ = new UiVScrollBar(UiRect{}, rows, kRowBarId);
  Add(columnBar_, false);
  Add(rowBar_, false);

  RenumberRows(false);
  Arrange(false);
  Layout();
}

StatListGrid::~StatListGrid() = default;

// ---------------------------------------------------------------------------
// Measures and ranges

int StatListGrid::ColumnWidth() const { return widthMode_ == 2 ? 55 : widthMode_ == 3 ? 37 : 25; }

void StatListGrid::UpdateVisibleColumns() {
  // The 37 pixels are the 27 left of the first cell and the 10 of the row bar; each column adds a
  // gap of 3. A grid 320 wide has 283 left, which is 4 columns of 55, 7 of 37 or 10 of 25.
  const int n = ((realRect.right - realRect.left + 1) - 37) / (ColumnWidth() + 3);
  visibleColumns_ = static_cast<int16_t>(std::clamp(n, 0, 19));
}

int StatListGrid::VisibleRows() const { return std::clamp(RowsThatFit(), 0, kRowSlots); }

// Leaves one column beyond the last list within reach of the bar. Up to five lists give 7, eight
// lists give 9, and the limit is 100.
int StatListGrid::ColumnRangeMax() const {
  const int count = ListSysGetCount();
  return count <= 5 ? 7 : std::min(count + 1, 100);
}

int StatListGrid::RowRangeMax() const {
  // Looks at six columns at least, even if fewer lists are loaded, and at no more than kColumns.
  const int last = std::min(std::max(ListSysGetCount(), 6), kColumns);
  int longest = 0;
  for (int n = 1; n <= last; ++n) longest = std::max(longest, ListSysColumnLength(n));
  int range = longest + 1;
  // The bar's page is RowsThatFit, but no more than kRowSlots rows are ever shown. The excess is
  // added to the range so that the last data rows can still be scrolled into view.
  if (RowsThatFit() > kRowSlots) range += RowsThatFit() - kRowSlots;
  // A longest list of 20 elements still gives 101, one of 150 gives 151.
  return std::max(range, 101);
}

int StatListGrid::FirstColumn() const { return columnBar_ ? columnBar_->Info().position : 1; }
int StatListGrid::FirstRow() const { return rowBar_ ? rowBar_->Info().position : 1; }

UiScrollInfo StatListGrid::ColumnInfo() const { return columnBar_->Info(); }
UiScrollInfo StatListGrid::RowInfo() const { return rowBar_->Info(); }

void StatListGrid::SetColumnInfo(const UiScrollInfo& info) {
  if (!UiScrollInfo::Equals(info, columnBar_->Info())) columnBar_->SetInfo(info);
}

void StatListGrid::SetRowInfo(const UiScrollInfo& info) {
  if (!UiScrollInfo::Equals(info, rowBar_->Info())) rowBar_->SetInfo(info);
}

// Starts from the bar's present state, so page and step stay as Arrange set them.
void StatListGrid::SetRowScroll(int position, int maximum) {
  UiScrollInfo info = RowInfo();
  info.position = static_cast<int16_t>(position);
  info.maximum = static_cast<int16_t>(maximum);
  SetRowInfo(info);
}

void StatListGrid::SetColumnScroll(int position, int maximum) {
  UiScrollInfo info = ColumnInfo();
  info.position = static_cast<int16_t>(position);
  info.maximum = static_cast<int16_t>(maximum);
  SetColumnInfo(info);
}

// ---------------------------------------------------------------------------
// Objects

UiTextButton* StatListGrid::Header(int slot) const { return slot >= 0 && slot < kSlots ? headers_[slot] : nullptr; }
UiTextButton* StatListGrid::FormulaCell(int slot) const {
  return slot >= 0 && slot < kSlots ? formulaCells_[slot] : nullptr;
}
UiTextButton* StatListGrid::Cell(int slot, int rowSlot) const {
  return slot >= 0 && slot < kSlots && rowSlot >= 0 && rowSlot < kRowSlots ? cells_[slot][rowSlot] : nullptr;
}
UiTextButton* StatListGrid::RowLabel(int rowSlot) const {
  return rowSlot >= 0 && rowSlot < kRowSlots ? rowLabels_[rowSlot] : nullptr;
}

// Maps a list position to the object showing it, or null if it is out of view, which makes it the
// visibility test for CurrentInView, the focus and the edit mark. Names and formulas do not scroll
// vertically, so rows 0 and kFormulaRow depend on the column alone.
UiTextButton* StatListGrid::CellObject(int column, int row) const {
  const int slot = column - FirstColumn();
  if (slot < 0 || slot >= visibleColumns_) return nullptr;
  if (row == 0) return headers_[slot];
  if (row == kFormulaRow) return formulaCells_[slot];
  const int j = row - FirstRow();
  if (j < 0 || j >= VisibleRows()) return nullptr;
  UiTextButton* cell = cells_[slot][j];
  return Placed(cell) ? cell : nullptr;
}

bool StatListGrid::CurrentInView() const { return CellObject(column_, row_) != nullptr; }

// The parent's handler runs inside this call, so whatever it changes is already in effect when
// Notify returns. MoveTo relies on that when it reads commitFailed_.
void StatListGrid::Notify(uint16_t type, uint16_t data) {
  UiMessage m;
  m.type = type;
  m.data = data;
  m.target = parent;
  m.source = this;
  if (parent) parent->Message(m);
}

void StatListGrid::Redraw() {
  UiScreen* s = UiGetScreen();
  if (!s || !(status & kUiVisible)) return;
  s->Invalidate(realRect);
  s->BeginDraw(this);
  Draw();
  s->EndDraw();
}

// ---------------------------------------------------------------------------
// Formatting

bool StatListGrid::FormatCell(int column, int row, bool redraw) {
  // -1 stands for the current column or row.
  if (column == -1) column = column_;
  if (row == -1) row = row_;
  char folder[9] = {}, name[9] = {};
  // Asked before the visibility tests, because the result reports whether the column holds a list
  // even if the cell is out of view and nothing gets formatted.
  const bool hasList = ListSysGetColumn(column, folder, name);
  const int first = FirstColumn(), firstRow = FirstRow();
  if (column < first || column >= first + visibleColumns_) return hasList;
  // Tests against kRowSlots and not VisibleRows, so slots below the visible part get their text
  // too and are ready when the grid grows.
  const bool dataRow = row >= firstRow && row < firstRow + kRowSlots && row >= 1 && row <= kLastDataRow;
  if (row != 0 && row != kFormulaRow && !dataRow) return hasList;
  const int slot = column - first;
  UiTextButton* object = nullptr;
  char* buffer = nullptr;
  int size = 0;
  if (row == 0) {
    object = headers_[slot];
    buffer = headerText_[slot];
    size = sizeof headerText_[slot];
  } else if (row == kFormulaRow) {
    object = formulaCells_[slot];
    buffer = formulaText_[slot];
    size = sizeof formulaText_[slot];
  } else {
    object = cells_[slot][row - firstRow];
    buffer = cellText_[slot][row - firstRow];
    size = sizeof cellText_[slot][row - firstRow];
  }
  // Cleared first, so a column without a list, a missing formula or a row past the end of the list
  // shows an empty cell and not the text scrolled away from there.
  buffer[0] = '\0';
  bool isNumber = false;
  bool locked = false;
  if (hasList) {
    if (row == 0) {
      const std::string text = NameText(name);
      const MbString fitted = UiFitText(text.c_str(), UiGetFont(kCellFont), ColumnWidth() - 1);
      MbStrCopyBounded(buffer, size, fitted.Text());
    } else if (row == kFormulaRow) {
      // A protected column shows a fixed symbol in place of its formula, and the formula is not
      // looked up at all.
      locked = ListSysColumnIsProtected(column);
      if (locked) {
        MbStrCopyBounded(buffer, size, "\xEE\x7B");
      } else if (const char* formula = Formula(column)) {
        // The formula goes through the same value class as the data cells, so its text follows the
        // current width mode as theirs does.
        StatCellValue value(formula, false);
        MbStrCopyBounded(buffer, size, value.DisplayText(widthMode_));
      }
    } else if (ListSysReadCell(column, row, &scratch_)) {
      MbStrCopyBounded(buffer, size, scratch_.DisplayText(widthMode_));
      isNumber = scratch_.Kind() == kStatCellReal || scratch_.Kind() == kStatCellComplex;
    }
  }
  object->SetText(buffer);
  // The name row is left out on purpose: headers keep the style they were created with.
  if (row == kFormulaRow)
    object->SetStyle(locked ? kLockedFormulaStyle : kTextStyle);
  else if (row != 0)
    object->SetStyle(isNumber ? kNumberStyle : kTextStyle);
  if (redraw) DrawObject(object);
  return hasList;
}

// Refills the texts of the visible columns without drawing, so callers that need the screen
// updated follow it with Redraw. Cells showing the edit mark are passed over; otherwise the mark
// would be replaced by the stored value in the middle of an entry.
void StatListGrid::Layout() {
  const int first = FirstColumn(), firstRow = FirstRow();
  for (int i = 0; i < visibleColumns_; ++i) {
    const int c = first + i;
    if (!IsCellMarked(c, 0)) FormatCell(c, 0, false);
    if (!IsCellMarked(c, kFormulaRow)) FormatCell(c, kFormulaRow, false);
    for (int j = 0; j < kRowSlots; ++j)
      if (!IsCellMarked(c, firstRow + j)) FormatCell(c, firstRow + j, false);
  }
  RenumberRows(false);
}

// Unlike Layout, this draws each cell and also overwrites the edit mark, which is why Arrange
// notes the mark beforehand and sets it again. Slots beyond the visible columns drop out inside
// FormatCell.
void StatListGrid::FormatAll() {
  const int first = FirstColumn(), firstRow = FirstRow();
  for (int i = 0; i < kSlots; ++i) {
    const int c = first + i;
    FormatCell(c, 0, true);
    FormatCell(c, kFormulaRow, true);
    for (int j = 0; j < kRowSlots; ++j) FormatCell(c, firstRow + j, true);
  }
}

// The mark has no flag of its own: the text ">" set by MarkEditedCell is the only sign of it. A
// position out of view counts as unmarked.
bool StatListGrid::IsCellMarked(int column, int row) const {
  const UiTextButton* object = CellObject(column, row);
  return object && object->Text() && std::strcmp(object->Text(), ">") == 0;
}

void StatListGrid::RenumberRows(bool redraw) {
  const int first = FirstRow();
  // The first label tells whether all are current, since they are always written together. Calling
  // this after each layout therefore costs nothing until the first row changes.
  if (std::atoi(rowText_[0]) == first && rowText_[0][0]) return;
  for (int j = 0; j < kRowSlots; ++j) {
    const int n = first + j;
    // Near the end of the range the slots past the last data row get blank labels.
    if (n > kLastDataRow)
      rowText_[j][0] = '\0';
    else
      std::snprintf(rowText_[j], sizeof rowText_[j], "%u", static_cast<unsigned>(n) % 10000u);
    rowLabels_[j]->SetText(rowText_[j]);
    if (redraw) DrawObject(rowLabels_[j]);
  }
}

void StatListGrid::RedrawColumn(int slot) {
  if (slot < 0 || slot >= kSlots) return;
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  DrawObject(headers_[slot]);
  DrawObject(formulaCells_[slot]);
  for (int j = 0; j < kRowSlots; ++j) DrawObject(cells_[slot][j]);
}

// The same list may stand in several columns, so a change to one has to show in the others. They
// are found by comparing the displayed names, without regard to case; empty headings match one
// another as well.
void StatListGrid::RedrawListColumns(int column, bool renumber) {
  const int slot = column - FirstColumn();
  RedrawColumn(slot);
  if (slot >= 0 && slot < kSlots)
    for (int i = 0; i < visibleColumns_; ++i)
      if (i != slot && SameNoCase(headerText_[i], headerText_[slot])) RedrawColumn(i);
  if (renumber) {
    RenumberRows(false);
    for (UiTextButton* label : rowLabels_) DrawObject(label);
  }
}

void StatListGrid::ClearCellFocus() {
  for (int i = 0; i < kSlots; ++i) {
    UiObject::SendFocusLost(headers_[i]);
    UiObject::SendFocusLost(formulaCells_[i]);
    for (UiTextButton* cell : cells_[i])
      if (Placed(cell)) UiObject::SendFocusLost(cell);
  }
}

void StatListGrid::MarkEditedCell() {
  UiTextButton* object = CellObject(column_, row_);
  if (!object) return;
  UiScrollInfo info = RowInfo();
  // Keeps the row range ahead of the edited row. With position 95, page 20 and maximum 115, m
  // becomes 116; if RowRangeMax is 101, the maximum grows to 116. Below 101 the present maximum is
  // kept, and kFormulaRow is the upper limit throughout.
  if (info.position + info.page <= info.maximum) {
    int m = info.position + info.page + 1;
    if (m < 101) m = info.maximum;
    m = std::min(m, kFormulaRow);
    if (RowRangeMax() + 1 <= m) {
      info.maximum = static_cast<int16_t>(m);
      SetRowInfo(info);
      DrawObject(rowBar_);
    } else if (row_ == info.maximum) {
      info.maximum = static_cast<int16_t>(info.maximum + 1);
    }
  }
  info.maximum = static_cast<int16_t>(std::min<int>(info.maximum, kFormulaRow));
  SetRowInfo(info);
  object->SetText(">");
  object->SetStyle(kMarkedStyle);
  DrawObject(object);
}

// ---------------------------------------------------------------------------
// Scrolling

int StatListGrid::ScrollFlags() const {
  // A horizontal and a vertical flag can be set together. Row 0 is never above the view and the
  // formula row never below it, because both stay in place while the data rows scroll.
  const int first = FirstColumn(), firstRow = FirstRow();
  int flags = 0;
  if (column_ >= first + visibleColumns_) flags |= kRightOfView;
  if (column_ < first) flags |= kLeftOfView;
  if (row_ != 0 && row_ < firstRow) flags |= kAboveView;
  if (row_ <= kLastDataRow && row_ >= firstRow + VisibleRows()) flags |= kBelowView;
  return flags;
}

// Scrolls just far enough to bring the current cell to the nearer edge. With 4 visible columns
// starting at 1, column 7 gives position 7 - 4 + 1 = 4, so columns 4 to 7 show; going left, the
// column itself becomes the first.
void StatListGrid::EnsureVisible(bool layout) {
  const int flags = ScrollFlags();
  if (flags == 0) return;
  UiScrollInfo columns = ColumnInfo();
  UiScrollInfo rows = RowInfo();
  if (flags & kRightOfView) columns.position = static_cast<int16_t>(column_ - visibleColumns_ + 1);
  if (flags & kLeftOfView) columns.position = column_;
  if (flags & kAboveView) rows.position = row_;
  if (flags & kBelowView) rows.position = static_cast<int16_t>(row_ - VisibleRows() + 1);
  // Extends the range along with the cell: column 7 with a maximum of 8 raises it to 9, which
  // leaves room to go on to the right.
  if (column_ + 1 >= columns.maximum && columns.maximum < 99) {
    if (column_ >= kColumns) {
      column_ = kColumns;
      columns.maximum = 100;
    } else {
      columns.maximum = static_cast<int16_t>(column_ + 2);
    }
  }
  if (rows.maximum < rows.position + rows.page) rows.maximum = static_cast<int16_t>(rows.position + rows.page);
  columns.position = static_cast<int16_t>(std::max<int>(columns.position, 1));
  rows.position = static_cast<int16_t>(std::max<int>(rows.position, 1));
  SetColumnInfo(columns);
  SetRowInfo(rows);
  if (layout) Layout();
}

// Objects outside the visible columns or rows get an empty rectangle, the state that Placed tests.
// Names take the top 10 pixels, data rows start at 12, and the bottom 20 belong to the formula row
// and the column bar.
void StatListGrid::PlaceChildren() {
  const int L = realRect.left, T = realRect.top, R = realRect.right, B = realRect.bottom;
  const int H = B - T;
  const int W = ColumnWidth(), P = W + 3;
  for (int i = 0; i < kSlots; ++i) {
    const bool shown = i < visibleColumns_;
    headers_[i]->Resize(shown ? UiRect::Of(L + 27 + P * i, T + 1, L + 28 + P * i + W, T + 10) : UiRect{});
    formulaCells_[i]->Resize(shown ? UiRect::Of(L + 27 + P * i, B - 19, L + 25 + P * (i + 1), B - 11) : UiRect{});
    for (int j = 0; j < kRowSlots; ++j) {
      // A row must end above the formula row. With H = 100 the limit is 9 * j + 21 <= 80, so j
      // runs to 6: seven rows, the same as (100 - 32) / 9 in Arrange.
      const bool fits = shown && j < VisibleRows() && 9 * j + 12 < H - 20 && 9 * j + 21 <= H - 20;
      // Each cell keeps to its own nine rows: a cell sharing its last row with the next one
      // painted it (the cursor's mark) where a whole redraw lets the next cell paint it.
      cells_[i][j]->Resize(fits ? UiRect::Of(L + 27 + P * i, T + 12 + 9 * j, L + 25 + P * (i + 1), T + 20 + 9 * j)
                                : UiRect{});
    }
  }
  for (int j = 0; j < kRowSlots; ++j) {
    const bool fits = j < VisibleRows() && 9 * j + 12 < H - 20 && 9 * j + 21 <= H - 20;
    // Each number in its own row and a column of paper short of the line at L + 26, so
    // that neither the rows' numbers nor a number and the line run together.
    rowLabels_[j]->Resize(fits ? UiRect::Of(L + 1, T + 12 + 9 * j, L + 25, T + 20 + 9 * j) : UiRect{});
  }
  calLabel_->Resize(UiRect::Of(L, B - 19, L + 25, B - 11));
  columnBar_->Resize(UiRect::Of(L, B - 10, R - 10, B));
  rowBar_->Resize(UiRect::Of(R - 10, T, R, B - 10));
}

// The order matters: PlaceChildren needs the new column and row counts, and the bars are then
// fitted to the same counts. Passing noFocusStep as true, as Resize does, leaves the focus alone
// even if the current cell has dropped out of view.
void StatListGrid::Arrange(bool noFocusStep) {
  UpdateVisibleColumns();
  RowsThatFit() = std::max((realRect.bottom - realRect.top - 32) / kRowPitch, 0);
  PlaceChildren();
  if (!noFocusStep && ScrollFlags() != 0) ClearCellFocus();
  // Must be read before reformat runs, because FormatAll replaces the ">" by which the mark is
  // recognized.
  const bool marked = IsCellMarked(column_, row_);
  auto reformat = [&] {
    if (!EditorIsActive()) return;
    FormatAll();
    if (marked)
      MarkEditedCell();
    else
      FocusCurrentCell(false);
  };
  UiScrollInfo columns = ColumnInfo();
  columns.page = visibleColumns_;
  if (columns.maximum <= columns.position + columns.page && columns.maximum < 100)
    columns.maximum = static_cast<int16_t>(columns.position + columns.page + 1);
  bool moved = false;
  // A wider page can reach past the end of the range. With maximum 100, page 10 and position 95
  // the position goes back to 90, and the cells must be formatted again for their new columns.
  if (columns.position > columns.maximum - columns.page) {
    columns.position = static_cast<int16_t>(std::max(columns.maximum - columns.page, 1));
    moved = true;
  }
  SetColumnInfo(columns);
  if (moved) reformat();
  UiScrollInfo rows = RowInfo();
  rows.page = static_cast<int16_t>(std::max(RowsThatFit(), 1));
  if (rows.maximum < rows.position + rows.page) rows.maximum = static_cast<int16_t>(rows.position + rows.page + 1);
  // The range ends at kFormulaRow, so the position is set one page before it and the rows are
  // formatted anew.
  if (rows.maximum > kFormulaRow) {
    rows.maximum = kFormulaRow;
    rows.position = static_cast<int16_t>(kFormulaRow - rows.page);
    SetRowInfo(rows);
    reformat();
  } else {
    SetRowInfo(rows);
  }
  Layout();
}

// Only ever widens the range; shrinking is left to the moves and bar signals that find the first
// row at 1. The result tells whether the maximum changed.
bool StatListGrid::GrowRowRange() {
  UiScrollInfo rows = RowInfo();
  const int wanted = RowRangeMax();
  if (wanted <= rows.maximum) return false;
  rows.maximum = static_cast<int16_t>(std::min(wanted, kFormulaRow));
  SetRowInfo(rows);
  return true;
}

void StatListGrid::Resize(const UiRect& rect) {
  UiWindow::Resize(rect);
  // Without the bars there are no children to arrange yet, so only the window's own rectangle
  // changes.
  if (!columnBar_) return;
  Arrange(true);
  GrowRowRange();
}

// ---------------------------------------------------------------------------
// Moves

bool StatListGrid::ColumnIsListVariable(int column) const {
  // The zeroed buffers mean that a column without a list is checked with empty names.
  char folder[9] = {}, name[9] = {};
  ListSysGetColumn(column, folder, name);
  return StaIsListVariable(folder, name);
}

bool StatListGrid::MoveTo(int column, int row) {
  if (!movesEnabled_) return false;
  // Sent while column_ and row_ still name the old cell, so the parent can finish the entry there.
  // If that fails, the move is given up and the current cell stays.
  Notify(kMsgBeforeMove, 103);
  if (commitFailed_) return false;
  Layout();
  const int oldColumn = column_, oldRow = row_;
  column_ = static_cast<int16_t>(column);
  row_ = static_cast<int16_t>(row);
  // The new position is stored first because ScrollFlags works on the members. A target out of
  // view puts the old cell back, yet the parent is still notified and the result is true.
  if (ScrollFlags() != 0) {
    column_ = static_cast<int16_t>(oldColumn);
    row_ = static_cast<int16_t>(oldRow);
  } else if (!ColumnIsListVariable(column_)) {
    // Without a list variable there is no data or formula to stand on, so the cell goes to the
    // name row.
    row_ = 0;
    FocusCurrentCell(false);
  }
  Notify(kMsgAfterMove, 104);
  Redraw();
  return true;
}

// Moves one row up or down and reports whether the row changed; Message redraws and passes the key
// on only then. The name row has nothing above it, the formula row is not left by these keys, and
// going down needs a list in the column.
bool StatListGrid::MoveRow(uint16_t key, bool redraw) {
  const int old = row_;
  UiScrollInfo rows = RowInfo();
  if (key == kKeyUp) {
    if (row_ == 0 || row_ == kFormulaRow) return false;
    --row_;
    EnsureVisible(redraw);
    FocusCurrentCell(false);
    rows = RowInfo();
    if (rows.position + rows.page >= rows.maximum) {
      rows.maximum = static_cast<int16_t>(rows.maximum > kLastDataRow ? kLastDataRow : rows.maximum + 1);
      SetRowInfo(rows);
    }
  } else if (key == kKeyDown) {
    char folder[9] = {}, name[9] = {};
    if (row_ == kFormulaRow || !ListSysGetColumn(column_, folder, name)) return false;
    if (row_ < kLastDataRow) ++row_;
    EnsureVisible(redraw);
    FocusCurrentCell(false);
    rows = RowInfo();
    if (rows.position + rows.page >= rows.maximum && rows.maximum <= kLastDataRow) {
      rows.maximum = static_cast<int16_t>(rows.maximum + 1);
      SetRowInfo(rows);
    }
  } else {
    return false;
  }
  rows = RowInfo();
  // Back at the top, the range that grew during scrolling is set from the list lengths again.
  if (rows.position == 1) {
    rows.maximum = static_cast<int16_t>(RowRangeMax());
    SetRowInfo(rows);
  }
  return row_ != old;
}

// With no frame or no active pane the editor counts as active, so focus and formatting still work
// then.
bool StatListGrid::EditorIsActive() {
  AppFrame* frame = CurrentAppFrame();
  AppWindow* active = frame ? frame->Active() : nullptr;
  return !active || active->type == kEditorWindow;
}

// Does nothing while another pane is active, so that refreshing the grid does not pull the focus
// away from it; force skips that test. If the current cell is out of view, all cells lose the
// focus.
void StatListGrid::FocusCurrentCell(bool force) {
  if (!force && !EditorIsActive()) return;
  if (UiTextButton* object = CellObject(column_, row_))
    UiSetFocus(object);
  else
    ClearCellFocus();
}

// Clears the current column if its variable is no longer a list, then purges. A false result means
// the purge reported a change and the grid was laid out again. Without force, a column lacking a
// folder or name skips the first step but is still purged.
bool StatListGrid::CheckCurrentList(bool force) {
  char folder[9] = {}, name[9] = {};
  ListSysGetColumn(column_, folder, name);
  if ((folder[0] && name[0]) || force) {
    if (!StaIsListVariable(folder, name)) {
      row_ = 0;
      ListSysClearColumn(column_);
      Layout();
      FocusCurrentCell(false);
    }
  }
  if (ListSysPurge()) {
    Layout();
    return false;
  }
  return true;
}

bool StatListGrid::ValidateCurrentList() {
  char folder[9] = {}, name[9] = {};
  ListSysGetColumn(column_, folder, name);
  // An empty column counts as valid and returns before the purge in CheckCurrentList.
  if (!folder[0] || !name[0]) return true;
  return CheckCurrentList(false);
}

void StatListGrid::DropMissingLists() {
  const int count = ListSysGetCount();
  for (int n = 1; n <= count; ++n) {
    char folder[9] = {}, name[9] = {};
    if (!ListSysGetColumn(n, folder, name) || StaIsListVariable(folder, name)) continue;
    ListSysClearColumn(n);
    // Both the grid's copy and the stored formula go, or the next list put in this column would
    // inherit them.
    formulas_[n - 1].reset();
    ListCalSetFormula(n, nullptr);
    if (n == column_) {
      row_ = 0;
      SetRowScroll(1, RowInfo().maximum);
      // Goes through the message queue and not through Notify, so it is not handled inside this
      // loop while columns are still being checked.
      if (MessageQueue* q = UiGetMessageQueue()) {
        UiMessage m;
        m.type = kMsgAfterMove;
        m.data = 104;
        m.target = this;
        q->Push(m);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Formulas

const char* StatListGrid::Formula(int n) const { return n >= 1 && n <= kColumns ? formulas_[n - 1].get() : nullptr; }

namespace {
std::unique_ptr<char[]> CopyOf(const char* text) {
  // Empty text becomes null, so a null from Formula covers both a missing and an empty formula.
  if (!text || !*text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  std::unique_ptr<char[]> copy(new char[n]);
  std::memcpy(copy.get(), text, n);
  return copy;
}
}  // namespace

void StatListGrid::LoadFormula(int n) {
  if (n < 1 || n > kColumns) return;
  formulas_[n - 1] = CopyOf(ListCalGetFormula(n));
}

// Updates the grid's copy and the stored formula together; null or empty text removes the copy.
void StatListGrid::SetFormula(int n, const char* text) {
  if (n < 1 || n > kColumns) return;
  formulas_[n - 1] = CopyOf(text);
  ListCalSetFormula(n, text);
}

// With deleteStored false only the grid's copies are dropped, and LoadFormula can fetch them
// again.
void StatListGrid::ClearFormulas(bool deleteStored) {
  if (deleteStored) ListCalDelete();
  for (auto& f : formulas_) f.reset();
}

// ---------------------------------------------------------------------------
// Drawing and messages

void StatListGrid::Draw() {
  if (UiScreen* s = UiGetScreen()) s->Invalidate(realRect);
  // The cells are painted first and the lines over them. The lines use coordinates relative to the
  // grid and fall in the gaps PlaceChildren leaves: x = 26 before the first column at 27, y = 11
  // between the names and the first data row at 12.
  UiWindow::Draw();
  const Brush ink{1, 1, 0};
  const int width = realRect.right - realRect.left, height = realRect.bottom - realRect.top;
  const int P = ColumnWidth() + 3;
  if (width >= 36)
    for (int k = 0; 26 + k * P <= width - 10; ++k) LineAt(26 + k * P, 1, 26 + k * P, height - 10, ink, 1, kUiReplace);
  LineAt(1, 11, width - 10, 11, ink, 1, kUiReplace);
  LineAt(1, height - 20, width - 10, height - 20, ink, 1, kUiReplace);
}

void StatListGrid::AfterHorizontalKey() {
  // Scrolling comes first, so that the focus call below finds an object for the new column.
  EnsureVisible(true);
  if (!ColumnIsListVariable(column_)) row_ = 0;
  FocusCurrentCell(false);
  UiScrollInfo columns = ColumnInfo();
  // Keeps a column in reserve to the right of the view, up to 100; once the view is back at column
  // 1, the range follows the number of lists again.
  if (columns.position + columns.page >= columns.maximum)
    columns.maximum = static_cast<int16_t>(std::min(columns.maximum + 1, 100));
  if (columns.position == 1) columns.maximum = static_cast<int16_t>(ColumnRangeMax());
  SetColumnInfo(columns);
  Redraw();
}

int16_t StatListGrid::Message(UiMessage& m) {
  uint16_t child = 0, signal = 0;
  if (m.type >= kUiMsgSignalBase && UiSignalSplit(m.type, &child, &signal) && signal == 8) {
    // A tap on a cell while the other pane is active (the graph a regression drew) gives the
    // cell the focus: the frame makes the editor the active pane as the focus comes in.
    const auto tapped = [this](int column, int row) {
      const bool wasActive = EditorIsActive();
      if (MoveTo(column, row) && !wasActive) FocusCurrentCell(true);
    };
    // Works only while the formula ids lie below the header ids, as the upper bound of this test
    // is the first header id.
    if (child >= kFirstFormulaId && child < kFirstHeaderId) {
      tapped(FirstColumn() + child - kFirstFormulaId, kFormulaRow);
      return 0;
    }
    if (child >= kFirstHeaderId && child < kFirstHeaderId + 41 * kSlots) {
      // An offset of 85 gives slot 85 / 41 = 2 and r = 3, which is the third visible data row,
      // FirstRow() + 2; r = 0 is the header.
      const int k = child - kFirstHeaderId, r = k % 41;
      tapped(FirstColumn() + k / 41, r == 0 ? 0 : FirstRow() + r - 1);
      return 0;
    }
    if (child == kColumnBarId || child == kRowBarId) {
      if (child == kColumnBarId) {
        UiScrollInfo columns = ColumnInfo();
        if (columns.position + columns.page >= columns.maximum)
          columns.maximum = static_cast<int16_t>(std::min(columns.maximum + 1, 100));
        // The range shrinks back only if the current column still lies within it.
        if (columns.position == 1 && ColumnRangeMax() >= column_) columns.maximum = static_cast<int16_t>(ColumnRangeMax());
        SetColumnInfo(columns);
      } else {
        UiScrollInfo rows = RowInfo();
        if (rows.position + rows.page >= rows.maximum && rows.maximum <= kLastDataRow)
          rows.maximum = static_cast<int16_t>(rows.maximum + 1);
        // The formula row lies outside the scrolled rows, so it does not hold the range open as a
        // current data row does.
        if (rows.position == 1 && (row_ == kFormulaRow || RowRangeMax() >= row_))
          rows.maximum = static_cast<int16_t>(RowRangeMax());
        SetRowInfo(rows);
      }
      Notify(kMsgScrolled, 105);
      Layout();
      Redraw();
      return 0;
    }
  }
  switch (m.type) {
    case kMsgPenUp:
      ImportMatrix();
      return UiWindow::Message(m);
    case kUiMsgCommand:
      switch (m.data) {
        case kKeyExe:
          // The key ends here and reaches neither the base window nor the parent.
          return 0;
        case kKeyDelete: {
          UiMessage del;
          del.type = kMsgDeleteKey;
          del.target = this;
          return Message(del);
        }
        case kKeyUp:
        case kKeyDown:
          if (MoveRow(m.data, true)) {
            Redraw();
            return parent ? parent->Message(m) : 0;
          }
          return 0;
        case kKeyLeft:
        case kKeyRight:
          // Stays within 1 and kColumns. At either end the column does not change, but the key is
          // still passed on to the parent.
          column_ = static_cast<int16_t>(m.data == kKeyLeft ? std::max(column_ - 1, 1) : std::min(column_ + 1, kColumns));
          AfterHorizontalKey();
          return parent ? parent->Message(m) : 0;
        default:
          return UiWindow::Message(m);
      }
    case kMsgDeleteKey: {
      if (row_ == 0 || (row_ >= 1 && row_ <= kLastDataRow)) {
        // "Close List" on the name row, "Delete" > "Cell" on a data row: the editor window
        // runs both.
        UiObject* window = parent;
        while (window && window->type != kEditorWindow) window = window->parent;
        if (!window) return 0;
        UiMessage c;
        const uint16_t command = row_ == 0 ? 1103 : StatEditorWindow::kDeleteCellCommand;
        // The command number is packed into the message type: 1103 gives 1103 * 16 + 136 = 17784.
        c.type = static_cast<uint16_t>(command * 16 + 136);
        c.SetCommand(command);
        c.target = window;
        return window->Message(c);
      }
      // Only the formula row gets this far, and there the key removes the column's formula and
      // leaves the list data alone.
      SetFormula(column_, nullptr);
      Layout();
      Redraw();
      Notify(kMsgAfterMove, 104);
      return 0;
    }
    default:
      return UiWindow::Message(m);
  }
}
