// The small tables that compute no statistics: column views of another table, the holder of
// a source for the statistics tables, and one-column tables of generated positions.
#pragma once

#include "apps/spreadsheet/graph/sprd_graph_data.h"

// Columns first..last (inclusive) of the source. No values are kept: every call reads the
// source's current values.
class SprdColumnRangeData : public SprdGraphData {
 public:
  SprdColumnRangeData(const SprdGraphDataRef& source, int first, int last);

  void GetValue(DecimalNumber* out, int row, int column) override;
  void GetShownValue(DecimalNumber* out, int row, int column) override;
  void SetValue(int row, int column, DecimalNumber value) override;
  void GetRowLabel(MbString* out, int row) override;
  void GetColumnLabel(MbString* out, int column) override;
  void GetExtraText1(MbString* out) override;
  void GetExtraText2(MbString* out) override;
  void GetExtraText3(MbString* out) override;
  int GetRowCount() override;
  int GetColumnCount() override;
  bool IsEditable(int row, int column) override;
  bool IsPresent(int row, int column) override;
  bool HasNumber(int row, int column) override;
  void GetDataSource(SprdGraphDataRef* out) override;
  void GetCellSource(SprdGraphDataRef* out) override;
  int GetKind() override { return kSprdDataColumnRange; }
  int GetScale() override;
  int GetFirstColumnScale() override;

  int First() const { return first_; }
  int Last() const { return last_; }

 private:
  // The source column of a view column, -1 outside the view.
  int SourceColumn(int column);

  SprdGraphDataRef source_;
  int first_;
  int last_;
};

// The left part's columns followed by the right part's; rows and row labels are the right
// part's.
class SprdJoinedData : public SprdGraphData {
 public:
  SprdJoinedData(const SprdGraphDataRef& left, const SprdGraphDataRef& right);
  ~SprdJoinedData() override;

  void GetValue(DecimalNumber* out, int row, int column) override;
  void GetShownValue(DecimalNumber* out, int row, int column) override;
  void SetValue(int row, int column, DecimalNumber value) override;
  void GetRowLabel(MbString* out, int row) override;
  void GetColumnLabel(MbString* out, int column) override;
  void GetExtraText1(MbString* out) override;
  void GetExtraText2(MbString* out) override;
  void GetExtraText3(MbString* out) override;
  int GetRowCount() override;
  int GetColumnCount() override;
  bool IsEditable(int row, int column) override;
  bool IsPresent(int row, int column) override;
  bool HasNumber(int row, int column) override;
  int GetKind() override { return kSprdDataJoined; }
  int GetFirstColumnScale() override;

  // The part that holds the column and the column's index inside it.
  int MapColumn(int column, SprdGraphDataRef* part);
  const SprdGraphDataRef& Left() const { return left_; }
  const SprdGraphDataRef& Right() const { return right_; }

 private:
  SprdGraphDataRef left_;
  SprdGraphDataRef right_;
  int leftCount_;
};

// The common holder of a source for the statistics tables.
class SprdDerivedData : public SprdGraphData {
 public:
  explicit SprdDerivedData(const SprdGraphDataRef& source) : source_(source) {}

  void GetDataSource(SprdGraphDataRef* out) override { *out = source_; }
  int GetScale() override { return 0; }
  void ScaleUp(DecimalNumber* value) override;
  void AdjustValue(int row, int column, DecimalNumber* value) override;
  void ScaleDown(DecimalNumber* value) override;
  void FirstColumnScaleDown(DecimalNumber* value) override;

 protected:
  SprdGraphDataRef source_;
};

// One column: row i holds i + 1.
class SprdRowNumberData : public SprdGraphData {
 public:
  explicit SprdRowNumberData(int rows) : rows_(rows < 0 ? 0 : rows) {}
  void GetValue(DecimalNumber* out, int row, int column) override;
  int GetRowCount() override { return rows_; }
  int GetColumnCount() override { return 1; }

 private:
  int rows_;
};

// One column: row i holds i × step + start.
class SprdSequenceData : public SprdGraphData {
 public:
  SprdSequenceData(int rows, const DecimalNumber& start, const DecimalNumber& step)
      : rows_(rows < 0 ? 0 : rows), start_(start), step_(step) {}
  void GetValue(DecimalNumber* out, int row, int column) override;
  int GetRowCount() override { return rows_; }
  int GetColumnCount() override { return 1; }

 private:
  int rows_;
  DecimalNumber start_;
  DecimalNumber step_;
};
