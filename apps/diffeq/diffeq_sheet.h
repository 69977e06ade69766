// The sheet of the differential-equation editor and the Function dialog: a
// scrolling pane of numbered rows, each row a column of labelled cells whose
// expressions are edited in two-dimensional form. The cells commit and
// validate their texts through the engine and report to the window that
// owns the page model; the pane and its rows move the focus by keys.
#pragma once

#include <cstdint>

#include "ui/app_view.h"
#include "ui/field_panel.h"
#include "ui/mb_string.h"
#include "ui/ptr_array.h"
#include "ui/ui_window.h"

class MathEditControl;
class MathEditWindow;
class UiCheckBox;
class UiTextButton;

// The messages of the sheet.
namespace diffeq_sheet {
constexpr uint16_t kResized = 3848;
constexpr uint16_t kChanged = 3849;
constexpr uint16_t kCommitNow = 36152;
constexpr uint16_t kBoxSet = 36153;
constexpr uint16_t kBoxCleared = 36154;
constexpr uint16_t kSetCheck = 36155;
constexpr uint16_t kClearCheck = 36156;
constexpr uint16_t kRowFocused = 36193;
constexpr uint16_t kEnter = 36200;
constexpr uint16_t kCommitted = 36216;
constexpr uint16_t kCommittedEmpty = 36344;
constexpr uint16_t kCommittedUnchanged = 36424;
constexpr uint16_t kRowChecked = 36443;
constexpr uint16_t kRowUnchecked = 36444;
constexpr uint16_t kValidate = 53;
constexpr uint16_t kScrollToRect = 59;
constexpr uint16_t kKey = 31;
constexpr uint16_t kFocusLeaves = 49;
constexpr uint16_t kParentResized = 23;
constexpr uint16_t kKeyNext = 9;
constexpr uint16_t kKeyUp = 606;
constexpr uint16_t kKeyDown = 607;
}  // namespace diffeq_sheet

// One labelled cell: the label button and the edit window holding the
// cell's expression (a type-82 line, as the math edit containers are).
class DiffEqSheetCell : public UiWindow {
 public:
  static constexpr uint8_t kType = 82;
  static constexpr uint16_t kLabelId = 2252;
  static constexpr uint16_t kEditId = 2254;
  // Changed since the last commit. Not named kChanged: inside the cell a member of that name
  // hid the field's notice diffeq_sheet::kChanged, and the cell never heard its field.
  static constexpr uint8_t kEdited = 0x02;
  static constexpr uint8_t kNoNumber = 0x04;
  static constexpr uint8_t kNumeric = 0x08;

  DiffEqSheetCell(const UiRect& rect, int32_t row, const char* label, const char* text);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  MathEditControl* EditField() const;
  MathEditWindow* EditWindow() const { return edit_; }
  UiTextButton* LabelButton() const { return labelButton_; }
  // The height of the label's text, whatever its control's rect has become.
  int LabelTextHeight() const;

  // The expression as linear command text.
  MbString Text() const;
  void SetSuffix(const char* text);
  // Label, the row number unless kNoNumber, the suffix, then "=" or ":".
  MbString LabelText() const;
  void RefreshLabel();
  // entered: Enter or an explicit request (1), the focus leaving (0).
  bool Commit(bool entered);
  bool Validate();
  void Layout();
  void Remeasure();
  // The row number, kept in the id field.
  int32_t RowNumber() const { return id; }
  // Empties the edit field (the changed flag cleared).
  void Clear();

  uint8_t flags = 0;
  MbString label;
  MbString suffix;

 private:
  void SendUp(uint16_t type, uint16_t data);
  void SendToRow(uint16_t type);

  UiTextButton* labelButton_ = nullptr;
  MathEditWindow* edit_ = nullptr;
};

// One numbered row: the check box, an optional title and the cells.
class DiffEqSheetRow : public UiWindow {
 public:
  static constexpr uint8_t kType = 87;
  static constexpr uint16_t kCheckId = 2251;

  // kind is not kept.
  DiffEqSheetRow(const UiRect& parent, const char* text, int32_t row, int32_t kind);
  ~DiffEqSheetRow() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  void Resize(const UiRect& rect) override;
  virtual bool AcceptsFocus() const { return true; }
  virtual DiffEqSheetCell* FirstCell() const;
  // The first cell's field: the row's first key goes there, not to the cell added last.
  UiObject* FocusTarget() override;

  DiffEqSheetCell* AddCell(int32_t index, const char* label, const char* suffix, const char* text, bool noNumber,
                           bool numeric);
  void SetCell(int32_t index, DiffEqSheetCell* cell);
  void SetCheck(bool on);
  bool Checked() const;
  void RemoveCheckBox();
  void SetNumber(int32_t n);
  int32_t Number() const { return id; }
  // The number the page model knows the row by (0 for row 0).
  int32_t ModelNumber() const { return zeroRow_ ? 0 : id; }
  DiffEqSheetCell* Cell(int32_t i) const;
  int32_t CellCount() const { return cells_.Count(); }
  int32_t IndexOfCell(const DiffEqSheetCell* cell) const;
  UiRect CellRect(int32_t i) const;
  void ClearCells();
  bool ValidateCells();
  void RefreshLabels();
  void Layout();
  int32_t Bounds() const;
  void Remeasure();
  UiCheckBox* CheckBox() const { return checkBox_; }

  MbString title;
  uint8_t numberFlag = 0;

 private:
  int32_t TitleHeight() const;
  void SendUp(uint16_t type, uint16_t data);

  PtrArray cells_;
  UiCheckBox* checkBox_ = nullptr;
  uint8_t zeroRow_ = 0;
};

// The scrolling pane of rows (the toolkit's application view window, whose
// handler scrolls a rectangle into view and runs the common commands).
class DiffEqSheetPane : public AppViewWindow {
 public:
  DiffEqSheetPane(const UiRect& rect, uint16_t style);

  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;

  // The rows from top to bottom.
  int32_t Rows(DiffEqSheetRow** out, int32_t capacity) const;
  // Moves the rows that start below top by dy, clipped and given their screen areas anew.
  void ShiftRowsBelow(int32_t top, int32_t dy);
  void KeepFocusVisible();
  void UpdateScrollBars();
};

// The Function dialog's pane, with a validation chain of its own.
class DiffEqFunctionPane : public DiffEqSheetPane {
 public:
  DiffEqFunctionPane(const UiRect& rect, uint16_t style);
  FieldValidator& Validator() { return validator_; }

 private:
  FieldValidator validator_;
};

// Lets the messages pending in the queue run (the sheet's and the editor's "let pending
// messages run").
void DiffEqLetPendingRun();

bool MathEditIsEmpty(const MathEditControl* control);
void MathEditScrollHome(MathEditWindow* window);

// Keyboard navigation of the sheet.
bool SheetHandleKey(UiObject* object, UiMessage& message);
UiObject* SheetNextFocus(UiObject* object, int key);
UiObject* SheetFocusInto(UiObject* object, int key);
UiObject* SheetFocusAbove(UiObject* object, UiObject* from);
UiObject* SheetFocusBelow(UiObject* object, UiObject* from);
void SheetFocus(UiObject* object);
void SheetEnsureVisible(UiObject* object);
