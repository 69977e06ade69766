// The sheet store: vectors, size lists, cell access, whole-sheet operations, the graph
// record and the stored form.
#include "apps/spreadsheet/cells/sprd_sheet.h"

#include <algorithm>

#include "apps/spreadsheet/cells/sprd_compile.h"
#include "apps/spreadsheet/cells/sprd_eval.h"
#include "apps/spreadsheet/cells/sprd_functions.h"
#include "apps/spreadsheet/cells/sprd_notify.h"
#include "apps/spreadsheet/cells/sprd_visitor.h"
#include "cas/applayer/heap_services.h"
#include "ui/data_stream.h"

namespace {

constexpr int kMaxColumnFormats = kSprdColumns + 1;  // the heading column and 64 columns
// Also bounds the walk of SprdSizeList::IndexAt, for rows and columns alike.
constexpr int kMaxRowFormats = kSprdRows + 1;        // the heading row and 999 rows
constexpr int kMaxSteps = 1000;

// Counts one more holder; an object whose 7-bit count is full is copied instead.
SprdCellFormat* Hold(SprdCellFormat* object) {
  // The result may be another object than the one passed: at a count of 127 a clone takes the new
  // holder. Callers must store the returned pointer.
  if (!object) return nullptr;
  if (object->UseCount() >= 0x7F) object = object->Clone();
  object->SetUseCount(object->UseCount() + 1);
  return object;
}

// Deletes at a count of 1, the last holder, and also at 0, an object nobody has counted.
void Drop(SprdCellFormat* object) {
  if (!object) return;
  if (object->UseCount() < 2) {
    delete object;
  } else {
    object->SetUseCount(object->UseCount() - 1);
  }
}

}  // namespace

// --- SprdCellVector ---

SprdCellVector::~SprdCellVector() { Clear(); }

// The array is new but its entries are shared with the original, apart from objects whose count is
// full.
SprdCellVector* SprdCellVector::Clone() const {
  auto* copy = new SprdCellVector(holdsCells_);
  copy->CopyFrom(*this);
  return copy;
}

SprdCellFormat* SprdCellVector::At(int index) const {
  if (index < 0 || index >= items_.Count()) return nullptr;
  return static_cast<SprdCellFormat*>(items_.At(index));
}

void SprdCellVector::Set(int index, SprdCellFormat* object) {
  if (index < 0) return;
  // Storing the same object again must not touch its count. Without this test an object with a
  // full count would be swapped for a clone.
  if (index < items_.Count() && items_.At(index) == object) return;
  SprdCellFormat* held = Hold(object);
  if (index >= items_.Count()) {
    // Emptying a place past the end needs no growth, since At already answers null there.
    if (!held) return;
    items_.SetAtGrow(index, held);
    return;
  }
  SprdCellFormat* old = static_cast<SprdCellFormat*>(items_.At(index));
  items_.SetAt(index, held);
  Drop(old);
}

// Places past the end already read as null, so an insertion there has nothing to move.
void SprdCellVector::InsertEmpty(int index, int n) {
  if (n <= 0 || index < 0 || index >= items_.Count()) return;
  items_.InsertAt(index, nullptr, n);
}

void SprdCellVector::Remove(int index, int n) {
  if (index < 0 || index >= items_.Count()) return;
  // With 10 entries, removing 5 from index 8 is cut to 2. A negative n survives the minimum and is
  // stopped by the next test.
  n = std::min(n, items_.Count() - index);
  if (n <= 0) return;
  // The array holds bare pointers, so each entry must be released before its slot disappears.
  for (int i = index; i < index + n; ++i) Drop(static_cast<SprdCellFormat*>(items_.At(i)));
  items_.RemoveAt(index, n);
}

void SprdCellVector::Truncate(int count) {
  if (count < 0) count = 0;
  if (count >= items_.Count()) return;
  Remove(count, items_.Count() - count);
}

void SprdCellVector::CopyFrom(const SprdCellVector& other) {
  // Clearing first would empty the source if a vector were copied onto itself.
  if (&other == this) return;
  Clear();
  // Null entries at the end of other are not stored, so the copy can be shorter: A, null, B, null
  // gives a count of 3.
  for (int i = 0; i < other.Count(); ++i) Set(i, other.At(i));
}

