// Initial conditions: validity and state, hit tests, the list's removal of
// invalid ones and kinds, and the records of a condition under the versions
// that changed them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/diffeq/diffeq_initial.h"
#include "diffeq_test_util.h"
#include "ui/data_stream.h"
#include "ui/stream_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using DiffEqInitialTest = DiffEqScreenTest;

GeoRect Box(const char* xmin, const char* ymin, const char* xmax, const char* ymax) {
  GeoRect r;
  r.Set(GeoNum(xmin), GeoNum(ymin), GeoNum(xmax), GeoNum(ymax));
  return r;
}

// BcdSetUndefined yields a number that IsValid rejects as a start coordinate, so the tests use it
// to make a condition invalid.
DecimalNumber Undefined() {
  DecimalNumber d;
  BcdSetUndefined(&d);
  return d;
}

TEST_F(DiffEqInitialTest, ValidityAndTheStateQuery) {
  DiffEqInitialList list;
  // The start is x = 1 with y undefined, and one undefined coordinate is enough to make the
  // condition invalid and its State 0.
  DiffEqInitialCondition* c = list.PutNew(0, GeoNum("1"), Undefined(), GeoNum("0"), 2);
  EXPECT_FALSE(c->IsValid());
  EXPECT_EQ(c->State(), 0);
  c->SetStartY(GeoNum("2"));
  c->SetState(1);
  EXPECT_TRUE(c->IsValid());
  EXPECT_EQ(c->State(), 1);
  // State 255 makes the condition invalid although both coordinates are now defined, and State
  // still reports the raw 255.
  c->SetState(255);
  EXPECT_FALSE(c->IsValid());
  EXPECT_EQ(c->State(), 255);
  // Box takes its corners as xmin, ymin, xmax, ymax, so this one spans x 0 to 2 and y 1 to 3 and
  // encloses the start (1, 2).
  EXPECT_EQ(c->HitTest(Box("0", "1", "2", "3"), 1), 1) << "255 counts as on in the hit test";
  DecimalNumber v;
  // An index past the stored values returns false and still writes the output, as undefined, so a
  // caller never reads a stale number.
  EXPECT_FALSE(c->GetValue(7, &v));
  EXPECT_EQ(BcdClassify(&v), kDecimalUndefined);
  // Writing slot 4 of a two-value condition grows the array to 5 values.
  EXPECT_TRUE(c->SetValue(4, GeoNum("9")));
  EXPECT_EQ(c->Values().Count(), 5);
  // SetRange puts its ends in order and returns whether the range changed: (3, -3) is stored as -3
  // to 3, so passing (-3, 3) next returns false.
  EXPECT_TRUE(c->SetRange(GeoNum("3"), GeoNum("-3")));
  EXPECT_EQ(c->RangeStart(), GeoNum("-3"));
  EXPECT_FALSE(c->SetRange(GeoNum("-3"), GeoNum("3")));
}

TEST_F(DiffEqInitialTest, HitTestsSelectThePointOrTheCurve) {
  DiffEqInitialCondition c(0, 1);
  c.SetStartPoint(GeoNum("0"), GeoNum("0"));
  c.SetState(1);
  for (const char* px : {"1", "2", "3"}) {
    // Room is made before each append; the curve becomes (1,1), (2,2), (3,3), apart from the start
    // at (0,0).
    c.Curve().horizontal.SetCapacity(c.Curve().horizontal.Count() + 1);
    c.Curve().vertical.SetCapacity(c.Curve().vertical.Count() + 1);
    c.Curve().horizontal.Append(GeoNum(px));
    c.Curve().vertical.Append(GeoNum(px));
  }
  // This box holds only the middle curve point, and the next one only the start, so each hit can
  // have just one cause.
  const GeoRect onCurve = Box("1.9", "1.9", "2.1", "2.1");
  const GeoRect onStart = Box("-0.1", "-0.1", "0.1", "0.1");
  EXPECT_EQ(c.HitTest(onCurve, 1), 0) << "flag 1 never selects a curve";
  EXPECT_EQ(c.RawState(), 1);
  // With flag 0 the curve can be hit, which turns raw state 1 into 3; a hit on the start below
  // turns it into 2.
  EXPECT_EQ(c.HitTest(onCurve, 0), 1);
  EXPECT_EQ(c.RawState(), 3);
  EXPECT_EQ(c.HitTest(onStart, 1), 1);
  EXPECT_EQ(c.RawState(), 2);
  EXPECT_EQ(c.HitTest(Box("5", "5", "6", "6"), 0), 0);
  EXPECT_EQ(c.RawState(), 1) << "a miss deselects";
  GeoPoint p;
  EXPECT_TRUE(c.HitCurve(onCurve, &p));
  EXPECT_EQ(p.x, GeoNum("2"));
  // The bounds cover the start as well as the curve: xmin 0 can come only from the start, since
  // the curve begins at 1, and ymax 3 comes from the last curve point.
  c.UpdateBounds();
  EXPECT_EQ(c.Bounds().xmin, GeoNum("0"));
  EXPECT_EQ(c.Bounds().ymax, GeoNum("3"));
  // A condition in state 0 can't be hit, even by a box that encloses its start.
  c.SetState(0);
  EXPECT_EQ(c.HitTest(onStart, 1), 0);
}

