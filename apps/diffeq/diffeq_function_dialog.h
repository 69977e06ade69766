// The "Function" dialog through which the geometry application makes and
// edits its function curves (y = f(x), polar, parametric): one sheet row of
// the curve's cells, and a type choice or the type's name.
#pragma once

#include <cstdint>

#include "ui/field_panel.h"

class DiffEqFunctionPane;
class DiffEqSheetRow;
class GeoFigure;
class UiDropDownList;

int32_t DiffEqFunctionTypeFromIndex(int32_t index);
int32_t DiffEqFunctionIndexFromType(int32_t type);

class DiffEqFunctionDialog : public FieldDialog {
 public:
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kSelectorId = 1;

  // A new figure of type.
  DiffEqFunctionDialog(int32_t type, bool showSelector);
  // A copy of figure to edit.
  DiffEqFunctionDialog(const GeoFigure* figure, bool showSelector);
  ~DiffEqFunctionDialog() override;

  int16_t Message(UiMessage& message) override;
  bool HasFocusTarget() const { return true; }
  UiObject* FocusTarget() override;

  void SetType(int32_t type);
  void SetFigure(GeoFigure* figure);
  void Collect();
  // The figure, no longer the dialog's.
  GeoFigure* TakeFigure();

  DiffEqSheetRow* Row() const { return row_; }
  UiDropDownList* TypeSelector() const { return selector_; }
  const GeoFigure* Figure() const { return figure_; }
  DiffEqFunctionPane* Pane() const { return pane_; }

 private:
  void BuildControls(bool showSelector);
  void RebuildRow();

  DiffEqSheetRow* row_ = nullptr;
  UiDropDownList* selector_ = nullptr;
  GeoFigure* figure_ = nullptr;
  DiffEqFunctionPane* pane_ = nullptr;
};

// The two entries the geometry window calls through its hooks: a new figure
// or a changed copy (the caller owns it), null when cancelled.
GeoFigure* DiffEqFunctionNewFigure(int32_t type, bool showSelector);
GeoFigure* DiffEqFunctionEditFigure(GeoFigure* figure, bool showSelector);
