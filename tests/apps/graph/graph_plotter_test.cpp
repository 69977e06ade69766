// The plotter's coordinates: the plot area of both layouts, unit-to-pixel conversions with
// their statuses (special values included), the round trip over every column and row, the
// view window's load with its refusals, the store back and the user's check.
#include "apps/graph/graph_plotter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "apps/graph/plot_decimal.h"
#include "numtext/decimal_backend.h"
#include "graph_window_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

// Moves values between the stored view window variables, the plotter's loaded record and the
// pixels of the plot area, and checks that the way there and back agrees. SetView changes just the
// variables; LoadViewWindow checks them and fills the record the conversions use, so a test that
// changes a variable loads before it converts. The record is not a plain copy: a tall window gets
// a longer y range, a log axis holds exponents, and the parameter step may change its sign.
// StoreViewWindow has to undo this.
class PlotterTest : public GraphWindowTest {
 protected:
  GraphPlotter* Plotter(GraphWindow* w) { return w->Plotter(); }
};

// The threshold is inclusive: a height of 128 gives the full layout and 127 the half one. The
// bottoms differ by twice the shift, 176 - 2 * 50 = 76.
TEST_F(PlotterTest, ThePlotAreaOfTheFullAndTheHalfLayout) {
  EXPECT_EQ(GraphFullHeightThreshold(), 128);
  EXPECT_EQ(GraphHalfShift(), 50);
  GraphWindow* w = Open(128);
  EXPECT_EQ(w->FullHeight(), 1);
  const PlotArea& a = w->Plotter()->area;
  EXPECT_EQ(a.left, 1);
  EXPECT_EQ(a.right, 155);
  // The width counts the steps between the edge columns, 155 - 1 = 154, so the area has 155
  // columns.
  EXPECT_EQ(a.width, 154);
  EXPECT_EQ(a.top, 0);
  EXPECT_EQ(a.bottom, 176);
  Size(w, 127);
  EXPECT_EQ(w->FullHeight(), 0);
  EXPECT_EQ(w->Plotter()->area.bottom, 76);
  EXPECT_EQ(w->Plotter()->area.height, 76);
  // A drawing pass works on the full-height area whatever the window's height.
  ASSERT_EQ(w->Plotter()->LoadViewWindow(nullptr, 1), 0);
  EXPECT_EQ(w->Plotter()->area.bottom, 176);
}

// With 15.4 units over 154 steps and 7.6 over 76, a pixel is 0.1 in both directions. Both ends
// belong to the area, so they convert with status 0.
TEST_F(PlotterTest, TheEndsOfTheViewWindowFallOnTheEdgesOfTheArea) {
  GraphWindow* w = Open(kHalfHeight);
  GraphPlotter* p = w->Plotter();
  int32_t pixel = -99;
  EXPECT_EQ(p->XToColumn(&pixel, Num("-7.7")), 0u);
  EXPECT_EQ(pixel, 1);
  EXPECT_EQ(p->XToColumn(&pixel, Num("7.7")), 0u);
  EXPECT_EQ(pixel, 155);
  EXPECT_EQ(p->YToRow(&pixel, Num("3.8")), 0u);
  EXPECT_EQ(pixel, 0);
  EXPECT_EQ(p->YToRow(&pixel, Num("-3.8")), 0u);
  EXPECT_EQ(pixel, 76);
  // The full-height window shows -8.8 to 8.8 with the same dot.
  Size(w, kFullHeight);
  // The taller window adds 50 rows above and 50 below at 0.1 each, so 3.8 grows to 8.8.
  EXPECT_EQ(p->YToRow(&pixel, Num("8.8")), 0u);
  EXPECT_EQ(pixel, 0);
  EXPECT_EQ(p->YToRow(&pixel, Num("-8.8")), 0u);
  EXPECT_EQ(pixel, 176);
  DecimalNumber y;
  p->RowToY(&y, 176);
  EXPECT_EQ(Text(y), Text(Num("-8.8")));
}