TEST_F(DiffEqInitialTest, TheListRemovesInvalidOnesAndFollowsTheKind) {
  DiffEqInitialList list;
  list.SetPositions(1, 2);
  list.PutNew(0, GeoNum("0"), GeoNum("1"), GeoNum("0"), 3);
  list.PutNew(1, Undefined(), GeoNum("1"), GeoNum("0"), 3);
  // State 2 gets this entry removed although its values are all defined; entry 1 goes because of
  // its undefined x. Entries 0 and 3 remain and move up to indexes 0 and 1.
  list.PutNew(2, GeoNum("2"), GeoNum("1"), GeoNum("0"), 3)->SetState(2);
  list.PutNew(3, GeoNum("3"), GeoNum("1"), GeoNum("0"), 3);
  EXPECT_EQ(list.Condition(0)->Values().Count(), 3);
  EXPECT_EQ(list.Condition(0)->HorizontalPosition(), 1);
  list.SetVertical(0);
  EXPECT_EQ(list.Condition(3)->VerticalPosition(), 0);
  list.SetVertical(2);
  EXPECT_TRUE(list.RemoveInvalid());
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Condition(0)->StartX(), GeoNum("0"));
  EXPECT_EQ(list.Condition(1)->StartX(), GeoNum("3"));
  EXPECT_FALSE(list.RemoveInvalid());
  // Setting kind 1, even twice, keeps the entries; the change from 1 to 2 empties the list.
  list.SetKind(1);
  EXPECT_EQ(list.Count(), 2) << "the first kind keeps them";
  list.SetKind(1);
  EXPECT_EQ(list.Count(), 2);
  list.SetKind(2);
  EXPECT_EQ(list.Count(), 0);
}

std::vector<uint8_t> SaveList(DiffEqInitialList& list) {
  return streamtest::WriteTwoPass([&](DataStream& s) { list.Save(s); }).bytes;
}

bool LoadList(const std::vector<uint8_t>& bytes, DiffEqInitialList& list, uint16_t version) {
  auto reader = streamtest::ReaderOf(bytes);
  // The version must be set before Load, which picks the record layout by it.
  reader->SwapCurrentVersion(version);
  list.Load(*reader);
  return reader->Ok();
}

TEST_F(DiffEqInitialTest, TheListRecordReadsBackAndWritesTheSameBytes) {
  DiffEqInitialList list;
  // The two entries differ in value count, style and range, so a field that is dropped or swapped
  // on the way shows up.
  list.PutNew(0, GeoNum("0.5"), GeoNum("-1.25"), GeoNum("0"), 2)->SetStyle(2);
  list.PutNew(1, GeoNum("3"), GeoNum("4"), GeoNum("7"), 3)->SetRange(GeoNum("-7.7"), GeoNum("7.7"));
  const auto bytes = SaveList(list);
  DiffEqInitialList back;
  ASSERT_TRUE(LoadList(bytes, back, 13));
  ASSERT_EQ(back.Count(), 2);
  for (int i = 0; i < 2; ++i) {
    const DiffEqInitialCondition* a = list.Condition(i);
    const DiffEqInitialCondition* b = back.Condition(i);
    ASSERT_EQ(a->Values().Count(), b->Values().Count());
    for (int k = 0; k < a->Values().Count(); ++k) EXPECT_EQ(*a->Values().ItemAt(k), *b->Values().ItemAt(k));
    EXPECT_EQ(a->RawState(), b->RawState());
    EXPECT_EQ(a->Style(), b->Style());
    EXPECT_EQ(a->RangeStart(), b->RangeStart());
    EXPECT_EQ(a->RangeEnd(), b->RangeEnd());
  }
  // Comparing the bytes of a second save also covers fields that the loop above doesn't look at.
  EXPECT_EQ(SaveList(back), bytes);
}

// One condition's record of an old version, inside a list of one entry.
std::vector<uint8_t> OldRecord(int version) {
  return streamtest::WriteTwoPass([&](DataStream& s) {
           s.WriteInt16(1);
           s.WriteByte(1);
           if (version < 7) {
             s.WriteNumber(GeoNum("2"));
             s.WriteNumber(GeoNum("3"));
           }
           // This byte becomes the raw state: version 5 reads 0 from it, while version 2 has no
           // such byte and ends with 1.
           if (version >= 3) s.WriteByte(0);
           if (version >= 5) s.WriteByte(4);
           // If the loader took this 9 as a range, RangeStart would be 9 instead of 0.
           s.WriteNumber(GeoNum("9"));  // a range it must not read
         })
      .bytes;
}

TEST_F(DiffEqInitialTest, OldRecordsReadWhatTheirVersionHeld) {
  DiffEqInitialList v2;
  // The positions are set before loading so that StartX and StartY refer to slots 1 and 2, where
  // the two numbers of the record are expected.
  v2.SetPositions(1, 2);
  ASSERT_TRUE(LoadList(OldRecord(2), v2, 2));
  ASSERT_EQ(v2.Count(), 1);
  EXPECT_EQ(v2.Condition(0)->StartX(), GeoNum("2"));
  EXPECT_EQ(v2.Condition(0)->StartY(), GeoNum("3"));
  EXPECT_EQ(v2.Condition(0)->RawState(), 1);
  EXPECT_EQ(v2.Condition(0)->Style(), 1);

  DiffEqInitialList v5;
  ASSERT_TRUE(LoadList(OldRecord(5), v5, 5));
  ASSERT_EQ(v5.Count(), 1);
  EXPECT_EQ(v5.Condition(0)->RawState(), 0);
  EXPECT_EQ(v5.Condition(0)->Style(), 4);
  EXPECT_EQ(v5.Condition(0)->RangeStart(), GeoNum("0")) << "no range before version 9";
}

}}  // namespace
