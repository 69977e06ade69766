// The page models of the differential-equation editor's "IC" and "Graphs"
// pages (the "DiffEq" page is the document itself), and the four texts
// through which the "Graphs" page and the Function dialog edit the
// geometry's function-curve figures.
#pragma once

#include <cstdint>

#include "apps/diffeq/diffeq_document.h"
#include "numtext/decimal.h"
#include "ui/mb_string.h"
#include "ui/ui_rect.h"

class GeoFigure;
class GeoFigureList;
class DiffEqSheetRow;

// "IC": the initial conditions, and in phase mode the independent variable's
// t0 and solve range as row 0.
class DiffEqIcPage : public DiffEqDocument {
 public:
  explicit DiffEqIcPage(DiffEqDocument* source);
  ~DiffEqIcPage() override;

  DiffEqPageModel* Document() override;
  UiObject* CreateRow(const UiRect& parent, int32_t row) override;
  void SetRowChecked(int32_t check, int32_t row) override;
  bool ClearCell(int32_t row, int32_t cell) override;
  bool SetCell(const ExprHandle& expression, int32_t row, int32_t cell, bool enter) override;
  int32_t RowStyle(int32_t row) override;
  void SetRowStyle(int32_t row, int32_t style) override;
  bool IsRowEmpty(int32_t row) override;
  int32_t RowCount() override;
  bool CanAddRow() override { return true; }

  void SetValue(const DecimalNumber& number, int32_t row, int32_t cell);
  // The value column that cell c of a condition's row shows; -1 for none.
  int32_t CellColumn(int32_t cell);
};

// "Graphs": the graph object's function-curve figures (types 17, 19, 20).
class DiffEqGraphsPage : public DiffEqDocument {
 public:
  explicit DiffEqGraphsPage(DiffEqDocument* source);
  ~DiffEqGraphsPage() override;

  DiffEqPageModel* Document() override;
  UiObject* CreateRow(const UiRect& parent, int32_t row) override;
  void SetRowChecked(int32_t check, int32_t row) override;
  bool ClearCell(int32_t row, int32_t cell) override;
  bool SetCell(const ExprHandle& expression, int32_t row, int32_t cell, bool enter) override;
  int32_t RowKind(int32_t row) override;
  bool SetRowKind(int32_t row, int32_t value) override;
  int32_t RowStyle(int32_t row) override;
  void SetRowStyle(int32_t row, int32_t style) override;
  bool IsRowEmpty(int32_t row) override;
  int32_t RowCount() override;
  bool CanAddRow() override;

  GeoFigureList* Figures() const { return figures_; }

 private:
  GeoFigure* FigureAt(int32_t row);
  void Redraw();

  GeoFigureList* figures_ = nullptr;
};

// The four texts of a function curve: first and second expression, range
// minimum and maximum.
struct FunctionCurveTexts {
  MbString text[4];
};

struct FunctionCurveCell {
  int32_t cell;     // -1: not shown
  int32_t message;  // 0: the literal label
  const char* label;
};

constexpr int32_t kFunctionCurveY = 17;
constexpr int32_t kFunctionCurvePolar = 19;
constexpr int32_t kFunctionCurveParametric = 20;
constexpr int32_t kDiffEqMaxFigures = 10;

// The cell table of a type (four entries), null for another type.
const FunctionCurveCell* FunctionCurveCellTable(int32_t type);
MbString FunctionCurveCellLabel(const FunctionCurveCell& entry);
const char* FunctionCurveTypeName(int32_t type);
// 0, or non-zero for a figure of another type (the texts then empty).
int32_t FunctionCurveToTexts(const GeoFigure* figure, FunctionCurveTexts* texts);
// A new figure (caller owns), null for another type.
GeoFigure* FunctionCurveFromTexts(int32_t type, const FunctionCurveTexts& texts);
GeoFigure* FunctionCurveChangeType(const GeoFigure* figure, int32_t type);
GeoFigure* FunctionCurveSetCell(const GeoFigure* figure, const MbString& text, int32_t cell);
GeoFigure* FunctionCurveCopy(const GeoFigure* figure);
DiffEqSheetRow* FunctionCurveMakeRow(const GeoFigure* figure, const UiRect& parent, int32_t row);
// The number's text, empty when it is not finite.
MbString DecimalToCellText(const DecimalNumber& number);
