// The cell record: the format word that cells, rows, columns and the sheet's default share,
// the cell with its entry, value and display text, how typed text becomes an entry, how
// values become display text, the counted handle with copy on write, and the stored forms.
#pragma once

#include <cstdint>

#include "apps/spreadsheet/cells/sprd_holders.h"
#include "cas/applayer/heap_tree.h"
#include "numtext/decimal.h"
#include "ui/mb_string.h"

class DataStream;
struct UiFont;

// SprdCell::Kind.
enum SprdCellKind : int {
  kSprdCellEmpty = 0,
  kSprdCellText = 1,
  kSprdCellFormula = 2,
  kSprdCellConstant = 3,  // a constant expression or an error entry
};

// The evaluation state in the format word.
enum SprdEvalState : int {
  kSprdStateReset = 0,
  kSprdStateClean = 1,
  kSprdStateDirty = 2,
  kSprdStateEvaluating = 3,
  kSprdStateEvaluated = 4,
  kSprdStateCircular = 5,
  kSprdStateInvalidRef = 6,
};

// Number formats (numFormat) and alignments (align).
inline constexpr int kSprdFormatNormal = 0;
inline constexpr int kSprdFormatFix = 1;
inline constexpr int kSprdFormatSci = 2;
inline constexpr int kSprdFormatSetup = 3;

// Codes of the cell record.
inline constexpr int kSprdRefInValue = 2157;  // "Cell Reference Only Allowed In Formula"
inline constexpr int kSprdBadKind = 458;      // stream error of a kind byte above 3

// Fonts of cells.
inline constexpr int kSprdFontNormal = 27;
inline constexpr int kSprdFontBold = 28;

// The format word and its fields; the base of cells and of row, column and default formats.
class SprdCellFormat {
 public:
  static constexpr uint32_t kNewFormat = 0x43110028;  // size 40, digits 1, clean, follow the set-up, Decimal mode
  static constexpr uint32_t kNewCell = 0x63110028;    // the same with isCell

  SprdCellFormat() : attr(kNewFormat) {}
  // A row or column format of a size (pixels in the low byte, 0x4311 in the high half).
  explicit SprdCellFormat(int size) : attr(0x43110000u | static_cast<uint8_t>(size)) {}
  virtual ~SprdCellFormat() = default;
  SprdCellFormat(const SprdCellFormat&) = delete;
  SprdCellFormat& operator=(const SprdCellFormat&) = delete;

  // A new object of the same class and format (a cell with copies of its content), no holder.
  virtual SprdCellFormat* Clone() const;
  // One 4-byte bit group: size, the 12 format bits, 12 zero bits.
  virtual void Save(DataStream& stream) const;
  virtual void Load(DataStream& stream);

  int Size() const { return static_cast<int>(attr & 0xFF); }
  void SetSize(int size);  // capped at 80
  int UseCount() const { return static_cast<int>((attr >> 8) & 0x7F); }
  void SetUseCount(int count) { SetField(8, 7, static_cast<uint32_t>(count)); }
  bool ErrorEntry() const { return Field(15, 1) != 0; }
  void SetErrorEntry(bool on) { SetField(15, 1, on ? 1 : 0); }
  int Digits() const { return static_cast<int>(Field(16, 4)); }
  void SetDigits(int digits) { SetField(16, 4, static_cast<uint32_t>(digits)); }
  int EvalState() const { return static_cast<int>(Field(20, 4)); }
  void SetEvalState(int state) { SetField(20, 4, static_cast<uint32_t>(state)); }
  int NumFormat() const { return static_cast<int>(Field(24, 2)); }
  void SetNumFormat(int format) { SetField(24, 2, static_cast<uint32_t>(format)); }
  int Align() const { return static_cast<int>(Field(26, 2)); }
  void SetAlign(int align) { SetField(26, 2, static_cast<uint32_t>(align)); }
  bool Bold() const { return Field(28, 1) != 0; }
  void SetBold(bool on) { SetField(28, 1, on ? 1 : 0); }
  bool IsCell() const { return Field(29, 1) != 0; }
  bool DecimalMode() const { return Field(30, 1) != 0; }
  void SetDecimalMode(bool on) { SetField(30, 1, on ? 1 : 0); }
  bool ExprInput() const { return Field(31, 1) != 0; }
  void SetExprInput(bool on) { SetField(31, 1, on ? 1 : 0); }
  // digits and numFormat, or set-up flags 1 and 0 while numFormat follows the set-up.
  int EffectiveDigits() const;
  int EffectiveNumFormat() const;
  // Every field but useCount and isCell.
  void CopyFormat(const SprdCellFormat& other);
  // Font 28 when bold, else 27.
  const UiFont* CellFont() const;
  int CellFontId() const { return Bold() ? kSprdFontBold : kSprdFontNormal; }

