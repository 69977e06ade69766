// The geometry dialogs: the View Window's order check with three and four numbers, its
// Default button, and the n-gon field's limits.
#include <gtest/gtest.h>

#include "apps/geometry/tools/geo_dialogs.h"
#include "geo_window_fixture.h"
#include "numtext/decimal_builtin.h"
#include "ui/app_view.h"
#include "ui/value_fields.h"

namespace { inline namespace TLX_UNITY_ID {

double D(const DecimalNumber& x) { return BcdToDouble(&x); }

constexpr const char* kOrderText = "Maximum value needs to be larger than minimum.";

class GeoDialogTest : public GeoWindowTest {
 protected:
  // OK pressed on the dialog's panel: the fields are read and checked.
  static void PressOk(GeoViewWindowDialog* d) {
    UiMessage ok;
    ok.type = AppCommandSignal(GeoViewWindowDialog::kOkId);
    ok.target = d->Panel();
    d->Panel()->Message(ok);
  }
  static bool OrderRefused() {
    for (const auto& box : BoxRecorder::shown)
      if (box.text == kOrderText && box.title == "ERROR!") return true;
    return false;
  }
  void TearDown() override {
    for (UiObject* d : open) {
      UiGetObjectManager()->Remove(d, false);
      delete d;
    }
    GeoWindowTest::TearDown();
  }
  template <typename T>
  T* Show(T* d) {
    UiGetObjectManager()->AddTopLevel(d, true);
    open.push_back(d);
    return d;
  }
  std::vector<UiObject*> open;
};

TEST_F(GeoDialogTest, WithThreeNumbersOnlyXIsCheckedWithFourYminEqualYmaxIsRefused) {
  auto* three = Show(new GeoViewWindowDialog("Geometry", DecimalNumber(-1), DecimalNumber(1), DecimalNumber(7), nullptr));
  ASSERT_EQ(three->FieldCount(), 3);
  EXPECT_EQ(three->Check(), 0);
  three->Field(0)->SetText("3");
  three->Field(1)->SetText("3");
  PressOk(three);
  EXPECT_TRUE(OrderRefused());
  BoxRecorder::shown.clear();
  // Any y middle passes once x is in order (OK itself would close the dialog).
  three->Field(1)->SetText("4");
  three->Field(2)->SetText("-100");
  ASSERT_EQ(three->Field(1)->Validate(), 0);
  ASSERT_EQ(three->Field(2)->Validate(), 0);
  EXPECT_EQ(three->Check(), 0);
  EXPECT_FALSE(OrderRefused());

  const DecimalNumber y(2);
  auto* four = Show(new GeoViewWindowDialog(nullptr, DecimalNumber(-1), DecimalNumber(1), DecimalNumber(0), &y));
  ASSERT_EQ(four->FieldCount(), 4);
  four->Field(2)->SetText("2");
  PressOk(four);
  EXPECT_TRUE(OrderRefused());
  EXPECT_EQ(four->Check(), GeoViewWindowDialog::kOrderRefused);
}

TEST_F(GeoDialogTest, TheDefaultButtonResetsToMinusFiveAndFive) {
  const DecimalNumber y(30);
  auto* four = Show(new GeoViewWindowDialog(nullptr, DecimalNumber(10), DecimalNumber(20), DecimalNumber(25), &y));
  UiMessage reset;
  reset.type = AppCommandSignal(GeoViewWindowDialog::kDefaultId);
  four->Message(reset);
  EXPECT_DOUBLE_EQ(D(four->Field(0)->Value()), -5);
  EXPECT_DOUBLE_EQ(D(four->Field(1)->Value()), 5);
  EXPECT_DOUBLE_EQ(D(four->Field(2)->Value()), -5);
  EXPECT_DOUBLE_EQ(D(four->Field(3)->Value()), 5);
  auto* three = Show(new GeoViewWindowDialog(nullptr, DecimalNumber(10), DecimalNumber(20), DecimalNumber(25), nullptr));
  three->Message(reset);
  EXPECT_DOUBLE_EQ(D(three->Field(2)->Value()), 0);
}

TEST_F(GeoDialogTest, TypedNumbersOutsideTheirLimitsAreRefused) {
  GeoNumberDialog* sides = Show(GeoMakePolygonSidesDialog());
  NumberField* field = sides->Field();
  EXPECT_DOUBLE_EQ(D(field->Value()), 6);
  // An infinity (which compares as neither below nor above) is refused too.
  for (const char* text : {"2", "21", "2.5*0", "1/0"}) {
    field->SetText(text);
    EXPECT_NE(field->Validate(), 0) << text;
  }
  for (const char* text : {"3", "20", "4*5"}) {
    field->SetText(text);
    EXPECT_EQ(field->Validate(), 0) << text;
  }
  // The View Window's fields take nothing of 1e7 or more.
  auto* view = Show(new GeoViewWindowDialog(nullptr, DecimalNumber(-1), DecimalNumber(1), DecimalNumber(0), nullptr));
  view->Field(0)->SetText("-10000000");
  EXPECT_NE(view->Field(0)->Validate(), 0);
  view->Field(0)->SetText("-9999999");
  EXPECT_EQ(view->Field(0)->Validate(), 0);
}

}}  // namespace