// A finite value off the area still gets a pixel if the result fits the integer; a value that is
// not finite gets none. The status says on which side the value lies.
TEST_F(PlotterTest, ValuesOffTheAreaOrNotFiniteGiveAStatusAndNoPixelWhereThereIsNone) {
  GraphPlotter* p = Open(kHalfHeight)->Plotter();
  DecimalNumber plusInf, minusInf, undefined, error, yes, no;
  BcdSetPlusInfinity(&plusInf);
  BcdSetMinusInfinity(&minusInf);
  BcdSetUndefined(&undefined);
  BcdSetError(3, &error);
  BcdSetTrue(&yes);
  BcdSetFalse(&no);
  // Value 8 gives column 1 + 15.7 / 0.1 = 158, right of 155, and row (3.8 - 8) / 0.1 = -42, above
  // 0. Value -7.8 gives column 0, one left of the area. 1E30 would need about 1E31 pixels, too
  // many for 32 bits. The literals are split after \x04 because a hex escape would take the
  // following digits as its own.
  const struct {
    const char* what;
    DecimalNumber value;
    PixelStatus x, y;
    bool pixel;  // a pixel is returned
  } cases[] = {
      {"1E30", Num("1\xE4\x04" "30"), kPixelRight, kPixelAbove, false},
      {"-1E30", Num("-1\xE4\x04" "30"), kPixelLeft, kPixelBelow, false},
      {"8", Num("8"), kPixelRight, kPixelAbove, true},
      {"-7.8", Num("-7.8"), kPixelLeft, kPixelBelow, true},
      {"+inf", plusInf, kPixelXNotFinite, kPixelYNotFinite, false},
      {"-inf", minusInf, kPixelXNotFinite, kPixelYNotFinite, false},
      {"undefined", undefined, kPixelXNotFinite, kPixelYNotFinite, false},
      {"error", error, kPixelXNotFinite, kPixelYNotFinite, false},
      {"TRUE", yes, kPixelXNotFinite, kPixelYNotFinite, false},
      {"FALSE", no, kPixelXNotFinite, kPixelYNotFinite, false},
  };
  for (const auto& c : cases) {
    // None of the cases converts to -99, so finding it afterwards proves that the output was left
    // alone.
    int32_t column = -99, row = -99;
    EXPECT_EQ(p->XToColumn(&column, c.value), c.x) << c.what;
    EXPECT_EQ(column != -99, c.pixel) << c.what;
    EXPECT_EQ(p->YToRow(&row, c.value), c.y) << c.what;
    EXPECT_EQ(row != -99, c.pixel) << c.what;
  }
  // The loose conversions allow 100 pixels of slack and answer the pixel all the same.
  int32_t column = 0;
  // 12.7 gives column 1 + 20.4 / 0.1 = 205, within the limit of 155 + 100 = 255, while 17.8 gives
  // 256 and is one too far.
  EXPECT_EQ(p->XToColumnLoose(&column, Num("12.7")), 0u);
  EXPECT_EQ(column, 205);
  EXPECT_EQ(p->XToColumnLoose(&column, Num("17.8")), kPixelRight);
  EXPECT_EQ(column, 256);
  int32_t row = 0;
  // Row (3.8 + 13.8) / 0.1 = 176 is exactly 100 below the bottom row 76 and still passes. 13.9
  // gives -101, one beyond the slack above row 0.
  EXPECT_EQ(p->YToRowLoose(&row, Num("-13.8")), 0u);
  EXPECT_EQ(row, 176);
  EXPECT_EQ(p->YToRowLoose(&row, Num("13.9")), kPixelAbove);
  EXPECT_EQ(row, -101);
}

