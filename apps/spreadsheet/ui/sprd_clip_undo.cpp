// Undo steps and the clipboard item of the spreadsheet.
#include "apps/spreadsheet/ui/sprd_clip_undo.h"

#include <string>
#include <vector>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_sheet.h"
#include "apps/spreadsheet/cells/sprd_value_text.h"
#include "cas/applayer/result_math.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/text_node.h"
#include "storage/sys_services.h"
#include "ui/app_frame.h"

// Keeps copies of spreadsheet state for undo and the clipboard, and turns copied cells into math
// or text. An undo step starts with a saved state and on Run exchanges it with the live one, so
// the next Run goes the other way. The clipboard item holds its cells in a counted sheet that
// copies of the item share and the last holder deletes. GetMath builds a node from those cells and
// GetText writes that node out as text, while RangeText converts cell by cell.
SprdSheet* SprdTakeSheetCopy(const SprdSheet& sheet) {
  if (!SprdMemoryOk()) return nullptr;
  auto* copy = new SprdSheet(1, 1);
  copy->CopyFrom(sheet);
  return copy;
}

bool SprdCopySheetInto(SprdSheet* to, const SprdSheet& from) {
  if (!SprdMemoryOk()) return false;
  to->CopyFrom(from);
  return true;
}

// ---------------------------------------------------------------------------
// SprdSheetUndo

SprdSheetUndo::SprdSheetUndo(SprdSheet* sheet) : sheet_(sheet), saved_(sheet ? SprdTakeSheetCopy(*sheet) : nullptr) {}

SprdSheetUndo::~SprdSheetUndo() { Discard(); }

void SprdSheetUndo::Discard() {
  delete saved_;
  saved_ = nullptr;
}

void SprdSheetUndo::Run() {
  if (!saved_ || !sheet_) return;
  // The present state is copied before anything is overwritten. Without memory for that copy the
  // sheet stays as it is, and the step drops its saved copy, so later runs do nothing.
  SprdSheet* now = SprdTakeSheetCopy(*sheet_);
  if (!now) {
    Discard();
    return;
  }
  if (SprdCopySheetInto(sheet_, *saved_)) {
    delete saved_;
    saved_ = now;
    // The restored cells are all marked before recalculating, so that none keeps a result from the
    // replaced state.
    sheet_->SetAllDirty();
    sheet_->Recalculate();
  } else {
    // Never half-restored: the state before the undo goes back.
    Discard();
    sheet_->CopyFrom(*now);
    delete now;
  }
}

// ---------------------------------------------------------------------------
// SprdGraphUndo

SprdGraphUndo::SprdGraphUndo(SprdGraphUndoWindow* window) : window_(window) { TakeCurrent(&record_, &flag_); }

// Without a sheet both outputs keep what the caller put in them.
void SprdGraphUndo::TakeCurrent(SprdGraphStateRef* record, uint8_t* flag) const {
  SprdSheet* sheet = window_ ? window_->GraphSheet() : nullptr;
  if (!sheet) return;
  sheet->GraphState();  // brings the record's source up to date
  *record = sheet->graphRecord;
  // The saved record must stand alone, or later changes to the sheet's record would alter the undo
  // state too.
  record->MakeUnique();
  *flag = static_cast<uint8_t>(sheet->GraphOption());
}

void SprdGraphUndo::Run() {
  if (!window_) return;
  SprdGraphStateRef fresh;
  uint8_t freshFlag = 0;
  // The live state is taken before the saved one is installed. With flag 1 saved and 0 live, the
  // window gets 1 and the step keeps 0 for the next run.
  TakeCurrent(&fresh, &freshFlag);
  window_->InstallGraphRecord(record_);
  record_ = fresh;
  window_->ApplyGraphFlag(flag_);
  flag_ = freshFlag;
}

void SprdDropUndoOf(const SprdSheet* sheet, const SprdGraphUndoWindow* window) {
  AppFrame* frame = CurrentAppFrame();
  FrameRunTarget* step = frame ? frame->FocusAction() : nullptr;
  if (!step) return;
  const auto* sheetStep = dynamic_cast<const SprdSheetUndo*>(step);
  const auto* graphStep = dynamic_cast<const SprdGraphUndo*>(step);
  // Steps are matched by address and only within their own kind; a step for another sheet or
  // window stays.
  if ((sheetStep && sheet && sheetStep->Sheet() == sheet) || (graphStep && window && graphStep->Window() == window))
    frame->ReleaseFocusObject(step);
}

// ---------------------------------------------------------------------------
// SprdClipCells

struct SprdClipCells::Shared {
  SprdSheet sheet{1, 1};
  int count = 1;
};

SprdClipCells& SprdClipCells::operator=(const SprdClipCells& other) {
  if (this == &other) return *this;
  // The new share is counted before the old one is released. If both objects already hold the same
  // sheet, a count of 2 goes to 3 and back to 2.
  if (other.shared_) ++other.shared_->count;
  Release();
  shared_ = other.shared_;
  range_ = other.range_;
  return *this;
}

void SprdClipCells::Release() {
  if (shared_ && --shared_->count == 0) delete shared_;
  shared_ = nullptr;
}

// The source must not be this object's own copy, which Release may just have deleted. When memory
// is short the range is still recorded, so Sheet, not Range, tells whether there are cells.
void SprdClipCells::CopyFrom(const SprdSheet& sheet, const SprdCellRange& range) {
  Release();
  range_ = range;
  if (!SprdMemoryOk()) return;
  shared_ = new Shared;
  shared_->sheet.ExtractRange(sheet, range);
}

