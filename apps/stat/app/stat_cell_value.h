// The value of one cell of the statistics list editor: a real, a complex number, a text or a
// stored expression, as it is read from and written to a list element.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numtext/decimal.h"

// Element kinds of a cell (the list element types).
inline constexpr uint8_t kStatCellReal = 1;
inline constexpr uint8_t kStatCellComplex = 2;
inline constexpr uint8_t kStatCellText = 5;
inline constexpr uint8_t kStatCellText6 = 6;
inline constexpr uint8_t kStatCellExpression = 18;

class StatCellValue {
 public:
  // A cleared cell: no kind, no texts, no data.
  StatCellValue() = default;
  // SetText(data, isExpression).
  StatCellValue(const void* data, bool isExpression);

  // Drops the texts and the data and makes the cell that number.
  void SetReal(const DecimalNumber& number);
  void SetComplex(const ComplexDecimal& number);
  // Drops the texts and the data. isExpression: copies the stored expression data (as many
  // bytes as its leading 16-bit size word says) and makes the cell kind 18. Otherwise copies
  // the zero-terminated text (null keeps none) and makes the cell kind 5.
  void SetText(const void* data, bool isExpression);

  // Bytes of the cell's data as a list element: 12 for a real, 24 for a complex, the text
  // length plus 2 for kind 5, the text length for kind 6, the size word for kind 18, 0 for a
  // cleared cell.
  uint32_t StoredSize() const;

  uint8_t Kind() const { return kind_; }
  const DecimalNumber& Real() const { return complex_.re; }
  const ComplexDecimal& Complex() const { return complex_; }
  // The text (kinds 5 and 6; null when none) or the stored expression's bytes (kind 18).
  const char* Text() const;
  const uint8_t* Data() const { return data_.empty() ? nullptr : data_.data(); }

  // The text shown while the cell is edited, rebuilt: a real in the standard 15-digit form, a
  // complex number in the standard complex form, a text between double quotes, a stored
  // expression as the algebra engine prints it. Null for a cleared cell (and an expression
  // the engine cannot print). Valid until the cell next changes.
  const char* EditText();
  // The text shown in the grid, rebuilt for a width kind (2, 3, or another: 4): numbers in 9, 6
  // or 4 digits in the display format of set-up flags 0 and 1; a text in double quotes and an
  // expression's text cut to the cell (54, 36 or 24 pixels in the cell font) with the ellipsis.
  // An expression the engine cannot print keeps the previous display text.
  const char* DisplayText(int widthKind);
  void FreeDisplayText() { displayText_.clear(); }

  // The cell width in pixels of a width kind, and the cells' font.
  static int CellWidth(int widthKind);
  static constexpr int kCellFont = 21;

 private:
  void Clear();

  std::string editText_;     // the text shown while the cell is edited
  std::string displayText_;  // the text shown in the grid
  uint8_t kind_ = 0;
  std::vector<uint8_t> data_;  // kinds 5 and 6 with their terminator, kind 18
  ComplexDecimal complex_ = {};  // a real is the real part
};

// The texts of a cell as a plain record: both texts and a payload, empty at the start.
struct StatCellTexts {
  std::string editText;
  std::string displayText;
  std::vector<uint8_t> payload;
};
