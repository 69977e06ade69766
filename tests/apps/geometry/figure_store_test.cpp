// The relation list's passes and the figure store: free figures, undefined
// parents, deletion with undo and commit, duplicates, equal-length groups,
// over-constrained constructions, long chains, and objects of a type code
// that are not of its class.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "apps/geometry/figures/geo_box_figures.h"
#include "apps/geometry/figures/geo_constraint_record.h"
#include "geo_document_fixture.h"

namespace { inline namespace TLX_UNITY_ID {

using FigureStoreTest = GeoDocumentTest;

// A record that counts the calls the list makes.
class CountingRecord : public ConstraintRecord {
 public:
  explicit CountingRecord(int* calls, bool defined) : calls_(calls), defined_(defined) {}
  bool ParentsDefined() const override { return defined_; }
  void SetUndefined() override { calls_[0]++; }
  void Recompute() override { calls_[1]++; }
  void SetChildFreedom() override { calls_[2]++; }
  void Bind() override { calls_[3]++; }

 private:
  int* calls_;
  bool defined_;
};

// Records the dilations handed to the window.
class DilationRecorder : public GeoDilationListener {
 public:
  explicit DilationRecorder(std::vector<GeoPoint>* images) : images_(images) {}
  // The image of (1, 0), which tells the factor.
  void OnDilation(const GeoTransform& t) override {
    GeoPoint one;
    one.SetXY(DecimalNumber(1), DecimalNumber());
    images_->push_back(t.ApplyToPoint(one));
  }

 private:
  std::vector<GeoPoint>* images_;
};

// A relation of any type code, of no class the store knows.
class StrangeRelation : public GeoRelation {
 public:
  StrangeRelation(GeoFigure* a, GeoFigure* b, uint32_t type) : GeoRelation(a, b), type_(type) {}
  uint32_t TypeCode() const override { return type_; }
  int32_t KindCode() const override { return 99; }
  int32_t HasValue() const override { return 1; }

 private:
  uint32_t type_;
};

}}  // namespace

TEST(GeoRelationLists, PassesWalkTheRecordsInOrder) {
  GeoRelationList empty;
  empty.RecomputeAll();
  empty.BindAll();
  empty.SetFreedomAll();
  EXPECT_EQ(empty.Begin(), nullptr);
  EXPECT_EQ(empty.InsertFirst(nullptr), 0);
  int calls[4] = {};
  GeoRelationList list;
  list.InsertFirst(new CountingRecord(calls, true));
  list.InsertFirst(new CountingRecord(calls, false));
  list.BindAll();
  list.SetFreedomAll();
  list.RecomputeAll();
  EXPECT_EQ(calls[0], 1);  // the undefined one
  EXPECT_EQ(calls[1], 1);
  EXPECT_EQ(calls[2], 2);
  EXPECT_EQ(calls[3], 2);
  list.DeleteAll();
  EXPECT_EQ(list.Begin(), nullptr);
}

TEST_F(FigureStoreTest, AFreeFigureIsDefinedFreeAndKeptByUpdates) {
  GeoDocument doc;
  GeoPointFigure* p = Point(doc, "1", "2");
  p->SetValid(false);
  EXPECT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoDefined(p) && p->IsDefined());
  EXPECT_EQ(p->ConstraintWeight(), 2);
  ASSERT_NE(doc.Store().RelationLog()->Begin(), nullptr);
  EXPECT_NE(dynamic_cast<FreeFigureRecord*>(doc.Store().RelationLog()->Begin()), nullptr);
  p->SetPointValue(GeoNum("3"), GeoNum("4"));
  EXPECT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt(3, 4)));
}