void SprdCellVector::Save(DataStream& stream) const {
  stream.WriteInt16(static_cast<int16_t>(Count()));
  for (int i = 0; i < Count() && !stream.Failed(); ++i) {
    const SprdCellFormat* item = At(i);
    stream.WriteByte(item ? 1 : 0);
    if (item) item->Save(stream);
  }
}

void SprdCellVector::Load(DataStream& stream, int maxCount) {
  Clear();
  const int count = stream.ReadInt16();
  if (stream.Failed()) return;
  // Every entry takes at least its presence byte.
  if (count < 0 || count > maxCount || count > stream.MaxReadable()) {
    stream.SetError(kSprdMsgDataError);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const uint8_t present = stream.ReadByte();
    if (stream.Failed()) return;
    // A skipped entry becomes a null gap once a later one is stored. If none follows, the count
    // stays below the stored one.
    if (!present) continue;
    SprdCellFormat* item = NewElement(stream);
    if (stream.Failed()) {
      // No vector holds the item yet, so it must be deleted here. The entries read before it stay
      // in the vector.
      delete item;
      return;
    }
    Set(i, item);
  }
}

// Returns the object even when its loading failed. The caller has to check the stream and delete
// it.
SprdCellFormat* SprdCellVector::NewElement(DataStream& stream) const {
  SprdCellFormat* item = holdsCells_ ? new SprdCell() : new SprdCellFormat();
  item->Load(stream);
  return item;
}

// --- SprdSizeList ---

int SprdSizeList::SizeAt(int index) const {
  const SprdCellFormat* format = At(index);
  return format ? format->Size() : defaultSize;
}

// With every row at 11, Distance(2, 5) adds rows 3, 4 and 5 to 33, and Distance(5, 2) gives -33:
// the result is positive when a is the smaller index.
int SprdSizeList::Distance(int a, int b) const {
  if (a == b) return 0;
  const int low = std::min(a, b);
  const int high = std::max(a, b);
  int sum = 0;
  for (int i = high; i > low; --i) sum += SizeAt(i);
  return a < b ? sum : -sum;
}

// With every size 11, start 1 and offset 25, the walk leaves 14 at index 2 and 3 at index 3, and
// stops there. From start 3 with offset -5 it steps back once to index 2. Forward, entries of size
// 0 are stepped over, because the offset is never below their size.
int SprdSizeList::IndexAt(int start, int offset) const {
  int index = std::max(start, 0);
  int steps = 0;
  if (offset >= 0) {
    while (steps++ < kMaxSteps && index < kMaxRowFormats - 1 && offset >= SizeAt(index)) {
      offset -= SizeAt(index);
      ++index;
    }
  } else {
    while (steps++ < kMaxSteps && index > 0 && offset < 0) {
      --index;
      offset += SizeAt(index);
    }
  }
  return std::max(index, 0);
}

// --- SprdSheet: construction ---

SprdSheet::SprdSheet(int rows, int columns) : usedRows(rows), usedColumns(columns) {
  defaultCell.Assign(new SprdCell());
  columnFormats.Set(0, new SprdCellFormat(kHeadingWidth));
  // At least one column vector is made, even for a count of 0.
  for (int c = 0; c < std::clamp(columns, 1, kSprdColumns); ++c) columns_.Add(new SprdCellVector(true));
  rowFormats.Set(0, new SprdCellFormat(kRowHeight));
}

SprdSheet::~SprdSheet() {
  // The record is reference-held and may have another holder, so its pointer to this sheet is
  // cleared. A record bound to a different sheet is left alone.
  if (graphRecord && graphRecord->source.BoundTo(this)) graphRecord->source.Bind(nullptr);
  for (int i = 0; i < columns_.Count(); ++i) delete static_cast<SprdCellVector*>(columns_.At(i));
}

AppDocument* SprdMakeDocument(int id) { return id == SprdSheet::kWindow ? new SprdSheet(1, 1) : nullptr; }

int SprdDocumentKind(int id) { return id == SprdSheet::kWindow ? 6 : 0; }

// --- Cells ---

const CasHeapTree* SprdSheet::CellValue(int row, int column) const {
  const SprdCell* cell = CellObjectAt(row, column);
  return cell ? cell->Value() : nullptr;
}

MbString SprdSheet::CellText(int row, int column) const {
  const SprdCell* cell = CellObjectAt(row, column);
  return cell ? MbString(cell->Text()) : MbString();
}

SprdCell* SprdSheet::CellForEvaluation(int row, int column) { return CellObjectAt(row, column); }

