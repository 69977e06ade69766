// The tables that read the graph's cells: direct reads, a copy of the values refreshed by
// Reload, and the display scaling by powers of ten that keeps axis numbers short.
#pragma once

#include <vector>

#include "apps/spreadsheet/cells/sprd_graph_state.h"
#include "apps/spreadsheet/graph/sprd_graph_data.h"

class SprdCell;
class SprdSheet;

// Reads the source's cells. The table is sized by the selection, at most the sheet's 999 rows
// and 64 columns whatever a stored source says; cells past the sheet's edge are read at the
// edge, and an unbound source reads no cells.
class SprdGraphCellData : public SprdGraphData {
 public:
  explicit SprdGraphCellData(const SprdGraphSource& source);

  void GetValue(DecimalNumber* out, int row, int column) override;
  // Only into an editable cell (one that exists and holds no formula).
  void SetValue(int row, int column, DecimalNumber value) override;
  void GetRowLabel(MbString* out, int row) override;
  void GetColumnLabel(MbString* out, int column) override;
  int GetRowCount() override { return rows_; }
  int GetColumnCount() override { return columns_; }
  bool IsEditable(int row, int column) override;
  bool IsPresent(int row, int column) override;
  void GetGraphSource(SprdGraphSource* out) override { *out = source_; }

  // The sheet cell of a table position; null outside the table, without a sheet or a cell.
  SprdCell* CellAt(int row, int column) const;
  // The cell's finite number, else false (an absent, empty, text or error cell).
  bool CellNumber(int row, int column, DecimalNumber* out) const;

 protected:
  // The sheet position of a table position, clamped to the sheet.
  void SheetPosition(int row, int column, int* sheetRow, int* sheetColumn) const;
  void WriteCell(int row, int column, const DecimalNumber& value);

  SprdGraphSource source_;
  int rows_ = 0;
  int columns_ = 0;
};

// Keeps a copy of the cells' numbers; a cell without a finite number is stored undefined.
class SprdGraphCachedData : public SprdGraphCellData {
 public:
  explicit SprdGraphCachedData(const SprdGraphSource& source);

  void GetValue(DecimalNumber* out, int row, int column) override;
  void SetValue(int row, int column, DecimalNumber value) override;
  bool IsPresent(int row, int column) override;
  bool HasNumber(int row, int column) override { return IsPresent(row, column); }
  bool Reload() override;

 protected:
  void ReadCells();
  const DecimalNumber& Stored(int row, int column) const {
    return values_[static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column)];
  }

  std::vector<DecimalNumber> values_;
};

// Shows values times a power of ten: one for all columns, or one for column 0 on its own and
// one for the others, or one per row.
class SprdGraphScaledData : public SprdGraphCachedData {
 public:
  explicit SprdGraphScaledData(const SprdGraphSource& source);

  void GetValue(DecimalNumber* out, int row, int column) override;
  void SetValue(int row, int column, DecimalNumber value) override;
  bool Reload() override;
  int GetScale() override { return scale_; }
  void ScaleUp(DecimalNumber* value) override;
  void AdjustValue(int row, int column, DecimalNumber* value) override;
  void ScaleDown(DecimalNumber* value) override;
  int GetFirstColumnScale() override { return firstScale_; }
  void FirstColumnScaleUp(DecimalNumber* value) override;
  void FirstColumnScaleDown(DecimalNumber* value) override;
  void SetFirstColumnScaled(bool flag) override { firstOnItsOwn_ = flag; }
  void SetRowScaled(bool flag) override { byRow_ = flag; }

  // Smallest and largest decimal exponent of the non-zero finite stored values of a block;
  // both 0 without one.
  void ExponentRange(int firstRow, int lastRow, int firstColumn, int lastColumn, int* smallest, int* largest) const;
  int ScaleExponent(int firstRow, int lastRow, int firstColumn, int lastColumn, int current) const;
  // True when the value or the first-column exponent changed.
  bool ComputeScales();
  int RowScale(int row) const { return row >= 0 && row < static_cast<int>(rowScales_.size()) ? rowScales_[static_cast<size_t>(row)] : 0; }

 private:
  int scale_ = 0;
  int firstScale_ = 0;
  std::vector<int> rowScales_;
  bool firstOnItsOwn_ = false;
  bool byRow_ = false;
};
