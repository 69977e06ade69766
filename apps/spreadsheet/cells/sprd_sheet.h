// The sheet store: the cell vectors of the columns, the size lists of the row and column
// formats, and SprdSheet with its cells, formats, used extent, default cell, graph record,
// block operations, row and column insertion and deletion, recalculation and stored form.
#pragma once

#include <cstdint>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_globals.h"
#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "apps/spreadsheet/cells/sprd_ref.h"
#include "cas/applayer/heap_tree.h"
#include "math2d/widgets/app_document.h"
#include "ui/mb_string.h"
#include "ui/ptr_array.h"

class DataStream;

// A growable array of shared cells or formats; entries may be null. Storing an entry
// counts one more holder of it, removing one releases it.
class SprdCellVector {
 public:
  // The most entries a stored vector of cells may have.
  static constexpr int kMaxCells = kSprdRows;

  explicit SprdCellVector(bool holdsCells) : holdsCells_(holdsCells) {}
  virtual ~SprdCellVector();
  SprdCellVector(const SprdCellVector&) = delete;
  SprdCellVector& operator=(const SprdCellVector&) = delete;

  virtual SprdCellVector* Clone() const;
  // The count as 16-bit, then per entry a byte 1 and the entry, or a byte 0.
  virtual void Save(DataStream& stream) const;
  // Releases the old entries and reads new ones; a count above maxCount or beyond the
  // bytes left sets 458 before anything is made.
  virtual void Load(DataStream& stream, int maxCount);
  // A new entry of the vector's kind loaded from the stream.
  virtual SprdCellFormat* NewElement(DataStream& stream) const;

  bool HoldsCells() const { return holdsCells_; }
  int Count() const { return items_.Count(); }
  // The entry, null for a null entry or an index outside.
  SprdCellFormat* At(int index) const;
  // Holds object at index (growing with null entries) and releases the previous entry.
  void Set(int index, SprdCellFormat* object);
  // n null entries at index (nothing past the end).
  void InsertEmpty(int index, int n);
  // Releases and removes n entries at index (clipped to the count).
  void Remove(int index, int n);
  // Releases the entries from count on.
  void Truncate(int count);
  void Clear() { Truncate(0); }
  // Shares every entry of other (each gets one more holder).
  void CopyFrom(const SprdCellVector& other);

 private:
  PtrArray items_;
  bool holdsCells_;
};

// The sizes of rows or columns: their formats by index, and a size for missing ones.
class SprdSizeList : public SprdCellVector {
 public:
  explicit SprdSizeList(int defaultSize) : SprdCellVector(false), defaultSize(static_cast<int16_t>(defaultSize)) {}
  int SizeAt(int index) const;
  // Sum of the sizes between a (excluded) and b (included); negative when a lies before b.
  int Distance(int a, int b) const;
  // The index in which offset falls, walking from start (never below 0, at most 1000).
  int IndexAt(int start, int offset) const;
  int16_t defaultSize;
};

class SprdSheet : public AppDocument, public SprdSheetView {
 public:
  static constexpr int kClassNumber = 0x80E4;
  static constexpr int16_t kVersion = 3;
  static constexpr int kWindow = 228;
  static constexpr int kRowHeight = 11;
  static constexpr int kHeadingWidth = 20;
  static constexpr int kColumnWidth = 40;

  SprdSheet(int rows, int columns);
  ~SprdSheet() override;

  // --- AppDocument
  void Save(DataStream& stream) override;
  void Load(DataStream& stream) override;
  int ClassNumber() const override { return kClassNumber; }
  int16_t Version() const override { return kVersion; }

  // --- SprdSheetView (what formulas read)
  const CasHeapTree* CellValue(int row, int column) const override;
  MbString CellText(int row, int column) const override;
  SprdCell* CellForEvaluation(int row, int column) override;

