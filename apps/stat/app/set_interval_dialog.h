// The Set Interval dialog: the start of the first histogram bin and the bin width (the result
// variables HStart and HStep of "system"), shown, evaluated, checked and stored back.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "ui/dialog.h"

class UiStringField;

class SetIntervalDialog : public Dialog {
 public:
  static constexpr uint16_t kStartId = 100;
  static constexpr uint16_t kStepId = 101;
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr uint16_t kHStart = 0xE494;
  static constexpr uint16_t kHStep = 0xE495;

  explicit SetIntervalDialog(bool closeDestroys);

  // Checks field which (1 HStart, 2 HStep) and stores its value: 0, or the code shown in the
  // error box (the focus then goes back to the field).
  int Validate(int which);
  // The check alone: 0 and the value, or the code (nothing shown).
  int Check(int which, DecimalNumber* value) const;
  int16_t Message(UiMessage& message) override;

  UiStringField* StartField() const { return start_; }
  UiStringField* StepField() const { return step_; }

 private:
  void FocusField(UiStringField* field);
  int Refuse(int which, int code);

  UiStringField* start_ = nullptr;
  UiStringField* step_ = nullptr;
  bool firstShow_ = true;
  bool closeDestroys_ = false;
};

// The engine's text evaluation the dialog calls (CasApiEvalText's form). Only tests replace it;
// null puts the engine's back. Returns the previous one.
using SetIntervalEvaluator = int (*)(const char* tokens, ComplexDecimal* z, uint8_t** tree, int16_t* code,
                                     bool approximate);
SetIntervalEvaluator SetIntervalSetEvaluator(SetIntervalEvaluator evaluator);

// The dialog's error for an entry whose result is an error value: its own code, else this one.
inline constexpr int kSetIntervalErrorValue = 32;
