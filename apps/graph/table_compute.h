// The function table's computation, apart from its window: the functions it tabulates (the
// checked functions of the graph editor's sheet), the columns each one takes, the matrix
// "FResult" built by range or by list, one row computed, rows added, inserted and deleted, a
// column stored to a list, and the column headers.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"

class GraphFunction;

inline constexpr char kTableFolder[] = "system";
inline constexpr char kFunctionTable[] = "FResult";
inline constexpr int kTableMaxItems = 32;
inline constexpr int kTableMaxRows = 9999;
inline constexpr int kTableDropLimit = 30;

// Error codes of the tables (the codes of the error box).
inline constexpr int kTableBreak = 1;
inline constexpr int kTableMemory = 4;
inline constexpr int kTableDimension = 9;
inline constexpr int kTableWrongType = 43;
inline constexpr int kTableNoItems = 49;
inline constexpr int kTableUndefinedVariable = 65;
inline constexpr int kTableFunctionType = 117;
inline constexpr int kTableBadInput = 118;

// The type byte of a table item of a sequence (one-term, two-term, explicit).
inline constexpr uint8_t kTableItemOneTerm = 9;
inline constexpr uint8_t kTableItemTwoTerm = 10;
inline constexpr uint8_t kTableItemExplicit = 11;

// The functions whose columns a table holds, in column order; owns them.
struct TableItems {
  GraphFunction* items[kTableMaxItems] = {};
  int count = 0;
  // Derivative columns shown (the sequence table: sum columns).
  int derivatives = 0;

  TableItems() = default;
  ~TableItems();
  TableItems(const TableItems&) = delete;
  TableItems& operator=(const TableItems&) = delete;
  void Clear();
  // Takes f; false (f deleted) when the list is full.
  bool Add(GraphFunction* f);
  const GraphFunction* First() const { return count > 0 ? items[0] : nullptr; }
};

// The columns of one function: by the first item's flags and the derivative flag (1, 2, 3 or 5).
int TableColumnsPerFlags(uint32_t flags, int derivatives);
int TableColumnsPerItem(const TableItems& items);

// The checked functions of the current sheet of the table's graph type (set-up flag 31): 0
// with items; 49 when none is checked, 117 when a checked function is of another type (or
// flag 31 is out of range). Clears the list first.
int TableLoadItems(TableItems* items);

// A cell of a table matrix (row and column from 1): anything but a 12-byte number (missing
// table, element or another type) reads as undefined.
DecimalNumber TableGetCell(const char* name, int row, int column);
// 0 or 4.
int TableSetCell(const char* name, int row, int column, const DecimalNumber& value);
// The rows and columns of a table matrix: 0; 4 with 1 row and 2 columns when it is missing.
int TableGetSize(const char* name, int* rows, int* columns);

// Computes "FResult" from the items (derivatives from set-up flag 22): by list when set-up
// flag 8 is not 0, else by the range FStart, FEnd, FStep. 0 or an error code; a failure
// leaves no "FResult".
int TableBuild(TableItems* items);
// Computes row (from 1) of "FResult" for the variable's value v; 0 or a hard error's code.
int TableComputeRow(const TableItems& items, int row, const DecimalNumber& v);

// "Add" (3116), "Insert" (3117), "Delete" (3118) at table row cursorRow of "FResult": 0, or
// an error; *moved tells the caller how the cursor row moves (+1 Add, -1 Delete of the last
// row, else 0).
int TableEditRows(const TableItems& items, int command, int cursorRow, int* moved);
// Appends a row for v (the graph trace's point): the items are loaded when there are none
// (with a fresh one-row table). traceFlags are the traced function's flags. 0 or an error;
// *row the new row.
int TableAppendPoint(TableItems* items, uint32_t traceFlags, const DecimalNumber& v, int* row);
// Stores column (from 1) of the table matrix name as a list folder\list: finite numbers as
// numbers, other cells as the stored undefined value. 0, 4, or 1 after a break.
int TableStoreColumnToList(const char* name, int column, const char* listFolder, const char* listName);

// The header of table column c (0 the variable) into out (at least 16 bytes).
void TableColumnHeader(const TableItems& items, int column, char* out);
// The formula line of column c into out (capacity bytes): the function's name and formula, a
// derivative's name, or nothing.
void TableColumnFormula(const TableItems& items, int column, char* out, int capacity);

// The stored image of an undefined value (element type 18): its bytes and size.
const uint8_t* TableUndefinedImage(uint32_t* size);