TEST_F(PlotterTest, AColumnOrRowConvertedAndBackIsTheSameUnderRandomViewWindows) {
  GraphWindow* w = Open(kHalfHeight);
  GraphPlotter* p = w->Plotter();
  // The fixed seed repeats the same view windows from run to run, so a failure can be reproduced.
  std::mt19937 random(20261214);
  std::uniform_int_distribution<int> mantissa(-99999, 99999), exponent(-6, 6), span(1, 30000), decades(1, 12);
  for (int log = 0; log <= 1; ++log) {
    ViewWindowSetItem1(log);
    ViewWindowSetItem2(log);
    // Five view windows per axis type, with 155 columns and 77 rows converted in both directions
    // in each.
    for (int trial = 0; trial < 5; ++trial) {
      std::string low, high, ylow, yhigh;
      if (log) {
        // Log ends have to be positive and in order: the mantissas are fixed, and the upper
        // exponent is 1 to 12 above the lower one.
        const int e = exponent(random), ye = exponent(random);
        low = "1\xE4\x04" + std::to_string(e);
        high = "1\xE4\x04" + std::to_string(e + decades(random));
        ylow = "2\xE4\x04" + std::to_string(ye);
        yhigh = "3\xE4\x04" + std::to_string(ye + decades(random));
      } else {
        // Both ends share the exponent and the span is at least 1, so the maximum is above the
        // minimum even for negative mantissas. Mantissa 99999 with span 1 is the tight case, where
        // neighbouring columns differ by a tiny part of their value.
        const int m = mantissa(random), e = exponent(random);
        low = std::to_string(m) + "\xE4\x04" + std::to_string(e);
        high = std::to_string(m + span(random)) + "\xE4\x04" + std::to_string(e);
        const int ym = mantissa(random);
        ylow = std::to_string(ym) + "\xE4\x04" + std::to_string(e);
        yhigh = std::to_string(ym + span(random)) + "\xE4\x04" + std::to_string(e);
      }
      SetView(kVwXMin, low.c_str());
      SetView(kVwXMax, high.c_str());
      SetView(kVwYMin, ylow.c_str());
      SetView(kVwYMax, yhigh.c_str());
      ASSERT_EQ(p->LoadViewWindow(nullptr, 0), 0) << low << " " << high;
      // Makes sure the load took up the log switch; otherwise the second round would just repeat
      // the linear one.
      ASSERT_EQ(p->LogX(), log == 1);
      for (int column = p->area.left; column <= p->area.right; ++column) {
        DecimalNumber x;
        p->ColumnToX(&x, column);
        int32_t back = -1;
        // The status has to be 0 on the edge columns too: rounding in ColumnToX must not push the
        // value off the area.
        ASSERT_EQ(p->XToColumn(&back, x), 0u) << "log " << log << " column " << column << " x " << Text(x);
        ASSERT_EQ(back, column) << "log " << log << " x " << Text(x);
      }
      for (int row = p->area.top; row <= p->area.bottom; ++row) {
        DecimalNumber y;
        p->RowToY(&y, row);
        int32_t back = -1;
        ASSERT_EQ(p->YToRow(&back, y), 0u) << "log " << log << " row " << row;
        ASSERT_EQ(back, row) << "log " << log << " y " << Text(y);
      }
    }
  }
}

// Provokes one refusal after another and puts the offending variable right before the next, so
// that a code can only come from its own cause.
TEST_F(PlotterTest, LoadingRefusesABadViewWindowAndKeepsTheRecord) {
  GraphPlotter* p = Open(kHalfHeight)->Plotter();
  const ViewWindowRecord before = p->view;
  // Compares the record byte for byte, which would also catch a load that had copied some values
  // before it refused.
  const auto unchanged = [&](const char* what) {
    EXPECT_EQ(std::memcmp(&before, &p->view, sizeof before), 0) << what;
  };
  SetView(kVwTStep, "0");
  EXPECT_EQ(p->LoadViewWindow(nullptr, 0), kGraphErrorViewWindow);
  unchanged("step 0");
  SetView(kVwTStep, "3");
  // Equal ends are refused like reversed ones, since a range of zero has no width to divide by.
  SetView(kVwXMax, "-7.7");
  EXPECT_EQ(p->LoadViewWindow(nullptr, 0), kGraphErrorMinMax);
  unchanged("xmax = xmin");
  SetView(kVwXMax, "7.7");
  SetView(kVwXScl, "-1");
  EXPECT_EQ(p->LoadViewWindow(nullptr, 0), kGraphErrorNegativeScale);
  unchanged("negative scale");
  SetView(kVwXScl, "1");
  ViewWindowSetItem1(1);
  // Zero has no logarithm, so it cannot be the end of a log axis.
  SetView(kVwXMin, "0");
  EXPECT_EQ(p->LoadViewWindow(nullptr, 0), kGraphErrorLogValue);
  unchanged("log with 0");
  ViewWindowSetItem1(0);
  SetView(kVwXMin, "1");
  SetView(kVwXMax, "1.0000000000001");
  SetView(kVwXScl, "0.0000000000001");
  {
    // In the handheld's decimal digits the scale step lands exactly on xmax.
    BcdBackendScope handheld;
    EXPECT_EQ(p->LoadViewWindow(nullptr, 0), kGraphErrorRange);
    unchanged("precision");
    // The narrow range itself is accepted: with a scale of 1 the same ends load. This load
    // replaces the record, so it is no longer compared with the old one.
    SetView(kVwXScl, "1");
    EXPECT_EQ(p->LoadViewWindow(nullptr, 0), 0);
  }
  // The minimum is -3.8 as well, which shows that the y axis gets the same check as x.
  SetView(kVwYMax, "-3.8");
  EXPECT_EQ(p->LoadViewWindow(nullptr, 0), kGraphErrorMinMax);
}