TEST_F(FigureStoreTest, AnUndefinedParentUndefinesEveryDescendantInOnePass) {
  GeoDocument doc;
  GeoFreeCircleFigure* k1 = Circle(doc, "0", "0", "2");
  GeoFreeCircleFigure* k2 = Circle(doc, "3", "0", "2");
  GeoPointFigure* p = Point(doc, "1.5", "1.3");
  Tie<GeoRelation27>(doc, p, k1);
  Tie<GeoRelation27>(doc, p, k2);
  GeoPointFigure* rim = Point(doc, "4", "4", true);
  auto* around = new GeoCircleFigure(p, rim);
  doc.Store().AddFigure(around);
  ASSERT_EQ(doc.EndEdit(), 0);
  // P is the upper meeting of the circles; the circle about P passes through R.
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt("1.5", "1.32287565553230"), "1e-12"));
  EXPECT_TRUE(GeoClose(around->GetNumber(), GeoPointDistance(p->GetPosition(), rim->GetPosition())));
  // The circles part: P and the circle built on it go undefined together.
  k2->SetCircleValue(GeoNum("9"), GeoNum("0"), GeoNum("2"));
  EXPECT_EQ(doc.EndEdit(), 0);
  EXPECT_FALSE(GeoDefined(p));
  EXPECT_FALSE(GeoDefined(around));
  EXPECT_FALSE(around->IsDefined());
  // They meet again: both come back in the next pass, P on the same branch.
  k2->SetCircleValue(GeoNum("3"), GeoNum("0"), GeoNum("2"));
  EXPECT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoDefined(p) && GeoDefined(around));
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt("1.5", "1.32287565553230"), "1e-12"));
}

TEST_F(FigureStoreTest, UndoRedoAndACommitAfterUndo) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "0", "0");
  GeoPointFigure* b = Point(doc, "2", "0");
  auto* ab = new GeoSegmentFigure(a, b);
  doc.Store().AddFigure(ab);
  EXPECT_EQ(doc.EndEdit(), 0);  // every figure determined
  doc.BeginEdit();
  EXPECT_EQ(doc.Store().UndoState(), 1);
  doc.Store().DeleteOne(ab);
  EXPECT_EQ(doc.Store().Objects().Count(), 0);
  doc.Undo();
  EXPECT_EQ(doc.Store().Objects().Count(), 5);
  EXPECT_EQ(doc.Store().UndoState(), 2);
  doc.Undo();
  EXPECT_EQ(doc.Store().Objects().Count(), 0);
  doc.Undo();
  // A commit after the undo makes the restoration final.
  doc.BeginEdit();
  doc.Undo();
  EXPECT_EQ(doc.Store().Objects().Count(), 5);
  EXPECT_FALSE(ab->FirstEndRelation()->IsDeleted());
  EXPECT_EQ(doc.EndEdit(), 0);
  // Nothing to undo in a fresh store.
  GeoDocument fresh;
  fresh.Undo();
  EXPECT_EQ(fresh.Store().UndoState(), 0);
}

TEST_F(FigureStoreTest, AnEqualConstraintIsStoredOnce) {
  GeoDocument doc;
  GeoPointFigure* p = Point(doc, "0", "0");
  GeoLineFigure* l = Line(doc, "0", "1", "0");
  GeoFigure* first = doc.Store().AddFigure(new GeoRelation27(p, l));
  ASSERT_NE(first, nullptr);
  const int32_t count = doc.Store().Objects().Count();
  EXPECT_EQ(doc.Store().AddFigure(new GeoRelation27(l, p)), first);
  EXPECT_EQ(doc.Store().Objects().Count(), count);
}

TEST_F(FigureStoreTest, EqualLengthMarksNumberTheirGroups) {
  GeoDocument doc;
  std::vector<GeoSegmentFigure*> s;
  for (int i = 0; i < 4; ++i) {
    GeoPointFigure* a = Point(doc, std::to_string(3 * i), "0");
    GeoPointFigure* b = Point(doc, std::to_string(3 * i + 1), "1");
    s.push_back(new GeoSegmentFigure(a, b));
    doc.Store().AddFigure(s.back());
  }
  GeoFigure* first = doc.Store().AddEqualLengthMark(s[0], s[1]);
  doc.Store().AddEqualLengthMark(s[2], s[3]);
  EXPECT_EQ(doc.Store().AddEqualLengthMark(s[1], s[0]), first);
  EXPECT_EQ(doc.Store().FindLink(s[1], s[0]), first);
  EXPECT_EQ(s[0]->Group(), 1);
  EXPECT_EQ(s[1]->Group(), 1);
  EXPECT_EQ(s[2]->Group(), 2);
  EXPECT_EQ(s[3]->Group(), 2);
  GeoFigure* join = doc.Store().AddEqualLengthMark(s[1], s[2]);
  for (GeoSegmentFigure* seg : s) EXPECT_EQ(seg->Group(), 1);
  doc.Store().DeleteOne(join);
  doc.Store().DeleteOne(first);
  doc.Store().RenumberEqualLengthGroups();
  EXPECT_EQ(s[0]->Group(), 0);
  EXPECT_EQ(s[2]->Group(), 1);
  EXPECT_EQ(s[3]->Group(), 1);
}

