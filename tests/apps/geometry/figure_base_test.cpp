// The figure base: construction values, labels cut at character
// boundaries, snapshots, the dependents and their walks, the constraint
// total, and the constraint records.
#include <gtest/gtest.h>

#include "apps/geometry/figures/geo_constraint_record.h"
#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// A bare figure of a given kind code.
class KindFigure : public GeoFigure {
 public:
  explicit KindFigure(int32_t kind) : kind_(kind) {}
  int32_t KindCode() const override { return kind_; }

 private:
  int32_t kind_;
};

// Counts its destructions.
class CountedFigure : public GeoFigure {
 public:
  explicit CountedFigure(int* gone) : gone_(gone) {}
  ~CountedFigure() override { ++*gone_; }

 private:
  // Points at a counter owned by the test, which has to outlive the figure because the destructor
  // writes through it.
  int* gone_;
};

}}  // namespace

TEST(GeoFigureBase, ConstructionValues) {
  GeoFigure f;
  EXPECT_EQ(f.State(), 9);
  EXPECT_EQ(f.Attributes(), 0x8044);
  EXPECT_EQ(f.Flags(), 0x0004);
  EXPECT_EQ(f.ConstraintWeight(), 2);
  EXPECT_EQ(f.ConstraintTotal(), 0);
  EXPECT_TRUE(f.GetLabel().IsEmpty());
  EXPECT_EQ(f.Dependents(), nullptr);
  EXPECT_EQ(f.CloneLink(), nullptr);
  EXPECT_TRUE(f.IsDefined());
  // Creating a figure takes no reference. The count rises only when a holder such as ShortRef or a
  // record takes the figure, so one on the stack stays at 0.
  EXPECT_EQ(f.UseCount(), 0);
  // The base answers.
  EXPECT_TRUE(f.GetNumber() == DecimalNumber(1));
  EXPECT_TRUE(f.GetDirection().x == DecimalNumber(1) && f.GetDirection().y == DecimalNumber());
  EXPECT_TRUE(f.GetCurveCentre().x == DecimalNumber() && f.GetCurveCentre().y == DecimalNumber());
  EXPECT_TRUE(f.GetLine().n.x == DecimalNumber(1));
  EXPECT_FALSE(f.CreateDragger(nullptr, true));
  EXPECT_EQ(f.HitTestChecked(GeoBox(-1, -1, 1, 1), 0), 0);
  GeoRect r;
  EXPECT_FALSE(f.GetBounds(r, 0));
  EXPECT_FALSE(f.SameKindAs(nullptr));
  KindFigure zero(0);
  EXPECT_TRUE(f.SameKindAs(&zero));
  // Neither kind code changes here. Setting the measured flag on one side alone is enough to end
  // the match with zero.
  f.SetFlagBits(kGeoFlagMeasured, true);
  EXPECT_FALSE(f.SameKindAs(&zero));
}

TEST(GeoFigureBase, LabelsKeepWholeCharactersInFourteenBytes) {
  const struct {
    const char* text;
    const char* kept;
  } cases[] = {
      {"", ""},
      {"A", "A"},
      {"ABCDEFGHIJKLMN", "ABCDEFGHIJKLMN"},      // 14 bytes: all
      {"ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMN"},     // 15: the last goes
      {"ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMN"},
      {"ABCDEFGHIJKLM\xEC\x41", "ABCDEFGHIJKLM"},  // a two-byte character across the limit goes whole
      {"ABCDEFGHIJKL\xEC\x41" "Z", "ABCDEFGHIJKL\xEC\x41"},
      {"\xEC\x41\xED\x42\xEE\x43\xEC\x44\xED\x45\xEE\x46\xEC\x47\xED\x48",
       "\xEC\x41\xED\x42\xEE\x43\xEC\x44\xED\x45\xEE\x46\xEC\x47"},
      {"AB\xEC", "AB"},  // a lead byte without its second byte
  };
  for (const auto& c : cases) {
    GeoFigure f;
    // The limit is in bytes, but the cut falls between characters. Thirteen letters and a two-byte
    // character make 15 bytes, so 13 are kept; eight two-byte characters make 16, so seven of
    // them, 14 bytes, are kept.
    f.SetLabel(c.text);
    EXPECT_STREQ(f.GetLabel().Text(), c.kept) << c.text;
    EXPECT_LE(f.GetLabel().ByteLength(), 14);
  }
}

