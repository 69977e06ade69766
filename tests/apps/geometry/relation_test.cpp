// The relation figures: codes, weights and own data of every class, which
// stay when all relations go, copying with their parents, and the marks
// that pass between a relation and its parents.
#include <gtest/gtest.h>

#include <functional>

#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// One expected row per relation class. The type is compared with TypeCode, the kind with both
// KindCode and ConstraintCode, and the weight with a new relation and again with its copy.
struct RelationClass {
  uint32_t type;
  int32_t kind;
  int weight;
  bool stays;     // keeps its delete request clear when every relation is asked to go
  bool copyable;  // has CreateCopy
  // Builds a new relation on two parents. Rows for classes with a single parent (34, 36 and 47)
  // ignore the second figure, so FirstParent is the one parent check that suits every row.
  std::function<GeoRelation*(GeoFigure*, GeoFigure*)> make;
};

std::vector<RelationClass> Classes() {
  // The record is captured by value in the type 47 row, because the lambda is called after this
  // function has returned. Its kind matters to the weight: a circle gives 3, while the line tried
  // at the end of the first test gives 2.
  GeoCurveRecord circle;
  circle.kind = GeoCurveRecord::kCircle;
  return {
      {27, 21, 1, false, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation27(a, b); }},
      {28, 21, 1, false, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation28(a, b); }},
      {34, 23, 1, false, true, [](GeoFigure* a, GeoFigure*) { return new GeoRelation34(a, GeoPt(3, 4)); }},
      {36, 27, 1, false, false, [](GeoFigure* a, GeoFigure*) { return new GeoRelation36(a, DecimalNumber(5)); }},
      {37, 18, 2, true, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation37(a, b); }},
      {38, 19, 2, true, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation38(a, b); }},
      {39, 20, 1, true, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation39(a, b); }},
      {41, 26, 2, false, false, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation41(a, b); }},
      {46, 24, 2, false, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation46(a, b); }},
      {47, 28, 3, false, true, [circle](GeoFigure* a, GeoFigure*) { return new GeoRelation47(a, circle); }},
      {48, 29, 2, false, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation48(a, b, GeoPt(1, 0)); }},
      {49, 30, 1, false, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation49(a, b, 9); }},
      {50, 32, 1, false, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation50(a, b); }},
      {55, 33, 2, true, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation55(a, b); }},
      {56, 34, 2, true, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation56(a, b, 7); }},
      {60, 35, 2, true, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation60(a, b, 8); }},
      {62, 36, 1, true, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation62(a, b); }},
      {63, 37, 1, false, true, [](GeoFigure* a, GeoFigure* b) { return new GeoRelation63(a, b); }},
  };
}

}}  // namespace

TEST(GeoRelations, EveryClassHasItsCodesWeightAndCopy) {
  for (const RelationClass& c : Classes()) {
    SCOPED_TRACE(c.type);
    // Both pairs of points are declared before the handles of the relation and its copy, so they
    // are destroyed after them and no relation outlives its parents.
    GeoPointFigure a, b, a2, b2;
    ShortRef relation(c.make(&a, &b));
    auto* r = static_cast<GeoRelation*>(relation.Get());
    EXPECT_EQ(r->TypeCode(), c.type);
    EXPECT_EQ(r->KindCode(), c.kind);
    EXPECT_EQ(r->ConstraintCode(), c.kind);
    EXPECT_EQ(r->ConstraintWeight(), c.weight);
    EXPECT_EQ(r->IsRelation(), 1);
    EXPECT_EQ(r->FirstParent(), &a);
    r->RequestSelfDelete();
    // Type 27, for example, must carry the request after asking for its own deletion, while type
    // 37 must still be without one.
    EXPECT_EQ(r->HasDeleteRequest(), !c.stays);
    ShortRef copy(r->CreateCopy(&a2, &b2));
    // Types 36 and 41 answer null here. The loop then goes on to the next row, since everything
    // below needs a copy.
    EXPECT_EQ(copy.Get() != nullptr, c.copyable);
    if (!copy) continue;
    auto* k = static_cast<GeoRelation*>(copy.Get());
    EXPECT_EQ(k->TypeCode(), c.type);
    EXPECT_EQ(k->FirstParent(), &a2);
    EXPECT_EQ(k->ConstraintWeight(), c.weight);
    // The own data goes along, and so does the stored form.
    StreamResetByteOrder();
    // Only the lengths of the two stored forms are compared, not their bytes. The relation and its
    // copy hang on different parents.
    const auto one = streamtest::WriteTwoPass([&](DataStream& s) { r->Save(s); });
    const auto two = streamtest::WriteTwoPass([&](DataStream& s) { k->Save(s); });
    EXPECT_EQ(one.bytes.size(), two.bytes.size());
    // Type 34 is the row given a direction, (3, 4), so a copy that lost it would show here. Only x
    // is compared.
    EXPECT_TRUE(k->GetDirection().x == r->GetDirection().x);
  }
  // A stream-made type 49 carries 72.
  EXPECT_EQ(GeoRelation49().StoredValue(), 72);
  // The weight of type 49 depends on how it was made: built on two parents with 9 it weighs 1 in
  // the table, but default-constructed it weighs 2.
  EXPECT_EQ(GeoRelation49().ConstraintWeight(), 2);
  GeoCurveRecord line;
  line.kind = GeoCurveRecord::kLine;
  GeoPointFigure p;
  EXPECT_EQ(GeoRelation47(&p, line).ConstraintWeight(), 2);
}

