// Fitting the view window: the y range re-centred for the other layout, the y range fitted to
// a function's values, the pixel and row conversions of the fit and the text evaluators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "apps/graph/entry_text.h"
#include "apps/graph/plot_decimal.h"
#include "ui/mb_string.h"
#include "graph_window_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using ViewFitTest = GraphWindowTest;

ViewWindowRecord Record(const char* ymin, const char* ymax, const char* ydot) {
  ViewWindowRecord r{};
  BcdFromText(ymin, &r.values[kVwYMin]);
  BcdFromText(ymax, &r.values[kVwYMax]);
  BcdFromText(ydot, &r.values[kVwYDot]);
  return r;
}

double Value(const DecimalNumber& d) {
  char out[kNumTextSize] = {};
  DecimalNumber n = d;
  BcdToTextStandard(&n, out);
  std::string s(out);
  for (char& c : s)
    if (static_cast<unsigned char>(c) == 0xE4) c = 'e';
  // The exponent mark is two bytes; drop the second one.
  std::string t;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == 'e') {
      t += 'e';
      ++i;
      continue;
    }
    t += s[i];
  }
  return std::stod(t);
}

TEST_F(ViewFitTest, HeightAdjustRecentresTheYRangeOnTheRowsOfTheOtherLayout) {
  const int half = ViewWindowHalfRows(), full = GraphFullRows();
  EXPECT_EQ(half, 76);
  EXPECT_EQ(full, 176);
  ViewWindowRecord r = Record("1", "3", "0.1");
  ViewWindowHeightAdjust(&r, 0, 1);
  EXPECT_NEAR(Value(r.values[kVwYMin]), 2 - half * 0.05, 1e-12);
  EXPECT_NEAR(Value(r.values[kVwYMax]), 2 + half * 0.05, 1e-12);
  EXPECT_EQ(Value(r.values[kVwYDot]), 0.1) << "ydot is kept";
  // Back to full height: the full rows of the same ydot about the same centre.
  ViewWindowHeightAdjust(&r, 0, 0);
  EXPECT_NEAR(Value(r.values[kVwYMin]), 2 - full * 0.05, 1e-12);
  EXPECT_NEAR(Value(r.values[kVwYMax]), 2 + full * 0.05, 1e-12);
}

TEST_F(ViewFitTest, HeightAdjustOnALogAxisWorksOnTheLogarithms) {
  // 1 to 1E4 seen over the full rows: 4 decades on 176 rows, re-centred on 1E2 over 76 rows.
  ViewWindowRecord r = Record("1", "1\xE4\x04" "4", "123");
  ViewWindowHeightAdjust(&r, 1, 1);
  const double dot = 4.0 / 176;
  EXPECT_NEAR(std::log10(Value(r.values[kVwYMin])), 2 - 38 * dot, 1e-9);
  EXPECT_NEAR(std::log10(Value(r.values[kVwYMax])), 2 + 38 * dot, 1e-9);
  EXPECT_NEAR(Value(r.values[kVwYDot]), dot, 1e-12) << "ydot in logarithmic units per row";
  // A non-positive end changes nothing.
  for (const char* low : {"0", "-1"}) {
    ViewWindowRecord z = Record(low, "100", "0.5");
    const ViewWindowRecord before = z;
    ViewWindowHeightAdjust(&z, 1, 1);
    EXPECT_EQ(std::memcmp(&before, &z, sizeof z), 0) << low;
  }
}

TEST_F(ViewFitTest, HeightAdjustToHalfKeepsTheEndsFinite) {
  ViewWindowRecord r = Record("-9\xE4\x04" "996", "9\xE4\x04" "996", "1\xE4\x04" "996");
  ViewWindowHeightAdjust(&r, 0, 1);
  EXPECT_TRUE(PlotFinite(r.values[kVwYMin]));
  EXPECT_TRUE(PlotFinite(r.values[kVwYMax]));
  EXPECT_TRUE(PlotNegative(r.values[kVwYMin]));
  EXPECT_TRUE(PlotPositive(r.values[kVwYMax]));
}

}}  // namespace