TEST(GeoFigureBase, SnapshotsSwapAttributesFlagsAndLabel) {
  GeoFigure f;
  f.SetLabel("P");
  f.Snapshot();
  f.SetLabel("Q");
  f.SetAttributes(0x1234);
  // 0x000B differs from the constructed 0x0004 in each of the low four bits, so a swap that moved
  // only some of them would show.
  f.SetFlags(0x000B);
  f.SwapSnapshot();
  EXPECT_STREQ(f.GetLabel().Text(), "P");
  EXPECT_EQ(f.Attributes(), 0x8044);
  EXPECT_EQ(f.Flags(), 0x0004);
  // The first swap stored the edited values in place of the old ones, so a second swap brings the
  // edit back. Undo and redo can therefore share one operation.
  f.SwapSnapshot();
  EXPECT_STREQ(f.GetLabel().Text(), "Q");
  EXPECT_EQ(f.Attributes(), 0x1234);
  EXPECT_EQ(f.Flags(), 0x000B);
  // Style: label shown, width and visible only.
  GeoFigure g;
  g.SetAttributes(0x0401);
  f.SetAttributes(0xF02A);
  g.CopyStyleFrom(f);
  // The result takes 0xF000 and 0x0020 from f and keeps 0x0401 from g. The 0x000A of f lies
  // outside the style bits and is not copied.
  EXPECT_EQ(g.Attributes(), 0xF421);
}

TEST(GeoFigureBase, ConstraintTotalCountsLiveDependents) {
  GeoPointFigure p;
  p.SetFlags(0);
  // Both walk bits are set beforehand to show that a recount also clears them, even when the total
  // comes to 0.
  p.SetState(p.State() | kGeoStateVisited | kGeoStateSolved);
  EXPECT_EQ(p.RecountConstraints(), 0);
  EXPECT_EQ(p.State() & (kGeoStateVisited | kGeoStateSolved), 0);
  p.SetFlagBits(kGeoFlagFree, true);
  // The figure's own weight, 2 from construction, counts only while it is flagged free or
  // measured. With flags 0 it added nothing above.
  EXPECT_EQ(p.RecountConstraints(), 2);
  p.SetFlags(kGeoFlagMeasured);
  EXPECT_EQ(p.RecountConstraints(), 2);
  p.SetFlags(0);
  auto* a = new KindFigure(21);
  a->SetConstraintWeight(3);
  auto* b = new KindFigure(22);
  b->SetConstraintWeight(1);
  p.AddDependent(a);
  p.AddDependent(b);
  // The flags are 0 again, so the total is the dependents' weights alone: 3 + 1 = 4.
  EXPECT_EQ(p.RecountConstraints(), 4);
  // The deleted dependent stays linked, but its weight 1 drops out of the sum and leaves 3.
  b->SetUndoState(kGeoUndoDeleted);
  EXPECT_EQ(p.RecountConstraints(), 3);
}

TEST(GeoFigureBase, DependentsAreSortedAndWalksSkipTheDeleted) {
  GeoPointFigure p;
  auto* a = new KindFigure(21);
  auto* b = new KindFigure(18);
  auto* c = new KindFigure(21);
  auto* d = new KindFigure(30);
  for (GeoFigure* f : {static_cast<GeoFigure*>(a), static_cast<GeoFigure*>(b), static_cast<GeoFigure*>(c),
                       static_cast<GeoFigure*>(d)}) {
    p.AddDependent(f);
  }
  // Ascending kind, a newer figure before the older ones of its kind.
  std::vector<GeoFigure*> order;
  // The position of the walk is kept in p, not in the caller, so FirstDependent has to come first
  // and a second walk over p would disturb this one.
  for (GeoFigure* f = p.FirstDependent(); f; f = p.NextDependent()) order.push_back(f);
  EXPECT_EQ(order, (std::vector<GeoFigure*>{b, c, a, d}));
  // A deleted dependent is skipped but keeps its place.
  c->SetUndoState(kGeoUndoDeleted);
  order.clear();
  for (GeoFigure* f = p.FirstDependent(); f; f = p.NextDependent()) order.push_back(f);
  EXPECT_EQ(order, (std::vector<GeoFigure*>{b, a, d}));
  EXPECT_EQ(p.Dependents()->CountAll(), 4);
  c->SetUndoState(kGeoUndoNormal);
  EXPECT_EQ(p.FirstDependent(), b);
  EXPECT_EQ(p.NextDependent(), c);
  // The active walks skip the visited ones too.
  a->SetStateBits(kGeoStateVisited, true);
  order.clear();
  for (GeoFigure* f = p.FirstActiveDependent(); f; f = p.NextActiveDependent()) order.push_back(f);
  EXPECT_EQ(order, (std::vector<GeoFigure*>{b, c, d}));
  // Both a and c have kind 21. The newer c stands first in the list, so the search meets it first.
  EXPECT_EQ(p.FindDependentByKind(21), c);
  EXPECT_EQ(p.FindDependentByKind(5), nullptr);
  p.RemoveDependent(c);
  // The visited bit set on a is still on, so the search by kind, unlike the active walks, does not
  // pass over visited figures.
  EXPECT_EQ(p.FindDependentByKind(21), a);
  // Without a list the walks answer null and removal does nothing.
  GeoPointFigure lone;
  EXPECT_EQ(lone.FirstDependent(), nullptr);
  EXPECT_EQ(lone.NextActiveDependent(), nullptr);
  lone.RemoveDependent(a);
}

