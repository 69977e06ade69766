// What the measurement kinds show: slopes with the infinity sign, directions
// and angles in the display unit, an arc's length and sector area, a
// point's coordinates, the angle between segments and between lines, the
// yes/no tests, the math nodes of a segment, a vector and two figures, and
// the copy of a system node.
#include <gtest/gtest.h>

#include "app/startup/startup.h"

#include <memory>
#include <string>

#include "apps/geometry/figures/geo_polygon_figure.h"
#include "apps/geometry/math/geo_angle.h"
#include "apps/geometry/measure/geo_figure_filter.h"
#include "apps/geometry/measure/geo_measure_kinds.h"
#include "geo_document_fixture.h"
#include "math2d/nodes/matrix_grid.h"
#include "math2d/nodes/solve_node.h"
#include "math2d/nodes/template_kinds.h"
#include "math2d/nodes/text_node.h"

namespace { inline namespace TLX_UNITY_ID {

class MeasureValuesTest : public GeoDocumentTest {
 public:
  void SetUp() override {
    GeoDocumentTest::SetUp();
    // Remembered views outlive a single measurement, so they are reset before and after each test
    // to keep one test's views out of the next.
    GeoMeasureResetViews();
    StupSetPackedOption(1, 2);  // shown angles in degrees
  }
  void TearDown() override {
    GeoMeasureResetViews();
    GeoDocumentTest::TearDown();
  }
  // Makes two end points of its own, so segments built here share no point. The angle test needs a
  // common end and builds its segments by hand.
  GeoSegmentFigure* Segment(GeoDocument& doc, const std::string& x1, const std::string& y1, const std::string& x2,
                            const std::string& y2) {
    auto* s = new GeoSegmentFigure(Point(doc, x1, y1), Point(doc, x2, y2));
    doc.Store().AddFigure(s);
    return s;
  }
  // The measurement of the selected figures after an update.
  static MeasureRef Measure(GeoDocument& doc, std::initializer_list<GeoFigure*> selected) {
    doc.EndEdit();
    // Some tests measure several selections in one document, so the figures of the previous call
    // must be deselected first.
    doc.SelectAll(false);
    for (GeoFigure* f : selected) f->SetAttributeBits(kGeoAttrSelected, true);
    GeoFigureFilter filter(&doc.Figures());
    return MeasureRef(filter.GeoMeasureChoose());
  }
  // Makes the view current before reading it, and it stays current afterwards. Later calls that
  // take no view, such as IsPointValued, therefore depend on the last view read here.
  static std::string Text(const MeasureRef& m, MeasureView view) {
    m->SetValue(view);
    return m->Text(view).Text();
  }
  static std::string Linear(const NodeRef& node) { return node->ToLinearText(nullptr).Text(); }
};

}}  // namespace

TEST_F(MeasureValuesTest, VerticalSegmentsShowTheInfinitySignAndTheirDirection) {
  struct Case {
    const char* y1;
    const char* y2;
    const char* slope;
    const char* direction;
  };
  // Both segments lie on x=1 and differ only in the order of their ends. Upwards the direction is
  // 90; downwards it is 270, not -90, and the slope gets a minus sign. The length is 3 both ways.
  const Case cases[] = {{"1", "4", "\xEE\x05", "90"}, {"4", "1", "-\xEE\x05", "270"}};
  for (const Case& c : cases) {
    GeoDocument doc;
    GeoSegmentFigure* s = Segment(doc, "1", c.y1, "1", c.y2);
    MeasureRef m = Measure(doc, {s});
    ASSERT_TRUE(m);
    ASSERT_EQ(m->TypeCode(), 1u);
    EXPECT_EQ(Text(m, kSlopeView), c.slope);
    // The value itself has to be infinite, not just the shown text.
    EXPECT_TRUE(m->Value(kSlopeView).IsInfinite());
    EXPECT_EQ(Text(m, kDirectionView), c.direction);
    EXPECT_EQ(Text(m, kLengthView), "3");
    EXPECT_TRUE(m->IsNumeric());
    EXPECT_EQ(m->Label(kLengthView).Text(), std::string("Length"));
    // The default text stays the equation although the length was the last view read.
    EXPECT_EQ(m->DefaultText().Text(), std::string("x=1"));
  }
  // In radians the direction is pi/2.
  StupSetPackedOption(1, 1);
  GeoDocument doc;
  MeasureRef m = Measure(doc, {Segment(doc, "1", "1", "1", "4")});
  // The 90 degrees of the same upright segment, now to seven significant digits in radians. The
  // option stays changed at the end of the test; SetUp chooses degrees again for each test of this
  // fixture.
  EXPECT_EQ(Text(m, kDirectionView), "1.570796");
}

