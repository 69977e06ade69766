// The pages of the statistics calculation wizard before its results: the page base, the type
// page (kind of calculation, command, input mode), the input page that writes the command as
// text and runs it through the engine (once per row of a spreadsheet range), and the input
// pages of ChiTest and of the one- and two-way analyses of variance.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "apps/stat/app/stat_calc_params.h"
#include "ui/ui_window.h"

class StatSheetHost;
class StatWizardRow;
struct StatCommandEntry;
struct StatArgDescriptor;

// Label-table entries of the input modes.
inline constexpr int kStatInputList = 44;
inline constexpr int kStatInputVariable = 45;
// Command indexes the wizard treats apart.
inline constexpr int kStatCmdLinRegTTest = 6;
inline constexpr int kStatCmdChiTest = 7;
inline constexpr int kStatCmdOneWayAnova = 9;
inline constexpr int kStatCmdTwoWayAnova = 10;
inline constexpr int kStatCmdInvNormCD = 19;
inline constexpr int kStatCmdChiGofTest = 56;
// The message a page sends its window when its help text may have changed.
inline constexpr uint16_t kStatPageHelpChanged = 14;

const StatCommandEntry* StatWizCommand(int command);
// A descriptor's label: its name, or its label message's text.
const char* StatWizArgLabel(const StatArgDescriptor& d);
// "cells" and n with at least two digits.
std::string StatCellsName(unsigned n);

// Whether a typed argument holds exactly one expression: no comma or statement separator outside
// brackets and quotes, no store arrow outside quotes, brackets and quotes balanced.
bool StatWizSingleArgument(const std::string& text);

class StatWizardPage : public UiWindow {
 public:
  explicit StatWizardPage(const UiRect& rect);
  ~StatWizardPage() override;
  void Resize(const UiRect& rect) override;

  virtual std::string HelpText() const { return ""; }
  // The help cut to 22 bytes, at its first carriage return, and the ellipsis.
  virtual void ShortHelp(std::string* out) const { out->clear(); }
  virtual void FocusFirst() {}
  virtual void LayoutRows() {}

 protected:
  // Message 14 to the window that shows the page.
  void NotifyHelpChanged();
  // Signals a row's control forwards from a group.
  int rowPosition_ = 0;
};

class StatWizardTypePage : public StatWizardPage {
 public:
  static constexpr uint16_t kTypeRowId = 547;
  static constexpr uint16_t kCommandRowId = 542;

  StatWizardTypePage(const UiRect& rect, int startType, bool sheetMode);
  ~StatWizardTypePage() override;
  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  void LayoutRows() override;
  std::string HelpText() const override;
  void ShortHelp(std::string* out) const override;
  void FocusFirst() override;

  int Command() const { return command_; }
  int InputMode() const { return inputMode_; }
  StatWizardRow* TypeRow() const { return typeRow_; }
  StatWizardRow* CommandRow() const { return commandRow_; }
  StatWizardRow* ModeRow() const { return modeRow_; }
  // The command list of a type (entry 48 to 51): label-table entries.
  static std::vector<int> CommandsOfType(int typeEntry);
  // Chooses a type (0 to 3) as the Type row does.
  void ChooseType(int type);

 private:
  void FillCommands(int typeEntry);
  void UpdateModeRow();

  StatWizardRow* typeRow_ = nullptr;
  StatWizardRow* commandRow_ = nullptr;
  StatWizardRow* modeRow_ = nullptr;
  int command_ = -1;
  int inputMode_ = kStatInputList;
  bool sheetMode_ = false;
};

class StatWizardInputPage : public StatWizardPage {
 public:
  static constexpr int kMaxRows = 20;

  StatWizardInputPage(const UiRect& rect, int command, int inputMode, bool sheetMode);
  ~StatWizardInputPage() override;
  int16_t Message(UiMessage& message) override;

  std::string HelpText() const override;
  void FocusFirst() override;
  void LayoutRows() override;
  // Runs the calculation; records receives one record per calculation. 0 or an error code.
  virtual int Calculate(std::vector<StatCalcParams>* records);
  virtual int HasSecondStage() const { return 0; }
  virtual void NextStage() {}
  virtual void PreviousStage() {}
  virtual void FillFromSelection();

