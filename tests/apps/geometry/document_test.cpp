// Deletion through the least document: a segment takes its unused points
// and its end relations along, a shared point stays, undo brings all back,
// and the purge hands the labels of what went to the document.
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
  doc.AddFigure(k.a);
  doc.AddFigure(k.b);
  doc.AddFigure(k.c);
  k.ab = new GeoSegmentFigure(k.a, k.b);
  k.bc = new GeoSegmentFigure(k.b, k.c);
  k.bc->SetLabel("s");
  doc.AddFigure(k.ab);
  doc.AddFigure(k.bc);
  doc.Figures().CommitAll();
  return k;
}

}}  // namespace

TEST(GeoDocuments, AddingAttachesTheEndRelations) {
  GeoDocument doc;
  EXPECT_EQ(doc.AddFigure(nullptr), 0);
  const Construction k = Build(doc);
  EXPECT_EQ(doc.Figures().Count(), 9);
  ASSERT_NE(k.ab->FirstEndRelation(), nullptr);
  EXPECT_EQ(k.ab->FirstEndRelation()->FirstParent(), k.a);
  EXPECT_EQ(k.ab->FirstEndRelation()->SecondParent(), k.ab);
  EXPECT_TRUE(k.a->IsOnCurve(k.ab));
  EXPECT_EQ(k.ab->FindCommonPoint(k.bc), k.b);
  // The points' constraint totals: one end relation of weight 1 each.
  EXPECT_EQ(k.b->RecountConstraints(), 2 + 2);  // two relations, and the free flag
  EXPECT_EQ(k.ab->RecountConstraints(), 2);
  EXPECT_TRUE(doc.RecordChange(k.a));
  EXPECT_EQ(doc.PendingChanges().size(), 1u);
}

TEST(GeoDocuments, DeletingASegmentTakesWhatNothingElseUses) {
  GeoDocument doc;
  const Construction k = Build(doc);
  GeoRelation* abEnds[2] = {k.ab->FirstEndRelation(), k.ab->SecondEndRelation()};
  doc.DeleteFigures({k.ab});
  EXPECT_TRUE(k.ab->IsDeleted());
  EXPECT_TRUE(k.a->IsDeleted());  // nothing else uses A
  EXPECT_FALSE(k.b->IsDeleted());  // BC still does
  EXPECT_TRUE(abEnds[0]->IsDeleted() && abEnds[1]->IsDeleted());
  EXPECT_FALSE(k.bc->IsDeleted() || k.c->IsDeleted());
  EXPECT_EQ(doc.Figures().Count(), 5);
  // Undo brings everything back; redo takes it again.
  EXPECT_TRUE(doc.Figures().SwapDeletedStates());
  EXPECT_EQ(doc.Figures().Count(), 9);
  EXPECT_TRUE(doc.Figures().SwapDeletedStates());
  EXPECT_EQ(doc.Figures().Count(), 5);
  // The next step commits, then the purge hands over the labels that went.
  doc.Figures().CommitAll();
  EXPECT_TRUE(doc.Figures().PurgeDeleted(&doc));
  std::vector<std::string> labels;
  for (const MbString& l : doc.PurgedLabels()) labels.emplace_back(l.Text());
  EXPECT_EQ(labels, (std::vector<std::string>{"A"}));
  EXPECT_EQ(doc.Figures().CountAll(), 5);
  // B no longer counts the removed relation.
  EXPECT_EQ(k.b->RecountConstraints(), 1 + 2);
}

TEST(GeoDocuments, DeletingAPointTakesItsFiguresAlong) {
  GeoDocument doc;
  const Construction k = Build(doc);
  doc.DeleteFigures({k.b});
  // Both segments stand on B; with them go A and C and every relation.
  EXPECT_EQ(doc.Figures().Count(), 0);
  doc.Figures().CommitAll();
  doc.Figures().PurgeDeleted(&doc);
  EXPECT_EQ(doc.PurgedLabels().size(), 4u);  // A, B, C and the segment s
}

TEST(GeoDocuments, DeletingAllRelationsKeepsTheHelpersOfTheirFigures) {
  GeoDocument doc;
  const Construction k = Build(doc);
  auto* fixed = new GeoRelation27(k.a, k.c);
  auto* kept = new GeoRelation37(k.a, k.c);
  doc.AddFigure(fixed);
  doc.AddFigure(kept);
  k.a->SetFlagBits(kGeoFlagMeasured, true);
  doc.DeleteAllRelations();
  EXPECT_TRUE(fixed->IsDeleted());
  EXPECT_FALSE(kept->IsDeleted());
  EXPECT_FALSE(k.ab->FirstEndRelation()->IsDeleted());
  EXPECT_EQ(doc.Figures().Count(), 10);
  EXPECT_EQ(k.a->Flags() & kGeoFlagMeasured, 0);
  EXPECT_EQ(k.a->Attributes() & kGeoAttrConstrained, 0);
}
