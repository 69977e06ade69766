// The Function dialog: its controls, the type switch, the cells' commits and
// the run with the engine's angle unit following the set-up's.
#include "apps/diffeq/diffeq_function_dialog.h"

#include "apps/diffeq/diffeq_pages.h"
#include "apps/diffeq/diffeq_sheet.h"
#include "apps/geometry/figures/geo_figure.h"
#include "cas/core/cas_settings.h"
#include "storage/messages.h"
#include "storage/setup_flags.h"
#include "ui/ui_controls.h"
#include "ui/ui_item_list.h"
#include "ui/ui_message.h"

namespace {

// Message acts on this type and still hands it to FieldDialog::Message, since its case ends in
// break and not in a return.
constexpr uint16_t kFocusLeaves = 17;
// The order must match DiffEqFunctionTypeFromIndex: entry 0 is y = f(x), 1 polar, 2 parametric.
constexpr int16_t kTypeNames[] = {1647, 1648, 1649, 0};

// The engine's angle unit is the set-up's for the scope's life.
class AngleUnitScope {
 public:
  // The initializer reads the old unit before the body overwrites it; in the other order the
  // destructor would put back the set-up's unit.
  AngleUnitScope() : previous_(CasGetAngleUnit()) { CasSetAngleUnit(StupGetEffectiveAngleUnitB()); }
  ~AngleUnitScope() { CasSetAngleUnit(previous_); }
  AngleUnitScope(const AngleUnitScope&) = delete;
  AngleUnitScope& operator=(const AngleUnitScope&) = delete;

 private:
  int previous_;
};

// Anything but OK returns null and leaves the figure with the dialog. TakeFigure has to come
// before Destroy, because the dialog's destructor deletes whatever figure it still holds.
GeoFigure* Run(DiffEqFunctionDialog* dialog) {
  GeoFigure* figure = nullptr;
  if (dialog->RunModal(true, false) == DiffEqFunctionDialog::kOkId) {
    dialog->Collect();
    figure = dialog->TakeFigure();
  }
  dialog->Destroy(dialog);
  return figure;
}

}  // namespace

// Any index other than 1 or 2, so also -1 for no choice, gives the y curve.
int32_t DiffEqFunctionTypeFromIndex(int32_t index) {
  return index == 1 ? kFunctionCurvePolar : index == 2 ? kFunctionCurveParametric : kFunctionCurveY;
}

int32_t DiffEqFunctionIndexFromType(int32_t type) {
  return type == kFunctionCurvePolar ? 1 : type == kFunctionCurveParametric ? 2 : 0;
}

// BuildControls runs here while figure_ is still null, so the first row is only a placeholder.
// SetFigure then installs a default curve, and SetType converts it and builds the row that is
// shown.
DiffEqFunctionDialog::DiffEqFunctionDialog(int32_t type, bool showSelector) : FieldDialog(MsgGetText(904), 1) {
  BuildControls(showSelector);
  SetFigure(FunctionCurveCopy(nullptr));
  SetType(type);
}

// The copy is made before BuildControls, so the selector or the type's name starts from the real
// type. A null copy falls back to the y curve.
DiffEqFunctionDialog::DiffEqFunctionDialog(const GeoFigure* figure, bool showSelector)
    : FieldDialog(MsgGetText(904), 1) {
  figure_ = FunctionCurveCopy(figure);
  BuildControls(showSelector);
  SetType(figure_ ? static_cast<int32_t>(figure_->TypeCode()) : kFunctionCurveY);
}

DiffEqFunctionDialog::~DiffEqFunctionDialog() { delete figure_; }

UiObject* DiffEqFunctionDialog::FocusTarget() {
  if (row_ && row_->FirstCell()) return row_->FirstCell();
  return FieldDialog::FocusTarget();
}

void DiffEqFunctionDialog::BuildControls(bool showSelector) {
  const int32_t type = figure_ ? static_cast<int32_t>(figure_->TypeCode()) : kFunctionCurveY;
  UiObject* control = nullptr;
  if (showSelector) {
    selector_ = new UiDropDownList(UiRect::Of(0, 0, 89, UiDropDownList::kFoldedHeight - 1), kSelectorId, 2);
    selector_->FillFromMessages(kTypeNames);
    selector_->SelectIndex(DiffEqFunctionIndexFromType(type));
    selector_->status &= static_cast<uint16_t>(~kUiCanFocus);
    control = selector_;
  } else {
    control = new UiTextButton(0, 0, FunctionCurveTypeName(type), 0, 0x4041);
  }
  Panel()->AddRowById(719, control, 0);
  const UiRect& c = clientRect;
  pane_ = new DiffEqFunctionPane(UiRect::Of(c.left, c.top + 20, c.right - 6, c.bottom - 15), 2);
  pane_->status &= static_cast<uint16_t>(~kUiCanFocus);
  row_ = FunctionCurveMakeRow(figure_, pane_->clientRect, 1);
  row_->RemoveCheckBox();
  pane_->Add(row_, false);
  row_->Remeasure();
  Panel()->AddRow(nullptr, pane_, 0);
  Panel()->AddOkCancel();
  Panel()->Layout();
}