SprdCellVector* SprdSheet::ColumnVector(int column) const {
  // Columns count from 1 and slots from 0. A slot inside the count can still be null, for a column
  // that was never filled.
  if (column < 1 || column > columns_.Count()) return nullptr;
  return static_cast<SprdCellVector*>(columns_.At(column - 1));
}

SprdCellVector* SprdSheet::EnsureColumnVector(int column) {
  if (column < 1 || column > kSprdColumns) return nullptr;
  if (SprdCellVector* vector = ColumnVector(column)) return vector;
  auto* vector = new SprdCellVector(true);
  // Columns in between get null slots, not vectors: making column 5 on a one-column sheet leaves
  // columns 2 to 4 missing.
  columns_.SetAtGrow(column - 1, vector);
  return vector;
}

SprdCellFormat* SprdSheet::CellAt(int row, int column) const {
  if (row < 1 || row > kSprdRows) return nullptr;
  const SprdCellVector* vector = ColumnVector(column);
  return vector ? vector->At(row - 1) : nullptr;
}

SprdCellFormat* SprdSheet::CellAtPacked(uint32_t packed) const {
  // Both halves are read as signed, so absolute components come out negative and are refused
  // below.
  const auto row = static_cast<int16_t>(packed & 0xFFFF);
  const auto column = static_cast<int16_t>(packed >> 16);
  if (row < 1 || column < 1) return nullptr;
  return CellAt(row, column);
}

SprdCell* SprdSheet::CellObjectAt(int row, int column) const {
  SprdCellFormat* format = CellAt(row, column);
  // An entry may be a plain format without content. It is returned by CellAt but must not be cast
  // to a cell.
  return format && format->IsCell() ? static_cast<SprdCell*>(format) : nullptr;
}

// The first match wins as a whole: the cell, then its column, then its row, then the default cell.
// Formats are not merged.
const SprdCellFormat* SprdSheet::FormatAt(int row, int column) const {
  if (const SprdCellFormat* cell = CellAt(row, column)) return cell;
  if (column >= 1)
    if (const SprdCellFormat* format = columnFormats.At(column)) return format;
  if (row >= 1)
    if (const SprdCellFormat* format = rowFormats.At(row)) return format;
  return defaultCell.Get();
}

SprdCell* SprdSheet::NewCellAt(int row, int column) const {
  auto* cell = new SprdCell();
  if (const SprdCellFormat* format = FormatAt(row, column)) cell->CopyFormat(*format);
  // The format may come from an existing cell, so the entry error and evaluation state are reset
  // for the new one.
  cell->SetErrorEntry(false);
  cell->SetEvalState(kSprdStateClean);
  return cell;
}

SprdCellFormat* SprdSheet::NewFormat() const {
  auto* format = new SprdCellFormat();
  if (defaultCell.Get()) format->CopyFormat(*defaultCell.Get());
  format->SetErrorEntry(false);
  format->SetEvalState(kSprdStateClean);
  return format;
}

bool SprdSheet::SetCell(int row, int column, SprdCellFormat* cell) {
  if (row < 1 || row > kSprdRows || column < 1 || column > kSprdColumns) {
    // A cell without holders is given up to this method, so callers need not free it after a
    // refusal. One that is held elsewhere stays with its holders.
    if (cell && cell->UseCount() == 0) delete cell;
    errorMessage = kSprdMsgOutside;
    return false;
  }
  modified = 1;
  changedSinceShow = 1;
  // Storing null leaves the used extent as it is; emptying the last cell does not shrink the
  // sheet.
  if (cell) {
    usedRows = std::max(usedRows, row);
    usedColumns = std::max(usedColumns, column);
  }
  SprdCellVector* vector = EnsureColumnVector(column);
  vector->Set(row - 1, cell);
  return true;
}

bool SprdSheet::SetCellText(int row, int column, const char* text, int mode) {
  const SprdCell* old = CellObjectAt(row, column);
  // The edit is made on a clone, because the stored cell may be shared with another sheet's
  // vectors. SetCell then swaps it in and releases the old one.
  SprdCell* cell = old ? static_cast<SprdCell*>(old->Clone()) : NewCellAt(row, column);
  std::string own = text ? text : "";
  // Quoted text loses its outer quotes and is not taken as an expression, so "12" is entered as
  // the text 12. The length test keeps a single quote mark from serving as both ends. Modes 0 and
  // 1 then override the flag; mode 2 keeps it.
  if (own.size() > 1 && own.front() == '"' && own.back() == '"') {
    own = own.substr(1, own.size() - 2);
    cell->SetExprInput(false);
  }
  if (mode == 0) cell->SetExprInput(true);
  if (mode == 1) cell->SetExprInput(false);
  cell->SetFromText(own.c_str());
  return SetCell(row, column, cell);
}

