// The dialogs that prepare what the graph window draws beyond the stored functions: the
// dynamic graph's two coefficients with their ranges, and the built-in function templates
// made concrete from their coefficients.
#pragma once

#include <cstdint>
#include <string>

#include "numtext/decimal.h"
#include "ui/dialog.h"

class MbString;
class SelectAllField;
class UiRadioButton;

// The coefficient names of the dynamic graph, "Modify" in "system" (k 0 or 1): at most 8
// bytes, whatever the element holds; "" when it is missing.
std::string ModifyListName(int k);

class DynamicGraphSetupDialog : public Dialog {
 public:
  static constexpr uint16_t kOkId = 1020;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kAutoId = 2500;
  static constexpr uint16_t kManualId = 2501;
  // The rows of coefficient k: its name, then start, end and step.
  static constexpr uint16_t FieldId(int k, int row) { return static_cast<uint16_t>(3010 + 10 * k + row); }

  DynamicGraphSetupDialog();
  int16_t Message(UiMessage& message) override;
  SelectAllField* Field(int k, int row) const { return fields_[k][row]; }
  UiRadioButton* AutoButton() const { return auto_; }

 private:
  // Validates one field (and keeps a number's value): false after its box.
  bool CheckField(int k, int row);
  bool Accept();

  SelectAllField* fields_[2][4] = {};
  DecimalNumber numbers_[2][3] = {};
  UiRadioButton* auto_ = nullptr;
};

class BuiltInFunctionDialog : public Dialog {
 public:
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr int kTemplates = 11;

  // index: 0 to 10 (menu commands 3143 to 3153); OK leaves the concrete function, "y=" and
  // the engine's text, in result.
  BuiltInFunctionDialog(int index, MbString* result);
  int16_t Message(UiMessage& message) override;
  SelectAllField* Field(int row) const { return row < rows_ ? fields_[row] : nullptr; }
  int Rows() const { return rows_; }
  // The template text (handheld characters) of index, null outside 0 to 10.
  static const char* Template(int index);

 private:
  bool Accept();

  int index_;
  int rows_;
  MbString* result_;
  SelectAllField* fields_[4] = {};
  DecimalNumber values_[4] = {};
};
