// BaseConverterDialog ("Hex san"): a small hidden tool of the list editor that evaluates an
// expression and shows its integer part in decimal and in hexadecimal (two's complement for
// negative numbers), with a chosen number of digits and optional grouping.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "ui/dialog.h"

class StatEntryField;
class UiRadioButton;
class UiTextButton;

class BaseConverterDialog : public Dialog {
 public:
  static constexpr uint16_t kFieldId = 100;
  static constexpr uint16_t kDecId = 110;
  static constexpr uint16_t kHexId = 111;
  static constexpr uint16_t kIndicatorId = 120;
  static constexpr uint32_t kNoGrouping = 200;
  static constexpr uint32_t kAutoDigits = 300;

  BaseConverterDialog();
  ~BaseConverterDialog() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;

  // Converts the input field's expression: true when it was converted.
  bool Convert();
  // The hexadecimal digits of an integral number into the output; true.
  bool ToHex(const DecimalNumber& number);
  // The digits by the digits and grouping settings into the hexadecimal output.
  void FormatHex();
  void SetIndicator(const char* text);

  StatEntryField* Input() const { return input_; }
  StatEntryField* DecimalOutput() const { return decimal_; }
  StatEntryField* HexOutput() const { return hex_; }
  UiTextButton* Indicator() const { return indicator_; }
  void SetGrouping(uint32_t value) { grouping_ = value; }
  void SetDigits(uint32_t value) { digits_ = value; }
  // Whether the soft keyboard was shown when the dialog opened (put back after its run).
  int KeyboardWasShown() const { return keyboardWasShown_; }

 private:
  StatEntryField* input_ = nullptr;
  StatEntryField* decimal_ = nullptr;
  StatEntryField* hex_ = nullptr;
  UiRadioButton* hexOption_ = nullptr;
  UiRadioButton* decOption_ = nullptr;
  UiTextButton* indicator_ = nullptr;
  std::string decimalText_;
  bool hasDigits_ = false;
  int keyboardWasShown_ = 0;
  uint32_t grouping_ = kNoGrouping;
  uint32_t digits_ = kAutoDigits;
  std::string hexDigits_;
  bool negative_ = false;
  std::string output_;
};

// Runs the converter modally (the formula row's access code); the soft keyboard is shown while
// it runs and put back as it was afterwards.
void RunBaseConverter();
