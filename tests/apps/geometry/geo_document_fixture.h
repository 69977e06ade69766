// The fixture of the document tests: a fresh main memory with the set-up
// flags at their defaults, the memory screen of GeoScreenTest, and the
// makers of constructions that go through the document's store.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "apps/geometry/document/geo_document.h"
#include "apps/geometry/figures/geo_circle_figures.h"
#include "apps/geometry/figures/geo_line_figures.h"
#include "apps/geometry/figures/geo_point_figure.h"
#include "apps/geometry/figures/geo_relation.h"
#include "apps/geometry/figures/geo_valued_relations.h"
#include "apps/geometry/relations/geo_relation_list.h"
#include "geo_test_util.h"
#include "numtext/decimal_value.h"
#include "storage/mcs_image.h"
#include "storage/setup_flags.h"

class GeoDocumentTest : public GeoScreenTest {
 public:
  void SetUp() override {
    GeoScreenTest::SetUp();
    McsFormat();
    StupResetFlags();
  }

  // A point added to the store; pinned points are held where they are.
  GeoPointFigure* Point(GeoDocument& doc, const std::string& x, const std::string& y, bool pinned = false) {
    auto* p = new GeoPointFigure(GeoPt(x, y));
    if (pinned) p->SetFlagBits(kGeoFlagMeasured, true);
    doc.Store().AddFigure(p);
    return p;
  }
  GeoFreeCircleFigure* Circle(GeoDocument& doc, const std::string& x, const std::string& y, const std::string& r,
                              bool pinned = true) {
    auto* c = new GeoFreeCircleFigure();
    GeoCurveRecord v;
    v.kind = GeoCurveRecord::kCircle;
    v.a = GeoNum(x), v.b = GeoNum(y), v.c = GeoNum(r);
    c->SetValue(v);
    c->SetValid(true);
    if (pinned) c->SetFlagBits(kGeoFlagMeasured, true);
    doc.Store().AddFigure(c);
    return c;
  }
  // a*x + b*y + c = 0.
  GeoLineFigure* Line(GeoDocument& doc, const std::string& a, const std::string& b, const std::string& c,
                      bool pinned = true) {
    auto* l = new GeoLineFigure(GeoNum(a), GeoNum(b), GeoNum(c));
    if (pinned) l->SetFlagBits(kGeoFlagMeasured, true);
    doc.Store().AddFigure(l);
    return l;
  }
  // A constraint added as an object (joined to its parents).
  template <typename T, typename... Args>
  T* Tie(GeoDocument& doc, Args&&... args) {
    auto* r = new T(std::forward<Args>(args)...);
    doc.Store().AddObject(r);
    return r;
  }
};

// |a - b| below tolerance.
inline bool GeoClose(const DecimalNumber& a, const DecimalNumber& b, const char* tolerance = "1e-9") {
  return DecAbs(a - b) < GeoNum(tolerance);
}
inline bool GeoClose(const GeoPoint& a, const GeoPoint& b, const char* tolerance = "1e-9") {
  return GeoClose(a.x, b.x, tolerance) && GeoClose(a.y, b.y, tolerance);
}
inline bool GeoDefined(const GeoFigure* f) { return (f->State() & kGeoStateGeometrySet) != 0; }