TEST(GeoRelations, DefinedWhereTheirParentsAre) {
  GeoPointFigure a, b;
  GeoRelation34 direction(&a, GeoPt(0, 1));
  GeoRelation36 value(&a, DecimalNumber(2));
  GeoRelation49 both(&a, &b, 72);
  GeoRelation27 own(&a, &b);
  EXPECT_TRUE(direction.IsDefined() && value.IsDefined() && both.IsDefined());
  // Only the relation that has b as a parent may change. The direction hangs on a alone and stays
  // defined until a is invalid too.
  b.SetValid(false);
  EXPECT_TRUE(direction.IsDefined());
  EXPECT_FALSE(both.IsDefined());
  a.SetValid(false);
  EXPECT_FALSE(direction.IsDefined() || value.IsDefined());
  // Both parents are invalid by now, and type 27 still reports itself defined.
  EXPECT_TRUE(own.IsDefined());  // a plain relation answers for itself
  EXPECT_EQ(value.HasValue(), 1);
  // The value can still be replaced while the parent is invalid, and both getters must return the
  // new one.
  value.SetValue(DecimalNumber(9));
  EXPECT_TRUE(value.GetValue() == DecimalNumber(9) && value.GetRelationValue() == DecimalNumber(9));
  EXPECT_TRUE(direction.GetDirection().y == DecimalNumber(1));
  EXPECT_EQ(own.OtherParent(&a), &b);
  EXPECT_EQ(own.OtherParent(&b), &a);
  // A null argument, which is neither parent, gives the first parent rather than null.
  EXPECT_EQ(own.OtherParent(nullptr), &a);
}

TEST(GeoRelations, MarksPassBetweenRelationsAndParents) {
  GeoPointFigure a, b;
  GeoRelation27 r(&a, &b);
  GeoRelation36 single(&a, DecimalNumber(1));
  // Only b is marked. That is enough for r, which has b among its parents, while the relation on a
  // alone must stay unmarked: one marked parent is sufficient.
  b.SetStateBits(kGeoStateDeleteMark, true);
  r.PropagateDeleteMark();
  single.PropagateDeleteMark();
  EXPECT_TRUE(r.HasDeleteMark());
  EXPECT_FALSE(single.HasDeleteMark());
  // Only an unmarked relation keeps its parents.
  a.SetStateBits(kGeoStateDeleteRequest, true);
  // r got its delete mark above, so it leaves the request on a alone. The unmarked single relation
  // then clears it, which is why the order of these two calls matters.
  r.KeepParents();
  EXPECT_TRUE(a.HasDeleteRequest());
  single.KeepParents();
  EXPECT_FALSE(a.HasDeleteRequest());
  // Copy marks need every parent.
  a.SetAttributeBits(kGeoAttrSelected, true);
  r.PropagateCopyMark();
  EXPECT_EQ(r.Attributes() & kGeoAttrCopyMark, 0);
  single.PropagateCopyMark();
  EXPECT_EQ(single.Attributes() & kGeoAttrCopyMark, kGeoAttrCopyMark);
  // With a selected and b carrying the copy mark itself, both parents of r now count, so either
  // bit on a parent will do.
  b.SetAttributeBits(kGeoAttrCopyMark, true);
  r.PropagateCopyMark();
  EXPECT_EQ(r.Attributes() & kGeoAttrCopyMark, kGeoAttrCopyMark);
}