SprdSheet* SprdClipCells::Sheet() const { return shared_ ? &shared_->sheet : nullptr; }
int SprdClipCells::UseCount() const { return shared_ ? shared_->count : 0; }

// ---------------------------------------------------------------------------
// SprdClipItem

SprdClipItem::SprdClipItem(const SprdSheet& sheet, const SprdCellRange& range) { cells_.CopyFrom(sheet, range); }

SprdClipItem::SprdClipItem(const SprdClipItem& other) : ClipItem() { cells_ = other.cells_; }

void SprdClipItem::Size(int* rows, int* columns) const {
  *rows = 0;
  *columns = 0;
  const SprdSheet* sheet = cells_.Sheet();
  if (!sheet) return;
  // The copy holds the range cut to the source's used area: its used counts are the size.
  *rows = sheet->usedRows;
  *columns = sheet->usedColumns;
}

int SprdClipItem::CellCount() const {
  int rows, columns;
  Size(&rows, &columns);
  return rows * columns;
}

bool SprdClipItem::HasFormat(int format) const {
  if (!cells_.Sheet()) return false;
  switch (format) {
    case kSprdClipCells: return true;
    // The limits are exclusive: 10 by 10 cells are no longer offered as text but still as math.
    // GetText does not repeat the text limit itself.
    case kClipText: return MemHasFree(56320) && CellCount() < kSprdClipTextCells;
    case kClipMath: return MemHasFree(56320) && CellCount() < kSprdClipMathCells;
    default: return ClipItem::HasFormat(format);
  }
}

int SprdClipItem::GetData(void* out, int format) const {
  if (format == kSprdClipCells) {
    // The cast is unchecked, so for this format out must point to a SprdClipItem. A null out just
    // gets the answer 0.
    if (out) static_cast<SprdClipItem*>(out)->cells_ = cells_;
    return 0;
  }
  return ClipItem::GetData(out, format);
}

NodeRef SprdCellMathForm(const SprdCell* cell) {
  if (!cell) return NodeRef(new TextNode(MbString()));
  const CasHeapTree* value = cell->Value();
  // Errors, invalid values and failed conversions all fall through to the display text.
  if (value && cell->HasValidValue() && !IsCellError(value)) {
    int code = 0;
    NodeRef node = CasResultToMathNode(value, &code);
    if (node.IsSet() && code == 0) return node;
  }
  MbString text;
  cell->DisplayText(&text);
  return NodeRef(new TextNode(text));
}

void SprdClipItem::GetMath(NodeRef* out) const {
  *out = NodeRef();
  const SprdSheet* sheet = cells_.Sheet();
  if (!sheet) return;
  int rows, columns;
  Size(&rows, &columns);
  // Too many cells or too little memory gives an empty text node, whereas an item without cells
  // leaves the node unset.
  if (rows * columns >= kSprdClipMathCells || !MemHasFree(56320) || rows < 1 || columns < 1) {
    *out = NodeRef(new TextNode(MbString()));
    return;
  }
  if (rows == 1 && columns == 1) {
    *out = SprdCellMathForm(sheet->CellObjectAt(1, 1));
    return;
  }
  std::vector<NodeRef> cells;
  cells.reserve(static_cast<size_t>(rows * columns));
  // Row by row, the order in which the grid's nodes are laid out: in a 2 by 3 range, row 2 column
  // 1 is the fourth.
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= columns; ++c) cells.push_back(SprdCellMathForm(sheet->CellObjectAt(r, c)));
  *out = NodeRef(new MatrixGrid(std::move(cells), rows, columns));
}

void SprdClipItem::GetText(MbString* out) const {
  *out = MbString();
  if (!MemHasFree(56320)) return;
  NodeRef node;
  GetMath(&node);
  if (node.IsSet()) *out = node->ToLinearText(nullptr);
}

void SprdReplaceExponent(MbString* text) {
  if (!text->ContainsChar(0xEE03)) return;
  std::string out;
  for (const char* p = text->Text(); *p;) {
    // Lead bytes from 0xE1 up take the next byte with them, so a second byte is not mistaken for a
    // lead. The bytes 31 EE 03 35 become "1E5". A lead byte right before the terminator is copied
    // alone, which keeps the loop inside the text.
    const auto lead = static_cast<uint8_t>(p[0]);
    if (lead == 0xEE && static_cast<uint8_t>(p[1]) == 0x03) {
      out += 'E';
      p += 2;
    } else if (lead >= 0xE1 && p[1]) {
      out.append(p, 2);
      p += 2;
    } else {
      out += *p++;
    }
  }
  *text = out.c_str();
}

void SprdClipItem::RangeText(MbString* out) const {
  *out = MbString();
  const SprdSheet* sheet = cells_.Sheet();
  if (!sheet || !MemHasFree(56320)) return;
  // The busy state is ended only at the bottom, so the loops must not return early.
  SysBeginBusy();
  int rows, columns;
  Size(&rows, &columns);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      MbString cellText;
      // Memory is checked for each cell. One that cannot be converted stays empty but keeps its
      // tab, so the columns still line up; two rows of two give "a\tb\rc\td", with no separator at
      // the end.
      if (MemHasFree(56320)) {
        NodeRef node = SprdCellMathForm(sheet->CellObjectAt(r, c));
        if (node.IsSet()) cellText = node->ToLinearText(nullptr);
      }
      SprdReplaceExponent(&cellText);
      out->Append(cellText);
      if (c < columns) out->AppendCStr("\t");
    }
    if (r < rows) out->AppendCStr("\r");
  }
  SysEndBusy();
}
