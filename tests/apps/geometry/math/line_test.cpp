// Tests of lines in normal form: values, normalising, equation texts and the
// clipping of a line to a rectangle.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_rect.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

// Hands named cases to RunCases, where a lambda computes numbers through Out and the strings
// beside it give the expected values, with a tolerance after them where one is needed. A line is
// held as a, b, c with ax + by + c = 0, so normal (0, 2) through (5, 3) gives c = -(0*5 + 2*3) =
// -6. The text test loops over a table instead, and the clipping cases share one rectangle
// captured by reference.
TEST(GeoLines, Operations) {
  RunCases({
      {"default is the y axis", [] { return Out(GeoLine()); }, {"1", "0", "0"}},
      {"ValueAt (3, 4) of y = 1", [] { return Out(GeoLineValueAt(P("3", "4"), L("0", "1", "-1"))); }, {"3"}},
      {"SetNormalPoint (0, 2) (5, 3)", [] { GeoLine l; l.SetNormalPoint(P("0", "2"), P("5", "3")); return Out(l); },
       {"0", "2", "-6"}},
      {"PointNearestOrigin of (0, 1, -3)", [] { return Out(L("0", "1", "-3").PointNearestOrigin()); }, {"0", "3"}},
      {"Normalize (3, 4, 10)", [] { GeoLine l = L("3", "4", "10"); l.Normalize(); return Out(l); }, {"0.6", "0.8", "2"}},
      {"Normalize (0, 0, 5) changes nothing", [] { GeoLine l = L("0", "0", "5"); l.Normalize(); return Out(l); },
       {"0", "0", "5"}},
      {"Negated", [] { return Out(L("1", "-2", "3").Negated()); }, {"-1", "2", "-3"}},
  });
}

TEST(GeoLines, EquationTexts) {
  struct Row {
    const char *a, *b, *c, *explicitText, *generalText;
  };
  // With b nonzero the explicit text solves for y: 2x-3y+1 has slope 2/3 and intercept 1/3,
  // printed to four decimals. With b zero it solves for x. It drops a coefficient of 1, while the
  // general text prints it.
  const Row rows[] = {
      {"-2", "1", "-3", "y=2" GEO_DOT "x+3", "-2" GEO_DOT "x+1" GEO_DOT "y-3=0"},
      {"1", "0", "-4", "x=4", "1" GEO_DOT "x-4=0"},
      {"0", "1", "-3", "y=3", "1" GEO_DOT "y-3=0"},
      {"1", "-1", "0", "y=x", "1" GEO_DOT "x-1" GEO_DOT "y=0"},
      {"1", "1", "1", "y=-x-1", "1" GEO_DOT "x+1" GEO_DOT "y+1=0"},
      {"1", "2", "-4", "y=-0.5" GEO_DOT "x+2", "1" GEO_DOT "x+2" GEO_DOT "y-4=0"},
      {"0", "2", "-4", "y=2", "2" GEO_DOT "y-4=0"},
      {"2", "-3", "1", "y=0.6667" GEO_DOT "x+0.3333", "2" GEO_DOT "x-3" GEO_DOT "y+1=0"},
      {"-3", "0", "0", "x=0", "-3" GEO_DOT "x=0"},
      {"0", "0", "5", "x=-" "\xEE\x05", "+5=0"},
  };
  for (const Row& row : rows) {
    const GeoLine l = L(row.a, row.b, row.c);
    SCOPED_TRACE(std::string(row.a) + " " + row.b + " " + row.c);
    EXPECT_STREQ(l.ToExplicitText().Text(), row.explicitText);
    EXPECT_STREQ(l.ToGeneralText().Text(), row.generalText);
    MbString chosen;
    l.ToText(&chosen, 1);
    EXPECT_STREQ(chosen.Text(), row.explicitText);
    // The string still holds the explicit text from flag 1, so ToText must replace the content and
    // not append to it.
    l.ToText(&chosen, 0);
    EXPECT_STREQ(chosen.Text(), row.generalText);
  }
}

TEST(GeoLines, ClipLineToARectangle) {
  GeoRect r;
  // The order is left, bottom, right, top: x runs from -1 to 1 and y from -2 to 2.
  r.Set(N("-1"), N("-2"), N("1"), N("2"));
  RunCases({
      {"y = x", [&] { GeoPoint p, q; const int ok = r.ClipLine(N("1"), N("-1"), N("0"), &p, &q); return Out(ok, p, q); },
       {"1", "-1", "-1", "1", "1"}},
      {"x = 0.5 meets top and bottom", [&] {
         GeoPoint p, q;
         const int ok = r.ClipLine(N("1"), N("0"), N("-0.5"), &p, &q);
         return Out(ok, p, q);
       }, {"1", "0.5", "2", "0.5", "-2"}},
      {"y = 3x leaves through top and bottom", [&] {
         // At x = 1 the line is already at y = 3, above the rectangle, so the ends lie on y = 2
         // and y = -2, at x = 2/3 and -2/3.
         GeoPoint p, q;
         const int ok = r.ClipLine(N("3"), N("-1"), N("0"), &p, &q);
         return Out(ok, p, q);
       }, {"1", "0.666666666666667", "2", "-0.666666666666667", "-2"}, "1e-11"},
      {"a line that misses gives 0 and leaves the points", [&] {
         // Both points start outside the rectangle, so a write by a call that answers 0 would
         // show.
         GeoPoint p = P("7", "7"), q = P("8", "8");
         const int ok = r.ClipLine(N("0"), N("1"), N("-5"), &p, &q);
         return Out(ok, p, q);
       }, {"0", "7", "7", "8", "8"}},
      {"no normal at all gives 0", [&] {
         GeoPoint p = P("7", "7"), q = P("8", "8");
         const int ok = r.ClipLine(N("0"), N("0"), N("1"), &p, &q);
         return Out(ok, p, q);
       }, {"0", "7", "7", "8", "8"}},
  });
}

}}  // namespace
