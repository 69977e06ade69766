// Importing the value of an expression into cells, and exporting a range of cells into a
// list, matrix or expression variable.
#pragma once

#include <cstdint>
#include <string>

#include "apps/spreadsheet/cells/sprd_ref.h"
#include "cas/applayer/heap_tree.h"
#include "ui/mb_string.h"

class SprdSheet;

// Export results.
inline constexpr int kSprdExportFailed = 0;    // 1624 "The data could not be exported."
inline constexpr int kSprdExportPartial = 1;   // 1627 "Not all cells exported"
inline constexpr int kSprdExportStored = 2;
inline constexpr int kSprdExportTooLarge = 3;  // 1630 "Data too large to export."
inline constexpr int kSprdExportText = 4;      // 2114 "Cannot export a matrix containing strings"
inline constexpr int kSprdExportMemory = 5;    // the memory report
// The largest stored form an export writes.
inline constexpr int kSprdExportLimit = 15360;

class SprdExportJob {
 public:
  SprdExportJob() = default;
  ~SprdExportJob();
  SprdExportJob(const SprdExportJob&) = delete;
  SprdExportJob& operator=(const SprdExportJob&) = delete;

  // The status code above. The current sheet is read for the range's cells.
  int Run();

  CasHeapTree* tree = nullptr;  // the converted range, owned
  MbString name;
  MbString folder;
  SprdCellRange source;
  int32_t kind = 0;    // 0 list, 1 matrix, 2 expression
  int32_t status = 2;
};

class SprdImportJob {
 public:
  // 0, or an engine or message code (1623, 201, an engine error).
  int Run();

  MbString text;
  int16_t row = 1;
  int16_t column = 1;
  SprdSheet* sheet = nullptr;
  int16_t lastRow = 0;
  int16_t lastColumn = 0;
  SprdCellRef written1;
  SprdCellRef written2;

 private:
  void WriteOne(const CasHeapTree* value, int row, int column);
  void WriteLine(const CasHeapTree* line, int row);
};
