// NumberReadout: the labelled value field of the graph window's read-outs and the value
// dialogs: a text item that shows a label followed by a number.
#pragma once

#include <cstdint>
#include <string>

#include "numtext/decimal.h"
#include "ui/ui_controls.h"

class NumberReadout : public UiTextButton {
 public:
  // At rect with text (copied when style has 0x2000), not focusable, taking no pen (a press
  // on it reaches what lies under it); no label, no number.
  // With no frame style the field has no background: its letters stand on their own paper
  // and the canvas under it (the curve, the axis) shows around them.
  NumberReadout(const UiRect& rect, const char* text, uint16_t id, uint16_t style);

  // A plain text: no label, no number.
  uint16_t SetText(const char* text) override;
  void SetLabel(const char* text);
  // The value with digits significant digits (0: by the label's room: 9 digits behind a
  // label narrower than 19 pixels, 6 behind one up to 36, else 4).
  void SetNumber(const DecimalNumber& value, int digits);
  void SetLabelAndNumber(const char* label, const DecimalNumber& value, int digits);
  // The plain text without a label; else the label and the number's text (a value that is
  // not finite as its full text, "Error" when that has 39 characters or more), with fewer
  // digits where the field is too narrow for them.
  std::string GetText() const;
  bool HasNumber() const { return hasNumber_; }

  // A read-out's place over a canvas from left to right whose lowest row ends at bottom: row
  // 0 the lowest, each row as tall as the read-outs' font so that no letter loses its
  // descender; part 0 the left half, 1 the right half (7 pixels right of the middle), 2 the
  // whole row.
  static UiRect RowRect(int left, int right, int bottom, int row, int part);
  const DecimalNumber& Number() const { return number_; }

 private:
  void Compose();
  // The text shown; when it changes the parent is painted again under the field.
  uint16_t Show(const std::string& text);
  int ShownDigits() const;

  DecimalNumber number_{};
  bool hasNumber_ = false;
  int digits_ = 0;
  std::string label_;
  std::string plain_;
  std::string shown_;
};
