// Cell references and ranges of the 999-row, 64-column sheet: their text forms, the parser
// of reference text, ordering, clamping, the moves of copied formulas and the shifts of
// inserted or deleted rows and columns, and their stored forms.
#pragma once

#include <cstdint>

#include "ui/mb_string.h"

class DataStream;

inline constexpr int kSprdRows = 999;
inline constexpr int kSprdColumns = 64;

// One cell. A negative component is absolute ("$"), its magnitude the row or column; 0
// means that the component is not given. Plain value, copied freely.
struct SprdCellRef {
  int16_t row = 0;
  int16_t column = 0;

  SprdCellRef() = default;
  SprdCellRef(int r, int c) : row(static_cast<int16_t>(r)), column(static_cast<int16_t>(c)) {}

  // The packed form: row in the low 16 bits, column in the high 16 bits.
  uint32_t Pack() const {
    return static_cast<uint16_t>(row) | (static_cast<uint32_t>(static_cast<uint16_t>(column)) << 16);
  }
  static SprdCellRef Unpack(uint32_t packed) {
    return SprdCellRef(static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16));
  }

  // "$" before an absolute component, the column letters and the row number; "?" for a
  // component that is 0 (?5, B?, ??).
  MbString ToText() const;
  // Both components positive, 0 read as 1.
  SprdCellRef Magnitudes() const;
  // Component-wise this - other on the signed values.
  SprdCellRef Difference(const SprdCellRef& other) const;
  // Row to 1..999, column to 1..64.
  void Clamp();
  // Row to 0..999, column to 0..64.
  void ClampFromZero();
  // The offset added to the signed values, then Clamp.
  void Add(int rowDelta, int columnDelta);
  // The offset added to the magnitudes, which are clamped to the sheet; each component
  // keeps its sign, so absolute components move too (the structural shifts).
  void MoveKeepingSigns(int rowDelta, int columnDelta);
  // Only relative (positive) components move; one that leaves the sheet becomes 0 (the
  // move of copied and pasted formulas).
  void MoveRelative(int rowDelta, int columnDelta);
  // The offset added to the magnitudes, wrapping rows into the next column and columns
  // into the next row; what still lies outside becomes (999, 64).
  void AdvanceWrapping(int rowDelta, int columnDelta);
  // Order tests on the magnitudes (0 counted as 0).
  bool AtOrAfter(const SprdCellRef& other) const;
  bool AtOrBefore(const SprdCellRef& other) const;
  bool Before(const SprdCellRef& other) const;
  bool After(const SprdCellRef& other) const;
  // Two 16-bit fields, row then column; nothing is written or read once the stream failed.
  void Save(DataStream& stream) const;
  void Load(DataStream& stream);
};

// A rectangle of two corners with the conventions of SprdCellRef.
struct SprdCellRange {
  int16_t row1 = 0;
  int16_t column1 = 0;
  int16_t row2 = 0;
  int16_t column2 = 0;

  // Stores the values, then SortCorners; a column1 of 0 then sets column2 to 64 and a row1
  // of 0 sets row2 to 999 (whole rows, whole columns).
  void Set(int r1, int c1, int r2, int c2);
  // Set from the magnitudes of two cells.
  void SetFromRefs(const SprdCellRef& first, const SprdCellRef& second);
  void WholeSheet();
  // Swaps corner components so that the first corner is the top-left one (by magnitude).
  void SortCorners();
  // On the signed values: ordered corners, a missing first column or row covering the
  // whole sheet's width or height, the second corner clamped.
  void Normalize();
  int RowCount() const;
  int ColumnCount() const;
  int FirstRow() const;
  int FirstColumn() const;
  int LastRow() const;
  int LastColumn() const;
  bool CoversAllColumns() const;
  bool CoversAllRows() const;
  bool IsEmpty() const { return row1 == 0 && column1 == 0; }
  bool Contains(const SprdCellRef& cell) const;
  // Widens the corners so that the range includes the cell.
  void ExtendTo(const SprdCellRef& cell);
  bool Equals(const SprdCellRange& other) const;
  // The normalised range as text: A1, or A1:C10 when the corners differ.
  MbString ToText() const;
  SprdCellRef First() const { return SprdCellRef(row1, column1); }
  SprdCellRef Second() const { return SprdCellRef(row2, column2); }
  void Save(DataStream& stream) const;
  void Load(DataStream& stream);
};

// Status of the reference parsers.
inline constexpr int kSprdParseNone = 0;   // no reference
inline constexpr int kSprdParseEnd = 1;    // a reference and the end of the text
inline constexpr int kSprdParseRange = 2;  // a reference followed by ":"
inline constexpr int kSprdParseMore = 3;   // a reference followed by other text

// Parses one reference at text (blanks, an optional "$" or 0xEDEB, letters, an optional
// "$", digits, blanks); *stop receives where parsing stopped and *ref the reference with
// negative absolute components. A column past 64 or a row past 999 is no reference. text
// is zero-terminated; nothing after its terminator is read.
int ParseRefText(const char* text, const char** stop, SprdCellRef* ref);
// ParseRefText for the first corner and, after a ":", for the second; the status is the
// second corner's, or 0 when no ":" follows the first.
int ParseRangeText(const char* text, const char** stop, SprdCellRef* first, SprdCellRef* second);
// Where the reference text that ends at pos begins: walking back over blanks, digits, an
// optional "$", letters and an optional "$", by whole characters; never before text.
const char* FindRefStart(const char* text, const char* pos);

// An insertion or deletion of rows or columns, and the moves it makes.
struct SprdRefShift {
  SprdCellRange area;      // the rows or columns inserted or deleted (a paste: the sheet)
  int16_t rowDelta = 0;    // rows inserted, negative for deleted
  int16_t columnDelta = 0;
  uint8_t changed = 0;     // set when a reference was altered

  // Each returns whether it changed anything and then sets changed.
  bool AdjustRef(SprdCellRef* ref);
  bool AdjustRange(SprdCellRange* range);
};