TEST(GeoRelations, ClonesShareTheCloneOfACommonParent) {
  GeoFigureList list;
  auto* a = new GeoPointFigure(GeoPt(1, 1));
  auto* b = new GeoPointFigure(GeoPt(2, 2));
  auto* c = new GeoPointFigure(GeoPt(3, 3));
  auto* ab = new GeoRelation27(a, b);
  auto* ac = new GeoRelation28(a, c);
  auto* value = new GeoRelation36(a, DecimalNumber(4));
  // Parents go into the list before the relations built on them.
  for (GeoFigure* f : std::vector<GeoFigure*>{a, b, c, ab, ac, value}) list.Add(f);
  // A new type 27 relation weighs 1, so finding 5 on the copy proves the weight was carried over
  // and not set by the constructor.
  ab->SetConstraintWeight(5);
  // Only the relations are selected. The points reach the target because the copied relations need
  // them as parents.
  ab->SetAttributeBits(kGeoAttrSelected, true);
  ac->SetAttributeBits(kGeoAttrSelected, true);
  value->SetAttributeBits(kGeoAttrSelected, true);
  GeoFigureList target;
  list.CloneSelectedInto(target);
  // a once, b, ab, c, ac; the value relation is not copied.
  EXPECT_EQ(target.Count(), 5);
  auto* abCopy = dynamic_cast<GeoRelation*>(ab->CloneLink());
  auto* acCopy = dynamic_cast<GeoRelation*>(ac->CloneLink());
  ASSERT_NE(abCopy, nullptr);
  ASSERT_NE(acCopy, nullptr);
  // The clone link on a is what joins the two copies: the first relation cloned leaves it there
  // and the second finds it, so both hang on one new point.
  EXPECT_EQ(abCopy->FirstParent(), acCopy->FirstParent());
  EXPECT_EQ(abCopy->FirstParent(), a->CloneLink());
  EXPECT_NE(abCopy->FirstParent(), a);
  EXPECT_EQ(abCopy->ConstraintWeight(), 5);  // the copy takes the words
  EXPECT_EQ(value->CloneLink(), nullptr);
  auto* pointCopy = dynamic_cast<GeoPointFigure*>(a->CloneLink());
  ASSERT_NE(pointCopy, nullptr);
  EXPECT_TRUE(pointCopy->GetPosition().x == DecimalNumber(1));
  // A second pass starts afresh.
  GeoFigureList again;
  list.CloneSelectedInto(again);
  EXPECT_EQ(again.Count(), 5);
  // The link now names the copy made by the second pass. The first copy still exists in target, so
  // the two addresses can be compared.
  EXPECT_NE(ab->CloneLink(), abCopy);
}

TEST(GeoRelations, DeepChainsOfParentsEndInTheBudget) {
  // Relations on relations, far deeper than any construction: the walks
  // over parents stop at their budget instead of exhausting the stack.
  GeoFigureList list;
  auto* root = new GeoPointFigure;
  list.Add(root);
  GeoFigure* parent = root;
  GeoRelation* last = nullptr;
  // Each relation has the previous one as its parent, so an answer for the last one has to pass
  // through 5000 levels to reach the root.
  for (int i = 0; i < 5000; ++i) {
    last = new GeoRelation34(parent, GeoPt(0, 1));
    list.Add(last);
    parent = last;
  }
  // The root is valid, as the short chain below shows, so false here comes from the depth alone.
  EXPECT_FALSE(last->IsDefined());
  last->SetAttributeBits(kGeoAttrSelected, true);
  GeoFigureList target;
  EXPECT_EQ(last->CloneInto(target), nullptr);
  // A short chain clones whole.
  auto* near = new GeoRelation34(root, GeoPt(0, 1));
  list.Add(near);
  EXPECT_TRUE(near->IsDefined());
  // Drops any links left by the attempt on the long chain, so the short one is cloned from a fresh
  // start. It is not selected, as CloneInto is called on it directly.
  list.ClearCloneLinks();
  EXPECT_NE(near->CloneInto(target), nullptr);
}
