// Two small dialogs of the graph window's menus: "Draw Shade", which asks for the region
// between two functions over an x range and its fill pattern, and the dynamic graph's step.
#pragma once

#include <cstdint>
#include <string>

#include "numtext/decimal.h"
#include "ui/dialog.h"

class UiDropDownList;
class UiStringField;
struct UiBitmap;

class DrawShadeDialog : public Dialog {
 public:
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kLowerId = 800;
  static constexpr uint16_t kUpperId = 801;
  static constexpr uint16_t kXMinId = 802;
  static constexpr uint16_t kXMaxId = 803;
  static constexpr uint16_t kPatternListId = 506;
  static constexpr uint16_t kFirstPatternId = 500;
  static constexpr int kPatterns = 6;

  DrawShadeDialog(const char* lower, const char* upper, const char* xMin, const char* xMax);
  int16_t Message(UiMessage& message) override;

  // The region "{lower,upper}|xmin<x<xmax" as far as the fields are filled (an empty x min
  // ends it before the range, an empty x max after "<x"; nothing filled gives the empty
  // text), and what each field held. Outputs may be null.
  std::string GetShade(int* pattern, std::string* lower, std::string* upper, std::string* xMin,
                       std::string* xMax) const;
  UiStringField* Field(int k) const { return fields_[k]; }
  UiDropDownList* PatternList() const { return patterns_; }
  int Pattern() const { return pattern_; }

  // The fill pattern k (0 to 5): 31 x 9 pixels.
  static const UiBitmap* PatternBitmap(int k);

 private:
  UiStringField* fields_[4] = {};
  UiDropDownList* patterns_ = nullptr;
  int pattern_ = 0;
};

// The dynamic graph's step, the system number 0xE4 0x28: OK writes the size of the typed
// step (a negative one counts by its size).
class DynamicGraphStepDialog : public Dialog {
 public:
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kStepId = 3000;

  DynamicGraphStepDialog();
  int16_t Message(UiMessage& message) override;
  UiStringField* Field() const { return field_; }
  const DecimalNumber& Step() const { return step_; }

 private:
  // Reads the field into the step: false after the error box, with the focus in the field.
  bool ReadStep();

  DecimalNumber step_{};
  UiStringField* field_ = nullptr;
};