TEST_F(FigureStoreTest, OverConstrainedConstructionsFailAndKeepTheFigures) {
  GeoDocument doc;
  GeoPointFigure* p = Point(doc, "0.5", "0.5");
  for (const char* x : {"0", "1", "2"}) Tie<GeoRelation27>(doc, p, Circle(doc, x, "0", "1"));
  EXPECT_NE(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt("0.5", "0.5")));
  // Two points each placed on the other: the pass ends.
  GeoDocument loop;
  GeoPointFigure* a = Point(loop, "0", "0");
  GeoPointFigure* b = Point(loop, "1", "0");
  a->SetFlags(0);
  b->SetFlags(0);
  Tie<GeoRelation37>(loop, a, b);
  Tie<GeoRelation37>(loop, b, a);
  Tie<GeoRelation29>(loop, a, b, GeoNum("1"));
  EXPECT_NE(loop.EndEdit(), 0);
}

TEST_F(FigureStoreTest, ClearingConstraintsLeavesPointsPoints) {
  GeoDocument doc;
  GeoPointFigure* p = Point(doc, "0.5", "0.5");
  Tie<GeoRelation27>(doc, p, Circle(doc, "0", "0", "1"));
  doc.ClearConstraints();
  // Held by three circles afterwards: too many for a point, which stays a
  // point (a circle would be fitted to them).
  p->SetFlags(0);
  Tie<GeoRelation27>(doc, p, Circle(doc, "0", "0", "1"));
  Tie<GeoRelation27>(doc, p, Circle(doc, "2", "0", "1"));
  Tie<GeoRelation27>(doc, p, Circle(doc, "0", "2", "1"));
  EXPECT_NE(doc.EndEdit(), 0);
  EXPECT_EQ(p->DisplayCode(), 7u);
  EXPECT_TRUE(GeoClose(p->GetPosition(), GeoPt("0.5", "0.5")));
}

TEST_F(FigureStoreTest, ObjectsNotOfTheirTypeCodesClassAreSkipped) {
  GeoDocument doc;
  GeoPointFigure* a = Point(doc, "0", "0");
  GeoPointFigure* b = Point(doc, "3", "4");
  for (uint32_t type : {48u, 29u}) doc.Store().AddObject(new StrangeRelation(a, b, type));
  EXPECT_EQ(doc.Store().SizeCount(), 0);
  EXPECT_TRUE(GeoClose(b->GetPosition(), GeoPt(3, 4)));
  // Only a transformation figure has images.
  EXPECT_EQ(doc.Store().AddImage(a, b), nullptr);
  auto* strange = new StrangeRelation(a, b, 27);
  doc.Store().AddObject(strange);
  std::vector<GeoFigure*> mixed = {a, strange};
  doc.ReplaceRelations(mixed);
  EXPECT_FALSE(a->IsDeleted());
  EXPECT_TRUE(strange->IsDeleted());
  // A real fixed distance from 5 to 10 doubles the construction about the
  // origin, once: the first size fixes the scale.
  GeoPoint ten;
  ten.SetXY(GeoNum("10"), GeoNum("0"));
  doc.Store().AddObject(new GeoRelation48(a, b, ten));
  EXPECT_EQ(doc.Store().SizeCount(), 2);  // the change registered, and the distance
  EXPECT_TRUE(GeoClose(b->GetPosition(), GeoPt(6, 8)));
}

