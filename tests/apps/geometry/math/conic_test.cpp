// Tests of the conic description record.
#include <gtest/gtest.h>

#include "apps/geometry/math/geo_conic.h"
#include "geo_cases.h"

namespace { inline namespace TLX_UNITY_ID {

using namespace geotest;

TEST(GeoConics, Record) {
  RunCases({
      {"default: the unit circle", [] { const GeoConic c; return Out(c.P0, c.P1, c.P2, c.kind); },
       {"0", "0", "1", "0", "0", "1", "0"}},
      {"parabola of focus (0, 1) and directrix y = -1", [] {
         GeoConic c;
         // The foot of the focus on y = -1 is (0, -1), so the vertex, the midpoint, is (0, 0).
         c.SetParabola(P("0", "1"), L("0", "1", "1"));
         return Out(c.P0, c.P1, c.P2, c.kind);
       }, {"0", "0", "0", "1", "0", "0", "2"}},
      {"focus and directrix back: the normal points away from the focus", [] {
         GeoConic c;
         c.SetParabola(P("0", "1"), L("0", "1", "1"));
         GeoPoint focus;
         GeoLine directrix;
         // The directrix is rebuilt from vertex and focus. It comes back as -y - 1 = 0, the same
         // line with the opposite normal.
         c.FocusAndDirectrix(&focus, &directrix);
         return Out(focus, directrix);
       }, {"0", "1", "0", "-1", "-1"}},
      {"a tilted parabola comes back", [] {
         GeoConic c;
         // The focus is 5 from the line and its foot is (0, 0), which makes the vertex (1.5, 2).
         c.SetParabola(P("3", "4"), L("0.6", "0.8", "0"));
         GeoPoint focus;
         GeoLine directrix;
         c.FocusAndDirectrix(&focus, &directrix);
         return Out(c.P0, focus, directrix);
       }, {"1.5", "2", "3", "4", "-0.6", "-0.8", "0"}, "1e-11"},
      {"axis vectors of the default record", [] {
         GeoPoint u, v;
         // The vectors are P1 - P0 and P2 - P0.
         GeoConic().AxisVectors(&u, &v);
         return Out(u, v);
       }, {"1", "0", "0", "1"}},
      {"translate by (2, 3)", [] {
         GeoConic c;
         c.Translate(P("2", "3"));
         return Out(c.P0, c.P1, c.P2, c.kind);
       }, {"2", "3", "3", "3", "2", "4", "0"}},
      {"Set", [] {
         GeoConic c;
         // Set stores the points as given: these three lie on one line and could not be axis ends.
         c.Set(P("1", "2"), P("3", "4"), P("5", "6"), kGeoConicHyperbola);
         return Out(c.P0, c.P1, c.P2, c.kind);
       }, {"1", "2", "3", "4", "5", "6", "1"}},
  });
  GeoConic a, b;
  EXPECT_TRUE(a == b);
  b.kind = kGeoConicHyperbola;
  EXPECT_FALSE(a == b);
  b = a;
  // Equality is exact, without a tolerance: a difference of 1e-10 in P2 is enough.
  b.P2 = P("0", "1.0000000001");
  EXPECT_FALSE(a == b);
}

}}  // namespace