TEST_F(MeasureValuesTest, ArcsShowTheirLengthAndSectorArea) {
  GeoDocument doc;
  // A quarter circle of radius 2, given by start, end and centre. Its length is 2*pi/2 = pi and
  // its sector area is 4*pi/4 = pi, which is why two different views expect the same number.
  auto* arc = new GeoArcFigure(Point(doc, "2", "0"), Point(doc, "0", "2"), Point(doc, "0", "0"));
  doc.Store().AddFigure(arc);
  MeasureRef m = Measure(doc, {arc});
  ASSERT_TRUE(m);
  ASSERT_EQ(m->TypeCode(), 4u);
  EXPECT_EQ(Text(m, kPerimeterView), "3.141593");
  EXPECT_EQ(m->Label(kPerimeterView).Text(), std::string("Circum."));
  EXPECT_EQ(Text(m, kAreaView), "3.141593");
  EXPECT_EQ(Text(m, kRadiusView), "2");
  // A circle's node: x, the exponent 2, +y, the exponent 2 and the rest.
  NodeRef node;
  m->BuildNode(&node);
  const std::string text = m->DefaultText().Text();
  // The first seven characters of the default text are "x^2+y^2". They are replaced by the form
  // with exponent nodes, and the remainder is taken over from the text itself, so its digits are
  // not fixed here.
  EXPECT_EQ(Linear(node), "x^(2)+y^(2)" + text.substr(7));
}

TEST_F(MeasureValuesTest, PointsShowTheirCoordinatesWithSixDigits) {
  GeoDocument doc;
  GeoPoint third;
  // One third has no finite decimal form, so the test shows the cut to six digits, while the whole
  // number 2 gets no trailing zeros.
  third.SetXY(GeoNum("1") / GeoNum("3"), GeoNum("2"));
  auto* p = new GeoPointFigure(third);
  doc.Store().AddFigure(p);
  MeasureRef m = Measure(doc, {p});
  ASSERT_TRUE(m);
  EXPECT_EQ(Text(m, kCoordinatesView), "[0.333333,2]");
  EXPECT_TRUE(m->IsPointValued());
  EXPECT_EQ(m->PointText().Text(), std::string("[0.333333,2]"));
  // The label is given after the measurement was chosen, so the name view must read it from the
  // figure at the time of asking.
  p->SetLabel("P");
  EXPECT_EQ(Text(m, kNameView), "P");
  // Reading the name made that view current, and a name is no point value.
  EXPECT_FALSE(m->IsPointValued());
  NodeRef node;
  m->BuildNode(&node);
  // The node is still the column of coordinates although the name view is current.
  EXPECT_EQ(Linear(node), "[[0.333333],[2]]");
}

TEST_F(MeasureValuesTest, AnglesOfSegmentsAndOfLines) {
  GeoDocument doc;
  GeoPointFigure* o = Point(doc, "0", "0");
  // The segments leave the common point towards (1,0) and (-1,1), at 0 and 135 degrees, so the
  // supplementary angle is 180-135 = 45. Their lengths are 1 and the square root of 2, hence "No"
  // for equal length.
  auto* s1 = new GeoSegmentFigure(o, Point(doc, "1", "0"));
  auto* s2 = new GeoSegmentFigure(o, Point(doc, "-1", "1"));
  doc.Store().AddFigure(s1);
  doc.Store().AddFigure(s2);
  MeasureRef m = Measure(doc, {s1, s2});
  ASSERT_TRUE(m);
  ASSERT_EQ(m->TypeCode(), 17u);
  EXPECT_EQ(Text(m, kAngleView), "135");
  EXPECT_EQ(Text(m, kSupplementaryAngleView), "45");
  EXPECT_EQ(Text(m, kEqualLengthView), "No");

  GeoDocument d2;
  // The lines are y=0 and x+y=0. Lines have no start that would single out one of the two angles,
  // so the acute 45 is the angle and 135 the supplementary one, the reverse of the segments above.
  // Since they cross, their distance is 0.
  GeoLineFigure* l1 = Line(d2, "0", "1", "0");
  GeoLineFigure* l2 = Line(d2, "1", "1", "0");
  MeasureRef lines = Measure(d2, {l1, l2});
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->TypeCode(), 16u);
  EXPECT_EQ(Text(lines, kAngleView), "45");
  EXPECT_EQ(Text(lines, kSupplementaryAngleView), "135");
  EXPECT_EQ(Text(lines, kLengthView), "0");
  // A stored pair measurement keeps its acute mode and flip.
  NodeRef node;
  lines->BuildNode(&node);
  ASSERT_EQ(node->Kind(), kNodeKindSolve);
  // A search allowed to match at position 0 alone, which makes this a test of how the text begins.
  EXPECT_EQ(Linear(node).rfind("solve(", 0), 0u);
}

