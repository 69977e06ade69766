// A table of plain numbers for the graph table tests: values given as doubles, a cell that
// holds no number given as NaN, labels made from the indexes, every write recorded.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "apps/spreadsheet/graph/sprd_graph_data.h"
#include "numtext/decimal_builtin.h"
#include "numtext/decimal_value.h"
#include "ui/mb_string.h"

inline DecimalNumber SprdTestNumber(double v) {
  DecimalNumber d;
  BcdFromDouble(v, &d);
  return d;
}

inline double SprdTestDouble(const DecimalNumber& d) { return BcdToDouble(&d); }

// Keeps the grid row by row in one vector. GetValue and SetValue count accesses outside it, while
// IsEditable and IsPresent answer false there without counting. At, Set and SetEditable do not
// check, so their callers must pass indexes inside the grid.
class SprdFixedTable : public SprdGraphData {
 public:
  SprdFixedTable(int rows, int columns, std::vector<double> values)
      : rows_(rows), columns_(columns), values_(std::move(values)), editable_(values_.size(), true) {
    // A short list is filled up with NaN and a long one cut, so an empty list gives a grid of
    // absent cells to be filled through Set.
    values_.resize(static_cast<size_t>(rows) * static_cast<size_t>(columns), NAN);
  }

  void GetValue(DecimalNumber* out, int row, int column) override {
    if (!Inside(row, column)) {
      ++outsideReads;
      out->SetKind(kDecimalUndefined);
      return;
    }
    const double v = At(row, column);
    if (std::isnan(v)) out->SetKind(kDecimalUndefined); else *out = SprdTestNumber(v);
  }
  // The editable flag is not consulted here, so a write to a locked cell is stored and recorded
  // too.
  void SetValue(int row, int column, DecimalNumber value) override {
    if (!Inside(row, column)) {
      ++outsideWrites;
      return;
    }
    values_[Index(row, column)] = SprdTestDouble(value);
    writes.push_back({row, column});
  }
  void GetRowLabel(MbString* out, int row) override { *out = ("r" + std::to_string(row)).c_str(); }
  void GetColumnLabel(MbString* out, int column) override { *out = ("c" + std::to_string(column)).c_str(); }
  void GetExtraText1(MbString* out) override { *out = "extra"; }
  int GetRowCount() override { return rows_; }
  int GetColumnCount() override { return columns_; }
  bool IsEditable(int row, int column) override { return Inside(row, column) && editable_[Index(row, column)]; }
  bool IsPresent(int row, int column) override { return Inside(row, column) && !std::isnan(At(row, column)); }

  double At(int row, int column) const { return values_[Index(row, column)]; }
  void Set(int row, int column, double v) { values_[Index(row, column)] = v; }
  void SetEditable(int row, int column, bool on) { editable_[Index(row, column)] = on; }
  const std::vector<double>& Values() const { return values_; }

  struct Write {
    int row, column;
  };
  // Holds only writes inside the grid, in call order; tests check that it is empty to show that a
  // table refused a value.
  std::vector<Write> writes;
  int outsideReads = 0;
  int outsideWrites = 0;

 private:
  // Row 2, column 1 of a three-column grid is element 7. A negative index would wrap to a huge
  // size_t, hence the Inside tests before the lookups.
  size_t Index(int row, int column) const { return static_cast<size_t>(row) * static_cast<size_t>(columns_) + static_cast<size_t>(column); }
  int rows_, columns_;
  // Must stay declared before editable_, whose initializer reads its size.
  std::vector<double> values_;
  std::vector<bool> editable_;
};

inline std::string SprdText(const MbString& text) { return text.Text(); }

inline double SprdGetValue(SprdGraphData* table, int row, int column) {
  DecimalNumber v;
  table->GetValue(&v, row, column);
  return SprdTestDouble(v);
}
