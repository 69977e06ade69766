// Points and the straight figures: construction, picking, sameness, names,
// drawing pictures, label placement, images under a transformation, and
// which dragger their constraints ask for.
#include <gtest/gtest.h>

#include <algorithm>

#include "apps/geometry/figures/geo_constraint_record.h"
#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using PointLineTest = GeoScreenTest;

// A dependent of a chosen constraint code and weight, to steer CreateDragger.
class CodedRelation : public GeoRelation {
 public:
  CodedRelation(GeoFigure* first, GeoFigure* second, int32_t code, uint32_t type = 90)
      : GeoRelation(first, second), code_(code), type_(type) {}
  uint32_t TypeCode() const override { return type_; }
  int32_t KindCode() const override { return code_; }

 private:
  int32_t code_;
  uint32_t type_;
};

}}  // namespace

TEST(GeoPoints, ANewPointAndItsAnswers) {
  GeoPointFigure p(GeoPt(1, 2));
  EXPECT_EQ(p.Width(), 1);
  EXPECT_TRUE(p.LabelShown());
  EXPECT_EQ(p.Flags(), kGeoFlagFree | kGeoFlagMovable);
  EXPECT_EQ(p.Attributes(), 0x9064);
  EXPECT_EQ(p.TypeCode(), 7u);
  EXPECT_EQ(p.KindCode(), 12);
  EXPECT_EQ(p.ConstraintCode(), 10);
  EXPECT_EQ(p.DisplayCode(), 7u);
  EXPECT_TRUE(p.GetNumber() == DecimalNumber());
  EXPECT_TRUE(p.PointAt(DecimalNumber(3)).y == DecimalNumber(2));
  GeoPoint out;
  EXPECT_TRUE(p.PositionInto(&out)->x == DecimalNumber(1));
  GeoPointFigure origin;
  EXPECT_TRUE(origin.GetPosition().x == DecimalNumber() && origin.GetPosition().y == DecimalNumber());
  GeoRect r;
  EXPECT_TRUE(p.GetBounds(r, 0));
  EXPECT_TRUE(r.xmin == DecimalNumber(1) && r.xmax == DecimalNumber(1) && r.ymax == DecimalNumber(2));
  GeoLineFigure line;
  EXPECT_TRUE(line.Value().a == DecimalNumber() && line.Value().b == DecimalNumber(1));
  EXPECT_EQ(line.KindCode(), 9);
  EXPECT_FALSE(line.GetBounds(r, 0));
  EXPECT_TRUE(line.GetDirection().x == DecimalNumber(1) && line.GetDirection().y == DecimalNumber());
}

TEST(GeoPoints, PickedInsideTheRectangleBordersIncluded) {
  GeoPointFigure p(GeoPt(1, 2));
  EXPECT_EQ(p.HitTest(GeoBox(1, 2, 3, 4), 0), 1);  // the corner
  EXPECT_EQ(p.HitTest(GeoBox(0, 0, 1, 2), 0), 1);
  EXPECT_EQ(p.HitTest(GeoBox("1.0000001", "0", "3", "3"), 0), 0);
  p.SetAttributeBits(kGeoAttrVisible, false);
  EXPECT_EQ(p.HitTest(GeoBox(0, 0, 3, 3), 0), 0);
  p.SetAttributeBits(kGeoAttrVisible, true);
  p.SetValid(false);
  EXPECT_EQ(p.HitTest(GeoBox(0, 0, 3, 3), 0), 0);
  p.SetValid(true);
  DecimalNumber infinite;
  infinite.SetKind(2);
  p.SetPointValue(infinite, DecimalNumber(2));
  EXPECT_EQ(p.HitTest(GeoBox(0, 0, 3, 3), 0), 0);
  EXPECT_EQ(p.HitTestChecked(GeoBox(0, 0, 3, 3), 0), 0);
}

