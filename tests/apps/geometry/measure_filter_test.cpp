// The figure filter and the choice of a measurement: class masks, the pick
// under the pen with its preferences, the pair pick, the selection counts,
// the shared handle, the kinds chosen for selections, the remembered views
// and their reset through the store's application-data reset.
#include <gtest/gtest.h>

#include "app/startup/startup.h"
#include "apps/geometry/measure/geo_figure_filter.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "geo_document_fixture.h"
#include "math2d/widgets/icon_drop_button.h"
#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_polygon_figure.h"
#include "storage/app_registry.h"

namespace { inline namespace TLX_UNITY_ID {

class MeasureFilterTest : public GeoDocumentTest {
 public:
  void SetUp() override {
    GeoDocumentTest::SetUp();
    GeoMeasureResetViews();
  }
  void TearDown() override {
    GeoMeasureResetViews();
    GeoDocumentTest::TearDown();
  }

  GeoSegmentFigure* Segment(GeoDocument& doc, GeoPointFigure* a, GeoPointFigure* b) {
    auto* s = new GeoSegmentFigure(a, b);
    doc.Store().AddFigure(s);
    return s;
  }
  static void Select(GeoFigure* f) { f->SetAttributeBits(kGeoAttrSelected, true); }
  // The measurement the selection gives, held.
  static MeasureRef Choose(GeoDocument& doc) {
    GeoFigureFilter filter(&doc.Figures());
    return MeasureRef(filter.GeoMeasureChoose());
  }
  // The views a kind's selector lists.
  static std::vector<MeasureView> SelectorViews(GeoMeasure* m) {
    std::vector<MeasureView> views;
    IconDropButton* b = m->CreateSelector();
    if (!b) return views;
    delete b;
    const auto* kind1 = dynamic_cast<GeoMeasureOneKind*>(m);
    const auto* kind2 = dynamic_cast<GeoMeasureTwoKind*>(m);
    const MeasureView* v = kind1 ? kind1->Views() : kind2 ? kind2->Views() : nullptr;
    for (; v && *v; ++v) views.push_back(*v);
    return views;
  }
};

}}  // namespace

TEST(FigureFilterClassTest, MaskBitsByTypeCode) {
  struct Case {
    uint32_t type;
    uint32_t bit;
  };
  const Case cases[] = {{7, 0x002},  {6, 0x004},  {11, 0x004}, {10, 0x008}, {1, 0x010},  {4, 0x010},
                        {5, 0x010},  {2, 0x020},  {3, 0x020},  {17, 0x020}, {20, 0x020}, {61, 0x020},
                        {64, 0x020}, {13, 0x040}, {57, 0x080}, {58, 0x080}, {59, 0x080}, {15, 0x100},
                        {8, 0},      {27, 0},     {0, 0},      {21, 0}};
  for (const Case& c : cases) EXPECT_EQ(GeoFigureClassBit(c.type), c.bit) << c.type;

  // Mask 0x06: points, lines and rays, no segments.
  GeoFigureFilter filter(nullptr, 0x06);
  GeoHeld<GeoPointFigure> p(GeoPt(0, 0));
  GeoHeld<GeoPointFigure> q(GeoPt(1, 0));
  GeoHeld<GeoLineFigure> line(GeoNum("0"), GeoNum("1"), GeoNum("0"));
  GeoHeld<GeoRayFigure> ray(p.get(), q.get());
  GeoHeld<GeoSegmentFigure> segment(p.get(), q.get());
  EXPECT_TRUE(filter.Accepts(p));
  EXPECT_TRUE(filter.Accepts(line));
  EXPECT_TRUE(filter.Accepts(ray));
  EXPECT_FALSE(filter.Accepts(segment));
  EXPECT_EQ(filter.PickAt(GeoBox(-1, -1, 1, 1), 0), nullptr);  // no list
}

TEST(FigureFilterClassTest, SharedHandleCountsAndFreesWithTheLast) {
  auto* filter = new GeoFigureFilter(nullptr);
  GeoSharedHandle a(filter);
  {
    GeoSharedHandle b(a);
    GeoSharedHandle c;
    c = b;
    EXPECT_EQ(filter->SharedCount(), 3);
    c.Release();
    EXPECT_EQ(filter->SharedCount(), 2);
  }
  EXPECT_EQ(filter->SharedCount(), 1);
  a = a;
  EXPECT_EQ(filter->SharedCount(), 1);
}

