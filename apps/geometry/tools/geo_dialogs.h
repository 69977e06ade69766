// The geometry dialogs: the View Window dialog over three or four numbers
// (also the spreadsheet graphs'), the one-number dialog of the dilation and
// rotation tools and of the Regular n-gon command, and the Text dialog.
// Every run answers the toolkit's dialog result: 1002 for OK.
#pragma once

#include <cstdint>

#include "numtext/decimal.h"
#include "ui/field_panel.h"

class MbString;
class NumberField;

// Typed numbers must be finite and below 1e7 in magnitude.
class GeoViewWindowDialog : public FieldDialog {
 public:
  static constexpr uint16_t kOkId = 1002;
  static constexpr uint16_t kDefaultId = 1034;
  // The validator's answer when a maximum is not above its minimum.
  static constexpr int16_t kOrderRefused = 407;

  // textRow: a leading text, null for none; y2 null: y1 is the y middle.
  GeoViewWindowDialog(const char* textRow, const DecimalNumber& xmin, const DecimalNumber& xmax,
                      const DecimalNumber& y1, const DecimalNumber* y2);
  int16_t Message(UiMessage& message) override;

  // The check of OK: the fields' own, then the order of each min and max.
  int16_t Check();
  // xmin -5, xmax 5, then ymin -5 and ymax 5, or ymid 0.
  void ResetToDefault();
  NumberField* Field(int i) const { return i >= 0 && i < count_ ? fields_[i] : nullptr; }
  int FieldCount() const { return count_; }

 private:
  class OrderCheck : public FieldValidator {
   public:
    OrderCheck(GeoViewWindowDialog* dialog, UiObject* panel) : FieldValidator(panel), dialog_(dialog) {}
    int16_t ValidateAll() override;

   private:
    GeoViewWindowDialog* dialog_;
  };

  NumberField* fields_[4] = {};
  int count_ = 0;
  OrderCheck check_;
};

// Runs the View Window dialog; on OK the entered values are in the numbers.
int ViewWindowDialogRun(const char* textRow, DecimalNumber* xmin, DecimalNumber* xmax, DecimalNumber* y1,
                        DecimalNumber* y2);

// The one-number dialog: a title, a label and one number field, with
// optional limits that the field enforces.
class GeoNumberDialog : public FieldDialog {
 public:
  GeoNumberDialog(const char* title, const char* label, const DecimalNumber& value, const DecimalNumber* lower,
                  const DecimalNumber* upper);
  NumberField* Field() const { return field_; }

 private:
  NumberField* field_ = nullptr;
};

// A text of nothing but blanks (or nothing): what the dialogs' fields read as
// empty.
bool GeoIsBlankText(const MbString& text);

// The algebra engine's angle unit for the length of a dialog: 0 degrees, 2
// grads, anything else radians; the unit before is set back at the end.
class GeoDialogAngleUnit {
 public:
  explicit GeoDialogAngleUnit(int unit);
  ~GeoDialogAngleUnit();
  GeoDialogAngleUnit(const GeoDialogAngleUnit&) = delete;
  GeoDialogAngleUnit& operator=(const GeoDialogAngleUnit&) = delete;

 private:
  int saved_;
};

// The n-gon dialog's limits and start.
inline constexpr int kGeoPolygonSidesMin = 3;
inline constexpr int kGeoPolygonSidesMax = 20;
inline constexpr int kGeoPolygonSidesStart = 6;
// The dialog AskPolygonSides runs.
GeoNumberDialog* GeoMakePolygonSidesDialog();
