// Sorting the rows of a range by a key column, and searching the cells of a range for a
// text: two scans over a range in row or column order.
#pragma once

#include <cstdint>
#include <vector>

#include "apps/spreadsheet/cells/sprd_visitor.h"
#include "ui/mb_string.h"

class SprdScanVisitor : public SprdCellVisitor {
 public:
  SprdScanVisitor(SprdSheet* sheet, const SprdCellRange& range);
  // Visits the existing cells from the start until Apply sets found; the position stays
  // there, or becomes (-1, -1) when the scan ends without it.
  void Scan();

  uint8_t resume = 0;
  uint8_t byColumns = 0;
  uint8_t found = 0;
  SprdCellRange range;
  int32_t done = 0;
  int32_t total = 0;
};

class SprdSearchVisitor : public SprdScanVisitor {
 public:
  SprdSearchVisitor(SprdSheet* sheet, const SprdCellRange& range, const SprdCellRef& start);
  // The position of the first matching cell, or (-1, -1).
  SprdCellRef Search(const MbString& text);
  void Apply(SprdCellHandle& cell) override;

  MbString text;
  uint8_t matchCase = 0;
  uint8_t matchEntireCell = 0;
  uint8_t lookInValues = 1;
};

class SprdSortVisitor : public SprdScanVisitor {
 public:
  SprdSortVisitor(SprdSheet* sheet, const SprdCellRange& range, bool ascending, int keyColumn);
  void Sort();
  void Apply(SprdCellHandle& cell) override;
  // Rows a and b (1..n within the range) by the key column: -1, 0 or 1.
  int Compare(int a, int b) const;

  int32_t order = 1;
  int32_t keyColumn = 0;

 private:
  std::vector<int16_t> sorted_;   // by position: the target row of each row
  std::vector<int16_t> working_;  // the permutation of the column being moved
  int currentColumn_ = 0;
};