TEST(GeoFigureBase, RelationsAreFoundByTheirOtherParent) {
  GeoPointFigure p, q, r;
  GeoLineFigure line;
  auto* onLine = new GeoRelation27(&p, &line);
  auto* fixed = new GeoRelation37(&p, &q);
  // Linking is a step of its own after construction. It enters the relation with both parents,
  // which is why the searches below succeed from either side.
  onLine->LinkToParents();
  fixed->LinkToParents();
  EXPECT_EQ(p.FindRelation(&line, 27), onLine);
  EXPECT_EQ(line.FindRelation(&p, 27), onLine);
  // The other parent and the code both have to match: p and line are related, but by 27 and not by
  // 37.
  EXPECT_EQ(p.FindRelation(&line, 37), nullptr);
  EXPECT_EQ(p.FindRelation(&q, 37), fixed);
  EXPECT_TRUE(p.IsRelatedTo(&q));
  EXPECT_FALSE(p.IsRelatedTo(&r));
  EXPECT_TRUE(p.IsOnCurve(&line));
  EXPECT_FALSE(q.IsOnCurve(&line));
  EXPECT_EQ(line.FindCommonPoint(&line), &p);
  EXPECT_EQ(line.FindCommonPoint(&r), nullptr);
  fixed->SetStateBits(kGeoStateVisited, true);
  // The relation is still linked, but a visited one is passed over, so a walk that marks its path
  // does not find it twice.
  EXPECT_FALSE(p.IsRelatedTo(&q));
  // The parents are on the stack and the relations on the heap, so the links are undone while both
  // ends still exist.
  onLine->Unlink();
  fixed->Unlink();
}

TEST(GeoFigureBase, AParentThatGoesFirstIsForgotten) {
  auto* parent = new GeoPointFigure;
  ShortRef keepParent(parent);
  GeoPointFigure other;
  auto* relation = new GeoRelation27(parent, &other);
  // A hold of its own keeps the relation alive for the questions asked after its parent has gone.
  ShortRef keepRelation(relation);
  relation->LinkToParents();
  keepParent.Release();  // the parent goes; the relation stays
  EXPECT_EQ(relation->FirstParent(), nullptr);
  EXPECT_EQ(relation->SecondParent(), &other);
  // The first parent is null by now, so both calls have to get by with the one that is left.
  // KeepParents also takes back the mark on the relation itself.
  relation->PropagateDeleteMark();
  relation->KeepParents();
  EXPECT_FALSE(relation->HasDeleteMark());
  relation->Unlink();
}

TEST(GeoFigureBase, SelectionIsDrawnOnlyWhenVisibleAndDefined) {
  // DrawSelection needs no screen to decide: a mark counter stands in.
  class Marked : public GeoFigure {
   public:
    // Stores the mode in place of drawing, so the test can tell both whether a mark was asked for
    // and of which sort.
    void DrawMark(GeoViewTransform&, int32_t mode) override { marks.push_back(mode); }
    std::vector<int32_t> marks;
  };
  UiObject target(UiRect::Of(0, 0, 15, 15));
  GeoViewTransform canvas(&target, GeoBox(0, 0, 1, 1), false);
  Marked f;
  f.DrawSelection(canvas);
  EXPECT_TRUE(f.marks.empty());
  f.SetAttributeBits(kGeoAttrSelected, true);
  f.DrawSelection(canvas);
  EXPECT_EQ(f.marks, (std::vector<int32_t>{1}));
  f.SetAttributeBits(kGeoAttrVisible, false);
  f.DrawSelection(canvas);
  f.SetAttributeBits(kGeoAttrVisible, true);
  f.SetValid(false);
  f.DrawSelection(canvas);
  // The figure stayed selected through both calls. Being invisible, and then being invalid, each
  // held the mark back, so the count is still 1.
  EXPECT_EQ(f.marks.size(), 1u);
  f.SetValid(true);
  f.SetAttributeBits(kGeoAttrSelected, false);
  f.SetAttributeBits(kGeoAttrHighlighted, true);
  f.DrawSelection(canvas);
  f.DrawUnmarked(canvas);
  // The entries come from the selected figure, from the highlighted one, and from DrawUnmarked,
  // which passes mode 0 although the highlight is still on.
  EXPECT_EQ(f.marks, (std::vector<int32_t>{1, 1, 0}));
}

