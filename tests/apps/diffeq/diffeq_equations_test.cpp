// The equation sets: variables and their clamping, names, solver positions,
// ranges, expressions, and the records of a set and of a list, with the
// version rule and the bounded count of a damaged list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "apps/diffeq/diffeq_equations.h"
#include "diffeq_test_util.h"
#include "ui/data_stream.h"
#include "ui/stream_test_util.h"

namespace { inline namespace TLX_UNITY_ID {

using DiffEqEquationsTest = DiffEqScreenTest;

std::string Name(int n) { return DiffEqVariableName(n).Text(); }

TEST_F(DiffEqEquationsTest, VariablesAreClampedAndNamed) {
  DiffEqEquationSet set;
  set.SetVertical(150);
  EXPECT_EQ(set.Vertical(), 102);
  set.SetHorizontal(-4);
  EXPECT_EQ(set.Horizontal(), 0);
  set.SetIndependent(-3);
  EXPECT_EQ(set.Independent(), 0);
  set.SetIndependent(7);
  EXPECT_EQ(set.Independent(), 1);
  EXPECT_EQ(Name(0), "t");
  EXPECT_EQ(Name(1), "x");
  EXPECT_EQ(Name(2), "y");
  EXPECT_EQ(Name(3), "y1");
  EXPECT_EQ(Name(12), "y10");
  EXPECT_EQ(Name(102), "y100");
  // A plane system's independent variable is always "t".
  DiffEqPlaneSystemSet plane;
  plane.SetIndependent(1);
  EXPECT_EQ(std::string(plane.IndependentName().Text()), "t");
  EXPECT_EQ(plane.Independent(), 0);
  EXPECT_EQ(std::string(plane.DependentName(0).Text()), "x");
  DiffEqFirstOrderSet first;
  EXPECT_EQ(std::string(first.DependentName(5).Text()), "y");
  EXPECT_EQ(std::string(set.DependentName(1).Text()), "y2");
}

TEST_F(DiffEqEquationsTest, KindsAnswerTheirPositionsAndFields) {
  DiffEqFirstOrderSet first;
  DiffEqPlaneSystemSet plane;
  DiffEqEquationSet nth;
  EXPECT_EQ(first.Kind(), 1);
  EXPECT_EQ(plane.Kind(), 2);
  EXPECT_EQ(nth.Kind(), 0);
  EXPECT_EQ(first.HorizontalSolverPosition(), 0);
  EXPECT_EQ(first.VerticalSolverPosition(), 1);
  EXPECT_EQ(plane.HorizontalSolverPosition(), 1);
  EXPECT_EQ(plane.VerticalSolverPosition(), 2);
  EXPECT_FALSE(first.HasField());
  first.AppendExpression(ExprHandle("x-y", 0));
  first.EquationAt(0)->SetSelected(1);
  EXPECT_TRUE(first.HasField());
  plane.AppendExpression(ExprHandle("y", 0));
  plane.EquationAt(0)->SetSelected(1);
  EXPECT_FALSE(plane.HasField()) << "a plane system needs two valid equations";
  plane.AppendExpression(ExprHandle("-x", 0));
  plane.EquationAt(1)->SetSelected(1);
  EXPECT_TRUE(plane.HasField());
  EXPECT_TRUE(plane.IsPhaseMode());
  EXPECT_FALSE(first.IsPhaseMode());
  // Kind 0 with both axes on "y1" and two valid equations: the vertical one
  // moves on to "y2", and the solver positions part.
  nth.SetHorizontal(3);
  nth.SetVertical(3);
  for (const char* text : {"y2", "-y1"}) {
    nth.AppendExpression(ExprHandle(text, 0));
    nth.EquationAt(nth.Count() - 1)->SetSelected(1);
  }
  EXPECT_EQ(nth.ValidCount(), 2);
  EXPECT_EQ(nth.EffectiveVertical(true), 4);
  EXPECT_EQ(nth.EffectiveVertical(false), 3);
  EXPECT_EQ(nth.HorizontalSolverPosition(), 1);
  EXPECT_EQ(nth.VerticalSolverPosition(), 2);
  nth.SetHorizontal(1);
  EXPECT_EQ(nth.EffectiveHorizontal(), 1);
  EXPECT_FALSE(nth.IsPhaseMode());
}

TEST_F(DiffEqEquationsTest, RangesExpressionsAndEquations) {
  DiffEqEquationSet set;
  EXPECT_TRUE(set.SetRange(GeoNum("0"), GeoNum("5"), GeoNum("-5")));
  EXPECT_EQ(set.RangeStart(), GeoNum("-5"));
  EXPECT_EQ(set.RangeEnd(), GeoNum("5"));
  EXPECT_FALSE(set.SetRange(GeoNum("0"), GeoNum("-5"), GeoNum("5")));
  EXPECT_TRUE(set.SetRange(GeoNum("1"), GeoNum("-5"), GeoNum("5")));

  EXPECT_TRUE(set.SetEquationExpression(0, ExprHandle("x-y", 1)));
  EXPECT_FALSE(set.SetEquationExpression(0, ExprHandle("x-y", 1))) << "the same text is no change";
  EXPECT_TRUE(set.SetEquationExpression(0, ExprHandle("x+y", 1)));
  EXPECT_EQ(set.Count(), 1);
  // Equation(count) appends one; beyond the end gives the last.
  DiffEqEquation* appended = set.Equation(set.Count());
  EXPECT_EQ(set.Count(), 2);
  EXPECT_EQ(appended, set.EquationAt(1));
  EXPECT_EQ(set.Equation(9), set.EquationAt(1));
  EXPECT_EQ(set.ValidCount(), 0) << "nothing is selected";
  set.EquationAt(0)->SetSelected(1);
  EXPECT_EQ(set.NthValid(0), set.EquationAt(0));
  EXPECT_EQ(set.NthValid(1), nullptr);
  // A copy shares each expression until DetachAll gives it its own.
  auto copy = set.Clone();
  EXPECT_EQ(copy->EquationAt(0)->Expression().Body(), set.EquationAt(0)->Expression().Body());
  copy->DetachAll();
  EXPECT_NE(copy->EquationAt(0)->Expression().Body(), set.EquationAt(0)->Expression().Body());
  EXPECT_TRUE(set.RemoveAt(1));
  EXPECT_FALSE(set.RemoveAt(1));
  EXPECT_EQ(set.GetItem(-1), nullptr);
}

std::vector<uint8_t> SaveSet(DiffEqEquationSet& set) {
  return streamtest::WriteTwoPass([&](DataStream& s) { set.Save(s); }).bytes;
}

bool LoadSet(const std::vector<uint8_t>& bytes, DiffEqEquationSet& set, uint16_t version) {
  auto reader = streamtest::ReaderOf(bytes);
  reader->SwapCurrentVersion(version);
  set.Load(*reader);
  return reader->Ok();
}

TEST_F(DiffEqEquationsTest, TheSetRecordReadsBackAndWritesTheSameBytes) {
  DiffEqPlaneSystemSet set;
  set.AppendExpression(ExprHandle("y", 1));
  set.AppendExpression(ExprHandle("-x", 1));
  set.EquationAt(0)->SetSelected(1);
  set.SetHorizontal(2);
  set.SetVertical(1);
  set.SetRange(GeoNum("0.5"), GeoNum("-2"), GeoNum("3"));
  const auto bytes = SaveSet(set);
  // The list (count, presence bytes, items), three bytes, three numbers.
  ASSERT_GE(bytes.size(), 2u + 3 + 36);
  EXPECT_EQ(bytes[bytes.size() - 39], 2);
  EXPECT_EQ(bytes[bytes.size() - 38], 1);
  EXPECT_EQ(bytes[bytes.size() - 37], 0);

  DiffEqPlaneSystemSet back;
  ASSERT_TRUE(LoadSet(bytes, back, 13));
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back.EquationAt(0)->Selected(), 1);
  EXPECT_EQ(back.EquationAt(1)->Selected(), 0);
  EXPECT_STREQ(back.EquationAt(1)->Expression().ToText().Text(), set.EquationAt(1)->Expression().ToText().Text());
  EXPECT_EQ(back.Horizontal(), 2);
  EXPECT_EQ(back.Vertical(), 1);
  EXPECT_EQ(back.T0(), GeoNum("0.5"));
  EXPECT_EQ(back.RangeStart(), GeoNum("-2"));
  EXPECT_EQ(back.RangeEnd(), GeoNum("3"));
  EXPECT_EQ(SaveSet(back), bytes);

