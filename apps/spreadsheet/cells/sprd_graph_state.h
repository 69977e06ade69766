// A sheet's graph settings: the cells a graph is drawn from, its kind, options, view,
// regressions, column series and histogram bins; the counted pointer that shares them
// between the sheet, the graph window and its undo copy; and their stored form.
#pragma once

#include <cstdint>

#include "apps/spreadsheet/cells/sprd_ref.h"
#include "math2d/widgets/app_document.h"
#include "numtext/decimal.h"

class DataStream;
class SprdSheet;

class SprdGraphSource {
 public:
  SprdGraphSource() = default;
  // Bound to the sheet; the range kept normalised as anchor and as given as selection.
  SprdGraphSource(SprdSheet* sheet, const SprdCellRange& range, int orientation);
  SprdGraphSource(const SprdGraphSource& other);
  SprdGraphSource& operator=(const SprdGraphSource& other);

  // Binds to a sheet (null: unbound). The sheet that owns the record binds it without
  // counting, so that a sheet never holds itself; any other sheet is counted.
  void Bind(SprdSheet* sheet, bool counted = true);
  SprdSheet* Sheet() const { return owner_ ? owner_ : counted_sheet(); }
  bool BoundTo(const SprdSheet* sheet) const { return Sheet() == sheet; }

  // Eleven 16-bit fields; Load unbinds first and normalises the ranges to the sheet.
  void Save(DataStream& stream) const;
  void Load(DataStream& stream);

  SprdCellRange anchor;
  SprdCellRange selection;
  uint16_t orientation = 0;
  int16_t labelRow = 0;
  int16_t labelColumn = 0;

 private:
  SprdSheet* counted_sheet() const;
  DocumentRef sheet_;
  SprdSheet* owner_ = nullptr;
};

struct SprdRegression {
  uint32_t kind;
  int32_t series;
};

class SprdGraphState {
 public:
  explicit SprdGraphState(const SprdGraphSource& source);
  SprdGraphState(const SprdGraphState& other);
  SprdGraphState& operator=(const SprdGraphState&) = delete;
  ~SprdGraphState();

  // Every field but the use count.
  void Assign(const SprdGraphState& other);
  void SetRegressionCount(int n);
  void SetRegression(int i, uint32_t kind, int32_t series);
  SprdRegression GetRegression(int i) const;
  void SetColumnCount(int n);
  void SetColumn(int i, int32_t series);
  int32_t GetColumn(int i) const;
  int RegressionCount() const { return regressionCount_; }
  int ColumnCount() const { return columnCount_; }
  const SprdRegression* Regressions() const { return regressions_; }
  const int32_t* Columns() const { return columns_; }

  // The option bits and the first four bytes of each regression entry are written in the
  // handheld's byte order, as a handheld writes them. Bin numbers from version 3 on.
  void Save(DataStream& stream) const;
  void Load(DataStream& stream);

  int16_t useCount = 0;
  DecimalNumber xmin;
  DecimalNumber xmax;
  DecimalNumber ymin;
  DecimalNumber ymax;
  SprdGraphSource source;
  int32_t graphKind = 0;
  uint32_t axesMode = 0;
  uint16_t optionBits = 0;
  DecimalNumber binStart;
  DecimalNumber binWidth;

 private:
  int32_t regressionCount_ = 0;
  SprdRegression* regressions_ = nullptr;
  int32_t columnCount_ = 0;
  int32_t* columns_ = nullptr;
};

class SprdGraphStateRef {
 public:
  SprdGraphStateRef() = default;
  explicit SprdGraphStateRef(SprdGraphState* state) { Attach(state); }
  SprdGraphStateRef(const SprdGraphStateRef& other) { Attach(other.state_); }
  SprdGraphStateRef& operator=(const SprdGraphStateRef& other) { return *this = other.state_; }
  SprdGraphStateRef& operator=(SprdGraphState* state);
  ~SprdGraphStateRef() { Release(); }

  void Release();
  // A record shared with another holder is copied, and this ref holds the copy.
  void MakeUnique();
  SprdGraphState* Get() const { return state_; }
  SprdGraphState* operator->() const { return state_; }
  explicit operator bool() const { return state_ != nullptr; }

 private:
  void Attach(SprdGraphState* state);
  SprdGraphState* state_ = nullptr;
};