TEST_F(MeasureValuesTest, YesNoTestsAndDistances) {
  GeoDocument doc;
  // The centres of the first two circles are 3 apart, the sum of the radii 1 and 2, so they touch.
  // The third centre is about 7.07 from the first, far more than 1+1.
  GeoFreeCircleFigure* c1 = Circle(doc, "0", "0", "1");
  GeoFreeCircleFigure* c2 = Circle(doc, "3", "0", "2");
  GeoFreeCircleFigure* c3 = Circle(doc, "5", "5", "1");
  MeasureRef touching = Measure(doc, {c1, c2});
  ASSERT_EQ(touching->TypeCode(), 15u);
  EXPECT_EQ(Text(touching, kTangencyView), "Yes");
  MeasureRef apart = Measure(doc, {c1, c3});
  EXPECT_EQ(Text(apart, kTangencyView), "no");

  GeoPointFigure* p = Point(doc, "0", "2");
  GeoLineFigure* l = Line(doc, "0", "1", "0");
  MeasureRef pf = Measure(doc, {p, l});
  ASSERT_EQ(pf->TypeCode(), 13u);
  EXPECT_EQ(Text(pf, kLengthView), "2");
  EXPECT_EQ(pf->Label(kLengthView).Text(), std::string("Distance"));
  EXPECT_EQ(Text(pf, kIncidenceView), "No");
  // The point (1,0) lies on the circle of radius 1 around the origin.
  MeasureRef on = Measure(doc, {Point(doc, "1", "0"), c1});
  EXPECT_EQ(Text(on, kIncidenceView), "Yes");
}

TEST_F(MeasureValuesTest, SegmentNodesAreExactForIntegerEnds) {
  struct Case {
    const char* x2;
    const char* y2;
    std::string linear;
  };
  // Upright and level segments get the short forms. From (0,0) to (2,1) the slope stays the
  // fraction 1/2 and the intercept is written out unsimplified. The literals are split where a
  // digit follows a hex escape, which would otherwise take it in.
  const Case cases[] = {
      {"0", "3", "x=0"},
      {"2", "1", "y=x\xEE\x92" "1/2+0-1/2\xEE\x92" "0"},
      {"4", "0", "y=0"},
  };
  for (const Case& c : cases) {
    GeoDocument doc;
    MeasureRef m = Measure(doc, {Segment(doc, "0", "0", c.x2, c.y2)});
    NodeRef node;
    m->BuildNode(&node);
    EXPECT_EQ(node->Kind(), kNodeKindText);
    EXPECT_EQ(std::string(static_cast<TextNode*>(node.Get())->Text().Text()), c.linear) << c.x2;
  }
  // A non-integer end: the decimal equation.
  GeoDocument doc;
  // The end 0.5 is no integer, so the node's text falls back to the default text.
  MeasureRef m = Measure(doc, {Segment(doc, "0", "0", "0.5", "1")});
  NodeRef node;
  m->BuildNode(&node);
  EXPECT_EQ(std::string(static_cast<TextNode*>(node.Get())->Text().Text()), std::string(m->DefaultText().Text()));
}

TEST_F(MeasureValuesTest, VectorsShowTheirComponents) {
  GeoDocument doc;
  auto* v = new GeoVectorFigure(Point(doc, "1", "1"), Point(doc, "3", "0"));
  doc.Store().AddFigure(v);
  MeasureRef m = Measure(doc, {v});
  ASSERT_EQ(m->TypeCode(), 2u);
  // The components are end minus start: 3-1 = 2 and 0-1 = -1.
  EXPECT_EQ(Text(m, kEquationView), "(2,-1)");
  EXPECT_TRUE(m->IsPointValued());
  NodeRef node;
  m->BuildNode(&node);
  EXPECT_EQ(Linear(node), "[[2],[-1]]");
}