TEST(GeoLines, SamenessNamesAndNearestPoints) {
  GeoHeld<GeoPointFigure> a(GeoPt(0, 0)), b(GeoPt(4, 0));
  a->SetLabel("A");
  b->SetLabel("B");
  GeoSegmentFigure ab(a, b), ba(b, a);
  GeoRayFigure rab(a, b), rba(b, a), rab2(a, b);
  GeoVectorFigure vab(a, b), vba(b, a);
  EXPECT_TRUE(ab.IsSameAs(&ba));
  EXPECT_FALSE(rab.IsSameAs(&rba));
  EXPECT_TRUE(rab.IsSameAs(&rab2));
  EXPECT_FALSE(vab.IsSameAs(&vba));
  EXPECT_FALSE(ab.IsSameAs(&rab));
  EXPECT_FALSE(ab.IsSameAs(nullptr));
  rab.SetLabel("r");
  vab.SetLabel("v");
  GeoLineFigure line;
  const struct {
    const GeoFigure* figure;
    const char* name;
    const char* snap;
  } names[] = {
      {a.get(), "Point A", "Snap toA"},           {&ab, "AB", "Snap toAB"},       {&rab, "Ray r", "Snap to Liner"},
      {&vab, "Vector v", "Snap to Vectorv"}, {&line, "Line", "Snap to Line"},
  };
  for (const auto& n : names) {
    EXPECT_STREQ(n.figure->NameText().Text(), n.name);
    EXPECT_STREQ(n.figure->SnapText().Text(), n.snap);
  }
  // Along the segment, and the foot of a point off it.
  DecimalNumber t;
  const GeoPoint foot = ab.NearestPoint(GeoPt(1, 3), &t);
  EXPECT_TRUE(t == GeoNum("0.25") && foot.x == DecimalNumber(1) && foot.y == DecimalNumber());
  EXPECT_TRUE(ab.PointAt(GeoNum("0.75")).x == DecimalNumber(3));
  EXPECT_TRUE(ab.ReferencePoint().x == DecimalNumber(2));
  EXPECT_TRUE(ab.GetDirection().x == DecimalNumber(4));
  GeoHeld<GeoPointFigure> c(GeoPt(2, 2)), d(GeoPt(2, 2));
  GeoSegmentFigure point(c, d);
  t = DecimalNumber(9);
  point.NearestPoint(GeoPt(5, 5), &t);
  EXPECT_TRUE(t == DecimalNumber());
  // The shared point of two straight figures.
  GeoSegmentFigure ac(a, c), cd(c, d);
  EXPECT_EQ(ab.CommonPoint(&ac), a.get());
  EXPECT_EQ(ac.CommonPoint(&cd), c.get());
  EXPECT_EQ(ab.CommonPoint(&cd), nullptr);
  EXPECT_TRUE(ab.HasParent(a) && !ab.HasParent(c));
  // The value is the line through the two points; the line's reference
  // point is the foot from the origin.
  GeoLineFigure shifted(DecimalNumber(), DecimalNumber(1), DecimalNumber(-3));
  EXPECT_TRUE(shifted.ReferencePoint().y == DecimalNumber(3));
  EXPECT_TRUE(ab.GetLine().n.y == DecimalNumber(1) || ab.GetLine().n.y == DecimalNumber(-1));
}

