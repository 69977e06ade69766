// The data tables of the spreadsheet graphs: a counted rectangle of values with row and
// column labels that the charts read, and through which a dragged value goes back.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

class MbString;
class NodeRef;
class SprdGraphSource;
class SprdGraphDataRef;

// value times ten to power, on the handheld's decimal routines (nothing for power 0).
void SprdScale10(DecimalNumber* value, int power);

// The number GetKind answers.
enum SprdDataKind : int {
  kSprdDataPlain = 0,
  kSprdDataStackedLine = 1,
  kSprdDataPercentLine = 2,
  kSprdDataStackedBar = 3,
  kSprdDataPercentBar = 4,
  kSprdDataPie = 5,
  kSprdDataJoined = 6,
  kSprdDataColumnRange = 7,
  kSprdDataBoxWhisker = 8,
  kSprdDataHistogram = 9,
};

class SprdGraphData {
 public:
  SprdGraphData() = default;
  SprdGraphData(const SprdGraphData&) = delete;
  SprdGraphData& operator=(const SprdGraphData&) = delete;

  virtual void GetValue(DecimalNumber* out, int row, int column) = 0;
  virtual void GetShownValue(DecimalNumber* out, int row, int column);
  virtual void SetValue(int row, int column, DecimalNumber value);
  virtual void GetRowLabel(MbString* out, int row);
  virtual void GetColumnLabel(MbString* out, int column);
  virtual void GetExtraText1(MbString* out);
  virtual void GetExtraText2(MbString* out);
  virtual void GetExtraText3(MbString* out);
  virtual int GetRowCount() = 0;
  virtual int GetRowCountOf(int column);
  virtual int GetColumnCount() = 0;
  virtual bool IsEditable(int row, int column);
  // True for every cell inside the table: an index outside it reads as absent.
  virtual bool IsPresent(int row, int column);
  virtual bool HasNumber(int row, int column);
  virtual void Recompute();
  virtual void GetDataSource(SprdGraphDataRef* out);
  virtual void GetCellSource(SprdGraphDataRef* out);
  virtual int GetKind();
  virtual ~SprdGraphData();
  virtual void GetColumnTop(DecimalNumber* out, int column);
  virtual void GetColumnBottom(DecimalNumber* out, int column);
  virtual void GetGraphSource(SprdGraphSource* out);
  virtual void GetValueText(MbString* out, int row, int column);
  virtual bool Reload();
  virtual int GetScale();
  virtual void ScaleUp(DecimalNumber* value);
  virtual void AdjustValue(int row, int column, DecimalNumber* value);
  virtual void ScaleDown(DecimalNumber* value);
  virtual int GetFirstColumnScale();
  virtual void FirstColumnScaleUp(DecimalNumber* value);
  virtual void FirstColumnScaleDown(DecimalNumber* value);
  virtual void SetFirstColumnScaled(bool flag);
  virtual void SetRowScaled(bool flag);
  virtual void ApplyRowScaled();
  // A two-column matrix in brackets of the (column 0, column 1) pairs; column is unused.
  virtual void BuildValueMatrix(NodeRef* out, int column);

  int CountPresent(int column);
  // 2 when HasNumber holds for any cell, else 0.
  int AnyNumber();
  void GetTopFrom(DecimalNumber* out, int column);
  void GetBottomFrom(DecimalNumber* out, int column);
  // The text of a finite value rounded to digits by the handheld's routines; else empty.
  static void FormatValue(MbString* out, const DecimalNumber& value, int digits);
  void CellText(MbString* out, int row, int column);
  void CellTextWithPair(MbString* out, int row, int column);

  bool Inside(int row, int column) {
    return row >= 0 && column >= 0 && row < GetRowCount() && column < GetColumnCount();
  }

  int16_t refCount = 0;
};

// One counted pointer to a table; the release that finds the count at 1 or below deletes.
class SprdGraphDataRef {
 public:
  SprdGraphDataRef() = default;
  explicit SprdGraphDataRef(SprdGraphData* table) { Attach(table); }
  SprdGraphDataRef(const SprdGraphDataRef& other) { Attach(other.table_); }
  SprdGraphDataRef& operator=(const SprdGraphDataRef& other);
  ~SprdGraphDataRef() { Release(); }

  void Attach(SprdGraphData* table);
  void Release();
  SprdGraphData* Get() const { return table_; }
  SprdGraphData* operator->() const { return table_; }
  bool IsSet() const { return table_ != nullptr; }

 private:
  SprdGraphData* table_ = nullptr;
};