TEST_F(MeasureFilterTest, PickAtPrefersPointsThenSegmentsTouchedAtTheirMiddle) {
  for (bool pointFirst : {true, false}) {
    GeoDocument doc;
    // A segment through the pen area and, before or after it, a point there.
    GeoPointFigure* a = Point(doc, "-2", "0");
    GeoPointFigure* b = Point(doc, "2", "0");
    GeoPointFigure* p = nullptr;
    if (pointFirst) p = Point(doc, "1", "0");
    Segment(doc, a, b);
    if (!pointFirst) p = Point(doc, "1", "0");
    EXPECT_EQ(doc.PickAt(GeoBox("0.9", "-0.1", "1.1", "0.1"), 0), p) << pointFirst;
    // With the point bit cleared the point is refused and the segment found.
    doc.SetPickMask(0x1FF & ~0x002);
    GeoFigure* picked = doc.PickAt(GeoBox("0.9", "-0.1", "1.1", "0.1"), 0);
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(picked->TypeCode(), 10u);
    GeoFigure* first = nullptr;
    GeoFigure* second = nullptr;
    EXPECT_EQ(doc.PickPair(GeoBox("0.9", "-0.1", "1.1", "0.1"), 0, &first, &second), 3);
    EXPECT_EQ(first, picked);
  }
  // Two segments under the pen, the second touched at its midpoint.
  GeoDocument doc;
  GeoSegmentFigure* s1 = Segment(doc, Point(doc, "-3", "0"), Point(doc, "3", "0"));
  GeoSegmentFigure* s2 = Segment(doc, Point(doc, "1", "-1"), Point(doc, "1", "1"));
  EXPECT_EQ(doc.PickAt(GeoBox("0.9", "-0.1", "1.1", "0.1"), 0), s2);
  // Away from the second's middle the first found stays.
  EXPECT_EQ(doc.PickAt(GeoBox("0.9", "0.4", "1.1", "0.6"), 0), s2);
  EXPECT_EQ(doc.PickAt(GeoBox("-2.1", "-0.1", "-1.9", "0.1"), 0), s1);
}

TEST_F(MeasureFilterTest, PickPairJoinsFiguresThatCanMeet) {
  GeoDocument doc;
  GeoFreeCircleFigure* circle = Circle(doc, "0", "0", "1");
  GeoLineFigure* line = Line(doc, "1", "0", "-1");  // x = 1, touching the circle
  GeoFigure* first = nullptr;
  GeoFigure* second = nullptr;
  const GeoRect pen = GeoBox("0.9", "-0.1", "1.1", "0.1");
  EXPECT_EQ(doc.PickPair(pen, 0, &first, &second), 4);
  EXPECT_EQ(first, circle);
  EXPECT_EQ(second, line);
  // Without the pair bit the first figure stays alone.
  doc.SetPickMask(0x1FE);
  EXPECT_EQ(doc.PickPair(pen, 0, &first, &second), 3);
  EXPECT_EQ(first, circle);
  EXPECT_EQ(second, nullptr);
  // A point answers alone and at once; without the point bit it is skipped.
  doc.SetPickMask(0x1FF);
  GeoPointFigure* p = Point(doc, "1", "0");
  EXPECT_EQ(doc.PickPair(pen, 0, &first, &second), 1);
  EXPECT_EQ(first, p);
  doc.SetPickMask(0x1FD);
  EXPECT_EQ(doc.PickPair(pen, 0, &first, &second), 4);
  EXPECT_EQ(first, circle);
  // Nothing under the pen.
  EXPECT_EQ(doc.PickPair(GeoBox("4", "4", "4.1", "4.1"), 0, &first, &second), 0);
}

TEST_F(MeasureFilterTest, CountsVisibleSelectedFiguresAndLetsAPolygonIn) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "0", "0");
  GeoPointFigure* b = Point(doc, "1", "0");
  GeoPointFigure* hidden = Point(doc, "2", "0");
  auto* polygon = new GeoPolygonFigure();
  polygon->AddVertex(a);
  polygon->AddVertex(b);
  polygon->AddVertex(hidden);
  doc.Store().AddFigure(polygon);
  Select(a);
  Select(b);
  Select(hidden);
  hidden->SetAttributeBits(kGeoAttrVisible, false);
  Select(polygon);
  GeoFigure* first = nullptr;
  GeoFigure* second = nullptr;
  EXPECT_EQ(doc.CountSelected(&first, &second), 3);
  EXPECT_EQ(first, polygon);
  EXPECT_EQ(second, b);
  GeoFigureFilter filter(&doc.Figures());
  EXPECT_EQ(filter.CountSelectedBoxes(&first, &second), 0);
  EXPECT_EQ(first, nullptr);
}