  // Below version 9 only the list is read; the other fields stay.
  DiffEqPlaneSystemSet old;
  old.SetHorizontal(5);
  old.SetRange(GeoNum("7"), GeoNum("1"), GeoNum("2"));
  ASSERT_TRUE(LoadSet(bytes, old, 8));
  EXPECT_EQ(old.Count(), 2);
  EXPECT_EQ(old.Horizontal(), 5);
  EXPECT_EQ(old.T0(), GeoNum("7"));

  // A stored vertical variable equal to the horizontal one moves off it.
  std::vector<uint8_t> same = bytes;
  same[same.size() - 38] = 2;
  DiffEqPlaneSystemSet moved;
  ASSERT_TRUE(LoadSet(same, moved, 9));
  EXPECT_EQ(moved.Vertical(), 3);
  same[same.size() - 39] = 1;
  same[same.size() - 38] = 1;
  ASSERT_TRUE(LoadSet(same, moved, 9));
  EXPECT_EQ(moved.Vertical(), 2);
}

// A damaged count is not trusted beyond the bytes that follow it: the list
// is not sized to it, and the stream reports the failure.
TEST_F(DiffEqEquationsTest, AListCountBeyondTheBytesLeftFailsTheStream) {
  DiffEqEquationSet set;
  set.AppendExpression(ExprHandle("x-y", 0));
  auto bytes = SaveSet(set);
  bytes[0] = 0xFF;  // count 65535 + a little, one present entry behind it
  bytes[1] = 0xF0;
  DiffEqEquationSet back;
  back.AppendExpression(ExprHandle("y", 0));
  EXPECT_FALSE(LoadSet(bytes, back, 13));
  EXPECT_EQ(back.Count(), 0);
  // Cut short inside the second entry: the first one stays.
  set.AppendExpression(ExprHandle("x", 0));
  bytes = SaveSet(set);
  const size_t listEnd = bytes.size() - 39;
  bytes.resize(listEnd - 2);
  DiffEqEquationSet cut;
  EXPECT_FALSE(LoadSet(bytes, cut, 13));
  EXPECT_GE(cut.Count(), 1);
  EXPECT_STREQ(cut.EquationAt(0)->Expression().ToText().Text(), "x-y");
}

}}  // namespace