TEST_F(FigureStoreTest, ALongChainIsSolvedWithoutDeepCalls) {
  // A free line and points each on it at distance 1 from the one before:
  // every point is an intersection, the chain thousands deep.
  GeoDocument doc;
  GeoLineFigure* line = Line(doc, "0", "1", "0");
  std::vector<GeoPointFigure*> points{Point(doc, "0", "0")};
  constexpr int kPoints = 3000;
  for (int i = 1; i < kPoints; ++i) {
    GeoPointFigure* p = Point(doc, std::to_string(i), "0.01");
    Tie<GeoRelation27>(doc, p, line);
    Tie<GeoRelation29>(doc, p, points.back(), GeoNum("1"));
    points.push_back(p);
  }
  Tie<GeoRelation27>(doc, points[0], line);
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(points.back()->GetPosition(), GeoPt(kPoints - 1, 0)));
  points[0]->SetPointValue(GeoNum("0.5"), GeoNum("0"));
  ASSERT_EQ(doc.EndEdit(), 0);
  EXPECT_TRUE(GeoClose(points.back()->GetPosition(), GeoPt(GeoText(GeoNum("0.5") + DecimalNumber(kPoints - 1)), "0")));
}

TEST_F(FigureStoreTest, TheFirstSizeDilatesOnceAndUndoTellsTheWindow) {
  GeoDocument doc;
  std::vector<GeoPoint> told;
  doc.Store().SetListener(std::make_unique<DilationRecorder>(&told));
  GeoPointFigure* a = Point(doc, "1", "1", true);
  GeoPointFigure* b = Point(doc, "4", "5");
  doc.BeginEdit();
  GeoPoint ten;
  ten.SetXY(GeoNum("10"), DecimalNumber());
  doc.Store().AddObject(new GeoRelation48(a, b, ten));
  // About the one pinned point, by 10 / 5.
  EXPECT_TRUE(GeoClose(b->GetPosition(), GeoPt(7, 9)));
  EXPECT_TRUE(GeoClose(a->GetPosition(), GeoPt(1, 1)));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(GeoClose(told[0], GeoPt(1, -1)));
  // A second size changes nothing.
  doc.Store().AddObject(new GeoRelation48(a, b, ten));
  EXPECT_TRUE(GeoClose(b->GetPosition(), GeoPt(7, 9)));
  doc.Undo();
  ASSERT_EQ(told.size(), 2u);
  EXPECT_TRUE(GeoClose(told[1], GeoPt("1", "0.5")));
  doc.Undo();
  ASSERT_EQ(told.size(), 3u);
  EXPECT_TRUE(GeoClose(told[2], GeoPt(1, -1)));
}

TEST_F(FigureStoreTest, TransformationsAndTheImagesOfTheSelection) {
  GeoDocument doc;
  GeoPointFigure* centre = Point(doc, "1", "0");
  GeoPointFigure* p = Point(doc, "3", "0");
  p->SetLabel("P");
  GeoFigure* rotation = doc.Store().AddTransformation(centre, 24, GeoNum("3.14159265358979"));
  ASSERT_NE(rotation, nullptr);
  EXPECT_EQ(rotation->TypeCode(), 24u);
  EXPECT_FALSE(doc.Figures().Contains(rotation));
  const int32_t figures = doc.Figures().Count();
  doc.TransformSelection(rotation, centre);
  // One image, of P only, named after it, found again rather than made twice.
  EXPECT_EQ(doc.Figures().Count(), figures + 1);
  GeoFigure* image = doc.Store().AddImage(rotation, p);
  ASSERT_NE(image, nullptr);
  EXPECT_STREQ(image->GetLabel().Text(), "P'");
  EXPECT_TRUE(GeoClose(image->GetPosition(), GeoPt(-1, 0)));
  EXPECT_EQ(doc.Figures().Count(), figures + 1);
  // A reflection is a figure the user sees.
  GeoLineFigure* mirror = Line(doc, "1", "0", "0");
  GeoFigure* reflection = doc.Store().AddTransformation(mirror, 23, DecimalNumber());
  ASSERT_NE(reflection, nullptr);
  EXPECT_TRUE(doc.Figures().Contains(reflection));
  EXPECT_EQ(doc.Store().AddTransformation(mirror, 26, DecimalNumber()), nullptr);
}
