// The statistics tables of the spreadsheet graphs: the five-number summary of every column
// for the box-and-whisker chart, and the bins of column 0 for the histogram.
#pragma once

#include <memory>
#include <vector>

#include "apps/spreadsheet/graph/sprd_box_stats.h"
#include "apps/spreadsheet/graph/sprd_graph_views.h"

// Rows "Min", "Q1", "Median", "Q3", "Max", then the column's outliers. The records follow the
// source's current column count on every Recompute: a sheet may have gained columns since the
// table was made.
class SprdBoxWhiskerData : public SprdDerivedData {
 public:
  explicit SprdBoxWhiskerData(const SprdGraphDataRef& source);

  void GetValue(DecimalNumber* out, int row, int column) override;
  void GetRowLabel(MbString* out, int row) override;
  void GetColumnLabel(MbString* out, int column) override;
  int GetRowCount() override { return 5; }
  int GetRowCountOf(int column) override;
  int GetColumnCount() override;
  bool IsPresent(int row, int column) override;
  void Recompute() override;
  int GetKind() override { return kSprdDataBoxWhisker; }
  void GetColumnTop(DecimalNumber* out, int column) override;
  void GetColumnBottom(DecimalNumber* out, int column) override;
  // The summary rows of one column with their labels in double quotes; no outliers.
  void BuildValueMatrix(NodeRef* out, int column) override;

  void GetOutlier(DecimalNumber* out, int column, int i);
  bool IsBeyondFence(int i, int column);
  // Null outside the table.
  const SprdBoxStats* Stats(int column) const;

  bool showOutliers = true;

 private:
  std::vector<SprdBoxStats> records_;
};

// The non-empty bins of column 0 as rows, each with its count. Values that are all equal
// (range 0) get the width 1. In the all-bins value matrix of user bins, a bin outside bins 0
// to bin count - 1 (the data moved below the start after the bins were set) has no row and
// nothing is written for it.
class SprdHistogramData : public SprdDerivedData {
 public:
  explicit SprdHistogramData(const SprdGraphDataRef& source);

  void GetValue(DecimalNumber* out, int row, int column) override;
  void GetShownValue(DecimalNumber* out, int row, int column) override { GetValue(out, row, column); }
  void GetRowLabel(MbString* out, int row) override;
  void GetColumnLabel(MbString* out, int column) override;
  int GetRowCount() override { return bins_->Count(); }
  int GetColumnCount() override { return 1; }
  bool IsPresent(int row, int column) override { return Inside(row, column); }
  void GetValueText(MbString* out, int row, int column) override;
  void Recompute() override;
  int GetKind() override { return kSprdDataHistogram; }
  void BuildValueMatrix(NodeRef* out, int column) override;

  DecimalNumber NiceWidth(const DecimalNumber& smallest, const DecimalNumber& largest);
  bool HasOffGridValue(const DecimalNumber& width);
  void ComputeBins();
  void SetBinning(const DecimalNumber& start, const DecimalNumber& width);
  int BinIndex(const DecimalNumber& value) const;
  void BinBounds(int k, DecimalNumber* lower, DecimalNumber* upper) const;
  // The bin of entry i; 0 outside the list.
  int EntryBin(int i) const;
  bool DataRange(DecimalNumber* smallest, DecimalNumber* largest);

  bool Automatic() const { return automatic_; }
  const DecimalNumber& BinStart() const { return start_; }
  const DecimalNumber& BinWidth() const { return width_; }
  int BinCount() const { return binCount_; }

 private:
  template <class F>
  void ForEachValue(F f);

  bool automatic_ = true;
  DecimalNumber width_;
  DecimalNumber start_;
  int binCount_ = 0;
  std::unique_ptr<SprdIndexMap> bins_;
};