TEST_F(MeasureValuesTest, SystemNodeCopiesAreIndependent) {
  auto* grid = new MatrixGrid(2, 1);
  // This reference holds the grid in addition to the system node built below, which matters when
  // both are released at the end.
  NodeRef g(grid);
  grid->SetCell(0, 0, NodeRef(new TextNode(MbString("y=x"))));
  grid->SetCell(1, 0, NodeRef(new TextNode(MbString("y=1"))));
  NodeRef system(new SolveNode(g, NodeRef(new TextNode(MbString("x,y")))));
  NodeRef copy(system->Clone());
  auto* a = static_cast<SolveNode*>(system.Get());
  auto* b = static_cast<SolveNode*>(copy.Get());
  // Different addresses show that the copy has its own equations and variables; a shared child
  // would still pass the comparison of the texts.
  EXPECT_NE(a->Equations(), b->Equations());
  EXPECT_NE(a->Variables(), b->Variables());
  EXPECT_EQ(Linear(system), Linear(copy));
  // Dropping the original leaves the copy whole.
  system.Release();
  // The grid has a second holder in g. Without this release, a copy that shared the grid would
  // still print and the check below would prove nothing.
  g.Release();
  EXPECT_EQ(Linear(copy).rfind("solve(", 0), 0u);
}

TEST_F(MeasureValuesTest, TwoPointsOfARotationShowItsAngle) {
  GeoDocument doc;
  GeoPointFigure* centre = Point(doc, "0", "0");
  GeoPointFigure* b = Point(doc, "2", "0");
  // A rotation by 0.5 around the centre. The measurement is given just b and its image and has to
  // find the transformation that joins them.
  GeoFigure* rotation = doc.Store().AddTransformation(centre, 24, GeoNum("0.5"));
  ASSERT_NE(rotation, nullptr);
  GeoFigure* image = doc.Store().AddImage(rotation, b);
  ASSERT_NE(image, nullptr);
  MeasureRef m = Measure(doc, {b, image});
  ASSERT_TRUE(m);
  ASSERT_EQ(m->TypeCode(), 18u);
  // The cast relies on the type code 18 asserted above.
  auto* pair = static_cast<PointPairMeasure*>(m.Get());
  EXPECT_EQ(pair->Transformation(), rotation);
  const MeasureView* views = pair->Views();
  ASSERT_NE(views, nullptr);
  // The list of views ends with a zero. The rotation adds its angle after the length; for the
  // unrelated points further down, the zero already stands at index 1.
  EXPECT_EQ(views[0], kLengthView);
  EXPECT_EQ(views[1], kRotationAngleView);
  // The expected text is computed with the display unit conversion, so it follows the angle option
  // that is set.
  EXPECT_EQ(Text(m, kRotationAngleView), GeoMeasureNumberText(GeoAngleToDisplayUnit(GeoNum("0.5")), 7).Text());
  // Two points with nothing between them: the length only.
  MeasureRef plain = Measure(doc, {centre, b});
  EXPECT_EQ(static_cast<PointPairMeasure*>(plain.Get())->Views()[1], 0);
  EXPECT_EQ(Text(plain, kLengthView), "2");
}

TEST_F(MeasureValuesTest, ATypedScaleFactorChangesTheDilation) {
  InstallHandheldSoftware();  // typed numbers are read by the engine
  GeoDocument doc;
  GeoPointFigure* centre = Point(doc, "0", "0", true);
  GeoPointFigure* b = Point(doc, "1", "0", true);
  // With factor 2 around the origin, b at (1,0) has its image at (2,0), so the distance between
  // them is 1. With factor 3 the image lies at (3,0) and the distance becomes 2.
  GeoFigure* dilation = doc.Store().AddTransformation(centre, 25, GeoNum("2"));
  ASSERT_NE(dilation, nullptr);
  GeoFigure* image = doc.Store().AddImage(dilation, b);
  ASSERT_NE(image, nullptr);
  MeasureRef m = Measure(doc, {b, image});
  ASSERT_EQ(m->TypeCode(), 18u);
  EXPECT_EQ(Text(m, kScaleFactorView), "2");
  EXPECT_EQ(Text(m, kLengthView), "1");
  doc.BeginEdit();
  // Reading the length above made that view current, so the scale factor has to be chosen again
  // before a text is applied.
  m->SetValue(kScaleFactorView);
  // A factor of 0 would collapse each image onto the centre, so it is refused. The edit stays
  // usable, and the next text is applied within it.
  EXPECT_FALSE(m->Apply(doc.Store(), MbString("0")));
  ASSERT_TRUE(m->Apply(doc.Store(), MbString("3")));
  EXPECT_EQ(Text(m, kScaleFactorView), "3");
  EXPECT_EQ(Text(m, kLengthView), "2");
}
