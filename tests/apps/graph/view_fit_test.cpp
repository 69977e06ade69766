// Fitting the view window: the y range re-centred for the other layout, the y range fitted to
// a function's values, the pixel and row conversions of the fit and the text evaluators.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "apps/graph/plot_decimal.h"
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
