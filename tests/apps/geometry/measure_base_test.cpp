// The measurement root and its holder: the counted holder's copies,
// assignments and releases, the root's empty answers, SetValue, and the
// bases of one and two measured figures with their counted references and
// delete-mark queries.
#include <gtest/gtest.h>

#include "apps/geometry/measure/geo_measure.h"
#include "geo_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

// Counts its own deletions.
class CountedMeasure : public GeoMeasure {
 public:
  explicit CountedMeasure(int* deleted) : deleted_(deleted) {}
  ~CountedMeasure() override { ++*deleted_; }

 private:
  int* deleted_;
};

}}  // namespace

TEST(MeasureRefTest, CountsCopiesAndDeletesWithTheLastRelease) {
  int deleted = 0;
  auto* m = new CountedMeasure(&deleted);
  EXPECT_EQ(m->RefCount(), 0);
  {
    MeasureRef a(m);
    EXPECT_EQ(m->RefCount(), 1);
    MeasureRef b(a);
    EXPECT_EQ(m->RefCount(), 2);
    b = m;  // the same object: nothing changes
    EXPECT_EQ(m->RefCount(), 2);
    b.Release();
    EXPECT_EQ(m->RefCount(), 1);
    EXPECT_FALSE(static_cast<bool>(b));
    EXPECT_EQ(deleted, 0);
  }
  EXPECT_EQ(deleted, 1);

  // Assigning counts the new object before the old one goes.
  int deletedOther = 0;
  auto* first = new CountedMeasure(&deleted);
  auto* second = new CountedMeasure(&deletedOther);
  MeasureRef r(first);
  MeasureRef keep(second);
  r = second;
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(second->RefCount(), 2);
  r = keep;
  EXPECT_EQ(second->RefCount(), 2);
}

TEST(MeasureRootTest, AnswersNothingAndStoresTheView) {
  GeoMeasure m;
  EXPECT_EQ(m.TypeCode(), 0u);
  EXPECT_EQ(GeoText(m.Value(kLengthView)), "0");
  EXPECT_TRUE(m.Text(kLengthView).IsEmpty());
  EXPECT_TRUE(m.Label(kLengthView).IsEmpty());
  EXPECT_FALSE(m.IsNumeric());
  EXPECT_FALSE(m.IsPointValued());
  EXPECT_EQ(m.CreateSelector(), nullptr);
  EXPECT_EQ(m.Figure(0), nullptr);
  EXPECT_FALSE(m.DependsOnMarked());
  m.SetValue(kSlopeView);
  EXPECT_EQ(m.View(), kSlopeView);
  EXPECT_EQ(m.RememberedView(), kSlopeView);
  MbString message("old");
  EXPECT_FALSE(m.RunViewAction(nullptr, &message));
  EXPECT_TRUE(message.IsEmpty());
  // Typed values: finite and below ten million.
  EXPECT_TRUE(m.AcceptsValue(GeoNum("9999999.9")));
  EXPECT_FALSE(m.AcceptsValue(GeoNum("1e7")));
  EXPECT_FALSE(m.AcceptsValue(GeoNum("-1e7")));
  DecimalNumber inf;
  inf.SetKind(2);
  EXPECT_FALSE(m.AcceptsValue(inf));
}

TEST(MeasureRootTest, OneAndTwoFigureBasesHoldTheirFiguresAndSeeTheDeleteMark) {
  GeoHeld<GeoPointFigure> a(GeoPt(0, 0));
  GeoHeld<GeoPointFigure> b(GeoPt(1, 0));
  {
    GeoMeasureTwo two(a, b);
    EXPECT_EQ(a->UseCount(), 2);
    EXPECT_EQ(two.Figure(0), a.get());
    EXPECT_EQ(two.Figure(1), b.get());
    EXPECT_EQ(two.Figure(2), nullptr);
    EXPECT_FALSE(two.DependsOnMarked());
    b->SetStateBits(kGeoStateDeleteMark, true);
    EXPECT_TRUE(two.DependsOnMarked());
    GeoMeasureOne one(a);
    EXPECT_FALSE(one.DependsOnMarked());
    EXPECT_EQ(one.Figure(1), nullptr);
  }
  EXPECT_EQ(a->UseCount(), 1);
  EXPECT_EQ(b->UseCount(), 1);
}