bool SprdSheet::SetCellFormula(int row, int column, const CasHeapTree* tree) {
  const SprdCell* old = CellObjectAt(row, column);
  SprdCell* cell = old ? static_cast<SprdCell*>(old->Clone()) : NewCellAt(row, column);
  cell->SetFormulaTree(tree ? CasCloneHeapTree(tree, CasHeapAllocate) : nullptr);
  return SetCell(row, column, cell);
}

// --- The whole sheet ---

void SprdSheet::Clear() {
  // Leaves a sheet with no used cell, while the default cell and graph record stay. EnsureOneCell
  // has to follow where at least one cell is expected.
  for (int i = 0; i < columns_.Count(); ++i) delete static_cast<SprdCellVector*>(columns_.At(i));
  columns_.SetSize(0);
  columnFormats.Clear();
  rowFormats.Clear();
  usedRows = 0;
  usedColumns = 0;
  modified = 0;
}

void SprdSheet::Reset() {
  SetGraphState(nullptr);
  defaultCell.Assign(new SprdCell());
  Clear();
  // Must come after Clear, which sets modified to 0.
  modified = 1;
  changedSinceShow = 1;
}

// Repairs each direction separately and does nothing when both extents are positive. An existing
// heading format is kept.
void SprdSheet::EnsureOneCell() {
  if (usedColumns <= 0) {
    usedColumns = 1;
    EnsureColumnVector(1);
    if (!columnFormats.At(0)) columnFormats.Set(0, new SprdCellFormat(kHeadingWidth));
  }
  if (usedRows <= 0) {
    usedRows = 1;
    if (!rowFormats.At(0)) rowFormats.Set(0, new SprdCellFormat(kRowHeight));
  }
}

bool SprdSheet::HasUnsavedChanges() const {
  if (!modified) return false;
  if (usedRows <= 0 || usedColumns <= 0) return false;
  // A sheet of one empty cell counts as unchanged, even with modified set.
  if (usedRows == 1 && usedColumns == 1) {
    const SprdCell* a1 = CellObjectAt(1, 1);
    if (!a1 || a1->Kind() == kSprdCellEmpty) return false;
  }
  return true;
}

// Columns are cloned but their cells are shared. The graph record, the change flags and the error
// message of this sheet are not touched.
void SprdSheet::CopyFrom(const SprdSheet& other) {
  if (&other == this) return;
  for (int i = 0; i < columns_.Count(); ++i) delete static_cast<SprdCellVector*>(columns_.At(i));
  columns_.SetSize(0);
  for (int i = 0; i < other.columns_.Count(); ++i) {
    const auto* vector = static_cast<const SprdCellVector*>(other.columns_.At(i));
    columns_.Add(vector ? vector->Clone() : nullptr);
  }
  defaultCell = other.defaultCell;
  columnFormats.CopyFrom(other.columnFormats);
  rowFormats.CopyFrom(other.rowFormats);
  usedRows = other.usedRows;
  usedColumns = other.usedColumns;
}

void SprdSheet::ExtractRange(const SprdSheet& source, const SprdCellRange& given) {
  // The source must be a different sheet, since this one is emptied before anything is read.
  Clear();
  SprdCellRange range = given;
  range.Normalize();
  // Taking B3:D8 from a source with 5 used rows and 3 used columns clips it to B3:C5, so 3 rows
  // and 2 columns are shared and B3 lands in A1. A range beyond the used part ends before it
  // starts, and the maximum below turns that into 0.
  source.ClipToUsed(&range);
  const int rows = std::max(0, range.row2 - range.row1 + 1);
  const int columns = std::max(0, range.column2 - range.column1 + 1);
  for (int c = 0; c < columns; ++c) {
    for (int r = 0; r < rows; ++r) {
      if (SprdCellFormat* cell = source.CellAt(range.row1 + r, range.column1 + c)) {
        EnsureColumnVector(c + 1)->Set(r, cell);
      }
    }
  }
  usedRows = rows;
  usedColumns = columns;
}

