// The statistics calculation wizard (window 242): type page, input page, result page and
// output page in turn, with Back, Next, Output>>, Paste, Close, the help panel and the tool
// bar; and the statistics calculation view (window 241), which shows one calculation's results
// through the embedded result page and pastes them into an open spreadsheet.
#pragma once

#include <cstdint>
#include <string>

#include "apps/stat/app/stat_calc_params.h"
#include "apps/stat/app/stat_result_page.h"
#include "ui/app_window.h"

class StatWizardInputPage;
class StatWizardOutputPage;
class StatWizardPage;
class StatWizardResultPage;
class StatWizardRow;
class StatWizardTypePage;
class UiCheckBox;
class UiTextView;

class StatWizardWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 242;
  static constexpr uint16_t kCloseId = 501;
  static constexpr uint16_t kNextId = 502;
  static constexpr uint16_t kBackId = 503;
  static constexpr uint16_t kHelpId = 546;
  static constexpr uint16_t kOutputId = 2001;
  static constexpr uint16_t kPasteId = 2002;
  // The tool bar's two commands, drawn by the one table of pictures (ui/tool_icons): Draw,
  // the graph editors' command that draws the graphs, and 228, the spreadsheet's window number
  // (the spreadsheet's own commands have numbers of their own, its Cell Viewer among them).
  static constexpr uint16_t kGraphIconId = 3097;
  static constexpr uint16_t kSheetIconId = 228;
  static constexpr uint16_t kHelpTextId = 547 + 100;

  StatWizardWindow(const UiRect& rect, AppFrame* frame, int startType);
  ~StatWizardWindow() override;
  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  ToolBar* CreateToolBar() override;

  void Layout();
  void ShowHelp(bool first);
  void HideHelp();
  void SetToolBar(bool graph, bool sheet);
  void GoInput();
  void Calculate();
  void Back();
  void GoOutput();

  int State() const { return state_; }
  bool HelpShown() const { return helpShown_ != 0; }
  bool SheetMode() const { return sheetMode_; }
  int Command() const { return command_; }
  StatWizardTypePage* TypePage() const { return typePage_; }
  StatWizardInputPage* InputPage() const { return inputPage_; }
  StatWizardResultPage* ResultPage() const { return resultPage_; }
  StatWizardOutputPage* OutputPage() const { return outputPage_; }
  StatWizardPage* CurrentPage() const { return current_; }
  UiTextView* HelpTextControl() const { return helpText_; }
  bool HasButton(uint16_t id) const;
  bool HasToolIcon(uint16_t id) const;

 private:
  void ShowPage(StatWizardPage* page);
  void AddButton(UiObject* button);
  void RemoveButton(UiObject* button);
  void RenewHelp();
  void SheetIcon();
  void SetCellEntry(bool on);

  int state_ = 1;
  int helpShown_ = 0;
  StatWizardTypePage* typePage_ = nullptr;
  StatWizardInputPage* inputPage_ = nullptr;
  StatWizardResultPage* resultPage_ = nullptr;
  StatWizardOutputPage* outputPage_ = nullptr;
  StatWizardPage* current_ = nullptr;
  int command_ = -1;
  int inputMode_ = 44;
  UiRect pageRect_;
  UiObject* back_ = nullptr;
  UiObject* next_ = nullptr;
  UiObject* output_ = nullptr;
  UiObject* paste_ = nullptr;
  UiObject* close_ = nullptr;
  UiCheckBox* help_ = nullptr;
  int band_ = 25;
  UiTextView* helpText_ = nullptr;
  std::string sheetFolder_;
  std::string sheetName_;
  bool sheetMode_ = false;
  bool toolGraph_ = false;
  bool toolSheet_ = false;
};

// Places a control in a rectangle: code bits 0-1 horizontally (1 left + dx, 3 right - width -
// dx, else centred), bits 2-3 vertically alike with dy.
void StatUiAlign(UiObject* control, const UiRect& rect, int code, int dx, int dy);
// Whether a command's result offers the graph icon, and whether it has no Labels row.
bool StatWizHasGraph(int command);
int StatWizNoLabels(int command);
// The open spreadsheet window: the other pane's, the active one, then (when asked) the upper
// pane's window of number 228.
AppWindow* StatFindSprdWindow(bool includeUpper);
bool StatSprdPresent();

class StatCalcView : public AppWindow, public StatResultHost {
 public:
  static constexpr uint8_t kNumber = 241;
  static constexpr uint16_t kPasteId = 501;
  static constexpr uint16_t kOutputId = 502;
  static constexpr uint16_t kCloseId = 503;
  static constexpr uint16_t kLabelsId = 504;
  static constexpr uint16_t kResultsId = 505;
  static constexpr uint16_t kResidualsId = 506;
  static constexpr uint16_t kBackId = 507;
  static constexpr uint16_t kLinkId = 508;
  static constexpr uint16_t kFormId = 509;
  static constexpr uint16_t kToolIconId = 2255;

  StatCalcView(const UiRect& rect, AppFrame* frame, int outputMode);
  ~StatCalcView() override;
  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  ToolBar* CreateToolBar() override;

  // Shows a loaded calculation.
  void SetCalcKind(const StatCalcParams& params, int argument);
  void ResultFrame(int x, int y, const char* title, const char* subtitle) override;
  void ResultLine(const char* label, const char* text, bool first, int relation) override;
  void SetLinkShown(int on);
  // 0 or the error shown.
  int Paste();

  int OutputMode() const { return outputMode_; }
  int Kind() const { return kind_; }
  UiWindow* ResultsPage() const { return resultsPage_; }
  UiWindow* OutputPage() const { return outputPage_; }
  const std::string& ValuesText() const { return values_; }
  const std::string& LabelsText() const { return labels_; }
  bool Shows(uint16_t id) const;
  StatWizardRow* Row(int n) const { return n == 0 ? labelsRow_ : n == 1 ? resultsRow_ : residualsRow_; }

 private:
  void Rebuild(const StatCalcParams& params);
  void AddTextLine(const char* text);
  // The results page with the band of buttons below it, or the output page.
  void ShowResultsPage(bool results);

  UiWindow* resultsPage_ = nullptr;
  UiWindow* outputPage_ = nullptr;
  StatResultPage* page_ = nullptr;
  int line_ = 0;
  StatWizardRow* labelsRow_ = nullptr;
  StatWizardRow* resultsRow_ = nullptr;
  StatWizardRow* residualsRow_ = nullptr;
  UiCheckBox* residualsBox_ = nullptr;
  UiCheckBox* link_ = nullptr;
  UiObject* outputButton_ = nullptr;
  UiObject* resultsClose_ = nullptr;
  UiObject* back_ = nullptr;
  bool linkKept_ = true;
  int linkOn_ = 0;
  int outputMode_;
  int kind_;
  StatCalcParams copy_;
  int labelsOn_ = 1;
  int resultsOn_ = 1;
  int residualsOn_ = 0;
  std::string values_;
  std::string labels_;
  std::string sheetFolder_;
  std::string sheetName_;
};

// DispStat's window: opens the calculation view and shows the record.
void StatWindowSetCalcKindOpen(StatCalcParams* params, int argument);

// Registers windows 242 and 241, fills the interpreter's and the graph window's entries of
// StatWindowSetCalcKind and the distribution dialogs' argument texts.
void StatWizardInstall();
