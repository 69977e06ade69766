// The geometry dialogs on the toolkit's field dialogs.
#include "apps/geometry/tools/geo_dialogs.h"

#include "cas/core/cas_settings.h"
#include "numtext/decimal_round.h"
#include "numtext/decimal_value.h"
#include "numtext/number_text.h"
#include "storage/sys_services.h"
#include "ui/app_view.h"
#include "ui/mb_string.h"
#include "ui/ui_controls.h"
#include "ui/ui_message.h"
#include "ui/value_fields.h"

namespace {

// Builds the geometry dialogs from number fields: one for the view limits over three or four
// numbers, and one for a single number. The constructors set up the rows and the allowed ranges, a
// hook on the panel's validator adds the order test of each minimum and maximum, and the run
// function copies the fields back to the caller on OK alone. A scoped guard switches the algebra
// engine's angle unit for as long as it lives.
constexpr int kFieldWidth = 70;

DecimalNumber Number(const char* text) {
  DecimalNumber x;
  BcdFromText(text, &x);
  return x;
}

// Finite and below 1e7 in magnitude: the largest magnitude a field takes.
const DecimalNumber& Largest() {
  static const DecimalNumber value = Number("9999999.99999999");
  return value;
}

// Special values skip the rounding and come back unchanged; 123.456 becomes 123.5.
DecimalNumber RoundedTo4(DecimalNumber x) {
  if (!x.IsSpecial()) BcdRoundSignificant(&x, 4);
  return x;
}

NumberField* BoundedField(const DecimalNumber& value, uint16_t id) {
  auto* field = new NumberField(kFieldWidth, value, id);
  field->SetRange(Largest().UnaryMinus(), Largest());
  return field;
}

}  // namespace

GeoViewWindowDialog::GeoViewWindowDialog(const char* textRow, const DecimalNumber& xmin, const DecimalNumber& xmax,
                                         const DecimalNumber& y1, const DecimalNumber* y2)
    : FieldDialog(1, 1, "View Window", 0), check_(this, Panel()) {
  FieldPanel* panel = Panel();
  if (textRow && *textRow) panel->AddRow(textRow, nullptr, 0);
  // With three numbers fields_[3] stays null, so later code must go by count_ before it touches
  // the fourth field.
  count_ = y2 ? 4 : 3;
  const DecimalNumber values[4] = {xmin, xmax, y1, y2 ? *y2 : DecimalNumber()};
  const char* labels4[4] = {"xmin:", "xmax:", "ymin:", "ymax:"};
  const char* labels3[3] = {"xmin:", "xmax:", "ymid:"};
  for (int i = 0; i < count_; ++i) {
    fields_[i] = BoundedField(RoundedTo4(values[i]), 0);
    panel->AddRow(y2 ? labels4[i] : labels3[i], fields_[i], 0);
  }
  panel->Layout();
  panel->AddOkCancelDefault();
  // The hook is a member of the dialog, so it lives as long as the panel may call it.
  panel->Validator().hook = &check_;
}

int16_t GeoViewWindowDialog::OrderCheck::ValidateAll() {
  // A field's own refusal ends the check here, so the order test reads only values that passed.
  if (const int16_t code = FieldValidator::ValidateAll()) return code;
  return dialog_->Check();
}

int16_t GeoViewWindowDialog::Check() {
  // Phrased as "not greater" so that equal limits are refused too: 5 and 5 would leave a window of
  // no width.
  const auto notAbove = [](const NumberField* lo, const NumberField* hi) { return !(hi->Value() > lo->Value()); };
  if (notAbove(fields_[0], fields_[1]) || (count_ == 4 && notAbove(fields_[2], fields_[3]))) {
    SysMessageBox box;
    box.title = "ERROR!";
    box.text = "Maximum value needs to be larger than minimum.";
    SysShowMessageBox(box);
    return kOrderRefused;
  }
  return 0;
}

void GeoViewWindowDialog::ResetToDefault() {
  const DecimalNumber lo(-5), hi(5);
  fields_[0]->SetValue(lo, true);
  fields_[1]->SetValue(hi, true);
  if (count_ == 4) {
    fields_[2]->SetValue(lo, true);
    fields_[3]->SetValue(hi, true);
  } else {
    fields_[2]->SetValue(DecimalNumber(), true);
  }
}

int16_t GeoViewWindowDialog::Message(UiMessage& m) {
  if (m.type == AppCommandSignal(kDefaultId)) {
    ResetToDefault();
    return 0;
  }
  return FieldDialog::Message(m);
}

int ViewWindowDialogRun(const char* textRow, DecimalNumber* xmin, DecimalNumber* xmax, DecimalNumber* y1,
                        DecimalNumber* y2) {
  // Only y2 may be null; without one of the others no dialog opens.
  if (!xmin || !xmax || !y1) return 0;
  auto* dialog = new GeoViewWindowDialog(textRow, *xmin, *xmax, *y1, y2);
  const int result = dialog->RunModal(true, false);
  if (result == GeoViewWindowDialog::kOkId) {
    DecimalNumber* out[4] = {xmin, xmax, y1, y2};
    // FieldCount() is 3 when y2 is null, so the null out[3] is never written through.
    for (int i = 0; i < dialog->FieldCount(); ++i) *out[i] = dialog->Field(i)->Value();
  }
  dialog->Destroy(dialog);
  return result;
}

GeoNumberDialog::GeoNumberDialog(const char* title, const char* label, const DecimalNumber& value,
                                 const DecimalNumber* lower, const DecimalNumber* upper)
    : FieldDialog(0, 1, title, 0) {
  FieldPanel* panel = Panel();
  if (label && *label) panel->AddRow(label, nullptr, 0);
  field_ = new NumberField(clientRect.Width() - 7, value, 0);
  // Each missing limit falls back to the wide bound on its own side, so one limit can be given
  // alone.
  field_->SetRange(lower ? *lower : Largest().UnaryMinus(), upper ? *upper : Largest());
  panel->AddRow(nullptr, field_, 0);
  panel->Layout();
  panel->AddOkCancel();
}

GeoNumberDialog* GeoMakePolygonSidesDialog() {
  const DecimalNumber lower(kGeoPolygonSidesMin), upper(kGeoPolygonSidesMax);
  return new GeoNumberDialog("n-gon", "Number of Sides (3-20)", DecimalNumber(kGeoPolygonSidesStart), &lower,
                             &upper);
}

GeoDialogAngleUnit::GeoDialogAngleUnit(int unit) : saved_(CasGetAngleUnit()) {
  // Units 0 and 2 pass through; 1, 7 or -1 all become 1.
  CasSetAngleUnit(unit == 0 || unit == 2 ? unit : 1);
}

GeoDialogAngleUnit::~GeoDialogAngleUnit() { CasSetAngleUnit(saved_); }

// Only the space character counts as blank, so a tab makes the text non-blank. An empty text never
// enters the loop and gives true.
bool GeoIsBlankText(const MbString& text) {
  for (const char* p = text.Text(); *p; ++p)
    if (*p != ' ') return false;
  return true;
}
