// NumberReadout: the labelled value field of the graph window's read-outs: a text item that
// shows a label followed by a number. The value entry dialogs complete this class; the graph
// window needs only what is here.
#pragma once

#include <cstdint>
#include <string>

#include "numtext/decimal.h"
#include "ui/ui_controls.h"

class NumberReadout : public UiTextButton {
 public:
  // At rect with text (copied when style has 0x2000), not focusable; no label, no number.
  NumberReadout(const UiRect& rect, const char* text, uint16_t id, uint16_t style);

  // A plain text: no label, no number.
  uint16_t SetText(const char* text) override;
  void SetLabel(const char* text);
  // The value with digits significant digits (0: 9).
  void SetNumber(const DecimalNumber& value, int digits);
  void SetLabelAndNumber(const char* label, const DecimalNumber& value, int digits);
  // The plain text without a label; else the label and the number's text ("Error" for a value
  // whose text does not fit).
  std::string GetText() const;
  bool HasNumber() const { return hasNumber_; }
  const DecimalNumber& Number() const { return number_; }

 private:
  void Compose();

  DecimalNumber number_{};
  bool hasNumber_ = false;
  int digits_ = 0;
  std::string label_;
  std::string plain_;
  std::string shown_;
};