  std::string ArgValueText(const char* name, int calculation) const;
  std::string RowText(const char* name) const;
  bool ListRowSource(int labelMessage, std::string* folder, std::string* name) const;
  int ChoiceIndex() const { return choiceIndex_; }
  std::string CommandText(int i) const;
  std::string FunctionText(int i) const;
  int Pooled() const;
  bool ListSource(int index, std::string* folder, std::string* name) const;

  int Command() const { return command_; }
  int InputMode() const { return inputMode_; }
  int CalculationCount() const { return calculations_; }
  StatWizardRow* Row(int k) const { return k >= 0 && k < kMaxRows ? rows_[k] : nullptr; }
  int FocusedRow() const { return focusedRow_; }
  bool SheetMode() const { return sheetMode_; }

  // The argument text of calculation c in the command form (0) or the function form (1); a
  // typed argument that is no single expression sets *bad.
  std::string ArgumentText(int c, int form, bool* bad);
  // The spreadsheet preparation: 0, 8 or 9.
  int PrepareSheet(StatSheetHost* sheet);

 protected:
  // Whether descriptor k has a row in the current mode.
  bool Shown(int k) const;
  // Moves the focus to row k and scrolls it into view.
  void FocusRow(int k);
  int NextShownRow(int k, int step) const;
  // Evaluates a command text and loads the record: the code.
  static int RunText(const std::string& text, StatCalcParams* record);
  // Places two empty controls that give the page its scroll extent.
  void AddExtent(int bottom);
  // The row whose control has the focus, or -1.
  int RowOfFocus() const;

  const StatCommandEntry* entry_ = nullptr;
  int command_;
  int inputMode_;
  StatWizardRow* rows_[kMaxRows] = {};
  uint8_t oneValue_[kMaxRows] = {};
  int rowCount_ = 0;
  std::vector<std::string> commandTexts_;
  std::vector<std::string> functionTexts_;
  int focusedRow_ = 0;
  int choiceIndex_ = 3;
  int navigable_ = 1;
  StatWizardRow* anovaRows_[6] = {};
  bool sheetMode_;
  int calculations_ = 0;
  int cellsIndex_[kMaxRows];
  int listHeight_ = 0;
  // The spreadsheet's values per row that has a copied list (element c of "cells%02u").
  std::vector<std::vector<std::string>> cellValues_;
};

class StatWizardChiTestPage : public StatWizardInputPage {
 public:
  StatWizardChiTestPage(const UiRect& rect, bool sheetMode);
  int Calculate(std::vector<StatCalcParams>* records) override;
  void FillFromSelection() override;
};

class StatWizardOneWayAnovaPage : public StatWizardInputPage {
 public:
  StatWizardOneWayAnovaPage(const UiRect& rect, bool sheetMode);
  int Calculate(std::vector<StatCalcParams>* records) override;
};

class StatWizardTwoWayAnovaPage : public StatWizardInputPage {
 public:
  StatWizardTwoWayAnovaPage(const UiRect& rect, bool sheetMode);
  ~StatWizardTwoWayAnovaPage() override;
  int16_t Message(UiMessage& message) override;
  std::string HelpText() const override;
  int Calculate(std::vector<StatCalcParams>* records) override;
  int HasSecondStage() const override { return 1; }
  void NextStage() override;
  void PreviousStage() override;
  void FillFromSelection() override;

  int Stage() const { return stage_; }
  int Levels() const { return a_; }
  int Columns() const { return b_; }

 private:
  void BuildSizeStage();
  void BuildDataStage();
  void ClearChildren();
  void DropCellRows();

  int stage_ = 0;
  int a_ = 2;
  int b_ = 2;
};

// The open spreadsheet window's host for the wizard, or null.
StatSheetHost* StatWizSheet();
// Writes one list of numbers into "library" (name), replacing it; the store's code.
int StatWizWriteList(const char* folder, const char* name, const std::vector<DecimalNumber>& values);