// Takes ownership of figure. Null keeps the present curve, so a failed change can be passed in;
// the same pointer is ignored, as deleting it would leave figure_ dangling.
void DiffEqFunctionDialog::SetFigure(GeoFigure* figure) {
  if (!figure || figure == figure_) return;
  delete figure_;
  figure_ = figure;
}

// A new row takes the old one's place through its realRect. The old row leaves the pane before it
// is destroyed, so the pane never holds a dead child.
void DiffEqFunctionDialog::RebuildRow() {
  if (!pane_) return;
  UiRect r = pane_->clientRect;
  if (row_) {
    r = row_->realRect;
    pane_->Remove(row_, false);
    Destroy(row_);
  }
  row_ = FunctionCurveMakeRow(figure_, r, 1);
  row_->RemoveCheckBox();
  pane_->Add(row_, false);
  row_->Remeasure();
  if (status & kUiVisible) SheetFocus(row_->FirstCell());
}

void DiffEqFunctionDialog::SetType(int32_t type) {
  if (GeoFigure* made = FunctionCurveChangeType(figure_, type)) SetFigure(made);
  if (selector_) selector_->SelectIndex(DiffEqFunctionIndexFromType(type));
  RebuildRow();
  if (status & kUiVisible) PostRedraw();
}

// Reads every cell again, so text typed but not yet committed counts too. Each accepted cell
// replaces figure_, and the next cell builds on that result; a null result keeps the curve as it
// was.
void DiffEqFunctionDialog::Collect() {
  if (!row_) return;
  for (int32_t i = 0; i < row_->CellCount(); ++i)
    if (DiffEqSheetCell* cell = row_->Cell(i))
      if (GeoFigure* made = FunctionCurveSetCell(figure_, cell->Text(), i)) SetFigure(made);
}

GeoFigure* DiffEqFunctionDialog::TakeFigure() {
  GeoFigure* figure = figure_;
  figure_ = nullptr;
  return figure;
}

int16_t DiffEqFunctionDialog::Message(UiMessage& m) {
  // The panel may give the selector an id of its own: its choice signal is 13 of that id.
  if (selector_ && m.type == kUiMsgSignalBase + selector_->id * 16 + 13) {
    // Signals that come before the dialog is visible change nothing, yet are still consumed.
    if (status & kUiVisible) SetType(DiffEqFunctionTypeFromIndex(selector_->CurrentIndex()));
    return 0;
  }
  switch (m.type) {
    case kFocusLeaves: DiffEqLetPendingRun(); break;
    case diffeq_sheet::kCommitted:
      if (status & kUiVisible) {
        auto* cell = dynamic_cast<DiffEqSheetCell*>(m.source);
        // Stays -1 when the sender is not a sheet cell or there is no row, and the commit is then
        // dropped.
        const int32_t index = cell && row_ ? row_->IndexOfCell(cell) : -1;
        if (index >= 0)
          if (GeoFigure* made = FunctionCurveSetCell(figure_, cell->Text(), index)) SetFigure(made);
      }
      return 0;
    default: break;
  }
  return FieldDialog::Message(m);
}

// The inner braces end the angle scope first, so the previous unit is back in force before the
// pending run is let through.
GeoFigure* DiffEqFunctionNewFigure(int32_t type, bool showSelector) {
  GeoFigure* figure = nullptr;
  {
    const AngleUnitScope angle;
    figure = Run(new DiffEqFunctionDialog(type, showSelector));
  }
  DiffEqLetPendingRun();
  return figure;
}

// The dialog works on its own copy, so the caller's figure keeps its definition whether the user
// confirms or cancels.
GeoFigure* DiffEqFunctionEditFigure(GeoFigure* figure, bool showSelector) {
  if (!figure) return nullptr;
  GeoFigure* made = nullptr;
  {
    const AngleUnitScope angle;
    made = Run(new DiffEqFunctionDialog(figure, showSelector));
  }
  DiffEqLetPendingRun();
  return made;
}