  // The 12 format bits of the stored forms: digits, numFormat, align, bold, decimalMode,
  // exprInput, errorEntry.
  uint32_t FormatBits() const;
  void SetFormatBits(uint32_t bits);

  uint32_t attr;

 protected:
  uint32_t Field(int shift, int width) const { return (attr >> shift) & ((1u << width) - 1); }
  void SetField(int shift, int width, uint32_t value) {
    const uint32_t mask = ((1u << width) - 1) << shift;
    attr = (attr & ~mask) | ((value << shift) & mask);
  }
};

// A cell: its format word and its entry (the compiled typed content), value and text.
class SprdCell : public SprdCellFormat {
 public:
  SprdCell() { attr = kNewCell; }
  SprdCellFormat* Clone() const override;
  // A 2-byte bit group of the format bits, a kind byte, then the text or the entry.
  void Save(DataStream& stream) const override;
  // The converse; a kind above 3 sets stream error 458 and leaves the cell empty. A loaded
  // cell is dirty; values and display texts are not stored.
  void Load(DataStream& stream) override;

  int Kind() const;
  const CasHeapTree* Entry() const { return entry_.Get(); }
  const CasHeapTree* Value() const { return value_.Get(); }
  const char* Text() const { return text_.Text(); }

  // Content; each of these leaves the cell dirty.
  void Clear(bool clearErrorEntry = false);
  void SetText(const char* text);
  // Take the tree; its root flags are computed, the formula bit set or cleared.
  void SetFormulaTree(CasHeapTree* tree);
  void SetExpressionTree(CasHeapTree* tree);
  // Typed text to content; 0 or a code, and in *stop (when given) the byte offset where
  // compilation stopped.
  int SetFromText(const char* text, int* stop = nullptr);
  // Keeps text as an error entry of code; a code other than 0 makes the value that error
  // and the display text "#REF" until a recalculation rebuilds it.
  void SetErrorText(int code, const char* text);
  // A string leaf becomes an error entry of code 0 holding its text, any other tree the
  // entry as it is. Takes the tree.
  void SetConstant(CasHeapTree* tree);
  // A value tree as content: numeric a constant entry, a string the text, anything else a
  // formula. The tree stays the caller's.
  void SetFromTree(const CasHeapTree* tree);

  // The result of an evaluation (taken): errors and null as they are (a break leaving the
  // cell dirty); anything else finished by the engine in the cell's Standard or Decimal
  // mode with the cell functions' hook in place. The display text follows.
  void SetValue(CasHeapTree* tree);

  // The entry for evaluation (a heap copy the caller frees): an error entry gives its
  // error, or with code 0 a string leaf of its text.
  CasHeapTree* EntryTree() const;
  // The text offered for editing.
  void EditText(MbString* out) const;
  // The text shown for the value ("#ERR", "#REF", a string's text, the printed value).
  void BuildDisplayText(MbString* out) const;
  void UpdateDisplayText();
  bool HasContent() const;
  bool IsNumeric() const;
  bool HasValidValue() const;
  void DisplayText(MbString* out) const;
  void ValueText(MbString* out) const;
  bool HasNumberValue() const;
  DecimalNumber ValueAsNumber() const;
  // Compiles a non-formula cell's text again, so that its kind follows exprInput.
  void Reenter();
  // Pixel widths in CellFont.
  int TextWidth() const;
  int MinWidth() const;

  // The code an error entry carries and where its typed text starts (0 and the whole
  // string for a string without the four code bytes); false when the entry is no string.
  bool DecodeErrorEntry(int* code, const char** text) const;

 private:
  SprdTreeHolder entry_;
  SprdTreeHolder value_;
  SprdTextHolder text_;
};

// The counted holder of a shared cell or format: copies share, a change goes through
// MakeUnique first.
class SprdCellHandle {
 public:
  SprdCellHandle() = default;
  // Holds object (null holds nothing).
  explicit SprdCellHandle(SprdCellFormat* object) { Assign(object); }
  SprdCellHandle(const SprdCellHandle& other) { Assign(other.object_); }
  SprdCellHandle& operator=(const SprdCellHandle& other) {
    if (this != &other) Assign(other.object_);
    return *this;
  }
  ~SprdCellHandle() { Release(); }

  // Holds object, counted; releases what was held. An object whose count cannot grow
  // (127 holders) is not shared further: this holder takes a copy of it.
  void Assign(SprdCellFormat* object);
  // Gives up the object: deleted when this was its last holder.
  void Release();
  SprdCellFormat* Get() const { return object_; }
  SprdCell* AsCell() const;
  // Shared with another holder: this holder takes its own copy.
  void MakeUnique();

 private:
  SprdCellFormat* object_ = nullptr;
};
