// The figure list: walks that hide deleted figures, membership and counts,
// undo and redo, commit and purge, bounds and the extent that shows all.
#include <gtest/gtest.h>

#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Exercises a list that holds references to its figures and hides the deleted ones from ordinary
// walks until a purge frees them. A figure's undo state decides what First, Next and Count show,
// while the raw calls and CountAll see the deleted too. The list carries its own cursor, so First
// comes before Next and a nested walk needs a GeoFigureListIter. CommitAll settles an edit,
// SwapDeletedStates undoes or redoes it, and PurgeDeleted drops what stayed deleted. The helper
// class counts destructions to show when the last reference goes, and Walk collects the visible
// figures in order.
class Tracked : public GeoFigure {
 public:
  Tracked(int* gone, int32_t kind) : gone_(gone), kind_(kind) {}
  ~Tracked() override { ++*gone_; }
  int32_t KindCode() const override { return kind_; }

 private:
  int* gone_;
  int32_t kind_;
};

// Moves the list's own cursor and leaves it at the end, so a walk already under way in the list
// cannot go on after this call.
std::vector<GeoFigure*> Walk(GeoFigureList& list) {
  std::vector<GeoFigure*> out;
  for (GeoFigure* f = list.First(); f; f = list.Next()) out.push_back(f);
  return out;
}

}}  // namespace

TEST(GeoFigureLists, AllDeletedLooksEmptyYetReleasesEverything) {
  int gone = 0;
  {
    GeoFigureList list;
    for (int i = 0; i < 3; ++i) {
      auto* f = new Tracked(&gone, 0);
      list.Add(f);
      f->SetUndoState(kGeoUndoDeleted);
      // The one reference is the list's. Marking the figure deleted does not give it up.
      EXPECT_EQ(f->UseCount(), 1);
    }
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Next(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.CountAll(), 3);
    EXPECT_NE(list.FirstRaw(), nullptr);
    // The release has to go over the raw entries, because a walk with First and Next would find
    // nothing here and leave all three alive.
    list.DeleteAll();
    EXPECT_EQ(gone, 3);
    EXPECT_EQ(list.CountAll(), 0);
  }
  // Still 3 after the list itself has gone: the emptied list releases nothing a second time.
  EXPECT_EQ(gone, 3);
}

TEST(GeoFigureLists, WalksMembershipAndTheCursor) {
  int gone = 0;
  GeoFigureList list;
  auto* a = new Tracked(&gone, 1);
  auto* b = new Tracked(&gone, 1);
  auto* c = new Tracked(&gone, 1);
  list.Add(b);
  list.AddFirst(a);
  list.Add(c);
  EXPECT_EQ(Walk(list), (std::vector<GeoFigure*>{a, b, c}));
  b->SetStateBits(kGeoStateVisited, true);
  std::vector<GeoFigure*> active;
  for (GeoFigure* f = list.FirstActive(); f; f = list.NextActive()) active.push_back(f);
  EXPECT_EQ(active, (std::vector<GeoFigure*>{a, c}));
  // Removing the figure under the cursor ends the walk, nothing more.
  EXPECT_EQ(list.First(), a);
  list.Remove(a);
  EXPECT_EQ(gone, 1);
  // The figure at the cursor was destroyed by the removal, so the cursor is dropped too. Next
  // answers null and does not carry on with b.
  EXPECT_EQ(list.Next(), nullptr);
  list.Remove(a);  // no longer there: nothing
  EXPECT_TRUE(list.Contains(b));
  EXPECT_FALSE(list.Contains(nullptr));
  int other = 0;
  auto* d = new Tracked(&other, 1);
  // The new figure takes the old one's place in the order, and the old one loses its last
  // reference.
  list.Replace(b, d);
  EXPECT_EQ(gone, 2);
  EXPECT_EQ(Walk(list), (std::vector<GeoFigure*>{d, c}));
  ShortRef taken;
  EXPECT_TRUE(list.TakeFirst(&taken));
  EXPECT_EQ(taken.Get(), d);
  // TakeFirst hands the list's reference over to the holder, so the count is 1 and not 2.
  EXPECT_EQ(d->UseCount(), 1);
  EXPECT_EQ(list.NextRaw(), nullptr);
  // With null as the place to insert after, the figure goes to the end, behind c.
  EXPECT_TRUE(list.InsertAfter(nullptr, d));
  EXPECT_EQ(Walk(list), (std::vector<GeoFigure*>{c, d}));
  // A separate walk leaves the cursor where it was.
  EXPECT_EQ(list.First(), c);
  GeoFigureListIter iter(list);
  EXPECT_EQ(iter.Next(), c);
  EXPECT_EQ(iter.Next(), d);
  EXPECT_EQ(iter.Next(), nullptr);
  // The list's cursor still stands at c although the iterator has run to its end, so the next
  // figure is d.
  EXPECT_EQ(list.Next(), d);
}

