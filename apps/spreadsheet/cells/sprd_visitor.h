// Walks over ranges of a sheet: the visitor base with its cell walk and format walk,
// progress, break and memory stops, and the visitors that format, size, clear, paste,
// fill, find the used range, compact, recalculate and shift references.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/spreadsheet/cells/sprd_cell.h"
#include "apps/spreadsheet/cells/sprd_ref.h"
#include "cas/core/expr_handle.h"

class SprdSheet;

class SprdCellVisitor {
 public:
  explicit SprdCellVisitor(SprdSheet* sheet) : sheet(sheet) {}
  virtual ~SprdCellVisitor();
  SprdCellVisitor(const SprdCellVisitor&) = delete;
  SprdCellVisitor& operator=(const SprdCellVisitor&) = delete;

  // Walks a range: the cell walk or the format walk of the derived visitor.
  virtual void Walk(const SprdCellRange& range);
  // ApplyFormat on one cell, a column's format or a row's format; created only when
  // create and createMissing are both set.
  virtual void VisitCell(int row, int column, bool create);
  virtual void VisitColumnFormat(int column, bool create);
  virtual void VisitRowFormat(int row, bool create);
  virtual void Apply(SprdCellHandle& cell);
  virtual void ApplyFormat(SprdCellHandle& format);

  void WalkWholeSheet();
  void WalkColumns(int first, int last);
  void WalkRows(int first, int last);
  // Hides the progress box and updates the sheet's used counts from its formats.
  void Finish();
  // The check after each visited cell: false (and stopped) on a break or low memory.
  bool MayGoOn(SprdCellFormat* cell);
  // ApplyFormat on the formats of the range's columns (or rows) that have one.
  void ReapplyFormats(const SprdCellRange& range, bool rows);

  SprdSheet* sheet;
  int16_t row = 0;
  int16_t column = 0;
  uint8_t writeBack = 1;
  uint8_t createMissing = 1;
  uint8_t clipToUsed = 1;
  uint8_t stopOnBreak = 0;
  uint8_t showProgress = 0;
  uint8_t stopped = 0;

 protected:
  void CellWalk(const SprdCellRange& range);
  void FormatWalk(const SprdCellRange& range);
  // The merged format at the crossings of a column with the existing row formats (or of
  // a row with the existing column formats).
  void MergeColumnCrossings(int column);
  void MergeRowCrossings(int row);
  void ShowProgress(int64_t cells);
  void SetProgress(int64_t done, int64_t total);

  bool progressShown_ = false;
};

// The format setters: a format walk whose Apply is ApplyFormat.
class SprdFormatVisitor : public SprdCellVisitor {
 public:
  explicit SprdFormatVisitor(SprdSheet* sheet) : SprdCellVisitor(sheet) { stopOnBreak = 1; }
  void Walk(const SprdCellRange& range) override { FormatWalk(range); }
  void Apply(SprdCellHandle& cell) override { ApplyFormat(cell); }
};

class SprdSetBoldVisitor : public SprdFormatVisitor {
 public:
  SprdSetBoldVisitor(SprdSheet* sheet, bool value) : SprdFormatVisitor(sheet), value_(value) {}
  void ApplyFormat(SprdCellHandle& format) override;

 private:
  bool value_;
};

class SprdSetAlignVisitor : public SprdFormatVisitor {
 public:
  SprdSetAlignVisitor(SprdSheet* sheet, int value) : SprdFormatVisitor(sheet), value_(value & 3) {}
  void ApplyFormat(SprdCellHandle& format) override;

 private:
  int value_;
};

class SprdSetNumFormatVisitor : public SprdFormatVisitor {
 public:
  SprdSetNumFormatVisitor(SprdSheet* sheet, int format, int digits)
      : SprdFormatVisitor(sheet), format_(format & 3), digits_(digits & 0xF) {}
  void ApplyFormat(SprdCellHandle& format) override;

 private:
  int format_;
  int digits_;
};

class SprdSetDecimalModeVisitor : public SprdFormatVisitor {
 public:
  SprdSetDecimalModeVisitor(SprdSheet* sheet, bool value) : SprdFormatVisitor(sheet), value_(value) {}
  void ApplyFormat(SprdCellHandle& format) override;

 private:
  bool value_;
};

class SprdSetExprInputVisitor : public SprdFormatVisitor {
 public:
  SprdSetExprInputVisitor(SprdSheet* sheet, bool value) : SprdFormatVisitor(sheet), value_(value) {}
  void ApplyFormat(SprdCellHandle& format) override;

 private:
  bool value_;
};

