// SummaryTableWindow: the summary (variation) table of one function (window 218) on the
// matrix "summary": rows x, f′(x), f″(x) when shown and f(x); columns alternating between
// characteristic points and the intervals between them. The computation is summary_points.cpp's.
#pragma once

#include <cstdint>

#include "apps/graph/table_window.h"
#include "ui/mb_string.h"

inline constexpr char kSummaryTable[] = "summary";

class SummaryTableWindow : public TableWindow {
 public:
  static constexpr uint8_t kNumber = 218;
  static constexpr int32_t kSummaryMode = 218;

  SummaryTableWindow(const UiRect& rect, AppFrame* frame);

  int ItemOfColumn(int) const override { return 0; }
  int FirstColumnOfItem(int) const override { return 1; }
  int ColumnsPerItem() const override { return 2; }
  int GetTableSize(int* rows, int* columns) override;
  void RefreshCells() override;
  int BuildTable() override;
  int HandleKey(uint16_t key) override;
  void RebuildGrid() override;
  void ClearTable() override;
  int16_t Message(UiMessage& message) override;
  void SetActive() override;
  void SetInactive() override;
  void FillToolBar(ToolBar* bar) override;
  const UiMenuLongItem* MenuItems() const override;
  void PostCursorToGraph(int endFlag) override;

  // The first checked function of the sheet: 0, 117 or 49.
  int LoadFunction();
  // Fills "summary" for the function: 0 or an error code.
  int BuildSummary();
  // The x value of logical column c (an error value when it has none).
  DecimalNumber ReadPointX(int column) const;
  // Builds as the window's build does: shows a failure and clears the table.
  int Build();
  int Rows() const { return (displayFlags & 2) ? 4 : 3; }

  MbString function;
  MbString firstDerivative;
  MbString secondDerivative;
  int32_t rangeFlag = 0;
};

// A cell of "summary": row, logical column; 0 or 4.
int SummarySetCell(int row, int column, const char* text, const DecimalNumber& number);
// The stored text of a cell, or the formatted number of a point cell ("" when the cell has
// none); false when "summary" is missing or damaged.
bool SummaryCellText(int row, int column, int width, MbString* out, bool formatted);
// "summary" as the window may read it: a matrix of an even element-column count whose label
// cells are texts. rows and logical columns out.
bool SummaryTableValid(int* rows, int* columns);