TEST(GeoFigureLists, SortedListsInsertBeforeTheirOwnKind) {
  int gone = 0;
  GeoSortedFigureList list;
  auto* k5 = new Tracked(&gone, 5);
  auto* k3 = new Tracked(&gone, 3);
  auto* k5b = new Tracked(&gone, 5);
  auto* k9 = new Tracked(&gone, 9);
  auto* k1 = new Tracked(&gone, 1);
  for (GeoFigure* f : {static_cast<GeoFigure*>(k5), static_cast<GeoFigure*>(k3), static_cast<GeoFigure*>(k5b),
                       static_cast<GeoFigure*>(k9), static_cast<GeoFigure*>(k1)}) {
    list.Add(f);
  }
  EXPECT_EQ(Walk(list), (std::vector<GeoFigure*>{k1, k3, k5b, k5, k9}));
  // Equal kinds count as preceding, which is the rule that puts the newer k5b before k5.
  EXPECT_TRUE(GeoSortedFigureList::Precedes(k5, k5b));
  EXPECT_FALSE(GeoSortedFigureList::Precedes(k5, k3));
}

TEST(GeoFigureLists, SwappingTwiceRestoresStatesAndSnapshots) {
  GeoFigureList list;
  auto* kept = new GeoPointFigure(GeoPt(1, 1));
  auto* deleted = new GeoPointFigure(GeoPt(2, 2));
  auto* created = new GeoPointFigure(GeoPt(3, 3));
  list.Add(kept);
  list.Add(deleted);
  list.Add(created);
  // The commit takes the snapshots that the later swaps exchange: no label, and the position (1,
  // 1) for kept.
  list.CommitAll();
  kept->SetLabel("K");
  kept->SetPointValue(DecimalNumber(5), DecimalNumber(5));
  deleted->SetUndoState(kGeoUndoDeleted);
  created->SetUndoState(kGeoUndoCreated);
  // One swap turns deleted into created and created into deleted, and exchanges kept's values with
  // its snapshot. The same call thus serves as undo and, made again, as redo.
  EXPECT_TRUE(list.SwapDeletedStates());
  EXPECT_EQ(deleted->UndoState(), kGeoUndoCreated);
  EXPECT_EQ(created->UndoState(), kGeoUndoDeleted);
  EXPECT_TRUE(kept->GetLabel().IsEmpty());
  EXPECT_TRUE(kept->GetPosition().x == DecimalNumber(1));
  EXPECT_TRUE(list.SwapDeletedStates());
  EXPECT_EQ(deleted->UndoState(), kGeoUndoDeleted);
  EXPECT_EQ(created->UndoState(), kGeoUndoCreated);
  EXPECT_STREQ(kept->GetLabel().Text(), "K");
  EXPECT_TRUE(kept->GetPosition().x == DecimalNumber(5));
  EXPECT_TRUE(kept->IsSettled());
  // Nothing deleted or created: false.
  GeoFigureList plain;
  plain.Add(new GeoPointFigure);
  EXPECT_FALSE(plain.SwapDeletedStates());
}

TEST(GeoFigureLists, CommitKeepsTheDeletedForThePurge) {
  GeoRecordingLabels labels;
  GeoFigureList list;
  int gone = 0;
  auto* a = new Tracked(&gone, 0);
  auto* b = new Tracked(&gone, 0);
  auto* c = new Tracked(&gone, 0);
  a->SetLabel("a");
  c->SetLabel("c");
  list.Add(a);
  list.Add(b);
  list.Add(c);
  a->SetUndoState(kGeoUndoDeleted);
  b->SetUndoState(kGeoUndoDeleted);
  c->SetUndoState(kGeoUndoCreated);
  list.CommitAll();
  EXPECT_EQ(c->UndoState(), kGeoUndoNormal);
  // Made normal, the deleted ones would come back with the next walk.
  EXPECT_EQ(a->UndoState(), kGeoUndoDeleted);
  EXPECT_EQ(list.Count(), 1);
  // The purge reports the labels of the figures it drops before it returns, and answers whether
  // there were any to drop.
  EXPECT_TRUE(list.PurgeDeleted(&labels));
  EXPECT_EQ(gone, 2);
  ASSERT_EQ(labels.names.size(), 1u);  // b has no label
  EXPECT_EQ(labels.names[0], "a");
  EXPECT_FALSE(list.PurgeDeleted(&labels));
  EXPECT_EQ(list.CountAll(), 1);
}

