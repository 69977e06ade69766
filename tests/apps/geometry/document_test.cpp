// Deletion through the document's store: a segment takes its unused points
// and its end relations along, a shared point stays, undo brings all back,
// and the commit gives the labels of what went back to the label manager.
#include <gtest/gtest.h>

#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

struct Construction {
  GeoPointFigure* a;
  GeoPointFigure* b;
  GeoPointFigure* c;
  GeoSegmentFigure* ab;
  GeoSegmentFigure* bc;
};

// A, B, C; the segments AB and BC, each with its two end relations.
Construction Build(GeoDocument& doc) {
  Construction k{};
  k.a = new GeoPointFigure(GeoPt(0, 0));
  k.b = new GeoPointFigure(GeoPt(2, 0));
  k.c = new GeoPointFigure(GeoPt(2, 2));
  k.a->SetLabel("A");
  k.b->SetLabel("B");
  k.c->SetLabel("C");
  doc.Store().AddFigure(k.a);
  doc.Store().AddFigure(k.b);
  doc.Store().AddFigure(k.c);
  k.ab = new GeoSegmentFigure(k.a, k.b);
  k.bc = new GeoSegmentFigure(k.b, k.c);
  k.bc->SetLabel("s");
  doc.Store().AddFigure(k.ab);
  doc.Store().AddFigure(k.bc);
  doc.Store().Commit();
  return k;
}

}}  // namespace

TEST(GeoDocuments, AddingAttachesTheEndRelations) {
  GeoDocument doc;
  EXPECT_EQ(doc.Store().AddFigure(nullptr), nullptr);
  const Construction k = Build(doc);
  EXPECT_EQ(doc.Store().Objects().Count(), 9);
  // The user sees the points and segments; the end relations are objects only.
  EXPECT_EQ(doc.Figures().Count(), 5);
  ASSERT_NE(k.ab->FirstEndRelation(), nullptr);
  EXPECT_EQ(k.ab->FirstEndRelation()->FirstParent(), k.a);
  EXPECT_EQ(k.ab->FirstEndRelation()->SecondParent(), k.ab);
  EXPECT_TRUE(k.a->IsOnCurve(k.ab));
  EXPECT_EQ(k.ab->FindCommonPoint(k.bc), k.b);
  // The points' constraint totals: one end relation of weight 1 each.
  EXPECT_EQ(k.b->RecountConstraints(), 2 + 2);  // two relations, and the free flag
  EXPECT_EQ(k.ab->RecountConstraints(), 2);
  // A recorded change makes the next update solve again.
  doc.EndEdit();
  EXPECT_EQ(doc.Store().Dirty(), 0);
  doc.RecordChange(k.a);
  EXPECT_EQ(doc.Store().Dirty(), 1);
  EXPECT_EQ(doc.TouchCount(), 1);
}

TEST(GeoDocuments, DeletingASegmentTakesWhatNothingElseUses) {
  GeoDocument doc;
  const Construction k = Build(doc);
  GeoRelation* abEnds[2] = {k.ab->FirstEndRelation(), k.ab->SecondEndRelation()};
  doc.Store().DeleteOne(k.ab);
  EXPECT_TRUE(k.ab->IsDeleted());
  EXPECT_TRUE(k.a->IsDeleted());  // nothing else uses A
  EXPECT_FALSE(k.b->IsDeleted());  // BC still does
  EXPECT_TRUE(abEnds[0]->IsDeleted() && abEnds[1]->IsDeleted());
  EXPECT_FALSE(k.bc->IsDeleted() || k.c->IsDeleted());
  EXPECT_EQ(doc.Store().Objects().Count(), 5);
  // Undo brings everything back; redo takes it again.
  doc.Store().Undo();
  EXPECT_EQ(doc.Store().Objects().Count(), 9);
  doc.Store().Undo();
  EXPECT_EQ(doc.Store().Objects().Count(), 5);
  // The next step commits: the labels that went are given back.
  GeoRecordingLabels labels;
  doc.Store().SetLabelManager(&labels);
  doc.Store().Commit();
  doc.Store().SetLabelManager(&doc.Labels());
  EXPECT_EQ(labels.names, (std::vector<std::string>{"A"}));
  EXPECT_EQ(doc.Store().Objects().CountAll(), 5);
  EXPECT_EQ(doc.Figures().CountAll(), 3);
  // B no longer counts the removed relation.
  EXPECT_EQ(k.b->RecountConstraints(), 1 + 2);
}

TEST(GeoDocuments, DeletingAPointTakesItsFiguresAlong) {
  GeoDocument doc;
  const Construction k = Build(doc);
  doc.Store().DeleteOne(k.b);
  // Both segments stand on B; with them go A and C and every relation.
  EXPECT_EQ(doc.Store().Objects().Count(), 0);
  GeoRecordingLabels labels;
  doc.Store().SetLabelManager(&labels);
  doc.Store().Commit();
  doc.Store().SetLabelManager(&doc.Labels());
  EXPECT_EQ(labels.names.size(), 4u);  // A, B, C and the segment s
}

TEST(GeoDocuments, DeletingAllRelationsKeepsTheHelpersOfTheirFigures) {
  GeoDocument doc;
  const Construction k = Build(doc);
  auto* fixed = new GeoRelation27(k.a, k.c);
  auto* kept = new GeoRelation37(k.a, k.c);
  doc.Store().AddFigure(fixed);
  doc.Store().AddFigure(kept);
  k.a->SetFlagBits(kGeoFlagMeasured, true);
  doc.Store().ClearConstraints();
  EXPECT_TRUE(fixed->IsDeleted());
  EXPECT_FALSE(kept->IsDeleted());
  EXPECT_FALSE(k.ab->FirstEndRelation()->IsDeleted());
  EXPECT_EQ(doc.Store().Objects().Count(), 10);
  EXPECT_EQ(k.a->Flags() & kGeoFlagMeasured, 0);
  // A circle loses its fixed size; a point keeps the bit that makes it a point.
  EXPECT_NE(k.a->Attributes() & kGeoAttrConstrained, 0);
}
