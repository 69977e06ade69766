// NumSolveWindow: Numeric Solve (window 217). One equation typed into a math line; one row
// per free variable of it (a selector with the name, the value field, a lock sign), the
// "Lower=" and "Upper=" bounds, and a solve through the bounded root finder of
// apps/main/numeric, whose solution goes into the chosen variable. The equation and the
// bounds live in "system" ("SolveEq", "SolveLwr", "SolveUpr"), the names of the variables in
// "num_vlst" of "@APLWORK" while the window lives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "ui/app_window.h"
#include "ui/ui_string_field.h"

class MathEditBox;
class MathEditControl;
class UiRadioButton;
class UiTextButton;
class UiPrompt;

// A value field that knows its row: 1 to n for the variables, 3002 and 3003 for the bounds.
class NumSolveValueField : public UiStringField {
 public:
  NumSolveValueField(const UiRect& rect, const char* text, int index);
  int Index() const { return index_; }

 private:
  int index_;
};

class NumSolveWindow : public AppWindow {
 public:
  static constexpr uint8_t kNumber = 217;
  static constexpr int16_t kEquationId = 3000;
  static constexpr uint16_t kValueId = 3001;
  static constexpr int kLowerIndex = 3002;
  static constexpr int kUpperIndex = 3003;
  // The commands of the menus and the tool bar.
  static constexpr uint16_t kClearAll = 3005;
  static constexpr uint16_t kExecute = 3006;
  static constexpr uint16_t kClearAToZ = 3007;
  static constexpr uint16_t kInitializeBound = 3008;
  static constexpr uint16_t kSolveButton = 3009;
  static constexpr uint16_t kConvergence = 3011;

  NumSolveWindow(const UiRect& rect, AppFrame* frame);
  // Deletes "num_vlst".
  ~NumSolveWindow() override;

  int16_t Message(UiMessage& message) override;
  void Draw() override;
  UiObject* CreateStatusLine() override;
  void SetupStatusLine(UiObject* statusLine) override;
  ToolBar* CreateToolBar() override;
  const UiMenuLongItem* MenuItems() const override;

  // Rebuilds every row from the equation line; with showErrors the failures show their boxes.
  void RebuildRows(bool showErrors);
  // Evaluates and stores a value field: 0 or the error code (the box is the caller's).
  int StoreField(NumSolveValueField* field);
  // Writes the equation line into "SolveEq": 0, or 4 after its box.
  int StoreEquation();
  // One solving run; 1 when the user asked to go on after "Did not converge".
  int Run();
  // Solve "Execute" and the tool bar's solve button.
  void Execute();
  void ClearAll();
  void ClearAToZ();
  void InitializeBound();
  // The Convergence dialog until a valid entry or Cancel.
  void Convergence();
  // The tolerance 10^-n of an entry n from 1 to 13: 0, or the code of the entry's box.
  static int ParseConvergence(const char* text, DecimalNumber* tolerance);

  MathEditControl* Equation() const { return equation_; }
  int RowCount() const { return static_cast<int>(rows_.size()); }
  // The row names in order ("" when there are no rows).
  std::vector<std::string> RowNames() const;
  // The value field of a row index (1 to n) or a bound (3002, 3003); null when absent.
  NumSolveValueField* ValueField(int index) const;
  bool RowLocked(int index) const;
  // Chooses the row of index (1 to n) as the variable to solve for.
  void ChooseRow(int index);
  // The row index of the chosen variable, 0 when none.
  int ChosenRow() const;
  const DecimalNumber& Tolerance() const { return tolerance_; }
  const std::string& KeptName() const { return keptName_; }
  // The status panel's texts from the settings and the tolerance.
  void RefreshStatus();

 private:
  struct Row {
    std::string name;
    UiRadioButton* selector = nullptr;
    NumSolveValueField* field = nullptr;
    UiTextButton* lock = nullptr;
  };
  void RemoveRows();
  void EquationChanged();
  // A bound's row at y: its label, and its field from the rows' field column fieldLeft.
  void AddBoundRow(int index, int32_t label, const DecimalNumber& value, int y, int fieldLeft);
  void MoveFocusFrom(NumSolveValueField* field, int step);
  void OnFieldSignal(NumSolveValueField* field, uint16_t signal);
  int RowTop() const;

  // The equation's control, in a box that scrolls it sideways once it outgrows the window.
  MathEditControl* equation_ = nullptr;
  MathEditBox* equationBox_ = nullptr;
  UiPrompt* prompt_ = nullptr;
  std::vector<Row> rows_;
  NumSolveValueField* lower_ = nullptr;
  NumSolveValueField* upper_ = nullptr;
  std::vector<UiObject*> boundLabels_;
  DecimalNumber tolerance_;
  std::string keptName_;
  std::string rowsText_;  // the equation's text the rows were built from
  bool firstActivation_ = true;
};

// The maker of window 217 for the window-class registry.
AppWindow* NumSolveWindowMaker(const UiRect& rect, AppFrame* frame, int32_t mode, AppWindow* active);

// What runs the Convergence dialog modally; tests put their own in its place. Returns the
// previous one.
using NumSolveDialogRunner = int (*)(UiObject* dialog);
NumSolveDialogRunner NumSolveSetDialogRunner(NumSolveDialogRunner runner);