TEST(GeoLines, PickingSegmentsRaysLinesAndVectors) {
  GeoHeld<GeoPointFigure> a(GeoPt(0, 0)), b(GeoPt(4, 0));
  GeoSegmentFigure segment(a, b);
  GeoRayFigure ray(a, b);
  GeoVectorFigure vector(a, b);
  GeoLineFigure line;  // y = 0
  const struct {
    GeoRect rect;
    int segment, ray, vector, line;
  } cases[] = {
      {GeoBox(1, -1, 2, 1), 1, 1, 1, 1},
      {GeoBox(5, -1, 6, 1), 0, 1, 0, 1},    // beyond b: only the ray and the line
      {GeoBox(-3, -1, -2, 1), 0, 0, 0, 1},  // behind the start
      {GeoBox(-1, -1, 1, 1), 1, 0, 1, 1},   // centred on the start: the product is 0
      {GeoBox(1, 1, 2, 2), 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(segment.HitTest(c.rect, 0), c.segment) << GeoText(c.rect.xmin);
    EXPECT_EQ(ray.HitTest(c.rect, 0), c.ray) << GeoText(c.rect.xmin);
    EXPECT_EQ(vector.HitTest(c.rect, 0), c.vector) << GeoText(c.rect.xmin);
    EXPECT_EQ(line.HitTest(c.rect, 0), c.line) << GeoText(c.rect.xmin);
  }
  // An undefined point makes the figure undefined: never hit, bounds still.
  b->SetValid(false);
  EXPECT_FALSE(segment.IsDefined());
  EXPECT_EQ(segment.HitTest(GeoBox(1, -1, 2, 1), 0), 0);
  GeoRect r;
  EXPECT_TRUE(segment.GetBounds(r, 0));
  EXPECT_FALSE(ray.GetBounds(r, 0));
  b->SetValid(true);
  line.SetLineValue(GeoNum("1e999"), DecimalNumber(1), DecimalNumber());
  EXPECT_EQ(line.HitTest(GeoBox(1, -1, 2, 1), 0), 0);
}

TEST(GeoLines, DraggersFollowTheConstraints) {
  // Records hold their figure through a counted reference: heap figures.
  GeoHeld<GeoPointFigure> p, other;
  GeoHeld<GeoLineFigure> line;
  enum Record { kNone, kFree, kBuilt };
  struct Case {
    const char* what;
    GeoFigure* figure;
    int32_t total;
    std::vector<int32_t> codes;  // of the active dependents, in order
    uint16_t flags;
    Record record;
  };
  // The rows of the tangent, conic, curve and image relations build their
  // records from the kind codes alone.
  const Case cases[] = {
      {"point free", p, 0, {}, 0, kFree},
      {"point held", p, 2, {21}, kGeoFlagFree, kFree},
      {"point on one curve", p, 2, {18}, 0, kBuilt},
      {"point 18 with another", p, 2, {18, 21}, 0, kNone},
      {"point 21 and 27", p, 2, {21, 27}, 0, kBuilt},
      {"point 21 alone", p, 2, {21}, 0, kNone},
      {"point 33", p, 2, {33}, 0, kFree},
      {"point 35 with any", p, 2, {35, 40}, 0, kBuilt},
      {"point 30 and 31", p, 2, {30, 31}, 0, kBuilt},
      {"point total 1", p, 1, {27}, 0, kBuilt},
      {"point total 1, 22", p, 1, {22}, 0, kNone},
      {"point total 3", p, 3, {18, 27}, 0, kBuilt},
      {"point total 3 held", p, 3, {18, 27}, kGeoFlagMeasured, kNone},
      {"point total 4", p, 4, {21}, 0, kNone},
      {"line free", line, 0, {}, 0, kFree},
      {"line held", line, 2, {40}, kGeoFlagMeasured, kFree},
      {"line 21 and 22", line, 2, {21, 22}, 0, kBuilt},
      {"line 21 alone", line, 2, {21}, 0, kNone},
      {"line 25", line, 2, {25}, 0, kBuilt},
      {"line 25 and more", line, 2, {25, 30}, 0, kBuilt},
      {"line total 1", line, 1, {36}, 0, kBuilt},
      {"line total 1, 24", line, 1, {24}, 0, kNone},
      {"line total 3", line, 3, {21}, 0, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ShortRef> held;
    for (int32_t code : c.codes) {
      auto* r = new CodedRelation(c.figure, other, code);
      held.emplace_back(r);
      c.figure->AddDependent(r);
    }
    c.figure->SetFlags(c.flags);
    c.figure->SetAttributeBits(kGeoAttrConstrained, false);
    c.figure->SetConstraintTotal(c.total);
    const bool answer = c.record != kNone;
    EXPECT_EQ(c.figure->CreateDragger(nullptr, false), answer);
    ConstraintRecord sentinel;
    ConstraintRecord* out = &sentinel;
    EXPECT_EQ(c.figure->CreateDragger(&out, true), answer);
    if (c.record == kFree) {
      auto* record = dynamic_cast<FreeFigureRecord*>(out);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->Target(), c.figure);
      delete out;
    } else if (c.record == kBuilt) {
      ASSERT_NE(out, nullptr);
      EXPECT_NE(out, &sentinel);
      EXPECT_EQ(dynamic_cast<FreeFigureRecord*>(out), nullptr);
      delete out;
    } else {
      EXPECT_EQ(out, &sentinel);
    }
    if (c.total == 3 && answer) {
      // A constrained figure (attribute bit 6) takes no dragger of three.
      c.figure->SetAttributeBits(kGeoAttrConstrained, true);
      EXPECT_FALSE(c.figure->CreateDragger(nullptr, false));
    }
    for (const ShortRef& r : held) c.figure->RemoveDependent(static_cast<GeoFigure*>(r.Get()));
  }
  // Weight 2 on a line's first code-21 relation: the one-relation dragger.
  auto* weighted = new CodedRelation(line, other, 21);
  weighted->SetConstraintWeight(2);
  line->AddDependent(weighted);
  line->SetConstraintTotal(2);
  line->SetFlags(0);
  EXPECT_TRUE(line->CreateDragger(nullptr, false));
  // Two code-21 relations on a point: not when their other figures are
  // already tied by a relation of type 37.
  p->AddDependent(new CodedRelation(p, line, 21));
  p->AddDependent(new CodedRelation(p, other, 21));
  p->SetConstraintTotal(2);
  p->SetFlags(0);
  EXPECT_TRUE(p->CreateDragger(nullptr, false));
  auto* tie = new GeoRelation37(line, other);
  tie->LinkToParents();
  EXPECT_FALSE(p->CreateDragger(nullptr, false));
}

TEST_F(PointLineTest, DrawingsMatchTheirPictures) {
  const auto canvas = Canvas();
  GeoHeld<GeoPointFigure> a(GeoPt(-4, 2)), b(GeoPt(-1, 2)), c(GeoPt(2, -2));
  a->SetAttributeBits(kGeoAttrLabelShown, false);
  b->SetAttributeBits(kGeoAttrLabelShown, false);
  c->SetAttributeBits(kGeoAttrLabelShown, false);
  // A point of width 1: a 3 x 3 square about (40, 30).
  Draw([&] { a->Draw(*canvas); });
  EXPECT_EQ(Picture(screen, GeoScreenBox(38, 28, 42, 32)),
            ".....\n"
            ".XXX.\n"
            ".XXX.\n"
            ".XXX.\n"
            ".....\n");
  // A segment of width 2 from (40, 30) to (70, 30).
  screen.Clear();
  GeoSegmentFigure segment(a, b);
  segment.SetWidth(2);
  Draw([&] { segment.Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 62);
  // Its two ends: two rows thick, from column 40 to column 70.
  EXPECT_EQ(Picture(screen, GeoScreenBox(37, 28, 43, 33)),
            ".......\n"
            ".......\n"
            "...XXXX\n"
            "...XXXX\n"
            ".......\n"
            ".......\n");
  EXPECT_EQ(Picture(screen, GeoScreenBox(67, 28, 73, 33)),
            ".......\n"
            ".......\n"
            "XXXX...\n"
            "XXXX...\n"
            ".......\n"
            ".......\n");
  EXPECT_EQ(target.pen, 1);  // the width goes back to 1
  // The line x = 1 across the whole view.
  screen.Clear();
  GeoLineFigure line(DecimalNumber(1), DecimalNumber(), DecimalNumber(-1));
  Draw([&] { line.Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 101);
  // Column 90 from the top row of the view to its bottom row, 100.
  EXPECT_EQ(Picture(screen, GeoScreenBox(88, 0, 92, 2)) + Picture(screen, GeoScreenBox(88, 98, 92, 101)),
            "..X..\n"
            "..X..\n"
            "..X..\n"
            "..X..\n"
            "..X..\n"
            "..X..\n"
            ".....\n");
  // A ray from (2, -2) through (-1, 2) on to the top border: the pixels
  // of the view's part, from (100, 70) up and to the left to (70, 30)
  // and on to row 0.
  screen.Clear();
  GeoRayFigure ray(c, b);
  Draw([&] { ray.Draw(*canvas); });
  EXPECT_EQ(screen.GetPixel(100, 70), 1);
  EXPECT_EQ(screen.GetPixel(70, 30), 1);
  EXPECT_EQ(screen.GetPixel(101, 71), 0);  // nothing behind the start
  int topRow = 0;
  for (int x = 0; x < 160; ++x) topRow += screen.GetPixel(x, 0);
  EXPECT_EQ(topRow, 1);
  EXPECT_EQ(Picture(screen, GeoScreenBox(96, 66, 101, 71)),
            ".X....\n"
            "..X...\n"
            "..X...\n"
            "...X..\n"
            "....X.\n"
            "......\n");
  // Hidden or undefined: nothing.
  screen.Clear();
  ray.SetAttributeBits(kGeoAttrVisible, false);
  line.SetValid(false);
  Draw([&] {
    ray.Draw(*canvas);
    line.Draw(*canvas);
  });
  EXPECT_EQ(CountSet(screen), 0);
}

TEST_F(PointLineTest, LabelsLeanByTheSlope) {
  const auto canvas = Canvas();
  GeoHeld<GeoPointFigure> a(GeoPt(-4, 0)), b(GeoPt(0, 0)), c(GeoPt(0, 4));
  GeoSegmentFigure flat(a, b), rising(a, c);
  const struct {
    GeoSegmentFigure* segment;
    int code;
    int other;
  } cases[] = {{&flat, 5, 4}, {&rising, 4, 5}};
  for (const auto& c : cases) {
    // What the label adds: the drawing with it against the one without.
    c.segment->SetLabel("M");
    c.segment->SetAttributeBits(kGeoAttrLabelShown, false);
    screen.Clear();
    Draw([&] { c.segment->Draw(*canvas); });
    const std::string bare = Picture(screen, GeoScreenBox(0, 0, 159, 100));
    c.segment->SetAttributeBits(kGeoAttrLabelShown, true);
    screen.Clear();
    Draw([&] { c.segment->Draw(*canvas); });
    const std::string labelled = Picture(screen, GeoScreenBox(0, 0, 159, 100));
    const auto added = [&](const UiRect& box) {
      int n = 0;
      for (int y = std::max<int>(box.top, 0); y <= std::min<int>(box.bottom, 100); ++y) {
        for (int x = std::max<int>(box.left, 0); x <= std::min<int>(box.right, 159); ++x) {
          const size_t at = static_cast<size_t>(y) * 161 + static_cast<size_t>(x);
          n += bare[at] != labelled[at] ? 1 : 0;
        }
      }
      return n;
    };
    const GeoPoint middle =
        GeoPointMidpoint(c.segment->FirstPoint()->GetPosition(), c.segment->SecondPoint()->GetPosition());
    EXPECT_GT(added(canvas->LabelBox(middle, "M", c.code, 2)), 0) << "code " << c.code;
    EXPECT_EQ(added(canvas->LabelBox(middle, "M", c.other, 2)), 0) << "code " << c.other;
  }
}

TEST_F(PointLineTest, VectorsGrowAHeadPastTenPixels) {
  const auto canvas = Canvas();
  GeoHeld<GeoPointFigure> a(GeoPt(0, 0)), b(GeoPt(1, 0)), c(GeoPt("1.01", "0"));
  GeoVectorFigure exact(a, b), longer(a, c);
  Draw([&] { exact.Draw(*canvas); });
  EXPECT_EQ(CountSet(screen), 11);  // the shaft only
  screen.Clear();
  Draw([&] { longer.Draw(*canvas); });
  EXPECT_GT(CountSet(screen), 11);
  // The head reaches 4 pixels back and 2 to each side; width 2 doubles it.
  EXPECT_EQ(screen.GetPixel(86, 48), 1);
  EXPECT_EQ(screen.GetPixel(86, 52), 1);
  screen.Clear();
  longer.SetWidth(2);
  Draw([&] { longer.Draw(*canvas); });
  EXPECT_EQ(screen.GetPixel(82, 46), 1);
  EXPECT_EQ(screen.GetPixel(82, 54), 1);
}

TEST_F(PointLineTest, MarksAreHandlesAtTheThirds) {
  const auto canvas = Canvas();
  GeoHeld<GeoPointFigure> a(GeoPt(-3, 0)), b(GeoPt(3, 0));
  GeoSegmentFigure segment(a, b);
  Draw([&] { segment.DrawMark(*canvas, 1); });
  // Handles of 7 x 7 at the thirds, about (70, 50) and (90, 50).
  EXPECT_EQ(CountSet(screen), 98);
  EXPECT_EQ(screen.GetPixel(70, 50) + screen.GetPixel(90, 50) + screen.GetPixel(67, 47), 3);
  segment.DrawUnmarked(*canvas);
  EXPECT_EQ(CountSet(screen), 0);
  GeoLineFigure line;  // y = 0, visible from x -8 to 8
  Draw([&] { line.DrawMark(*canvas, 1); });
  EXPECT_EQ(screen.GetPixel(53, 50) + screen.GetPixel(107, 50), 2);
  screen.Clear();
  Draw([&] { a->DrawMark(*canvas, 1); });
  EXPECT_EQ(CountSet(screen), 49);
}

TEST(GeoImages, ImagesCarryStyleAndPrimedLabels) {
  GeoDocument doc;
  auto* a = new GeoPointFigure(GeoPt(0, 0));
  auto* b = new GeoPointFigure(GeoPt(1, 0));
  doc.Store().AddFigure(a);
  doc.Store().AddFigure(b);
  auto* ray = new GeoRayFigure(a, b);
  ray->SetLabel("r");
  ray->SetWidth(3);
  ray->SetAttributeBits(kGeoAttrLabelShown, true);
  doc.Store().AddFigure(ray);
  auto* vector = new GeoVectorFigure(b, a);
  doc.Store().AddFigure(vector);
  auto* segment = new GeoSegmentFigure(a, b);
  segment->SetLabel("s");
  doc.Store().AddFigure(segment);
  auto* shift = new GeoTestTransformation(GeoTransformTranslation(GeoPt(0, 5)));
  doc.Store().AddFigure(shift);
  const int32_t before = doc.Store().Objects().Count();
  ray->CopyTransformed(&doc, shift, 0);
  vector->CopyTransformed(&doc, shift, 0);
  segment->CopyTransformed(&doc, shift, 0);
  // Two point images (made once each, each joined to its source by a pair
  // of constraints), three figures and their end relations.
  EXPECT_EQ(doc.Store().Objects().Count(), before + 2 + 2 * 2 + 3 * 3);
  GeoPointFigure* imageA = static_cast<GeoPointFigure*>(doc.Store().AddImage(shift, a));
  ASSERT_NE(imageA, nullptr);
  EXPECT_TRUE(imageA->GetPosition().y == DecimalNumber(5));
  EXPECT_EQ(doc.Store().AddImage(shift, a), imageA);
  std::vector<GeoTwoPointFigure*> images;
  // In the order they were made: the figure list.
  for (GeoFigure* f = doc.Figures().First(); f; f = doc.Figures().Next()) {
    auto* two = dynamic_cast<GeoTwoPointFigure*>(f);
    if (two && two->FirstPoint() != a && two->FirstPoint() != b) images.push_back(two);
  }
  ASSERT_EQ(images.size(), 3u);
  EXPECT_STREQ(images[0]->GetLabel().Text(), "r'");
  EXPECT_EQ(images[0]->Width(), 3);
  EXPECT_TRUE(images[0]->LabelShown());
  EXPECT_TRUE(images[1]->GetLabel().IsEmpty());
  EXPECT_TRUE(images[2]->GetLabel().IsEmpty());  // a segment takes no label
  EXPECT_EQ(images[0]->FirstPoint(), imageA);
  // A line's and a point's own images.
  GeoLineFigure line;
  ShortRef lineImage(line.CreateImage(GeoTransformTranslation(GeoPt(0, 5))));
  EXPECT_TRUE(static_cast<GeoLineFigure*>(lineImage.Get())->Value().c == DecimalNumber(-5));
  // Without a record there is no image.
  GeoFigure plain;
  EXPECT_EQ(doc.Store().AddImage(&plain, a), nullptr);
}
