// The stacked and 100% stacked views of a table (each series drawn on top of the ones before
// it), and the pie view of its first column. Each turns a value dragged on its chart back into
// the change of the one source cell that produces it.
//
// The arrays are sized to the source's current row and column counts on every Recompute, not
// only when the table is made: a sheet may have gained rows since.
#pragma once

#include <vector>

#include "apps/spreadsheet/graph/sprd_graph_data.h"

// Row value at a column: the running sum of the row's present values up to that column.
class SprdStackedLineData : public SprdGraphData {
 public:
  explicit SprdStackedLineData(const SprdGraphDataRef& source) : source_(source) {}

  void GetValue(DecimalNumber* out, int row, int column) override;
  void SetValue(int row, int column, DecimalNumber value) override;
  void GetRowLabel(MbString* out, int row) override;
  void GetColumnLabel(MbString* out, int column) override;
  int GetRowCount() override;
  int GetColumnCount() override;
  bool IsEditable(int row, int column) override;
  bool IsPresent(int row, int column) override;
  bool HasNumber(int row, int column) override;
  void GetDataSource(SprdGraphDataRef* out) override { *out = source_; }
  void GetCellSource(SprdGraphDataRef* out) override { *out = source_; }
  int GetKind() override { return kSprdDataStackedLine; }
  int GetScale() override;
  void ScaleUp(DecimalNumber* value) override;
  void AdjustValue(int row, int column, DecimalNumber* value) override;
  void ScaleDown(DecimalNumber* value) override;
  void FirstColumnScaleDown(DecimalNumber* value) override;
  void SetFirstColumnScaled(bool flag) override;
  void SetRowScaled(bool flag) override;

  // Columns beyond the source's are not summed; a column below 0 sums to 0.
  DecimalNumber RunningSum(int row, int column);

 protected:
  // The source's value, 0 when it is absent.
  DecimalNumber SourceValue(int row, int column);
  bool SourceInside(int row, int column);

  SprdGraphDataRef source_;
};

// The running sum as a percentage of the row's total.
class SprdPercentLineData : public SprdStackedLineData {
 public:
  explicit SprdPercentLineData(const SprdGraphDataRef& source);

  void GetValue(DecimalNumber* out, int row, int column) override;
  void GetShownValue(DecimalNumber* out, int row, int column) override;
  void GetValueText(MbString* out, int row, int column) override;
  void SetValue(int row, int column, DecimalNumber value) override;
  bool IsEditable(int row, int column) override;
  void Recompute() override { ComputeTotals(); }
  int GetKind() override { return kSprdDataPercentLine; }
  int GetScale() override { return 0; }
  void ScaleDown(DecimalNumber*) override {}
  void ApplyRowScaled() override { SetRowScaled(true); }

  void ComputeTotals();

 private:
  std::vector<DecimalNumber> totals_;
};

// Positive values stack upwards from 0 and negative ones downwards, each in column order.
class SprdStackedBarData : public SprdStackedLineData {
 public:
  explicit SprdStackedBarData(const SprdGraphDataRef& source);

  void GetValue(DecimalNumber* out, int row, int column) override;
  void SetValue(int row, int column, DecimalNumber value) override;
  void Recompute() override;
  int GetKind() override { return kSprdDataStackedBar; }

  // Zeros outside the table.
  void GetSegment(int row, int column, DecimalNumber* start, DecimalNumber* end);
  void ComputeRow(int row);

 protected:
  void Resize();
  struct Segment {
    DecimalNumber start, end;
  };
  std::vector<Segment> segments_;
  int rows_ = 0;
  int columns_ = 0;
};

// Segment ends as percentages of the row's absolute total.
class SprdPercentBarData : public SprdStackedBarData {
 public:
  explicit SprdPercentBarData(const SprdGraphDataRef& source);

  void GetShownValue(DecimalNumber* out, int row, int column) override;
  void GetValueText(MbString* out, int row, int column) override;
  void SetValue(int row, int column, DecimalNumber value) override;
  bool IsEditable(int row, int column) override;
  void Recompute() override { Compute(); }
  int GetKind() override { return kSprdDataPercentBar; }
  int GetScale() override { return 0; }
  void ScaleDown(DecimalNumber*) override {}
  void ApplyRowScaled() override { SetRowScaled(true); }

  void Compute();

 private:
  std::vector<DecimalNumber> totals_;
};

// Column 0 of the source as the slices of a pie: the value of a row is the cumulative
// fraction at the end of its slice.
class SprdPieData : public SprdStackedLineData {
 public:
  explicit SprdPieData(const SprdGraphDataRef& source);

  void GetValue(DecimalNumber* out, int row, int column) override;
  void GetShownValue(DecimalNumber* out, int row, int column) override;
  void GetValueText(MbString* out, int row, int column) override;
  void SetValue(int row, int column, DecimalNumber value) override;
  bool IsEditable(int row, int column) override;
  void Recompute() override { Compute(); }
  int GetKind() override { return kSprdDataPie; }

  void Compute();
  // The slice's share in percent.
  DecimalNumber GetPercent(int row);
  // The cumulative value in the direction of (x, y) seen from the centre, clockwise from the
  // positive y axis.
  void ValueAtAngle(DecimalNumber* out, const DecimalNumber& x, const DecimalNumber& y);
  const DecimalNumber& Total() const { return total_; }

 private:
  DecimalNumber Fraction(int row) const;

  std::vector<DecimalNumber> fractions_;
  DecimalNumber total_{1};
};
