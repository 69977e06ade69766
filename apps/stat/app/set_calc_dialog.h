// The Set Calculation dialog: the lists and options of a calculation of kinds 1 to 14 (x, y and
// frequency lists; for the regressions the graph function that receives the formula and the list
// that receives the residuals), its run on StatCalc and the modal result page.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "ui/dialog.h"

class StatCalc;
class StatListSelector;
class UiDropDownList;

// The caller's record: the kind, and the byte the dialog sets to whether "1" was the frequency.
struct SetCalcParams {
  int16_t kind = 1;
  uint8_t freqIsOne = 1;
};

class SetCalcDialog : public Dialog {
 public:
  static constexpr uint16_t kXListId = 100;
  static constexpr uint16_t kYListId = 101;
  static constexpr uint16_t kFreqId = 102;
  static constexpr uint16_t kFormulaId = 103;
  static constexpr uint16_t kResidualId = 104;
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kCancelId = 1003;
  static constexpr int kRowHeight = 15;
  static constexpr int kGraphFunctions = 20;

  explicit SetCalcDialog(SetCalcParams* params);
  ~SetCalcDialog() override;

  // Runs the calculation with the chosen lists; the code (0 on success).
  int Run();
  // Rebuilds the Copy Residual selector without the lists chosen as x, y or frequency list and
  // without "system\residual".
  void RefreshResidualSelector();
  int16_t Message(UiMessage& message) override;

  StatListSelector* XSelector() const { return x_; }
  StatListSelector* YSelector() const { return y_; }
  StatListSelector* FreqSelector() const { return freq_; }
  UiDropDownList* FormulaSelector() const { return formula_; }
  StatListSelector* ResidualSelector() const { return residual_; }
  int ResultCode() const { return resultCode_; }
  const StatCalc* Calc() const { return calc_; }
  const uint16_t* ResidualExclusions() const { return residualExclusions_; }

 private:
  void AddRow(int row, int message, UiObject* control);
  StatListSelector* MakeResidualSelector();
  void SelectedList(StatListSelector* selector, char* folder, char* name) const;

  SetCalcParams* params_;
  StatCalc* calc_ = nullptr;
  int resultCode_ = 18;
  int residualIndex_ = 0;
  uint16_t residualExclusions_[8] = {};
  StatListSelector* x_ = nullptr;
  StatListSelector* y_ = nullptr;
  StatListSelector* freq_ = nullptr;
  UiDropDownList* formula_ = nullptr;
  StatListSelector* residual_ = nullptr;
  int residualTop_ = 0;
  DecimalNumber oneVar_[14] = {};
  DecimalNumber twoVar_[16] = {};
  DecimalNumber regression_[14] = {};
};

// Runs the dialog of a kind modally (the graph window's statistics mode): its closing button.
int StatRunCalcDialog(int kind);