TEST(GeoFigureLists, BoundsUniteWhatTheFiguresGive) {
  GeoFigureList list;
  GeoRect r = GeoBox(7, 7, 8, 8);
  // No figure gives bounds: false, the rectangle untouched.
  list.Add(new GeoLineFigure);
  EXPECT_FALSE(list.Bounds(&r, false, 1));
  EXPECT_TRUE(r.xmin == DecimalNumber(7) && r.ymax == DecimalNumber(8));
  auto* p = new GeoPointFigure(GeoPt(1, -2));
  auto* q = new GeoPointFigure(GeoPt(-3, 4));
  list.Add(p);
  list.Add(q);
  EXPECT_TRUE(list.Bounds(&r, false, 1));
  // The union starts afresh and does not grow the old rectangle: x runs from -3 to 1, where
  // including the former 7 to 8 would have given 8.
  EXPECT_TRUE(r.xmin == DecimalNumber(-3) && r.xmax == DecimalNumber(1) && r.ymin == DecimalNumber(-2) &&
              r.ymax == DecimalNumber(4));
  q->SetAttributeBits(kGeoAttrSelected, true);
  EXPECT_TRUE(list.Bounds(&r, true, 1));
  // Only q is selected, so the box shrinks to a single point. Zero width still counts as having
  // bounds.
  EXPECT_TRUE(r.xmin == DecimalNumber(-3) && r.xmax == DecimalNumber(-3));
  p->SetUndoState(kGeoUndoDeleted);
  q->SetUndoState(kGeoUndoDeleted);
  EXPECT_FALSE(list.Bounds(&r, false, 1));
}

TEST(GeoFigureLists, ExtentWidensWhatIsTooNarrow) {
  const auto extent = [](GeoFigureList& list) {
    GeoRange x, y;
    list.FigureExtent(&x, &y);
    // Compared as text, the limits have to come out as exact decimals, with no tolerance.
    return std::vector<std::string>{GeoText(x.min), GeoText(x.max), GeoText(y.min), GeoText(y.max)};
  };
  using V = std::vector<std::string>;
  GeoFigureList none;
  EXPECT_EQ(extent(none), (V{"-10", "10", "-10", "10"}));
  // One point: x by 5 each way, then y by a hundredth of the new width.
  GeoFigureList one;
  one.Add(new GeoPointFigure(GeoPt(3, -2)));
  // The order matters: x becomes 3 - 5 to 3 + 5, a width of 10, and only then does y get its
  // margin of 10 / 100 = 0.1 around -2.
  EXPECT_EQ(extent(one), (V{"-2", "8", "-2.1", "-1.9"}));
  // Beyond the limits: cut to 100000; a flat y far out gives the fallback.
  GeoFigureList far;
  far.Add(new GeoPointFigure(GeoPt(-50, 200000)));
  far.Add(new GeoPointFigure(GeoPt(50, 200000)));
  // The x range of -50 to 50 would do by itself, but once y fails both axes take the fallback.
  EXPECT_EQ(extent(far), (V{"-10", "10", "-10", "10"}));
  GeoFigureList wide;
  wide.Add(new GeoPointFigure(GeoPt(-300000, 1)));
  wide.Add(new GeoPointFigure(GeoPt(300000, 3)));
  // Only x is cut. The y range keeps its height of 2, small as it is beside a width of 200000,
  // because it is not flat.
  EXPECT_EQ(extent(wide), (V{"-100000", "100000", "1", "3"}));
  // A vertical pair: x widened by a hundredth of the height.
  GeoFigureList column;
  column.Add(new GeoPointFigure(GeoPt(1, 0)));
  column.Add(new GeoPointFigure(GeoPt(1, 50)));
  // The height is 50, so x gets 0.5 on each side of 1.
  EXPECT_EQ(extent(column), (V{"0.5", "1.5", "0", "50"}));
}

TEST(GeoFigureLists, PassesReachEveryLiveFigure) {
  GeoFigureList list;
  auto* p = new GeoPointFigure(GeoPt(1, 2));
  auto* q = new GeoPointFigure(GeoPt(3, 4));
  list.Add(p);
  list.Add(q);
  // Deleted before the passes run, q has to come through them unselected and unmoved.
  q->SetUndoState(kGeoUndoDeleted);
  list.SelectAll(true);
  list.SetCopyMarkAll(true);
  EXPECT_TRUE(p->IsSelected());
  EXPECT_FALSE(q->IsSelected());
  EXPECT_EQ(p->Attributes() & kGeoAttrCopyMark, kGeoAttrCopyMark);
  GeoTransform shift = GeoTransformTranslation(GeoPt(10, 0));
  list.TransformAll(shift);
  EXPECT_TRUE(p->GetPosition().x == DecimalNumber(11));
  EXPECT_TRUE(q->GetPosition().x == DecimalNumber(3));
  p->SetStateBits(kGeoStateDeleteMark | kGeoStateDeleteRequest, true);
  EXPECT_EQ(list.CountMarked(), 1);
  list.ClearDeleteMarks();
  EXPECT_EQ(list.CountMarked(), 0);
  // The request bit alone, without the mark cleared just above, is enough for DeleteMarked.
  p->SetStateBits(kGeoStateDeleteRequest, true);
  list.DeleteMarked();
  // Deleting here only sets the state. The list still holds p, so it can be asked.
  EXPECT_TRUE(p->IsDeleted());
  EXPECT_EQ(list.CountAreas(), 0);
  EXPECT_TRUE(list.SumAreas() == DecimalNumber());
  EXPECT_TRUE(list.SumPerimeters() == DecimalNumber());
  EXPECT_TRUE(list.ContainsSameAs(nullptr) == false);
}