// Only the second corner is cut, so it can end up before the first. Callers must allow for such an
// inverted range.
void SprdSheet::ClipToUsed(SprdCellRange* range) const {
  range->row2 = static_cast<int16_t>(std::min<int>(range->row2, usedRows));
  range->column2 = static_cast<int16_t>(std::min<int>(range->column2, usedColumns));
}

SprdCellRef SprdSheet::SpaceFrom(int row, int column) const {
  // With 10 used rows, row 8 leaves 3, counting row 8 itself; row 12 would give -1 and is raised
  // to 0.
  return SprdCellRef(std::max(0, usedRows - row + 1), std::max(0, usedColumns - column + 1));
}

void SprdSheet::GrowUsedToFormats() {
  // Runs from the far end towards the used extent, so the first format found is the outermost and
  // the search can stop. The extent only grows.
  for (int c = std::min(columnFormats.Count() - 1, kSprdColumns); c > usedColumns; --c) {
    if (columnFormats.At(c)) {
      usedColumns = c;
      break;
    }
  }
  for (int r = std::min(rowFormats.Count() - 1, kSprdRows); r > usedRows; --r) {
    if (rowFormats.At(r)) {
      usedRows = r;
      break;
    }
  }
}

SprdCellRange SprdSheet::UsedRange() const {
  SprdCellRange range;
  range.row1 = 1;
  range.column1 = 1;
  range.row2 = static_cast<int16_t>(usedRows);
  range.column2 = static_cast<int16_t>(usedColumns);
  return range;
}

bool SprdSheet::FindDataRange(SprdCellRange* range) {
  SprdUsedRangeVisitor visitor(this, *range);
  visitor.always = true;
  visitor.writeBack = 0;
  visitor.Walk(*range);
  if (visitor.found) {
    *range = visitor.result;
    return false;
  }
  // Without content the range shrinks to its first corner.
  const SprdCellRef first = range->First();
  range->Set(first.row, first.column, first.row, first.column);
  return true;
}

bool SprdSheet::TrimRangeToData(SprdCellRange* range) {
  // Only ranges of whole rows or columns are trimmed. For others the false answer means that the
  // range was left alone, not that content was found.
  if (!range->CoversAllColumns() && !range->CoversAllRows()) return false;
  return FindDataRange(range);
}

void SprdSheet::NotifyChanged() {
  if (SprdSheetListener* listener = SprdCurrentListener()) listener->SheetChanged(this, errorMessage);
}

// --- Graph record ---

SprdGraphState* SprdSheet::GraphState() {
  // Binds again on every access, because TellGraph may have pointed the record at another sheet.
  if (graphRecord) graphRecord->source.Bind(this, false);
  return graphRecord.Get();
}

void SprdSheet::SetGraphState(SprdGraphState* state) {
  // The old record is unbound before the assignment below gives it up, unless it is the same
  // record or belongs to another sheet by now.
  if (graphRecord && graphRecord.Get() != state && graphRecord->source.BoundTo(this))
    graphRecord->source.Bind(nullptr);
  graphRecord = state;
  if (graphRecord) graphRecord->source.Bind(this, false);
}

// Points the record at the given sheet until GraphState or SetGraphState binds it back to this
// one.
void SprdSheet::TellGraph(SprdSheet* sheet) {
  if (graphRecord) graphRecord->source.Bind(sheet, sheet != this);
}

// The record's option here is its series orientation: its option bits are the chart's
// markers, lines and bins, which say nothing of rows or columns.
int SprdSheet::GraphOption() const { return graphRecord ? (graphRecord->source.orientation == 1 ? 1 : 0) : graphOption; }

void SprdSheet::SetGraphOption(int option) {
  // With a record the value goes to its orientation, where GraphOption reads it, and the sheet's
  // own field keeps its old value.
  if (graphRecord) {
    graphRecord->source.orientation = static_cast<uint16_t>(option);
  } else {
    graphOption = static_cast<uint8_t>(option);
  }
}

// --- Stored form ---