TEST_F(MeasureFilterTest, ChoosesTheKindOfTheSelection) {
  GeoDocument doc;
  GeoPointFigure* p = Point(doc, "1", "1");
  Select(p);
  MeasureRef m = Choose(doc);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->TypeCode(), 7u);
  EXPECT_EQ(SelectorViews(m.Get()), (std::vector<MeasureView>{kCoordinatesView, kNameView}));
  EXPECT_EQ(m->Figure(0), p);

  // A line and a point: the point first, in either order.
  for (bool lineFirst : {true, false}) {
    GeoDocument d2;
    GeoLineFigure* l = nullptr;
    if (lineFirst) l = Line(d2, "0", "1", "0");
    GeoPointFigure* q = Point(d2, "0", "2");
    if (!lineFirst) l = Line(d2, "0", "1", "0");
    Select(l);
    Select(q);
    MeasureRef pf = Choose(d2);
    ASSERT_TRUE(pf);
    EXPECT_EQ(pf->TypeCode(), 13u);
    EXPECT_EQ(pf->Figure(0), q);
    EXPECT_EQ(pf->Figure(1), l);
  }

  // Nothing selected and nothing to total: none; a filled circle: the total.
  GeoDocument d3;
  GeoPointFigure* c = Point(d3, "0", "0");
  GeoPointFigure* rim = Point(d3, "1", "0");
  EXPECT_FALSE(Choose(d3));
  auto* circle = new GeoCircleFigure(c, rim);
  d3.Store().AddFigure(circle);
  d3.EndEdit();
  EXPECT_FALSE(Choose(d3));
  circle->SetFlagBits(kGeoFlagShaded, true);
  MeasureRef total = Choose(d3);
  ASSERT_TRUE(total);
  EXPECT_EQ(total->TypeCode(), 21u);
  total->SetValue(kAreaView);
  EXPECT_EQ(total->Text(kAreaView).Text(), std::string("3.141593"));

  // Three points with no polygon figure: a polygon formed from them, or none.
  GeoDocument d4;
  GeoPointFigure* a = Point(d4, "0", "0");
  Select(a);
  Select(Point(d4, "1", "0"));
  Select(Point(d4, "0", "1"));
  MeasureRef three = Choose(d4);
  ASSERT_TRUE(three);
  EXPECT_TRUE(three->TypeCode() == 6 || three->TypeCode() == 0);
}

TEST_F(MeasureFilterTest, BoxesAreMeasuredAloneOrNotAtAll) {
  GeoDocument doc;
  auto* box = new GeoMeasureBox();
  box->SetValid(true);
  doc.Store().AddFigure(box);
  Select(box);
  MeasureRef m = Choose(doc);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->TypeCode(), 22u);
  GeoSegmentFigure* s = Segment(doc, Point(doc, "0", "0"), Point(doc, "1", "0"));
  Select(s);
  EXPECT_FALSE(Choose(doc));
}

TEST_F(MeasureFilterTest, RemembersTheViewPerKindUntilTheReset) {
  GeoDocument doc;
  GeoLineFigure* l1 = Line(doc, "0", "1", "0");
  GeoLineFigure* l2 = Line(doc, "1", "1", "0");
  Select(l1);
  MeasureRef m = Choose(doc);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->RememberedView(), kEquationView);
  m->SetValue(kSlopeView);
  l1->SetAttributeBits(kGeoAttrSelected, false);
  Select(l2);
  MeasureRef again = Choose(doc);
  EXPECT_EQ(again->RememberedView(), kSlopeView);
  GeoMeasureResetViews();
  EXPECT_EQ(again->RememberedView(), kEquationView);

  // The store's reset of application data reaches geometry once installed.
  again->SetValue(kSlopeView);
  InstallHandheldSoftware();
  AppDataResetAll();
  EXPECT_EQ(Choose(doc)->RememberedView(), kEquationView);

  // Kinds 8 and 9 share one remembered view.
  std::unique_ptr<GeoMeasure> f(GeoMeasureMakeEmpty(8));
  std::unique_ptr<GeoMeasure> r(GeoMeasureMakeEmpty(9));
  f->SetValue(kEditCurveView);
  EXPECT_EQ(r->RememberedView(), kEditCurveView);
  std::unique_ptr<GeoMeasure> pc(GeoMeasureMakeEmpty(10));
  EXPECT_EQ(pc->RememberedView(), kEquationView);
}

TEST_F(MeasureFilterTest, RefreshMeasurementFollowsTheSelection) {
  GeoDocument doc;
  GeoPointFigure* p = Point(doc, "0", "0");
  doc.RefreshMeasurement();
  EXPECT_FALSE(doc.CurrentMeasure());
  Select(p);
  doc.RefreshMeasurement();
  ASSERT_TRUE(doc.CurrentMeasure());
  EXPECT_EQ(doc.CurrentMeasure()->TypeCode(), 7u);
  EXPECT_EQ(doc.CurrentMeasure()->RefCount(), 1);
}