  // --- Cells
  // The column's vector (1..64), null when missing.
  SprdCellVector* ColumnVector(int column) const;
  // The column's vector, created empty when missing (null for a column outside).
  SprdCellVector* EnsureColumnVector(int column);
  int ColumnVectorCount() const { return columns_.Count(); }
  SprdCellFormat* CellAt(int row, int column) const;
  // Column in the high and row in the low 16 bits; null below 1.
  SprdCellFormat* CellAtPacked(uint32_t packed) const;
  SprdCell* CellObjectAt(int row, int column) const;
  // The cell, else the column's, the row's or the default format.
  const SprdCellFormat* FormatAt(int row, int column) const;
  // A new empty cell (no holder) with the format that applies at the position.
  SprdCell* NewCellAt(int row, int column) const;
  // A new format (no holder) copying the default cell's.
  SprdCellFormat* NewFormat() const;
  // Stores the cell (held; null empties the place). Outside the sheet nothing is stored
  // (a cell without holders is deleted), errorMessage becomes 1504 and the answer is false.
  bool SetCell(int row, int column, SprdCellFormat* cell);
  // Typed text into a cell: mode 0 sets exprInput, 1 clears it, 2 leaves it.
  bool SetCellText(int row, int column, const char* text, int mode);
  // A cell whose entry is a copy of the formula tree (the caller keeps it).
  bool SetCellFormula(int row, int column, const CasHeapTree* tree);
  // A value: refers to cells -> formula, else its text.
  bool SetCellFromValue(int row, int column, const CasHeapTree* value);
  // Writes a list down the column (a list element across its row), a matrix as a block,
  // anything else into one cell; what falls outside sets 1504.
  void PutValues(int row, int column, const CasHeapTree* value);

  // --- The whole sheet
  void Clear();
  void Reset();
  void EnsureOneCell();
  bool HasUnsavedChanges() const;
  void CopyFrom(const SprdSheet& other);
  void ExtractRange(const SprdSheet& source, const SprdCellRange& range);
  // Pastes a clipboard sheet whose cells came from origin at the target's first cell.
  void PasteBlock(const SprdSheet& clip, const SprdCellRef& origin, const SprdCellRef& target);
  void FillFromCell(const SprdSheet& clip, const SprdCellRef& origin, const SprdCellRange& target);
  // Element texts of a matrix (rows of texts) at the target cell.
  void PasteMatrixObject(const CasHeapTree* matrix, int row, int column);
  void PasteText(const char* text, int row, int column);
  void InsertRows(const SprdCellRange& range);
  void DeleteRows(const SprdCellRange& range);
  void InsertColumns(const SprdCellRange& range);
  void DeleteColumns(const SprdCellRange& range);
  void ClipToUsed(SprdCellRange* range) const;
  // Used rows and columns from a cell on (never negative).
  SprdCellRef SpaceFrom(int row, int column) const;
  void GrowUsedToFormats();
  SprdCellRange UsedRange() const;
  // True when the range holds no content; otherwise the range becomes the bounding box.
  bool FindDataRange(SprdCellRange* range);
  bool TrimRangeToData(SprdCellRange* range);
  void NotifyChanged();
  void Recalculate();
  void SetAllDirty();

  // --- Graph record
  // The record with its source bound to this sheet (null without one).
  SprdGraphState* GraphState();
  void SetGraphState(SprdGraphState* state);
  void TellGraph(SprdSheet* sheet);
  int GraphOption() const;
  void SetGraphOption(int option);

  int errorMessage = 0;
  uint8_t modified = 0;
  uint8_t changedSinceShow = 1;
  uint8_t recalcPending = 1;
  uint8_t recalcIncomplete = 0;
  uint8_t graphOption = 0;
  int32_t usedRows = 0;
  int32_t usedColumns = 0;
  SprdSizeList columnFormats{kColumnWidth};
  SprdSizeList rowFormats{kRowHeight};
  SprdCellHandle defaultCell;
  SprdGraphStateRef graphRecord;

 private:
  void LoadPart(DataStream& stream, int version);
  void ShiftAllRefs(SprdRefShift* shift);

  PtrArray columns_;  // SprdCellVector* of column c at c - 1, owned
};

// The object factory of the spreadsheet documents: a sheet of (1, 1) for the id 228, else
// null; its kind query answers 6 for 228.
AppDocument* SprdMakeDocument(int id);
int SprdDocumentKind(int id);