class SprdSetWidthVisitor : public SprdFormatVisitor {
 public:
  SprdSetWidthVisitor(SprdSheet* sheet, int width) : SprdFormatVisitor(sheet), width_(width) {}
  void Apply(SprdCellHandle&) override {}
  void ApplyFormat(SprdCellHandle& format) override;
  // The width on columns first..last.
  void SetWidth(int first, int last);
  // Each column of the range as wide as its widest display text (at most 80).
  void FitWidth(const SprdCellRange& range);

 private:
  int width_;
};

class SprdClearVisitor : public SprdCellVisitor {
 public:
  explicit SprdClearVisitor(SprdSheet* sheet) : SprdCellVisitor(sheet) { createMissing = 0; }
  void Walk(const SprdCellRange& range) override { CellWalk(range); }
  void Apply(SprdCellHandle& cell) override;
  bool cleared = false;
};

// One source cell into every visited cell, its relative references moved by the
// distance from the source position.
class SprdPasteCellVisitor : public SprdCellVisitor {
 public:
  SprdPasteCellVisitor(SprdSheet* sheet, const SprdCellRef& anchor, const SprdCellRef& source,
                       SprdCellFormat* cell, bool copy);
  void Walk(const SprdCellRange& range) override { CellWalk(range); }
  void Apply(SprdCellHandle& cell) override;

 private:
  SprdCellRef anchor_;  // position of the target range that receives the source as it is
  SprdCellRef source_;  // where the source cell came from
  SprdCellHandle cell_;
  bool copy_;
};

// The elements of a list down a column from a start cell; "Data outside range" only when
// elements were left out.
class SprdFillListVisitor : public SprdCellVisitor {
 public:
  SprdFillListVisitor(SprdSheet* sheet, const SprdCellRef& start, const CasHeapTree* list);
  ~SprdFillListVisitor() override;
  void Walk(const SprdCellRange& range) override { CellWalk(range); }
  void Apply(SprdCellHandle& cell) override;
  // Walks from the start cell down count + 1 rows (cut at row 999).
  void Fill();
  int Count() const { return count_; }
  int Placed() const { return placed_; }

 private:
  SprdCellRef start_;
  std::vector<CasHeapTree*> elements_;
  int count_ = 0;
  int placed_ = 0;
};

class SprdUsedRangeVisitor : public SprdCellVisitor {
 public:
  SprdUsedRangeVisitor(SprdSheet* sheet, const SprdCellRange& range);
  void Walk(const SprdCellRange& range) override { CellWalk(range); }
  void Apply(SprdCellHandle& cell) override;
  bool wholeLines;
  bool always = false;
  bool found = false;
  SprdCellRange given;
  SprdCellRange result;
};

class SprdCompactVisitor : public SprdCellVisitor {
 public:
  explicit SprdCompactVisitor(SprdSheet* sheet) : SprdCellVisitor(sheet) {}
  void Walk(const SprdCellRange&) override { Compact(); }
  void VisitColumnFormat(int column, bool create) override;
  void Compact();

 private:
  bool found_ = false;
  int largestRow_ = 0;
};

class SprdRecalcVisitor : public SprdCellVisitor {
 public:
  explicit SprdRecalcVisitor(SprdSheet* sheet) : SprdCellVisitor(sheet) {}
  void Walk(const SprdCellRange& range) override { CellWalk(range); }
  void Apply(SprdCellHandle& cell) override;
};

class SprdShiftVisitor : public SprdCellVisitor {
 public:
  SprdShiftVisitor(SprdSheet* sheet, const SprdRefShift& shift) : SprdCellVisitor(sheet), shift(shift) {}
  void Walk(const SprdCellRange& range) override { CellWalk(range); }
  void Apply(SprdCellHandle& cell) override;
  SprdRefShift shift;
};

// A cell walk with a per-cell function (the evaluation-state resets and the dirty walk).
class SprdFunctionVisitor : public SprdCellVisitor {
 public:
  SprdFunctionVisitor(SprdSheet* sheet, void (*fn)(SprdCellFormat* cell)) : SprdCellVisitor(sheet), fn_(fn) {
    createMissing = 0;
  }
  void Walk(const SprdCellRange& range) override { CellWalk(range); }
  void Apply(SprdCellHandle& cell) override {
    if (cell.Get()) fn_(cell.Get());
  }

 private:
  void (*fn_)(SprdCellFormat* cell);
};

// The references of a cell's formula moved (relative components by the deltas) or shifted
// (rows or columns inserted or deleted); the cell is changed in place, its formula stored
// again only when a reference changed. True when one did.
bool SprdMoveCellRefs(SprdCell* cell, int rowDelta, int columnDelta);
bool SprdShiftCellRefs(SprdCell* cell, const SprdRefShift& shift);