// The stored step is positive, but the range falls from 360 to 0, so the load turns 3 into -3. The
// caller's record and the plotter's own both receive the turned step.
TEST_F(PlotterTest, TheParameterStepRunsFromTheMinimumTowardsTheMaximum) {
  GraphPlotter* p = Open(kHalfHeight)->Plotter();
  SetView(kVwTMin, "360");
  SetView(kVwTMax, "0");
  SetView(kVwTStep, "3");
  ViewWindowRecord out;
  ASSERT_EQ(p->LoadViewWindow(&out, 0), 0);
  EXPECT_EQ(Text(out.values[kVwTStep]), Text(Num("-3")));
  EXPECT_EQ(Text(p->view.values[kVwTStep]), Text(Num("-3")));
}

// The record holds exponents, so 1 to 100 is loaded as 0 to 2. The automatic scale depends on the
// number of decades: 1 for 2 decades, -1 for 25, and an error value for 100. The load returns 0 in
// all three cases, so code that uses the scale has to look at its value.
TEST_F(PlotterTest, ALogarithmicAxisGetsItsScaleAutomatically) {
  GraphPlotter* p = Open(kHalfHeight)->Plotter();
  ViewWindowSetItem1(1);
  SetView(kVwXMin, "1");
  SetView(kVwXMax, "100");
  ASSERT_EQ(p->LoadViewWindow(nullptr, 0), 0);
  EXPECT_EQ(Text(p->view.values[kVwXScl]), "1");
  EXPECT_EQ(Text(p->view.values[kVwXMax]), "2");
  SetView(kVwXMax, "1\xE4\x04" "25");
  ASSERT_EQ(p->LoadViewWindow(nullptr, 0), 0);
  EXPECT_EQ(Text(p->view.values[kVwXScl]), Text(Num("-1")));
  SetView(kVwXMax, "1\xE4\x04" "100");
  ASSERT_EQ(p->LoadViewWindow(nullptr, 0), 0);
  EXPECT_EQ(BcdClassify(&p->view.values[kVwXScl]), kDecimalError);
}

TEST_F(PlotterTest, StoringGivesBackTheVariablesTheLoadRead) {
  GraphWindow* w = Open(kHalfHeight);
  GraphPlotter* p = w->Plotter();
  // The full height matters most: its load widens the y range, and a store that did not narrow it
  // again would make the view grow with every load and store.
  for (int height : {kHalfHeight, kFullHeight}) {
    Size(w, height);
    ViewWindowRecord read;
    ASSERT_EQ(ViewWindowRead(&read), 0);
    // The record as the window holds it for its own height.
    ASSERT_EQ(p->LoadViewWindow(nullptr, 0), 0);
    EXPECT_EQ(p->StoreViewWindow(p->view), 0);
    for (int k = 0; k < ViewWindowRecord::kCount; ++k)
      EXPECT_EQ(Text(GetView(k)), Text(read.values[k])) << "height " << height << " value " << k;
  }
  // On a log axis the ends come back raised and the scale and dot stay the user's.
  Size(w, kHalfHeight);
  ViewWindowSetItem1(1);
  SetView(kVwXMin, "0.01");
  SetView(kVwXMax, "1000");
  // The load puts its own scale into the record of a log axis. Storing that one would lose the
  // user's 5, so the variable has to keep its value.
  SetView(kVwXScl, "5");
  ASSERT_EQ(p->LoadViewWindow(nullptr, 0), 0);
  ASSERT_EQ(p->StoreViewWindow(p->view), 0);
  EXPECT_EQ(Text(GetView(kVwXMin)), Text(Num("0.01")));
  EXPECT_EQ(Text(GetView(kVwXMax)), "1000");
  EXPECT_EQ(Text(GetView(kVwXScl)), "5");
}