TEST(GeoConstraintRecords, FreeRecordFreesAndBindsItsFigure) {
  int gone = 0;
  auto* figure = new CountedFigure(&gone);
  figure->SetState(0x003C);
  figure->SetValid(false);
  figure->SetStateBits(kGeoStateGeometrySet, false);
  {
    // The inner block ends the record's life before the counter is read again, since the record
    // holds the figure's only reference.
    FreeFigureRecord record(figure);
    EXPECT_EQ(figure->UseCount(), 1);
    EXPECT_FALSE(record.QueueFirst());
    EXPECT_TRUE(record.ParentsDefined());
    EXPECT_TRUE(record.CanSolve());
    record.SetUndefined();
    record.Recompute();
    record.SetChildFreedom();
    // Of the initial 0x003C only 0x0008 is left by the time the calls before Bind are done.
    EXPECT_EQ(figure->State(), 0x0008);
    record.Bind();
    EXPECT_TRUE(figure->IsDefined());
    EXPECT_EQ(figure->State() & kGeoStateGeometrySet, kGeoStateGeometrySet);
    EXPECT_EQ(gone, 0);
  }
  // The record held the only reference.
  EXPECT_EQ(gone, 1);
  // Binding makes a point defined and valid and leaves where it is.
  GeoHeld<GeoPointFigure> p(GeoPt(3, -4));
  p->SetValid(false);
  FreeFigureRecord onPoint(p);
  onPoint.Bind();
  EXPECT_TRUE(p->IsDefined());
  EXPECT_TRUE(p->GetPosition().x == DecimalNumber(3) && p->GetPosition().y == DecimalNumber(-4));
  // One reference belongs to p and the other to the record, which is still in scope.
  EXPECT_EQ(p->UseCount(), 2);
}

TEST(GeoConstraintRecords, TheRecordBasesReleaseWhatTheyHold) {
  int gone = 0;
  auto* a = new CountedFigure(&gone);
  auto* b = new CountedFigure(&gone);
  auto* c = new CountedFigure(&gone);
  auto* d = new CountedFigure(&gone);
  // Without this extra hold, a would be destroyed with the records and could not be asked for its
  // count at the end.
  ShortRef keep(a);
  {
    // The first figure is the child that the record changes; the other two are the parents it
    // asks.
    TwoFigureRecord two(a, b, c);
    EXPECT_EQ(a->UseCount(), 2);
    b->SetState(0x003D);
    a->SetState(0x0001);
    c->SetState(0);
    EXPECT_TRUE(two.ParentsDefined());
    two.SetChildFreedom();
    // The child gains 0x0004 and keeps its 0x0001, with parents at 0x003D and 0.
    EXPECT_EQ(a->State(), 0x0005);
    FourFigureRecord four(a, b, c, d);
    // b and c have just passed as parents, so it is d, still in its construction state 9, that
    // turns the answer.
    EXPECT_FALSE(four.ParentsDefined());
    four.SetUndefined();
    EXPECT_FALSE(a->IsDefined());
    OneFigureRecord one(d, c);
    d->SetState(0x0039);
    EXPECT_TRUE(one.ParentsDefined());
    one.SetChildFreedom();
    // With its one parent at state 0, the child loses 0x0038 from 0x0039 and keeps 0x0001.
    EXPECT_EQ(d->State(), 0x0001);
    ConicBindingRecord binding(b, c, d);
  }
  // Several records shared b, c and d, yet each is destroyed once, when the last of its holders
  // goes.
  EXPECT_EQ(gone, 3);
  EXPECT_EQ(a->UseCount(), 1);
}