void SprdSheet::Save(DataStream& stream) {
  AppDocument::Save(stream);
  if (stream.Failed()) return;
  const uint16_t previousVersion = stream.SwapCurrentVersion(static_cast<uint16_t>(kVersion));
  // The loop below writes one presence byte per used column and Load reads as many as this count
  // says. It must be lowered before it is written.
  if (usedColumns > columns_.Count()) usedColumns = columns_.Count();
  const uint8_t previousMode = stream.Codec().Mode();
  // The mode change is recorded in the stream, and so is the return to the previous mode at the
  // end. LoadPart reads both marks for version 3.
  stream.WriteCodecMode(StreamCodec::kModeCompressed);
  stream.WriteInt16(static_cast<int16_t>(usedRows));
  stream.WriteInt16(static_cast<int16_t>(usedColumns));
  stream.WriteByte(static_cast<uint8_t>(GraphOption()));
  columnFormats.Save(stream);
  rowFormats.Save(stream);
  for (int c = 0; c < usedColumns && !stream.Failed(); ++c) {
    const auto* vector = static_cast<const SprdCellVector*>(columns_.At(c));
    stream.WriteByte(vector ? 1 : 0);
    if (vector) vector->Save(stream);
  }
  if (graphRecord) {
    stream.WriteByte(1);
    graphRecord->Save(stream);
  } else {
    stream.WriteByte(0);
  }
  defaultCell.Get()->Save(stream);
  stream.WriteCodecMode(previousMode);
  stream.SwapCurrentVersion(previousVersion);
  modified = 0;
}

void SprdSheet::Load(DataStream& stream) {
  // Starting from an empty sheet means that a failure leaves no old cells behind, and
  // EnsureOneCell makes even that result usable.
  Reset();
  recalcPending = 1;
  AppDocument::Load(stream);
  if (stream.Failed()) {
    EnsureOneCell();
    return;
  }
  const int version = StoredVersion();
  // The parts are read under the version found in the stream. LoadPart has many early returns, so
  // the swap back is done here, where each of them passes.
  const uint16_t previousVersion = stream.SwapCurrentVersion(static_cast<uint16_t>(version));
  LoadPart(stream, version);
  stream.SwapCurrentVersion(previousVersion);
  EnsureOneCell();
  modified = 0;
}

void SprdSheet::LoadPart(DataStream& stream, int version) {
  if (version < 1) {
    stream.SetError(kSprdMsgDataError);
    return;
  }
  const uint8_t previousMode = stream.Codec().Mode();
  if (version >= 3) stream.ReadCodecMode();
  const int rows = stream.ReadInt16();
  const int columns = stream.ReadInt16();
  const uint8_t option = stream.ReadByte();
  if (stream.Failed()) return;
  // Checked before the extents are stored, so a count outside the sheet ends the load with used
  // sizes still 0.
  if (rows < 0 || rows > kSprdRows || columns < 0 || columns > kSprdColumns) {
    stream.SetError(kSprdMsgDataError);
    return;
  }
  usedRows = rows;
  usedColumns = columns;
  graphOption = option;
  columnFormats.Load(stream, kMaxColumnFormats);
  rowFormats.Load(stream, kMaxRowFormats);
  for (int c = 0; c < columns && !stream.Failed(); ++c) {
    const uint8_t present = stream.ReadByte();
    if (stream.Failed() || !present) continue;
    auto* vector = new SprdCellVector(true);
    // A vector whose loading failed is still stored below, which makes the sheet its owner. The
    // loop condition then ends the reading.
    vector->Load(stream, SprdCellVector::kMaxCells);
    // The old vector must be fetched before its slot is overwritten. ColumnVector counts from 1,
    // hence c + 1.
    SprdCellVector* old = ColumnVector(c + 1);
    columns_.SetAtGrow(c, vector);
    delete old;
  }
  if (stream.Failed()) return;
  EnsureOneCell();
  modified = 0;
  SetGraphState(nullptr);
  const uint8_t hasGraph = stream.ReadByte();
  if (stream.Failed()) return;
  if (hasGraph) {
    auto* state = new SprdGraphState(SprdGraphSource());
    state->Load(stream);
    if (stream.Failed()) {
      // Nothing holds the record until SetGraphState takes it, so the failure path deletes it.
      delete state;
      return;
    }
    SetGraphState(state);
  }
  // Version 1 streams carry no default cell, so the one made by Reset stays in use.
  if (version >= 2) {
    auto* cell = new SprdCell();
    cell->Load(stream);
    if (stream.Failed()) {
      delete cell;
      return;
    }
    defaultCell.Assign(cell);
  }
  if (version >= 3) {
    stream.ReadCodecMode();
    // The mark just read restores the mode the writer had, which can differ from the one in force
    // when this load began.
    if (stream.Codec().Mode() != previousMode) stream.Codec().SetMode(previousMode);
  }
}