TEST_F(PlotterTest, TheUsersViewWindowIsCheckedBeforeItIsTaken) {
  GraphPlotter* p = Open(kHalfHeight)->Plotter();
  ViewWindowRecord good;
  ASSERT_EQ(ViewWindowRead(&good), 0);
  EXPECT_EQ(p->ValidateViewWindow(good), 0);
  // The scale 1E999 is refused on a linear axis and accepted on a log one, where the user's scale
  // is not used. With the log switch on, -7.7 passes as the minimum and 999 fails as the maximum:
  // the ends are judged as exponents.
  const struct {
    int k;
    const char* value;
    int log;
    int code;
  } cases[] = {
      {kVwTMax, "1\xE4\x04" "998", 0, kGraphErrorOutOfRange},
      {kVwXDot, "1\xE4\x04" "998", 0, kGraphErrorOutOfRange},
      {kVwYMin, "-1\xE4\x04" "998", 0, kGraphErrorOutOfRange},
      {kVwXScl, "1\xE4\x04" "999", 0, kGraphErrorOutOfRange},
      {kVwXScl, "1\xE4\x04" "999", 1, 0},
      {kVwXDot, "0", 0, kGraphErrorMinMax},
      {kVwYDot, "-1", 0, kGraphErrorMinMax},
      {kVwTStep, "0", 0, kGraphErrorMinMax},
      {kVwXMax, "999", 1, kGraphErrorOutOfRange},
  };
  for (const auto& c : cases) {
    // A fresh copy of the good record means that just one value differs from an accepted view
    // window.
    ViewWindowRecord r = good;
    r.values[c.k] = Num(c.value);
    // The switch is not part of the record, so it has to be set before the check reads it.
    ViewWindowSetItem1(c.log);
    EXPECT_EQ(p->ValidateViewWindow(r), c.code) << c.k << " " << c.value;
  }
}

// Snapping measures the value against the step: with 0.1, the value 3E-17 becomes zero and 3E-9
// stays. Closeness is relative: a difference of 1E-7 counts as close at 1 and 1E-5 does not. Two
// zeros do not count as close, so a caller has to test for zero separately.
TEST_F(PlotterTest, SmallValuesSnapToZeroAndCloseValuesCompareClose) {
  DecimalNumber x = Num("3\xE4\x04-17");
  SnapToZero(&x, Num("0.1"));
  EXPECT_TRUE(PlotIsZero(x));
  x = Num("3\xE4\x04-9");
  SnapToZero(&x, Num("0.1"));
  EXPECT_FALSE(PlotIsZero(x));
  EXPECT_TRUE(GraphPlotter::IsRelativelyClose(Num("1"), Num("1.0000001")));
  EXPECT_FALSE(GraphPlotter::IsRelativelyClose(Num("1"), Num("1.00001")));
  EXPECT_FALSE(GraphPlotter::IsRelativelyClose(Num("0"), Num("0")));
}

// Flag 25 works in reverse: 0 switches connecting on and 1 switches it off. The log bits come from
// the view window's switches, not from the set up flags.
TEST_F(PlotterTest, TheFormatFollowsTheSetUp) {
  StupSetFlag(25, 1);
  StupSetFlag(16, 2);
  StupSetFlag(15, 1);
  ViewWindowSetItem2(1);
  // Limits the comparison to the bits this part sets, because the other flags still have whatever
  // values the fixture left.
  const uint16_t mask = kFormatConnect | kFormatAxes | kFormatGrid | kFormatLogX | kFormatLogY;
  EXPECT_EQ(GraphReadFormat() & mask, kFormatAxes | kFormatGrid | kFormatLogY);
  StupSetFlag(25, 0);
  StupSetFlag(16, 0);
  StupSetFlag(15, 0);
  ViewWindowSetItem2(0);
  EXPECT_EQ(GraphReadFormat() & mask, kFormatConnect);
  // With the other flags at 0 the whole format word is known, and the loop below can compare it
  // exactly.
  for (int flag : {22, 14, 17, 13, 21, 18}) StupSetFlag(flag, 0);
  EXPECT_EQ(GraphReadFormat(), kFormatConnect);
  const struct {
    int flag;
    uint16_t bit;
  } bits[] = {{22, kFormatDerivative}, {14, kFormatCoordinates}, {17, kFormatLabels},
              {13, kFormatFunction},   {21, kFormatSimul},       {18, kFormatLeadingCursor}};
  // The flag is cleared again at the end of the round, so a wrong bit cannot hide behind one from
  // an earlier round.
  for (const auto& b : bits) {
    StupSetFlag(b.flag, 1);
    EXPECT_EQ(GraphReadFormat(), kFormatConnect | b.bit) << b.flag;
    StupSetFlag(b.flag, 0);
  }
}

}}  // namespace
