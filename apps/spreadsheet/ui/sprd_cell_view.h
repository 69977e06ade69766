// A cell's value and formula as two-dimensional math: the conversion with its two-row
// error form, and the cell view window (229) beside the grid with its panel of two
// check boxes and two math edit controls.
#pragma once

#include <cstdint>

#include "apps/spreadsheet/cells/sprd_ref.h"
#include "math2d/nodes/math_node.h"
#include "ui/app_window.h"
#include "ui/ui_window.h"

class MathEditControl;
class SprdGridView;
class SprdSheet;
class UiCheckBox;
struct CasHeapTree;

// The longest printed result shown as math; longer ones show "Insufficient Memory".
inline constexpr int kSprdMathTextLimit = 15360;

// Two rows in one column: "ERROR:" over a space and the text.
NodeRef SprdErrorNode(const char* text);
// A value (or with formula a formula tree) as math: nothing for no tree, the error form
// for an error, the error form of "Insufficient Memory" for a result too long to show.
NodeRef SprdResultToMathNode(const CasHeapTree* tree, bool formula);

class SprdCellViewPanel : public UiWindow {
 public:
  static constexpr uint16_t kFormulaFieldId = 2500;
  static constexpr uint16_t kValueFieldId = 2501;
  static constexpr uint16_t kValueBoxId = 2502;
  static constexpr uint16_t kFormulaBoxId = 2503;

  explicit SprdCellViewPanel(const UiRect& rect);
  int16_t Message(UiMessage& message) override;

  // Destroys the four children and creates them again with the boxes' ticks kept.
  void Rebuild();
  void Layout();
  // The rows for the cell at position of sheet.
  void ShowCell(SprdSheet* sheet, SprdCellRef position);

  UiCheckBox* ValueBox() const { return valueBox_; }
  UiCheckBox* FormulaBox() const { return formulaBox_; }
  MathEditControl* ValueField() const { return valueField_; }
  MathEditControl* FormulaField() const { return formulaField_; }

 private:
  void CreateRows(bool valueTicked, bool formulaTicked);
  // Places the four rows in the client area as it stands; true when any of them moved.
  bool LayoutRows();
  void MoveFocus(MathEditControl* from, MathEditControl* to);

  UiCheckBox* valueBox_ = nullptr;
  MathEditControl* valueField_ = nullptr;
  UiCheckBox* formulaBox_ = nullptr;
  MathEditControl* formulaField_ = nullptr;
};

class SprdCellViewWindow : public AppWindow {
 public:
  static constexpr uint8_t kWindowNumber = 229;

  // Shows the cells of whatever sheet the grid shows: the spreadsheet window may replace
  // its document (New, Open) while the viewer stays beside it.
  SprdCellViewWindow(const UiRect& rect, SprdGridView* grid, AppFrame* frame);
  int16_t Message(UiMessage& message) override;
  void Resize(const UiRect& rect) override;
  const UiMenuLongItem* MenuItems() const override;

  // The grid's cursor cell shown again.
  void Refresh();
  SprdCellViewPanel* Panel() const { return panel_; }
  SprdCellRef Position() const { return position_; }

 private:
  SprdGridView* grid_;
  SprdCellViewPanel* panel_ = nullptr;
  SprdCellRef position_{1, 1};
};