namespace { inline namespace TLX_UNITY_ID {

std::string TokenForm(const char* readable) {
  MbString out;
  int error = 0;
  TokenTextString(&out, MbString(readable), &error);
  EXPECT_EQ(error, 0);
  return out.Text();
}

ViewWindowRecord XRange(const char* xmin, const char* xmax) {
  ViewWindowRecord r = Record("-3.8", "3.8", "0.1");
  BcdFromText(xmin, &r.values[kVwXMin]);
  BcdFromText(xmax, &r.values[kVwXMax]);
  r.values[kVwXDot] = PlotDiv(PlotSub(r.values[kVwXMax], r.values[kVwXMin]), PlotInt(154));
  return r;
}

TEST_F(ViewFitTest, FitYWidensTheRangeOfTheValuesByAnEighth) {
  ViewWindowRecord r = XRange("-2", "2");
  ASSERT_EQ(ViewWindowFitY(TokenForm("x^2").c_str(), &r), 0);
  EXPECT_NEAR(Value(r.values[kVwYMin]), -0.5, 1e-9);
  EXPECT_NEAR(Value(r.values[kVwYMax]), 4.5, 1e-9);
  EXPECT_NEAR(Value(r.values[kVwYDot]), 5.0 / 76, 1e-9);
  // ydot 0.0657...: first digit 6, so the scale is one power of ten more than 10^(-2 + 1).
  EXPECT_NEAR(Value(r.values[kVwYScl]), 1, 1e-12);
  // A constant keeps the window's height about it.
  ViewWindowRecord c = XRange("-2", "2");
  ASSERT_EQ(ViewWindowFitY(TokenForm("5").c_str(), &c), 0);
  EXPECT_NEAR(Value(c.values[kVwYMin]), 5 - 3.8, 1e-12);
  EXPECT_NEAR(Value(c.values[kVwYMax]), 5 + 3.8, 1e-12);
  // Undefined everywhere: the y range stays.
  ViewWindowRecord u = XRange("-2", "-1");
  ASSERT_EQ(ViewWindowFitY(TokenForm("log(x)").c_str(), &u), 0);
  EXPECT_NEAR(Value(u.values[kVwYMin]), -3.8, 1e-12);
}

TEST_F(ViewFitTest, PixelToXAndValueToRow) {
  const ViewWindowRecord r = XRange("-7.7", "7.7");
  EXPECT_EQ(Text(ViewWindowPixelToX(r, 77)), "0") << "snapped to zero";
  EXPECT_NEAR(Value(ViewWindowPixelToX(r, 154)), 7.7, 1e-12);
  int32_t row = -1;
  EXPECT_EQ(ViewWindowValueToRow(r, Num("0"), 0, &row), 0u);
  EXPECT_EQ(row, 38);
  EXPECT_EQ(ViewWindowValueToRow(r, Num("4"), 0, &row), static_cast<uint32_t>(kPixelAbove));
  EXPECT_EQ(ViewWindowValueToRow(r, Num("-4"), 0, &row), static_cast<uint32_t>(kPixelBelow));
  DecimalNumber undefined;
  BcdSetUndefined(&undefined);
  EXPECT_EQ(ViewWindowValueToRow(r, undefined, 0, &row), static_cast<uint32_t>(kPixelYNotFinite));
  DecimalNumber low, high;
  BcdSetError(3, &low);
  BcdSetError(3, &high);
  TrackMinMax(Num("2"), 0, &low, &high);
  TrackMinMax(Num("-1"), 0, &low, &high);
  TrackMinMax(Num("-9"), kPixelYNotFinite, &low, &high);
  EXPECT_EQ(Text(low), "-1");
  EXPECT_EQ(Text(high), "2");
}

TEST_F(ViewFitTest, TextEvaluatorsShareOneCore) {
  EXPECT_EQ(Text(EvalTextAtX("x^2+1", Num("3"))), "10");
  EXPECT_EQ(Text(EvalTextAtZero("2+3")), "5");
  DecimalNumber out;
  EXPECT_EQ(EvalTextAtXCode("x*2", Num("4"), &out), 0);
  EXPECT_EQ(Text(out), "8");
  EvalTextAtZeroCode("1/x", &out);
  EXPECT_FALSE(PlotFinite(out));
  EXPECT_NE(EvalTextAtZeroCode("1+", &out), 0);
  EXPECT_FALSE(PlotFinite(out));
}

}}  // namespace
