// The wizard's result pages: one row per shown output of the command, its value read from the
// calculation's record by kind, group and the command's value offset; a choice of the values
// when the calculation ran once per row of a spreadsheet range; the pages of ChiTest,
// ChiGOFTest, InvNormCD and the inverse discrete distributions. The output page pastes the
// labels and results into an open spreadsheet.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/wizard/stat_wizard_pages.h"

class StatWizardRow;
class UiCheckBox;

class StatWizardResultPage : public StatWizardPage {
 public:
  static constexpr int kMaxRows = 20;

  StatWizardResultPage(const UiRect& rect, int command, int inputMode, const std::vector<StatCalcParams>& records,
                       int calculations, int group3, const std::string& commandText, int choiceIndex,
                       StatWizardInputPage* inputPage);
  ~StatWizardResultPage() override;
  int16_t Message(UiMessage& message) override;
  std::string HelpText() const override;
  void FocusFirst() override;

  // The cell reference texts are parsed by the open spreadsheet; 0, 2 for a bad reference,
  // 8 without a spreadsheet.
  virtual int PasteLabels(const std::string& cell);
  virtual int PasteResults(const std::string& cell, int calculations);

  int Command() const { return command_; }
  int SelectedCalculation() const { return selected_; }
  // The row of descriptor k (null when none), whether it is shown, its label and value text.
  StatWizardRow* Row(int k) const { return k >= 0 && k < kMaxRows ? rows_[k] : nullptr; }
  bool RowShown(int k) const;
  std::string RowLabel(int k) const;
  std::string ValueText(int k, int calculation) const;
  // The descriptor index whose row has the label, -1 when none.
  int RowWithLabel(const char* label) const;
  // The distribution graph of the selected calculation, when the command has one.
  void OpenGraph();
  // Chooses calculation c in every row, as a choice in one row does.
  void SelectCalculation(int c);
  // The descriptor indexes in display order.
  const std::vector<int>& DisplayOrder() const { return order_; }
  int HighestRow() const { return highest_; }

 protected:
  // The value text of descriptor k in record r, the label (with the relation) into *label.
  std::string FormatOutput(int k, const StatCalcParams& r, std::string* label) const;
  // Adds the row of descriptor k with one value, or a choice of values; returns it.
  StatWizardRow* BuildRow(int k, const std::vector<std::string>& values, const std::string& label);
  // Shows or hides a row.
  void ShowRow(int k, bool on);
  // The paste texts of the rows before the highest one for calculation c, quoted.
  std::string QuotedValues(int c, int end) const;
  std::string QuotedLabels(int end) const;
  virtual void CalculationChanged() {}

  int command_;
  int inputMode_;
  int group3_;
  int selected_ = 0;
  int choiceIndex_;
  int focusedRow_ = 0;
  int highest_ = 0;
  int calculations_;
  std::string commandText_;
  std::vector<int> order_;
  std::vector<std::string> texts_[kMaxRows];
  std::string labels_[kMaxRows];
  StatWizardRow* rows_[kMaxRows] = {};
  bool shown_[kMaxRows] = {};
  StatWizardInputPage* input_;
  const StatCommandEntry* entry_;
};

class StatWizardChiTestResultPage : public StatWizardResultPage {
 public:
  using StatWizardResultPage::StatWizardResultPage;
  void Finish();
  int PasteLabels(const std::string& cell) override;
  int PasteResults(const std::string& cell, int calculations) override;
  const std::string& Observed() const { return observed_; }
  const std::string& Expected() const { return expected_; }

 private:
  std::string observed_;
  std::string expected_;
};

class StatWizardChiGofResultPage : public StatWizardResultPage {
 public:
  using StatWizardResultPage::StatWizardResultPage;
  void Finish();
  int PasteLabels(const std::string& cell) override;
  int PasteResults(const std::string& cell, int calculations) override;
  const std::string& Contrib() const { return contrib_; }

 private:
  std::string contrib_;
};

class StatWizardInvNormResultPage : public StatWizardResultPage {
 public:
  using StatWizardResultPage::StatWizardResultPage;
  std::string HelpText() const override;
};

class StatWizardInvDiscreteResultPage : public StatWizardResultPage {
 public:
  using StatWizardResultPage::StatWizardResultPage;
  // The evaluations one unit below the probability, xInv kept as it was.
  void Finish();

 protected:
  void CalculationChanged() override { Finish(); }
};

// The page of a command: ChiTest, InvNormCD, the inverse discrete distributions and ChiGOFTest
// have their own.
StatWizardResultPage* StatWizCreateResultPage(const UiRect& rect, int command, int inputMode,
                                              const std::vector<StatCalcParams>& records, int calculations,
                                              int group3, const std::string& commandText, int choiceIndex,
                                              StatWizardInputPage* inputPage);

// ---------------------------------------------------------------------------
// Output to the spreadsheet

// Puts text into the toolkit clipboard and pastes it at the cell of the open spreadsheet: 0
// done, 1 failed (a bad reference shows "Invalid Syntax").
int StatSprdPaste(const std::string& text, const std::string& cell);
// The reference of row 1 of the first empty column from *start (0 counts as 1), *start moved
// past it; "" without a spreadsheet or an empty column.
std::string StatSprdNextFreeColumn(int* start);
// The row after the last data row of a column; 0 without a spreadsheet.
int StatSprdColumnEnd(int column);
void StatSprdSetLink(int on);
// The open spreadsheet's Link flag, 2 when none is open.
int StatSprdGetLink();

// A list text pasted in chunks of at most 6000 characters, each below the previous; in raw
// mode each item is pasted as it is into a cell of its own.
class StatPasteBuffer {
 public:
  static constexpr int kChunk = 6000;
  virtual ~StatPasteBuffer() = default;
  // False (error 2 shown) for a bad cell reference.
  bool Open(const std::string& cell);
  void SetRaw();
  void Add(const std::string& item);
  // Pastes the pending list; -1 on a failure.
  int Flush();
  bool Failed() const { return failed_; }
  int Row() const { return row_; }

 private:
  int row_ = 0;
  int column_ = 0;
  int items_ = 0;
  int length_ = 0;
  int limit_ = kChunk;
  std::string pending_ = "{";
  bool raw_ = false;
  bool failed_ = false;
};

class StatWizardOutputPage : public StatWizardPage {
 public:
  StatWizardOutputPage(const UiRect& rect, StatWizardInputPage* input, StatWizardResultPage* result, int noLabels);
  ~StatWizardOutputPage() override;
  int16_t Message(UiMessage& message) override;
  // The Paste button: 0 or the error shown.
  int Paste();
  int PasteValues();
  int PasteFormulas();

  StatWizardRow* LabelsRow() const { return labelsRow_; }
  StatWizardRow* ResultsRow() const { return resultsRow_; }

 private:
  StatWizardInputPage* input_;
  StatWizardResultPage* result_;
  StatWizardRow* labelsRow_ = nullptr;
  StatWizardRow* resultsRow_ = nullptr;
  int noLabels_;
  int labelsOn_ = 1;
  int resultsOn_ = 1;
};
